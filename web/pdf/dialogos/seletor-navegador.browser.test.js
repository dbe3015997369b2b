// The browser form of the certificate section in chromium: the .pfx road
// with the browser's own cryptography, and the bridge road against the test
// bridge (no bridge, empty list, labels, consent, a signature that openssl
// accepts), plus the races the generation numbers guard against.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createPrivateKey } from 'node:crypto';
import { abrirModuloDeTeste } from '../../../tests/harness/navegador.js';
import { ponteDeTeste } from '../fixtures/ponte-de-teste.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';

const pki = (nome) => readFileSync(new URL(`../fixtures/pki/${nome}`, import.meta.url));

const ENTRADA = `
import { criarSeletorCertificado, estiloAssinatura } from './seletor-certificado.js';
import { acharPonte, abrirInstalado } from '../assinatura/instalado.js';
import { assinarComPerfil, perfilPorId } from '../assinatura/perfis.js';

window.showOpenFilePicker = async () => {
  const { name, dados } = window.proximoArquivo;
  const u8 = Uint8Array.from(atob(dados), (c) => c.charCodeAt(0));
  return [{ name, getFile: async () => new File([u8], name) }];
};
const espera = () => { let ok; const p = new Promise((r) => { ok = r; }); return { p, ok }; };

window.teste = {
  montar(portas, { adiar = false } = {}) {
    window.secao?.liberar();
    document.body.innerHTML = '<div id="msg"></div>';
    estiloAssinatura();
    estiloAssinatura();
    window.mensagens = [];
    window.mudancas = 0;
    window.soltos = 0;
    window.pendentes = [];
    const servicos = { acharPonte: () => acharPonte({ portas }) };
    if (adiar) {
      servicos.abrirInstalado = async (registro, chamar) => {
        const e = espera();
        window.pendentes.push(e);
        await e.p;
        const a = await abrirInstalado(registro, chamar);
        const liberar = a.liberar;
        a.liberar = () => { window.soltos++; liberar(); };
        return a;
      };
    }
    window.secao = criarSeletorCertificado(() => { window.mudancas++; }, (tipo, texto) => {
      window.mensagens.push([tipo, texto]);
      document.getElementById('msg').textContent = texto;
    }, { desktop: false, servicos });
    document.body.append(window.secao.el);
    window.secao.el.addEventListener('sg-enter', () => window.mensagens.push(['sg-enter', '']));
  },
  soltarPendentes() { for (const e of window.pendentes) e.ok(); },
  async assinar() {
    const a = window.secao.assinador();
    const saida = await assinarComPerfil(perfilPorId('pjeoffice'), { nome: 'peticao.txt', bytes: new TextEncoder().encode('Petição inicial.') }, a);
    return btoa(String.fromCharCode(...saida.bytes));
  },
  estilos: () => document.querySelectorAll('#sgEstilo').length,
};
`;

let ponte;
let vazia;
let modulo;
let oficina;
let portaMorta;

// A port that nothing listens on: taken, closed, never reused during the test.
async function portaLivre() {
  const s = createServer();
  await new Promise((ok) => s.listen(0, '127.0.0.1', ok));
  const { port } = s.address();
  await new Promise((ok) => s.close(ok));
  return port;
}

before(async () => {
  const registro = {
    id: 'tok:1', der_b64: pki('ecpf.der').toString('base64'), titular: 'FULANO DE TAL:12345678901',
    emissor: 'AC Teste', serie: '80', valido_ate: '2035-06-30T12:00:00Z', token: true, vencido: true,
  };
  ponte = await ponteDeTeste({ registro, cadeia: [pki('intermediaria.der').toString('base64')], chave: createPrivateKey(pki('ecpf.key')) });
  vazia = await ponteDeTeste({});
  modulo = await abrirModuloDeTeste(ENTRADA, dirname(fileURLToPath(import.meta.url)));
  const origem = new URL(modulo.pagina.url()).origin;
  ponte.estado.origem = origem;
  vazia.estado.origem = origem;
  oficina = criarOficina();
  portaMorta = await portaLivre();
});
after(async () => {
  await modulo?.fechar();
  ponte?.servidor.close();
  vazia?.servidor.close();
  oficina?.fechar();
});

const p = () => modulo.pagina;
const estado = () => p().evaluate(() => ({
  opcoes: [...document.querySelectorAll('.sg-lista-ponte option')].map((o) => o.textContent),
  desativada: document.querySelector('.sg-lista-ponte').disabled,
  ajuda: document.querySelector('.sg-ajuda').textContent,
  painel: document.querySelector('.sg-painel').innerText,
  arquivo: document.querySelector('.sg-arq').textContent,
  mensagens: window.mensagens,
  soltos: window.soltos,
  aberto: window.secao.assinador() != null,
}));
const modoPonte = () => p().check('input[value="ponte"]');
const esperarAjuda = () => p().waitForFunction(() => document.querySelector('.sg-ajuda').textContent !== '');

