// In-cell editing through the text area that always holds the focus: opening
// an edit (typing, F2, double click, the formula bar), committing and
// cancelling, placing the editor over the cell, the coloured mirror of a
// formula, and picking references with the pointer or the arrow keys.
// Methods of GridView.
import { assistMode, toggleAbsolute, a1, extractRefs } from '../formula.js';
import { normalizeRange } from '../folha.js';
import { LAST_ROW, LAST_COL } from '../valores.js';
import { METRICA, refColor } from './tema.js';
import { fontText } from './texto.js';

const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));
const MARGEM_DIREITA = 18;

/** The relative A1 text of a picked range: one cell, or both corners joined by a colon. */

// Relative luminance of a "#rrggbb" colour (0 black, 1 white).
function luminancia(cor) {
  const m = /^#?([0-9a-f]{6})$/i.exec(String(cor));
  if (!m) return 0;
  const n = parseInt(m[1], 16);
  const canal = (v) => { const x = v / 255; return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4; };
  return 0.2126 * canal(n >> 16) + 0.7152 * canal((n >> 8) & 255) + 0.0722 * canal(n & 255);
}

/** The editor's background for text of colour `cor` over a cell filled `fundo`: the fill, unless the text would not show on it. */
export function fundoDoEditor(cor, fundo) {
  const [a, b] = [luminancia(cor), luminancia(fundo)];
  if ((Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05) >= 1.6) return fundo;
  return a > 0.5 ? '#595959' : '#ffffff';
}

export function textoDaReferencia(g) {
  return g.r1 === g.r2 && g.c1 === g.c2 ? a1(g.r1, g.c1) : `${a1(g.r1, g.c1)}:${a1(g.r2, g.c2)}`;
}

