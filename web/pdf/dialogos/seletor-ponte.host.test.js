// The browser form of the certificate section against the real bridge: its
// test server over a real NSS database and SoftHSM2 token (the certificate
// store's pki.sh), reached from chromium by a page served as the one allowed
// origin. The server allows every consent and prints its text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { build } from 'esbuild';
import { RAIZ, abrirNavegador } from '../../../tests/harness/navegador.js';
import { iniciarPonteDeTeste } from '../../../tests/apoio/ponteDeTeste.js';

const SERVIDOR = join(RAIZ, 'build', 'src', 'ponte', 'ponte_servidor_teste');
const ORIGEM = process.env.PONTE_ORIGEM ?? 'https://assinador.corvalindo.example';

const ENTRADA = `
import { criarSeletorCertificado, estiloAssinatura } from './web/pdf/dialogos/seletor-certificado.js';
import { acharPonte } from './web/pdf/assinatura/instalado.js';
import { assinarComPerfil, perfilPorId } from './web/pdf/assinatura/perfis.js';
window.teste = {
  montar(porta) {
    estiloAssinatura();
    window.mensagens = [];
    window.secao = criarSeletorCertificado(() => {}, (tipo, texto) => window.mensagens.push([tipo, texto]),
      { desktop: false, servicos: { acharPonte: () => acharPonte({ portas: [porta] }) } });
    document.body.append(window.secao.el);
  },
  async assinar() {
    const saida = await assinarComPerfil(perfilPorId('pjeoffice'), { nome: 'a.txt', bytes: new TextEncoder().encode('Procuração.') }, window.secao.assinador());
    return btoa(String.fromCharCode(...saida.bytes));
  },
};
window.pronto = true;
`;

let ponte;
let navegador;

before(async () => {
  assert.ok(existsSync(SERVIDOR), `falta ${SERVIDOR}: rode scripts/build-native.sh`);
  ponte = await iniciarPonteDeTeste({ servidor: SERVIDOR });
  navegador = await abrirNavegador();
});
after(async () => {
  await navegador?.close();
  ponte?.encerrar();
});

test('the section lists the store through the real bridge, asks consent once and signs what openssl verifies', async () => {
  const { outputFiles: [js] } = await build({
    stdin: { contents: ENTRADA, resolveDir: RAIZ, sourcefile: 'teste.js', loader: 'js' },
    bundle: true, format: 'esm', write: false, logLevel: 'error',
  });
  const contexto = await navegador.newContext();
  try {
    await contexto.grantPermissions(['local-network-access'], { origin: ORIGEM });
    const pagina = await contexto.newPage();
    await pagina.route(`${ORIGEM}/**`, (rota) => (rota.request().url().endsWith('.js')
      ? rota.fulfill({ status: 200, contentType: 'text/javascript; charset=utf-8', body: js.text })
      : rota.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: '<!doctype html><meta charset="utf-8"><script type="module" src="teste.js"></script>' })));
    await pagina.goto(`${ORIGEM}/assinar.html`);
    await pagina.waitForFunction(() => window.pronto === true);
    await pagina.evaluate((porta) => window.teste.montar(porta), ponte.porta);
    await pagina.check('input[value="ponte"]');
    await pagina.waitForFunction(() => !document.querySelector('.sg-lista-ponte').disabled, null, { timeout: 60000 });
    const opcoes = await pagina.evaluate(() => [...document.querySelectorAll('.sg-lista-ponte option')].map((o) => o.textContent));
    assert.deepEqual(opcoes.slice(0, 1), ['Escolha o certificado…']);
    assert.ok(opcoes.includes('FULANO DE TAL — válido até 30/06/2040'), JSON.stringify(opcoes));
    assert.ok(opcoes.some((o) => /^CICLANO VENCIDO — válido até \d\d\/\d\d\/2023 · VENCIDO$/.test(o)), JSON.stringify(opcoes));
    assert.ok(opcoes.some((o) => /^BELTRANA TOKEN — válido até \d\d\/\d\d\/2041 · token\/cartão$/.test(o)), JSON.stringify(opcoes));

    await pagina.selectOption('.sg-lista-ponte', { label: 'FULANO DE TAL — válido até 30/06/2040' });
    await pagina.waitForFunction(() => window.secao.assinador() != null, null, { timeout: 60000 });
    assert.match(await pagina.innerText('.sg-painel'), /Titular\s+FULANO DE TAL/);
    const p7s = Buffer.from(await pagina.evaluate(() => window.teste.assinar()), 'base64');
    assert.equal(ponte.consentimentos.length, 1);
    const mensagens = await pagina.evaluate(() => window.mensagens.map(([, t]) => t));
    assert.ok(mensagens.some((t) => t.startsWith('Confirme no programa')), JSON.stringify(mensagens));
    const arquivo = join(ponte.pasta, 'assinado.p7s');
    writeFileSync(arquivo, p7s);
    const conteudo = execFileSync('openssl', ['cms', '-verify', '-inform', 'DER', '-in', arquivo, '-CAfile', join(ponte.pasta, 'raiz.pem'), '-purpose', 'any'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    assert.equal(conteudo.toString(), 'Procuração.');
  } finally {
    await contexto.close();
  }
});
