// The status bar: the mode of the grid (ready, entering, editing), the
// selection statistics, the view buttons and the zoom control.
import { textosEstatistica } from './areaTransferencia.js';

const ROTULOS_MODO = { enter: 'Digitar', edit: 'Editar' };

/** The zoom one step from `zoom` (+1 or −1): tenths, the tenth rounded after the step. */
export function passoZoom(zoom, direcao) {
  return Math.round(zoom * 10 + direcao) / 10;
}

/** Wires the bar inside `raiz` to `app`; returns what the grid's hooks call. */
export function montarBarraEstado(app, raiz) {
  const modo = raiz.querySelector('#stMode');
  const faixa = raiz.querySelector('#zRange');
  const rotulo = raiz.querySelector('#zPct');

  /** "Digitar" while an edit began by typing runs, "Editar" while another runs, else "Pronto". */
  function mostrarModo() {
    modo.textContent = ROTULOS_MODO[app.grid?.edit?.mode] ?? 'Pronto';
  }

  /** The grid's zoom changed: the slider and the label follow. */
  function zoomChanged(zoom) {
    const pct = Math.round(zoom * 100);
    faixa.value = String(pct);
    rotulo.textContent = `${pct}%`;
  }

  const stats = raiz.querySelector('#stStats');
  let pendente = 0;
  /** Average, count and sum of a selection of more than one cell; empty otherwise. */
  function mostrarEstatisticas() {
    pendente = 0;
    const g = app.grid;
    if (!stats || !g) return;
    const x = g.sel.ranges;
    const varias = x.length > 1 || x[0].r1 !== x[0].r2 || x[0].c1 !== x[0].c2;
    const textos = varias ? textosEstatistica(app.comandosPlanilha.selectionStats(), true) : [];
    stats.replaceChildren(...textos.map((t) => Object.assign(document.createElement('span'), { textContent: t })));
    stats.hidden = !textos.length;
  }
  function agendarEstatisticas() {
    if (!pendente) pendente = requestAnimationFrame(mostrarEstatisticas);
  }

  faixa.addEventListener('input', () => app.grid.setZoom(Number(faixa.value) / 100));
  faixa.addEventListener('change', () => app.grid.focus());
  for (const [id, direcao] of [['#zMinus', -1], ['#zPlus', 1]]) {
    const b = raiz.querySelector(id);
    b.addEventListener('mousedown', (e) => e.preventDefault());
    b.addEventListener('click', () => app.grid.setZoom(passoZoom(app.grid.zoom, direcao)));
  }
  raiz.querySelector('#vNormal').addEventListener('mousedown', (e) => e.preventDefault());
  // The page layout and page break views open the print page with its preview.
  for (const id of ['#vPage', '#vBreak']) {
    const b = raiz.querySelector(id);
    if (!b) continue;
    b.hidden = false;
    b.addEventListener('mousedown', (e) => e.preventDefault());
    b.addEventListener('click', () => app.moldura.abrirBackstage('print'));
  }

  return { mostrarModo, zoomChanged, mostrarEstatisticas, agendarEstatisticas };
}
