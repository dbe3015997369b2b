// The installed-certificate signer and the bridge client. The "store" here
// signs digests with the test PKI's private key exactly as the native store
// does (PKCS #1 v1.5 over a given digest), so every signature is a real one;
// the bridge end is a local HTTP server that speaks the bridge's routes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createPrivateKey } from 'node:crypto';
import { ErroAssinatura, bytesParaB64 } from './der.js';
import { lerCertificado, verificarRsa } from './certificado.js';
import {
  abrirInstalado, acharPonte, avisoTokenLote, b64ParaBytes, classificarErro, ClientePonte, comPrazo,
  lerCertificadosInstalados, postarPonte, tamanhoChaveRsa,
} from './instalado.js';
import { assinarResumo, ponteDeTeste } from '../fixtures/ponte-de-teste.js';

const pki = (nome) => readFileSync(new URL(`../fixtures/pki/${nome}`, import.meta.url));
const ECPF = pki('ecpf.der');
const CHAVE = createPrivateKey(pki('ecpf.key'));
const OUTRA = createPrivateKey(pki('outra.key'));
const DADOS = new TextEncoder().encode('Petição inicial, versão final.');

const registro = (extra = {}) => ({ id: 'ab12', der_b64: ECPF.toString('base64'), ...extra });

// A command caller over a table of answers; every call is recorded.
function loja(respostas = {}) {
  const chamadas = [];
  const chamar = async (comando, argumentos) => {
    chamadas.push([comando, argumentos]);
    const r = respostas[comando];
    if (r instanceof Error) throw r;
    return typeof r === 'function' ? r(argumentos) : r;
  };
  return { chamar, chamadas };
}

test('a lista do sistema é normalizada; elementos sem id ou certificado ficam de fora', async () => {
  const { chamar } = loja({
    listar_certificados: [
      { id: 'a', der_b64: 'MA==', titular: 'Fulano', emissor: null, serie: 12, token: 1, extra: 'x' },
      { id: '', der_b64: 'MA==' },
      { id: 'b' },
      null,
      'texto',
      { id: 'c', der_b64: 'MA==', uso_assinatura: false, vencido: 'sim' },
    ],
  });
  assert.deepEqual(await lerCertificadosInstalados(chamar), [
    { id: 'a', der_b64: 'MA==', titular: 'Fulano', emissor: '', serie: '12', valido_de: '', valido_ate: '', token: true, uso_assinatura: true, vencido: false },
    { id: 'c', der_b64: 'MA==', titular: '', emissor: '', serie: '', valido_de: '', valido_ate: '', token: false, uso_assinatura: false, vencido: true },
  ]);
  await assert.rejects(lerCertificadosInstalados(loja({ listar_certificados: { a: 1 } }).chamar),
    { code: 'formato', message: 'O programa devolveu uma lista de certificados inesperada.' });
  await assert.rejects(
    lerCertificadosInstalados(loja({ listar_certificados: new Error('Não foi possível abrir o repositório de certificados do sistema.') }).chamar),
    { code: 'repositorio', message: 'Não foi possível abrir o repositório de certificados do sistema.' });
});

