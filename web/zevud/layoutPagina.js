// What the page view does around the pagination: the layout record that
// `hfLayout` reads, the content heights and letterhead backgrounds written
// after every pagination update, the padding of manual page breaks on a
// taller first page (the style places every other break), the page count
// the page grid gives and the end mark the pagination reads it from, the
// relayout scheduler with its settled state, and the page, word and
// character counts.
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { backgroundCss } from './modelo.js';
import { deBlocos, fatorZoom, isInlineEdit } from './decoracoesDeBlocos.js';

const ALTURA_MINIMA_CONTEUDO = 80;
const ESPERA_RELAYOUT_MS = 60;
const PASSOS_MAXIMOS = 8;
const RECONTAGENS_MAXIMAS = 3;
const JANELA_FORCADOS_MS = 1500;
const FORCADOS_MAXIMOS = 6;

/**
 * A new `PageLayoutState`: the metrics, page size, gap, letterhead layers
 * and print flag of one page view. `pintado` remembers what
 * `refreshPageLayout` drew last (page count, background version, layers).
 */
export function createPageLayoutState() {
  return {
    m: null, pageW: 794, pageH: 1123, gap: 14, bg: [], bgVersion: 0, print: false,
    pintado: { paginas: -1, bgVersion: -1, camadas: 0 },
  };
}

/** Copies `m`, `pageW`, `pageH` when truthy; a new `bg` list or print flag bumps the background version. */
export function updateLayoutState(estado, patch) {
  for (const k of ['m', 'pageW', 'pageH']) if (patch[k]) estado[k] = patch[k];
  if ('bg' in patch) {
    estado.bg = Array.isArray(patch.bg) ? patch.bg : [];
    estado.bgVersion++;
  }
  if ('print' in patch && Boolean(patch.print) !== estado.print) {
    estado.print = Boolean(patch.print);
    estado.bgVersion++;
  }
}

/** The pagination's page count: its page elements, at least 1. */
export function pageCount(dom) {
  return Math.max(1, dom.querySelector('[data-rm-pagination]')?.children.length ?? 0);
}

function propriedade(estilo, nome, valor) {
  if (estilo.getPropertyValue(nome) !== valor) estilo.setProperty(nome, valor);
}

/** A CSS string literal of any text. */
function textoCss(texto) {
  return `"${String(texto).replace(/["\\\n\r\f]/g, (c) => `\\${c.charCodeAt(0).toString(16)} `)}"`;
}

/**
 * Writes the content heights that are in force (the pagination's own are
 * overwritten), the page count into total-pages fields, and, when the page
 * count or the layers changed, the letterhead backgrounds of every page.
 * `enderecoImagem(src)` gives the address a layer's picture is shown by.
 */
export function refreshPageLayout(dom, estado, enderecoImagem = (s) => s) {
  const { m, pageH } = estado;
  if (!m) return;
  const s = dom.style;
  propriedade(s, '--rm-page-content-first', `${Math.max(ALTURA_MINIMA_CONTEUDO, pageH - (m.cmBotFirst + m.mBottom + m.fFirst))}px`);
  // Between two later pages the body and the band of footer, gap and
  // header take one page step exactly: the band as drawn (header and
  // footer heights can be fractional) sets the body, so the pages do not
  // drift from the letterheads and the page grid over hundreds of pages.
  const banda = dom.querySelector('[data-rm-pagination] > :nth-child(2):not(:last-child) > .breaker');
  const geral = banda
    ? (estado.print ? pageH : pageH + estado.gap) - banda.getBoundingClientRect().height / fatorZoom(dom)
    : pageH - (m.mTop + m.cmTopRest + m.hRest) - (m.cmBotRest + m.mBottom + m.fRest);
  propriedade(s, '--rm-page-content-general',
    `${Math.max(ALTURA_MINIMA_CONTEUDO, pageH - (m.mTop + m.cmTopRest + m.hRest) - (m.cmBotRest + m.mBottom + m.fRest))}px`);
  // The pagination writes its own value on every update: the body of the
  // later pages reads this one (paginas.css), which only this code writes,
  // so the two writes never undo each other and relayout every page.
  propriedade(s, '--hf-corpo-geral', `${Math.max(ALTURA_MINIMA_CONTEUDO, Math.round(geral * 64) / 64)}px`);
  propriedade(s, '--hf-pb-first', `${m.cmTopFirst}px`);
  propriedade(s, '--hf-pt-first', `${m.cmBotFirst}px`);

  escreverFaixas(dom, s);

  const paginas = pageCount(dom);
  const ultimo = dom.querySelector('[data-rm-pagination]')?.lastElementChild?.querySelector('.breaker');
  if (ultimo) {
    // Written as the pagination writes it, so the two writes agree and
    // neither invalidates the layout of the other.
    const minimo = `calc(${ultimo.offsetTop + ultimo.offsetHeight}px + 2px)`;
    if (s.minHeight !== minimo) s.minHeight = minimo;
  }
  const total = String(paginas);
  for (const el of dom.querySelectorAll('.hf-np')) if (el.textContent !== total) el.textContent = total;

  const { pintado } = estado;
  if (paginas === pintado.paginas && estado.bgVersion === pintado.bgVersion) return;
  for (let i = 0; i < pintado.camadas; i++) s.removeProperty(`--hf-bg-${i}`);
  const nomes = estado.bg.map((_, i) => `--hf-bg-${i}`);
  estado.bg.forEach((camada, i) => s.setProperty(nomes[i], `url(${textoCss(enderecoImagem(camada.src))})`));
  const passo = estado.print ? pageH : pageH + estado.gap;
  const fundo = backgroundCss(estado.bg, estado.pageW, pageH, paginas, passo, nomes);
  s.backgroundImage = fundo.image;
  s.backgroundSize = fundo.size;
  s.backgroundPosition = fundo.position;
  s.backgroundRepeat = fundo.repeat;
  estado.pintado = { paginas, bgVersion: estado.bgVersion, camadas: nomes.length };
}

/** A length as layout keeps it (1/64 px). */
const px64 = (v) => `${Math.round(v * 64) / 64}px`;

/**
 * Heights of the page grid's bands as the pagination draws them, less
 * their gap, for the float pairs beside the text (paginas.css): the first
 * page's band, a later page's and the last page's (which has no gap and
 * no header), and the gap itself (none when printing).
 */
function escreverFaixas(dom, s) {
  const pag = dom.querySelector('[data-rm-pagination]');
  if (!pag || !dom.offsetWidth) return;
  const zoom = fatorZoom(dom);
  const medir = (quebra) => {
    const faixa = quebra?.querySelector(':scope > .breaker');
    if (!faixa) return null;
    const vao = faixa.querySelector(':scope > .rm-pagination-gap');
    const altura = faixa.getBoundingClientRect().height / zoom;
    const lacuna = vao ? vao.getBoundingClientRect().height / zoom : 0;
    return altura > 0 ? { faixa: altura - lacuna, vao: lacuna } : null;
  };
  const n = pag.children.length;
  const primeira = medir(pag.children[0]);
  if (primeira) propriedade(s, '--hf-faixa-primeira', px64(primeira.faixa));
  if (primeira && n > 1) propriedade(s, '--hf-vao', px64(primeira.vao));
  const geral = n > 2 ? medir(pag.children[1]) : null;
  if (geral) propriedade(s, '--hf-faixa-geral', px64(geral.faixa));
  const ultima = n > 1 ? medir(pag.children[n - 1]) : null;
  if (ultima) propriedade(s, '--hf-faixa-ultima', px64(ultima.faixa));
}

/**
 * The extension that runs `atualizar(dom, view, anterior)` when the editor
 * view is made (no `anterior`) and after every view update (`anterior`, the
 * state before it), after the pagination's own update, so that its values
 * are the ones in force.
 */
