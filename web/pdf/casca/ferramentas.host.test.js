// The Ferramentas tab in the real web view under Xvfb: the tab shows one
// button per tool; "Juntar PDFs" opens the tools dialog, two PDFs are
// dropped and reordered, and the download link goes through the GTK save
// dialog to the path typed there (a cancel writes nothing); a broken and a
// deeply nested file give the Portuguese message first; "Dividir por MB"
// gives a ZIP and "Numerar folhas" a numbered court file the same way; the four vendor libraries load under the
// host's content security policy without a violation. The page waits for
// F9 between steps, pressed here once the dialog is done; it reports
// through console lines. Screenshots go to test-results/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import JSZip from 'jszip-modulo';
import { PDFDocument } from 'pdf-lib';
import { capturarTela } from '../../../tests/host/captura.js';
import { linhaDaPagina, removerPasta } from '../../../tests/host/programa.js';
import { janelaDe, teclas } from '../../../tests/host/xdotool.js';
import { programasPilotados } from '../testes/programaPilotado.js';
import { gerarPdf } from '../testes/pdfSimples.js';
import { esperarTitulo, teclar } from '../testes/tela.js';

let pasta;
let trabalho;
let programaPilotado;
before(() => {
  pasta = mkdtempSync(join(tmpdir(), 'corvalindo-pdf-ferramentas-'));
  trabalho = join(pasta, 'trabalho');
  mkdirSync(join(trabalho, 'sub'), { recursive: true });
  mkdirSync(join(pasta, 'saida'));
  writeFileSync(join(trabalho, 'sub', 'peticao.pdf'), gerarPdf(2));
  ({ programaPilotado } = programasPilotados(pasta, trabalho));
});
after(() => removerPasta(pasta));

