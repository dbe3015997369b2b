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

export const setImmediate = (fn, ...args) => setTimeout(fn, 0, ...args);
