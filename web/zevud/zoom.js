// The zoom of the page view, its status-bar control and the multi-page
// view: 2 to 6 pages side by side as live pictures of the laid-out
// document. Both act on the main editor only.
import { dialog } from '../shared/uiComum.js';

export const ZOOM_MIN = 10;
export const ZOOM_MAX = 500;
/** Gap the pagination leaves between pages, in px. */
export const GAP_PAGINAS = 14;
/** Gap between the pictures of the multi-page view, in px. */
const GAP_GRADE = 24;
const ESPERA_ATUALIZACAO = 280;

const limitar = (v, min, max) => Math.min(max, Math.max(min, v));

/** A zoom percentage rounded and kept within 10..500; 100 when unreadable. */
export function limitarZoom(valor) {
  const n = Math.round(Number(valor));
  return Number.isFinite(n) ? limitar(n, ZOOM_MIN, ZOOM_MAX) : 100;
}

/** Pages per row of the multi-page view: rounded, 2..6, 2 when unreadable. */
export function paginasPorLinha(valor) {
  const n = Math.round(Number(valor));
  return Number.isFinite(n) ? limitar(n, 2, 6) : 2;
}

/** A typed number, or NaN (blank text is not 0). */
function lerNumero(texto) {
  const t = String(texto ?? '').trim().replace(',', '.');
  return t ? Number(t) : NaN;
}

/** The scale that fits n pages of width `pageW` and their gaps into `visivel` px: 0.1..1.6. */
export function escalaMultipagina(visivel, n, pageW) {
  const r = (visivel - 48) / (n * (pageW + 2) + (n - 1) * GAP_GRADE);
  return Number.isFinite(r) ? limitar(r, 0.1, 1.6) : 1;
}

/** Scroll position that puts the row of `pagina` (1-based) at the top of the multi-page view. */
export function topoDaLinha(pagina, n, pageH, r) {
  return Math.floor((Math.max(1, pagina) - 1) / n) * (pageH + GAP_GRADE) * r + 10;
}

/** Zoom that fits the page's width ("zoomWidth") or its height ("zoomOne") into the visible area. */
export function zoomAjustado(tipo, { largura, altura, pageW, pageH }) {
  return tipo === 'largura' ? ((largura - 40) / (pageW + 2)) * 100 : ((altura - 30) / (pageH + 2)) * 100;
}

/** A length in px as layout keeps it (1/64 px), from a measure divided by the zoom. */
const px64 = (v) => `${Math.round(v * 64) / 64}px`;

/**
 * The page breaks of the pagination element `pag` for the picture of the
 * page from `topo` to `fundo` (px): the breaks that reach into the page are
 * copied whole and the ones below are left out. Each break above becomes
 * its bare container, which still counts its page for the page numbers and
 * keeps the first break first, and one empty float as tall as all of them
 * puts the copied breaks where they are in the document. Copying the breaks
 * above, even as empty boxes, cost each picture hundreds of floats and
 * layers, a few MB of the web process per picture.
 */
function copiarQuebras(pag, faixa, topo, fundo) {
  const copia = pag.cloneNode(false);
  let acima = null;
  for (const quebra of pag.children) {
    const faixaCabeRoda = quebra.querySelector(':scope > .breaker');
    const { cima, baixo } = faixa(faixaCabeRoda ?? quebra);
    if (cima > fundo) break;
    if (faixaCabeRoda && baixo < topo) {
      copia.append(quebra.cloneNode(false));
      acima = baixo;
      continue;
    }
    if (acima !== null) {
      const espaco = pag.ownerDocument.createElement('div');
      espaco.style.cssText = `float: left; clear: both; width: 0; height: ${px64(acima - faixa(pag).cima)}; margin: 0;`;
      copia.append(espaco);
      acima = null;
    }
    copia.append(quebra.cloneNode(true));
  }
  return copia;
}

/**
 * A picture of page `k` (0-based) of the page frame `wrap`: a copy without
 * ids and editing of the body blocks that reach into the page and of the
 * page breaks at it. The blocks above become one empty block as tall as
 * they are and the ones below are left out, so a picture holds about one
 * page of the document whatever page it shows.
 */
