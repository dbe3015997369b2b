// The spreadsheet's shell around the grid: the ribbon panels of the
// commands built so far, the quick-access toolbar, the formula bar with the
// name box, the sheet tabs and the status bar. Markup only; main.js wires it.
import { construtoresRibbon } from '../shared/ribbon.js';
import { atalhoTecla, comAtalho } from '../shared/ribbon.js';
import { esc } from '../shared/marcacao.js';
import { icon } from '../shared/icones.js';

export const PRODUCT_NAME = 'Corvalindo Vadevira';

const qbtn = (comando, icone, dica) =>
  `<button type="button" class="qbtn" data-cmd="${esc(comando)}" title="${esc(dica)}">${icon(icone, 'S')}</button>`;

/** The ribbon panels, quick-access toolbar, work area and status bar. */
export function montarCasca(plataforma) {
  const { ribbonLarge, ribbonSmall, ribbonIcon, ribbonGroup } = construtoresRibbon('excel');
  const t = (tecla, mac) => atalhoTecla(tecla, mac, plataforma);
  const home = ribbonGroup('Fonte',
    ribbonIcon('bold', 'bold', comAtalho('Negrito', t('N', '⌘B')), { active: 'bold' })
    + ribbonIcon('italic', 'italic', comAtalho('Itálico', t('I', '⌘I')), { active: 'italic' })
    + ribbonIcon('underline', 'underline', comAtalho('Sublinhado', t('S', '⌘U')), { active: 'underline' }))
    + ribbonGroup('Células',
      ribbonLarge('insertRows', 'rowAbove', 'Inserir<br>Linhas', { title: 'Inserir linhas acima da seleção' })
      + ribbonLarge('insertCols', 'colLeft', 'Inserir<br>Colunas', { title: 'Inserir colunas à esquerda da seleção' })
      + ribbonLarge('deleteRows', 'delete', 'Excluir<br>Linhas', { title: 'Excluir as linhas da seleção' })
      + ribbonLarge('deleteCols', 'delete', 'Excluir<br>Colunas', { title: 'Excluir as colunas da seleção' }))
    + ribbonGroup('Edição', ribbonSmall('clearContents', 'clear', 'Limpar', { title: 'Limpar o conteúdo das células' }));
  const { ribbonGroup: grupo } = construtoresRibbon('excel');
  const view = grupo('Janela',
    ribbonSmall('freezeAtCell', 'table', 'Congelar Painéis', { title: 'Congelar as linhas acima e as colunas à esquerda da célula ativa' })
    + ribbonSmall('freezeTopRow', 'rowAbove', 'Congelar Linha Superior')
    + ribbonSmall('freezeFirstCol', 'colLeft', 'Congelar Primeira Coluna')
    + ribbonSmall('unfreeze', 'table', 'Descongelar Painéis'))
    + grupo('Mostrar',
      ribbonSmall('hideRows', 'rowAbove', 'Ocultar Linhas', { title: comAtalho('Ocultar Linhas', t('9', '⌘9')) })
      + ribbonSmall('hideCols', 'colLeft', 'Ocultar Colunas', { title: comAtalho('Ocultar Colunas', t('0', '⌘0')) })
      + ribbonSmall('unhideRows', 'rowBelow', 'Reexibir Linhas')
      + ribbonSmall('unhideCols', 'colRight', 'Reexibir Colunas'));
  const qat = qbtn('save', 'save', comAtalho('Salvar', t('B', '⌘S')))
    + qbtn('undo', 'undo', comAtalho('Desfazer', t('Z', '⌘Z')))
    + qbtn('redo', 'redo', comAtalho('Refazer', t('Y', '⇧⌘Z')));
  const trabalho = `<div class="workspace vd-work">
      <div class="formula-bar">
        <input id="nameBox" type="text" spellcheck="false" autocomplete="off" aria-label="Caixa de Nome">
        <span class="fx" aria-hidden="true">fx</span>
        <input id="formulaInput" type="text" spellcheck="false" autocomplete="off" aria-label="Barra de fórmulas">
      </div>
      <div id="grid"></div>
      <div class="sheet-bar"><div class="sheet-tabs" id="sheetTabs" role="tablist"></div>
        <button type="button" class="sheet-add" id="addSheet" title="Nova planilha" aria-label="Nova planilha">+</button></div>
    </div>`;
  const status = '<span class="it" id="statusText">Pronto</span>';
  // Only the tabs whose commands exist are shown; the others come with their commands.
  return { abas: [['home', 'Página Inicial'], ['view', 'Exibir']], paineis: { home, view }, qat, trabalho, status };
}

/** The sheet tabs' markup: visible sheets only, the active one marked. */
export function abasDasFolhas(folhas, ativa) {
  return folhas.map((s, i) => (s.hidden ? ''
    : `<button type="button" class="sheet-tab${s === ativa ? ' active' : ''}" role="tab" data-sheet="${i}" aria-selected="${s === ativa}">${esc(s.name)}</button>`)).join('');
}

/** Why a sheet cannot take this name (a sentence), or null when it can. `nome` is already trimmed. */
export function erroNomeFolha(book, sheet, nome) {
  if (/[\\/?*[\]:]/.test(nome) || nome.length > 31) {
    return 'O nome da planilha não pode conter os caracteres  \\ / ? * [ ] :  nem ter mais de 31 caracteres.';
  }
  const outra = book.sheetByName(nome);
  if (outra && outra !== sheet) return 'Esse nome já está sendo usado por outra planilha. Digite um nome diferente.';
  return null;
}
