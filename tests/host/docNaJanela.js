// Runs the .doc converter on files inside the real window: a page of the
// test build of the host (build/corvalindo-teste-host) converts each file
// with `importWordBinary`, reads the package with `importDocx` and the web
// view's own XML parser, and reports what came back with the time each
// step took. Used by the converter's host test and benchmark.
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'esbuild';
import { RAIZ, iniciarPrograma, processosDePagina } from './programa.js';

const ENTRADA = `
import { importWordBinary } from './web/zevud/doc/importar.js';
import { importDocx } from './web/zevud/leitorDocx.js';
const diga = (rotulo, valor) => console.info(rotulo + ': ' + JSON.stringify(valor));
const casos = await (await fetch('casos.json')).json();
const resultados = [];
for (const [i, c] of casos.entries()) {
  diga('inicio', i);
  const dados = await (await fetch(c.arquivo)).arrayBuffer();
  const r = {};
  try {
    let t0 = performance.now();
    if (c.docx) {
      const lido = await importDocx(dados);
      r.msLeitor = performance.now() - t0;
      r.blocos = lido.doc.content.length;
    } else {
      const convertido = await importWordBinary(dados);
      r.msConversao = performance.now() - t0;
      t0 = performance.now();
      const lido = await importDocx(convertido.docx);
      r.msLeitor = performance.now() - t0;
      r.blocos = lido.doc.content.length;
      r.avisos = [...convertido.avisos, ...lido.warnings];
      r.texto = JSON.stringify(lido.doc).length;
    }
    r.ok = true;
  } catch (e) {
    Object.assign(r, { ok: false, nome: e && e.name, code: e && e.code, message: String(e && e.message) });
  }
  resultados.push(r);
  diga('fim', i);
}
diga('resultado', resultados);
`;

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
 * Converts each case {arquivo: bytes, docx: true to read it as a .docx
 * instead} in the window, in order. Resolves with {resultados, eventos,
 * picoKb}: per case {ok, msConversao, msLeitor, blocos, avisos} or {ok:
 * false, nome, code, message}; the host's diagnostic lines; the web
 * process's peak memory in kB.
 */
export async function converterNaJanela(casos, { ms = 180000 } = {}) {
  const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-doc-janela-'));
  try {
    const paginas = join(raiz, 'paginas');
    const execucao = join(raiz, 'run');
    mkdirSync(paginas);
    mkdirSync(execucao, { mode: 0o700 });
    await build({
      stdin: { contents: ENTRADA, resolveDir: RAIZ, sourcefile: 'conversor.js', loader: 'js' },
      bundle: true,
      format: 'esm',
      outfile: join(paginas, 'conversor.js'),
      logLevel: 'error',
    });
    writeFileSync(join(paginas, 'conversor.html'), `<!doctype html><html lang="pt-BR"><head><meta charset="utf-8">
<title>DOC</title><script type="module" src="conversor.js"></script></head><body></body></html>`);
    writeFileSync(join(paginas, 'casos.json'), JSON.stringify(casos.map((c, i) => {
      writeFileSync(join(paginas, `caso${i}.bin`), c.arquivo);
      return { arquivo: `caso${i}.bin`, docx: Boolean(c.docx) };
    })));
    const p = iniciarPrograma('teste-host', {
      ambiente: {
        HOME: join(raiz, 'casa'),
        XDG_RUNTIME_DIR: execucao,
        CORVALINDO_TESTE_PAGINAS: paginas,
        CORVALINDO_TESTE_PAGINA: 'conversor.html',
      },
    });
    try {
      const terminou = p.fim.then((fim) => { throw new Error(`corvalindo-teste-host terminou antes do resultado: ${JSON.stringify(fim)}`); });
      terminou.catch(() => {});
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
