// A fake home folder behind the scripted host of tests/apoio: the shell's
// fs and path operations over `window.disco` (path -> bytes), enough for
// the modules that keep files in the shared folder. `window.falhasFs`
// maps an operation ("read_dir", "stat"...) to an error text to answer.
import { instalarShell } from '../../../tests/apoio/shellRoteirizado.js';

export const CASA = '/home/ana';

export function instalarDiscoFalso() {
  instalarShell();
  const { roteiro, disco } = window;
  const pastas = new Set(['/', '/home', CASA]);
  const falhasFs = {};
  window.falhasFs = falhasFs;
  const falha = (op, path) => {
    if (falhasFs[op]) throw Object.assign(new Error(falhasFs[op]), { name: 'ErroComando' });
    if (typeof path === 'string' && path.includes('/../')) throw new Error(`caminho com ..: ${path}`);
  };
  const pai = (p) => p.slice(0, p.lastIndexOf('/')) || '/';
  const normalizar = (p) => {
    const partes = [];
    for (const x of p.split('/')) {
      if (x === '' || x === '.') continue;
      if (x === '..') partes.pop();
      else partes.push(x);
    }
    return `/${partes.join('/')}`;
  };
  Object.assign(roteiro, {
    'plugin:path|resolve_directory': () => CASA,
    'plugin:path|join': ({ paths }) => normalizar(paths.join('/')),
    'plugin:fs|mkdir': ({ path, options }) => {
      falha('mkdir', path);
      if (!options?.recursive && !pastas.has(pai(path))) throw new Error('pasta-mãe inexistente');
      for (let p = path; p !== '/'; p = pai(p)) pastas.add(p);
      return null;
    },
    'plugin:fs|exists': ({ path }) => { falha('exists', path); return pastas.has(path) || disco.has(path); },
    'plugin:fs|stat': ({ path }) => {
      falha('stat', path);
      const item = disco.get(path);
      if (!item) throw new Error(`Arquivo ou diretório inexistente (os error 2): ${path}`);
      return { size: item.byteLength ?? 0, isFile: true, isDirectory: false, isSymlink: false, mtime: null };
    },
    'plugin:fs|read_dir': ({ path }) => {
      falha('read_dir', path);
      if (!pastas.has(path)) throw new Error('pasta inexistente');
      const filhos = [];
      for (const p of disco.keys()) if (pai(p) === path) filhos.push({ name: p.slice(path.length + 1), isFile: true, isDirectory: false, isSymlink: false });
      for (const p of pastas) if (p !== path && pai(p) === path) filhos.push({ name: p.slice(path.length + 1), isFile: false, isDirectory: true, isSymlink: false });
      return filhos;
    },
    'plugin:fs|read_text_file': ({ path }) => {
      falha('read_text_file', path);
      const item = disco.get(path);
      if (!item || item.erro) throw new Error(`Arquivo ou diretório inexistente (os error 2): ${path}`);
      return new TextDecoder().decode(item);
    },
    'plugin:fs|write_text_file': ({ path, contents }) => {
      falha('write_text_file', path);
      disco.set(path, new TextEncoder().encode(contents));
      return null;
    },
    'plugin:fs|remove': ({ path }) => {
      falha('remove', path);
      if (!disco.delete(path)) throw new Error(`Arquivo ou diretório inexistente (os error 2): ${path}`);
      return null;
    },
  });
  // Bytes move through the host's in-process extension, as in WebKitGTK.
  const bilhetes = new Map();
  let serie = 0;
  roteiro['plugin:fs|read_file'] = ({ path }) => {
    falha('read_file', path);
    const item = disco.get(path);
    if (!item) throw new Error(`Arquivo ou diretório inexistente (os error 2): ${path}`);
    if (item.erro !== undefined) throw new Error(item.erro);
    bilhetes.set(`b${++serie}`, { ler: item });
    return { bilhete: `b${serie}` };
  };
  roteiro['plugin:fs|write_file'] = ({ path }) => {
    falha('write_file', path);
    if (!pastas.has(pai(path))) throw new Error(`pasta inexistente: ${pai(path)}`);
    bilhetes.set(`b${++serie}`, { gravar: path });
    return { bilhete: `b${serie}` };
  };
  window.__corvalindo_bytes__ = {
    ler(bilhete, ok, erro) {
      const b = bilhetes.get(bilhete);
      bilhetes.delete(bilhete);
      if (b?.ler) ok(b.ler.slice().buffer);
      else erro('bilhete inválido');
    },
    gravar(bilhete, bytes, ok, erro) {
      const b = bilhetes.get(bilhete);
      bilhetes.delete(bilhete);
      if (!b?.gravar) { erro('bilhete inválido'); return; }
      disco.set(b.gravar, new Uint8Array(bytes));
      ok();
    },
  };
  return { disco, pastas, falhasFs };
}
