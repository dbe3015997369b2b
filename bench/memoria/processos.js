// The memory the system counts for a process tree: PSS (proportional set
// size: shared pages split between the processes that map them) read from
// /proc, in KiB.
import { readFileSync, readdirSync } from 'node:fs';

/** The process and all its descendants. */
export function arvore(raiz) {
  const filhos = new Map();
  for (const nome of readdirSync('/proc')) {
    if (!/^\d+$/.test(nome)) continue;
    try {
      const stat = readFileSync(`/proc/${nome}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!filhos.has(ppid)) filhos.set(ppid, []);
      filhos.get(ppid).push(Number(nome));
    } catch { /* gone meanwhile */ }
  }
  const todos = [];
  const fila = [raiz];
  while (fila.length) {
    const pid = fila.shift();
    todos.push(pid);
    fila.push(...(filhos.get(pid) ?? []));
  }
  return todos;
}

export function pssKiB(pid) {
  try {
    const m = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
    return m ? Number(m[1]) : 0;
  } catch { return 0; }
}

/** The sum of the `campos` of the process's smaps_rollup, in KiB. */
function somaKiB(pid, campos) {
  try {
    const texto = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return campos.reduce((s, campo) => s + Number(texto.match(new RegExp(`^${campo}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0), 0);
  } catch { return 0; }
}

/** Memory of the process alone (private pages, clean and dirty): what other processes do not change. */
export const privadaKiB = (pid) => somaKiB(pid, ['Private_Clean', 'Private_Dirty']);

/**
 * The private pages the process wrote (its heaps): unlike the clean ones,
 * read from its libraries, the system does not drop them when others need memory.
 */
export const sujaKiB = (pid) => somaKiB(pid, ['Private_Dirty']);

export function nome(pid) {
  try { return readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return '?'; }
}

/** PSS of a started program (`iniciarPrograma`) and its helpers: {total, partes: [{nome, kib}]}. */
export function medir(p) {
  const partes = arvore(p.processo.pid).map((pid) => ({ nome: nome(pid), kib: pssKiB(pid) })).filter((x) => x.kib > 0);
  const total = partes.reduce((s, x) => s + x.kib, 0);
  return { total, partes };
}
