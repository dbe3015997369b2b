// Autocorrect of the word processor: the configuration (defaults, loading,
// storing, normalising, the edits the dialog makes), the compiled rules and
// the decision, a pure function of the text before the cursor, the typed
// character, the character after it and the rules. The editor extension
// (autocorrecaoExtensao.js) only gathers the context and applies the result.
import { ABREVIACOES, MAPA_PADRAO, listaPadrao } from './autocorrecaoLista.js';

export { listaPadrao, TOTAL_PADRAO, ABREVIACOES } from './autocorrecaoLista.js';

export const CHAVE_AUTOCORRECAO = 'corvalindo.autocorrecao';
export const MAX_GATILHO = 60;
export const MAX_SUBSTITUTO = 2000;
/** Characters of the block before the cursor that a decision looks at. */
export const MAX_CONTEXTO = 400;

export const GERAL_PADRAO = Object.freeze({
  inicioFrase: true,
  duasMaiusculas: true,
  ordinais: true,
  travessao: true,
  simbolos: false,
  aspasCurvas: true,
  fracoes: false,
  diasMeses: true,
});

/** A fresh default configuration. */
export function configPadrao() {
  return { versao: 1, ativo: true, usarPadrao: true, geral: { ...GERAL_PADRAO }, desligados: [], excluidos: [], alterados: {}, extras: [] };
}

/** Trigger as stored: blanks collapsed, trimmed, lower case; '' when not a valid trigger. */
export function normalizarGatilho(valor) {
  if (typeof valor !== 'string') return '';
  const g = valor.replace(/\s+/g, ' ').trim().toLowerCase();
  return g.length > MAX_GATILHO ? '' : g;
}

/** Replacement as stored: line ends as LF, cut to the limit. */
export function normalizarSubstituto(valor) {
  if (typeof valor !== 'string') return '';
  return valor.replace(/\r\n?/g, '\n').slice(0, MAX_SUBSTITUTO);
}

const ehPadrao = (de) => MAPA_PADRAO.has(de);
const copiar = (c) => ({
  ...c, geral: { ...c.geral }, desligados: [...c.desligados], excluidos: [...c.excluidos],
  alterados: { ...c.alterados }, extras: c.extras.map((e) => ({ ...e })),
});

function listaGatilhos(valor) {
  if (!Array.isArray(valor)) return [];
  const saida = new Set();
  for (const item of valor) {
    const g = normalizarGatilho(item);
    if (g) saida.add(g);
  }
  return [...saida];
}

/** Any value -> a complete, valid configuration (the defaults for what cannot be read). */
export function normalizarAutoCorrecao(valor) {
  const c = configPadrao();
  if (!valor || typeof valor !== 'object' || Array.isArray(valor)) return c;
  if (typeof valor.ativo === 'boolean') c.ativo = valor.ativo;
  if (typeof valor.usarPadrao === 'boolean') c.usarPadrao = valor.usarPadrao;
  if (valor.geral && typeof valor.geral === 'object') {
    for (const k of Object.keys(GERAL_PADRAO)) {
      if (typeof valor.geral[k] === 'boolean') c.geral[k] = valor.geral[k];
    }
  }
  c.desligados = listaGatilhos(valor.desligados);
  c.excluidos = listaGatilhos(valor.excluidos);
  if (valor.alterados && typeof valor.alterados === 'object' && !Array.isArray(valor.alterados)) {
    for (const [chave, texto] of Object.entries(valor.alterados)) {
      const de = normalizarGatilho(chave);
      if (!de || !ehPadrao(de) || typeof texto !== 'string') continue;
      const por = normalizarSubstituto(texto);
      if (por.trim() && por !== MAPA_PADRAO.get(de)) c.alterados[de] = por;
    }
  }
  if (Array.isArray(valor.extras)) {
    const vistos = new Set();
    for (const e of valor.extras) {
      if (!e || typeof e !== 'object') continue;
      const de = normalizarGatilho(e.de);
      const por = normalizarSubstituto(e.por);
      if (!de || !por.trim() || vistos.has(de)) continue;
      vistos.add(de);
      c.extras.push(e.off === true ? { de, por, off: true } : { de, por });
    }
  }
  return c;
}

