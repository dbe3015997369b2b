// The draft of a long document in the real program under Xvfb: a document
// that is one table of 313 pages (a draft of about nine million characters,
// more than the web view's local storage takes) is opened, typed in and
// its draft written; the process is killed (kill -9) and the next start
// brings the whole table back with the typed text, still changed.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ambienteDePerfil, iniciarPrograma, linhaDaPagina, RAIZ, removerPasta } from './programa.js';
import { digitar, janelaDe, teclas } from './xdotool.js';
import { docxSoTabela } from '../../web/zevud/testes/docxLongo.js';

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-rascunho-'));
after(() => removerPasta(raiz));

function iniciar(ambiente, argumentos = []) {
  const p = iniciarPrograma('zevud', { argumentos, ambiente });
  p.vistas = new Set();
  p.linha = (marca, ms = 120000) => linhaDaPagina(p, `zevud: ${marca} `, { vistas: p.vistas, ms });
  return p;
}

test('kill -9 depois de digitar numa tabela de 313 páginas: o rascunho grava e a tabela inteira volta, alterada', { timeout: 400000 }, async () => {
  const ambiente = ambienteDePerfil(join(raiz, 'perfil'));
  const arquivo = join(raiz, 'Planilha de débitos.docx');
  writeFileSync(arquivo, await docxSoTabela(readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx')), 7501));
  const p = iniciar(ambiente, [arquivo]);
  try {
    const aberto = await p.linha('aberto');
    assert.match(aberto.texto, /^Linha 1\n/);
    // The opened document becomes the draft once its first screen is drawn.
    const primeiro = await p.linha('rascunho');
    assert.deepEqual([primeiro.gravado, primeiro.sujo], [true, false]);
    assert.ok(primeiro.caracteres > 6e6, `${primeiro.caracteres} caracteres`);
    await janelaDe(p);
    await teclas('End');
    await digitar(' pago');
    let rascunho;
    do rascunho = await p.linha('rascunho'); while (!rascunho.sujo);
    assert.equal(rascunho.gravado, true);
  } finally {
    p.encerrar('SIGKILL');
  }
  assert.equal((await p.fim).sinal, 'SIGKILL');

  const q = iniciar(ambiente);
  try {
    const pronto = await q.linha('pronto');
    assert.equal(pronto.titulo, 'Planilha de débitos');
    assert.equal(pronto.sujo, true);
    assert.match(pronto.texto, /^Linha 1 pago\n/);
    assert.match(pronto.fim, /Linha 7501\n.*\nR\$ 7501,00\n$/s);
  } finally {
    q.encerrar('SIGKILL');
  }
  await q.fim;
});
