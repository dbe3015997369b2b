// The viewer's options, kept in local storage, and the viewer's creation
// with the callbacks that keep the status bar and the page box current.
import { gravarPreferenciaJson, lerPreferenciaJson } from '../documentos/preferencias.js';
import { VisualizadorPdf } from './visualizador.js';

export const CHAVE_OPCOES = 'crvl.pdf.opcoes';

/** Defaults of `OpcoesVisualizador`. */
export const OPCOES_PADRAO = Object.freeze({
  zoom: 'largura', miniaturas: true, painelSempre: false, texto: true, escuro: false, suave: false,
});

const TIPOS = Object.freeze({
  zoom: (v) => v === 'largura' || v === 'pagina' || v === '100',
  miniaturas: (v) => typeof v === 'boolean',
  painelSempre: (v) => typeof v === 'boolean',
  texto: (v) => typeof v === 'boolean',
  escuro: (v) => typeof v === 'boolean',
  suave: (v) => typeof v === 'boolean',
});

/** The stored options over the defaults; a field of the wrong kind keeps its default. */
export function lerOpcoesVisualizador() {
  const guardadas = lerPreferenciaJson(CHAVE_OPCOES, {});
  const opcoes = { ...OPCOES_PADRAO };
  if (guardadas && typeof guardadas === 'object' && !Array.isArray(guardadas)) {
    for (const [campo, valido] of Object.entries(TIPOS)) if (valido(guardadas[campo])) opcoes[campo] = guardadas[campo];
  }
  return opcoes;
}

/** Stores the whole options record; failures are ignored. */
export function gravarOpcoesVisualizador(opcoes) {
  gravarPreferenciaJson(CHAVE_OPCOES, opcoes);
}

/**
 * Applies the two dark reading modes to the application element and the
 * body; `escuro` wins when both are set (then `suave` is cleared).
 */
export function aplicarModoLeitura(opcoes, app) {
  if (opcoes.escuro && opcoes.suave) opcoes.suave = false;
  const escuro = Boolean(opcoes.escuro || opcoes.suave);
  for (const el of [app, app.ownerDocument.body]) {
    el.classList.toggle('escuro', escuro);
    el.classList.toggle('suave', Boolean(opcoes.suave));
  }
}

/** Whether pages get a selectable text layer: the viewer and the style sheet follow at once. */
export function aplicarTextoSelecionavel(opcoes, app, visualizador) {
  visualizador.comTexto = Boolean(opcoes.texto);
  app.classList.toggle('no-texto', !opcoes.texto);
}

/** The zoom mode the viewer starts with: "100" is scale 1. */
export const zoomInicial = (opcoes) => (opcoes.zoom === '100' ? 1 : opcoes.zoom);

/**
 * Creates the viewer on the document area and the thumbnails pane, with
 * the page and zoom callbacks on the shell's elements. `aoMudarPagina` runs
 * after each page change (the reading position); `pedirSenha` is the
 * password prompt; `avisar` shows a warning about the document opened.
 */
export function criarVisualizador({ el, opcoes, pedirSenha, aoMudarPagina, avisar }) {
  const v = new VisualizadorPdf(el.stage, el.thumbs, {
    aoPagina(atual, total) {
      el.stPag.textContent = v.aberto ? `Página ${atual} de ${total}` : 'Nenhum PDF aberto';
      if (el.pgInput.ownerDocument.activeElement !== el.pgInput) el.pgInput.value = String(atual);
      el.pgDe.textContent = `de ${total}`;
      aoMudarPagina?.();
    },
    aoZoom(escala) {
      const pct = Math.round(escala * 100);
      el.zRange.value = String(Math.min(300, Math.max(50, pct)));
      el.zPct.textContent = `${pct}%`;
    },
    pedirSenha,
    aoAviso: avisar,
  });
  aplicarTextoSelecionavel(opcoes, el.app, v);
  aplicarModoLeitura(opcoes, el.app);
  v.definirZoom(zoomInicial(opcoes));
  return v;
}
