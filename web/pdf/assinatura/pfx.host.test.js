// The PKCS#12 reader inside the real web view (the test build of the host):
// files made by openssl open and sign through WebKit's own cryptography,
// and hostile files end in our messages there too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'esbuild';
import { iniciarPrograma, RAIZ, removerPasta } from '../../../tests/host/programa.js';
import { OID, seq, octet, oid, nulo, inteiro, concat, utf8, igual, ler, filhos, conteudo } from './der.js';
import { criarOficina, comMacData } from '../fixtures/pfx-openssl.js';

const oficina = criarOficina();
const documento = utf8('Contestação — processo nº 0001234-56.2026.8.26.0100\n'.repeat(30));

function casos() {
  const pfx = oficina.pfx({ outros: ['intermediaria', 'raiz'] });
  const [digestInfo, sal] = filhos(filhos(ler(pfx))[2]);
  const macEnorme = seq(seq(seq(oid(OID.sha256), nulo()), octet(conteudo(filhos(digestInfo)[1]))), octet(conteudo(sal)), inteiro(2 ** 31 - 1));
  return [ // [name, bytes, password]
    ['PBES2 AES-256', pfx, 'segredo'],
    ['legacy RC2-40 and 3DES, non-ASCII password', oficina.pfx({ outros: ['raiz', 'intermediaria'], senha: 'Sênha€ção 𝄞', args: ['-legacy'] }), 'Sênha€ção 𝄞'],
    ['empty password, no MAC', oficina.pfx({ outros: ['intermediaria', 'raiz'], senha: '', args: ['-legacy', '-nomac'] }), ''],
    ['empty password, PBES2 with DES-EDE3', oficina.pfx({ outros: ['intermediaria', 'raiz'], senha: '', args: ['-keypbe', 'des-ede3-cbc'] }), ''],
    ['exported by an NSS store (BER)', readFileSync(new URL('../fixtures/pki/nss-exportado.p12', import.meta.url)), 'segredo'],
    ['wrong password', pfx, 'errada'],
    ['huge MAC iteration count', comMacData(pfx, macEnorme), 'segredo'],
    ['truncated', pfx.subarray(0, pfx.length - 100), 'segredo'],
    ['nested too deep', concat(...Array(20000).fill(Uint8Array.of(0x30, 0x80))), 'segredo'],
  ].map(([nome, bytes, senha]) => ({ nome, bytes: Array.from(bytes), senha }));
}

const ENTRADA = (lista, conteudoDocumento) => `
import { abrirPfx } from './web/pdf/assinatura/pfx.js';
import { perfilPorId, assinarComPerfil } from './web/pdf/assinatura/perfis.js';
const resultados = [];
for (const { nome, bytes, senha } of ${JSON.stringify(lista)}) {
  try {
    const assinador = await abrirPfx(new Uint8Array(bytes), senha);
    const saida = await assinarComPerfil(perfilPorId('pjeoffice'), { nome: 'peticao.pdf', bytes: new Uint8Array(${JSON.stringify(conteudoDocumento)}) }, assinador);
    assinador.liberar();
    resultados.push({ nome, titular: assinador.certificado.cn, cadeia: assinador.cadeia.length, bytes: Array.from(saida.bytes) });
  } catch (e) {
    resultados.push({ nome, erro: e.name, code: e.code, message: e.message });
  }
}
console.info('resultado: ' + JSON.stringify(resultados));
`;

let raiz;
let resultados;

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-pfx-'));
  const paginas = join(raiz, 'paginas');
  const execucao = join(raiz, 'run');
  mkdirSync(paginas);
  mkdirSync(execucao, { mode: 0o700 });
  await build({
    stdin: { contents: ENTRADA(casos(), Array.from(documento)), resolveDir: RAIZ, sourcefile: 'pfx.js', loader: 'js' },
    bundle: true, format: 'esm', target: ['safari16'], outfile: join(paginas, 'pfx.js'), logLevel: 'error',
  });
  writeFileSync(join(paginas, 'pfx.html'), `<!doctype html><html lang="pt-BR"><head><meta charset="utf-8">
<title>PFX</title><script type="module" src="pfx.js"></script></head><body></body></html>`);
  const p = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(raiz, 'casa'),
      XDG_RUNTIME_DIR: execucao,
      CORVALINDO_TESTE_ID: 'quorvane.pdf',
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'pfx.html',
      CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
    },
  });
  try {
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), 120000);
    resultados = Object.fromEntries(JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 'resultado: '.length)).map((r) => [r.nome, r]));
  } finally {
    p.encerrar();
  }
  await p.fim;
});

after(() => {
  oficina.fechar();
  if (raiz) removerPasta(raiz);
});

test('the web view opens each kind of file and its signatures verify with openssl', () => {
  const ancoras = oficina.arquivo('ancoras.pem', readFileSync(oficina.pem('raiz')) + readFileSync(oficina.pem('intermediaria')));
  const nomes = ['PBES2 AES-256', 'legacy RC2-40 and 3DES, non-ASCII password', 'empty password, no MAC', 'empty password, PBES2 with DES-EDE3',
    'exported by an NSS store (BER)'];
  for (const nome of nomes) {
    const r = resultados[nome];
    assert.equal(r.erro, undefined, `${nome}: ${r.message}`);
    assert.deepEqual([r.titular, r.cadeia], ['FULANO DE TAL:12345678901', 2], nome);
    const saida = join(oficina.pasta, 'conteudo.bin');
    const v = spawnSync('openssl', ['cms', '-verify', '-no_check_time', '-inform', 'DER', '-in', oficina.arquivo('a.p7s', new Uint8Array(r.bytes)),
      '-CAfile', ancoras, '-purpose', 'any', '-binary', '-out', saida]);
    assert.equal(v.status, 0, `${nome}: ${v.stderr}`);
    assert.ok(igual(new Uint8Array(readFileSync(saida)), documento), nome);
  }
});

test('the web view answers wrong passwords and hostile files with our messages', () => {
  const naoEhPfx = 'Este arquivo não parece ser um certificado digital (.pfx ou .p12).';
  const esperados = [
    ['wrong password', 'senha', 'Senha incorreta, ou o arquivo de certificado está danificado.'],
    ['huge MAC iteration count', 'formato', 'O arquivo de certificado pede um número de iterações grande demais.'],
    ['truncated', 'formato', naoEhPfx],
    ['nested too deep', 'formato', naoEhPfx],
  ];
  for (const [nome, code, message] of esperados) {
    assert.deepEqual([resultados[nome].erro, resultados[nome].code, resultados[nome].message], ['ErroAssinatura', code, message], nome);
  }
});