test('the bridge road: no bridge, an empty list, then labels, consent and a signature openssl accepts', async () => {
  const casos = [
    [[portaMorta], ['Programa instalado não encontrado'], /abra o programa “Corvalindo PDF e Selarium”.*PIN pedido pelo programa instalado/],
    [[vazia.porta], ['Nenhum certificado encontrado'], /^O programa não achou certificado com chave privada/],
  ];
  for (const [portas, opcoes, ajuda] of casos) {
    await p().evaluate((x) => window.teste.montar(x), portas);
    await modoPonte();
    await esperarAjuda();
    const e = await estado();
    assert.deepEqual(e.opcoes, opcoes);
    assert.equal(e.desativada, true);
    assert.match(e.ajuda, ajuda);
  }

  await p().evaluate((x) => window.teste.montar(x), [portaMorta, ponte.porta]);
  assert.equal(await p().evaluate(() => window.teste.estilos()), 1, 'the style sheet goes in once');
  await modoPonte();
  await esperarAjuda();
  let e = await estado();
  assert.deepEqual(e.opcoes, ['Escolha o certificado…', 'FULANO DE TAL — válido até 30/06/2035 · token/cartão · VENCIDO']);
  assert.equal(e.desativada, false);
  assert.match(e.ajuda, /o PIN é pedido pelo programa instalado\.$/);
  assert.equal(await p().evaluate(() => window.secao.abrir()), false);
  assert.equal((await estado()).mensagens.at(-1)[1], 'Escolha o certificado do computador na lista (e abra o programa instalado, se ainda não abriu).');

  await p().selectOption('.sg-lista-ponte', '1');
  await p().waitForFunction(() => window.secao.assinador() != null);
  e = await estado();
  assert.match(e.painel, /Titular\s+FULANO DE TAL/);
  assert.match(e.painel, /Origem: Certificado instalado no computador/);
  assert.match(e.painel, /O seu token pode pedir o PIN/);
  const p7s = Buffer.from(await p().evaluate(() => window.teste.assinar()), 'base64');
  const mensagens = (await estado()).mensagens.map(([, t]) => t);
  assert.ok(mensagens.some((t) => /^Confirme no programa “Corvalindo PDF e Selarium”/.test(t)), 'the consent notice is shown');
  assert.equal(mensagens.at(-1), '', 'and cleared after the answer');
  const arquivo = join(oficina.pasta, 'assinado.p7s');
  writeFileSync(arquivo, p7s);
  const conteudo = execFileSync('openssl', ['cms', '-verify', '-inform', 'DER', '-in', arquivo, '-CAfile', oficina.pem('raiz'), '-purpose', 'any'], { stdio: ['ignore', 'pipe', 'pipe'] });
  assert.equal(conteudo.toString(), 'Petição inicial.');
});

test('the file road: wrong then right password, the field selected for retyping, Enter raising "sg-enter"', async () => {
  const pfx = oficina.pfx({ senha: 'certa', outros: ['intermediaria'] });
  await p().evaluate((x) => window.teste.montar(x), [portaMorta]);
  assert.equal(await p().evaluate(() => window.secao.abrir()), false);
  assert.equal((await estado()).mensagens.at(-1)[1], 'Escolha o arquivo do certificado (.pfx ou .p12).');
  await p().evaluate((dados) => { window.proximoArquivo = { name: 'Fulano <b>A1</b>.pfx', dados }; }, Buffer.from(pfx).toString('base64'));
  await p().click('.sg-escolher');
  await p().waitForFunction(() => document.querySelector('.sg-arq').textContent !== 'Nenhum certificado escolhido');
  assert.equal((await estado()).arquivo, 'Fulano <b>A1</b>.pfx');
  assert.equal(await p().evaluate(() => document.activeElement.className), 'sg-senha');
  await p().keyboard.type('errada');
  assert.equal(await p().evaluate(() => window.secao.abrir()), false);
  const selecao = await p().evaluate(() => {
    const c = document.querySelector('.sg-senha');
    return [document.activeElement === c, c.selectionStart, c.selectionEnd, c.value.length];
  });
  assert.deepEqual(selecao, [true, 0, 6, 6]);
  assert.match((await estado()).mensagens.at(-1)[1], /senha/i);
  await p().keyboard.type('certa');
  await p().keyboard.press('Enter');
  assert.deepEqual((await estado()).mensagens.at(-1), ['sg-enter', '']);
  assert.equal(await p().evaluate(() => window.secao.abrir()), true);
  const e = await estado();
  assert.match(e.painel, /Origem: Arquivo \.pfx\/\.p12 \(A1\)/);
  assert.doesNotMatch(e.painel, /cadeia/);
  const campo = await p().evaluate(() => { const c = document.querySelector('.sg-senha'); return [c.value, c.disabled, c.placeholder]; });
  assert.deepEqual(campo, ['', true, 'Certificado aberto — use “Reiniciar” para digitar a senha de novo']);
  await p().click('.sg-reiniciar');
  assert.equal((await estado()).aberto, false);
  await p().evaluate(() => window.secao.reiniciar());
  assert.equal((await estado()).arquivo, 'Nenhum certificado escolhido');
});

test('a certificate chosen through the bridge, then a file before its preparation returns: the late signer is released', async () => {
  await p().evaluate((x) => window.teste.montar(x, { adiar: true }), [ponte.porta]);
  await modoPonte();
  await esperarAjuda();
  await p().selectOption('.sg-lista-ponte', '1');
  await p().waitForFunction(() => window.pendentes.length === 1);
  await p().check('input[value="pfx"]');
  await p().evaluate((dados) => { window.proximoArquivo = { name: 'a1.pfx', dados }; }, Buffer.from(oficina.pfx({ senha: 'x' })).toString('base64'));
  await p().click('.sg-escolher');
  await p().waitForFunction(() => document.querySelector('.sg-arq').textContent === 'a1.pfx');
  await p().evaluate(() => window.teste.soltarPendentes());
  await p().waitForFunction(() => window.soltos === 1);
  const e = await estado();
  assert.equal(e.aberto, false);
  assert.equal(e.arquivo, 'a1.pfx');
  assert.equal(e.painel, '');
  assert.equal(await p().evaluate(() => document.querySelector('.sg-bloco-ponte').hidden), true);
});
