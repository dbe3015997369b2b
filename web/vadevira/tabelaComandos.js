// The command table behind every data-cmd of the ribbon and title bar, the
// format painter, zoom to the selection and the small dialogs the ribbon
// opens itself. A command whose operation is not built yet is left out of
// the table, so its control stays hidden and its key does nothing.
import { choose, dialog } from '../shared/caixas.js';
import { esc } from '../shared/marcacao.js';
import { a1 } from './formula.js';
import { defineName, namedList, parseRef } from './dialogos.js';
import { LAST_COL, LAST_ROW } from './valores.js';

/** Commands after which the focus stays where the dialog they open puts it. */
export const ABREM_DIALOGO = new Set([
  'insertFn', 'dlgFmtFont', 'dlgFmtAli', 'dlgFmtNum', 'zoomDlg', 'headerFooter', 'printTitles', 'defineName',
  'nameManager', 'validation', 'hyperlink', 'sortDlg', 'removeDup',
]);

/**
 * The style keys the format painter carries over: the font (with its
 * superscript or subscript), the fill (with its pattern and pattern colour),
 * the alignment (with the text rotation), the number format and the borders.
 */
export const CHAVES_PINCEL = Object.freeze([
  'fn', 'fs', 'b', 'i', 'u', 'st', 'vs', 'fc', 'bg', 'pt', 'pc', 'ha', 'va', 'wrap', 'ind', 'rot', 'nf', 'bt', 'bb', 'bl', 'br',
]);

/** The painter's patch: every carried key of the copied style, absent keys as removals. */
export function patchDoPincel(estilo) {
  return Object.fromEntries(CHAVES_PINCEL.map((k) => [k, estilo[k] ?? null]));
}

/** Alignment button: sets `ha` to the value, or removes it where the cell already has it. */
export const patchAlinhar = (valor) => (st) => ({ ha: st.ha === valor ? null : valor });

/** "Diminuir Recuo": one step less, removed at 0; a left alignment of indent 1 or less goes too. */
export function patchRecuoMenos(st) {
  const ind = st.ind ?? 0;
  const patch = { ind: ind - 1 > 0 ? ind - 1 : null };
  if (ind <= 1 && st.ha === 'left') patch.ha = null;
  return patch;
}

/** "Aumentar Recuo": one step more; stays right when right, else becomes left. */
export const patchRecuoMais = (st) => ({ ind: (st.ind ?? 0) + 1, ha: st.ha === 'right' ? 'right' : 'left' });

/**
 * The zoom that shows a range: at most 40 columns and 100 rows of it, with
 * 60 pixels to spare on each axis, clamped to 0.1 to 4. `offCol(i)` and
 * `offRow(i)` give the offsets of lines at zoom 1.
 */
export function zoomParaIntervalo(g, { offCol, offRow, largura, altura }) {
  const w = Math.max(1, offCol(Math.min(g.c2 + 1, g.c1 + 40)) - offCol(g.c1));
  const h = Math.max(1, offRow(Math.min(g.r2 + 1, g.r1 + 100)) - offRow(g.r1));
  const z = Math.min((largura - 60) / w, (altura - 60) / h);
  return Math.min(4, Math.max(0.1, z));
}

/**
 * Print titles typed as "$1:$3", "2", "$4:$2"…: [first, last] 0-based rows
 * in order, or null (anything else, the empty text included, removes them).
 */
export function lerLinhasTitulo(texto) {
  const m = /^\$?(\d+)(?::\$?(\d+))?$/.exec(String(texto ?? '').trim());
  if (!m) return null;
  const a = Number(m[1]);
  const b = m[2] === undefined ? a : Number(m[2]);
  if (a < 1 || b < 1) return null;
  return [Math.min(a, b) - 1, Math.max(a, b) - 1];
}

/** The field's text for stored title rows. */
export const textoLinhasTitulo = (t) => (Array.isArray(t) ? `$${t[0] + 1}:$${t[1] + 1}` : '');

/**
 * The table for the page's application object `app` (workbook `wb`, grid,
 * `toast`, `moldura`, `files`, `lembrar` with the remembered colours and
 * border kind) and its editing commands `A`.
 */
