// Recovery as the user and the editors meet it: the service an editor creates
// at start (`criarRecuperacao`), the hook its code calls on every change, save
// and replacement (`ganchoRecuperacao`), the list of copies (backstage page or
// window), the start-up bar and the settings block.
import { choose, esc, h, icon } from '../uiComum.js';
import { camadaModal } from '../caixas.js';
import { hospedeiro, isDesktop } from '../io.js';
import { gravarCompartilhado, lerCompartilhado, versaoPrograma } from '../servicosPrograma.js';
import {
  BATIDA_VIVA, COPIA_GRANDE, ControladorRecuperacao, carregarConfig, gravarConfig, juntar, normalizarConfig, relogioPadrao,
} from './motor.js';
import { ArmazemArquivos, ArmazemNavegador } from './armazens.js';
import { criarFsNativo, registroEmPasta, registroLocal } from './sistema.js';
import { detectarPastasNuvem } from './nuvem.js';
import {
  ROTULOS_ORIGEM, avisoPrazo, listaNomes, opcoesIntervalo, textoData, textoFalha, textoIdade, textoTamanho,
} from './textos.js';

const NUVEM_RECENTE_MS = 900000;

const nada = () => {};

/**
 * The module-level hook every editor module imports. Until a service is
 * created every member does nothing and `idSessao` answers the empty text.
 */
export const ganchoRecuperacao = {
  alterou: nada,
  salvou: nada,
  guardar: nada,
  substituido: nada,
  idSessao: () => '',
  usarSessao: nada,
};

function ligarGancho(ctl) {
  Object.assign(ganchoRecuperacao, {
    alterou: () => ctl.alterou(),
    salvou: () => { ctl.salvou(); },
    guardar: () => { ctl.flush(true); },
    substituido: () => { ctl.substituido(); },
    idSessao: () => ctl.idSessao(),
    usarSessao: (id) => { ctl.usarSessao(id); },
  });
}

function armazenamentoLocal() {
  try { return globalThis.localStorage ?? null; } catch { return null; }
}

/** What the service needs from the page's setting; tests replace parts of it. */
export function ambientePadrao() {
  return {
    desktop: isDesktop,
    carregarHost: hospedeiro,
    armazenamento: armazenamentoLocal(),
    lerCompartilhado,
    gravarCompartilhado,
    versao: versaoPrograma,
    indexedDB: globalThis.indexedDB,
    relogio: relogioPadrao,
  };
}

const esperar = (relogio, ms) => new Promise((ok) => relogio.definir(ok, ms));

/**
 * Creates the recovery service of a page from the editor's descriptor
 * {produto, icone, obterSnapshot, nomeDocumento, caminhoOriginal, alterado,
 * temConteudo, restaurar(dados, meta), toast(texto), fecharMenu()} and
 * optionally textoSnapshot (see ControladorRecuperacao).
 * @returns {{preencherMenu: (pagina: string) => void, guardarAgora: () => Promise<void>,
 *   abrirJanela: () => void, contexto: object, iniciado: Promise<void>}}
 */
