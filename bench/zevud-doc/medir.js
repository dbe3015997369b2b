// Opening Word 97-2003 documents beside the same documents as .docx:
// LibreOffice's .doc export of bench/zevud-paginas/cem-paginas.docx (100
// pages) and of trinta-paginas.docx (30 pages, 20 pictures), made by
// gerar.sh. Prints, alternating .doc and .docx in the same run:
//  - chromium: ms of importWordBinary alone, of importDocx of its package,
//    and of importDocx of the .docx;
//  - the real host (build/corvalindo-teste-host): the same, and the web
//    process's peak memory over a run of only .doc and of only .docx;
//  - the real word processor (build/corvalindo-zevud): ms from the start
//    to the opened, editable document named on the command line, and the
//    web process's peak memory then.
// Under Xvfb when there is no display.
//
//   node bench/zevud-doc/medir.js [repetições] [chromium|host|programa]
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste } from '../../tests/harness/navegador.js';
import { iniciarPrograma, linhaDaPagina, processosDePagina } from '../../tests/host/programa.js';
import { converterNaJanela } from '../../tests/host/docNaJanela.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const RAIZ = join(AQUI, '..', '..');
const REPETICOES = Number(process.argv[2] ?? 3);
const SO = process.argv[3] ?? null; // one part only
const parte = (nome) => SO === null || SO === nome;

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const DOCUMENTOS = [
  { nome: '100 páginas', doc: readFileSync(join(AQUI, 'cem-paginas.doc')), docx: readFileSync(join(RAIZ, 'bench', 'zevud-paginas', 'cem-paginas.docx')) },
  { nome: '30 páginas, 20 imagens', doc: readFileSync(join(AQUI, 'trinta-paginas.doc')), docx: readFileSync(join(AQUI, 'trinta-paginas.docx')) },
];
const mediana = (v) => {
  const o = [...v].sort((a, b) => a - b);
  return o.length % 2 ? o[(o.length - 1) / 2] : (o[o.length / 2 - 1] + o[o.length / 2]) / 2;
};
const ms = (v) => `${v.toFixed(0).padStart(6)} ms`;
const razao = (a, b) => `${(a / b).toFixed(2)}×`;

// Chromium.
if (parte('chromium')) {
  const { pagina, fechar } = await abrirModuloDeTeste(`
  import { importWordBinary } from './web/zevud/doc/importar.js';
  import { importDocx } from './web/zevud/leitorDocx.js';
  window.medir = async (b64, doc) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    let t0 = performance.now();
    if (!doc) { await importDocx(bytes); return { leitor: performance.now() - t0 }; }
    const { docx } = await importWordBinary(bytes);
    const conversao = performance.now() - t0;
    t0 = performance.now();
    await importDocx(docx);
    return { conversao, leitor: performance.now() - t0 };
  };`, RAIZ);
  console.log(`chromium (medianas de ${REPETICOES}, .doc e .docx alternados):`);
  for (const d of DOCUMENTOS) {
    const conv = [];
    const leitorDoc = [];
    const leitorDocx = [];
    const b64doc = d.doc.toString('base64');
    const b64docx = d.docx.toString('base64');
    for (let i = 0; i < REPETICOES; i++) {
      const a = await pagina.evaluate(([b, doc]) => window.medir(b, doc), [b64doc, true]);
      const b = await pagina.evaluate(([x, doc]) => window.medir(x, doc), [b64docx, false]);
      conv.push(a.conversao);
      leitorDoc.push(a.leitor);
      leitorDocx.push(b.leitor);
    }
    const doc = mediana(conv) + mediana(leitorDoc);
    console.log(`  ${d.nome.padEnd(24)} importWordBinary ${ms(mediana(conv))}  + importDocx ${ms(mediana(leitorDoc))}  = ${ms(doc)}`
      + `   .docx ${ms(mediana(leitorDocx))}   (${razao(doc, mediana(leitorDocx))})`);
}
await fechar();
}

