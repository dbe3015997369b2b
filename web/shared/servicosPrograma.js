// Services every program shares: the small settings files of ~/.corvalindo,
// the update check and its bar, the offer to become the default program for
// the program's document type, the backstage page "Conta" and the legal
// notices. Each page creates one ControladorConta at start.
import { esc, h } from './marcacao.js';
import { camadaModal } from './caixas.js';
import { abrirNoNavegador, detalheErro, hospedeiro, isDesktop } from './io.js';

// ---------------------------------------------------------------------------
// Shared values

/** Names the shared settings folder may hold; the host keeps the same list. */
export const NOMES_COMPARTILHADOS = Object.freeze(['certificados.json', 'recuperacao.json']);
const PASTA_COMPARTILHADA = '.corvalindo';

// The page reads or writes the folder itself only when this host does not
// have the command at all (an older host); a host that has it and refuses
// a name, or fails, is the answer.
function comandoIndisponivel(erro) {
  return /^comando desconhecido\b/.test(detalheErro(erro));
}

async function caminhoCompartilhado(nome) {
  const { caminho } = await hospedeiro();
  const pasta = await caminho.join(await caminho.pastaPessoal(), PASTA_COMPARTILHADA);
  return { pasta, arquivo: await caminho.join(pasta, nome) };
}

/**
 * The text of a shared settings file, trimmed; null when there is none or it
 * cannot be read, and always in a plain browser. Never rejects.
 * @param {string} nome
 * @returns {Promise<string|null>}
 */
export async function lerCompartilhado(nome) {
  if (!isDesktop) return null;
  let mod;
  try {
    mod = await hospedeiro();
    const texto = await mod.invocar('ler_compartilhado', { nome });
    return typeof texto === 'string' ? texto.trim() : null;
  } catch (e) {
    if (!mod || !comandoIndisponivel(e) || !NOMES_COMPARTILHADOS.includes(nome)) return null;
  }
  try {
    const { arquivo } = await caminhoCompartilhado(nome);
    if (!(await mod.fs.exists(arquivo))) return null;
    const texto = await mod.fs.readTextFile(arquivo);
    return typeof texto === 'string' ? texto.trim() : null;
  } catch {
    return null;
  }
}

/**
 * Replaces a shared settings file with `texto` and a final line feed.
 * Answers true when it was written, false otherwise (and always false in a
 * plain browser, where there is no such folder). Never rejects.
 * @param {string} nome
 * @param {string} texto
 * @returns {Promise<boolean>}
 */
export async function gravarCompartilhado(nome, texto) {
  if (!isDesktop) return false;
  const conteudo = `${texto}\n`;
  let mod;
  try {
    mod = await hospedeiro();
    await mod.invocar('gravar_compartilhado', { nome, texto: conteudo });
    return true;
  } catch (e) {
    if (!mod || !comandoIndisponivel(e)) {
      console.error(`gravarCompartilhado(${nome}): ${detalheErro(e)}`);
      return false;
    }
  }
  if (!NOMES_COMPARTILHADOS.includes(nome)) return false;
  try {
    const { pasta, arquivo } = await caminhoCompartilhado(nome);
    await mod.fs.mkdir(pasta, { recursive: true });
    await mod.fs.writeTextFile(arquivo, conteudo);
    return true;
  } catch (e) {
    console.error(`gravarCompartilhado(${nome}): ${detalheErro(e)}`);
    return false;
  }
}

// ---------------------------------------------------------------------------
// Products, systems and the default-program table

/** Display name of each product code. */
export const nomesProdutos = Object.freeze({
  zevud: 'Corvalindo Zevud',
  vadevira: 'Corvalindo Vadevira',
  slide: 'Corvalindo Slide',
  pdf: 'Corvalindo PDF e Selarium',
});