test('classificarErro reconhece os textos da loja no Linux e os da ponte', () => {
  const casos = [
    ['A assinatura foi cancelada (o PIN não foi digitado).', 'cancelado'],
    ['PIN incorreto. Confira o PIN do token/cartão e tente de novo.', 'pin'],
    ['O PIN do token/cartão está bloqueado. É preciso desbloqueá-lo com o PUK, no programa do fabricante.', 'pin'],
    ['O token ou cartão não foi encontrado. Conecte o token (ou insira o cartão na leitora) e tente de novo.', 'token'],
    ['O sistema não encontrou a chave deste certificado. Se for um token, instale o driver (módulo PKCS#11) do fabricante e conecte o token.', 'token'],
    ['O sistema negou o acesso à chave deste certificado.', 'repositorio'],
    ['O sistema não conseguiu assinar com este certificado (código 0x80090016).', 'repositorio'],
    ['Este certificado não está mais instalado neste computador. Clique em “Atualizar lista”.', 'repositorio'],
    ['Algoritmo de resumo não suportado: MD5', 'alg'],
    ['Operacao nao suportado neste sistema', 'nao-suportado'],
    ['Você negou o uso do certificado.', 'repositorio'],
    ['O programa Corvalindo PDF e Selarium não respondeu. Confira se ele continua aberto neste computador.', 'repositorio'],
  ];
  for (const [texto, codigo] of casos) {
    const e = classificarErro(new Error(texto));
    assert.equal(e.code, codigo, texto);
    assert.equal(e.message, codigo === 'nao-suportado' ? 'Este sistema não oferece certificados instalados.' : texto);
    assert.equal(classificarErro(texto).code, codigo);
  }
  const proprio = new ErroAssinatura('liberado', 'x');
  assert.equal(classificarErro(proprio), proprio);
  assert.equal(classificarErro(42).message, '42');
});

test('tamanhoChaveRsa: módulo sem zeros à esquerda; chave EC falha com alg', () => {
  assert.equal(tamanhoChaveRsa(lerCertificado(ECPF)), 256);
  assert.throws(() => tamanhoChaveRsa(lerCertificado(pki('ec.der'))), { code: 'alg' });
});

test('abrirInstalado monta a cadeia sem o próprio certificado nem elementos ilegíveis', async () => {
  const inter = pki('intermediaria.der').toString('base64');
  const raiz = pki('raiz.der').toString('base64');
  const { chamar, chamadas } = loja({
    cadeia_certificados: [inter, ECPF.toString('base64'), 'não é base64!', 'MAMCAQE=', raiz],
  });
  const a = await abrirInstalado(registro({ token: true }), chamar);
  assert.deepEqual(a.cadeia.map((c) => c.cn), ['AC Teste Corvalindo v5', 'Autoridade Certificadora Raiz Brasileira v5']);
  assert.equal(a.certificado.cn, 'FULANO DE TAL:12345678901');
  assert.equal(a.tamanhoAssinatura, 256);
  assert.equal(a.origem, 'Certificado instalado no computador (A1/A3)');
  assert.equal(a.avisoLote, avisoTokenLote);
  assert.deepEqual(chamadas, [['cadeia_certificados', { id: 'ab12' }]]);

  for (const resposta of [new Error('falhou'), { nao: 'lista' }]) {
    const b = await abrirInstalado(registro(), loja({ cadeia_certificados: resposta }).chamar);
    assert.deepEqual(b.cadeia, []);
    assert.equal('avisoLote' in b, false);
  }
  const ec = loja({ cadeia_certificados: [] });
  await assert.rejects(abrirInstalado(registro({ der_b64: pki('ec.der').toString('base64') }), ec.chamar), { code: 'alg' });
  assert.equal(ec.chamadas.length, 0, 'nada é pedido ao sistema antes de saber que a chave é RSA');
  await assert.rejects(abrirInstalado(registro({ der_b64: '%%%' }), ec.chamar),
    { code: 'formato', message: 'Não foi possível ler este certificado.' });
});

