// The PKCS#12 reader and the profile signing in chromium: the platform's
// PBKDF2, AES, HMAC and key import are the browser's own, and hostile files
// meet the same code the page runs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { servirWeb, abrirNavegador, abrirPagina } from '../../../tests/harness/navegador.js';
import { OID, seq, octet, oid, nulo, inteiro, concat, utf8, igual, ler, filhos, conteudo } from './der.js';
import { criarOficina, comMacData } from '../fixtures/pfx-openssl.js';

const ENTRADA = `
import { abrirPfx } from './pfx.js';
import { perfilPorId, assinarComPerfil } from './perfis.js';

window.teste = {
  async assinar(arquivo, senha, perfil, documento) {
    try {
      const assinador = await abrirPfx(new Uint8Array(arquivo), senha);
      const saida = await assinarComPerfil(perfilPorId(perfil), { nome: 'peticao.pdf', bytes: new Uint8Array(documento) }, assinador);
      assinador.liberar();
      return { titular: assinador.certificado.cn, cadeia: assinador.cadeia.length, nome: saida.nome, bytes: Array.from(saida.bytes) };
    } catch (e) {
      return { erro: e.name, code: e.code, message: e.message };
    }
  },
};
window.pronto = true;
`;

const oficina = criarOficina();
let servidor;
let navegador;
let pagina;
before(async () => {
  const { outputFiles: [js] } = await build({
    stdin: { contents: ENTRADA, resolveDir: dirname(fileURLToPath(import.meta.url)), sourcefile: 'teste-pfx.js', loader: 'js' },
    bundle: true, format: 'esm', write: false, logLevel: 'error', target: ['chrome110'],
  });
  servidor = await servirWeb({
    extras: {
      '/teste-pfx.html': { corpo: '<!doctype html><html lang="pt-BR"><head><meta charset="utf-8"><title>Teste</title><script type="module" src="js/teste-pfx.js"></script></head><body></body></html>' },
      '/js/teste-pfx.js': { tipo: 'text/javascript; charset=utf-8', corpo: js.contents },
    },
  });
  navegador = await abrirNavegador();
  // 127.0.0.1 is a secure context: the page has crypto.subtle as in the programs
  pagina = await abrirPagina(navegador, `${servidor.url}/teste-pfx.html`);
  await pagina.waitForFunction(() => window.pronto === true);
});
after(async () => {
  await navegador?.close();
  await servidor?.fechar();
  oficina.fechar();
});

const documento = utf8('Contestação — processo nº 0001234-56.2026.8.26.0100\n'.repeat(30));

function assinarNaPagina(arquivo, senha, perfil = 'pjeoffice') {
  return pagina.evaluate(([a, s, p, d]) => window.teste.assinar(a, s, p, d), [Array.from(arquivo), senha, perfil, Array.from(documento)]);
}

function verificar(p7s, separado) {
  const ancoras = oficina.arquivo('ancoras.pem', readFileSync(oficina.pem('raiz')) + readFileSync(oficina.pem('intermediaria')));
  const saida = join(oficina.pasta, 'conteudo.bin');
  const args = ['cms', '-verify', '-no_check_time', '-inform', 'DER', '-in', oficina.arquivo('assinatura.p7s', p7s), '-CAfile', ancoras, '-purpose', 'any', '-binary', '-out', saida];
  if (separado) args.push('-content', oficina.arquivo('documento.bin', separado));
  const r = spawnSync('openssl', args);
  assert.equal(r.status, 0, r.stderr.toString());
  return new Uint8Array(readFileSync(saida));
}

test('files of every scheme open in the browser and sign what openssl verifies', async () => {
  const casos = [ // [name, openssl options, password, profile]
    ['PBES2 AES-256', [], 'segredo', 'pjeoffice'],
    ['legacy RC2-40 and 3DES', ['-legacy'], 'Sênha€ção 𝄞', 'projudi-tjgo'],
    ['PBES2 DES-EDE3, empty password', ['-keypbe', 'des-ede3-cbc', '-certpbe', 'aes-128-cbc'], '', 'serpro-arquivo-anexado'],
    ['legacy without a MAC, empty password', ['-legacy', '-nomac'], '', 'serpro-arquivo'],
  ];
  for (const [nome, args, senha, perfil] of casos) {
    const r = await assinarNaPagina(oficina.pfx({ outros: ['raiz', 'intermediaria'], senha, args }), senha, perfil);
    assert.equal(r.erro, undefined, `${nome}: ${r.message}`);
    assert.deepEqual([r.titular, r.cadeia, r.nome], ['FULANO DE TAL:12345678901', 2, 'peticao.pdf.p7s'], nome);
    const bytes = new Uint8Array(r.bytes);
    const anexado = perfil !== 'serpro-arquivo';
    assert.ok(igual(verificar(bytes, anexado ? undefined : documento), documento), nome);
  }
  assert.deepEqual(pagina.erros, []);
});

test('wrong passwords and hostile files end in our messages', async () => {
  const pfx = oficina.pfx();
  const [digestInfo, sal] = filhos(filhos(ler(pfx))[2]);
  const digest = conteudo(filhos(digestInfo)[1]);
  const casos = [ // [name, bytes, password, code, message]
    ['wrong password', pfx, 'errada', 'senha', 'Senha incorreta, ou o arquivo de certificado está danificado.'],
    ['huge MAC iteration count', comMacData(pfx, seq(seq(seq(oid(OID.sha256), nulo()), octet(digest)), octet(conteudo(sal)), inteiro(2 ** 31 - 1))), 'segredo', 'formato', 'O arquivo de certificado pede um número de iterações grande demais.'],
    ['truncated', pfx.subarray(0, pfx.length >> 1), 'segredo', 'formato', 'Este arquivo não parece ser um certificado digital (.pfx ou .p12).'],
    ['nested too deep', concat(...Array(20000).fill(Uint8Array.of(0x30, 0x80))), 'segredo', 'formato', 'Este arquivo não parece ser um certificado digital (.pfx ou .p12).'],
    ['certificates only', oficina.pfx({ chave: null, args: ['-nokeys'] }), 'segredo', 'sem-chave', undefined],
  ];
  for (const [nome, bytes, senha, code, message] of casos) {
    const r = await assinarNaPagina(bytes, senha);
    assert.deepEqual([r.erro, r.code], ['ErroAssinatura', code], nome);
    if (message) assert.equal(r.message, message, nome);
  }
  assert.deepEqual(pagina.erros, []);
});
