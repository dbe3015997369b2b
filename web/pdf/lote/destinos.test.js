// The choice of a destination for a batch and for one signed document, with
// pickers of the test's own (a desktop whose folder dialog answers a path or
// nothing, a browser with or without a directory picker), over a real
// temporary folder for the desktop's file system; and the output folder's
// opening.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { destinoDoLote, destinoDoDocumento, destinoPastaLocal, abrirPastaDeSaida } from './destinos.js';
import { nomeLivre } from './lote.js';
import { fsNode } from '../testes/fsNode.js';

const raiz = mkdtempSync(join(tmpdir(), 'lote-destinos-'));
after(() => rmSync(raiz, { recursive: true, force: true }));
mkdirSync(join(raiz, 'originais'));
// A parent that cannot hold folders, whoever runs the tests: a file.
writeFileSync(join(raiz, 'trancada'), 'não é pasta');

/** A desktop whose folder dialog answers `pasta` (null: cancelled); the titles asked are kept. */
function desktop(pasta, { fs = fsNode } = {}) {
  const titulos = [];
  return { desktop: true, fs, titulos, dialogo: { pasta: async ({ titulo }) => { titulos.push(titulo); return pasta; } }, janela: {} };
}

/** A browser: with a directory picker answering `handle` (null: the user cancels), or without one. */
function navegador(handle) {
  const picker = handle === undefined ? {} : {
    showDirectoryPicker: async () => {
      if (!handle) throw Object.assign(new Error('The user aborted a request.'), { name: 'AbortError' });
      return handle;
    },
  };
  return { desktop: false, janela: picker };
}

/** A browser directory handle that fails to create sub-folders, or makes them. */
function pastaNavegador(nome, { recusar = false } = {}) {
  return {
    name: nome,
    async getDirectoryHandle(sub) {
      if (recusar) throw Object.assign(new Error('The request is not allowed by the user agent.'), { name: 'NotAllowedError' });
      return pastaNavegador(sub);
    },
  };
}

const resumo = (r) => ({
  tipo: r.destino?.tipo ?? null,
  descricao: r.destino?.descricao ?? null,
  ...(r.aviso ? { aviso: r.aviso } : {}),
  ...(r.cancelou ? { cancelou: true } : {}),
});

