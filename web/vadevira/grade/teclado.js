// The keyboard of the grid, read from the text area that holds the focus:
// the function list's keys, the keys of an open edit, and with no edit the
// application's shortcuts first, then navigation. Methods of GridView.
import { LAST_ROW, LAST_COL } from '../valores.js';

const SETAS = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
const ehMac = (win) => /Mac/i.test(win?.navigator?.platform ?? '');

export const metodosTeclado = {
  onKeyDown(e) {
    if (e.isComposing || e.keyCode === 229) return;
    if (this.edit) {
      if (this.teclaDaLista(e)) return;
      this.teclaDaEdicao(e);
      return;
    }
    if (this.hooks.key(e)) {
      e.preventDefault();
      return;
    }
    if (this.teclaDeNavegacao(e)) e.preventDefault();
  },

  // Keys while the function list is open; true when the list took the key.
  teclaDaLista(e) {
    if (!this.suggestItems.length) return false;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      this.moverSugestao(e.key === 'ArrowDown' ? 1 : -1);
      return true;
    }
    if (e.key === 'Tab') {
      e.preventDefault();
      this.applySuggestion();
      return true;
    }
    return false;
  },

  teclaDaEdicao(e) {
    const win = this.host.ownerDocument.defaultView;
    const quebra = e.altKey || (ehMac(win) && e.ctrlKey);
    switch (e.key) {
      case 'Escape':
        e.preventDefault();
        this.cancelEdit();
        return;
      case 'Enter':
        e.preventDefault();
        if (quebra) this.inserirNoEditor('\n');
        else if (this.commitEdit()) this.moveAfterEnter(e.shiftKey ? -1 : 1);
        return;
      case 'Tab':
        e.preventDefault();
        if (this.commitEdit()) this.moveAfterTab(e.shiftKey ? -1 : 1);
        return;
      case 'F2':
        e.preventDefault();
        this.edit.mode = this.edit.mode === 'enter' ? 'edit' : 'enter';
        this.edit.point = null;
        this.pointTip = null;
        this.hooks.onEditState(true);
        return;
      case 'F4':
        e.preventDefault();
        this.alternarAbsoluto();
        return;
      default: break;
    }
    const seta = SETAS[e.key];
    if (!seta || this.edit.mode !== 'enter') return;
    e.preventDefault();
    if (!e.ctrlKey && !e.metaKey && !e.altKey && this.canPoint()) {
      this.pickWithArrow(seta[0], seta[1], e.shiftKey);
      return;
    }
    if (this.commitEdit()) this.moveActive(seta[0], seta[1], e.shiftKey);
  },

  // Navigation with no edit open; true when the key was used.
  teclaDeNavegacao(e) {
    const ctrl = e.ctrlKey || e.metaKey;
    const seta = SETAS[e.key];
    if (seta) {
      if (ctrl) this.jumpEdge(seta[0], seta[1], e.shiftKey);
      else this.moveActive(seta[0], seta[1], e.shiftKey);
      return true;
    }
    const g = this.curRange;
    switch (e.key) {
      case 'Tab': this.moveAfterTab(e.shiftKey ? -1 : 1); return true;
      case 'Enter': this.moveAfterEnter(e.shiftKey ? -1 : 1); return true;
      case 'Home': this.moveHome({ ctrl, extend: e.shiftKey }); return true;
      case 'End': this.moveEnd({ ctrl, extend: e.shiftKey }); return true;
      case 'PageDown': this.movePage(1, { extend: e.shiftKey, lateral: e.altKey }); return true;
      case 'PageUp': this.movePage(-1, { extend: e.shiftKey, lateral: e.altKey }); return true;
      case 'F2': this.startEdit('edit'); return true;
      case 'Delete':
      case 'Backspace': this.hooks.clearSelection(); return true;
      case 'Escape':
        this.marching = null;
        return true;
      case ' ':
        if (ctrl && !e.shiftKey) {
          this.select([{ r1: 0, c1: g.c1, r2: LAST_ROW, c2: g.c2 }], this.sel.active, this.sel.anchor, { scroll: false });
          return true;
        }
        if (e.shiftKey && !ctrl) {
          this.select([{ r1: g.r1, c1: 0, r2: g.r2, c2: LAST_COL }], this.sel.active, this.sel.anchor, { scroll: false });
          return true;
        }
        return false;
      default: return false;
    }
  },
};
