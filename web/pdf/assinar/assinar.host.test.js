// Signing the open PDF in the test host under Xvfb, as a user does: the
// ribbon's "Assinar documento", the recent certificate file preselected,
// the password, an automatic stamp, the system's save dialog typed through
// xdotool, the success box, then the signed PDF opened in a new tab where the
// signature pane shows the new signature and its button signs again; pdfsig
// and qpdf check the file written. The document handed over with the action
// "assinar" opens first, then the dialog on it. Screenshots stay in
// test-results/. Keys go through xdotool, so this file runs with the other
// keyboard tests, one at a time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { linhaDaPagina, removerPasta } from '../../../tests/host/programa.js';
import { apoioPagina, passosDoTeste } from '../testes/passosPagina.js';
import { programasPilotados } from '../testes/programaPilotado.js';
import { esperarTela, esperarTitulo, teclar } from '../testes/tela.js';
import { gravarPfxRecente } from '../testes/pfxRecente.js';
import { criarBancada } from '../fixtures/pades-ferramentas.js';
import { documentoPaginas, linhas, raster72 } from '../carimbo/paginas-de-teste.js';
import { encerrar, pilotar } from '../testes/pilotoLivre.js';
import { pdfPeloProcessador } from '../testes/processador.js';

const PRODUTO = 'Corvalindo PDF e Selarium';

let pasta;
let trabalho;
let casa;
let programaPilotado;
let bancada;
before(() => {
  pasta = mkdtempSync(join(tmpdir(), 'corvalindo-assinar-'));
  trabalho = join(pasta, 'trabalho');
  casa = join(pasta, 'casa');
  ({ programaPilotado } = programasPilotados(pasta, trabalho));
  mkdirSync(join(trabalho, 'sub'), { recursive: true });
  mkdirSync(join(casa, '.corvalindo'), { recursive: true });
  writeFileSync(join(trabalho, 'sub', 'peticao.pdf'), documentoPaginas([linhas(20), linhas(30)]));
  // Lines at the top and a block in the bottom-right corner, where a fixed stamp would go.
  writeFileSync(join(trabalho, 'cobre.pdf'), documentoPaginas([`${linhas(5)} 0 g 350 20 245 200 re f`]));
  // The certificate file used last time: the section offers it at once.
  gravarPfxRecente(casa);
  bancada = criarBancada();
});
after(() => {
  bancada?.fechar();
  removerPasta(pasta);
});

