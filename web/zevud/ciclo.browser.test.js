// The word processor's built page (dist/web/index.html) in chromium: the
// document's life through the real shell: typing, the local draft, opening
// dropped files by their type, saving with the Portuguese key, the
// questions about unsaved work, the keyboard map and every shown command.
// The browser's save picker is replaced by one that keeps the bytes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { caixaAberta as caixa, escolherNaCaixa as escolher, servirWeb, abrirNavegador, abrirPagina, RAIZ } from '../../tests/harness/navegador.js';
import { abrirZevud, soltarArquivo as soltar } from './testes/janelaZevud.js';

const DOCX = join(RAIZ, 'web', 'zevud', 'fixtures', 'docx');

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

async function novaPagina({ contexto } = {}) {
  const ctx = contexto ?? await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  const p = await abrirZevud(ctx, `${servidor.url}/index.html`);
  // The user types once the caret shows: keys before the editor holds the focus go nowhere.
  await p.waitForFunction(() => document.activeElement?.closest('.ProseMirror'));
  return { p, ctx };
}

const estado = (p) => p.evaluate(() => ({
  titulo: document.getElementById('docTitle').textContent,
  indicador: document.getElementById('saveState').textContent,
  texto: document.querySelector('.ProseMirror').innerText.trim(),
  janela: document.title,
}));