export function criarRecuperacao(descritor, ambiente = {}) {
  const amb = { ...ambientePadrao(), ...ambiente };
  const { produto } = descritor;
  const desktop = Boolean(amb.desktop);
  const toast = (t) => { try { descritor.toast?.(t); } catch { /* a notice never breaks the page */ } };

  const ctx = {
    descritor,
    desktop,
    cfg: normalizarConfig({}),
    pastaLocal: '',
    fachada: null,
    toast,
    relogio: amb.relogio,
  };

  let fachadaP = null;
  const carregarFachada = () => {
    fachadaP ??= Promise.resolve(amb.carregarHost()).then(criarFsNativo).then((f) => {
      ctx.fachada = f;
      return f;
    }).catch((e) => {
      fachadaP = null;
      throw e;
    });
    return fachadaP;
  };

  // Desktop: the local folder store and the two records live in the product's
  // recovery folder, known once the home folder has been asked.
  let pronto = null;
  const localPronto = () => {
    pronto ??= (async () => {
      const f = await carregarFachada();
      const pasta = await f.pastaLocalDoProduto(produto);
      ctx.pastaLocal = pasta;
      return {
        armazem: new ArmazemArquivos(f.sistemaNativo, pasta, 'local', { produto }),
        batidas: registroEmPasta(f.sistemaNativo, juntar(pasta, 'vivos'), { comValor: true }),
        pendencias: registroEmPasta(f.sistemaNativo, juntar(pasta, 'pendentes'), { comValor: false }),
      };
    })().catch((e) => {
      pronto = null;
      throw e;
    });
    return pronto;
  };
  const adiado = (qual) => ({
    ler: async () => (await localPronto())[qual].ler(),
    gravar: async (v) => (await localPronto())[qual].gravar(v),
  });

  const local = desktop
    ? {
      origem: 'local',
      descricao: () => ctx.pastaLocal,
      listar: async () => (await localPronto()).armazem.listar(),
      gravar: async (m, t) => (await localPronto()).armazem.gravar(m, t),
      ler: async (id) => (await localPronto()).armazem.ler(id),
      remover: async (id) => (await localPronto()).armazem.remover(id),
      limparSobras: async (agora) => (await localPronto()).armazem.limparSobras(agora),
    }
    : new ArmazemNavegador(produto, { indexedDB: amb.indexedDB });

  let nuvemAtual = null;
  const nuvem = () => {
    const { ativo, pasta } = ctx.cfg.nuvem;
    if (!desktop || !ctx.fachada || !ativo || !pasta) return null;
    if (nuvemAtual?.pasta !== pasta) {
      nuvemAtual = {
        pasta,
        armazem: new ArmazemArquivos(ctx.fachada.sistemaNativo, juntar(pasta, 'Corvalindo', 'Recuperacao', produto), 'nuvem',
          { raizObrigatoria: pasta, produto }),
      };
    }
    return nuvemAtual.armazem;
  };

  const ctl = new ControladorRecuperacao({
    produto,
    versao: amb.versao,
    obterSnapshot: () => descritor.obterSnapshot(),
    textoSnapshot: descritor.textoSnapshot ? () => descritor.textoSnapshot() : undefined,
    nomeDocumento: () => descritor.nomeDocumento?.(),
    caminhoOriginal: () => descritor.caminhoOriginal?.(),
    alterado: () => descritor.alterado(),
    temConteudo: () => descritor.temConteudo(),
    local: () => local,
    nuvem,
    config: () => ctx.cfg,
    aviso: toast,
    modificado: desktop ? async (c) => (await carregarFachada()).sistemaNativo.modificado(c) : undefined,
    batidas: desktop ? adiado('batidas') : registroLocal(amb.armazenamento, `recuperacao.vivos.${produto}`, {}),
    pendencias: desktop ? adiado('pendencias') : registroLocal(amb.armazenamento, `recuperacao.pendentes.${produto}`, []),
    relogio: amb.relogio,
  });

  Object.assign(ctx, {
    controlador: ctl,
    local,
    nuvem,
    async mudarConfig(alteracao) {
      const copia = structuredClone(ctx.cfg);
      alteracao(copia);
      ctx.cfg = normalizarConfig(copia);
      if (ctx.cfg.nuvem.ativo) await carregarFachada().catch(nada);
      await gravarConfig(ctx.cfg, {
        armazenamento: amb.armazenamento,
        gravarCompartilhado: desktop ? amb.gravarCompartilhado : undefined,
      });
    },
    async abrirPasta(caminho) {
      const f = await carregarFachada();
      await f.abrirPastaNoSistema(caminho);
    },
    async escolherPasta() {
      const f = await carregarFachada();
      return f.escolherPasta('Escolha a pasta sincronizada com a nuvem');
    },
    async detectar() {
      const f = await carregarFachada();
      return detectarPastasNuvem(f.sistemaNativo, await f.pastaPessoal());
    },
    localPronto,
  });

  ligarGancho(ctl);

  // Page life: copies are written when the window loses focus or the page goes away.
  if (typeof window !== 'undefined') {
    window.addEventListener('blur', () => { ctl.flush(false); });
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') ctl.flush(false);
    });
    window.addEventListener('beforeunload', () => { ctl.flush(true); });
    window.addEventListener('pagehide', (e) => {
      ctl.flush(true);
      if (!e.persisted) ctl.encerrarBatida();
    });
  }

  const iniciado = (async () => {
    if (desktop) localPronto().catch(nada);
    try {
      ctx.cfg = await carregarConfig({
        lerCompartilhado: desktop ? amb.lerCompartilhado : undefined,
        armazenamento: amb.armazenamento,
      });
    } catch { /* defaults */ }
    if (desktop && ctx.cfg.nuvem.ativo) await carregarFachada().catch(nada);
    try { await ctl.iniciarRotinas(); } catch { /* tried again in 24 hours */ }
    await esperar(amb.relogio, 500);
    await esperar(amb.relogio, 1500);
    try { await avisarNaPartida(ctx); } catch { /* the copies stay in the list */ }
  })();

  return {
    preencherMenu(pagina) {
      const main = document.querySelector('#backstage .bs-main');
      if (!main) return;
      if (pagina === 'recover') {
        main.replaceChildren();
        const alvo = h('<div class="rec-pagina"></div>');
        main.append(alvo);
        desenharLista(alvo, ctx, { titulo: true });
      } else if (pagina === 'options') {
        main.append(blocoConfig(ctx));
      }
    },
    guardarAgora: () => ctl.flush(false),
    abrirJanela: () => abrirJanela(ctx),
    contexto: ctx,
    iniciado,
  };
}

