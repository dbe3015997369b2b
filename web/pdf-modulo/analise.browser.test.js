// The analysis tools in chromium, run through the module's dialog as a user
// runs them; every output is judged by poppler and qpdf.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { deflateSync } from 'node:zlib';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { RAIZ, abrirNavegador, abrirPagina, servirWeb } from '../../tests/harness/navegador.js';
import { PDFLib, gravarTemp, qpdfCheck } from './testes/apoio.js';
import { executarFerramenta as executar } from './testes/dialogo.js';

const { PDFDocument, StandardFonts, PDFName, PDFNumber, PDFRawStream } = PDFLib;
const RESULTADOS = join(RAIZ, 'test-results');

/** A PDF with the given lines on each page (Helvetica 12, from the top left); `tamanho` [w, h]. */
async function pdfDeTexto(paginas, { tamanho = [595.28, 841.89], corpo = 12, extra } = {}) {
  const doc = await PDFDocument.create();
  const fonte = await doc.embedFont(StandardFonts.Helvetica);
  for (const linhas of paginas) {
    const p = doc.addPage(tamanho);
    linhas.forEach((l, i) => p.drawText(l, { x: 50, y: tamanho[1] - 60 - corpo - i * corpo * 1.4, size: corpo, font: fonte }));
  }
  if (extra) doc.catalog.set(PDFName.of('CrvlDados'), doc.context.register(doc.context.stream(extra)));
  return Buffer.from(await doc.save());
}

