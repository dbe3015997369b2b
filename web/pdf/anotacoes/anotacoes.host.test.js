// The Anotar tab in the real web view under Xvfb, driven with the keyboard
// and the mouse through xdotool: a PDF from the command line, a highlight by
// dragging over two lines, a note typed into its prompt, "Aplicar e salvar
// cópia…" through the system's save dialog (the suggested name kept, only
// the folder typed before it), and the copy reopened in the tab. The copy is
// read back (qpdf, pdf-lib) and drawn by poppler; the screenshots
// pdf-anotar.png and pdf-anotado-poppler.png stay in test-results/. A PDF
// with only usage restrictions and a damaged one get no copy, in Portuguese,
// and keep their marks. File
// names are typed through xdotool, so this file runs with the other
// keyboard tests, one at a time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import * as PDFLib from 'pdf-lib';
import { RESULTADOS } from '../../../tests/host/captura.js';
import { linhaDaPagina, removerPasta } from '../../../tests/host/programa.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from '../../../tests/host/xdotool.js';
import { esperarEstado, observarEstado, programasPilotados } from '../testes/programaPilotado.js';
import { contarCores, esperarTela, esperarTitulo, lerPng, teclar } from '../testes/tela.js';
import { gerarPdf } from '../testes/pdfSimples.js';
import { MENSAGENS_COPIA } from './copia.js';

const PRODUTO = 'Corvalindo PDF e Selarium';
// The highlight (40 % of #ffe600 over white) and the note icon on screen.
const MARCA_NA_TELA = [255, 245, 153];
const NOTA = [255, 216, 74];

let pasta;
let trabalho;
let programaPilotado;
before(async () => {
  pasta = mkdtempSync(join(tmpdir(), 'corvalindo-pdf-anotar-'));
  trabalho = join(pasta, 'trabalho');
  mkdirSync(join(trabalho, 'copias'), { recursive: true });
  const doc = await PDFLib.PDFDocument.create();
  const fonte = await doc.embedFont(PDFLib.StandardFonts.Helvetica);
  const pagina = doc.addPage([595, 842]);
  pagina.drawText('Primeira linha do contrato', { x: 72, y: 760, size: 24, font: fonte });
  pagina.drawText('Segunda linha do contrato', { x: 72, y: 724, size: 24, font: fonte });
  writeFileSync(join(trabalho, 'Contrato.pdf'), await doc.save());
  ({ programaPilotado } = programasPilotados(pasta, trabalho));
});
after(() => removerPasta(pasta));

// The frame's state in one console line per change, with the places (window pixels) the mouse needs.
const OBSERVAR = observarEstado(`(() => {
  const caixa = (el) => { const r = el?.getBoundingClientRect(); return r ? [r.left, r.top, r.right, r.bottom].map(Math.round) : null; };
  const linha = (t) => caixa([...document.querySelectorAll('.pg[data-n="1"] .textLayer span')].find((s) => s.textContent.startsWith(t)));
  return {
    titulo: document.title.split(' - ')[0],
    info: document.getElementById('anotInfo').textContent,
    hl: document.querySelectorAll('.anot .hl').length,
    notas: document.querySelectorAll('.anot .nota').length,
    dialogo: document.querySelector('.overlay .dh .t')?.textContent ?? null,
    busca: document.activeElement?.id === 'cmdSearch',
    resultados: [...document.querySelectorAll('#cmdResults .r')].map((r) => r.firstChild.textContent),
    toast: document.getElementById('toast').classList.contains('show') ? document.getElementById('toast').textContent : '',
    pagina: caixa(document.querySelector('.pg[data-n="1"]')),
    l1: linha('Primeira'),
    l2: linha('Segunda'),
    abas: document.querySelectorAll('#docTabs .dt').length,
  };
})()`);

async function comando(p, consulta, rotulo) {
  await teclas('alt+g');
  await esperarEstado(p, (e) => e.busca, 'Alt+G');
  await digitar(consulta);
  await esperarEstado(p, (e) => e.resultados[0] === rotulo, `busca ${consulta}`);
  await teclas('Return');
}

