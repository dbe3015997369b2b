// The periodic recovery copy of long documents in chromium: the longest
// task of the page while the copy is built and stored, for the word
// processor's page (dist/web) with the 313-page table and the 300-chapter
// petition open, and for a 20,000-row workbook's snapshot going through
// the recovery engine. The word processor's copy is asked for as the page
// asks for it when the window loses focus; the longest task is the longest
// gap between the turns of a message loop running meanwhile (and the long
// tasks chromium reports beside it). The workbook's snapshot is made in one
// go by the spreadsheet; the longest task after it is given apart.
//   node bench/recuperacao/copia.js [pasta do projeto]
// The project folder (default: this one) must hold its built dist/web;
// another one measures another version of the same code.
import { readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { abrirNavegador, abrirModuloDeTeste, servirWeb, RAIZ } from '../../tests/harness/navegador.js';
import { abrirZevud, soltarArquivo } from '../../web/zevud/testes/janelaZevud.js';
import { docxLongo, docxSoTabela } from '../../web/zevud/testes/docxLongo.js';

const PROJETO = resolve(process.argv[2] ?? RAIZ);
const FIXTURES = join(RAIZ, 'web', 'zevud', 'testes', 'fixtures');
const carga = () => loadavg().map((x) => x.toFixed(1)).join(' ');

// In the page: a message loop whose turns show the longest task, and the
// long tasks chromium reports. `window.medirTarefas()` starts, the function
// it answers stops and answers the figures.
const MEDIDOR = () => {
  window.medirTarefas = () => {
    const longas = [];
    const obs = new PerformanceObserver((l) => { for (const e of l.getEntries()) longas.push(e.duration); });
    try { obs.observe({ type: 'longtask' }); } catch { /* not offered */ }
    const canal = new MessageChannel();
    let ultimo = performance.now();
    let maior = 0;
    let ligado = true;
    canal.port1.onmessage = () => {
      const agora = performance.now();
      maior = Math.max(maior, agora - ultimo);
      ultimo = agora;
      if (ligado) canal.port2.postMessage(0);
    };
    canal.port2.postMessage(0);
    const inicio = performance.now();
    return () => {
      ligado = false;
      obs.disconnect();
      return { maior, longas: longas.length, maiorLonga: Math.max(0, ...longas), ms: performance.now() - inicio };
    };
  };
};

// The newest copy the page stored in its browser database, {gravadoEm, tamanho}, or null.
const copiaGuardada = (p) => p.evaluate(() => new Promise((ok) => {
  const pedido = indexedDB.open('corvalindo-recuperacao', 1);
  pedido.onupgradeneeded = () => pedido.transaction.abort();
  pedido.onerror = () => ok(null);
  pedido.onsuccess = () => {
    const b = pedido.result;
    const leitura = b.transaction('meta').objectStore('meta').getAll();
    leitura.onsuccess = () => {
      b.close();
      const metas = leitura.result.sort((x, y) => y.gravadoEm - x.gravadoEm);
      ok(metas[0] ? { gravadoEm: metas[0].gravadoEm, tamanho: metas[0].tamanho } : null);
    };
  };
}));

async function medirZevud(navegador, url, nome, bytes) {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  await ctx.addInitScript(MEDIDOR);
  const p = await abrirZevud(ctx, url);
  const linhas = [];
  p.on('console', (m) => { if (m.text().startsWith('zevud: ')) linhas.push(m.text()); });
  const esperarLinha = async (marca, condicao = () => true) => {
    for (const limite = Date.now() + 600000; Date.now() < limite; await p.waitForTimeout(100)) {
      const achada = linhas.find((l) => l.startsWith(`zevud: ${marca} `) && condicao(JSON.parse(l.slice(marca.length + 8))));
      if (achada) return JSON.parse(achada.slice(marca.length + 8));
    }
    throw new Error(`sem a linha "${marca}"`);
  };
  await soltarArquivo(p, nome, bytes);
  await esperarLinha('paginado');
  await p.keyboard.press('Control+End');
  await p.keyboard.type(' x');
  // The draft of the changed document is written before the copy is asked for.
  await esperarLinha('rascunho', (r) => r.sujo);
  await p.waitForTimeout(1500);
  const antes = await copiaGuardada(p);
  await p.evaluate(() => {
    window.pararMedida = window.medirTarefas();
    window.dispatchEvent(new Event('blur'));
  });
  let copia;
  for (const limite = Date.now() + 600000; Date.now() < limite; await p.waitForTimeout(20)) {
    copia = await copiaGuardada(p);
    if (copia && copia.gravadoEm !== antes?.gravadoEm) break;
  }
  const r = await p.evaluate(() => window.pararMedida());
  await ctx.close();
  return { ...r, caracteres: copia.tamanho };
}

async function medirPlanilha(projeto) {
  const { pagina, fechar } = await abrirModuloDeTeste(`
import { livroGrande } from './bench/vadevira-arquivos/livroGrande.js';
import { draftSnapshot } from './web/vadevira/arquivosLivro.js';
import { ControladorRecuperacao } from './web/shared/recuperacao/motor.js';
(${MEDIDOR})();
window.medirPlanilha = async () => {
  const livro = livroGrande(20000);
  livro.hf.exigirTudo?.();
  const gravados = [];
  let quadro;
  let pararSerializar;
  const ctl = new ControladorRecuperacao({
    produto: 'vadevira',
    obterSnapshot: () => {
      const t = performance.now();
      const s = draftSnapshot(livro);
      quadro = performance.now() - t;
      pararSerializar = window.medirTarefas();
      return s;
    },
    alterado: () => true,
    temConteudo: () => true,
    local: () => ({ gravar: async (meta, texto) => { gravados.push(texto.length); } }),
    config: () => ({}),
  });
  await new Promise((ok) => setTimeout(ok, 500));
  const parar = window.medirTarefas();
  ctl.gravarAgora(false);
  await ctl.ocioso();
  const serializar = pararSerializar();
  return { ...parar(), snapshot: quadro, serializar: serializar.maior, caracteres: gravados[0] };
};
`, projeto);
  try {
    return await pagina.evaluate(() => window.medirPlanilha());
  } finally {
    await fechar();
  }
}

const fmt = (r) => `tarefa mais longa ${r.maior.toFixed(0)} ms (tarefas longas: ${r.longas}, a maior ${r.maiorLonga.toFixed(0)} ms), `
  + `cópia em ${r.ms.toFixed(0)} ms, ${(r.caracteres / 1048576).toFixed(1)} M caracteres`;

const modelo = readFileSync(join(FIXTURES, 'tres-paginas.docx'));
const documentos = [
  ['tabela (7.501 linhas, 313 páginas)', 'Planilha de débitos.docx', await docxSoTabela(modelo, 7501)],
  ['petição (300 capítulos)', 'Petição longa.docx', await docxLongo(modelo, 300)],
];
console.log(`projeto: ${PROJETO}`);
const servidor = await servirWeb({ pasta: join(PROJETO, 'dist', 'web') });
const navegador = await abrirNavegador();
try {
  for (const [rotulo, nome, bytes] of documentos) {
    console.log(`carga antes: ${carga()}`);
    console.log(`zevud, ${rotulo}: ${fmt(await medirZevud(navegador, `${servidor.url}/index.html`, nome, bytes))}; carga ${carga()}`);
  }
} finally {
  await navegador.close();
  await servidor.fechar();
}
console.log(`carga antes: ${carga()}`);
const planilha = await medirPlanilha(PROJETO);
console.log(`vadevira, 20.000 linhas × 10 colunas: ${fmt(planilha)} (montar o snapshot, de uma vez: ${planilha.snapshot.toFixed(0)} ms; `
  + `depois dele, tarefa mais longa ${planilha.serializar.toFixed(0)} ms); carga ${carga()}`);