export const hfLayout = Extension.create({
  name: 'hfLayout',
  // Plugins of equal priority run last-added first: the lower priority
  // puts this one after the pagination's whatever the order of the list.
  priority: 90,
  addOptions() {
    return { atualizar: () => {} };
  },
  addProseMirrorPlugins() {
    const { atualizar } = this.options;
    return [new Plugin({
      key: chaveReserva,
      props: {
        decorations(state) {
          // The mark of where the page count ends (see `marcarFim`): kept
          // across updates by its key, placed by writing its style.
          const fim = Decoration.widget(state.doc.content.size, () => {
            const el = document.createElement('div');
            el.className = 'hf-reserva';
            return el;
          }, { side: 1, key: 'hf-fim', ignoreSelection: true });
          return DecorationSet.create(state.doc, [fim]);
        },
      },
      view: (view) => {
        atualizar(view.dom, view, null);
        return { update: (v, anterior) => atualizar(v.dom, v, anterior) };
      },
    })];
  },
});

const chaveReserva = new PluginKey('hfLayout');

/**
 * The element of the one top-level block an update changed (the others
 * are the very nodes of the document before): `null` when the document
 * changed in any other way, `undefined` when it did not change.
 */
export function blocoEditado(view, anterior) {
  const velho = anterior?.doc;
  if (!view || !velho) return null;
  const { doc } = view.state;
  if (doc === velho) return undefined;
  if (doc.childCount !== velho.childCount) return null;
  let editado = -1;
  let pos = 0;
  let posEditado = 0;
  for (let i = 0; i < doc.childCount; i++) {
    const bloco = doc.child(i);
    if (bloco !== velho.child(i)) {
      if (editado >= 0 || bloco.type !== velho.child(i).type) return null;
      editado = i;
      posEditado = pos;
    }
    pos += bloco.nodeSize;
  }
  if (editado < 0) return null;
  const el = view.nodeDOM(posEditado);
  return el instanceof Element && el.parentNode === view.dom ? el : null;
}

/** Whether a child of the editor is a top-level block of the text laid out now (no pages, pairs, marks or blocks waiting for their slice). */
function blocoDisposto(el, paginas) {
  return el !== paginas && !el.classList.contains('hf-reserva')
    && !el.classList.contains('rm-first-page-header') && !el.classList.contains('hf-grade')
    && !el.classList.contains('hf-adiado') && el.getClientRects().length > 0;
}

/** Top-level blocks of the text laid out now, in order. */
function blocosDispostos(dom, paginas) {
  return [...dom.children].filter((el) => blocoDisposto(el, paginas));
}

/**
 * Whether a row's element is laid out: drawn, not waiting for its slice.
 * Told by its class, not by its boxes: asking thousands of rows for their
 * boxes at every slice and key took the better part of a second.
 */
const linhaDisposta = (tr) => tr.tagName === 'TR' && !tr.classList.contains('hf-adiado');

/** The rows of a top-level table's element laid out now, in order (none for any other block). */
function linhasDispostas(el) {
  if (!el.classList.contains('tableWrapper') || el.getClientRects().length === 0) return [];
  const corpo = el.querySelector(':scope > table > tbody');
  return corpo ? [...corpo.children].filter(linhaDisposta) : [];
}

/** Top-level blocks laid out now, in order, with each table given as its rows (the pages break between them). */
function partesDispostas(dom, paginas) {
  return blocosDispostos(dom, paginas).flatMap((el) => {
    const linhas = linhasDispostas(el);
    return linhas.length ? linhas : [el];
  });
}

/** The last top-level block laid out now, found from the end (a key typed needs no other). */
function ultimoBlocoDisposto(dom, paginas) {
  for (let el = dom.lastElementChild; el; el = el.previousElementSibling) if (blocoDisposto(el, paginas)) return el;
  return null;
}

/**
 * The page count the page grid gives the text, and where the blocks past
 * the last float pair will stand once they have their pages. Text before
 * the bottom of the last pair is laid out on its pages; past it, a page
 * break takes a few pixels instead of the rest of its page: there the
 * pages are counted from the grid in one step, each break starting a new
 * page and the laid-out heights of the rest filling bodies of `corpo`.
 * `{ paginas, fins }`, `fins` mapping each block past the pairs to its
 * bottom (in px from the top of the pages); null when there are no pairs yet.
 */
export function estimarPaginas(dom, passo) {
  const pag = dom.querySelector(':scope > [data-rm-pagination]');
  const corpo = parseFloat(dom.style.getPropertyValue('--hf-corpo-geral'));
  // Until the pagination marks the editor its pages are not drawn apart from the text.
  if (!pag || !dom.classList.contains('rm-with-pagination') || !Number.isFinite(corpo) || corpo <= 0) return null;
  const ultimo = ultimoParDaGrade(dom);
  if (!ultimo) return null;
  const zoom = fatorZoom(dom);
  const base = pag.getBoundingClientRect().top;
  const y = (v) => (v - base) / zoom;
  const fimDoTexto = ultimoBlocoDisposto(dom, pag);
  if (!fimDoTexto) return null;
  const numero = (el) => Number(el.dataset.pagina);
  const topoUltimo = y(ultimo.firstElementChild.getBoundingClientRect().top);
  const faixa = ultimo.lastElementChild.getBoundingClientRect();
  const limite = y(faixa.bottom);
  const fimTexto = y(fimDoTexto.getBoundingClientRect().bottom);
  const fins = new Map();
  if (fimTexto <= limite + 0.5) {
    // The text ends on the pages of the pairs: on the page whose body, as
    // the pagination draws it, holds its end (a pair of a page with no
    // text yet may stand too high, before the last block). Text reaching
    // into a band goes on the next page. The pages stand one under the
    // other: the first band below the end is found by halving, not by
    // reading all of them.
    const faixa = (k) => pag.children[k].querySelector(':scope > .breaker');
    const acimaDoFim = (f) => y(f.getBoundingClientRect().top) < fimTexto - 0.5;
    let acima = 0;
    let abaixo = pag.children.length - 1;
    while (acima < abaixo) {
      const meio = (acima + abaixo) >> 1;
      const f = faixa(meio);
      if (!f) {
        // A page without its band: every band is read.
        let n = 0;
        for (let k = 0; k < pag.children.length - 1; k++) if (faixa(k) && acimaDoFim(faixa(k))) n++;
        return { paginas: 1 + n, fins };
      }
      if (acimaDoFim(f)) acima = meio + 1;
      else abaixo = meio;
    }
    return { paginas: 1 + acima, fins };
  }
  const blocos = partesDispostas(dom, pag);
  // The body of the page after the last pair starts one page step after
  // the last pair's, or after the first page's band and gap.
  const L = numero(ultimo);
  const seguinte = ultimo.classList.contains('hf-grade-primeira') || ultimo.classList.contains('hf-grade-geral')
    ? limite
    : L === 1 ? limite + (passo - corpo - faixa.height / zoom) : topoUltimo + passo;
  const topoDa = (pagina) => seguinte + (pagina - L - 1) * passo;
  let pagina = L + 1;
  let usado = 0;
  for (let i = 0; i < blocos.length; i++) {
    const el = blocos[i];
    const caixa = el.getBoundingClientRect();
    const fim = y(caixa.bottom);
    if (fim <= limite) continue;
    const topo = y(caixa.top);
    if (el.classList.contains('page-break')) {
      // A break on the last pair's page sends what follows to the next
      // page; one past it starts a new page.
      if (topo >= limite) pagina++;
      usado = 0;
      fins.set(el, topoDa(pagina) + corpo - 2);
      continue;
    }
    const linha = el.tagName === 'TR';
    const seguinte = blocos[i + 1];
    // Rows of a table overlap by their border: a row ends where the next starts.
    const proximo = seguinte ? y(seguinte.getBoundingClientRect().top) : fim;
    const altura = Math.max(0, (linha && seguinte?.tagName === 'TR' ? proximo : Math.max(proximo, fim)) - Math.max(topo, limite));
    if (usado + altura <= corpo + 0.5) {
      usado += altura;
    } else if (linha && altura <= corpo && topo >= limite && !el.classList.contains('tbl-tall')) {
      // A row is not split: it goes whole to the next page.
      pagina++;
      usado = altura;
    } else {
      const resto = usado + altura - corpo;
      const mais = Math.ceil(resto / corpo);
      pagina += mais;
      usado = resto - (mais - 1) * corpo;
    }
    fins.set(el, topoDa(pagina) + Math.min(usado, corpo));
  }
  return { paginas: pagina, fins };
}

