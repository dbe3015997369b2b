// The word processor's PDF export in the real host (build/corvalindo-teste-host,
// WebKitGTK, under Xvfb when there is no display): the 100-page DOCX of
// bench/zevud-paginas and a 30-page document with 20 photos, exported
// "padrao" and "reduzido", against LibreOffice headless --convert-to pdf of
// the same files (its start-up included, as a user waits for it), runs
// alternating. Prints ms and bytes of both, the web process's memory idle
// with the document open and at its peak during the export, with the
// machine's load. Then the judge a filing needs: whether each PDF, ours
// and LibreOffice's, holds every word of the document once and in order
// (pdftotext page by page against the editor's own text, the header's and
// footer's words set apart on each page), with the first places that differ.
// A folder given second keeps the PDFs and the documents' texts.
//
//   node bench/zevud-exportar-pdf/exportar.js [repetições] [pasta para guardar os PDFs]
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, statSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { iniciarPrograma, processosDePagina, RAIZ } from '../../tests/host/programa.js';
import { montarPaginaHost } from '../../tests/host/paginaHost.js';
import { conferirPalavras, descreverConferencia } from '../../tests/host/palavrasPdf.js';
import { mediana } from '../medida.js';

const REPETICOES = Number(process.argv[2] ?? 3);
const GUARDAR = process.argv[3] ?? null;
const CEM = join(RAIZ, 'bench', 'zevud-paginas', 'cem-paginas.docx');

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const PASTA = mkdtempSync(join(tmpdir(), 'corvalindo-bench-exportar-'));
process.on('exit', () => rmSync(PASTA, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }));
const SAIDA = join(PASTA, 'saida');
mkdirSync(SAIDA);

// The page opens each document, says "pronto" and waits for the go-ahead
// file; then it exports it `REPETICOES` times in each quality, saying
// "inicio"/"fim" around each run, and writes the files and, for the photo
// document, its DOCX for LibreOffice.
const ENTRADA = `
import './web/zevud/testes/paginaTeste.js';
import * as exportar from './web/zevud/exportarPdf.js';
import { exportDocx } from './web/zevud/escritorDocx.js';
import { snapshot as instantaneo } from './web/zevud/modelo.js';
import { fs } from './web/shared/hospedeiro.js';
const SAIDA = ${JSON.stringify(SAIDA)};
const diga = (rotulo, valor) => console.info('bench ' + rotulo + ': ' + JSON.stringify(valor));
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
const esperarSinal = async (nome) => { while (!(await fs.exists(SAIDA + '/' + nome))) await pausa(50); };

// The photos are JPEG files made by ImageMagick before the page opens
// (fotos.js below); the page only reads them.
async function foto(k) {
  const blob = await (await fetch('foto-' + k + '.jpg')).blob();
  return new Promise((ok, falhar) => {
    const leitor = new FileReader();
    leitor.onload = () => ok(leitor.result);
    leitor.onerror = () => falhar(leitor.error);
    leitor.readAsDataURL(blob);
  });
}

function documentoComFotos(fotos) {
  const p = (t) => ({ type: 'paragraph', content: [{ type: 'text', text: t }] });
  const conteudo = [];
  for (let pg = 0; pg < 30; pg++) {
    conteudo.push(p('Laudo fotográfico, folha ' + (pg + 1) + '. Vistoria do imóvel locado, conforme o contrato e a notificação extrajudicial.'));
    if (pg < 20) conteudo.push({ type: 'image', attrs: { src: fotos[pg], width: 453, height: 302 } });
    for (let i = 0; i < (pg < 20 ? 8 : 30); i++) conteudo.push(p('Descrição do estado de conservação do cômodo ' + (i + 1) + ', com as marcas de uso observadas.'));
    if (pg < 29) conteudo.push({ type: 'pageBreak' });
  }
  return { type: 'doc', content: conteudo };
}

// The text the document holds: the body, and the header's and footer's texts repeated on each page.
function textoDe(no) {
  if (Array.isArray(no)) return no.map(textoDe).join(' ');
  if (!no || typeof no !== 'object') return '';
  return (typeof no.text === 'string' ? no.text : '') + ' ' + textoDe(no.content ?? []);
}

async function medir(nome) {
  const v = zevud.vista();
  const corpo = v.editor.state.doc.textBetween(0, v.editor.state.doc.content.size, '\\n', ' ');
  const texto = { corpo, cabecalho: textoDe(v.hf?.header ?? []), rodape: textoDe(v.hf?.footer ?? []) };
  await fs.writeFile(SAIDA + '/' + nome + '-texto.json', new TextEncoder().encode(JSON.stringify(texto)));
  diga('pronto', { nome, paginas: zevud.vista().pageCount() });
  await esperarSinal(nome + '-vai');
  const runs = [];
  for (let i = 0; i < ${REPETICOES}; i++) {
    for (const qualidade of ['padrao', 'reduzido']) {
      diga('inicio', { nome, qualidade });
      const r = await exportar.gerarPdf({ editor: zevud.vista().editor }, { qualidade, cinza: false, intervalo: { modo: 'todas' }, limiteMB: 0, titulo: nome, autor: '' });
      diga('fim', { nome, qualidade });
      await fs.writeFile(SAIDA + '/' + nome + '-' + qualidade + '.pdf', r.bytes);
      runs.push({ qualidade, ms: r.ms, bytes: r.bytes.length, paginas: r.paginas });
      await esperarSinal(nome + '-' + i + '-' + qualidade);
    }
  }
  return runs;
}

try {
  const cem = new Uint8Array(await (await fetch('cem-paginas.docx')).arrayBuffer());
  await zevud.montar(await zevud.lerDocx(cem));
  await zevud.esperarLayout();
  const r1 = await medir('cem');
  const fotos = [];
  for (let k = 0; k < 20; k++) fotos.push(await foto(k));
  await zevud.montar({ doc: documentoComFotos(fotos) });
  await zevud.esperarLayout();
  await Promise.all([...document.images].map((i) => i.decode().catch(() => {})));
  await zevud.esperarLayout();
  const v = zevud.vista();
  const { blob } = await exportDocx(instantaneo(v.editor, v.page, v.hf), 'fotos');
  await fs.writeFile(SAIDA + '/fotos.docx', new Uint8Array(await blob.arrayBuffer()));
  const r2 = await medir('fotos');
  diga('resultado', { cem: r1, fotos: r2 });
} catch (e) {
  diga('resultado', { falha: String(e && e.stack || e) });
}
`;