/** The document type each program offers to open by default. */
export const tiposPadrao = Object.freeze({
  zevud: Object.freeze({
    ext: 'docx', classe: 'Documento do Word', nome: 'Corvalindo Zevud',
    tipo: 'documentos .docx (Word)', exe: 'corvalindo-zevud.exe',
  }),
  vadevira: Object.freeze({
    ext: 'xlsx', classe: 'Planilha do Excel', nome: 'Corvalindo Vadevira',
    tipo: 'planilhas .xlsx (Excel)', feminino: true, exe: 'corvalindo-vadevira.exe',
  }),
  slide: Object.freeze({
    ext: 'pptx', classe: 'Apresentação do PowerPoint', nome: 'Corvalindo Slide',
    tipo: 'apresentações .pptx (PowerPoint)', feminino: true, exe: 'corvalindo-slide.exe',
  }),
  pdf: Object.freeze({
    ext: 'pdf', classe: 'Documento PDF', nome: 'Corvalindo PDF e Selarium',
    tipo: 'arquivos .pdf', exe: 'corvalindo-pdf.exe',
  }),
});

/**
 * "windows", "linux" or "outro" for a page in the desktop host with this
 * browser identification; "navegador" outside the host.
 */
export function sistemaDe(agente, desktop) {
  if (!desktop) return 'navegador';
  const ua = String(agente ?? '').toLowerCase();
  if (ua.includes('windows')) return 'windows';
  if (ua.includes('linux') && !ua.includes('android')) return 'linux';
  return 'outro';
}

const sistema = () => sistemaDe(globalThis.navigator?.userAgent, isDesktop);

/** The product's default-program row on this system, or null where the service does not apply. */
export function linhaPadrao(produto, sis = sistema()) {
  if (sis !== 'windows' && sis !== 'linux') return null;
  return Object.hasOwn(tiposPadrao, produto) ? tiposPadrao[produto] : null;
}

/** Only ASCII letters and digits, lower-cased: how registered names are compared. */
export const normalizarPadrao = (texto) => String(texto ?? '').replace(/[^A-Za-z0-9]/g, '').toLowerCase();

/** Whether the host's answer to `ext_padrao` names this product, on this system. */
export function respostaEhDoPrograma(resposta, produto, sis) {
  const linha = linhaPadrao(produto, sis);
  if (!linha || resposta == null || resposta === '') return false;
  const r = normalizarPadrao(resposta);
  if (sis === 'linux') return r === normalizarPadrao(`quorvane.${produto}.desktop`);
  return r === normalizarPadrao(linha.classe) || r === normalizarPadrao(`Applications\\${linha.exe}`);
}

// Possessive, pronoun and article agreeing with the document kind's noun.
const concordancia = (linha) => (linha.feminino
  ? { seus: 'suas', eles: 'elas', os: 'as' }
  : { seus: 'seus', eles: 'eles', os: 'os' });

/** The question of the default-program bar. */
export function textoPerguntaPadrao(linha, sis) {
  const c = concordancia(linha);
  const base = `Abrir ${c.seus} ${linha.tipo} com o ${linha.nome}? Assim ${c.eles} ganham o ícone do Corvalindo e abrem aqui com duplo clique.`;
  return sis === 'linux' ? base : `${base} O Windows pede a sua confirmação, só uma vez.`;
}

/** The notice after the default program was changed. */
export function textoPadraoTrocado(linha, sis) {
  if (sis === 'linux') {
    return `Pronto: ${concordancia(linha).os} ${linha.tipo} agora abrem no ${linha.nome}. Se o gerenciador de arquivos ainda mostrar o ícone antigo, feche e abra a pasta de novo.`;
  }
  return `Nas Configurações do Windows, procure por ".${linha.ext}" (no Windows 10: "Escolher aplicativos padrão por tipo de arquivo"), clique no programa atual e escolha "${linha.nome}".`;
}

const FALHA_TROCAR_PADRAO = 'Não foi possível trocar o programa padrão. Clique com o botão direito em um arquivo e escolha Abrir com → Escolher outro aplicativo.';

