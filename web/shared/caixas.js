// Modal layers: one builder for every box that stands over the page (form
// dialogs, message boxes, and the update, notices, recovery, progress and
// export boxes of other modules), and the two kinds this module shows itself.
// Form dialogs and message boxes are promises: a value when confirmed, null
// when cancelled, closed or escaped. Bodies given as markup are inserted as
// they are: callers escape any data they put into them.
//
// While a layer is open it holds the keyboard: the focus stays inside the
// top layer (Tab and Shift+Tab cycle through its controls), Escape goes to the
// top layer alone and never reaches the page behind it. A newer layer always
// stands above the older ones, whatever its own level.
import { esc, h } from './marcacao.js';
import { closePopup } from './popups.js';

// Serial for the title ids that label each box; only ever increases.
const serie = { proximo: 1 };

// Every layer this module built and that is open: overlay element -> record.
const abertas = new Map();

const FOCAVEIS = [
  'button:not([disabled])', 'input:not([disabled]):not([type=hidden])', 'select:not([disabled])',
  'textarea:not([disabled])', 'a[href]', '[tabindex]:not([tabindex="-1"])', '[contenteditable="true"]',
].join(', ');

const visivel = (el) => !el.hidden && el.getClientRects().length > 0;

const nivelDe = (el) => {
  const n = Number.parseInt(getComputedStyle(el).zIndex, 10);
  return Number.isFinite(n) ? n : 0;
};

/**
 * Every modal layer shown in the page, ours or not (any visible element of
 * class `overlay`), from the bottom to the top: by level, then by age.
 */
function camadasVisiveis(doc = document) {
  return [...doc.querySelectorAll('.overlay')].filter(visivel)
    .map((el, ordem) => ({ el, nivel: nivelDe(el), ordem }))
    .sort((a, b) => a.nivel - b.nivel || a.ordem - b.ordem);
}

/** The top layer's element, or null when no modal layer is open. */
export function camadaDoTopo(doc = document) {
  return camadasVisiveis(doc).at(-1)?.el ?? null;
}

/** True while a modal layer stands over the page (the frame then ignores its keys and clicks). */
export function modalAberto(doc = document) {
  return camadaDoTopo(doc) !== null;
}

// Controls Tab visits in a box, in order. Of a group of radio buttons Tab
// visits only the checked one (or the first, when none is checked).
function focaveis(caixa) {
  const vistos = new Set();
  return [...caixa.querySelectorAll(FOCAVEIS)].filter((el) => {
    if (!visivel(el) || el.closest('[inert]')) return false;
    if (el.type !== 'radio' || !el.name) return true;
    const grupo = `${el.form ? '' : 'sem-form'}|${el.name}`;
    if (vistos.has(grupo)) return false;
    const marcado = [...caixa.querySelectorAll('input[type=radio]')].find((r) => r.name === el.name && r.form === el.form && r.checked);
    if (marcado && marcado !== el) return false;
    vistos.add(grupo);
    return true;
  });
}

const mesmoControle = (a, b) => a === b
  || (a?.type === 'radio' && b?.type === 'radio' && a.name !== '' && a.name === b.name && a.form === b.form);

// The caret or selection inside the editable element `el` (text being
// edited), kept while a box stands over it: focus() alone would put the caret
// back at the start of the text, or nowhere.
function faixaDentro(doc, el) {
  const sel = doc.getSelection();
  if (!el?.isContentEditable || !sel?.rangeCount) return null;
  const faixa = sel.getRangeAt(0);
  if (!el.contains(faixa.startContainer) || !el.contains(faixa.endContainer)) return null;
  const invertida = sel.anchorNode === faixa.endContainer && sel.anchorOffset === faixa.endOffset && !faixa.collapsed;
  return { faixa: faixa.cloneRange(), invertida };
}

function devolverFaixa(doc, el, guardada) {
  const faixa = guardada?.faixa;
  if (!faixa || !el.contains(faixa.startContainer) || !el.contains(faixa.endContainer)) return;
  const [a, b] = guardada.invertida
    ? [[faixa.endContainer, faixa.endOffset], [faixa.startContainer, faixa.startOffset]]
    : [[faixa.startContainer, faixa.startOffset], [faixa.endContainer, faixa.endOffset]];
  doc.getSelection().setBaseAndExtent(...a, ...b);
}