/** What the dialog shows and the rules are built from: `{de, por, padrao, ativo, alterado}`. */
export function listaEfetiva(config) {
  const c = config;
  const itens = [];
  if (c.usarPadrao) {
    const excluidos = new Set(c.excluidos);
    const desligados = new Set(c.desligados);
    const meus = new Set(c.extras.map((e) => e.de));
    for (const { de, por } of listaPadrao) {
      if (excluidos.has(de) || meus.has(de)) continue;
      const alterado = Object.hasOwn(c.alterados, de);
      itens.push({ de, por: alterado ? c.alterados[de] : por, padrao: true, ativo: !desligados.has(de), alterado });
    }
  }
  for (const e of c.extras) itens.push({ de: e.de, por: e.por, padrao: false, ativo: !e.off, alterado: false });
  return itens;
}

/**
 * Stores `substituto` for `gatilho` in a copy of `config`. Unchanged when the
 * trigger is empty or too long, or the replacement is blank.
 */
export function gravarEntrada(config, gatilho, substituto) {
  return gravarEntradas(config, [[gatilho, substituto]]).config;
}

/**
 * `gravarEntrada` for each pair `[gatilho, substituto]` in order, in one pass
 * (an imported list of thousands of pairs). Returns the new configuration and
 * how many pairs were valid; `config` itself when none was.
 */
export function gravarEntradas(config, pares) {
  let c = null;
  let extras;
  let excluidos;
  let validos = 0;
  for (const [gatilho, substituto] of pares) {
    const de = normalizarGatilho(gatilho);
    const por = normalizarSubstituto(substituto);
    if (!de || !por.trim()) continue;
    if (!c) {
      c = copiar(config);
      extras = new Map(c.extras.map((e) => [e.de, e]));
      excluidos = new Set(c.excluidos);
    }
    validos += 1;
    extras.delete(de);
    excluidos.delete(de);
    delete c.alterados[de];
    if (ehPadrao(de)) {
      if (por !== MAPA_PADRAO.get(de)) c.alterados[de] = por;
    } else {
      extras.set(de, { de, por });
    }
  }
  if (!c) return { config, validos: 0 };
  c.extras = [...extras.values()];
  c.excluidos = [...excluidos];
  return { config: c, validos };
}

/** Removes `gatilho` from a copy of `config` (a default entry is recorded as deleted). */
export function excluirEntrada(config, gatilho) {
  const de = normalizarGatilho(gatilho);
  const c = copiar(config);
  c.extras = c.extras.filter((e) => e.de !== de);
  if (de && ehPadrao(de)) {
    delete c.alterados[de];
    c.desligados = c.desligados.filter((g) => g !== de);
    if (!c.excluidos.includes(de)) c.excluidos.push(de);
  }
  return c;
}

/** Switches `gatilho` on or off in a copy of `config`. */
export function ativarEntrada(config, gatilho, ligado) {
  const de = normalizarGatilho(gatilho);
  const c = copiar(config);
  let meu = false;
  c.extras = c.extras.map((e) => {
    if (e.de !== de) return e;
    meu = true;
    return ligado ? { de: e.de, por: e.por } : { de: e.de, por: e.por, off: true };
  });
  if (!meu && de && ehPadrao(de)) {
    c.desligados = c.desligados.filter((g) => g !== de);
    if (!ligado) c.desligados.push(de);
  }
  return c;
}

/** The default list back, keeping `ativo` and the word options. */
export function restaurarPadrao(config) {
  const c = copiar(config);
  c.usarPadrao = true;
  c.desligados = [];
  c.excluidos = [];
  c.alterados = {};
  c.extras = [];
  return c;
}

/** The rules of `config`: `ativo`, `mapa`, `maxLen`, `abrev`, `geral`. */
export function compilarRegras(config) {
  const mapa = new Map();
  const abrev = new Set(ABREVIACOES);
  let maxLen = 0;
  for (const e of listaEfetiva(config)) {
    if (!e.ativo) continue;
    mapa.set(e.de, e.por);
    if (e.de.length > maxLen) maxLen = e.de.length;
    if (e.de.endsWith('.')) abrev.add(e.de.slice(0, -1));
  }
  return { ativo: config.ativo, mapa, maxLen, abrev, geral: { ...config.geral } };
}

// --- Stored configuration ---------------------------------------------------

let atual = null;
let regras = null;

function armazenamento() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The configuration in use, read from local storage the first time. */
export function carregarAutoCorrecao() {
  if (atual) return atual;
  let lido = null;
  try {
    const texto = armazenamento()?.getItem(CHAVE_AUTOCORRECAO);
    if (texto) lido = JSON.parse(texto);
  } catch {
    lido = null;
  }
  atual = normalizarAutoCorrecao(lido);
  return atual;
}

