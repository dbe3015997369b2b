// Typing into the workbook model, as the cell editor does: each text goes
// through parseEntry and becomes one transaction (contents, and the format
// the entry implies); then the journal's steps are undone and redone.
//   (a) 100,000 values typed one by one (numbers, dates, percentages, money,
//       texts, Portuguese formulas), then every step the journal keeps undone;
//   (b) the same 100,000 values pasted as one step, undone and redone;
//   (c) the journal's memory for 1,000 typed values on an empty sheet and on
//       one that already holds 300,000 cells with formats: it grows with what
//       was typed, not with the size of the sheet.
//   node --expose-gc bench/vadevira-entrada/digitar.js [repetições]
import { BookModel } from '../../web/vadevira/livro.js';
import { parseEntry } from '../../web/vadevira/entrada.js';
import { isGeneralFormat } from '../../web/vadevira/formatos.js';

const REPETICOES = Number(process.argv[2] ?? 3);
const N = 100000;

const gc = globalThis.gc ?? (() => {});
const heap = () => { gc(); gc(); return process.memoryUsage().heapUsed; };
const agora = () => performance.now();
const cpu = () => { const u = process.cpuUsage(); return (u.user + u.system) / 1000; };
const fmt = ([ms, cpuMs]) => `${ms.toFixed(1)} ms (CPU ${cpuMs.toFixed(1)} ms)`;
const medianaPar = (xs) => [...xs].sort((a, b) => a[0] - b[0])[Math.floor(xs.length / 2)];

function medir(fn) {
  const c0 = cpu();
  const t0 = agora();
  const r = fn();
  return [[agora() - t0, cpu() - c0], r];
}

const MODELOS = [
  (i) => String(i),
  (i) => `${i},25`,
  (i) => `${(i % 28) + 1}/${(i % 12) + 1}/2025`,
  (i) => `${i % 100}%`,
  (i) => `R$ ${i}.${String(i % 1000).padStart(3, '0')},50`,
  (i) => `Processo nº ${i}`,
  (i) => `=SOMA(A${(i % 50) + 1}:A${(i % 50) + 10};${i},5)`,
  (i) => `=SE(A${(i % 50) + 1}>0;"sim";"não")`,
];
const texto = (i) => MODELOS[i % MODELOS.length](i);

// What the cell editor does on Enter: parse, write, and apply the implied
// format when the cell's own is General.
function digitar(book, sheet, r, c, t) {
  const lido = parseEntry(t, { validar: (f) => book.hf.validateFormula(f) });
  if (lido.error) throw new Error(lido.error);
  book.tx('Digitação', () => {
    book.setContents(sheet, r, c, [[lido.content]]);
    if (lido.fmt && isGeneralFormat(book.styleAt(sheet, r, c).nf)) book.patchStyle(sheet, [{ r1: r, c1: c, r2: r, c2: c }], { nf: lido.fmt });
  });
}

console.log(`Node ${process.version}, ${REPETICOES} repetições (mediana), ${N.toLocaleString('pt-BR')} valores`);

const tipo = [];
const desfazer = [];
const colar = [];
const desfazerColar = [];
const refazerColar = [];
let conferencia = '';
for (let rep = 0; rep < REPETICOES; rep++) {
  const book = new BookModel();
  const sheet = book.addSheet();
  tipo.push(medir(() => { for (let i = 0; i < N; i++) digitar(book, sheet, i, 0, texto(i)); })[0]);
  const [t, passos] = medir(() => { let n = 0; while (book.canUndo()) { book.undo(); n++; } return n; });
  desfazer.push(t);
  if (rep === 0) conferencia = `${passos} passos desfeitos; A${N - 1000} = ${book.raw(sheet, N - 1001, 0)}, A${N} = ${book.raw(sheet, N - 1, 0)}`;
  book.destroy();

  const b2 = new BookModel();
  const s2 = b2.addSheet();
  colar.push(medir(() => {
    const linhas = [];
    const formatos = new Map();
    for (let i = 0; i < N; i++) {
      const lido = parseEntry(texto(i));
      linhas.push([lido.content]);
      if (!lido.fmt) continue;
      if (!formatos.has(lido.fmt)) formatos.set(lido.fmt, []);
      formatos.get(lido.fmt).push(i);
    }
    b2.tx('Colar', () => {
      b2.setContents(s2, 0, 0, linhas);
      for (const [nf, rows] of formatos) b2.patchStyle(s2, rows.map((r) => ({ r1: r, c1: 0, r2: r, c2: 0 })), { nf });
    });
  })[0]);
  desfazerColar.push(medir(() => b2.undo())[0]);
  refazerColar.push(medir(() => b2.redo())[0]);
  b2.destroy();
}
console.log(`(a) digitar um a um, uma transação por valor\n  digitar: ${fmt(medianaPar(tipo))} (${(medianaPar(tipo)[0] * 1000 / N).toFixed(1)} µs por valor)\n  desfazer o que o diário guarda: ${fmt(medianaPar(desfazer))}\n  conferência: ${conferencia}`);
console.log(`(b) colar os mesmos valores num só passo\n  analisar e colar: ${fmt(medianaPar(colar))}\n  desfazer: ${fmt(medianaPar(desfazerColar))}\n  refazer: ${fmt(medianaPar(refazerColar))}`);

// (c) Heap that 1,000 typed values keep, on an empty sheet and on a full one.
function memoriaDoDiario(celulasAntes) {
  const book = new BookModel();
  const sheet = book.addSheet();
  if (celulasAntes) {
    const cells = [];
    for (let i = 0; i < celulasAntes; i++) cells.push([Math.floor(i / 10), i % 10, i % 3 ? i : `=A${Math.floor(i / 10) + 1}*2`]);
    book.hf.setSheetCells(sheet.id, cells);
    book.tx('Formatar', () => book.patchStyle(sheet, [{ r1: 0, c1: 0, r2: celulasAntes / 10 - 1, c2: 9 }], { nf: '0.00' }));
    book.clearHistory();
  }
  const antes = heap();
  for (let i = 0; i < 1000; i++) digitar(book, sheet, 40000 + i, 12, texto(i));
  const depois = heap();
  book.destroy();
  return depois - antes;
}
const vazia = memoriaDoDiario(0);
const cheia = memoriaDoDiario(300000);
console.log(`(c) memória retida por 1.000 valores digitados\n  planilha vazia: ${(vazia / 1024).toFixed(0)} KB (${(vazia / 1000).toFixed(0)} bytes por passo)\n  planilha com 300.000 células formatadas: ${(cheia / 1024).toFixed(0)} KB (${(cheia / 1000).toFixed(0)} bytes por passo)`);
