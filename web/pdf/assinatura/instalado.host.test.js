// The installed-certificate signer through the real bridge: the bridge's test
// server over a real NSS database with a SoftHSM2 token (the certificate
// store's pki.sh), reached by the page's own client with the allowed origin.
// The server allows every consent and prints its text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { RAIZ } from '../../../tests/harness/navegador.js';
import { resultadoDePagina } from '../../../tests/host/paginaHost.js';
import { iniciarPonteDeTeste } from '../../../tests/apoio/ponteDeTeste.js';
import { abrirInstalado, acharPonte, avisoTokenLote, classificarErro, ClientePonte, lerCertificadosInstalados } from './instalado.js';
import { conferirArquivo } from './conferencia.js';
import { assinarComPerfil, perfilPorId } from './perfis.js';
import { documento } from '../fixtures/pdfs-de-teste.js';
import { removerPasta } from '../../../tests/host/programa.js';

const TESTE_HOST = join(RAIZ, 'build', 'corvalindo-teste-host');
const SERVIDOR = join(RAIZ, 'build', 'src', 'ponte', 'ponte_servidor_teste');
const ORIGEM = process.env.PONTE_ORIGEM ?? 'https://assinador.corvalindo.example';
const DADOS = new TextEncoder().encode('Petição inicial, versão final.');

// Node's fetch sends no Origin: the client's requests carry the allowed one.
const buscar = (url, init = {}) => fetch(url, { ...init, headers: { ...init.headers, Origin: ORIGEM } });

let ponte;
let pasta;
let porta;
let consentimentos;

before(async () => {
  assert.ok(existsSync(SERVIDOR), `falta ${SERVIDOR}: rode scripts/build-native.sh`);
  ponte = await iniciarPonteDeTeste({ servidor: SERVIDOR });
  ({ pasta, porta, consentimentos } = ponte);
});

after(() => ponte?.encerrar());

test('lists the NSS certificates, signs a PDF through the bridge, and the verifier finds it sound', async () => {
  const base = await acharPonte({ portas: [porta], buscar });
  assert.equal(base, `http://127.0.0.1:${porta}`);
  const chamar = ClientePonte(base, { buscar });
  const lista = await lerCertificadosInstalados(chamar);
  const assinante = readFileSync(join(pasta, 'assinante.der')).toString('base64');
  const registro = lista.find((c) => c.der_b64 === assinante);
  assert.ok(registro, JSON.stringify(lista.map((c) => c.titular)));
  assert.equal(registro.token, false);
  // The SoftHSM2 token's certificate: listed as a token, its signer warns about batches.
  const token = lista.find((c) => c.token);
  assert.ok(token, 'o certificado do token não foi listado');
  assert.equal((await abrirInstalado(token, chamar)).avisoLote, avisoTokenLote);

  const assinador = await abrirInstalado(registro, chamar);
  const assinatura = await assinador.assinar(DADOS, 'SHA-256');
  assert.equal(assinatura.length, assinador.tamanhoAssinatura);
  const saida = await assinarComPerfil(perfilPorId('pdf-pades'), { nome: 'peticao.pdf', bytes: documento() }, assinador);
  const [r] = (await conferirArquivo(saida.nome, saida.bytes)).assinaturas;
  assert.equal(r.integridade, 'ok', r.detalhe);
  assert.equal(r.assinaturaConfere, true);
  assert.equal(consentimentos.length, 1, 'one consent for both signatures');

  // The store's own refusal texts, as they come through the bridge, and their classes.
  const casos = [
    [{ id: registro.id, algoritmo: 'MD5', resumoB64: 'AAAA' }, 'alg', /^Algoritmo de resumo não suportado: MD5$/],
    [{ id: registro.id, algoritmo: 'SHA-256', resumoB64: 'AAAA' }, 'repositorio', /./],
  ];
  for (const [argumentos, codigo, texto] of casos) {
    await assert.rejects(chamar('assinar_resumo', argumentos), (e) => {
      const erro = classificarErro(e);
      assert.equal(erro.code, codigo, e.message);
      assert.match(erro.message, texto);
      return true;
    });
  }
});

// Inside the desktop host the page's first act is two signatures at once
// through the host commands; then the verifier meets a crafted file in the
// web view's own stack.
const ENTRADA = (assinante) => `
import { abrirInstalado, chamarComando, classificarErro, lerCertificadosInstalados } from './web/pdf/assinatura/instalado.js';
import { assinarComPerfil, perfilPorId } from './web/pdf/assinatura/perfis.js';
import { conferirArquivo, conferirPdf } from './web/pdf/assinatura/conferencia.js';
import { documento } from './web/pdf/fixtures/pdfs-de-teste.js';
const saida = {};
try {
  const lista = await lerCertificadosInstalados();
  saida.tokens = lista.map((c) => c.token);
  const assinador = await abrirInstalado(lista.find((c) => c.der_b64 === ${JSON.stringify(assinante)}));
  const feitos = await Promise.all([
    assinarComPerfil(perfilPorId('pdf-pades'), { nome: 'a.pdf', bytes: documento() }, assinador),
    assinarComPerfil(perfilPorId('pjeoffice'), { nome: 'a.txt', bytes: new TextEncoder().encode('Procuração') }, assinador),
  ]);
  saida.situacoes = [];
  for (const f of feitos) saida.situacoes.push((await conferirArquivo(f.nome, f.bytes)).assinaturas.map((r) => r.integridade));
  try {
    await chamarComando('assinar_resumo', { id: lista[0].id, algoritmo: 'MD5', resumoB64: 'AAAA' });
  } catch (e) {
    saida.md5 = classificarErro(e).code;
  }
  const pre = '%PDF-1.7\\n<</Contents';
  const hex = '3080'.repeat(20000);
  const hostil = new TextEncoder().encode(pre + '<' + hex + '>/ByteRange[0 ' + pre.length + ' ' + (pre.length + hex.length + 2) + ' 0]>>');
  saida.hostil = (await conferirPdf(hostil)).map((r) => r.detalhe);
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;

test('inside the desktop host: host commands, two signatures at once, the verifier in the web view', async () => {
  assert.ok(existsSync(TESTE_HOST), `falta ${TESTE_HOST}: rode scripts/build-native.sh`);
  process.env.CORVALINDO_NSSDB = join(pasta, 'nssdb');
  process.env.SOFTHSM2_CONF = join(pasta, 'softhsm2.conf');
  const raiz = mkdtempSync(join(tmpdir(), 'instalado-host-'));
  try {
    const assinante = readFileSync(join(pasta, 'assinante.der')).toString('base64');
    const r = await resultadoDePagina(raiz, ENTRADA(assinante), { ms: 120000 });
    assert.equal(r.falha, undefined, r.falha);
    assert.ok(r.tokens.includes(true) && r.tokens.includes(false));
    assert.deepEqual(r.situacoes, [['ok'], ['ok']]);
    assert.equal(r.md5, 'alg');
    assert.deepEqual(r.hostil, ['Não foi possível ler a assinatura dentro do PDF.']);
  } finally {
    delete process.env.CORVALINDO_NSSDB;
    delete process.env.SOFTHSM2_CONF;
    removerPasta(raiz);
  }
});
