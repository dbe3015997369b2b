// The analysis and conversion tools in the real program under Xvfb, from
// the Ferramentas tab as a user goes: "Conferir p/ protocolo" on a 45-page
// court file of about 2 MB with limit "1,5" → its report → the report's
// "Reduzir tamanho" opens that tool in the same dialog → a smaller copy
// saved through GTK's save dialog; "Tarjar dados" with the CPFs and a name;
// "Comparar PDFs" of two versions of a petition; PDF to text, to Word and
// to images, images to PDF, a signature picture; "Word para PDF" prints
// from the page itself through the system's print dialog, whose "Print to
// File" printer writes output.pdf into the working folder. Outputs reach
// this test as console lines and are judged by qpdf and poppler. The page
// waits for F9 where a screenshot is taken.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { deflateSync } from 'node:zlib';
import JSZip from 'jszip-modulo';
import { PDFDocument, PDFName, PDFRawStream, StandardFonts } from 'pdf-lib';
import { RESULTADOS, capturarTela } from '../../tests/host/captura.js';
import { linhaDaPagina, removerPasta } from '../../tests/host/programa.js';
import { janelaDe, teclas } from '../../tests/host/xdotool.js';
import { programasPilotados } from '../pdf/testes/programaPilotado.js';
import { gerarPdf } from '../pdf/testes/pdfSimples.js';
import { esperarTitulo, lerPng, teclar, titulosDaJanela } from '../pdf/testes/tela.js';

let pasta;
let trabalho;
let programaPilotado;

const NOME = 'Maria Aparecida Souza';
const CPFS = ['123.456.789-09', '98765432100'];

/** Pages of Helvetica text, `linhas(i)` on page i, and on `comFotos` pages a scanned attachment of about 0,9 MB. */
async function pdfDeTexto(n, linhas, comFotos = []) {
  const doc = await PDFDocument.create();
  const fonte = await doc.embedFont(StandardFonts.Helvetica);
  let s = 7;
  for (let i = 0; i < n; i++) {
    const p = doc.addPage([595.28, 841.89]);
    linhas(i).forEach((l, k) => p.drawText(l, { x: 56, y: 780 - k * 18, size: 11, font: fonte }));
    if (!comFotos.includes(i)) continue;
    const w = 820;
    const h = 600;
    const px = Buffer.alloc(w * h * 3);
    for (let k = 0; k < px.length; k++) {
      s = (Math.imul(s, 1103515245) + 12345) & 0x7fffffff;
      px[k] = 200 + ((s >>> 16) % 48);
    }
    const ref = doc.context.register(PDFRawStream.of(doc.context.obj({
      Type: 'XObject', Subtype: 'Image', Width: w, Height: h, ColorSpace: 'DeviceRGB', BitsPerComponent: 8, Filter: 'FlateDecode',
    }), deflateSync(px, { level: 1 })));
    p.node.Resources().set(PDFName.of('XObject'), doc.context.obj({ Foto: ref }));
    const conteudo = doc.context.register(doc.context.stream('q 480 0 0 346 56 40 cm /Foto Do Q'));
    p.node.addContentStream(conteudo);
  }
  return Buffer.from(await doc.save());
}

const linhasDoProcesso = (i) => {
  const l = [`Tribunal de Justiça, autos do processo, folha ${i + 1} de 45.`, 'Excelentíssimo Senhor Doutor Juiz de Direito da Vara Cível.'];
  if (i === 2) l.push(`Autora: ${NOME}, inscrita no CPF ${CPFS[0]}, residente na comarca.`);
  if (i === 9) l.push(`A testemunha ${NOME} confirmou o CPF ${CPFS[1]} em audiência.`);
  l.push('Nestes termos, pede deferimento.');
  return l;
};

const PARAGRAFOS = [
  ['Excelentíssimo Senhor Doutor Juiz de Direito da Vara Cível.'],
  ['A autora contratou o serviço em janeiro e pagou todas as parcelas', 'no prazo combinado entre as partes.'],
  ['O réu deixou de prestar o serviço a partir de março,', 'sem qualquer aviso prévio à consumidora.'],
  ['Requer a condenação do réu ao pagamento de indenização', 'por danos morais no valor de dez mil reais.'],
];

/** A petition of two pages; `troca` replaces a line. */
async function peticao(troca = {}) {
  const linhas = PARAGRAFOS.flat().map((l) => troca[l] ?? l);
  return pdfDeTexto(2, (i) => (i === 0 ? linhas : ['Termos em que pede deferimento.', 'Rio de Janeiro, 15 de dezembro de 2026.']));
}

