// Dropped files and folders become batch items: entries read in batches
// until an empty one, sub-folders only when asked, relative paths from the
// dropped folder's name; a drop without entries gives its files alone. The
// drop data is made of plain objects shaped like the browser's entries.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { arquivosSoltos, listarPastaLocal, LIMITES_PASTA } from './fontes.js';

const arquivo = (nome, texto = nome) => new File([texto], nome);

// A file entry, and a folder entry whose reader hands its children two at a time.
const entradaArquivo = (nome) => ({ isFile: true, isDirectory: false, name: nome, file: (ok) => ok(arquivo(nome)) });
function entradaPasta(nome, filhos) {
  return {
    isFile: false, isDirectory: true, name: nome,
    createReader() {
      let pos = 0;
      return { readEntries: (ok) => { const lote = filhos.slice(pos, pos + 2); pos += lote.length; setTimeout(() => ok(lote), 0); } };
    },
  };
}
const item = (entrada) => ({ webkitGetAsEntry: () => entrada });

test('dropped files and folders, with and without sub-folders', async () => {
  const pasta = entradaPasta('Autos', [
    entradaArquivo('a.pdf'), entradaArquivo('b.pdf'), entradaArquivo('c.pdf'),
    entradaPasta('anexos', [entradaArquivo('d.pdf'), entradaPasta('fundo', [entradaArquivo('e.pdf')])]),
  ]);
  const dados = { items: [item(entradaArquivo('solto.docx')), item(pasta)], files: [] };
  const casos = [ // [sub-folders, expected [name, relative path, extension]]
    [true, [['solto.docx', undefined, 'docx'], ['a.pdf', 'Autos/a.pdf', 'pdf'], ['b.pdf', 'Autos/b.pdf', 'pdf'], ['c.pdf', 'Autos/c.pdf', 'pdf'],
      ['d.pdf', 'Autos/anexos/d.pdf', 'pdf'], ['e.pdf', 'Autos/anexos/fundo/e.pdf', 'pdf']]],
    [false, [['solto.docx', undefined, 'docx'], ['a.pdf', 'Autos/a.pdf', 'pdf'], ['b.pdf', 'Autos/b.pdf', 'pdf'], ['c.pdf', 'Autos/c.pdf', 'pdf']]],
  ];
  for (const [subpastas, esperado] of casos) {
    const itens = await arquivosSoltos(dados, subpastas);
    assert.deepEqual(itens.map((i) => [i.nome, i.caminhoRelativo, i.ext]), esperado, String(subpastas));
  }
  const [primeiro] = await arquivosSoltos(dados, true);
  assert.equal(new TextDecoder().decode(await primeiro.ler()), 'solto.docx');

  const semEntradas = await arquivosSoltos({ items: [{}], files: [arquivo('x.PDF', 'abc')] }, true);
  assert.deepEqual(semEntradas.map((i) => [i.nome, i.tamanho, i.ext, i.caminhoRelativo]), [['x.PDF', 3, 'pdf', undefined]]);
});

test('a folder walk refuses trees past its limits with a Portuguese error', async () => {
  // a listing that always answers one more sub-folder
  const semFim = { readDir: async () => [{ name: 'd', isDirectory: true, isFile: false, isSymlink: false }] };
  await assert.rejects(listarPastaLocal(semFim, '/x', true),
    { name: 'ErroAssinatura', code: 'pasta', message: `A pasta tem subpastas demais, uma dentro da outra (mais de ${LIMITES_PASTA.profundidade} níveis).` });
  const muitos = Array.from({ length: LIMITES_PASTA.arquivos + 1 }, (_, i) => ({ name: `f${i}.pdf`, isDirectory: false, isFile: true, isSymlink: false }));
  const enorme = { readDir: async () => muitos, stat: async () => ({ size: 1 }) };
  await assert.rejects(listarPastaLocal(enorme, '/x', false), { code: 'pasta', message: 'A pasta tem arquivos demais para um lote (mais de 100.000).' });
  // without sub-folders the endless tree is only its first level
  assert.deepEqual(await listarPastaLocal(semFim, '/x', false), []);
});
