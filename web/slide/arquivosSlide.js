// What the presentation editor keeps about files outside the document: the
// title a file name gives, the recent-files list in local storage and the
// draft record of the browser database. Plain functions, no page needed.
import { MAX_RECENTES, comRecente } from '../shared/io.js'

export const PRODUCT_NAME = 'Corvalindo Slide'
export const NOVO_TITULO = 'Apresentação1'
export const FILE_TYPES = Object.freeze([Object.freeze({ name: 'Apresentação do PowerPoint', ext: Object.freeze(['pptx']) })])
export const CHAVE_RECENTES = 'slide.recents'
export { MAX_RECENTES }

/** The name without a final .pptx, .ppt, .ppsx or .potx (any letter case). */
export function titleFromName(nome) {
  return String(nome ?? '').replace(/\.(pptx|ppt|ppsx|potx)$/i, '')
}

/** True for the names `openPresentation` reads (.pptx, .ppsx, .potx). */
export const nomeAbrivel = (nome) => /\.(pptx|ppsx|potx)$/i.test(String(nome ?? ''))

const entradaValida = (e) => e != null && typeof e === 'object' && typeof e.title === 'string' && e.title !== ''
  && Number.isFinite(e.at) && (e.path === undefined || typeof e.path === 'string')

/** The recent list stored in `armazenamento`; empty when missing or unreadable. */
export function readRecents(armazenamento) {
  try {
    const lista = JSON.parse(armazenamento?.getItem(CHAVE_RECENTES) ?? '[]')
    return Array.isArray(lista) ? lista.filter(entradaValida).slice(0, MAX_RECENTES) : []
  } catch {
    return []
  }
}

/** Puts {title, at, path} at the head of the stored list; storage errors are ignored. */
export function addRecent(armazenamento, { title, at = Date.now(), path }) {
  try {
    armazenamento?.setItem(CHAVE_RECENTES, JSON.stringify(comRecente(readRecents(armazenamento), { title, at, path })))
  } catch { /* a full or closed storage loses only the list */ }
}

// A deep copy of plain data: the structured clone where the runtime has
// one (it copies the pictures' long data URLs without parsing them again).
const copiaProfunda = (x) => (typeof structuredClone === 'function' ? structuredClone(x) : JSON.parse(JSON.stringify(x)))

/**
 * The draft record of the open document. `dirty` travels with it: a draft
 * written with unsaved changes comes back changed. `copiar` makes the
 * record's copy of the presentation; a caller that hands the record to a
 * store which copies it anyway (IndexedDB) passes the identity.
 */
export function registroRascunho({ rid, title, ref, imported, pres, dirty }, { copiar = copiaProfunda } = {}) {
  return {
    rid: rid ?? null,
    title,
    ref: ref ? { name: ref.name, ...(ref.path ? { path: ref.path } : {}) } : null,
    imported: Boolean(imported),
    dirty: Boolean(dirty),
    pres: copiar(pres),
  }
}

/**
 * What a stored draft gives back, or null when it holds no presentation with
 * slides. A record without `dirty` (written before the flag existed) counts
 * as changed, so nothing in it is lost without a question.
 */
export function lerRascunho(registro) {
  const pres = registro?.pres
  if (!pres || typeof pres !== 'object' || !Array.isArray(pres.slides) || pres.slides.length === 0) return null
  const ref = registro.ref && typeof registro.ref.name === 'string'
    ? { name: registro.ref.name, ...(typeof registro.ref.path === 'string' ? { path: registro.ref.path } : {}) }
    : null
  return {
    rid: typeof registro.rid === 'string' ? registro.rid : null,
    title: typeof registro.title === 'string' && registro.title.trim() ? registro.title : NOVO_TITULO,
    ref,
    imported: Boolean(registro.imported),
    dirty: typeof registro.dirty === 'boolean' ? registro.dirty : true,
    pres,
  }
}

/**
 * The save state the title bar shows for a document: in a file and
 * unchanged "Salvo neste PC", in a file with changes "Não salvo", not in a
 * file "Rascunho salvo" once the draft is written, else "Salvando…".
 */
export function saveStateText({ temArquivo, sujo, rascunhoGravado = true }) {
  if (temArquivo) return sujo ? 'Não salvo' : 'Salvo neste PC'
  return rascunhoGravado ? 'Rascunho salvo' : 'Salvando…'
}
