// The formula bar: the name box (go to a reference or define a name), the
// cancel and enter buttons, the field that edits the active cell with its
// references in colour, and the expand button.
import { editTextOf } from './entrada.js';
import { extractRefs, a1 } from './formula.js';
import { esc } from '../shared/marcacao.js';
import { defineName, diagnostico, gotoRef, MSG_NOME_INVALIDO } from './dialogos.js';
import { selecionarAoFocar } from './selecionarAoFocar.js';

/** The markup of a formula with each reference in its colour (the grid's colour for its index). */
export function formulaColorida(texto, corDe) {
  let out = '';
  let i = 0;
  extractRefs(texto).forEach((ref, k) => {
    out += esc(texto.slice(i, ref.start)) + `<span style="color:${corDe(k)}">${esc(texto.slice(ref.start, ref.end))}</span>`;
    i = ref.end;
  });
  return `${out}${esc(texto.slice(i))}<br>`;
}

/** Wires the bar inside `raiz` to `app`; returns what the grid's hooks call. */
export function montarBarraFormulas(app, raiz) {
  const nomeBox = raiz.querySelector('#nameBox');
  const campo = raiz.querySelector('#fInput');
  const espelho = raiz.querySelector('#fmirror');
  const caixa = raiz.querySelector('#ffield');
  const botoes = [raiz.querySelector('#fbCancel'), raiz.querySelector('#fbOk')];
  const grid = () => app.grid;

  // The coloured layer lies exactly under the field's text, however it scrolls.
  function seguirRolagem() {
    espelho.scrollTop = campo.scrollTop;
    espelho.scrollLeft = campo.scrollLeft;
  }

  function colorir() {
    const texto = campo.value;
    const formula = texto.startsWith('=');
    campo.classList.toggle('formula', formula);
    espelho.innerHTML = formula ? formulaColorida(texto, (k) => grid().refColorFor(k)) : '';
    seguirRolagem();
  }

  /** The active cell (the top-left of its merge) in the name box and, with no edit open, in the field. */
  function refreshFormulaBar() {
    const g = grid();
    if (!g) return;
    const { r, c } = g.sel.active;
    const m = g.sheet.mergeAt(r, c);
    const [tr, tc] = m ? [m.r1, m.c1] : [r, c];
    if (document.activeElement !== nomeBox) nomeBox.value = a1(tr, tc);
    if (!g.edit) {
      campo.value = editTextOf(app.wb, g.sheet, tr, tc);
      campo.classList.remove('formula');
      espelho.innerHTML = '';
    }
  }

  /** The grid's edit began (true) or ended (false). */
  function onEditState(editando) {
    for (const b of botoes) b.classList.toggle('on', editando);
    if (!editando) refreshFormulaBar();
  }

  /** Text typed in the cell: the field follows it, and its caret while the field has no focus. */
  function onEditText(texto, caret) {
    if (campo.value !== texto) campo.value = texto;
    if (document.activeElement !== campo && Number.isInteger(caret)) campo.setSelectionRange(caret, caret);
    colorir();
  }

  const passarParaGrade = () => grid().setEditTextFromBar(campo.value, campo.selectionStart ?? campo.value.length);
  campo.addEventListener('focus', () => { if (!grid().edit) grid().startEdit('edit', undefined, true); });
  campo.addEventListener('input', () => { passarParaGrade(); colorir(); });
  campo.addEventListener('scroll', seguirRolagem);
  campo.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter' && e.altKey) {
      e.preventDefault();
      campo.setRangeText('\n', campo.selectionStart, campo.selectionEnd, 'end');
      passarParaGrade();
      colorir();
    } else if (e.key === 'Enter' || e.key === 'Tab') {
      e.preventDefault();
      if (grid().edit) grid().commitAndMove(e.key === 'Tab' ? 'tab' : 'enter', e.shiftKey ? -1 : 1);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      grid().cancelEdit();
      refreshFormulaBar();
      grid().focus();
    }
  });
  // The buttons keep the focus where it is (the running edit).
  for (const b of [...botoes, raiz.querySelector('#fExpand'), raiz.querySelector('#fx')].filter(Boolean)) b.addEventListener('mousedown', (e) => e.preventDefault());
  botoes[0].addEventListener('click', () => { grid().cancelEdit(); refreshFormulaBar(); });
  botoes[1].addEventListener('click', () => grid().commitEdit());
  raiz.querySelector('#fExpand').addEventListener('click', () => caixa.classList.toggle('tall'));

  selecionarAoFocar(nomeBox);
  nomeBox.addEventListener('blur', () => refreshFormulaBar());
  nomeBox.addEventListener('keydown', async (e) => {
    e.stopPropagation();
    if (e.key === 'Escape') {
      e.preventDefault();
      grid().focus();
      refreshFormulaBar();
      return;
    }
    if (e.key !== 'Enter') return;
    e.preventDefault();
    const texto = nomeBox.value.trim();
    if (!texto || gotoRef(app, texto)) {
      grid().focus();
      refreshFormulaBar();
      diagnostico('caixaDeNome', { texto });
      return;
    }
    const erro = defineName(app.wb, texto, { ...grid().curRange }, grid().sheet);
    grid().focus();
    refreshFormulaBar();
    if (erro) await app.alertBox(erro === MSG_NOME_INVALIDO ? 'O nome digitado não é válido.' : erro);
    else app.toast(`Nome “${texto}” definido`);
  });

  return { refreshFormulaBar, onEditState, onEditText, caret: () => campo.selectionStart ?? campo.value.length };
}
