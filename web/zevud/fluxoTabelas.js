// Tables in the page view. The pagination moves whole blocks to the next
// page, so tables are not laid out by the browser as tables: every row is a
// strip of fixed-width cell boxes, a cell spanning rows leaves filler boxes
// in the rows below it, and a row taller than a page is stacked cell under
// cell so that its lines can break across pages.
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { TableMap, tableEditingKey } from '@tiptap/pm/tables';
import { contentWidthPx } from './modelo.js';
import { deBlocos, fatorZoom, isInlineEdit } from './decoracoesDeBlocos.js';

const LARGURA_MINIMA_FLEXIVEL = 40;
const FOLGA_LINHA_ALTA = 6;
const LIMITE_MINIMO_LINHA_ALTA = 40;
const LARGURA_MINIMA_COLUNA = 30;
/** Class on the editor element while natural row heights are measured. */
export const CLASSE_MEDINDO = 'tbl-medindo';

export const chaveTableFlow = new PluginKey('tableFlow');

const JUSTIFICACAO = Object.freeze({ middle: 'center', center: 'center', bottom: 'flex-end' });

/** Widths of a table's columns: the first positive `colwidth` found for each, 0 when none. */
function largurasColunas(tabela, mapa) {
  const larguras = new Array(mapa.width).fill(0);
  const vistas = new Set();
  for (let i = 0; i < mapa.map.length; i++) {
    const rel = mapa.map[i];
    if (vistas.has(rel)) continue;
    vistas.add(rel);
    const { colwidth } = tabela.nodeAt(rel).attrs;
    if (!Array.isArray(colwidth)) continue;
    const coluna = i % mapa.width;
    colwidth.forEach((w, j) => {
      if (coluna + j < mapa.width && larguras[coluna + j] === 0 && Number.isFinite(w) && w > 0) larguras[coluna + j] = w;
    });
  }
  return larguras;
}

/**
 * CSS width of a box over `k` columns from column `c`: the known widths
 * (plus the 1-px overlap with the left neighbour) and, for columns without
 * a width, an equal share of what is left, at least 40 px each.
 */
export function flexWidthCss(larguras, c, k) {
  const conhecida = larguras.reduce((a, w) => a + w, 0);
  const flexiveis = larguras.filter((w) => w === 0).length;
  let px = c > 0 ? 1 : 0;
  let f = 0;
  for (let i = c; i < c + k; i++) {
    if (larguras[i] > 0) px += larguras[i];
    else f++;
  }
  if (f === 0) return `${px}px`;
  const unidade = `max(${LARGURA_MINIMA_FLEXIVEL}px, (100% - ${conhecida}px) / ${flexiveis})`;
  return px === 0 ? `calc(${f} * ${unidade})` : `calc(${px}px + ${f} * ${unidade})`;
}

/**
 * Most columns a table may have to take its cells' widths from its own
 * style (paginas.css has a rule for each).
 */
const COLUNAS_COM_REGRA = 20;

/**
 * `TableRowLayout` of a table node: {cells, fillers, flexCols, colunas},
 * positions relative to the table's content. `colunas`, for a table with
 * no merged cell and no more than 20 columns, is the width of each column
 * (null otherwise); each cell then says whether its style is its column's
 * alone (`daColuna`).
 */
