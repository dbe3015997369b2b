// WebKit's layout of a block that holds thousands of rows drawn as flex
// boxes (the table flow's rows, paginas.css), in the test build of the
// host under Xvfb, on a page of its own (no editor): one row made 21 px
// taller and back, each change forced and timed on its own. Before it
// places a block, WebKit looks back over the earlier siblings for the
// nearest plain block (one that makes no formatting context of its own)
// and passes over every flex box: with rows alone, each row looks back to
// the first, and the time grows with the square of the rows. The page
// grid's float pairs in a table close with an empty plain block, which
// ends the look back at the page before. Rows of 1,000, 7,500 and 15,000,
// held at their height or not, with float pairs every 24 rows closed or
// not by that block. Milliseconds, three changes and their undoing each,
// with the machine's load.
//
//   node bench/zevud-paginas/linhasIrmas.js
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { garantirTela } from '../startup/comum.js';

const carga = () => Math.round(loadavg()[0] * 10) / 10;

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));

const ENTRADA = `
const diga = (texto) => console.info('irmas: ' + texto);
const estilo = document.createElement('style');
estilo.textContent = \`
#ed { width: 796px; position: relative; }
#ed .wr, #ed table, #ed tbody { display: block; }
#ed tr { display: flex; width: 100%; align-items: stretch; }
#ed td { box-sizing: border-box; flex: none; min-width: 0; width: 200px; border: 1px solid #000; }
#ed tr + tr, #ed tr + .grade + tr { margin-top: -1px; }
#ed .fixa { contain: size layout; height: var(--h); }
#ed .grade { display: contents; }
#ed .folga { float: left; clear: both; width: 0; height: 931px; }
#ed .faixa { float: left; clear: both; width: 100%; height: 60px; }
#ed.fechada .grade::after { content: ""; display: block; }
\`;
document.head.append(estilo);

function medir({ linhas: n, fixas, pares, fechada }) {
  document.body.innerHTML = '';
  const ed = document.createElement('div');
  ed.id = 'ed';
  if (fechada) ed.className = 'fechada';
  ed.innerHTML = '<div class="wr"><table><tbody></tbody></table></div>';
  const corpo = ed.querySelector('tbody');
  const partes = [];
  for (let k = 0; k < n; k++) {
    if (pares && k % 24 === 0) partes.push('<div class="grade"><div class="folga"></div><div class="faixa"></div></div>');
    partes.push('<tr><td><p>linha ' + k + '</p></td><td><p>outra célula da linha ' + k + '</p></td><td><p>x</p></td></tr>');
  }
  corpo.innerHTML = partes.join('');
  document.body.append(ed);
  void ed.offsetHeight;
  const trs = [...corpo.querySelectorAll(':scope > tr')];
  const alturas = trs.map((tr) => tr.getBoundingClientRect().height);
  trs.forEach((tr, k) => {
    tr.style.setProperty('--h', alturas[k] + 'px');
    if (fixas) tr.classList.add('fixa');
  });
  const tr = trs[Math.floor(n / 2)];
  tr.classList.add('fixa');
  void ed.offsetHeight;
  const h = alturas[Math.floor(n / 2)];
  const vezes = [];
  for (let j = 0; j < 3; j++) {
    for (const altura of [h + 21, h]) {
      tr.style.setProperty('--h', altura + 'px');
      const i = performance.now();
      void ed.offsetHeight;
      vezes.push(Math.round(performance.now() - i));
    }
  }
  return vezes.join(' ');
}

try {
  for (const n of [1000, 7500, 15000]) {
    for (const fixas of [false, true]) {
      for (const [pares, fechada, nome] of [[false, false, 'sem pares'], [true, false, 'pares sem bloco'], [true, true, 'pares com bloco']]) {
        diga(n.toLocaleString('pt-BR') + ' linhas ' + (fixas ? 'seguras' : 'soltas') + ', ' + nome + ': ' + medir({ linhas: n, fixas, pares, fechada }) + ' ms');
      }
    }
  }
  console.info('resultado: {}');
} catch (erro) {
  console.info('resultado: ' + JSON.stringify({ erro: String(erro?.stack ?? erro) }));
}
`;

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-linhas-irmas-'));
try {
  console.log(`uma linha entre milhares de linhas flex 21 px mais alta e de volta: o layout do WebKit, forçado e medido (carga no início ${carga()})`);
  const resultado = await resultadoDePagina(raiz, ENTRADA, {
    ms: 900000,
    identificador: 'quorvane.zevud',
    aoIniciar: (p) => p.esperar((x) => {
      if (typeof x.texto === 'string' && x.texto.includes('irmas: ')) console.log(`  ${x.texto.slice(x.texto.indexOf('irmas: ') + 7)}`);
      return false;
    }, 900000).catch(() => {}),
  });
  if (resultado.erro) console.log(`  erro: ${resultado.erro}`);
  console.log(`carga no fim: ${carga()}`);
} finally {
  rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
// The wait that prints the lines as they come holds a timer of its own.
process.exit(0);
