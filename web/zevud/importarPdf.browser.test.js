// Opening a PDF in the built word processor page (chromium): the road from
// the drop to an editable document, the password prompt, the refusals (scan,
// size, empty, not a PDF) and the question about unsaved work; nothing on screen
// changes unless a document was made.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { caixaAberta as caixa, escolherNaCaixa as escolher, servirWeb, abrirNavegador, RAIZ } from '../../tests/harness/navegador.js';
import { abrirZevud } from './testes/janelaZevud.js';
import { pdfsDanificados } from './testes/pdfsDanificados.js';

const PDF = join(RAIZ, 'web', 'zevud', 'fixtures', 'pdf');
const b64 = (nome) => readFileSync(join(PDF, nome)).toString('base64');

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

async function novaPagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  const p = await abrirZevud(ctx, `${servidor.url}/index.html`);
  // Every text the save indicator shows, in order.
  await p.evaluate(() => {
    window.indicadores = [];
    const el = document.getElementById('saveState');
    new MutationObserver(() => window.indicadores.push(el.textContent)).observe(el, { childList: true, characterData: true, subtree: true });
  });
  return { p, ctx };
}

const estado = (p) => p.evaluate(() => ({
  titulo: document.getElementById('docTitle').textContent,
  indicador: document.getElementById('saveState').textContent,
  // The body's paragraphs (the page view draws headers and footers inside the editor too).
  texto: [...document.querySelector('.ProseMirror').querySelectorAll(':scope > p')].map((b) => b.innerText).join('\n').trim(),
}));

