// The spreadsheet's ribbon: every tab's panel with all its groups and
// controls, and the quick-access toolbar. Markup only. Every control is
// written; the page hides those whose command or menu is not in its tables
// (see `ocultarSemAcao`), so a group keeps its place while a part is missing.
import { esc } from '../shared/marcacao.js';
import { icon } from '../shared/icones.js';
import { atalhoTecla, comAtalho, construtoresRibbon } from '../shared/ribbon.js';

/** Font names of the font list, in this order. */
export const FONTES = Object.freeze([
  'Arial', 'Arial Narrow', 'Bookman Old Style', 'Calibri', 'Cambria', 'Candara', 'Century Gothic', 'Comic Sans MS',
  'Consolas', 'Courier New', 'Garamond', 'Georgia', 'Helvetica', 'Helvetica Neue', 'Impact', 'Lucida Sans',
  'Palatino Linotype', 'Segoe UI', 'Tahoma', 'Times New Roman', 'Trebuchet MS', 'Verdana',
]);
/** Font sizes of the size list. */
export const TAMANHOS = Object.freeze([8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72]);

const CHEVRON = '<span class="chev" aria-hidden="true"></span>';

/** The quick-access buttons: save, print, undo, redo with their key hints. */
export function qatPlanilha(plataforma) {
  const t = (tecla, mac) => atalhoTecla(tecla, mac, plataforma);
  const q = (cmd, ic, dica) => `<button type="button" class="qbtn" data-cmd="${cmd}" title="${esc(dica)}">${icon(ic, 'S')}</button>`;
  return q('save', 'save', comAtalho('Salvar', t('B', '⌘S')))
    + q('print', 'print', comAtalho('Imprimir', t('P', '⌘P')))
    + q('undo', 'undo', comAtalho('Desfazer', t('Z', '⌘Z')))
    + q('redo', 'redo', comAtalho('Refazer', t('R', '⌘⇧Z')));
}

