// The word processor's page view of a 100-page DOCX inside the real engine
// (build/corvalindo-teste-host under Xvfb): WebKitGTK lays text lines out on
// whole pixels, and every page's body must still start at the same place
// within its page, from the second page to the last.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { RAIZ, removerPasta } from './programa.js';
import { resultadoDePagina } from './paginaHost.js';

// For each page from the second on: where its first body line starts, from
// the top of its page (the band before it, less the gap between pages).
const ENTRADA = `
import './web/zevud/testes/paginaTeste.js';
const diga = (rotulo, valor) => console.info(rotulo + ': ' + JSON.stringify(valor));
try {
  const bytes = new Uint8Array(await (await fetch('cem-paginas.docx')).arrayBuffer());
  await zevud.montar(await zevud.lerDocx(bytes));
  await zevud.esperarLayout();
  const { editor } = zevud.vista();
  const dom = editor.view.dom;
  const faixas = [...dom.querySelectorAll('[data-rm-pagination] > * > .breaker')];
  const linhas = [];
  const percurso = document.createTreeWalker(dom, NodeFilter.SHOW_TEXT, {
    acceptNode: (n) => (n.parentElement.closest('[data-rm-pagination], .hf-grade, .rm-first-page-header') || !n.textContent.trim()
      ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  const faixa = document.createRange();
  for (let n = percurso.nextNode(); n; n = percurso.nextNode()) {
    faixa.selectNodeContents(n);
    for (const r of faixa.getClientRects()) if (r.height > 0) linhas.push(r.top);
  }
  linhas.sort((a, b) => a - b);
  const inicios = faixas.slice(0, -1).map((b) => {
    const vao = b.querySelector(':scope > .rm-pagination-gap');
    const topo = b.getBoundingClientRect().top + (vao ? vao.getBoundingClientRect().height : 0);
    const primeira = linhas.find((y) => y >= topo);
    return primeira === undefined ? null : Math.round((primeira - topo) * 100) / 100;
  });
  diga('resultado', { paginas: faixas.length, inicios });
} catch (e) {
  diga('resultado', { falha: String(e) + ' ' + (e && e.stack) });
}
`;

let raiz;
let relatorio;

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-linha-pagina-'));
  relatorio = await resultadoDePagina(raiz, ENTRADA, {
    identificador: 'quorvane.zevud',
    arquivos: [join(RAIZ, 'bench', 'zevud-paginas', 'cem-paginas.docx')],
    corpo: '<div id="app"></div>',
    ms: 300000,
  });
});

after(() => {
  if (raiz) removerPasta(raiz);
});

test('o corpo de cada página começa no mesmo lugar da página, da segunda à última', () => {
  assert.equal(relatorio.falha, undefined, relatorio.falha);
  assert.ok(relatorio.paginas >= 90, `${relatorio.paginas} páginas`);
  const { inicios } = relatorio;
  // The band before page k closes page k - 1: inicios[k - 2] is page k's.
  const segunda = inicios[0];
  const ultima = inicios[inicios.length - 1];
  assert.ok(Math.abs(ultima - segunda) <= 1, `segunda página ${segunda} px, última ${ultima} px: ${JSON.stringify(inicios)}`);
  const meio = inicios[Math.floor(inicios.length / 2)];
  assert.ok(Math.abs(meio - segunda) <= 1, `segunda página ${segunda} px, página do meio ${meio} px`);
});