/**
 * True when this program opens its document type by default, false when
 * another one (or none) does, null when the service does not apply here or
 * the query failed.
 * @returns {Promise<boolean|null>}
 */
export async function ehProgramaPadrao(produto) {
  const sis = sistema();
  const linha = linhaPadrao(produto, sis);
  if (!linha) return null;
  try {
    const { invocar } = await hospedeiro();
    const resposta = await invocar('ext_padrao', { ext: linha.ext });
    return respostaEhDoPrograma(resposta, produto, sis);
  } catch {
    return null;
  }
}

/** Makes this program the default for its document type; true when the host did it. */
export async function escolherProgramaPadrao(produto) {
  const linha = linhaPadrao(produto);
  if (!linha) return false;
  try {
    const { invocar } = await hospedeiro();
    await invocar('escolher_padrao', { ext: linha.ext });
    return true;
  } catch {
    return false;
  }
}

const chaveResposta = (produto) => `crvl.padrao.${produto}`;

function respondido(produto) {
  try {
    return globalThis.localStorage?.getItem(chaveResposta(produto)) != null;
  } catch {
    return false;
  }
}

function registrarResposta(produto) {
  try {
    globalThis.localStorage?.setItem(chaveResposta(produto), new Date().toISOString().slice(0, 10));
  } catch {
    // A storage that cannot be written only means the question may come back.
  }
}

/** Whether the default-program question should be asked now. */
export async function devePerguntarPadrao(produto) {
  if (!linhaPadrao(produto) || respondido(produto)) return false;
  return (await ehProgramaPadrao(produto)) === false;
}

// ---------------------------------------------------------------------------
// Updates

/** The maker's page with the installers, opened in the system browser on Windows. */
export const PAGINA_DOWNLOAD = 'https://corvalindo.com.br/baixar/';

const PRIMEIRA_VERIFICACAO_MS = 10000;
const INTERVALO_VERIFICACAO_MS = 4 * 60 * 60 * 1000;
const TEMPO_VERIFICACAO_MS = 15000;
const PERGUNTA_PADRAO_MS = 9000;
const DETALHE_MAX = 120;

/** The page's update state. */
const estado = { versao: '', pendente: null, verificando: false, dispensada: '' };

/** The program's version text, empty until the host has told it. */
export const versaoPrograma = () => estado.versao;

/** Label of the install button. */
export const rotuloInstalar = () => (sistema() === 'windows' ? 'Baixar a nova versão' : 'Atualizar agora');

/**
 * Asks the update server for a newer version: the update ({version, ...}) or
 * null. On Linux updates come from the package manager: no request is made.
 */
export async function verificarAtualizacao() {
  if (sistema() === 'linux') return null;
  const { atualizador } = await hospedeiro();
  const atualizacao = await atualizador.verificar({ tempoLimite: TEMPO_VERIFICACAO_MS });
  return atualizacao ?? null;
}

function mensagemInstalar(produto, versao) {
  const inicio = `Há uma nova versão do ${esc(nomeProduto(produto))} (${esc(versao)}). `;
  return inicio + (sistema() === 'windows'
    ? 'Baixe o instalador no site, salve seus documentos, feche os programas Corvalindo e abra o arquivo baixado.'
    : 'Salve seus documentos e clique em Atualizar: o programa reabre sozinho em instantes.');
}

const nomeProduto = (produto) => (Object.hasOwn(nomesProdutos, produto) ? nomesProdutos[produto] : String(produto ?? ''));

/**
 * Installs `atualizacao`. Windows: opens the download page in the system
 * browser. Elsewhere: downloads and installs in place with a progress box,
 * then relaunches the program. Failures become a toast.
 */