/**
 * Places the end mark (the editor's last element, where the pagination
 * reads the end of the text) so that the pagination's own count, read
 * from the layout, comes to `paginas` pages: past its last page by half a
 * body a page to add, inside the first page to drop. The pagination never
 * drops a single page: it then drops two, and adds one back next time.
 */
export function marcarFim(dom, estado, paginas) {
  const marca = dom.lastElementChild;
  if (!marca?.classList.contains('hf-reserva')) return;
  const pag = dom.querySelector(':scope > [data-rm-pagination]');
  const { m, pageH } = estado;
  if (!pag || !m || !paginas) {
    if (marca.style.position) marca.removeAttribute('style');
    return;
  }
  // Only the one or two bands the mark is placed by are looked up: a key
  // typed on a long document reads no other page.
  const c = pag.children.length;
  const quebra = (i) => pag.children[i].querySelector(':scope > .breaker');
  if (c === 0 || !quebra(c - 1)) return;
  const zoom = fatorZoom(dom);
  const topoEditor = dom.getBoundingClientRect().top + dom.clientTop * zoom;
  const y = (i) => {
    const el = quebra(i);
    return el ? (el.getBoundingClientRect().bottom - topoEditor) / zoom : NaN;
  };
  const area = pageH - (m.mTop + m.cmTopRest) - (m.cmBotRest + m.mBottom);
  let alvo;
  if (paginas > c) alvo = y(c - 1) + (paginas - c - 0.5) * Math.max(area, ALTURA_MINIMA_CONTEUDO);
  else if (paginas === c) alvo = c === 1 ? 1 : y(c - 2) + 1;
  else if (c - paginas >= 2) alvo = y(paginas - 1) + 1;
  else alvo = paginas === 1 ? 1 : y(paginas - 2) + 1;
  if (!Number.isFinite(alvo)) return;
  const topo = `${Math.round(alvo * 64) / 64}px`;
  if (marca.style.position !== 'absolute') marca.setAttribute('style', 'position: absolute; left: 0; width: 0; height: 0');
  if (marca.style.top !== topo) marca.style.top = topo;
}

/**
 * Pads the manual page breaks that stand on a first page taller than the
 * others, so that none fits there (the style sets every break at the top
 * of the next page, see paginas.css). Breaks further on need nothing: the
 * pages' own boundaries place them, in one layout, at any length. True
 * when any padding changed.
 */
export function sizePageBreaks(dom) {
  const quebras = dom.querySelectorAll('.page-break:not(.hf-adiado)');
  if (quebras.length === 0) return false;
  const primeiro = dom.querySelector('[data-rm-pagination] .breaker');
  const corpo = parseFloat(dom.style.getPropertyValue('--hf-corpo-geral'));
  if (!primeiro || !Number.isFinite(corpo)) return false;
  const zoom = fatorZoom(dom);
  const fimPrimeira = primeiro.getBoundingClientRect().top;
  const linha = corpo - 2;
  const extras = [];
  for (const quebra of quebras) {
    const topo = quebra.getBoundingClientRect().top;
    let extra = 0;
    if (topo < fimPrimeira) {
      const livre = (fimPrimeira - topo) / zoom - quebra.clientTop - 3;
      if (livre >= linha) extra = Math.ceil(livre - linha) + 1;
    }
    extras.push(extra);
  }
  let mudou = false;
  quebras.forEach((quebra, i) => {
    const valor = extras[i] ? `${extras[i]}px` : '';
    if (quebra.style.getPropertyValue('--quebra-extra') === valor) return;
    if (valor) quebra.style.setProperty('--quebra-extra', valor);
    else quebra.style.removeProperty('--quebra-extra');
    mudou = true;
  });
  return mudou;
}

/**
 * Whether the pagination's page count stands: the last block ends inside
 * the last page, and at most the last page is empty.
 */
export function pageCountStands(dom) {
  const paginas = dom.querySelector(':scope > [data-rm-pagination]');
  const ultimo = paginas ? ultimoBlocoDisposto(dom, paginas) : null;
  const fim = paginas?.lastElementChild?.querySelector('.breaker');
  if (!paginas || !ultimo || !fim) return true;
  const base = ultimo.getBoundingClientRect().bottom;
  if (base - fim.getBoundingClientRect().bottom > 0) return false;
  // The pages stand one under the other: the empty ones are the last.
  const faixas = paginas.querySelectorAll('.breaker');
  let vazias = 0;
  for (let i = faixas.length - 1; i >= 0 && vazias <= 1 && faixas[i].getBoundingClientRect().top > base; i--) vazias++;
  return vazias <= 1;
}

/**
 * The relayout scheduler of one editor: `scheduleRelayout(pass, forced)`
 * waits 60 ms after the last call, pads the page breaks of the first page
 * and, when that changed or the call was forced, makes the pagination
 * recount. The layout is settled once a pass changes nothing and the
 * pagination's page count stands; at most 8 chained passes follow one
 * change (only an oscillating layout reaches that, and it then stays
 * unsettled). More than 6 forced runs within 1.5 s count as unforced.
 * The layout is not settled while `revelado()` says blocks still wait for
 * their slice. `grade()` puts the page grid beside the text, true when it moved.
 * `paginas()` is the page count the page grid gives (null when unknown);
 * `raizes()` marks the paragraphs drawn as flow roots once the layout
 * settles, true when the marks changed;
 * `aoMudar(assentado)` hears when the layout becomes settled or unsettled.
 */
