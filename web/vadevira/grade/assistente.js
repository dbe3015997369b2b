// Formula assist while a formula is typed: the list of functions whose
// Portuguese name begins with the name being typed, and the hint with the
// arguments of the innermost known function around the caret, the current
// one in bold. The pure parts are exported for tests; the rest are methods
// of GridView.
import { functionPrefixAt } from '../formula.js';
import { stripAccents } from '../catalogo.js';

const MAX_SUGESTOES = 10;
const COLLATOR = new Intl.Collator('pt-BR');
const chaveNome = (t) => stripAccents(String(t)).toUpperCase();
const ehNome = (ch) => ch !== undefined && /[\p{L}\p{N}._]/u.test(ch);

/** Catalogue entries whose Portuguese name starts with the prefix (accents and case ignored), sorted, at most 10. */
export function suggestionsFor(catalogue, prefix) {
  const p = chaveNome(prefix);
  if (!p) return [];
  return catalogue.filter((e) => chaveNome(e.pt).startsWith(p)).sort((a, b) => COLLATOR.compare(a.pt, b.pt)).slice(0, MAX_SUGESTOES);
}

/** The argument names of a signature: the text between its parentheses split at ";". */
export function argumentNames(sig) {
  const dentro = /\(([\s\S]*)\)\s*$/.exec(sig)?.[1] ?? '';
  return dentro.trim() === '' ? [] : dentro.split(/;\s*/);
}

/**
 * The call around the caret that the hint describes: scanning the text up
 * to the caret outside string literals, "(" opens a call named by the name
 * before it, ")" closes one, ";" moves to the next argument. From the
 * innermost call outwards the first with a catalogue name wins:
 * {entry, arg, args} or null.
 */
export function hintAt(catalogue, text, caret) {
  const s = String(text).slice(0, caret);
  const pilha = [];
  let aspas = false;
  for (let i = 0; i < s.length; i++) {
    const ch = s[i];
    if (ch === '"') { aspas = !aspas; continue; }
    if (aspas) continue;
    if (ch === '(') {
      let j = i;
      while (j > 0 && ehNome(s[j - 1])) j--;
      pilha.push({ nome: s.slice(j, i), arg: 0 });
    } else if (ch === ')') pilha.pop();
    else if (ch === ';' && pilha.length) pilha[pilha.length - 1].arg++;
  }
  if (!pilha.length) return null;
  const porNome = new Map();
  for (const e of catalogue) {
    if (!porNome.has(e.pt.toUpperCase())) porNome.set(e.pt.toUpperCase(), e);
    if (!porNome.has(chaveNome(e.pt))) porNome.set(chaveNome(e.pt), e);
  }
  for (let k = pilha.length - 1; k >= 0; k--) {
    const nome = pilha[k].nome.toUpperCase();
    const entry = nome && (porNome.get(nome) ?? porNome.get(chaveNome(nome)));
    if (!entry) continue;
    const args = argumentNames(entry.sig);
    return { entry, args, arg: Math.min(pilha[k].arg, Math.max(0, args.length - 1)) };
  }
  return null;
}

export const metodosAssistente = {
  /** The functions offered: the workbook's catalogue unless the grid was given one. */
  catalogo() { return this.opcoes.catalogue ?? this.wb.catalogue ?? []; },

  /** Refreshes the function list or the argument hint for the formula being edited. */
  updateAssist(caret) {
    const e = this.edit;
    if (!e || !e.text.startsWith('=')) {
      this.fecharSugestoes();
      this.fecharDica();
      return;
    }
    const doc = this.host.ownerDocument;
    let pos = caret;
    if (pos === undefined) pos = doc.activeElement === this.proxy && !e.fromBar ? this.proxy.selectionStart : e.text.length;
    const prefixo = functionPrefixAt(e.text, pos);
    if (prefixo && prefixo.prefix.length >= 1) {
      const itens = suggestionsFor(this.catalogo(), prefixo.prefix);
      const soIgual = itens.length === 1 && chaveNome(itens[0].pt) === chaveNome(prefixo.prefix);
      if (itens.length && !soIgual) {
        this.abrirSugestoes(itens, prefixo, pos);
        this.fecharDica();
        return;
      }
    }
    this.fecharSugestoes();
    this.mostrarDica(hintAt(this.catalogo(), e.text, pos));
  },

  abrirSugestoes(itens, prefixo, caret) {
    const lista = this.suggest;
    const doc = lista.ownerDocument;
    this.suggestItems = itens;
    this.suggestSel = 0;
    this.suggestAlvo = { start: prefixo.start, caret };
    lista.textContent = '';
    itens.forEach((it, i) => {
      const li = doc.createElement('div');
      li.className = i === 0 ? 'g-item sel' : 'g-item';
      li.textContent = it.pt;
      li.title = it.desc ?? '';
      li.setAttribute('role', 'option');
      li.addEventListener('mousedown', (ev) => {
        ev.preventDefault();
        ev.stopPropagation();
        this.suggestSel = i;
        this.applySuggestion();
      });
      lista.appendChild(li);
    });
    lista.hidden = false;
  },

  fecharSugestoes() {
    this.suggestItems = [];
    this.suggestSel = 0;
    if (this.suggest) {
      this.suggest.hidden = true;
      this.suggest.textContent = '';
    }
  },

  /** Moves the highlighted entry of the list by d (clamped). */
  moverSugestao(d) {
    const n = this.suggestItems.length;
    if (!n) return;
    this.suggestSel = Math.max(0, Math.min(n - 1, this.suggestSel + d));
    [...this.suggest.children].forEach((li, i) => li.classList.toggle('sel', i === this.suggestSel));
  },

  /** Replaces the prefix up to the caret by the highlighted name and "(", caret after it. */
  applySuggestion() {
    const e = this.edit;
    const it = this.suggestItems[this.suggestSel];
    if (!e || !it) return;
    const { start, caret } = this.suggestAlvo;
    const insercao = `${it.pt}(`;
    e.text = e.text.slice(0, start) + insercao + e.text.slice(caret);
    e.point = null;
    const novo = start + insercao.length;
    this.proxy.value = e.text;
    if (!e.fromBar) this.proxy.setSelectionRange(novo, novo);
    this.fecharSugestoes();
    this.hooks.onEditText(e.text, novo);
    this.positionEditor();
    this.colorirEspelho();
    this.invalidateOver();
    this.updateAssist(novo);
    this.focusEditor();
  },

  mostrarDica(dica) {
    const tip = this.tip;
    if (!dica) {
      this.fecharDica();
      return;
    }
    const doc = tip.ownerDocument;
    tip.textContent = `${dica.entry.pt}(`;
    dica.args.forEach((nome, i) => {
      if (i > 0) tip.appendChild(doc.createTextNode('; '));
      if (i === dica.arg) {
        const b = doc.createElement('b');
        b.textContent = nome;
        tip.appendChild(b);
      } else tip.appendChild(doc.createTextNode(nome));
    });
    tip.appendChild(doc.createTextNode(')'));
    tip.hidden = false;
  },

  fecharDica() {
    if (!this.tip) return;
    this.tip.hidden = true;
    this.tip.textContent = '';
  },
};