export function tableRowLayout(tabela) {
  const mapa = TableMap.get(tabela);
  const { width, height, map } = mapa;
  const larguras = largurasColunas(tabela, mapa);
  const cells = [];
  const fillers = [];
  let inicioLinha = 0;
  for (let t = 0; t < height; t++) {
    const linha = tabela.child(t);
    const fimLinha = inicioLinha + linha.nodeSize - 1;
    const entradas = [];
    for (let c = 0; c < width;) {
      const rel = map[t * width + c];
      let k = 1;
      while (c + k < width && map[t * width + c + k] === rel) k++;
      const style = `flex:none;width:${flexWidthCss(larguras, c, k)};`;
      const abaixo = (col) => t + 1 < height && map[(t + 1) * width + col] === rel;
      let continua = false;
      for (let i = c; i < c + k; i++) if (abaixo(i)) continua = true;
      if (t === 0 || map[(t - 1) * width + c] !== rel) {
        let estilo = style + (continua ? 'border-bottom-width:0;' : '');
        const justificar = JUSTIFICACAO[tabela.nodeAt(rel).attrs.valign];
        if (justificar) estilo += `display:flex;flex-direction:column;justify-content:${justificar};`;
        entradas.push({ rel, style: estilo });
      } else {
        entradas.push({ filler: true, style, last: !continua, shade: tabela.nodeAt(rel).attrs.shade ?? null });
      }
      c += k;
    }
    entradas.forEach((e, order) => {
      if (!e.filler) {
        cells.push({ rel: e.rel, style: e.style });
        return;
      }
      const seguinte = entradas.slice(order + 1).find((x) => !x.filler);
      fillers.push({ before: seguinte ? seguinte.rel : fimLinha, order, style: e.style, last: e.last, shade: e.shade });
    });
    inicioLinha += linha.nodeSize;
  }
  let colunas = null;
  if (cells.length === width * height && width <= COLUNAS_COM_REGRA) {
    colunas = larguras.map((_, c) => flexWidthCss(larguras, c, 1));
    cells.forEach((celula, i) => { celula.daColuna = celula.style === `flex:none;width:${colunas[i % width]};`; });
  }
  return { cells, fillers, flexCols: larguras.filter((w) => w === 0).length, colunas };
}

function classesTabela(bordas) {
  if (bordas === 'none') return 'tbl-flow no-borders';
  if (bordas === 'custom') return 'tbl-flow no-borders custom-borders';
  return 'tbl-flow';
}

function widgetPreenchimento(filler) {
  return () => {
    const el = document.createElement('div');
    el.className = filler.last ? 'tbl-fill tbl-fill-last' : 'tbl-fill';
    el.contentEditable = 'false';
    el.style.cssText = filler.style;
    if (filler.shade) el.style.backgroundColor = filler.shade;
    return el;
  };
}

/** Calls `fn(tabela, pos)` for every table of the document, not those inside tables. */
function cadaTabela(doc, fn) {
  doc.descendants((no, pos) => {
    if (no.type.name === 'table') {
      fn(no, pos);
      return false;
    }
    return !no.isTextblock;
  });
}

/**
 * The decorations of every flowing table: its classes, the cell widths,
 * the filler boxes and the stacked (tall) rows. `cache` keeps the layout
 * of each table node.
 */
export function tableFlowDecorations(doc, tall, cache) {
  const decos = [];
  const altas = new Set(tall);
  cadaTabela(doc, (tabela, pos) => {
    let layout = cache.get(tabela);
    if (!layout) {
      layout = tableRowLayout(tabela);
      cache.set(tabela, layout);
    }
    const inicio = pos + 1;
    const { colunas } = layout;
    // A table without merged cells gives its cells their columns' widths
    // from its own style (paginas.css): a long table's cells then have
    // no decorations, which ProseMirror walked row by row at every key.
    decos.push(Decoration.node(pos, pos + tabela.nodeSize, colunas
      ? { class: `${classesTabela(tabela.attrs.borders)} tbl-colunas`, style: colunas.map((w, c) => `--tbl-l${c + 1}:${w};`).join('') }
      : { class: classesTabela(tabela.attrs.borders) }));
    for (const { rel, style, daColuna } of layout.cells) {
      if (daColuna) continue;
      decos.push(Decoration.node(inicio + rel, inicio + rel + tabela.nodeAt(rel).nodeSize, { style }));
    }
    for (const f of layout.fillers) {
      decos.push(Decoration.widget(inicio + f.before, widgetPreenchimento(f), {
        side: -1000 + f.order,
        key: `tbl-fill|${f.order}|${f.style}|${f.last}|${f.shade}`,
        ignoreSelection: true,
      }));
    }
    tabela.forEach((linha, deslocamento) => {
      const p = inicio + deslocamento;
      if (altas.has(p)) decos.push(Decoration.node(p, p + linha.nodeSize, { class: 'tbl-tall' }));
    });
  });
  return DecorationSet.create(doc, decos);
}