const PASSOS = `
const proximo = () => new Promise((ok) => {
  const f = (e) => { if (e.key === 'F9') { removeEventListener('keydown', f, true); ok(); } };
  addEventListener('keydown', f, true);
});
const ate = async (f) => { let v; while (!(v = f())) await pausa(100); return v; };
const hash = async (blob) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', await blob.arrayBuffer()))].map((b) => b.toString(16).padStart(2, '0')).join('');
const msg = () => document.querySelector('.crvl-msg');
const rodar = async () => {
  document.querySelector('.crvl-btn-run').click();
  await ate(() => msg().classList.contains('ok') || msg().classList.contains('er'));
  return msg().textContent;
};

document.querySelector('#tabs .tab[data-tab="tools"]').click();
await ate(() => document.querySelector('#toolsPanel [data-local="juntar"]'));
console.info('aba: ' + JSON.stringify([...document.querySelectorAll('#toolsPanel [data-local]')].map((b) => b.textContent)));
await proximo();

// Juntar: two PDFs made here, dropped, the second moved up.
document.querySelector('#toolsPanel [data-local="juntar"]').click();
await ate(() => document.querySelector('.crvl-dlg[open]'));
const fazer = async (larguras) => {
  const doc = await PDFLib.PDFDocument.create();
  for (const w of larguras) doc.addPage([w, 400]);
  return doc.save();
};
if (!window.PDFLib) {
  const s = document.createElement('script');
  s.src = 'pdf-modulo/vendor/pdf-lib.min.js';
  document.head.append(s);
  await ate(() => window.PDFLib);
}
const dt = new DataTransfer();
dt.items.add(new File([await fazer([301, 302])], 'primeiro.pdf', { type: 'application/pdf' }));
dt.items.add(new File([await fazer([401])], 'segundo.pdf', { type: 'application/pdf' }));
document.querySelector('.crvl-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
document.querySelector('[aria-label="Subir segundo.pdf"]').click();
// A broken file and a deeply nested one first: a Portuguese message, the button usable again.
const dt0 = new DataTransfer();
const profundo = '%PDF-1.7\\n1 0 obj\\n<< /Type /Catalog /Pages 2 0 R /X ' + '['.repeat(100000) + ']'.repeat(100000) + ' >>\\nendobj\\ntrailer\\n<< /Root 1 0 R >>\\n%%EOF';
dt0.items.add(new File(['%PDF-1.4 lixo'], 'quebrado.pdf', { type: 'application/pdf' }));
dt0.items.add(new File([profundo], 'profundo.pdf', { type: 'application/pdf' }));
document.querySelector('.crvl-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dt0, bubbles: true, cancelable: true }));
const falhas = [await rodar()];
document.querySelector('[aria-label="Remover quebrado.pdf"]').click();
msg().className = 'crvl-msg';
falhas.push(await rodar());
document.querySelector('[aria-label="Remover profundo.pdf"]').click();
msg().className = 'crvl-msg';
console.info('falhas: ' + JSON.stringify(falhas));
console.info('juntar: ' + JSON.stringify(await rodar()));
console.info('abas: ' + document.querySelectorAll('#docTabs .dt').length);
let link = document.querySelector('.crvl-resultados a');
console.info('link: ' + JSON.stringify({ texto: link.textContent, hash: await hash(await (await fetch(link.href)).blob()) }));
await proximo();
link.click();
await proximo();
// The same link again, cancelled this time.
link.click();
await proximo();

const juntado = await (await fetch(link.href)).blob();
const soltar = (nome, bytes) => {
  const dt = new DataTransfer();
  dt.items.add(new File([bytes], nome, { type: 'application/pdf' }));
  document.querySelector('.crvl-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
};

// Dividir por MB: four pages of about 60 KB each, parts of at most 0,1 MB in a ZIP.
const pesado = await PDFLib.PDFDocument.create();
for (let i = 0; i < 4; i++) {
  const pg = pesado.addPage([500 + i, 400]);
  const dados = new Uint8Array(60000);
  crypto.getRandomValues(dados);
  pg.node.set(PDFLib.PDFName.of('CrvlDados'), pesado.context.register(pesado.context.stream(dados)));
}
document.querySelector('#toolsPanel [data-local="dividir-mb"]').click();
soltar('autos-pesados.pdf', await pesado.save());
document.getElementById('crvl-op-mb').value = '0,1';
console.info('dividir: ' + JSON.stringify(await rodar()));
console.info('relatorio: ' + JSON.stringify([...document.querySelectorAll('.crvl-rel li')].map((li) => [li.className, li.textContent])));
document.querySelector('.crvl-resultados a').click();
await proximo();

// Numerar folhas on the joined file, continuing from sheet 12.
document.querySelector('#toolsPanel [data-local="numerar-folhas"]').click();
soltar('processo.pdf', juntado);
document.getElementById('crvl-op-inicio').value = '12';
document.getElementById('crvl-op-formato').value = 'fls-total';
console.info('folhas: ' + JSON.stringify(await rodar()));
document.querySelector('.crvl-resultados a').click();
await proximo();

// pdf.js and mammoth under the policy: loaded, a document opened by pdf.js with its worker.
for (const arquivo of ['pdf.min.js', 'mammoth.browser.min.js']) {
  const s = document.createElement('script');
  s.src = 'pdf-modulo/vendor/' + arquivo;
  document.head.append(s);
}
await ate(() => window.pdfjsLib && window.mammoth);
pdfjsLib.GlobalWorkerOptions.workerSrc = 'pdf-modulo/vendor/pdf.worker.min.js';
const pdfjs = await pdfjsLib.getDocument({ data: new Uint8Array(await juntado.arrayBuffer()), isEvalSupported: false }).promise;
let mammothOk;
try { await mammoth.convertToHtml({ arrayBuffer: new ArrayBuffer(8) }); mammothOk = 'leu'; } catch (e) { mammothOk = 'recusou'; }
console.info('bibliotecas: ' + JSON.stringify({ JSZip: typeof JSZip, pdfjs: pdfjs.numPages, mammoth: typeof mammoth.convertToHtml, mammothOk }));
`;

const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');

/** Answers the GTK save dialog with `destino` and waits for the file to be written. */
async function salvarComo(p, destino) {
  await esperarTitulo(p.processo.pid, 'Salvar como');
  teclar(p.processo.pid, 'Salvar como', { antes: ['ctrl+a'], texto: destino, teclas: ['Return'] });
  for (let i = 0; i < 100 && !existsSync(destino); i++) await esperarMs(100);
  await esperarMs(500);
}

