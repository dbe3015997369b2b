import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  CHAVE_RECENTES, FILTRO_ABRIR, addRecent, comRecente, decodeText, importText, lerRascunho, lerRecentes,
  rotaDeAbertura, saudacao, titleFromName,
} from './arquivos.js';

const COMPOSTO = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0, 0];
const ZIP = [0x50, 0x4b, 3, 4, 0];
const HTML = [...Buffer.from('<html><body>oi</body></html>')];

test('a rota de um arquivo vem do nome e dos primeiros bytes', () => {
  const casos = [
    ['peticao.docx', ZIP, { rota: 'docx' }],
    ['PETICAO.DOCX', ZIP, { rota: 'docx' }],
    ['modelo.dotx', ZIP, { rota: 'pacoteNovo' }],
    // A Word package under an older extension opens as a new copy.
    ['antigo.doc', ZIP, { rota: 'pacoteNovo' }],
    ['macro.docm', ZIP, { rota: 'pacoteNovo' }],
    ['modelo.DOT', ZIP, { rota: 'pacoteNovo' }],
    // A Word 97 file goes to the legacy route whatever its Word name says.
    ['antigo.doc', COMPOSTO, { rota: 'legado' }],
    ['disfarcado.docx', COMPOSTO, { rota: 'legado' }],
    // A .doc that is HTML or RTF inside, and names nobody reads.
    ['pagina.doc', HTML, { rota: 'recusado', tipo: 'doc' }],
    // An empty file under a Word name is told as empty.
    ['vazio.dot', [], { rota: 'vazio' }],
    ['vazio.doc', [], { rota: 'vazio' }],
    ['vazio.docm', [], { rota: 'vazio' }],
    ['vazio.docx', [], { rota: 'docx' }],
    ['macro.docm', HTML, { rota: 'recusado', tipo: 'outro' }],
    ['foto.png', ZIP, { rota: 'recusado', tipo: 'outro' }],
    ['sem-extensao', ZIP, { rota: 'recusado', tipo: 'outro' }],
    ['nota.TXT', COMPOSTO, { rota: 'texto' }],
    ['processo.pdf', ZIP, { rota: 'pdf' }],
  ];
  for (const [nome, bytes, esperado] of casos) {
    assert.deepEqual(rotaDeAbertura(nome, new Uint8Array(bytes)), esperado, nome);
  }
  // A .docx that is not a package still goes to the reader, which says what it is.
  assert.deepEqual(rotaDeAbertura('texto.docx', new Uint8Array(HTML)), { rota: 'docx' });
  assert.deepEqual(rotaDeAbertura('a.docx', new Uint8Array(ZIP).buffer), { rota: 'docx' });
});

test('o diálogo de abrir oferece os formatos que abrem, o PDF entre eles', () => {
  const extensoes = FILTRO_ABRIR.flatMap((f) => f.ext);
  assert.deepEqual(extensoes, ['docx', 'doc', 'dotx', 'dot', 'docm', 'pdf', 'txt']);
});

test('titleFromName tira uma só extensão conhecida, em qualquer caixa', () => {
  const casos = [
    ['Petição Inicial.docx', 'Petição Inicial'],
    ['RECURSO.DOCX', 'RECURSO'],
    ['contrato.doc.docx', 'contrato.doc'],
    ['notas.txt', 'notas'],
    ['modelo.DotM', 'modelo'],
    ['processo.pdf', 'processo'],
    ['planilha.xlsx', 'planilha.xlsx'],
    ['sem extensão', 'sem extensão'],
  ];
  for (const [nome, titulo] of casos) assert.equal(titleFromName(nome), titulo, nome);
});

