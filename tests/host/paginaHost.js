// Pages for the test build of the host (build/corvalindo-teste-host): an
// entry module bundled with esbuild (imports resolve from the repository),
// its stylesheet, the web fonts and any extra files, in one folder.
import { copyFileSync, cpSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { build } from 'esbuild';
import { RAIZ } from './programa.js';

/**
 * Writes <nome>.html, <nome>.js and <nome>.css into `pasta`, with the web
 * fonts under assets/fonts and `arquivos` (paths) copied beside them.
 */
export async function montarPaginaHost(pasta, { nome, entrada, titulo = nome, arquivos = [], corpo = '<div id="app"></div>' }) {
  await build({
    stdin: { contents: entrada, resolveDir: RAIZ, sourcefile: `${nome}.js`, loader: 'js' },
    bundle: true,
    format: 'esm',
    outfile: join(pasta, `${nome}.js`),
    loader: { '.css': 'css', '.svg': 'text' },
    logLevel: 'error',
  });
  cpSync(join(RAIZ, 'web', 'assets', 'fonts'), join(pasta, 'assets', 'fonts'), { recursive: true });
  for (const arquivo of arquivos) copyFileSync(arquivo, join(pasta, basename(arquivo)));
  writeFileSync(join(pasta, `${nome}.html`), `<!doctype html><html lang="pt-BR"><head><meta charset="utf-8">
<title>${titulo}</title><link rel="stylesheet" href="assets/fonts/fontes.css"><link rel="stylesheet" href="${nome}.css">
<script type="module" src="${nome}.js"></script></head><body>${corpo}</body></html>`);
}