export async function instalarAtualizacao(atualizacao, produto, toast = () => {}) {
  if (sistema() === 'windows') {
    // Only the system browser opens the page, so say so when it could not.
    toast(await abrirNoNavegador(PAGINA_DOWNLOAD)
      ? 'Abrimos a página de download no navegador. Baixe o instalador, salve seus documentos, feche os programas Corvalindo e abra o arquivo baixado.'
      : `Não foi possível abrir o navegador. Baixe o instalador em ${PAGINA_DOWNLOAD}, salve seus documentos, feche os programas Corvalindo e abra o arquivo baixado.`);
    return;
  }
  // No close button and nothing to focus: the box holds the keys, Escape does nothing.
  const caixa = camadaModal({ titulo: `Atualizando o ${nomeProduto(produto)}`, rotulo: 'Atualização', botaoFechar: false });
  caixa.corpo.innerHTML = `<p id="updTxt">Baixando a versão ${esc(atualizacao?.version ?? '')}…</p>
        <div class="upd-trilha"><div class="upd-fill" id="updFill" style="width:3%"></div></div>
        <p class="pt">Não feche o programa. Ele será reaberto sozinho ao terminar.</p>`;
  caixa.rodape.remove();
  caixa.mostrar();
  const texto = caixa.corpo.querySelector('#updTxt');
  const preenchimento = caixa.corpo.querySelector('#updFill');
  let total = 0;
  let recebido = 0;
  const aoEvento = (ev) => {
    const tipo = ev?.event;
    if (tipo === 'Started') {
      total = Number(ev.data?.contentLength) || 0;
    } else if (tipo === 'Progress') {
      recebido += Number(ev.data?.chunkLength) || 0;
      if (total > 0) preenchimento.style.width = `${Math.min(100, Math.round((recebido / total) * 100))}%`;
    } else if (tipo === 'Finished') {
      preenchimento.style.width = '100%';
      texto.textContent = 'Instalando a atualização…';
    }
  };
  try {
    const { atualizador, processo } = await hospedeiro();
    await atualizador.baixarEInstalar(atualizacao, aoEvento);
    texto.textContent = 'Reabrindo o programa…';
    await processo.reiniciar();
  } catch (e) {
    caixa.remover();
    const detalhe = detalheErro(e).slice(0, DETALHE_MAX);
    toast(`Não foi possível instalar a atualização agora (${detalhe}). Tente de novo mais tarde ou chame o suporte.`);
  }
}

/** Markup of the version rows of the account page (empty outside the desktop host). */
export function linhasVersao() {
  const sis = sistema();
  if (sis === 'navegador') return '';
  const versao = estado.versao ? esc(estado.versao) : '—';
  const linha = (k, v, id = '') => `<div class="acct-row"><span class="k">${k}</span><span class="v"${id ? ` id="${id}"` : ''}>${v}</span></div>`;
  if (sis === 'linux') {
    return linha('Versão do programa', versao)
      + linha('Atualizações', 'As atualizações chegam pelo gerenciador de pacotes do sistema.');
  }
  const pendente = estado.pendente;
  const status = pendente ? `Nova versão disponível: ${esc(pendente.version ?? '')}` : 'O programa avisa quando houver versão nova.';
  return linha('Versão do programa', versao)
    + linha('Atualizações', status, 'updStatus')
    + '<div class="acct-btn"><button type="button" class="acct-b sec" data-upd="check">Verificar atualizações agora</button>'
    + (pendente ? ` <button type="button" class="acct-b" data-upd="install">${esc(rotuloInstalar())}</button>` : '')
    + '</div>';
}

// ---------------------------------------------------------------------------
// Legal notices

const ARQUIVO_AVISOS = 'avisos-terceiros.txt';

