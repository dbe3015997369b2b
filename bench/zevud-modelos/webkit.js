// "Meus modelos" in WebKitGTK (the test build of the host, with the real
// file plugins and a temporary HOME): 50 templates of a 100-page petition
// with a letterhead picture; prints the ms to list and draw the grid, to
// save the 100-page document as a template (DOCX + thumbnail), and to make
// a new document from a template against opening the same file as a .docx
// (read + DOCX reader), alternating, min and median of each.
//   xvfb-run -a node bench/zevud-modelos/webkit.js [rodadas]
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync, mkdirSync, copyFileSync } from 'node:fs';
import { tmpdir, loadavg } from 'node:os';
import { join } from 'node:path';
import { RAIZ } from '../../tests/host/programa.js';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { docxLongo } from '../../web/zevud/testes/docxLongo.js';

const RODADAS = Number(process.argv[2] ?? 7);
const MODELOS = 50;

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-modelos-'));
try {
  const modelo = readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'));
  const longo = await docxLongo(modelo, 200);
  const docs = join(pasta, 'docs');
  mkdirSync(docs, { recursive: true });
  const arquivo = join(docs, 'Peticao.docx');
  writeFileSync(arquivo, longo);
  // The templates are the petition under 50 names, each with padding in a
  // part of its own, stored uncompressed: sizes spread from about 0.5 MB to 2.5 MB.
  const pastaModelos = join(pasta, 'casa', '.corvalindo', 'modelos');
  mkdirSync(pastaModelos, { recursive: true });
  const JSZip = (await import('jszip')).default;
  const tamanhos = [];
  for (let i = 0; i < MODELOS; i++) {
    const zip = await JSZip.loadAsync(longo);
    const alvo = 100 * 1024 + Math.round((i / (MODELOS - 1)) * (1.9 * 1024 * 1024));
    const falta = Math.max(0, alvo - longo.length);
    if (falta) zip.file('word/media/preenchimento.bin', new Uint8Array(falta).map((_, k) => (k * 2654435761) >>> 24), { compression: 'STORE' });
    const bytes = await zip.generateAsync({ type: 'uint8array' });
    writeFileSync(join(pastaModelos, `Modelo ${String(i + 1).padStart(2, '0')}.docx`), bytes);
    tamanhos.push(bytes.length);
  }
  copyFileSync(arquivo, join(pastaModelos, 'Modelo 01.docx'));

  const entrada = `
import { armazemDesktop, templateThumbnail, paginaNovo } from './web/zevud/modelos.js';
import { importDocx } from './web/zevud/leitorDocx.js';
import { exportDocx } from './web/zevud/escritorDocx.js';
import { readPath } from './web/shared/io.js';
import { esc } from './web/shared/uiComum.js';
const agora = () => performance.now();
const loja = armazemDesktop();
const r = { listar: [], salvar: [], modelo: [], abrir: [] };
// Thumbnails for every template first, as saving would have left them.
const lido = await importDocx(await loja.readTemplate('Modelo 01'));
const mini = await templateThumbnail(lido);
const nomes = (await loja.listTemplates()).map((m) => m.name);
const { fs, caminho } = await import('./web/shared/hospedeiro.js');
const dir = await caminho.join(await caminho.pastaPessoal(), '.corvalindo', 'modelos');
const png = Uint8Array.from(atob(mini.split(',')[1]), (c) => c.charCodeAt(0));
for (const n of nomes) await fs.writeFile(await caminho.join(dir, n + '.png'), png);
document.body.innerHTML = '<div id="backstage" class="open"><div class="bs-main">' + paginaNovo() + '</div></div>';
const grade = document.getElementById('meusModelos');
for (let i = 0; i < ${RODADAS}; i++) {
  const t0 = agora();
  const lista = await loja.listTemplates();
  grade.innerHTML = lista.map((m) => '<div class="tpl"><div class="thumb"><img class="mini" src="' + esc(m.thumb) + '"></div><div class="tpl-n">' + esc(m.name) + '</div></div>').join('');
  await Promise.all([...grade.querySelectorAll('img')].map((img) => img.decode().catch(() => {})));
  r.listar.push(agora() - t0);
  r.quantos = lista.length;
}
for (let i = 0; i < ${RODADAS}; i++) {
  const t0 = agora();
  const { blob } = await exportDocx(lido, 'Bench');
  const m = await templateThumbnail(lido);
  await loja.saveTemplate('Bench ' + i, blob, m);
  r.salvar.push(agora() - t0);
}
// Alternating: a new document from the template, then the same file opened as a .docx.
for (let i = 0; i < ${RODADAS}; i++) {
  let t0 = agora();
  await importDocx(await loja.readTemplate('Modelo 01'));
  r.modelo.push(agora() - t0);
  t0 = agora();
  const ref = await readPath(${JSON.stringify(arquivo)});
  await importDocx(ref.data);
  r.abrir.push(agora() - t0);
}
console.info('resultado: ' + JSON.stringify(r));
`;
  const r = await resultadoDePagina(pasta, entrada, { identificador: 'quorvane.zevud', ms: 600000 });
  const min = (v) => Math.min(...v).toFixed(0);
  const med = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)].toFixed(0);
  console.log(`carga da máquina: ${loadavg().map((x) => x.toFixed(2)).join(' ')}; ${r.quantos} modelos de ${Math.round(Math.min(...tamanhos) / 1024)} KB a ${Math.round(Math.max(...tamanhos) / 1024)} KB; documento de ${Math.round(statSync(arquivo).size / 1024)} KB`);
  console.log(`Meus modelos (listar e desenhar): min ${min(r.listar)} ms, mediana ${med(r.listar)} ms (meta ≤ 500 ms)`);
  console.log(`salvar como modelo (DOCX + miniatura) do documento de 100 páginas: min ${min(r.salvar)} ms, mediana ${med(r.salvar)} ms`);
  console.log(`novo a partir do modelo: min ${min(r.modelo)} ms, mediana ${med(r.modelo)} ms; abrir o mesmo .docx: min ${min(r.abrir)} ms, mediana ${med(r.abrir)} ms; razão das medianas ${(med(r.modelo) / med(r.abrir)).toFixed(2)} (meta ≤ 1,1)`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
