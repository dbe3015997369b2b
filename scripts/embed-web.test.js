// The generators of the native build: embedded web table and build configuration.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync, cpSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync } from 'node:zlib';
import { gerar, hashScript, literalCpp, listarArquivos } from './embed-web.js';
import { gerarFonte, lerConfiguracao } from './gerar-contexto.js';

const temporaria = () => mkdtempSync(join(tmpdir(), 'embed-web-'));

test('hash de script no formato da CSP', () => {
  const h = hashScript(Buffer.from('console.log(1)\n'));
  assert.equal(h, `'sha256-${createHash('sha256').update('console.log(1)\n').digest('base64')}'`);
  assert.equal(h.length, 53);
});

test('literal C++ escapa aspas, barras e bytes fora do ASCII', () => {
  const casos = [
    ['simples', '"simples"'],
    ['a"b\\c', '"a\\"b\\\\c"'],
    ['ção', '"\\303\\247\\303\\243o"'],
    ['\u00e71', '"\\303\\2471"'], // the digit after an escape stays a digit
    ['linha\n', '"linha\\012"'],
  ];
  for (const [texto, esperado] of casos) assert.equal(literalCpp(texto), esperado, texto);
});

test('a tabela gerada devolve cada arquivo e ordena os caminhos por bytes', () => {
  const web = temporaria();
  const saida = temporaria();
  try {
    mkdirSync(join(web, 'js'));
    mkdirSync(join(web, 'assets'));
    const arquivos = {
      '/index.html': '<!doctype html><title>x</title>',
      '/js/index.js': 'export const a = 1;\n',
      '/js/Z.mjs': 'export default 2;\n',
      '/assets/ção.txt': 'acentos',
      '/assets/logo.png': Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 1, 2, 3]),
    };
    for (const [c, v] of Object.entries(arquivos)) writeFileSync(join(web, c), v);
    const canal = join(web, 'canal.js');
    writeFileSync(canal, "const TOKEN = '__TOKEN_DO_CANAL__';\n");
    const caminhos = listarArquivos(web).map(([c]) => c);
    assert.deepEqual(caminhos, ['/assets/logo.png', '/assets/ção.txt', '/canal.js', '/index.html', '/js/Z.mjs', '/js/index.js']);

    const r = gerar(web, saida, canal);
    assert.equal(r.arquivos, 6);
    assert.equal(r.scripts, 3);
    const blob = readFileSync(join(saida, 'web.bin'));
    const fonte = readFileSync(join(saida, 'web_embutido.cpp'), 'utf8');
    for (const [c, v] of Object.entries(arquivos)) {
      const linha = fonte.split('\n').find((l) => l.startsWith(`    {${literalCpp(c)},`));
      assert.ok(linha, c);
      const [desloc, tam, original] = linha.match(/(\d+)u, (\d+)u, (\d+)u/).slice(1).map(Number);
      const bytes = brotliDecompressSync(blob.subarray(desloc, desloc + tam));
      assert.deepEqual(bytes, Buffer.from(v), c);
      assert.equal(original, bytes.length);
    }
    assert.ok(fonte.includes(literalCpp(hashScript(Buffer.from(arquivos['/js/index.js'])))));
    const montagem = readFileSync(join(saida, 'web_dados.S'), 'utf8');
    assert.ok(montagem.includes(createHash('sha256').update(blob).digest('hex')), 'o .S muda quando o blob muda');
    assert.ok(readFileSync(join(saida, 'canal_js.cpp'), 'utf8').includes('__TOKEN_DO_CANAL__'));

    // Nothing changed: nothing is rewritten, so nothing recompiles.
    const antes = statSync(join(saida, 'web_embutido.cpp')).mtimeMs;
    gerar(web, saida, canal);
    assert.equal(statSync(join(saida, 'web_embutido.cpp')).mtimeMs, antes);
  } finally {
    rmSync(web, { recursive: true, force: true });
    rmSync(saida, { recursive: true, force: true });
  }
});

test('sem dist/web o gerador diz o que fazer', () => {
  assert.throws(() => gerar('/nao/existe', '/nao/existe/saida', 'x'), /rode "npm run build:web" antes/);
});

test('configuração: linha incompleta ou de outro programa é recusada', () => {
  const pasta = temporaria();
  try {
    cpSync(new URL('../config/comum.json', import.meta.url), join(pasta, 'comum.json'));
    const linha = JSON.parse(readFileSync(new URL('../config/pdf.json', import.meta.url), 'utf8'));
    writeFileSync(join(pasta, 'pdf.json'), JSON.stringify({ ...linha, identificador: '' }));
    assert.throws(() => lerConfiguracao('pdf', pasta), /config\/pdf.json: falta "identificador"/);
    writeFileSync(join(pasta, 'pdf.json'), JSON.stringify({ ...linha, codigo: 'zevud' }));
    assert.throws(() => lerConfiguracao('pdf', pasta), /"codigo" diferente/);
    writeFileSync(join(pasta, 'pdf.json'), JSON.stringify(linha));
    const fonte = gerarFonte('pdf', pasta);
    assert.ok(fonte.includes('c.produto.identificador = "quorvane.pdf";'));
    assert.ok(fonte.includes('std::span<const std::uint8_t>(ICONE, 0)'), 'sem ícone na pasta, janela sem ícone');
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
});
