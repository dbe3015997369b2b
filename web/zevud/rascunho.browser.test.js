import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';

const ENTRADA = `
import { armazemRascunho, PECA_RASCUNHO } from '../zevud/rascunho.js';
window.r = { armazemRascunho, PECA_RASCUNHO };
window.pronto = true;
`;

let ctx, p;
before(async () => { ctx = await abrirPaginaTeste(ENTRADA); p = ctx.pagina; });
after(async () => { await ctx?.fechar(); });

/** The keys of the draft's database. */
const chaves = () => p.evaluate(() => new Promise((ok) => {
  const req = indexedDB.open('corvalindo-zevud', 1);
  req.onsuccess = () => {
    const ler = req.result.transaction('rascunho').objectStore('rascunho').getAllKeys();
    ler.onsuccess = () => { req.result.close(); ok(ler.result); };
  };
}));

test('o rascunho de um documento longo vai ao banco em pedaços e volta inteiro; um mais curto depois não deixa pedaços do anterior', async () => {
  const resultado = await p.evaluate(async () => {
    const armazem = r.armazemRascunho({ local: localStorage });
    // A text past three pieces whose pieces are not all alike, with a character outside the basic plane cut at a piece's end.
    const longo = `${'a'.repeat(r.PECA_RASCUNHO - 1)}😀${'b'.repeat(r.PECA_RASCUNHO)}${'ção'.repeat(r.PECA_RASCUNHO / 2)}fim`;
    await armazem.gravar(['{"x":"', longo, '"}']);
    const lidoLongo = await armazem.ler();
    await armazem.gravar('{"x":"curto"}');
    return { longo: lidoLongo === `{"x":"${longo}"}`, tamanho: lidoLongo.length, curto: await armazem.ler() };
  });
  assert.ok(resultado.longo, `rascunho longo lido com ${resultado.tamanho} caracteres`);
  assert.equal(resultado.curto, '{"x":"curto"}');
  assert.deepEqual(await chaves(), ['editor.doc.draft']);
});

test('o rascunho que uma versão anterior deixou num só registro, ou no armazenamento local, ainda é lido', async () => {
  const lidos = await p.evaluate(async () => {
    const armazem = r.armazemRascunho({ local: localStorage });
    await armazem.gravar('{"x":"antigo"}');
    const doBanco = await armazem.ler();
    const req = indexedDB.open('corvalindo-zevud', 1);
    await new Promise((ok) => { req.onsuccess = ok; });
    const tx = req.result.transaction('rascunho', 'readwrite');
    tx.objectStore('rascunho').clear();
    await new Promise((ok) => { tx.oncomplete = ok; });
    req.result.close();
    localStorage.setItem('editor.doc.draft', '{"x":"local"}');
    const doLocal = await armazem.ler();
    await armazem.gravar(['{"x":', '"novo"}']);
    return { doBanco, doLocal, depois: await armazem.ler(), local: localStorage.getItem('editor.doc.draft') };
  });
  assert.deepEqual(lidos, { doBanco: '{"x":"antigo"}', doLocal: '{"x":"local"}', depois: '{"x":"novo"}', local: null });
});
