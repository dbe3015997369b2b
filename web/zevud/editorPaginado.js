// The word processor's main editor: the document on real pages, with the
// page setup and header/footer set turned into pagination settings,
// measured headers and footers, letterheads, manual page breaks, flowing
// tables, counts and printing. Hooks of the parts that come later (search,
// keys, pictures, zoom, ribbon, header/footer editor, multi-page view)
// arrive in `ganchos` and do nothing until given.
import { Editor, createDocument, getSchema } from '@tiptap/core';
import { EditorState, Plugin, TextSelection } from '@tiptap/pm/state';
import { PaginationPlus } from 'tiptap-pagination-plus';
import { editorExtensions, pageBreak } from './esquema.js';
import {
  PX_PER_CM, contentWidthPx, defaultPageSetup, emptyDoc, normalizeHeaderFooter, pageSizePx,
} from './modelo.js';
import { ImageUrlCache, criarMedidor, headerFooterHtml, headerFooterMetrics, measureBlocks } from './cabecalhoRodape.js';
import {
  aplicarGrade, blocoEditado, blocosDaPrimeiraTela, blocosDoInicio, blocosVazios, createPageLayoutState, criarAgendador, currentPage, documentCounts, estimarPaginas, gradePaginas, hfLayout,
  marcarFim, marcarRaizes, pageCount, pageCountStands,
  progressoRevelacao, quebrasIncrementais, raizesDeFluxo, soltarRaizes, refreshPageLayout, revelacaoEmFatias, revelar, revelarAte, tirarRegraDeVazios,
  totalDePartes, updateLayoutState,
} from './layoutPagina.js';
import { insertTable, linhasFixas, tableFlow } from './fluxoTabelas.js';
import { blocoFixo } from './blocoFixo.js';
import { beginPrint, printDoc } from './impressao.js';
import './documento.css';
import './paginas.css';

/** Meta of the transaction that puts the rest of a long document after its first blocks. */
export const META_RESTO = 'restoDoDocumento';

/**
 * Transactions after which the pagination counts its pages again: a
 * relayout pass (`pageBreakLayout`), new settings (`pageConfig`), its own
 * recount (the pagination's meta), a slice of a long document laid out, or
 * the rest of one put in.
 */
const PEDEM_CONTAGEM = ['pageBreakLayout', 'pageConfig', 'PAGE_COUNT_META_KEY', 'hfRevelacao$', META_RESTO];
const pedeContagem = (tr) => PEDEM_CONTAGEM.some((meta) => tr.getMeta(meta) !== undefined);

/**
 * The pagination's plugin counting its pages, once every page is laid out
 * and settled (`assentado()`), only after a transaction that may change
 * them (`pedeContagem`). As made, it reads the layout of every page twice for
 * each transaction, before and after the view draws it (the last page's
 * band, then every band below the text, and each page's header and footer
 * heights): on a long document that was most of a key's script. The text
 * a key changes is laid out again by the relayout scheduler, which asks
 * for a count (`pageBreakLayout`) whenever the page grid gives another
 * one; a caret move changes no page. Until the pages settle it counts
 * after every transaction, as made: counted only on demand meanwhile, the
 * pages of a table of 7,500 rows typed in while laid out took about a
 * minute to settle.
 */
export function contagemSobDemanda(plugin, assentado) {
  const { state, view } = plugin.spec;
  let contar = true;
  return new Plugin({
    ...plugin.spec,
    state: {
      init: state.init,
      apply(tr, valor, antes, depois) {
        if (assentado() && !pedeContagem(tr)) return valor;
        contar = true;
        return state.apply.call(this, tr, valor, antes, depois);
      },
    },
    view(editorView) {
      const original = view(editorView);
      return {
        ...original,
        update(v, anterior) {
          if (!contar) return;
          contar = false;
          original.update?.(v, anterior);
        },
      };
    },
  });
}

/** The pagination, its marks after line breaks kept over each edit and its pages counted only when they may change. */
const Paginacao = PaginationPlus.extend({
  addProseMirrorPlugins() {
    const assentado = this.options.assentado ?? (() => false);
    return quebrasIncrementais(this.parent()).map((plugin) => (plugin.spec.key?.key?.startsWith('pagination$') ? contagemSobDemanda(plugin, assentado) : plugin));
  },
});

