// Pages turned by /Rotate in the real web view under Xvfb: the text layer
// turns with the page, so the rectangles of a word lie inside the box
// poppler gives for that word on the page as shown (90, 180 and 270), and a
// highlighter drag along a word of the page turned by 90 marks that word.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as PDFLib from 'pdf-lib';
import { linhaDaPagina, removerPasta } from '../../../tests/host/programa.js';
import { janelaDe, pedirFechamento, terminar, xdotool } from '../../../tests/host/xdotool.js';
import { programasPilotados } from '../testes/programaPilotado.js';

// [page, rotation, word]
const PAGINAS = [[1, 90, 'Noventa'], [2, 180, 'Cento'], [3, 270, 'Duzentos']];

let pasta;
let trabalho;
let programaPilotado;
before(async () => {
  pasta = mkdtempSync(join(tmpdir(), 'corvalindo-pdf-giro-'));
  trabalho = join(pasta, 'trabalho');
  mkdirSync(trabalho, { recursive: true });
  const doc = await PDFLib.PDFDocument.create();
  const fonte = await doc.embedFont(PDFLib.StandardFonts.Helvetica);
  for (const [, giro, palavra] of PAGINAS) {
    const p = doc.addPage([500, 300]);
    p.drawText(`antes ${palavra} depois`, { x: 60, y: 200, size: 28, font: fonte });
    p.setRotation(PDFLib.degrees(giro));
  }
  writeFileSync(join(trabalho, 'girado.pdf'), await doc.save());
  ({ programaPilotado } = programasPilotados(pasta, trabalho));
});
after(() => removerPasta(pasta));

// Each page brought into view, its word's rectangles reported with the page's
// picture; then the highlighter on page 1 and the marks it draws.
const PASSOS = `
const esperar = async (f) => { for (let i = 0; i < 600 && !f(); i++) await pausa(100); return f(); };
const caixa = (r) => [r.left, r.top, r.right, r.bottom];
const palavra = (n, w) => {
  const pg = document.querySelector('.pg[data-n="' + n + '"]');
  const span = [...(pg?.querySelectorAll('.textLayer span') ?? [])].find((s) => s.textContent.includes(w));
  const tela = pg?.querySelector('canvas');
  if (!span?.firstChild || !tela) return null;
  const i = span.textContent.indexOf(w);
  const faixa = document.createRange();
  faixa.setStart(span.firstChild, i);
  faixa.setEnd(span.firstChild, i + w.length);
  return { pagina: caixa(tela.getBoundingClientRect()), rects: [...faixa.getClientRects()].map(caixa) };
};
const quadro = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
const estavel = async (n, w) => {
  let antes = '';
  for (;;) {
    await esperar(() => palavra(n, w));
    const agora = JSON.stringify(palavra(n, w));
    if (agora === antes) return palavra(n, w);
    antes = agora;
    await quadro();
  }
};
for (const [n, , w] of ${JSON.stringify(PAGINAS)}) {
  document.querySelector('.pg[data-n="' + n + '"]').scrollIntoView({ block: 'center' });
  console.info('palavra: ' + JSON.stringify([n, await estavel(n, w)]));
}
// The word itself in the middle of the document area, away from the ribbon.
[...document.querySelectorAll('.pg[data-n="1"] .textLayer span')].find((s) => s.textContent.includes('Noventa')).scrollIntoView({ block: 'center', inline: 'center' });
document.querySelector('#tabs [data-tab=anot]').click();
document.querySelector('#ribbon [data-cmd=anotMarca]').click();
console.info('arrastar: ' + JSON.stringify(await estavel(1, 'Noventa')));
await esperar(() => document.querySelector('.anot .hl'));
await quadro();
console.info('marca: ' + JSON.stringify({
  pagina: caixa(document.querySelector('.pg[data-n="1"] canvas').getBoundingClientRect()),
  rects: [...document.querySelectorAll('.anot .hl')].map((e) => caixa(e.getBoundingClientRect())),
}));
`;