test('texto simples: marca de ordem, UTF-16, windows-1252 e quebras de linha', () => {
  const casos = [
    ['UTF-8 com BOM', [0xef, 0xbb, 0xbf, ...Buffer.from('Ação')], 'Ação'],
    ['UTF-8 inválido vira windows-1252', [0x41, 0xe7, 0xe3, 0x6f], 'Ação'],
    ['UTF-16 LE', [0xff, 0xfe, ...Buffer.from('Réu', 'utf16le')], 'Réu'],
    ['UTF-16 BE', [0xfe, 0xff, ...Buffer.from('Réu', 'utf16le').swap16()], 'Réu'],
    ['windows-1252 com aspas curvas', [0x93, 0x61, 0x94, 0x80], '“a”€'],
  ];
  for (const [nome, bytes, texto] of casos) assert.equal(decodeText(new Uint8Array(bytes)), texto, nome);

  const paragrafos = (bytes) => importText(new Uint8Array(Buffer.from(bytes, 'latin1'))).doc.content
    .map((p) => (p.content ?? []).map((t) => t.text).join(''));
  assert.deepEqual(paragrafos('a\r\n\r\nb'), ['a', '', 'b']);
  assert.deepEqual(paragrafos('a\rb\n'), ['a', 'b'], 'a última quebra não cria parágrafo vazio');
  assert.deepEqual(paragrafos('a\n\n'), ['a', '']);
  assert.deepEqual(paragrafos(''), ['']);
  assert.deepEqual(paragrafos('\n'), ['']);
  assert.deepEqual(paragrafos('x\u0000y\u0007\tz\u001b'), ['xy\tz'], 'controles saem, a tabulação fica');
  const vazio = importText(new Uint8Array());
  assert.deepEqual(vazio.doc, { type: 'doc', content: [{ type: 'paragraph' }] });
  assert.equal(vazio.hf, null);
});

function armazem(inicial = {}) {
  const dados = new Map(Object.entries(inicial));
  return {
    dados,
    getItem: (k) => (dados.has(k) ? dados.get(k) : null),
    setItem: (k, v) => { dados.set(k, String(v)); },
  };
}

test('recentes: o mais novo primeiro, um por título, no máximo 12; lista ilegível conta como vazia', () => {
  let lista = [];
  for (let i = 0; i < 15; i++) lista = comRecente(lista, { title: `doc${i}`, at: i, path: `/d/doc${i}.docx` });
  assert.equal(lista.length, 12);
  assert.equal(lista[0].title, 'doc14');
  lista = comRecente(lista, { title: 'doc10', at: 99 });
  assert.equal(lista.filter((e) => e.title === 'doc10').length, 1);
  assert.deepEqual(lista[0], { title: 'doc10', at: 99 }, 'sem caminho, sem o campo path');

  const a = armazem({ [CHAVE_RECENTES]: '{quebrado' });
  assert.deepEqual(lerRecentes(a), []);
  addRecent(a, { title: 'Contrato', at: 1, path: '/c.docx' });
  assert.deepEqual(JSON.parse(a.dados.get(CHAVE_RECENTES)), [{ title: 'Contrato', at: 1, path: '/c.docx' }]);
  // A full storage is no reason to fail a save.
  assert.doesNotThrow(() => addRecent({ getItem: () => '[]', setItem: () => { throw new Error('cheio'); } }, { title: 'x', at: 1 }));
});

test('rascunho: registro ilegível é ignorado; sem a marca de estado conta como alterado', () => {
  const doc = { type: 'doc', content: [{ type: 'paragraph' }] };
  const ler = lerRascunho;
  assert.equal(ler(undefined), null);
  assert.equal(ler('{não é json'), null);
  assert.equal(ler('[1,2]'), null);
  assert.equal(ler('"texto"'), null);

  const antigo = ler(JSON.stringify({ rid: 'r1', title: 'Petição', ref: { name: 'p.docx', path: '/p.docx' }, imported: true, file: { doc } }));
  assert.equal(antigo.dirty, true);
  assert.deepEqual(antigo.ref, { name: 'p.docx', path: '/p.docx' });
  assert.equal(antigo.imported, true);

  const limpo = ler(JSON.stringify({ title: '  ', ref: { path: '/sem-nome' }, dirty: false, file: { doc: 'x' } }));
  assert.equal(limpo.dirty, false);
  assert.equal(limpo.title, 'Documento1');
  assert.equal(limpo.ref, null, 'referência sem nome');
  assert.equal(limpo.file, null, 'documento que não é objeto');
});

test('saudação pela hora local', () => {
  const em = (h, m) => new Date(2026, 11, 14, h, m);
  assert.equal(saudacao(em(11, 59)), 'Bom dia');
  assert.equal(saudacao(em(12, 0)), 'Boa tarde');
  assert.equal(saudacao(em(17, 59)), 'Boa tarde');
  assert.equal(saudacao(em(18, 0)), 'Boa noite');
});
