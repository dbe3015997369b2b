// The PDF program's frame on the shared application frame: title bar, the
// Início tab's file, page and zoom groups, the work area with its panes, the
// welcome card and the document area, the status bar, the toast and the
// busy overlay. Other parts find their elements by id.
import { atalhoTecla, comAtalho, montarMoldura } from '../shared/moldura.js';
import { esc, icon, urlLogo } from '../shared/uiComum.js';

export const PRODUTO = 'Corvalindo PDF e Selarium';
const TEXTO_OCUPADO = 'Aguarde…';

/** Shortcut text: the macOS text there, elsewhere Ctrl+ and the letter. */
export const textoAtalho = (tecla, mac, plataforma) => atalhoTecla(tecla, mac, plataforma);

function painelInicio(b, plataforma) {
  const t = (tecla, mac) => textoAtalho(tecla, mac, plataforma);
  const arquivo = b.ribbonLarge('open', 'pdfOpen', 'Abrir<br>PDF…', { title: comAtalho('Abrir PDF', t('A', '⌘O')) })
    + b.ribbonLarge('print', 'pdfPrint', 'Imprimir', { title: comAtalho('Imprimir o PDF', t('P', '⌘P')) })
    + `<div class="col">${b.ribbonSmall('saveAs', 'save', 'Salvar cópia como…', { title: comAtalho('Salvar uma cópia do PDF', t('B', '⌘S')) })}`
    + `${b.ribbonSmall('closeDoc', 'doc', 'Fechar PDF')}</div>`;
  const paginas = '<div class="grid2"><div class="row">'
    + b.ribbonIcon('first', 'firstPage', 'Primeira página (Home)')
    + b.ribbonIcon('prev', 'prevPage', 'Página anterior (PageUp)')
    + '<input id="pgInput" class="num-sm pg-in" type="text" inputmode="numeric" value="1" title="Ir para a página" aria-label="Ir para a página">'
    + '<span id="pgDe" class="pg-de">de 0</span>'
    + b.ribbonIcon('next', 'nextPage', 'Próxima página (PageDown)')
    + b.ribbonIcon('last', 'lastPage', 'Última página (End)')
    + '</div><div class="row pg-dica">Digite o número e tecle Enter para ir à página</div></div>';
  const zoom = b.ribbonLarge('fitWidth', 'fitWidth', 'Ajustar à<br>largura')
    + b.ribbonLarge('fitPage', 'fitPage', 'Ajustar à<br>página')
    + b.ribbonLarge('zoom100', 'zoom100', '100%')
    + `<div class="col">${b.ribbonSmall('zoomIn', 'findS', 'Ampliar', { title: comAtalho('Ampliar', 'Ctrl++') })}`
    + `${b.ribbonSmall('zoomOut', 'findS', 'Reduzir', { title: comAtalho('Reduzir', 'Ctrl+−') })}</div>`;
  return b.ribbonGroup('Arquivo', arquivo) + b.ribbonGroup('Páginas', paginas) + b.ribbonGroup('Zoom', zoom);
}

// Brand and the quick buttons of the title bar; signing and verification join them with their parts.
function barraRapida(plataforma) {
  const t = (tecla, mac) => textoAtalho(tecla, mac, plataforma);
  const botao = (comando, icone, dica) =>
    `<button type="button" class="qbtn" data-cmd="${comando}" title="${esc(dica)}">${icon(icone, 'S')}</button>`;
  return `<span class="brand"><img src="${esc(urlLogo)}" alt="Corvalindo" width="24" height="24"><b>Corvalindo</b> <span>PDF e Selarium</span></span>`
    + botao('open', 'doc', comAtalho('Abrir PDF', t('A', '⌘O')))
    + botao('print', 'print', comAtalho('Imprimir', t('P', '⌘P')));
}