test('digitar logo na partida conta; o rascunho volta depois de recarregar, como alterado', async () => {
  const { p, ctx } = await novaPagina();
  // Within the first 1.5 s: the user's input ends the settling at once.
  await p.keyboard.type('Excelentíssimo Senhor');
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Rascunho salvo');
  await p.reload();
  await p.waitForFunction(() => document.querySelector('.ProseMirror')?.innerText.includes('Excelentíssimo'));
  const e = await estado(p);
  assert.equal(e.texto, 'Excelentíssimo Senhor');
  assert.equal(e.titulo, 'Documento1');
  // Still unsaved to a file: the new-document question comes up.
  await p.click('#tabs .tab.file');
  await p.click('#backstage [data-bs="close"]');
  const q = await caixa(p);
  assert.match(q.corpo, /alterações não salvas em arquivo/);
  assert.deepEqual(q.botoes, ['Descartar e criar novo', 'Cancelar']);
  await escolher(p, 'Descartar e criar novo');
  await p.waitForFunction(() => document.querySelector('.ProseMirror').innerText.trim() === '');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('abrir .docx solto, salvar com Ctrl+B como cópia e reabrir o que foi gravado', async () => {
  const { p, ctx } = await novaPagina();
  await soltar(p, 'Listas.DOCX', readFileSync(join(DOCX, 'lo-listas.docx')));
  await p.waitForFunction(() => document.getElementById('docTitle').textContent === 'Listas');
  // What the reader dropped is listed once the document is on screen.
  await p.waitForTimeout(300);
  if (await p.locator('.overlay').count()) {
    const aviso = await caixa(p);
    assert.equal(aviso.titulo, 'Aviso de compatibilidade');
    assert.match(aviso.corpo, /Para não perder nada, use “Salvar como”/);
    await p.click('.overlay [data-escolha]');
  }
  const aberto = await estado(p);
  assert.equal(aberto.indicador, 'Salvo neste PC');
  assert.equal(aberto.janela, 'Listas - Corvalindo Zevud');
  const esperado = readFileSync(join(DOCX, 'lo-listas.txt'), 'utf8').split('\n').find((l) => l.trim());
  assert.ok(aberto.texto.includes(esperado.replace(/^\S+\s+/, '').trim()), aberto.texto);

  await p.click('.ProseMirror p');
  await p.keyboard.press('Control+End');
  await p.keyboard.press('Enter');
  await p.keyboard.type('Termos em que pede deferimento');
  await p.keyboard.press('Shift+Home');
  await p.keyboard.press('Control+n');
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Não salvo');
  // Ctrl+B saves; the file came from outside: the overwrite question.
  await p.keyboard.press('Control+b');
  const q = await caixa(p);
  assert.deepEqual(q.botoes, ['Salvar uma cópia', 'Substituir o original', 'Cancelar']);
  await p.evaluate(() => { window.proximoNome = 'Listas revisada.docx'; });
  await escolher(p, 'Salvar uma cópia');
  await p.waitForFunction(() => window.salvos.length === 1);
  await p.waitForFunction(() => document.getElementById('docTitle').textContent === 'Listas revisada');
  assert.equal((await estado(p)).indicador, 'Salvo neste PC');
  assert.equal(await p.textContent('#toast'), 'Documento salvo: Listas revisada.docx');
  // Ctrl+B did not make the text bold a second time: the bold came from Ctrl+N.
  const salvo = await p.evaluate(() => window.salvos[0]);

  // The copy is no longer "imported": a second save goes through without a question.
  await p.keyboard.type(' e justiça');
  await p.keyboard.press('Control+b');
  await p.waitForFunction(() => window.salvos.length === 2);
  assert.equal(await p.locator('.overlay').count(), 0);

  const outra = await novaPagina();
  await soltar(outra.p, salvo.name, Uint8Array.from(salvo.bytes));
  await outra.p.waitForFunction(() => document.getElementById('docTitle').textContent === 'Listas revisada');
  const reaberto = await estado(outra.p);
  assert.ok(reaberto.texto.startsWith(aberto.texto.split('\n')[0]), reaberto.texto);
  assert.ok(reaberto.texto.endsWith('Termos em que pede deferimento'), reaberto.texto);
  assert.equal(await outra.p.evaluate(() => [...document.querySelectorAll('.ProseMirror strong')].map((b) => b.textContent).join('|')),
    'Termos em que pede deferimento');
  assert.deepEqual([...p.erros, ...outra.p.erros], []);
  await outra.ctx.close();
  await ctx.close();
});

test('arquivos que não abrem deixam o documento como estava, com a razão em português', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Não perder isto');
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Rascunho salvo');
  const casos = [
    // A PDF is read only after the question about the unsaved text.
    ['processo.pdf', Buffer.from('%PDF-1.7\n'), 'Não foi possível abrir o PDF', /O arquivo não parece ser um PDF válido \(ou está danificado\)\./, 'Abrir mesmo assim'],
    ['pagina.doc', Buffer.from('<html><body>x</body></html>'), 'Este arquivo não foi aberto', /por dentro é outro formato/],
    ['vazio.doc', Buffer.alloc(0), 'Este arquivo não foi aberto', /^[^]*vazio\.doc está vazio \(0 bytes\): não há nenhum documento dentro dele\. O arquivo não foi alterado\.\s*(OK)?$/],
    // A damaged Word 97 file: the converter's own sentence after the name.
    ['antigo.doc', Buffer.from([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0, 0]), 'Este arquivo não foi aberto',
      /antigo\.doc: O arquivo parece estar danificado ou não é um documento do Word\.\s*O arquivo não foi alterado\./, 'Abrir mesmo assim'],
    // A Word document is read only after the question about the unsaved text.
    ['falso.docx', Buffer.from('isto não é um pacote'), 'Não foi possível abrir', /\S/, 'Abrir mesmo assim'],
    ['grande.txt', Buffer.alloc(5242881, 0x61), 'Abrir', /muito grande \(mais de 5 MB\)/],
  ];
  for (const [nome, bytes, titulo, corpo, antes] of casos) {
    await soltar(p, nome, bytes);
    if (antes) {
      assert.equal((await caixa(p)).titulo, 'Abrir outro documento', nome);
      await escolher(p, antes);
      // The answer may come at once: wait for the question to go, not for an empty page.
      await p.waitForFunction(() => document.querySelector('.overlay .dh .t')?.textContent !== 'Abrir outro documento');
    }
    const q = await caixa(p);
    assert.equal(q.titulo, titulo, nome);
    assert.match(q.corpo, corpo, nome);
    assert.doesNotMatch(q.corpo, /Error|undefined|TypeError/, nome);
    await p.click('.overlay [data-escolha]');
    await p.waitForFunction(() => !document.querySelector('.overlay'));
    const e = await estado(p);
    assert.equal(e.texto, 'Não perder isto', nome);
    assert.equal(e.titulo, 'Documento1', nome);
  }
  // A picture dropped outside the text is not a document: nothing happens.
  await soltar(p, 'foto.png', Buffer.from([0x89, 0x50, 0x4e, 0x47]));
  await p.waitForTimeout(200);
  assert.equal(await p.locator('.overlay').count(), 0);

  // A text file opens, after the question about the unsaved text.
  await soltar(p, 'notas.txt', Buffer.from('linha 1\r\nlinha 2\r\n'));
  const q = await caixa(p);
  assert.deepEqual(q.botoes, ['Abrir mesmo assim', 'Cancelar']);
  await escolher(p, 'Abrir mesmo assim');
  await p.waitForFunction(() => document.getElementById('docTitle').textContent === 'notas');
  assert.deepEqual(await estado(p), { titulo: 'notas', indicador: 'Rascunho salvo', texto: 'linha 1\n\nlinha 2', janela: 'notas - Corvalindo Zevud' });
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('um documento só com tabela também pergunta antes de ser substituído', async () => {
  const { p, ctx } = await novaPagina();
  await p.click('#tabs [data-tab="insert"]');
  await p.click('#ribbon [data-menu="tableGrid"]');
  await p.click('.tablegrid .cel[data-r="2"][data-c="2"]');
  await p.waitForFunction(() => document.querySelector('.ProseMirror table'));
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Rascunho salvo');
  await p.click('#tabs .tab.file');
  await p.click('#backstage [data-bs="newdoc"]');
  const q = await caixa(p);
  assert.equal(q.botoes[0], 'Descartar e criar novo');
  await escolher(p, 'Cancelar');
  assert.equal(await p.locator('.ProseMirror table').count(), 1);
  await ctx.close();
});

/** A command that opened the header/footer editor moved to its tab: Escape closes it, back to `aba`. */
async function fecharCabecalho(p, aba) {
  if (!await p.locator('.hf-ed').count()) return;
  await p.keyboard.press('Escape');
  await p.click(`#tabs [data-tab="${aba}"]`);
}

test('cada comando mostrado na faixa roda sem erro', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Texto de prova para os comandos');
  await p.keyboard.press('Shift+Home');
  const pular = new Set(['print', 'paste', 'save', 'cut', 'copy']);
  const rodados = [];
  for (const aba of ['home', 'insert', 'layout', 'review', 'view']) {
    await p.click(`#tabs [data-tab="${aba}"]`);
    const nomes = await p.evaluate((aba) => [...document.querySelectorAll(`#ribbon [data-panel="${aba}"] [data-cmd]`)]
      .map((b) => b.dataset.cmd), aba);
    for (const nome of nomes) {
      if (pular.has(nome)) continue;
      await p.click(`#ribbon [data-panel="${aba}"] [data-cmd="${nome}"] >> nth=0`);
      // A dialog or a menu left open by the command closes before the next one.
      if (await p.locator('.overlay, .menu.popup').count()) await p.keyboard.press('Escape');
      await fecharCabecalho(p, aba);
      rodados.push(nome);
    }
  }
  for (const nome of ['bold', 'italic', 'underline', 'alignCenter', 'grow', 'wordCount', 'hr', 'pageBreak', 'find', 'replace',
    'image', 'link', 'fontDialog', 'paragraphDialog', 'pageSetup', 'saveTpl']) {
    assert.ok(rodados.includes(nome), `${nome} não está na faixa`);
  }
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('teclas: Ctrl+N negrito, Ctrl+S sublinhado, Ctrl+E centraliza, Ctrl+B não põe negrito', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('prazo');
  await p.keyboard.press('Shift+Home');
  const marcas = () => p.evaluate(() => ({
    negrito: Boolean(document.querySelector('.ProseMirror strong')),
    sublinhado: Boolean(document.querySelector('.ProseMirror u')),
    alinhamento: document.querySelector('.ProseMirror p').style.textAlign,
    botaoNegrito: document.querySelector('[data-cmd="bold"]').classList.contains('active'),
  }));
  await p.keyboard.press('Control+n');
  await p.keyboard.press('Control+s');
  await p.keyboard.press('Control+e');
  await p.waitForFunction(() => document.querySelector('[data-cmd="bold"]').classList.contains('active'));
  assert.deepEqual(await marcas(), { negrito: true, sublinhado: true, alinhamento: 'center', botaoNegrito: true });
  await p.keyboard.press('Control+n');
  await p.evaluate(() => { window.proximoNome = 'prazo.docx'; });
  await p.keyboard.press('Control+b');
  await p.waitForFunction(() => window.salvos.length === 1);
  assert.equal((await marcas()).negrito, false, 'Ctrl+B salvou sem mexer no negrito');
  await p.waitForFunction(() => document.getElementById('docTitle').textContent === 'prazo');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('cada menu mostrado abre ancorado e o seu primeiro item roda', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Menus de prova');
  await p.keyboard.press('Shift+Home');
  const abertos = [];
  for (const aba of ['home', 'insert', 'layout']) {
    await p.click(`#tabs [data-tab="${aba}"]`);
    const nomes = await p.evaluate((aba) => [...new Set([...document.querySelectorAll(`#ribbon [data-panel="${aba}"] [data-menu]`)]
      .map((b) => b.dataset.menu))], aba);
    for (const nome of nomes) {
      await p.click(`#ribbon [data-panel="${aba}"] [data-menu="${nome}"] >> nth=0`);
      await p.waitForSelector('.popup');
      await p.click('.popup :is(.mi:not(.auto), .sw, .sim, .gal-item, .cel) >> nth=0');
      // A dialog or a menu left open by the command closes before the next one.
      if (await p.locator('.overlay, .menu.popup').count()) await p.keyboard.press('Escape');
      await p.waitForFunction(() => !document.querySelector('.popup'));
      await fecharCabecalho(p, aba);
      abertos.push(nome);
    }
  }
  for (const nome of ['paste', 'fontList', 'sizeList', 'caseMenu', 'lineMenu', 'galleryAll', 'tableGrid', 'dateMenu',
    'symbolGrid', 'marginsMenu', 'orientMenu', 'sizeMenu', 'highlight', 'fontColor', 'bulletsMenu', 'numberingMenu']) {
    assert.ok(abertos.includes(nome), `${nome} não está na faixa`);
  }
  // The first paper size (Carta) was chosen from the size menu.
  assert.equal(await p.evaluate(() => Math.round(document.getElementById('editor').getBoundingClientRect().width)),
    816 + 2);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('a barra de estado acompanha a digitação: palavras e página depois das teclas, e as palavras selecionadas', async () => {
  const { p, ctx } = await novaPagina();
  const palavras = (texto) => p.waitForFunction((t) => document.getElementById('stWords').textContent === t, texto);
  await p.keyboard.type('Excelentíssimo Senhor Juiz');
  await palavras('3 palavras');
  await p.keyboard.press('Enter');
  await p.keyboard.type('de Direito');
  await palavras('5 palavras');
  await p.keyboard.press('Shift+Home');
  await palavras('2 de 5 palavras');
  assert.match(await p.textContent('#stPage'), /^Página 1 de 1/);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('a faixa acompanha o cursor: fonte do corpo, tamanho, espaçamento e a aba da tabela', async () => {
  const { p, ctx } = await novaPagina();
  const campos = () => p.evaluate(() => Object.fromEntries(['fontName', 'fontSize', 'spAfter', 'indLeft']
    .map((id) => [id, document.getElementById(id).value])));
  assert.deepEqual(await campos(), { fontName: 'Calibri (Corpo)', fontSize: '11', spAfter: '8 pt', indLeft: '0 cm' });
  await p.keyboard.type('Cabeçalho da tabela');
  await p.keyboard.press('Enter');
  // A size of 0 typed in the field changes nothing; 10,5 is applied.
  for (const [texto, esperado] of [['0', '11'], ['10,5', '10,5']]) {
    await p.click('#fontSize');
    await p.keyboard.type(texto);
    await p.keyboard.press('Enter');
    await p.keyboard.type('x');
    await p.waitForFunction((v) => document.getElementById('fontSize').value === v, esperado);
    await p.keyboard.press('Backspace');
  }
  await p.click('#tabs [data-tab="insert"]');
  await p.click('#ribbon [data-menu="tableGrid"]');
  await p.click('.tablegrid .cel[data-r="2"][data-c="2"]');
  await p.waitForFunction(() => !document.querySelector('#tabs [data-tab="table"]').classList.contains('hidden'));
  await p.click('#tabs [data-tab="table"]');
  await p.click('#ribbon [data-cmd="rowBelow"]');
  assert.equal(await p.locator('.ProseMirror table tr').count(), 3);
  // Leaving the table hides its tab and brings the home tab back.
  await p.click('.ProseMirror > p >> nth=0');
  await p.waitForFunction(() => document.querySelector('#tabs [data-tab="table"]').classList.contains('hidden'));
  assert.equal(await p.getAttribute('#tabs .tab.active', 'data-tab'), 'home');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('rascunho restaurado: limpo continua “Salvo neste PC”, alterado mostra “Não salvo”', async () => {
  const { p, ctx } = await novaPagina();
  await soltar(p, 'Contrato.docx', readFileSync(join(DOCX, 'lo-pagina.docx')));
  await p.waitForFunction(() => document.getElementById('docTitle').textContent === 'Contrato');
  if (await p.locator('.overlay').count()) await p.click('.overlay [data-escolha]');
  await p.reload();
  await p.waitForFunction(() => document.getElementById('docTitle').textContent === 'Contrato');
  assert.equal((await estado(p)).indicador, 'Salvo neste PC');
  await p.click('.ProseMirror p >> nth=0');
  await p.keyboard.type('Aditivo ');
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Não salvo');
  await p.reload();
  await p.waitForFunction(() => document.querySelector('.ProseMirror')?.innerText.includes('Aditivo'));
  assert.equal((await estado(p)).indicador, 'Não salvo');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('pincel de formatação leva o negrito ao próximo texto selecionado; Tab insere tabulação', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Autor');
  await p.keyboard.press('Shift+Home');
  await p.keyboard.press('Control+n');
  // Bold off again at the end: what follows is plain until the painter carries the bold over.
  await p.keyboard.press('End');
  await p.keyboard.press('Control+n');
  await p.keyboard.press('Tab');
  await p.keyboard.press('Shift+Tab');
  await p.keyboard.type('Réu');
  assert.equal(await p.evaluate(() => document.querySelector('.ProseMirror p').textContent), 'Autor\tRéu');
  assert.equal(await p.evaluate(() => document.querySelector('.ProseMirror strong').textContent), 'Autor');
  await p.keyboard.press('Home');
  await p.click('#ribbon [data-cmd="painter"]');
  assert.equal(await p.textContent('#toast'), 'Selecione o texto para aplicar a formatação');
  assert.ok(await p.evaluate(() => document.querySelector('[data-cmd="painter"]').classList.contains('active')));
  // Select "Réu" with the mouse: the painter applies on the mouse-up.
  const caixaReu = await p.evaluate(() => {
    const busca = document.createTreeWalker(document.querySelector('.ProseMirror p'), NodeFilter.SHOW_TEXT);
    let texto = busca.nextNode();
    while (texto && !texto.textContent.includes('Réu')) texto = busca.nextNode();
    const r = document.createRange();
    r.setStart(texto, texto.textContent.indexOf('Réu'));
    r.setEnd(texto, texto.textContent.length);
    const b = r.getBoundingClientRect();
    return { x1: b.left + 1, x2: b.right - 1, y: b.top + b.height / 2 };
  });
  await p.mouse.move(caixaReu.x1, caixaReu.y);
  await p.mouse.down();
  await p.mouse.move(caixaReu.x2, caixaReu.y, { steps: 5 });
  await p.mouse.up();
  await p.waitForFunction(() => [...document.querySelectorAll('.ProseMirror strong')].some((s) => s.textContent.includes('Réu')));
  assert.equal(await p.evaluate(() => document.querySelector('[data-cmd="painter"]').classList.contains('active')), false);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
