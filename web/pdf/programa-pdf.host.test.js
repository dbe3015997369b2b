// The real PDF program (build/corvalindo-pdf) under Xvfb: a PDF given on the
// command line by a relative path opens with its name in the window title
// and page 1 on screen; a second start hands its PDF to the running program;
// a protected PDF asks its password through the keyboard; the reading
// position comes back at the next start; a copy saved through the native
// save dialog holds the same bytes; printing through the system's print
// dialog gives every page on the whole paper. Pages are recognised on the
// screenshots by their colours; the screenshots stay in test-results/.
// Passwords and file names are typed through xdotool (testes/tela.js), so
// this file runs with the other keyboard tests, one at a time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BUILD, iniciarPrograma, linhaDaPagina, removerPasta } from '../../tests/host/programa.js';
import { programasPilotados } from './testes/programaPilotado.js';
import { corDaPagina, gerarPdf } from './testes/pdfSimples.js';
import { contarCores, esperarTela, esperarTitulo, lerPng, rolar, teclar, titulosDaJanela } from './testes/tela.js';

const PRODUTO = 'Corvalindo PDF e Selarium';
const VERMELHO = [200, 40, 40];
const AZUL = [40, 60, 200];
// A drawn page fills a large part of the 1280 × 820 window.
const MUITOS = 60000;

let pasta;
let trabalho;
let ambiente;
let programaPilotado;
before(() => {
  pasta = mkdtempSync(join(tmpdir(), 'corvalindo-pdf-programa-'));
  trabalho = join(pasta, 'trabalho');
  ({ ambiente, programaPilotado } = programasPilotados(pasta, trabalho));
  mkdirSync(join(trabalho, 'sub'), { recursive: true });
  writeFileSync(join(trabalho, 'sub', 'peticao.pdf'), gerarPdf(3));
  writeFileSync(join(trabalho, 'anexo.pdf'), gerarPdf([{ cor: VERMELHO }, { cor: VERMELHO }]));
  writeFileSync(join(trabalho, 'aberto.pdf'), gerarPdf([{ cor: AZUL }]));
  execFileSync('qpdf', ['--encrypt', 'segredo', 'dono', '256', '--', join(trabalho, 'aberto.pdf'), join(trabalho, 'protegido.pdf')]);
  writeFileSync(join(trabalho, 'longo.pdf'), gerarPdf(24));
  writeFileSync(join(trabalho, 'misto.pdf'), gerarPdf([{}, { largura: 841.89, altura: 1190.55 }, {}]));
});
after(() => removerPasta(pasta));

/** Another start of the program with `argumentos`, run to its end: {codigo, saida}. */
function outraPartida(argumentos, env) {
  return new Promise((ok, falhar) => {
    const filho = spawn(join(BUILD, 'corvalindo-pdf'), argumentos, {
      cwd: trabalho, env: { ...process.env, GSETTINGS_BACKEND: 'memory', ...env }, stdio: ['ignore', 'pipe', 'pipe'],
    });
    let saida = '';
    filho.stdout.on('data', (d) => { saida += d; });
    filho.stderr.on('data', (d) => { saida += d; });
    const relogio = setTimeout(() => { filho.kill('SIGKILL'); falhar(new Error(`a segunda partida não terminou:\n${saida}`)); }, 20000);
    filho.on('exit', (codigo) => { clearTimeout(relogio); ok({ codigo, saida }); });
  });
}

const temCor = (cor, n = MUITOS) => (imagem) => contarCores(imagem, [cor])[0] > n;