/** Shows the third-party notices shipped with the page. */
export async function mostrarAvisosLegais() {
  let texto;
  try {
    const resposta = await fetch(ARQUIVO_AVISOS);
    if (!resposta.ok) throw new Error(`HTTP ${resposta.status}`);
    texto = await resposta.text();
  } catch {
    texto = 'Não foi possível carregar o arquivo de avisos legais.';
  }
  const caixa = camadaModal({ titulo: 'Avisos legais de bibliotecas de terceiros', rotulo: 'Avisos legais', classeCaixa: 'avisos' });
  caixa.corpo.innerHTML = `<pre class="avisos-txt">${esc(texto)}</pre>`;
  caixa.rodape.innerHTML = '<button type="button" class="ok">Fechar</button>';
  const fechar = () => caixa.remover();
  caixa.fechar.addEventListener('click', fechar);
  caixa.rodape.querySelector('.ok').addEventListener('click', fechar);
  caixa.aoEscapar = fechar;
  // Nothing is focused when it opens: the box itself holds the focus.
  caixa.mostrar();
}

// ---------------------------------------------------------------------------
// The controller

const barra = (id) => h(`<div class="msgbar info" id="${id}" role="status" hidden></div>`);

/**
 * The program services of one page. Creating it inserts the update bar and
 * the default-program bar below the ribbon, starts the update checks and
 * schedules the default-program question.
 */
export class ControladorConta {
  /** @param {{produto: string, toast?: (texto: string) => void}} opcoes */
  constructor({ produto, toast } = {}) {
    this.produto = produto;
    this.toast = typeof toast === 'function' ? toast : () => {};
    this.barraAtualizacao = barra('updBar');
    this.barraPadrao = barra('padraoBar');
    const ribbon = document.getElementById('ribbon');
    if (ribbon) ribbon.after(this.barraAtualizacao);
    else document.body.prepend(this.barraAtualizacao);
    this.barraAtualizacao.after(this.barraPadrao);

    // Timers and the listener, so that `encerrar` can take them all back.
    this.temporizadores = [];
    this.intervalos = [];
    this.aoClicarDocumento = (e) => this.aoClicar(e);
    this.iniciarAtualizacoes();
    document.addEventListener('click', this.aoClicarDocumento);
    this.temporizadores.push(setTimeout(() => {
      if (this.encerrado) return;
      this.perguntarPadrao().catch((erro) => console.error(`programa padrão: ${detalheErro(erro)}`));
    }, PERGUNTA_PADRAO_MS));
  }

  /**
   * Stops the controller: no more update checks or default-program question,
   * no more clicks handled, and its two bars leave the page. Pages that
   * rebuild their frame call it before creating another controller.
   */
  encerrar() {
    this.encerrado = true;
    for (const t of this.temporizadores.splice(0)) clearTimeout(t);
    for (const t of this.intervalos.splice(0)) clearInterval(t);
    document.removeEventListener('click', this.aoClicarDocumento);
    this.barraAtualizacao.remove();
    this.barraPadrao.remove();
  }

  /** Markup of the backstage page "Conta", built from the current state. */
  painelConta() {
    const linha = (k, v) => `<div class="acct-row"><span class="k">${esc(k)}</span><span class="v">${v}</span></div>`;
    let corpo = linha('Programa', esc(nomeProduto(this.produto))) + linhasVersao();
    if (linhaPadrao(this.produto)) {
      corpo += linha('Programa padrão', esc('Para os documentos ganharem o ícone do Corvalindo e abrirem aqui com duplo clique')
        + ' <button type="button" class="acct-b sec" data-pad="escolher">Definir como programa padrão</button>');
    }
    corpo += '<div class="acct-btn"><button type="button" class="acct-b sec" data-acct="avisos">Avisos legais de terceiros</button></div>';
    return `<h1>Conta</h1><div class="acct">${corpo}</div>`;
  }

  iniciarAtualizacoes() {
    if (!isDesktop) return;
    hospedeiro()
      .then(({ app }) => app.versao())
      .then((v) => {
        if (typeof v === 'string') estado.versao = v;
      })
      .catch(() => {});
    this.temporizadores.push(setTimeout(() => this.verificar(false), PRIMEIRA_VERIFICACAO_MS));
    this.intervalos.push(setInterval(() => this.verificar(false), INTERVALO_VERIFICACAO_MS));
  }

