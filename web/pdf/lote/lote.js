// Batch signing: this folder holds the engine that signs a list of files
// one after another into one destination, the sources of that list, the
// destinations (desktop folder, browser folder, ZIP) and the CSV and PDF
// reports of a run.
//
// The run never changes an input and never replaces an output: every name
// goes through `nomeLivre`. Failures of one file are results; only the codes
// that would fail again for every file (`codigosFatais`) stop the run.
import { ErroAssinatura, hex } from '../assinatura/der.js';
import { resumir } from '../assinatura/cms.js';
import { assinarComPerfil } from '../assinatura/perfis.js';
import { identificarCertificado } from '../assinatura/certificado.js';
import { inspecionarPdf, erroDocMdp } from '../assinatura/estado-assinaturas.js';

/** The failure codes that end a batch run: they would repeat for every file. */
export const codigosFatais = Object.freeze(['cancelado', 'pin', 'token', 'nao-suportado']);

export const SUFIXO_PADRAO = '_assinado';
export const MAXIMO_NUMERO_LIVRE = 99999;

const MENSAGENS = Object.freeze({
  naoPdf: 'ignorado: não é PDF',
  jaAssinado: 'ignorado: já tem assinatura',
  assinado: 'assinado',
  copia: ' — cópia do original gravada na pasta nova',
  leitura: 'Não foi possível ler o arquivo: ',
  gravacao: 'Não foi possível gravar o arquivo assinado: ',
  discoCheio: 'Não foi possível gravar: disco cheio.',
  semPermissao: 'Não foi possível gravar: sem permissão na pasta de destino.',
  generica: 'Falha ao processar: ',
  semNomeLivre: 'Não foi possível escolher um nome livre para ',
});

// The platform's own words for a full disk or a refused folder: the browser's
// and other systems' error names, and the desktop host's Portuguese texts.
const DISCO_CHEIO = /ENOSPC|no space|quota|QuotaExceeded|disk full|espaço livre no disco|cota de disco/i;
const SEM_PERMISSAO = /EACCES|EPERM|denied|permission|NotAllowed|permissão negada/i;

// {nome, mensagem} of any thrown value; the generic "Error" name says nothing.
export function textoDaFalha(falha) {
  if (falha == null) return { nome: '', mensagem: '' };
  if (typeof falha === 'object') {
    const nome = typeof falha.name === 'string' && falha.name !== 'Error' ? falha.name : '';
    const mensagem = typeof falha.message === 'string' ? falha.message : String(falha);
    return { nome, mensagem };
  }
  return { nome: '', mensagem: String(falha) };
}

/**
 * The user's text for a failure: an `ErroAssinatura`'s own message; a full
 * disk or a refused folder in fixed words; anything else "Falha ao
 * processar: " and its message.
 */
export function mensagemDeFalha(falha) {
  if (falha instanceof ErroAssinatura) return falha.message;
  const { nome, mensagem } = textoDaFalha(falha);
  const tudo = `${nome} ${mensagem}`;
  if (DISCO_CHEIO.test(tudo)) return MENSAGENS.discoCheio;
  if (SEM_PERMISSAO.test(tudo)) return MENSAGENS.semPermissao;
  return MENSAGENS.generica + mensagem;
}

/**
 * The output name of a signed file: PDF profiles put the suffix before
 * ".pdf"; a co-signing CMS profile turns "x.p7s"/"x.p7m" into "x" + suffix +
 * ".p7s"; any other CMS case appends the profile's own ending (".p7s").
 */
export function nomeSaidaLote(perfil, nome, sufixo = SUFIXO_PADRAO) {
  if (perfil.tipo === 'pdf') return `${nome.replace(/\.pdf$/i, '')}${sufixo}.pdf`;
  if (perfil.coassinaP7s === true && /\.p7[sm]$/i.test(nome)) return `${nome.slice(0, -4)}${sufixo}.p7s`;
  return nome + (perfil.sufixo ?? '.p7s');
}

function separarExtensao(nome) {
  const m = /\.[^./\\]*$/.exec(nome);
  return m ? [nome.slice(0, m.index), m[0]] : [nome, ''];
}

