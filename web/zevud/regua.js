// The horizontal ruler over the page view: the page's margins drawn to
// the zoom, centimetre marks counted from the left margin, and the four
// indent markers of the paragraph at the selection, which drag.
import { PX_PER_CM, effectiveLeftIndentCm, pageSizePx } from './modelo.js';

const ALTURA = 20;
const FONTE = '10px "Segoe UI", Arial, sans-serif';

/** Where the page and its text area lie on the ruler, in px from the scroll area's left edge. */
export function geometriaRegua(sizerLeft, z, page) {
  const { w } = pageSizePx(page);
  const pageLeft = sizerLeft + z;
  return {
    z,
    pageLeft,
    textLeft: pageLeft + page.left * PX_PER_CM * z,
    textRight: pageLeft + (w - page.right * PX_PER_CM) * z,
    pageRight: pageLeft + w * z,
  };
}

/**
 * The marks of the ruler: whole centimetres (from the left margin) with
 * their number, half centimetres from 70 % and quarters from 120 %; none
 * outside the page.
 * @returns {{x: number, tipo: 'numero'|'meio'|'quarto', texto?: string}[]}
 */
export function marcasRegua(g) {
  const cm = PX_PER_CM * g.z;
  const marcas = [];
  const passo = g.z >= 1.2 ? 4 : g.z >= 0.7 ? 2 : 1;
  const inicio = Math.ceil(((g.pageLeft - g.textLeft) / cm) * passo - 1e-9);
  const fim = Math.floor(((g.pageRight - g.textLeft) / cm) * passo + 1e-9);
  for (let i = inicio; i <= fim; i++) {
    const x = Math.min(g.pageRight, Math.max(g.pageLeft, g.textLeft + (i / passo) * cm));
    if (i % passo === 0) {
      const n = Math.abs(i / passo);
      if (n) marcas.push({ x, tipo: 'numero', texto: String(n) });
    } else {
      marcas.push({ x, tipo: (i * 2) % passo === 0 ? 'meio' : 'quarto' });
    }
  }
  return marcas;
}

/** Indents of a block's attributes, in cm. */
export function recuosDoBloco(attrs) {
  return {
    left: effectiveLeftIndentCm(attrs),
    first: attrs?.indentFirstCm ?? 0,
    right: attrs?.indentRightCm ?? 0,
  };
}

/** Centre of each marker, in px on the ruler. */
export function posicoesMarcadores(g, r) {
  const cm = PX_PER_CM * g.z;
  return {
    first: g.textLeft + (r.left + r.first) * cm,
    hanging: g.textLeft + r.left * cm,
    left: g.textLeft + r.left * cm,
    right: g.textRight - r.right * cm,
  };
}

const limitar = (v, min, max) => Math.min(max, Math.max(min, v));
const centesimos = (v) => Math.round(v * 100) / 100;

/**
 * The indents after dragging `marcador` to `x` cm from the text area's
 * left edge (already rounded), for indents `antes` and a text width of `W`
 * cm. The hanging marker moves the left indent and keeps the first line
 * where it was.
 */
export function arrastarMarcador(marcador, x, antes, W) {
  const r = { ...antes };
  // The markers stop at each other: the text keeps at least 1 cm between
  // the left (and the first line) and the right indent, and the first line
  // never starts left of the margin.
  const ateDireita = W - 1 - antes.right;
  if (marcador === 'left') r.left = limitar(x, Math.max(0, -antes.first), ateDireita);
  else if (marcador === 'hanging') {
    r.left = limitar(x, 0, ateDireita);
    r.first = centesimos(antes.left + antes.first - r.left);
  } else if (marcador === 'first') r.first = centesimos(limitar(x, 0, ateDireita) - antes.left);
  else if (marcador === 'right') r.right = centesimos(limitar(W - x, 0, W - 1 - Math.max(antes.left, antes.left + antes.first)));
  return r;
}

/** A tip's value: at most two decimals, decimal comma. */
export const textoCm = (v) => `${String(centesimos(v)).replace('.', ',')} cm`;

const MARCADORES = Object.freeze([
  ['first', 'Recuo da Primeira Linha'],
  ['hanging', 'Deslocamento'],
  ['left', 'Recuo à Esquerda'],
  ['right', 'Recuo à Direita'],
]);

/**
 * The ruler of the body editor. Options: editor, host (the column the ruler
 * goes into, above the scroll area), scroll, sizer, page (getter of the
 * page record), zoom (getter, percent), changed (after a drag).
 */
