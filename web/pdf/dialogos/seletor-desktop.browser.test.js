// The desktop form's timing in chromium, where each wait can be held open:
// host answers and file reads are deferred promises the test lets go in the
// order a user's clicks and a slow token would produce. The real host, store
// and token are in seletor-desktop.host.test.js.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste } from '../../../tests/harness/navegador.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';

const ecpf = readFileSync(new URL('../fixtures/pki/ecpf.der', import.meta.url)).toString('base64');

const ENTRADA = `
import { criarSeletorCertificado, estiloAssinatura } from './seletor-certificado.js';
import { abrirPfx } from '../assinatura/pfx.js';
import { abrirInstalado } from '../assinatura/instalado.js';

const espera = () => { let ok; let falha; const p = new Promise((a, b) => { ok = a; falha = b; }); return { p, ok, falha }; };

window.teste = {
  montar({ instalados, arquivos, recentes = null }) {
    window.secao?.liberar();
    document.body.innerHTML = '<div id="msg"></div>';
    estiloAssinatura();
    const estado = { mensagens: [], soltos: 0, pendentes: [], listagens: 0, gravados: [], local: null, arquivo: recentes };
    window.estado = estado;
    const armazens = {
      lerCompartilhado: async () => estado.arquivo,
      gravarCompartilhado: async (n, t) => { estado.gravados.push(t); estado.arquivo = t; },
      lerPreferencia: () => estado.local,
      gravarPreferencia: (k, t) => { estado.local = t; },
    };
    const chamar = async (comando) => {
      if (comando === 'cadeia_certificados') return [];
      if (comando === 'diagnostico_certificados') return 'NSS: nenhum módulo\\nSoftHSM: sem token';
      throw new Error('comando ' + comando);
    };
    window.secao = criarSeletorCertificado(() => {}, (tipo, texto) => { estado.mensagens.push([tipo, texto]); }, {
      desktop: true,
      servicos: {
        chamar,
        lerInstalados: async () => { estado.listagens++; return window.instalados; },
        async abrirInstalado(registro, c) {
          const e = espera();
          estado.pendentes.push(e);
          await e.p;
          const a = await abrirInstalado(registro, c);
          const liberar = a.liberar;
          a.liberar = () => { estado.soltos++; liberar(); };
          return a;
        },
        abrirPfx,
        existe: async (c) => c in window.arquivos,
        readPath: async (c, aoFalhar) => {
          if (!(c in window.arquivos)) { aoFalhar('não há'); return null; }
          const u8 = Uint8Array.from(atob(window.arquivos[c]), (x) => x.charCodeAt(0));
          return { name: c.split('/').pop(), path: c, data: u8.buffer };
        },
        openFile: async () => window.teste.proximo ?? null,
        armazens,
        agora: () => new Date('2026-03-05T12:00:00Z'),
        plataforma: 'linux',
      },
    });
    window.instalados = instalados;
    window.arquivos = arquivos;
    document.body.append(window.secao.el);
    window.secao.el.addEventListener('sg-enter', () => estado.mensagens.push(['sg-enter', '']));
  },
  soltar(i) { window.estado.pendentes[i].ok(); },
  itens: () => [...document.querySelectorAll('.sg-menu [data-i]')].map((x) => ({
    tipo: x.dataset.tipo, texto: x.querySelector('.sg-itxt').innerText, dest: x.classList.contains('dest'), sel: x.classList.contains('sel'),
  })),
  botao: () => document.querySelector('.sg-sel-txt').textContent,
  tecla(alvo, key) { document.querySelector(alvo).dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })); },
};
`;

let modulo;
let oficina;
let pfx;
before(async () => {
  modulo = await abrirModuloDeTeste(ENTRADA, dirname(fileURLToPath(import.meta.url)));
  oficina = criarOficina();
  pfx = Buffer.from(oficina.pfx({ senha: 'certa' })).toString('base64');
});
after(async () => {
  await modulo?.fechar();
  oficina?.fechar();
});

const p = () => modulo.pagina;
const instalado = (id, titular, token = false) => ({
  id, der_b64: ecpf, titular, emissor: 'AC Teste', serie: '1', valido_de: '', valido_ate: '2035-06-30T12:00:00Z', token, uso_assinatura: true, vencido: false,
});
const RECENTES = JSON.stringify({
  versao: 1,
  recentes: [
    { caminho: '/casa/sumiu.pfx', nome: 'sumiu.pfx', titular: '', validoAte: '', ultimoUso: '2026-03-04T10:00:00.000Z' },
    { caminho: '/casa/ana.pfx', nome: 'ana.pfx', titular: 'ANA', validoAte: '2025-01-01T00:00:00.000Z', ultimoUso: '2026-03-01T10:00:00.000Z' },
  ],
  ultima: { tipo: 'arquivo', ref: '/casa/sumiu.pfx', em: '2026-03-04T10:00:00.000Z' },
});

