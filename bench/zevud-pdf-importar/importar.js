// Opening a PDF for editing, measured where users run it: a 100-page text
// PDF (LibreOffice's export of bench/zevud-paginas/cem-paginas.docx) and a
// 300-page one written by our own PDF writer. In the test host's WebKitGTK
// page: ms for PDF.js's text extraction and for our grouping separately,
// and the longest gap between painted frames while it runs (the progress
// must repaint at least every 250 ms). In the real program
// (build/corvalindo-zevud, the PDF on its command line): ms from the start
// to the editable document and to every page laid out, beside a start
// without a file. Prints the machine's load with each figure.
//
//   node bench/zevud-pdf-importar/importar.js [repetições]
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { iniciarPrograma, linhaDaPagina } from '../../tests/host/programa.js';
import { montarPaginaHost } from '../../tests/host/paginaHost.js';
import { EscritorPdf, larguraTexto, paraWinAnsi } from '../../web/shared/escritorPdf.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const RAIZ = join(AQUI, '..', '..');
const REPETICOES = Number(process.argv[2] ?? 3);

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const PASTA = mkdtempSync(join(tmpdir(), 'corvalindo-bench-pdf-importar-'));
process.on('exit', () => rmSync(PASTA, { recursive: true, force: true }));
const carga = () => `carga ${loadavg().map((v) => v.toFixed(1)).join(' ')}`;
const mediana = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const ms = (v) => `${v.toFixed(0).padStart(7)} ms`;

/** The 100-page PDF: LibreOffice's export of the 100-page DOCX (a few seconds of LibreOffice's own start). */
function cemPaginas() {
  execFileSync('soffice', ['--headless', `-env:UserInstallation=file://${join(PASTA, 'perfil-lo')}`, '--convert-to', 'pdf',
    '--outdir', PASTA, join(RAIZ, 'bench', 'zevud-paginas', 'cem-paginas.docx')], { stdio: 'ignore', timeout: 300000 });
  return join(PASTA, 'cem-paginas.pdf');
}

/** 300 pages of justified 12-pt paragraphs with a footer "Página n", from our PDF writer. */
function trezentasPaginas() {
  const PX = 96 / 72;
  const e = new EscritorPdf({ titulo: 'Trezentas páginas' });
  const frase = paraWinAnsi('O autor vem respeitosamente à presença de Vossa Excelência expor e requerer o que segue, com fundamento '
    + 'nos artigos 186 e 927 do Código Civil, em consideração aos fatos que passa a narrar. ');
  const palavras = frase.repeat(6).trim().split(' ');
  const largura = 794 - 192;
  for (let n = 1; n <= 300; n++) {
    const pg = e.addPage(794, 1123);
    let y = 130;
    while (y < 1000) {
      let linha = '';
      const linhas = [];
      for (const p of palavras) {
        const tenta = linha ? `${linha} ${p}` : p;
        if (larguraTexto(tenta, 'Times-Roman') * 12 * PX / 1000 > largura && linha) {
          linhas.push(linha);
          linha = p;
        } else linha = tenta;
      }
      linhas.push(linha);
      for (let i = 0; i < linhas.length && y < 1000; i++, y += 18 * PX) {
        pg.text(linhas[i], 96, y, 12 * PX, 'Times-Roman', [0, 0, 0], i < linhas.length - 1 ? largura : undefined);
      }
      y += 12 * PX;
    }
    pg.text(paraWinAnsi(`Página ${n}`), 380, 1080, 10 * PX, 'Times-Roman', [0, 0, 0]);
    pg.fim();
  }
  const caminho = join(PASTA, 'trezentas.pdf');
  writeFileSync(caminho, e.build());
  return caminho;
}

const ENTRADA = `
import { carregarPdfJs, FabricaFontesPadrao } from './web/shared/pdfjs.js';
import { lerPaginasPdf } from './web/zevud/importarPdf.js';
import { montarDocumento } from './web/zevud/agruparPdf.js';
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
try {
  const lib = await carregarPdfJs();
  const saida = {};
  for (const nome of ${JSON.stringify(['cem-paginas.pdf', 'trezentas.pdf'])}) {
    const bytes = new Uint8Array(await (await fetch(nome)).arrayBuffer());
    saida[nome] = [];
    for (let i = 0; i < ${REPETICOES}; i++) {
      let ultimo = performance.now();
      let maiorVao = 0;
      let ativo = true;
      const quadro = (t) => { maiorVao = Math.max(maiorVao, t - ultimo); ultimo = t; if (ativo) requestAnimationFrame(quadro); };
      requestAnimationFrame(quadro);
      const t0 = performance.now();
      const paginas = await lerPaginasPdf(bytes, lib, { fabricaFontes: FabricaFontesPadrao, progresso: () => {} });
      const t1 = performance.now();
      const vaoLendo = maiorVao;
      const r = montarDocumento(paginas);
      const t2 = performance.now();
      await new Promise((ok) => requestAnimationFrame(ok));
      ativo = false;
      saida[nome].push({ ler: t1 - t0, agrupar: t2 - t1, paginas: r.paginas, blocos: r.file.doc.content.length, vaoLendo, maiorVao });
    }
  }
  diga(saida);
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}
`;

