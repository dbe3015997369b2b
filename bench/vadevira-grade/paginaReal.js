// Page Down held in the real program on a workbook made as real ones are
// (bench/vadevira-arquivos/livroReal.py: 20,000 rows, shared strings, two
// formulas a row, styles; re-saved by Calc where LibreOffice has Calc):
// the program opens it named on its command line, and xdotool presses
// Page Down as a keyboard repeats a held key (60 presses, about 35 a
// second). The page reports, a second after the last press, the presses it
// received and when it last painted the cells. Prints how far that paint
// came after the last key, sent and received, and the row the grid stands
// on, each run with the machine's load; first with the formulas the open
// left for later still waiting, then once they are calculated.
// Needs the native build (bash scripts/build-native.sh); starts Xvfb when
// there is no display.
//   node bench/vadevira-grade/paginaReal.js [livro.xlsx] [execuções]
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { iniciarPrograma } from '../../tests/host/programa.js';
import { prepararLivroReal } from '../vadevira-arquivos/livroReal.js';
import { garantirTela, mediana } from '../startup/comum.js';

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));

const TECLAS = 60;
const INTERVALO_MS = 28; // about 35 presses a second with xdotool's own time
const EXECUCOES = Number(process.argv[3] ?? 3);
const executar = promisify(execFile);
const xdotool = async (...a) => (await executar('xdotool', a, { encoding: 'utf8', timeout: 60000 })).stdout.trim();
const carga = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-pagina-real-'));
const XLSX = join(pasta, 'lancamentos.xlsx');

// One start of the program on the workbook and one held Page Down; with
// `calculado`, the presses wait for the formulas left by the open.
async function rodada(calculado) {
  const p = iniciarPrograma('vadevira', { argumentos: [XLSX] });
  const linha = (prefixo) => p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(prefixo), 180000)
    .then((e) => JSON.parse(e.texto.slice(e.texto.indexOf(prefixo) + prefixo.length)));
  try {
    const aberto = linha('vadevira: aberto ');
    const fimDasFormulas = linha('vadevira: calculado ');
    fimDasFormulas.catch(() => {});
    await aberto;
    if (calculado) await fimDasFormulas;
    const janela = (await xdotool('search', '--sync', '--onlyvisible', '--pid', String(p.processo.pid))).split('\n')[0];
    await xdotool('windowfocus', '--sync', janela);
    const inicio = Date.now();
    await xdotool('key', '--delay', String(INTERVALO_MS), '--repeat', String(TECLAS), '--repeat-delay', '0', 'Next');
    // xdotool waits its delay after the last press too.
    const fimEnvio = Date.now() - INTERVALO_MS;
    const r = await linha('vadevira: paginas ');
    return { ...r, enviadasPorSegundo: TECLAS / ((fimEnvio - inicio) / 1000), fimEnvio, carga: carga() };
  } finally {
    p.encerrar();
    await p.fim;
  }
}

try {
  const origem = prepararLivroReal(pasta, XLSX, process.argv[2]);
  if (!origem) throw new Error('livroReal.py falhou (openpyxl instalado?)');
  console.log(`corvalindo-vadevira: Page Down segurada (${TECLAS} teclas) na pasta de 20.000 linhas feita por ${origem}; carga ${carga()}`);
  console.log('caso                          teclas recebidas   atraso da última pintura (ms): após a enviada · após a recebida   linha ativa · topo   carga');
  for (const [nome, calculado] of [['logo após abrir', false], ['fórmulas calculadas', true]]) {
    const atrasos = [];
    for (let i = 0; i < EXECUCOES; i++) {
      const r = await rodada(calculado);
      const enviada = r.ultimaPintura === null ? null : r.ultimaPintura - r.fimEnvio;
      const recebida = r.ultimaPintura === null ? null : r.ultimaPintura - r.ultimaTecla;
      if (enviada !== null) atrasos.push(enviada);
      const ms = (v) => (v === null ? 'sem pintura' : v.toFixed(0));
      console.log(`${nome.padEnd(29)} ${String(r.teclas).padStart(6)} (${r.enviadasPorSegundo.toFixed(0)}/s)   ${ms(enviada).padStart(22)} · ${ms(recebida).padStart(6)}   ${String(r.ativa.r + 1).padStart(19)} · ${r.topo + 1}   ${r.carga}`);
    }
    if (atrasos.length) console.log(`  mediana do atraso após a última tecla enviada: ${mediana(atrasos).toFixed(0)} ms`);
  }
} finally {
  rmSync(pasta, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
