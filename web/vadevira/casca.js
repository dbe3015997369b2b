// The spreadsheet's shell around the grid: the formula bar with the name
// box, the sheet tabs and the status bar. Markup only; main.js wires it.
import { esc } from '../shared/marcacao.js';
import { icon } from '../shared/icones.js';
import { isColor } from './estilos.js';

export const PRODUCT_NAME = 'Corvalindo Vadevira';

const FIGURA_PESSOA = '<svg class="ico ico-S" viewBox="0 0 16 16" width="16" height="16" aria-hidden="true"><circle cx="8" cy="3" r="1.6" fill="#444"/>'
  + '<path d="M3 6h10M8 6v4l-2.5 4.5M8 10l2.5 4.5" fill="none" stroke="#444" stroke-width="1.4" stroke-linecap="round"/></svg>';

/** The work area and the status bar; the ribbon's panels are faixaPaineis.js's. */
export function montarCasca() {
  const trabalho = `<div class="workspace vd-work">
      <div class="fbar" id="fbar">
        <div class="namebox"><input id="nameBox" type="text" value="A1" title="Caixa de Nome" spellcheck="false" autocomplete="off" aria-label="Caixa de Nome">
          <button type="button" class="nb-drop" data-menu="nameMenu" title="Nomes definidos" aria-label="Nomes definidos" hidden>▾</button></div>
        <span class="fb-dots" aria-hidden="true">⋮</span>
        <button type="button" class="fb-btn" id="fbCancel" title="Cancelar" aria-label="Cancelar">✕</button>
        <button type="button" class="fb-btn" id="fbOk" title="Inserir" aria-label="Inserir">✓</button>
        <button type="button" class="fb-btn fx" id="fx" data-cmd="insertFn" title="Inserir Função" aria-label="Inserir Função" hidden>fx</button>
        <span class="fb-sep" aria-hidden="true"></span>
        <div class="ffield" id="ffield"><div class="fmirror" id="fmirror" aria-hidden="true"></div><textarea id="fInput" rows="1" title="Barra de Fórmulas" aria-label="Barra de Fórmulas" spellcheck="false" autocomplete="off"></textarea></div>
        <button type="button" class="fb-btn fb-expand" id="fExpand" title="Expandir Barra de Fórmulas" aria-label="Expandir Barra de Fórmulas">⌄</button>
      </div>
      <div class="sheet-area"><div id="gridHost"></div></div>
      <div class="sheetbar" id="sheetbar">
        <button type="button" class="tab-scroll" id="tabPrev" title="Rolar para a esquerda" aria-label="Rolar para a esquerda">◀</button>
        <button type="button" class="tab-scroll" id="tabNext" title="Rolar para a direita" aria-label="Rolar para a direita">▶</button>
        <div class="sheet-tabs" id="sheetTabs" role="tablist"></div>
        <button type="button" class="sheet-add" id="addSheet" title="Nova planilha" aria-label="Nova planilha">+</button></div>
    </div>`;
  const vista = (id, titulo, nome, reserva, extra = '') =>
    `<button type="button" id="${id}" title="${titulo}" aria-label="${titulo}"${extra}>${icon(nome, 'S') || reserva}</button>`;
  // The statistics and the page views come with the statistics and printing; their places stay.
  const status = '<span class="it" id="stMode">Pronto</span>'
    + `<span class="it st-acess" title="Acessibilidade">${FIGURA_PESSOA}Acessibilidade: tudo certo</span>`
    + '<span class="grow"></span><span class="it st-stats" id="stStats" hidden></span>'
    + `<div class="views">${vista('vNormal', 'Normal', 'normalViewS', '▦', ' class="active"')}`
    + `${vista('vPage', 'Layout da Página', 'pageLayoutS', '▭', ' hidden')}${vista('vBreak', 'Visualização de Quebra de Página', 'pageBreakS', '▥', ' hidden')}</div>`
    + '<div class="zoom"><button type="button" class="zb" id="zMinus" title="Reduzir" aria-label="Reduzir">−</button>'
    + '<input type="range" id="zRange" min="10" max="400" value="100" aria-label="Zoom">'
    + '<button type="button" class="zb" id="zPlus" title="Ampliar" aria-label="Ampliar">+</button><span class="pct" id="zPct">100%</span></div>';
  return { trabalho, status };
}

/** The sheet tabs' markup: visible sheets only, the current one marked, each in its tab colour. */
export function abasDasFolhas(folhas, ativa) {
  return folhas.map((s) => (s.hidden ? ''
    : `<button type="button" class="stab${s === ativa ? ' active' : ''}" role="tab" data-sid="${s.id}" aria-selected="${s === ativa}"`
      + `${isColor(s.tabColor) ? ` style="--tabc:${s.tabColor}"` : ''} title="${esc(s.name)}">${esc(s.name)}</button>`)).join('');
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
