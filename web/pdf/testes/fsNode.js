// Test support: the desktop shell's file-system calls (hospedeiro.js `fs`)
// over node:fs, failing with the host's own Portuguese texts, for tests and
// benchmarks that run the page's file code in Node. Never bundled.
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';

// The host's words for the system errors these tests meet.
const TEXTOS = Object.freeze({
  ENOENT: 'arquivo ou pasta não encontrado',
  EACCES: 'permissão negada',
  EPERM: 'permissão negada',
  ENOTDIR: 'parte do caminho não é uma pasta',
  EEXIST: 'já existe',
  ENOSPC: 'não há espaço livre no disco',
});

function comTexto(acao, caminho, fn) {
  try {
    return fn();
  } catch (e) {
    throw new Error(`não foi possível ${acao} “${caminho}”: ${TEXTOS[e.code] ?? e.code}`);
  }
}

export const fsNode = Object.freeze({
  exists: async (c) => existsSync(c),
  mkdir: async (c, { recursive = false } = {}) => comTexto('criar a pasta', c, () => { mkdirSync(c, { recursive }); }),
  readDir: async (c) => comTexto('listar a pasta', c, () => readdirSync(c, { withFileTypes: true }).map((e) => ({
    name: e.name, isDirectory: e.isDirectory(), isFile: e.isFile(), isSymlink: e.isSymbolicLink(),
  }))),
  readFile: async (c) => comTexto('ler', c, () => new Uint8Array(readFileSync(c))),
  writeFile: async (c, bytes) => comTexto('gravar', c, () => { writeFileSync(c, bytes); }),
  stat: async (c) => comTexto('consultar', c, () => ({ size: statSync(c).size })),
});
