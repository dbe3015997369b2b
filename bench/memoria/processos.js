// The memory the system counts for a process tree: PSS (proportional set
// size: shared pages split between the processes that map them) read from
// /proc, in KiB.
import { readFileSync, readdirSync } from 'node:fs';

// CPU time in /proc is counted in ticks of 10 ms (USER_HZ 100 on Linux).
const TIQUE_MS = 10;

/** The process table read from /proc: pid → {ppid, nome, cpuMs} (CPU time, user plus system). */
export function tabelaDeProcessos() {
  const tabela = new Map();
  for (const n of readdirSync('/proc')) {
    if (!/^\d+$/.test(n)) continue;
    try {
      const stat = readFileSync(`/proc/${n}/stat`, 'utf8');
      const nome = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const campos = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      tabela.set(Number(n), { ppid: Number(campos[1]), nome, cpuMs: (Number(campos[11]) + Number(campos[12])) * TIQUE_MS });
    } catch { /* gone meanwhile */ }
  }
  return tabela;
}

/** The process and all its descendants. */
export function arvore(raiz) {
  const filhos = new Map();
  for (const [pid, { ppid }] of tabelaDeProcessos()) {
    if (!filhos.has(ppid)) filhos.set(ppid, []);
    filhos.get(ppid).push(pid);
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

/** PSS of the process `pid` and its descendants: {total, partes: [{nome, kib}]}. */
export function medirArvore(pid) {
  const partes = arvore(pid).map((x) => ({ nome: nome(x), kib: pssKiB(x) })).filter((x) => x.kib > 0);
  const total = partes.reduce((s, x) => s + x.kib, 0);
  return { total, partes };
}

/** PSS of a started program (`iniciarPrograma`) and its helpers. */
export const medir = (p) => medirArvore(p.processo.pid);