/**
 * `nome`, or the first of "stem (2).ext" … "stem (99999).ext" that the
 * destination does not hold. A destination that can reserve names
 * (`reservar(nome)` → false when taken meanwhile) keeps two runs writing
 * into it at once from picking the same name. Fails with `ErroAssinatura`
 * "destino" when every number is taken.
 */
export async function nomeLivre(destino, nome) {
  const livre = async (candidato) => !(await destino.existe(candidato)) && (destino.reservar?.(candidato) ?? true);
  if (await livre(nome)) return nome;
  const [tronco, ext] = separarExtensao(nome);
  for (let n = 2; n <= MAXIMO_NUMERO_LIVRE; n++) {
    const candidato = `${tronco} (${n})${ext}`;
    if (await livre(candidato)) return candidato;
  }
  throw new ErroAssinatura('destino', MENSAGENS.semNomeLivre + nome);
}

const cederPadrao = () => new Promise((ok) => setTimeout(ok, 0));

// The folder part of an item's relative path, with its trailing "/".
function pastaDoItem(item) {
  const relativo = item.caminhoRelativo || item.nome;
  const p = relativo.lastIndexOf('/');
  return p < 0 ? '' : relativo.slice(0, p + 1);
}

const sha256Hex = async (bytes) => hex(await resumir('SHA-256', bytes));

function erroDeGravacao(falha) {
  if (falha instanceof ErroAssinatura) return falha;
  const texto = mensagemDeFalha(falha);
  if (texto.startsWith(MENSAGENS.generica)) {
    return new ErroAssinatura('gravacao', MENSAGENS.gravacao + texto.slice(MENSAGENS.generica.length));
  }
  return new ErroAssinatura('gravacao', texto);
}

async function lerItem(item) {
  try {
    return await item.ler();
  } catch (e) {
    if (e instanceof ErroAssinatura) throw e;
    throw new ErroAssinatura('leitura', MENSAGENS.leitura + (textoDaFalha(e).mensagem || 'motivo desconhecido'));
  }
}

async function gravarLivre(destino, nome, bytes) {
  try {
    const livre = await nomeLivre(destino, nome);
    await destino.gravar(livre, bytes);
    return livre;
  } catch (e) {
    throw erroDeGravacao(e);
  }
}

// Steps 4 to 10 of one item; a failure leaves `resultado` as it is and throws.
async function processarItem(item, resultado, opcoes, destino, sufixo) {
  const { perfil } = opcoes;
  const pdf = perfil.tipo === 'pdf';
  if (pdf && !/\.pdf$/i.test(item.nome)) {
    resultado.estado = 'ignorado';
    resultado.mensagem = MENSAGENS.naoPdf;
    return;
  }
  const bytes = await lerItem(item);
  resultado.tamanhoOriginal = bytes.length;
  if (pdf) {
    const { jaAssinado, docMdp } = inspecionarPdf(bytes);
    if (docMdp === 1) throw erroDocMdp();
    if (jaAssinado && opcoes.jaAssinados === 'pular') {
      resultado.estado = 'ignorado';
      resultado.mensagem = MENSAGENS.jaAssinado;
      return;
    }
  }
  resultado.sha256Original = await sha256Hex(bytes);
  let carimbo = opcoes.carimbo;
  if (carimbo && pdf && typeof opcoes.prepararCarimbo === 'function') {
    const preparado = await opcoes.prepararCarimbo({ nome: item.nome, bytes, carimbo });
    carimbo = preparado.carimbo;
    resultado.posicao = preparado.posicao;
    resultado.sobreposicao = preparado.sobreposto === true;
    resultado.avisoPosicao = preparado.aviso;
  }
  const agora = opcoes.agora ? opcoes.agora() : new Date();
  const assinado = await assinarComPerfil(perfil, { nome: item.nome, bytes }, opcoes.assinador, {
    agora, carimbo, motivo: opcoes.motivo, local: opcoes.local,
  });
  const saida = await gravarLivre(destino, pastaDoItem(item) + nomeSaidaLote(perfil, item.nome, sufixo), assinado.bytes);
  resultado.sha256Assinado = await sha256Hex(assinado.bytes);
  resultado.saida = saida;
  resultado.tamanhoAssinado = assinado.bytes.length;
  resultado.estado = 'assinado';
  resultado.mensagem = MENSAGENS.assinado;
}