export function criarAgendador(editor, {
  agora = () => performance.now(), aoMudar = () => {}, revelado = () => true,
  grade = () => false, paginas = () => null, raizes = () => false,
} = {}) {
  const s = { relogio: null, ultimoForcado: -Infinity, forcados: 0, assentado: false, pedido: null, repetidos: 0 };
  // Unsettled is told once, when it starts; settled at the end of every
  // run that leaves the layout settled: a run that follows a transaction
  // changing no page (a selection) ends a wait for the layout as well,
  // although the state itself stayed settled meanwhile.
  function marcar(assentado) {
    if (s.assentado === assentado && !assentado) return;
    s.assentado = assentado;
    aoMudar(assentado);
  }
  function executar(pass, forced) {
    s.relogio = null;
    if (editor.isDestroyed) return;
    lerPendentes(editor.view);
    const dom = editor.view.dom;
    const moveuGrade = grade();
    const mudou = sizePageBreaks(dom) || moveuGrade;
    let forcado = forced;
    if (forcado) {
      const t = agora();
      if (t - s.ultimoForcado > JANELA_FORCADOS_MS) s.forcados = 0;
      s.ultimoForcado = t;
      s.forcados++;
      if (s.forcados > FORCADOS_MAXIMOS) forcado = false;
    }
    // The run lays the pages out again at most once: the same transaction
    // places the end mark for the grid's count, which the recount below
    // would otherwise ask for a second time before the pagination has
    // counted (it counts in the next frame).
    const relayout = (mudou || forcado) && pass < PASSOS_MAXIMOS;
    if (relayout) {
      editor.view.dispatch(editor.state.tr.setMeta('pageBreakLayout', true).setMeta('addToHistory', false));
      // The window counts from the end of the run: a layout that takes
      // longer than the window itself (hundreds of pages in WebKit) would
      // otherwise never count a run and recount forever.
      if (forced) s.ultimoForcado = agora();
      if (mudou) {
        scheduleRelayout(pass + 1, false);
        return;
      }
    }
    // Settled when no break moved and the pagination's page count is the
    // one the grid gives; otherwise its own recount comes as a transaction,
    // read from the end mark placed for that count.
    // The pagination's recount restarts the passes (its pages resize the
    // editor): a recount that leaves the same two counts apart, asked for
    // RECONTAGENS_MAXIMAS times in a row, is not asked again, and the
    // pagination's own count stands where the text fits its pages.
    const estimadas = paginas();
    const contadas = pageCount(dom);
    const pedido = estimadas && estimadas !== contadas ? `${estimadas}/${contadas}` : null;
    s.repetidos = pedido && pedido === s.pedido ? s.repetidos + 1 : 0;
    s.pedido = pedido;
    if (pedido && pass < PASSOS_MAXIMOS && s.repetidos < RECONTAGENS_MAXIMAS) {
      if (!relayout) editor.view.dispatch(editor.state.tr.setMeta('pageBreakLayout', true).setMeta('addToHistory', false));
      scheduleRelayout(pass + 1, false, { mudaPaginas: false });
      return;
    }
    const assentado = !mudou && revelado() && pageCountStands(dom);
    // The settled layout marks the paragraphs it draws as flow roots; the
    // run after that finds them in place.
    if (assentado && pass < PASSOS_MAXIMOS && raizes()) {
      scheduleRelayout(pass + 1, false, { mudaPaginas: false });
      return;
    }
    marcar(assentado);
  }
  function scheduleRelayout(pass = 0, forced = false, { mudaPaginas = true } = {}) {
    if (mudaPaginas) marcar(false);
    clearTimeout(s.relogio);
    s.relogio = setTimeout(() => executar(pass, forced), ESPERA_RELAYOUT_MS);
  }
  return {
    scheduleRelayout,
    /** Whether the breaks and the page count stand (every page laid out). */
    assentado: () => s.assentado && s.relogio === null,
    cancelar: () => { clearTimeout(s.relogio); s.relogio = null; },
  };
}

/** Counts of one top-level block, kept while the block itself is unchanged. */
const contagensDeBloco = new WeakMap();

function contarBloco(bloco) {
  const guardada = contagensDeBloco.get(bloco);
  if (guardada) return guardada;
  let c;
  if (bloco.type.name === 'table') {
    // A table's rows are counted apart and kept: a key typed in a long
    // table counts its own row again. Rows are apart by a line break in
    // the text, so no word spans two of them.
    c = { words: 0, chars: 0, noSpaces: 0, paragraphs: 0 };
    let comTexto = false;
    bloco.forEach((linha) => {
      const l = contarBloco(linha);
      c.words += l.words;
      c.chars += l.chars;
      c.noSpaces += l.noSpaces;
      if (l.noSpaces > 0) comTexto = true;
    });
    c.paragraphs = comTexto ? bloco.childCount : 0;
  } else {
    const texto = bloco.textBetween(0, bloco.content.size, '\n', '\n');
    c = {
      words: (texto.match(/\S+/g) ?? []).length,
      chars: texto.replace(/\n/g, '').length,
      noSpaces: (texto.match(/\S/g) ?? []).length,
      paragraphs: bloco.textContent.trim() === '' ? 0 : (bloco.isTextblock ? 1 : bloco.childCount),
    };
  }
  contagensDeBloco.set(bloco, c);
  return c;
}

/**
 * {words, chars, noSpaces, paragraphs, pages} of a document node;
 * `pages` is given (the pagination's page count). Top-level blocks are
 * counted apart and their counts kept: an edit shares every other block
 * with the document before it, so a key typed on a long document counts
 * one block again, not the whole text. Blocks are apart by a line break
 * in the document's text, so no word spans two of them.
 */
export function documentCounts(doc, pages) {
  const total = { words: 0, chars: 0, noSpaces: 0, paragraphs: 0, pages };
  doc.forEach((bloco) => {
    const c = contarBloco(bloco);
    total.words += c.words;
    total.chars += c.chars;
    total.noSpaces += c.noSpaces;
    total.paragraphs += c.paragraphs;
  });
  return total;
}

/** The page of the caret, from 1 to the page count (1 when it cannot be measured). */
export function currentPage(view, estado) {
  const paginas = pageCount(view.dom);
  try {
    const topo = view.coordsAtPos(view.state.selection.head).top - view.dom.getBoundingClientRect().top;
    const n = Math.floor(topo / fatorZoom(view.dom) / (estado.pageH + estado.gap)) + 1;
    return Number.isFinite(n) ? Math.min(paginas, Math.max(1, n)) : 1;
  } catch {
    return 1;
  }
}

/** Top-level blocks of a longer document are laid out in slices, after its first screen. */
const BLOCOS_SEM_FATIAS = 60;
const chaveRevelacao = new PluginKey('hfRevelacao');

/**
 * The parts a document is laid out by, slice after slice: each top-level
 * block, but the rows of a table, each apart (a document that is one long
 * table shows its first rows first, like any long text).
 */
function partesDoBloco(bloco) {
  return bloco.type.name === 'table' ? Math.max(1, bloco.childCount) : 1;
}

/** The parts of `doc` (a node or a fragment) laid out one by one (see `partesDoBloco`). */
export function totalDePartes(doc) {
  let n = 0;
  doc.forEach((bloco) => { n += partesDoBloco(bloco); });
  return n;
}

/** Rough height of a part not laid out yet: its lines of text at about 90 characters a line, or a table row. */
function alturaEstimada(no) {
  if (no.type.name === 'tableRow') {
    let linhas = 1;
    no.forEach((celula) => { linhas = Math.max(linhas, Math.ceil(celula.textContent.length / 40)); });
    return linhas * 21 + 8;
  }
  return Math.max(1, Math.ceil(no.textContent.length / 90)) * 21 + 10;
}

/**
 * How many parts of `doc` (see `partesDoBloco`) the first screen shows:
 * all of a short document, else those that fill about two pages of `pageH`.
 */
export function blocosDaPrimeiraTela(doc, pageH = 1123) {
  const total = totalDePartes(doc);
  if (total <= BLOCOS_SEM_FATIAS) return total;
  let altura = 0;
  let n = 0;
  for (let i = 0; i < doc.childCount && altura < 2 * pageH; i++) {
    const bloco = doc.child(i);
    if (bloco.type.name === 'table') {
      for (let k = 0; k < bloco.childCount && altura < 2 * pageH; k++, n++) altura += alturaEstimada(bloco.child(k));
      if (bloco.childCount === 0) n++;
    } else {
      n++;
      altura += alturaDoBloco(bloco, pageH);
    }
  }
  return Math.max(n, 1);
}

/** Rough height of a top-level block not laid out yet: a page break takes a page, a table its rows. */
function alturaDoBloco(bloco, pageH) {
  if (bloco.type.name === 'pageBreak') return pageH;
  if (bloco.type.name !== 'table') return alturaEstimada(bloco);
  let altura = 0;
  bloco.forEach((linha) => { altura += alturaEstimada(linha); });
  return altura;
}