/**
 * Replaces the configuration in use and writes it to local storage.
 * Returns true when stored; false when the storage refused it (the new
 * configuration is in use for this session all the same).
 */
export function salvarAutoCorrecao(config) {
  atual = normalizarAutoCorrecao(config);
  regras = null;
  try {
    const local = armazenamento();
    if (!local) return false;
    local.setItem(CHAVE_AUTOCORRECAO, JSON.stringify(atual));
    return true;
  } catch {
    return false;
  }
}

/** The compiled rules of the configuration in use. */
export function regrasAtuais() {
  if (!regras) regras = compilarRegras(carregarAutoCorrecao());
  return regras;
}

/** Forgets the configuration in memory (tests; the next read loads it again). */
export function esquecerAutoCorrecao() {
  atual = null;
  regras = null;
}

// --- Decision ----------------------------------------------------------------

const OBJ = '\ufffc';
const FIM_PALAVRA = new Set([' ', '\u00a0', ',', ';', ':', '!', '?', ')', '.', '\n']);
/** Characters typed that may start a correction. */
export function caractereGatilho(ch) {
  return FIM_PALAVRA.has(ch) || ch === '"' || ch === "'" || ch === '-';
}

const ehBranco = (ch) => ch === OBJ || /\s/u.test(ch);
const LETRA_OU_DIGITO = /[\p{L}\p{N}]/u;

/** True for words never touched: addresses, e-mails, paths, host names, "a.b", "1.5". */
export function pareceEndereco(palavra) {
  return palavra.includes('://') || palavra.includes('@') || /^www\./i.test(palavra)
    || /^[a-z]:\\/i.test(palavra) || /[\p{L}\p{N}]\.[\p{L}\p{N}]/u.test(palavra);
}

function ultimaPalavra(texto) {
  return /[^\s\ufffc]*$/u.exec(texto)[0];
}

