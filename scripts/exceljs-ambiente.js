// The Node globals ExcelJS's sources use, for its bundle in the web view
// (injected by scripts/esbuild-exceljs.js into that bundle only).
export { Buffer } from 'buffer';

export const process = {
  browser: true,
  env: {},
  version: '',
  versions: {},
  platform: 'browser',
  nextTick: (fn, ...args) => queueMicrotask(() => fn(...args)),
};

// A macrotask without the 4 ms that browsers add to nested setTimeout
// calls: ExcelJS and JSZip yield through setImmediate once per piece of
// a part, and a timer-based stand-in made a small file take a second.
const fila = [];
const canal = typeof MessageChannel === 'function' ? new MessageChannel() : null;
if (canal) {
  canal.port1.onmessage = () => {
    const tarefa = fila.shift();
    if (tarefa) tarefa();
  };
}

export function setImmediate(fn, ...args) {
  if (!canal) return setTimeout(fn, 0, ...args);
  fila.push(() => fn(...args));
  canal.port2.postMessage(0);
  return undefined;
}
