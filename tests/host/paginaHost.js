// Pages for the test build of the host (build/corvalindo-teste-host): an
// entry module bundled with esbuild (imports resolve from the repository),
// its stylesheet, the web fonts and any extra files, in one folder.
import { copyFileSync, cpSync, mkdirSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { build } from 'esbuild';
import { RAIZ, iniciarPrograma } from './programa.js';

/**
 * Writes <nome>.html, <nome>.js and <nome>.css into `pasta`, with the web
 * fonts under assets/fonts and `arquivos` (paths) copied beside them.
 */
export async function montarPaginaHost(pasta, { nome, entrada, titulo = nome, arquivos = [], corpo = '<div id="app"></div>', plugins = [] }) {
  await build({
    stdin: { contents: entrada, resolveDir: RAIZ, sourcefile: `${nome}.js`, loader: 'js' },
    bundle: true,
    format: 'esm',
    outfile: join(pasta, `${nome}.js`),
    loader: { '.css': 'css', '.svg': 'text' },
    logLevel: 'error',
    plugins,
  });
  cpSync(join(RAIZ, 'web', 'assets', 'fonts'), join(pasta, 'assets', 'fonts'), { recursive: true });
  for (const arquivo of arquivos) copyFileSync(arquivo, join(pasta, basename(arquivo)));
  writeFileSync(join(pasta, `${nome}.html`), `<!doctype html><html lang="pt-BR"><head><meta charset="utf-8">
<title>${titulo}</title><link rel="stylesheet" href="assets/fonts/fontes.css"><link rel="stylesheet" href="${nome}.css">
<script type="module" src="${nome}.js"></script></head><body>${corpo}</body></html>`);
}

/**
 * Builds a page from `entrada` (with `corpo` and the extra files `arquivos`)
 * under `pasta`, opens it in the test build of the host as the program
 * `identificador` (the PDF program unless told), and gives the JSON value
 * that the page prints to the console after "resultado: ". esbuild `plugins`
 * go to montarPaginaHost. `aoIniciar`, when given, gets the started program
 * (to follow its lines meanwhile); `aoResultado` runs while the window is
 * still open (a screenshot). `aoPronto(p)`, when given, is awaited once
 * the page printed "pronto: " (keys sent from outside), before the result.
 */
export async function resultadoDePagina(pasta, entrada, { ms = 60000, identificador = 'quorvane.pdf', corpo = '', arquivos = [], plugins, aoIniciar, aoResultado, aoPronto } = {}) {
  const paginas = join(pasta, 'paginas');
  const execucao = join(pasta, 'run');
  mkdirSync(paginas);
  mkdirSync(execucao, { mode: 0o700 });
  await montarPaginaHost(paginas, { nome: 'pagina', entrada, corpo, arquivos, plugins });
  const p = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(pasta, 'casa'),
      XDG_RUNTIME_DIR: execucao,
      CORVALINDO_TESTE_ID: identificador,
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'pagina.html',
      CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
    },
  });
  aoIniciar?.(p);
  try {
    if (aoPronto) {
      // A page that fails before it is ready says so in its result at once.
      const e = await p.esperar((x) => typeof x.texto === 'string' && /(?:pronto|resultado): /.test(x.texto), ms);
      if (e.texto.includes('pronto: ')) await aoPronto(p);
    }
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), ms);
    const resultado = JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 'resultado: '.length));
    aoResultado?.(p);
    return resultado;
  } finally {
    p.encerrar();
    await p.fim;
  }
}