export const metodosEdicao = {
  /** True while an in-cell edit is open. */
  get editing() { return this.edit !== null; },

  /** The function giving the formula bar's caret (by default the end of the edit text). */
  setBarCaret(fn) { this.barCaret = typeof fn === 'function' ? fn : null; },

  /** Opens an edit of the active cell in mode 'enter' or 'edit'; nothing when one is open. */
  startEdit(mode, text, fromBar = false) {
    if (this.edit) return;
    const a = this.sel.active;
    const m = this.sheet.mergeAt(a.r, a.c);
    const r = m ? m.r1 : a.r;
    const c = m ? m.c1 : a.c;
    const texto = text ?? String(this.hooks.editText(this.sheet, r, c) ?? '');
    this.edit = { r, c, mode: mode === 'edit' ? 'edit' : 'enter', text: texto, point: null, fromBar: !!fromBar };
    this.pointTip = null;
    this.pointAnchor = null;
    this.proxy.value = texto;
    this.hooks.onEditState(true);
    this.positionEditor();
    this.hooks.onEditText(texto, texto.length);
    this.invalidateOver();
    if (!fromBar) {
      this.focus();
      this.proxy.setSelectionRange(texto.length, texto.length);
    }
    this.colorirEspelho();
    this.updateAssist();
  },

  /** The text area's first input with no edit open: an edit in mode enter with the typed text. */
  beginEditFromTyping() {
    if (this.edit) return;
    const texto = this.proxy.value;
    this.startEdit('enter', texto);
  },

  /** The formula bar changed the text: opens an edit from the bar when none is open. */
  setEditTextFromBar(text, caret) {
    if (!this.edit) this.startEdit('edit', undefined, true);
    this.edit.text = String(text);
    this.edit.point = null;
    this.proxy.value = this.edit.text;
    this.positionEditor();
    this.colorirEspelho();
    this.invalidateOver();
    this.updateAssist(caret);
  },

  /** The text area's input during an edit: the text follows it. */
  aoDigitar() {
    if (!this.edit) {
      this.beginEditFromTyping();
      return;
    }
    this.edit.text = this.proxy.value;
    this.edit.point = null;
    this.pointTip = null;
    const caret = this.proxy.selectionStart;
    this.hooks.onEditText(this.edit.text, caret);
    this.positionEditor();
    this.colorirEspelho();
    this.invalidateOver();
    this.updateAssist(caret);
  },

  /** Stores the edit through the application; true when stored (or when no edit was open). */
  commitEdit() {
    const e = this.edit;
    if (!e) return true;
    const ok = this.hooks.commit(this.sheet, e.r, e.c, e.text);
    if (!ok) {
      this.focusEditor();
      return false;
    }
    this.fecharEdicao();
    return true;
  },

  /** Closes the edit without storing anything. */
  cancelEdit() {
    if (!this.edit) return;
    this.fecharEdicao();
  },

  fecharEdicao() {
    this.edit = null;
    this.pointTip = null;
    this.pointAnchor = null;
    this.proxy.value = '';
    this.fecharSugestoes();
    this.fecharDica();
    this.hooks.onEditState(false);
    this.positionEditor();
    this.invalidate();
    this.focus();
  },

  /** Commit, then move as Enter or Tab would (used by the formula bar). */
  commitAndMove(kind, direction = 1) {
    if (!this.commitEdit()) return false;
    if (kind === 'tab') this.moveAfterTab(direction);
    else this.moveAfterEnter(direction);
    return true;
  },

  /** Focuses the text area without scrolling the page. */
  focus() { this.proxy.focus({ preventScroll: true }); },

  /** Returns the focus to the editor, unless the edit came from the formula bar. */
  focusEditor() {
    if (this.edit?.fromBar) return;
    this.focus();
  },

  /** Inserts text at the caret of the open edit, replacing the selected text. */
  inserirNoEditor(texto) {
    const p = this.proxy;
    p.setRangeText(texto, p.selectionStart, p.selectionEnd, 'end');
    this.aoDigitar();
  },

  /** Places the text area (and the mirror, hint and list) over the edited cell. */
  positionEditor() {
    const p = this.proxy;
    const espelho = this.mirror;
    if (!this.edit) {
      Object.assign(p.style, { left: '0px', top: '0px', width: '1px', height: '1px', font: '', padding: '0px', textAlign: 'left' });
      p.classList.remove('editing', 'formula');
      espelho.style.display = 'none';
      return;
    }
    const e = this.edit;
    const st = this.wb.styleAt(this.sheet, e.r, e.c);
    const q = this.cellScreenRect(e.r, e.c);
    const z = this.zoom;
    const tam = (st.fs ?? 11) * METRICA.pontoParaPixel * z;
    const font = fontText(st, z);
    const linhas = e.text.split('\n');
    const larguraM = this.textWidth(font, 'M');
    const maisLarga = linhas.reduce((m, l) => Math.max(m, this.textWidth(font, l)), 0);
    const limite = Math.max(q.w, this.w - MARGEM_DIREITA - q.x);
    const largura = Math.max(q.w, Math.min(limite, maisLarga + larguraM + 14 * z));
    let n = linhas.length;
    if (st.wrap || maisLarga + larguraM + 14 * z > limite) {
      const util = Math.max(10, largura - 6 * z);
      n = linhas.reduce((soma, l) => soma + Math.max(1, Math.ceil(this.textWidth(font, l) / util)), 0);
    }
    const altura = Math.max(q.h, n * tam * METRICA.entrelinha + 4 * z);
    const formula = e.text.startsWith('=');
    const estilo = {
      left: `${q.x}px`, top: `${q.y}px`, width: `${largura}px`, height: `${altura}px`,
      font, lineHeight: `${tam * METRICA.entrelinha}px`, padding: `${2 * z}px ${3 * z}px`,
      textAlign: st.ha === 'center' || st.ha === 'right' ? st.ha : 'left',
    };
    Object.assign(p.style, estilo);
    p.classList.add('editing');
    p.classList.toggle('formula', formula);
    // The typed text in the cell's colour, on the cell's fill; a colour that
    // would not show on it (white text, no fill) gets a background it shows on.
    const cor = st.fc ?? '#000000';
    const fundo = fundoDoEditor(cor, st.bg ?? '#ffffff');
    p.style.setProperty('--ed-color', formula ? 'transparent' : cor);
    p.style.setProperty('--ed-caret', formula ? '#000000' : cor);
    p.style.setProperty('--ed-bg', formula ? 'transparent' : fundo);
    if (p.scrollHeight > p.clientHeight) p.style.height = `${p.scrollHeight + 2}px`;
    Object.assign(espelho.style, estilo, { height: p.style.height, display: formula ? 'block' : 'none' });
    const abaixo = `${q.y + parseFloat(p.style.height) + 2}px`;
    this.suggest.style.left = `${q.x}px`;
    this.suggest.style.top = abaixo;
    this.tip.style.left = `${q.x}px`;
    this.tip.style.top = abaixo;
  },

  /** The mirror behind a formula: the same text, each reference in its colour. */
  colorirEspelho() {
    const m = this.mirror;
    m.textContent = '';
    if (!this.edit || !this.edit.text.startsWith('=')) return;
    const texto = this.edit.text;
    const doc = m.ownerDocument;
    let i = 0;
    extractRefs(texto).forEach((ref, k) => {
      if (ref.start > i) m.appendChild(doc.createTextNode(texto.slice(i, ref.start)));
      const span = doc.createElement('span');
      span.style.color = refColor(k);
      span.textContent = texto.slice(ref.start, ref.end);
      m.appendChild(span);
      i = ref.end;
    });
    // A final line break needs a character after it to take room.
    m.appendChild(doc.createTextNode(texto.slice(i) + (texto.endsWith('\n') ? ' ' : '')));
  },

  // Where the caret of the edit stands: the pick's end, the bar's caret, or the text area's.
  caretDaEdicao() {
    const e = this.edit;
    if (e.point) return e.point.end;
    const doc = this.host.ownerDocument;
    if (e.fromBar || doc.activeElement !== this.proxy) return this.barCaret ? this.barCaret() : e.text.length;
    return this.proxy.selectionStart;
  },

  /** True when a click or an arrow key may put a reference into the formula being edited. */
  canPoint() {
    const e = this.edit;
    if (!e || !e.text.startsWith('=')) return false;
    return assistMode(e.text, this.caretDaEdicao()).mode !== 'other';
  },

  /**
   * Puts the reference of (r, c) — or of the range to (r2, c2), or from the
   * current pick's first corner when extending — into the formula at the
   * caret, replacing the current pick or the reference under the caret.
   */
  pointStart(r, c, extend = false, r2, c2) {
    const e = this.edit;
    if (!e) return;
    let inicio;
    let fim;
    if (e.point) {
      inicio = e.point.start;
      fim = e.point.end;
    } else {
      const caret = this.caretDaEdicao();
      const modo = assistMode(e.text, caret);
      if (modo.mode === 'ref') { inicio = modo.refStart; fim = modo.refEnd; } else { inicio = caret; fim = caret; }
    }
    let bruto;
    if (extend && e.point) bruto = { r1: e.point.anchor.r, c1: e.point.anchor.c, r2: r, c2: c };
    else if (r2 !== undefined && c2 !== undefined) bruto = { r1: r, c1: c, r2, c2 };
    else bruto = { r1: r, c1: c, r2: r, c2: c };
    const rect = this.expandMerges(normalizeRange(bruto));
    const ref = textoDaReferencia(rect);
    e.text = e.text.slice(0, inicio) + ref + e.text.slice(fim);
    const ancora = extend && e.point ? e.point.anchor : { r: bruto.r1, c: bruto.c1 };
    e.point = { start: inicio, end: inicio + ref.length, rect, anchor: ancora };
    this.proxy.value = e.text;
    if (!e.fromBar) this.proxy.setSelectionRange(e.point.end, e.point.end);
    this.hooks.onEditText(e.text, e.point.end);
    this.colorirEspelho();
    this.positionEditor();
    this.invalidateOver();
    const ponta = r2 !== undefined ? { r: r2, c: c2 } : { r, c };
    this.pointAnchor = { ...ancora };
    this.pointTip = ponta;
    this.ensureVisible(ponta.r, ponta.c);
  },

  /** An arrow key in mode enter while picking: moves the pick's tip (Shift grows it from its fixed end). */
  pickWithArrow(dr, dc, extend) {
    const e = this.edit;
    const de = e.point && this.pointTip ? this.pointTip : { r: e.r, c: e.c };
    const tip = { r: clamp(de.r + dr, 0, LAST_ROW), c: clamp(de.c + dc, 0, LAST_COL) };
    if (extend && e.point && this.pointAnchor) this.pointStart(this.pointAnchor.r, this.pointAnchor.c, false, tip.r, tip.c);
    else this.pointStart(tip.r, tip.c, false);
  },

  /** F4: cycles the reference at the caret between relative and absolute forms. */
  alternarAbsoluto() {
    const e = this.edit;
    if (!e || !e.text.startsWith('=')) return;
    const t = toggleAbsolute(e.text, this.caretDaEdicao());
    if (!t) return;
    e.text = t.text;
    e.point = null;
    this.proxy.value = t.text;
    this.proxy.setSelectionRange(t.caret, t.caret);
    this.hooks.onEditText(t.text, t.caret);
    this.colorirEspelho();
    this.positionEditor();
    this.invalidateOver();
  },

  /** The caret moved (key up, mouse up in the text area): the pick ends and the assist follows. */
  caretMovido() {
    if (!this.edit) return;
    this.edit.point = null;
    this.pointTip = null;
    this.updateAssist();
  },

  /** Text pasted into an open edit: plain text, line ends as LF, trailing breaks dropped. */
  colarNoEditor(texto) {
    this.inserirNoEditor(String(texto).replace(/\r\n?/g, '\n').replace(/\n+$/, ''));
  },
};