/** The ribbon panels by tab name. */
export function paineisPlanilha(plataforma) {
  const b = construtoresRibbon('excel');
  const t = (tecla, mac) => atalhoTecla(tecla, mac, plataforma);
  const ativo = (chave) => `data-active="${esc(chave)}"`;
  const grande = (cmd, ic, rotulo, opcoes = {}) => b.ribbonLarge(cmd, ic, rotulo, {
    ...opcoes, attrs: opcoes.ativo ? ativo(opcoes.ativo) : '',
  });
  const menuGrande = (menu, ic, rotulo, title) => b.ribbonLarge(menu, ic, rotulo, { menu: true, title });
  const pequeno = (cmd, ic, rotulo, opcoes = {}) => b.ribbonSmall(cmd, ic, rotulo, {
    ...opcoes, attrs: opcoes.ativo ? ativo(opcoes.ativo) : '',
  });
  const menuPequeno = (menu, ic, rotulo) => b.ribbonSmall(menu, ic, rotulo, { menu: true });
  const icone = (cmd, ic, dica, chave) => b.ribbonIcon(cmd, ic, dica, chave ? { active: chave } : {});
  const rotuloOpcional = (texto) => `<span class="lbl opt">${esc(texto)}</span>`;
  const sep = '<span class="sep"></span>';
  const coluna = (largura, conteudo) => `<div class="col" style="min-width:${largura}px">${conteudo}</div>`;
  const combo = (id, menu, largura, dica) => `<div class="combo" data-combo="${menu}" style="width:${largura}px">`
    + `<input type="text" id="${id}" spellcheck="false" autocomplete="off" aria-label="${esc(dica)}" title="${esc(dica)}">`
    + `<button type="button" class="drop" data-menu="${menu}" title="${esc(dica)}">${CHEVRON}</button></div>`;
  const split = (cmd, menu, ic, dica, { chave, rotulo, dicaMenu } = {}) => `<div class="split"><button type="button" class="btn${rotulo ? '' : ' fixed'}" data-cmd="${cmd}"`
    + `${chave ? ` ${ativo(chave)}` : ''} title="${esc(dica)}">${icon(ic, 'S')}${rotulo ? rotuloOpcional(rotulo) : ''}</button>`
    + `<button type="button" class="btn arrow" data-menu="${menu}" title="${esc(dicaMenu ?? dica)}">${CHEVRON}</button></div>`;
  const grupo = (legenda, conteudo, launcher) => b.ribbonGroup(legenda, conteudo, launcher);

  const home = grupo('Área de Transferência',
    b.ribbonBigSplit('paste', 'paste', 'paste', 'Colar', comAtalho('Colar', t('V', '⌘V')))
    + `<div class="col vd-clip">${pequeno('cut', 'cut', 'Recortar', { title: comAtalho('Recortar', t('X', '⌘X')) })}`
    + `${pequeno('copy', 'copy', 'Copiar', { title: comAtalho('Copiar', t('C', '⌘C')) })}`
    + `${pequeno('painter', 'painter', 'Pincel de Formatação')}</div>`, 'dlgFmtFont')
    + grupo('Fonte', '<div class="grid2"><div class="row">'
      + combo('fontName', 'fontList', 132, 'Fonte') + combo('fontSize', 'sizeList', 50, 'Tamanho da Fonte')
      + icone('grow', 'grow', comAtalho('Aumentar Fonte', t('Shift+>', '⌘⇧>')))
      + icone('shrink', 'shrink', comAtalho('Diminuir Fonte', t('Shift+<', '⌘⇧<')))
      + '</div><div class="row">'
      + icone('bold', 'bold', comAtalho('Negrito', t('N', '⌘B')), 'bold')
      + icone('italic', 'italic', comAtalho('Itálico', t('I', '⌘I')), 'italic')
      + icone('underline', 'underline', comAtalho('Sublinhado', t('S', '⌘U')), 'underline')
      + sep
      + split('borders', 'borders', 'bordersAll', 'Bordas')
      + b.ribbonColorSplit('fillColor', 'fillColor', 'Cor do Preenchimento', '#ffff00')
      + b.ribbonColorSplit('fontColor', 'fontColor', 'Cor da Fonte', '#ff0000')
      + '</div></div>', 'dlgFmtFont')
    + grupo('Alinhamento', '<div class="grid2"><div class="row">'
      + icone('alignTop', 'alignTop', 'Alinhar em Cima', 'vTop')
      + icone('alignMiddle', 'alignMiddle', 'Alinhar no Meio', 'vMiddle')
      + icone('alignBottom', 'alignBottom', 'Alinhar Embaixo', 'vBottom')
      + sep
      + `<button type="button" class="btn" data-cmd="wrap" ${ativo('wrap')} title="Quebrar Texto Automaticamente">${icon('wrap', 'S')}${rotuloOpcional('Quebrar Texto Automaticamente')}</button>`
      + '</div><div class="row">'
      + icone('alignLeft', 'alignLeft', 'Alinhar à Esquerda', 'hLeft')
      + icone('alignCenter', 'alignCenter', 'Centralizar', 'hCenter')
      + icone('alignRight', 'alignRight', 'Alinhar à Direita', 'hRight')
      + sep
      + icone('outdent', 'outdent', 'Diminuir Recuo')
      + icone('indent', 'indent', 'Aumentar Recuo')
      + sep
      + split('mergeCenter', 'mergeMenu', 'merge', 'Mesclar e Centralizar', { chave: 'merged', rotulo: 'Mesclar e Centralizar', dicaMenu: 'Opções de mesclagem' })
      + '</div></div>', 'dlgFmtAli')
    + grupo('Número', '<div class="grid2"><div class="row">'
      + `<div class="combo vd-numfmt" id="numFmtBox" data-menu="numFmtMenu" title="Formato de Número" style="width:150px">`
      + `<input type="text" id="numFmt" value="Geral" readonly tabindex="-1" aria-label="Formato de Número"><span class="drop">${CHEVRON}</span></div>`
      + '</div><div class="row">'
      + split('currency', 'currency', 'currency', 'Formato de Número de Contabilização')
      + icone('percent', 'percent', comAtalho('Estilo de Porcentagem', t('Shift+%', '⌘⇧%')))
      + icone('thousands', 'thousands', 'Separador de Milhares')
      + icone('decInc', 'decInc', 'Aumentar Casas Decimais')
      + icone('decDec', 'decDec', 'Diminuir Casas Decimais')
      + '</div></div>', 'dlgFmtNum')
    + grupo('Estilos', menuGrande('condMenu', 'condFmt', 'Formatação<br>Condicional')
      + menuGrande('asTable', 'asTable', 'Formatar como<br>Tabela')
      + '<div class="vd-stylegal" id="styleGal"><div class="vd-sitems" id="styleItems"></div><div class="gal-scroll">'
      + '<button type="button" class="gal-b" data-sgal="-1" title="Acima" aria-label="Acima">▲</button>'
      + '<button type="button" class="gal-b" data-sgal="1" title="Abaixo" aria-label="Abaixo">▼</button>'
      + `<button type="button" class="gal-b" data-menu="cellStylesMenu" title="Mais" aria-label="Mais">${CHEVRON}</button></div></div>`
      + `<div class="stylebtn">${menuGrande('cellStylesMenu', 'cellStyles', 'Estilos de<br>Célula')}</div>`)
    + grupo('Células', coluna(94, menuPequeno('insertMenu', 'insRow', 'Inserir')
      + menuPequeno('deleteMenu', 'delRow', 'Excluir') + menuPequeno('formatMenu', 'fmtS', 'Formatar')))
    + grupo('Edição', coluna(104, menuPequeno('autosumMenu', 'autosum', 'AutoSoma')
      + menuPequeno('fillMenu', 'fillS', 'Preencher') + menuPequeno('clearMenu', 'eraser', 'Limpar'))
      + menuGrande('sortMenu', 'sortFilter', 'Classificar<br>e Filtrar')
      + menuGrande('findMenu', 'findSel', 'Localizar e<br>Selecionar'));

  const filtro = grande('filter', 'filter', 'Filtro', { ativo: 'filterOn', title: comAtalho('Filtro', t('Shift+L', '⌘⇧F')) });
  const insert = grupo('Tabelas', menuGrande('asTable', 'asTable', 'Tabela', 'Formatar como Tabela'))
    + grupo('Filtros', filtro)
    + grupo('Links', grande('hyperlink', 'hlink', 'Link', { title: comAtalho('Inserir Link', t('K', '⌘K')) }))
    + grupo('Texto', grande('headerFooter', 'header', 'Cabeçalho<br>e Rodapé'))
    + grupo('Símbolos', menuGrande('symbolMenu', 'symbol', 'Símbolo'));

  const layout = grupo('Configurar Página', menuGrande('marginsMenu', 'margins', 'Margens')
    + menuGrande('orientMenu', 'orientation', 'Orientação')
    + menuGrande('sizeMenu', 'size', 'Tamanho')
    + menuGrande('printAreaMenu', 'printArea', 'Área de<br>Impressão')
    + menuGrande('breaksMenu', 'pageBreaks', 'Quebras')
    + grande('printTitles', 'printTitles', 'Imprimir<br>Títulos'))
    + grupo('Dimensionar para Ajustar', grande('fitWidth', 'fitWidth', 'Ajustar à<br>Largura', { ativo: 'fitWidth', title: 'Ajustar todas as colunas em uma página na impressão' }))
    + grupo('Opções de Planilha', coluna(150, pequeno('gridView', 'bordersAll', 'Linhas de Grade: Exibir', { ativo: 'gridView' })
      + pequeno('gridPrint', 'bordersAll', 'Linhas de Grade: Imprimir', { ativo: 'gridPrint' })));

  const fn = (menu, rotulo) => menuGrande(menu, menu, rotulo);
  const formulas = grupo('Biblioteca de Funções', grande('insertFn', 'fx', 'Inserir<br>Função', { title: 'Inserir Função (Shift+F3)' })
    + menuGrande('autosumMenu', 'autosum', 'AutoSoma')
    + fn('fnFin', 'Financeira') + fn('fnLogic', 'Lógica') + fn('fnText', 'Texto') + fn('fnDate', 'Data e<br>Hora')
    + fn('fnLookup', 'Pesquisa e<br>Referência') + fn('fnMath', 'Matemática e<br>Trigonometria') + fn('fnMore', 'Mais<br>Funções'))
    + grupo('Nomes Definidos', grande('defineName', 'cellStyles', 'Definir<br>Nome') + grande('nameManager', 'insertCells', 'Gerenciador<br>de Nomes'))
    + grupo('Auditoria de Fórmulas', grande('showFormulas', 'showFormulas', 'Mostrar<br>Fórmulas', { ativo: 'showFormulas', title: 'Mostrar Fórmulas (Ctrl+`)' }));

  const data = grupo('Obter e Transformar Dados', grande('importCsv', 'textCsv', 'De Texto/CSV', { title: 'Importar de um arquivo de texto ou CSV' }))
    + grupo('Classificar e Filtrar', grande('sortAZ', 'sortAZ', 'Classificar<br>de A a Z') + grande('sortZA', 'sortZA', 'Classificar<br>de Z a A')
      + grande('sortDlg', 'sortCustom', 'Classificar') + filtro
      + grande('filterClear', 'clearFilter', 'Limpar') + grande('filterReapply', 'reapply', 'Reaplicar'))
    + grupo('Ferramentas de Dados', grande('removeDup', 'removeDup', 'Remover<br>Duplicatas') + grande('validation', 'validation', 'Validação<br>de Dados'));

  const review = grupo('Revisão de Texto', grande('spell', 'spelling', 'Ortografia', { ativo: 'spell', title: 'Verificar ortografia durante a digitação' }));

  const view = grupo('Modos de Exibição', grande('viewNormal', 'normalView', 'Normal', { ativo: 'viewNormal' })
    + grande('viewPage', 'pageLayoutView', 'Layout da<br>Página', { title: 'Visualizar como será impresso' }))
    + grupo('Mostrar', coluna(130, pequeno('toggleGrid', 'gridlines', 'Linhas de Grade', { ativo: 'gridView' })
      + pequeno('toggleHeadings', 'headings', 'Títulos', { ativo: 'headings' })
      + pequeno('toggleFormulaBar', 'formulaBar', 'Barra de Fórmulas', { ativo: 'formulaBar' })))
    + grupo('Zoom', grande('zoomDlg', 'zoom', 'Zoom') + grande('zoom100', 'zoom100', '100%') + grande('zoomSel', 'zoomSel', 'Zoom na<br>Seleção'))
    + grupo('Janela', menuGrande('freezeMenu', 'freeze', 'Congelar<br>Painéis'));

  return { home, insert, layout, formulas, data, review, view };
}

