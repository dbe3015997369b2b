// Pop-ups anchored to a control: the one open pop-up, menus, the colour
// palette and the table-size picker. There is no keyboard navigation inside
// them; presses keep the editor's focus and selection.
import { esc, h } from './marcacao.js';
import { icon } from './icones.js';

const MARGEM = 4;

// The one open pop-up of the page (there is never more than one).
const aberto = { elemento: null, ancora: null, desligar: null };

/** Closes the open pop-up, if any, and takes `open` off its anchor. */
export function closePopup() {
  if (!aberto.elemento) return;
  const { elemento, ancora, desligar } = aberto;
  aberto.elemento = aberto.ancora = aberto.desligar = null;
  desligar();
  elemento.remove();
  ancora?.classList.remove('open');
}

/**
 * Position of a pop-up of size `popup` at the anchor rectangle, kept inside a
 * window of size `janela`. Pure, so the rules can be read in one place.
 * @returns {{left: number, top: number}}
 */
export function posicaoPopup(ancora, popup, janela, { align } = {}) {
  let left = align === 'right' ? ancora.right - popup.width : ancora.left;
  left = Math.max(MARGEM, Math.min(left, janela.width - popup.width - MARGEM));
  let top = ancora.bottom - 1;
  if (top + popup.height > janela.height - MARGEM) {
    top = Math.max(MARGEM, ancora.top - popup.height + 1);
  }
  return { left, top };
}

/**
 * Shows `elemento` as the page's one pop-up at `ancora`. With
 * `{ align: 'right' }` the right edges line up, otherwise the left edges.
 * It closes on a press outside pop-up and anchor, on Escape and when the
 * window loses the focus.
 */
export function openPopup(ancora, elemento, opcoes = {}) {
  closePopup();
  elemento.classList.add('popup');
  elemento.style.left = '0px';
  elemento.style.top = '0px';
  document.body.append(elemento);
  const medida = elemento.getBoundingClientRect();
  const { left, top } = posicaoPopup(
    ancora.getBoundingClientRect(),
    { width: medida.width, height: medida.height },
    { width: window.innerWidth, height: window.innerHeight },
    opcoes,
  );
  elemento.style.left = `${left}px`;
  elemento.style.top = `${top}px`;
  ancora.classList.add('open');

  const aoPressionar = (e) => {
    if (elemento.contains(e.target) || ancora.contains(e.target)) return;
    closePopup();
  };
  // Escape is not consumed: the page's own handlers still see it.
  const aoTeclar = (e) => { if (e.key === 'Escape') closePopup(); };
  const aoPerderFoco = () => closePopup();
  document.addEventListener('mousedown', aoPressionar, true);
  document.addEventListener('keydown', aoTeclar, true);
  window.addEventListener('blur', aoPerderFoco);
  aberto.elemento = elemento;
  aberto.ancora = ancora;
  aberto.desligar = () => {
    document.removeEventListener('mousedown', aoPressionar, true);
    document.removeEventListener('keydown', aoTeclar, true);
    window.removeEventListener('blur', aoPerderFoco);
  };
}

// Presses act on mousedown with the default prevented, so the document
// keeps its focus and selection.
function aoPressionarItem(elemento, acao) {
  elemento.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    acao();
  });
}

function itemMenu(item) {
  const grande = item.desc != null && item.desc !== '';
  const classes = ['mi'];
  if (grande) classes.push('big');
  if (item.checked) classes.push('on');
  if (item.disabled) classes.push('disabled');
  let inicio;
  if (grande && item.icon) inicio = `<span class="ic-big">${icon(item.icon, 'L')}</span>`;
  else if (item.icon) inicio = `<span class="ck">${icon(item.icon, 'S')}</span>`;
  else inicio = `<span class="ck">${item.checked ? '✓' : ''}</span>`;
  const texto = grande
    ? `<span class="tx"><b>${esc(item.label)}</b><small>${esc(item.desc)}</small></span>`
    : `<span class="tx">${esc(item.label)}</span>`;
  const sub = item.sub != null && item.sub !== '' ? `<span class="sub">${esc(item.sub)}</span>` : '';
  const el = h(`<div class="${classes.join(' ')}">${inicio}${texto}${sub}</div>`);
  // Set through the DOM so a strict style policy on the page does not drop it.
  if (item.style) el.style.cssText = item.style;
  if (item.disabled) {
    el.setAttribute('aria-disabled', 'true');
    el.addEventListener('mousedown', (e) => { e.preventDefault(); e.stopPropagation(); });
  } else {
    aoPressionarItem(el, () => { closePopup(); item.run?.(); });
  }
  return el;
}

/**
 * Builds the menu element for a list of `ItemMenu` entries (separator
 * `{sep}`, caption `{header}`, or command `{label, desc, icon, sub, checked,
 * style, disabled, run}`).
 */
export function montarMenu(itens, { minWidth } = {}) {
  const menu = h('<div class="menu" role="menu"></div>');
  if (minWidth) menu.style.minWidth = `${minWidth}px`;
  for (const item of itens ?? []) {
    if (!item) continue;
    if (item.sep) menu.append(h('<div class="msep"></div>'));
    else if (item.header != null) menu.append(h(`<div class="mh">${esc(item.header)}</div>`));
    else menu.append(itemMenu(item));
  }
  return menu;
}

/** Opens a menu of `ItemMenu` entries at the anchor; `minWidth` and `align` apply. */
export function openMenu(ancora, itens, opcoes = {}) {
  openPopup(ancora, montarMenu(itens, opcoes), opcoes);
}