async function naPaginaDeTeste(arquivos) {
  const raiz = join(PASTA, 'host');
  const paginas = join(raiz, 'paginas');
  mkdirSync(paginas, { recursive: true });
  await montarPaginaHost(paginas, { nome: 'bench', entrada: ENTRADA, arquivos });
  const pdfjs = dirname(createRequire(import.meta.url).resolve('pdfjs-dist/package.json'));
  mkdirSync(join(paginas, 'js'));
  cpSync(join(pdfjs, 'legacy', 'build', 'pdf.worker.min.js'), join(paginas, 'js', 'pdf.worker.min.js'));
  cpSync(join(pdfjs, 'standard_fonts'), join(paginas, 'standard_fonts'), { recursive: true });
  const p = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(raiz, 'casa'),
      CORVALINDO_TESTE_ID: 'quorvane.zevud',
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'bench.html',
    },
  });
  try {
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), 900000);
    const r = JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 'resultado: '.length));
    if (r.falha) throw new Error(r.falha);
    return r;
  } finally {
    p.encerrar();
    await p.fim;
  }
}

/** The real program started with `arquivo` (or none): ms to "aberto" (or "pronto") and to "paginado". */
async function noPrograma(arquivo, n) {
  const raiz = join(PASTA, `programa-${n}`);
  mkdirSync(join(raiz, 'run'), { recursive: true, mode: 0o700 });
  const t0 = performance.now();
  const p = iniciarPrograma('zevud', {
    argumentos: arquivo ? [arquivo] : [],
    ambiente: {
      HOME: join(raiz, 'casa'), XDG_DATA_HOME: join(raiz, 'dados'), XDG_CACHE_HOME: join(raiz, 'cache'),
      XDG_CONFIG_HOME: join(raiz, 'config'), XDG_RUNTIME_DIR: join(raiz, 'run'),
    },
  });
  const vistas = new Set();
  try {
    if (!arquivo) {
      await linhaDaPagina(p, 'zevud: pronto ', { vistas, ms: 120000 });
      return { pronto: performance.now() - t0 };
    }
    await linhaDaPagina(p, 'zevud: aberto ', { vistas, ms: 600000 });
    const aberto = performance.now() - t0;
    await linhaDaPagina(p, 'zevud: paginado ', { vistas, ms: 900000 });
    return { aberto, paginado: performance.now() - t0 };
  } finally {
    p.encerrar('SIGKILL');
    await p.fim;
  }
}

const cem = cemPaginas();
const trezentas = trezentasPaginas();
console.log(`PDFs: ${cem} (${readFileSync(cem).length} bytes), ${trezentas} (${readFileSync(trezentas).length} bytes)`);

const h = await naPaginaDeTeste([cem, trezentas]);
for (const [nome, voltas] of Object.entries(h)) {
  const ler = mediana(voltas.map((v) => v.ler));
  const agrupar = mediana(voltas.map((v) => v.agrupar));
  console.log(`WebKitGTK, ${nome}: ${voltas[0].paginas} páginas, ${voltas[0].blocos} parágrafos, mediana de ${voltas.length} (${carga()})`);
  console.log(`  PDF.js: extrair o texto       ${ms(ler)}`);
  console.log(`  nosso agrupamento             ${ms(agrupar)} (${((agrupar / (ler + agrupar)) * 100).toFixed(1)} % da importação)`);
  console.log(`  maior intervalo entre quadros ${ms(Math.max(...voltas.map((v) => v.vaoLendo)))} lendo, ${ms(Math.max(...voltas.map((v) => v.maiorVao)))} com o agrupamento`);
}

for (const [nome, arquivo] of [['sem arquivo', null], ['cem-paginas.pdf', cem], ['trezentas.pdf', trezentas]]) {
  const voltas = [];
  for (let i = 0; i < REPETICOES; i++) voltas.push(await noPrograma(arquivo, `${nome}-${i}`.replace(/\W/g, '')));
  if (!arquivo) {
    console.log(`programa real, partida sem arquivo: ${ms(mediana(voltas.map((v) => v.pronto)))} (${carga()})`);
    continue;
  }
  console.log(`programa real, ${nome} na linha de comando, mediana de ${voltas.length} (${carga()})`);
  console.log(`  até o documento editável      ${ms(mediana(voltas.map((v) => v.aberto)))}`);
  console.log(`  até todas as páginas          ${ms(mediana(voltas.map((v) => v.paginado)))}`);
}