/** Top-level blocks past which a document goes into the editor in two steps (see `blocosDoInicio`). */
const BLOCOS_DE_UMA_VEZ = 400;
/** Pages of estimated height the first step holds: twice what the first screen shows (`blocosDaPrimeiraTela`). */
const PAGINAS_DO_INICIO = 4;

/**
 * How many top-level blocks of `doc` go into the editor first: all of a
 * document of up to 400 blocks, else those that fill about four pages of
 * `pageH` by the same estimate as `blocosDaPrimeiraTela`, so the first
 * screen is always among them; the rest follows once it is drawn.
 */
export function blocosDoInicio(doc, pageH = 1123) {
  if (doc.childCount <= BLOCOS_DE_UMA_VEZ) return doc.childCount;
  let altura = 0;
  let n = 0;
  for (; n < doc.childCount && altura < PAGINAS_DO_INICIO * pageH; n++) altura += alturaDoBloco(doc.child(n), pageH);
  return n;
}

/**
 * Where the `n`-th part of `doc` (see `partesDoBloco`) starts: its block,
 * or its row in a table; the end of the document past the last.
 */
function posicaoDaParte(doc, n) {
  let parte = 0;
  let achada = doc.content.size;
  doc.forEach((bloco, pos) => {
    if (achada !== doc.content.size) return;
    const partes = partesDoBloco(bloco);
    if (n < parte + partes) {
      achada = bloco.type.name === 'table' && bloco.childCount > 0 ? pos + 1 + posicaoDaLinha(bloco, n - parte) : pos;
    }
    parte += partes;
  });
  return achada;
}

/** Offset of row `k` inside the table `tabela`'s content. */
function posicaoDaLinha(tabela, k) {
  let p = 0;
  for (let i = 0; i < k; i++) p += tabela.child(i).nodeSize;
  return p;
}

/**
 * The decorations that leave out of the layout every part of `doc` from
 * the `revelados`-th on (`hf-adiado`, paginas.css): whole blocks (a table
 * with each of its rows), or the rows of a table laid out in part. The
 * last block stays (the pagination counts its pages up to it), without
 * its rows when it is a table not reached yet. Null when everything is
 * laid out.
 */
export function decoracoesAdiadas(doc, revelados) {
  if (revelados >= totalDePartes(doc)) return null;
  const lista = [];
  let parte = 0;
  doc.forEach((bloco, pos, i) => {
    const partes = partesDoBloco(bloco);
    const inicio = parte;
    parte += partes;
    if (parte <= revelados) return;
    const ultimo = i === doc.childCount - 1;
    // The rows of a table not laid out yet wait too, so none has its cells made before its slice.
    if (bloco.type.name === 'table') {
      bloco.forEach((linha, deslocamento, k) => {
        if (inicio + k < revelados) return;
        const p = pos + 1 + deslocamento;
        lista.push(Decoration.node(p, p + linha.nodeSize, { class: 'hf-adiado' }));
      });
      if (inicio < revelados) return;
    }
    if (!ultimo) lista.push(Decoration.node(pos, pos + bloco.nodeSize, { class: 'hf-adiado' }));
  });
  return DecorationSet.create(doc, lista);
}

/**
 * The slices in which a long document is laid out: its parts (see
 * `partesDoBloco`) from the `revelados`-th on are left out of the layout,
 * so the pages cover only what is laid out; `revelar(view, n)` lays out
 * the first `n`. A document put in the editor starts with its first screen.
 */
export const revelacaoEmFatias = Extension.create({
  name: 'hfRevelacao',
  addOptions() {
    return { alturaPagina: () => 1123 };
  },
  addProseMirrorPlugins() {
    const { alturaPagina } = this.options;
    const criar = (doc, revelados) => ({ revelados, total: totalDePartes(doc), decos: decoracoesAdiadas(doc, revelados) });
    // A slice of the same document takes the marks of the parts it lays
    // out off the set: making the marks of every waiting row again at each
    // slice cost more than the slice's own layout in a long table.
    const avancar = (doc, anterior, revelados) => {
      if (revelados >= anterior.total) return { revelados, total: anterior.total, decos: null };
      const ate = posicaoDaParte(doc, revelados);
      const saem = anterior.decos.find(0, ate).filter((d) => d.from < ate);
      return { revelados, total: anterior.total, decos: anterior.decos.remove(saem) };
    };
    return [new Plugin({
      key: chaveRevelacao,
      state: {
        init: (_, state) => criar(state.doc, blocosDaPrimeiraTela(state.doc, alturaPagina())),
        apply: (tr, anterior) => {
          const pedido = tr.getMeta(chaveRevelacao);
          if (pedido !== undefined) {
            const revelados = Math.min(pedido, totalDePartes(tr.doc));
            if (!tr.docChanged && anterior.decos && revelados >= anterior.revelados) return avancar(tr.doc, anterior, revelados);
            return criar(tr.doc, revelados);
          }
          if (!tr.docChanged) return anterior;
          // A document laid out whole stays so (and needs no decorations);
          // parts added or removed before the limit move it with them.
          const total = totalDePartes(tr.doc);
          if (anterior.revelados >= anterior.total) return { revelados: total, total, decos: null };
          // Text typed in a laid-out block leaves the same parts waiting:
          // their marks are carried, not made again for every waiting row.
          if (total === anterior.total && tr.steps.every((passo, i) => isInlineEdit(passo, tr.docs[i]))) {
            return { ...anterior, decos: anterior.decos?.map(tr.mapping, tr.doc) ?? null };
          }
          return criar(tr.doc, Math.max(0, anterior.revelados + total - anterior.total));
        },
      },
      props: {
        decorations: (state) => deBlocos(chaveRevelacao.getState(state).decos),
        nodeViews: {
          // A row waiting for its slice is drawn as an empty row: its cells
          // are made when its slice comes, so the first screen of a long
          // table does not wait for the elements of every row.
          tableRow: (no, _view, _pos, decos) => (esperaFatia(decos) ? vistaAdiada(no, 'tr') : null),
          ...vistasDeBlocosAdiados(),
        },
      },
    })];
  },
});

/** Whether the decorations of a block or table row leave it out of the layout (it waits for its slice). */
const esperaFatia = (decos) => decos.some((d) => d.type.attrs?.class === 'hf-adiado');

/** Blocks of text drawn empty while they wait for their slice (see `vistaEmEspera`); pictures have their own view, which asks. */
const BLOCOS_ADIAVEIS = ['paragraph', 'heading', 'bulletList', 'orderedList', 'blockquote'];

/**
 * The view of a top-level block or a table row waiting for its slice: an
 * empty element (`etiqueta`), made again with the node's text or cells
 * once its slice comes (or should the node become another kind). A long
 * document put in the editor then builds the elements of its first
 * screen only.
 */
function vistaAdiada(no, etiqueta = 'div') {
  const tipo = no.type;
  return {
    dom: document.createElement(etiqueta),
    update: (novo, decos) => novo.type === tipo && esperaFatia(decos),
    ignoreMutation: () => true,
  };
}

/** The view of the block `no` while its decorations `decos` leave it waiting for its slice, else null. */
export function vistaEmEspera(no, decos) {
  return decos && esperaFatia(decos) ? vistaAdiada(no) : null;
}

function vistasDeBlocosAdiados() {
  const vista = (no, _view, _pos, decos) => vistaEmEspera(no, decos);
  return Object.fromEntries(BLOCOS_ADIAVEIS.map((nome) => [nome, vista]));
}

/** Parts (see `partesDoBloco`) laid out so far and in all. */
export function progressoRevelacao(state) {
  const s = chaveRevelacao.getState(state);
  if (!s) return { revelados: 1, total: 1 };
  return { revelados: Math.min(s.revelados, s.total), total: s.total };
}