/**
 * A character typed with the caret (or a selection) in one block of text
 * is put in by the editor itself, the way the editor puts one in over a
 * selection of cells: WebKit's own typing lays the page out and walks it
 * around the caret before and after the character goes in (half a second
 * in a table of thousands of rows, the first key after the pages settle
 * longer still), and the editor then reads the change back from the page.
 * The transaction is the one the editor makes from WebKit's change, the
 * text input handlers (autocorrect) asked first. Compositions (accents
 * made with dead keys, input methods), control codes and keys with Ctrl or
 * Alt alone are left to WebKit.
 */
export function digitarNoEditor(view, evento) {
  const codigo = evento.charCode;
  // WebKitGTK also sends a key press for Escape, Backspace and the like, with their control codes.
  if (view.composing || evento.isComposing || !codigo || codigo < 32 || codigo === 127 || evento.ctrlKey !== evento.altKey || evento.metaKey) return false;
  const texto = String.fromCodePoint(codigo);
  const sel = view.state.selection;
  if (/[\r\n]/.test(texto) || !(sel instanceof TextSelection) || !sel.$from.sameParent(sel.$to) || !sel.$from.parent.inlineContent) return false;
  const { from, to } = sel;
  const padrao = () => view.state.tr.insertText(texto).scrollIntoView();
  if (!view.someProp('handleTextInput', (f) => f(view, from, to, texto, padrao))) view.dispatch(padrao());
  return true;
}