// The real host: conversion and reading in the web view.
if (parte('host')) {
  console.log(`\nprograma real, corvalindo-teste-host (medianas de ${REPETICOES}):`);
  for (const d of DOCUMENTOS) {
    const alternados = [];
    for (let i = 0; i < REPETICOES; i++) alternados.push({ arquivo: d.doc }, { arquivo: d.docx, docx: true });
    const { resultados } = await converterNaJanela(alternados, { ms: 600000 });
    const doc = resultados.filter((_, i) => i % 2 === 0);
    const docx = resultados.filter((_, i) => i % 2 === 1);
    const conv = mediana(doc.map((r) => r.msConversao));
    const total = conv + mediana(doc.map((r) => r.msLeitor));
    const soDoc = await converterNaJanela([{ arquivo: d.doc }]);
    const soDocx = await converterNaJanela([{ arquivo: d.docx, docx: true }]);
    console.log(`  ${d.nome.padEnd(24)} importWordBinary ${ms(conv)}  .doc inteiro ${ms(total)}   .docx ${ms(mediana(docx.map((r) => r.msLeitor)))}`
      + `   (${razao(total, mediana(docx.map((r) => r.msLeitor)))});  pico do processo da página: .doc ${Math.round(soDoc.picoKb / 1024)} MB,`
      + ` .docx ${Math.round(soDocx.picoKb / 1024)} MB (${razao(soDoc.picoKb, soDocx.picoKb)})`);
}
}

// The real word processor: the document named on the command line, opened and editable.
const PASTA = mkdtempSync(join(tmpdir(), 'corvalindo-bench-doc-'));
process.on('exit', () => rmSync(PASTA, { recursive: true, force: true }));
function picoDaPagina(pid) {
  return Math.max(0, ...processosDePagina(pid).map((p) => {
    try { return Number(/^VmHWM:\s+(\d+)/m.exec(readFileSync(`/proc/${p}/status`, 'utf8'))?.[1] ?? 0); } catch { return 0; }
  }));
}

async function abrir(arquivo) {
  const execucao = join(PASTA, `run-${Math.random().toString(36).slice(2)}`);
  mkdirSync(execucao, { mode: 0o700 });
  const p = iniciarPrograma('zevud', { argumentos: [arquivo], ambiente: { HOME: join(PASTA, 'casa'), XDG_RUNTIME_DIR: execucao } });
  try {
    await linhaDaPagina(p, 'zevud: aberto ', { ms: 300000 });
    const evento = p.eventos.find((e) => typeof e.texto === 'string' && e.texto.includes('zevud: aberto '));
    return { ms: evento.ms, picoKb: picoDaPagina(p.processo.pid) };
  } finally {
    p.encerrar('SIGKILL');
    await p.fim;
  }
}

if (parte('programa')) {
  console.log(`\nprograma real, corvalindo-zevud: da partida ao documento aberto e editável (medianas de ${REPETICOES}):`);
  for (const d of DOCUMENTOS) {
    const caminhoDoc = join(PASTA, 'documento.doc');
    const caminhoDocx = join(PASTA, 'documento.docx');
    writeFileSync(caminhoDoc, d.doc);
    writeFileSync(caminhoDocx, d.docx);
    const a = [];
    const b = [];
    for (let i = 0; i < REPETICOES; i++) {
      a.push(await abrir(caminhoDoc));
      b.push(await abrir(caminhoDocx));
    }
    const tDoc = mediana(a.map((x) => x.ms));
    const tDocx = mediana(b.map((x) => x.ms));
    const mDoc = mediana(a.map((x) => x.picoKb));
    const mDocx = mediana(b.map((x) => x.picoKb));
    console.log(`  ${d.nome.padEnd(24)} .doc ${ms(tDoc)}   .docx ${ms(tDocx)}   (${razao(tDoc, tDocx)});`
      + `  pico da página: .doc ${Math.round(mDoc / 1024)} MB, .docx ${Math.round(mDocx / 1024)} MB (${razao(mDoc, mDocx)})`);
  }
}
