// Damaged PDFs named on the word processor's command line, in the real
// program (build/corvalindo-zevud): ms from the start to the refusal's
// message box, and from the start of the reading ("Lendo o PDF…") to it,
// beside a start without a file; an empty file and one that is no PDF are
// refused before any reading. Goal: the message within 10 s of the reading's
// start on a quiet machine. Prints the machine's load with each figure.
//
//   node bench/zevud-pdf-importar/danificados.js [repetições]
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { iniciarPrograma } from '../../tests/host/programa.js';
import { pdfsDanificados } from '../../web/zevud/testes/pdfsDanificados.js';

const REPETICOES = Number(process.argv[2] ?? 3);

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const PASTA = mkdtempSync(join(tmpdir(), 'corvalindo-bench-pdf-danificados-'));
process.on('exit', () => rmSync(PASTA, { recursive: true, force: true }));
const carga = () => `carga ${loadavg().map((v) => v.toFixed(1)).join(' ')}`;
const mediana = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const ms = (v) => (v == null ? '      —' : `${v.toFixed(0).padStart(7)} ms`);

/** One start of the program on `arquivo` (none: on its empty document): ms to the box, to the reading, or to "pronto". */
async function noPrograma(arquivo, n) {
  const raiz = join(PASTA, `programa-${n}`);
  mkdirSync(join(raiz, 'run'), { recursive: true, mode: 0o700 });
  const p = iniciarPrograma('zevud', {
    argumentos: arquivo ? [arquivo] : [],
    ambiente: {
      HOME: join(raiz, 'casa'), XDG_DATA_HOME: join(raiz, 'dados'), XDG_CACHE_HOME: join(raiz, 'cache'),
      XDG_CONFIG_HOME: join(raiz, 'config'), XDG_RUNTIME_DIR: join(raiz, 'run'),
    },
  });
  const linha = (marca) => p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(marca), 300000);
  try {
    if (!arquivo) return { pronto: (await linha('zevud: pronto ')).ms };
    const caixa = await linha('zevud: pdf {"caixa"');
    const lendo = p.eventos.find((x) => typeof x.texto === 'string' && x.texto.includes('zevud: pdf-leitura {"estado":"lendo"}'));
    return { caixa: caixa.ms, leitura: lendo ? caixa.ms - lendo.ms : null, titulo: JSON.parse(caixa.texto.slice(caixa.texto.indexOf('{'))).caixa };
  } finally {
    p.encerrar('SIGKILL');
    await p.fim;
  }
}

const casos = [
  ['vazio (0 bytes)', Buffer.alloc(0)],
  ['página da internet com nome .pdf', Buffer.from('<!DOCTYPE html><html><body>Pedido</body></html>')],
  ...pdfsDanificados(),
];
const voltas = [];
for (let i = 0; i < REPETICOES; i++) voltas.push(await noPrograma(null, `sem-${i}`));
console.log(`partida sem arquivo até "pronto": ${ms(mediana(voltas.map((v) => v.pronto)))} (${carga()})`);
for (const [k, [nome, bytes]] of casos.entries()) {
  const arquivo = join(PASTA, `caso-${k}.pdf`);
  writeFileSync(arquivo, bytes);
  const r = [];
  for (let i = 0; i < REPETICOES; i++) r.push(await noPrograma(arquivo, `${k}-${i}`));
  const leituras = r.map((v) => v.leitura).filter((v) => v != null);
  console.log(`${nome.padEnd(40)} caixa "${r[0].titulo}": da partida ${ms(mediana(r.map((v) => v.caixa)))}, `
    + `da leitura ${ms(leituras.length ? mediana(leituras) : null)} (${carga()})`);
}
