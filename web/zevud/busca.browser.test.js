// Find and replace and the headings pane in the built word processor
// (dist/web), through the keyboard and the pane's controls: moving through
// the matches, replacing one and all (one undo step), the find field filled
// from the selection, headers never searched, the headings list and its
// debounce, the pane mirrored by "Painel de Navegação", and a long
// document searched once the typing in the field rests.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { servirWeb, abrirNavegador, RAIZ } from '../../tests/harness/navegador.js';
import { abrirZevud, soltarArquivo } from './testes/janelaZevud.js';
import { docxSoTabela } from './testes/docxLongo.js';

let servidor, navegador;
before(async () => {
  servidor = await servirWeb();
  navegador = await abrirNavegador();
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

async function novaPagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  const p = await abrirZevud(ctx, `${servidor.url}/index.html`);
  await p.click('#editor.ProseMirror > p');
  return { p, ctx };
}

const paragrafos = (p) => p.evaluate(() => [...document.querySelector('#editor.ProseMirror').querySelectorAll(':scope > p, :scope > h1, :scope > h2')]
  .map((el) => el.textContent));
const info = (p) => p.textContent('#findPane .fp-info');
const atual = (p) => p.evaluate(() => [...document.querySelectorAll('#editor .search-hit')].map((el) => (el.classList.contains('search-current') ? `[${el.textContent}]` : el.textContent)));

async function localizar(p, texto) {
  await p.keyboard.press('Control+l');
  await p.waitForSelector('#findPane.open');
  await p.fill('#findPane .fp-find', texto);
}

test('Ctrl+L abre o painel, destaca tudo, e Próximo/Anterior andam em ciclo', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Prazo um, prazo dois e PRAZO três.');
  await localizar(p, 'prazo');
  assert.equal(await info(p), '1 de 3 resultados');
  assert.deepEqual(await atual(p), ['[Prazo]', 'prazo', 'PRAZO']);
  assert.equal(await p.isChecked('[data-chk="navPane"]'), true);
  // The first "Próximo" selects the second match.
  await p.click('#findPane [data-fp="next"]');
  assert.equal(await info(p), '2 de 3 resultados');
  assert.deepEqual(await atual(p), ['Prazo', '[prazo]', 'PRAZO']);
  await p.focus('#findPane .fp-find');
  await p.keyboard.press('Enter');
  await p.keyboard.press('Enter');
  assert.equal(await info(p), '1 de 3 resultados');
  await p.keyboard.press('Shift+Enter');
  assert.equal(await info(p), '3 de 3 resultados');
  assert.deepEqual(await atual(p), ['Prazo', 'prazo', '[PRAZO]']);
  await p.click('#findPane .fp-case-in');
  assert.equal(await info(p), '1 de 1 resultados');
  await p.fill('#findPane .fp-find', 'nada disso');
  assert.equal(await info(p), 'Nenhum resultado');
  // Escape in the find field closes the pane, clears the highlights and gives the text its focus back.
  await p.fill('#findPane .fp-find', 'prazo');
  await p.focus('#findPane .fp-find');
  await p.keyboard.press('Escape');
  assert.equal(await p.isVisible('#findPane'), false);
  assert.equal(await p.isChecked('[data-chk="navPane"]'), false);
  assert.deepEqual(await atual(p), []);
  // The last match walked to stays selected in the text.
  await p.keyboard.type('!');
  assert.deepEqual(await paragrafos(p), ['Prazo um, prazo dois e ! três.']);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('Substituir troca o atual como texto simples, vazio apaga; Substituir Tudo é um passo só de desfazer', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('O ');
  await p.keyboard.press('Control+n');
  await p.keyboard.type('prazo');
  await p.keyboard.press('Control+n');
  await p.keyboard.type(' e o prazo e o prazo.');
  await p.keyboard.press('Control+u');
  await p.waitForSelector('#findPane.open');
  assert.equal(await p.evaluate(() => document.activeElement?.className), 'fp-repl');
  await p.fill('#findPane .fp-find', 'prazo');
  await p.fill('#findPane .fp-repl', 'termo');
  await p.click('#findPane [data-fp="repl"]');
  assert.deepEqual(await paragrafos(p), ['O termo e o prazo e o prazo.']);
  assert.equal(await p.evaluate(() => document.querySelectorAll('#editor strong, #editor b').length), 0, 'a troca não herda o negrito');
  assert.equal(await info(p), '1 de 2 resultados');
  await p.fill('#findPane .fp-repl', '');
  await p.click('#findPane [data-fp="repl"]');
  assert.deepEqual(await paragrafos(p), ['O termo e o  e o prazo.']);
  await p.click('#editor.ProseMirror > p');
  await p.keyboard.press('Control+z');
  await p.keyboard.press('Control+z');
  assert.deepEqual(await paragrafos(p), ['O prazo e o prazo e o prazo.']);
  await p.keyboard.press('End');
  await localizar(p, 'prazo');
  assert.equal(await info(p), '1 de 3 resultados');
  await p.fill('#findPane .fp-repl', 'lapso');
  await p.click('#findPane [data-fp="all"]');
  assert.equal(await p.textContent('#toast'), '3 substituições feitas');
  assert.equal(await info(p), 'Nenhum resultado');
  assert.deepEqual(await paragrafos(p), ['O lapso e o lapso e o lapso.']);
  await p.click('#findPane [data-fp="all"]');
  assert.equal(await p.textContent('#toast'), 'Nenhum resultado');
  await p.click('#editor.ProseMirror > p');
  await p.keyboard.press('Control+z');
  assert.deepEqual(await paragrafos(p), ['O prazo e o prazo e o prazo.']);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('a seleção de uma palavra vai para o campo; a que atravessa parágrafos, não', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Primeiro prazo');
  await p.keyboard.press('Enter');
  await p.keyboard.type('Segundo prazo');
  await p.keyboard.press('Shift+Home');
  await p.keyboard.press('Control+l');
  await p.waitForSelector('#findPane.open');
  assert.equal(await p.inputValue('#findPane .fp-find'), 'Segundo prazo');
  assert.equal(await info(p), '1 de 1 resultados');
  await p.click('#findPane .fp-x');
  assert.equal(await p.isVisible('#findPane'), false);
  await p.keyboard.press('Control+Home');
  await p.keyboard.press('Shift+Control+End');
  await p.keyboard.press('Control+l');
  await p.waitForSelector('#findPane.open');
  assert.equal(await p.inputValue('#findPane .fp-find'), 'Segundo prazo', 'o campo fica como estava');
  await ctx.close();
});

test('o texto do cabeçalho nunca é encontrado; Títulos lista os títulos e um clique leva até eles', async () => {
  const { p, ctx } = await novaPagina();
  const bytes = readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'));
  await p.evaluate((dados) => {
    const u8 = Uint8Array.from(atob(dados), (c) => c.charCodeAt(0));
    const dt = new DataTransfer();
    dt.items.add(new File([u8], 'Timbre.docx'));
    document.getElementById('scroll').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, bytes.toString('base64'));
  await p.waitForFunction(() => document.getElementById('docTitle')?.textContent === 'Timbre');
  const cabecalho = await p.evaluate(() => document.querySelector('#editor .rm-first-page-header')?.textContent ?? '');
  assert.match(cabecalho, /Advocacia/);
  await p.click('[data-tab="view"]');
  await p.click('label:has([data-chk="navPane"])');
  await p.waitForSelector('#findPane.open');
  await p.fill('#findPane .fp-find', 'Advocacia');
  assert.equal(await info(p), 'Nenhum resultado');
  await p.fill('#findPane .fp-find', 'seção');
  assert.equal(await info(p), '1 de 3 resultados');
  assert.equal(await p.textContent('#findPane .fp-list'), 'Crie títulos (Título 1, 2 ou 3) para navegar pelo documento.');

  // Headings made with the keys; the list follows the document.
  await p.click('#editor.ProseMirror > p >> nth=1');
  await p.keyboard.press('Control+t');
  await p.keyboard.press('Delete');
  await p.keyboard.press('Control+Alt+1');
  await p.keyboard.type('Dos fatos');
  await p.keyboard.press('Enter');
  await p.keyboard.type('Texto.');
  await p.keyboard.press('Enter');
  await p.keyboard.press('Control+Alt+2');
  await p.keyboard.type('Da prova');
  await p.keyboard.press('Enter');
  await p.keyboard.type('Mais.');
  // The list is rebuilt a moment after the keys: wait for the last one.
  await p.waitForFunction(() => [...document.querySelectorAll('#findPane .oi')].map((el) => el.textContent).join('|') === 'Dos fatos|Da prova');
  const titulos = await p.$$eval('#findPane .oi', (els) => els.map((el) => [el.textContent, el.style.paddingLeft]));
  assert.deepEqual(titulos, [['Dos fatos', '12px'], ['Da prova', '26px']]);
  await p.click('#findPane .oi >> nth=1');
  await p.keyboard.type('X');
  assert.deepEqual((await paragrafos(p)).filter(Boolean), ['Dos fatos', 'Texto.', 'XDa prova', 'Mais.']);
  // Unticking "Painel de Navegação" closes the pane.
  await p.click('label:has([data-chk="navPane"])');
  assert.equal(await p.isVisible('#findPane'), false);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('Títulos: sem títulos mostra a dica; uma sequência de teclas reconstrói a lista uma vez só', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.press('Control+l');
  await p.waitForSelector('#findPane.open');
  assert.equal(await p.textContent('#findPane .fp-list'), 'Crie títulos (Título 1, 2 ou 3) para navegar pelo documento.');
  await p.click('#editor.ProseMirror > p');
  // The times of the keys and of the list's rebuilds: each rebuild comes
  // 150 ms after the key before it, and a run of keys closer than that
  // rebuilds it once (however fast the machine types).
  await p.evaluate(() => {
    window.teclasEm = [];
    window.reconstruidaEm = [];
    document.addEventListener('keydown', () => window.teclasEm.push(performance.now()), true);
    new MutationObserver(() => window.reconstruidaEm.push(performance.now()))
      .observe(document.querySelector('#findPane .fp-list'), { childList: true });
  });
  await p.keyboard.type('Fatos e provas');
  await p.waitForFunction(() => window.reconstruidaEm.some((r) => r > window.teclasEm.at(-1)));
  await p.waitForTimeout(300);
  const { teclas, reconstrucoes } = await p.evaluate(() => ({ teclas: window.teclasEm, reconstrucoes: window.reconstruidaEm }));
  for (const r of reconstrucoes) {
    const antes = teclas.filter((t) => t < r).at(-1);
    assert.ok(r - antes >= 140, `reconstruída ${(r - antes).toFixed(0)} ms depois de uma tecla`);
  }
  const pausas = teclas.slice(1).filter((t, i) => t - teclas[i] >= 140).length;
  assert.ok(reconstrucoes.length <= pausas + 1, `${reconstrucoes.length} reconstruções para ${pausas + 1} sequências de teclas`);
  await ctx.close();
});

test('documento longo: as letras vão para o campo sem uma busca a cada uma, e a busca vem quando a digitação para', async () => {
  const { p, ctx } = await novaPagina();
  const tabela = await docxSoTabela(readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx')), 3000);
  await soltarArquivo(p, 'Planilha.docx', tabela);
  await p.waitForFunction(() => document.getElementById('docTitle').textContent === 'Planilha');
  await p.keyboard.press('Control+l');
  await p.waitForSelector('#findPane.open');
  await p.evaluate(() => {
    window.buscas = [];
    window.letras = [];
    document.querySelector('#findPane .fp-find').addEventListener('input', () => window.letras.push(performance.now()));
    document.getElementById('editor').editor.on('transaction', ({ transaction: tr }) => {
      if (tr.getMeta('searchReplace$') !== undefined) {
        window.buscas.push({ texto: document.querySelector('#findPane .fp-find').value, em: performance.now() });
      }
    });
  });
  await p.keyboard.type('Linha 12', { delay: 30 });
  // Rows 12, 120 to 129 and 1200 to 1299.
  await p.waitForFunction(() => document.querySelector('#findPane .fp-info').textContent === '1 de 111 resultados');
  // A loaded machine may hand the page the letters with pauses between
  // them, and a pause may search on the way; a search right after a letter
  // is the fault.
  const { buscas, letras } = await p.evaluate(() => ({ buscas: window.buscas, letras: window.letras }));
  assert.equal(buscas.at(-1).texto, 'Linha 12');
  for (const b of buscas) {
    const antes = letras.filter((t) => t <= b.em).at(-1);
    assert.ok(b.em - antes >= 140, `busca de “${b.texto}” ${(b.em - antes).toFixed(0)} ms depois de uma letra`);
  }
  // Enter right after a letter finds with the field as it stands.
  await p.keyboard.type('0');
  await p.keyboard.press('Enter');
  assert.equal(await info(p), '2 de 11 resultados');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
