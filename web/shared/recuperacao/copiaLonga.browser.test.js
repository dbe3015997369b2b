// The periodic recovery copy of a long document in the word processor's
// built page (dist/web) in chromium: a document that is one table of 313
// pages is copied when the window loses focus. The copy is the document of
// that moment, though keys typed right after are taken while it is built;
// its text is what JSON.stringify gives for the document, page setup and
// header/footer, stored in the browser's database in pieces; the next copy
// holds those keys.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { servirWeb, abrirNavegador, RAIZ } from '../../../tests/harness/navegador.js';
import { abrirZevud, rascunhoGuardado, soltarArquivo } from '../../zevud/testes/janelaZevud.js';
import { docxSoTabela } from '../../zevud/testes/docxLongo.js';

let servidor, navegador;
before(async () => {
  servidor = await servirWeb();
  navegador = await abrirNavegador();
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

/** The page's first "zevud: <marca>" line that passes `condicao`, as JSON. */
async function linha(p, marca, condicao = () => true) {
  const prefixo = `zevud: ${marca} `;
  for (const limite = Date.now() + 300000; Date.now() < limite; await p.waitForTimeout(50)) {
    const achada = p.linhas.map((l) => (l.startsWith(prefixo) ? JSON.parse(l.slice(prefixo.length)) : null)).find((x) => x && condicao(x));
    if (achada) return achada;
  }
  throw new Error(`sem a linha "${marca}"`);
}

/**
 * Waits for a copy written after `depois` (ms) and checks it in the page:
 * {gravadoEm, canonico: the text is JSON.stringify of what it parses to,
 * doc: its document's text equals `window[chaveDoc]`, page, hf, and
 * whether it holds each of `trechos`}.
 */
function copiaDepois(p, depois, chaveDoc, trechos) {
  return p.evaluate(async ({ depois, chaveDoc, trechos }) => {
    const abrir = () => new Promise((ok) => {
      const req = indexedDB.open('corvalindo-recuperacao', 1);
      req.onsuccess = () => ok(req.result);
    });
    const ler = (db, loja, como) => new Promise((ok) => {
      const r = como(db.transaction(loja).objectStore(loja));
      r.onsuccess = () => ok(r.result);
    });
    for (;;) {
      const db = await abrir();
      const metas = (await ler(db, 'meta', (s) => s.getAll())).filter((m) => m.produto === 'zevud' && m.gravadoEm > depois);
      if (metas.length > 0) {
        const { id, gravadoEm, tamanho } = metas[0];
        const primeira = await ler(db, 'dados', (s) => s.get(id));
        const resto = await ler(db, 'dados', (s) => s.getAll(IDBKeyRange.bound(`${id}:`, `${id};`, false, true)));
        db.close();
        const texto = primeira + resto.join('');
        const dados = JSON.parse(texto);
        return {
          gravadoEm,
          pedacos: 1 + resto.length,
          tamanho: tamanho === texto.length,
          canonico: JSON.stringify(dados) === texto,
          doc: JSON.stringify(dados.doc) === window[chaveDoc],
          page: dados.page,
          hf: dados.hf,
          trechos: trechos.map((t) => texto.includes(t)),
        };
      }
      db.close();
      await new Promise((ok) => { setTimeout(ok, 50); });
    }
  }, { depois, chaveDoc, trechos });
}

test('cópia periódica de uma tabela de 313 páginas: o documento do momento, em JSON idêntico, e as teclas seguintes na próxima', { timeout: 600000 }, async () => {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  const p = await abrirZevud(ctx, `${servidor.url}/index.html`);
  p.linhas = [];
  p.on('console', (m) => { if (m.text().startsWith('zevud: ')) p.linhas.push(m.text()); });
  const modelo = readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'));
  await soltarArquivo(p, 'Planilha de débitos.docx', await docxSoTabela(modelo, 7501));
  await linha(p, 'paginado');
  await p.keyboard.press('Control+End');
  await p.keyboard.type(' quitado');

  // The document of the moment the window lost focus, then keys typed at once.
  const pedido = await p.evaluate(() => {
    window.docPrimeira = JSON.stringify(document.getElementById('editor').editor.getJSON());
    const agora = Date.now();
    window.dispatchEvent(new Event('blur'));
    return agora;
  });
  await p.keyboard.type(' integralmente');
  const primeira = await copiaDepois(p, pedido - 1, 'docPrimeira', ['quitado', 'integralmente']);
  assert.deepEqual([primeira.tamanho, primeira.canonico, primeira.doc, primeira.trechos], [true, true, true, [true, false]]);
  assert.ok(primeira.pedacos > 1, `${primeira.pedacos} pedaços`);
  const rascunho = await rascunhoGuardado(p);
  assert.deepEqual(primeira.page, rascunho.file.page);
  assert.deepEqual(primeira.hf, rascunho.file.hf);

  await p.evaluate(() => {
    window.docSegunda = JSON.stringify(document.getElementById('editor').editor.getJSON());
    window.dispatchEvent(new Event('blur'));
  });
  const segunda = await copiaDepois(p, primeira.gravadoEm, 'docSegunda', ['integralmente']);
  assert.deepEqual([segunda.canonico, segunda.doc, segunda.trechos], [true, true, [true]]);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