  /**
   * One check; silent unless `pedido`. Answers false, without waiting, when
   * another check is already running.
   */
  async verificar(pedido) {
    if (estado.verificando) return false;
    estado.verificando = true;
    try {
      estado.pendente = await verificarAtualizacao();
      this.mostrarBarraAtualizacao();
      if (pedido) {
        this.toast(estado.pendente
          ? `Há uma nova versão: ${estado.pendente.version}.`
          : 'Você já está com a versão mais recente.');
      }
    } catch {
      if (pedido) this.toast('Não foi possível verificar agora. Confira a conexão com a internet e tente de novo.');
    } finally {
      estado.verificando = false;
    }
    return true;
  }

  mostrarBarraAtualizacao() {
    const el = this.barraAtualizacao;
    const p = estado.pendente;
    if (!p || String(p.version) === estado.dispensada) {
      el.hidden = true;
      el.replaceChildren();
      return;
    }
    el.innerHTML = '<span class="mi-ic" aria-hidden="true">⬆</span>'
      + `<span class="mt">${mensagemInstalar(this.produto, p.version ?? '')}</span>`
      + `<button type="button" class="mb" data-upd="install">${esc(rotuloInstalar())}</button>`
      + '<button type="button" class="mx" data-upd="dismiss" title="Lembrar mais tarde">✕</button>';
    el.hidden = false;
  }

  async perguntarPadrao() {
    if (!(await devePerguntarPadrao(this.produto)) || this.encerrado) return;
    const linha = linhaPadrao(this.produto);
    const el = this.barraPadrao;
    el.innerHTML = '<span class="mi-ic mi-info" aria-hidden="true">ⓘ</span>'
      + `<span class="mt">${esc(textoPerguntaPadrao(linha, sistema()))}</span>`
      + '<button type="button" class="mb" data-pad="escolher">Escolher agora</button>'
      + '<button type="button" class="mb" data-pad="depois">Agora não</button>';
    el.hidden = false;
  }

  aoClicar(e) {
    const alvo = e.target instanceof Element ? e.target : null;
    if (!alvo) return;
    const upd = alvo.closest('[data-upd]');
    if (upd && isDesktop) {
      this.aoAtualizacao(upd.dataset.upd);
      return;
    }
    const pad = alvo.closest('[data-pad]');
    if (pad) {
      this.aoPadrao(pad.dataset.pad);
      return;
    }
    if (alvo.closest('[data-acct="avisos"]')) mostrarAvisosLegais();
  }

  aoAtualizacao(acao) {
    const p = estado.pendente;
    if (acao === 'dismiss') {
      if (!p) return;
      estado.dispensada = String(p.version);
      this.mostrarBarraAtualizacao();
    } else if (acao === 'install') {
      if (p) instalarAtualizacao(p, this.produto, this.toast);
    } else if (acao === 'check') {
      const depois = () => {
        const status = document.getElementById('updStatus');
        if (!status) return;
        status.textContent = estado.pendente
          ? `Nova versão disponível: ${estado.pendente.version}`
          : 'Você está com a versão mais recente.';
      };
      this.verificar(true).then(depois);
    }
  }

  aoPadrao(acao) {
    if (acao === 'depois') {
      this.barraPadrao.hidden = true;
      registrarResposta(this.produto);
    } else if (acao === 'escolher') {
      this.barraPadrao.hidden = true;
      registrarResposta(this.produto);
      const linha = linhaPadrao(this.produto);
      if (!linha) return;
      const sis = sistema();
      escolherProgramaPadrao(this.produto).then((ok) => {
        this.toast(ok ? textoPadraoTrocado(linha, sis) : FALHA_TROCAR_PADRAO);
      });
    }
  }
}
