// Time to read a formula holding one long text literal, from 125,000 to
// 1,000,000 characters, through each step a typed formula takes: the
// display form turned into the internal one, the parse, the reference
// scan of the editor, and the engine's entry of the cell. The time per
// character should stay flat as the text grows (a linear reading).
//   node bench/vadevira-calc/formula-longa.js
import '../../web/vadevira/funcoes/index.js';
import { FormulaEngine } from '../../web/vadevira/engine.js';
import { parseFormula, scanRefs } from '../../web/vadevira/formula.js';
import { displayToInternal } from '../../web/vadevira/traducao.js';

const medir = (fn) => { const t0 = performance.now(); fn(); return performance.now() - t0; };

console.log('caracteres   traduzir  analisar  referências  célula   (ms; ns por caractere da célula)');
for (const n of [125000, 250000, 500000, 1000000]) {
  const texto = '=CONCATENAR("' + 'a""b'.repeat(n / 4) + '";A1)';
  const interna = displayToInternal(texto);
  const eng = new FormulaEngine();
  eng.addSheet('Planilha1');
  const t = [
    medir(() => displayToInternal(texto)),
    medir(() => parseFormula(interna.slice(1), 0, () => 0)),
    medir(() => scanRefs(texto)),
    medir(() => eng.setCellContents({ sheet: 0, row: 0, col: 1 }, interna)),
  ];
  console.log(`${String(n).padStart(10)} ${t.map((x) => x.toFixed(1).padStart(9)).join(' ')}   ${((t[3] * 1e6) / n).toFixed(0)}`);
}