/** Keys that edit the text where the caret is: they do not need the rest of a long document first. */
const TECLAS_DO_TEXTO = new Set(['Enter', 'Backspace', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Shift', 'CapsLock', 'Dead', 'Process', 'AltGraph']);

/** Whether a key pressed while a long document's rest waits may read or change the whole document. */
function teclaPedeResto(evento) {
  if (evento.ctrlKey || evento.altKey || evento.metaKey) return true;
  return !(evento.key?.length === 1 || TECLAS_DO_TEXTO.has(evento.key));
}

/** Work a slice of a long document is held to, in ms (see `agendarFatia`). */
const FATIA_MS = 120;
/** Input-free time, in ms, before the next slice after a key, a click or a caret move. */
const ESPERA_APOS_ENTRADA_MS = 400;

/**
 * Parts (see `progressoRevelacao`) the next slice lays out, after one of
 * `custo.partes` parts took `custo.ms`: what fits FATIA_MS at that cost,
 * but at least 40 and as many as the `revelados` laid out so far. Each
 * slice also reads the pages laid out before it, every row of a long table
 * among them, several times over (the page count, the page grid): in
 * WebKit a slice of 40 rows cost as much as one of 400, and slices held
 * to the budget alone took a minute over a table of 7,500 rows. Keys
 * typed meanwhile do not wait for the slices after the one under way
 * (see `adiarFatia`).
 */
function partesNoOrcamento(custo, revelados) {
  const porParte = custo.ms / Math.max(1, custo.partes);
  const cabem = porParte > 0 ? Math.floor(FATIA_MS / porParte) : Infinity;
  return Math.max(40, revelados, cabem);
}

/** Placements of the page grid in a row, at most, before the next frame. */
const GRADE_PASSOS = 8;
/** Header/footer heights remembered by their blocks and width. */
const MEDIDAS_GUARDADAS = 16;

const GANCHOS_VAZIOS = Object.freeze({
  /** Extension of the search (find and replace), placed before the pagination. */
  extensaoBusca: null,
  /** Keyboard map: (view, event) -> true when handled. */
  teclado: () => false,
  /** Inserts a picture file pasted or dropped into the document. */
  insertImageFile: null,
  applyZoom: () => {},
  refreshRibbon: () => {},
  /** Moves the floating header/footer editor after the pages moved. */
  reposition: () => {},
  leaveMultiPage: () => {},
  fecharEditorCabecalho: () => {},
});

/** Settings of the pagination when the editor is made (A4, empty headers and footers). */
export const PAGINACAO_INICIAL = Object.freeze({
  pageWidth: 794,
  pageHeight: 1123,
  pageGap: 14,
  pageGapBorderSize: 1,
  pageGapBorderColor: '#d0d0d0',
  pageBreakBackground: '#e6e6e6',
  marginTop: 47,
  marginBottom: 47,
  marginLeft: 96,
  marginRight: 96,
  contentMarginTop: 49,
  contentMarginBottom: 49,
  headerLeft: '',
  headerRight: '',
  footerLeft: '',
  footerRight: '',
});

function primeiroArquivoImagem(transferencia) {
  return [...(transferencia?.files ?? [])].find((f) => f.type.startsWith('image/')) ?? null;
}

function enderecoEmUso(documento, url) {
  if (documento.querySelector(`img[src="${CSS.escape(url)}"]`)) return true;
  return [...documento.querySelectorAll('.rm-with-pagination')].some((el) => el.style.cssText.includes(url));
}

/**
 * Mounts the main editor on `elemento` (the element with id "editor"),
 * with the snapshot's document, page setup and header/footer set when
 * one is given, and returns the page view: the editor, the live `page`
 * and `hf` records and the page layout's operations.
 */
export function criarEditorPaginado(elemento, { snapshot = null, ganchos = {} } = {}) {
  const g = { ...GANCHOS_VAZIOS, ...ganchos };
  const page = { ...defaultPageSetup(), ...(snapshot?.page ?? {}) };
  const hf = normalizeHeaderFooter(snapshot?.hf, contentWidthPx(page));
  const estado = createPageLayoutState();
  const documento = elemento.ownerDocument;
  const cache = new ImageUrlCache({ emUso: (url) => enderecoEmUso(documento, url) });
  const enderecoImagem = (src) => cache.imageUrlFor(src);
  const medicao = { elemento: null, alturas: new Map() };
  // Measuring reads the layout of the whole page; blocks measured before
  // at the same width are not measured again.
  function medir(schema, blocos, kind, largura) {
    const chave = `${kind}|${largura}|${JSON.stringify(blocos)}`;
    const vista = medicao.alturas.get(chave);
    if (vista !== undefined) return vista;
    medicao.elemento ??= criarMedidor(documento);
    const altura = measureBlocks(schema, blocos, kind, largura, { medidor: medicao.elemento, cache });
    if (medicao.alturas.size >= MEDIDAS_GUARDADAS) medicao.alturas.delete(medicao.alturas.keys().next().value);
    medicao.alturas.set(chave, altura);
    return altura;
  }

  /**
   * Pagination settings of the live records (sizes, margins, header and
   * footer markup) and the header/footer metrics behind them.
   */
  function paginacao(schema) {
    const { w, h } = pageSizePx(page);
    const largura = contentWidthPx(page);
    const m = headerFooterMetrics(hf, page, (blocos, kind) => medir(schema, blocos, kind, largura));
    return {
      m,
      opcoes: {
        pageWidth: w,
        pageHeight: h,
        marginTop: m.mTop,
        marginBottom: m.mBottom,
        marginLeft: Math.round(page.left * PX_PER_CM),
        marginRight: Math.round(page.right * PX_PER_CM),
        contentMarginTop: m.cmTopRest,
        contentMarginBottom: m.cmBotRest,
        headerLeft: headerFooterHtml(schema, hf, 'header', largura, cache),
        footerLeft: headerFooterHtml(schema, hf, 'footer', largura, cache),
      },
    };
  }

  const passoPagina = () => (estado.print ? estado.pageH : estado.pageH + estado.gap);
  // The float pairs of the page grid follow every update before the next
  // frame, placed again until they stand (blocks move down as pages get
  // their pairs): the pagination, which counts its pages in the next
  // frame, then finds the text laid out on every page it has, and does not
  // take text missing its pages' floats for fewer pages.
  // A key typed inside a block whose bottom stays where it was moves no
  // page: the check of every pair waits for the relayout after the last key
  // (the scheduler checks the grid on each run). `medido` is the block
  // edited last and its bottom as of the last check; `cheia` says an update
  // since then needs the whole check, `editado` the block one edited.
  const grade = { agendada: false, ativa: false, cheia: false, editado: null, medido: null };
  let editor = null;
  const fundoDoBloco = (el) => el.getBoundingClientRect().bottom - editor.view.dom.getBoundingClientRect().top;
  /** The element of the top-level block holding the caret, or null. */
  const blocoDoCursor = () => {
    const { $head } = editor.view.state.selection;
    if ($head.depth < 1) return null;
    const el = editor.view.nodeDOM($head.before(1));
    return el instanceof Element && el.parentNode === editor.view.dom ? el : null;
  };
  function acertarGrade() {
    if (grade.ativa) return false;
    grade.ativa = true;
    let moveu = false;
    try {
      // Paragraphs drawn as flow roots that came near a band lose the mark
      // first: the grid is placed by the text as it is laid out for good.
      for (let i = 0; i < GRADE_PASSOS; i++) {
        const soltou = soltarRaizes(editor.view);
        if (!aplicarGrade(editor.view, passoPagina()) && !soltou) break;
        moveu = true;
      }
    } finally {
      grade.ativa = false;
    }
    return moveu;
  }
  /** Checks the grid in a microtask after an update; `editado` is what `blocoEditado` says of the update. */
  function agendarGrade(editado = null) {
    if (grade.ativa) return;
    if (editado === null) grade.cheia = true;
    else if (editado !== undefined) {
      if (grade.editado && grade.editado !== editado) grade.cheia = true;
      grade.editado = editado;
    }
    if (grade.agendada) return;
    grade.agendada = true;
    queueMicrotask(() => {
      grade.agendada = false;
      const { cheia, editado: el, medido } = grade;
      grade.cheia = false;
      grade.editado = null;
      if (!editor || editor.isDestroyed) return;
      const fundo = el?.isConnected ? fundoDoBloco(el) : null;
      if (!cheia && el && medido?.el === el && fundo !== null && Math.abs(fundo - medido.fundo) < 0.01) return;
      const moveu = acertarGrade();
      // After a move the layout is not clean: the next key checks again.
      // Otherwise the block edited last keeps its bottom as it stands now,
      // or, after an update that edited none (the caret moved, rows were
      // held), the caret's block: the first key typed there then needs no
      // check of every pair either.
      const ultimo = el ?? blocoDoCursor() ?? medido?.el;
      grade.medido = !moveu && ultimo?.isConnected ? { el: ultimo, fundo: el ? fundo : fundoDoBloco(ultimo) } : null;
    });
  }
  const paginasDaGrade = () => (editor ? estimarPaginas(editor.view.dom, passoPagina())?.paginas ?? null : null);
  const atualizar = (dom, view, anterior) => {
    refreshPageLayout(dom, estado, enderecoImagem);
    // The pagination counts its pages from the end mark: placed for the
    // count the page grid gives, it takes all the missing pages in one step.
    marcarFim(dom, estado, paginasDaGrade());
    agendarGrade(blocoEditado(view, anterior));
  };
  // Whether every page is laid out and settled (`paginado` below, once the scheduler exists).
  let paginadoAgora = () => false;
  const extras = [pageBreak, tableFlow, linhasFixas, gradePaginas, blocosVazios, raizesDeFluxo, blocoFixo];
  if (g.extensaoBusca) extras.push(g.extensaoBusca);
  // The pagination starts with the live records' settings, and the element
  // already has the page's width: the first page count is then close to the
  // final one, and the document is not laid out again for settings that
  // only arrive later.
  const inicial = paginacao(getSchema(editorExtensions({ extras })));
  updateLayoutState(estado, { m: inicial.m, pageW: inicial.opcoes.pageWidth, pageH: inicial.opcoes.pageHeight, bg: hf.bg });
  Object.assign(elemento.style, {
    boxSizing: 'border-box',
    width: `${inicial.opcoes.pageWidth + 2}px`,
    paddingLeft: `${inicial.opcoes.marginLeft}px`,
    paddingRight: `${inicial.opcoes.marginRight}px`,
  });
  extras.push(
    Paginacao.configure({ ...PAGINACAO_INICIAL, ...inicial.opcoes, assentado: () => paginadoAgora() }),
    hfLayout.configure({ atualizar }),
    revelacaoEmFatias.configure({ alturaPagina: () => estado.pageH }),
  );

  const aceitarImagem = (transferencia) => {
    const arquivo = g.insertImageFile ? primeiroArquivoImagem(transferencia) : null;
    if (!arquivo) return false;
    g.insertImageFile(arquivo);
    return true;
  };
  editor = new Editor({
    element: { mount: elemento },
    extensions: editorExtensions({ extras }),
    // tiptap makes its view before it adds the plugins: a document given
    // here would be drawn and laid out whole, with none of the page view's
    // decorations (the slices of a long document among them). The view is
    // made empty, and the document comes below with the plugins' first state.
    content: emptyDoc(),
    // Nothing listens to the editor's notice of deleted content, which
    // otherwise replays every change after each update (long on a replace-all).
    enableCoreExtensions: { delete: false },
    editorProps: {
      attributes: { spellcheck: 'true', lang: 'pt-BR' },
      handleKeyDown: (view, evento) => g.teclado(view, evento),
      handleKeyPress: digitarNoEditor,
      handlePaste: (_view, evento) => aceitarImagem(evento.clipboardData),
      handleDrop: (_view, evento) => aceitarImagem(evento.dataTransfer),
    },
  });
  if (snapshot?.doc) {
    const doc = createDocument(snapshot.doc, editor.schema);
    editor.view.updateState(EditorState.create({ doc, plugins: editor.state.plugins }));
  }
  const dom = editor.view.dom;
  const vista = { dom, estado, enderecoImagem, ganchos: g };
  const ouvintesLayout = new Set();
  // The rest of a long document while it waits to follow its first blocks
  // (see `porDocumento`): the blocks, their parts, and the timers and
  // listeners that put it in.
  let resto = null;
  /** Whether every part of the document in the editor is laid out. */
  const revelado = () => {
    const { revelados, total } = progressoRevelacao(editor.state);
    return revelados >= total;
  };
  const agendador = criarAgendador(editor, {
    grade: acertarGrade,
    raizes: () => marcarRaizes(editor.view),
    paginas: paginasDaGrade,
    aoMudar: (assentado) => { for (const fn of ouvintesLayout) fn(assentado); },
    revelado: () => resto === null && revelado(),
  });

  // A long document shows its first screen first; the rest is laid out in
  // slices, each after the screen is drawn: the first, which comes while
  // the first screen is still being drawn, four times the first screen's
  // blocks, then sixty-four times as many each time. A slice lays the pages
  // out again, from the first, several times over (the page grid, the page
  // count), so the 300-page petition takes two slices, not four. A slice is
  // held to about FATIA_MS of work, by what the last one cost a part, but
  // doubles what is laid out at least (see `partesNoOrcamento`):
  // while it is laid out the page takes no key, and one slice of thousands
  // of table rows took seconds. The user's input goes first: a key, a click or a
  // change of the caret puts the next slice off until the frame that shows
  // it is drawn and ESPERA_APOS_ENTRADA_MS have passed without input.
  const fatias = { relogio: null, quadro: 0, custo: null };
  function agendarFatia(espera = 0) {
    if (fatias.relogio !== null || fatias.quadro || editor.isDestroyed || revelado()) return;
    fatias.quadro = requestAnimationFrame(() => {
      fatias.quadro = 0;
      fatias.relogio = setTimeout(() => {
        fatias.relogio = null;
        if (editor.isDestroyed || revelado()) return;
        const { revelados } = progressoRevelacao(editor.state);
        const fator = revelados <= blocosDaPrimeiraTela(editor.state.doc, estado.pageH) ? 4 : 64;
        let ate = Math.max(revelados * fator, revelados + 40);
        // The first slice, before any cost is known, is four first screens at most.
        ate = fatias.custo ? Math.min(ate, revelados + partesNoOrcamento(fatias.custo, revelados)) : Math.min(ate, 4 * Math.max(revelados, 10));
        const inicio = performance.now();
        revelar(editor.view, ate);
        // The slice's layout, when the update has not read it already.
        void dom.offsetHeight;
        fatias.custo = { partes: Math.max(1, progressoRevelacao(editor.state).revelados - revelados), ms: performance.now() - inicio };
        for (const fn of ouvintesLayout) fn(false);
      }, espera);
    });
  }
  /** Puts the next slice off until the user's input is drawn and the input rests (see above). */
  function adiarFatia() {
    if (fatias.relogio === null && !fatias.quadro) return;
    clearTimeout(fatias.relogio);
    cancelAnimationFrame(fatias.quadro);
    fatias.relogio = null;
    fatias.quadro = 0;
    agendarFatia(ESPERA_APOS_ENTRADA_MS);
  }
  for (const tipo of ['keydown', 'pointerdown', 'compositionstart']) dom.addEventListener(tipo, adiarFatia, true);

  /** Lays out at once the whole document, its rest and the blocks still waiting for their slice (printing needs every page). */
  function revelarTudo() {
    completar();
    if (!revelado()) revelar(editor.view, Infinity);
  }

  const paginado = () => resto === null && revelado() && agendador.assentado();
  paginadoAgora = paginado;

  function largarResto() {
    if (!resto) return;
    cancelAnimationFrame(resto.quadro);
    clearTimeout(resto.relogio);
    documento.removeEventListener('pointerdown', resto.aoApontar, true);
    documento.removeEventListener('keydown', resto.aoTeclar, true);
    resto = null;
  }

  /**
   * Puts the rest of a long document after its first blocks now, when it
   * still waits: one transaction outside the history, marked `META_RESTO`.
   * It lays out what the first slice of the whole document would have (four
   * times its first screen), and the slices go on from there: the first
   * blocks alone are fewer, and a slice more would lay most of the pages
   * out once more. Whatever reads or changes the whole document calls it first.
   */
  function completar() {
    if (!resto) return;
    const { blocos } = resto;
    largarResto();
    const { revelados } = progressoRevelacao(editor.state);
    const tr = editor.state.tr.insert(editor.state.doc.content.size, blocos);
    const primeiraFatia = 4 * blocosDaPrimeiraTela(tr.doc, estado.pageH);
    editor.view.dispatch(revelarAte(tr, Math.max(revelados, primeiraFatia)).setMeta(META_RESTO, true).setMeta('addToHistory', false));
  }

  /**
   * Puts `doc` in the editor as its new state (no history, no update). A
   * long document (see `blocosDoInicio`) goes in with its first blocks
   * only, and its rest follows in a task after two frames (the first
   * screen drawn), or at once when something reads or changes the whole
   * document first: a pointer pressed outside the text, a key with Ctrl,
   * Alt or Meta or one that does not just type (`teclaPedeResto`), or a
   * call to `completar`. A rest still waiting is dropped.
   */
  function porDocumento(doc) {
    largarResto();
    const n = blocosDoInicio(doc, pageSizePx(page).h);
    let inicio = doc;
    if (n < doc.childCount) {
      let pos = 0;
      for (let i = 0; i < n; i++) pos += doc.child(i).nodeSize;
      inicio = doc.copy(doc.content.cut(0, pos));
      const blocos = doc.content.cut(pos);
      resto = {
        blocos,
        partes: totalDePartes(blocos),
        quadro: 0,
        relogio: null,
        aoApontar: (e) => {
          const alvo = e.target;
          if (!(alvo instanceof Element) || !dom.contains(alvo) || alvo.closest('[contenteditable="false"]')) completar();
        },
        aoTeclar: (e) => {
          if (teclaPedeResto(e)) completar();
        },
      };
      const r = resto;
      documento.addEventListener('pointerdown', r.aoApontar, true);
      documento.addEventListener('keydown', r.aoTeclar, true);
      r.quadro = requestAnimationFrame(() => {
        r.quadro = requestAnimationFrame(() => {
          r.relogio = setTimeout(() => { if (resto === r) completar(); }, 0);
        });
      });
    }
    editor.view.updateState(EditorState.create({ schema: editor.schema, doc: inicio, plugins: editor.state.plugins }));
  }

  /**
   * Resolves once every page is laid out and stays so past one more
   * relayout wait: the last page change resizes the editor, which asks for
   * one more check.
   */
  async function esperarPaginado() {
    do {
      if (!paginado()) {
        await new Promise((ok) => {
          const aoAssentar = () => {
            if (!paginado()) return;
            ouvintesLayout.delete(aoAssentar);
            ok();
          };
          ouvintesLayout.add(aoAssentar);
        });
      }
      await new Promise((ok) => setTimeout(ok, 150));
    } while (!paginado());
  }

  /**
   * `esperarPaginado` with the blocks still waiting for their slice laid
   * out at once: what reads the pages whole (the PDF export, printing)
   * waits for it.
   */
  function paginarTudo() {
    revelarTudo();
    return esperarPaginado();
  }

  /** Makes the pagination compare its settings with the applied ones and redraw. */
  function refreshPagination() {
    editor.view.dispatch(editor.state.tr.setMeta('pageConfig', true).setMeta('addToHistory', false));
  }

  /** Sends the live header/footer set and margins to the pagination; redraws unless `refresh` is false. */
  function applyHeaderFooter(refresh = true) {
    const { m, opcoes } = paginacao(editor.schema);
    updateLayoutState(estado, { m, bg: hf.bg });
    editor.chain()
      .updateMargins({ top: opcoes.marginTop, bottom: opcoes.marginBottom, left: opcoes.marginLeft, right: opcoes.marginRight })
      .updateContentMargins({ top: opcoes.contentMarginTop, bottom: opcoes.contentMarginBottom })
      .updateHeaderContent(opcoes.headerLeft, '')
      .updateFooterContent(opcoes.footerLeft, '')
      .setMeta('preventDispatch', true)
      .run();
    if (refresh) refreshPagination();
    atualizar(dom);
  }

  /** Sends the live page setup (and with it the header/footer set) to the pagination. */
  function applyPageSetup() {
    const { w, h } = pageSizePx(page);
    editor.chain().updatePageWidth(w).updatePageHeight(h).setMeta('preventDispatch', true).run();
    updateLayoutState(estado, { pageW: w, pageH: h });
    applyHeaderFooter(false);
    refreshPagination();
    requestAnimationFrame(() => {
      if (editor.isDestroyed) return;
      g.applyZoom();
      g.refreshRibbon();
      g.reposition();
    });
  }

  editor.on('transaction', ({ transaction }) => {
    agendador.scheduleRelayout(0, false, {
      mudaPaginas: transaction.docChanged || Boolean(transaction.getMeta('pageConfig')),
    });
    // The user's edits and caret moves (the page's own transactions stay
    // out of the history) put the next slice off.
    if ((transaction.docChanged || transaction.selectionSet) && transaction.getMeta('addToHistory') !== false) adiarFatia();
    agendarFatia();
  });
  // A new width (zoom, the find pane, the window) moves the text on every
  // page: the pages are laid out again whatever the checks find. A new
  // height alone follows the text's own change, which the relayout after it
  // checks already: laying every page out again for it (the last slice of a
  // long document, hundreds of pages) would change nothing.
  let larguraVista = null;
  const observador = new ResizeObserver((entradas) => {
    const largura = entradas[entradas.length - 1].contentRect.width;
    const novaLargura = largura !== larguraVista;
    larguraVista = largura;
    const forcar = novaLargura || !pageCountStands(dom);
    agendador.scheduleRelayout(0, forcar);
  });
  observador.observe(dom);
  // The pagination writes its creation settings into the editor element
  // when the editor reports "create" (a task after mounting): the live
  // records are applied after that.
  const pronta = new Promise((ok) => {
    editor.once('create', () => {
      // The pagination adds its stylesheet when the editor reports "create".
      tirarRegraDeVazios(documento);
      applyPageSetup();
      agendador.scheduleRelayout();
      agendarFatia();
      ok();
    });
  });

  return {
    editor,
    /** Resolves once the live page setup and header/footer set are applied. */
    pronta,
    page,
    hf,
    estado,
    applyPageSetup,
    applyHeaderFooter,
    refreshPagination,
    scheduleRelayout: agendador.scheduleRelayout,
    /** Whether every page is laid out: every block in its place, the page breaks and the page count stand. */
    paginado,
    esperarPaginado,
    porDocumento,
    completar,
    /** The blocks (a Fragment) of a long document's rest still waiting to follow its first blocks, or null. */
    restoPendente: () => resto?.blocos ?? null,
    /** Share of the document laid out so far, from 0 to 1. */
    progressoPaginacao() {
      const { revelados, total } = progressoRevelacao(editor.state);
      const todas = total + (resto?.partes ?? 0);
      return todas ? revelados / todas : 1;
    },
    /**
     * Calls `fn(paginado)` whenever the layout becomes settled or
     * unsettled; returns the function that stops it.
     */
    aoPaginar(fn) {
      ouvintesLayout.add(fn);
      return () => ouvintesLayout.delete(fn);
    },
    pageCount: () => pageCount(dom),
    currentPage: () => currentPage(editor.view, estado),
    documentCounts: () => documentCounts(editor.state.doc, pageCount(dom)),
    insertTable: (rows, cols) => insertTable(editor, page, rows, cols),
    beginPrint: () => {
      revelarTudo();
      return beginPrint(vista);
    },
    /** Prints every page: a document still laid out in slices is laid out whole first. */
    printDoc() {
      completar();
      if (revelado()) {
        printDoc(vista);
        return;
      }
      paginarTudo().then(() => printDoc(vista));
    },
    paginarTudo,
    destroy() {
      largarResto();
      observador.disconnect();
      agendador.cancelar();
      clearTimeout(fatias.relogio);
      cancelAnimationFrame(fatias.quadro);
      for (const tipo of ['keydown', 'pointerdown', 'compositionstart']) dom.removeEventListener(tipo, adiarFatia, true);
      ouvintesLayout.clear();
      editor.destroy();
      medicao.elemento?.remove();
      cache.limpar();
    },
  };
}
