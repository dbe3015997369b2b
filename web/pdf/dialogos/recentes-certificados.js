// The certificate files used lately and the certificate used last, kept in
// the shared settings file "certificados.json" (so every program of the
// suite sees them) with a copy in the page's local storage. Nothing is held
// in memory between changes: each change reads both afresh, so a change
// another program made in the meantime survives.
import { gravarCompartilhado, lerCompartilhado } from '../../shared/servicosPrograma.js';
import { gravarPreferencia, lerPreferencia } from '../documentos/preferencias.js';

export const ARQUIVO_RECENTES = 'certificados.json';
export const CHAVE_RECENTES = 'corvalindo.sign.recentes';
export const MAX_RECENTES_CERTIFICADOS = 10;

const ARMAZENS = { lerCompartilhado, gravarCompartilhado, lerPreferencia, gravarPreferencia };

/**
 * The key two paths are compared by: backslashes become slashes. Windows
 * paths (a drive letter or "\\server") also ignore letter case; other paths
 * are compared as they are, as their file systems do.
 */
export function chaveCaminho(caminho) {
  const texto = String(caminho ?? '');
  const windows = /^(?:[A-Za-z]:[\\/]|\\\\)/.test(texto);
  const chave = texto.replaceAll('\\', '/');
  return windows ? chave.toLowerCase() : chave;
}

/** Last component of a path, split at "/" or "\". */
export function nomeDoCaminho(caminho) {
  return String(caminho ?? '').split(/[\\/]/).pop();
}

const ehObjeto = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const textoNaoVazio = (v) => typeof v === 'string' && v.length > 0;

/** The text when it parses as a date, else ''. */
export function tempoValido(valor) {
  return typeof valor === 'string' && valor !== '' && Number.isFinite(Date.parse(valor)) ? valor : '';
}

const tempoDe = (data) => (data instanceof Date ? data : new Date(data)).toISOString();

/** The empty record. */
export const vazioRecentes = () => ({ versao: 1, recentes: [], ultima: null });

/** Any parsed value as a sound `RecentesCertificados`. */
export function normalizarRecentes(valor) {
  const bruto = ehObjeto(valor) ? valor : {};
  const vistos = new Set();
  const recentes = [];
  for (const e of Array.isArray(bruto.recentes) ? bruto.recentes : []) {
    if (!ehObjeto(e) || !textoNaoVazio(e.caminho)) continue;
    const chave = chaveCaminho(e.caminho);
    if (vistos.has(chave)) continue;
    vistos.add(chave);
    recentes.push({
      caminho: e.caminho,
      nome: textoNaoVazio(e.nome) ? e.nome : nomeDoCaminho(e.caminho),
      titular: typeof e.titular === 'string' ? e.titular : '',
      validoAte: tempoValido(e.validoAte),
      ultimoUso: tempoValido(e.ultimoUso),
    });
  }
  // Newest use first; an entry without a time is the oldest; sort is stable.
  const momento = (e) => (e.ultimoUso ? Date.parse(e.ultimoUso) : -Infinity);
  recentes.sort((a, b) => (momento(a) === momento(b) ? 0 : momento(b) > momento(a) ? 1 : -1));
  const u = bruto.ultima;
  const ultima = ehObjeto(u) && (u.tipo === 'arquivo' || u.tipo === 'instalado') && textoNaoVazio(u.ref)
    ? { tipo: u.tipo, ref: u.ref, em: tempoValido(u.em) }
    : null;
  return { versao: 1, recentes: recentes.slice(0, MAX_RECENTES_CERTIFICADOS), ultima };
}

/** The compact JSON text of a record, keys in their fixed order, no final line feed. */
export function textoRecentes(registro) {
  return JSON.stringify({
    versao: 1,
    recentes: registro.recentes.map((e) => ({
      caminho: e.caminho, nome: e.nome, titular: e.titular, validoAte: e.validoAte, ultimoUso: e.ultimoUso,
    })),
    ultima: registro.ultima ? { tipo: registro.ultima.tipo, ref: registro.ultima.ref, em: registro.ultima.em } : null,
  });
}