/** `tr` with its document's first `n` parts laid out and the others waiting for their slices. */
export const revelarAte = (tr, n) => tr.setMeta(chaveRevelacao, n);

/**
 * Reads into the editor's state what the page changed and the editor has
 * not read yet: WebKit moves the caret for End or Home and tells the
 * editor in a later task, and a transaction of the page's own made before
 * that (a slice, a relayout) would put the caret back where it was, and
 * what is typed next would go there.
 */
export function lerPendentes(view) {
  if (!view.composing && !view.isDestroyed) view.domObserver?.flush();
}

/** Lays out the first `n` parts (a transaction outside the history); all of them when `n` is Infinity. */
export function revelar(view, n) {
  lerPendentes(view);
  view.dispatch(view.state.tr.setMeta(chaveRevelacao, n).setMeta('addToHistory', false));
}

/*
 * The page grid beside the text. The pagination draws its pages as a
 * chain of floats (a zero-width float as tall as a page's body, then a
 * full-width band of footer, gap and header) that used to stand before
 * the first block, so every block of the document lay beside all of
 * them: WebKit then laid out the lines of every block again after any
 * change, and each block copied the floats below it (one character on
 * page 90 of 100 cost the better part of a second). The pagination's
 * pages are now only drawn (paginas.css takes them out of the flow) and
 * the text flows around a copy of the chain cut into one pair of floats
 * per page, each put before a block about a page above where its page's
 * body starts. The floats clear one another, so each pair still stands
 * where the pagination draws its page, wherever its block is, as long as
 * the block starts above that place; a block sees the pairs of one or
 * two pages only.
 */
const chaveGrade = new PluginKey('hfGrade');
/** Widgets before every other decoration at their place, in page order. */
const LADO_GRADE = -1e6;

/** Kind of the float pair of page `i` of `n`: the first and last bands differ from the others. */
function tipoDaGrade(i, n) {
  if (i === 1) return n === 1 ? 'unica' : 'primeira';
  return i === n ? 'ultima' : 'geral';
}

function widgetGrade(pos, i, tipo) {
  return Decoration.widget(pos, () => {
    const el = document.createElement('div');
    el.className = `hf-grade hf-grade-${tipo}`;
    el.contentEditable = 'false';
    el.dataset.pagina = String(i);
    const folga = document.createElement('div');
    folga.className = 'hf-folga';
    const faixa = document.createElement('div');
    faixa.className = 'hf-faixa';
    el.append(folga, faixa);
    return el;
  }, { side: LADO_GRADE + i, key: `grade-${i}-${tipo}`, ignoreSelection: true });
}

/** The extension that keeps the float pairs of the page grid beside the text (see `posicionarGrade`). */
export const gradePaginas = Extension.create({
  name: 'hfGrade',
  addProseMirrorPlugins() {
    return [new Plugin({
      key: chaveGrade,
      // The widgets and the places they stand at ({pos, i, tipo}), both
      // following the document's changes as a widget of negative side does.
      state: {
        init: () => ({ decos: DecorationSet.empty, lista: [] }),
        apply: (tr, anterior) => {
          const lista = tr.getMeta(chaveGrade);
          if (lista) return { decos: DecorationSet.create(tr.doc, lista.map(({ pos, i, tipo }) => widgetGrade(pos, i, tipo))), lista };
          if (!tr.docChanged) return anterior;
          return {
            decos: anterior.decos.map(tr.mapping, tr.doc),
            lista: anterior.lista.flatMap((g) => {
              const { pos, deleted } = tr.mapping.mapResult(g.pos, -1);
              return deleted ? [] : [{ ...g, pos }];
            }),
          };
        },
      },
      props: {
        decorations: (state) => deBlocos(chaveGrade.getState(state).decos),
      },
    })];
  },
});

/** The body of the table a table wrapper draws, or null. */
function corpoDaTabela(wrapper) {
  let tabela = wrapper.firstElementChild;
  while (tabela && tabela.tagName !== 'TABLE') tabela = tabela.nextElementSibling;
  return tabela?.tBodies[0] ?? null;
}

/**
 * The float pairs of the page grid in page order: beside the top-level
 * blocks, or between the rows of a top-level table. Read from the
 * children of the editor and of its tables' bodies: a query of the whole
 * editor walked every cell of a long table at each key.
 */
function paresDaGrade(dom) {
  const pares = [];
  for (const el of dom.children) {
    if (el.classList.contains('hf-grade')) {
      pares.push(el);
    } else if (el.classList.contains('tableWrapper')) {
      const corpo = corpoDaTabela(el);
      if (corpo) for (const filho of corpo.children) if (filho.classList.contains('hf-grade')) pares.push(filho);
    }
  }
  return pares;
}

/** The last float pair of the page grid that is shown, found from the end (a key typed needs no other). */
function ultimoParDaGrade(dom) {
  const mostrado = (el) => el.classList.contains('hf-grade') && el.style.display !== 'none';
  for (let el = dom.lastElementChild; el; el = el.previousElementSibling) {
    if (mostrado(el)) return el;
    if (!el.classList.contains('tableWrapper')) continue;
    for (let filho = corpoDaTabela(el)?.lastElementChild; filho; filho = filho.previousElementSibling) if (mostrado(filho)) return filho;
  }
  return null;
}

/** The rows of a top-level table laid out now, {pos, dom}, from its view's parts; `pos` is the table's. */
function linhasComPosicao(desc, pos) {
  const linhas = [];
  if (desc.dom.getClientRects().length === 0) return linhas;
  let p = pos + 1;
  for (const filho of desc.children) {
    if (!filho.node) continue;
    if (filho.dom instanceof Element && linhaDisposta(filho.dom)) linhas.push({ pos: p, dom: filho.dom });
    p += filho.node.nodeSize;
  }
  return linhas;
}

/**
 * Where a float pair stands in the text: the top of the next block (the
 * pair draws no box of its own), or the bottom of the one before it.
 */
function topoDaGrade(el) {
  for (let p = el.nextElementSibling; p; p = p.nextElementSibling) {
    if (!p.classList.contains('hf-grade') && !p.classList.contains('hf-adiado')) return p.getBoundingClientRect().top;
  }
  for (let p = el.previousElementSibling; p; p = p.previousElementSibling) {
    if (!p.classList.contains('hf-grade') && !p.classList.contains('hf-adiado') && p.getClientRects().length) return p.getBoundingClientRect().bottom;
  }
  return el.firstElementChild.getBoundingClientRect().top;
}

/**
 * Where the float pair of each page goes: `null` when the pairs stay where
 * they are (each stands where the pagination draws its page, not much more
 * than two page steps, `passo`, above it, or the places worked out are the
 * same); otherwise the list {pos, i, tipo} of every page `i`: page 1
 * before everything, page i before the first laid-out top-level block
 * that ends below one step above the top of its body (before the last
 * block when none does).
 */