// ---------------------------------------------------------------------------
// Opening and deleting copies

/** Opens a listed copy; true when the document was replaced by it. */
export async function abrirCopia(ctx, item) {
  const { controlador: ctl, descritor } = ctx;
  const nome = item.meta.nome;
  const lido = await ctl.lerItem(item);
  if (!lido.ok && lido.grande) {
    await choose('Não foi possível recuperar', `<p>${esc(COPIA_GRANDE)}</p>`, [{ id: 'ok', label: 'OK', primary: true }]);
    return false;
  }
  if (!lido.ok) {
    const r = await choose('Não foi possível recuperar',
      `<p>A cópia de “${esc(nome)}” está danificada (${esc(lido.motivo)}) e foi ignorada.</p><p>Deseja excluí-la da lista?</p>`,
      [{ id: 'excluir', label: 'Excluir', primary: true }, { id: 'manter', label: 'Manter' }]);
    if (r === 'excluir') {
      try { await ctl.excluir(item); } catch { /* stays listed */ }
    }
    return false;
  }
  let mudado = false;
  try { mudado = Boolean(descritor.alterado()) && Boolean(descritor.temConteudo()); } catch { /* treat as unchanged */ }
  if (mudado) {
    const r = await choose('Recuperar documento',
      '<p>O documento aberto agora tem alterações que não foram salvas em arquivo.</p>'
      + `<p>Ao abrir “${esc(nome)}”, as alterações atuais continuam guardadas aqui, em <b>Arquivo → Recuperar documentos não salvos</b>, por até 90 dias.</p>`,
      [{ id: 'abrir', label: 'Abrir o recuperado', primary: true }, { id: 'cancelar', label: 'Cancelar' }]);
    if (r !== 'abrir') return false;
    await ctl.flush(true);
  }
  await descritor.restaurar(lido.dados, item.meta);
  ctl.adotar(item.meta);
  try { descritor.fecharMenu?.(); } catch { /* the backstage may be closed already */ }
  ctx.toast(`Documento recuperado: ${nome}. Use Salvar como para gravar em arquivo.`);
  return true;
}

