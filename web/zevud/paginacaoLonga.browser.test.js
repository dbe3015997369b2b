// The page view in chromium at any length: small documents whose page
// breaks and tables give a known page count, and 300 one-page chapters
// after 299 page breaks (a snapshot and a DOCX with a letterhead) laid out
// on exactly 300 pages, each chapter first on its page, also after typing
// on page 150 and, for the DOCX, after saving and reading it back; its
// first screen is drawn before the rest is laid out.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';
import { docxLongo } from './testes/docxLongo.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const FIXTURES = join(AQUI, 'testes', 'fixtures');

// Paragraphs of exactly 24 px: 931 px of body hold 38 of them.
const LINHA = { lineHeight: '24px', spaceBefore: 0, spaceAfter: 0 };
const p = (texto) => ({ type: 'paragraph', attrs: { ...LINHA }, content: [{ type: 'text', text: texto }] });
/** A 24-px paragraph followed by `pt` points of space. */
const pEspaco = (texto, pt) => ({ type: 'paragraph', attrs: { ...LINHA, spaceAfter: pt }, content: [{ type: 'text', text: texto }] });
const vazio = { type: 'paragraph', attrs: { ...LINHA } };
const linhas = (n, prefixo) => Array.from({ length: n }, (_, i) => p(`${prefixo} ${i + 1}`));
const quebra = { type: 'pageBreak' };
const celula = (texto) => ({ type: 'tableCell', attrs: { colspan: 1, rowspan: 1, colwidth: null }, content: [p(texto)] });
const tabela = (n, prefixo) => ({ type: 'table', content: Array.from({ length: n }, (_, i) => ({ type: 'tableRow', content: [celula(`${prefixo}${i + 1}`), celula('x')] })) });
const item = (...blocos) => ({ type: 'listItem', content: blocos });
const FIGURA = 'data:image/svg+xml;utf8,<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"><rect width="400" height="300" fill="%230050a0"/></svg>';
const figura = { type: 'image', attrs: { src: FIGURA, width: 400, height: 300 } };

let sessao;
let pagina;

before(async () => {
  sessao = await abrirPaginaTeste(`import '../zevud/testes/paginaTeste.js';`);
  pagina = sessao.pagina;
});

after(async () => {
  await sessao?.fechar();
});

/**
 * Mounts `snapshot`, waits until every page is laid out; the report, the
 * pages of `textos` and every page count shown on the way (`vistas`).
 */
async function montar(snapshot, textos = []) {
  return pagina.evaluate(async ([s, t]) => {
    const montagem = zevud.montar(s);
    const vistas = [];
    zevud.vista().editor.on('transaction', () => vistas.push(zevud.vista().pageCount()));
    await montagem;
    await zevud.esperarLayout();
    return { ...zevud.relatorio(), em: zevud.paginasDe(t), paginado: zevud.vista().paginado(), vistas };
  }, [snapshot, textos]);
}

// [name, blocks, page count, page of each text]
const PEQUENOS = [
  ['quebra no fim abre mais uma página', [p('Alfa'), quebra], 2, { Alfa: 1 }],
  ['quebra no início deixa a primeira página em branco', [quebra, p('Alfa')], 2, { Alfa: 2 }],
  ['quebras seguidas deixam uma página em branco entre elas', [p('Alfa'), quebra, quebra, p('Beta')], 3, { Alfa: 1, Beta: 3 }],
  ['quebra dentro de uma lista', [{ type: 'bulletList', content: [item(p('Item 1'), quebra), item(p('Item 2'))] }], 2, { 'Item 1': 1, 'Item 2': 2 }],
  ['quebra depois de uma página e meia de texto', [linhas(57, 'L'), quebra, p('Depois')], 3, { 'L 38': 1, 'L 39': 2, Depois: 3 }],
  // The space after the page's last line reaches past the end of its body.
  ['espaço depois da última linha de uma página passa do fim do corpo', [linhas(37, 'L'), pEspaco('L 38', 15), p('Depois')], 2, { 'L 38': 1, Depois: 2 }],
  ['tabela partida duas vezes, quebra depois dela', [p('Antes'), tabela(80, 'T'), quebra, p('Depois')], 4, { Antes: 1, T1: 1, Depois: 4 }],
  // 300 px of picture after 720 px of text: it goes whole to page 2, the text after it too.
  ['figura mais alta que o resto da página vai para a seguinte', [linhas(30, 'L'), figura, p('Fim')], 2, { 'L 30': 1, Fim: 2 }],
  ['figura no fim do documento, mais alta que o resto da página', [linhas(30, 'L'), figura], 2, { 'L 30': 1 }],
  // An empty line drawn as a flow root: once it stood beside the band, its caret there.
  ['linha vazia que não cabe no fim da página vai para o alto da seguinte', [linhas(38, 'L'), vazio, p('Fim')], 2, { 'L 38': 1, '': 2, Fim: 2 }],
];

