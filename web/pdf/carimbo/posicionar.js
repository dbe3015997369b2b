// Placing the visible stamp by hand, with the same gestures in two places:
// the dialog "Escolher onde fica a assinatura", which shows one page at a
// time of the document (or of a batch's sample) with a live check of the
// content the stamp would cover, and the placement bar over the viewer,
// where the stamp is placed on the viewer's own pages. Both answer a
// `RetanguloCarimbo` in the displayed frame of the page.
import { esc, h } from '../../shared/marcacao.js';
import { razaoPixels } from '../visualizador/geometriaVisualizador.js';
import { abrirParaAnalise } from './analise.js';
import { avisosCarimbo, desenharPrevia, layoutPrevia, medidasCarimbo } from './carimbo-previa.js';
import { acharEspacoLivre, mapearPagina, porcentagem, testarCobertura } from './espaco-livre.js';
import { caixaExibida, caixaVisivel, deTopoEsquerda, paraTopoEsquerda } from './geometria.js';
import { LIMIAR_ARRASTO, arredondarDuas, clicado, desenhado, movido, redimensionado, tamanhoPadrao } from './gestos.js';

export const TEXTOS_LOCAL = Object.freeze({
  titulo: 'Escolher onde fica a assinatura',
  abrindo: 'Abrindo o PDF…',
  naoAbriu: 'Não consegui abrir a página deste PDF para mostrar: ',
  clique: 'Clique na página para colocar o carimbo.',
  conferindo: 'Conferindo se o local está livre…',
  cobre: (pct) => `Atenção: neste local o carimbo cobre parte do conteúdo da página (cerca de ${pct} da área dele). Mova o carimbo ou use “Sugerir local livre”.`,
  livre: 'Este local está livre: o carimbo não cobre texto nem imagens.',
  aguarde: 'Aguarde: ainda estou analisando a página…',
  semEspaco: 'Não há espaço livre suficiente nesta página: o carimbo ficou no trecho com menos conteúdo. Tente outra página ou escolha o local à mão.',
});

const ZOOM_MIN = 0.25;
const ZOOM_MAX = 3;
const PASSO_ZOOM = 1.25;
const RAZAO_MAX = 2;

const ESTILO = `
.overlay.pz-fundo{z-index:2300}
.overlay .dialog.pz-dlg{width:min(980px,96vw);max-width:96vw;height:min(860px,94vh)}
.pz-dlg .db{flex:1;min-height:0;gap:8px}
.pz-ajuda{margin:0;color:#333}
.pz-barra{display:flex;align-items:center;gap:4px;flex-wrap:wrap}
.pz-barra button{height:24px;padding:0 8px}
.pz-barra input{width:52px}
.pz-barra .pz-sep{width:1px;height:18px;background:#ccc;margin:0 4px}
.pz-palco{flex:1;min-height:160px;overflow:auto;background:#8a8d90;padding:12px;box-sizing:border-box;text-align:center}
.pz-folha{position:relative;display:inline-block;background:#fff;box-shadow:0 2px 8px rgba(0,0,0,.35);vertical-align:top;cursor:crosshair;text-align:left}
.pz-folha>canvas.pz-pagina{display:block}
.pz-status{min-height:18px}
.pz-status .pz-aviso{display:block;margin-top:4px;padding:4px 8px;background:#fff7e0;border:1px solid #f0d9a0;border-radius:4px;color:#8a5a00}
.stamp-ghost{position:absolute;box-sizing:border-box;border:1.5px dashed var(--purple,#7a2cc9);background:rgba(255,255,255,.72);cursor:move;z-index:5}
.stamp-ghost.cobre{border-color:#e67e00;box-shadow:0 0 0 2px rgba(230,126,0,.35)}
.stamp-ghost>canvas{position:absolute;left:0;top:0;pointer-events:none}
.stamp-ghost .pz-alca{position:absolute;width:10px;height:10px;background:var(--purple,#7a2cc9);border:1px solid #fff;box-sizing:border-box}
.stamp-ghost .pz-alca[data-alca=nw]{left:-5px;top:-5px;cursor:nwse-resize}
.stamp-ghost .pz-alca[data-alca=ne]{right:-5px;top:-5px;cursor:nesw-resize}
.stamp-ghost .pz-alca[data-alca=sw]{left:-5px;bottom:-5px;cursor:nesw-resize}
.stamp-ghost .pz-alca[data-alca=se]{right:-5px;bottom:-5px;cursor:nwse-resize}
.stamp-ghost .pz-rotulo{position:absolute;left:0;top:100%;margin-top:4px;white-space:nowrap;background:#222;color:#fff;font:11px var(--ui-font,sans-serif);padding:2px 6px;border-radius:3px;pointer-events:none}
.place-bar{position:absolute;left:50%;top:10px;transform:translateX(-50%);z-index:40;display:flex;align-items:center;gap:10px;background:#1d1f21;color:#fff;padding:8px 12px;border-radius:6px;box-shadow:0 6px 20px rgba(0,0,0,.35);font:12px var(--ui-font,sans-serif);max-width:calc(100% - 40px)}
.place-bar b{color:var(--brand,#19e65a)}
.place-bar button{flex:none;white-space:nowrap;height:26px;padding:0 12px;border:1px solid #555;background:#333;color:#fff;border-radius:3px}
.place-bar button.principal{background:var(--brand-dark,#0f9d47);border-color:var(--brand-dark,#0f9d47);font-weight:600}
.place-bar button:disabled{opacity:.4}
body.placing .titlebar,body.placing .tabs,body.placing .ribbon,body.placing .msgbar{opacity:.55;pointer-events:none}
body.placing .pg,body.placing .pg .textLayer{cursor:crosshair}
`;