/** The word's box in points of the page as shown (top-left origin), as pdftotext -bbox gives it. */
function caixaPoppler(caminho, n, palavra) {
  const html = execFileSync('pdftotext', ['-bbox', '-f', String(n), '-l', String(n), caminho, '-'], { encoding: 'utf8' });
  const m = new RegExp(`<word xMin="([\\d.]+)" yMin="([\\d.]+)" xMax="([\\d.]+)" yMax="([\\d.]+)">${palavra}</word>`).exec(html);
  return m.slice(1).map(Number);
}

/** Screen rectangles turned into points of the page as shown, from the page picture's box (shown 300 × 500 or 500 × 300). */
function emPontos({ pagina: [l, t, r, b] }, rects, giro) {
  const largura = giro % 180 ? 300 : 500;
  const s = (r - l) / largura;
  assert.ok(Math.abs((b - t) / s - (giro % 180 ? 500 : 300)) < 2, 'a página tem a proporção da página girada');
  return rects.map(([x0, y0, x1, y1]) => [(x0 - l) / s, (y0 - t) / s, (x1 - l) / s, (y1 - t) / s]);
}

const dentro = ([x0, y0, x1, y1], [a0, b0, a1, b1], folga) => x0 >= a0 - folga && y0 >= b0 - folga && x1 <= a1 + folga && y1 <= b1 + folga;

test('no programa de verdade: a camada de texto gira com a página, e o marca-texto marca a palavra arrastada', { timeout: 240000 }, async () => {
  const caminho = join(trabalho, 'girado.pdf');
  const p = await programaPilotado('a', PASSOS, ['girado.pdf']);
  try {
    const vistas = new Set();
    for (const [n, giro, palavra] of PAGINAS) {
      const [numero, achado] = await linhaDaPagina(p, 'palavra: ', { ms: 60000, vistas });
      assert.equal(numero, n);
      const poppler = caixaPoppler(caminho, n, palavra);
      const rects = emPontos(achado, achado.rects, giro);
      assert.ok(rects.length > 0, `${giro}°: sem retângulos`);
      // The text layer's line boxes are a little taller than poppler's glyph boxes: a quarter of the 28-point size of slack.
      for (const r of rects) assert.ok(dentro(r, poppler, 7), `${giro}°: ${r.map(Math.round)} fora de ${poppler.map(Math.round)}`);
    }
    const alvo = await linhaDaPagina(p, 'arrastar: ', { ms: 60000, vistas });
    const [x0, y0, x1, y1] = alvo.rects[0];
    const janela = await janelaDe(p);
    // Turned by 90, the word runs down the screen: drag from its top to its bottom along its middle.
    const meio = String(Math.round((x0 + x1) / 2));
    await xdotool('mousemove', '--window', janela, meio, String(Math.round(y0 + 2)));
    await xdotool('mousedown', '1');
    for (let i = 1; i <= 8; i++) await xdotool('mousemove', '--window', janela, meio, String(Math.round(y0 + 2 + ((y1 - y0 - 4) * i) / 8)));
    await xdotool('mouseup', '1');
    const marca = await linhaDaPagina(p, 'marca: ', { ms: 60000, vistas });
    const poppler = caixaPoppler(caminho, 1, 'Noventa');
    const marcas = emPontos(marca, marca.rects, 90);
    assert.ok(marcas.length > 0);
    for (const r of marcas) assert.ok(dentro(r, poppler, 7), `marca ${r.map(Math.round)} fora de ${poppler.map(Math.round)}`);
    pedirFechamento(p);
  } catch (erro) {
    throw new Error(`${erro.message.slice(0, 600)}\n${p.eventos.filter((e) => /CONSOLE/.test(e.texto ?? '')).map((e) => e.texto).join('\n').slice(-3000)}`);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  await terminar(p);
});