test('documentos pequenos: quebras no fim, no início, seguidas, numa lista e tabela partida duas vezes', async () => {
  for (const [nome, blocos, paginas, em] of PEQUENOS) {
    const r = await montar({ doc: { type: 'doc', content: blocos.flat() } }, Object.keys(em));
    assert.deepEqual([r.paginas, r.em, r.paginado], [paginas, em, true], nome);
    assert.equal(r.contagens.pages, paginas, nome);
    assert.deepEqual(r.partidas, [], nome);
    // No more pages shown on the way than the document has.
    assert.ok(Math.max(...r.vistas) <= paginas, `${nome}: ${[...new Set(r.vistas)].join(', ')}`);
  }
  assert.deepEqual(pagina.erros, []);
});

// [name, blocks, page the picture stands on]
const FIGURAS = [
  ['figura que cabe no resto da página fica nela', [linhas(20, 'L'), figura, p('Fim')], 1],
  ['figura mais alta que o resto da página vai inteira para a seguinte', [linhas(30, 'L'), figura, p('Fim')], 2],
  ['figura no fim do documento, mais alta que o resto da página', [linhas(30, 'L'), figura], 2],
];

test('figuras: cada uma inteira dentro do corpo da sua página, pintada e atingida por um clique no seu centro', async () => {
  for (const [nome, blocos, esperada] of FIGURAS) {
    await montar({ doc: { type: 'doc', content: blocos.flat() } });
    const f = await pagina.evaluate(async () => {
      const { editor, estado } = zevud.vista();
      const dom = editor.view.dom;
      const img = dom.querySelector('img');
      img.scrollIntoView({ block: 'center' });
      await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
      const caixa = img.getBoundingClientRect();
      const topoEditor = dom.getBoundingClientRect().top;
      const numero = Math.floor((caixa.top - topoEditor) / (estado.pageH + estado.gap)) + 1;
      // The page's body: from the bottom of the band above it to the top of its own band.
      const faixas = [...dom.querySelectorAll('[data-rm-pagination] > * > .breaker')].map((b) => b.getBoundingClientRect());
      const topoCorpo = numero === 1 ? dom.querySelector('.rm-first-page-header').getBoundingClientRect().bottom : faixas[numero - 2].bottom;
      const centro = document.elementFromPoint(caixa.left + caixa.width / 2, caixa.top + caixa.height / 2);
      return {
        pagina: numero,
        dentro: caixa.top >= topoCorpo - 0.5 && caixa.bottom <= faixas[numero - 1].top + 0.5,
        tamanho: [Math.round(caixa.width), Math.round(caixa.height)],
        atingida: centro === img,
      };
    });
    assert.deepEqual(f, { pagina: esperada, dentro: true, tamanho: [400, 300], atingida: true }, nome);
  }
  assert.deepEqual(pagina.erros, []);
});

