// The find and headings pane at the left of the page area ("findPane"): the
// find and replace fields over the body editor's `searchReplace` state, the
// result line, and the list of the document's headings. Opening and closing
// it lays the page area out again through the zoom's own entry points.
import { esc } from '../shared/marcacao.js';
import { searchState } from './busca.js';
import { acaoDaTecla } from './teclado.js';

const ATRASO_TITULOS_MS = 150;
/**
 * Documents longer than this (positions) are searched once the typing in
 * the find field rests ESPERA_BUSCA_MS, not at each letter: a search of a
 * table of thousands of rows, its highlights and the layout after them
 * took a second or two a letter, and the letters showed in the field only
 * after it. Shorter ones are searched at each letter.
 */
const TAMANHO_BUSCA_A_CADA_LETRA = 100000;
const ESPERA_BUSCA_MS = 200;

/** The pane's markup (placed before "docCol" in the workspace). */
export function marcacaoPainelBusca() {
  return '<aside id="findPane" class="find-pane" aria-label="Localizar e Substituir">'
    + '<div class="fp-head"><span class="fp-t">Localizar e Substituir</span>'
    + '<button type="button" class="fp-x" title="Fechar" aria-label="Fechar">✕</button></div>'
    + '<div class="fp-body">'
    + '<input type="text" class="fp-find" placeholder="Localizar" spellcheck="false" autocomplete="off" aria-label="Localizar">'
    + '<input type="text" class="fp-repl" placeholder="Substituir por" spellcheck="false" autocomplete="off" aria-label="Substituir por">'
    + '<label class="fp-case"><input type="checkbox" class="fp-case-in"> Diferenciar maiúsculas de minúsculas</label>'
    + '<div class="fp-bts"><button type="button" data-fp="prev">Anterior</button><button type="button" data-fp="next">Próximo</button></div>'
    + '<div class="fp-bts"><button type="button" data-fp="repl">Substituir</button><button type="button" data-fp="all">Substituir Tudo</button></div>'
    + '<div class="fp-info" aria-live="polite"></div>'
    + '</div>'
    + '<div class="fp-outline"><div class="fp-cap">Títulos</div><div class="fp-list"></div></div>'
    + '</aside>';
}

/** The headings of `doc` with non-blank text, in order: {level, text, pos}. */
export function titulosDoDocumento(doc) {
  const titulos = [];
  doc.descendants((no, pos) => {
    if (no.type.name !== 'heading') return true;
    const texto = no.textContent;
    if (texto.trim()) titulos.push({ level: no.attrs.level ?? 1, text: texto, pos });
    return false;
  });
  return titulos;
}

/** The result line of a search state. */
export function textoResultado({ query, matches, current }) {
  if (!query) return '';
  if (!matches.length) return 'Nenhum resultado';
  return `${current + 1} de ${matches.length} resultados`;
}

/**
 * The pane over the page's application object `app` (body editor in
 * `app.vista.editor`, frame in `app.moldura`, zoom in `app.zoom`) inside
 * the frame's root `raiz`. `comando(nome)` runs a command of the page (the
 * program's keys typed in the pane's fields: save, print…). Returns the
 * pane operations.
 */
