// The mending of page trees that loop, on the files of
// fixtures/gerar-arvores-circulares.mjs: the mended copy is a clean file for
// qpdf whose pages are the ones poppler reads in the original, each once and
// in order; a proper tree is left alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { documento } from '../fixtures/pdfs-de-teste.js';
import { repararArvorePaginas } from './arvorePaginas.js';

const PDFS = join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'pdf');

/** The text of each page as pdftotext reads it. */
function paginasPoppler(arquivo) {
  return execFileSync('pdftotext', [arquivo, '-'], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().split('\f').slice(0, -1).map((p) => p.trim());
}

test('árvore de páginas com laço: a cópia consertada tem cada página alcançável uma vez, e o qpdf não reclama', () => {
  const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-arvore-'));
  try {
    const casos = [
      ['laço de volta à raiz', 'arvore-laco-raiz.pdf', ['Pagina um', 'Pagina dois', 'Pagina tres']],
      ['nó que se cita', 'arvore-laco-proprio.pdf', ['Pagina um', 'Pagina dois', 'Pagina tres']],
      ['laço no meio, página depois dele', 'arvore-laco-meio.pdf', ['Pagina um', 'Pagina dois', 'Pagina tres', 'Pagina quatro']],
      ['o mesmo em fluxos de objetos', 'arvore-laco-fluxos.pdf', ['Pagina um', 'Pagina dois', 'Pagina tres', 'Pagina quatro']],
    ];
    for (const [nome, arquivo, esperadas] of casos) {
      const original = join(PDFS, arquivo);
      assert.deepEqual(paginasPoppler(original), esperadas, `${nome}: o poppler lê o original assim`);
      const reparo = repararArvorePaginas(readFileSync(original));
      assert.ok(reparo, nome);
      assert.equal(reparo.paginas, esperadas.length, nome);
      assert.equal(reparo.repetidos, 1, nome);
      const consertado = join(pasta, arquivo);
      writeFileSync(consertado, reparo.bytes);
      // qpdf exits 0 only without errors or warnings
      execFileSync('qpdf', ['--check', consertado], { stdio: 'ignore' });
      assert.equal(execFileSync('qpdf', ['--show-npages', consertado]).toString().trim(), String(esperadas.length), nome);
      assert.deepEqual(paginasPoppler(consertado), esperadas, nome);
      // the original's bytes lead the copy unchanged
      assert.deepEqual(reparo.bytes.subarray(0, readFileSync(original).length), new Uint8Array(readFileSync(original)), nome);
    }
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
});

test('árvore sem laço, arquivo que não é PDF: nada a consertar', () => {
  for (const bytes of [documento({ paginas: 3 }), new TextEncoder().encode('não é um PDF')]) {
    assert.equal(repararArvorePaginas(bytes), null);
  }
});