const FECHA = /[”’"')\]»]+$/u;
const ABRE = /^[(\[{“‘"'«]+/u;

/** True when a word after `antes` starts a sentence (`abrev` without final dots). */
export function inicioDeFrase(antes, abrev = ABREVIACOES) {
  if (/^[\s\ufffc]*$/u.test(antes)) return true;
  if (!ehBranco(antes.at(-1))) return false;
  const t = antes.replace(/[\s\ufffc]+$/u, '').replace(FECHA, '');
  const u = t.at(-1);
  if (u === '!' || u === '?' || u === '…') return true;
  if (u !== '.') return false;
  const semPonto = t.slice(0, -1);
  if (semPonto.endsWith('.')) return false;
  const palavra = ultimaPalavra(semPonto).replace(ABRE, '');
  if ([...palavra].length < 2 || /\p{N}/u.test(palavra) || palavra.includes('.')) return false;
  return !abrev.has(palavra.toLowerCase());
}

const maiuscula = (s) => (s ? s[0].toUpperCase() + s.slice(1) : s);
const minuscula = (s) => (s ? s[0].toLowerCase() + s.slice(1) : s);

const ANTES_GATILHO = new Set(['(', '[', '{', '“', '‘', '"', "'", '«', OBJ]);

function substituirDaLista(contexto, ch, regras) {
  const comPonto = ch === '.';
  const texto = comPonto ? contexto + '.' : (contexto.endsWith('.') ? contexto.slice(0, -1) : contexto);
  for (let n = Math.min(regras.maxLen, texto.length); n >= 1; n--) {
    const fim = texto.slice(texto.length - n);
    const baixo = fim.toLowerCase();
    if (baixo.endsWith('.') !== comPonto) continue;
    const por = regras.mapa.get(baixo);
    if (por === undefined) continue;
    const inicio = texto.length - n;
    const antes = inicio > 0 ? texto[inicio - 1] : null;
    if (antes !== null && !/\s/u.test(antes) && !ANTES_GATILHO.has(antes)) continue;
    let novo;
    if (fim === baixo) novo = por;
    else if (fim === maiuscula(baixo)) novo = maiuscula(por);
    else return null;
    if (regras.geral.inicioFrase && /^\p{Ll}/u.test(novo) && inicioDeFrase(texto.slice(0, inicio), regras.abrev)) {
      novo = maiuscula(novo);
    }
    return { inicio, fim: inicio + n, novo };
  }
  return null;
}

const EXCECOES_DUAS = new Set(['PJe', 'DJe', 'TJe', 'PJes', 'DJes']);
const FRACOES = { '1/2': '½', '1/4': '¼', '3/4': '¾', '1/3': '⅓', '2/3': '⅔' };
const DIAS = /^(Segunda|Terça|Quarta|Quinta|Sexta)-feira$/u;
const MESES = new Set(['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho', 'Julho', 'Agosto', 'Setembro', 'Outubro', 'Novembro', 'Dezembro']);

function regrasDePalavra(contexto, ch, regras) {
  const g = regras.geral;
  const palavra = ultimaPalavra(contexto);
  if (!palavra || pareceEndereco(palavra)) return null;
  const inicioPalavra = contexto.length - palavra.length;
  const abre = ABRE.exec(palavra)?.[0] ?? '';
  const resto = palavra.slice(abre.length);
  const fecha = /[.,;:!?)\]}”’"'»…]*$/u.exec(resto)[0];
  const nucleo = resto.slice(0, resto.length - fecha.length);
  if (!nucleo) return null;
  const antes = contexto.slice(0, inicioPalavra);
  const frase = inicioDeFrase(antes, regras.abrev);
  let r = nucleo;
  if (g.duasMaiusculas && /^\p{Lu}{2}\p{Ll}{2,}$/u.test(r) && /^\p{Script=Latin}+$/u.test(r) && !EXCECOES_DUAS.has(r)) {
    r = r[0] + r[1].toLowerCase() + r.slice(2);
  }
  if (g.ordinais) {
    const m = /^(\d+)([oa])$/.exec(r);
    if (m) r = m[1] + (m[2] === 'o' ? 'º' : 'ª');
    else if (r === 'n°') r = 'nº';
    else if (r === 'N°') r = 'Nº';
  }
  if (g.fracoes && Object.hasOwn(FRACOES, r)) r = FRACOES[r];
  if (g.diasMeses && !frase) {
    if (DIAS.test(r)) r = minuscula(r);
    else if (MESES.has(r) && /\d+º?\s+de\s+$/u.test(antes)) r = minuscula(r);
  }
  if (g.inicioFrase && frase && /^\p{Ll}/u.test(r) && /^[\p{L}'’-]+$/u.test(r) && (r.length >= 2 || ch === ' ')) {
    r = maiuscula(r);
  }
  if (r === nucleo) return null;
  const inicio = inicioPalavra + abre.length;
  return { inicio, fim: inicio + nucleo.length, novo: r };
}

/**
 * The correction for typing `ch` ("\n" for Enter) after `contexto` (the
 * block's text before the cursor, non-text nodes as U+FFFC) with `depois`
 * the character after the cursor, or null. The result replaces
 * `(contexto + ch).slice(inicio, fim)` by `novo`; `fim` is past the typed
 * character only when the correction includes it.
 */
export function decidirCorrecao(contexto, ch, depois, regras) {
  const g = regras.geral;
  const L = contexto.length;
  if (ch === '"' || ch === "'") {
    if (!g.aspasCurvas || pareceEndereco(ultimaPalavra(contexto))) return null;
    const antes = L ? contexto[L - 1] : '';
    const outra = ch === '"' ? '‘' : '“';
    const abre = !antes || /\s/u.test(antes) || '([{–—\ufffc'.includes(antes) || antes === outra;
    return { inicio: L, fim: L + 1, novo: ch === '"' ? (abre ? '“' : '”') : (abre ? '‘' : '’') };
  }
  if (ch === '-') {
    if (g.travessao && contexto.endsWith('-') && !pareceEndereco(ultimaPalavra(contexto))) {
      return { inicio: L - 1, fim: L + 1, novo: '–' };
    }
    return null;
  }
  if (!FIM_PALAVRA.has(ch)) return null;
  if (depois && LETRA_OU_DIGITO.test(depois)) return null;
  if (ch === ')' && g.simbolos) {
    const m = /(^|[\s\ufffc(\[{“‘"'«])\((c|r|tm)$/iu.exec(contexto);
    if (m) {
      const inicio = L - m[2].length - 1;
      return { inicio, fim: L + 1, novo: { c: '©', r: '®', tm: '™' }[m[2].toLowerCase()] };
    }
  }
  if (regras.ativo && regras.mapa.size) {
    const lista = substituirDaLista(contexto, ch, regras);
    if (lista) return lista;
  }
  if (ch === '.') return null;
  return regrasDePalavra(contexto, ch, regras);
}