/** Whether every step of the transactions only replaces inline content inside one text block. */
function soEdicoesEmLinha(transacoes) {
  return transacoes.every((tr) => tr.steps.every((s, i) => isInlineEdit(s, tr.docs[i])));
}

/**
 * `plugin`, when it is the table-editing plugin, without its repair of the
 * tables changed by transactions that only type or delete text inside
 * paragraphs: such an edit cannot leave a cell missing or overlapping,
 * and the repair maps every cell of each changed table (every cell of a
 * long table at each key). Any other change is still repaired, and the
 * selection is still kept clear of a cell's edges.
 */
export function semReparoAoDigitar(plugin) {
  const reparar = plugin.spec.appendTransaction;
  if (plugin.spec.key !== tableEditingKey || !reparar) return plugin;
  return new Plugin({
    ...plugin.spec,
    appendTransaction: (transacoes, anterior, estado) => reparar(transacoes, soEdicoesEmLinha(transacoes) ? estado : anterior, estado),
  });
}

function mesmaLista(a, b) {
  return a.length === b.length && a.every((x, i) => x === b[i]);
}

/**
 * The rows of every flowing table: {pos, no, dom, desc}. Their elements are read
 * from each table's drawn rows, in one walk: looked up one by one from the
 * document's top, a long table's rows took a walk each.
 */
function linhasDasTabelas(view) {
  const linhas = [];
  cadaTabela(view.state.doc, (tabela, pos) => linhasDaTabela(view, tabela, pos, linhas));
  return linhas;
}

/** The drawn rows of the table `tabela` at `pos`, {pos, no, dom, desc} each, added to `linhas`. */
function linhasDaTabela(view, tabela, pos, linhas = []) {
  const desc = view.nodeDOM(pos)?.pmViewDesc;
  if (!desc || desc.node !== tabela) return linhas;
  let deslocamento = 0;
  for (const filho of desc.children) {
    if (filho.node?.type !== tabela.child(0).type) continue;
    if (filho.dom) linhas.push({ pos: pos + 1 + deslocamento, no: filho.node, dom: filho.dom, desc: filho });
    deslocamento += filho.node.nodeSize;
  }
  return linhas;
}

/**
 * Natural heights measured before: per row node, whether it was taller
 * than the limit at a given limit and width (`chave`). A row that did not
 * change is not measured again.
 */
const alturasNaturais = new WeakMap();

/** Per row view: the decorations its boxes were drawn with and the styles read from them. */
const estilosLidos = new WeakMap();

/**
 * The styles and widget keys a row's cells and fillers are drawn with.
 * Read again only when a box of the row has other decorations than when
 * it was read: a key typed in a long table reads its own row's.
 */
function estilosDaLinha(desc) {
  // The table's own decorations give the widths of cells without any.
  const marcas = desc.children.map((d) => d.widget?.spec.key ?? d.outerDeco);
  marcas.push(desc.parent?.outerDeco);
  const lido = estilosLidos.get(desc);
  if (lido && lido.marcas.length === marcas.length && lido.marcas.every((m, i) => m === marcas[i])) return lido.estilos;
  let estilos = '';
  for (const m of marcas) estilos += typeof m === 'string' ? `${m};` : `${m?.map((o) => o.type.attrs?.style).join(',')};`;
  estilosLidos.set(desc, { marcas, estilos });
  return estilos;
}

/**
 * The position of the table row that holds the whole change from `velho`
 * to `novo` (the outermost row, where it stands in both), or null.
 */
export function linhaDaMudanca(velho, novo) {
  const inicio = velho.content.findDiffStart(novo.content);
  const fim = inicio === null ? null : velho.content.findDiffEnd(novo.content);
  if (!fim) return null;
  const $novo = novo.resolve(inicio);
  const $velho = velho.resolve(inicio);
  for (let d = 1; d <= Math.min($novo.depth, $velho.depth); d++) {
    if ($novo.node(d).type.name !== 'tableRow') continue;
    const dentro = $velho.node(d).type.name === 'tableRow' && $velho.before(d) === $novo.before(d)
      && Math.max(inicio, fim.a) <= $velho.end(d) && Math.max(inicio, fim.b) <= $novo.end(d)
      && Math.min(inicio, fim.a) > $velho.before(d) && Math.min(inicio, fim.b) > $novo.before(d);
    return dentro ? $novo.before(d) : null;
  }
  return null;
}

