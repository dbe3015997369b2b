// Signing with a certificate installed in the system, whose private key never
// reaches the page: the page digests, the native store signs the digest.
// Everything runs through a command caller (name, arguments) → result: inside
// the desktop host `chamarComando`, in a plain browser a `ClientePonte` that
// speaks to the PDF program's local bridge over HTTP.
//
// Every signature that comes back is checked against the certificate's public
// key before it is used: a driver fault, a wrong key or a rogue local service
// must never end up as a saved, broken signature.
import { ErroAssinatura, bytesParaB64, deBase64, filhos, igual, ler } from './der.js';
import { lerCertificado, verificarRsa } from './certificado.js';
import { erroLiberado } from './perfis.js';

export const ORIGEM_INSTALADO = 'Certificado instalado no computador (A1/A3)';
export const avisoTokenLote = 'O seu token pode pedir o PIN a cada assinatura; num lote grande isso será repetido.';

const MENSAGENS = Object.freeze({
  lista: 'O programa devolveu uma lista de certificados inesperada.',
  certificado: 'Não foi possível ler este certificado.',
  naoRsa: 'Este certificado não usa chave RSA. Por enquanto só há suporte a certificados RSA.',
  semAssinatura: 'O sistema não devolveu a assinatura.',
  naoConfere: 'A assinatura devolvida não confere com o certificado.',
  naoSuportado: 'Este sistema não oferece certificados instalados.',
  semResposta: 'O programa Corvalindo PDF e Selarium não respondeu. Confira se ele continua aberto neste computador.',
  semAutorizacao: 'A ponte não devolveu a autorização.',
  consentimento:
    'Confirme no programa “Corvalindo PDF e Selarium” (janela aberta neste computador) que o Corvalindo pode usar este certificado.',
});

// ------------------------------------------------------------------ helpers

const B64_PADRAO = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

/** Standard Base64 to bytes; anything else (other letters, bad padding) fails. */
export function b64ParaBytes(texto) {
  if (typeof texto !== 'string' || !B64_PADRAO.test(texto)) throw new TypeError('Base64 inválido');
  return deBase64(texto);
}

export { bytesParaB64 };

/** Two byte arrays of equal length and content. */
export function bytesIguais(a, b) {
  return a instanceof Uint8Array && b instanceof Uint8Array && igual(a, b);
}

/** A text of at least one character. */
export function textoNaoVazio(valor) {
  return typeof valor === 'string' && valor.length > 0;
}

function textoDe(falha) {
  if (typeof falha === 'string') return falha;
  if (falha != null && falha.message !== undefined) return String(falha.message);
  return String(falha);
}

// ------------------------------------------------------------ error classes

// The store's own texts, matched by their words; "não" may reach us as "nao".
const REGRAS = [
  ['cancelado', /cancelad/i],
  ['pin', /pin incorreto|bloqueado/i],
  // An unknown digest name is a request the store can serve with another
  // algorithm, not a system without installed certificates.
  ['alg', /algoritmo de resumo n[ãa]o suportado/i],
  ['nao-suportado', /n[ãa]o suportado/i],
  ['token', /token|cart[ãa]o|driver|n[ãa]o encontrou a chave/i],
];

/** Any failure of the host, the bridge or the client as an `ErroAssinatura` with a code. */
export function classificarErro(falha) {
  if (falha instanceof ErroAssinatura) return falha;
  const texto = textoDe(falha);
  const codigo = REGRAS.find(([, padrao]) => padrao.test(texto))?.[0] ?? 'repositorio';
  return new ErroAssinatura(codigo, codigo === 'nao-suportado' ? MENSAGENS.naoSuportado : texto);
}

// ---------------------------------------------------------- desktop caller

let hospedeiro;

/** Runs a host command (listar_certificados, cadeia_certificados, assinar_resumo). */
export async function chamarComando(comando, argumentos) {
  hospedeiro ??= import('../../shared/hospedeiro.js');
  const { invocar } = await hospedeiro;
  return invocar(comando, argumentos ?? {});
}

// ------------------------------------------------------------ list, signer

