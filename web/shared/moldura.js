// The application frame every page builds: title bar with quick-access
// toolbar, document title, command search and user badge; tab row; ribbon;
// work area; status bar; backstage; toast. The page supplies its panels,
// commands and menus tables; the frame dispatches clicks to them.
import { esc } from './marcacao.js';
import { icon } from './icones.js';
import { blocoContatos, logoPrograma } from './uiComum.js';
import { closePopup } from './popups.js';
import { modalAberto } from './caixas.js';
import { CommandSearch } from './buscaComandos.js';
import { atalhoTecla, comAtalho, construtoresRibbon, ehMac } from './ribbon.js';
import { podarFontesDaPagina } from './pilhaFontes.js';

export { CommandSearch } from './buscaComandos.js';
export {
  comAtalho, atalhoTecla, construtoresRibbon, ribbonLarge, ribbonSmall, ribbonIcon, ribbonColorSplit, ribbonBigSplit,
  ribbonSplit, ribbonCheck, ribbonGroup, ribbonSpin,
} from './ribbon.js';

/** What differs between the four programs' frames. */
export const PROGRAMAS = Object.freeze({
  word: {
    classe: 'app-word', produto: 'Corvalindo Zevud', titulo: 'Documento1', estado: 'Salvo neste PC', toastMs: 2200,
    seletorBusca: '[data-cmd], [data-menu]', unicos: false, atrasoClique: 0,
    abas: [['home', 'Página Inicial'], ['insert', 'Inserir'], ['layout', 'Layout'], ['review', 'Revisão'], ['view', 'Exibir']],
    contextuais: [['tableLayout', 'Layout da Tabela'], ['hf', 'Cabeçalho e Rodapé']],
  },
  excel: {
    classe: 'app-excel', produto: 'Corvalindo Vadevira', titulo: 'Pasta1', estado: 'Salvo neste PC', toastMs: 2400,
    seletorBusca: '[data-cmd], [data-menu]', unicos: false, atrasoClique: 0,
    abas: [['home', 'Página Inicial'], ['insert', 'Inserir'], ['pageLayout', 'Layout da Página'], ['formulas', 'Fórmulas'],
      ['data', 'Dados'], ['review', 'Revisão'], ['view', 'Exibir']],
    contextuais: [],
  },
  ppt: {
    classe: 'app-ppt', produto: 'Corvalindo Slide', titulo: 'Apresentação1', estado: 'Salvo neste PC', toastMs: 2400,
    seletorBusca: '[data-cmd], [data-menu], label.chk', unicos: true, atrasoClique: 30, enterFecha: true,
    abas: [['home', 'Página Inicial'], ['insert', 'Inserir'], ['design', 'Design'], ['trans', 'Transições'],
      ['anim', 'Animações'], ['show', 'Apresentação de Slides'], ['review', 'Revisão'], ['view', 'Exibir']],
    contextuais: [['tableD', 'Design da Tabela'], ['table', 'Layout da Tabela'], ['format', 'Formato da Forma']],
  },
  pdf: {
    classe: 'app-pdf', produto: 'Corvalindo PDF e Selarium', titulo: 'Documento', estado: 'Nenhum PDF aberto', toastMs: 3200,
    seletorBusca: '[data-cmd], [data-menu], label.chk', unicos: true, atrasoClique: 30, enterFecha: true,
    abas: [['home', 'Início'], ['sign', 'Assinar'], ['anot', 'Anotar'], ['tools', 'Ferramentas'], ['view', 'Exibir']],
    contextuais: [],
  },
});

const qbtn = (comando, icone, dica) =>
  `<button type="button" class="qbtn" data-cmd="${esc(comando)}" title="${esc(dica)}">${icon(icone, 'S')}</button>`;

/** The default quick-access toolbar of a program. */
export function qatPadrao(programa, plataforma) {
  const t = (tecla, mac) => atalhoTecla(tecla, mac, plataforma);
  // In the presentation editor Ctrl+S underlines: it saves with Ctrl+B and redoes with Ctrl+R.
  const ppt = programa === 'ppt';
  const basicos = qbtn('save', 'save', comAtalho('Salvar', t(ppt ? 'B' : 'S', '⌘S')))
    + qbtn('print', 'print', comAtalho('Imprimir', t('P', '⌘P')))
    + qbtn('undo', 'undo', comAtalho('Desfazer', t('Z', '⌘Z')))
    + qbtn('redo', 'redo', comAtalho('Refazer', t(ppt ? 'R' : 'Y', ppt ? '⌘⇧Z' : '⇧⌘Z')));
  switch (programa) {
    case 'word':
      return '<label class="autosave" title="Salvamento Automático"><span class="autosave-t">Salvamento Automático</span>'
        + '<button type="button" class="switch" data-cmd="autosave" role="switch" aria-checked="false" aria-label="Salvamento Automático"><i></i></button></label>'
        + basicos;
    case 'ppt':
      return basicos + qbtn('startQat', 'playS', 'Apresentar do Começo (F5)');
    case 'pdf':
      return `<span class="brand"><img src="${esc(logoPrograma)}" alt="Corvalindo" width="24" height="24"><b>Corvalindo</b> <span>PDF e Selarium</span></span>`
        + qbtn('open', 'pdfOpen', comAtalho('Abrir PDF', t('A', '⌘O')))
        + qbtn('print', 'print', comAtalho('Imprimir', t('P', '⌘P')))
        + qbtn('sign', 'pdfSign', 'Assinar documento')
        + qbtn('verify', 'pdfVerify', 'Conferir assinaturas');
    default:
      return basicos;
  }
}