test('linha de comando, segunda partida e senha no programa de verdade', { timeout: 180000 }, async () => {
  const env = ambiente('a');
  const p = iniciarPrograma('pdf', { argumentos: ['sub/peticao.pdf'], ambiente: env, pasta: trabalho });
  try {
    await esperarTitulo(p.processo.pid, `peticao.pdf - ${PRODUTO}`);
    await esperarTela('pdf-programa-linha-de-comando.png', temCor(corDaPagina(1)));

    // A second start hands its PDF over and ends; the running program opens it as a second tab.
    const segunda = await outraPartida(['anexo.pdf'], env);
    assert.equal(segunda.codigo, 0, segunda.saida);
    await esperarTitulo(p.processo.pid, `anexo.pdf - ${PRODUTO}`);
    const { imagem } = await esperarTela('pdf-programa-segunda-partida.png', temCor(VERMELHO));
    assert.equal(contarCores(imagem, [corDaPagina(1)])[0] < MUITOS, true, 'a primeira aba ainda ocupa a tela');

    // A protected PDF: a wrong password asks again, the right one opens it.
    assert.equal((await outraPartida(['protegido.pdf'], env)).codigo, 0);
    await new Promise((ok) => setTimeout(ok, 1500));
    teclar(p.processo.pid, `anexo.pdf - ${PRODUTO}`, { texto: 'errada', teclas: ['Return'] });
    await new Promise((ok) => setTimeout(ok, 1500));
    const aindaSemAzul = await esperarTela('pdf-programa-senha-incorreta.png', () => true);
    assert.equal(contarCores(aindaSemAzul.imagem, [AZUL])[0], 0, 'abriu com a senha errada');
    teclar(p.processo.pid, `anexo.pdf - ${PRODUTO}`, { texto: 'segredo', teclas: ['Return'] });
    await esperarTitulo(p.processo.pid, `protegido.pdf - ${PRODUTO}`);
    await esperarTela('pdf-programa-senha.png', temCor(AZUL));
    assert.equal(p.eventos.filter((e) => /CONSOLE (ERROR|SECURITY)/.test(e.texto ?? '')).length, 0,
      p.eventos.filter((e) => /CONSOLE/.test(e.texto ?? '')).map((e) => e.texto).join('\n'));
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
});

test('a posição de leitura volta quando o PDF é aberto de novo', { timeout: 180000 }, async () => {
  const env = ambiente('b');
  const cores = Array.from({ length: 24 }, (_, i) => corDaPagina(i + 1));
  const paginaNaTela = (imagem) => {
    const contas = contarCores(imagem, cores);
    const maior = Math.max(...contas);
    return maior > MUITOS / 2 ? contas.indexOf(maior) + 1 : 0;
  };
  const primeira = iniciarPrograma('pdf', { argumentos: ['longo.pdf'], ambiente: env, pasta: trabalho });
  let pagina;
  try {
    await esperarTitulo(primeira.processo.pid, `longo.pdf - ${PRODUTO}`);
    await esperarTela('pdf-programa-posicao-1.png', temCor(corDaPagina(1)));
    // A busy web view may merge wheel turns: the wheel turns again until
    // the view is past page 3, then the page is read once the view is still.
    for (let vez = 0; vez < 10 && !pagina; vez++) {
      rolar(700, 500, 40);
      const tela = await esperarTela('pdf-programa-posicao-2.png', (i) => paginaNaTela(i) > 3, 5000).catch(() => null);
      if (tela) pagina = paginaNaTela(tela.imagem);
    }
    assert.ok(pagina > 3, 'a roda do mouse não levou a vista além da página 3');
    for (let antes = 0; antes !== pagina;) {
      antes = pagina;
      await new Promise((ok) => setTimeout(ok, 1500));
      pagina = paginaNaTela((await esperarTela('pdf-programa-posicao-2.png', () => true)).imagem);
    }
    // The position is written 700 ms after the last movement.
    await new Promise((ok) => setTimeout(ok, 2500));
  } finally {
    primeira.encerrar();
  }
  assert.deepEqual(await primeira.fim, { codigo: 0, sinal: null });

  const segunda = iniciarPrograma('pdf', { argumentos: ['longo.pdf'], ambiente: env, pasta: trabalho });
  try {
    await esperarTitulo(segunda.processo.pid, `longo.pdf - ${PRODUTO}`);
    const { imagem } = await esperarTela('pdf-programa-posicao-3.png', (i) => paginaNaTela(i) === pagina);
    assert.equal(paginaNaTela(imagem), pagina);
  } finally {
    segunda.encerrar();
  }
  assert.deepEqual(await segunda.fim, { codigo: 0, sinal: null });
});

test('salvar cópia pelo diálogo do sistema grava os mesmos bytes', { timeout: 180000 }, async () => {
  const destino = join(pasta, 'copias', 'peticao-copia.pdf');
  mkdirSync(join(pasta, 'copias'));
  const p = await programaPilotado('c', `
document.querySelector('#ribbon [data-cmd=saveAs]').click();
while (!document.getElementById('toast').textContent.includes('Cópia salva')) await pausa(100);
console.info('salvo: true');`);
  try {
    assert.equal(await linhaDaPagina(p, 'aberto: '), `peticao.pdf - ${PRODUTO}`);
    await esperarTitulo(p.processo.pid, 'Salvar como');
    await esperarTela('pdf-programa-salvar-copia.png', () => true);
    teclar(p.processo.pid, 'Salvar como', { antes: ['ctrl+a'], texto: destino, teclas: ['Return'] });
    assert.equal(await linhaDaPagina(p, 'salvo: '), true);
    assert.ok(existsSync(destino));
    assert.deepEqual(readFileSync(destino), readFileSync(join(trabalho, 'sub', 'peticao.pdf')));
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
});

// The system's print dialog of the web view; its "Print to File" printer
// writes output.pdf into the working folder, which is drawn back here. The
// A3 page of an A4 document is shrunk onto the paper; the A4 pages keep
// their full size.
test('imprimir abre o diálogo do sistema e imprime cada página no papel inteiro; as folhas saem da página depois', { timeout: 180000 }, async () => {
  const saida = join(trabalho, 'output.pdf');
  rmSync(saida, { force: true });
  const p = await programaPilotado('d', `
// print() holds the page's thread while the dialog is open (its lines arrive
// after it): the sheets are counted as it starts.
window.addEventListener('beforeprint', () => console.info('folhas: ' + document.querySelectorAll('#printRoot .folha').length));
window.addEventListener('afterprint', () => setTimeout(() => console.info('depois: ' + document.querySelectorAll('#printRoot, #printStyle').length), 0));
document.querySelector('#ribbon [data-cmd=print]').click();`, ['misto.pdf']);
  try {
    assert.equal(await linhaDaPagina(p, 'aberto: '), `misto.pdf - ${PRODUTO}`);
    await esperarTitulo(p.processo.pid, 'Print', 90000);
    await esperarTela('pdf-programa-imprimir.png', () => true);
    // The printer list has the focus: the first printer, then print. The
    // list fills a moment after the dialog shows: until then the keys are
    // pressed again.
    const depois = linhaDaPagina(p, 'depois: ', { ms: 90000 });
    const dialogoAberto = () => titulosDaJanela(p.processo.pid).includes('Print');
    for (let vez = 0; vez < 10 && dialogoAberto(); vez++) {
      teclar(p.processo.pid, 'Print', { teclas: ['Down', 'Return'] });
      for (let k = 0; k < 20 && dialogoAberto(); k++) await new Promise((ok) => setTimeout(ok, 100));
    }
    assert.equal(await depois, 0);
    assert.equal(await linhaDaPagina(p, 'folhas: '), 3);
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
  assert.match(execFileSync('pdfinfo', [saida], { encoding: 'utf8' }), /^Pages:\s+3$/m);
  const figuras = join(pasta, 'impresso');
  execFileSync('pdftoppm', ['-r', '12', '-png', saida, figuras]);
  const cores = [1, 2, 3].map(corDaPagina);
  for (const n of [1, 2, 3]) {
    const imagem = lerPng(`${figuras}-${n}.png`);
    const contas = contarCores(imagem, cores, 12);
    assert.equal(contas.indexOf(Math.max(...contas)), n - 1, `folha ${n}: ${contas}`);
    // The page's colour covers all of the paper but its white label.
    assert.ok(contas[n - 1] > 0.7 * imagem.largura * imagem.altura, `folha ${n}: ${contas} de ${imagem.largura} × ${imagem.altura}`);
  }
});

// Damaged files met by the rendering library inside the real web view: each
// one gives the opening box with its message and name, the document shown
// before stays, and a sound PDF still opens afterwards.
test('PDFs danificados soltos na janela: a caixa de erro, o documento anterior fica e o programa segue', { timeout: 180000 }, async () => {
  const bom = gerarPdf([{ cor: AZUL }, { cor: AZUL }]);
  const casos = {
    'texto.pdf': Buffer.from('isto não é um PDF'),
    'truncado.pdf': bom.subarray(0, Math.floor(bom.length / 3)),
    'aninhado.pdf': Buffer.from(`%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages ${'['.repeat(200000)} >>\nendobj\ntrailer << /Root 1 0 R >>\n%%EOF\n`, 'latin1'),
    'sem-paginas.pdf': Buffer.from('%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Count 1 /Kids [3 0 R] >> endobj\n'
      + '3 0 obj << /Type /Pages /Count 1 /Kids [2 0 R] >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n', 'latin1'),
  };
  const lista = JSON.stringify(Object.entries({ ...casos, 'bom.pdf': bom }).map(([nome, b]) => [nome, b.toString('base64')]));
  const p = await programaPilotado('e', `
const abas = () => document.querySelectorAll('#docTabs .dt').length;
for (const [nome, base64] of ${lista}) {
  const dt = new DataTransfer();
  dt.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], nome, { type: 'application/pdf' }));
  const antes = abas();
  window.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, cancelable: true }));
  while (!document.querySelector('.overlay .msgbox') && abas() === antes) await pausa(100);
  const caixa = document.querySelector('.overlay .msgbox .db');
  console.info('solto: ' + JSON.stringify({ nome, caixa: caixa?.textContent ?? null, titulo: document.title }));
  // The first box stays a moment for the screenshot.
  if (nome === 'texto.pdf') await pausa(2000);
  document.querySelector('.overlay .msgbox [data-escolha]')?.click();
}
while (!document.querySelector('.pg[data-n="1"].ok')) await pausa(100);
console.info('fim: ' + JSON.stringify(document.title));`);
  try {
    assert.equal(await linhaDaPagina(p, 'aberto: '), `peticao.pdf - ${PRODUTO}`);
    const vistas = new Set();
    const vistos = {};
    for (const nome of [...Object.keys(casos), 'bom.pdf']) {
      const visto = await linhaDaPagina(p, 'solto: ', { vistas });
      assert.equal(visto.nome, nome);
      vistos[nome] = visto;
      if (nome === 'texto.pdf') await esperarTela('pdf-programa-danificado.png', () => true);
    }
    const invalido = 'Este arquivo não é um PDF válido ou está corrompido.';
    const esperado = {
      'texto.pdf': invalido,
      'truncado.pdf': invalido,
      'aninhado.pdf': invalido,
      'sem-paginas.pdf': 'Este PDF está corrompido e não foi possível ler a primeira página.',
    };
    for (const [nome, mensagem] of Object.entries(esperado)) {
      assert.deepEqual(vistos[nome], { nome, caixa: `${mensagem}Arquivo: ${nome}`, titulo: `peticao.pdf - ${PRODUTO}` });
    }
    assert.equal(vistos['bom.pdf'].caixa, null);
    assert.equal(await linhaDaPagina(p, 'fim: '), `bom.pdf - ${PRODUTO}`);
    await esperarTela('pdf-programa-depois-dos-danificados.png', temCor(AZUL));
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
});

// The first act of a fresh process is to open several files at once: the
// queue of the command line, the pending file the host keeps as well, in order.
test('três PDFs na linha de comando da primeira partida abrem em abas, na ordem, cada um uma vez', { timeout: 180000 }, async () => {
  const p = await programaPilotado('f', `
while (document.querySelectorAll('#docTabs .dt').length < 3 || !document.title.startsWith('longo.pdf')) await pausa(100);
await pausa(1500);
console.info('abas: ' + JSON.stringify([...document.querySelectorAll('#docTabs .dt')].map((d) => d.title.split('/').slice(-2).join('/'))));`,
  ['sub/peticao.pdf', 'anexo.pdf', 'longo.pdf']);
  try {
    assert.deepEqual(await linhaDaPagina(p, 'abas: '), ['sub/peticao.pdf', 'trabalho/anexo.pdf', 'trabalho/longo.pdf']);
    await esperarTela('pdf-programa-tres-abas.png', temCor(corDaPagina(1)));
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
});
