// The bridge client in chromium: the browser's own fetch, abort and
// cross-origin rules between the page and a local bridge, the digest and the
// signature check by the browser's cryptography.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createPrivateKey } from 'node:crypto';
import { abrirModuloDeTeste } from '../../../tests/harness/navegador.js';
import { ponteDeTeste } from '../fixtures/ponte-de-teste.js';

const pki = (nome) => readFileSync(new URL(`../fixtures/pki/${nome}`, import.meta.url));

const ENTRADA = `
import { acharPonte, ClientePonte, lerCertificadosInstalados, abrirInstalado, postarPonte } from './instalado.js';
import { verificarRsa } from './certificado.js';

window.teste = {
  async assinar(portas) {
    const avisos = [];
    try {
      const base = await acharPonte({ portas });
      const chamar = ClientePonte(base, { aviso: (t) => avisos.push(t) });
      const [registro] = await lerCertificadosInstalados(chamar);
      const assinador = await abrirInstalado(registro, chamar);
      const dados = new TextEncoder().encode('Petição inicial, versão final.');
      const assinaturas = [await assinador.assinar(dados, 'SHA-256'), await assinador.assinar(dados, 'SHA-512')];
      const confere = await Promise.all(assinaturas.map((a, i) => verificarRsa(assinador.certificado.spki, ['SHA-256', 'SHA-512'][i], dados, a)));
      return { base, titular: assinador.certificado.cn, cadeia: assinador.cadeia.length, confere, avisos: avisos.length };
    } catch (e) {
      return { erro: e.message, code: e.code };
    }
  },
  async postar(base) {
    try {
      return await postarPonte(base, '/ponte/listar', {});
    } catch (e) {
      return { erro: e.message };
    }
  },
};
`;

let ponte;
let alheia;
let modulo;
before(async () => {
  const opcoes = { registro: { id: 'ab12', der_b64: pki('ecpf.der').toString('base64') }, cadeia: [pki('intermediaria.der').toString('base64')], chave: createPrivateKey(pki('ecpf.key')) };
  ponte = await ponteDeTeste(opcoes);
  alheia = await ponteDeTeste(opcoes); // answers no origin
  modulo = await abrirModuloDeTeste(ENTRADA, dirname(fileURLToPath(import.meta.url)));
  ponte.estado.origem = new URL(modulo.pagina.url()).origin;
});
after(async () => {
  await modulo?.fechar();
  ponte?.servidor.close();
  alheia?.servidor.close();
});

test('the page finds the bridge, lists, asks consent once and gets signatures that verify', async () => {
  const r = await modulo.pagina.evaluate((portas) => window.teste.assinar(portas), [alheia.porta, ponte.porta]);
  assert.deepEqual(r, { base: `http://127.0.0.1:${ponte.porta}`, titular: 'FULANO DE TAL:12345678901', cadeia: 1, confere: [true, true], avisos: 2 });
  assert.deepEqual(ponte.estado.pedidos.filter((p) => p.caminho === '/ponte/sessao').length, 1);
});

test('a service without the bridge\'s cross-origin lines counts as no answer', async () => {
  const r = await modulo.pagina.evaluate((base) => window.teste.postar(base), `http://127.0.0.1:${alheia.porta}`);
  assert.equal(r.erro, 'O programa Corvalindo PDF e Selarium não respondeu. Confira se ele continua aberto neste computador.');
});