/** The row at `pos` as `linhasDasTabelas` gives it, or null. */
function linhaEm(view, pos) {
  const no = view.state.doc.nodeAt(pos);
  const desc = view.nodeDOM(pos)?.pmViewDesc;
  return no && desc?.node === no && desc.dom ? { pos, no, dom: desc.dom, desc } : null;
}

/**
 * Finds the rows taller than a page's body and, when the list changed,
 * dispatches it. Rows are measured in their natural (unstacked) form, and
 * only those new or changed since they were measured: a key typed in a
 * long table measures its own row. With `soLinha` (the position of the
 * one row an edit changed) the other rows are not even looked at.
 */
export function measureTallRows(view, soLinha = null) {
  const limite = parseFloat(view.dom.style.getPropertyValue('--rm-page-content-general')) - FOLGA_LINHA_ALTA;
  if (!(limite > LIMITE_MINIMO_LINHA_ALTA)) return;
  const atual = chaveTableFlow.getState(view.state)?.tall ?? [];
  const uma = soLinha === null ? null : linhaEm(view, soLinha);
  const linhas = uma ? [uma] : linhasDasTabelas(view);
  const zoom = fatorZoom(view.dom);
  const base = `${limite}|${view.dom.offsetWidth}|${zoom}`;
  // The widths of a row's boxes come from the whole table: the styles its
  // cells and fillers are drawn with are part of what was measured.
  for (const l of linhas) l.chave = `${base}|${estilosDaLinha(l.desc)}`;
  const aMedir = linhas.filter((l) => alturasNaturais.get(l.no)?.chave !== l.chave && l.dom.getClientRects().length > 0);
  if (aMedir.length > 0) {
    // The class goes on the editor element, whose attribute changes the
    // editor view does not read back as document changes; needed only
    // while a row to measure is stacked.
    const altas = new Set(atual);
    const empilhadas = aMedir.some((l) => altas.has(l.pos));
    if (empilhadas) view.dom.classList.add(CLASSE_MEDINDO);
    const alturas = aMedir.map((l) => l.dom.getBoundingClientRect().height / zoom);
    if (empilhadas) view.dom.classList.remove(CLASSE_MEDINDO);
    aMedir.forEach((l, k) => alturasNaturais.set(l.no, { chave: l.chave, alta: alturas[k] > limite }));
  }
  // Rows not laid out yet (waiting for their slice) are not stacked.
  const alta = (l) => alturasNaturais.get(l.no)?.chave === l.chave && alturasNaturais.get(l.no).alta;
  const novas = uma
    ? atual.filter((p) => p !== uma.pos).concat(alta(uma) ? [uma.pos] : []).sort((a, b) => a - b)
    : linhas.filter(alta).map((l) => l.pos);
  if (!mesmaLista(novas, atual)) view.dispatch(view.state.tr.setMeta(chaveTableFlow, { tall: novas }).setMeta('addToHistory', false));
}

/*
 * The rows around the caret, each held at the height it was laid out at.
 * WebKit lays a long table's body out again whole after any change in one
 * of its rows (its thousands of rows stand beside the float pairs of the
 * page grid): a row of fixed size whose content is laid out on its own
 * (paginas.css) is where such a layout stops, so a key typed in it lays
 * out that row alone. A held row whose content grew or shrank (a line more
 * or less) stays held: its content's new height is read inside it and set
 * as its own before the frame is drawn, and the body then moves its rows
 * without laying any out again. Let go instead, the row was laid out with
 * the whole body, and the body again once the rows were held anew.
 */