test('start: the deleted last file gives way to the newest existing one; the list, its marks and the keys', async () => {
  await p().evaluate(({ i, a, r }) => window.teste.montar({ instalados: i, arquivos: a, recentes: r }),
    { i: [instalado('nss:1', 'FULANO DE TAL:12345678901'), instalado('tok:1', 'BELTRANA:98765432100', true)], a: { '/casa/ana.pfx': pfx }, r: RECENTES });
  await p().waitForFunction(() => window.estado.listagens === 1 && document.querySelector('.sg-sel-txt').textContent !== 'Escolha o certificado…');
  assert.equal(await p().evaluate(() => window.teste.botao()), 'ANA — ana.pfx');
  assert.equal(await p().evaluate(() => document.activeElement.className), 'sg-senha');
  await p().click('.sg-sel');
  const itens = await p().evaluate(() => window.teste.itens());
  assert.deepEqual(itens.map((x) => x.tipo), ['recente', 'recente', 'instalado', 'token', 'procurar']);
  assert.match(itens[0].texto, /^sumiu\.pfx\narquivo não encontrado — \/casa\/sumiu\.pfx$/);
  assert.match(itens[1].texto, /^ANA\s*vencido\nana\.pfx · válido até 01\/01\/2025 · usado em 01\/03\/2026$/);
  assert.match(itens[3].texto, /^BELTRANA\nAC Teste · válido até 30\/06\/2035 · token\/cartão \(A3\)$/);
  assert.deepEqual(itens.map((x) => [x.dest, x.sel]).slice(0, 3), [[false, false], [true, true], [false, false]]);

  // Arrows wrap both ways; Escape closes the list and goes no further.
  const destaque = () => p().evaluate(() => window.teste.itens().findIndex((x) => x.dest));
  const visto = [];
  for (const tecla of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp', 'ArrowUp']) {
    await p().evaluate((t) => window.teste.tecla('.sg-sel', t), tecla);
    visto.push(await destaque());
  }
  assert.deepEqual(visto, [2, 3, 4, 0, 4, 3]);
  const escapou = await p().evaluate(() => {
    let chegou = 0;
    const ouvir = () => { chegou++; };
    document.addEventListener('keydown', ouvir);
    window.teste.tecla('.sg-sel', 'Escape');
    document.removeEventListener('keydown', ouvir);
    return [chegou, document.querySelector('.sg-menu').hidden];
  });
  assert.deepEqual(escapou, [0, true]);
});

test('an installed certificate chosen, then a file before its preparation returns: the late signer is released', async () => {
  await p().evaluate(({ i, a }) => window.teste.montar({ instalados: i, arquivos: a }), { i: [instalado('tok:1', 'BELTRANA:98765432100', true)], a: {} });
  await p().waitForFunction(() => window.estado.listagens === 1);
  await p().click('.sg-sel');
  await p().click('.sg-menu [data-tipo="token"]');
  assert.match(await p().evaluate(() => window.teste.botao()), /^BELTRANA — válido até 30\/06\/2035$/);
  assert.equal(await p().evaluate(() => document.querySelector('.sg-pin').textContent),
    'Este programa vai pedir o PIN do token numa janela própria ao assinar. O PIN não fica guardado.');
  await p().evaluate((dados) => {
    const u8 = Uint8Array.from(atob(dados), (x) => x.charCodeAt(0));
    window.teste.proximo = { name: 'novo.pfx', path: '/casa/novo.pfx', data: u8.buffer };
  }, pfx);
  await p().click('.sg-sel');
  await p().click('.sg-menu [data-tipo="procurar"]');
  await p().waitForFunction(() => document.querySelector('.sg-sel-txt').textContent === 'novo.pfx');
  await p().evaluate(() => window.teste.soltar(0));
  await p().waitForFunction(() => window.estado.soltos === 1);
  const r = await p().evaluate(() => ({ aberto: window.secao.assinador() != null, botao: window.teste.botao(), painel: document.querySelector('.sg-painel').innerHTML }));
  assert.deepEqual(r, { aberto: false, botao: 'novo.pfx', painel: '' });

  // The file opens and enters the recents; Enter on the closed button then asks the dialog to go on.
  await p().fill('.sg-senha', 'certa');
  assert.equal(await p().evaluate(() => window.secao.abrir()), true);
  await p().waitForFunction(() => window.estado.gravados.length === 1);
  const gravado = JSON.parse(await p().evaluate(() => window.estado.gravados[0]));
  assert.deepEqual(gravado.recentes.map((e) => [e.caminho, e.titular]), [['/casa/novo.pfx', 'FULANO DE TAL']]);
  assert.deepEqual(gravado.ultima.tipo, 'arquivo');
  await p().evaluate(() => window.teste.tecla('.sg-sel', 'Enter'));
  assert.deepEqual(await p().evaluate(() => window.estado.mensagens.at(-1)), ['sg-enter', '']);
  assert.equal(await p().evaluate(() => document.querySelector('.sg-menu').hidden), true);
});

test('an empty installed list shows the host\'s diagnostic text, kept as text with its line breaks', async () => {
  await p().evaluate(() => window.teste.montar({ instalados: [], arquivos: {} }));
  await p().waitForFunction(() => window.estado.listagens === 1);
  await p().click('.sg-sel');
  await p().waitForFunction(() => document.querySelector('.sg-vazio small'));
  const texto = await p().evaluate(() => document.querySelector('.sg-vazio').innerText);
  assert.equal(texto, 'Nenhum certificado com chave privada encontrado. Se o seu é um token, conecte-o e clique em “Atualizar lista”.\nNSS: nenhum módulo\nSoftHSM: sem token');
});