function focarDentro(registro, ultimo = false) {
  const lista = focaveis(registro.caixa);
  const alvo = (ultimo ? lista.at(-1) : lista[0]) ?? registro.caixa;
  alvo.focus({ preventScroll: true });
}

// The keyboard guard, installed once per document on the window (capture
// phase), so it sees each key before any handler of the page.
const guardados = new WeakSet();
function instalarGuarda(doc) {
  if (guardados.has(doc)) return;
  guardados.add(doc);
  const janela = doc.defaultView;
  janela.addEventListener('keydown', (e) => {
    const topo = camadaDoTopo(doc);
    const registro = topo && abertas.get(topo);
    if (!registro) return; // no layer, or the top one is someone else's
    if (e.key === 'Escape') {
      // An open pop-up inside the box closes first, on its own listener.
      if (doc.querySelector('body > .popup')) return;
      e.preventDefault();
      e.stopPropagation();
      registro.aoEscapar?.();
      return;
    }
    if (e.key !== 'Tab' || e.altKey || e.ctrlKey || e.metaKey) return;
    const ativo = doc.activeElement;
    const lista = focaveis(registro.caixa);
    const dentro = ativo && ativo !== registro.caixa && registro.caixa.contains(ativo);
    if (!dentro || lista.length === 0) {
      e.preventDefault();
      focarDentro(registro, e.shiftKey);
    } else if (!e.shiftKey && mesmoControle(ativo, lista.at(-1))) {
      e.preventDefault();
      lista[0].focus();
    } else if (e.shiftKey && mesmoControle(ativo, lista[0])) {
      e.preventDefault();
      lista.at(-1).focus();
    } else {
      // WebKitGTK leaves colour fields out of the Tab order, tabindex or not:
      // Tab into or out of one moves the focus here, in document order, so a
      // colour is reached by keyboard in every engine (Space opens its chooser).
      const i = lista.findIndex((el) => mesmoControle(ativo, el));
      const alvo = i < 0 ? null : lista[i + (e.shiftKey ? -1 : 1)];
      if (alvo && (alvo.type === 'color' || ativo.type === 'color')) {
        e.preventDefault();
        alvo.focus();
      }
    }
  }, true);
  // Focus that lands behind the top layer (a script, a click through) goes back into it.
  // Focus that leaves the top box (an editor taking it back on its next
  // frame, say) returns to the control that last held it there, so what is
  // typed next still goes to that field and never to the page below.
  doc.addEventListener('focusin', (e) => {
    const topo = camadaDoTopo(doc);
    const registro = topo && abertas.get(topo);
    if (!registro) return;
    if (topo.contains(e.target)) {
      registro.ultimoFoco = e.target;
      return;
    }
    const ultimo = registro.ultimoFoco;
    if (ultimo?.isConnected && registro.caixa.contains(ultimo) && visivel(ultimo)) ultimo.focus({ preventScroll: true });
    else focarDentro(registro);
  }, true);
}

/**
 * Builds a modal layer: the full-window veil (class `overlay`) holding the
 * box (class `dialog`, role dialog) with a header (the escaped `titulo` and,
 * unless `botaoFechar` is false, the close button "✕"), a body and a footer.
 * Options: `titulo`, `rotulo` (accessible name when it differs from the
 * title), `classeCamada` and `classeCaixa` (extra classes, e.g. a module's
 * own level and width), `botaoFechar`, `aoEscapar` (what Escape does; without
 * it Escape does nothing while the layer is on top).
 * `mostrar(foco)` places the layer above every open one and focuses `foco`,
 * or the box itself when there is nothing to focus (so Tab and Escape still
 * reach it); `remover()` takes it away and gives the focus back, with the
 * caret or selection it had when the focus was in editable text.
 * @returns {{el: HTMLElement, caixa: HTMLElement, corpo: HTMLElement, rodape: HTMLElement,
 *   fechar: HTMLButtonElement|null, aoEscapar: (() => void)|null,
 *   mostrar: (foco?: HTMLElement|null) => void, remover: () => void}}
 */
