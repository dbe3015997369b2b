// The conversion tools in chromium, through the module's dialog; outputs
// judged by poppler, qpdf and LibreOffice (when installed).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { inflateSync } from 'node:zlib';
import { mkdtempSync, existsSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { abrirModuloDeTeste, abrirNavegador, abrirPagina, servirWeb } from '../../tests/harness/navegador.js';
import { JSZip, PDFLib, gravarTemp, pdfDeLarguras, qpdfCheck } from './testes/apoio.js';
import { executarFerramenta as executar } from './testes/dialogo.js';

const { PDFDocument, StandardFonts } = PDFLib;

let servidor;
let navegador;
before(async () => {
  servidor = await servirWeb({
    extras: { '/crvl.html': { corpo: '<!doctype html><meta charset="utf-8"><script src="/pdf-modulo/corvalindo-pdf.js" data-crvl-vendor="/pdf-modulo/vendor"></script>' } },
  });
  navegador = await abrirNavegador();
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

const abrir = async () => {
  const p = await abrirPagina(navegador, `${servidor.url}/crvl.html`);
  await p.waitForFunction(() => window.CorvalindoPdf);
  return p;
};
const pdf = (name, buffer) => ({ name, mimeType: 'application/pdf', buffer });


/** A picture drawn by the page: `w` × `h`, filled with `cor`, encoded as `tipo`. */
const imagemDaPagina = async (p, w, h, tipo, cor = '#000', quarto = true) => Buffer.from(await p.evaluate(async ([w2, h2, t, c, q]) => {
  const tela = document.createElement('canvas');
  tela.width = w2;
  tela.height = h2;
  const ctx = tela.getContext('2d');
  ctx.fillStyle = c;
  ctx.fillRect(0, 0, w2, h2);
  ctx.fillStyle = '#3a7';
  if (q) ctx.fillRect(0, 0, w2 / 2, h2 / 2);
  const blob = await new Promise((ok) => { tela.toBlob(ok, t, 0.9); });
  let bin = '';
  const b = new Uint8Array(await blob.arrayBuffer());
  for (let i = 0; i < b.length; i += 32768) bin += String.fromCharCode(...b.subarray(i, i + 32768));
  return btoa(bin);
}, [w, h, tipo, cor, quarto]), 'base64');

/** A 24-bit BMP of `w` × `h` grey pixels. */
function bmp(w, h) {
  const linha = Math.ceil((w * 3) / 4) * 4;
  const b = Buffer.alloc(54 + linha * h, 0x80);
  b.write('BM', 0, 'latin1');
  b.writeUInt32LE(b.length, 2);
  b.writeUInt32LE(54, 10);
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(w, 18);
  b.writeInt32LE(h, 22);
  b.writeUInt16LE(1, 26);
  b.writeUInt16LE(24, 28);
  b.writeUInt32LE(0, 30);
  b.writeUInt32LE(linha * h, 34);
  return b;
}

/** Width and height in a JPEG's frame header. */
function tamanhoJpeg(b) {
  let i = 2;
  while (i < b.length) {
    const marca = b[i + 1];
    if (marca >= 0xc0 && marca <= 0xc3) return [b.readUInt16BE(i + 7), b.readUInt16BE(i + 5)];
    i += 2 + b.readUInt16BE(i + 2);
  }
  return null;
}

/** The `cm` operands of every image drawn on each page: [[[a, b, c, d, e, f]]]. */
async function desenhosDeImagem(bytes) {
  const doc = await PDFDocument.load(bytes);
  return doc.getPages().map((pg) => {
    const conteudos = pg.node.Contents();
    const lista = conteudos instanceof PDFLib.PDFArray ? conteudos.asArray().map((r) => doc.context.lookup(r)) : [conteudos];
    const texto = lista.map((s) => {
      const filtro = s.dict.get(PDFLib.PDFName.of('Filter'));
      return filtro ? inflateSync(Buffer.from(s.contents)).toString('latin1') : Buffer.from(s.contents).toString('latin1');
    }).join('\n');
    const desenhos = [];
    const pilha = [];
    let ctm = [1, 0, 0, 1, 0, 0];
    for (const m of texto.matchAll(/\bq\b|\bQ\b|((?:-?[\d.]+\s+){6})cm\b|\/\S+\s+Do\b/g)) {
      if (m[0] === 'q') pilha.push(ctm);
      else if (m[0] === 'Q') ctm = pilha.pop();
      else if (m[1]) {
        const [a, b, c, d, e, f] = m[1].trim().split(/\s+/).map(Number);
        const t = ctm;
        ctm = [a * t[0] + b * t[2], a * t[1] + b * t[3], c * t[0] + d * t[2], c * t[1] + d * t[3], e * t[0] + f * t[2] + t[4], e * t[1] + f * t[3] + t[5]];
      } else desenhos.push(ctm.map((v) => Math.round(v * 1000) / 1000));
    }
    return desenhos;
  });
}

test('imagens para PDF: foto 4000×3000 em A4 deitado dentro da margem; WebP e BMP regravados em PNG; do tamanho da imagem', async () => {
  const p = await abrir();
  const foto = await imagemDaPagina(p, 4000, 3000, 'image/jpeg');
  const webp = await imagemDaPagina(p, 300, 600, 'image/webp');
  const r = await executar(p, 'imagens-pdf', [
    { name: 'foto.jpg', mimeType: 'image/jpeg', buffer: foto },
    { name: 'print.webp', mimeType: 'image/webp', buffer: webp },
    { name: 'scanner.bmp', mimeType: 'image/bmp', buffer: bmp(200, 100) },
  ]);
  assert.equal(r.arquivos[0].nome, 'imagens.pdf');
  const caminho = gravarTemp(r.arquivos[0].bytes, 'imagens.pdf');
  qpdfCheck(caminho);
  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '3', caminho], { encoding: 'utf8' });
  assert.deepEqual([...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)/g)].map((m) => [Number(m[1]), Number(m[2])]), [[841.89, 595.28], [595.28, 841.89], [841.89, 595.28]]);
  const [[a], [b], [c]] = await desenhosDeImagem(r.arquivos[0].bytes);
  assert.ok(Math.abs(a[3] - 555.28) < 0.01 && Math.abs(a[5] - 20) < 0.01 && a[4] >= 20 && a[4] + a[0] <= 841.89 - 20, String(a));
  assert.ok(Math.abs(b[3] - 801.89) < 0.01 && b[0] <= 555.28, String(b));
  assert.ok(Math.abs(c[0] - 801.89) < 0.01, String(c));
  const tipos = execFileSync('pdfimages', ['-list', caminho], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean).map((l) => l.trim().split(/\s+/).slice(3, 9));
  assert.deepEqual(tipos.map((t) => [t[0], t[1], t[5]]), [['4000', '3000', 'jpeg'], ['300', '600', 'image'], ['200', '100', 'image']]);

  const proprio = await executar(p, 'imagens-pdf', [{ name: 'print.webp', mimeType: 'image/webp', buffer: webp }], { tamanho: 'imagem' });
  assert.deepEqual(await desenhosDeImagem(proprio.arquivos[0].bytes), [[[300, 0, 0, 600, 0, 0]]]);
  const ruim = await executar(p, 'imagens-pdf', [{ name: 'ruim.webp', mimeType: 'image/webp', buffer: Buffer.from('não é imagem') }]);
  assert.equal(ruim.msg, 'Não consegui ler a imagem "ruim.webp".');
  const jpgRuim = await executar(p, 'imagens-pdf', [{ name: 'ruim.jpg', mimeType: 'image/jpeg', buffer: Buffer.from('não é imagem') }]);
  assert.equal(jpgRuim.msg, 'Não consegui ler a imagem "ruim.jpg".');
  await p.close();
});

