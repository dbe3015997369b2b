// The placement decision inside the real web view (the test build of the
// host, WebKitGTK): a fresh page whose first act is five decisions at once
// on one analysis worker, real pages analysed there, and what is not a PDF
// or is cut short ending in the Portuguese fallback.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../../tests/host/paginaHost.js';
import { RAIZ, removerPasta } from '../../../tests/host/programa.js';
import { CHEIA, documentoPaginas, linhas } from './paginas-de-teste.js';
import { MENSAGENS_DECISAO } from './decisao.js';

const LIVRE = linhas(5);
const tres = documentoPaginas([LIVRE, CHEIA, CHEIA]);
const girado = documentoPaginas([`${linhas(25)} 0 g 380 30 200 180 re f`], { dicionario: () => '/Rotate 90' });
const cortado = tres.subarray(0, Math.floor(tres.length / 2));

const ENTRADA = `
import { carregarPdfJs } from './web/shared/pdfjs.js';
import { decidirPosicao } from './web/pdf/carimbo/decisao.js';
const saida = {};
try {
  // the worker file sits beside the test page
  const lib = await carregarPdfJs();
  lib.GlobalWorkerOptions.workerSrc = new URL('pdf.worker.min.js', document.baseURI).href;
  let workers = 0;
  const W = window.Worker;
  window.Worker = class extends W { constructor(...a) { super(...a); workers++; } };
  const b = (a) => new Uint8Array(a);
  const tamanho = { largura: 300, altura: 95 };
  const t0 = performance.now();
  const [livre, fixo, girado, lixo, cortado] = await Promise.all([
    decidirPosicao(b(${JSON.stringify(Array.from(tres))}), { lugar: 'auto', autoPagina: 'livre' }, tamanho),
    decidirPosicao(b(${JSON.stringify(Array.from(tres))}), { lugar: 'fixo', pagina: 9 }, tamanho),
    decidirPosicao(b(${JSON.stringify(Array.from(girado))}), { lugar: 'auto' }, tamanho),
    decidirPosicao(new TextEncoder().encode('<html>não é PDF</html>'), { lugar: 'auto' }, tamanho),
    decidirPosicao(b(${JSON.stringify(Array.from(cortado))}), { lugar: 'auto' }, tamanho),
  ]);
  Object.assign(saida, { livre, fixo, girado, lixo, cortado, workers, ms: performance.now() - t0 });
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;

let pasta;
let r;
before(async () => {
  pasta = mkdtempSync(join(tmpdir(), 'decisao-host-'));
  r = await resultadoDePagina(pasta, ENTRADA, { arquivos: [join(RAIZ, 'dist', 'web', 'js', 'pdf.worker.min.js')], ms: 120000 });
});
after(() => removerPasta(pasta));

test('five decisions at once in the web view share one analysis worker and place the stamps', (t) => {
  assert.equal(r.falha, undefined, r.falha);
  assert.equal(r.workers, 1);
  assert.deepEqual([r.livre.pagina, r.livre.analisou, r.livre.sobreposto], [1, true, false]);
  assert.equal(r.livre.descricao, 'Automática: página 1, canto inferior direito');
  assert.deepEqual([r.fixo.pagina, r.fixo.sobreposto], [3, true]);
  assert.equal(r.fixo.aviso, 'Neste local o carimbo cobre parte do conteúdo da página (cerca de 100% da área dele).');
  // the turned page is 842 wide as displayed; its free corner is away from the block
  assert.deepEqual([r.girado.analisou, r.girado.sobreposto], [true, false]);
  assert.ok(r.girado.retangulo.esquerda + 300 <= 842 - 15 + 0.01, JSON.stringify(r.girado.retangulo));
  t.diagnostic(`five decisions in ${Math.round(r.ms)} ms`);
});

test('what is not a PDF or is cut short ends in the Portuguese fallback in the web view', () => {
  for (const d of [r.lixo, r.cortado]) {
    assert.equal(d.aviso, MENSAGENS_DECISAO.estrutura);
    assert.deepEqual([d.analisou, d.carimbo.pagina, d.carimbo.posicao], [false, -1, 'inferior-direita']);
  }
});
