// Test support for the PDF page in the test build of the host
// (build/corvalindo-teste-host) under Xvfb: the page as built (dist/web),
// with a few lines run once the command-line document is drawn, as a
// person would act; the page reports through console lines.
import { cpSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { build } from 'esbuild';
import { RAIZ, iniciarPrograma } from '../../../tests/host/programa.js';

const PILOTO = (passos) => `
import './main.js';
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
while (!document.querySelector('.pg[data-n="1"].ok')) await pausa(100);
console.info('aberto: ' + JSON.stringify(document.title));
${passos}
`;

/**
 * The runs of one test file, under `pasta` (each start gets its own data
 * folders), started in `trabalho` (the folder relative command-line paths
 * are read from).
 */
export function programasPilotados(pasta, trabalho) {
  /** The environment of start `nome`: its own runtime and data folders, a shared home. */
  function ambiente(nome) {
    const execucao = join(pasta, `run-${nome}`);
    mkdirSync(execucao, { recursive: true, mode: 0o700 });
    return { XDG_RUNTIME_DIR: execucao, XDG_DATA_HOME: join(pasta, `dados-${nome}`), HOME: join(pasta, 'casa') };
  }

  /**
   * Starts the test host on the page with `passos` run after page 1 is
   * drawn, `argumentos` on the command line; `extra` adds to or replaces
   * its environment (a certificate database, a desktop of the test's own).
   */
  async function programaPilotado(nome, passos, argumentos = ['sub/peticao.pdf'], extra = {}) {
    const paginas = join(pasta, `paginas-${nome}`);
    cpSync(join(RAIZ, 'dist', 'web'), paginas, { recursive: true });
    await build({
      stdin: { contents: PILOTO(passos), resolveDir: join(RAIZ, 'web', 'pdf'), sourcefile: 'piloto.js', loader: 'js' },
      bundle: true, format: 'esm', outfile: join(paginas, 'js', 'piloto.js'), loader: { '.css': 'css', '.svg': 'text' }, logLevel: 'error',
    });
    writeFileSync(join(paginas, 'piloto.html'), readFileSync(join(paginas, 'pdf.html'), 'utf8')
      .replace('js/pdf.css', 'js/piloto.css').replace('js/pdf.js', 'js/piloto.js'));
    return iniciarPrograma('teste-host', {
      argumentos,
      pasta: trabalho,
      ambiente: {
        ...ambiente(nome),
        CORVALINDO_TESTE_ID: 'quorvane.pdf',
        CORVALINDO_TESTE_PAGINAS: paginas,
        CORVALINDO_TESTE_PAGINA: 'piloto.html',
        CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
        ...extra,
      },
    });
  }

  return { ambiente, programaPilotado };
}

/**
 * The first state line ("estado: {json}") the page reports from now on, or
 * the last one already seen, for which `pred` holds. A wait that fails
 * names the last state the page reported.
 */
export function esperarEstado(p, pred, rotulo, ms = 20000) {
  const estados = p.eventos.filter((e) => e.texto?.includes('estado: '));
  const ultimo = estados.at(-1);
  const ler = (e) => JSON.parse(e.texto.slice(e.texto.indexOf('estado: ') + 8));
  if (ultimo && pred(ler(ultimo))) return Promise.resolve(ler(ultimo));
  return p.esperar((e) => typeof e.texto === 'string' && e.texto.includes('estado: ') && !estados.includes(e) && pred(ler(e)), ms)
    .then(ler, (erro) => {
      const agora = p.eventos.filter((e) => e.texto?.includes('estado: ')).at(-1);
      throw new Error(`${rotulo}: ${agora?.texto}\n${erro.message.slice(0, 400)}`);
    });
}

/**
 * Page lines that report every new state in one console line
 * ("estado: {json}"): `objeto` is the source of an object expression read
 * again at each change of the page and at each focus change.
 */
export const observarEstado = (objeto) => `
let ultimo = '';
const relatar = () => {
  const estado = JSON.stringify(${objeto});
  if (estado !== ultimo) console.info('estado: ' + (ultimo = estado));
};
new MutationObserver(relatar).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
document.addEventListener('focusin', relatar);
relatar();
`;