test('PDF para imagens: ZIP em ordem com nomes de três dígitos, tamanho = página × dpi ÷ 72, página única, PNG e página grande demais', async () => {
  const p = await abrir();
  const entrada = await pdfDeLarguras([595.28, 300, 612]);
  const r = await executar(p, 'pdf-imagens', [pdf('autos.pdf', Buffer.from(entrada))], { paginas: '3,1' });
  assert.equal(r.arquivos[0].nome, 'autos-imagens.zip');
  const zip = await JSZip.loadAsync(r.arquivos[0].bytes);
  assert.deepEqual(Object.keys(zip.files), ['autos-pagina-003.jpg', 'autos-pagina-001.jpg']);
  for (const [nome, w] of [['autos-pagina-003.jpg', 612], ['autos-pagina-001.jpg', 595.28]]) {
    const [lw, lh] = tamanhoJpeg(Buffer.from(await zip.file(nome).async('uint8array')));
    assert.ok(Math.abs(lw - (w * 150) / 72) <= 1 && Math.abs(lh - (300 * 150) / 72) <= 1, `${nome}: ${lw}×${lh}`);
  }
  const uma = await executar(p, 'pdf-imagens', [pdf('autos.pdf', Buffer.from(entrada))], { paginas: '2', formato: 'png', dpi: '100' });
  assert.equal(uma.arquivos[0].nome, 'autos-pagina-002.png');
  assert.equal(uma.arquivos[0].bytes.readUInt32BE(16), Math.ceil((300 * 100) / 72));
  const enorme = await PDFDocument.create();
  enorme.addPage([14400, 14400]);
  const grande = await executar(p, 'pdf-imagens', [pdf('mapa.pdf', Buffer.from(await enorme.save()))], { dpi: '200' });
  assert.equal(grande.msg, 'A página 1 é grande demais para essa qualidade. Escolha uma qualidade menor.');
  await p.close();
});