export const chaveLinhasFixas = new PluginKey('tblFixas');
/** Rows held on each side of the caret's row. */
const LINHAS_FIXAS_EM_VOLTA = 40;
/** ms without an update before the rows around the caret are held. */
const PAUSA_FIXAR_MS = 250;
/** Class of a held row; its height in `--tbl-altura`. */
export const CLASSE_FIXA = 'tbl-fixa';
const PROPRIEDADE_ALTURA = '--tbl-altura';

/** Whether the row at `pos` is held. */
function linhaFixa(state, pos) {
  return chaveLinhasFixas.getState(state).find(pos, pos + 1).some((d) => d.from === pos);
}

/** Position of the outermost table row holding the selection's head, or null. */
function linhaDaSelecao(state) {
  const $h = state.selection.$head;
  for (let d = 1; d <= $h.depth; d++) if ($h.node(d).type.name === 'tableRow') return $h.before(d);
  return null;
}

/** Class on a held row while its content's height is read (paginas.css). */
const CLASSE_MEDIR_FIXA = 'tbl-medir';

/**
 * Runs `fn` on a held row's element outside the editor view's watch,
 * which would otherwise read the row back from the page after each change
 * of its class or style.
 */
function semVigia(view, fn) {
  const observador = view.domObserver;
  observador?.stop();
  try {
    return fn();
  } finally {
    observador?.start();
  }
}

/**
 * The height the content of a held row takes, in layout px: each box of
 * the row set at its own height for the read, which lays out that row
 * alone.
 */
function alturaDoConteudo(view, tr) {
  return semVigia(view, () => {
    tr.classList.add(CLASSE_MEDIR_FIXA);
    const topo = tr.getBoundingClientRect().top;
    let fim = topo;
    for (const caixa of tr.children) fim = Math.max(fim, caixa.getBoundingClientRect().bottom);
    tr.classList.remove(CLASSE_MEDIR_FIXA);
    return (fim - topo) / fatorZoom(view.dom);
  });
}

/** Whether a row's element may be held: drawn, in a flowing table, neither stacked nor waiting. */
function linhaFixavel(el) {
  return el instanceof HTMLElement && el.closest('.tbl-flow') !== null && !el.classList.contains('tbl-tall')
    && !el.classList.contains('hf-adiado') && el.getClientRects().length > 0;
}

/**
 * The rows to hold around the caret's row, {pos, no, altura} each, read
 * from the settled layout; null when the caret is in no flowing table or
 * its row is already held.
 */
export function linhasAFixar(view) {
  const { dom, state } = view;
  if (!dom.classList.contains('rm-with-pagination') || dom.classList.contains(CLASSE_MEDINDO)) return null;
  const pos = linhaDaSelecao(state);
  if (pos === null) return null;
  if (linhaFixa(state, pos)) return null;
  const $linha = state.doc.resolve(pos);
  const linhas = linhasDaTabela(view, $linha.parent, $linha.before($linha.depth));
  const k = linhas.findIndex((l) => l.pos === pos);
  if (k < 0 || !linhaFixavel(linhas[k].dom)) return null;
  const zoom = fatorZoom(dom);
  return linhas.slice(Math.max(0, k - LINHAS_FIXAS_EM_VOLTA), k + LINHAS_FIXAS_EM_VOLTA + 1)
    .filter((l) => linhaFixavel(l.dom))
    .map((l) => ({ pos: l.pos, no: l.no, altura: l.dom.getBoundingClientRect().height / zoom }));
}

/** The height a held row's element is held at, in layout px. */
function alturaSegura(el) {
  return parseFloat(el.style.getPropertyValue(PROPRIEDADE_ALTURA));
}

/**
 * Checks the held rows whose content changed: one whose content now takes
 * another height is held at it, its element's height written in place;
 * the positions of those that may no longer be held (stacked, waiting,
 * not drawn) are given back, to be let go. The new height is not
 * dispatched as a decoration: drawing it walked every row of the table
 * again, at each key that adds or takes away a line. The node and height
 * the decoration keeps follow (ProseMirror writes the style only when a
 * row's decorations change, or into a row drawn anew, whose node changed
 * and which is checked here again).
 */