test('no programa de verdade: marca-texto arrastando o mouse, nota, salvar a cópia pelo diálogo do sistema e reabrir', { timeout: 240000 }, async () => {
  const p = await programaPilotado('a', OBSERVAR, ['Contrato.pdf']);
  try {
    const aberto = await esperarEstado(p, (e) => e.titulo === 'Contrato.pdf' && e.l1 && e.l2, 'aberto', 40000);
    const janela = await janelaDe(p);

    // The highlighter: drag from the start of the first line to the end of the second.
    await comando(p, 'marca-texto', 'Marca-texto: selecione o texto com o mouse e ele fica marcado');
    await esperarEstado(p, (e) => e.toast.startsWith('Marca-texto'), 'ferramenta marca');
    const { l1, l2 } = aberto;
    const y1 = Math.round((l1[1] + l1[3]) / 2);
    const y2 = Math.round((l2[1] + l2[3]) / 2);
    await xdotool('mousemove', '--window', janela, String(l1[0] + 1), String(y1));
    await xdotool('mousedown', '1');
    for (let i = 1; i <= 10; i++) {
      await xdotool('mousemove', '--window', janela, String(l1[0] + Math.round(((l2[2] - 1 - l1[0]) * i) / 10)), String(y1 + Math.round(((y2 - y1) * i) / 10)));
    }
    await xdotool('mouseup', '1');
    const marcado = await esperarEstado(p, (e) => e.hl > 0, 'marca-texto');
    assert.equal(marcado.hl, 2, 'uma marca com um retângulo por linha');
    assert.equal(marcado.info, '1 anotação(ões) não salva(s)');

    // A note below the lines, typed into its prompt.
    await comando(p, 'nota: clique', 'Nota: clique na página e escreva');
    await esperarEstado(p, (e) => e.toast.startsWith('Nota:'), 'ferramenta nota');
    const [esquerda, topo, direita] = aberto.pagina;
    const escala = (direita - esquerda) / 595;
    await xdotool('mousemove', '--window', janela, String(Math.round(esquerda + 300 * escala)), String(Math.round(topo + 200 * escala)), 'click', '1');
    await esperarEstado(p, (e) => e.dialogo === 'Nota', 'pergunta da nota');
    await digitar('Prazo de 15 dias');
    await teclas('Return');
    await esperarEstado(p, (e) => e.notas === 1 && e.info === '2 anotação(ões) não salva(s)', 'nota');
    await esperarTela('pdf-anotar.png', (i) => {
      const [marca, nota] = contarCores(i, [MARCA_NA_TELA, NOTA], 10);
      return marca > 2000 && nota > 100;
    });

    // The copy: the system's save dialog with the suggested name; only the folder is typed before it.
    await comando(p, 'grava as anotacoes', 'Grava as anotações num PDF novo (o original não muda) e abre essa cópia');
    await esperarTitulo(p.processo.pid, 'Salvar como');
    teclar(p.processo.pid, 'Salvar como', { antes: ['Home'], texto: `${join(trabalho, 'copias')}/`, teclas: ['Return'] });
    const final = await esperarEstado(p, (e) => e.titulo === 'Contrato (anotado).pdf' && e.toast === 'Cópia anotada salva e aberta', 'copia aberta', 60000);
    assert.equal(final.info, 'Nenhuma anotação');
    assert.equal(final.hl + final.notas, 0);
    assert.equal(final.abas, 1);
    await esperarTitulo(p.processo.pid, `Contrato (anotado).pdf - ${PRODUTO}`);
    assert.equal(p.eventos.filter((e) => /CONSOLE (ERROR|SECURITY)/.test(e.texto ?? '')).length, 0,
      p.eventos.filter((e) => /CONSOLE/.test(e.texto ?? '')).map((e) => e.texto).join('\n'));
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
    p.encerrar();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });

  // The saved copy: sound for qpdf, its annotations for pdf-lib, the marks in poppler's picture.
  const copia = join(trabalho, 'copias', 'Contrato (anotado).pdf');
  assert.ok(existsSync(copia));
  const check = spawnSync('qpdf', ['--check', copia], { encoding: 'utf8' });
  assert.equal(check.status, 0, check.stdout + check.stderr);
  const lido = await PDFLib.PDFDocument.load(readFileSync(copia));
  const annots = lido.getPages()[0].node.lookup(PDFLib.PDFName.of('Annots'), PDFLib.PDFArray).asArray()
    .map((r) => lido.context.lookup(r).get(PDFLib.PDFName.of('Subtype')).asString());
  assert.deepEqual(annots, ['/Highlight', '/Highlight', '/Text']);
  execFileSync('pdftoppm', ['-png', '-r', '96', '-singlefile', copia, join(pasta, 'poppler')]);
  const destino = join(RESULTADOS, 'pdf-anotado-poppler.png');
  mkdirSync(RESULTADOS, { recursive: true });
  copyFileSync(join(pasta, 'poppler.png'), destino);
  const imagem = lerPng(destino);
  // Multiplied over white, the highlight is the pure yellow; the note icon its own yellow.
  const [amarelo, nota] = contarCores(imagem, [[255, 230, 0], [255, 217, 51]], 12);
  assert.ok(amarelo > 2000, `marca-texto no desenho do poppler: ${amarelo}`);
  assert.ok(nota > 100, `nota no desenho do poppler: ${nota}`);
});