// Drops a file on the page; `tamanho` makes a file of that many zero bytes in the page itself.
function soltar(p, nome, { dados = '', tamanho = null } = {}) {
  return p.evaluate(({ nome, dados, tamanho }) => {
    const u8 = tamanho != null ? new Uint8Array(tamanho) : Uint8Array.from(atob(dados), (c) => c.charCodeAt(0));
    const dt = new DataTransfer();
    dt.items.add(new File([u8], nome));
    document.getElementById('scroll').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, { nome, dados, tamanho });
}

// The open box: its title and the text of its body alone.
async function aberta(p) {
  const { titulo } = await caixa(p);
  return { titulo, corpo: await p.evaluate(() => document.querySelector('.overlay .db').innerText.trim()) };
}

const semCaixa = (p) => p.waitForFunction(() => !document.querySelector('.overlay'));

test('um PDF de texto vira documento editável: progresso, título, rodapé com campo, mensagem com avisos', async () => {
  const { p, ctx } = await novaPagina();
  await soltar(p, 'Petição Inicial.pdf', { dados: b64('lo-peticao.pdf') });
  const q = await aberta(p);
  assert.equal(q.titulo, 'PDF aberto para edição');
  assert.match(q.corpo, /^O PDF foi convertido em um documento editável, como o Word faz\. A aparência pode não ficar idêntica/);
  assert.match(q.corpo, /• Se o PDF estava assinado digitalmente, a assinatura não vale para este documento editado\./);
  assert.match(q.corpo, /O PDF original não foi alterado\. “Salvar” grava um documento \.docx; para voltar a PDF use Arquivo → Exportar\.$/);
  const e = await estado(p);
  assert.equal(e.titulo, 'Petição Inicial');
  assert.equal(e.indicador, 'Rascunho salvo');
  assert.match(e.texto, /^EXCELENTÍSSIMO SENHOR DOUTOR JUIZ/);
  assert.match(e.texto, /São Paulo, 15 de dezembro de 2026\.$/);
  const vistos = await p.evaluate(() => window.indicadores);
  for (const t of ['Lendo o PDF…', 'Lendo o PDF… página 1 de 3', 'Lendo o PDF… página 3 de 3']) assert.ok(vistos.includes(t), `${t}: ${vistos}`);
  const { rodapes, alinhamento } = await p.evaluate(() => ({
    rodapes: [...document.querySelectorAll('#scroll [data-field="page"]')].map((c) => c.parentElement.textContent),
    alinhamento: getComputedStyle(document.querySelector('.ProseMirror').querySelector(':scope > p')).textAlign,
  }));
  // Each page's footer: the case number as text, the sheet number as a live page field.
  assert.ok(rodapes.length >= 3, JSON.stringify(rodapes));
  for (const r of rodapes) assert.match(r, /^Processo 1012345-67\.2024\.8\.26\.0100 — fl\. \d*$/);
  assert.equal(alinhamento, 'justify');
  await escolher(p, 'OK');
  await semCaixa(p);
  // The document takes typing at its start.
  await p.click('.ProseMirror > p');
  await p.keyboard.press('Control+Home');
  await p.keyboard.type('Revisado: ');
  await p.waitForFunction(() => document.querySelector('.ProseMirror').querySelector(':scope > p').innerText.startsWith('Revisado: EXCELENTÍSSIMO'));
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('PDF protegido: pede a senha, pede de novo após senha errada; fechar deixa tudo como estava', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Minuta que fica');
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Rascunho salvo');
  await soltar(p, 'protegido.pdf', { dados: b64('protegido-aes.pdf') });
  assert.equal((await caixa(p)).titulo, 'Abrir outro documento');
  await escolher(p, 'Abrir mesmo assim');
  let q = await aberta(p);
  assert.equal(q.titulo, 'PDF protegido por senha');
  assert.match(q.corpo, /Este PDF é protegido por senha\. Digite a senha para abri-lo\./);
  assert.equal(await p.getAttribute('.overlay input[data-campo="senha"]', 'type'), 'password');
  await p.fill('.overlay input[data-campo="senha"]', 'errada');
  await p.click('.overlay .df .ok');
  await p.waitForFunction(() => document.querySelector('.overlay .db')?.textContent.includes('Senha incorreta.'));
  q = await aberta(p);
  assert.equal(q.titulo, 'PDF protegido por senha');
  assert.match(q.corpo, /Senha incorreta\. Tente de novo\./);
  await p.click('.overlay .dh .x');
  await semCaixa(p);
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Rascunho salvo');
  let e = await estado(p);
  assert.deepEqual([e.titulo, e.texto], ['Documento1', 'Minuta que fica']);

  // The right password opens it.
  await soltar(p, 'protegido.pdf', { dados: b64('protegido-aes.pdf') });
  await escolher(p, 'Abrir mesmo assim');
  await p.waitForSelector('.overlay input[data-campo="senha"]');
  await p.fill('.overlay input[data-campo="senha"]', 'senha123');
  await p.keyboard.press('Enter');
  assert.equal((await caixa(p)).titulo, 'PDF aberto para edição');
  e = await estado(p);
  assert.equal(e.titulo, 'protegido');
  assert.match(e.texto, /^EXCELENTÍSSIMO/);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('recusas: digitalização, mais de 40 MB, arquivo que não é PDF; o documento fica como estava', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Não perder isto');
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Rascunho salvo');
  const casos = [
    // [nome, arquivo, pergunta antes, título, texto]
    ['digitalizado.pdf', { dados: b64('digitalizado.pdf') }, true, 'Abrir PDF',
      /^Este PDF não tem texto selecionável: parece uma digitalização \(imagem\)\. Não há texto para editar aqui\.\s+Para transformar a imagem em texto é preciso um programa de OCR .*Corvalindo PDF e Selarium\.$/s],
    ['grande.pdf', { tamanho: 41943041 }, false, 'Abrir PDF', /^Este PDF é muito grande \(mais de 40 MB\) para ser aberto aqui para edição\.$/],
    ['processo.pdf', { dados: Buffer.from('%PDF-1.7\n').toString('base64') }, true, 'Não foi possível abrir o PDF',
      /^O arquivo não parece ser um PDF válido \(ou está danificado\)\.$/],
    // Told at once, with no question about the document on screen: nothing of it is read.
    ['vazio.pdf', { dados: '' }, false, 'Não foi possível abrir o PDF',
      /^O arquivo está vazio \(0 bytes\): não há nenhum PDF dentro dele\. O arquivo não foi alterado\.$/],
    ['pagina.pdf', { dados: Buffer.from('<!DOCTYPE html><html><body>Pedido</body></html>').toString('base64') }, false, 'Não foi possível abrir o PDF',
      /^O arquivo não parece ser um PDF válido \(ou está danificado\)\.$/],
    ['longo.pdf', { dados: b64('escritor-301.pdf') }, true, 'Não foi possível abrir o PDF',
      /^Este PDF tem 301 páginas\. Para abrir aqui o limite é de 300 páginas\.$/],
  ];
  for (const [nome, arquivo, pergunta, titulo, corpo] of casos) {
    await soltar(p, nome, arquivo);
    if (pergunta) {
      assert.equal((await caixa(p)).titulo, 'Abrir outro documento', nome);
      await escolher(p, 'Abrir mesmo assim');
      await p.waitForFunction(() => document.querySelector('.overlay .dh .t')?.textContent !== 'Abrir outro documento');
    }
    const q = await aberta(p);
    assert.equal(q.titulo, titulo, nome);
    assert.match(q.corpo, corpo, nome);
    await escolher(p, 'OK');
    await semCaixa(p);
    const e = await estado(p);
    assert.deepEqual([e.titulo, e.texto, e.indicador], ['Documento1', 'Não perder isto', 'Rascunho salvo'], nome);
  }
  // Declining the question about the unsaved text opens nothing.
  await soltar(p, 'peticao.pdf', { dados: b64('lo-peticao.pdf') });
  assert.equal((await caixa(p)).titulo, 'Abrir outro documento');
  await escolher(p, 'Cancelar');
  await semCaixa(p);
  assert.equal((await estado(p)).texto, 'Não perder isto');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('Arquivo › Abrir oferece o PDF e abre o escolhido', async () => {
  const { p, ctx } = await novaPagina();
  await p.evaluate((dados) => { window.proximoArquivo = { name: 'duas-paginas.pdf', dados }; }, b64('escritor-paginas.pdf'));
  await p.keyboard.press('Control+a');
  await p.waitForSelector('[data-bs="browse"]');
  assert.match(await p.textContent('[data-bs="browse"]'),
    /Abrir um documento do Word \(\.docx, \.doc ou \.dotx\), um PDF para editar ou um texto simples \(\.txt\)/);
  await p.click('[data-bs="browse"]');
  assert.equal((await caixa(p)).titulo, 'PDF aberto para edição');
  const e = await estado(p);
  assert.equal(e.titulo, 'duas-paginas');
  assert.match(e.texto, /^PETIÇÃO INICIAL/);
  assert.ok(!e.texto.includes('Página 1'));
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('PDFs danificados terminam numa recusa em português que diz a causa; Esc para a leitura na hora', async () => {
  const { p, ctx } = await novaPagina();
  const causas = [
    'Não foi encontrado nenhum texto nem imagem que possa ser lido neste PDF: o arquivo parece estar danificado. Nada foi aberto e o arquivo não foi alterado.',
    'A página 1 deste PDF não pôde ser lida: a leitura não terminou, o arquivo parece estar danificado.',
    'Este PDF não pôde ser lido: a leitura não terminou, o arquivo parece estar danificado.',
    'O arquivo não parece ser um PDF válido (ou está danificado).',
  ];
  for (const [nome, bytes] of pdfsDanificados()) {
    await soltar(p, `${nome}.pdf`, { dados: bytes.toString('base64') });
    // The slowest road is the worker's start and the wait for one step (5 s for a small file): a loaded machine slows both.
    await p.waitForSelector('.overlay .dialog', { timeout: 30000 });
    const q = await aberta(p);
    if (q.titulo === 'PDF aberto para edição') {
      // Text around the damage is a document: the cross-reference loop is read through.
      assert.equal(nome, 'cadeia de /Prev circular');
      assert.match((await estado(p)).texto, /^Contrato de prestacao de servicos advocaticios/);
    } else {
      assert.ok(causas.includes(q.corpo), `${nome}: ${q.titulo}: ${q.corpo}`);
    }
    await escolher(p, 'OK');
    await semCaixa(p);
  }

  // Escape while a picture keeps the reader busy ends the reading at once, quietly.
  await p.evaluate(() => { window.indicadores = []; });
  const [, lento] = pdfsDanificados()[0];
  const antes = (await estado(p)).indicador;
  await soltar(p, 'lento.pdf', { dados: lento.toString('base64') });
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Lendo o PDF… página 1 de 1');
  await p.keyboard.press('Escape');
  await p.waitForFunction((t) => document.getElementById('saveState').textContent === t, antes, { timeout: 5000 });
  assert.equal(await p.evaluate(() => document.querySelector('.overlay')), null);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