export function camadaModal({ titulo = '', rotulo = null, classeCamada = '', classeCaixa = '', botaoFechar = true, aoEscapar = null } = {}) {
  const idTitulo = `dlg-titulo-${serie.proximo++}`;
  const nome = rotulo == null ? `aria-labelledby="${idTitulo}"` : `aria-label="${esc(rotulo)}"`;
  const el = h(`<div class="overlay ${esc(classeCamada)}">
    <div class="dialog ${esc(classeCaixa)}" role="dialog" aria-modal="true" ${nome} tabindex="-1">
      <div class="dh"><span class="t" id="${idTitulo}">${esc(titulo)}</span>${botaoFechar ? '<button type="button" class="x" title="Fechar" aria-label="Fechar">✕</button>' : ''}</div>
      <div class="db"></div>
      <div class="df"></div>
    </div>
  </div>`);
  const caixa = el.querySelector('.dialog');
  const registro = {
    el,
    caixa,
    corpo: el.querySelector('.db'),
    rodape: el.querySelector('.df'),
    fechar: el.querySelector('.dh .x'),
    aoEscapar,
    anterior: null,
    faixa: null,
    mostrar(foco = null) {
      const doc = el.ownerDocument;
      instalarGuarda(doc);
      const topo = camadasVisiveis(doc).at(-1);
      registro.anterior = doc.activeElement;
      registro.faixa = faixaDentro(doc, registro.anterior);
      // A pop-up of the page behind does not stay over the box; the ones
      // opened from inside the box later close first on Escape.
      closePopup();
      abertas.set(el, registro);
      doc.body.append(el);
      if (topo && nivelDe(el) <= topo.nivel) el.style.zIndex = String(topo.nivel + 1);
      (foco ?? caixa).focus({ preventScroll: true });
    },
    remover() {
      const doc = el.ownerDocument;
      const tinhaFoco = el.contains(doc.activeElement);
      abertas.delete(el);
      el.remove();
      if (!tinhaFoco) return;
      const topo = camadaDoTopo(doc);
      const anterior = registro.anterior;
      if (anterior?.isConnected && (!topo || topo.contains(anterior))) {
        anterior.focus({ preventScroll: true });
        devolverFaixa(doc, anterior, registro.faixa);
      } else if (topo && abertas.has(topo)) focarDentro(abertas.get(topo));
    },
  };
  // A press on the veil keeps the focus where it is.
  el.addEventListener('mousedown', (e) => { if (e.target === el) e.preventDefault(); });
  return registro;
}

function controle(campo) {
  const tipo = campo.type || 'text';
  const valor = campo.value == null ? '' : String(campo.value);
  if (tipo === 'select') {
    const opcoes = (campo.options ?? []).map((o) => {
      const v = String(o.value ?? '');
      return `<option value="${esc(v)}"${v === valor ? ' selected' : ''}>${esc(o.label ?? v)}</option>`;
    }).join('');
    return `<select data-campo="${esc(campo.id)}">${opcoes}</select>`;
  }
  const extras = [
    campo.placeholder != null ? ` placeholder="${esc(campo.placeholder)}"` : '',
    campo.step != null ? ` step="${esc(campo.step)}"` : '',
  ].join('');
  return `<input type="${esc(tipo)}" data-campo="${esc(campo.id)}" value="${esc(valor)}"${extras}>`;
}

function lerCampos(raiz) {
  const valores = {};
  for (const el of raiz.querySelectorAll('[data-campo]')) {
    valores[el.dataset.campo] = el.type === 'checkbox' ? String(el.checked) : String(el.value ?? '');
  }
  return valores;
}

/**
 * Modal form. `fields` are `CampoDialogo` records {id, label, type, value,
 * placeholder, step, options}; any control inside `html` marked with
 * `data-campo="<id>"` is read the same way. Resolves to {id: text} when
 * confirmed (the confirm button, or Enter outside a button), or null when
 * cancelled (cancel, close button, Escape). Never rejects.
 * For modules that build richer boxes on it: `classeCamada`/`classeCaixa`
 * draw the box in the module's own style; `preparar(camada)` runs once the
 * box is built, before it is shown; `podeConfirmar()`, when given, holds the
 * confirmation while it answers false; `focarOk` gives the focus to the
 * confirm button instead of the first field.
 * @param {{title?: string, html?: string, fields?: object[], ok?: string, cancel?: string|false,
 *   classeCamada?: string, classeCaixa?: string, preparar?: (camada: object) => void,
 *   podeConfirmar?: () => boolean, focarOk?: boolean}} opcoes
 * @returns {Promise<Record<string, string>|null>}
 */
