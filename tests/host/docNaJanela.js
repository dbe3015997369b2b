// Runs the .doc converter on files inside the real window: a page of the
// test build of the host (build/corvalindo-teste-host) converts each file
// with `importWordBinary`, reads the package with `importDocx` and the web
// view's own XML parser, and reports what came back with the time each
// step took. Used by the converter's host test and benchmark.
import { rodarNaJanela } from './docxNaJanela.js';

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

/**
 * Converts each case {arquivo: bytes, docx: true to read it as a .docx
 * instead} in the window, in order. Resolves with {resultados, eventos,
 * picoKb}: per case {ok, msConversao, msLeitor, blocos, avisos} or {ok:
 * false, nome, code, message}; the host's diagnostic lines; the web
 * process's peak memory in kB.
 */
export function converterNaJanela(casos, { ms = 180000 } = {}) {
  const arquivos = casos.map((c, i) => ({ nome: `caso${i}.bin`, bytes: c.arquivo }));
  const descricao = casos.map((c, i) => ({ arquivo: `caso${i}.bin`, docx: Boolean(c.docx) }));
  return rodarNaJanela({ entrada: ENTRADA, nome: 'conversor', descricao, arquivos, ms });
}
