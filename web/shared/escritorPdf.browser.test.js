import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { servirWeb, abrirNavegador, abrirPagina } from '../../tests/harness/navegador.js';

// The test page sits beside the built entry pages (dist/web), so the loader
// finds the worker and the standard fonts where the programs have them.
const ENTRADA = `
import { EscritorPdf, paraWinAnsi } from './escritorPdf.js';
import { carregarPdfJs, FabricaFontesPadrao } from './pdfjs.js';

const pedidas = [];
class FabricaContada extends FabricaFontesPadrao {
  fetch(pedido) { pedidas.push(pedido.filename); return super.fetch(pedido); }
}

// A letterhead picture as the export makes it: canvas pixels encoded as JPEG.
async function timbre() {
  const canvas = document.createElement('canvas');
  canvas.width = 64;
  canvas.height = 16;
  const g = canvas.getContext('2d');
  g.fillStyle = '#1e3f73';
  g.fillRect(0, 0, 64, 16);
  g.fillStyle = '#f2b800';
  g.fillRect(8, 4, 20, 8);
  const blob = await new Promise((ok) => canvas.toBlob(ok, 'image/jpeg', 0.8));
  return { width: 64, height: 16, espaco: 'DeviceRGB', filtro: 'DCTDecode', dados: new Uint8Array(await blob.arrayBuffer()) };
}

async function documento(paginas) {
  const escritor = new EscritorPdf({ titulo: 'Contestação — página de teste', autor: 'Dr. João' });
  const imagem = escritor.addImage(await timbre());
  for (let i = 1; i <= paginas; i++) {
    const p = escritor.addPage(794, 1123);
    p.image(imagem, 0, 0, 794, 50, true);
    p.fill(60, 60, 674, 40, [230, 236, 245]);
    p.text(paraWinAnsi('Contestação nº ' + i + ' — réu: José Ângelo'), 76, 88, 18, 'Times-Bold', [20, 40, 80]);
    p.text(paraWinAnsi('Art. 335 do CPC: prazo de 15 dias úteis.'), 76, 140, 14, 'Helvetica', [0, 0, 0]);
    p.line(60, 160, 734, 160, 1, [120, 120, 120]);
    p.link(76, 126, 300, 16, 'https://www.planalto.gov.br/');
    p.fim();
  }
  return escritor.build();
}

window.teste = {
  async baixar(paginas) {
    const blob = new Blob([await documento(paginas)], { type: 'application/pdf' });
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = 'contestacao.pdf';
    document.body.append(a);
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  },
  async ler(paginas) {
    const pdfjs = await carregarPdfJs();
    const mesma = (await carregarPdfJs()) === pdfjs;
    // Without system fonts PDF.js asks the factory for every standard font it draws.
    const doc = await pdfjs.getDocument({ data: await documento(paginas), StandardFontDataFactory: FabricaContada, useSystemFonts: false, isEvalSupported: false }).promise;
    const pagina = await doc.getPage(1);
    const viewport = pagina.getViewport({ scale: 1 });
    const canvas = document.createElement('canvas');
    canvas.width = viewport.width;
    canvas.height = viewport.height;
    await pagina.render({ canvasContext: canvas.getContext('2d'), viewport }).promise;
    // Some ink landed where the title is.
    const pixels = canvas.getContext('2d').getImageData(60, 60, 500, 30).data;
    let escuros = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i] < 128) escuros++;
    const texto = (await pagina.getTextContent()).items.map((i) => i.str).join('');
    const total = doc.numPages;
    await doc.destroy();
    return { mesma, total, texto, escuros, pedidas: [...new Set(pedidas)].sort(), worker: pdfjs.GlobalWorkerOptions.workerSrc };
  },
};
window.pronto = true;
`;

let servidor, navegador, pagina;
const pedidos = [];
before(async () => {
  const { outputFiles: [js] } = await build({
    stdin: { contents: ENTRADA, resolveDir: dirname(fileURLToPath(import.meta.url)), sourcefile: 'teste-pdf.js', loader: 'js' },
    bundle: true, format: 'esm', write: false, logLevel: 'error', target: ['chrome110'],
  });
  servidor = await servirWeb({
    extras: {
      '/teste-pdf.html': { corpo: '<!doctype html><html lang="pt-BR"><head><meta charset="utf-8"><title>Teste</title><script type="module" src="js/teste-pdf.js"></script></head><body></body></html>' },
      '/js/teste-pdf.js': { tipo: 'text/javascript; charset=utf-8', corpo: js.contents },
    },
  });
  navegador = await abrirNavegador();
  pagina = await abrirPagina(navegador, 'about:blank');
  pagina.on('request', (r) => pedidos.push(new URL(r.url()).pathname));
  await pagina.goto(`${servidor.url}/teste-pdf.html`);
  await pagina.waitForFunction(() => window.pronto === true);
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

test('a página gera e salva um PDF de várias páginas que os verificadores aceitam', async () => {
  const pasta = mkdtempSync(join(tmpdir(), 'escritor-pdf-navegador-'));
  try {
    const [download] = await Promise.all([pagina.waitForEvent('download'), pagina.evaluate(() => window.teste.baixar(5))]);
    assert.equal(download.suggestedFilename(), 'contestacao.pdf');
    const arquivo = join(pasta, 'contestacao.pdf');
    await download.saveAs(arquivo);
    assert.match(execFileSync('qpdf', ['--check', arquivo], { encoding: 'utf8' }), /No syntax or stream encoding errors/);
    const info = execFileSync('pdfinfo', [arquivo], { encoding: 'utf8' });
    assert.match(info, /^Pages:\s+5$/m);
    assert.match(info, /^Title:\s+Contestação — página de teste$/m);
    assert.match(info, /^Page size:\s+595.276 x 841.89 pts \(A4\)$/m);
    const imagens = execFileSync('pdfimages', ['-list', arquivo], { encoding: 'utf8' });
    assert.match(imagens, /^\s+1\s+0 image\s+64\s+16\s+rgb\s+3\s+8\s+jpeg/m, imagens);
    const texto = execFileSync('pdftotext', ['-enc', 'UTF-8', arquivo, '-'], { encoding: 'utf8' });
    for (let i = 1; i <= 5; i++) assert.ok(texto.includes(`Contestação nº ${i} — réu: José Ângelo`), texto);
    assert.ok(texto.includes('Art. 335 do CPC: prazo de 15 dias úteis.'));
    assert.deepEqual(pagina.erros, []);
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
});

test('o PDF.js carregado sob demanda abre, desenha e lê o PDF com o worker e as fontes embutidos', async () => {
  const r = await pagina.evaluate(() => window.teste.ler(3));
  assert.equal(r.mesma, true);
  assert.equal(r.total, 3);
  assert.ok(r.texto.includes('Contestação nº 1 — réu: José Ângelo'), r.texto);
  assert.ok(r.escuros > 50, `pixels escuros no título: ${r.escuros}`);
  assert.equal(r.worker, `${servidor.url}/js/pdf.worker.min.js`);
  assert.ok(pedidos.includes('/js/pdf.worker.min.js'), pedidos.join(' '));
  assert.ok(r.pedidas.length > 0, 'o PDF.js pediu as fontes padrão à fábrica');
  for (const nome of r.pedidas) assert.ok(pedidos.includes(`/standard_fonts/${nome}`), nome);
  assert.deepEqual(pagina.erros, []);
});
