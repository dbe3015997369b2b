// The desktop form of the certificate section in the real test host under
// Xvfb, over a real NSS database (two software signing certificates and one
// whose name is markup) and a SoftHSM2 token, made by the certificate
// store's pki.sh. The page drives the section as a user would (clicks and
// keys on its elements) and pauses at marked steps for the test to take a
// screenshot or pull the token out. Only the file picker is replaced: it
// hands over a real .pfx read through the host.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { RAIZ } from '../../../tests/harness/navegador.js';
import { montarPaginaHost } from '../../../tests/host/paginaHost.js';
import { iniciarPrograma, linhaDaPagina, removerPasta } from '../../../tests/host/programa.js';
import { capturarTela } from '../../../tests/host/captura.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';

const TESTE_HOST = join(RAIZ, 'build', 'corvalindo-teste-host');
const HOSTIL = '<img src=x onerror=alert(1)>';

let pasta;
let casa;
let pki;
let pfx;

before(() => {
  assert.ok(existsSync(TESTE_HOST), `falta ${TESTE_HOST}: rode scripts/build-native.sh`);
  pasta = mkdtempSync(join(tmpdir(), 'seletor-host-'));
  casa = join(pasta, 'casa');
  pki = join(pasta, 'pki');
  mkdirSync(join(casa, 'certificados'), { recursive: true });
  execFileSync('bash', [join(RAIZ, 'src', 'certstore', 'tests', 'pki.sh'), pki], { stdio: 'ignore' });
  // A signing certificate whose holder name is markup, with its key in the database.
  const k = (nome) => join(pki, nome);
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', k('hostil.key'), '-subj', `/CN=${HOSTIL}`,
    '-days', '3650', '-addext', 'basicConstraints=critical,CA:FALSE', '-addext', 'keyUsage=critical,digitalSignature,nonRepudiation',
    '-out', k('hostil.pem')], { stdio: 'ignore' });
  execFileSync('openssl', ['pkcs12', '-export', '-in', k('hostil.pem'), '-inkey', k('hostil.key'), '-name', 'hostil', '-passout', 'pass:',
    '-keypbe', 'AES-256-CBC', '-certpbe', 'AES-256-CBC', '-out', k('hostil.p12')]);
  execFileSync('pk12util', ['-i', k('hostil.p12'), '-d', `sql:${k('nssdb')}`, '-W', '', '-K', ''], { stdio: 'ignore' });
  const oficina = criarOficina();
  pfx = join(casa, 'certificados', 'Fulano A1.pfx');
  writeFileSync(pfx, oficina.pfx({ senha: 'certa', outros: ['intermediaria'] }));
  oficina.fechar();
  process.env.CORVALINDO_NSSDB = join(pki, 'nssdb');
  process.env.SOFTHSM2_CONF = join(pki, 'softhsm2.conf');
});

after(() => {
  delete process.env.CORVALINDO_NSSDB;
  delete process.env.SOFTHSM2_CONF;
  if (pasta) removerPasta(pasta);
});

async function iniciar(nome, entrada) {
  const paginas = join(pasta, nome);
  mkdirSync(paginas);
  await montarPaginaHost(paginas, { nome: 'pagina', entrada });
  const execucao = join(pasta, `execucao-${nome}`);
  mkdirSync(execucao, { mode: 0o700 });
  return iniciarPrograma('teste-host', {
    ambiente: {
      HOME: casa,
      XDG_RUNTIME_DIR: execucao,
      CORVALINDO_TESTE_ID: 'quorvane.pdf',
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'pagina.html',
      CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
    },
  });
}

// What both starts share: the section in a dialog-like box, waits, keys, pauses.
const COMUM = (cfg) => `
import { criarSeletorCertificado, estiloAssinatura } from './web/pdf/dialogos/seletor-certificado.js';
import { readPath } from './web/shared/io.js';
import { fs } from './web/shared/hospedeiro.js';
const CFG = ${JSON.stringify(cfg)};
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
const ate = async (pred, nome, ms = 60000) => {
  const t0 = Date.now();
  while (!(await pred())) {
    if (Date.now() - t0 > ms) throw new Error('tempo esgotado esperando ' + nome);
    await pausa(50);
  }
};
const passo = async (nome) => {
  console.info('passo: ' + nome);
  await ate(() => fs.exists(CFG.casa + '/sinal-' + nome), 'o sinal ' + nome, 120000);
};
const tecla = (alvo, key) => alvo.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
estiloAssinatura();
document.body.innerHTML = '<div class="sg-dialog" style="margin:24px;background:#fff"><div class="sg-corpo" id="corpo"></div><div id="msg" class="nota"></div></div>';
const mensagens = [];
let enters = 0;
const secao = criarSeletorCertificado(() => {}, (tipo, texto) => {
  mensagens.push([tipo, texto]);
  document.getElementById('msg').textContent = texto;
}, { servicos: { openFile: async () => readPath(CFG.pfx) } });
document.getElementById('corpo').append(secao.el);
secao.el.addEventListener('sg-enter', () => { enters++; });
const q = (s) => secao.el.querySelector(s);
const itens = () => [...q('.sg-menu').querySelectorAll('[data-i]')];
const listaPronta = () => !q('.sg-menu').hidden && !q('.sg-menu').textContent.includes('Procurando certificados');
const saida = {};
`;