const CONTROLES_PRESSIONAVEIS = '.btn, .qbtn, .tab, .zb, .gal-item, .gal-scroll, .bot, .launcher, [data-cmd], [data-menu], [data-spin]';
const CAMPOS = 'input, select, textarea, [contenteditable="true"]';

/**
 * Builds the frame into `raiz` (the page's #app element) and installs its
 * handlers. Options:
 *  - programa: 'word' | 'excel' | 'ppt' | 'pdf'
 *  - paineis: { tab name: panel markup }, abas / contextuais: [[name, label]]
 *  - trabalho, status: markup of the work area and the status bar items
 *  - qat: quick-access markup (default per program)
 *  - comandos: { name: (el) => … }, menus: { name: (anchor) => … }
 *  - aoMarcar(nome, marcado, el): check boxes with data-chk
 *  - outros(evento): clicks on the page's own attributes (spin arrows, …)
 *  - atualizarEstados(): refresh of the controls' states after a command
 *  - aposComando(el): follow-up after a command (default: atualizarEstados)
 *  - aoTrocarAba(nome): follow-up after a tab change
 *  - backstage: { entradas: [{id, rotulo} | {linha: true}], desenhar(id, main), preencherMenu(id),
 *    nomeNav (markup of the program name block; default the product name),
 *    aoSair() (after the user leaves it with "Voltar" or Escape: give the document its focus back) }
 *  - incluirPainelBusca(nome), incluirControleBusca(el), aoEscaparBusca(), teclasSuspensas()
 *  - pilhasFontes: the root's custom properties holding the page's own font stacks, cut with `--ui-font`
 *    to their first family present (pilhaFontes.js)
 *  - desktop (true inside the desktop host), plataforma (for tests)
 * Returns the frame's operations.
 */
