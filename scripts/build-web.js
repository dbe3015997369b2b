// Builds the web frontend into dist/web: the four entry pages, their bundled
// scripts, and the static files under web/assets. The native build embeds
// whatever lands in dist/web, so nothing here may depend on the machine.
import { build } from 'esbuild';
import { cp, mkdir, readFile, rm, writeFile, readdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gerarAvisos } from './gerar-avisos.js';
import { exceljsSemGeracaoDeCodigo } from './esbuild-exceljs.js';

const raiz = join(dirname(fileURLToPath(import.meta.url)), '..');
const destino = join(raiz, 'dist', 'web');

// Entry page of each program and the module that starts it.
export const PAGINAS = [
  { pagina: 'index.html', pasta: 'zevud' },
  { pagina: 'vadevira.html', pasta: 'vadevira' },
  { pagina: 'slide.html', pasta: 'slide' },
  { pagina: 'pdf.html', pasta: 'pdf' },
];

// Extra static files some pages load at run time, copied as they are.
// Each entry: source path (relative to the repository) -> destination (relative to dist/web).
const COPIAS = [
  ['web/assets', 'assets'],
  ['node_modules/pdfjs-dist/legacy/build/pdf.worker.min.js', 'js/pdf.worker.min.js'],
  ['node_modules/pdfjs-dist/standard_fonts', 'standard_fonts'],
];

async function construir() {
  await rm(destino, { recursive: true, force: true });
  await mkdir(join(destino, 'js'), { recursive: true });

  const entradas = {};
  for (const { pagina, pasta } of PAGINAS) {
    entradas[pagina.replace(/\.html$/, '')] = join(raiz, 'web', pasta, 'main.js');
  }
  const excelJs = exceljsSemGeracaoDeCodigo();
  const { metafile } = await build({
    entryPoints: entradas,
    bundle: true,
    splitting: true,
    format: 'esm',
    target: ['chrome110', 'safari16'],
    outdir: join(destino, 'js'),
    chunkNames: 'comum-[hash]',
    minify: process.env.CORVALINDO_WEB_DEBUG ? false : true,
    sourcemap: false,
    legalComments: 'none',
    logLevel: 'warning',
    loader: { '.css': 'css', '.svg': 'text' },
    define: { 'process.env.NODE_ENV': '"production"' },
    metafile: true,
    // ExcelJS from its sources: its browser build generates code at run time.
    plugins: [excelJs.plugin],
  });

  for (const { pagina, pasta } of PAGINAS) {
    await writeFile(join(destino, pagina), await readFile(join(raiz, 'web', pasta, pagina)));
  }
  for (const [de, para] of COPIAS) {
    const origem = join(raiz, de);
    if (existsSync(origem)) await cp(origem, join(destino, para), { recursive: true });
  }
  // Third-party notices of everything bundled or copied above, for the account page.
  const { version } = JSON.parse(await readFile(join(raiz, 'package.json'), 'utf8'));
  await writeFile(join(destino, 'avisos-terceiros.txt'), await gerarAvisos({
    raiz,
    metafile: { ...metafile, inputs: { ...metafile.inputs, ...excelJs.entradas() } },
    copias: COPIAS.map(([de]) => de).filter((de) => existsSync(join(raiz, de))),
    avisosExtras: ['web/assets/fonts/LICENCAS.txt'],
    versao: version,
  }));
  const arquivos = await listar(destino);
  console.log(`web: ${arquivos.length} arquivos em ${relative(raiz, destino)}`);
}

async function listar(pasta) {
  const saida = [];
  for (const e of await readdir(pasta, { withFileTypes: true })) {
    const p = join(pasta, e.name);
    if (e.isDirectory()) saida.push(...await listar(p));
    else saida.push(p);
  }
  return saida;
}

await construir();