export function dialog({
  title = '', html = '', fields = [], ok = 'OK', cancel = 'Cancelar',
  classeCamada = '', classeCaixa = '', preparar = null, podeConfirmar = null, focarOk = false,
} = {}) {
  const c = camadaModal({ titulo: title, classeCamada, classeCaixa });
  c.corpo.innerHTML = html || '';
  for (const campo of fields ?? []) {
    c.corpo.append(h(`<label class="fld"><span>${esc(campo.label ?? '')}</span>${controle(campo)}</label>`));
  }
  const botaoOk = h(`<button type="button" class="ok">${esc(ok ?? 'OK')}</button>`);
  c.rodape.append(botaoOk);
  const botaoCancelar = cancel === false ? null : h(`<button type="button" class="cancel">${esc(cancel ?? 'Cancelar')}</button>`);
  if (botaoCancelar) c.rodape.append(botaoCancelar);

  const resposta = new Promise((resolver) => {
    const terminar = (confirmado) => {
      if (confirmado && podeConfirmar && !podeConfirmar()) return;
      const valores = lerCampos(c.el);
      c.remover();
      resolver(confirmado ? valores : null);
    };
    botaoOk.addEventListener('click', () => terminar(true));
    botaoCancelar?.addEventListener('click', () => terminar(false));
    c.fechar.addEventListener('click', () => terminar(false));
    c.aoEscapar = () => terminar(false);
    c.el.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' || e.isComposing) return;
      // On a button Enter presses that button; in a text area it is a new line.
      const alvo = e.target;
      if (alvo.closest('button') || alvo.tagName === 'TEXTAREA') return;
      e.preventDefault();
      terminar(true);
    });
  });
  preparar?.(c);
  if (focarOk) {
    c.mostrar(botaoOk);
  } else {
    c.mostrar(c.el.querySelector('input, select'));
    const primeiraEntrada = c.el.querySelector('input');
    if (primeiraEntrada && typeof primeiraEntrada.select === 'function') primeiraEntrada.select();
  }
  return resposta;
}

/**
 * Message box with one button per entry {id, label, primary}, in order.
 * Resolves to the pressed button's id, or null when closed with the close
 * button or Escape. The first primary button takes the focus; without one,
 * the box itself does. A button without an id is a programming error and
 * throws at once. `aparencia` {classeCamada, classeCaixa} draws the box in
 * a module's own style.
 * @param {string} titulo
 * @param {string} corpo markup, inserted unescaped
 * @param {{id: string, label: string, primary?: boolean}[]} botoes
 * @param {{classeCamada?: string, classeCaixa?: string}} [aparencia]
 * @returns {Promise<string|null>}
 */
export function choose(titulo, corpo, botoes = [], { classeCamada = '', classeCaixa = '' } = {}) {
  for (const b of botoes) {
    if (b == null || b.id == null || String(b.id) === '') {
      throw new TypeError(`choose: botão sem id (${JSON.stringify(b?.label ?? b)})`);
    }
  }
  const c = camadaModal({ titulo, classeCamada, classeCaixa: `msgbox ${classeCaixa}` });
  c.corpo.innerHTML = corpo || '';
  for (const b of botoes) {
    c.rodape.append(h(`<button type="button"${b.primary ? ' class="ok"' : ''} data-escolha="${esc(b.id)}">${esc(b.label ?? b.id)}</button>`));
  }
  const resposta = new Promise((resolver) => {
    const terminar = (valor) => {
      c.remover();
      resolver(valor);
    };
    c.fechar.addEventListener('click', () => terminar(null));
    c.caixa.addEventListener('click', (e) => {
      const alvo = e.target.closest('[data-escolha]');
      if (alvo && c.caixa.contains(alvo)) terminar(alvo.dataset.escolha);
    });
    c.aoEscapar = () => terminar(null);
  });
  c.mostrar(c.rodape.querySelector('.ok'));
  return resposta;
}