const PRIMEIRA = (cfg) => `${COMUM(cfg)}
try {
  q('.sg-sel').click();
  await ate(listaPronta, 'a lista');
  saida.grupos = [...q('.sg-menu').querySelectorAll('.sg-grupo')].map((g) => g.textContent);
  saida.itens = itens().map((x) => [x.dataset.tipo, x.querySelector('b').textContent, x.querySelector('.sg-selo') != null]);
  saida.imagens = document.querySelectorAll('img').length;

  const dest = () => itens().findIndex((x) => x.classList.contains('dest'));
  saida.setas = [];
  for (let i = 0; i < itens().length; i++) { tecla(q('.sg-sel'), 'ArrowDown'); saida.setas.push(dest()); }
  tecla(q('.sg-sel'), 'ArrowUp');
  saida.setas.push(dest());
  let escapes = 0;
  document.addEventListener('keydown', (e) => { if (e.key === 'Escape') escapes++; });
  tecla(q('.sg-sel'), 'Escape');
  saida.escape = [q('.sg-menu').hidden, escapes];

  // "Procurar arquivo .pfx…" is the last entry: open, one up (wraps), Enter.
  tecla(q('.sg-sel'), 'ArrowDown');
  tecla(q('.sg-sel'), 'ArrowUp');
  tecla(q('.sg-sel'), 'Enter');
  await ate(() => q('.sg-sel-txt').textContent === 'Fulano A1.pfx' && document.activeElement === q('.sg-senha'), 'o arquivo');
  tecla(q('.sg-senha'), 'Enter');
  saida.enterSenha = enters;
  q('.sg-senha').value = 'errada';
  saida.errada = await secao.abrir();
  saida.erroSenha = mensagens.at(-1);
  const c = q('.sg-senha');
  saida.selecao = [document.activeElement === c, c.selectionStart, c.selectionEnd];
  c.value = CFG.senha;
  saida.certa = await secao.abrir();
  saida.painelArquivo = q('.sg-painel').innerText;
  tecla(q('.sg-sel'), 'Enter');
  saida.enterBotao = enters;
  await ate(() => fs.exists(CFG.casa + '/.corvalindo/certificados.json'), 'os recentes');

  q('.sg-sel').click();
  await ate(() => listaPronta() && itens().some((x) => x.dataset.tipo === 'recente'), 'a lista com o recente');
  saida.grupos2 = [...q('.sg-menu').querySelectorAll('.sg-grupo')].map((g) => g.textContent);
  saida.tipos2 = itens().map((x) => x.dataset.tipo);
  await passo('lista');
  itens().find((x) => x.dataset.tipo === 'token').click();
  await ate(() => secao.assinador() != null, 'o token');
  saida.botaoToken = q('.sg-sel-txt').textContent;
  saida.pin = q('.sg-pin').textContent;
  saida.senhaOculta = q('.sg-bloco-senha').hidden;
  saida.painelToken = q('.sg-painel').innerText;
  await passo('resumo');

  const antes = mensagens.length;
  q('.sg-atualizar').click();
  await ate(() => !q('.sg-atualizar').disabled && mensagens.length > antes, 'a lista atualizada');
  saida.depois = { mensagem: mensagens.at(-1), aberto: secao.assinador() != null, botao: q('.sg-sel-txt').textContent,
    token: itens().some((x) => x.dataset.tipo === 'token'), listaAberta: !q('.sg-menu').hidden };
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
secao.liberar();
console.info('resultado: ' + JSON.stringify(saida));
`;

const SEGUNDA = (cfg) => `${COMUM(cfg)}
try {
  q('.sg-sel').click();
  await ate(listaPronta, 'a lista');
  await pausa(300);
  saida.recentes = itens().filter((x) => x.dataset.tipo === 'recente').map((x) => x.querySelector('.sg-itxt').innerText.trim());
  saida.botao = q('.sg-sel-txt').textContent;
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
secao.liberar();
console.info('resultado: ' + JSON.stringify(saida));
`;

