// The caret's paragraph held at its height in a long document, in
// chromium: held once the caret rests in it, at every key exactly as tall
// as its text makes it (a line more or less lets it go before the frame),
// and the pages after the typing exactly those of the same document laid
// out afresh.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';

// Paragraphs of exactly 24 px: 931 px of body hold 38 of them.
const LINHA = { lineHeight: '24px', spaceBefore: 0, spaceAfter: 0 };
const p = (texto) => ({ type: 'paragraph', attrs: { ...LINHA }, content: [{ type: 'text', text: texto }] });
const LONGO = Array.from({ length: 40 }, (_, i) => `longo${i}`).join(' ');
/** Three pages and a half of one-line paragraphs, the 10th three lines long. */
const DOC = {
  type: 'doc',
  content: Array.from({ length: 130 }, (_, i) => (i === 9 ? p(`L ${i + 1} ${LONGO}`) : p(`L ${i + 1}`))),
};

let sessao;
let pagina;

before(async () => {
  sessao = await abrirPaginaTeste(`import '../zevud/testes/paginaTeste.js';`);
  pagina = sessao.pagina;
});

after(async () => {
  await sessao?.fechar();
});

const VIGIADOS = ['L 11', 'L 30', 'L 34', 'L 35', 'L 36', 'L 37', 'L 76', 'L 130'];

// [name, paragraph, what each key does, keys, held at every key that keeps its lines]
const CASOS = [
  ['letras no fim de um parágrafo no meio da página, até duas linhas a mais', 'L 20', 'letra', 200, true],
  ['letras apagadas do fim de um parágrafo de quatro linhas, até uma só', 'L 10', 'apagar', 300, true],
  // Near the band it is drawn as an ordinary block again, and not held.
  ['letras num parágrafo perto do fim da página, que passa em parte para a seguinte', 'L 33', 'letra', 200, false],
];

test('parágrafo do cursor: seguro na altura do seu texto a cada tecla, páginas iguais às do documento disposto de novo', async () => {
  for (const [nome, alvo, acao, teclas, sempre] of CASOS) {
    const r = await pagina.evaluate(async ([doc, alvo, acao, teclas, vigiados]) => {
      const quadro = () => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
      await zevud.montar({ doc });
      await zevud.esperarLayout();
      const v = zevud.vista().editor.view;
      let posAlvo = null;
      v.state.doc.forEach((no, pos) => { if (no.textContent.startsWith(`${alvo} `) || no.textContent === alvo) posAlvo ??= pos; });
      const fimDoAlvo = () => posAlvo + v.state.doc.nodeAt(posAlvo).nodeSize - 1;
      v.dispatch(v.state.tr.setSelection(v.state.selection.constructor.create(v.state.doc, fimDoAlvo())));
      const elemento = () => v.nodeDOM(posAlvo);
      const seguro = () => elemento().classList.contains('hf-fixo');
      for (let k = 0; k < 200 && !seguro(); k++) await quadro();
      const seguroAntes = seguro();
      // The paragraph's height as drawn and as its text makes it (the hold
      // taken off for the read, outside the editor's watch).
      const alturas = () => {
        const el = elemento();
        const desenhada = el.getBoundingClientRect().height;
        if (!el.classList.contains('hf-fixo')) return { desenhada, natural: desenhada, seguro: false };
        v.domObserver.stop();
        el.classList.remove('hf-fixo');
        const natural = el.getBoundingClientRect().height;
        el.classList.add('hf-fixo');
        v.domObserver.start();
        return { desenhada, natural, seguro: true };
      };
      const alturasVistas = new Set([Math.round(elemento().getBoundingClientRect().height)]);
      const erradas = [];
      let segurasSemMudar = 0;
      let teclasSemMudar = 0;
      for (let k = 0; k < teclas; k++) {
        const antes = Math.round(elemento().getBoundingClientRect().height);
        const tr = acao === 'letra' ? v.state.tr.insertText(k % 7 === 6 ? ' ' : 'a') : v.state.tr.delete(fimDoAlvo() - 1, fimDoAlvo());
        v.dispatch(tr);
        await Promise.resolve();
        const a = alturas();
        if (Math.abs(a.desenhada - a.natural) > 0.5) erradas.push({ tecla: k + 1, ...a });
        alturasVistas.add(Math.round(a.natural));
        if (Math.round(a.natural) === antes) {
          teclasSemMudar++;
          if (a.seguro) segurasSemMudar++;
        }
        await quadro();
      }
      await zevud.esperarLayout();
      const depois = { paginas: zevud.vista().pageCount(), em: zevud.paginasDe(vigiados) };
      const final = zevud.vista().editor.getJSON();
      await zevud.montar({ doc: final });
      await zevud.esperarLayout();
      const deNovo = { paginas: zevud.vista().pageCount(), em: zevud.paginasDe(vigiados) };
      return { seguroAntes, erradas: erradas.slice(0, 3), alturas: [...alturasVistas].sort((x, y) => x - y), segurasSemMudar, teclasSemMudar, depois, deNovo };
    }, [DOC, alvo, acao, teclas, VIGIADOS]);
    assert.equal(r.seguroAntes, true, `${nome}: o parágrafo do cursor não ficou seguro`);
    assert.deepEqual(r.erradas, [], nome);
    // The keys did change its line count, and kept it held while they did not.
    assert.ok(r.alturas.length >= 3, `${nome}: alturas ${r.alturas.join(', ')}`);
    if (sempre) assert.equal(r.segurasSemMudar, r.teclasSemMudar, nome);
    else assert.ok(r.segurasSemMudar > 0, nome);
    assert.deepEqual(r.depois, r.deNovo, nome);
  }
  assert.deepEqual(pagina.erros, []);
});