export function criarTabelaComandos(app, A) {
  const tem = (...nomes) => nomes.every((n) => typeof A[n] === 'function');
  const grid = () => app.grid;
  const folha = () => app.grid.sheet;
  const foco = () => app.grid.focus();
  const lembrar = app.lembrar;

  /** Settings that only matter on paper: dirty and saved in the draft, no undo step. */
  function mudouImpressao() {
    app.wb.markDirty();
    app.files.aoAlterar();
  }

  // The format painter: armed with a copy of the active cell's style until the next press ends.
  function painter(el) {
    if (lembrar.pincel) {
      desarmarPincel();
      return;
    }
    lembrar.pincel = { ...A.activeStyle() };
    el?.classList.add('active');
    app.toast('Selecione as células onde aplicar a formatação');
    const aoSoltar = () => {
      document.removeEventListener('mouseup', aoSoltar, true);
      setTimeout(() => {
        const copia = lembrar.pincel;
        desarmarPincel();
        if (copia) A.applyStyle(patchDoPincel(copia), 'Pincel de Formatação');
      }, 0);
    };
    // The press that armed it is over; the next one paints.
    setTimeout(() => document.addEventListener('mouseup', aoSoltar, true), 0);
    lembrar.soltarPincel = () => document.removeEventListener('mouseup', aoSoltar, true);
  }
  function desarmarPincel() {
    lembrar.soltarPincel?.();
    lembrar.pincel = null;
    lembrar.soltarPincel = null;
    for (const b of document.querySelectorAll('[data-cmd="painter"]')) b.classList.remove('active');
  }

  function zoomSel() {
    const g = grid();
    const faixa = g.sel.ranges[0];
    const s = folha();
    const z = zoomParaIntervalo(faixa, {
      offCol: (i) => s.colW.offset(i), offRow: (i) => s.rowH.offset(i), largura: g.w, altura: g.h,
    });
    g.setZoom(z);
    g.scrollTo(s.colW.offset(faixa.c1) - s.colW.offset(s.freeze.cols), s.rowH.offset(faixa.r1) - s.rowH.offset(s.freeze.rows));
    g.invalidate();
  }

  function alternarBarraFormulas() {
    const barra = document.querySelector('#fbar, .formula-bar');
    if (!barra) return;
    barra.hidden = !barra.hidden;
    requestAnimationFrame(() => grid().resize());
  }

  async function headerFooter() {
    const p = folha().print;
    const r = await dialog({
      title: 'Cabeçalho e Rodapé',
      fields: [
        { id: 'header', label: 'Cabeçalho (impresso no alto de cada página):', value: p.header ?? '' },
        { id: 'footer', label: 'Rodapé (impresso no pé de cada página):', value: p.footer ?? '' },
      ],
    });
    if (r) {
      p.header = r.header;
      p.footer = r.footer;
      mudouImpressao();
    }
    foco();
  }

  async function printTitles() {
    const p = folha().print;
    const r = await dialog({
      title: 'Imprimir Títulos',
      fields: [{ id: 'rows', label: 'Linhas a repetir na parte superior:', value: textoLinhasTitulo(p.titleRows), placeholder: 'Ex.: $1:$1' }],
    });
    if (r) {
      const linhas = lerLinhasTitulo(r.rows);
      if (linhas) p.titleRows = linhas;
      else delete p.titleRows;
      mudouImpressao();
    }
    foco();
  }

  /** "Novo Nome": a name for a reference, the current range's by default. */
  async function novoNome() {
    const g = grid();
    const f = g.sel.ranges[0];
    const um = f.r1 === f.r2 && f.c1 === f.c2;
    const ref = `${folha().name}!${a1(f.r1, f.c1)}${um ? '' : `:${a1(f.r2, f.c2)}`}`;
    const r = await dialog({
      title: 'Novo Nome',
      fields: [{ id: 'nome', label: 'Nome:', value: '' }, { id: 'ref', label: 'Refere-se a:', value: ref }],
    });
    if (!r) return foco();
    const alvo = parseRef(app.wb, r.ref, folha());
    if (!alvo) return app.alertBox('A referência não é válida.');
    const erro = defineName(app.wb, r.nome.trim(), alvo.rect, alvo.sheet);
    if (erro) return app.alertBox(erro);
    app.files.aoAlterar();
    return foco();
  }

  /** "Gerenciador de Nomes": the defined names; "Excluir Nome" removes the chosen one. */
  async function gerenciarNomes() {
    const nomes = namedList(app.wb);
    let escolhido = null;
    const lista = nomes.length
      ? nomes.map((n, i) => `<div class="vd-nome" data-i="${i}"><b>${esc(n.name)}</b><span>${esc(n.ref)}</span></div>`).join('')
      : '<div class="vd-nenhum">Nenhum nome definido.</div>';
    const pedido = choose('Gerenciador de Nomes', `<div class="vd-nomes">${lista}</div>`, [
      { id: 'excluir', label: 'Excluir Nome', primary: true }, { id: 'fechar', label: 'Fechar' },
    ]);
    const caixa = document.querySelector('.overlay .vd-nomes');
    caixa?.addEventListener('click', (e) => {
      const linha = e.target.closest('.vd-nome');
      if (!linha) return;
      for (const l of caixa.querySelectorAll('.vd-nome')) l.classList.toggle('sel', l === linha);
      escolhido = nomes[Number(linha.dataset.i)];
    });
    const r = await pedido;
    if (r === 'excluir' && escolhido) {
      try { app.wb.hf.removeNamedExpression(escolhido.name); } catch { /* already gone */ }
      app.wb.markDirty();
      app.files.aoAlterar();
      grid().invalidate();
    } else if (r === 'excluir') {
      return gerenciarNomes();
    }
    return foco();
  }

  const estilo = (patch, rotulo) => () => A.applyStyle(patch, rotulo);
  const tabela = {
    save: () => app.files.saveBook(false),
    paste: tem('pasteViaButton') && (() => A.pasteViaButton('all')),
    cut: tem('copyViaButton') && (() => A.copyViaButton(true)),
    copy: tem('copyViaButton') && (() => A.copyViaButton(false)),
    fillDown: tem('fillDirection') && (() => A.fillDirection('down')),
    autoSum: tem('autoSum') && (() => A.autoSum('SOMA')),
    sortAZ: tem('quickSort') && (() => A.quickSort(false)),
    sortZA: tem('quickSort') && (() => A.quickSort(true)),
    filter: tem('toggleFilter') && (() => A.toggleFilter()),
    filterClear: tem('clearFilterCriteria') && (() => A.clearFilterCriteria()),
    filterReapply: tem('reapplyFilter') && (() => A.reapplyFilter()),
    undo: () => { app.wb.undo(); foco(); },
    redo: () => { app.wb.redo(); foco(); },
    painter: tem('activeStyle', 'applyStyle') && painter,
    grow: tem('changeFontSize') && (() => A.changeFontSize(1)),
    shrink: tem('changeFontSize') && (() => A.changeFontSize(-1)),
    bold: tem('toggleStyle') ? () => A.toggleStyle('b') : A.bold,
    italic: tem('toggleStyle') ? () => A.toggleStyle('i') : A.italic,
    underline: tem('toggleStyle') ? () => A.toggleStyle('u') : A.underline,
    borders: tem('applyBorder') && (() => A.applyBorder(lembrar.borda)),
    fillColor: tem('applyStyle') && (() => A.applyStyle({ bg: lembrar.preenchimento })),
    fontColor: tem('applyStyle') && (() => A.applyStyle({ fc: lembrar.fonte })),
    alignTop: tem('applyStyle') && estilo({ va: 'top' }),
    alignMiddle: tem('applyStyle') && estilo({ va: 'middle' }),
    alignBottom: tem('applyStyle') && estilo({ va: null }),
    alignLeft: tem('applyStyle') && estilo(patchAlinhar('left')),
    alignCenter: tem('applyStyle') && estilo(patchAlinhar('center')),
    alignRight: tem('applyStyle') && estilo(patchAlinhar('right')),
    wrap: tem('applyStyle', 'activeStyle') && (() => A.applyStyle({ wrap: A.activeStyle().wrap ? null : true })),
    outdent: tem('applyStyle') && estilo(patchRecuoMenos),
    indent: tem('applyStyle') && estilo(patchRecuoMais),
    mergeCenter: tem('mergeCells') && (() => A.mergeCells('center')),
    currency: tem('toggleCurrency') && (() => A.toggleCurrency()),
    percent: tem('togglePercent') && (() => A.togglePercent()),
    thousands: tem('thousandsFmt') && (() => A.thousandsFmt()),
    decInc: tem('moreDecimals') && (() => A.moreDecimals(1)),
    decDec: tem('moreDecimals') && (() => A.moreDecimals(-1)),
    headerFooter,
    defineName: novoNome,
    nameManager: gerenciarNomes,
    importCsv: () => app.files.openDialog(),
    printTitles,
    fitWidth: () => { folha().print.fitWidth = !folha().print.fitWidth; mudouImpressao(); },
    gridView: () => { folha().showGrid = !folha().showGrid; grid().invalidate(); },
    toggleGrid: () => { folha().showGrid = !folha().showGrid; grid().invalidate(); },
    gridPrint: () => { folha().print.gridlines = !folha().print.gridlines; mudouImpressao(); },
    toggleHeadings: () => { grid().showHeaders = !grid().showHeaders; grid().resize(); grid().invalidate(); },
    toggleFormulaBar: alternarBarraFormulas,
    showFormulas: () => {
      app.showFormulas = !app.showFormulas;
      grid().showFormulas = app.showFormulas;
      grid().dispCache.clear();
      grid().invalidate();
    },
    spell: () => {
      const proxy = grid().proxy;
      proxy.spellcheck = !proxy.spellcheck;
      app.toast(proxy.spellcheck ? 'Verificação ortográfica ativada na edição de células' : 'Verificação ortográfica desativada');
    },
    viewNormal: () => {},
    print: () => app.moldura.abrirBackstage('print'),
    viewPage: () => app.moldura.abrirBackstage('print'),
    printPage: () => app.moldura.abrirBackstage('print'),
    zoom100: () => grid().setZoom(1),
    zoomSel,
    // Whole sheet, active cell kept, no scrolling (the corner's menu and Ctrl+T).
    selectAll: () => grid().select([{ r1: 0, c1: 0, r2: LAST_ROW, c2: LAST_COL }], { ...grid().sel.active }, undefined, { scroll: false }),
    // The dialogs (and the keys that reach them only).
    insertFn: () => app.dialogos.insertFunctionDialog(),
    formatCellsDialog: tem('activeStyle', 'applyStyle') && (() => app.dialogos.formatCellsDialog('num')),
    dlgFmtFont: tem('activeStyle', 'applyStyle') && (() => app.dialogos.formatCellsDialog('fnt')),
    dlgFmtAli: tem('activeStyle', 'applyStyle') && (() => app.dialogos.formatCellsDialog('ali')),
    dlgFmtNum: tem('activeStyle', 'applyStyle') && (() => app.dialogos.formatCellsDialog('num')),
    sortDlg: () => app.dialogos.sortDialog(),
    removeDup: tem('removeDuplicates', 'dupRegion', 'guessHeader') && (() => app.dialogos.removeDupDialog()),
    validation: () => app.dialogos.validationDialog(),
    hyperlink: () => app.dialogos.hyperlinkDialog(),
    zoomDlg: () => app.dialogos.zoomDialog(),
    find: () => app.dialogos.openFindReplace(false),
    replace: () => app.dialogos.openFindReplace(true),
    gotoDialog: () => app.dialogos.gotoDialog(),
    insertCellsDialog: () => app.dialogos.insertCellsDialog(),
    deleteCellsDialog: () => app.dialogos.deleteCellsDialog(),
  };
  return Object.fromEntries(Object.entries(tabela).filter(([, f]) => typeof f === 'function'));
}