test('assinar o PDF aberto no programa: certificado recente, carimbo automático, salvar, abrir o assinado', { timeout: 300000 }, async () => {
  const destino = join(pasta, 'saida', 'peticao_assinado.pdf');
  mkdirSync(join(pasta, 'saida'));
  const { passo, sinal } = passosDoTeste(casa, 'a');
  const p = await programaPilotado('a', `${apoioPagina(casa, 'a')}
localStorage.setItem('corvalindo.sign.perfil', 'pdf-pades');
localStorage.setItem('corvalindo.sign.carimbo2', JSON.stringify({ ativo: true }));
localStorage.setItem('corvalindo.sign.lugar', JSON.stringify({ lugar: 'auto', autoPagina: 'ultima' }));
document.querySelector('#ribbon [data-cmd=sign]').click();
await ate(() => q('.sg-sel-txt')?.textContent.endsWith('Fulano A1.pfx'), 'o certificado recente');
q('.sg-senha').value = 'certa';
q('.sg-senha').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
await ate(() => q('.df .ok').textContent === 'Assinar e salvar…', 'o certificado aberto');
// the summarised stamp leaves lines out: they turn grey, and back with the detailed one
q('input[value="resumido"]').click();
const linhas = [...document.querySelectorAll('.sg-dialog .sg-campos label')].map((l) => [l.classList.contains('desligada'), getComputedStyle(l).color]);
q('input[value="detalhado"]').click();
await passo('dialogo', {
  documento: q('.sg-doc-nome').textContent, escolher: q('.sg-doc-escolher') != null, nota: q('.sg-doc-nota').textContent,
  resumo: q('.sg-painel').innerText.includes('FULANO DE TAL'), carimbo: !q('.sg-carimbo').hidden,
  relatorio: q('.sg-relatorio').checkVisibility(),
  linhas,
});
q('.df .ok').click();
await ate(() => caixa('Documento assinado'), 'o resultado');
await passo('pronto', caixa('Documento assinado').querySelector('.db').innerText);
apertar('Documento assinado', 'Fechar');
await ate(() => caixa('Abrir o PDF assinado?'), 'a oferta de abrir');
const oferta = caixa('Abrir o PDF assinado?').querySelector('.db').innerText;
apertar('Abrir o PDF assinado?', 'Abrir o PDF assinado');
await ate(() => document.title.startsWith('peticao_assinado.pdf') && document.querySelector('.pg[data-n="1"].ok'), 'o assinado aberto');
await ate(() => document.getElementById('sigpane').classList.contains('open') && document.querySelector('#sigpane [data-sp=assinar]'), 'o painel com a assinatura');
await passo('depois', {
  oferta, abas: document.querySelectorAll('#docTabs .dt').length, dialogo: document.querySelector('.sg-dialog') != null,
  painel: document.getElementById('sigpane').innerText,
});
// The pane's button signs the document shown once more.
document.querySelector('#sigpane [data-sp=assinar]').click();
await ate(() => q('.sg-doc-nome'), 'o diálogo do painel');
await passo('painel', { documento: q('.sg-doc-nome').textContent, nota: q('.sg-doc-nota').textContent });
`);
  try {
    assert.equal(await linhaDaPagina(p, 'aberto: '), `peticao.pdf - ${PRODUTO}`);
    const { linhas, ...dialogo } = await passo(p, 'dialogo');
    // a stamp line the summarised stamp leaves out is grey, the others are not
    assert.ok(linhas.some(([desligada]) => desligada), JSON.stringify(linhas));
    for (const [desligada, cor] of linhas) assert.equal(cor === 'rgb(154, 154, 154)', desligada, JSON.stringify(linhas));
    assert.deepEqual(dialogo, {
      documento: 'peticao.pdf', escolher: false, nota: `Será criado: peticao_assinado.pdf (${Math.max(1, Math.round(readFileSync(join(trabalho, 'sub', 'peticao.pdf')).length / 1024))} KB)`,
      resumo: true, carimbo: true, relatorio: false,
    });
    await esperarTela('assinar-dialogo.png', () => true);
    sinal('dialogo');
    await esperarTitulo(p.processo.pid, 'Salvar como', 90000);
    teclar(p.processo.pid, 'Salvar como', { antes: ['ctrl+a'], texto: destino, teclas: ['Return'] });
    const pronto = await passo(p, 'pronto');
    assert.match(pronto, /Pronto\. Assinado por FULANO DE TAL com o perfil “PDF assinado — PAdES ICP-Brasil”\./);
    assert.ok(pronto.includes(destino), pronto);
    await esperarTela('assinar-pronto.png', () => true);
    sinal('pronto');
    const depois = await passo(p, 'depois');
    assert.match(depois.oferta, new RegExp(`O PDF assinado foi salvo como ${destino.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\.`));
    assert.deepEqual([depois.abas, depois.dialogo], [2, false]);
    assert.match(depois.painel, /1 assinatura neste PDF\./);
    assert.match(depois.painel, /FULANO DE TAL/);
    assert.match(depois.painel, /Acrescentar minha assinatura…/);
    await esperarTela('assinar-painel-depois.png', () => true);
    sinal('depois');
    const painel = await passo(p, 'painel');
    assert.equal(painel.documento, 'peticao_assinado.pdf');
    assert.match(painel.nota, /^Será criado: peticao_assinado_assinado\.pdf \(\d+ KB\)$/);
    sinal('painel');
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
  assert.ok(existsSync(destino));
  const assinado = readFileSync(destino);
  const sig = bancada.pdfsig(assinado, { dump: false });
  assert.ok(sig.assinaturas.length === 1 && sig.assinaturas[0].valida && sig.assinaturas[0].total, sig.texto);
  assert.ok(bancada.qpdf(assinado).ok);
  assert.ok(readFileSync(join(trabalho, 'sub', 'peticao.pdf')).equals(assinado.subarray(0, readFileSync(join(trabalho, 'sub', 'peticao.pdf')).length)),
    'the signature is an incremental update: the original bytes come first, unchanged');
});

test('a ação "assinar" com um PDF: o arquivo abre primeiro, depois o diálogo sobre ele', { timeout: 180000 }, async () => {
  const { passo, sinal } = passosDoTeste(casa, 'b');
  const p = await programaPilotado('b', `${apoioPagina(casa, 'b')}
await ate(() => q('.sg-doc-nome'), 'o diálogo');
await passo('acao', { documento: q('.sg-doc-nome').textContent, titulo: document.title, escolher: q('.sg-doc-escolher') != null });
`, ['--acao=assinar', 'sub/peticao.pdf']);
  try {
    assert.equal(await linhaDaPagina(p, 'aberto: '), `peticao.pdf - ${PRODUTO}`);
    assert.deepEqual(await passo(p, 'acao'), { documento: 'peticao.pdf', titulo: `peticao.pdf - ${PRODUTO}`, escolher: false });
    sinal('acao');
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
});

test('um carimbo que cobriria conteúdo: "Escolher outro lugar" na barra sobre a página, e o novo lugar assina', { timeout: 300000 }, async () => {
  const destino = join(pasta, 'saida', 'cobre_assinado.pdf');
  mkdirSync(join(pasta, 'saida'), { recursive: true });
  const { passo, sinal } = passosDoTeste(casa, 'c');
  const p = await programaPilotado('c', `${apoioPagina(casa, 'c')}
localStorage.setItem('corvalindo.sign.perfil', 'pdf-adobe');
localStorage.setItem('corvalindo.sign.carimbo2', JSON.stringify({ ativo: true, posicao: 'inferior-direita', pagina: 0 }));
localStorage.setItem('corvalindo.sign.lugar', JSON.stringify({ lugar: 'fixo', autoPagina: 'ultima' }));
document.querySelector('.titlebar [data-cmd=sign]').click();
await ate(() => q('.sg-sel-txt')?.textContent.endsWith('Fulano A1.pfx'), 'o certificado recente');
q('.sg-senha').value = 'certa';
q('.sg-senha').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
await ate(() => q('.df .ok').textContent === 'Assinar e salvar…', 'o certificado aberto');
q('.df .ok').click();
await ate(() => caixa('O carimbo vai cobrir conteúdo'), 'o aviso de cobertura');
await passo('cobre', caixa('O carimbo vai cobrir conteúdo').querySelector('.db').innerText);
apertar('O carimbo vai cobrir conteúdo', 'Escolher outro lugar');
await ate(() => document.querySelector('.place-bar [data-pb=usar]:not([disabled])') && document.querySelector('.stamp-ghost'), 'a barra com o carimbo sugerido');
const pg = document.querySelector('.pg[data-n="1"]');
pg.scrollIntoView({ block: 'end' });
await pausa(400);
const r = pg.getBoundingClientRect();
const s = r.width / 595;
const x = r.left + 170 * s;
const y = r.top + 700 * s;
const alvo = document.elementFromPoint(x, y);
alvo.dispatchEvent(new MouseEvent('mousedown', { clientX: x, clientY: y, button: 0, bubbles: true, cancelable: true }));
document.dispatchEvent(new MouseEvent('mouseup', { clientX: x, clientY: y, button: 0, bubbles: true, cancelable: true }));
await pausa(300);
await passo('barra', { dialogoEscondido: document.querySelector('.sg-dialog').closest('.overlay').style.display === 'none', barra: document.querySelector('.place-bar').innerText });
document.querySelector('.place-bar [data-pb=usar]').click();
await ate(() => caixa('Documento assinado'), 'o resultado');
apertar('Documento assinado', 'Fechar');
await ate(() => caixa('Abrir o PDF assinado?'), 'a oferta de abrir');
apertar('Abrir o PDF assinado?', 'Não');
await passo('fim', { dialogo: document.querySelector('.sg-dialog') != null, abas: document.querySelectorAll('#docTabs .dt').length });
`, ['cobre.pdf']);
  try {
    assert.equal(await linhaDaPagina(p, 'aberto: '), `cobre.pdf - ${PRODUTO}`);
    const cobre = await passo(p, 'cobre');
    assert.match(cobre, /^Neste local o carimbo cobre parte do conteúdo da página \(cerca de \d+% da área dele\)\.\n+Fixa: página 1 \(última\), canto inferior direito\.\n*$/);
    await esperarTela('assinar-cobre-conteudo.png', () => true);
    sinal('cobre');
    const barra = await passo(p, 'barra');
    assert.equal(barra.dialogoEscondido, true, 'the dialog steps aside while the stamp is placed');
    assert.match(barra.barra, /Posicionar o carimbo da assinatura\./);
    await esperarTela('assinar-carimbo-barra.png', () => true);
    sinal('barra');
    await esperarTitulo(p.processo.pid, 'Salvar como', 90000);
    teclar(p.processo.pid, 'Salvar como', { antes: ['ctrl+a'], texto: destino, teclas: ['Return'] });
    assert.deepEqual(await passo(p, 'fim'), { dialogo: false, abas: 1 });
    sinal('fim');
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
  const assinado = readFileSync(destino);
  const sig = bancada.pdfsig(assinado, { dump: false });
  assert.ok(sig.assinaturas.length === 1 && sig.assinaturas[0].valida && sig.assinaturas[0].total, sig.texto);
  // The stamp stands where it was placed (centred at 170 × 700 pt from the top-left), clear of the block.
  const antes = raster72(readFileSync(join(trabalho, 'cobre.pdf')));
  const depois = raster72(assinado);
  let dentro = 0;
  let bloco = 0;
  for (let y = 0; y < antes.altura; y++) {
    for (let x = 0; x < antes.largura; x++) {
      if (Math.abs(antes.cinza[y * antes.largura + x] - depois.cinza[y * depois.largura + x]) <= 40) continue;
      if (x >= 20 && x <= 320 && y >= 652 && y <= 748) dentro++;
      else bloco++;
    }
  }
  assert.ok(dentro > 500, `stamp at the chosen place (${dentro})`);
  assert.equal(bloco, 0, 'nothing drawn elsewhere');
});

test('a ação "assinar" sem documento abre o diálogo vazio', { timeout: 180000 }, async () => {
  const { passo, sinal } = passosDoTeste(casa, 'sem-doc');
  const p = await pilotar(pasta, trabalho, 'sem-doc', {
    passos: `${apoioPagina(casa, 'sem-doc', './shared/hospedeiro.js')}
await ate(() => q('.sg-doc-nome'), 'o diálogo');
await passo('acao', { documento: q('.sg-doc-nome').textContent, escolher: q('.sg-doc-escolher') != null, titulo: document.title });
`,
    argumentos: ['--acao=assinar'],
  });
  try {
    assert.deepEqual(await passo(p, 'acao'), { documento: 'Nenhum arquivo escolhido', escolher: true, titulo: `Documento - ${PRODUTO}` });
    sinal('acao');
  } finally {
    await encerrar(p);
  }
});

test('no processador de texto, Arquivo › Assinatura digital › "Assinar documento…" abre o corvalindo-pdf com a ação assinar', { timeout: 120000 }, async () => {
  await pdfPeloProcessador(pasta, trabalho, {
    linha: 'sign-go',
    rotulo: 'Assinar documento…',
    comJanela: async () => {
      // The dialog over the window ("Assinar documento", without a document).
      await new Promise((ok) => { setTimeout(ok, 1500); });
      await esperarTela('assinar-do-processador.png', () => true);
    },
  });
});
