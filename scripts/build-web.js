// Builds the web frontend into dist/web: the four entry pages, their bundled
// scripts, and the static files under web/assets. The native build embeds
// whatever lands in dist/web, so nothing here may depend on the machine.
import { build } from 'esbuild';
import { cp, mkdir, readFile, rm, writeFile, readdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gerarAvisos } from './gerar-avisos.js';
import { exceljsSemGeracaoDeCodigo } from './esbuild-exceljs.js';

const raiz = join(dirname(fileURLToPath(import.meta.url)), '..');
const DESTINO = join(raiz, 'dist', 'web');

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

// The browser PDF tools module (a classic script any page may load) and the
// libraries it loads by file name from its vendor folder. A library file
// that does not open with its notice gets its package's licence there.
const MODULO_PDF = 'pdf-modulo';
const VENDOR_MODULO = [
  ['node_modules/pdf-lib/dist/pdf-lib.min.js', 'pdf-lib.min.js', 'node_modules/pdf-lib/LICENSE.md'],
  ['node_modules/jszip-modulo/dist/jszip.min.js', 'jszip.min.js', 'node_modules/jszip-modulo/LICENSE.markdown'],
  ['node_modules/pdfjs-dist/build/pdf.min.js', 'pdf.min.js', 'node_modules/pdfjs-dist/LICENSE'],
  ['node_modules/pdfjs-dist/build/pdf.worker.min.js', 'pdf.worker.min.js', 'node_modules/pdfjs-dist/LICENSE'],
  ['node_modules/mammoth/mammoth.browser.min.js', 'mammoth.browser.min.js', 'node_modules/mammoth/LICENSE'],
];

async function construirModuloPdf(destino) {
  const pasta = join(destino, MODULO_PDF);
  await mkdir(join(pasta, 'vendor'), { recursive: true });
  await build({
    entryPoints: [join(raiz, 'web', MODULO_PDF, 'corvalindo-pdf.js')],
    bundle: true,
    format: 'iife',
    target: ['chrome110', 'safari16'],
    outfile: join(pasta, 'corvalindo-pdf.js'),
    minify: process.env.CORVALINDO_WEB_DEBUG ? false : true,
    legalComments: 'none',
    logLevel: 'warning',
  });
  for (const nome of ['corvalindo-pdf.css', 'LICENCAS-DE-TERCEIROS.txt']) {
    await cp(join(raiz, 'web', MODULO_PDF, nome), join(pasta, nome));
  }
  for (const [de, para, licenca] of VENDOR_MODULO) {
    let texto = await readFile(join(raiz, de), 'utf8');
    if (!texto.startsWith('/*')) {
      const aviso = (await readFile(join(raiz, licenca), 'utf8')).replaceAll('*/', '* /').trim();
      texto = `/*!\n${aviso}\n*/\n${texto}`;
    }
    await writeFile(join(pasta, 'vendor', para), texto);
  }
}

/**
 * Builds the front end into `destino`. `marcas`: each bundled script also
 * records performance marks "i <url>" and "f <url>" around its own
 * evaluation (bench/startup/perfil.js); never in the programs. Answers
 * esbuild's metafile of the bundles.
 */
export async function construir({ destino = DESTINO, marcas = false } = {}) {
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
    ...(marcas ? {
      banner: { js: 'performance.mark("i "+import.meta.url);' },
      footer: { js: 'performance.mark("f "+import.meta.url);' },
    } : {}),
    // ExcelJS from its sources: its browser build generates code at run time.
    plugins: [excelJs.plugin],
  });

  // The workers, classic scripts: the one that writes the PDF program's
  // annotated copy, the one that opens the spreadsheet's XLSX packages and
  // the one that reads the word processor's documents. What they bundle
  // goes into the notices too.
  const entradasTrabalhadores = {};
  for (const [entrada, saida] of [
    [['pdf', 'anotacoes', 'trabalhador-copia.js'], 'copia-anotada.js'],
    [['vadevira', 'arquivos', 'trabalhadorXlsx.js'], 'leitor-xlsx.js'],
    [['zevud', 'docx', 'trabalhadorDocx.js'], 'leitor-docx.js'],
  ]) {
    const { metafile: doTrabalhador } = await build({
      entryPoints: [join(raiz, 'web', ...entrada)],
      bundle: true,
      format: 'iife',
      target: ['chrome110', 'safari16'],
      outfile: join(destino, 'js', saida),
      minify: process.env.CORVALINDO_WEB_DEBUG ? false : true,
      legalComments: 'none',
      logLevel: 'warning',
      metafile: true,
    });
    Object.assign(entradasTrabalhadores, doTrabalhador.inputs);
  }

  for (const { pagina, pasta } of PAGINAS) {
    const html = await readFile(join(raiz, 'web', pasta, pagina), 'utf8');
    const js = join(destino, 'js', pagina.replace(/\.html$/, '.js'));
    await writeFile(join(destino, pagina), comPreCarga(html, modulosEstaticos(metafile, js)));
  }
  for (const [de, para] of COPIAS) {
    const origem = join(raiz, de);
    if (existsSync(origem)) await cp(origem, join(destino, para), { recursive: true });
  }
  await construirModuloPdf(destino);
  // Third-party notices of everything bundled or copied above, for the account page.
  const { version } = JSON.parse(await readFile(join(raiz, 'package.json'), 'utf8'));
  await writeFile(join(destino, 'avisos-terceiros.txt'), await gerarAvisos({
    raiz,
    metafile: { ...metafile, inputs: { ...metafile.inputs, ...entradasTrabalhadores, ...excelJs.entradas() } },
    copias: [...COPIAS.map(([de]) => de), ...VENDOR_MODULO.map(([de]) => de)].filter((de) => existsSync(join(raiz, de))),
    avisosExtras: ['web/assets/fonts/LICENCAS.txt'],
    versao: version,
  }));
  const arquivos = await listar(destino);
  console.log(`web: ${arquivos.length} arquivos em ${relative(raiz, destino)}`);
  return { metafile };
}

/**
 * The chunks an entry script imports statically, directly or through one
 * another, as paths relative to the page. The browser learns of each only
 * when the one importing it has arrived and been parsed: a chain of ten
 * fetches one after the other before the first line runs.
 */
function modulosEstaticos(metafile, entrada) {
  // esbuild names its outputs relative to the working folder.
  const saidas = metafile.outputs;
  const vistos = new Set();
  const fila = [relative(process.cwd(), entrada).split('\\').join('/')];
  while (fila.length > 0) {
    for (const i of saidas[fila.shift()]?.imports ?? []) {
      if (i.kind !== 'import-statement' || vistos.has(i.path)) continue;
      vistos.add(i.path);
      fila.push(i.path);
    }
  }
  const pagina = dirname(dirname(entrada));
  return [...vistos].map((caminho) => relative(pagina, resolve(caminho)).split('\\').join('/'));
}

/** The page with a module preload for each of `modulos`, before its module script. */
export function comPreCarga(html, modulos) {
  if (modulos.length === 0) return html;
  const marca = html.indexOf('<script type="module"');
  if (marca < 0) return html;
  const ligacoes = modulos.map((m) => `<link rel="modulepreload" href="${m}">\n`).join('');
  return html.slice(0, marca) + ligacoes + html.slice(marca);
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

if (process.argv[1] && fileURLToPath(import.meta.url) === resolve(process.argv[1])) await construir();
