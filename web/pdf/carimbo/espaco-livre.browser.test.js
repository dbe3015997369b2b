// The occupancy grid in chromium, judged by poppler: on real pages (a
// LibreOffice letter, a picture, a form widget, a hidden annotation, a page
// turned by qpdf, a cropped page) the raster grid agrees with pdftoppm's
// 50 dpi grey raster, and the text boxes cover every word pdftotext finds.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste } from '../../../tests/harness/navegador.js';
import { MapaOcupacao, medirCobertura } from './espaco-livre.js';
import { documentoAnalise, palavrasPoppler, rasterPoppler } from './paginas-de-teste.js';

const AQUI = dirname(fileURLToPath(import.meta.url));

const ENTRADA = `
import { abrirParaAnalise } from './analise.js';
import { mapearPagina, rasterizarPagina } from './espaco-livre.js';
const b64 = (u8) => { let s = ''; for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode(...u8.subarray(i, i + 0x8000)); return btoa(s); };
window.teste = {
  async grades(dados) {
    const bytes = Uint8Array.from(atob(dados), (c) => c.charCodeAt(0));
    const doc = await abrirParaAnalise(bytes);
    const saida = [];
    for (let n = 1; n <= doc.total; n++) {
      const pagina = await doc.pagina(n);
      const raster = await rasterizarPagina(pagina);
      const mapa = await mapearPagina(pagina);
      saida.push({ W: mapa.larguraPt, H: mapa.alturaPt, nx: mapa.nx, ny: mapa.ny, raster: b64(raster.ocupado), mapa: b64(mapa.ocupado) });
    }
    await doc.destruir();
    return saida;
  },
};
`;

const PAGINAS = ['LibreOffice letter', 'picture', 'form widget', 'hidden and visible annotation', 'turned 90° by qpdf', 'cropped'];

let modulo;
let pdf;
let grades;
before(async () => {
  pdf = documentoAnalise();
  modulo = await abrirModuloDeTeste(ENTRADA, AQUI);
  grades = await modulo.pagina.evaluate((d) => window.teste.grades(d), pdf.toString('base64'));
});
after(() => modulo?.fechar());

function mapaDe(g, campo) {
  const mapa = new MapaOcupacao(g.W, g.H, g.nx, g.ny);
  mapa.ocupado.set(Buffer.from(g[campo], 'base64'));
  mapa.atualizar();
  return mapa;
}

// Whether grid `a` has an occupied cell within one cell of (x, y).
function perto(a, w, h, x, y) {
  for (let dy = -1; dy <= 1; dy++) {
    for (let dx = -1; dx <= 1; dx++) {
      const X = x + dx;
      const Y = y + dy;
      if (X >= 0 && Y >= 0 && X < w && Y < h && a[Y * w + X]) return true;
    }
  }
  return false;
}

// The two rasterizers snap each text line's baseline to whole pixels on their
// own, so dense small text differs by a row of pixels line by line: a cell
// agrees when its content is found by the other raster within one cell
// (1.44 pt); the exact agreement is printed beside it.
test('the raster grid agrees with pdftoppm at 50 dpi on at least 98 % of the cells', (t) => {
  assert.equal(grades.length, PAGINAS.length);
  grades.forEach((g, i) => {
    const nome = PAGINAS[i];
    const poppler = rasterPoppler(pdf, i + 1);
    assert.ok(Math.abs(poppler.largura - g.nx) <= 1 && Math.abs(poppler.altura - g.ny) <= 1, `${nome}: ${g.nx}×${g.ny} against ${poppler.largura}×${poppler.altura}`);
    const raster = Buffer.from(g.raster, 'base64');
    const w = Math.min(g.nx, poppler.largura);
    const h = Math.min(g.ny, poppler.altura);
    const nosso = new Uint8Array(w * h);
    const deles = new Uint8Array(w * h);
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        nosso[y * w + x] = raster[y * g.nx + x];
        deles[y * w + x] = poppler.cinza[y * poppler.largura + x] < 240 ? 1 : 0;
      }
    }
    let exatas = 0;
    let proximas = 0;
    let ocupadas = 0;
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const k = y * w + x;
        if (nosso[k] === deles[k]) exatas++;
        const falta = (nosso[k] && !perto(deles, w, h, x, y)) || (deles[k] && !perto(nosso, w, h, x, y));
        if (!falta) proximas++;
        ocupadas += deles[k];
      }
    }
    assert.ok(ocupadas > 200, `${nome}: the page has content (${ocupadas} cells)`);
    const acordo = proximas / (w * h);
    t.diagnostic(`${nome}: ${(acordo * 100).toFixed(2)} % within one cell, ${(exatas / (w * h) * 100).toFixed(2)} % exact`);
    assert.ok(acordo >= 0.98, `${nome}: ${(acordo * 100).toFixed(2)} % of the cells agree`);
  });
});

test('text boxes cover every word pdftotext finds on the page', () => {
  grades.forEach((g, i) => {
    const mapa = mapaDe(g, 'mapa');
    const palavras = palavrasPoppler(pdf, i + 1).filter((p) => p.x0 >= 0 && p.y0 >= 0 && p.x1 <= g.W && p.y1 <= g.H);
    assert.ok(palavras.length > 0, PAGINAS[i]);
    for (const p of palavras) {
      const r = medirCobertura(mapa, p.x0 + 0.75, p.y0 + 0.75, p.x1 - p.x0 - 1.5, p.y1 - p.y0 - 1.5);
      assert.equal(r.fracao, 1, `${PAGINAS[i]}: "${p.palavra}" at ${p.x0},${p.y0}`);
    }
  });
});

test('a hidden annotation is no content; a visible one and a form widget are', () => {
  const widget = mapaDe(grades[2], 'mapa');
  assert.equal(medirCobertura(widget, 72, 842 - 670, 228, 30).fracao, 1, 'the widget\'s rectangle');
  const anotacoes = mapaDe(grades[3], 'mapa');
  assert.equal(medirCobertura(anotacoes, 100, 842 - 300, 300, 200).ocupadas, 0, 'the hidden square');
  assert.equal(medirCobertura(anotacoes, 350, 842 - 560, 150, 110).fracao, 1, 'the visible square');
  const cortada = grades[5];
  assert.deepEqual([cortada.W, cortada.H], [450, 600], 'the cropped page is measured by its crop box');
  const girada = grades[4];
  assert.deepEqual([girada.W, girada.H], [842, 595], 'the turned page as displayed');
});