test('destination of a batch', async () => {
  const pastaAdicionada = { nome: 'originais', path: join(raiz, 'originais'), arquivos: [] };
  const itensComCaminho = [{ nome: 'a.pdf' }, { nome: 'b.pdf', path: join(raiz, 'originais', 'b.pdf') }];
  const escolha = (modo, extra = {}) => ({ modo, nome: 'Assinados 2026', copiar: false, ...extra });
  const trancada = join(raiz, 'trancada');
  const casos = [ // [name, choice, list, platform, expected]
    ['existing folder on the desktop', escolha('existente'), {}, desktop(join(raiz, 'outra')),
      { tipo: 'pasta', descricao: join(raiz, 'outra') }],
    ['existing folder, dialog cancelled', escolha('existente'), {}, desktop(null), { tipo: null, descricao: null, cancelou: true }],
    ['existing folder in a browser without a picker', escolha('existente'), {}, navegador(),
      { tipo: 'zip', descricao: 'Assinados 2026.zip (baixado ao final)' }],
    ['existing folder, browser picker cancelled', escolha('existente'), {}, navegador(null), { tipo: null, descricao: null, cancelou: true }],
    ['beside the added folder', escolha('originais'), { pasta: pastaAdicionada }, desktop(null),
      { tipo: 'pasta', descricao: join(raiz, 'originais', 'Assinados 2026') }],
    ['beside the first item with a path', escolha('originais'), { itens: itensComCaminho }, desktop(null),
      { tipo: 'pasta', descricao: join(raiz, 'originais', 'Assinados 2026') }],
    ['beside the added browser folder', escolha('originais'), { pasta: { nome: 'docs', handle: pastaNavegador('docs') } }, navegador(null),
      { tipo: 'pasta', descricao: 'docs/Assinados 2026' }],
    ['originals unknown: the parent is asked', escolha('originais'), { itens: [{ nome: 'a.pdf' }] }, desktop(join(raiz, 'mae')),
      { tipo: 'pasta', descricao: join(raiz, 'mae', 'Assinados 2026'), aviso: 'Não sei a pasta dos originais: escolha onde criar a pasta nova.' }],
    ['originals unknown, parent not given', escolha('originais'), {}, desktop(null), { tipo: null, descricao: null, cancelou: true }],
    ['browser without folder access', escolha('originais'), { pasta: { nome: 'docs' } }, navegador(),
      { tipo: 'zip', descricao: 'Assinados 2026.zip (baixado ao final)', aviso: 'Este navegador não grava em pastas: os documentos saem num arquivo ZIP.' }],
    ['another place with a parent chosen before', escolha('outro', { pai: { path: join(raiz, 'escolhida'), nome: 'escolhida' } }), {}, desktop(null),
      { tipo: 'pasta', descricao: join(raiz, 'escolhida', 'Assinados 2026') }],
    ['another place, asked now', escolha('outro'), {}, desktop(join(raiz, 'agora')),
      { tipo: 'pasta', descricao: join(raiz, 'agora', 'Assinados 2026') }],
    ['another place in a browser, cancelled', escolha('outro'), {}, navegador(null), { tipo: null, descricao: null, cancelou: true }],
    ['browser folder that refuses the new folder', escolha('outro', { pai: { nome: 'docs', handle: pastaNavegador('docs', { recusar: true }) } }), {}, navegador(null),
      { tipo: null, descricao: null, aviso: 'Não consegui criar a pasta “Assinados 2026”: o navegador não deu permissão (NotAllowed)' }],
  ];
  casos.push(
      ['beside originals that cannot hold folders, then another parent', escolha('originais'), { pasta: { nome: 'trancada', path: trancada } }, desktop(join(raiz, 'mae2')),
        { tipo: 'pasta', descricao: join(raiz, 'mae2', 'Assinados 2026'),
          aviso: `Não consegui criar a pasta ao lado dos originais (não foi possível criar a pasta “${join(trancada, 'Assinados 2026')}”: parte do caminho não é uma pasta). Escolha outra pasta-mãe.` }],
      ['parent that cannot hold folders', escolha('outro', { pai: { path: trancada, nome: 'trancada' } }), {}, desktop(null),
        { tipo: null, descricao: null, aviso: `Não consegui criar a pasta “Assinados 2026”: não foi possível criar a pasta “${join(trancada, 'Assinados 2026')}”: parte do caminho não é uma pasta` }],
  );
  for (const [nome, esc, lista, plataforma, esperado] of casos) {
    assert.deepEqual(resumo(await destinoDoLote(esc, lista, plataforma)), esperado, nome);
  }
  assert.ok(existsSync(join(raiz, 'mae', 'Assinados 2026')));
  const titulos = desktop(join(raiz, 'mae'));
  await destinoDoLote(escolha('outro'), {}, titulos);
  await destinoDoLote(escolha('existente'), {}, titulos);
  assert.deepEqual(titulos.titulos, ['Escolha a pasta onde criar a pasta nova', 'Pasta onde salvar os documentos assinados']);
});

