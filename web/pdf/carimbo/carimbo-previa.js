// The stamp's live preview in the signing dialogs: the layout drawn on a
// canvas from the very layout the PDF gets (each line stretched to its PDF
// width), its size text and its warnings, with example data until a
// certificate is chosen.

import { esc, h } from '../../shared/marcacao.js';
import { urlLogo } from '../../shared/uiComum.js';
import { calcularLayoutCarimbo, deWinAnsi, montarEntradaCarimbo } from './carimbo.js';

/** The identity shown before a certificate is chosen. */
export const identidadeExemplo = Object.freeze({
  titular: 'NOME DO TITULAR DE EXEMPLO',
  documento: Object.freeze({ rotulo: 'CPF', valor: '000.000.000-00', mascarado: '***.000.000-**' }),
  responsavel: null,
  tipo: 'e-CPF A1',
  emissor: 'AC DE EXEMPLO',
  serie: '0A1B2C3D…4E5F6A7B',
  serieCompleta: '0A1B2C3D4E5F6A7B',
  validoDe: new Date(2026, 0, 1),
  validoAte: new Date(2027, 0, 1),
  oab: null,
});

/** The profile data shown before a profile is chosen. */
export const perfilExemplo = Object.freeze({ nomeCompleto: 'Assinatura digital', nomeCarimbo: 'Assinatura digital', hash: 'SHA-256' });

/** The layout of the preview: the options with the identity and profile given, or the examples, at the current time. */
export function layoutPrevia(opcoes, identidade, perfil) {
  return calcularLayoutCarimbo(montarEntradaCarimbo(opcoes, identidade ?? identidadeExemplo, perfil ?? perfilExemplo, new Date()));
}

const umaCasa = (n) => (Math.round(n * 10) / 10).toFixed(1).replace('.', ',');

/** The warnings a layout calls for (cut text, reduced letters), as texts. */
export function avisosCarimbo(layout) {
  if (layout.cortado) {
    return ['O texto não cabe neste tamanho: parte dele ficará cortada. Aumente a altura ou a largura, ou desligue algumas linhas.'];
  }
  if (layout.encolhido) {
    return [`A letra foi reduzida de ${umaCasa(layout.tamLetraNormal)} para ${umaCasa(layout.tamLetra)} pt para o texto caber no tamanho informado.`];
  }
  return [];
}

/** "300 × 95 pt". */
export function medidasCarimbo(layout) {
  return `${Math.round(layout.largura)} × ${Math.round(layout.altura)} pt`;
}

// The logo picture, loaded once per document, with the redraws waiting for it.
const logos = new WeakMap();

function logoDe(doc, aoCarregar) {
  let estado = logos.get(doc);
  if (!estado) {
    const img = new (doc.defaultView?.Image ?? Image)();
    estado = { img, pronto: false, esperando: [] };
    logos.set(doc, estado);
    img.onload = () => {
      estado.pronto = true;
      const esperando = estado.esperando.splice(0);
      for (const f of esperando) f();
    };
    img.src = urlLogo;
  }
  if (estado.pronto) return estado.img;
  if (aoCarregar && !estado.esperando.includes(aoCarregar)) estado.esperando.push(aoCarregar);
  return null;
}

const FAMILIA = 'Helvetica, Arial, "Liberation Sans", sans-serif';

/**
 * Draws a layout on a canvas at `escala` CSS pixels per point; `aoCarregar`
 * is called once the logo has loaded when it was not ready yet.
 */