function instalarEstilo(doc) {
  if (doc.getElementById('pzEstilo')) return;
  const estilo = doc.createElement('style');
  estilo.id = 'pzEstilo';
  estilo.textContent = ESTILO;
  doc.head.appendChild(estilo);
}

const perfilDo = (pedido) => (pedido.tipo || pedido.tipoCurto || pedido.hash
  ? { nomeCompleto: pedido.tipo ?? '', nomeCarimbo: pedido.tipoCurto ?? pedido.tipo ?? '', hash: pedido.hash ?? 'SHA-256' }
  : undefined);

const opcoesDo = (pedido, retangulo) => ({
  modo: pedido.modo, campos: pedido.campos, texto: pedido.texto, borda: pedido.borda,
  largura: pedido.largura, altura: pedido.altura, ...(retangulo ? { retangulo } : {}),
});

/** The stamp's layout for the ghost `g` of a request. */
function layoutDoFantasma(pedido, g) {
  const retangulo = { largura: g.w };
  if (g.explicita) retangulo.altura = g.h;
  return layoutPrevia(opcoesDo(pedido, retangulo), pedido.info ?? undefined, perfilDo(pedido));
}

/** The request's stamp size with no rectangle, within the drawing limits. */
const tamanhoDoPedido = (pedido) => tamanhoPadrao(layoutPrevia(opcoesDo(pedido), pedido.info ?? undefined, perfilDo(pedido)));

// A current rectangle that can start the ghost: its page number, place and width are usable numbers.
const atualValido = (a) => a != null && Number.isInteger(a.pagina) && [a.esquerda, a.topo, a.largura].every(Number.isFinite)
  && a.largura > 0 && (a.altura == null || (Number.isFinite(a.altura) && a.altura > 0));

/** The answer for the ghost on the page with displayed box `caixa`. */
function respostaDo(g, caixa) {
  const { esquerda, topo } = deTopoEsquerda(caixa, g.x, g.y);
  const r = { pagina: g.pagina, esquerda, topo, largura: arredondarDuas(g.w) };
  if (g.explicita) r.altura = arredondarDuas(g.h);
  return r;
}

/** The ghost's element (stamp canvas, four handles, size label) and its drawing at `escala`. */
function criarFantasma(doc, pedido) {
  const el = h(`<div class="stamp-ghost" aria-hidden="true"><canvas></canvas>
    <span class="pz-alca" data-alca="nw"></span><span class="pz-alca" data-alca="ne"></span>
    <span class="pz-alca" data-alca="sw"></span><span class="pz-alca" data-alca="se"></span>
    <span class="pz-rotulo"></span></div>`);
  const canvas = el.querySelector('canvas');
  const rotulo = el.querySelector('.pz-rotulo');
  return {
    el,
    /** Draws the ghost `g` at `escala`; a non-explicit height takes the layout's. Gives the layout. */
    desenhar(g, escala) {
      const layout = layoutDoFantasma(pedido, g);
      if (!g.explicita) g.h = layout.altura;
      el.style.left = `${g.x * escala}px`;
      el.style.top = `${g.y * escala}px`;
      el.style.width = `${g.w * escala}px`;
      el.style.height = `${g.h * escala}px`;
      desenharPrevia(canvas, layout, escala, () => {
        if (el.isConnected) this.desenhar(g, escala);
      });
      rotulo.textContent = medidasCarimbo(layout) + (g.explicita ? '' : ' (altura automática)')
        + ` · página ${g.pagina}` + (avisosCarimbo(layout).length ? ' · texto reduzido' : '');
      return layout;
    },
    remover() {
      el.remove();
    },
  };
}