export function posicionarGrade(view, passo) {
  const { dom } = view;
  const pag = dom.querySelector(':scope > [data-rm-pagination]');
  // Until the pagination marks the editor its pages stand in the text's
  // flow, not beside it: pairs placed by them would move the text without end.
  if (!pag || !dom.classList.contains('rm-with-pagination')) return null;
  const quebras = [...pag.children].map((q) => q.querySelector(':scope > .breaker'));
  const n = quebras.length;
  if (n === 0 || quebras.some((q) => !q)) return null;
  const zoom = fatorZoom(dom);
  const base = pag.getBoundingClientRect().top;
  const y = (v) => (v - base) / zoom;
  // The top of each page's body, as the pagination draws it.
  const corpo = [0];
  for (let i = 1; i < n; i++) corpo.push(y(quebras[i - 1].getBoundingClientRect().bottom));

  const atuais = paresDaGrade(dom);
  let certa = atuais.length === n;
  for (let k = 0; certa && k < n; k++) {
    const el = atuais[k];
    const folga = el.firstElementChild;
    certa = el.dataset.pagina === String(k + 1)
      && el.classList.contains(`hf-grade-${tipoDaGrade(k + 1, n)}`)
      && Math.abs(y(folga.getBoundingClientRect().top) - corpo[k]) < 0.5
      && y(topoDaGrade(el)) >= corpo[k] - 2.5 * passo;
  }
  if (certa) return null;

  // The laid-out top-level blocks, in order, with their positions: those
  // past the last pair where they will stand once they have their pages,
  // so that the pairs of every page are placed in one step.
  const previstos = estimarPaginas(dom, passo)?.fins ?? new Map();
  const blocos = [];
  let pos = 0;
  for (const el of dom.children) {
    const desc = el.pmViewDesc;
    if (!desc?.node || desc.parent !== view.docView) continue;
    if (!el.classList.contains('hf-adiado')) {
      // A table's rows are places of their own: a pair stands before the
      // row near its page, and a long table's rows lie beside the floats
      // of a few pages, not of all.
      const linhas = desc.node.type.name === 'table' ? linhasComPosicao(desc, pos) : [];
      for (const l of linhas) blocos.push({ pos: l.pos, fim: previstos.get(l.dom) ?? y(l.dom.getBoundingClientRect().bottom) });
      if (linhas.length === 0) blocos.push({ pos, fim: previstos.get(el) ?? y(el.getBoundingClientRect().bottom) });
    }
    pos += desc.node.nodeSize;
  }
  if (pos !== view.state.doc.content.size || blocos.length === 0) return null;
  const lista = [];
  let j = 0;
  for (let k = 0; k < n; k++) {
    const limite = corpo[k] - passo;
    if (k > 0) while (j < blocos.length - 1 && blocos[j].fim <= limite) j++;
    lista.push({ pos: k === 0 ? 0 : blocos[j].pos, i: k + 1, tipo: tipoDaGrade(k + 1, n) });
  }
  // The same places again (a block taller than the margin above its
  // pages' floats, say) are no move.
  const assinatura = (l) => l.map(({ pos: p, i, tipo }) => `${p}:${i}:${tipo}`).join(',');
  const vigentes = [...(chaveGrade.getState(view.state)?.lista ?? [])];
  return assinatura(lista) === assinatura(vigentes.sort((a, b) => a.i - b.i)) ? null : lista;
}

/** Puts the float pairs of the page grid where `posicionarGrade` says; true when they moved. */
export function aplicarGrade(view, passo) {
  const lista = posicionarGrade(view, passo);
  if (!lista) return false;
  // The pagination counts its pages again in this very transaction, from
  // the layout as it stands: the pairs of pages it no longer has, or of
  // another kind now, are set as they will be first. Counted beside the
  // old grid, a document that lost pages would get them back, and the
  // grid and the page count would take turns undoing each other.
  const n = lista.length;
  for (const el of paresDaGrade(view.dom)) {
    const i = Number(el.dataset.pagina);
    if (i > n) el.style.display = 'none';
    else if (!el.classList.contains(`hf-grade-${tipoDaGrade(i, n)}`)) el.className = `hf-grade hf-grade-${tipoDaGrade(i, n)}`;
  }
  view.dispatch(view.state.tr.setMeta(chaveGrade, lista).setMeta('hfGrade', true).setMeta('addToHistory', false));
  return true;
}

/** Marks of the empty text blocks between `de` and `ate` of `doc`. */
function vaziosEntre(doc, de, ate) {
  const lista = [];
  doc.nodesBetween(de, ate, (no, pos) => {
    if (!no.isTextblock) return true;
    if (no.childCount === 0) lista.push(Decoration.node(pos, pos + no.nodeSize, { class: 'hf-vazio' }));
    return false;
  });
  return lista;
}

/** Decorations marking every empty text block of `doc` (class `hf-vazio`). */
export function decoracoesDeVazios(doc) {
  return DecorationSet.create(doc, vaziosEntre(doc, 0, doc.content.size));
}

/**
 * The decorations of `anteriores` carried over a transaction, those of
 * the touched blocks made again by `marcasEntre(doc, de, ate)`: only the
 * smallest block holding each touched range is looked at again (a key
 * typed on a long document, or in a cell of a long table, reads its own
 * paragraph, not the whole text or the whole table).
 */
export function marcasAposTransacao(anteriores, tr, marcasEntre) {
  const { doc } = tr;
  // The touched ranges, in the new document's positions.
  const faixas = [];
  tr.mapping.maps.forEach((mapa, k) => {
    const depois = tr.mapping.slice(k + 1);
    mapa.forEach((_a, _b, inicio, fim) => faixas.push([depois.map(inicio, -1), depois.map(fim, 1)]));
  });
  let decos = anteriores.map(tr.mapping, doc);
  for (const [inicio, fim] of faixas) {
    // Widened to the whole block holding both ends, or to whole top-level
    // blocks: a block emptied or filled, or joined with its neighbour, is
    // among them.
    const a = Math.max(0, Math.min(inicio, doc.content.size));
    const b = Math.max(a, Math.min(fim, doc.content.size));
    const $a = doc.resolve(a);
    const comum = $a.sharedDepth(b);
    let de;
    let ate;
    if (comum >= 1) {
      de = $a.before(comum);
      ate = $a.after(comum);
    } else {
      de = a > 0 ? $a.posAtIndex($a.index(0), 0) : 0;
      const ib = doc.resolve(b).index(0);
      ate = ib < doc.childCount ? doc.resolve(b).posAtIndex(ib, 0) + doc.child(ib).nodeSize : doc.content.size;
    }
    decos = decos.remove(decos.find(de, ate, () => true).filter((d) => d.from >= de && d.to <= ate));
    decos = decos.add(doc, marcasEntre(doc, de, ate));
  }
  return decos;
}

/**
 * Takes out of the pagination's own stylesheets (one added with each
 * editor) its rule finding empty blocks by what they hold: WebKit checks
 * such a rule against every element at each insertion, seconds for an
 * editor made with a long document whole. `blocosVazios` marks them instead.
 */
export function tirarRegraDeVazios(documento) {
  for (const estilo of documento.querySelectorAll('style[data-rm-pagination-style]')) {
    const folha = estilo.sheet;
    if (!folha) continue;
    for (let k = folha.cssRules.length - 1; k >= 0; k--) {
      if (folha.cssRules[k].selectorText?.includes(':has(')) folha.deleteRule(k);
    }
  }
}

/** The marks of the empty text blocks carried over a transaction (see `marcasAposTransacao`). */
export const vaziosAposTransacao = (anteriores, tr) => marcasAposTransacao(anteriores, tr, vaziosEntre);

/** The pagination's marks after each line break between `de` and `ate` of `doc`. */
function quebrasEntre(doc, de, ate) {
  const lista = [];
  doc.nodesBetween(de, ate, (no, pos) => {
    if (no.type.name === 'hardBreak') {
      lista.push(Decoration.widget(pos + 1, () => {
        const el = document.createElement('span');
        el.classList.add('rm-br-decoration');
        return el;
      }));
    }
    return !no.isLeaf;
  });
  return lista;
}

/**
 * The pagination's plugins with its marks after line breaks carried over
 * each edit (see `marcasAposTransacao`): its own plugin made them again
 * from the whole document at every key.
 */