export function criarRegua({ editor, host, scroll, sizer, page, zoom, changed }) {
  const doc = host.ownerDocument;
  const el = doc.createElement('div');
  el.className = 'ruler';
  el.hidden = true;
  el.innerHTML = '<canvas></canvas>'
    + MARCADORES.map(([id, titulo]) => `<div class="rk rk-${id}" data-rk="${id}" title="${titulo}"></div>`).join('')
    + '<div class="rtip" hidden></div>';
  host.insertBefore(el, scroll);
  const canvas = el.querySelector('canvas');
  const dica = el.querySelector('.rtip');
  const s = { arrastando: null };

  const geometria = () => {
    const sx = sizer.getBoundingClientRect().left - scroll.getBoundingClientRect().left;
    return geometriaRegua(sx, zoom() / 100, page());
  };
  const recuosAtuais = () => recuosDoBloco(editor.isActive('heading') ? editor.getAttributes('heading') : editor.getAttributes('paragraph'));

  function desenhar(g) {
    const largura = scroll.clientWidth;
    const dpr = doc.defaultView.devicePixelRatio || 1;
    canvas.width = Math.round(largura * dpr);
    canvas.height = ALTURA * dpr;
    canvas.style.width = `${largura}px`;
    canvas.style.height = `${ALTURA}px`;
    const c = canvas.getContext('2d');
    c.setTransform(dpr, 0, 0, dpr, 0, 0);
    c.fillStyle = '#e6e6e6';
    c.fillRect(0, 0, largura, ALTURA);
    c.fillStyle = '#c9cdd4';
    c.fillRect(g.pageLeft, 4, g.pageRight - g.pageLeft, 12);
    c.fillStyle = '#fff';
    c.fillRect(g.textLeft, 4, g.textRight - g.textLeft, 12);
    c.strokeStyle = '#8a8a8a';
    c.strokeRect(g.pageLeft + 0.5, 4.5, g.pageRight - g.pageLeft - 1, 11);
    c.font = FONTE;
    c.textAlign = 'center';
    c.textBaseline = 'middle';
    c.fillStyle = '#555';
    c.strokeStyle = '#555';
    c.beginPath();
    for (const m of marcasRegua(g)) {
      if (m.tipo === 'numero') c.fillText(m.texto, m.x, 10);
      else {
        const h = m.tipo === 'meio' ? 6 : 3;
        c.moveTo(Math.round(m.x) + 0.5, 10 - h / 2);
        c.lineTo(Math.round(m.x) + 0.5, 10 + h / 2);
      }
    }
    c.stroke();
  }

  function update() {
    if (el.hidden) return;
    const g = geometria();
    desenhar(g);
    const posicoes = posicoesMarcadores(g, recuosAtuais());
    for (const m of el.querySelectorAll('[data-rk]')) m.style.left = `${posicoes[m.dataset.rk] - 5}px`;
  }

  el.addEventListener('pointerdown', (e) => {
    const m = e.target.closest?.('[data-rk]');
    if (!m || e.button !== 0) return;
    e.preventDefault();
    m.setPointerCapture?.(e.pointerId);
    s.arrastando = { marcador: m.dataset.rk, antes: recuosAtuais(), el: m };
  });
  el.addEventListener('pointermove', (e) => {
    if (!s.arrastando) return;
    const g = geometria();
    const cm = PX_PER_CM * g.z;
    const bruto = (e.clientX - el.getBoundingClientRect().left - g.textLeft) / cm;
    const x = e.altKey ? Math.round(bruto * 100) / 100 : Math.round(bruto * 10) / 10;
    const W = (g.textRight - g.textLeft) / cm;
    const { marcador, antes } = s.arrastando;
    const r = arrastarMarcador(marcador, x, antes, W);
    editor.chain().setIndentCm('left', r.left).setIndentCm('first', r.first).setIndentCm('right', r.right).run();
    const valor = marcador === 'first' ? r.first : marcador === 'right' ? r.right : r.left;
    dica.textContent = textoCm(valor);
    dica.style.left = `${e.clientX - el.getBoundingClientRect().left + 12}px`;
    dica.hidden = false;
    update();
  });
  const soltar = () => {
    if (!s.arrastando) return;
    s.arrastando = null;
    dica.hidden = true;
    changed?.();
    update();
  };
  el.addEventListener('pointerup', soltar);
  el.addEventListener('pointercancel', soltar);
  // The editor keeps the focus while a marker is taken.
  el.addEventListener('mousedown', (e) => e.preventDefault());
  scroll.addEventListener('scroll', update, { passive: true });
  doc.defaultView.addEventListener('resize', update);

  return {
    update,
    isDragging: () => Boolean(s.arrastando),
    setVisible(v) {
      el.hidden = !v;
      update();
    },
    visible: () => !el.hidden,
    elemento: el,
  };
}