export function conferirFixas(view) {
  const fixas = chaveLinhasFixas.getState(view.state).find();
  const noEm = linhasEmVolta(view.state.doc, fixas);
  const soltar = [];
  for (const d of fixas) {
    const no = noEm(d.from);
    if (no === d.spec.no) continue;
    const el = view.nodeDOM(d.from);
    if (!linhaFixavel(el) || no?.type.name !== 'tableRow') {
      soltar.push(d.from);
      continue;
    }
    const altura = alturaDoConteudo(view, el);
    if (!(Math.abs(altura - alturaSegura(el)) <= 0.005)) semVigia(view, () => el.style.setProperty(PROPRIEDADE_ALTURA, `${altura}px`));
    d.spec.no = no;
    d.spec.altura = altura;
  }
  return soltar;
}

/**
 * `pos => node` for the held rows, which lie in one table: its rows from
 * the first held to the last read in one walk, since looking each up from
 * the document's top walked every row before it (thousands in a long
 * table, at each key). Positions elsewhere are looked up in the document.
 */
function linhasEmVolta(doc, fixas) {
  const porPos = new Map();
  if (fixas.length > 0) {
    const de = Math.min(...fixas.map((d) => d.from));
    const ate = Math.max(...fixas.map((d) => d.from));
    const $de = doc.resolve(Math.min(de, doc.content.size));
    const tabela = $de.parent;
    if (tabela.type.name === 'table') {
      for (let k = $de.index(), pos = $de.pos; k < tabela.childCount && pos <= ate; k++) {
        porPos.set(pos, tabela.child(k));
        pos += tabela.child(k).nodeSize;
      }
    }
  }
  return (pos) => (porPos.has(pos) ? porPos.get(pos) : doc.nodeAt(pos));
}

function decoracaoFixa({ pos, no, altura }) {
  return Decoration.node(pos, pos + no.nodeSize, { class: CLASSE_FIXA, style: `${PROPRIEDADE_ALTURA}:${altura}px` }, { no, altura });
}

/** The extension that holds the rows around the caret in a flowing table (main editor only). */
export const linhasFixas = Extension.create({
  name: 'tblFixas',
  addProseMirrorPlugins() {
    return [new Plugin({
      key: chaveLinhasFixas,
      state: {
        init: () => DecorationSet.empty,
        apply: (tr, anterior) => {
          const meta = tr.getMeta(chaveLinhasFixas);
          if (meta?.fixar) return DecorationSet.create(tr.doc, meta.fixar.map(decoracaoFixa));
          let decos = tr.docChanged ? anterior.map(tr.mapping, tr.doc) : anterior;
          if (meta?.soltar) decos = decos.remove(decos.find().filter((d) => meta.soltar.includes(d.from)));
          return decos;
        },
      },
      props: {
        decorations: (state) => deBlocos(chaveLinhasFixas.getState(state)),
      },
      view: (view) => {
        let relogio = null;
        let quadro = 0;
        let logo = false;
        let conferir = false;
        // A new width of the text column lays out every held row's content again.
        let largura = null;
        const observador = new ResizeObserver((entradas) => {
          const l = entradas[entradas.length - 1].contentRect.width;
          if (view.isDestroyed) return;
          if (largura !== null && l !== largura && chaveLinhasFixas.getState(view.state).find().length > 0) {
            view.dispatch(view.state.tr.setMeta(chaveLinhasFixas, { fixar: [] }).setMeta('addToHistory', false));
          }
          largura = l;
        });
        observador.observe(view.dom);
        const fixarAgora = () => {
          logo = false;
          if (view.isDestroyed) return;
          const fixar = linhasAFixar(view);
          if (fixar) view.dispatch(view.state.tr.setMeta(chaveLinhasFixas, { fixar }).setMeta('addToHistory', false));
        };
        // Holding rows lays the table out again: done once the keys pause,
        // not between two of them; a row let go (stacked, say) is held
        // again right after the frame that shows that key, or every key
        // after it would lay the whole table out until a pause.
        const agendarFixar = () => {
          if (logo) {
            if (!quadro) {
              quadro = requestAnimationFrame(() => {
                quadro = 0;
                clearTimeout(relogio);
                relogio = setTimeout(fixarAgora, 0);
              });
            }
            return;
          }
          clearTimeout(relogio);
          relogio = setTimeout(fixarAgora, PAUSA_FIXAR_MS);
        };
        return {
          update: (v, anterior) => {
            // Before the frame is drawn and before the next reader of the
            // layout: a held row whose content grew or shrank is held at
            // its new height, one that may no longer be held is let go.
            if (!conferir && v.state.doc !== anterior.doc && chaveLinhasFixas.getState(v.state).find().length > 0) {
              conferir = true;
              queueMicrotask(() => {
                conferir = false;
                if (v.isDestroyed) return;
                const soltar = conferirFixas(v);
                if (soltar.length === 0) return;
                logo = true;
                v.dispatch(v.state.tr.setMeta(chaveLinhasFixas, { soltar }).setMeta('addToHistory', false));
              });
            }
            const linha = linhaDaSelecao(v.state);
            if (linha === null) return;
            // A key typed in a row not held lays the whole table out, and
            // so does every key after it: its rows are held right after
            // the frame that shows it, not once the keys pause.
            if (v.state.doc !== anterior.doc && !linhaFixa(v.state, linha)) logo = true;
            agendarFixar();
          },
          destroy: () => {
            clearTimeout(relogio);
            cancelAnimationFrame(quadro);
            observador.disconnect();
          },
        };
      },
    })];
  },
});