async function resultado(p) {
  try {
    return await linhaDaPagina(p, 'resultado: ', { ms: 180000 });
  } finally {
    p.encerrar();
    await p.fim;
  }
}

test('installed certificates, a .pfx, the recents file and a token pulled out, in the real host', async () => {
  const cfg = { casa, pfx, senha: 'certa' };
  const p = await iniciar('primeira', PRIMEIRA(cfg));
  const fim = resultado(p);
  await linhaDaPagina(p, 'passo: lista', { ms: 120000 });
  capturarTela('certificado-lista.png');
  writeFileSync(join(casa, 'sinal-lista'), '');
  await linhaDaPagina(p, 'passo: resumo', { ms: 120000 });
  capturarTela('certificado-resumo.png');
  const apagado = spawnSync('softhsm2-util', ['--delete-token', '--token', 'Token Teste'], { encoding: 'utf8' });
  assert.equal(apagado.status, 0, apagado.stderr);
  writeFileSync(join(casa, 'sinal-resumo'), '');
  const r = await fim;
  assert.equal(r.falha, undefined, r.falha);

  assert.deepEqual(r.grupos, ['Instalados neste computador (A1/A3)']);
  const porNome = Object.fromEntries(r.itens.map(([tipo, nome, vencido]) => [nome, [tipo, vencido]]));
  assert.deepEqual(porNome, {
    'FULANO DE TAL': ['instalado', false],
    'CICLANO VENCIDO': ['instalado', true],
    [HOSTIL]: ['instalado', false],
    'BELTRANA TOKEN': ['token', false],
    'Procurar arquivo .pfx…': ['procurar', false],
  });
  assert.equal(r.imagens, 0, 'a name made of markup stays text');
  // Once the file has been opened, it heads the list in a group of its own.
  assert.deepEqual(r.grupos2, ['Usados recentemente', 'Instalados neste computador (A1/A3)']);
  assert.deepEqual(r.tipos2, ['recente', ...r.itens.map(([tipo]) => tipo)]);
  const n = r.itens.length;
  assert.deepEqual(r.setas, [...Array.from({ length: n - 1 }, (_, i) => i + 1), 0, n - 1]);
  assert.deepEqual(r.escape, [true, 0]);

  assert.equal(r.enterSenha, 1);
  assert.equal(r.errada, false);
  assert.match(r.erroSenha[1], /senha/i);
  assert.deepEqual(r.selecao, [true, 0, 6]);
  assert.equal(r.certa, true);
  assert.match(r.painelArquivo, /Origem: Arquivo \.pfx\/\.p12 \(A1\)/);
  assert.equal(r.enterBotao, 2);

  assert.match(r.botaoToken, /^BELTRANA TOKEN — válido até 01\/01\/2041$/);
  assert.equal(r.pin, 'Este programa vai pedir o PIN do token numa janela própria ao assinar. O PIN não fica guardado.');
  assert.equal(r.senhaOculta, true);
  assert.match(r.painelToken, /O seu token pode pedir o PIN/);
  assert.deepEqual(r.depois, {
    mensagem: ['erro', 'O certificado escolhido não está mais disponível (o token foi desconectado?). Conecte-o e clique em “Atualizar lista”, ou escolha outro.'],
    aberto: false, botao: r.botaoToken, token: false, listaAberta: true,
  });

  // The recents file under this HOME: compact, keys in order, a final line feed.
  const texto = readFileSync(join(casa, '.corvalindo', 'certificados.json'), 'utf8');
  assert.ok(texto.endsWith('}\n') && !texto.slice(0, -1).includes('\n'), JSON.stringify(texto));
  const gravado = JSON.parse(texto);
  assert.deepEqual(Object.keys(gravado), ['versao', 'recentes', 'ultima']);
  assert.deepEqual(gravado.recentes.map((e) => [e.caminho, e.nome, e.titular]), [[pfx, 'Fulano A1.pfx', 'FULANO DE TAL']]);
  assert.deepEqual(Object.keys(gravado.recentes[0]), ['caminho', 'nome', 'titular', 'validoAte', 'ultimoUso']);
  assert.equal(gravado.ultima.tipo, 'instalado');

  // A second start reads them back; the last certificate (the token) is gone, so nothing is preselected.
  const r2 = await resultado(await iniciar('segunda', SEGUNDA(cfg)));
  assert.equal(r2.falha, undefined, r2.falha);
  assert.equal(r2.recentes.length, 1);
  assert.match(r2.recentes[0], /^FULANO DE TAL\nFulano A1\.pfx · válido até \d\d\/\d\d\/\d{4} · usado em \d\d\/\d\d\/\d{4}$/);
  assert.equal(r2.botao, 'Escolha o certificado…');
});
