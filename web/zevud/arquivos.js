// What the word processor decides from a file before any reader runs: the
// file filters, the route an opened file takes by its name and first bytes,
// the plain-text reader, titles from file names, the recent-files list and
// the local draft record. No editor and no page here.

import { comRecente, extensao } from '../shared/io.js';

export { comRecente, extensao };

/** Filters of the open and save dialogs. */
export const FILTRO_ABRIR = Object.freeze([{ name: 'Documento do Word, PDF, modelo ou texto simples', ext: ['docx', 'doc', 'dotx', 'dot', 'docm', 'pdf', 'txt'] }]);
export const FILTRO_SALVAR = Object.freeze([{ name: 'Documento do Word', ext: ['docx'] }]);

/** A plain-text file above this many bytes is refused. */
export const LIMITE_TEXTO = 5242880;
/** The largest file the host reads (1 GiB); a dropped file above it is refused before reading. */
export const LIMITE_ARQUIVO = 1024 * 1024 * 1024;

export const CHAVE_RASCUNHO = 'editor.doc.draft';
export const CHAVE_RECENTES = 'editor.recents';

/** Extensions a dropped file may have to be opened. */
export const EXTENSOES_SOLTAR = Object.freeze(['docx', 'dotx', 'doc', 'dot', 'docm', 'pdf', 'txt']);

/** Extensions of the names a Word document may have: its reader is made ready ahead of it. */
export const EXTENSOES_WORD = Object.freeze(['docx', 'dotx', 'docm', 'dotm', 'doc', 'dot']);

const ASSINATURA_COMPOSTO = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];

function bytesDe(dados) {
  if (dados instanceof Uint8Array) return dados;
  if (ArrayBuffer.isView(dados)) return new Uint8Array(dados.buffer, dados.byteOffset, dados.byteLength);
  return new Uint8Array(dados ?? new ArrayBuffer(0));
}

function comecaCom(bytes, prefixo) {
  return bytes.length >= prefixo.length && prefixo.every((b, i) => bytes[i] === b);
}

/**
 * The route a file takes when opened, from its name (any case) and bytes:
 * 'pdf', 'texto', 'legado' (a Word 97 compound file under a Word name),
 * 'pacoteNovo' (a Word package under .doc/.docm/.dot/.dotm, or a .dotx:
 * opened as a new untitled copy), 'docx', or 'recusado' with `tipo` 'doc'
 * (a .doc/.dot holding something else) or 'outro'.
 * @returns {{rota: string, tipo?: string}}
 */
export function rotaDeAbertura(nome, dados) {
  const ext = extensao(nome);
  const bytes = bytesDe(dados);
  if (ext === 'pdf') return { rota: 'pdf' };
  if (ext === 'txt') return { rota: 'texto' };
  if (['doc', 'dot', 'docx', 'dotx'].includes(ext) && comecaCom(bytes, ASSINATURA_COMPOSTO)) return { rota: 'legado' };
  const pacote = comecaCom(bytes, [0x50, 0x4b]);
  if (['doc', 'docm', 'dot', 'dotm'].includes(ext) && pacote) return { rota: 'pacoteNovo' };
  if (ext === 'dotx') return { rota: 'pacoteNovo' };
  if (ext === 'docx') return { rota: 'docx' };
  // An empty file is told as empty, not as another format.
  if (bytes.length === 0 && ['doc', 'docm', 'dot', 'dotm'].includes(ext)) return { rota: 'vazio' };
  return { rota: 'recusado', tipo: ext === 'doc' || ext === 'dot' ? 'doc' : 'outro' };
}

/** The file name without one final Word, text or PDF extension, in any case. */
export function titleFromName(nome) {
  return String(nome ?? '').replace(/\.(docx|dotx|doc|docm|dotm|dot|txt|pdf)$/i, '');
}

// Bytes 0x80..0x9F of windows-1252 (the five unassigned ones stay as they are).
const CP1252_ALTOS = '€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f\u0090‘’“”•–—˜™š›œ\u009džŸ';

// Some runtimes decode "windows-1252" as Latin-1; the high block is mapped here.
function windows1252(bytes) {
  return new TextDecoder('windows-1252').decode(bytes)
    .replace(/[\u0080-\u009f]/g, (c) => CP1252_ALTOS[c.charCodeAt(0) - 0x80]);
}

/**
 * Text of a plain-text file: UTF-16 by its byte-order mark, else UTF-8,
 * and windows-1252 when the bytes are not valid UTF-8; a leading U+FEFF goes.
 */
export function decodeText(dados) {
  const bytes = bytesDe(dados);
  let texto;
  if (bytes[0] === 0xff && bytes[1] === 0xfe) texto = new TextDecoder('utf-16le').decode(bytes.subarray(2));
  else if (bytes[0] === 0xfe && bytes[1] === 0xff) texto = new TextDecoder('utf-16be').decode(bytes.subarray(2));
  else {
    try {
      texto = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
    } catch {
      texto = windows1252(bytes);
    }
  }
  return texto.startsWith('\uFEFF') ? texto.slice(1) : texto;
}

// Control characters other than tab have no place in a paragraph.
const CONTROLES = /[\u0000-\u0008\u000b-\u001f]/g;

/** The document snapshot of a plain-text file: one paragraph per line, default page and header/footer. */
export function importText(dados) {
  const linhas = decodeText(dados).replace(/\r\n?/g, '\n').split('\n');
  if (linhas.length > 1 && linhas[linhas.length - 1] === '') linhas.pop();
  const content = linhas.map((linha) => {
    const texto = linha.replace(CONTROLES, '');
    return texto ? { type: 'paragraph', content: [{ type: 'text', text: texto }] } : { type: 'paragraph' };
  });
  return { doc: { type: 'doc', content: content.length ? content : [{ type: 'paragraph' }] }, page: {}, hf: null };
}

/** The recent list stored under `editor.recents`; anything unreadable is an empty list. */
export function lerRecentes(armazenamento) {
  try {
    const lista = JSON.parse(armazenamento?.getItem(CHAVE_RECENTES) ?? '[]');
    return Array.isArray(lista) ? lista.filter((e) => e && typeof e.title === 'string') : [];
  } catch {
    return [];
  }
}

/** Puts the document first in the stored recent list; failures are silent. */
export function addRecent(armazenamento, entrada) {
  try {
    armazenamento.setItem(CHAVE_RECENTES, JSON.stringify(comRecente(lerRecentes(armazenamento), entrada)));
  } catch { /* the list is a convenience */ }
}

/**
 * The draft record in the stored text `texto`, or null when there is none
 * or it cannot be read. A record written before drafts carried their state
 * counts as dirty.
 */
export function lerRascunho(texto) {
  try {
    const r = JSON.parse(texto ?? 'null');
    if (r === null || typeof r !== 'object' || Array.isArray(r)) return null;
    const file = r.file && typeof r.file === 'object' && r.file.doc && typeof r.file.doc === 'object' ? r.file : null;
    const ref = r.ref && typeof r.ref === 'object' && typeof r.ref.name === 'string'
      ? { name: r.ref.name, ...(typeof r.ref.path === 'string' && r.ref.path ? { path: r.ref.path } : {}) }
      : null;
    return {
      rid: typeof r.rid === 'string' ? r.rid : '',
      title: typeof r.title === 'string' && r.title.trim() ? r.title : 'Documento1',
      ref,
      imported: r.imported === true,
      dirty: r.dirty !== false,
      file,
    };
  } catch {
    return null;
  }
}

export { saudacao, textoQuando } from '../shared/bastidores.js';
