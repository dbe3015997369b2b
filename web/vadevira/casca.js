// The spreadsheet's shell around the grid: the formula bar with the name
// box, the sheet tabs and the status bar. Markup only; main.js wires it.
import { esc } from '../shared/marcacao.js';

export const PRODUCT_NAME = 'Corvalindo Vadevira';

/** The work area and the status bar; the ribbon's panels are faixaPaineis.js's. */
export function montarCasca() {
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
  return { trabalho, status };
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
