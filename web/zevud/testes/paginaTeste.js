// Test and benchmark page of the page view (never bundled into the
// programs): mounts the main editor on a snapshot or a DOCX and reports
// where the pages break. Exposed on `window.zevud`.
import { criarEditorPaginado } from '../editorPaginado.js';
import { TextSelection } from '@tiptap/pm/state';
import { importDocx } from '../leitorDocx.js';
import { snapshot } from '../modelo.js';

const ESQUELETO = '<div id="docCol"><div id="scroll"><div id="sizer"><div id="pageWrap"><div id="editor"></div></div></div></div></div>';

const quadro = () => new Promise((ok) => requestAnimationFrame(() => ok()));
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));

function criarTeste(raiz) {
  const atual = { vista: null };

  /** Mounts the main editor on `snapshot`; `ganchos` as the program gives them (optional). */
  async function montar(snapshot, ganchos) {
    atual.vista?.destroy();
    raiz.innerHTML = ESQUELETO;
    const inicio = performance.now();
    atual.vista = criarEditorPaginado(document.getElementById('editor'), { snapshot, ganchos });
    const criado = performance.now();
    await atual.vista.pronta;
    // ms to make the editor with its document, and then until the page setup is applied.
    atual.tempos = { criar: criado - inicio, aplicar: performance.now() - criado };
  }

  /**
   * Resolves once every page is laid out (the page view says so and the
   * page count and height hold for 3 frames) with the time of the last
   * movement; rejects after ten minutes.
   */
  async function esperarLayout() {
    const { vista } = atual;
    await vista.pronta;
    let estavel = 0;
    let antes = '';
    let ultimaMudanca = performance.now();
    for (const limite = performance.now() + 600000; estavel < 3;) {
      if (performance.now() > limite) throw new Error(`paginação sem assentar: ${vista.pageCount()} páginas`);
      await quadro();
      if (!vista.paginado()) {
        estavel = 0;
        ultimaMudanca = performance.now();
        await pausa(20);
        continue;
      }
      const agora = `${vista.pageCount()}|${vista.editor.view.dom.offsetHeight}`;
      if (agora === antes) {
        estavel++;
      } else {
        estavel = 0;
        ultimaMudanca = performance.now();
      }
      antes = agora;
    }
    return ultimaMudanca;
  }

  /**
   * ms from the DOCX bytes to the document read, to its first screen drawn
   * (two frames after the editor holds it) and to every page laid out, and
   * the page count.
   */
  async function medirCarga(bytes, ganchos) {
    const inicio = performance.now();
    const snapshot = await lerDocx(bytes);
    const lido = performance.now();
    await montar(snapshot, ganchos);
    await quadro();
    await quadro();
    const tela = performance.now();
    const fim = await esperarLayout();
    return { ler: lido - inicio, primeiraTela: tela - inicio, paginar: fim - lido, total: fim - inicio, paginas: atual.vista.pageCount() };
  }

  /** Puts the caret at the start of a line of page `n`, with that page on screen. */
  async function prepararDigitacao(n) {
    const { view } = atual.vista.editor;
    scrollTo(0, toposDosCorpos(view.dom)[n - 1] + scrollY - 100);
    await quadro();
    const esquerda = view.dom.getBoundingClientRect().left + parseFloat(getComputedStyle(view.dom).paddingLeft) + 2;
    const alvo = view.posAtCoords({ left: esquerda, top: toposDosCorpos(view.dom)[n - 1] + 30 });
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, alvo.pos)));
    await esperarLayout();
  }

  /** Types one character at the caret: ms of the transaction with its layout, and until the pages settle. */
  async function digitar() {
    const { view } = atual.vista.editor;
    const inicio = performance.now();
    view.dispatch(view.state.tr.insertText('x'));
    void view.dom.offsetHeight;
    const transacao = performance.now() - inicio;
    const fim = await esperarLayout();
    return { transacao, ateAssentar: fim - inicio, pagina: atual.vista.currentPage() };
  }

  /** Up to 24 characters of text from `pos` on, inside the first text block that has any. */
  function textoDesde(doc, pos) {
    let texto = null;
    doc.nodesBetween(pos, doc.content.size, (no, p) => {
      if (texto !== null) return false;
      if (!no.isTextblock) return true;
      const de = Math.max(pos, p + 1);
      const t = doc.textBetween(de, Math.min(p + no.nodeSize - 1, de + 24), ' ', ' ');
      if (t.trim() !== '') texto = t;
      return false;
    });
    return texto;
  }

  /** Top (viewport px) of each page's body: below the first header, then below each breaker. */
  function toposDosCorpos(dom) {
    const cabecalho = dom.querySelector('.rm-first-page-header').getBoundingClientRect();
    const breakers = [...dom.querySelectorAll('[data-rm-pagination] .breaker')];
    return [cabecalho.bottom, ...breakers.slice(0, -1).map((b) => b.getBoundingClientRect().bottom)];
  }

  /**
   * Per page: the text of the first body line (up to 24 characters) and
   * that line's top measured from the top of the page.
   */
  function primeirasLinhas() {
    const { view } = atual.vista.editor;
    const { estado } = atual.vista;
    const dom = view.dom;
    const topoEditor = dom.getBoundingClientRect().top + dom.clientTop;
    const esquerda = dom.getBoundingClientRect().left + parseFloat(getComputedStyle(dom).paddingLeft) + 2;
    return toposDosCorpos(dom).map((topo, i) => {
      const achado = view.posAtCoords({ left: esquerda, top: topo + 3 });
      if (!achado) return { texto: null, topo: null };
      const texto = textoDesde(view.state.doc, achado.pos);
      const inicio = primeiraPosicaoDeTexto(view.state.doc, achado.pos);
      const linha = inicio === null ? null : view.coordsAtPos(inicio).top - topoEditor - i * (estado.pageH + estado.gap);
      return { texto, topo: linha };
    });
  }

  function primeiraPosicaoDeTexto(doc, pos) {
    let achada = null;
    doc.nodesBetween(pos, doc.content.size, (no, p) => {
      if (achada !== null) return false;
      if (no.isText && no.text.trim() !== '') achada = Math.max(pos, p);
      return achada === null;
    });
    return achada;
  }

  /** Table rows whose box crosses a page boundary (a breaker). */
  function linhasPartidas() {
    const dom = atual.vista.editor.view.dom;
    const breakers = [...dom.querySelectorAll('[data-rm-pagination] .breaker')].map((b) => b.getBoundingClientRect());
    return [...dom.querySelectorAll('.tbl-flow tr:not(.tbl-tall)')].filter((tr) => {
      const r = tr.getBoundingClientRect();
      return breakers.some((b) => r.top < b.bottom - 0.5 && r.bottom > b.top + 0.5);
    }).map((tr) => tr.textContent.slice(0, 12));
  }

  /** Where the pages break and how tall the page parts are. */
  function relatorio() {
    const { vista } = atual;
    const dom = vista.editor.view.dom;
    const primeiro = dom.querySelector('.rm-first-page-header').getBoundingClientRect();
    const breakers = [...dom.querySelectorAll('[data-rm-pagination] .breaker')].map((b) => {
      const r = b.getBoundingClientRect();
      return { top: r.top - dom.getBoundingClientRect().top, height: r.height };
    });
    const linhas = primeirasLinhas();
    return {
      paginas: vista.pageCount(),
      inicios: linhas.map((l) => l.texto),
      corpos: linhas.map((l) => (l.topo === null ? null : Math.round(l.topo))),
      partidas: linhasPartidas(),
      metricas: vista.estado.m,
      conteudoPrimeira: dom.style.getPropertyValue('--rm-page-content-first'),
      conteudoGeral: dom.style.getPropertyValue('--rm-page-content-general'),
      cabecalhoPrimeira: primeiro.height,
      breakers,
      contagens: vista.documentCounts(),
      altas: dom.querySelectorAll('tr.tbl-tall').length,
    };
  }

  /** The page (from 1) on which each text block whose whole text is one of `textos` starts, by text. */
  function paginasDe(textos) {
    const { view } = atual.vista.editor;
    const { estado } = atual.vista;
    const topoEditor = view.dom.getBoundingClientRect().top;
    const achadas = {};
    view.state.doc.descendants((no, pos) => {
      if (!no.isTextblock || !textos.includes(no.textContent) || no.textContent in achadas) return !no.isTextblock;
      const topo = view.coordsAtPos(pos + 1).top - topoEditor;
      achadas[no.textContent] = Math.floor(topo / (estado.pageH + estado.gap)) + 1;
      return false;
    });
    return achadas;
  }

  /** Writes the document on the pages as a DOCX, reads that back onto the pages and reports them. */
  async function salvarEReabrir() {
    const { vista } = atual;
    const { exportDocx } = await import('../escritorDocx.js');
    const { blob } = await exportDocx(snapshot(vista.editor, vista.page, vista.hf), 'Teste');
    await montar(await lerDocx(new Uint8Array(await blob.arrayBuffer())));
    await esperarLayout();
    return relatorio();
  }

  async function lerDocx(bytes) {
    return importDocx(bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
  }

  /**
   * The page grid beside the text, per page: how far (px) its float pair
   * stands from where the pagination draws that page's body, and how many
   * page steps above that body its widget sits.
   */
  function ondeEsta(el) {
    let p = el.nextElementSibling;
    while (p && (p.classList.contains('hf-grade') || p.classList.contains('hf-adiado'))) p = p.nextElementSibling;
    return p ? p.getBoundingClientRect().top : el.firstElementChild.getBoundingClientRect().top;
  }

  function gradeDaPagina() {
    const dom = atual.vista.editor.view.dom;
    const { estado } = atual.vista;
    const base = dom.querySelector('[data-rm-pagination]').getBoundingClientRect().top;
    const corpos = [0, ...[...dom.querySelectorAll('[data-rm-pagination] .breaker')].slice(0, -1).map((b) => b.getBoundingClientRect().bottom - base)];
    return [...dom.querySelectorAll(':scope > .hf-grade, :scope > .tableWrapper > table > tbody > .hf-grade')].map((el, k) => ({
      pagina: Number(el.dataset.pagina),
      desvio: Math.abs(el.firstElementChild.getBoundingClientRect().top - base - corpos[k]),
      // The pair draws no box: it stands where the next block starts.
      passosAcima: (corpos[k] - (ondeEsta(el) - base)) / (estado.pageH + estado.gap),
    }));
  }

  return {
    gradeDaPagina, montar, esperarLayout, relatorio, paginasDe, salvarEReabrir, lerDocx, medirCarga, prepararDigitacao, digitar,
    vista: () => atual.vista, tempos: () => atual.tempos,
  };
}

window.zevud = criarTeste(document.getElementById('app'));
await document.fonts.ready;
window.pronto = true;
