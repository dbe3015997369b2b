// The periodic recovery copy of a long document in the real word processor
// under Xvfb: a document that is one table of 313 pages (about twelve
// million characters of JSON) is opened and typed in; its copy lands in
// ~/.corvalindo/recuperacao/zevud, written in pieces, and the file is the
// JSON text of the whole changed document, every row there.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { ambienteDePerfil, iniciarPrograma, linhaDaPagina, RAIZ, removerPasta } from './programa.js';
import { digitar, janelaDe, teclas } from './xdotool.js';
import { docxSoTabela } from '../../web/zevud/testes/docxLongo.js';

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-recuperacao-longa-'));
after(() => removerPasta(raiz));

/** The text of each cell's paragraph in a table row's JSON. */
const textosDaLinha = (linha) => linha.content.map((c) => c.content.map((p) => (p.content ?? []).map((t) => t.text).join('')).join('\n'));

test('tabela de 313 páginas: a cópia periódica na pasta é o JSON do documento inteiro, alterado', { timeout: 400000 }, async () => {
  const ambiente = ambienteDePerfil(join(raiz, 'perfil'));
  // Copies 5 s after a change.
  mkdirSync(join(ambiente.HOME, '.corvalindo'), { recursive: true });
  writeFileSync(join(ambiente.HOME, '.corvalindo', 'recuperacao.json'), '{"local":{"ativo":true,"segundos":5}}\n');
  const pasta = join(ambiente.HOME, '.corvalindo', 'recuperacao', 'zevud');
  const arquivo = join(raiz, 'Planilha de débitos.docx');
  writeFileSync(arquivo, await docxSoTabela(readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx')), 7501));
  const p = iniciarPrograma('zevud', { argumentos: [arquivo], ambiente });
  const vistas = new Set();
  try {
    assert.match((await linhaDaPagina(p, 'zevud: aberto ', { vistas, ms: 120000 })).texto, /^Linha 1\n/);
    // The opened document becomes the draft once its first screen is drawn.
    await linhaDaPagina(p, 'zevud: rascunho ', { vistas, ms: 120000 });
    await janelaDe(p);
    await teclas('End');
    await digitar(' quitado');
    let copia = null;
    for (const limite = Date.now() + 180000; Date.now() < limite && copia === null; await esperarMs(500)) {
      let nomes = [];
      try { nomes = readdirSync(pasta); } catch { /* not made yet */ }
      const id = nomes.find((n) => n.endsWith('.meta.json'))?.slice(0, -'.meta.json'.length);
      if (id && nomes.includes(`${id}.json`)) copia = { texto: readFileSync(join(pasta, `${id}.json`), 'utf8'), meta: JSON.parse(readFileSync(join(pasta, `${id}.meta.json`), 'utf8')) };
    }
    assert.ok(copia, 'a cópia não chegou à pasta');
    assert.ok(copia.texto.length > 6e6, `${copia.texto.length} caracteres`);
    assert.equal(copia.meta.tamanho, copia.texto.length);
    const dados = JSON.parse(copia.texto);
    assert.equal(JSON.stringify(dados), copia.texto);
    assert.deepEqual(Object.keys(dados), ['doc', 'page', 'hf']);
    const [tabela] = dados.doc.content;
    assert.equal(tabela.type, 'table');
    assert.equal(tabela.content.length, 7501);
    assert.deepEqual(textosDaLinha(tabela.content[0])[0], 'Linha 1 quitado');
    assert.deepEqual(tabela.content.slice(1).map((l) => textosDaLinha(l)[0]).filter((t, i) => t !== `Linha ${i + 2}`), []);
    assert.equal(textosDaLinha(tabela.content[7500])[2], 'R$ 7501,00');
  } finally {
    p.encerrar('SIGKILL');
  }
  await p.fim;
});
