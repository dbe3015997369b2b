// The steps of an open's background work, in Node: a 20,000-row workbook
// made as real ones are (livroReal.py, or the XLSX named) opens with its
// first 300 rows, then the rest of the rows and the file's formulas come in
// steps driven as the page drives them (ciclo.js: 12 ms of rows, 6 ms of
// formulas a step). A key that comes during a step waits for its end:
// prints how many steps each part took and its longest ones, with the
// machine's load. 3 runs.
//   node bench/vadevira-arquivos/passosDoResto.js [livro.xlsx]
import '../../web/vadevira/funcoes/index.js';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { BookModel } from '../../web/vadevira/livro.js';
import { readXlsx } from '../../web/vadevira/arquivos/lerXlsx.js';

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-passos-'));
try {
  let arquivo = process.argv[2];
  if (!arquivo) {
    arquivo = join(pasta, 'livro.xlsx');
    const r = spawnSync('/usr/bin/python3', [join(dirname(fileURLToPath(import.meta.url)), 'livroReal.py'), arquivo, '20000'], { stdio: 'inherit' });
    if (r.status !== 0) throw new Error('livroReal.py falhou (openpyxl instalado?)');
  }
  const dados = new Uint8Array(readFileSync(arquivo));
  const passos = (f) => {
    const v = [];
    for (let feito = false; !feito;) {
      const t = performance.now();
      feito = f();
      v.push(performance.now() - t);
    }
    const maiores = [...v].sort((a, b) => b - a).slice(0, 3).map((x) => x.toFixed(0)).join(', ');
    return `${String(v.length).padStart(4)} passos, os mais longos ${maiores} ms`;
  };
  console.log(`passos do trabalho depois do "aberto" (${arquivo})`);
  for (let i = 0; i < 3; i++) {
    const book = new BookModel();
    const { resto } = await readXlsx(book, dados, { adiarFormulas: true, linhasDeInicio: 300 });
    const linhas = resto ? passos(() => resto.concluir(performance.now() + 12)) : 'nenhuma';
    const formulas = passos(() => book.hf.concluirPendentes(performance.now() + 6));
    console.log(`linhas: ${linhas} · fórmulas: ${formulas} · carga ${loadavg()[0].toFixed(1)}`);
  }
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