function identidadeDe(assinador) {
  try {
    return assinador?.certificado ? identificarCertificado(assinador.certificado) : null;
  } catch {
    return null;
  }
}

/**
 * Signs `itens` one after another into `destino` and answers the
 * `ResultadoLote`. `opcoes`: perfil, assinador, carimbo, prepararCarimbo,
 * motivo, local, sufixo, jaAssinados, copiarNaoAssinados, agora.
 * `ganchos`: onProgresso, cancelar, ceder. The failure of one file never
 * escapes: it is that file's result.
 */
export async function assinarLote(itens, opcoes, ganchos = {}, destino) {
  const relogio = () => globalThis.performance?.now?.() ?? Date.now();
  const agora = () => (opcoes.agora ? opcoes.agora() : new Date());
  const sufixo = opcoes.sufixo ?? SUFIXO_PADRAO;
  const ceder = ganchos.ceder ?? cederPadrao;
  const inicio = agora();
  const t0 = relogio();
  const total = itens.length;
  const itensResultado = [];
  const contas = { assinados: 0, ignorados: 0, erros: 0 };
  let cancelado = false;

  const progresso = (indice, nomeAtual) => {
    if (typeof ganchos.onProgresso !== 'function') return;
    const concluidos = itensResultado.length;
    const decorridoMs = Math.round(relogio() - t0);
    ganchos.onProgresso({
      indice, total, nomeAtual, concluidos, ...contas, decorridoMs,
      restanteMs: concluidos > 0 ? Math.round(decorridoMs / concluidos * (total - concluidos)) : 0,
    });
  };

  for (let i = 0; i < total; i++) {
    if (await ganchos.cancelar?.()) {
      cancelado = true;
      break;
    }
    const item = itens[i];
    const nomeAtual = item.caminhoRelativo || item.nome;
    progresso(i + 1, nomeAtual);
    await ceder();
    const tItem = relogio();
    const resultado = {
      nome: item.nome, caminhoRelativo: nomeAtual, estado: 'erro', mensagem: '', tamanhoOriginal: item.tamanho ?? 0, ms: 0,
    };
    let fatal = false;
    try {
      await processarItem(item, resultado, opcoes, destino, sufixo);
    } catch (e) {
      resultado.estado = 'erro';
      resultado.mensagem = mensagemDeFalha(e);
      fatal = e instanceof ErroAssinatura && codigosFatais.includes(e.code);
    }
    if (opcoes.copiarNaoAssinados && resultado.estado !== 'assinado') {
      try {
        resultado.copiado = await gravarLivre(destino, pastaDoItem(item) + item.nome, await item.ler());
        resultado.mensagem += MENSAGENS.copia;
      } catch { /* the copy is a courtesy: the item's own result stands */ }
    }
    resultado.ms = Math.round(relogio() - tItem);
    contas[{ assinado: 'assinados', ignorado: 'ignorados', erro: 'erros' }[resultado.estado]]++;
    itensResultado.push(resultado);
    progresso(i + 1, nomeAtual);
    if (fatal) {
      cancelado = true;
      break;
    }
  }

  const fim = agora();
  progresso(Math.min(total, itensResultado.length + 1), '');
  const { perfil } = opcoes;
  return {
    itens: itensResultado,
    total,
    ...contas,
    naoProcessados: total - itensResultado.length,
    cancelado,
    inicio,
    fim,
    duracaoMs: Math.round(relogio() - t0),
    perfil: perfil.nomeCompleto,
    perfilId: perfil.id,
    certificado: identidadeDe(opcoes.assinador),
    destino: destino?.descricao ?? '',
    hash: perfil.cms.hash,
    comSobreposicao: itensResultado.filter((r) => r.estado === 'assinado' && r.sobreposicao === true).length,
  };
}
