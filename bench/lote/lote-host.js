// The batch benchmark's runs inside the real web view: a page of the test
// build of the host lists the input folder, signs every file through the
// shell's file system into a folder and into a ZIP, and tells each phase on
// its console; meanwhile the resident memory of its web process is sampled,
// so each phase gets its own peak.
import { mkdirSync, readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { montarPaginaHost } from '../../tests/host/paginaHost.js';
import { RAIZ, iniciarPrograma, processosDePagina } from '../../tests/host/programa.js';

const ENTRADA = (c) => `
import { fs } from './web/shared/hospedeiro.js';
import { abrirPfx } from './web/pdf/assinatura/pfx.js';
import { perfilPorId, assinarComPerfil } from './web/pdf/assinatura/perfis.js';
import { assinarLote } from './web/pdf/lote/lote.js';
import { listarPastaLocal } from './web/pdf/lote/fontes.js';
import { destinoPastaLocal, destinoZip } from './web/pdf/lote/destinos.js';
const c = ${JSON.stringify(c)};
const espera = () => new Promise((ok) => setTimeout(ok, 500));
try {
  const assinador = await abrirPfx(await fs.readFile(c.pfx), 'segredo');
  const itens = await listarPastaLocal(fs, c.entrada, false);
  const bytes = await itens[0].ler();
  const tempos = [];
  for (let i = 0; i < 5; i++) {
    const t0 = performance.now();
    await assinarComPerfil(perfilPorId('pdf-pades'), { nome: itens[0].nome, bytes }, assinador);
    tempos.push(performance.now() - t0);
  }
  const sozinha = tempos.sort((a, b) => a - b)[2];
  const resultados = {};
  for (const [nome, perfil, pasta] of [['PAdES numa pasta', 'pdf-pades', 'pades'], ['.p7s destacado numa pasta', 'serpro-arquivo', 'p7s'], ['PAdES num ZIP', 'pdf-pades', null]]) {
    await espera();
    console.info('fase: ' + nome);
    if (pasta) await fs.mkdir(c.saida + '/' + pasta, { recursive: true });
    const d = pasta ? destinoPastaLocal(c.saida + '/' + pasta) : destinoZip('Assinados');
    const t0 = performance.now();
    const r = await assinarLote(itens, { perfil: perfilPorId(perfil), assinador }, {}, d);
    if (!pasta) await d.finalizarZip();
    resultados[nome] = { ms: performance.now() - t0, erros: r.erros, erro: r.itens.find((i) => i.estado === 'erro')?.mensagem };
    await espera();
  }
  console.info('fase: fim');
  console.info('resultado: ' + JSON.stringify({ sozinha, resultados }));
} catch (e) {
  console.info('resultado: ' + JSON.stringify({ falha: String(e && e.stack || e) }));
}
`;

function rssMb(pid) {
  try {
    const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) / 1024 : 0;
  } catch {
    return 0;
  }
}

/** Runs the batch phases in the host; {sozinha, resultados: {nome: {ms, pico}}}. */
export async function rodarNoHost(entrada, saida, pfx) {
  const pasta = mkdtempSync(join(tmpdir(), 'bench-lote-host-'));
  const paginas = join(pasta, 'paginas');
  const execucao = join(pasta, 'run');
  mkdirSync(paginas);
  mkdirSync(execucao, { mode: 0o700 });
  mkdirSync(saida, { recursive: true });
  writeFileSync(join(pasta, 'pfx.p12'), pfx);
  await montarPaginaHost(paginas, { nome: 'pagina', entrada: ENTRADA({ entrada, saida, pfx: join(pasta, 'pfx.p12') }) });
  const p = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(pasta, 'casa'),
      XDG_RUNTIME_DIR: execucao,
      CORVALINDO_TESTE_ID: 'quorvane.pdf',
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'pagina.html',
      CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
    },
  });
  const picos = {};
  let fase = null;
  const amostra = setInterval(() => {
    if (!fase) return;
    const rss = processosDePagina(p.processo.pid).reduce((s, pid) => s + rssMb(pid), 0);
    picos[fase] = Math.max(picos[fase] ?? 0, rss);
  }, 100);
  const fases = setInterval(() => {
    const ultima = p.eventos.filter((e) => typeof e.texto === 'string' && e.texto.includes('fase: ')).at(-1);
    if (ultima) fase = ultima.texto.slice(ultima.texto.indexOf('fase: ') + 6);
  }, 50);
  try {
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), 3_600_000);
    const r = JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 11));
    if (r.falha) throw new Error(r.falha);
    for (const [nome, v] of Object.entries(r.resultados)) {
      if (v.erros) throw new Error(`${nome}: ${v.erros} erros (${v.erro})`);
      v.pico = picos[nome] ?? 0;
    }
    return r;
  } finally {
    clearInterval(amostra);
    clearInterval(fases);
    p.encerrar();
    await p.fim;
  }
}
