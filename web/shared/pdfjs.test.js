import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { criarCarregadorPdfJs, FabricaFontesPadrao, FONTES_PADRAO_PDFJS } from './pdfjs.js';

const RAIZ = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const PASTAS_FONTE = ['web', 'tests', 'bench', 'scripts'];
// This file calls getDocument without the option on purpose: in the
// detector's table and on the loader's wrapper, which must add it.
const ESTE_ARQUIVO = fileURLToPath(import.meta.url);
const FONTES_PDFJS = join(dirname(createRequire(import.meta.url).resolve('pdfjs-dist/package.json')), 'standard_fonts');

// Every call of getDocument whose argument text lacks `isEvalSupported: false`.
function chamadasInseguras(codigo) {
  const inseguras = [];
  for (const m of codigo.matchAll(/\bgetDocument\s*\(/g)) {
    let profundidade = 1;
    let i = m.index + m[0].length;
    const inicio = i;
    while (i < codigo.length && profundidade > 0) {
      if (codigo[i] === '(') profundidade++;
      else if (codigo[i] === ')') profundidade--;
      i++;
    }
    const argumento = codigo.slice(inicio, i - 1);
    if (!/\bisEvalSupported\s*:\s*false\b/.test(argumento)) {
      inseguras.push(codigo.slice(0, m.index).split('\n').length);
    }
  }
  return inseguras;
}

function arquivosJs(pasta) {
  const saida = [];
  for (const e of readdirSync(pasta, { withFileTypes: true })) {
    if (e.name === 'node_modules' || e.name.startsWith('.')) continue;
    const p = join(pasta, e.name);
    if (e.isDirectory()) saida.push(...arquivosJs(p));
    else if (/\.(m?js|ts|html)$/.test(e.name)) saida.push(p);
  }
  return saida;
}

test('o detector acha chamadas sem isEvalSupported: false', () => {
  const casos = [ // [código, linhas inseguras]
    ['pdfjs.getDocument({ data, isEvalSupported: false })', []],
    ['lib.getDocument({\n  data: f(x),\n  isEvalSupported:false,\n}).promise', []],
    ['pdfjs.getDocument({ data })', [1]],
    ['pdfjs.getDocument(bytes)', [1]],
    ['\npdfjs.getDocument({ data, isEvalSupported: true })', [2]],
    ['pdfjs.getDocument ({ data: g(h(1)) }); x.getDocument({ isEvalSupported: false })', [1]],
  ];
  for (const [codigo, esperado] of casos) assert.deepEqual(chamadasInseguras(codigo), esperado, codigo);
});

test('nenhuma chamada de getDocument nas fontes do projeto deixa o eval ligado', () => {
  const inseguras = [];
  for (const pasta of PASTAS_FONTE) {
    for (const arquivo of arquivosJs(join(RAIZ, pasta)).filter((a) => a !== ESTE_ARQUIVO)) {
      for (const linha of chamadasInseguras(readFileSync(arquivo, 'utf8'))) inseguras.push(`${relative(RAIZ, arquivo)}:${linha}`);
    }
  }
  assert.deepEqual(inseguras, [], 'passe isEvalSupported: false em cada getDocument (CVE-2024-4367)');
});

// The loader computes addresses from the page; give Node one.
function comPagina(base, fn) {
  const antes = Object.getOwnPropertyDescriptor(globalThis, 'document');
  globalThis.document = { baseURI: base };
  return Promise.resolve().then(fn).finally(() => {
    if (antes) Object.defineProperty(globalThis, 'document', antes);
    else delete globalThis.document;
  });
}

test('carregador: uma carga compartilhada, falha esquecida, worker e eval definidos', () => comPagina('http://127.0.0.1:9/pasta/index.html', async () => {
  const chamadas = [];
  const biblioteca = () => ({
    GlobalWorkerOptions: { workerSrc: '' },
    versao: '3.11.174',
    getDocument: (p) => { chamadas.push(p); return { promise: Promise.resolve(p) }; },
  });
  const resultados = [() => Promise.reject(new Error('rede caiu')), () => Promise.resolve({ default: biblioteca() })];
  let importacoes = 0;
  const carregar = criarCarregadorPdfJs(() => resultados[importacoes++]());

  const [a, b] = [carregar(), carregar()];
  assert.equal(a, b, 'a mesma promessa pendente para todos');
  await assert.rejects(a, /rede caiu/);
  const lib = await carregar();
  assert.equal(importacoes, 2, 'a falha foi esquecida e a carga tentada de novo');
  assert.equal(await carregar(), lib);
  assert.equal(importacoes, 2);
  assert.equal(lib.versao, '3.11.174');
  assert.equal(lib.GlobalWorkerOptions.workerSrc, 'http://127.0.0.1:9/pasta/js/pdf.worker.min.js');

  const bytes = new Uint8Array([1]);
  lib.getDocument('http://x/a.pdf');
  lib.getDocument(bytes);
  lib.getDocument({ data: bytes, isEvalSupported: true, password: 's' });
  assert.deepEqual(chamadas, [
    { url: 'http://x/a.pdf', isEvalSupported: false },
    { data: bytes, isEvalSupported: false },
    { data: bytes, isEvalSupported: false, password: 's' },
  ]);
}));

let servidor;
let base;
before(async () => {
  servidor = createServer((req, res) => {
    const nome = decodeURIComponent(req.url.replace(/^\/standard_fonts\//, ''));
    if (!req.url.startsWith('/standard_fonts/') || nome === 'FoxitSymbol.pfb') return res.writeHead(404).end();
    try { res.writeHead(200).end(readFileSync(join(FONTES_PDFJS, nome))); } catch { res.writeHead(404).end(); }
  });
  await new Promise((ok) => servidor.listen(0, '127.0.0.1', ok));
  base = `http://127.0.0.1:${servidor.address().port}/index.html`;
});
after(() => new Promise((ok) => servidor.close(ok)));

test('fábrica de fontes padrão serve as quatorze e recusa as demais', () => comPagina(base, async () => {
  const fabrica = new FabricaFontesPadrao({ baseUrl: 'http://outro.exemplo/ignorado/' });
  assert.equal(FONTES_PADRAO_PDFJS.length, 14);
  const bytes = await fabrica.fetch({ filename: 'LiberationSans-Bold.ttf' });
  assert.ok(bytes instanceof Uint8Array);
  assert.deepEqual(Buffer.from(bytes), readFileSync(join(FONTES_PDFJS, 'LiberationSans-Bold.ttf')));
  const casos = [ // [nome pedido, mensagem]
    ['Arial.ttf', 'Fonte padrão não encontrada: Arial.ttf'],
    ['../package.json', 'Fonte padrão não encontrada: ../package.json'],
    ['FoxitSymbol.pfb', 'Não foi possível ler a fonte FoxitSymbol.pfb'],
  ];
  for (const [nome, mensagem] of casos) await assert.rejects(fabrica.fetch({ filename: nome }), { message: mensagem });
}));
