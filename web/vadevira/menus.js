// The menu table behind every data-menu of the ribbon, the context menus of
// cells and headers, and the galleries (cell styles, number formats, fonts,
// sizes, colours, borders). Menus are built at each opening from the
// current state. An entry whose operation is not built yet is left out; a
// menu left with nothing is left out of the table, so its button stays
// hidden.
import { esc, h } from '../shared/marcacao.js';
import { closePopup, montarMenu, openMenu, openPalette, openPopup } from '../shared/popups.js';
import { isFontInstalled } from '../shared/uiComum.js';
import { ACCOUNTING_FORMAT, CURRENCY_FORMAT, NUMBER_FORMATS, formatCategory, formatSample } from './formatos.js';
import { FONTES, TAMANHOS } from './faixaPaineis.js';
import { gotoRef, namedList, textoComFuncao, SIMBOLOS } from './dialogos.js';
import { TABLE_COLORS } from './filtro.js';
import { TIPOS_REGRA } from './regrasCondicionais.js';
import { MARGINS, PAPER } from './impressao.js';

/** A margin set's description: "Superior: 1,91 cm  Inferior: 1,91 cm  ·  Esquerda: 1,78 cm  Direita: 1,78 cm". */
export function descricaoMargens(m) {
  const cm = (x) => `${String(x).replace('.', ',')} cm`;
  return `Superior: ${cm(m.t)}  Inferior: ${cm(m.b)}  ·  Esquerda: ${cm(m.l)}  Direita: ${cm(m.r)}`;
}

/** Categories of each function menu, in order. */
export const MENUS_FUNCOES = Object.freeze({
  fnFin: ['Financeira'], fnLogic: ['Lógica'], fnText: ['Texto'], fnDate: ['Data e Hora'], fnLookup: ['Pesquisa e Referência'],
  fnMath: ['Matemática e Trigonometria'], fnMore: ['Estatística', 'Informações', 'Engenharia'],
});

export { SIMBOLOS, textoComFuncao };

/** The catalogue's functions of one category, sorted by their Portuguese names. */
export function funcoesDaCategoria(catalogo, categoria) {
  return catalogo.filter((f) => f.cat === categoria).sort((a, b) => a.pt.localeCompare(b.pt, 'pt-BR'));
}

/** The cell styles of the gallery, in order, with their patches and previews. */
export const CELL_STYLES = Object.freeze([
  // Normal takes away the font, the fill, the number format and the borders; the alignment stays.
  { id: 'normal', name: 'Normal', patch: Object.fromEntries(['bg', 'pt', 'pc', 'fc', 'b', 'i', 'u', 'st', 'vs', 'fn', 'fs', 'nf', 'bt', 'bb', 'bl', 'br'].map((k) => [k, null])) },
  { id: 'bom', name: 'Bom', patch: { bg: '#c6efce', fc: '#006100' } },
  { id: 'neutro', name: 'Neutro', patch: { bg: '#ffeb9c', fc: '#9c5700' } },
  { id: 'ruim', name: 'Ruim', patch: { bg: '#ffc7ce', fc: '#9c0006' } },
  { id: 'entrada', name: 'Entrada', patch: { bg: '#ffcc99', fc: '#3f3f76' } },
  { id: 'saida', name: 'Saída', patch: { bg: '#f2f2f2', fc: '#3f3f3f', b: true } },
  { id: 'calculo', name: 'Cálculo', patch: { bg: '#f2f2f2', fc: '#fa7d00', b: true } },
  { id: 'nota', name: 'Nota', patch: { bg: '#ffffcc' } },
  { id: 'aviso', name: 'Texto de Aviso', patch: { fc: '#ff0000' } },
  { id: 'titulo', name: 'Título', patch: { b: true, fs: 18, fc: '#44546a' } },
  { id: 'titulo1', name: 'Título 1', patch: { b: true, fs: 15, fc: '#44546a', bb: { s: 'thick', c: '#4472c4' } } },
  { id: 'titulo2', name: 'Título 2', patch: { b: true, fs: 13, fc: '#44546a', bb: { s: 'thick', c: '#a5b8e0' } } },
  { id: 'total', name: 'Total', patch: { b: true, bt: { s: 'thin', c: '#4472c4' }, bb: { s: 'double', c: '#4472c4' } } },
  { id: 'moeda', name: 'Moeda', patch: { nf: CURRENCY_FORMAT } },
  { id: 'porcent', name: 'Porcentagem', patch: { nf: '0%' } },
]);