/**
 * The table-flow extension (main editor only). `medir` may replace the
 * tall-row measurement.
 */
export const tableFlow = Extension.create({
  name: 'tableFlow',
  addProseMirrorPlugins() {
    const cache = new WeakMap();
    return [new Plugin({
      key: chaveTableFlow,
      state: {
        init: (_, state) => ({ tall: [], decos: tableFlowDecorations(state.doc, [], cache) }),
        apply: (tr, valor) => {
          const meta = tr.getMeta(chaveTableFlow);
          if (meta) return { tall: meta.tall, decos: tableFlowDecorations(tr.doc, meta.tall, cache) };
          if (!tr.docChanged) return valor;
          const tall = [];
          for (const p of valor.tall) {
            const r = tr.mapping.mapResult(p, 1);
            if (!r.deleted) tall.push(r.pos);
          }
          if (tr.steps.every((s, i) => isInlineEdit(s, tr.docs[i]))) return { tall, decos: valor.decos.map(tr.mapping, tr.doc) };
          return { tall, decos: tableFlowDecorations(tr.doc, tall, cache) };
        },
      },
      props: {
        decorations: (state) => deBlocos(chaveTableFlow.getState(state).decos),
      },
      view: () => {
        let quadro = 0;
        // The one row every edit since the last measure changed (a key
        // typed in a long table), null when anything else changed.
        let soLinha;
        return {
          update: (view, anterior) => {
            const linha = view.state.doc === anterior.doc ? null : linhaDaMudanca(anterior.doc, view.state.doc);
            soLinha = soLinha === undefined || soLinha === linha ? linha : null;
            if (quadro) return;
            quadro = requestAnimationFrame(() => {
              quadro = 0;
              const uma = soLinha;
              soLinha = undefined;
              if (!view.isDestroyed) measureTallRows(view, uma ?? null);
            });
          },
          destroy: () => cancelAnimationFrame(quadro),
        };
      },
    })];
  },
});

/**
 * Inserts a table of `rows` x `cols` empty cells at the selection, each
 * column as wide as an equal share of the page's text column.
 */
export function insertTable(editor, page, rows, cols) {
  const largura = Math.max(LARGURA_MINIMA_COLUNA, Math.floor(contentWidthPx(page) / cols));
  const celula = () => ({ type: 'tableCell', attrs: { colspan: 1, rowspan: 1, colwidth: [largura] }, content: [{ type: 'paragraph' }] });
  const linha = () => ({ type: 'tableRow', content: Array.from({ length: cols }, celula) });
  return editor.chain().focus().insertContent({ type: 'table', content: Array.from({ length: rows }, linha) }).run();
}