async function copiasOferecidas(ctx) {
  const ctl = ctx.controlador;
  const r = await ctl.listar();
  const vivos = await ctl.idsVivos();
  ctx.vivos = vivos;
  return { ...r, itens: r.itens.filter((i) => i.meta.id !== ctl.id && !vivos.includes(i.meta.id)) };
}

// ---------------------------------------------------------------------------
// The list of copies

function linhaItem(item, agora, icone) {
  const m = item.meta;
  const prazo = avisoPrazo(m.gravadoEm, agora);
  const info = [textoData(m.gravadoEm), textoIdade(m.gravadoEm, agora), textoTamanho(m.tamanho), ROTULOS_ORIGEM[item.origem]]
    .join(' · ');
  return `<div class="rec-item" data-id="${esc(m.id)}">
    <span class="rec-ic">${icon(icone ?? 'doc', 'S')}</span>
    <div class="rec-txt"><div class="rec-nome">${esc(m.nome)}</div>
      <div class="rec-info">${esc(info)}${prazo ? `<span class="rec-prazo">${esc(prazo)}</span>` : ''}</div></div>
    <button type="button" class="rec-b ok" data-rec="abrir">Abrir</button>
    <button type="button" class="rec-b" data-rec="excluir">Excluir</button>
  </div>`;
}

/**
 * Draws the recovery list into `alvo`. `aoAbrir` runs after a copy replaced
 * the document (the window closes itself that way).
 */
export async function desenharLista(alvo, ctx, { titulo = false, aoAbrir = nada } = {}) {
  const { controlador: ctl, descritor, desktop } = ctx;
  const cabecalho = titulo ? '<h1>Recuperar documentos não salvos</h1>' : '';
  alvo.innerHTML = `${cabecalho}<p class="rec-carregando">Carregando…</p>`;
  let lista;
  try {
    lista = await copiasOferecidas(ctx);
  } catch (e) {
    alvo.innerHTML = `${cabecalho}<p>${esc(textoFalha(e))}</p>`;
    return;
  }
  const { itens, invalidos, nuvemIndisponivel } = lista;
  const agora = ctx.relogio.agora();
  const botoes = [
    itens.length ? '<button type="button" class="rec-b" data-rec="excluir-todos">Excluir todos</button>' : '',
    desktop ? '<button type="button" class="rec-b" data-rec="pasta">Abrir pasta</button>' : '',
    desktop && ctx.nuvem() ? '<button type="button" class="rec-b" data-rec="pasta-nuvem">Abrir pasta da nuvem</button>' : '',
  ].join('');
  let rodape = '';
  if (invalidos === 1) rodape += '<p class="rec-nota">1 arquivo de recuperação danificado foi ignorado.</p>';
  else if (invalidos > 1) rodape += `<p class="rec-nota">${invalidos} arquivos de recuperação danificados foram ignorados.</p>`;
  if (nuvemIndisponivel) {
    rodape += '<p class="rec-nota">A pasta de nuvem não está disponível agora (disco desconectado ou sem acesso); só os documentos deste computador estão na lista.</p>';
  }
  alvo.innerHTML = `${cabecalho}
    <p class="rec-intro">Os documentos ficam aqui por até 90 dias depois da última gravação. Quando você salva um documento em arquivo, a cópia de recuperação dele é apagada.</p>
    ${botoes ? `<div class="rec-acoes">${botoes}</div>` : ''}
    ${itens.length
    ? `<div class="rec-itens">${itens.map((i) => linhaItem(i, agora, descritor.icone)).join('')}</div>`
    : '<p class="rec-vazio">Nenhum documento não salvo para recuperar.</p>'}
    ${rodape}`;

  const redesenhar = () => { if (alvo.isConnected) desenharLista(alvo, ctx, { titulo, aoAbrir }); };
  const acoes = {
    async abrir(item) {
      if (await abrirCopia(ctx, item)) aoAbrir();
      else redesenhar();
    },
    async excluir(item) {
      const extra = item.origem !== 'local' ? ' A cópia na pasta de nuvem também será apagada.' : '';
      const r = await choose('Excluir',
        `<p>Excluir a cópia de recuperação de “${esc(item.meta.nome)}”? Isso não afeta nenhum arquivo salvo.${extra}</p>`,
        [{ id: 'excluir', label: 'Excluir', primary: true }, { id: 'cancelar', label: 'Cancelar' }]);
      if (r !== 'excluir') return;
      await ctl.excluir(item);
      redesenhar();
    },
    async 'excluir-todos'() {
      const n = itens.length;
      const r = await choose('Excluir todos',
        `<p>Excluir ${n} ${n === 1 ? 'cópia' : 'cópias'} de recuperação? Isso não afeta nenhum arquivo salvo, mas os documentos não salvos não poderão mais ser recuperados.</p>`,
        [{ id: 'excluir', label: 'Excluir todos', primary: true }, { id: 'cancelar', label: 'Cancelar' }]);
      if (r !== 'excluir') return;
      for (const item of itens) {
        try { await ctl.excluir(item); } catch { /* the others still go */ }
      }
      redesenhar();
    },
    async pasta() {
      try {
        await ctx.localPronto();
        await ctx.abrirPasta(ctx.pastaLocal);
      } catch {
        ctx.toast('Não foi possível abrir a pasta.');
      }
    },
    async 'pasta-nuvem'() {
      try {
        await ctx.abrirPasta(ctx.nuvem().descricao());
      } catch {
        ctx.toast('A pasta de nuvem ainda não existe ou não está disponível.');
      }
    },
  };
  for (const botao of alvo.querySelectorAll('[data-rec]')) {
    botao.addEventListener('click', async () => {
      const id = botao.closest('.rec-item')?.dataset.id;
      const item = id ? itens.find((i) => i.meta.id === id) : null;
      try {
        await acoes[botao.dataset.rec](item);
      } catch (e) {
        ctx.toast(textoFalha(e));
      }
    });
  }
}

