// Test support: the test build of the host (build/corvalindo-teste-host)
// under Xvfb on a copy of the built pages (dist/web) whose entry runs one
// program's page module and then a few lines of the test, from the start
// (nothing waited for: the lines wait for what they need). Used where the
// page may show no document at all (a .p7s, the word processor).
import { cpSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { build } from 'esbuild';
import { RAIZ, iniciarPrograma } from '../../../tests/host/programa.js';

/**
 * Starts the test host in `trabalho` with its data under `pasta`/<nome>:
 * the page `pagina` of dist/web with its module `modulo` (relative to web/)
 * followed by `passos`; `identificador` picks the program the host plays;
 * `ambiente` adds to or replaces the environment.
 */
export async function pilotar(pasta, trabalho, nome, {
  identificador = 'quorvane.pdf', pagina = 'pdf.html', modulo = 'pdf/main.js', passos = '', argumentos = [], ambiente = {},
} = {}) {
  const paginas = join(pasta, `paginas-${nome}`);
  cpSync(join(RAIZ, 'dist', 'web'), paginas, { recursive: true });
  await build({
    stdin: { contents: `import './${modulo}';\n${passos}`, resolveDir: join(RAIZ, 'web'), sourcefile: 'piloto.js', loader: 'js' },
    bundle: true, format: 'esm', outfile: join(paginas, 'js', 'piloto.js'), loader: { '.css': 'css', '.svg': 'text' }, logLevel: 'error',
  });
  const base = pagina.replace(/\.html$/, '');
  writeFileSync(join(paginas, 'piloto.html'), readFileSync(join(paginas, pagina), 'utf8')
    .replace(`js/${base}.css`, 'js/piloto.css').replace(`js/${base}.js`, 'js/piloto.js'));
  const execucao = join(pasta, `run-${nome}`);
  mkdirSync(execucao, { recursive: true, mode: 0o700 });
  return iniciarPrograma('teste-host', {
    argumentos,
    pasta: trabalho,
    ambiente: {
      XDG_RUNTIME_DIR: execucao,
      XDG_DATA_HOME: join(pasta, `dados-${nome}`),
      HOME: join(pasta, 'casa'),
      CORVALINDO_TESTE_ID: identificador,
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'piloto.html',
      CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
      ...ambiente,
    },
  });
}

/** Ends a started program (SIGTERM, then SIGKILL after 10 s) and waits for it. */
export async function encerrar(p) {
  p.encerrar();
  const relogio = setTimeout(() => p.encerrar('SIGKILL'), 10000);
  await p.fim;
  clearTimeout(relogio);
}