/**
 * Follows one gesture from a mouse-down: `inicio` gives what the press
 * started ({tipo: "novo"|"mover"|"alca", pagina, ax, ay (points), alca,
 * W, H, escala}), `aplicar(ghost)` receives each new ghost. The listeners
 * live on the document until the button is released.
 */
function seguirGesto(doc, e, inicio, fantasmaAtual, pedido, padrao, aplicar) {
  const { tipo, W, H, escala } = inicio;
  const x0 = e.clientX;
  const y0 = e.clientY;
  const g0 = fantasmaAtual ? { ...fantasmaAtual } : null;
  let arrastou = false;
  const mover = (ev) => {
    const dxPx = ev.clientX - x0;
    const dyPx = ev.clientY - y0;
    if (!arrastou && Math.hypot(dxPx, dyPx) < LIMIAR_ARRASTO) return;
    arrastou = true;
    const dx = dxPx / escala;
    const dy = dyPx / escala;
    if (tipo === 'novo') {
      const r = desenhado(inicio.ax, inicio.ay, inicio.ax + dx, inicio.ay + dy, W, H);
      aplicar({ pagina: inicio.pagina, ...r, explicita: true });
    } else if (tipo === 'mover') {
      aplicar({ ...g0, ...movido(g0, dx, dy, W, H) });
    } else {
      aplicar({ ...g0, ...redimensionado(g0, inicio.alca, dx, dy, W, H), explicita: true });
    }
  };
  const soltar = (ev) => {
    doc.removeEventListener('mousemove', mover, true);
    doc.removeEventListener('mouseup', soltar, true);
    if (ev.button !== 0 && ev.type === 'mouseup') return;
    if (!arrastou && tipo === 'novo') {
      const r = clicado(inicio.ax, inicio.ay, padrao, W, H);
      aplicar({ pagina: inicio.pagina, ...r, explicita: pedido.altura != null });
    }
  };
  doc.addEventListener('mousemove', mover, true);
  doc.addEventListener('mouseup', soltar, true);
  return () => {
    doc.removeEventListener('mousemove', mover, true);
    doc.removeEventListener('mouseup', soltar, true);
  };
}

// What a press on the ghost's element means: a handle's letters, "mover" on its body, null elsewhere.
function alvoNoFantasma(fantasma, alvo) {
  if (!fantasma || !fantasma.el.contains(alvo)) return null;
  return alvo.closest('[data-alca]')?.dataset.alca ?? 'mover';
}

/**
 * The dialog "Escolher onde fica a assinatura" over the document `bytes`.
 * Resolves to a `RetanguloCarimbo` ("Usar este local" or Enter; with
 * `lote`, also `referencia` and `ultima`), "limpar" ("Limpar") or null
 * (cancelled).
 * @param {{bytes: Uint8Array, nome?: string, pedido?: object, lote?: boolean}} pedidoLocal
 * @returns {Promise<object|string|null>}
 */