/** The preview look of a cell style (CSS declarations). */
export function previaEstilo(id) {
  const p = CELL_STYLES.find((s) => s.id === id)?.patch ?? {};
  const css = [`background:${p.bg ?? '#fff'}`, `color:${p.fc ?? '#000'}`];
  if (p.b) css.push('font-weight:bold');
  if (id === 'titulo') css.push('font-size:15px');
  if (p.bb) css.push(`border-bottom:${p.bb.s === 'double' ? `3px double ${p.bb.c}` : `2px solid ${p.bb.c}`}`);
  if (p.bt) css.push(`border-top:1px solid ${p.bt.c}`);
  return css.join(';');
}

/** The gallery's buttons, one per cell style. */
export function itensGaleria() {
  return CELL_STYLES.map((s) => `<button type="button" class="sitem" data-cstyle="${s.id}" title="${esc(s.name)}" style="${previaEstilo(s.id)}">${esc(s.name)}</button>`).join('');
}

/** Border kinds of the borders menu, in blocks; the first two blocks become the button's kind. */
export const BORDAS = Object.freeze([
  [['Borda Inferior', 'bottom'], ['Borda Superior', 'top'], ['Borda Esquerda', 'left'], ['Borda Direita', 'right']],
  [['Sem Borda', 'none'], ['Todas as Bordas', 'all'], ['Bordas Externas', 'outer'], ['Bordas de Caixa Espessas', 'thickOuter']],
  [['Borda Inferior Dupla', 'bottomDouble'], ['Borda Inferior Espessa', 'bottomThick'], ['Borda Superior e Inferior', 'topBottom'],
    ['Borda Superior e Inferior Espessa', 'topBottomThick'], ['Borda Superior e Inferior Dupla', 'topBottomDouble']],
]);

/** The installed fonts of the font list, plus Calibri, in the locale's order. */
export function fontesInstaladas(instalada = isFontInstalled) {
  const nomes = new Set(FONTES.filter((f) => instalada(f)));
  nomes.add('Calibri');
  return [...nomes].sort((a, b) => a.localeCompare(b, 'pt-BR'));
}

const SEP = { sep: true };
/** Drops unavailable entries (null) and separators left at an end or doubled. */
export function limparItens(itens) {
  const saida = [];
  for (const it of itens) {
    if (!it) continue;
    if (it.sep && (!saida.length || saida.at(-1).sep)) continue;
    saida.push(it);
  }
  while (saida.at(-1)?.sep) saida.pop();
  return saida;
}

/**
 * The menus of the page's application object `app` (workbook, grid,
 * `lembrar`, `toast`, `files`, `activateSheet`, the sheet operations it
 * has) over the editing commands `A`. Returns `menus` (name → opener of the
 * anchor) and `contextMenu(kind, event)`.
 */