// ---------------------------------------------------------------------------
// The window

/** Shows the recovery list in a window; an open one is replaced. */
export function abrirJanela(ctx) {
  document.querySelector('.overlay.rec-janela [data-rec-fechar]')?.click();
  const janela = camadaModal({ titulo: 'Recuperar documentos não salvos', classeCamada: 'rec-janela', classeCaixa: 'rec-dialog' });
  janela.corpo.classList.add('rec-db');
  janela.rodape.innerHTML = '<button type="button" class="ok" data-rec-fechar>Fechar</button>';
  const fechar = () => janela.remover();
  janela.fechar.addEventListener('click', fechar);
  janela.rodape.querySelector('[data-rec-fechar]').addEventListener('click', fechar);
  // Escape closes the window while it is the top layer, wherever the focus
  // is inside it (the list is redrawn under it).
  janela.aoEscapar = fechar;
  janela.mostrar(janela.rodape.querySelector('[data-rec-fechar]'));
  desenharLista(janela.corpo, ctx, { aoAbrir: fechar });
  return janela.el;
}

// ---------------------------------------------------------------------------
// The start-up bar

async function listarOferta(ctx) {
  const ctl = ctx.controlador;
  const { itens } = await ctl.listar();
  const vivas = await ctl.batidasVivas();
  const agora = ctx.relogio.agora();
  const retidos = [];
  const ofertas = [];
  for (const i of itens) {
    const id = i.meta.id;
    // This window's own copies, the one it took over from a restored draft too.
    if (id === ctl.id || ctl.proprios.has(id)) continue;
    if (id in vivas) retidos.push(vivas[id] + BATIDA_VIVA + 1000);
    else if (i.origem === 'nuvem' && agora - i.meta.gravadoEm < NUVEM_RECENTE_MS) continue;
    // A copy of a file saved after it holds nothing the file lacks.
    else if (!(await ctl.salvaDepois(i.meta))) ofertas.push(i);
  }
  return { ofertas, retidos };
}