function memoria(pid) {
  try {
    return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
  } catch {
    return NaN;
  }
}

const soffice = ['/usr/bin/soffice', '/usr/bin/libreoffice'].find((c) => existsSync(c));

/** LibreOffice's own PDF of `docx`: wall time (ms, start-up included) and bytes. */
function libreoffice(docx) {
  const saida = join(PASTA, 'lo');
  mkdirSync(saida, { recursive: true });
  const t0 = performance.now();
  execFileSync(soffice, ['--headless', `-env:UserInstallation=file://${join(PASTA, 'perfil-lo')}`, '--convert-to', 'pdf', '--outdir', saida, docx],
    { stdio: 'ignore', timeout: 600000 });
  const ms = performance.now() - t0;
  const pdf = readdirSync(saida).find((n) => n.endsWith('.pdf'));
  const bytes = statSync(join(saida, pdf)).size;
  // Kept for the comparison of pages and words below, by the document's name.
  const nome = docx === CEM ? 'cem' : 'fotos';
  renameSync(join(saida, pdf), join(PASTA, `${nome}-libreoffice.pdf`));
  return { ms, bytes };
}

// Twenty 3000 x 2000 camera-like photos (a colour gradient with grain), about 2.5 MB each.
const FOTOS = [];
for (let k = 0; k < 20; k++) {
  const destino = join(PASTA, `foto-${k}.jpg`);
  execFileSync('convert', ['-size', '3000x2000', `gradient:hsl(${(k * 37) % 360},50%,60%)-#f4efe3`, '-attenuate', '0.4', '+noise', 'Gaussian',
    '-quality', '90', destino], { stdio: ['ignore', 'ignore', 'inherit'] });
  FOTOS.push(destino);
}

const paginas = join(PASTA, 'paginas');
mkdirSync(paginas);
await montarPaginaHost(paginas, { nome: 'bench', entrada: ENTRADA, arquivos: [CEM, ...FOTOS] });
const cargaAntes = loadavg()[0];
const p = iniciarPrograma('teste-host', {
  ambiente: {
    HOME: join(PASTA, 'casa'),
    CORVALINDO_TESTE_ID: 'quorvane.zevud',
    CORVALINDO_TESTE_PAGINAS: paginas,
    CORVALINDO_TESTE_PAGINA: 'bench.html',
    CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
  },
});
// The page's next line "bench <rotulo>: <json>" that `pred` accepts; each line is taken once.
const vistas = new Set();
const valorDe = (x, rotulo) => JSON.parse(x.texto.slice(x.texto.indexOf(`bench ${rotulo}: `) + rotulo.length + 8));
async function linha(rotulo, pred = () => true, ms = 900000) {
  const x = await p.esperar((e) => typeof e.texto === 'string' && !vistas.has(e) && e.texto.includes(`bench ${rotulo}: `)
    && pred(valorDe(e, rotulo)), ms);
  vistas.add(x);
  return valorDe(x, rotulo);
}
const vai = (nome) => execFileSync('touch', [join(SAIDA, nome)]);