/** The colour of pixel (x, y) of a decoded PNG. */
const pixel = (png, x, y) => {
  const i = (y * png.largura + x) * png.canais;
  return [png.pixels[i], png.pixels[i + 1], png.pixels[i + 2]];
};

async function docx() {
  const zip = new JSZip();
  zip.file('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
    + '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>');
  zip.file('_rels/.rels', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    + '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>');
  const p = (t) => `<w:p><w:r><w:t xml:space="preserve">${t}</w:t></w:r></w:p>`;
  zip.file('word/document.xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
    + `${p('Contrato de honorários advocatícios')}${p('Cláusula primeira: o contratante pagará os honorários em doze parcelas.')}</w:body></w:document>`);
  return zip.generateAsync({ type: 'nodebuffer' });
}

before(() => {
  pasta = mkdtempSync(join(tmpdir(), 'corvalindo-pdf-analise-'));
  trabalho = join(pasta, 'trabalho');
  mkdirSync(join(trabalho, 'sub'), { recursive: true });
  mkdirSync(join(pasta, 'saida'));
  writeFileSync(join(trabalho, 'sub', 'peticao.pdf'), gerarPdf(1));
  ({ programaPilotado } = programasPilotados(pasta, trabalho));
});
after(() => removerPasta(pasta));

