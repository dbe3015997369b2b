// The shared user-interface helpers of every page: markup, icons, pop-ups,
// menus, colour and table pickers, form dialogs and message boxes.
import './polyfills.js';
import { esc, h } from './marcacao.js';
import { icon, largeIcons, smallIcons } from './icones.js';
import { closePopup, openMenu, openPalette, openPopup, openTableGrid } from './popups.js';
import { choose, dialog } from './caixas.js';

export { esc, h, icon, largeIcons, smallIcons, closePopup, openMenu, openPalette, openPopup, openTableGrid, choose, dialog };

const AMOSTRA_FONTE = 'mmmmmmmmmmlliWW@#áçã';
const GENERICAS = ['monospace', 'serif', 'sans-serif'];

/**
 * True when text drawn in `familia` has a different width from the generic
 * families, i.e. the font is installed (or loaded); false otherwise.
 * @param {string} familia
 * @returns {boolean}
 */
export function isFontInstalled(familia) {
  const contexto = document.createElement('canvas').getContext('2d');
  if (!contexto) return false;
  const nome = `"${String(familia).replaceAll('\\', '\\\\').replaceAll('"', '\\"')}"`;
  for (const generica of GENERICAS) {
    contexto.font = `72px ${generica}`;
    const base = contexto.measureText(AMOSTRA_FONTE).width;
    contexto.font = `72px ${nome}, ${generica}`;
    if (contexto.measureText(AMOSTRA_FONTE).width !== base) return true;
  }
  return false;
}

/** Address of the program's logo (a PNG among the page's web files). */
export const logoPrograma = 'assets/logo-corvalindo.png';
/** The same address, under the name the PDF tool uses. */
export const urlLogo = logoPrograma;

const CONTATOS = Object.freeze([
  { rotulo: 'Central de ajuda', endereco: 'https://ajuda.corvalindo.com.br/' },
  { rotulo: 'Fale com o suporte', endereco: 'mailto:suporte@corvalindo.com.br' },
  { rotulo: 'Enviar sugestão', endereco: 'mailto:sugestoes@corvalindo.com.br' },
]);

// Links open outside the page; installed once per document.
const contatosLigados = new WeakSet();
function ligarContatos(doc) {
  if (contatosLigados.has(doc)) return;
  contatosLigados.add(doc);
  doc.addEventListener('click', (e) => {
    const link = e.target.closest?.('.bs-contatos a[data-contato]');
    if (!link) return;
    e.preventDefault();
    const endereco = link.getAttribute('href');
    if (!/^(https:|mailto:)/.test(endereco)) return;
    window.open(endereco, '_blank', 'noopener');
  });
}

/**
 * Markup of the contacts block that ends every backstage navigation column,
 * followed by the spacer `bs-lift` that keeps it off the bottom edge.
 * @returns {string}
 */
export function blocoContatos() {
  ligarContatos(document);
  const links = CONTATOS.map((c) =>
    `<a href="${esc(c.endereco)}" data-contato>${esc(c.rotulo)}</a>`).join('');
  return `<div class="bs-contatos"><div class="bs-contatos-t">Precisa de ajuda?</div>${links}</div><div class="bs-lift"></div>`;
}

/** The helpers as one namespace, for pages that load this module on demand. */
export const uiComum = Object.freeze({
  closePopup, dialog, esc, h, isFontInstalled, openMenu, openPalette, openPopup, openTableGrid,
});