export function quebrasIncrementais(plugins) {
  return plugins.map((plugin) => {
    if (!plugin.spec.key?.key?.startsWith('brDecoration$')) return plugin;
    return new Plugin({
      key: plugin.spec.key,
      state: {
        init: (_, state) => DecorationSet.create(state.doc, quebrasEntre(state.doc, 0, state.doc.content.size)),
        apply: (tr, anterior) => (tr.docChanged ? marcasAposTransacao(anterior, tr, quebrasEntre) : anterior),
      },
      props: plugin.spec.props,
    });
  });
}

/** The extension that marks the empty text blocks (drawn as flow roots, paginas.css). */
export const blocosVazios = Extension.create({
  name: 'hfVazios',
  addProseMirrorPlugins() {
    const chave = new PluginKey('hfVazios');
    return [new Plugin({
      key: chave,
      state: {
        init: (_, state) => decoracoesDeVazios(state.doc),
        apply: (tr, anterior) => (tr.docChanged ? vaziosAposTransacao(anterior, tr) : anterior),
      },
      props: {
        decorations: (state) => deBlocos(chave.getState(state)),
      },
    })];
  },
});

/*
 * Paragraphs drawn as flow roots beside the page grid. When the editor's
 * children are laid out, WebKit lays out again the lines of every block
 * that stands beside a float placed before it, and every block stands
 * beside the zero-wide float of its page's body: a key typed on page 150
 * of 300 laid out the lines of the whole document again. A paragraph drawn
 * as a flow root of the whole width (`hf-raiz`, paginas.css) is not laid
 * out again for the floats beside it, and beside a zero-wide float it
 * keeps the whole width: its lines are the same. Beside a page's band it
 * would not split across the pages but go whole to the next one: only
 * paragraphs clear of every band are marked, and a marked paragraph that
 * comes near a band (the text before it moved) loses its mark before the
 * frame is drawn.
 */
const chaveRaizes = new PluginKey('hfRaizes');
/** How far from a band, in px, a paragraph is marked. */
const DISTANCIA_RAIZ = 24;
/** How near a band, in px, a marked paragraph loses its mark. */
const DISTANCIA_SOLTAR = 1;
/**
 * How far from a band, in px, the paragraph that follows a page break is
 * marked: it opens its page's body, a margin below the band before it, and
 * stays there while the text before the break changes (the break takes the
 * change), so it needs no room beyond the distance at which it loses the
 * mark. In a document of chapters one page each, half the paragraphs laid
 * out again by a key were these.
 */
const DISTANCIA_APOS_QUEBRA = DISTANCIA_SOLTAR + 1;

/** The extension that keeps the marks of the paragraphs drawn as flow roots (see `escolherRaizes`). */
export const raizesDeFluxo = Extension.create({
  name: 'hfRaizes',
  addProseMirrorPlugins() {
    return [new Plugin({
      key: chaveRaizes,
      state: {
        init: () => DecorationSet.empty,
        apply: (tr, anterior) => {
          const lista = tr.getMeta(chaveRaizes);
          if (lista) return DecorationSet.create(tr.doc, lista.map(({ de, ate }) => Decoration.node(de, ate, { class: 'hf-raiz' })));
          return tr.docChanged ? anterior.map(tr.mapping, tr.doc) : anterior;
        },
      },
      props: {
        decorations: (state) => deBlocos(chaveRaizes.getState(state)),
      },
    })];
  },
});

/** The page grid's bands as laid out now, top to bottom: [top, bottom] in px from `base`. */
function faixasDaGrade(dom, base, zoom) {
  const faixas = [];
  for (const par of paresDaGrade(dom)) {
    const c = par.lastElementChild.getBoundingClientRect();
    if (c.height > 0) faixas.push([(c.top - base) / zoom, (c.bottom - base) / zoom]);
  }
  return faixas.sort((a, b) => a[0] - b[0]);
}

/** Whether [a, b] comes within `d` px of any band of `faixas` (sorted). */
function pertoDeFaixa(a, b, faixas, d) {
  let i = 0;
  let j = faixas.length;
  while (i < j) {
    const m = (i + j) >> 1;
    if (faixas[m][1] + d <= a) i = m + 1;
    else j = m;
  }
  return i < faixas.length && faixas[i][0] - d < b;
}

const TAGS_RAIZ = new Set(['P', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6']);

/**
 * The paragraphs to draw as flow roots ({de, ate} of each), read from the
 * settled layout: in a document laid out in slices (see
 * `blocosDaPrimeiraTela`), top-level paragraphs and headings with text and
 * no picture, laid out, and clear of every band; `null` when the marks
 * stand as they are or the layout cannot be read.
 */
export function escolherRaizes(view) {
  const { dom } = view;
  if (!dom.classList.contains('rm-with-pagination') || !dom.querySelector(':scope > [data-rm-pagination]')) return null;
  const zoom = fatorZoom(dom);
  const base = dom.getBoundingClientRect().top;
  const faixas = faixasDaGrade(dom, base, zoom);
  const lista = [];
  let pos = 0;
  // A short document is laid out again quickly whole: its paragraphs stay
  // ordinary blocks.
  if (faixas.length > 0 && view.state.doc.childCount > BLOCOS_SEM_FATIAS) {
    let aposQuebra = false;
    for (const el of dom.children) {
      const desc = el.pmViewDesc;
      if (!desc?.node || desc.parent !== view.docView) continue;
      const no = desc.node;
      if (TAGS_RAIZ.has(el.tagName) && no.isTextblock && no.childCount > 0
        && !el.classList.contains('hf-adiado') && !el.classList.contains('hf-vazio') && !el.querySelector('img')) {
        const c = el.getBoundingClientRect();
        const distancia = aposQuebra ? DISTANCIA_APOS_QUEBRA : DISTANCIA_RAIZ;
        if (c.height > 0 && !pertoDeFaixa((c.top - base) / zoom, (c.bottom - base) / zoom, faixas, distancia)) {
          lista.push({ de: pos, ate: pos + no.nodeSize });
        }
      }
      aposQuebra = no.type.name === 'pageBreak';
      pos += no.nodeSize;
    }
    if (pos !== view.state.doc.content.size) return null;
  }
  const vigentes = chaveRaizes.getState(view.state)?.find() ?? [];
  const igual = vigentes.length === lista.length && vigentes.every((d, k) => d.from === lista[k].de && d.to === lista[k].ate);
  return igual ? null : lista;
}

/**
 * Takes the mark off every paragraph drawn as a flow root that stands near
 * a band (text before it moved: it may have gone whole below the band);
 * true when any mark was taken off.
 */
export function soltarRaizes(view) {
  const { dom } = view;
  const marcadas = dom.querySelectorAll(':scope > .hf-raiz');
  if (marcadas.length === 0) return false;
  const zoom = fatorZoom(dom);
  const base = dom.getBoundingClientRect().top;
  const faixas = faixasDaGrade(dom, base, zoom);
  const fora = new Set();
  for (const el of marcadas) {
    const c = el.getBoundingClientRect();
    if (pertoDeFaixa((c.top - base) / zoom, (c.bottom - base) / zoom, faixas, DISTANCIA_SOLTAR)) fora.add(el);
  }
  if (fora.size === 0) return false;
  const lista = (chaveRaizes.getState(view.state)?.find() ?? [])
    .filter((d) => !fora.has(view.nodeDOM(d.from)))
    .map((d) => ({ de: d.from, ate: d.to }));
  view.dispatch(view.state.tr.setMeta(chaveRaizes, lista).setMeta('addToHistory', false));
  return true;
}

/** Marks the paragraphs `escolherRaizes` gives; true when the marks changed. */
export function marcarRaizes(view) {
  const lista = escolherRaizes(view);
  if (!lista) return false;
  view.dispatch(view.state.tr.setMeta(chaveRaizes, lista).setMeta('addToHistory', false));
  return true;
}