/**
 * Offers the copies of an earlier session in the bar "recBar" below the
 * ribbon. A copy whose window beat lately is held back. When nothing else is
 * offered, the offer looks again as such heartbeats lapse (for at most the
 * 30 s a heartbeat stays live), once the editor's restored draft has taken
 * its id back or given it up: a window killed and started again at once
 * offers the copy of a document not on screen, never the one its draft
 * brought back, while one that is really open keeps beating and stays out.
 */
export async function avisarNaPartida(ctx) {
  const { relogio, controlador: ctl } = ctx;
  const limite = relogio.agora() + BATIDA_VIVA + 1000;
  let { ofertas, retidos } = await listarOferta(ctx);
  while (ofertas.length === 0 && retidos.length > 0 && relogio.agora() < limite) {
    const proximo = Math.min(limite, ...retidos);
    await esperar(relogio, Math.max(0, proximo - relogio.agora()));
    await ctl.sessao;
    ({ ofertas, retidos } = await listarOferta(ctx));
  }
  document.getElementById('recBar')?.remove();
  // The host prints it in its diagnostic mode only.
  if (ctx.desktop) console.info(`recuperacao: oferta ${JSON.stringify({ produto: ctx.descritor.produto, ids: ofertas.map((i) => i.meta.id) })}`);
  if (ofertas.length === 0) return null;
  const barra = h(`<div class="msgbar warn" id="recBar" role="status">
    <span class="mi-ic" aria-hidden="true">⚠</span>
    <span class="mt"><b>Foram encontrados documentos não salvos</b> de uma sessão anterior: ${esc(listaNomes(ofertas.map((i) => i.meta.nome)))}.</span>
    <button type="button" class="mb" data-recbar="recuperar">Recuperar</button>
    <button type="button" class="mb" data-recbar="descartar">Descartar</button>
    <button type="button" class="mx" data-recbar="fechar" title="Dispensar (os documentos continuam em Arquivo → Recuperar documentos não salvos)" aria-label="Dispensar">✕</button>
  </div>`);
  const depois = document.getElementById('updBar') ?? document.getElementById('ribbon');
  if (depois) depois.after(barra);
  else document.body.prepend(barra);
  barra.querySelector('[data-recbar=recuperar]').addEventListener('click', () => abrirJanela(ctx));
  barra.querySelector('[data-recbar=fechar]').addEventListener('click', () => barra.remove());
  barra.querySelector('[data-recbar=descartar]').addEventListener('click', async () => {
    const n = ofertas.length;
    const r = await choose('Descartar',
      `<p>Descartar ${n} ${n === 1 ? 'documento não salvo' : 'documentos não salvos'}? Eles não poderão mais ser recuperados.</p>`,
      [{ id: 'descartar', label: 'Descartar', primary: true }, { id: 'cancelar', label: 'Cancelar' }]);
    if (r !== 'descartar') return;
    for (const item of ofertas) {
      try { await ctx.controlador.excluir(item); } catch { /* the list still offers it */ }
    }
    barra.remove();
  });
  return barra;
}

// ---------------------------------------------------------------------------
// The settings block

const NOTA_MEGA = 'Sobre o MEGA: um serviço antigo com esse nome foi encerrado em 2012; o MEGA atual funciona aqui pela pasta que o seu programa para computador mantém sincronizada.';

/** The settings block of the backstage options page, drawn again after every change. */
export function blocoConfig(ctx) {
  const estado = { detectados: null, detectando: false, ligando: false, status: '' };
  const el = h('<section class="rec-config"></section>');
  const desenhar = () => {
    el.innerHTML = htmlConfig(ctx, estado);
    ligarConfig(el, ctx, estado, desenhar);
  };
  desenhar();
  if (ctx.desktop && !ctx.pastaLocal) ctx.localPronto().then(desenhar, nada);
  return el;
}