export function copiarPagina(wrap, editorDom, k, pageH) {
  const topo = k * (pageH + GAP_PAGINAS);
  const fundo = topo + pageH + GAP_PAGINAS;
  const copia = wrap.cloneNode(false);
  let pai = copia;
  // The chain of frames down to the editor element, copied shallowly.
  const cadeia = [];
  for (let el = editorDom; el && el !== wrap; el = el.parentElement) cadeia.unshift(el);
  for (const el of cadeia) {
    const raso = el.cloneNode(false);
    pai.append(raso);
    pai = raso;
  }
  const base = editorDom.getBoundingClientRect().top;
  const z = editorDom.offsetHeight ? editorDom.getBoundingClientRect().height / editorDom.offsetHeight : 1;
  const faixa = (el) => {
    const caixa = el.getBoundingClientRect();
    return { cima: (caixa.top - base) / z, baixo: (caixa.bottom - base) / z };
  };
  const janela = editorDom.ownerDocument.defaultView;
  const margemAcima = (el) => parseFloat(janela.getComputedStyle(el).marginTop) || 0;
  /** An empty block `altura` px tall standing for the blocks above the page. */
  const blocoVazio = (altura) => {
    const espaco = editorDom.ownerDocument.createElement('div');
    espaco.style.cssText = `display: block; height: ${px64(altura)}; margin: 0; padding: 0; border: 0;`;
    return espaco;
  };
  // The float pairs of the page grid that reach into the page: copied at
  // the top, after one empty float that puts the first where it stands.
  const grades = [];
  let topoGrade = null;
  /**
   * Copies into `destino` the children of `origem` (the editor, or the
   * body of a table whose rows hold float pairs) that reach into the
   * page. The ones above become one empty block as tall as they are; a
   * table that holds pairs of the page grid between its rows is copied by
   * its rows the same way, its pairs going with the others to the top.
   */
  const copiarFilhos = (origem, destino) => {
    // Where the first block above the page starts (its top margin included).
    let inicioAcima = null;
    let fimAcima = null;
    for (const filho of origem.children) {
      if (filho.classList.contains('hf-grade')) {
        const { cima } = faixa(filho.firstElementChild);
        const { baixo } = faixa(filho.lastElementChild);
        if (baixo >= topo && cima <= fundo) {
          topoGrade ??= cima;
          grades.push(filho.cloneNode(true));
        }
        continue;
      }
      if (filho.hasAttribute('data-rm-pagination')) {
        destino.append(copiarQuebras(filho, faixa, topo, fundo));
        continue;
      }
      const { cima, baixo } = faixa(filho);
      // What lies below the page is cut off by the picture's frame anyway.
      if (cima > fundo) continue;
      if (baixo < topo) {
        inicioAcima ??= cima - margemAcima(filho);
        fimAcima = baixo;
        continue;
      }
      const corpo = filho.matches('.tableWrapper') && filho.querySelector(':scope > table > tbody > .hf-grade')?.parentElement;
      let copiado;
      if (corpo) {
        copiado = filho.cloneNode(false);
        const tabela = corpo.parentElement.cloneNode(false);
        for (const parte of corpo.parentElement.children) tabela.append(parte === corpo ? corpo.cloneNode(false) : parte.cloneNode(true));
        copiado.append(tabela);
        copiarFilhos(corpo, tabela.querySelector(':scope > tbody'));
      } else {
        copiado = filho.cloneNode(true);
      }
      if (inicioAcima !== null) {
        // The block's top margin follows the empty block whole, as it
        // follows a block without a bottom margin; a row keeps the margin
        // it had after the row before it.
        if (filho.tagName === 'TR') copiado.style.marginTop = janela.getComputedStyle(filho).marginTop;
        destino.append(blocoVazio(cima - margemAcima(filho) - inicioAcima));
        inicioAcima = null;
      }
      destino.append(copiado);
    }
    // Rows that all end above the page still hold their table's height.
    if (inicioAcima !== null && origem !== editorDom) {
      destino.append(blocoVazio(fimAcima - inicioAcima));
    }
  };
  copiarFilhos(editorDom, pai);
  if (grades.length) {
    const origem = editorDom.querySelector(':scope > [data-rm-pagination]');
    const espaco = editorDom.ownerDocument.createElement('div');
    espaco.style.cssText = `float: left; clear: both; width: 0; height: ${px64(topoGrade - (origem ? faixa(origem).cima : 0))}; margin: 0;`;
    pai.prepend(espaco, ...grades);
  }
  // Only the marked elements are touched: every element handed to script
  // lives until the collector runs, the others go with their picture.
  for (const el of [copia, ...copia.querySelectorAll('[id], [contenteditable]')]) {
    el.removeAttribute('id');
    el.removeAttribute('contenteditable');
  }
  copia.classList.add('mv-clone');
  copia.style.transform = 'none';
  copia.style.top = `${-topo}px`;
  return copia;
}