/** The record on disk (else the local copy); any failure gives the empty record. */
export async function carregarRecentes(armazens = ARMAZENS) {
  let texto = null;
  try {
    texto = await armazens.lerCompartilhado(ARQUIVO_RECENTES);
  } catch {
    texto = null;
  }
  if (typeof texto !== 'string' || texto === '') {
    try {
      texto = armazens.lerPreferencia(CHAVE_RECENTES);
    } catch {
      texto = null;
    }
  }
  if (typeof texto !== 'string' || texto === '') return vazioRecentes();
  try {
    return normalizarRecentes(JSON.parse(texto));
  } catch {
    return vazioRecentes();
  }
}

/** Loads afresh, applies `mudanca` (record → record), writes both copies (failures ignored) and answers the record. */
export async function atualizarRecentes(mudanca, armazens = ARMAZENS) {
  const registro = mudanca(await carregarRecentes(armazens));
  const texto = textoRecentes(registro);
  try {
    armazens.gravarPreferencia(CHAVE_RECENTES, texto);
  } catch {
    // the local copy is a convenience
  }
  try {
    await armazens.gravarCompartilhado(ARQUIVO_RECENTES, texto);
  } catch {
    // a settings folder that cannot be written keeps the previous file
  }
  return registro;
}

/** A certificate file was opened: it goes first, once, and becomes the last used. */
export function registrarArquivoUsado(registro, { caminho, nome, titular, validoAte }, agora = new Date()) {
  const em = tempoDe(agora);
  const chave = chaveCaminho(caminho);
  const validade = validoAte instanceof Date ? (Number.isFinite(validoAte.getTime()) ? validoAte.toISOString() : '') : tempoValido(validoAte);
  const entrada = {
    caminho,
    nome: textoNaoVazio(nome) ? nome : nomeDoCaminho(caminho),
    titular: typeof titular === 'string' ? titular : '',
    validoAte: validade,
    ultimoUso: em,
  };
  return {
    versao: 1,
    recentes: [entrada, ...registro.recentes.filter((e) => chaveCaminho(e.caminho) !== chave)].slice(0, MAX_RECENTES_CERTIFICADOS),
    ultima: { tipo: 'arquivo', ref: caminho, em },
  };
}

/** An installed certificate was prepared: it becomes the last used; the files stay. */
export function registrarInstaladoUsado(registro, id, agora = new Date()) {
  return { versao: 1, recentes: registro.recentes, ultima: { tipo: 'instalado', ref: id, em: tempoDe(agora) } };
}

/** The entries of `caminho` go; the last-used mark goes with them when it named that file. */
export function removerRecente(registro, caminho) {
  const chave = chaveCaminho(caminho);
  const era = registro.ultima?.tipo === 'arquivo' && chaveCaminho(registro.ultima.ref) === chave;
  return {
    versao: 1,
    recentes: registro.recentes.filter((e) => chaveCaminho(e.caminho) !== chave),
    ultima: era ? null : registro.ultima,
  };
}

/** The entries with `ausente`, asking `existe(path)` for all at once; a failure counts as absent. */
export async function marcarAusentes(entradas, existe) {
  return Promise.all(entradas.map(async (e) => {
    let ha = false;
    try {
      ha = (await existe(e.caminho)) === true;
    } catch {
      ha = false;
    }
    return { ...e, ausente: !ha };
  }));
}

/**
 * The certificate to preselect: the last file when it is still there, else
 * the last installed certificate when still installed, else the newest file
 * that is there; undefined when none.
 */
export function sugerirCertificado(registro, ausentes, instalados = []) {
  const ausente = (caminho) => [...(ausentes ?? [])].some((a) => chaveCaminho(a) === chaveCaminho(caminho));
  const u = registro.ultima;
  if (u?.tipo === 'arquivo' && !ausente(u.ref)) {
    const entrada = registro.recentes.find((e) => chaveCaminho(e.caminho) === chaveCaminho(u.ref));
    if (entrada) return { tipo: 'arquivo', caminho: entrada.caminho };
  }
  if (u?.tipo === 'instalado' && instalados.some((c) => c.id === u.ref)) return { tipo: 'instalado', id: u.ref };
  const livre = registro.recentes.find((e) => !ausente(e.caminho));
  return livre ? { tipo: 'arquivo', caminho: livre.caminho } : undefined;
}
