// Runs the word processor's DOCX reader on files inside the real window:
// a page of the test build of the host (build/corvalindo-teste-host) reads
// each file with `importDocx` and the web view's own XML parser, and
// reports what came back. Used by the reader's host test and benchmark.
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { build } from 'esbuild';
import { RAIZ, iniciarPrograma, processosDePagina } from './programa.js';

const ENTRADA = `
import { importDocx } from './web/zevud/leitorDocx.js';
const diga = (rotulo, valor) => console.info(rotulo + ': ' + JSON.stringify(valor));
const casos = await (await fetch('casos.json')).json();
const resultados = [];
for (const [i, c] of casos.entries()) {
  diga('inicio', i);
  let r;
  let t0;
  try {
    const dados = c.arquivo ? await (await fetch(c.arquivo)).arrayBuffer() : c.valor;
    t0 = performance.now();
    const { doc, warnings } = await importDocx(dados, { limites: c.limites });
    r = { ok: true, blocos: doc.content.length, texto: JSON.stringify(doc).length, warnings };
  } catch (e) {
    r = { ok: false, nome: e && e.name, code: e && e.code, message: String(e && e.message) };
  }
  r.ms = t0 === undefined ? null : Math.round(performance.now() - t0);
  resultados.push(r);
  diga('fim', i);
}
diga('resultado', resultados);
`;

/** Peak resident memory (VmHWM, kB) of the page process of the program `pid`, or null. */
function memoriaDaPagina(pid) {
  const picos = processosDePagina(pid).map((p) => {
    try {
      return Number(/^VmHWM:\s+(\d+)/m.exec(readFileSync(`/proc/${p}/status`, 'utf8'))?.[1] ?? 0);
    } catch {
      return 0;
    }
  });
  return picos.length > 0 ? Math.max(...picos) : null;
}

/**
 * Runs the page script `entrada` (bundled from the repository's root) in
 * the test build of the host, with `casos.json` holding `descricao` and
 * each of `arquivos` ({nome, bytes}; the name may hold folders) beside
 * it. The script reports with a console line "resultado: <JSON>". Resolves with {resultados, eventos,
 * picoKb}: that JSON, the host's diagnostic lines and the web process's
 * peak memory in kB.
 */
export async function rodarNaJanela({ entrada, nome, descricao, arquivos = [], ms }) {
  const raiz = mkdtempSync(join(tmpdir(), `corvalindo-${nome}-janela-`));
  try {
    const paginas = join(raiz, 'paginas');
    const execucao = join(raiz, 'run');
    mkdirSync(paginas);
    mkdirSync(execucao, { mode: 0o700 });
    await build({
      stdin: { contents: entrada, resolveDir: RAIZ, sourcefile: `${nome}.js`, loader: 'js' },
      bundle: true,
      format: 'esm',
      outfile: join(paginas, `${nome}.js`),
      logLevel: 'error',
    });
    writeFileSync(join(paginas, `${nome}.html`), `<!doctype html><html lang="pt-BR"><head><meta charset="utf-8">
<title>${nome}</title><script type="module" src="${nome}.js"></script></head><body></body></html>`);
    for (const a of arquivos) {
      mkdirSync(dirname(join(paginas, a.nome)), { recursive: true });
      writeFileSync(join(paginas, a.nome), a.bytes);
    }
    writeFileSync(join(paginas, 'casos.json'), JSON.stringify(descricao));

    const p = iniciarPrograma('teste-host', {
      ambiente: {
        HOME: join(raiz, 'casa'),
        XDG_RUNTIME_DIR: execucao,
        CORVALINDO_TESTE_PAGINAS: paginas,
        CORVALINDO_TESTE_PAGINA: `${nome}.html`,
      },
    });
    try {
      // A program that ends first (no display, a crash) fails the run at once.
      const terminou = p.fim.then((fim) => { throw new Error(`corvalindo-teste-host terminou antes do resultado: ${JSON.stringify(fim)}`); });
      terminou.catch(() => {}); // once the result has come, the end is expected
      const e = await Promise.race([p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), ms), terminou]);
      const resultados = JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 'resultado: '.length));
      return { resultados, eventos: p.eventos, picoKb: memoriaDaPagina(p.processo.pid) };
    } finally {
      p.encerrar();
      await p.fim;
    }
  } finally {
    rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

/**
 * Reads each case {arquivo: bytes} or {valor} (with optional `limites`)
 * in the window. Resolves with {resultados, eventos, picoKb}: one result
 * per case ({ok, warnings, blocos} or {ok: false, nome, code, message},
 * with `ms` spent in the reader), the host's diagnostic lines, and the web
 * process's peak memory in kB.
 */
export function lerNaJanela(casos, { ms = 120000 } = {}) {
  const arquivos = [];
  const descricao = casos.map((c, i) => {
    if (!('arquivo' in c)) return { valor: c.valor, limites: c.limites };
    arquivos.push({ nome: `caso${i}.docx`, bytes: c.arquivo });
    return { arquivo: `caso${i}.docx`, limites: c.limites };
  });
  return rodarNaJanela({ entrada: ENTRADA, nome: 'leitor', descricao, arquivos, ms });
}