test('assinar devolve a assinatura conferida; a errada, curta ou ausente não passa', async () => {
  for (const hash of ['SHA-1', 'SHA-256', 'SHA-384', 'SHA-512']) {
    const { chamar } = loja({ cadeia_certificados: [], assinar_resumo: (a) => assinarResumo(CHAVE, a.algoritmo, a.resumoB64) });
    const a = await abrirInstalado(registro(), chamar);
    const assinatura = await a.assinar(DADOS, hash);
    assert.ok(await verificarRsa(a.certificado.spki, hash, DADOS, assinatura), hash);
  }
  const certa = assinarResumo(CHAVE, 'SHA-256', bytesParaB64(new Uint8Array(32)));
  const casos = [
    ['outra chave', (a) => assinarResumo(OUTRA, a.algoritmo, a.resumoB64), 'assinatura'],
    ['resumo de outro documento', () => certa, 'assinatura'],
    ['truncada', (a) => assinarResumo(CHAVE, a.algoritmo, a.resumoB64).slice(0, 100), 'assinatura'],
    ['com um byte a mais', (a) => Buffer.concat([Buffer.alloc(1), Buffer.from(assinarResumo(CHAVE, a.algoritmo, a.resumoB64), 'base64')]).toString('base64'), 'assinatura'],
    ['vazia', () => '', 'repositorio'],
    ['não textual', () => ({ assinatura: 1 }), 'repositorio'],
    ['erro do token', () => { throw new Error('PIN incorreto. Confira o PIN do token/cartão e tente de novo.'); }, 'pin'],
  ];
  for (const [nome, resposta, codigo] of casos) {
    const { chamar } = loja({ cadeia_certificados: [], assinar_resumo: resposta });
    const a = await abrirInstalado(registro(), chamar);
    await assert.rejects(a.assinar(DADOS, 'SHA-256'), (e) => {
      assert.equal(e.code, codigo, nome);
      if (codigo === 'assinatura') assert.equal(e.message, 'A assinatura devolvida não confere com o certificado.');
      return true;
    });
  }
  const { chamar, chamadas } = loja({ cadeia_certificados: [] });
  const a = await abrirInstalado(registro(), chamar);
  a.liberar();
  a.liberar();
  await assert.rejects(a.assinar(DADOS, 'SHA-256'), { code: 'liberado', message: 'O certificado já foi fechado.' });
  assert.equal(chamadas.length, 1);
});

test('comPrazo aborta a operação lenta e desarma o relógio da que terminou', async () => {
  await assert.rejects(comPrazo(20, (sinal) => new Promise((_, nao) => sinal.addEventListener('abort', () => nao(new Error('abortado'))))), /abortado/);
  assert.equal(await comPrazo(60000, async () => 7), 7); // the test would hang here if the timer stayed armed
});

// ------------------------------------------------------------------ the bridge

let ponte;
let impostora;
let livre;
before(async () => {
  ponte = await ponteDeTeste({ registro: registro(), cadeia: [pki('intermediaria.der').toString('base64')], chave: CHAVE });
  impostora = await ponteDeTeste({ respostaStatus: { ponte: 'outra' } });
  const fechada = await ponteDeTeste();
  livre = fechada.porta;
  await new Promise((ok) => fechada.servidor.close(ok));
});
after(() => {
  ponte.servidor.close();
  impostora.servidor.close();
});

test('acharPonte passa por porta fechada e por serviço alheio e acha a ponte', async () => {
  const base = `http://127.0.0.1:${ponte.porta}`;
  assert.equal(await acharPonte({ portas: [livre, impostora.porta, ponte.porta] }), base);
  assert.equal(await acharPonte({ portas: [livre, impostora.porta] }), undefined);
  const buscas = [];
  const buscar = (url, init) => { buscas.push([url, init.cache]); return fetch(url, init); };
  await acharPonte({ portas: [ponte.porta], buscar });
  assert.deepEqual(buscas, [[`${base}/ponte/status`, 'no-store']]);
});

test('postarPonte: erro da ponte com status, ponte ausente com o texto fixo', async () => {
  const base = `http://127.0.0.1:${ponte.porta}`;
  await assert.rejects(postarPonte(base, '/ponte/assinar', { id: 'x' }), { status: 401, message: 'Sessão expirada.' });
  await assert.rejects(postarPonte(base, '/nada', {}), { status: 404, message: 'A ponte respondeu 404.' });
  await assert.rejects(postarPonte(`http://127.0.0.1:${livre}`, '/ponte/listar', {}),
    { message: 'O programa Corvalindo PDF e Selarium não respondeu. Confira se ele continua aberto neste computador.' });
  const lento = (url, init) => new Promise((_, nao) => init.signal.addEventListener('abort', () => nao(new Error('abort'))));
  await assert.rejects(postarPonte(base, '/ponte/listar', {}, { buscar: lento }, {}, 30), /não respondeu/);
});