function htmlConfig(ctx, estado) {
  const { cfg, controlador: ctl } = ctx;
  const opcoes = opcoesIntervalo(cfg.local.segundos)
    .map((o) => `<option value="${o.valor}"${o.valor === cfg.local.segundos ? ' selected' : ''}>${esc(o.rotulo)}</option>`).join('');
  let html = `<h2>Salvamento automático e recuperação</h2>
    <p class="rec-nota">Enquanto você trabalha, o programa guarda uma cópia de segurança do documento que ainda não foi salvo em arquivo. Se a energia acabar ou o programa fechar sem salvar, o documento pode ser recuperado em <b>Arquivo → Recuperar documentos não salvos</b>. A cópia é apagada quando você salva o documento e, no máximo, 90 dias depois da última gravação.</p>
    <div class="rec-bloco">
      <label class="rec-check"><input type="checkbox" data-cfg="local"${cfg.local.ativo ? ' checked' : ''}><span><b>Guardar uma cópia de recuperação neste computador</b></span></label>
      <div class="rec-linha">Gravar a cada <select data-cfg="segundos">${opcoes}</select> depois da última alteração</div>
      <div class="rec-linha">Onde ficam: ${ctx.desktop ? `<span class="rec-caminho">${esc(ctx.pastaLocal)}</span>` : 'no armazenamento do navegador (modo de desenvolvimento)'}</div>
      ${ctx.desktop ? '<div class="rec-acoes"><button type="button" class="rec-b" data-cfg="abrir-local">Abrir pasta de recuperação</button></div>' : ''}
    </div>`;
  if (!ctx.desktop) return html;
  const n = cfg.nuvem;
  const mostrarBotoes = n.ativo || estado.ligando;
  html += `<div class="rec-bloco">
    <label class="rec-check"><input type="checkbox" data-cfg="nuvem"${mostrarBotoes ? ' checked' : ''}><span><b>Copiar também para uma pasta de nuvem</b> (OneDrive, Google Drive, Dropbox ou MEGA)</span></label>
    <p class="rec-nota">O programa não se conecta à internet nem a nenhum serviço: ele só copia os arquivos para uma pasta que o aplicativo do serviço (instalado neste computador) já mantém sincronizada. Assim o documento pode ser recuperado em outro computador do escritório que use a mesma pasta.</p>
    <p class="rec-atencao"><b>Atenção:</b> os arquivos podem conter dados de clientes e sair deste computador; use somente nuvem do escritório e confira o sigilo (OAB/LGPD). Quem tiver acesso à pasta consegue abrir os documentos.</p>
    <p class="rec-nota">${esc(NOTA_MEGA)}</p>`;
  const loja = ctx.nuvem();
  if (n.ativo && n.pasta) {
    html += `<div class="rec-caixa"><b>${esc(n.servico || 'Pasta escolhida')}</b><div class="rec-caminho">${esc(n.pasta)}</div>
      ${loja ? `<div>As cópias vão para: <span class="rec-caminho">${esc(loja.descricao())}</span></div>` : ''}</div>`;
  }
  if (mostrarBotoes) {
    html += `<div class="rec-acoes">
      <button type="button" class="rec-b" data-cfg="detectar"${estado.detectando ? ' disabled' : ''}>${estado.detectando ? 'Procurando…' : 'Detectar'}</button>
      <button type="button" class="rec-b" data-cfg="escolher">Escolher outra pasta…</button>
      ${n.ativo ? '<button type="button" class="rec-b" data-cfg="abrir-nuvem">Abrir pasta da nuvem</button>' : ''}
    </div>`;
  }
  if (estado.detectados) {
    html += estado.detectados.length
      ? `<div class="rec-achados">${estado.detectados.map((p, i) => `<div class="rec-achado"><span class="rec-rotulo">${esc(p.rotulo)}</span>
          <span class="rec-caminho">${esc(p.caminho)}</span><button type="button" class="rec-b" data-cfg="usar" data-i="${i}">Usar esta pasta</button></div>`).join('')}</div>`
      : '<p class="rec-nota">Nenhuma pasta de OneDrive, Google Drive, Dropbox ou MEGA foi encontrada neste computador. Instale o aplicativo do serviço ou use “Escolher outra pasta…”.</p>';
  }
  if (n.ativo && ctl.nuvemComProblema) html += '<p class="rec-nota">A pasta de nuvem não está disponível agora. A cópia local continua funcionando.</p>';
  if (n.ativo && ctl.ultimaNuvem) html += `<p class="rec-nota">Última cópia na nuvem: ${esc(textoData(ctl.ultimaNuvem))}.</p>`;
  if (estado.status) html += `<p class="rec-status"><b>${esc(estado.status)}</b></p>`;
  return `${html}</div>`;
}