/** The installed certificates, normalised; fails with an `ErroAssinatura`. */
export async function lerCertificadosInstalados(chamar = chamarComando) {
  let lista;
  try {
    lista = await chamar('listar_certificados');
  } catch (e) {
    throw classificarErro(e);
  }
  if (!Array.isArray(lista)) throw new ErroAssinatura('formato', MENSAGENS.lista);
  const texto = (v) => (v == null ? '' : String(v));
  return lista
    .filter((c) => c !== null && typeof c === 'object' && textoNaoVazio(c.id) && textoNaoVazio(c.der_b64))
    .map((c) => ({
      id: c.id,
      der_b64: c.der_b64,
      titular: texto(c.titular),
      emissor: texto(c.emissor),
      serie: texto(c.serie),
      valido_de: texto(c.valido_de),
      valido_ate: texto(c.valido_ate),
      token: Boolean(c.token),
      uso_assinatura: c.uso_assinatura !== false,
      vencido: Boolean(c.vencido),
    }));
}

/** Byte length of the certificate's RSA modulus; another key fails with 'alg'. */
export function tamanhoChaveRsa(certificado) {
  try {
    const chave = filhos(ler(certificado.spki))[1];
    if (chave.tag !== 0x03) throw new Error('chave');
    const modulo = filhos(ler(chave.buf, chave.cIni + 1, chave.cFim))[0];
    if (modulo.tag !== 0x02) throw new Error('módulo');
    let ini = modulo.cIni;
    while (modulo.cFim - ini > 1 && modulo.buf[ini] === 0) ini++;
    if (modulo.cFim <= ini) throw new Error('módulo vazio');
    return modulo.cFim - ini;
  } catch {
    throw new ErroAssinatura('alg', MENSAGENS.naoRsa);
  }
}

function lerDoB64(texto) {
  return lerCertificado(b64ParaBytes(texto).slice());
}

/** A signer (`Assinador`) for one installed certificate record. */
export async function abrirInstalado(registro, chamar = chamarComando) {
  let certificado;
  try {
    certificado = lerDoB64(registro.der_b64);
  } catch (e) {
    if (e instanceof ErroAssinatura) throw e;
    throw new ErroAssinatura('formato', MENSAGENS.certificado);
  }
  const tamanhoAssinatura = tamanhoChaveRsa(certificado);
  const id = registro.id;
  const cadeia = [];
  let recebida;
  try {
    recebida = await chamar('cadeia_certificados', { id });
  } catch {
    recebida = null;
  }
  if (Array.isArray(recebida)) {
    for (const item of recebida) {
      try {
        const bytes = b64ParaBytes(String(item));
        if (bytesIguais(bytes, certificado.der)) continue;
        cadeia.push(lerCertificado(bytes.slice()));
      } catch {
        // an element that is no certificate is left out
      }
    }
  }
  let aberto = true;
  const assinador = {
    certificado,
    cadeia,
    tamanhoAssinatura,
    origem: ORIGEM_INSTALADO,
    async assinar(dados, hash) {
      if (!aberto) throw erroLiberado();
      const resumo = new Uint8Array(await globalThis.crypto.subtle.digest(hash, dados));
      let resposta;
      try {
        resposta = await chamar('assinar_resumo', { id, algoritmo: hash, resumoB64: bytesParaB64(resumo) });
      } catch (e) {
        throw classificarErro(e);
      }
      if (!textoNaoVazio(resposta)) throw new ErroAssinatura('repositorio', MENSAGENS.semAssinatura);
      let assinatura;
      try {
        assinatura = b64ParaBytes(resposta);
      } catch {
        throw new ErroAssinatura('assinatura', MENSAGENS.naoConfere);
      }
      if (assinatura.length !== tamanhoAssinatura || !(await verificarRsa(certificado.spki, hash, dados, assinatura))) {
        throw new ErroAssinatura('assinatura', MENSAGENS.naoConfere);
      }
      return assinatura;
    },
    liberar() {
      aberto = false;
    },
  };
  if (registro.token) assinador.avisoLote = avisoTokenLote;
  return assinador;
}

// ----------------------------------------------------------- bridge client

export const PORTAS_PONTE = Object.freeze([47631, 47632, 47633, 47634, 47635]);
export const TEMPO_SONDA = 1500;
export const TEMPO_PEDIDO = 20000;
export const TEMPO_CONSENTIMENTO = 120000;
const MARGEM_REUSO = 5000;
const VIDA_MINIMA_S = 30;
const VIDA_PADRAO_S = 600;

/** Runs `operacao(sinal)` with an abort signal that fires after `ms`. */
export async function comPrazo(ms, operacao) {
  const controle = new AbortController();
  const relogio = setTimeout(() => controle.abort(), ms);
  try {
    return await operacao(controle.signal);
  } finally {
    clearTimeout(relogio);
  }
}

