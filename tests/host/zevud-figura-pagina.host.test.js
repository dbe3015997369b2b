// Pictures and empty lines on the word processor's pages inside the real
// engine (build/corvalindo-teste-host under Xvfb): a picture taller than
// what is left of its page stands whole at the top of the next page's
// body, painted there, and one that fits stays on its page; an empty line
// that does not fit goes to the top of the next page too. A screenshot of
// the moved picture goes to test-results/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from './paginaHost.js';
import { capturarTela } from './captura.js';
import { removerPasta } from './programa.js';

// Paragraphs of exactly 24 px: 931 px of body hold 38 of them.
const LINHA = { lineHeight: '24px', spaceBefore: 0, spaceAfter: 0 };
const p = (texto) => ({ type: 'paragraph', attrs: { ...LINHA }, content: [{ type: 'text', text: texto }] });
const vazio = { type: 'paragraph', attrs: { ...LINHA } };
const linhas = (n) => Array.from({ length: n }, (_, i) => p(`L ${i + 1}`));
const FIGURA = 'data:image/svg+xml;utf8,<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"><rect width="400" height="300" fill="%230050a0"/></svg>';
const figura = { type: 'image', attrs: { src: FIGURA, width: 400, height: 300 } };

// [name, blocks, the block looked at, its page, its size or null]; the last one stays on screen for the screenshot.
const CASOS = [
  ['figura que cabe no resto da página fica nela', [...linhas(20), figura, p('Fim')], 'img', 1, [400, 300]],
  ['linha vazia que não cabe no fim da página vai para o alto da seguinte', [...linhas(38), vazio, p('Fim')], '.hf-vazio', 2, null],
  ['figura no fim do documento, mais alta que o resto da página', [...linhas(30), figura], 'img', 2, [400, 300]],
  ['figura mais alta que o resto da página vai inteira para a seguinte', [...linhas(30), figura, p('Fim')], 'img', 2, [400, 300]],
];

// For each case: the page the block stands on, whether it lies within
// that page's body, its size, and whether a hit test at its centre finds it.
const ENTRADA = `
import './web/zevud/testes/paginaTeste.js';
const diga = (rotulo, valor) => console.info(rotulo + ': ' + JSON.stringify(valor));
const quadros = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
try {
  const r = [];
  for (const [blocos, seletor] of ${JSON.stringify(CASOS.map((c) => [c[1], c[2]]))}) {
    await zevud.montar({ doc: { type: 'doc', content: blocos } });
    await zevud.esperarLayout();
    const { editor, estado } = zevud.vista();
    const dom = editor.view.dom;
    const el = dom.querySelector(seletor);
    if (el.tagName === 'IMG' && !el.complete) await new Promise((ok) => el.addEventListener('load', ok, { once: true }));
    el.scrollIntoView({ block: 'center' });
    await quadros();
    const caixa = el.getBoundingClientRect();
    const numero = Math.floor((caixa.top - dom.getBoundingClientRect().top) / (estado.pageH + estado.gap)) + 1;
    const faixas = [...dom.querySelectorAll('[data-rm-pagination] > * > .breaker')].map((b) => b.getBoundingClientRect());
    const topoCorpo = numero === 1 ? dom.querySelector('.rm-first-page-header').getBoundingClientRect().bottom : faixas[numero - 2].bottom;
    const centro = document.elementFromPoint(caixa.left + caixa.width / 2, caixa.top + caixa.height / 2);
    r.push({
      pagina: numero,
      dentro: caixa.top >= topoCorpo - 0.5 && caixa.bottom <= faixas[numero - 1].top + 0.5,
      tamanho: [Math.round(caixa.width), Math.round(caixa.height)],
      atingida: el.contains(centro),
      paginas: editor.view.dom.querySelector('[data-rm-pagination]').children.length,
    });
  }
  await new Promise((ok) => setTimeout(ok, 300));
  diga('resultado', r);
} catch (e) {
  diga('resultado', { falha: String(e) + ' ' + (e && e.stack) });
}
`;

let raiz;
let relatorio;

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-figura-pagina-'));
  relatorio = await resultadoDePagina(raiz, ENTRADA, {
    identificador: 'quorvane.zevud',
    corpo: '<div id="app"></div>',
    ms: 180000,
    aoResultado: () => capturarTela('zevud-figura-pagina-seguinte.png'),
  });
});

after(() => {
  if (raiz) removerPasta(raiz);
});

test('figuras e linha vazia no WebKitGTK: cada uma inteira dentro do corpo da sua página, com largura, e atingida no seu centro', () => {
  assert.equal(relatorio.falha, undefined, relatorio.falha);
  CASOS.forEach(([nome, , , pagina, tamanho], k) => {
    const { tamanho: medido, ...resto } = relatorio[k];
    assert.deepEqual(resto, { pagina, dentro: true, atingida: true, paginas: pagina }, nome);
    if (tamanho) assert.deepEqual(medido, tamanho, nome);
    else assert.ok(medido[0] > 300 && medido[1] > 0, `${nome}: ${medido}`);
  });
});