test('documento longo com uma figura por página: as figuras à espera da sua fatia ainda sem imagem, todas nas suas páginas depois', async () => {
  const blocos = Array.from({ length: 60 }, (_, i) => [p(`Texto ${i + 1}`), figura, quebra]).flat();
  const r = await pagina.evaluate(async (doc) => {
    await zevud.montar({ doc });
    const dom = zevud.vista().editor.view.dom;
    const cedo = { adiados: dom.querySelectorAll('.hf-adiado').length, imagensAdiadas: dom.querySelectorAll('.hf-adiado img').length };
    await zevud.esperarLayout();
    const imagens = [...dom.querySelectorAll('img')];
    await Promise.all(imagens.map((img) => img.decode().catch(() => {})));
    return {
      cedo,
      paginas: zevud.vista().pageCount(),
      em: zevud.paginasDe(['Texto 1', 'Texto 30', 'Texto 60']),
      imagens: imagens.filter((img) => img.naturalWidth > 0 && img.getClientRects().length > 0).length,
    };
  }, { type: 'doc', content: [...blocos.slice(0, -1), p('Fim')] });
  assert.ok(r.cedo.adiados > 40, `blocos à espera: ${r.cedo.adiados}`);
  assert.equal(r.cedo.imagensAdiadas, 0);
  assert.deepEqual([r.paginas, r.em, r.imagens], [60, { 'Texto 1': 1, 'Texto 30': 30, 'Texto 60': 60 }, 60]);
  assert.deepEqual(pagina.erros, []);
});

test('um parágrafo de várias páginas num documento longo: a contagem de páginas não alterna entre dois valores', async () => {
  // One paragraph about eight pages long, then more blocks than the first
  // screen shows: the float pairs and the pagination's page count once
  // undid each other (10, 8, 10, 8...) at every slice.
  const longo = p(Array.from({ length: 2500 }, (_, i) => `palavra${i}`).join(' '));
  const r = await pagina.evaluate(async (blocos) => {
    const montagem = zevud.montar({ doc: { type: 'doc', content: blocos } });
    const v = zevud.vista();
    const contagens = [];
    v.editor.on('transaction', () => {
      const n = v.pageCount();
      if (contagens[contagens.length - 1] !== n) contagens.push(n);
    });
    await montagem;
    await zevud.esperarLayout();
    return { ...zevud.relatorio(), contagens, em: zevud.paginasDe(['L 60']) };
  }, [p('A'), longo, ...linhas(60, 'L')]);
  const alternadas = r.contagens.filter((n, i) => i >= 3 && n === r.contagens[i - 2] && r.contagens[i - 1] === r.contagens[i - 3]);
  assert.deepEqual(alternadas, [], `contagens: ${r.contagens.join(', ')}`);
  // The last line stands on the last page: no page left over, none missing.
  assert.equal(r.em['L 60'], r.paginas);
  assert.deepEqual(r.partidas, []);
  // Every float pair where its page is drawn (all stand before the long
  // paragraph, so they may lie far above their pages).
  const grade = await pagina.evaluate(() => zevud.gradeDaPagina());
  assert.deepEqual(grade.map((g) => g.pagina), Array.from({ length: r.paginas }, (_, i) => i + 1));
  assert.deepEqual(grade.filter((g) => g.desvio >= 0.5), []);
  assert.deepEqual(pagina.erros, []);
});

/**
 * Asserts that the text flows around one float pair a page, each where the
 * pagination draws its page and put beside the text at most three page
 * steps above it: a block lies beside the floats of a few pages, not all.
 */
async function gradeJuntoDasPaginas(total) {
  const grade = await pagina.evaluate(() => zevud.gradeDaPagina());
  assert.deepEqual(grade.map((g) => g.pagina), Array.from({ length: total }, (_, i) => i + 1));
  assert.deepEqual(grade.filter((g) => g.desvio >= 0.5).slice(0, 3), [], 'par de floats fora da sua página');
  assert.deepEqual(grade.filter((g) => g.passosAcima > 3).slice(0, 3), [], 'par de floats longe da sua página');
}