/**
 * The multi-page view over the scroll area: the pictures of the rows in
 * sight and of one row above and below are filled, the others are empty.
 * Options: scroll, sizer, wrap, host (the document column), editorDom,
 * pageW, pageH (getters), gap, totalPaginas, paginaAtual, rotuloZoom
 * (percent shown), editarEm (x, y in page-view px), mudou (active, per row,
 * and on leaving the most pictures that were filled at once).
 */
export function criarVistaMultipagina(o) {
  const s = { ativo: false, n: 2, r: 1, total: 0, explicita: null, placeholders: [], observador: null, relogio: null, cheias: 0 };
  const doc = o.scroll.ownerDocument;
  const janela = doc.defaultView;
  const mv = doc.createElement('div');
  mv.className = 'mv';
  mv.hidden = true;
  const grade = doc.createElement('div');
  grade.className = 'mv-grid';
  mv.append(grade);
  o.scroll.append(mv);

  const preencher = (ph) => {
    ph.replaceChildren(copiarPagina(o.wrap, o.editorDom, Number(ph.dataset.k), o.pageH()));
  };

  function escalar() {
    const pageW = o.pageW();
    const pageH = o.pageH();
    s.r = s.explicita ?? escalaMultipagina(o.scroll.clientWidth, s.n, pageW);
    grade.style.transform = `scale(${s.r})`;
    const linhas = Math.ceil(s.total / s.n);
    const largura = s.n * (pageW + 2) + (s.n - 1) * GAP_GRADE;
    const altura = linhas * pageH + (linhas - 1) * GAP_GRADE;
    mv.style.width = `${Math.ceil(largura * s.r)}px`;
    mv.style.height = `${Math.ceil(altura * s.r)}px`;
    o.rotuloZoom(Math.round(s.r * 100));
  }

  function construir() {
    s.observador?.disconnect();
    const pageW = o.pageW();
    const pageH = o.pageH();
    s.total = o.totalPaginas();
    grade.style.gridTemplateColumns = `repeat(${s.n}, ${pageW + 2}px)`;
    grade.style.gap = `${GAP_GRADE}px`;
    s.placeholders = Array.from({ length: s.total }, (_, k) => {
      const ph = doc.createElement('div');
      ph.className = 'mv-page';
      ph.dataset.k = String(k);
      ph.style.width = `${pageW + 2}px`;
      ph.style.height = `${pageH}px`;
      return ph;
    });
    grade.replaceChildren(...s.placeholders);
    escalar();
    s.observador = new IntersectionObserver((entradas) => {
      for (const e of entradas) {
        if (e.isIntersecting) preencher(e.target);
        else e.target.replaceChildren();
      }
      s.cheias = Math.max(s.cheias, s.placeholders.filter((ph) => ph.firstChild).length);
    }, { root: o.scroll, rootMargin: `${Math.ceil((pageH + GAP_GRADE) * s.r)}px 0px` });
    for (const ph of s.placeholders) s.observador.observe(ph);
  }

  const aoTeclar = (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    e.stopImmediatePropagation();
    desativar();
  };
  const aoRedimensionar = () => escalar();
  const aoClicar = (e) => {
    const ph = e.target.closest?.('.mv-page');
    if (!ph) return;
    // From the grid's own geometry, the same at any scale.
    const caixa = mv.getBoundingClientRect();
    const k = Number(ph.dataset.k);
    const x = (e.clientX - caixa.left) / s.r - (k % s.n) * (o.pageW() + 2 + GAP_GRADE);
    const y = (e.clientY - caixa.top) / s.r - Math.floor(k / s.n) * (o.pageH() + GAP_GRADE) + k * (o.pageH() + GAP_PAGINAS);
    desativar();
    o.editarEm(x, y);
  };
  grade.addEventListener('click', aoClicar);

  function ativar(k) {
    s.n = paginasPorLinha(k);
    s.explicita = null;
    if (!s.ativo) {
      s.ativo = true;
      o.sizer.classList.add('mv-esconde');
      o.host.classList.add('mv-mode');
      janela.addEventListener('keydown', aoTeclar, true);
      janela.addEventListener('resize', aoRedimensionar);
    }
    construir();
    mv.hidden = false;
    o.scroll.scrollTop = topoDaLinha(o.paginaAtual(), s.n, o.pageH(), s.r);
    o.mudou(true, s.n);
  }

  function desativar() {
    if (!s.ativo) return;
    s.ativo = false;
    clearTimeout(s.relogio);
    s.relogio = null;
    s.observador?.disconnect();
    s.observador = null;
    grade.replaceChildren();
    s.placeholders = [];
    mv.hidden = true;
    o.sizer.classList.remove('mv-esconde');
    o.host.classList.remove('mv-mode');
    janela.removeEventListener('keydown', aoTeclar, true);
    janela.removeEventListener('resize', aoRedimensionar);
    o.mudou(false, s.n, s.cheias);
    s.cheias = 0;
  }

  function aplicarZoom(percent) {
    const v = Number(percent) / 100;
    s.explicita = limitar(Number.isFinite(v) ? v : 1, 0.1, 3);
    if (s.ativo) escalar();
  }

  function agendarAtualizacao() {
    if (!s.ativo) return;
    clearTimeout(s.relogio);
    s.relogio = setTimeout(() => {
      s.relogio = null;
      if (!s.ativo) return;
      if (o.totalPaginas() !== s.total) {
        const topo = o.scroll.scrollTop;
        construir();
        o.scroll.scrollTop = topo;
      } else {
        for (const ph of s.placeholders) if (ph.firstChild) preencher(ph);
      }
    }, ESPERA_ATUALIZACAO);
  }

  return {
    ativar,
    desativar,
    aplicarZoom,
    agendarAtualizacao,
    ativo: () => s.ativo,
    porLinha: () => s.n,
    escala: () => s.r,
  };
}