/** Share of dark pixels of a rectangle (points from the top left) of page `n` rendered at 72 dpi. */
function escuro(caminho, n, [x, y, w, h]) {
  const pgm = execFileSync('pdftoppm', ['-cropbox', '-gray', '-r', '72', '-f', String(n), '-l', String(n), caminho]);
  const cab = pgm.toString('latin1', 0, 40).match(/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  const lw = Number(cab[1]);
  const px = pgm.subarray(cab[0].length);
  let escuros = 0;
  let total = 0;
  for (let j = Math.round(y); j < Math.round(y + h); j++) {
    for (let i = Math.round(x); i < Math.round(x + w); i++) {
      total++;
      if (px[j * lw + i] < 128) escuros++;
    }
  }
  return escuros / total;
}

test('assinatura em imagem: cai no canto inferior direito da página como é vista, girada ou recortada', async () => {
  const p = await abrir();
  const preta = await imagemDaPagina(p, 100, 100, 'image/png', '#000', false);
  const paginas = [{}, { rotacao: 90 }, { rotacao: 180 }, { rotacao: 270 }, { corte: [50, 40, 300, 200] }];
  const entrada = Buffer.from(await pdfDeLarguras([400, 400, 400, 400, 400], paginas));
  const r = await executar(p, 'assinatura-imagem', [pdf('contrato.pdf', entrada), { name: 'assinatura.png', mimeType: 'image/png', buffer: preta }], { onde: 'todas', largura: '30' });
  assert.equal(r.arquivos[0].nome, 'contrato-assinado-imagem.pdf');
  const caminho = gravarTemp(r.arquivos[0].bytes, 'assinado.pdf');
  qpdfCheck(caminho);
  const lado = (30 * 72) / 25.4;
  const exibidas = [[400, 300], [300, 400], [400, 300], [300, 400], [300, 200]];
  exibidas.forEach(([lw, lh], i) => {
    const canto = [lw - 36 - lado + 3, lh - 36 - lado + 3, lado - 6, lado - 6];
    assert.ok(escuro(caminho, i + 1, canto) > 0.95, `página ${i + 1}: canto inferior direito`);
    assert.ok(escuro(caminho, i + 1, [36 + 3, 36 + 3, lado - 6, lado - 6]) < 0.05, `página ${i + 1}: canto superior esquerdo limpo`);
  });
  const semImagem = await executar(p, 'assinatura-imagem', [pdf('a.pdf', entrada), pdf('b.pdf', entrada)]);
  assert.equal(semImagem.msg, 'Escolha 1 arquivo PDF e 1 imagem (PNG, JPG ou WEBP).');
  await p.close();
});

test('PDF para Word: parágrafos e especiais do XML; o .docx abre no LibreOffice quando ele existe; PDF sem texto', async () => {
  const doc = await PDFDocument.create();
  const fonte = await doc.embedFont(StandardFonts.Helvetica);
  const pg = doc.addPage([595.28, 841.89]);
  const linhas = ['Contrato entre A & B <partes>', 'firmado "hoje" e d\'ora em diante.', '', '1. Primeira cláusula do acordo.', '2. Segunda cláusula.'];
  linhas.forEach((l, i) => { if (l) pg.drawText(l, { x: 50, y: 780 - i * 20, size: 12, font: fonte }); });
  doc.addPage([595.28, 841.89]).drawText('Página dois com texto.', { x: 50, y: 780, size: 12, font: fonte });
  const p = await abrir();
  const r = await executar(p, 'pdf-word', [pdf('contrato.pdf', Buffer.from(await doc.save()))]);
  assert.equal(r.arquivos[0].nome, 'contrato.docx');
  const zip = await JSZip.loadAsync(r.arquivos[0].bytes);
  assert.deepEqual(Object.keys(zip.files).filter((n) => !zip.files[n].dir).sort(), ['[Content_Types].xml', '_rels/.rels', 'word/document.xml']);
  const xml = await zip.file('word/document.xml').async('string');
  const paragrafos = [...xml.matchAll(/<w:t xml:space="preserve">([^<]*)<\/w:t>/g)].map((m) => m[1]);
  assert.deepEqual(paragrafos, [
    'Contrato entre A &amp; B &lt;partes&gt; firmado &quot;hoje&quot; e d&apos;ora em diante.',
    '1. Primeira cláusula do acordo.', '2. Segunda cláusula.', 'Página dois com texto.',
  ]);
  const soffice = spawnSync('which', ['soffice']).status === 0;
  if (soffice) {
    const pasta = mkdtempSync(join(tmpdir(), 'crvl-docx-'));
    const docx = join(pasta, 'contrato.docx');
    writeFileSync(docx, r.arquivos[0].bytes);
    // LibreOffice's first start in a fresh profile is slow on a busy machine.
    const lo = spawnSync('soffice', [`-env:UserInstallation=file://${pasta}/perfil`, '--headless', '--convert-to', 'pdf', '--outdir', pasta, docx], { timeout: 300000, encoding: 'utf8' });
    assert.ok(existsSync(join(pasta, 'contrato.pdf')), `o LibreOffice converteu o .docx (saída ${lo.status}, sinal ${lo.signal}, ${lo.error?.code ?? ''} ${lo.stderr ?? ''})`);
    const texto = execFileSync('pdftotext', [join(pasta, 'contrato.pdf'), '-'], { encoding: 'utf8' });
    assert.match(texto.replace(/\s+/g, ' '), /Contrato entre A & B <partes> firmado "hoje" e d'ora em diante\. 1\. Primeira cláusula/);
  }
  const vazio = await executar(p, 'pdf-word', [pdf('scan.pdf', Buffer.from(await pdfDeLarguras([500])))]);
  assert.equal(vazio.msg, 'Esse PDF não tem texto (parece digitalizado). Para converter, ele precisa de OCR.');
  await p.close();
});

/** A .docx with a javascript: link, an onerror in a picture's description, and plain text. */
async function docxHostil() {
  const zip = new JSZip();
  const XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>';
  zip.file('[Content_Types].xml', `${XML}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>`);
  zip.file('_rels/.rels', `${XML}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>`);
  zip.file('word/_rels/document.xml.rels', `${XML}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">`
    + '<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="javascript:window.invadido=1" TargetMode="External"/>'
    + '<Relationship Id="rId6" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://exemplo.invalid/ok" TargetMode="External"/>'
    + '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/a.png"/>'
    + '</Relationships>');
  // A 1×1 PNG.
  zip.file('word/media/a.png', Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64'));
  const desenho = '<w:drawing><wp:inline xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"><wp:extent cx="9525" cy="9525"/>'
    + '<wp:docPr id="1" name="img" descr="&quot; onerror=&quot;window.invadido=2"/><a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
    + '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">'
    + '<pic:nvPicPr><pic:cNvPr id="0" name="a.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:embed="rId7"/></pic:blipFill>'
    + '<pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>';
  zip.file('word/document.xml', `${XML}<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>`
    + '<w:p><w:r><w:t>Petição de teste.</w:t></w:r></w:p>'
    + '<w:p><w:hyperlink r:id="rId5"><w:r><w:t>clique aqui</w:t></w:r></w:hyperlink> e <w:hyperlink r:id="rId6"><w:r><w:t>site</w:t></w:r></w:hyperlink></w:p>'
    + `<w:p><w:r>${desenho}</w:r></w:p>`
    + '</w:body></w:document>');
  return zip.generateAsync({ type: 'nodebuffer' });
}

test('Word para PDF: a janela de impressão recebe o documento limpo (sem javascript:, eventos nem figura remota)', async () => {
  const p = await abrir();
  await p.evaluate(() => { window.print = () => {}; });
  const janela = p.waitForEvent('popup');
  await p.evaluate(() => window.CorvalindoPdf.abrir('word-pdf'));
  assert.equal(await p.textContent('.crvl-dlg-nota'), 'Abre a janela de impressão do navegador: escolha “Salvar como PDF”. O texto continua pesquisável.');
  await p.setInputFiles('.crvl-dlg input[type=file]', [{ name: 'peticao.docx', mimeType: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document', buffer: await docxHostil() }]);
  await p.click('.crvl-btn-run');
  const popup = await janela;
  await p.waitForFunction(() => document.querySelector('.crvl-msg').textContent === 'Pronto. Siga a janela que abriu.');
  const html = await popup.evaluate(() => document.documentElement.outerHTML);
  assert.match(html, /<title>peticao<\/title>/);
  assert.match(html, /Petição de teste\./);
  assert.match(html, /href="https:\/\/exemplo\.invalid\/ok"/);
  assert.match(html, /<img [^>]*src="data:image\/png;base64,/);
  assert.doesNotMatch(html, /javascript:/i);
  assert.deepEqual(await popup.evaluate(() => [...document.querySelectorAll('*')].flatMap((e) => [...e.attributes].map((a) => a.name)).filter((n) => n.startsWith('on'))), []);
  assert.equal(await popup.evaluate(() => document.querySelector('img').alt), '" onerror="window.invadido=2', 'a descrição fica como texto');
  assert.equal(await popup.evaluate(() => window.invadido ?? null), null);
  await popup.close();

  // Pop-up refused.
  await p.evaluate(() => { window.open = () => null; });
  await p.click('.crvl-btn-run');
  await p.waitForFunction(() => document.querySelector('.crvl-msg').className.includes('er'));
  assert.equal(await p.textContent('.crvl-msg'), 'O navegador bloqueou a janela de impressão. Permita pop-ups para este site e tente de novo.');
  await p.close();
});

test('Word para PDF no programa: imprime numa camada da própria página, sem janela nova', async () => {
  const p = await abrir();
  await p.evaluate(() => {
    window.__corvalindo__ = { invoke: async () => null };
    window.impressoes = [];
    window.open = () => { throw new Error('sem janelas'); };
    window.print = () => {
      const camada = document.getElementById('crvl-impressao-word');
      window.impressoes.push(camada ? camada.innerHTML : null);
      window.dispatchEvent(new Event('afterprint'));
    };
  });
  await p.evaluate(() => window.CorvalindoPdf.abrir('word-pdf'));
  assert.equal(await p.textContent('.crvl-dlg-nota'), 'Abre a janela de impressão: escolha “Imprimir para arquivo” e o formato PDF. O texto continua pesquisável.');
  await p.setInputFiles('.crvl-dlg input[type=file]', [{ name: 'peticao.docx', mimeType: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document', buffer: await docxHostil() }]);
  await p.click('.crvl-btn-run');
  await p.waitForFunction(() => window.impressoes.length === 1);
  const [html] = await p.evaluate(() => window.impressoes);
  assert.match(html, /Petição de teste\./);
  assert.doesNotMatch(html, /javascript:/i);
  assert.doesNotMatch(html.replace(/alt="[^"]*"/g, ''), /\son[a-z]+=/i);
  assert.equal(await p.textContent('.crvl-msg'), 'Pronto. Siga a janela que abriu.');
  assert.equal(await p.evaluate(() => document.getElementById('crvl-impressao-word')), null, 'a camada sai depois da impressão');
  await p.close();
});


test('limpeza do HTML: figura remota, script, eventos, endereços javascript: e elementos desconhecidos', async () => {
  const { pagina, fechar } = await abrirModuloDeTeste("import { limparHtml } from './ferramentas-conversao.js'; window.limparHtml = limparHtml;", new URL('.', import.meta.url).pathname);
  try {
    const casos = [
      ['<p onclick="x()">a<script>alert(1)</script><iframe src="x"></iframe><font color="red">d</font></p>', '<p>ad</p>'],
      ['<img src="https://exemplo.invalid/r.png" alt="x"><img src="data:image/png;base64,AAAA" alt="ok" onerror="x()">', '<img src="data:image/png;base64,AAAA" alt="ok">'],
      ['<a href=" JAVASCRIPT:alert(1)">b</a><a href="#c" id="c">c</a><a href="mailto:a@b.c">m</a><a href="data:text/html,x">d</a>', '<a>b</a><a href="#c" id="c">c</a><a href="mailto:a@b.c">m</a><a>d</a>'],
      ['<table><tbody><tr><td colspan="2" class="x">1</td></tr></tbody></table><ol start="3"><li>i</li></ol><svg><a href="javascript:x">s</a></svg>', '<table><tbody><tr><td colspan="2">1</td></tr></tbody></table><ol start="3"><li>i</li></ol>'],
    ];
    for (const [entrada, esperado] of casos) assert.equal(await pagina.evaluate((h) => window.limparHtml(h), entrada), esperado, entrada);
  } finally {
    await fechar();
  }
});