export function criarPainelBusca(app, raiz, { comando = () => {} } = {}) {
  const painel = raiz.querySelector('#findPane');
  const campo = painel.querySelector('.fp-find');
  const substituto = painel.querySelector('.fp-repl');
  const caixa = painel.querySelector('.fp-case-in');
  const info = painel.querySelector('.fp-info');
  const lista = painel.querySelector('.fp-list');
  const editor = () => app.vista.editor;
  const s = { relogio: null, busca: null, reconstrucoes: 0 };

  const aberto = () => painel.classList.contains('open');
  const marcarNavPane = (sim) => {
    const chk = raiz.querySelector('[data-chk="navPane"]');
    if (chk) chk.checked = sim;
  };
  // The page column changed width: the zoom lays the pages out again (and
  // the multi-page view its grid).
  const relayout = () => {
    app.zoom?.applyZoom();
    app.zoom?.multi?.agendarAtualizacao?.();
  };

  function definirBusca() {
    editor().commands.setSearch(campo.value, caixa.checked);
    refreshFindInfo();
  }

  function refreshFindInfo() {
    info.textContent = textoResultado(searchState(editor().state));
  }

  function reconstruirTitulos() {
    s.reconstrucoes++;
    const titulos = titulosDoDocumento(editor().state.doc);
    lista.innerHTML = titulos.length
      ? titulos.map((t) => `<div class="oi" data-pos="${t.pos}" style="padding-left:${12 + (Math.min(3, Math.max(1, t.level)) - 1) * 14}px" title="${esc(t.text)}">${esc(t.text)}</div>`).join('')
      : '<div class="fp-vazio">Crie títulos (Título 1, 2 ou 3) para navegar pelo documento.</div>';
  }

  /** Rebuilds the headings list 150 ms after the last call, while the pane is open. */
  function refreshOutline() {
    clearTimeout(s.relogio);
    if (!aberto()) return;
    s.relogio = setTimeout(() => {
      s.relogio = null;
      if (aberto() && !editor().isDestroyed) reconstruirTitulos();
    }, ATRASO_TITULOS_MS);
  }

  function openFindPane(substituir = false) {
    const ed = editor();
    const { from, to, empty } = ed.state.selection;
    painel.classList.add('open');
    marcarNavPane(true);
    if (!empty) {
      const texto = ed.state.doc.textBetween(from, to, '\n', '\n');
      if (texto && !texto.includes('\n')) {
        campo.value = texto;
        definirBusca();
      }
    }
    (substituir ? substituto : campo).focus();
    campo.setSelectionRange(0, campo.value.length);
    refreshFindInfo();
    reconstruirTitulos();
    relayout();
  }

  function closeFindPane() {
    const estava = aberto();
    painel.classList.remove('open');
    marcarNavPane(false);
    clearTimeout(s.relogio);
    clearTimeout(s.busca);
    s.busca = null;
    const ed = editor();
    if (!ed.isDestroyed) {
      if (searchState(ed.state).query) ed.commands.setSearch('');
      ed.commands.focus();
    }
    info.textContent = '';
    if (estava) relayout();
  }

  function mover(proximo) {
    const ed = editor();
    if (searchState(ed.state).query !== campo.value) definirBusca();
    if (proximo) ed.commands.searchNext();
    else ed.commands.searchPrev();
    refreshFindInfo();
  }

  function substituirAtual() {
    const ed = editor();
    if (searchState(ed.state).query !== campo.value) definirBusca();
    ed.commands.replaceCurrent(substituto.value);
    refreshFindInfo();
  }

  function substituirTudo() {
    const ed = editor();
    if (searchState(ed.state).query !== campo.value) definirBusca();
    const n = searchState(ed.state).matches.length;
    if (n && ed.commands.replaceAll(substituto.value)) app.moldura.mostrarToast(`${n} substituições feitas`);
    else app.moldura.mostrarToast('Nenhum resultado');
    refreshFindInfo();
  }

  campo.addEventListener('input', () => {
    clearTimeout(s.busca);
    s.busca = null;
    if (editor().state.doc.content.size <= TAMANHO_BUSCA_A_CADA_LETRA) {
      definirBusca();
      return;
    }
    s.busca = setTimeout(() => {
      s.busca = null;
      if (aberto() && !editor().isDestroyed) definirBusca();
    }, ESPERA_BUSCA_MS);
  });
  caixa.addEventListener('change', definirBusca);
  campo.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && !e.isComposing) {
      e.preventDefault();
      mover(!e.shiftKey);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      closeFindPane();
    }
  });
  // The program's keys work in the pane too: Ctrl+L and Ctrl+U move between
  // its fields; save and print run as in the text.
  painel.addEventListener('keydown', (e) => {
    const acao = acaoDaTecla(e, { mac: app.mac });
    if (acao === 'find' || acao === 'replace') {
      e.preventDefault();
      openFindPane(acao === 'replace');
    } else if (acao === 'save' || acao === 'print') {
      e.preventDefault();
      comando(acao);
    }
  });
  painel.querySelector('.fp-x').addEventListener('click', closeFindPane);
  painel.addEventListener('click', (e) => {
    const acao = e.target.closest('[data-fp]')?.dataset.fp;
    if (acao === 'next') mover(true);
    else if (acao === 'prev') mover(false);
    else if (acao === 'repl') substituirAtual();
    else if (acao === 'all') substituirTudo();
    const item = e.target.closest('.oi[data-pos]');
    if (item) {
      const pos = Number(item.dataset.pos) + 1;
      const ed = editor();
      if (Number.isInteger(pos) && pos <= ed.state.doc.content.size) ed.chain().focus().setTextSelection(pos).scrollIntoView().run();
    }
  });
  // Buttons keep the body's selection (a press would take the focus first).
  painel.addEventListener('mousedown', (e) => {
    if (e.target.closest('button, .oi')) e.preventDefault();
  });
  editor().on('update', refreshOutline);

  return {
    openFindPane,
    closeFindPane,
    refreshFindInfo,
    refreshOutline,
    aberto,
    /** How many times the headings list was built (tests). */
    reconstrucoes: () => s.reconstrucoes,
  };
}