let servidor;
let navegador;
before(async () => {
  servidor = await servirWeb({
    extras: { '/crvl.html': { corpo: '<!doctype html><meta charset="utf-8"><link rel="stylesheet" href="/pdf-modulo/corvalindo-pdf.css"><script src="/pdf-modulo/corvalindo-pdf.js" data-crvl-vendor="/pdf-modulo/vendor"></script>' } },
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


const pdftotext = (caminho, opcoes = []) => execFileSync('pdftotext', ['-layout', ...opcoes, caminho, '-'], { encoding: 'utf8' });

/** Grey levels of page `n` rendered by pdftoppm at `dpi`: {w, h, px}. */
function renderizar(caminho, n, dpi) {
  const pgm = execFileSync('pdftoppm', ['-gray', '-r', String(dpi), '-f', String(n), '-l', String(n), caminho]);
  const cab = pgm.toString('latin1', 0, 40).match(/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  return { w: Number(cab[1]), h: Number(cab[2]), px: pgm.subarray(cab[0].length) };
}
/** Share of dark pixels in a rectangle given in points from the page's top left. */
function escuro(img, dpi, [x, y, w, h]) {
  const k = dpi / 72;
  let n = 0;
  let t = 0;
  for (let j = Math.floor(y * k); j < Math.ceil((y + h) * k); j++) {
    for (let i = Math.floor(x * k); i < Math.ceil((x + w) * k); i++) {
      t++;
      if (img.px[j * img.w + i] < 60) n++;
    }
  }
  return n / t;
}

test('conferir: cabeçalho, limite em MB com os dois atalhos, 45 páginas, criptografia, assinatura e PDF/A', async () => {
  const p = await abrir();
  const lixo = await executar(p, 'verificador', [pdf('lixo.pdf', Buffer.concat([Buffer.from('lixo\n'), await pdfDeTexto([['Texto']])]))]);
  assert.equal(lixo.msg, 'Esse arquivo não parece ser um PDF.');

  const paginas = Array.from({ length: 45 }, (_, i) => (i === 3 ? [] : [`Página ${i + 1} da petição inicial com texto bastante`]));
  const grande = await pdfDeTexto(paginas, { extra: Buffer.alloc(2 * 1048576, 7) });
  const r = await executar(p, 'verificador', [pdf('peticao.pdf', grande)], { limite: '1,5' });
  assert.equal(r.msg, 'Pronto. Veja o resultado abaixo.');
  assert.deepEqual(r.linhas, [
    ['info', 'Arquivo: peticao.pdf'],
    ['info', 'Versão do PDF: 1.7'],
    ['aviso', 'Tamanho: 2,0 MB, acima do limite de 1,5 MB.'],
    ['info', 'Páginas: 45 (texto conferido nas primeiras 30)'],
    ['info', 'Tamanho das páginas: 210 × 297 mm (30)'],
    ['aviso', 'Texto pesquisável em 29 de 30 páginas conferidas: há páginas só com imagem.'],
    ['ok', 'Sem criptografia nem senha.'],
    ['info', 'Sem assinatura digital.'],
    ['info', 'Não declara ser PDF/A. Se o sistema exigir PDF/A, converta.'],
  ]);
  // The external services have no address by default: their links are not shown.
  assert.deepEqual(r.links, [['Dividir por tamanho (MB)', 'dividir-mb'], ['Reduzir tamanho', 'comprimir']]);
  await p.screenshot({ path: (mkdirSync(RESULTADOS, { recursive: true }), join(RESULTADOS, 'pdf-ferramentas-verificador.png')) });
  await p.click('.crvl-rel-links [data-local="comprimir"]');
  assert.equal(await p.textContent('.crvl-dlg-t'), 'Reduzir tamanho');
  await p.evaluate(() => window.CorvalindoPdf.abrir('verificador'));
  await p.evaluate(() => window.CorvalindoPdf.abrir('verificador'));

  // Encrypted by qpdf, with the PDF/A and signature markers in the bytes; an address set for the PDF/A service.
  const simples = await pdfDeTexto([['Um texto com mais de vinte letras aqui.'], ['Outra página com texto suficiente.']], { tamanho: [612, 792] });
  const entrada = gravarTemp(simples, 'simples.pdf');
  const cifrado = gravarTemp(Buffer.alloc(0), 'cifrado.pdf');
  execFileSync('qpdf', ['--encrypt', '', 'dono', '256', '--print=none', '--', entrada, cifrado]);
  const { readFileSync } = await import('node:fs');
  const marcado = Buffer.concat([readFileSync(cifrado), Buffer.from('\n% pdfaid:part /ByteRange\n')]);
  await p.evaluate(() => { window.CORVALINDO_PDF = { enderecoOcr: 'javascript:alert(1)', enderecoPdfa: 'https://exemplo.invalid/pdfa' }; });
  const c = await executar(p, 'verificador', [pdf('cifrado.pdf', marcado)], { limite: '5' });
  assert.deepEqual(c.linhas.slice(2), [
    ['ok', 'Tamanho: 2 KB, dentro do limite de 5 MB.'],
    ['info', 'Páginas: 2'],
    ['info', 'Tamanho das páginas: 216 × 279 mm (2)'],
    ['ok', 'Texto pesquisável em todas as páginas conferidas.'],
    ['aviso', 'O arquivo é criptografado (restrições de uso). Alguns sistemas recusam esse tipo de PDF.'],
    ['aviso', 'Tem assinatura digital. Qualquer alteração no arquivo invalida a assinatura.'],
    ['ok', 'Declara ser PDF/A.'],
  ]);
  const semTexto = await executar(p, 'verificador', [pdf('scan.pdf', await pdfDeTexto([[], []]))]);
  assert.deepEqual(semTexto.linhas.find(([, t]) => t.startsWith('Sem texto')), ['aviso', 'Sem texto pesquisável: parece um PDF digitalizado (só imagem). Não dá para pesquisar nem copiar o texto.']);
  assert.deepEqual(semTexto.links, [['Converter para PDF/A no Varentim', 'https://exemplo.invalid/pdfa']], 'um endereço que não é http(s) não vira link');
  assert.deepEqual(p.erros, []);
  await p.close();
});

test('pdf para texto: BOM, cabeçalhos de página e PDF sem texto', async () => {
  const p = await abrir();
  const r = await executar(p, 'pdf-texto', [pdf('autos.pdf', await pdfDeTexto([['Primeira linha', 'Segunda linha'], [], ['Terceira página & <fim>']]))]);
  assert.equal(r.arquivos[0].nome, 'autos.txt');
  assert.equal(r.arquivos[0].bytes.toString('utf8'), '\uFEFF--- Página 1 ---\nPrimeira linha\nSegunda linha\n\n--- Página 2 ---\n\n\n--- Página 3 ---\nTerceira página & <fim>');
  const vazio = await executar(p, 'pdf-texto', [pdf('scan.pdf', await pdfDeTexto([['curto']]))]);
  assert.equal(vazio.msg, 'Esse PDF não tem texto (parece digitalizado). Use o OCR do Varentim para torná-lo pesquisável.');
  const senha = await executar(p, 'pdf-texto', [pdf('ruim.pdf', Buffer.from('%PDF-1.4 lixo'))]);
  assert.equal(senha.msg, 'Não consegui ler "ruim.pdf". Ele é um PDF válido?');
  // A file with a password, then a sound one: the reader the runs share still works after a refusal.
  const claro = gravarTemp(await pdfDeTexto([['Texto protegido por senha de abertura do arquivo.']]), 'claro.pdf');
  const trancado = `${claro}-senha.pdf`;
  execFileSync('qpdf', ['--encrypt', 'abre', 'dono', '256', '--', claro, trancado]);
  const comSenha = await executar(p, 'pdf-texto', [trancado]);
  assert.equal(comSenha.msg, `O arquivo "${trancado.split('/').pop()}" tem senha. Remova a senha e tente de novo.`);
  const depois = await executar(p, 'pdf-texto', [pdf('depois.pdf', await pdfDeTexto([['Depois da recusa o texto ainda é lido por inteiro.']]))]);
  assert.equal(depois.arquivos[0].bytes.toString('utf8'), '\uFEFF--- Página 1 ---\nDepois da recusa o texto ainda é lido por inteiro.');
  // Closing the dialog lets go of the result and of the reader's worker;
  // the next run starts another.
  const endereco = await p.$eval('.crvl-resultados a[download]', (a) => a.href);
  assert.equal(p.workers().length, 1);
  const encerrado = new Promise((ok) => p.workers()[0].once('close', ok));
  await p.click('.crvl-fechar');
  await encerrado;
  assert.equal(await p.evaluate(() => document.querySelectorAll('.crvl-resultados > *').length), 0);
  assert.equal(await p.evaluate((u) => fetch(u).then(() => 'lido', () => 'revogado'), endereco), 'revogado');
  const outraVez = await executar(p, 'pdf-texto', [pdf('outra.pdf', await pdfDeTexto([['Com o diálogo aberto de novo o leitor volta e lê a página inteira.']]))]);
  assert.equal(outraVez.msg, 'Pronto! Baixe o resultado abaixo.');
  assert.equal(outraVez.arquivos[0].bytes.toString('utf8'), '\uFEFF--- Página 1 ---\nCom o diálogo aberto de novo o leitor volta e lê a página inteira.');
  await p.close();
});

test('comparar: parágrafos mudados como texto, iguais e sem texto', async () => {
  const p = await abrir();
  const antigo = await pdfDeTexto([['EXCELENTÍSSIMO SENHOR JUIZ.', '', 'O autor pede a citação do réu.', '', 'Valor da causa: R$ 1.000,00.'], ['Termos em que pede deferimento.']]);
  const novo = await pdfDeTexto([['EXCELENTÍSSIMO SENHOR JUIZ.', '', 'O autor pede a citação do réu <b>por edital</b>.', '', 'Valor da causa: R$ 1.000,00.'], ['Termos em que pede deferimento.', 'Nova página final.']]);
  const r = await executar(p, 'comparar', [pdf('v1.pdf', antigo), pdf('v2.pdf', novo)]);
  assert.deepEqual(r.linhas, [
    ['info', '1 parágrafo(s) só na versão antiga (v1.pdf) e 2 só na nova (v2.pdf).'],
    ['igual', '… 1 parágrafo(s) iguais …'],
    ['del', 'Removido: O autor pede a citação do réu.'],
    ['add', 'Acrescentado: O autor pede a citação do réu <b>por edital</b>.'],
    ['igual', '… 2 parágrafo(s) iguais …'],
    ['add', 'Acrescentado: Nova página final.'],
  ]);
  assert.equal(await p.evaluate(() => document.querySelectorAll('.crvl-rel b').length), 0);
  await p.screenshot({ path: join(RESULTADOS, 'pdf-ferramentas-comparar.png') });
  assert.deepEqual((await executar(p, 'comparar', [pdf('v1.pdf', antigo), pdf('v1b.pdf', antigo)])).linhas, [['ok', 'Os textos são iguais.']]);
  assert.equal((await executar(p, 'comparar', [pdf('v1.pdf', antigo), pdf('scan.pdf', await pdfDeTexto([[]]))])).msg, 'Um dos PDFs não tem texto (parece digitalizado).');
  await p.close();
});

test('tarjar: o texto casado some do arquivo, as outras páginas ficam intactas e as tarjas cobrem os trechos', async () => {
  const p = await abrir();
  const paginas = [
    ['Autora: Maria da Silva, CPF 123.456.789-09.', 'Contato: maria@exemplo.com.br ou (21) 98765-4321.'],
    ['Página sem dado sensível nenhum.'],
    ['Testemunha MARIA DA SILVA, CPF 98765432100.'],
  ];
  const entrada = await pdfDeTexto(paginas);
  const r = await executar(p, 'tarjar', [pdf('peticao.pdf', entrada)], { termos: 'Maria da Silva' });
  assert.equal(r.msg, 'Pronto! Baixe o resultado abaixo.');
  assert.deepEqual(r.linhas, [['ok', '6 trecho(s) tarjado(s) em 2 página(s): 1, 3. Confira o arquivo antes de usar.']]);
  assert.equal(r.arquivos[0].nome, 'peticao-tarjado.pdf');
  const caminho = gravarTemp(r.arquivos[0].bytes, 'tarjado.pdf');
  qpdfCheck(caminho);
  const texto = pdftotext(caminho);
  for (const s of ['123.456.789-09', '98765432100', 'maria@exemplo', '98765-4321', 'Maria', 'MARIA', 'Silva', 'SILVA']) assert.ok(!texto.includes(s), `${s} continua no texto`);
  assert.match(texto, /Página sem dado sensível nenhum\./);
  assert.equal(pdftotext(caminho, ['-f', '2', '-l', '2']).trim(), 'Página sem dado sensível nenhum.', 'the untouched page keeps its place');
  execFileSync('pdftoppm', ['-png', '-r', '72', '-f', '1', '-l', '1', '-singlefile', caminho, join(RESULTADOS, 'pdf-ferramentas-tarjado')]);
  // The boxes cover the matches: the CPF of page 1 is dark where it was drawn.
  const fonte = await (await PDFDocument.create()).embedFont(StandardFonts.Helvetica);
  const x = 50 + fonte.widthOfTextAtSize('Autora: Maria da Silva, CPF ', 12);
  const w = fonte.widthOfTextAtSize('123.456.789-09', 12);
  const img = renderizar(caminho, 1, 72);
  assert.ok(escuro(img, 72, [x + 2, 64, w - 4, 7]) > 0.95, 'a tarja cobre o CPF');
  assert.ok(escuro(img, 72, [50, 64, 30, 7]) < 0.5, '“Autora:” fica visível');

  assert.equal((await executar(p, 'tarjar', [pdf('peticao.pdf', entrada)], { cpf: 'nao', email: 'nao', telefone: 'nao' })).msg, 'Escolha ao menos um tipo de dado ou digite um termo.');
  assert.equal((await executar(p, 'tarjar', [pdf('limpo.pdf', await pdfDeTexto([['Nada aqui.']]))])).msg, 'Não encontrei nada para tarjar com essas opções.');
  assert.deepEqual(p.erros, []);
  await p.close();
});

test('tarjar: números partidos no fim da linha ou entre dois trechos da mesma linha ficam cobertos por inteiro', async () => {
  const p = await abrir();
  // Each case a page: its lines, each a list of pieces drawn one after another
  // (separate text items), and the sensitive parts as [line, text].
  const casos = [
    ['CPF partido no hífen', [['Autor inscrito no CPF 123.456.789-'], ['00, residente nesta capital.']], [[0, '123.456.789-'], [1, '00']]],
    ['CNPJ partido no ponto', [['Ré inscrita no CNPJ 12.345.'], ['678/0001-90, com sede na capital.']], [[0, '12.345.'], [1, '678/0001-90']]],
    ['telefone partido no nono dígito', [['Contato pelo telefone (11) 9'], ['8765-4321, em horário comercial.']], [[0, '(11) 9'], [1, '8765-4321']]],
    ['CPF em dois trechos da mesma linha', [['Testemunha com CPF 987.654', '.321-00 e endereço.']], [[0, '987.654'], [0, '.321-00']]],
  ];
  const doc = await PDFDocument.create();
  const fonte = await doc.embedFont(StandardFonts.Helvetica);
  const topo = (i) => 60 + i * 18;
  for (const [, linhas] of casos) {
    const pagina = doc.addPage([595.28, 841.89]);
    linhas.forEach((pedacos, i) => {
      let x = 50;
      for (const t of pedacos) {
        pagina.drawText(t, { x, y: 841.89 - topo(i) - 12, size: 12, font: fonte });
        x += fonte.widthOfTextAtSize(t, 12);
      }
    });
  }
  doc.addPage([595.28, 841.89]).drawText('Página sem dado sensível.', { x: 50, y: 770, size: 12, font: fonte });
  const r = await executar(p, 'tarjar', [pdf('partidos.pdf', Buffer.from(await doc.save()))], { cnpj: 'sim' });
  assert.deepEqual(r.linhas, [['ok', '8 trecho(s) tarjado(s) em 4 página(s): 1, 2, 3, 4. Confira o arquivo antes de usar.']]);
  const caminho = gravarTemp(r.arquivos[0].bytes, 'partidos-tarjado.pdf');
  qpdfCheck(caminho);
  const texto = pdftotext(caminho).replace(/\s+/g, '');
  for (const [rotulo, linhas, partes] of casos) {
    const n = casos.findIndex((c) => c[0] === rotulo) + 1;
    const img = renderizar(caminho, n, 72);
    for (const [i, t] of partes) {
      assert.ok(!texto.includes(t.replace(/\s+/g, '')), `${rotulo}: “${t}” continua no texto`);
      const linha = linhas[i].join('');
      const x = 50 + fonte.widthOfTextAtSize(linha.slice(0, linha.indexOf(t)), 12);
      assert.ok(escuro(img, 72, [x + 1, topo(i) + 4, fonte.widthOfTextAtSize(t, 12) - 2, 7]) > 0.95, `${rotulo}: a tarja cobre “${t}”`);
    }
  }
  assert.equal(pdftotext(caminho, ['-f', '5', '-l', '5']).trim(), 'Página sem dado sensível.');
  assert.deepEqual(p.erros, []);
  await p.close();
});

test('tarjar: página de 14.400 pt desenhada dentro de 24 milhões de pixels, com a tarja sobre o trecho', async () => {
  const p = await abrir();
  const entrada = await pdfDeTexto([['CPF 123.456.789-09']], { tamanho: [14400, 14400], corpo: 400 });
  const r = await executar(p, 'tarjar', [pdf('enorme.pdf', entrada)]);
  const bytes = r.arquivos[0].bytes;
  const doc = await PDFDocument.load(bytes);
  const imagens = [...doc.context.enumerateIndirectObjects()].filter(([, o]) => o instanceof PDFRawStream && o.dict.get(PDFName.of('Subtype'))?.decodeText?.() === 'Image');
  assert.equal(imagens.length, 1);
  const [w, h] = ['Width', 'Height'].map((k) => imagens[0][1].dict.get(PDFName.of(k)).asNumber());
  assert.ok(w * h <= 24000000 && w > 4000, `${w} × ${h}`);
  assert.deepEqual([doc.getPage(0).getWidth(), doc.getPage(0).getHeight()], [14400, 14400]);
  const caminho = gravarTemp(bytes, 'enorme-tarjado.pdf');
  assert.ok(!pdftotext(caminho).includes('123.456'));
  const fonte = await (await PDFDocument.create()).embedFont(StandardFonts.Helvetica);
  const x = 50 + fonte.widthOfTextAtSize('CPF ', 400);
  const img = renderizar(caminho, 1, 2);
  assert.ok(escuro(img, 2, [x + 50, 200, fonte.widthOfTextAtSize('123.456.789-09', 400) - 100, 240]) > 0.95);
  await p.close();
});

test('tarjar: páginas de tamanhos diferentes, cada uma na sua imagem e sem sobra da anterior; as intactas partilham a fonte', async () => {
  const p = await abrir();
  const doc = await PDFDocument.create();
  const fonte = await doc.embedFont(StandardFonts.Helvetica);
  // A3 landscape almost all black, then an A5 page whose picture must be white away from its line.
  const a3 = doc.addPage([1190.55, 841.89]);
  a3.drawRectangle({ x: 0, y: 0, width: 1190.55, height: 700 });
  a3.drawText('CPF 123.456.789-09', { x: 50, y: 780, size: 12, font: fonte });
  doc.addPage([419.53, 595.28]).drawText('CPF 987.654.321-00', { x: 50, y: 540, size: 12, font: fonte });
  doc.addPage([595.28, 841.89]).drawText('Primeira página sem dado.', { x: 50, y: 780, size: 12, font: fonte });
  doc.addPage([595.28, 841.89]).drawText('Segunda página sem dado.', { x: 50, y: 780, size: 12, font: fonte });
  // Another A5 after the untouched pages: drawn where the A3 was.
  doc.addPage([419.53, 595.28]).drawText('CPF 111.222.333-96', { x: 50, y: 540, size: 12, font: fonte });
  const r = await executar(p, 'tarjar', [pdf('tamanhos.pdf', Buffer.from(await doc.save()))]);
  assert.deepEqual(r.linhas, [['ok', '3 trecho(s) tarjado(s) em 3 página(s): 1, 2, 5. Confira o arquivo antes de usar.']]);
  const saida = await PDFDocument.load(r.arquivos[0].bytes);
  assert.deepEqual(saida.getPages().map((f) => [f.getWidth(), f.getHeight()]), [[1190.55, 841.89], [419.53, 595.28], [595.28, 841.89], [595.28, 841.89], [419.53, 595.28]]);
  const objetos = [...saida.context.enumerateIndirectObjects()].map(([, o]) => o.dict ?? o);
  const tipo = (o, t) => o?.get?.(PDFName.of('Type'))?.decodeText?.() === t || o?.get?.(PDFName.of('Subtype'))?.decodeText?.() === t;
  const imagens = objetos.filter((o) => tipo(o, 'Image')).map((o) => ['Width', 'Height'].map((k) => o.get(PDFName.of(k)).asNumber()));
  assert.deepEqual(imagens, [[2382, 1684], [840, 1191], [840, 1191]]);
  assert.equal(objetos.filter((o) => tipo(o, 'Font')).length, 1, 'as duas páginas intactas levam uma só cópia da fonte');
  const caminho = gravarTemp(r.arquivos[0].bytes, 'tamanhos-tarjado.pdf');
  qpdfCheck(caminho);
  const texto = pdftotext(caminho);
  assert.ok(!texto.includes('123.456') && !texto.includes('987.654') && !texto.includes('111.222'));
  assert.match(texto, /Primeira página sem dado\.[\s\S]*Segunda página sem dado\./);
  const a5 = renderizar(caminho, 2, 72);
  assert.ok(escuro(a5, 72, [20, 120, 380, 460]) < 0.01, 'nada da página anterior sobra na imagem');
  const x = 50 + fonte.widthOfTextAtSize('CPF ', 12);
  assert.ok(escuro(a5, 72, [x + 2, 47, fonte.widthOfTextAtSize('987.654.321-00', 12) - 4, 7]) > 0.95, 'a tarja cobre o CPF');
  const ultima = renderizar(caminho, 5, 72);
  assert.ok(escuro(ultima, 72, [20, 120, 380, 460]) < 0.01, 'nada da A3 sobra na última imagem');
  assert.ok(escuro(ultima, 72, [x + 2, 47, fonte.widthOfTextAtSize('111.222.333-96', 12) - 4, 7]) > 0.95, 'a tarja cobre o CPF da última');
  assert.deepEqual(p.erros, []);
  await p.close();
});

/** A smooth RGB picture with a little noise, w × h, as raw bytes. */
function foto(w, h, canais = 3) {
  const px = Buffer.alloc(w * h * canais);
  let s = 7;
  for (let i = 0; i < w * h; i++) {
    s = (s * 1103515245 + 12345) & 0x7fffffff;
    for (let c = 0; c < canais; c++) px[i * canais + c] = ((i % w) * 200 / w + (Math.floor(i / w) * 50) / h + (s % 24) + c * 10) & 0xff;
  }
  return px;
}

test('reduzir: só as imagens que dá para tratar, saída válida e desenhável; sem ganho nada é salvo; aviso de assinatura', async () => {
  const doc = await PDFDocument.create();
  const ctx = doc.context;
  const pagina = doc.addPage([595, 842]);
  const imagem = (extra, dados, filtro = 'FlateDecode') => ctx.register(PDFRawStream.of(ctx.obj({
    Type: 'XObject', Subtype: 'Image', Width: 1200, Height: 1200, ColorSpace: 'DeviceRGB', BitsPerComponent: 8, Filter: filtro, ...extra,
  }), dados));
  const cru = deflateSync(foto(1200, 1200));
  const refs = {
    boa: imagem({}, cru),
    imageMask: imagem({ ImageMask: true }, cru),
    mask: imagem({ Mask: [0, 0, 0, 0, 0, 0] }, cru),
    decode: imagem({ Decode: [1, 0, 1, 0, 1, 0] }, cru),
    parms: imagem({ DecodeParms: { Predictor: 1 } }, cru),
    icc: imagem({ ColorSpace: [PDFName.of('ICCBased'), ctx.register(ctx.stream(Buffer.alloc(10), { N: 3 }))] }, cru),
    bpc16: imagem({ BitsPerComponent: 16 }, cru),
    pequena: imagem({ Width: 40, Height: 40 }, deflateSync(foto(40, 40))),
    gigante: imagem({ Width: 10000, Height: 10000 }, cru),
  };
  const recursos = Object.fromEntries(Object.entries(refs).map(([k, ref]) => [k, ref]));
  pagina.node.set(PDFName.of('Resources'), ctx.obj({ XObject: recursos }));
  pagina.node.set(PDFName.of('Contents'), ctx.register(ctx.stream('q 595 0 0 595 0 120 cm /boa Do Q')));
  const entrada = Buffer.from(await doc.save());

  const p = await abrir();
  const r = await executar(p, 'comprimir', [pdf('scan.pdf', entrada)]);
  assert.equal(r.arquivos[0].nome, 'scan-reduzido.pdf');
  assert.match(r.linhas[0][1], /^De [\d,]+ MB para [\d,]+ (KB|MB) \(\d+% menor\); 1 imagem\(ns\) reduzida\(s\)\.$/);
  const saida = await PDFDocument.load(r.arquivos[0].bytes);
  for (const [k, ref] of Object.entries(refs)) {
    const antes = ctx.lookup(ref);
    const depois = saida.context.lookup(ref);
    if (k === 'boa') {
      assert.equal(depois.dict.get(PDFName.of('Filter')).decodeText(), 'DCTDecode');
      assert.ok(depois.contents.length < antes.contents.length / 2);
    } else {
      assert.ok(Buffer.from(depois.contents).equals(Buffer.from(antes.contents)), `${k} ficou como estava`);
    }
  }
  const caminho = gravarTemp(r.arquivos[0].bytes, 'reduzido.pdf');
  qpdfCheck(caminho);
  const img = renderizar(caminho, 1, 20);
  assert.ok(img.px.some((v) => v < 200), 'a imagem reduzida é desenhada');

  const semGanho = await executar(p, 'comprimir', [pdf('texto.pdf', Buffer.concat([await pdfDeTexto([['Só texto.']]), Buffer.from('\n% /ByteRange\n')]))]);
  assert.deepEqual(semGanho.arquivos, []);
  assert.deepEqual(semGanho.linhas.map(([c]) => c), ['aviso', 'aviso', 'aviso']);
  assert.equal(semGanho.linhas[0][1], 'Este PDF tem assinatura digital. A cópia reduzida NÃO mantém a assinatura válida: reduza antes de assinar.');
  assert.equal(semGanho.linhas[1][1], 'Não encontrei imagens que valham reduzir. Este PDF é pequeno ou o peso não está em fotos e digitalizações.');
  assert.match(semGanho.linhas[2][1], /^Não deu para reduzir de forma útil \(\d+ KB\)\. Tente o nível Forte ou use “Dividir por tamanho \(MB\)”\.$/);
  assert.deepEqual(p.erros, []);
  await p.close();
});
