// The viewer in chromium on page trees that loop back on themselves (the
// files of fixtures/gerar-arvores-circulares.mjs): every page poppler reads
// is shown once, in its order, each drawn with its own text, and the opening
// warns; a proper tree opens without a warning.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste } from '../../../tests/harness/navegador.js';
import { documento } from '../fixtures/pdfs-de-teste.js';
import { avisoArvoreCircular } from './arvorePaginas.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const PDFS = join(AQUI, '..', 'fixtures', 'pdf');

const ENTRADA = `
import { VisualizadorPdf } from './visualizador.js';
const de64 = (d) => Uint8Array.from(atob(d), (c) => c.charCodeAt(0));
document.body.style.margin = '0';
document.body.innerHTML = '<div id="stage" style="width:900px;height:700px;overflow:auto"></div><div id="thumbs"></div>';
const avisos = [];
const v = new VisualizadorPdf(document.getElementById('stage'), document.getElementById('thumbs'), { aoAviso: (t) => avisos.push(t) });
window.teste = {
  // Opens the file and brings each page into view in turn: its drawing's state and its text layer's text.
  async abrir(d) {
    avisos.length = 0;
    const aberto = await v.abrir(de64(d));
    const paginas = [];
    for (let n = 1; n <= v.total; n++) {
      const pg = v.pg(n);
      v.ir(n);
      const pronta = () => pg.el.classList.contains('erro') || (pg.el.classList.contains('ok') && pg.el.querySelector('.textLayer span'));
      for (let i = 0; i < 400 && !pronta(); i++) await new Promise((ok) => setTimeout(ok, 25));
      paginas.push({ erro: pg.el.classList.contains('erro'), texto: pg.el.querySelector('.textLayer')?.textContent.trim() ?? '' });
    }
    return { aberto, avisos: [...avisos], paginas };
  },
};
`;

let modulo;
before(async () => {
  modulo = await abrirModuloDeTeste(ENTRADA, AQUI);
});
after(() => modulo?.fechar());

const abrir = (bytes) => modulo.pagina.evaluate((d) => window.teste.abrir(d), Buffer.from(bytes).toString('base64'));

/** The text of each page as pdftotext reads it. */
function paginasPoppler(arquivo) {
  return execFileSync('pdftotext', [arquivo, '-'], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().split('\f').slice(0, -1).map((p) => p.trim());
}

test('árvore de páginas com laço: cada página que o poppler lê aparece uma vez, desenhada, e a abertura avisa', async () => {
  for (const arquivo of ['arvore-laco-raiz.pdf', 'arvore-laco-proprio.pdf', 'arvore-laco-meio.pdf', 'arvore-laco-fluxos.pdf']) {
    const esperadas = paginasPoppler(join(PDFS, arquivo));
    const r = await abrir(readFileSync(join(PDFS, arquivo)));
    assert.equal(r.aberto.paginas, esperadas.length, arquivo);
    assert.deepEqual(r.paginas, esperadas.map((texto) => ({ erro: false, texto })), arquivo);
    assert.equal(r.aberto.aviso, avisoArvoreCircular(esperadas.length), arquivo);
    assert.deepEqual(r.avisos, [r.aberto.aviso], arquivo);
  }
});

test('árvore de páginas sem laço: nenhum aviso', async () => {
  const r = await abrir(documento({ paginas: 2 }));
  assert.equal(r.aberto.paginas, 2);
  assert.equal(r.aberto.aviso, undefined);
  assert.deepEqual(r.avisos, []);
  assert.ok(r.paginas.every((p) => !p.erro && /Peticao inicial/.test(p.texto)));
});