// The page's steps. `ARQUIVOS` holds the fixtures in Base64 by name.
const PASSOS = `
const proximo = () => new Promise((ok) => {
  const f = (e) => { if (e.key === 'F9') { removeEventListener('keydown', f, true); ok(); } };
  addEventListener('keydown', f, true);
});
const ate = async (f) => { let v; while (!(v = f())) await pausa(100); return v; };
const msg = () => document.querySelector('.crvl-msg');
const titulo = () => document.querySelector('.crvl-dlg-t').textContent;
const arquivo = (nome, tipo) => new File([Uint8Array.from(atob(ARQUIVOS[nome]), (c) => c.charCodeAt(0))], nome, { type: tipo });
const soltar = (...files) => {
  const dt = new DataTransfer();
  for (const f of files) dt.items.add(f);
  document.querySelector('.crvl-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
};
const rodar = async () => {
  document.querySelector('.crvl-btn-run').click();
  await ate(() => msg().classList.contains('ok') || msg().classList.contains('er'));
  return msg().textContent;
};
const abrirFerramenta = async (slug) => {
  document.querySelector('#toolsPanel [data-local="' + slug + '"]').click();
  await ate(() => document.querySelector('.crvl-dlg[open]'));
};
const relatorio = () => ({
  linhas: [...document.querySelectorAll('.crvl-rel li')].map((li) => [li.className, li.textContent]),
  links: [...document.querySelectorAll('.crvl-rel-links > *')].map((l) => [l.textContent, l.dataset.local ?? l.getAttribute('href')]),
});
// A result's bytes as console lines of Base64 pieces, then its end line.
const enviar = async (rotulo, indice = 0) => {
  const a = document.querySelectorAll('.crvl-resultados a[download]')[indice];
  const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
  let bin = '';
  for (let i = 0; i < bytes.length; i += 32768) bin += String.fromCharCode(...bytes.subarray(i, i + 32768));
  const b64 = btoa(bin);
  const PEDACO = 60000;
  for (let i = 0, k = 0; i < b64.length; i += PEDACO, k++) console.info('pedaco-' + rotulo + ': ' + JSON.stringify([k, b64.slice(i, i + PEDACO)]));
  console.info('fim-' + rotulo + ': ' + JSON.stringify({ nome: a.download, pedacos: Math.ceil(b64.length / PEDACO) }));
};

document.querySelector('#tabs .tab[data-tab="tools"]').click();
await ate(() => document.querySelector('#toolsPanel [data-local="verificador"]'));

// Pre-filing check with a limit of 1,5 MB.
await abrirFerramenta('verificador');
soltar(arquivo('autos.pdf', 'application/pdf'));
document.getElementById('crvl-op-limite').value = '1,5';
console.info('verificador: ' + JSON.stringify({ msg: await rodar(), ...relatorio() }));
await proximo();

// The report's "Reduzir tamanho": the same dialog, now that tool.
document.querySelector('.crvl-rel-links [data-local="comprimir"]').click();
await ate(() => titulo() === 'Reduzir tamanho' && !document.querySelector('.crvl-rel'));
console.info('dialogo: ' + JSON.stringify({ titulo: titulo(), aberto: document.querySelector('.crvl-dlg').open }));
soltar(arquivo('autos.pdf', 'application/pdf'));
console.info('comprimir: ' + JSON.stringify({ msg: await rodar(), ...relatorio(), link: document.querySelector('.crvl-resultados a[download]')?.download }));
await enviar('reduzido');
await proximo();
document.querySelector('.crvl-resultados a[download]').click();
await proximo();

// Redaction: the CPFs (the default kinds) and a name.
await abrirFerramenta('tarjar');
soltar(arquivo('autos.pdf', 'application/pdf'));
document.getElementById('crvl-op-termos').value = ${JSON.stringify(`${NOME}\n`)};
console.info('tarjar: ' + JSON.stringify({ msg: await rodar(), ...relatorio() }));
await enviar('tarjado');
await proximo();

// Comparison of two versions of a petition, the old one first.
await abrirFerramenta('comparar');
soltar(arquivo('peticao-v1.pdf', 'application/pdf'), arquivo('peticao-v2.pdf', 'application/pdf'));
console.info('comparar: ' + JSON.stringify({ msg: await rodar(), ...relatorio() }));
await proximo();

// Conversions.
await abrirFerramenta('pdf-texto');
soltar(arquivo('peticao-v1.pdf', 'application/pdf'));
console.info('pdf-texto: ' + JSON.stringify(await rodar()));
await enviar('texto');
await abrirFerramenta('pdf-word');
soltar(arquivo('peticao-v1.pdf', 'application/pdf'));
console.info('pdf-word: ' + JSON.stringify(await rodar()));
await enviar('word');
await abrirFerramenta('pdf-imagens');
soltar(arquivo('peticao-v1.pdf', 'application/pdf'));
document.getElementById('crvl-op-dpi').value = '100';
console.info('pdf-imagens: ' + JSON.stringify(await rodar()));
await enviar('imagens');
const figura = async (w, h, cor, tipo) => {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  const g = c.getContext('2d');
  g.fillStyle = cor;
  g.fillRect(0, 0, w, h);
  return new Promise((ok) => c.toBlob(ok, tipo, 0.9));
};
await abrirFerramenta('imagens-pdf');
soltar(new File([await figura(800, 600, '#2a6', 'image/jpeg')], 'foto.jpg', { type: 'image/jpeg' }));
console.info('imagens-pdf: ' + JSON.stringify(await rodar()));
await enviar('fotos');
await abrirFerramenta('assinatura-imagem');
soltar(arquivo('peticao-v1.pdf', 'application/pdf'), new File([await figura(300, 120, '#e00000', 'image/png')], 'assinatura.png', { type: 'image/png' }));
console.info('assinatura-imagem: ' + JSON.stringify(await rodar()));
await enviar('assinado');

// Word to PDF: printed from the page itself. print() holds the page's
// thread while the system's dialog is open: the layer is counted as it starts.
await abrirFerramenta('word-pdf');
console.info('nota: ' + JSON.stringify(document.querySelector('.crvl-dlg-nota').textContent));
window.addEventListener('beforeprint', () => console.info('camada: ' + JSON.stringify(document.getElementById('crvl-impressao-word')?.textContent ?? null)));
window.addEventListener('afterprint', () => setTimeout(() => console.info('depois: ' + document.querySelectorAll('#crvl-impressao-word, #crvl-impressao-word-estilo').length), 0));
soltar(arquivo('contrato.docx', ''));
console.info('word-pdf: ' + JSON.stringify(await rodar()));
`;

/** The bytes of result `rotulo` sent by the page. */
async function arquivoDaPagina(p, rotulo) {
  const fim = await linhaDaPagina(p, `fim-${rotulo}: `, { ms: 180000 });
  const marca = `pedaco-${rotulo}: `;
  const pedacos = [];
  for (const e of p.eventos) {
    if (typeof e.texto !== 'string' || !e.texto.includes(marca)) continue;
    const [k, b64] = JSON.parse(e.texto.slice(e.texto.indexOf(marca) + marca.length));
    pedacos[k] = b64;
  }
  assert.equal(pedacos.filter(Boolean).length, fim.pedacos, `${rotulo}: pedaços`);
  const caminho = join(pasta, 'saida', fim.nome);
  writeFileSync(caminho, Buffer.from(pedacos.join(''), 'base64'));
  return { nome: fim.nome, caminho };
}

