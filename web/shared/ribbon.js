// Ribbon builders: each returns markup text that a page joins into its
// panels. Labels may hold <br> and go in unchanged; tooltips are escaped.
// The dispatcher of the frame reads data-cmd, data-menu, data-active,
// data-chk, data-spin and data-dir from what these build.
import { esc } from './marcacao.js';
import { icon } from './icones.js';

/** Per-program differences in what the builders write. */
export const PERFIS_RIBBON = Object.freeze({
  word: { menuComComando: true, iconeComMenu: false, classeBigSplit: 'bigsplit', dicaLauncher: 'Caixa de Diálogo', launcher: true },
  excel: { menuComComando: true, iconeComMenu: false, classeBigSplit: 'bigsplit', dicaLauncher: null, launcher: true },
  ppt: { menuComComando: false, iconeComMenu: true, classeBigSplit: 'lgsplit', dicaLauncher: 'Caixa de Diálogo', launcher: true },
  pdf: { menuComComando: false, iconeComMenu: false, classeBigSplit: 'bigsplit', dicaLauncher: null, launcher: false },
});

const CHEVRON = '<span class="chev" aria-hidden="true"></span>';

/** "<label> (<shortcut>)", or the label alone without a shortcut. */
export function comAtalho(rotulo, atalho) {
  return atalho ? `${rotulo} (${atalho})` : rotulo;
}

/** True on a Mac (platform name with Mac, iPhone or iPad). */
export function ehMac(plataforma = globalThis.navigator?.platform ?? '') {
  return /Mac|iPhone|iPad/.test(plataforma);
}

/** "Ctrl+<key>", or on a Mac the given text (for example "⌘B"). */
export function atalhoTecla(tecla, textoMac, plataforma) {
  return ehMac(plataforma) ? textoMac : `Ctrl+${tecla}`;
}

const semQuebras = (rotulo) => String(rotulo).replace(/<br\s*\/?>/gi, ' ').replace(/\s+/g, ' ').trim();
const nomeMenu = (comando, menu) => (typeof menu === 'string' ? menu : comando);

/**
 * The nine builders for one program ('word', 'excel', 'ppt' or 'pdf').
 * @returns {Readonly<Record<string, Function>>}
 */
export function construtoresRibbon(programa = 'word') {
  const perfil = PERFIS_RIBBON[programa];
  if (!perfil) throw new RangeError(`construtoresRibbon: programa desconhecido "${programa}"`);

  // Attributes of a button that runs `comando` or, as a menu button, opens a menu.
  const acao = (comando, menu) => {
    if (!menu) return `data-cmd="${esc(comando)}"`;
    const m = `data-menu="${esc(nomeMenu(comando, menu))}"`;
    return perfil.menuComComando ? `data-cmd="${esc(comando)}" ${m}` : m;
  };

  function ribbonLarge(comando, icone, rotulo, { menu, title, attrs = '' } = {}) {
    const dica = title ?? semQuebras(rotulo);
    return `<button type="button" class="btn lg" ${acao(comando, menu)} title="${esc(dica)}" ${attrs}>${icon(icone, 'L')}<span class="lbl">${rotulo}${menu ? `<br>${CHEVRON}` : ''}</span></button>`;
  }

  function ribbonSmall(comando, icone, rotulo, { menu, title, attrs = '' } = {}) {
    const dica = title ?? semQuebras(rotulo);
    return `<button type="button" class="btn sm" ${acao(comando, menu)} title="${esc(dica)}" ${attrs}>${icon(icone, 'S')}<span class="lbl">${rotulo}</span>${menu ? CHEVRON : ''}</button>`;
  }

  function ribbonIcon(comando, icone, dica, { active, menu } = {}) {
    const atributos = menu && perfil.iconeComMenu ? acao(comando, menu) : `data-cmd="${esc(comando)}"`;
    const estado = active ? ` data-active="${esc(active)}"` : '';
    return `<button type="button" class="btn fixed" ${atributos}${estado} title="${esc(dica)}">${icon(icone, 'S')}</button>`;
  }

  function ribbonColorSplit(comando, icone, dica, cor) {
    const barra = cor ? `<span class="bar" id="bar-${esc(comando)}" style="background:${esc(cor)}"></span>` : '';
    return `<div class="split"><button type="button" class="btn fixed" data-cmd="${esc(comando)}" title="${esc(dica)}">${icon(icone, 'S')}${barra}</button>`
      + `<button type="button" class="btn arrow" data-menu="${esc(comando)}" title="${esc(dica)}">${CHEVRON}</button></div>`;
  }

  function ribbonBigSplit(comando, menu, icone, rotulo, dica) {
    return `<div class="${perfil.classeBigSplit}"><button type="button" class="btn lg top" data-cmd="${esc(comando)}" title="${esc(dica)}">${icon(icone, 'L')}</button>`
      + `<button type="button" class="bot" data-menu="${esc(menu)}" title="${esc(dica)}"><span class="lbl">${rotulo}</span>${CHEVRON}</button></div>`;
  }

  function ribbonSplit(menu, icone, dica, comando) {
    const botao = comando
      ? `data-cmd="${esc(comando)}" data-active="${esc(comando)}"`
      : `data-cmd="${esc(menu)}"`;
    return `<div class="split"><button type="button" class="btn fixed" ${botao} title="${esc(dica)}">${icon(icone, 'S')}</button>`
      + `<button type="button" class="btn arrow" data-menu="${esc(menu)}" title="${esc(dica)}">${CHEVRON}</button></div>`;
  }

  function ribbonCheck(nome, texto) {
    return `<label class="chk" title="${esc(semQuebras(texto))}"><input type="checkbox" data-chk="${esc(nome)}"><span>${texto}</span></label>`;
  }

  function ribbonGroup(legenda, controles, launcher) {
    let canto = '';
    if (perfil.launcher && typeof launcher === 'string' && launcher) {
      const dica = perfil.dicaLauncher ? ` title="${esc(perfil.dicaLauncher)}"` : '';
      canto = `<button type="button" class="launcher" data-cmd="${esc(launcher)}"${dica}></button>`;
    } else if (perfil.launcher && launcher) {
      canto = '<span class="launcher"></span>';
    }
    return `<div class="group"><div class="group-body">${controles}</div><div class="group-label">${esc(legenda)}${canto}</div></div>`;
  }

  function ribbonSpin(id, valor, unidade, passo) {
    const alvo = esc(id);
    return `<div class="spin"><input type="text" id="${alvo}" value="${esc(valor)}" data-unit="${esc(unidade ?? '')}" data-step="${esc(passo ?? 1)}" spellcheck="false">`
      + `<span class="setas"><button type="button" data-spin="${alvo}" data-dir="1" tabindex="-1">▲</button>`
      + `<button type="button" data-spin="${alvo}" data-dir="-1" tabindex="-1">▼</button></span></div>`;
  }

  return Object.freeze({
    ribbonLarge, ribbonSmall, ribbonIcon, ribbonColorSplit, ribbonBigSplit, ribbonSplit, ribbonCheck, ribbonGroup, ribbonSpin,
  });
}

// The word processor's flavour, for pages that import the builders directly.
const padrao = construtoresRibbon('word');
export const {
  ribbonLarge, ribbonSmall, ribbonIcon, ribbonColorSplit, ribbonBigSplit, ribbonSplit, ribbonCheck, ribbonGroup, ribbonSpin,
} = padrao;