const lo = { cem: [], fotos: [] };
const memorias = {};
try {
  for (const nome of ['cem', 'fotos']) {
    const pronto = await linha('pronto', (v) => v.nome === nome);
    const [web] = processosDePagina(p.processo.pid);
    const ocioso = memoria(web);
    let pico = ocioso;
    vai(`${nome}-vai`);
    for (let i = 0; i < REPETICOES; i++) {
      for (const qualidade of ['padrao', 'reduzido']) {
        await linha('inicio', (v) => v.nome === nome && v.qualidade === qualidade);
        const amostra = setInterval(() => { pico = Math.max(pico, memoria(web)); }, 50);
        await linha('fim', (v) => v.nome === nome && v.qualidade === qualidade);
        clearInterval(amostra);
        // LibreOffice between our runs, on the same machine.
        if (soffice && qualidade === 'reduzido') {
          const docx = nome === 'cem' ? CEM : join(SAIDA, 'fotos.docx');
          lo[nome].push(libreoffice(docx));
        }
        vai(`${nome}-${i}-${qualidade}`);
      }
    }
    memorias[nome] = { paginas: pronto.paginas, ocioso, pico };
  }
  const r = await linha('resultado');
  if (r.falha) throw new Error(r.falha);
  const cargaDepois = loadavg()[0];
  console.log(`carga da máquina: ${cargaAntes.toFixed(1)} antes, ${cargaDepois.toFixed(1)} depois (média de 1 min; 8 núcleos)`);
  for (const nome of ['cem', 'fotos']) {
    const m = memorias[nome];
    console.log(`${nome === 'cem' ? 'DOCX de 100 páginas' : 'documento de 30 páginas com 20 fotos'} (${m.paginas} páginas na vista), mediana de ${REPETICOES}:`);
    for (const qualidade of ['padrao', 'reduzido']) {
      const runs = r[nome].filter((x) => x.qualidade === qualidade);
      console.log(`  Corvalindo ${qualidade.padEnd(8)} ${mediana(runs.map((x) => x.ms)).toFixed(0).padStart(7)} ms  ${String(runs[0].bytes).padStart(10)} bytes  ${runs[0].paginas} páginas`);
    }
    if (lo[nome].length) {
      console.log(`  LibreOffice        ${mediana(lo[nome].map((x) => x.ms)).toFixed(0).padStart(7)} ms  ${String(lo[nome][0].bytes).padStart(10)} bytes  (--convert-to pdf, com a partida)`);
    } else {
      console.log('  LibreOffice        não instalado nesta máquina: sem comparação');
    }
    console.log(`  processo web: ${m.ocioso.toFixed(0)} MB com o documento aberto, pico de ${m.pico.toFixed(0)} MB exportando (${(m.pico / m.ocioso).toFixed(2)}x)`);
    // The judge a filing needs: every word of the document once and in order.
    const texto = JSON.parse(readFileSync(join(SAIDA, `${nome}-texto.json`), 'utf8'));
    const pdfs = [['Corvalindo', join(SAIDA, `${nome}-padrao.pdf`)], ['LibreOffice', join(PASTA, `${nome}-libreoffice.pdf`)]];
    for (const [quem, pdf] of pdfs) {
      if (!existsSync(pdf)) continue;
      const [primeira, ...resto] = descreverConferencia(conferirPalavras(pdf, texto));
      console.log(`  texto no PDF ${quem === 'Corvalindo' ? 'nosso' : 'do LibreOffice'}: ${primeira}`);
      for (const l of resto) console.log(`    ${l}`);
    }
    if (GUARDAR) {
      mkdirSync(GUARDAR, { recursive: true });
      for (const arq of [`${nome}-padrao.pdf`, `${nome}-reduzido.pdf`, `${nome}-texto.json`]) copyFileSync(join(SAIDA, arq), join(GUARDAR, arq));
      if (existsSync(pdfs[1][1])) copyFileSync(pdfs[1][1], join(GUARDAR, `${nome}-libreoffice.pdf`));
    }
  }
} finally {
  p.encerrar();
  await p.fim;
}
