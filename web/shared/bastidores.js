// Pieces every program's "Arquivo" view draws: the greeting of its start
// page, the time of a recent entry and the row of a list of choices; the
// wiring of its rows' actions, and the guard that keeps the keyboard off the
// document it covers.
import { esc } from './marcacao.js';
import { icon } from './icones.js';
import { modalAberto } from './caixas.js';

/** The text shown for a recent entry's time: day, abbreviated month, hours and minutes. */
export function textoQuando(ms) {
  const d = new Date(ms);
  if (!Number.isFinite(d.getTime())) return '';
  const dia = d.toLocaleDateString('pt-BR', { day: 'numeric', month: 'short' }).replace('.', '');
  const hora = d.toLocaleTimeString('pt-BR', { hour: '2-digit', minute: '2-digit' });
  return `${dia}, ${hora}`;
}

/** Greeting of the backstage's start page by the local hour. */
export function saudacao(agora = new Date()) {
  const h = agora.getHours();
  if (h < 12) return 'Bom dia';
  if (h < 18) return 'Boa tarde';
  return 'Boa noite';
}

/**
 * A row of a backstage list: `acao` goes into data-bs; `ic` names a small
 * icon (or a large one with `grande`); `data` adds attributes, `extra` markup
 * at the right.
 */
export function linhaBackstage(acao, nome, descricao, { ic = 'doc', grande = false, data = '', extra = '' } = {}) {
  return `<div class="rowi" data-bs="${esc(acao)}"${data}>`
    + `<span class="ic">${icon(ic, grande ? 'L' : 'S')}</span><div class="tx"><div class="nm">${esc(nome)}</div>`
    + `${descricao ? `<div class="pt">${esc(descricao)}</div>` : ''}</div>${extra}</div>`;
}

/** A recent list's markup (entries {title, path, at}): the rows, or `vazio` as a sentence. */
export function listaRecentesBackstage(recentes, vazio) {
  if (!recentes.length) return `<p class="bs-vazio">${esc(vazio)}</p>`;
  return `<div class="bs-list">${recentes.map((r, i) => linhaBackstage('recent', r.title, r.path || 'Neste computador', {
    data: ` data-i="${i}"`, extra: `<span class="dt">${esc(textoQuando(r.at))}</span>`,
  })).join('')}</div>`;
}

// What may hold the focus and take keys while the backstage is shown: the
// backstage itself, and the boxes and menus opened over it.
const SOBRE_O_BACKSTAGE = '#backstage, .overlay, .popup';

// Input that changes a document: keys, text input (an input method's too) and the clipboard.
const ENTRADAS = ['keydown', 'keypress', 'keyup', 'beforeinput', 'textInput', 'input',
  'compositionstart', 'compositionupdate', 'compositionend', 'paste', 'cut'];

const guardas = new WeakMap();

const elementoDe = (no) => (no?.nodeType === 1 ? no : no?.parentElement ?? null);

/**
 * While the backstage (the element "backstage" with the class "open") covers
 * the page, no key, input method text or paste reaches the document behind
 * it: the focus and the selection move out of the document when it opens
 * (and whenever something behind takes the focus), and any such input still
 * aimed behind is stopped before the page's own handlers see it; Escape
 * aimed there leaves the backstage as its "Voltar" button does. When the
 * backstage closes and nothing else took the focus, focus and selection go
 * back where they were. Installed once per document; answers the record of
 * its state.
 */
