// Pictures in the word processor, in chromium and in the real host
// (build/corvalindo-teste-host under Xvfb when there is no display):
// milliseconds of readImage and of inserting (read, scale, insert, drawn)
// a 24-megapixel JPEG and a 12-megapixel PNG with transparency, of reading
// an A4 letterhead scanned at 300 dpi as the letterhead chooser does, with
// the bytes each inserts; then the time of one typed character on page 90
// of a 100-page document with and without 20 inserted photos. Goals: a
// 24-megapixel photo inserted in at most 1.5 s in the real host; typing
// with the photos within 1.2x the time without them. The machine's load is
// printed with the figures.
//
//   node bench/zevud-imagens/imagens.js [repetições]
import { spawnSync } from 'node:child_process';
import { loadavg } from 'node:os';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { pastaImagens } from '../../web/zevud/testes/imagensTeste.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const REPETICOES = Number(process.argv[2] ?? 3);
const DOCX = join(AQUI, '..', 'zevud-paginas', 'cem-paginas.docx');
const IMAGENS = pastaImagens();
const ARQUIVOS = ['foto-24mp.jpg', 'transparente-12mp.png', 'timbrado-a4-300dpi.jpg', 'foto-4000x3000.jpg'];

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

// The measuring code, the same in both web views; `base` is where web/ is
// from the bundler's folder, `buscar(nome)` gives a file's bytes.
const medicao = (base) => `
import '${base}/zevud/testes/paginaTeste.js';
import { readImage, criarImagens } from '${base}/zevud/imagens.js';
import { LADO_TIMBRADO } from '${base}/zevud/timbrado.js';

const quadro = () => new Promise((ok) => requestAnimationFrame(() => ok()));
const mediana = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const tamanho = (src) => Math.round((src.length - src.indexOf(',') - 1) * 3 / 4);

window.medirImagens = async (buscar, repeticoes) => {
  const arquivo = async (nome, tipo) => new File([await buscar(nome)], nome, { type: tipo });
  const r = { leitura: {}, insercao: {} };
  const docx = await buscar('cem-paginas.docx');
  const app = () => {
    const vista = zevud.vista();
    return { ativo: () => vista.editor, hfAberto: () => false, vista, toast: (t) => { throw new Error(t); } };
  };
  for (const [nome, tipo, lado] of [['foto-24mp.jpg', 'image/jpeg'], ['transparente-12mp.png', 'image/png'], ['timbrado-a4-300dpi.jpg', 'image/jpeg', LADO_TIMBRADO]]) {
    const f = await arquivo(nome, tipo);
    const tempos = [];
    let bytes = 0;
    for (let i = 0; i < repeticoes; i++) {
      const t0 = performance.now();
      const img = await readImage(f, lado);
      tempos.push(performance.now() - t0);
      bytes = tamanho(img.src);
    }
    r.leitura[nome] = { ms: mediana(tempos), bytes, arquivo: f.size };
  }
  // Inserting: read, scale, insert at the caret and the picture drawn on its page.
  await zevud.montar({ doc: { type: 'doc', content: [{ type: 'paragraph' }] } });
  for (const [nome, tipo] of [['foto-24mp.jpg', 'image/jpeg'], ['transparente-12mp.png', 'image/png']]) {
    const f = await arquivo(nome, tipo);
    const tempos = [];
    let bytes = 0;
    for (let i = 0; i < repeticoes; i++) {
      const imagens = criarImagens(app());
      const ed = zevud.vista().editor;
      const antes = ed.view.dom.querySelectorAll('img').length;
      const t0 = performance.now();
      await imagens.insertImageFile(f);
      const img = ed.view.dom.querySelectorAll('img')[antes];
      await img.decode();
      await quadro();
      tempos.push(performance.now() - t0);
      bytes = tamanho(img.getAttribute('src'));
    }
    r.insercao[nome] = { ms: mediana(tempos), bytes };
  }
  // Typing on page 90 of 100 pages, without and then with 20 photos spread over the document.
  const digitar = async () => {
    const v = [];
    for (let i = 0; i < repeticoes + 2; i++) {
      await zevud.prepararDigitacao(90);
      v.push((await zevud.digitar()).transacao);
    }
    return mediana(v);
  };
  await zevud.montar(await zevud.lerDocx(docx));
  await zevud.esperarLayout();
  r.semFotos = await digitar();
  const foto = await readImage(await arquivo('foto-4000x3000.jpg', 'image/jpeg'));
  const ed = zevud.vista().editor;
  const blocos = [];
  ed.state.doc.forEach((no, pos) => { if (no.type.name === 'paragraph') blocos.push(pos); });
  const tr = ed.state.tr;
  for (let k = 19; k >= 0; k--) {
    const pos = blocos[Math.floor((k + 0.5) * blocos.length / 20)];
    tr.insert(pos, ed.schema.nodes.image.create({ src: foto.src, alt: 'foto', width: 602, height: 452 }));
  }
  ed.view.dispatch(tr);
  await Promise.all([...ed.view.dom.querySelectorAll('img')].map((i) => i.decode().catch(() => {})));
  await zevud.esperarLayout();
  r.paginasComFotos = zevud.vista().pageCount();
  r.comFotos = await digitar();
  return r;
};
window.benchPronto = true;
`;