/**
 * The zoom of the page view for the page's application object `app` inside
 * the frame's root `raiz`: `setZoom`, `applyZoom`, the multi-page view and
 * the status-bar control. Ctrl (⌘ on a Mac) with the wheel over the scroll
 * area zooms by 10 per notch.
 */
export function criarZoom(app, raiz) {
  const $ = (id) => raiz.querySelector(`#${id}`);
  const scroll = $('scroll');
  const sizer = $('sizer');
  const wrap = $('pageWrap');
  const coluna = $('docCol');
  const vista = app.vista;
  const dom = vista.editor.view.dom;
  const s = { guardado: null };

  function mostrar(p) {
    const faixa = $('zRange');
    if (faixa) faixa.value = String(limitar(p, ZOOM_MIN, ZOOM_MAX));
    const rotulo = $('zPct');
    if (rotulo) rotulo.textContent = `${p}%`;
  }

  function applyZoom() {
    const z = app.visao.zoom / 100;
    wrap.style.transform = `scale(${z})`;
    sizer.style.width = `${Math.round((dom.offsetWidth + 2) * z)}px`;
    sizer.style.height = `${Math.round((dom.offsetHeight + 2) * z)}px`;
    app.regua?.update();
    app.hf?.reposition?.();
  }

  const multi = criarVistaMultipagina({
    scroll,
    sizer,
    wrap,
    host: coluna,
    editorDom: dom,
    pageW: () => vista.estado.pageW,
    pageH: () => vista.estado.pageH,
    totalPaginas: () => vista.pageCount(),
    paginaAtual: () => vista.currentPage(),
    rotuloZoom: mostrar,
    editarEm,
    mudou: (ativo, porLinha, maisCheias) => {
      $('stMulti')?.classList.toggle('active', ativo);
      // A console line the host prints in its diagnostic mode only.
      console.info(`zevud: vista ${JSON.stringify({ varias: ativo, porLinha, paginas: vista.pageCount(), maisCheias })}`);
      if (!ativo && s.guardado !== null) {
        const z = s.guardado;
        s.guardado = null;
        setZoom(z);
      }
    },
  });

  function setZoom(percent) {
    if (multi.ativo()) {
      multi.aplicarZoom(percent);
      return;
    }
    app.visao.zoom = limitarZoom(percent);
    mostrar(app.visao.zoom);
    applyZoom();
  }

  function editarEm(x, y) {
    const z = app.visao.zoom / 100;
    const topoEditor = dom.getBoundingClientRect().top - scroll.getBoundingClientRect().top + scroll.scrollTop;
    scroll.scrollTop = topoEditor + y * z - scroll.clientHeight / 2;
    requestAnimationFrame(() => {
      const caixa = dom.getBoundingClientRect();
      const alvo = vista.editor.view.posAtCoords({ left: caixa.left + x * z, top: caixa.top + y * z });
      if (alvo) vista.editor.commands.setTextSelection(alvo.pos);
      vista.editor.view.focus();
    });
  }

  function enterMultiPage(porLinha) {
    if (!multi.ativo()) s.guardado = app.visao.zoom;
    app.hf?.close?.();
    multi.ativar(porLinha);
  }

  function leaveMultiPage() {
    multi.desativar();
  }

  // A zoom command gives the focus back to the text with its selection as it was.
  const zoomFixo = (percent) => {
    leaveMultiPage();
    setZoom(percent);
    vista.editor.view.focus();
  };
  const visivel = () => ({ largura: scroll.clientWidth, altura: scroll.clientHeight, pageW: vista.estado.pageW, pageH: vista.estado.pageH });
  const comandos = {
    zoomDlg: async () => {
      const r = await dialog({ title: 'Zoom', fields: [{ id: 'pct', label: 'Porcentagem (10 a 500):', value: String(app.visao.zoom) }] });
      if (!r) return;
      const n = lerNumero(r.pct);
      zoomFixo(Number.isFinite(n) && n !== 0 ? n : 100);
    },
    zoom100: () => zoomFixo(100),
    zoomWidth: () => zoomFixo(zoomAjustado('largura', visivel())),
    zoomOne: () => zoomFixo(zoomAjustado('pagina', visivel())),
    zoomTwo: () => enterMultiPage(2),
    zoomMulti: async () => {
      const atual = multi.ativo() ? multi.porLinha() : 3;
      const r = await dialog({
        title: 'Várias Páginas',
        fields: [{ id: 'n', label: 'Quantas páginas lado a lado na tela (2 a 6):', value: String(atual) }],
      });
      if (r) enterMultiPage(lerNumero(r.n));
    },
    stMulti: () => (multi.ativo() ? leaveMultiPage() : enterMultiPage(2)),
  };

  // The status-bar control: the range, − and +, the multi-page button.
  const passo = (d) => setZoom((multi.ativo() ? Math.round(multi.escala() * 100) : app.visao.zoom) + d);
  $('zRange')?.addEventListener('input', (e) => setZoom(e.target.value));
  $('zMinus')?.addEventListener('click', () => passo(-10));
  $('zPlus')?.addEventListener('click', () => passo(10));
  $('stMulti')?.addEventListener('click', () => comandos.stMulti());
  scroll.addEventListener('wheel', (e) => {
    if (!(app.mac ? e.metaKey : e.ctrlKey) || !e.deltaY) return;
    e.preventDefault();
    passo(e.deltaY < 0 ? 10 : -10);
  }, { passive: false });

  new ResizeObserver(() => {
    if (!vista.editor.isDestroyed) {
      applyZoom();
      multi.agendarAtualizacao();
    }
  }).observe(dom);
  vista.editor.on('update', () => multi.agendarAtualizacao());

  return { setZoom, applyZoom, enterMultiPage, leaveMultiPage, multi, comandos };
}