export function escolherLocalNaPagina({ bytes, nome = '', pedido = {}, lote = false }) {
  const doc = document;
  const janela = doc.defaultView;
  instalarEstilo(doc);
  const ajudaLote = lote
    ? `Documento de exemplo: <b>${esc(nome)}</b>. O local escolhido vale para todos os PDFs do lote (em páginas de outro tamanho, é convertido proporcionalmente). `
    : '';
  const fundo = h(`<div class="overlay pz-fundo">
    <div class="dialog pz-dlg" role="dialog" aria-modal="true" aria-label="${TEXTOS_LOCAL.titulo}" tabindex="-1">
      <div class="dh"><span class="t">${TEXTOS_LOCAL.titulo}</span><button type="button" class="x" data-pz="fechar" title="Fechar">✕</button></div>
      <div class="db">
        <p class="pz-ajuda">${ajudaLote}<b>Clique</b> na página para colocar o carimbo ou <b>arraste</b> para desenhar o retângulo. Depois, arraste o carimbo para mover e use os cantos para mudar o tamanho.</p>
        <div class="pz-barra">
          <button type="button" data-pz="anterior" title="Página anterior">◀ Anterior</button>
          <span>Página</span><input type="number" data-pz="numero" min="1" max="1" value="1" aria-label="Ir para a página">
          <span data-pz="de">de 0</span>
          <button type="button" data-pz="proxima" title="Próxima página">Próxima ▶</button>
          <button type="button" data-pz="ultima" title="Ir para a última página">Última</button>
          <span class="pz-sep"></span>
          <button type="button" data-pz="menos" title="Reduzir">−</button>
          <button type="button" data-pz="mais" title="Ampliar">+</button>
          <button type="button" data-pz="ajustar" title="Ajustar à janela">Ajustar</button>
          <span class="pz-sep"></span>
          <button type="button" data-pz="sugerir" title="Coloca o carimbo no primeiro espaço livre desta página">Sugerir local livre</button>
        </div>
        <div class="pz-palco"><div class="pz-folha"><canvas class="pz-pagina"></canvas></div></div>
        <div class="pz-status" role="status" aria-live="polite"></div>
      </div>
      <div class="df">
        <button type="button" data-pz="limpar" title="Voltar para a posição automática">Limpar</button>
        <span style="flex:1"></span>
        <button type="button" class="ok primary" data-pz="usar" disabled>Usar este local</button>
        <button type="button" data-pz="cancelar">Cancelar</button>
      </div>
    </div>
  </div>`);
  const q = (nomeCampo) => fundo.querySelector(`[data-pz="${nomeCampo}"]`);
  const dialogo = fundo.querySelector('.pz-dlg');
  const palco = fundo.querySelector('.pz-palco');
  const folha = fundo.querySelector('.pz-folha');
  const canvas = fundo.querySelector('canvas.pz-pagina');
  const status = fundo.querySelector('.pz-status');
  const numero = q('numero');
  const usar = q('usar');
  doc.body.append(fundo);
  dialogo.focus();

  const padrao = tamanhoDoPedido(pedido);
  const fantasma = criarFantasma(doc, pedido);
  const registros = new Map();
  const estado = {
    documento: null, total: 0, n: 0, zoom: null, escala: 1, geracao: 0, render: null, g: null, fechado: false,
    soltarGesto: null, ultimoLayout: null,
  };
  let resolver;
  const promessa = new Promise((ok) => { resolver = ok; });

  const registro = async (n) => {
    if (registros.has(n)) return registros.get(n);
    const pagina = await estado.documento.pagina(n);
    const vista = pagina.getViewport({ scale: 1 });
    const visivel = caixaVisivel(pagina.view);
    const r = {
      pagina, largura: vista.width, altura: vista.height, visivel, rotacao: pagina.rotate,
      exibida: caixaExibida(visivel, pagina.rotate), mapa: null,
    };
    registros.set(n, r);
    mapearPagina(pagina).then((mapa) => {
      r.mapa = mapa;
      if (!estado.fechado && estado.n === n) atualizarStatus();
    }).catch(() => {
      // without a map the status keeps waiting; the rest of the dialog works
    });
    return r;
  };

  function atualizarStatus() {
    const r = registros.get(estado.n);
    const g = estado.g;
    let texto;
    let cobre = false;
    if (!g || g.pagina !== estado.n || !r) texto = esc(TEXTOS_LOCAL.clique);
    else if (!r.mapa) texto = esc(TEXTOS_LOCAL.conferindo);
    else {
      const t = testarCobertura(r.mapa, g.x, g.y, g.w, g.h);
      cobre = t.cobre;
      texto = esc(cobre ? TEXTOS_LOCAL.cobre(porcentagem(t.fracao)) : TEXTOS_LOCAL.livre);
    }
    fantasma.el.classList.toggle('cobre', cobre);
    const aviso = g && g.pagina === estado.n && estado.ultimoLayout ? avisosCarimbo(estado.ultimoLayout)[0] : null;
    status.innerHTML = texto + (aviso ? `<span class="pz-aviso">${esc(aviso)}</span>` : '');
  }

  function desenharFantasma() {
    const g = estado.g;
    if (!g || g.pagina !== estado.n) {
      fantasma.remover();
      estado.ultimoLayout = null;
      return;
    }
    if (!fantasma.el.isConnected) folha.append(fantasma.el);
    estado.ultimoLayout = fantasma.desenhar(g, estado.escala);
    usar.disabled = false;
  }

  function definirFantasma(g) {
    estado.g = g;
    desenharFantasma();
    atualizarStatus();
  }

  function escalaAjustada(r) {
    const aw = Math.max(200, palco.clientWidth - 24);
    const ah = Math.max(160, palco.clientHeight - 24);
    return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, Math.min(aw / r.largura, ah / r.altura)));
  }

  // The page picture at the scale × the device pixel ratio, kept within the canvas budget.
  function desenharPagina(r) {
    if (estado.render) {
      estado.render.cancel();
      estado.render = null;
    }
    const escala = estado.zoom ?? escalaAjustada(r);
    estado.escala = escala;
    const cssW = Math.max(1, Math.round(r.largura * escala));
    const cssH = Math.max(1, Math.round(r.altura * escala));
    // the viewer's own budget: a lower resolution for a huge picture, the same CSS size
    const razao = razaoPixels(cssW, cssH, Math.max(1, janela.devicePixelRatio || 1), RAZAO_MAX);
    folha.style.width = `${cssW}px`;
    folha.style.height = `${cssH}px`;
    canvas.style.width = `${cssW}px`;
    canvas.style.height = `${cssH}px`;
    canvas.width = Math.max(1, Math.floor(cssW * razao));
    canvas.height = Math.max(1, Math.floor(cssH * razao));
    const ctx = canvas.getContext('2d');
    if (ctx) {
      ctx.fillStyle = '#ffffff';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      const vista = r.pagina.getViewport({ scale: canvas.width / r.largura });
      const tarefa = r.pagina.render({ canvasContext: ctx, viewport: vista, background: '#ffffff' });
      estado.render = tarefa;
      tarefa.promise.catch(() => {
        // a failed or cancelled picture leaves the page blank; the ghost and gestures still work
      }).finally(() => {
        if (estado.render === tarefa) estado.render = null;
      });
    }
    desenharFantasma();
  }

  async function mostrar(n) {
    if (!estado.documento) return;
    let alvo = Number(n);
    if (!Number.isFinite(alvo)) alvo = 1;
    alvo = Math.min(estado.total, Math.max(1, Math.round(alvo)));
    const geracao = ++estado.geracao;
    let r;
    try {
      r = await registro(alvo);
    } catch (e) {
      if (geracao === estado.geracao && !estado.fechado) status.textContent = TEXTOS_LOCAL.naoAbriu + motivo(e);
      return;
    }
    if (geracao !== estado.geracao || estado.fechado) return;
    estado.n = alvo;
    numero.value = String(alvo);
    q('anterior').disabled = alvo <= 1;
    q('proxima').disabled = alvo >= estado.total;
    q('ultima').disabled = alvo >= estado.total;
    desenharPagina(r);
    atualizarStatus();
  }

  function sugerir() {
    const r = registros.get(estado.n);
    if (!r) return;
    if (!r.mapa) {
      status.textContent = TEXTOS_LOCAL.aguarde;
      return;
    }
    const atual = estado.g && estado.g.pagina === estado.n ? estado.g : null;
    const w = atual ? atual.w : Math.min(padrao.w, r.largura);
    const hh = atual ? atual.h : Math.min(padrao.h, r.altura);
    const lugar = acharEspacoLivre(r.mapa, w, hh);
    const explicita = atual ? atual.explicita : pedido.altura != null;
    definirFantasma({ pagina: estado.n, x: lugar.x, y: lugar.y, w, h: hh, explicita });
    if (!lugar.livre) status.textContent = TEXTOS_LOCAL.semEspaco;
  }

  function fechar(resposta) {
    if (estado.fechado) return;
    estado.fechado = true;
    doc.removeEventListener('keydown', aoTecla, true);
    janela.removeEventListener('resize', aoRedimensionar);
    estado.soltarGesto?.();
    estado.render?.cancel();
    estado.documento?.destruir();
    fundo.remove();
    resolver(resposta);
  }

  function aceitar() {
    const g = estado.g;
    if (!g) return;
    const r = registros.get(g.pagina);
    const resposta = respostaDo(g, r.exibida);
    if (lote) {
      resposta.referencia = [...r.exibida];
      resposta.ultima = g.pagina === estado.total;
    }
    fechar(resposta);
  }

  function aoTecla(e) {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      fechar(null);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      e.stopPropagation();
      if (e.target === numero) mostrar(numero.value);
      else if (estado.g) aceitar();
    }
  }

  function aoRedimensionar() {
    if (estado.zoom == null && registros.get(estado.n)) desenharPagina(registros.get(estado.n));
  }

  folha.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || !estado.n) return;
    const r = registros.get(estado.n);
    if (!r) return;
    e.preventDefault();
    const alca = alvoNoFantasma(estado.g?.pagina === estado.n ? fantasma : null, e.target);
    const caixa = folha.getBoundingClientRect();
    const inicio = {
      tipo: alca == null ? 'novo' : alca === 'mover' ? 'mover' : 'alca',
      alca,
      pagina: estado.n,
      ax: (e.clientX - caixa.left) / estado.escala,
      ay: (e.clientY - caixa.top) / estado.escala,
      W: r.largura,
      H: r.altura,
      escala: estado.escala,
    };
    estado.soltarGesto?.();
    estado.soltarGesto = seguirGesto(doc, e, inicio, estado.g, pedido, padrao, definirFantasma);
  });

  fundo.addEventListener('click', (e) => {
    const botao = e.target.closest('[data-pz]');
    if (!botao || botao.disabled) return;
    const acao = botao.dataset.pz;
    if (acao === 'fechar' || acao === 'cancelar') fechar(null);
    else if (acao === 'limpar') fechar('limpar');
    else if (acao === 'usar') aceitar();
    else if (acao === 'anterior') mostrar(estado.n - 1);
    else if (acao === 'proxima') mostrar(estado.n + 1);
    else if (acao === 'ultima') mostrar(estado.total);
    else if (acao === 'mais' || acao === 'menos' || acao === 'ajustar') {
      if (acao === 'ajustar') estado.zoom = null;
      else estado.zoom = acao === 'mais' ? Math.min(ZOOM_MAX, estado.escala * PASSO_ZOOM) : Math.max(ZOOM_MIN, estado.escala / PASSO_ZOOM);
      if (registros.get(estado.n)) desenharPagina(registros.get(estado.n));
    } else if (acao === 'sugerir') sugerir();
  });
  doc.addEventListener('keydown', aoTecla, true);
  janela.addEventListener('resize', aoRedimensionar);

  status.textContent = TEXTOS_LOCAL.abrindo;
  (async () => {
    try {
      estado.documento = await abrirParaAnalise(bytes);
    } catch (e) {
      if (!estado.fechado) status.textContent = TEXTOS_LOCAL.naoAbriu + motivo(e);
      return;
    }
    if (estado.fechado) {
      estado.documento.destruir();
      return;
    }
    estado.total = estado.documento.total;
    numero.max = String(estado.total);
    q('de').textContent = `de ${estado.total}`;
    const atual = pedido.atual;
    const existe = atualValido(atual) && atual.pagina >= 1 && atual.pagina <= estado.total;
    if (existe) {
      try {
        const r = await registro(atual.pagina);
        const { x, y } = paraTopoEsquerda(r.exibida, atual.esquerda, atual.topo);
        const w = atual.largura;
        const hh = atual.altura ?? padrao.h;
        estado.g = {
          pagina: atual.pagina,
          x: Math.min(Math.max(0, x), Math.max(0, r.largura - w)),
          y: Math.min(Math.max(0, y), Math.max(0, r.altura - hh)),
          w, h: hh, explicita: atual.altura != null,
        };
      } catch {
        // the page is shown below, or its failure is
      }
    }
    await mostrar(existe ? atual.pagina : estado.total);
  })();
  return promessa;
}

