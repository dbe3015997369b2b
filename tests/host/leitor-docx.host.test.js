// The word processor's DOCX reader on hostile and broken files inside the
// real window, with the web view's own XML parser (which, unlike Node's,
// expands the entities of a DTD): every bomb and broken package ends in
// the reader's Portuguese sentence, and the page neither dies nor reloads.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { RAIZ } from './programa.js';
import { lerNaJanela } from './docxNaJanela.js';
import { bombas, casosHostis, pacote, NS_RELACOES } from '../../web/zevud/fixtures/hostis.js';
import { AVISOS_OMITIDOS } from '../../web/zevud/docx/omitidos.js';

const comuns = [
  { nome: 'documento comum (python-docx)', arquivo: readFileSync(join(RAIZ, 'web/zevud/fixtures/docx/py-estilos.docx')) },
  {
    nome: 'trecho HTML com DOCTYPE (w:altChunk)',
    arquivo: pacote({
      corpo: '<w:p><w:r><w:t>Antes do trecho</w:t></w:r></w:p><w:altChunk r:id="rIdTrecho"/>',
      partes: {
        'word/_rels/document.xml.rels': `<Relationships ${NS_RELACOES}><Relationship Id="rIdTrecho" Type="aFChunk" Target="trecho.html"/></Relationships>`,
        'word/trecho.html': '<!DOCTYPE html><html><body><p>Cláusula colada de outro sistema</p></body></html>',
      },
    }),
    avisos: [AVISOS_OMITIDOS.trechoIncorporado],
  },
];

const hostis = [
  ...bombas().map((b) => ({ nome: `bomba: ${b.nome}`, arquivo: b.dados, esperado: b.esperado })),
  ...casosHostis().map(([nome, dados, limites, code, message]) => ({
    nome, ...(dados instanceof Uint8Array ? { arquivo: dados } : { valor: dados }), limites, esperado: [[code, message]],
  })),
];

let janela;

before(async () => {
  janela = await lerNaJanela([...hostis, ...comuns]);
  const linhas = [...hostis, ...comuns].map((c, i) => `${String(janela.resultados[i].ms).padStart(6)} ms  ${c.nome}`);
  console.log(`no web view (pico do processo da página: ${Math.round((janela.picoKb ?? 0) / 1024)} MB):\n${linhas.join('\n')}`);
});

test('a página não morre nem recarrega', () => {
  assert.deepEqual(janela.eventos.filter((e) => e.diag === 'pagina-perdida'), []);
  assert.equal(janela.eventos.filter((e) => e.diag === 'pagina').length, 1);
});

test('cada arquivo hostil ou danificado termina na frase do leitor, em português', () => {
  hostis.forEach((caso, i) => {
    const r = janela.resultados[i];
    assert.equal(r.ok, false, `${caso.nome} abriu`);
    assert.equal(r.nome, 'ErroDocx', `${caso.nome}: ${r.message}`);
    assert.ok(caso.esperado.some(([code, message]) => r.code === code && r.message === message), `${caso.nome}: ${r.code} ${r.message}`);
  });
});

test('documentos comuns abrem, e um trecho HTML com DOCTYPE só gera um aviso', () => {
  comuns.forEach((caso, i) => {
    const r = janela.resultados[hostis.length + i];
    assert.equal(r.ok, true, `${caso.nome}: ${r.message}`);
    assert.ok(r.blocos > 0, caso.nome);
    if (caso.avisos) assert.deepEqual(r.warnings, caso.avisos, caso.nome);
  });
});