/** Asserts that page n starts with "Capítulo n", for every page, each body at the same height of its page. */
function capitulosNoTopo(r, total) {
  assert.equal(r.paginas, total);
  const fora = r.inicios.map((t, i) => [i + 1, t]).filter(([n, t]) => t !== `Capítulo ${n}`.slice(0, 24) && !t?.startsWith(`Capítulo ${n}`));
  assert.deepEqual(fora.slice(0, 5), [], 'capítulos fora do início da página');
  const topos = new Set(r.corpos.slice(1).map((c) => Math.round(c / 4)));
  assert.ok(topos.size <= 2, `o corpo começa em alturas diferentes: ${[...topos].map((t) => t * 4)}`);
}

async function digitarNaPagina150() {
  return pagina.evaluate(async () => {
    const v = zevud.vista();
    // The end of the first body paragraph of chapter 150 (its table, if any, comes before).
    let titulo = false;
    let pos = null;
    v.editor.state.doc.forEach((n, p) => {
      if (n.textContent === 'Capítulo 150') titulo = true;
      else if (titulo && pos === null && n.type.name === 'paragraph') pos = p;
    });
    v.editor.commands.setTextSelection(pos + v.editor.state.doc.nodeAt(pos).nodeSize - 1);
    for (let i = 0; i < 200; i++) v.editor.view.dispatch(v.editor.state.tr.insertText(i % 10 === 9 ? ' ' : 'a'));
    await zevud.esperarLayout();
    return { ...zevud.relatorio(), pagina: v.currentPage(), texto: v.editor.state.doc.nodeAt(pos).textContent.slice(-20) };
  });
}

test('300 capítulos depois de 299 quebras: 300 páginas, cada capítulo no topo da sua, também depois de digitar na página 150', async () => {
  const capitulos = [];
  for (let c = 1; c <= 300; c++) {
    if (c > 1) capitulos.push(quebra);
    capitulos.push({ type: 'heading', attrs: { level: 1 }, content: [{ type: 'text', text: `Capítulo ${c}` }] });
    capitulos.push(...linhas(18 + (c % 5), `Texto ${c}`));
    if (c % 5 === 0) capitulos.push(tabela(5, `C${c}-`));
  }
  const montado = await pagina.evaluate(async (s) => {
    const montagem = zevud.montar(s);
    // The editor's first layout, as soon as it is made (before its create
    // event and any frame): only the blocks of the first screen have boxes.
    const { view } = zevud.vista().editor;
    const blocos = [...view.dom.children].filter((el) => el.pmViewDesc?.node && el.pmViewDesc.parent === view.docView);
    const primeiraTela = { comCaixa: blocos.filter((el) => el.getClientRects().length > 0).length, total: blocos.length };
    await montagem;
    // The page counts from the first screen on.
    const contagens = [zevud.vista().pageCount()];
    zevud.vista().editor.on('transaction', () => {
      const n = zevud.vista().pageCount();
      if (contagens[contagens.length - 1] !== n) contagens.push(n);
    });
    await zevud.esperarLayout();
    return { ...zevud.relatorio(), primeiraTela, contagens };
  }, { doc: { type: 'doc', content: capitulos } });
  assert.equal(montado.primeiraTela.total, capitulos.length);
  assert.ok(montado.primeiraTela.comCaixa < 150, `${montado.primeiraTela.comCaixa} blocos no primeiro layout`);
  // Each slice takes the pages its blocks need at once: the count only
  // climbs, it never overshoots and falls back on the way.
  const quedas = montado.contagens.filter((n, i) => i > 0 && n < montado.contagens[i - 1]);
  assert.deepEqual(quedas, [], `contagens: ${montado.contagens.join(', ')}`);
  capitulosNoTopo(montado, 300);
  const r = await digitarNaPagina150();
  capitulosNoTopo(r, 300);
  await gradeJuntoDasPaginas(300);
  assert.equal(r.pagina, 150);
  assert.match(r.texto, /aaaaaaaaa a+ $/);
  assert.deepEqual(pagina.erros, []);
});