export function desenharPrevia(canvas, layout, escala, aoCarregar) {
  const janela = canvas.ownerDocument.defaultView;
  const d = Math.min(2, Math.max(1, janela?.devicePixelRatio || 1));
  const W = layout.largura;
  const H = layout.altura;
  const larguraCss = Math.max(1, Math.round(W * escala));
  const alturaCss = Math.max(1, Math.round(H * escala));
  canvas.style.width = `${larguraCss}px`;
  canvas.style.height = `${alturaCss}px`;
  canvas.width = Math.round(larguraCss * d);
  canvas.height = Math.round(alturaCss * d);
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  ctx.setTransform((larguraCss / W) * d, 0, 0, (alturaCss / H) * d, 0, 0);
  ctx.clearRect(0, 0, W, H);
  ctx.save();
  ctx.beginPath();
  ctx.rect(0, 0, W, H);
  ctx.clip();
  if (layout.borda) {
    ctx.strokeStyle = 'rgb(199,199,199)';
    ctx.lineWidth = 0.5;
    ctx.strokeRect(0.25, 0.25, W - 0.5, H - 0.5);
  }
  const logo = logoDe(canvas.ownerDocument, aoCarregar);
  if (logo) {
    const { x, y, lado } = layout.logo;
    ctx.drawImage(logo, x, H - y - lado, lado, lado);
  }
  ctx.textBaseline = 'alphabetic';
  for (const l of layout.linhas) {
    const texto = deWinAnsi(l.texto);
    ctx.font = `${l.fonte === 'HelvB' ? 'bold ' : ''}${l.tam}px ${FAMILIA}`;
    ctx.fillStyle = l.cinza ? '#666' : '#000';
    const medida = ctx.measureText(texto).width;
    ctx.save();
    ctx.translate(l.x, H - l.y);
    if (medida > 0 && Math.abs(medida - l.larguraPdf) / medida > 0.004) ctx.scale(l.larguraPdf / medida, 1);
    ctx.fillText(texto, 0, 0);
    ctx.restore();
  }
  ctx.restore();
}

const ESTILO = `
.sg-previa{display:flex;flex-direction:column;gap:6px}
.sg-previa .sg-previa-topo{display:flex;align-items:center;gap:8px;font-size:12px}
.sg-previa .sg-previa-topo b{font-weight:600}
.sg-previa .sg-previa-tag{font-size:10px;padding:1px 6px;border-radius:8px;background:#eef3f0;color:#355}
.sg-previa .sg-previa-medidas{margin-left:auto;color:#666}
.sg-previa .sg-previa-caixa{background:#fff;border:1px dashed #b8b8b8;max-height:190px;overflow:auto;padding:6px;text-align:center}
.sg-previa .sg-previa-avisos{font-size:12px;color:#8a5a00;background:#fff7e0;border:1px solid #f0d9a0;border-radius:4px;padding:6px 8px}
.sg-campos .desligada{color:#999}
`;

function instalarEstilo(doc) {
  if (doc.getElementById('sgPreviaEstilo')) return;
  const estilo = doc.createElement('style');
  estilo.id = 'sgPreviaEstilo';
  estilo.textContent = ESTILO;
  doc.head.appendChild(estilo);
}

/**
 * Builds a preview panel: {el, atualizar(opcoes, identidade, perfil) → the
 * layout shown}. Without an identity the example data are shown and tagged.
 */
export function criarPrevia() {
  instalarEstilo(document);
  const el = h(`<div class="sg-previa" data-previa>
    <div class="sg-previa-topo"><b>Como vai ficar</b><span class="sg-previa-tag" hidden>exemplo</span><span class="sg-previa-medidas"></span></div>
    <div class="sg-previa-caixa"><canvas role="img" aria-label="Pré-visualização do carimbo"></canvas></div>
    <div class="sg-previa-avisos" hidden></div>
  </div>`);
  const tag = el.querySelector('.sg-previa-tag');
  const medidas = el.querySelector('.sg-previa-medidas');
  const caixa = el.querySelector('.sg-previa-caixa');
  const canvas = el.querySelector('canvas');
  const avisos = el.querySelector('.sg-previa-avisos');
  let ultimos = null;

  function atualizar(opcoes, identidade, perfil) {
    ultimos = [opcoes, identidade, perfil];
    const layout = layoutPrevia(opcoes, identidade, perfil);
    const util = caixa.clientWidth - 14;
    const escala = Math.min(1.25, Math.max(0.4, (util > 100 ? util : 480) / layout.largura));
    desenharPrevia(canvas, layout, escala, () => atualizar(...ultimos));
    tag.hidden = Boolean(identidade);
    const semAltura = Boolean(opcoes?.retangulo) && opcoes.retangulo.altura == null;
    medidas.textContent = medidasCarimbo(layout) + (semAltura ? ' (altura automática)' : '');
    const lista = avisosCarimbo(layout);
    avisos.hidden = lista.length === 0;
    avisos.innerHTML = lista.map(esc).join('<br>');
    return layout;
  }
  return { el, atualizar };
}