export function criarMenus(app, A, { instalada = isFontInstalled } = {}) {
  const tem = (...nomes) => nomes.every((n) => typeof A[n] === 'function');
  const se = (cond, item) => (cond ? item : null);
  const grid = () => app.grid;
  const folha = () => app.grid.sheet;
  const foco = () => app.grid.focus();
  const lembrar = app.lembrar;
  const abrir = (ancora, itens, minWidth) => openMenu(ancora, limparItens(itens), minWidth ? { minWidth } : {});
  const estiloAtivo = () => (tem('activeStyle') ? A.activeStyle() : app.wb.styleAt(folha(), grid().sel.active.r, grid().sel.active.c));
  const atalho = (letra) => (app.mac ? `⌘${letra}` : `Ctrl+${letra}`);
  const depois = (fn) => () => { fn(); app.refreshRibbon(); foco(); };
  const mudouImpressao = () => { app.wb.markDirty(); app.files.aoAlterar(); };
  let fontes = null;

  /** A scrolling list popup at the anchor: items {label, run, checked, style, title} or headings {header}. */
  function listaPopup(ancora, itens, { maxH, minW }) {
    const el = h('<div class="menu vd-lista" role="menu"></div>');
    el.style.maxHeight = `${maxH}px`;
    if (minW) el.style.minWidth = `${minW}px`;
    for (const it of itens) {
      if (it.header != null) {
        el.append(h(`<div class="mh">${esc(it.header)}</div>`));
        continue;
      }
      if (it.sep) {
        el.append(h('<div class="msep"></div>'));
        continue;
      }
      const linha = h(`<div class="mi${it.checked ? ' on' : ''}"${it.title ? ` title="${esc(it.title)}"` : ''}><span class="ck">${it.checked ? '✓' : ''}</span><span class="tx">${esc(it.label)}</span></div>`);
      if (it.style) linha.querySelector('.tx').style.cssText = it.style;
      linha.addEventListener('mousedown', (e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        closePopup();
        it.run();
      });
      el.append(linha);
    }
    openPopup(ancora, el);
  }

  const D = () => app.dialogos;
  const insertFunctionText = (nome) => D().insertFunctionText(nome);

  const menuFuncoes = (categorias) => (ancora) => listaPopup(ancora, categorias.flatMap((cat) => [
    ...(categorias.length > 1 ? [{ header: cat }] : []),
    ...funcoesDaCategoria(app.wb.catalogue, cat).map((f) => ({ label: f.pt, title: f.desc, run: () => insertFunctionText(f.pt) })),
  ]).concat([SEP, { label: 'Inserir Função…', run: () => D().insertFunctionDialog(categorias[0]) }]), { maxH: 340, minW: 200 });

  const openSymbols = (ancora) => D().openSymbols(ancora);
  const temFormatar = tem('activeStyle', 'applyStyle');
  const formatarCelulas = (pagina) => () => D().formatCellsDialog(pagina);
  const maisFormatos = (label, pagina) => (temFormatar ? [SEP, { label, run: formatarCelulas(pagina) }] : []);

  const menus = {
    ...Object.fromEntries(Object.entries(MENUS_FUNCOES).map(([nome, cats]) => [nome, menuFuncoes(cats)])),
    symbolMenu: (ancora) => openSymbols(ancora),
    fontList: tem('applyStyle') && ((ancora) => {
      fontes ??= fontesInstaladas(instalada);
      const atual = estiloAtivo().fn ?? 'Calibri';
      listaPopup(ancora.closest('.combo') ?? ancora, fontes.map((f) => ({
        label: f, checked: f === atual, style: `font-family:"${f}";font-size:14px`,
        run: depois(() => A.applyStyle({ fn: f === 'Calibri' ? null : f })),
      })), { maxH: 340, minW: 210 });
    }),
    sizeList: tem('applyStyle') && ((ancora) => {
      const atual = estiloAtivo().fs ?? 11;
      listaPopup(ancora.closest('.combo') ?? ancora, TAMANHOS.map((n) => ({
        label: String(n), checked: n === atual, run: depois(() => A.applyStyle({ fs: n === 11 ? null : n })),
      })), { maxH: 300 });
    }),
    borders: tem('applyBorder') && ((ancora) => abrir(ancora, [
      { header: 'Bordas' },
      ...BORDAS.flatMap((bloco, i) => [...(i ? [SEP] : []), ...bloco.map(([label, tipo]) => ({
        label,
        run: depois(() => {
          if (i < 2) lembrar.borda = tipo;
          A.applyBorder(tipo);
        }),
      }))]),
      ...maisFormatos('Mais Bordas…', 'bor'),
    ], 220)),
    fillColor: tem('applyStyle') && ((ancora) => paleta(ancora, 'fillColor', 'preenchimento', 'bg', {
      noneLabel: 'Sem Preenchimento',
      ...(temFormatar ? { extra: [{ label: 'Mais Cores…', run: () => D().formatCellsDialog('fil') }] } : {}),
    })),
    fontColor: tem('applyStyle') && ((ancora) => paleta(ancora, 'fontColor', 'fonte', 'fc', { autoLabel: 'Automático' })),
    mergeMenu: tem('mergeCells') && ((ancora) => abrir(ancora, [
      ['Mesclar e Centralizar', 'center'], ['Mesclar Através', 'across'], ['Mesclar Células', 'merge'], ['Desfazer Mesclagem de Células', 'unmerge'],
    ].map(([label, modo]) => ({ label, run: depois(() => A.mergeCells(modo)) })), 220)),
    numFmtMenu: tem('setNumberFormat') && ((ancora) => {
      const atual = formatCategory(estiloAtivo().nf ?? 'General');
      abrir(ancora, NUMBER_FORMATS.map((f) => ({
        label: f.label, desc: formatSample(f.code), checked: f.id === atual, run: depois(() => A.setNumberFormat(f.code)),
      })).concat(maisFormatos('Mais Formatos de Número…', 'num')), 250);
    }),
    currency: tem('setNumberFormat') && ((ancora) => abrir(ancora, [
      ['R$ Português (Brasil)', CURRENCY_FORMAT], ['$ Inglês (Estados Unidos)', '"$"#,##0.00'], ['€ Euro', '#,##0.00\\ "€"'], ['Contábil R$', ACCOUNTING_FORMAT],
    ].map(([label, codigo]) => ({ label, run: depois(() => A.setNumberFormat(codigo)) }))
      .concat(maisFormatos('Mais Formatos Contábeis…', 'num')), 220)),
    condMenu: (ancora) => abrir(ancora, [
      { header: 'Realçar Regras das Células' },
      ...TIPOS_REGRA.map(([tipo, titulo]) => ({ label: `${titulo}…`, run: () => D().condFormatDialog(tipo) })),
      SEP,
      { label: 'Limpar Regras das Células Selecionadas', run: depois(() => D().clearCondRules('sel')) },
      { label: 'Limpar Regras da Planilha Inteira', run: depois(() => D().clearCondRules('sheet')) },
    ], 280),
    cellStylesMenu: tem('applyStyle') && ((ancora) => {
      const painel = h('<div class="vd-estilos"></div>');
      for (const s of CELL_STYLES) {
        const b = h(`<button type="button" class="vd-estilo" title="${esc(s.name)}"><span style="${previaEstilo(s.id)}">Ab</span><small>${esc(s.name)}</small></button>`);
        b.addEventListener('mousedown', (e) => {
          e.preventDefault();
          closePopup();
          aplicarEstiloCelula(s.id);
        });
        painel.append(b);
      }
      // The ribbon shows the gallery or the button, by width: a search may press the one not shown.
      const visivel = ancora.getClientRects().length ? ancora : document.getElementById('styleGal');
      openPopup(visivel ?? ancora, painel);
    }),
    insertMenu: (ancora) => abrir(ancora, [
      { label: 'Inserir Células…', run: () => D().insertCellsDialog() },
      { label: 'Inserir Linhas na Planilha', run: depois(() => A.insertRows()) },
      { label: 'Inserir Colunas na Planilha', run: depois(() => A.insertCols()) },
      se(app.abas?.addSheetAt, { label: 'Inserir Planilha', run: () => app.abas.addSheetAt(app.wb.sheets.indexOf(folha())) }),
    ], 210),
    deleteMenu: (ancora) => abrir(ancora, [
      { label: 'Excluir Células…', run: () => D().deleteCellsDialog() },
      { label: 'Excluir Linhas da Planilha', run: depois(() => A.deleteRows()) },
      { label: 'Excluir Colunas da Planilha', run: depois(() => A.deleteCols()) },
      se(app.abas?.deleteSheet, { label: 'Excluir Planilha', run: () => app.abas.deleteSheet(folha()) }),
    ], 210),
    formatMenu: (ancora) => {
      const linhas = (eixo) => {
        const g = grid().sel.ranges[0];
        const [a, b] = eixo === 'row' ? [g.r1, g.r2] : [g.c1, g.c2];
        return Array.from({ length: Math.min(b - a + 1, 5000) }, (_, i) => a + i);
      };
      abrir(ancora, [
        se(tem('autofit'), { header: 'Tamanho da Célula' }),
        { label: 'Altura da Linha…', run: () => D().rowHeightDialog() },
        se(tem('autofit'), { label: 'AutoAjuste da Altura da Linha', run: depois(() => A.autofit('row', linhas('row'))) }),
        { label: 'Largura da Coluna…', run: () => D().colWidthDialog() },
        se(tem('autofit'), { label: 'AutoAjuste da Largura da Coluna', run: depois(() => A.autofit('col', linhas('col'))) }),
        { header: 'Visibilidade' },
        { label: 'Ocultar Linhas', run: depois(() => A.hideSelected('row', true)) },
        { label: 'Ocultar Colunas', run: depois(() => A.hideSelected('col', true)) },
        { label: 'Reexibir Linhas', run: depois(() => A.hideSelected('row', false)) },
        { label: 'Reexibir Colunas', run: depois(() => A.hideSelected('col', false)) },
        se(app.abas, { header: 'Organizar Planilhas' }),
        se(app.abas?.renameSheetTab, { label: 'Renomear Planilha', run: () => app.abas.renameSheetTab(folha()) }),
        se(app.abas?.moveCopySheet, { label: 'Mover ou Copiar Planilha…', run: () => app.abas.moveCopySheet(folha()) }),
        ...maisFormatos('Formatar Células…', 'num'),
      ], 240);
    },
    paste: tem('pasteViaButton') && ((ancora) => abrir(ancora, [
      { label: 'Colar', sub: atalho('V'), run: () => A.pasteViaButton('all') },
      ...[['Fórmulas', 'formulas'], ['Valores', 'values'], ['Formatação', 'formats'], ['Transpor', 'transpose']]
        .map(([label, modo]) => ({ label, run: () => A.pasteViaButton(modo) })),
      SEP,
      { label: 'Colar Especial…', run: () => D().pasteSpecialDialog() },
    ], 190)),
    autosumMenu: tem('autoSum') && ((ancora) => abrir(ancora, [
      ['Soma', 'SOMA'], ['Média', 'MÉDIA'], ['Contar Números', 'CONT.NÚM'], ['Máx', 'MÁXIMO'], ['Mín', 'MÍNIMO'],
    ].map(([label, nome]) => ({ label, run: () => { A.autoSum(nome); app.refreshRibbon(); } }))
      .concat([SEP, { label: 'Mais Funções…', run: () => D().insertFunctionDialog() }]), 170)),
    fillMenu: tem('fillDirection') && ((ancora) => abrir(ancora, [
      ['Para Baixo', 'down', atalho('D')], ['Para a Direita', 'right'], ['Para Cima', 'up'], ['Para a Esquerda', 'left'],
    ].map(([label, dir, sub]) => ({ label, sub, run: depois(() => A.fillDirection(dir)) })), 190)),
    sortMenu: tem('quickSort') && ((ancora) => abrir(ancora, [
      { label: 'Classificar de A a Z', icon: 'sortAZ', run: depois(() => A.quickSort(false)) },
      { label: 'Classificar de Z a A', icon: 'sortZA', run: depois(() => A.quickSort(true)) },
      se(tem('sortDialog'), { label: 'Classificação Personalizada…', run: () => A.sortDialog() }),
      se(!tem('sortDialog'), { label: 'Classificação Personalizada…', run: () => D().sortDialog() }),
      ...(tem('toggleFilter') ? [
        SEP,
        { label: 'Filtro', icon: 'filterS', checked: Boolean(folha().filter), run: depois(() => A.toggleFilter()) },
        { label: 'Limpar', run: depois(() => A.clearFilterCriteria()) },
        { label: 'Reaplicar', run: depois(() => A.reapplyFilter()) },
      ] : []),
    ], 220)),
    asTable: tem('formatAsTable') && ((ancora) => {
      const menu = montarMenu([
        { header: 'Formatar como Tabela' },
        ...TABLE_COLORS.map((t) => ({ label: t.name, run: depois(() => A.formatAsTable(t.color)) })),
      ], { minWidth: 180 });
      // Each colour shows as a bar at the item's left.
      menu.querySelectorAll('.mi .ck').forEach((ck, i) => {
        const barra = document.createElement('span');
        barra.className = 'vd-cor-tabela';
        barra.style.background = TABLE_COLORS[i].color;
        ck.append(barra);
      });
      openPopup(ancora, menu);
    }),
    clearMenu: (ancora) => abrir(ancora, tem('clearSelection')
      ? [['Limpar Tudo', 'all'], ['Limpar Formatos', 'formats'], ['Limpar Conteúdo', 'content']].map(([label, modo]) => ({ label, run: depois(() => A.clearSelection(modo)) }))
      : [{ label: 'Limpar Conteúdo', run: depois(() => A.clearContents()) }], 170),
    orientMenu: (ancora) => abrir(ancora, [['Retrato', 'Página em pé', false], ['Paisagem', 'Página deitada', true]].map(([label, desc, deitada]) => ({
      label, desc, icon: 'orientation', checked: Boolean(folha().print.landscape) === deitada,
      run: () => { folha().print.landscape = deitada; mudouImpressao(); foco(); },
    })), 220),
    marginsMenu: (ancora) => abrir(ancora, Object.entries(MARGINS).map(([chave, m]) => ({
      label: m.label, desc: descricaoMargens(m), icon: 'margins', checked: folha().print.margin === chave,
      run: () => { folha().print.margin = chave; mudouImpressao(); foco(); },
    })), 330),
    sizeMenu: (ancora) => abrir(ancora, Object.entries(PAPER).map(([chave, x]) => ({
      label: x.label, desc: x.desc, icon: 'size', checked: folha().print.paper === chave,
      run: () => { folha().print.paper = chave; mudouImpressao(); foco(); },
    })), 240),
    printAreaMenu: tem('currentRegionOrSel') && ((ancora) => abrir(ancora, [
      {
        label: 'Definir Área de Impressão',
        run: () => {
          const g = A.currentRegionOrSel();
          folha().print.area = { r1: g.r1, c1: g.c1, r2: g.r2, c2: g.c2 };
          mudouImpressao();
          app.toast('Área de impressão definida');
          foco();
        },
      },
      { label: 'Limpar Área de Impressão', run: () => { delete folha().print.area; mudouImpressao(); foco(); } },
    ], 220)),
    breaksMenu: (ancora) => abrir(ancora, [
      { label: 'Inserir Quebra de Página', run: () => inserirQuebra() },
      {
        label: 'Remover Quebra de Página',
        run: () => { const p = folha().print; p.breaksR = p.breaksR.filter((r) => r !== grid().sel.active.r); mudouImpressao(); foco(); },
      },
      { label: 'Redefinir Todas as Quebras de Página', run: () => { folha().print.breaksR = []; mudouImpressao(); foco(); } },
    ], 240),
    nameMenu: (ancora) => {
      const nomes = namedList(app.wb);
      if (!nomes.length) {
        openMenu(ancora.closest('.namebox') ?? ancora, [{ label: '(Nenhum nome definido)', disabled: true }], { minWidth: 160 });
        return;
      }
      openMenu(ancora.closest('.namebox') ?? ancora, nomes.map((n) => ({ label: n.name, sub: n.ref, run: () => { gotoRef(app, n.name); foco(); } })), { minWidth: 200 });
    },
    findMenu: (ancora) => abrir(ancora, [
      { label: 'Localizar…', sub: app.mac ? '⌘F' : 'Ctrl+L', run: () => D().openFindReplace(false) },
      { label: 'Substituir…', sub: app.mac ? '⌃H' : 'Ctrl+U', run: () => D().openFindReplace(true) },
      { label: 'Ir para…', sub: 'F5', run: () => D().gotoDialog() },
    ], 190),
    freezeMenu: (ancora) => {
      const f = folha().freeze;
      abrir(ancora, [
        { label: 'Congelar Painéis', run: depois(() => A.setFreeze(grid().sel.active.r, grid().sel.active.c)) },
        { label: 'Congelar Linha Superior', run: depois(() => A.setFreeze(1, folha().freeze.cols)) },
        { label: 'Congelar Primeira Coluna', run: depois(() => A.setFreeze(folha().freeze.rows, 1)) },
        SEP,
        { label: 'Descongelar Painéis', disabled: !f.rows && !f.cols, run: depois(() => A.setFreeze(0, 0)) },
      ], 220);
    },
  };

  /** A colour menu: a colour is remembered for the button, paints its bar and is applied; the empty choice removes it. */
  function paleta(ancora, botao, lembrado, chave, rotulos) {
    openPalette(ancora, {
      ...rotulos,
      onPick: (cor) => {
        const c = cor ? cor.toLowerCase() : null;
        if (c) {
          lembrar[lembrado] = c;
          pintarBarra(botao, c);
        }
        A.applyStyle({ [chave]: c });
        app.refreshRibbon();
        foco();
      },
    });
  }

  function pintarBarra(nome, cor) {
    const barra = document.getElementById(`bar-${nome}`);
    if (barra) barra.style.background = cor;
  }

  function inserirQuebra() {
    const r = grid().sel.active.r;
    const p = folha().print;
    if (r > 0 && !p.breaksR.includes(r)) {
      p.breaksR = [...p.breaksR, r].sort((a, b) => a - b);
      mudouImpressao();
      app.toast(`Quebra de página inserida acima da linha ${r + 1}`);
    }
    foco();
  }

  function aplicarEstiloCelula(id) {
    const s = CELL_STYLES.find((x) => x.id === id);
    if (!s || !tem('applyStyle')) return;
    A.applyStyle(s.patch, 'Estilo de Célula');
    app.refreshRibbon();
    foco();
  }

  // "Escolher da Lista Suspensa…" while a list validation covers the active cell.
  function listaDaCelula() {
    const { r, c } = grid().sel.active;
    if (!A.validationFor?.(folha(), r, c)) return [];
    return [SEP, { label: 'Escolher da Lista Suspensa…', run: () => D().openCellDropdown(r, c, grid().cellClientRect(r, c)) }];
  }

  /** Context menus of the grid: cell, column and row headers, and the corner. */
  function contextMenu(tipo, evento) {
    const limpar = tem('clearSelection') ? () => A.clearSelection('content') : () => A.clearContents();
    const area = tem('pasteViaButton') ? [
      { label: 'Recortar', sub: atalho('X'), run: () => A.copyViaButton(true) },
      { label: 'Copiar', sub: atalho('C'), run: () => A.copyViaButton(false) },
      { label: 'Colar', sub: atalho('V'), run: () => A.pasteViaButton('all') },
      { label: 'Colar Valores', run: () => A.pasteViaButton('values') },
      { label: 'Colar Formatação', run: () => A.pasteViaButton('formats') },
      { label: 'Colar Especial…', run: () => D().pasteSpecialDialog() },
      SEP,
    ] : [];
    const comuns = {
      cell: [
        { label: 'Inserir…', run: () => D().insertCellsDialog() },
        { label: 'Excluir…', run: () => D().deleteCellsDialog() },
      ],
      col: [
        { label: 'Inserir', run: depois(() => A.insertCols()) },
        { label: 'Excluir', run: depois(() => A.deleteCols()) },
      ],
      row: [
        { label: 'Inserir', run: depois(() => A.insertRows()) },
        { label: 'Excluir', run: depois(() => A.deleteRows()) },
      ],
    };
    let itens;
    if (tipo === 'corner') {
      itens = [{ label: 'Selecionar Tudo', run: () => app.comandos.selectAll() }];
    } else {
      const eixo = tipo === 'row' ? 'row' : 'col';
      itens = [
        ...area,
        ...(comuns[tipo] ?? []),
        { label: 'Limpar Conteúdo', run: depois(limpar) },
        ...(tipo === 'cell' ? (tem('quickSort') ? [
          SEP,
          { label: 'Classificar de A a Z', run: depois(() => A.quickSort(false)) },
          { label: 'Classificar de Z a A', run: depois(() => A.quickSort(true)) },
          se(tem('toggleFilter'), { label: folha().filter ? 'Remover Filtro' : 'Filtrar', run: depois(() => A.toggleFilter()) }),
        ] : []).concat(listaDaCelula(), se(temFormatar, SEP), se(temFormatar, { label: 'Formatar Células…', sub: atalho('1'), run: formatarCelulas('num') })) : [
          SEP,
          se(temFormatar, { label: 'Formatar Células…', run: formatarCelulas('num') }),
          eixo === 'row' ? { label: 'Altura da Linha…', run: () => D().rowHeightDialog() } : { label: 'Largura da Coluna…', run: () => D().colWidthDialog() },
          { label: 'Ocultar', run: depois(() => A.hideSelected(eixo, true)) },
          { label: 'Reexibir', run: depois(() => A.hideSelected(eixo, false)) },
        ]),
      ];
    }
    app.openMenuAt(evento.clientX, evento.clientY, limparItens(itens), 210);
  }

  const tabela = Object.fromEntries(Object.entries(menus).filter(([, f]) => typeof f === 'function'));
  return { menus: tabela, contextMenu, aplicarEstiloCelula, pintarBarra };
}