export function guardarDocumentoCoberto(doc = document) {
  if (guardas.has(doc)) return guardas.get(doc);
  const janela = doc.defaultView;
  const reg = { backstage: null, observador: null, aberto: false, anterior: null, faixa: null };
  guardas.set(doc, reg);
  const permitido = (alvo) => alvo instanceof Element && alvo.closest(SOBRE_O_BACKSTAGE) !== null;
  const aberto = () => Boolean(doc.getElementById('backstage')?.classList.contains('open'));

  // The focus goes into the backstage unless a box stands over it, which
  // keeps the focus itself. A selection left in the document goes too: an
  // input method commits its text where the selection is, focus or not.
  // Both are kept to be given back.
  function recolher() {
    const bs = doc.getElementById('backstage');
    if (!bs || modalAberto(doc)) return;
    const ativo = doc.activeElement;
    if (!permitido(ativo)) {
      if (ativo && ativo !== doc.body) reg.anterior = ativo;
      if (!bs.hasAttribute('tabindex')) {
        bs.tabIndex = -1;
        bs.style.outline = 'none';
      }
      bs.focus({ preventScroll: true });
    }
    const sel = doc.getSelection();
    if (!sel?.rangeCount || permitido(elementoDe(sel.anchorNode))) return;
    const faixa = sel.getRangeAt(0).cloneRange();
    const invertida = !faixa.collapsed && sel.anchorNode === faixa.endContainer && sel.anchorOffset === faixa.endOffset;
    reg.faixa = { faixa, invertida };
    sel.removeAllRanges();
  }

  function devolver() {
    const { anterior, faixa } = reg;
    reg.anterior = null;
    reg.faixa = null;
    const ativo = doc.activeElement;
    const largado = !ativo || ativo === doc.body || Boolean(reg.backstage?.contains(ativo));
    if (!largado || !anterior?.isConnected) return;
    anterior.focus({ preventScroll: true });
    const r = faixa?.faixa;
    if (!r || !anterior.contains(r.startContainer) || !anterior.contains(r.endContainer)) return;
    const [a, b] = faixa.invertida
      ? [[r.endContainer, r.endOffset], [r.startContainer, r.startOffset]]
      : [[r.startContainer, r.startOffset], [r.endContainer, r.endOffset]];
    doc.getSelection()?.setBaseAndExtent(...a, ...b);
  }

  // The frame may build its backstage after this guard, or build it anew:
  // it is looked for until found, and again once it left the page.
  function observar() {
    if (reg.backstage?.isConnected) return;
    const bs = doc.getElementById('backstage');
    if (!bs) return;
    reg.observador?.disconnect();
    reg.backstage = bs;
    reg.aberto = bs.classList.contains('open');
    reg.observador = new janela.MutationObserver(() => {
      const agora = bs.classList.contains('open');
      if (agora === reg.aberto) return;
      reg.aberto = agora;
      if (agora) recolher();
      else devolver();
    });
    reg.observador.observe(bs, { attributes: true, attributeFilter: ['class'] });
    if (reg.aberto) recolher();
  }

  const barrar = (e) => {
    observar();
    if (!aberto() || permitido(e.target)) return;
    if (e.cancelable) e.preventDefault();
    e.stopImmediatePropagation();
    recolher();
    if (e.type === 'keydown' && e.key === 'Escape' && !modalAberto(doc)) {
      doc.querySelector('#backstage [data-bs="back"]')?.click();
    }
  };
  for (const tipo of ENTRADAS) janela.addEventListener(tipo, barrar, true);
  doc.addEventListener('focusin', (e) => {
    observar();
    if (aberto() && !permitido(e.target)) recolher();
  }, true);
  observar();
  janela.queueMicrotask(observar);
  return reg;
}

/**
 * Runs the backstage rows' actions (`acoes`: data-bs name → function of the
 * row) before the frame's own handler, which would draw a page of that name,
 * and keeps the keyboard off the document while the backstage is shown.
 */
export function ligarAcoesBackstage(acoes, doc = document) {
  guardarDocumentoCoberto(doc);
  doc.addEventListener('click', (e) => {
    const alvo = e.target instanceof Element ? e.target.closest('#backstage [data-bs]') : null;
    if (!alvo || !Object.hasOwn(acoes, alvo.dataset.bs)) return;
    e.stopPropagation();
    e.preventDefault();
    Promise.resolve(acoes[alvo.dataset.bs](alvo)).catch((erro) => console.error(erro));
  }, true);
}