test('DOCX de 300 páginas com 299 quebras, tabelas e timbrado: 300 páginas, cada capítulo no topo da sua, também depois de digitar, salvar e reabrir', async () => {
  const bytes = await docxLongo(readFileSync(join(FIXTURES, 'tres-paginas.docx')), 300);
  const r = await pagina.evaluate(async (b64) => {
    const snapshot = await zevud.lerDocx(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
    await zevud.montar(snapshot);
    // The first screen comes before the rest is laid out.
    await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
    const v = zevud.vista();
    const dom = v.editor.view.dom;
    const cedo = {
      paginado: v.paginado(),
      parte: v.progressoPaginacao(),
      adiados: dom.querySelectorAll('.hf-adiado').length,
      // Blocks and tables waiting for their slice have none of their text's elements made yet.
      feitosAdiados: dom.querySelectorAll('.hf-adiado p, .hf-adiado td, .hf-adiado h1, .hf-adiado h2, .hf-adiado li').length,
      primeiroVisivel: !dom.querySelector('h1, h2, p').closest('.hf-adiado'),
    };
    // Printing meanwhile lays out every block at once.
    const restaurar = v.beginPrint();
    cedo.adiadosAoImprimir = dom.querySelectorAll('.hf-adiado').length;
    restaurar();
    await zevud.esperarLayout();
    return { ...zevud.relatorio(), fundos: snapshot.hf.bg.length, cedo, adiados: dom.querySelectorAll('.hf-adiado').length, parte: v.progressoPaginacao() };
  }, Buffer.from(bytes).toString('base64'));
  assert.equal(r.cedo.paginado, false);
  assert.ok(r.cedo.parte > 0 && r.cedo.parte < 0.2, `parte disposta na primeira tela: ${r.cedo.parte}`);
  assert.ok(r.cedo.adiados > 500, `blocos à espera: ${r.cedo.adiados}`);
  assert.equal(r.cedo.feitosAdiados, 0);
  assert.equal(r.cedo.primeiroVisivel, true);
  assert.equal(r.cedo.adiadosAoImprimir, 0);
  assert.deepEqual([r.adiados, r.parte], [0, 1]);
  // Its header is a fraction of a pixel taller than measured: the body
  // still starts at the same height of every page, under the letterhead.
  capitulosNoTopo(r, 300);
  assert.equal(r.fundos, 1);
  assert.equal(r.contagens.pages, 300);
  capitulosNoTopo(await digitarNaPagina150(), 300);
  // Saved as DOCX and read back: still 300 pages.
  capitulosNoTopo(await pagina.evaluate(() => zevud.salvarEReabrir()), 300);
  assert.deepEqual(pagina.erros, []);
});

/** Asserts that every page starts with the next row of a one-table document, each later page holding as many rows as the one before. */
function linhasPorPagina(r, prefixo) {
  const primeiras = r.inicios.map((t) => Number(new RegExp(`^${prefixo}(\\d+)`).exec(t ?? '')?.[1]));
  assert.ok(primeiras.every(Number.isFinite), `páginas que não começam por uma linha: ${r.inicios.join(' | ')}`);
  const porPagina = primeiras.slice(1).map((n, i) => n - primeiras[i]);
  // The last page may hold fewer: it is not counted.
  assert.equal(new Set(porPagina.slice(1)).size, 1, `linhas por página: ${porPagina.join(', ')}`);
  assert.deepEqual(r.partidas, []);
}

test('documento que é uma tabela longa: primeira tela antes do resto, linhas inteiras em cada página, também depois de digitar e de partir uma célula', async () => {
  const LINHAS = 400;
  const montado = await pagina.evaluate(async (s) => {
    const montagem = zevud.montar(s);
    const dom = zevud.vista().editor.view.dom;
    // The editor's first layout: only the rows of the first screen have boxes.
    const linhas = [...dom.querySelectorAll('tr')];
    // Rows waiting for their slice are drawn without their cells.
    const primeiraTela = { comCaixa: linhas.filter((el) => el.getClientRects().length > 0).length, total: linhas.length, celulas: dom.querySelectorAll('td').length };
    await montagem;
    const contagens = [zevud.vista().pageCount()];
    zevud.vista().editor.on('transaction', () => {
      const n = zevud.vista().pageCount();
      if (contagens[contagens.length - 1] !== n) contagens.push(n);
    });
    // Typed in the first row while the last rows wait for their slice:
    // they stay waiting, without cells, until it comes.
    const { editor } = zevud.vista();
    const semCelulas = () => [...dom.querySelectorAll('tbody > tr')].filter((tr) => !tr.querySelector('td')).length;
    const esperando = semCelulas();
    editor.commands.setTextSelection(4 + 'L1'.length);
    for (let i = 0; i < 5; i++) editor.view.dispatch(editor.state.tr.insertText('b'));
    const digitando = { antes: esperando, depois: semCelulas() };
    await zevud.esperarLayout();
    return {
      ...zevud.relatorio(), primeiraTela, contagens, digitando, semCelulas: semCelulas(),
      em: zevud.paginasDe(['L1bbbbb', 'L400']), entreLinhas: dom.querySelectorAll('tbody > .hf-grade').length,
    };
  }, { doc: { type: 'doc', content: [tabela(LINHAS, 'L')] } });
  assert.ok(montado.digitando.antes > 100 && montado.digitando.depois === montado.digitando.antes, JSON.stringify(montado.digitando));
  assert.equal(montado.semCelulas, 0);
  assert.equal(montado.em.L1bbbbb, 1);
  assert.equal(montado.primeiraTela.total, LINHAS);
  assert.ok(montado.primeiraTela.comCaixa < 150, `${montado.primeiraTela.comCaixa} linhas no primeiro layout`);
  assert.ok(montado.primeiraTela.celulas < 300, `${montado.primeiraTela.celulas} células feitas antes da sua fatia`);
  assert.deepEqual(montado.contagens.filter((n, i) => i > 0 && n < montado.contagens[i - 1]), [], `contagens: ${montado.contagens.join(', ')}`);
  assert.ok(montado.paginas >= 10, `${montado.paginas} páginas`);
  assert.equal(montado.em.L400, montado.paginas);
  // The pages past the first have their float pairs between the rows, near them.
  assert.equal(montado.entreLinhas, montado.paginas - 1);
  linhasPorPagina(montado, 'L');
  await gradeJuntoDasPaginas(montado.paginas);

  // Typing in a row of the middle, then splitting a cell's paragraph there
  // (its row grows, every row after it moves).
  const editado = await pagina.evaluate(async () => {
    const v = zevud.vista();
    let pos = null;
    v.editor.state.doc.descendants((n, p) => {
      if (pos === null && n.isTextblock && n.textContent === 'L200') pos = p + n.nodeSize - 1;
      return pos === null;
    });
    v.editor.commands.setTextSelection(pos);
    for (let i = 0; i < 30; i++) v.editor.view.dispatch(v.editor.state.tr.insertText('a'));
    await zevud.esperarLayout();
    const digitado = { ...zevud.relatorio(), em: zevud.paginasDe(['L200' + 'a'.repeat(30)]) };
    v.editor.commands.splitBlock();
    v.editor.view.dispatch(v.editor.state.tr.insertText('segunda linha da célula'));
    await zevud.esperarLayout();
    return { digitado, partido: { ...zevud.relatorio(), em: zevud.paginasDe(['segunda linha da célula', 'L400']) } };
  });
  linhasPorPagina(editado.digitado, 'L');
  assert.equal(editado.digitado.paginas, montado.paginas);
  assert.ok(editado.digitado.em[`L200${'a'.repeat(30)}`] > 1);
  assert.deepEqual(editado.partido.partidas, []);
  assert.equal(editado.partido.em.L400, editado.partido.paginas);
  assert.ok(editado.partido.em['segunda linha da célula'] >= editado.digitado.em[`L200${'a'.repeat(30)}`]);
  await gradeJuntoDasPaginas(editado.partido.paginas);
  assert.deepEqual(pagina.erros, []);
});

test('tabela longa: as linhas em volta do cursor seguram a sua altura sem mudar nada de lugar, uma linha que cresce ou encolhe segue segura na altura nova e uma mudança de largura solta todas', async () => {
  const r = await pagina.evaluate(async (s) => {
    await zevud.montar(s);
    await zevud.esperarLayout();
    const { editor } = zevud.vista();
    const dom = editor.view.dom;
    const quadro = () => new Promise((ok) => requestAnimationFrame(() => ok()));
    const esperar = async (condicao) => {
      for (const limite = performance.now() + 20000; !condicao();) {
        if (performance.now() > limite) return false;
        await quadro();
      }
      return true;
    };
    const linhas = () => [...dom.querySelectorAll('tbody > tr')];
    const linhaDe = (texto) => linhas().find((tr) => tr.firstElementChild.textContent.startsWith(texto));
    // Where every row stands, and whether the content of any row reaches past its box.
    const lugares = () => {
      const topo = dom.getBoundingClientRect().top;
      return linhas().map((tr) => { const c = tr.getBoundingClientRect(); return [c.top - topo, c.bottom - topo]; });
    };
    const transborda = () => linhas().filter((tr) => {
      const c = tr.getBoundingClientRect();
      return [...tr.children].some((td) => td.firstElementChild && td.lastElementChild.getBoundingClientRect().bottom > c.bottom + 0.5);
    }).map((tr) => tr.firstElementChild.textContent.slice(0, 8));
    const fixas = () => linhas().filter((tr) => tr.classList.contains('tbl-fixa')).map((tr) => tr.firstElementChild.textContent.split(' ')[0]);
    const diferentes = (a, b) => a.filter((l, k) => Math.abs(l[0] - b[k][0]) > 0.01 || Math.abs(l[1] - b[k][1]) > 0.01).length;
    let pos = null;
    editor.state.doc.descendants((n, p) => {
      if (pos === null && n.isTextblock && n.textContent === 'L100') pos = p + n.nodeSize - 1;
      return pos === null;
    });
    const soltas = lugares();
    editor.commands.setTextSelection(pos);
    const seguradas = await esperar(() => fixas().includes('L100'));
    const r = { seguradas, fixas: fixas(), movidasAoSegurar: diferentes(lugares(), soltas) };
    const altura = linhaDe('L100').getBoundingClientRect().height;
    // Where every row stands, held as they are and laid out without the holding.
    const comoSoltas = () => {
      const seguras = lugares();
      dom.classList.add('sem-fixas');
      const estilo = document.createElement('style');
      estilo.textContent = '.sem-fixas .tbl-fixa { contain: none !important; height: auto !important; }';
      document.head.append(estilo);
      const movidas = diferentes(seguras, lugares());
      estilo.remove();
      dom.classList.remove('sem-fixas');
      return movidas;
    };
    // Two lines more in the caret's cell, then a line in the next row's
    // cell and the text of both taken out again: in the first frame each
    // row stands at its content's new height, still held, and every row
    // where it would stand without the holding.
    const mudancas = [
      ['cresceu', 'L100', () => editor.view.dispatch(editor.state.tr.insertText(' palavra'.repeat(40)))],
      ['cresceuOutra', 'L101', () => {
        let fim = null;
        editor.state.doc.descendants((n, p) => {
          if (fim === null && n.isTextblock && n.textContent === 'L101') fim = p + n.nodeSize - 1;
          return fim === null;
        });
        editor.view.dispatch(editor.state.tr.insertText(' palavra'.repeat(20), fim));
      }],
      ['encolheuOutra', 'L101', () => editor.commands.undo()],
      ['encolheu', 'L100', () => editor.commands.undo()],
    ];
    for (const [nome, linha, mudar] of mudancas) {
      const antes = linhaDe(linha).getBoundingClientRect().height;
      mudar();
      await quadro();
      r[nome] = {
        altura: linhaDe(linha).getBoundingClientRect().height - antes,
        transborda: transborda(),
        presa: linhaDe(linha).classList.contains('tbl-fixa'),
        movidas: comoSoltas(),
      };
    }
    r.alturaNoFim = linhaDe('L100').getBoundingClientRect().height - altura;
    await zevud.esperarLayout();
    // A narrower text column lays every row out again: none is held.
    dom.style.paddingRight = `${parseFloat(getComputedStyle(dom).paddingRight) + 120}px`;
    r.soltasNaLargura = await esperar(() => fixas().length === 0);
    r.transbordaNaLargura = transborda();
    return r;
  }, { doc: { type: 'doc', content: [tabela(200, 'L')] } });
  assert.ok(r.seguradas, 'a linha do cursor não foi segurada');
  // The caret's row and 40 on each side.
  assert.equal(r.fixas.length, 81);
  assert.equal(r.fixas[0], 'L60');
  assert.equal(r.movidasAoSegurar, 0);
  assert.ok(r.cresceu.altura > 30, `a linha cresceu ${r.cresceu.altura} px`);
  assert.ok(r.cresceuOutra.altura > 10, `a linha seguinte cresceu ${r.cresceuOutra.altura} px`);
  assert.ok(r.encolheuOutra.altura < -10 && r.encolheu.altura < -30, `as linhas encolheram ${r.encolheuOutra.altura} e ${r.encolheu.altura} px`);
  for (const nome of ['cresceu', 'cresceuOutra', 'encolheuOutra', 'encolheu']) {
    assert.deepEqual(r[nome].transborda, [], nome);
    assert.equal(r[nome].presa, true, nome);
    assert.equal(r[nome].movidas, 0, nome);
  }
  assert.ok(Math.abs(r.alturaNoFim) < 0.01, `a linha ficou ${r.alturaNoFim} px diferente`);
  assert.ok(r.soltasNaLargura, 'linhas seguradas depois de mudar a largura');
  assert.deepEqual(r.transbordaNaLargura, []);
  assert.deepEqual(pagina.erros, []);
});

test('tabela longa: teclas seguidas numa linha ainda não segurada seguram as linhas em volta logo depois do quadro da primeira, sem esperar uma pausa', async () => {
  const r = await pagina.evaluate(async (s) => {
    await zevud.montar(s);
    await zevud.esperarLayout();
    const { editor } = zevud.vista();
    const dom = editor.view.dom;
    const fixa = () => [...dom.querySelectorAll('tbody > tr.tbl-fixa')].some((tr) => tr.firstElementChild.textContent.startsWith('L150'));
    let pos = null;
    editor.state.doc.descendants((n, p) => {
      if (pos === null && n.isTextblock && n.textContent === 'L150') pos = p + n.nodeSize - 1;
      return pos === null;
    });
    // The caret put in the row and keys typed at once, a key every 40 ms:
    // no pause between them long enough to hold the rows.
    editor.commands.setTextSelection(pos);
    const seguras = [];
    for (let k = 0; k < 8; k++) {
      editor.view.dispatch(editor.state.tr.insertText('x'));
      await new Promise((ok) => setTimeout(ok, 40));
      seguras.push(fixa());
    }
    return { seguras, texto: editor.state.doc.textBetween(pos - 4, pos + 8) };
  }, { doc: { type: 'doc', content: [tabela(200, 'L')] } });
  assert.ok(r.seguras.slice(2).every(Boolean), `linha segurada depois de cada tecla: ${r.seguras.join(' ')}`);
  assert.equal(r.texto, 'L150xxxxxxxx');
  assert.deepEqual(pagina.erros, []);
});