test('destination of one signed document', async () => {
  const escolha = (modo, extra = {}) => ({ modo, nome: 'Assinados', ...extra });
  const doc = join(raiz, 'originais', 'contrato.pdf');
  const casos = [ // [name, choice, document path, platform, expected]
    ['ask', escolha('perguntar'), doc, desktop(null), { tipo: null, descricao: null }],
    ['beside the original', escolha('ao-lado'), doc, desktop(null), { tipo: 'pasta', descricao: join(raiz, 'originais') }],
    ['beside, path unknown', escolha('ao-lado'), undefined, desktop(null),
      { tipo: null, descricao: null, motivo: 'Não sei onde está o arquivo original: escolha onde salvar.' }],
    ['beside, in a browser', escolha('ao-lado'), doc, navegador(pastaNavegador('x')),
      { tipo: null, descricao: null, motivo: 'Não sei onde está o arquivo original: escolha onde salvar.' }],
    ['new folder beside the original', escolha('pasta-nova'), doc, desktop(null), { tipo: 'pasta', descricao: join(raiz, 'originais', 'Assinados') }],
    ['new folder in a chosen parent', escolha('pasta-nova', { pai: { path: join(raiz, 'pai'), nome: 'pai' } }), doc, desktop(null),
      { tipo: 'pasta', descricao: join(raiz, 'pai', 'Assinados') }],
    ['new folder, browser without folders', escolha('pasta-nova'), undefined, navegador(),
      { tipo: null, descricao: null, motivo: 'Este navegador não deixa criar pastas: escolha onde salvar.' }],
    ['new folder, browser picker cancelled', escolha('pasta-nova'), undefined, navegador(null), { tipo: null, descricao: null, cancelou: true }],
    ['new folder, browser picker', escolha('pasta-nova'), undefined, navegador(pastaNavegador('Documentos')),
      { tipo: 'pasta', descricao: 'Documentos/Assinados' }],
  ];
  casos.push(['new folder in a parent that cannot hold folders', escolha('pasta-nova', { pai: { path: join(raiz, 'trancada'), nome: 'trancada' } }), doc, desktop(null),
      { tipo: null, descricao: null, motivo: `Não consegui criar a pasta “Assinados”: não foi possível criar a pasta “${join(raiz, 'trancada', 'Assinados')}”: parte do caminho não é uma pasta. Escolha onde salvar.` }]);
  const comMotivo = (r) => ({ ...resumo(r), ...(r.motivo ? { motivo: r.motivo } : {}) });
  for (const [nome, esc, path, plataforma, esperado] of casos) {
    assert.deepEqual(comMotivo(await destinoDoDocumento(esc, { path }, plataforma)), esperado, nome);
  }
});

test('a desktop folder never replaces a file, even one written after its name was found free', async () => {
  const pasta = join(raiz, 'nunca');
  mkdirSync(pasta);
  writeFileSync(join(pasta, 'a.pdf'), 'original');
  const destino = destinoPastaLocal(pasta, desktop(null));
  assert.equal(await nomeLivre(destino, 'a.pdf'), 'a (2).pdf');
  // another program takes the free name before the write
  writeFileSync(join(pasta, 'a (2).pdf'), 'de outro programa');
  await assert.rejects(destino.gravar('a (2).pdf', new Uint8Array([1])), { code: 'destino' });
  assert.equal(readFileSync(join(pasta, 'a (2).pdf'), 'utf8'), 'de outro programa');
  await destino.gravar('x/y/b.pdf', new Uint8Array([1, 2]));
  assert.deepEqual([...readFileSync(join(pasta, 'x', 'y', 'b.pdf'))], [1, 2]);
  // two runs sharing the destination: names reserved by one are taken for the other
  const nomes = await Promise.all([nomeLivre(destino, 'c.pdf'), nomeLivre(destino, 'c.pdf'), nomeLivre(destino, 'c.pdf')]);
  assert.deepEqual(nomes, ['c.pdf', 'c (2).pdf', 'c (3).pdf']);
});

test('opening the output folder: the folder, else its item shown, else false; a browser cannot', async () => {
  const opener = (abrir, mostrar) => ({
    desktop: true,
    opener: {
      abrirCaminho: async () => { if (!abrir) throw new Error('falhou'); },
      mostrarNaPasta: async () => { if (!mostrar) throw new Error('falhou'); },
    },
  });
  const casos = [[opener(true, true), true], [opener(false, true), true], [opener(false, false), false], [navegador(), false]];
  for (const [plataforma, esperado] of casos) assert.equal(await abrirPastaDeSaida('/tmp/x', plataforma), esperado);
});