export const CORES_TEMA = Object.freeze([
  '#FFFFFF', '#000000', '#E7E6E6', '#44546A', '#5B9BD5',
  '#ED7D31', '#A5A5A5', '#FFC000', '#4472C4', '#70AD47',
]);
export const CORES_PADRAO = Object.freeze([
  '#C00000', '#FF0000', '#FFC000', '#FFFF00', '#92D050',
  '#00B050', '#00B0F0', '#0070C0', '#002060', '#7030A0',
]);
const FATORES = [0.8, 0.6, 0.4, -0.25, -0.5];
const CINZAS_BRANCO = ['#F2F2F2', '#D9D9D9', '#BFBFBF', '#A6A6A6', '#808080'];
const CINZAS_PRETO = ['#7F7F7F', '#595959', '#404040', '#262626', '#0D0D0D'];

/** A colour lightened (positive factor) or darkened (negative), in lower-case hex. */
export function variarCor(cor, fator) {
  const canais = [1, 3, 5].map((i) => parseInt(cor.slice(i, i + 2), 16));
  return '#' + canais.map((c) => {
    const v = fator >= 0 ? c + (255 - c) * fator : c * (1 + fator);
    return Math.min(255, Math.max(0, Math.round(v))).toString(16).padStart(2, '0');
  }).join('');
}

/** The five rows of theme-colour variants, ten colours each. */
export function linhasVariantes() {
  return FATORES.map((fator, i) => CORES_TEMA.map((cor, coluna) => {
    if (coluna === 0) return CINZAS_BRANCO[i];
    if (coluna === 1) return CINZAS_PRETO[i];
    return variarCor(cor, fator);
  }));
}

function linhaAmostras(cores, classe, escolher) {
  const linha = h(`<div class="${classe}"></div>`);
  for (const cor of cores) {
    const amostra = h(`<button type="button" class="sw" title="${esc(cor)}" data-cor="${esc(cor)}"></button>`);
    amostra.style.background = cor;
    aoPressionarItem(amostra, () => escolher(cor));
    linha.append(amostra);
  }
  return linha;
}

function entradaSimples(rotulo, run) {
  const el = h(`<div class="mi"><span class="ck"></span><span class="tx">${esc(rotulo)}</span></div>`);
  aoPressionarItem(el, () => { closePopup(); run?.(); });
  return el;
}

/**
 * Colour picker at the anchor. `onPick` receives "#RRGGBB" (upper case for
 * the fixed colours, lower case for computed variants), or null for the
 * automatic / no-colour entry given by `autoLabel` or `noneLabel`.
 */
export function openPalette(ancora, { autoLabel, noneLabel, onPick, extra } = {}) {
  const escolher = (cor) => { closePopup(); onPick?.(cor); };
  const paleta = h('<div class="palette"></div>');
  const rotuloNulo = autoLabel || noneLabel;
  if (rotuloNulo) {
    const nulo = h(`<div class="mi auto"><span class="ck"><span class="sw-nulo"></span></span><span class="tx">${esc(rotuloNulo)}</span></div>`);
    nulo.querySelector('.sw-nulo').style.background = autoLabel ? '#000' : '#fff';
    aoPressionarItem(nulo, () => escolher(null));
    paleta.append(nulo, h('<div class="msep"></div>'));
  }
  paleta.append(h('<div class="ph">Cores do Tema</div>'));
  paleta.append(linhaAmostras(CORES_TEMA, 'sws', escolher));
  const tons = h('<div class="tints"></div>');
  for (const linha of linhasVariantes()) tons.append(linhaAmostras(linha, 'sws', escolher));
  paleta.append(tons);
  paleta.append(h('<div class="ph">Cores Padrão</div>'));
  paleta.append(linhaAmostras(CORES_PADRAO, 'sws', escolher));
  if (extra?.length) {
    paleta.append(h('<div class="msep"></div>'));
    for (const item of extra) paleta.append(entradaSimples(item.label, item.run));
  }
  openPopup(ancora, paleta);
}

const GRADE_LINHAS = 8;
const GRADE_COLUNAS = 10;

/**
 * Table-size picker at the anchor: `escolher(linhas, colunas)` (rows first)
 * after a press on the grid; `extra` entries {label, run} follow the grid.
 */
export function openTableGrid(ancora, escolher, extra) {
  const popup = h('<div class="tablegrid"><div class="ph">Inserir Tabela</div><div class="grade"></div></div>');
  const legenda = popup.querySelector('.ph');
  const grade = popup.querySelector('.grade');
  const celulas = [];
  for (let r = 1; r <= GRADE_LINHAS; r++) {
    for (let c = 1; c <= GRADE_COLUNAS; c++) {
      const celula = h(`<div class="cel" data-r="${r}" data-c="${c}"></div>`);
      celula.addEventListener('mouseenter', () => {
        for (const outra of celulas) {
          outra.classList.toggle('on', Number(outra.dataset.r) <= r && Number(outra.dataset.c) <= c);
        }
        legenda.textContent = `${c}x${r} Tabela`;
      });
      aoPressionarItem(celula, () => { closePopup(); escolher?.(r, c); });
      celulas.push(celula);
      grade.append(celula);
    }
  }
  if (extra?.length) {
    popup.append(h('<div class="msep"></div>'));
    for (const item of extra) popup.append(entradaSimples(item.label, item.run));
  }
  openPopup(ancora, popup);
}