function imprimir(nome, r) {
  const ms = (v) => `${v.toFixed(0).padStart(6)} ms`;
  const kb = (b) => `${(b / 1024).toFixed(0).padStart(6)} KiB`;
  console.log(`${nome} (carga da máquina ${loadavg().map((l) => l.toFixed(1)).join(' ')})`);
  for (const [arquivo, { ms: t, bytes, arquivo: original }] of Object.entries(r.leitura)) {
    console.log(`  readImage ${arquivo.padEnd(24)} ${ms(t)}  ${kb(original)} -> ${kb(bytes)}`);
  }
  for (const [arquivo, { ms: t, bytes }] of Object.entries(r.insercao)) {
    console.log(`  inserir   ${arquivo.padEnd(24)} ${ms(t)}  inseridos ${kb(bytes)}`);
  }
  console.log(`  digitar na página 90, sem fotos          ${ms(r.semFotos)}`);
  console.log(`  digitar na página 90, com 20 fotos       ${ms(r.comFotos)}  (${r.paginasComFotos} páginas; ${(r.comFotos / r.semFotos).toFixed(2)}x)`);
}

async function chromium() {
  const sessao = await abrirPaginaTeste(medicao('..'));
  try {
    const { pagina } = sessao;
    await pagina.waitForFunction(() => window.benchPronto && window.zevud);
    const dados = Object.fromEntries([...ARQUIVOS.map((n) => [n, join(IMAGENS, n)]), ['cem-paginas.docx', DOCX]]
      .map(([n, c]) => [n, readFileSync(c).toString('base64')]));
    return await pagina.evaluate(async ({ dados, repeticoes }) => window.medirImagens(
      async (nome) => Uint8Array.from(atob(dados[nome]), (c) => c.charCodeAt(0)), repeticoes), { dados, repeticoes: REPETICOES });
  } finally {
    await sessao.fechar();
  }
}

async function host() {
  const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-bench-imagens-'));
  try {
    const entrada = `${medicao('./web')}
try {
  const r = await window.medirImagens(async (nome) => new Uint8Array(await (await fetch(nome)).arrayBuffer()), ${REPETICOES});
  console.info('resultado: ' + JSON.stringify(r));
} catch (e) {
  console.info('resultado: ' + JSON.stringify({ falha: String(e && e.stack || e) }));
}`;
    const r = await resultadoDePagina(raiz, entrada, {
      identificador: 'quorvane.zevud', ms: 900000, corpo: '<div id="app"></div>', arquivos: [...ARQUIVOS.map((n) => join(IMAGENS, n)), DOCX],
    });
    if (r.falha) throw new Error(r.falha);
    return r;
  } finally {
    rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

imprimir('chromium', await chromium());
try {
  imprimir('host (WebKitGTK)', await host());
} catch (e) {
  console.log(`host: não medido (${e.message.split('\n')[0]})`);
}
