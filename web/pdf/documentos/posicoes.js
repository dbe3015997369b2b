// Reading positions and the recent-PDF list, kept in local storage through
// the page's preferences. Stored values that are not what they should be
// count as empty and are overwritten by the next write.
import { gravarPreferenciaJson, lerPreferenciaJson } from './preferencias.js';

export const CHAVE_POSICOES = 'crvl.pdf.posicao';
export const CHAVE_RECENTES = 'crvl.pdf.recentes';
export const LIMITES = Object.freeze({ posicoes: 80, recentes: 10 });

/**
 * @typedef {{p: number, z: ('largura'|'pagina'|number)}} PosicaoLeitura
 * @typedef {{title: string, path: string, at: number}} RecentePdf
 */

/** Key of a document in the positions table: its name, "|" and its length in bytes. */
export function chavePosicao(nome, tamanho) {
  return `${nome}|${tamanho}`;
}

/** True for a zoom mode the viewer takes: "largura", "pagina" or a finite positive scale. */
export function modoZoomValido(z) {
  return z === 'largura' || z === 'pagina' || (typeof z === 'number' && Number.isFinite(z) && z > 0);
}

function ehTabela(v) {
  return v != null && typeof v === 'object' && !Array.isArray(v);
}

/** The stored positions table ({} when missing or unreadable). */
export function lerPosicoes() {
  const tabela = lerPreferenciaJson(CHAVE_POSICOES, {});
  return ehTabela(tabela) ? tabela : {};
}

/**
 * The table with `chave` moved to the end holding `posicao`, and the oldest
 * keys (in key order) dropped until at most `limite` remain. The argument is
 * not changed.
 */
export function comPosicao(tabela, chave, posicao, limite = LIMITES.posicoes) {
  const nova = { ...tabela };
  delete nova[chave];
  nova[chave] = posicao;
  const chaves = Object.keys(nova);
  for (let i = 0; i < chaves.length - limite; i++) delete nova[chaves[i]];
  return nova;
}

/** Stores the position of one document, as the most recently used key. */
export function gravarPosicao(chave, posicao) {
  gravarPreferenciaJson(CHAVE_POSICOES, comPosicao(lerPosicoes(), chave, posicao));
}

/**
 * The remembered position of one document with only its valid fields
 * ({p} a whole page number from 1, {z} a zoom mode), or null.
 * @returns {{p?: number, z?: ('largura'|'pagina'|number)}|null}
 */
export function lerPosicao(chave) {
  const tabela = lerPosicoes();
  if (!Object.hasOwn(tabela, chave) || !ehTabela(tabela[chave])) return null;
  const { p, z } = tabela[chave];
  const posicao = {};
  if (Number.isInteger(p) && p >= 1) posicao.p = p;
  if (modoZoomValido(z)) posicao.z = z;
  return posicao;
}

/** The recent list, newest first; entries without a text title and path are left out. */
export function lerRecentes() {
  const lista = lerPreferenciaJson(CHAVE_RECENTES, []);
  if (!Array.isArray(lista)) return [];
  return lista.filter((r) => ehTabela(r) && typeof r.path === 'string' && r.path !== '' && typeof r.title === 'string');
}

/** The list with {title, path, at} first, other paths after it, cut to `limite`. */
export function comRecente(lista, recente, limite = LIMITES.recentes) {
  return [recente, ...lista.filter((r) => r.path !== recente.path)].slice(0, limite);
}

/** Puts a document with a desktop path at the top of the recent list; nothing without a path. */
export function lembrarRecente(nome, path, agora = Date.now()) {
  if (!path) return;
  gravarPreferenciaJson(CHAVE_RECENTES, comRecente(lerRecentes(), { title: String(nome), path: String(path), at: agora }));
}