test('pela ponte: lista, cadeia e assinaturas com um consentimento por sessão', async () => {
  const base = `http://127.0.0.1:${ponte.porta}`;
  const avisos = [];
  const chamar = ClientePonte(base, { aviso: (t) => avisos.push(t) });
  const [reg] = await lerCertificadosInstalados(chamar);
  const a = await abrirInstalado(reg, chamar);
  assert.equal(a.cadeia.length, 1);
  ponte.estado.pedidos.length = 0;
  for (let i = 0; i < 3; i++) assert.equal((await a.assinar(DADOS, 'SHA-256')).length, 256);
  assert.deepEqual(ponte.estado.pedidos.map((p) => p.caminho), ['/ponte/sessao', '/ponte/assinar', '/ponte/assinar', '/ponte/assinar']);
  assert.ok(ponte.estado.pedidos.every((p) => p.tipo === 'application/json'));
  assert.equal(avisos.length, 2);
  assert.match(avisos[0], /^Confirme no programa “Corvalindo PDF e Selarium”/);
  assert.equal(avisos[1], '');

  // The program forgot the session: one new consent, the same request again.
  ponte.estado.validas.clear();
  ponte.estado.pedidos.length = 0;
  await a.assinar(DADOS, 'SHA-256');
  assert.deepEqual(ponte.estado.pedidos.map((p) => p.caminho), ['/ponte/assinar', '/ponte/sessao', '/ponte/assinar']);

  // ...and if the user refuses that consent, the refusal is final.
  ponte.estado.validas.clear();
  ponte.estado.negar = true;
  await assert.rejects(a.assinar(DADOS, 'SHA-256'), { code: 'repositorio', message: 'Você negou o uso do certificado.' });
  ponte.estado.negar = false;
  assert.equal(avisos.at(-1), '');

  await assert.rejects(chamar('apagar_tudo', {}), { message: 'Comando desconhecido: apagar_tudo' });
});

test('a sessão vale pelo prazo informado, nunca menos de 30 s, 600 s sem prazo', async (t) => {
  const base = `http://127.0.0.1:${ponte.porta}`;
  const casos = [[10, 30], [undefined, 600], [0, 600], ['x', 600], [120, 120]];
  for (const [informado, vida] of casos) {
    ponte.estado.expiraS = informado;
    let agora = 1_000_000;
    t.mock.method(Date, 'now', () => agora);
    const chamar = ClientePonte(base);
    ponte.estado.pedidos.length = 0;
    const args = { id: 'ab12', algoritmo: 'SHA-256', resumoB64: bytesParaB64(new Uint8Array(32)) };
    await chamar('assinar_resumo', args);
    agora += vida * 1000 - 5001; // still more than 5 s left: reused
    await chamar('assinar_resumo', args);
    agora += 1001; // 4 s left: a new consent first
    await chamar('assinar_resumo', args);
    const sessoes = ponte.estado.pedidos.filter((p) => p.caminho === '/ponte/sessao').length;
    assert.equal(sessoes, 2, `expira_s ${informado}`);
    t.mock.restoreAll();
  }
  ponte.estado.expiraS = 600;
});

test('b64ParaBytes recusa o que não é Base64 padrão', () => {
  assert.deepEqual([...b64ParaBytes('AQID')], [1, 2, 3]);
  for (const ruim of ['AQI', 'AQ=D', 'A QID', 'AQ-_']) assert.throws(() => b64ParaBytes(ruim), ruim);
});