function ligarConfig(el, ctx, estado, desenhar) {
  const ctl = ctx.controlador;
  const detectar = async () => {
    estado.detectando = true;
    desenhar();
    try {
      estado.detectados = await ctx.detectar();
    } catch {
      estado.detectados = [];
    }
    estado.detectando = false;
    desenhar();
  };
  const usarPasta = async (pasta, servico) => {
    await ctx.mudarConfig((c) => { c.nuvem = { ativo: true, pasta, servico }; });
    estado.ligando = false;
    try {
      await ctx.nuvem().listar();
      estado.status = 'Pasta de nuvem configurada. As cópias começam na próxima gravação.';
    } catch {
      estado.status = 'A pasta escolhida não está disponível agora.';
    }
    desenhar();
    await ctl.flush(false);
  };
  const acoes = {
    async local(alvo) {
      await ctx.mudarConfig((c) => { c.local.ativo = alvo.checked; });
      desenhar();
    },
    async segundos(alvo) {
      await ctx.mudarConfig((c) => { c.local.segundos = Number(alvo.value); });
      desenhar();
    },
    async nuvem(alvo) {
      if (!alvo.checked) {
        estado.ligando = false;
        await ctx.mudarConfig((c) => { c.nuvem.ativo = false; });
        desenhar();
        return;
      }
      alvo.checked = false;
      const r = await choose('Copiar para uma pasta de nuvem',
        '<p>Os documentos não salvos serão copiados para uma pasta sincronizada com a nuvem.</p>'
        + '<p><b>Atenção:</b> os arquivos podem conter dados de clientes e sair deste computador; use somente nuvem do escritório e confira o sigilo (OAB/LGPD).</p>'
        + '<p>Quem tiver acesso à pasta consegue abrir os documentos.</p>',
        [{ id: 'continuar', label: 'Entendi, continuar', primary: true }, { id: 'cancelar', label: 'Cancelar' }]);
      if (r !== 'continuar') {
        desenhar();
        return;
      }
      if (ctx.cfg.nuvem.pasta) {
        await ctx.mudarConfig((c) => { c.nuvem.ativo = true; });
        desenhar();
        return;
      }
      estado.ligando = true;
      await detectar();
    },
    detectar,
    async escolher() {
      const pasta = await ctx.escolherPasta();
      if (pasta) await usarPasta(pasta, 'Pasta escolhida');
    },
    async usar(alvo) {
      const p = estado.detectados?.[Number(alvo.dataset.i)];
      if (p) await usarPasta(p.caminho, p.servico);
    },
    async 'abrir-local'() {
      try {
        await ctx.localPronto();
        await ctx.abrirPasta(ctx.pastaLocal);
      } catch {
        ctx.toast('Não foi possível abrir a pasta.');
      }
    },
    async 'abrir-nuvem'() {
      try {
        await ctx.abrirPasta(ctx.nuvem().descricao());
      } catch {
        ctx.toast('A pasta de nuvem ainda não existe ou não está disponível.');
      }
    },
  };
  for (const alvo of el.querySelectorAll('[data-cfg]')) {
    const tipo = alvo.tagName === 'BUTTON' ? 'click' : 'change';
    alvo.addEventListener(tipo, async () => {
      try {
        await acoes[alvo.dataset.cfg](alvo);
      } catch (e) {
        estado.status = textoFalha(e);
        desenhar();
      }
    });
  }
}