const TRABALHO = `<div class="workspace" id="workspace">
  <aside id="thumbs" class="semdoc" aria-label="Miniaturas das páginas"></aside>
  <aside id="marcpane" aria-label="Marcadores"></aside>
  <div id="center">
    <div id="docTabs" hidden></div>
    <div id="stage" class="vazio" tabindex="-1">
      <div id="welcome">
        <img class="wl-logo" src="${esc(urlLogo)}" alt="" width="148" height="148">
        <h1><b>Corvalindo</b> <span>PDF e Selarium</span></h1>
        <p class="wl-sub">Abra um PDF para ler, confira as assinaturas dele e assine com o seu certificado digital. Para vários arquivos de uma vez, use “Assinar vários”.</p>
        <div class="wl-btns"><button type="button" class="wl-btn principal" data-cmd="open"><span class="lbl">Abrir PDF…</span></button></div>
        <div id="wlDrop"><b>Solte um PDF aqui</b><small>ou clique em “Abrir PDF…”</small></div>
      </div>
    </div>
  </div>
  <aside id="sigpane" aria-label="Assinaturas"></aside>
</div>`;

const STATUS = `<span class="it" id="stPag">Nenhum PDF aberto</span>
  <button type="button" class="it sig-chip sem" id="stSig" title="Mostrar ou esconder o painel de assinaturas" hidden>Assinaturas</button>
  <span class="grow"></span>
  <span class="it" id="stInfo"></span>
  <div class="zoom">
    <button type="button" class="zb" id="zMinus" title="Diminuir zoom">−</button>
    <input type="range" id="zRange" min="50" max="300" value="100" aria-label="Zoom">
    <button type="button" class="zb" id="zPlus" title="Aumentar zoom">+</button>
    <span class="pct" id="zPct">100%</span>
    <button type="button" class="zb" id="zFit" title="Ajustar à largura da janela">↔</button>
  </div>`;

/**
 * Writes the frame into the root element `app` and answers
 * {moldura, toast, mostrarOcupado, el}. `comandos` is the command table the
 * frame's clicks run (filled later: the table object is read at each click);
 * `backstage` the frame's backstage pages.
 * @param {HTMLElement} app
 * @param {{comandos: object, desktop?: boolean, plataforma?: string, backstage?: object}} opcoes
 */
export function montarShell(app, { comandos, desktop = false, plataforma, backstage } = {}) {
  const moldura = montarMoldura(app, {
    backstage,
    programa: 'pdf',
    abas: [['home', 'Início']],
    qat: barraRapida(plataforma),
    paineis: {},
    comandos,
    trabalho: TRABALHO,
    status: STATUS,
    desktop,
    plataforma,
  });
  app.querySelector('[data-panel="home"]').innerHTML = painelInicio(moldura.construtores, plataforma);
  const busy = app.ownerDocument.createElement('div');
  busy.id = 'busy';
  busy.innerHTML = `<div class="busy-box" role="status" aria-live="polite">${TEXTO_OCUPADO}</div>`;
  app.append(busy);

  const el = {};
  for (const id of ['app', 'docTitle', 'saveState', 'workspace', 'thumbs', 'marcpane', 'sigpane', 'center', 'docTabs', 'stage',
    'welcome', 'wlDrop', 'pgInput', 'pgDe', 'stPag', 'stSig', 'stInfo', 'zMinus', 'zRange', 'zPlus', 'zPct', 'zFit', 'toast', 'busy']) {
    el[id] = id === 'app' ? app : app.querySelector(`#${id}`);
  }

  /** Shows a short notice; a new one replaces the text and restarts the 3.2 s. */
  const toast = (texto) => moldura.mostrarToast(String(texto));

  /** Shows or hides the busy overlay, which takes every pointer event while shown. */
  function mostrarOcupado(ligado, texto = TEXTO_OCUPADO) {
    busy.classList.toggle('on', Boolean(ligado));
    busy.firstElementChild.textContent = texto;
  }

  return { moldura, toast, mostrarOcupado, el };
}
