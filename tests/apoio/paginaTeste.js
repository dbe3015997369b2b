// Test support for page tests: bundles a small entry script with esbuild
// into a temporary folder, next to a page that loads the shared stylesheets
// the way the entry pages do, and serves it on loopback.
import { build } from 'esbuild';
import { cp, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { servirWeb, abrirNavegador, abrirPagina } from '../harness/navegador.js';

// The entry code's imports resolve from the shared web layer's folder.
const RESOLVER = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'shared');
const ASSETS = join(RESOLVER, '..', 'assets');

/**
 * Builds a page from `codigo` (an ES module whose imports resolve from
 * web/shared) and the body markup `corpo`, opens chromium on it, and returns
 * { pagina, navegador, url, fechar }.
 */
export async function abrirPaginaTeste(codigo, { corpo = '<div id="app"></div>', titulo = 'Teste' } = {}) {
  const pasta = await mkdtemp(join(tmpdir(), 'corvalindo-ui-'));
  await build({
    stdin: { contents: codigo, resolveDir: RESOLVER, sourcefile: 'entrada.js', loader: 'js' },
    bundle: true,
    format: 'esm',
    outfile: join(pasta, 'js', 'entrada.js'),
    loader: { '.css': 'css', '.svg': 'text' },
    logLevel: 'error',
  });
  await cp(ASSETS, join(pasta, 'assets'), { recursive: true });
  await writeFile(join(pasta, 'index.html'), `<!doctype html>
<html lang="pt-BR"><head><meta charset="utf-8"><title>${titulo}</title>
<link rel="stylesheet" href="assets/fonts/fontes.css">
<link rel="stylesheet" href="js/entrada.css">
<script type="module" src="js/entrada.js"></script>
</head><body>${corpo}</body></html>`);
  const servidor = await servirWeb({ pasta });
  const navegador = await abrirNavegador();
  const pagina = await abrirPagina(navegador, `${servidor.url}/index.html`);
  await pagina.waitForFunction(() => window.pronto === true);
  return {
    pagina,
    navegador,
    url: servidor.url,
    async fechar() {
      await navegador.close();
      await servidor.fechar();
      await rm(pasta, { recursive: true, force: true });
    },
  };
}
