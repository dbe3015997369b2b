// A page of the allowed origin in chromium reaches the bridge over loopback:
// status, listing, chain, session after consent, and a signature that
// verifies with the certificate's public key. The bridge is the test server
// over a real NSS database made by the certificate store's pki.sh.
//
// Run by ctest with PONTE_SERVIDOR (the test server), PKI_SH and
// PONTE_ORIGEM set.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, verify, X509Certificate } from 'node:crypto';
import { abrirNavegador } from '../../../tests/harness/navegador.js';
import { iniciarPonteDeTeste } from '../../../tests/apoio/ponteDeTeste.js';

const ORIGEM = process.env.PONTE_ORIGEM;
const DADOS = 'Petição inicial, versão final.';

let ponte;
let porta;
let consentimentos;
let navegador;

before(async () => {
  ponte = await iniciarPonteDeTeste({ servidor: process.env.PONTE_SERVIDOR, pki: process.env.PKI_SH });
  ({ porta, consentimentos } = ponte);
  navegador = await abrirNavegador();
});

after(async () => {
  await navegador?.close();
  ponte?.encerrar();
});

// A page served as `origem` (the request never leaves chromium), allowed
// by the user to reach local addresses, as the browser asks on first use.
async function paginaDaOrigem(origem) {
  const contexto = await navegador.newContext();
  await contexto.grantPermissions(['local-network-access'], { origin: origem });
  const pagina = await contexto.newPage();
  await pagina.route(`${origem}/**`, (rota) =>
    rota.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: '<!doctype html><title>p</title>' }),
  );
  await pagina.goto(`${origem}/assinar.html`);
  return { pagina, contexto };
}

// The page's side of the protocol, as the bridge client would speak it.
async function conversar(pagina, porta, dados) {
  return pagina.evaluate(
    async ({ porta, dados }) => {
      const base = `http://127.0.0.1:${porta}/ponte`;
      const pedir = async (caminho, corpo, cabecalhos = {}) => {
        const r = await fetch(base + caminho, {
          method: 'POST',
          cache: 'no-store',
          headers: { 'Content-Type': 'application/json', ...cabecalhos },
          body: JSON.stringify(corpo),
        });
        return { status: r.status, corpo: await r.json() };
      };
      const status = await (await fetch(base + '/status', { cache: 'no-store' })).json();
      const lista = await pedir('/listar', {});
      const certificado = lista.corpo.find((c) => !c.token && !c.vencido);
      const cadeia = await pedir('/cadeia', { id: certificado.id });
      const sessao = await pedir('/sessao', { id: certificado.id });
      const resumo = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(dados)));
      const resumoB64 = btoa(String.fromCharCode(...resumo));
      const assinar = (codigo) =>
        pedir(
          '/assinar',
          { id: certificado.id, algoritmo: 'SHA-256', resumoB64 },
          codigo ? { 'X-Ponte-Sessao': codigo } : {},
        );
      return {
        status,
        lista: lista.corpo,
        certificado,
        cadeia,
        sessao,
        assinatura: await assinar(sessao.corpo.sessao),
        semSessao: await assinar(null),
      };
    },
    { porta, dados },
  );
}

test('uma página da origem permitida lista, pede permissão e recebe uma assinatura que confere', async () => {
  const { pagina, contexto } = await paginaDaOrigem(ORIGEM);
  try {
    const r = await conversar(pagina, porta, DADOS);
    assert.equal(r.status.ponte, 'corvalindo');
    assert.equal(r.status.protocolo, 1);
    assert.ok(r.lista.length >= 1);
    assert.equal(r.cadeia.status, 200);
    assert.equal(r.cadeia.corpo.length, 2);
    assert.equal(r.sessao.status, 200);
    assert.equal(r.sessao.corpo.restantes, 200);
    assert.equal(r.assinatura.status, 200, JSON.stringify(r.assinatura));
    assert.equal(r.semSessao.status, 401);

    const certificado = new X509Certificate(Buffer.from(r.certificado.der_b64, 'base64'));
    const assinatura = Buffer.from(r.assinatura.corpo.assinaturaB64, 'base64');
    assert.ok(verify('sha256', Buffer.from(DADOS), certificado.publicKey, assinatura), 'a assinatura não confere');
    assert.equal(createHash('sha1').update(certificado.raw).digest('hex'), r.certificado.id);

    const texto = consentimentos.at(-1);
    assert.ok(texto.startsWith(`O site ${ORIGEM} quer usar o certificado digital de:\n\n${r.certificado.titular}\n`));
    assert.ok(texto.endsWith('\n\nPermitir?'));
  } finally {
    await contexto.close();
  }
});

test('uma página de outra origem não lê nada da ponte', async () => {
  const { pagina, contexto } = await paginaDaOrigem('https://outro-site.example');
  try {
    const antes = consentimentos.length;
    const erros = await pagina.evaluate(async (porta) => {
      const base = `http://127.0.0.1:${porta}/ponte`;
      const tentar = async (caminho, opcoes) => {
        try {
          await fetch(base + caminho, { cache: 'no-store', ...opcoes });
          return 'leu';
        } catch {
          return 'bloqueado';
        }
      };
      return [
        await tentar('/status'),
        await tentar('/listar', { method: 'POST', body: '{}', headers: { 'Content-Type': 'application/json' } }),
        await tentar('/sessao', { method: 'POST', body: '{"id":"x"}', headers: { 'Content-Type': 'application/json' } }),
      ];
    }, porta);
    assert.deepEqual(erros, ['bloqueado', 'bloqueado', 'bloqueado']);
    assert.equal(consentimentos.length, antes);
  } finally {
    await contexto.close();
  }
});