const texto = (caminho, ...a) => execFileSync('pdftotext', [...a, caminho, '-'], { encoding: 'utf8' });

async function continuar(p) {
  await janelaDe(p);
  await teclas('F9');
}

test('ferramentas de análise e conversão no programa: conferir → reduzir → tarjar → comparar, conversões e Word para PDF pela impressão', { timeout: 420000 }, async () => {
  const autos = await pdfDeTexto(45, linhasDoProcesso, [0, 1]);
  assert.ok(autos.length > 1.5 * 1048576 && autos.length < 2.5 * 1048576, `autos.pdf: ${autos.length}`);
  const arquivos = {
    'autos.pdf': autos,
    'peticao-v1.pdf': await peticao(),
    'peticao-v2.pdf': await peticao({ 'por danos morais no valor de dez mil reais.': 'por danos morais no valor de vinte mil reais.' }),
    'contrato.docx': await docx(),
  };
  const saidaImpressa = join(trabalho, 'output.pdf');
  rmSync(saidaImpressa, { force: true });
  const base64 = Object.fromEntries(Object.entries(arquivos).map(([n, b]) => [n, b.toString('base64')]));
  const p = await programaPilotado('a', `const ARQUIVOS = ${JSON.stringify(base64)};\n${PASSOS}`);
  try {
    // Pre-filing check.
    const v = await linhaDaPagina(p, 'verificador: ', { ms: 120000 });
    assert.equal(v.msg, 'Pronto. Veja o resultado abaixo.');
    const mb = (autos.length / 1048576).toFixed(1).replace('.', ',');
    assert.deepEqual(v.linhas, [
      ['info', 'Arquivo: autos.pdf'],
      ['info', 'Versão do PDF: 1.7'],
      ['aviso', `Tamanho: ${mb} MB, acima do limite de 1,5 MB.`],
      ['info', 'Páginas: 45 (texto conferido nas primeiras 30)'],
      ['info', 'Tamanho das páginas: 210 × 297 mm (30)'],
      ['ok', 'Texto pesquisável em todas as páginas conferidas.'],
      ['ok', 'Sem criptografia nem senha.'],
      ['info', 'Sem assinatura digital.'],
      ['info', 'Não declara ser PDF/A. Se o sistema exigir PDF/A, converta.'],
    ]);
    // The external services have no address set: only the two tool links.
    assert.deepEqual(v.links, [['Dividir por tamanho (MB)', 'dividir-mb'], ['Reduzir tamanho', 'comprimir']]);
    await esperarMs(300);
    capturarTela('pdf-ferramentas-verificador.png');
    await continuar(p);

    // "Reduzir tamanho" from the report, in the same dialog; the copy saved through GTK's dialog.
    assert.deepEqual(await linhaDaPagina(p, 'dialogo: '), { titulo: 'Reduzir tamanho', aberto: true });
    const c = await linhaDaPagina(p, 'comprimir: ', { ms: 120000 });
    assert.equal(c.msg, 'Pronto! Baixe o resultado abaixo.');
    assert.equal(c.link, 'autos-reduzido.pdf');
    assert.equal(c.linhas.length, 1);
    assert.match(c.linhas[0][1], new RegExp(`^De ${mb} MB para \\d+ KB \\(\\d+% menor\\); 2 imagem\\(ns\\) reduzida\\(s\\)\\.$`));
    const reduzido = await arquivoDaPagina(p, 'reduzido');
    await continuar(p);
    await esperarTitulo(p.processo.pid, 'Salvar como');
    const salvo = join(pasta, 'saida', 'salvo-reduzido.pdf');
    teclar(p.processo.pid, 'Salvar como', { antes: ['ctrl+a'], texto: salvo, teclas: ['Return'] });
    for (let i = 0; i < 100 && !existsSync(salvo); i++) await esperarMs(100);
    await esperarMs(500);
    assert.deepEqual(readFileSync(salvo), readFileSync(reduzido.caminho), 'o arquivo salvo é o do link');
    assert.ok(readFileSync(salvo).length < autos.length / 2, `reduzido: ${readFileSync(salvo).length}`);
    execFileSync('qpdf', ['--check', salvo]);
    assert.match(execFileSync('pdfinfo', [salvo], { encoding: 'utf8' }), /^Pages:\s+45$/m);
    assert.match(texto(salvo, '-f', '1', '-l', '1'), /folha 1 de 45/);
    execFileSync('pdftoppm', ['-r', '20', '-f', '1', '-l', '1', '-png', salvo, join(pasta, 'saida', 'reduzido')]);
    await continuar(p);

    // Redaction: pages 3 and 10 become pictures with the boxes; the rest keeps its text.
    const t = await linhaDaPagina(p, 'tarjar: ', { ms: 180000 });
    assert.equal(t.msg, 'Pronto! Baixe o resultado abaixo.');
    assert.deepEqual(t.linhas, [['ok', '4 trecho(s) tarjado(s) em 2 página(s): 3, 10. Confira o arquivo antes de usar.']]);
    const tarjado = await arquivoDaPagina(p, 'tarjado');
    assert.equal(tarjado.nome, 'autos-tarjado.pdf');
    execFileSync('qpdf', ['--check', tarjado.caminho]);
    const todo = texto(tarjado.caminho);
    for (const s of [...CPFS, NOME, 'Aparecida']) assert.ok(!todo.includes(s), `"${s}" ficou no texto`);
    assert.match(texto(tarjado.caminho, '-f', '4', '-l', '4'), /folha 4 de 45/);
    assert.equal(texto(tarjado.caminho, '-f', '3', '-l', '3').trim(), '', 'a página tarjada é só imagem');
    execFileSync('pdftoppm', ['-r', '72', '-f', '3', '-l', '3', '-png', '-singlefile', tarjado.caminho, join(RESULTADOS, 'pdf-ferramentas-tarjado')]);
    // The line of the CPF (the third, baseline 744 pt from the bottom) holds a black box.
    const pagina3 = lerPng(join(RESULTADOS, 'pdf-ferramentas-tarjado.png'));
    const y = Math.round(841.89 - 744 - 4);
    let pretos = 0;
    for (let x = 0; x < pagina3.largura; x++) {
      const [r, g, b] = pixel(pagina3, x, y);
      if (r < 40 && g < 40 && b < 40) pretos++;
    }
    assert.ok(pretos > 120, `pixels pretos na linha do CPF: ${pretos}`);
    await continuar(p);

    // Comparison: the changed paragraph as removed and added, the equal ones counted.
    const cmp = await linhaDaPagina(p, 'comparar: ', { ms: 120000 });
    assert.equal(cmp.msg, 'Pronto. Veja o resultado abaixo.');
    assert.deepEqual(cmp.linhas, [
      ['info', '1 parágrafo(s) só na versão antiga (peticao-v1.pdf) e 1 só na nova (peticao-v2.pdf).'],
      ['igual', '… 3 parágrafo(s) iguais …'],
      ['del', 'Removido: Requer a condenação do réu ao pagamento de indenização por danos morais no valor de dez mil reais.'],
      ['add', 'Acrescentado: Requer a condenação do réu ao pagamento de indenização por danos morais no valor de vinte mil reais.'],
    ]);
    await esperarMs(300);
    capturarTela('pdf-ferramentas-comparar.png');
    await continuar(p);

    // Conversions.
    assert.equal(await linhaDaPagina(p, 'pdf-texto: ', { ms: 120000 }), 'Pronto! Baixe o resultado abaixo.');
    const txt = readFileSync((await arquivoDaPagina(p, 'texto')).caminho, 'utf8');
    assert.ok(txt.startsWith('\uFEFF--- Página 1 ---\nExcelentíssimo Senhor Doutor Juiz de Direito da Vara Cível.\n'), txt.slice(0, 80));
    assert.match(txt, /\n\n--- Página 2 ---\nTermos em que pede deferimento\./);

    assert.equal(await linhaDaPagina(p, 'pdf-word: ', { ms: 120000 }), 'Pronto! Baixe o resultado abaixo.');
    const word = await arquivoDaPagina(p, 'word');
    assert.equal(word.nome, 'peticao-v1.docx');
    const documento = await (await JSZip.loadAsync(readFileSync(word.caminho))).file('word/document.xml').async('string');
    const paragrafos = [...documento.matchAll(/<w:t xml:space="preserve">([^<]*)<\/w:t>/g)].map((m) => m[1]);
    assert.deepEqual(paragrafos.slice(0, 3), ['Excelentíssimo Senhor Doutor Juiz de Direito da Vara Cível.', 'A autora contratou o serviço em janeiro e pagou todas as parcelas no prazo combinado entre as partes.',
      'O réu deixou de prestar o serviço a partir de março, sem qualquer aviso prévio à consumidora.']);

    assert.equal(await linhaDaPagina(p, 'pdf-imagens: ', { ms: 120000 }), 'Pronto! Baixe o resultado abaixo.');
    const imagens = await JSZip.loadAsync(readFileSync((await arquivoDaPagina(p, 'imagens')).caminho));
    assert.deepEqual(Object.keys(imagens.files), ['peticao-v1-pagina-001.jpg', 'peticao-v1-pagina-002.jpg']);
    const jpeg = await imagens.file('peticao-v1-pagina-001.jpg').async('nodebuffer');
    const sof = jpeg.indexOf(Buffer.from([0xff, 0xc0]));
    assert.deepEqual([jpeg.readUInt16BE(sof + 7), jpeg.readUInt16BE(sof + 5)], [827, 1170], 'A4 a 100 dpi');

    assert.equal(await linhaDaPagina(p, 'imagens-pdf: ', { ms: 120000 }), 'Pronto! Baixe o resultado abaixo.');
    const fotos = await arquivoDaPagina(p, 'fotos');
    execFileSync('qpdf', ['--check', fotos.caminho]);
    assert.match(execFileSync('pdfinfo', [fotos.caminho], { encoding: 'utf8' }), /Page size:\s+841\.89 x 595\.28 pts/);

    assert.equal(await linhaDaPagina(p, 'assinatura-imagem: ', { ms: 120000 }), 'Pronto! Baixe o resultado abaixo.');
    const assinado = await arquivoDaPagina(p, 'assinado');
    assert.equal(assinado.nome, 'peticao-v1-assinado-imagem.pdf');
    execFileSync('qpdf', ['--check', assinado.caminho]);
    // The last page: red in its bottom-right corner, 36 pt from the edges, none on the first.
    const figuras = join(pasta, 'saida', 'assinado');
    execFileSync('pdftoppm', ['-r', '72', '-png', assinado.caminho, figuras]);
    const vermelho = (png, x, y) => { const [r, g, b] = pixel(png, x, y); return r > 200 && g < 60 && b < 60; };
    const ultima = lerPng(`${figuras}-2.png`);
    const largura = 45 * 72 / 25.4;
    assert.ok(vermelho(ultima, Math.round(595 - 36 - largura / 2), Math.round(842 - 36 - 8)), 'assinatura no canto inferior direito');
    assert.ok(!vermelho(ultima, Math.round(595 - 36 - largura - 6), Math.round(842 - 36 - 8)));
    assert.ok(!vermelho(lerPng(`${figuras}-1.png`), Math.round(595 - 36 - largura / 2), Math.round(842 - 36 - 8)));

    // Word to PDF: the desktop note, the print layer filled, the system's print dialog, no pop-up error.
    assert.equal(await linhaDaPagina(p, 'nota: '), 'Abre a janela de impressão: escolha “Imprimir para arquivo” e o formato PDF. O texto continua pesquisável.');
    await esperarTitulo(p.processo.pid, 'Print', 90000);
    await esperarMs(500);
    capturarTela('pdf-ferramentas-word-imprimir.png');
    // The printer list has the focus: the first printer ("Print to File"), then print.
    const depois = linhaDaPagina(p, 'depois: ', { ms: 90000 });
    const dialogoAberto = () => titulosDaJanela(p.processo.pid).includes('Print');
    for (let vez = 0; vez < 10 && dialogoAberto(); vez++) {
      teclar(p.processo.pid, 'Print', { teclas: ['Down', 'Return'] });
      for (let k = 0; k < 20 && dialogoAberto(); k++) await esperarMs(100);
    }
    assert.equal(await depois, 0, 'a camada de impressão sai depois');
    assert.match(await linhaDaPagina(p, 'camada: '), /^Contrato de honorários advocatícios/);
    assert.equal(await linhaDaPagina(p, 'word-pdf: '), 'Pronto. Siga a janela que abriu.');
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
  for (let i = 0; i < 100 && !existsSync(saidaImpressa); i++) await esperarMs(100);
  assert.match(execFileSync('pdfinfo', [saidaImpressa], { encoding: 'utf8' }), /^Pages:\s+1$/m);
  const impresso = texto(saidaImpressa);
  assert.match(impresso, /Contrato de honorários advocatícios/);
  assert.match(impresso, /Cláusula primeira: o contratante pagará os honorários em doze parcelas\./);
  assert.doesNotMatch(impresso, /Word para PDF|Arraste os arquivos/, 'só o documento é impresso');
});