// A note on each of two files that get no copy: the page says where to click, the mouse clicks there.
const RECUSAS = `
const esperar = async (f) => { for (let i = 0; i < 600 && !f(); i++) await pausa(100); return f(); };
const clicar = (s) => document.querySelector(s).click();
// Both files of the command line open first, the last one shown.
await esperar(() => document.querySelectorAll('#docTabs .dt').length === 2 && document.title.startsWith('danificado.pdf'));
for (const nome of ['danificado.pdf', 'restrito.pdf']) {
  const aba = [...document.querySelectorAll('#docTabs .dt')].find((d) => d.querySelector('.n').textContent === nome);
  aba.click();
  await esperar(() => document.title.startsWith(nome) && document.querySelector('.pg[data-n="1"].ok'));
  clicar('#tabs [data-tab=anot]');
  clicar('#ribbon [data-cmd=anotNota]');
  // The test clicks there with the mouse.
  const r = document.querySelector('.pg[data-n="1"]').getBoundingClientRect();
  console.info('ponto: ' + JSON.stringify([Math.round(r.left + 100), Math.round(r.top + 100)]));
  await esperar(() => document.querySelector('.overlay .dialog input'));
  document.querySelector('.overlay .dialog input').value = 'marca';
  clicar('.overlay .df .ok');
  await esperar(() => document.querySelector('.anot .nota'));
  clicar('#ribbon [data-cmd=anotNota]');
  clicar('#ribbon [data-cmd=anotSalvar]');
  await esperar(() => document.querySelector('.overlay .msgbox'));
  console.info('recusa: ' + JSON.stringify([nome, document.querySelector('.overlay .msgbox .dh .t').textContent,
    document.querySelector('.overlay .msgbox .db').textContent, document.getElementById('anotInfo').textContent]));
  clicar('.overlay .msgbox [data-escolha=ok]');
}
console.info('fim: true');
// The test asks the window to close: the marks bring the question; Cancelar keeps the window, then it closes.
await esperar(() => document.querySelector('.overlay .msgbox'));
console.info('pergunta: ' + JSON.stringify([document.querySelector('.overlay .msgbox .dh .t').textContent,
  document.querySelector('.overlay .msgbox .db').textContent]));
clicar('.overlay .msgbox [data-escolha=nao]');
await esperar(() => !document.querySelector('.overlay .msgbox'));
console.info('ficou: true');
await esperar(() => document.querySelector('.overlay .msgbox'));
clicar('.overlay .msgbox [data-escolha=sim]');
`;

test('no programa de verdade: PDF só com restrições de uso e PDF danificado não dão cópia, e as marcas ficam', { timeout: 240000 }, async () => {
  execFileSync('qpdf', ['--encrypt', '', 'dono', '256', '--modify=none', '--', join(trabalho, 'Contrato.pdf'), join(trabalho, 'restrito.pdf')]);
  // Object 2 written again after the others: the table (read by the viewer) gives three pages, pdf-lib's lenient reading two.
  const base = gerarPdf(3).toString('latin1');
  const duplicata = '2 0 obj\n<< /Type /Pages /Count 2 /Kids [5 0 R 7 0 R] >>\nendobj\n';
  const xref = base.lastIndexOf('\nxref\n') + 1;
  writeFileSync(join(trabalho, 'danificado.pdf'), Buffer.from(base.slice(0, xref) + duplicata
    + base.slice(xref).replace(/startxref\n(\d+)/, (_, n) => `startxref\n${Number(n) + duplicata.length}`), 'latin1'));
  const p = await programaPilotado('b', RECUSAS, ['restrito.pdf', 'danificado.pdf']);
  try {
    const vistas = new Set();
    const recusas = [];
    const janela = await janelaDe(p);
    for (let i = 0; i < 2; i++) {
      const [x, y] = await linhaDaPagina(p, 'ponto: ', { ms: 120000, vistas });
      await xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1');
      recusas.push(await linhaDaPagina(p, 'recusa: ', { ms: 120000, vistas }));
    }
    assert.deepEqual(recusas, [
      ['danificado.pdf', 'Não foi possível gravar as anotações', MENSAGENS_COPIA.incompleta, '1 anotação(ões) não salva(s)'],
      ['restrito.pdf', 'Não foi possível gravar as anotações', MENSAGENS_COPIA.criptografado, '1 anotação(ões) não salva(s)'],
    ]);
    assert.equal(await linhaDaPagina(p, 'fim: '), true);
    pedirFechamento(p);
    assert.deepEqual(await linhaDaPagina(p, 'pergunta: ', { ms: 60000, vistas }), ['Anotações não salvas',
      'Há 2 anotação(ões) que ainda não foram salvas. Fechar o programa descarta essas anotações.Para guardá-las, cancele e use Anotar > Aplicar e salvar cópia em cada documento.']);
    assert.equal(await linhaDaPagina(p, 'ficou: ', { ms: 60000, vistas }), true);
    await esperarMs(1000);
    assert.equal(p.processo.exitCode, null, 'a janela fechou apesar de Cancelar');
    pedirFechamento(p);
    assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
  } catch (erro) {
    throw new Error(`${erro.message.slice(0, 300)}\n${p.eventos.filter((e) => /CONSOLE/.test(e.texto ?? '')).map((e) => e.texto).join('\n')}`);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
    p.encerrar();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
});
