// Colours and metrics of the grid, and the few numbers its drawing and
// gestures share. Sizes are CSS pixels at zoom 1 unless a name says otherwise.

export const COR = Object.freeze({
  accent: '#217346',
  grade: '#d4d4d4',
  cabecalho: '#e6e6e6',
  textoCabecalho: '#444',
  textoCabecalhoSel: '#185c37',
  cabecalhoSel: '#d3f0e0',
  separador: '#c8c8c8',
  divisoria: '#8a8a8a',
  selecao: 'rgba(33,115,70,0.14)',
  canto: '#b4b4b4',
  guia: '#555',
  botaoFiltroBorda: '#a0a0a0',
  botaoFiltroSeta: '#555',
  botaoLista: '#f0f0f0',
  botaoListaBorda: '#999',
  botaoListaSeta: '#444',
});

/** Colours of the references of a formula being edited, given in turn. */
export const CORES_REFERENCIA = Object.freeze(['#4472c4', '#e03b3b', '#a64d9f', '#2f9d4f', '#e8892b', '#7b68c8', '#1aa3a3', '#b8860b']);

/** Font list after a cell's own font. */
export const FONTES_CELULA = 'Calibri, Carlito, "Segoe UI", Arial, sans-serif';
export const FONTES_CABECALHO = '"Segoe UI", -apple-system, "Helvetica Neue", Arial, sans-serif';

export const METRICA = Object.freeze({
  alturaCabecalho: 20,
  pontoParaPixel: 96 / 72,
  margem: 3, // left and right cell padding
  recuo: 9, // per indent level
  entrelinha: 1.2,
  barra: 17, // scroll-bar thickness
  zoomMin: 0.1,
  zoomMax: 4,
});

/** Bounds of the grid's caches (entries). */
export const LIMITE_CACHE = Object.freeze({ larguras: 20000, exibicao: 60000, fontes: 2000 });

/** The i-th reference colour, cycling through the eight. */
export function refColor(i) {
  const n = CORES_REFERENCIA.length;
  return CORES_REFERENCIA[((i % n) + n) % n];
}
