// esbuild plugin that bundles ExcelJS from its own sources for the web
// view. The package's browser build (dist/exceljs.min.js) carries
// regenerator-runtime, whose fallback calls Function() when it runs as a
// module, and the programs' Content-Security-Policy forbids generating
// code at run time. Built from lib/, the library needs no such polyfill:
// only Node's events and buffer (npm packages), process and setImmediate
// (scripts/exceljs-ambiente.js, injected into this bundle alone), and
// empty stand-ins for fs, crypto and fast-csv, which only ExcelJS's file,
// encryption and CSV paths use (the spreadsheet reads and writes CSV
// itself). "exceljs" then resolves to that bundle, one ES module.
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const RAIZ_EXCELJS = dirname(require.resolve('exceljs/package.json'));
const AMBIENTE = join(dirname(fileURLToPath(import.meta.url)), 'exceljs-ambiente.js');
const VAZIOS = /^(fs|crypto|fast-csv)$/;

function substitutos() {
  return {
    name: 'exceljs-substitutos',
    setup(build) {
      build.onResolve({ filter: VAZIOS }, (a) => ({ path: a.path, namespace: 'exceljs-vazio' }));
      build.onLoad({ filter: /.*/, namespace: 'exceljs-vazio' }, () => ({ contents: 'module.exports = {};', loader: 'js' }));
      build.onResolve({ filter: /^(events|buffer)$/ }, (a) => ({ path: require.resolve(`${a.path}/`) }));
    },
  };
}

/**
 * {plugin, entradas}: the plugin for the programs' builds, with which
 * "exceljs" becomes the bundle of its sources, and `entradas()`, the files
 * that went into that bundle in the form of esbuild's metafile inputs, for
 * the third-party notices.
 */
export function exceljsSemGeracaoDeCodigo({ minify = true } = {}) {
  const entradas = {};
  const plugin = {
    name: 'exceljs-sem-geracao-de-codigo',
    setup(build) {
      build.onResolve({ filter: /^exceljs$/ }, () => ({ path: 'exceljs', namespace: 'exceljs-fontes' }));
      build.onLoad({ filter: /.*/, namespace: 'exceljs-fontes' }, async () => {
        const resultado = await build.esbuild.build({
          entryPoints: [join(RAIZ_EXCELJS, 'lib', 'exceljs.bare.js')],
          bundle: true,
          write: false,
          format: 'esm',
          platform: 'browser',
          target: build.initialOptions.target,
          inject: [AMBIENTE],
          minify,
          legalComments: 'none',
          logLevel: 'error',
          metafile: true,
          plugins: [substitutos()],
        });
        Object.assign(entradas, resultado.metafile.inputs);
        return { contents: resultado.outputFiles[0].text, loader: 'js', resolveDir: RAIZ_EXCELJS };
      });
    },
  };
  return { plugin, entradas: () => ({ ...entradas }) };
}