/**
 * Hides every ribbon or title-bar control whose command or menu is not in
 * the tables (a menu button is judged by its menu), then every split,
 * combo, column and group left with nothing shown. Hidden controls keep
 * their place in the markup; the command search does not offer them.
 */
export function ocultarSemAcao(raiz, comandos, menus) {
  const tem = (tabela, nome) => Object.hasOwn(tabela, nome);
  for (const el of raiz.querySelectorAll('[data-cmd], [data-menu]')) {
    const { cmd, menu } = el.dataset;
    const existe = menu ? tem(menus, menu) : tem(comandos, cmd);
    el.hidden = !existe;
  }
  // The font and size fields go with their lists.
  for (const combo of raiz.querySelectorAll('[data-combo]')) combo.hidden = !tem(menus, combo.dataset.combo);
  const vazio = (el) => ![...el.querySelectorAll('[data-cmd], [data-menu], input')].some((c) => !c.closest('[hidden]'));
  for (const el of raiz.querySelectorAll('#ribbon .split, #ribbon .bigsplit, #ribbon .col, #ribbon .vd-stylegal')) {
    if (vazio(el)) el.hidden = true;
  }
  for (const g of raiz.querySelectorAll('#ribbon .group')) g.hidden = vazio(g.querySelector('.group-body'));
}