test('aba Ferramentas no programa: juntar, dividir por MB e numerar folhas baixam pelo diálogo de salvar do GTK', { timeout: 240000 }, async () => {
  const p = await programaPilotado('a', PASSOS);
  const saida = join(pasta, 'saida');
  try {
    const rotulos = await linhaDaPagina(p, 'aba: ');
    assert.equal(rotulos.length, 26);
    assert.ok(rotulos.includes('Juntar PDFs') && rotulos.includes('Numerar folhas') && rotulos.includes('Dividir por MB'));
    const janela = await janelaDe(p);
    await esperarMs(500);
    capturarTela('pdf-ferramentas-aba.png');
    await teclas('F9');

    assert.deepEqual(await linhaDaPagina(p, 'falhas: '), ['Não consegui ler "quebrado.pdf". Ele é um PDF válido?', 'Não consegui ler "profundo.pdf". Ele é um PDF válido?']);
    assert.equal(await linhaDaPagina(p, 'juntar: '), 'Pronto! Baixe o resultado abaixo.');
    assert.equal(await linhaDaPagina(p, 'abas: '), 1, 'os PDFs soltos no diálogo não abriram como documentos');
    const link = await linhaDaPagina(p, 'link: ');
    assert.match(link.texto, /^Baixar documento-juntado\.pdf \(\d+ KB\)$/);
    await esperarMs(300);
    capturarTela('pdf-ferramentas-juntar.png');
    await teclas('F9');

    // The GTK save dialog, with the link's name suggested: a path typed there.
    await esperarTitulo(p.processo.pid, 'Salvar como');
    const destino = join(saida, 'juntado.pdf');
    teclar(p.processo.pid, 'Salvar como', { antes: ['ctrl+a'], texto: destino, teclas: ['Return'] });
    for (let i = 0; i < 100 && !existsSync(destino); i++) await esperarMs(100);
    await esperarMs(500);
    const bytes = readFileSync(destino);
    assert.equal(sha(bytes), link.hash, 'o arquivo salvo é o do link');
    const doc = await PDFDocument.load(bytes);
    assert.deepEqual(doc.getPages().map((pg) => pg.getWidth()), [401, 301, 302]);
    await janelaDe(p);
    await teclas('F9');

    // Cancelled: nothing written, neither there nor in the downloads folder.
    await esperarTitulo(p.processo.pid, 'Salvar como');
    teclar(p.processo.pid, 'Salvar como', { teclas: ['Escape'] });
    await esperarMs(1000);
    assert.deepEqual(readdirSync(saida), ['juntado.pdf']);
    const casa = join(pasta, 'casa');
    const achados = existsSync(casa) ? readdirSync(casa, { recursive: true }).filter((n) => String(n).includes('documento-juntado')) : [];
    assert.deepEqual(achados, []);
    await janelaDe(p);
    await teclas('F9');

    assert.equal(await linhaDaPagina(p, 'dividir: '), 'Pronto! Baixe o resultado abaixo.');
    const relatorio = await linhaDaPagina(p, 'relatorio: ');
    assert.equal(relatorio.length, 1);
    assert.equal(relatorio[0][0], 'ok');
    assert.match(relatorio[0][1], /^\d arquivos, cada um com até 102 KB: páginas 1–/);
    const zipDestino = join(saida, 'partes.zip');
    await salvarComo(p, zipDestino);
    const zip = await JSZip.loadAsync(readFileSync(zipDestino));
    const nomes = Object.keys(zip.files).sort();
    assert.ok(nomes.length >= 2 && nomes.every((n, k) => n.startsWith(`autos-pesados-parte-00${k + 1}-pgs-`)), nomes.join(', '));
    for (const nome of nomes) {
      const parte = await zip.file(nome).async('uint8array');
      assert.ok(parte.length <= 0.1 * 1048576, `${nome}: ${parte.length}`);
      const caminho = join(saida, nome);
      writeFileSync(caminho, parte);
      execFileSync('qpdf', ['--check', caminho]);
    }
    await janelaDe(p);
    await teclas('F9');

    assert.equal(await linhaDaPagina(p, 'folhas: '), 'Pronto! Baixe o resultado abaixo.');
    const folhas = join(saida, 'processo-folhas.pdf');
    await salvarComo(p, folhas);
    execFileSync('qpdf', ['--check', folhas]);
    const texto = execFileSync('pdftotext', ['-layout', folhas, '-'], { encoding: 'utf8' });
    assert.deepEqual([...texto.matchAll(/Fls\. (\d+) \/ (\d+)/g)].map((m) => `${m[1]}/${m[2]}`), ['12/14', '13/14', '14/14']);
    await janelaDe(p);
    await teclas('F9');

    assert.deepEqual(await linhaDaPagina(p, 'bibliotecas: '), { JSZip: 'function', pdfjs: 3, mammoth: 'function', mammothOk: 'recusou' });
    const violacoes = p.eventos.filter((e) => typeof e.texto === 'string' && /Content Security Policy|EvalError|unsafe-eval|Refused to/i.test(e.texto));
    assert.deepEqual(violacoes.map((e) => e.texto), []);
    void janela;
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
});