const buscarDe = (opcoes) => opcoes?.buscar ?? ((...a) => globalThis.fetch(...a));

/**
 * The base address of the first bridge that answers, or undefined.
 * `opcoes.portas` replaces the fixed port list (tests run beside a real bridge).
 */
export async function acharPonte(opcoes = {}) {
  const buscar = buscarDe(opcoes);
  for (const porta of opcoes.portas ?? PORTAS_PONTE) {
    const base = `http://127.0.0.1:${porta}`;
    try {
      const valor = await comPrazo(TEMPO_SONDA, async (signal) => {
        const r = await buscar(`${base}/ponte/status`, { signal, cache: 'no-store' });
        return r.ok ? r.json() : undefined;
      });
      if (valor !== null && typeof valor === 'object' && valor.ponte === 'corvalindo') return base;
    } catch {
      // nothing there, or not our bridge: try the next port
    }
  }
  return undefined;
}

/** POSTs a JSON body to the bridge and answers the reply's JSON value. */
export async function postarPonte(base, caminho, corpo, opcoes = {}, cabecalhos = {}, tempo = TEMPO_PEDIDO) {
  const buscar = buscarDe(opcoes);
  let resposta;
  try {
    resposta = await comPrazo(tempo, (signal) =>
      buscar(base + caminho, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', ...cabecalhos },
        body: JSON.stringify(corpo ?? {}),
        signal,
        cache: 'no-store',
      }),
    );
  } catch {
    throw new Error(MENSAGENS.semResposta);
  }
  let valor;
  try {
    valor = await resposta.json();
  } catch {
    valor = undefined;
  }
  if (resposta.status < 200 || resposta.status > 299) {
    const erro = new Error(textoNaoVazio(valor?.erro) ? valor.erro : `A ponte respondeu ${resposta.status}.`);
    erro.status = resposta.status;
    throw erro;
  }
  return valor;
}

/** A command caller that reaches the store through the bridge at `base`. */
export function ClientePonte(base, opcoes = {}) {
  const sessoes = new Map();
  const aviso = typeof opcoes.aviso === 'function' ? opcoes.aviso : null;

  async function sessaoPara(id, forcar) {
    const guardada = sessoes.get(id);
    if (!forcar && guardada && guardada.expira - Date.now() > MARGEM_REUSO) return guardada.token;
    aviso?.(MENSAGENS.consentimento);
    try {
      const r = await postarPonte(base, '/ponte/sessao', { id }, opcoes, {}, TEMPO_CONSENTIMENTO);
      const token = r?.sessao == null ? '' : String(r.sessao);
      if (!token) throw new Error(MENSAGENS.semAutorizacao);
      const informado = Number(r.expira_s);
      const vida = Math.max(VIDA_MINIMA_S, Number.isFinite(informado) && informado !== 0 ? informado : VIDA_PADRAO_S);
      sessoes.set(id, { token, expira: Date.now() + vida * 1000 });
      return token;
    } finally {
      aviso?.('');
    }
  }

  async function assinar(argumentos) {
    const id = argumentos?.id == null ? '' : String(argumentos.id);
    const corpo = { id, algoritmo: argumentos?.algoritmo, resumoB64: argumentos?.resumoB64 };
    const pedir = async (forcar) => {
      const sessao = await sessaoPara(id, forcar);
      return (await postarPonte(base, '/ponte/assinar', corpo, opcoes, { 'X-Ponte-Sessao': sessao }))?.assinaturaB64;
    };
    try {
      return await pedir(false);
    } catch (e) {
      if (e?.status !== 401) throw e;
      return pedir(true);
    }
  }

  return async function chamar(comando, argumentos) {
    const id = argumentos?.id == null ? '' : String(argumentos.id);
    let operacao;
    if (comando === 'listar_certificados') operacao = () => postarPonte(base, '/ponte/listar', {}, opcoes);
    else if (comando === 'cadeia_certificados') operacao = () => postarPonte(base, '/ponte/cadeia', { id }, opcoes);
    else if (comando === 'assinar_resumo') operacao = () => assinar(argumentos);
    else throw new Error(`Comando desconhecido: ${comando}`);
    try {
      return await operacao();
    } catch (e) {
      throw new Error(textoDe(e));
    }
  };
}