export function montarMoldura(raiz, opcoes = {}) {
  const programa = opcoes.programa ?? 'word';
  const perfil = PROGRAMAS[programa];
  if (!perfil) throw new RangeError(`montarMoldura: programa desconhecido "${programa}"`);
  const abas = opcoes.abas ?? perfil.abas;
  const contextuais = opcoes.contextuais ?? perfil.contextuais;
  const paineis = opcoes.paineis ?? {};
  const comandos = opcoes.comandos ?? {};
  const menus = opcoes.menus ?? {};
  const produto = opcoes.produto ?? perfil.produto;
  const atualizarEstados = opcoes.atualizarEstados ?? (() => {});
  const aposComando = opcoes.aposComando ?? (() => atualizarEstados());
  const doc = raiz.ownerDocument;
  // Before the frame's first style pass: the stacks without the families absent here.
  podarFontesDaPagina(doc, ['--ui-font', ...(opcoes.pilhasFontes ?? [])]);

  const abasHtml = [
    '<button type="button" class="tab file" data-tab="file">Arquivo</button>',
    ...abas.map(([nome, rotulo], i) => `<button type="button" class="tab${i === 0 ? ' active' : ''}" data-tab="${esc(nome)}">${esc(rotulo)}</button>`),
    ...contextuais.map(([nome, rotulo]) => `<button type="button" class="tab ctx hidden" data-tab="${esc(nome)}">${esc(rotulo)}</button>`),
  ].join('');
  const paineisHtml = [...abas, ...contextuais].map(([nome], i) =>
    `<div class="panel${i === 0 ? ' active' : ''}" data-panel="${esc(nome)}">${paineis[nome] ?? ''}</div>`).join('');

  raiz.id = 'app';
  raiz.classList.add(perfil.classe);
  raiz.innerHTML = `
    <header class="titlebar">
      <div class="qat">${opcoes.qat ?? qatPadrao(programa, opcoes.plataforma)}</div>
      <div class="doc-title"><span id="docTitle"></span><span class="dot"> • </span><b id="saveState"></b></div>
      <div class="search-box">
        <input id="cmdSearch" type="text" placeholder="Pesquisar (Alt+G)" spellcheck="false" autocomplete="off" aria-label="Pesquisar comandos">
        ${icon('search', 'S')}
        <div id="cmdResults" class="search-results" role="listbox"></div>
      </div>
      <div class="title-right"><span id="userName">Escritório</span><span id="avatar" class="avatar">E</span></div>
    </header>
    <nav class="tabs" id="tabs">${abasHtml}</nav>
    <section class="ribbon" id="ribbon">${paineisHtml}</section>
    ${opcoes.trabalho ?? '<div class="workspace"></div>'}
    <footer class="statusbar">${opcoes.status ?? ''}</footer>
    <div id="backstage" class="backstage"></div>
    <div id="toast" class="toast" role="status" aria-live="polite"></div>`;

  const el = {
    tabs: raiz.querySelector('#tabs'),
    ribbon: raiz.querySelector('#ribbon'),
    backstage: raiz.querySelector('#backstage'),
    toast: raiz.querySelector('#toast'),
    titulo: raiz.querySelector('#docTitle'),
    estado: raiz.querySelector('#saveState'),
    busca: raiz.querySelector('#cmdSearch'),
  };
  if (opcoes.desktop && ehMac(opcoes.plataforma)) doc.body.classList.add('shell-mac');

  function definirTitulo(nome = perfil.titulo, estado) {
    el.titulo.textContent = nome;
    if (estado !== undefined) el.estado.textContent = estado;
    doc.title = `${nome} - ${produto}`;
  }
  definirTitulo(opcoes.titulo ?? perfil.titulo, opcoes.estado ?? perfil.estado);

  // Toast: one notice at a time, each kept for the page's full time.
  const toast = { temporizador: null };
  function mostrarToast(texto) {
    clearTimeout(toast.temporizador);
    el.toast.textContent = texto;
    el.toast.classList.add('show');
    toast.temporizador = setTimeout(() => el.toast.classList.remove('show'), perfil.toastMs);
  }

  // Backstage
  const bs = { pagina: null };
  function desenharBackstage(id) {
    const cfg = opcoes.backstage ?? {};
    const entradas = (cfg.entradas ?? []).map((e) => (e.linha
      ? '<div class="line"></div>'
      : `<button type="button" class="it${e.id === id ? ' sel' : ''}" data-bs="${esc(e.id)}">${esc(e.rotulo)}</button>`)).join('');
    el.backstage.innerHTML = `<nav class="bs-nav">
        <div class="appname">${cfg.nomeNav ?? esc(produto)}</div>
        <button type="button" class="back" data-bs="back" title="Voltar" aria-label="Voltar"><svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true"><path d="M13 8H3.5M7.5 3.5L3 8l4.5 4.5" fill="none" stroke="#fff" stroke-width="1.6"/></svg></button>
        ${entradas}<div class="sp"></div>${blocoContatos()}
      </nav><main class="bs-main"></main>`;
    bs.pagina = id;
    cfg.desenhar?.(id, el.backstage.querySelector('.bs-main'));
    cfg.preencherMenu?.(id);
  }
  function abrirBackstage(id = 'home') {
    closePopup();
    el.backstage.classList.add('open');
    desenharBackstage(id);
  }
  function fecharBackstage() {
    el.backstage.classList.remove('open');
    el.backstage.innerHTML = '';
    bs.pagina = null;
  }
  const backstageAberto = () => el.backstage.classList.contains('open');
  // A click on the backstage's text moved the page's selection there, and
  // closing it took that text away: the document's caret comes back only
  // when the page puts its focus back.
  function sairBackstage() {
    fecharBackstage();
    opcoes.backstage?.aoSair?.();
  }
  el.backstage.addEventListener('click', (e) => {
    const alvo = e.target.closest('[data-bs]');
    if (!alvo || !el.backstage.contains(alvo)) return;
    if (alvo.dataset.bs === 'back') sairBackstage();
    else desenharBackstage(alvo.dataset.bs);
  });

  function selecionarAba(nome) {
    if (nome === 'file') {
      abrirBackstage('home');
      return;
    }
    for (const aba of el.tabs.querySelectorAll('.tab')) aba.classList.toggle('active', aba.dataset.tab === nome);
    for (const painel of el.ribbon.querySelectorAll('.panel')) painel.classList.toggle('active', painel.dataset.panel === nome);
    opcoes.aoTrocarAba?.(nome);
  }

  /** Shows or hides a contextual tab; leaving its context while active goes home. */
  function mostrarContextual(nome, visivel) {
    const aba = el.tabs.querySelector(`.tab.ctx[data-tab="${CSS.escape(nome)}"]`);
    if (!aba) return;
    aba.classList.toggle('hidden', !visivel);
    if (!visivel && aba.classList.contains('active')) selecionarAba(abas[0]?.[0] ?? 'home');
  }

  // While a modal layer stands over the page, the frame's controls and keys
  // are out of reach (a click a script sends included).
  const bloqueado = () => modalAberto(doc);

  el.tabs.addEventListener('click', (e) => {
    const aba = e.target.closest('.tab[data-tab]');
    if (aba && !bloqueado()) selecionarAba(aba.dataset.tab);
  });

  // Double click on the tab row, or on empty ribbon space, collapses the ribbon.
  const alternarRibbon = () => el.ribbon.classList.toggle('collapsed');
  el.tabs.addEventListener('dblclick', () => { if (!bloqueado()) alternarRibbon(); });
  el.ribbon.addEventListener('dblclick', (e) => {
    if (bloqueado() || e.target.closest(`button, .btn, .gal-item, label.chk, ${CAMPOS}`)) return;
    alternarRibbon();
  });

  const busca = new CommandSearch({
    campo: el.busca,
    lista: raiz.querySelector('#cmdResults'),
    ribbon: el.ribbon,
    seletor: perfil.seletorBusca,
    unicos: perfil.unicos,
    atrasoClique: perfil.atrasoClique,
    incluirPainel: opcoes.incluirPainelBusca ?? ((nome) => nome !== 'hf'),
    incluirControle: opcoes.incluirControleBusca,
    enterFecha: perfil.enterFecha ?? false,
    selecionarAba,
    aoEscapar: opcoes.aoEscaparBusca ?? (() => {}),
  });

  // Dispatch, document-wide.
  const aoPressionar = (e) => {
    if (e.button !== 0) return;
    const controle = e.target.closest?.(CONTROLES_PRESSIONAVEIS);
    if (!controle || !raiz.contains(controle) || e.target.closest(CAMPOS)) return;
    if (el.backstage.contains(controle)) return;
    e.preventDefault();
  };
  const aoClicar = (e) => {
    const alvo = e.target;
    if (!(alvo instanceof Element) || !raiz.contains(alvo) || bloqueado()) return;
    const comMenu = alvo.closest('[data-menu]');
    if (comMenu && Object.hasOwn(menus, comMenu.dataset.menu)) {
      if (desligado(comMenu)) return;
      menus[comMenu.dataset.menu](comMenu);
      return;
    }
    const comComando = alvo.closest('[data-cmd]');
    if (comComando && Object.hasOwn(comandos, comComando.dataset.cmd)) {
      if (desligado(comComando)) return;
      comandos[comComando.dataset.cmd](comComando);
      aposComando(comComando);
      return;
    }
    opcoes.outros?.(e);
  };
  const aoMudar = (e) => {
    const caixa = e.target.closest?.('[data-chk]');
    if (caixa && raiz.contains(caixa) && !bloqueado()) opcoes.aoMarcar?.(caixa.dataset.chk, caixa.checked, caixa);
  };
  const aoTeclar = (e) => {
    if (opcoes.teclasSuspensas?.() || bloqueado()) return;
    if (e.altKey && !e.ctrlKey && !e.metaKey && (e.code === 'KeyG' || e.key === 'g' || e.key === 'G')) {
      e.preventDefault();
      el.busca.focus();
      el.busca.select();
    } else if (e.key === 'Escape' && backstageAberto()) {
      sairBackstage();
    }
  };
  doc.addEventListener('mousedown', aoPressionar);
  doc.addEventListener('click', aoClicar);
  doc.addEventListener('change', aoMudar);
  doc.addEventListener('keydown', aoTeclar);

  return {
    raiz,
    programa,
    construtores: construtoresRibbon(programa),
    selecionarAba,
    mostrarContextual,
    mostrarToast,
    definirTitulo,
    abrirBackstage,
    fecharBackstage,
    backstageAberto,
    busca,
    alternarRibbon,
    /** Removes the document-wide listeners (pages that rebuild their frame). */
    desmontar() {
      doc.removeEventListener('mousedown', aoPressionar);
      doc.removeEventListener('click', aoClicar);
      doc.removeEventListener('change', aoMudar);
      doc.removeEventListener('keydown', aoTeclar);
      clearTimeout(toast.temporizador);
    },
  };
}

function desligado(el) {
  return el.disabled === true || el.classList.contains('disabled') || el.getAttribute('aria-disabled') === 'true';
}

/** Marks `active` every control whose data-active state holds (`estados[nome]` truthy). */
export function marcarAtivos(raiz, estados) {
  for (const el of raiz.querySelectorAll('[data-active]')) {
    el.classList.toggle('active', Boolean(estados[el.dataset.active]));
  }
}
