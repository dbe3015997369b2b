// The letterhead: a full-page picture behind the text, the first layer of
// the header/footer set's background list whose fit is not "rect" (those
// are the positioned pictures that came from an opened file). Its menu
// chooses the picture, its fit and the pages it is drawn on.
import { isDesktop } from '../shared/io.js';
import { choose, esc, openMenu } from '../shared/uiComum.js';
import { arquivoDaEscolha, readImage } from './imagens.js';

/** Longest side a letterhead picture is scaled down to (an A4 page at 300 dpi). */
export const LADO_TIMBRADO = 2480;

export const AJUSTES = Object.freeze([
  ['fill', 'Preencher a página'],
  ['center', 'Centralizar (imagem inteira)'],
  ['original', 'Tamanho original'],
]);
export const PAGINAS = Object.freeze([
  ['all', 'Todas as páginas'],
  ['first', 'Somente a primeira página'],
  ['rest', 'Todas, menos a primeira'],
]);

const FILTRO_TIMBRADO = Object.freeze([{ name: 'Imagens', ext: ['png', 'jpg', 'jpeg', 'gif'] }]);

/** The letterhead layer of a background list, or null. */
export function camadaTimbrado(bg) {
  return (bg ?? []).find((c) => c && c.fit !== 'rect') ?? null;
}

/** Puts a read picture {src, nw, nh} into the list: the letterhead keeps its fit and pages, or a new one goes first. */
export function aplicarImagemTimbrado(bg, { src, nw, nh }) {
  const camada = camadaTimbrado(bg);
  if (camada) Object.assign(camada, { src, nw, nh });
  else bg.unshift({ src, fit: 'fill', pages: 'all', nw, nh });
  return bg;
}

async function tamanhoNatural(src) {
  const img = new Image();
  img.src = src;
  await img.decode();
  return { nw: img.naturalWidth, nh: img.naturalHeight };
}

/**
 * The letterhead over the page's application object (live header/footer
 * set, page view, lifecycle, file chooser, toast).
 */
export function criarTimbrado(app) {
  const lista = () => app.vista.hf.bg;

  const letterheadLayer = () => camadaTimbrado(lista());

  /** Lays the header/footer set out again and marks the document changed. */
  function bgChanged() {
    app.vista.applyHeaderFooter();
    app.ciclo.markChanged();
    // A console line the host prints in its diagnostic mode only.
    if (isDesktop) console.info(`zevud: timbrado ${JSON.stringify(lista().map((c) => ({ fit: c.fit, pages: c.pages ?? 'all' })))}`);
  }

  async function chooseBgImage() {
    try {
      const ref = await app.io.openFile(FILTRO_TIMBRADO);
      if (!ref) return false;
      const imagem = await readImage(arquivoDaEscolha(ref), LADO_TIMBRADO);
      aplicarImagemTimbrado(lista(), imagem);
      bgChanged();
      app.toast('Papel timbrado aplicado');
      return true;
    } catch (e) {
      const texto = e instanceof Error && e.message ? e.message : 'Não foi possível ler a imagem.';
      await choose('Papel timbrado', `<p>${esc(texto)}</p>`, [{ id: 'ok', label: 'OK', primary: true }]);
      return false;
    }
  }

  async function setLetterheadFit(fit) {
    const camada = letterheadLayer();
    if (!camada) return;
    if (!(camada.nw > 0 && camada.nh > 0)) {
      try {
        Object.assign(camada, await tamanhoNatural(camada.src));
      } catch { /* a picture that does not decode keeps no size */ }
    }
    camada.fit = fit;
    bgChanged();
  }

  function setLetterheadPages(pages) {
    const camada = letterheadLayer();
    if (!camada) return;
    camada.pages = pages;
    bgChanged();
  }

  function removeBackground() {
    lista().splice(0);
    bgChanged();
    app.toast('Plano de fundo removido');
  }

  /** The items of the letterhead menu. */
  function itensMenu() {
    const camada = letterheadLayer();
    const posicionadas = lista().filter((c) => c.fit === 'rect').length;
    return [
      { header: 'Papel timbrado (imagem atrás do texto)' },
      { label: camada ? 'Trocar a imagem…' : 'Escolher a imagem…', run: () => chooseBgImage() },
      { header: 'Ajuste' },
      ...AJUSTES.map(([fit, label]) => ({
        label, checked: camada?.fit === fit, disabled: !camada, run: () => setLetterheadFit(fit),
      })),
      { header: 'Aplicar em' },
      ...PAGINAS.map(([pages, label]) => ({
        label, checked: Boolean(camada) && (camada.pages ?? 'all') === pages, disabled: !camada, run: () => setLetterheadPages(pages),
      })),
      { sep: true },
      posicionadas > 0 ? { header: `${posicionadas} imagem(ns) de fundo posicionada(s), vindas do arquivo` } : null,
      { label: 'Remover plano de fundo', disabled: lista().length === 0, run: removeBackground },
    ];
  }

  return {
    letterheadLayer,
    chooseBgImage,
    setLetterheadFit,
    setLetterheadPages,
    removeBackground,
    bgChanged,
    itensMenu,
    menu: (ancora) => openMenu(ancora, itensMenu(), { minWidth: 300 }),
  };
}
