// The editing workloads at real sizes over the workbook model and the
// page-less grid, shared by the Node run (edicao.js) and the WebKitGTK run
// (webkit.js). Each entry: [name, prepare → [model, work, no undo step]].
import { gradeFalsa } from '../../web/vadevira/testes/gradeFalsa.js';
import { criarComandos } from '../../web/vadevira/comandos.js';
import { LAST_ROW } from '../../web/vadevira/valores.js';

const g1 = (r1, c1, r2 = r1, c2 = c1) => ({ r1, c1, r2, c2 });

function montar(linhas) {
  const g = gradeFalsa();
  const app = { wb: g.wb, grid: g, alertBox(t) { throw new Error(t); }, toast() {} };
  const A = criarComandos(app);
  if (linhas) g.wb.tx('base', () => g.wb.setContents(g.sheet, 0, 0, linhas));
  g.wb.clearHistory();
  return { g, A, wb: g.wb };
}

const tabela = (n, larg, f) => Array.from({ length: n }, (_, r) => Array.from({ length: larg }, (_, c) => f(r, c)));

export const CARGAS = {
  a: ['copiar e colar 1.000 × 100 com fórmulas', () => {
    const m = montar(tabela(1000, 100, (r, c) => (c % 10 === 9 ? `=A${r + 1}+${c}` : r * 100 + c)));
    return [m, () => { m.g.select([g1(0, 0, 999, 99)]); m.A.copySelection(null, false); m.g.select([g1(0, 100)]); m.A.pasteText('', 'all'); }];
  }],
  b: ['colar 1 MB de texto separado por tabulações', () => {
    const m = montar();
    const linha = 'Fulano de Tal\t1.234,56\t25/12/2024\tProcesso 0001234-56.2024\tobs';
    const texto = `${Array.from({ length: Math.ceil(1048576 / (linha.length + 2)) }, () => linha).join('\r\n')}\r\n`;
    return [m, () => { m.g.select([g1(0, 0)]); m.A.pasteText(texto); }];
  }],
  c: ['preencher 100.000 células com série', () => {
    const m = montar([[1, 'Item 1', 'janeiro', 5, 'x'], [3, 'Item 2', 'fevereiro', 10, 'y']]);
    return [m, () => m.A.fillRange(g1(0, 0, 1, 4), g1(0, 0, 20001, 4))];
  }],
  d: ['classificar 100.000 linhas × 5 colunas por duas chaves', () => {
    const m = montar(tabela(100000, 5, (r, c) => (c === 0 ? `Nome ${(r * 7919) % 1000}` : c === 1 ? (r * 104729) % 997 : r + c)));
    return [m, () => m.A.sortRange(g1(0, 0, 99999, 4), [{ col: 0, desc: false }, { col: 1, desc: true }], false)];
  }],
  e: ['remover duplicatas de 100.000 linhas', () => {
    const m = montar(tabela(100000, 5, (r, c) => (c === 0 ? `Nome ${r % 50000}` : (r % 50000) + c)));
    return [m, () => { m.g.select([g1(0, 0, 99999, 4)]); m.A.removeDuplicates(false); }];
  }],
  g: ['aplicar um filtro a 100.000 linhas', () => {
    const m = montar(tabela(100001, 5, (r, c) => (r === 0 ? `Col${c}` : c === 0 ? `Cidade ${r % 40}` : c === 1 ? r % 1000 : r + c)));
    m.g.select([g1(0, 0)]);
    m.A.toggleFilter();
    m.g.sheet.filter.crit = { 0: { values: Array.from({ length: 20 }, (_, i) => `Cidade ${i}`) }, 1: { op: 'gte', a: '250' } };
    return [m, () => m.A.applyFilter(m.g.sheet)];
  }],
  f: ['estatísticas de uma coluna inteira (100.000 números)', () => {
    const m = montar(tabela(100000, 1, (r) => r));
    m.g.select([g1(0, 0, LAST_ROW, 0)]);
    return [m, () => m.A.selectionStats(), true];
  }],
};