// the user's text for a failure to open: the library's English stays out
function motivo(e) {
  if (e?.name === 'PasswordException') return 'o PDF é protegido por senha.';
  if (e?.name === 'InvalidPDFException') return 'o arquivo não é um PDF válido ou está corrompido.';
  return 'o PDF não pôde ser lido.';
}

/**
 * The placement bar over the viewer: the stamp is placed on the viewer's
 * own pages. Resolves to a `RetanguloCarimbo` ("Usar esta posição" or
 * Enter) or null ("Cancelar" or Escape).
 * @param {import('../visualizador/visualizador.js').VisualizadorPdf} visualizador
 * @param {object} pedido the `PedidoLocal`
 * @param {{barraEm: HTMLElement}} opcoes
 * @returns {Promise<object|null>}
 */
export function posicionarNoVisualizador(visualizador, pedido = {}, { barraEm }) {
  const doc = visualizador.rolagem.ownerDocument;
  instalarEstilo(doc);
  const barra = h(`<div class="place-bar" role="toolbar">
    <span><b>Posicionar o carimbo da assinatura.</b> Clique ou arraste sobre a página onde ele deve aparecer. Depois de colocado, arraste para mover ou use os cantos para mudar o tamanho.</span>
    <button type="button" class="principal" data-pb="usar" disabled>Usar esta posição</button>
    <button type="button" data-pb="cancelar">Cancelar</button>
  </div>`);
  barraEm.append(barra);
  doc.body.classList.add('placing');
  const usar = barra.querySelector('[data-pb="usar"]');
  const padrao = tamanhoDoPedido(pedido);
  const fantasma = criarFantasma(doc, pedido);
  const estado = { g: null, fechado: false, soltarGesto: null };
  let resolver;
  const promessa = new Promise((ok) => { resolver = ok; });

  const caixaDa = (pg) => caixaExibida(caixaVisivel(pg.view), pg.rotate);

  function desenhar() {
    const g = estado.g;
    const pg = g && visualizador.pg(g.pagina);
    if (!pg) return;
    if (fantasma.el.parentElement !== pg.el) pg.el.append(fantasma.el);
    fantasma.desenhar(g, visualizador.escala);
    usar.disabled = false;
  }
  const definir = (g) => {
    estado.g = g;
    desenhar();
  };

  const atual = pedido.atual;
  if (atualValido(atual) && visualizador.pg(atual.pagina)) {
    const pg = visualizador.pg(atual.pagina);
    const { x, y } = paraTopoEsquerda(caixaDa(pg), atual.esquerda, atual.topo);
    estado.g = { pagina: atual.pagina, x, y, w: atual.largura, h: atual.altura ?? padrao.h, explicita: atual.altura != null };
    visualizador.ir(atual.pagina);
    desenhar();
  }

  const aoPressionar = (e) => {
    if (e.button !== 0) return;
    const alca = alvoNoFantasma(estado.g ? fantasma : null, e.target);
    let inicio;
    if (alca != null) {
      const pg = visualizador.pg(estado.g.pagina);
      inicio = { tipo: alca === 'mover' ? 'mover' : 'alca', alca, pagina: pg.num, W: pg.w, H: pg.h, escala: visualizador.escala };
    } else {
      const sob = visualizador.paginaEm(e.clientX, e.clientY);
      if (!sob) return;
      const { pg, px, py } = sob;
      const escala = visualizador.escala;
      inicio = { tipo: 'novo', pagina: pg.num, ax: px / escala, ay: py / escala, W: pg.w, H: pg.h, escala };
    }
    e.preventDefault();
    e.stopPropagation();
    estado.soltarGesto?.();
    estado.soltarGesto = seguirGesto(doc, e, inicio, estado.g, pedido, padrao, definir);
  };

  function fechar(resposta) {
    if (estado.fechado) return;
    estado.fechado = true;
    visualizador.rolagem.removeEventListener('mousedown', aoPressionar, true);
    doc.removeEventListener('keydown', aoTecla, true);
    estado.soltarGesto?.();
    semZoom();
    semLayout();
    fantasma.remover();
    barra.remove();
    doc.body.classList.remove('placing');
    resolver(resposta);
  }

  function aceitar() {
    const g = estado.g;
    const pg = g && visualizador.pg(g.pagina);
    if (!pg) return;
    fechar(respostaDo(g, caixaDa(pg)));
  }

  function aoTecla(e) {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      fechar(null);
    } else if (e.key === 'Enter' && estado.g) {
      e.preventDefault();
      e.stopPropagation();
      aceitar();
    }
  }

  const semZoom = visualizador.on('zoom', desenhar);
  const semLayout = visualizador.on('layout', desenhar);
  visualizador.rolagem.addEventListener('mousedown', aoPressionar, true);
  doc.addEventListener('keydown', aoTecla, true);
  barra.addEventListener('click', (e) => {
    const botao = e.target.closest('[data-pb]');
    if (!botao || botao.disabled) return;
    if (botao.dataset.pb === 'usar') aceitar();
    else fechar(null);
  });
  return promessa;
}
