// "Assinar documento" in the test host under Xvfb with the other kinds of
// certificate: one installed in the user's NSS database (an expired one
// first, which asks "Certificado vencido" and writes nothing when
// cancelled), a SoftHSM2 token whose PIN the program asks in its own GTK
// window, typed through xdotool, and a detached .p7s of any file picked from
// the welcome card through the system's "Abrir" dialog, saved beside the
// original with its one-document report. The database and the token are the
// certificate store's own (pki.sh). pdfsig, qpdf, openssl and pdftotext
// check what was written; screenshots stay in test-results/. Keys go through
// xdotool, so this file runs with the other keyboard tests, one at a time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { linhaDaPagina, RAIZ, removerPasta } from '../../../tests/host/programa.js';
import { programasPilotados } from '../testes/programaPilotado.js';
import { encerrar, pilotar } from '../testes/pilotoLivre.js';
import { apoioPagina, passosDoTeste } from '../testes/passosPagina.js';
import { esperarTela, esperarTitulo, responderSeletor, teclar, titulosDaJanela } from '../testes/tela.js';
import { gravarPfxRecente } from '../testes/pfxRecente.js';
import { criarBancada } from '../fixtures/pades-ferramentas.js';
import { documentoPaginas, linhas } from '../carimbo/paginas-de-teste.js';

const PRODUTO = 'Corvalindo PDF e Selarium';
const CONTRATO = 'Contrato de honorários advocatícios.\nCláusula 1: o objeto.\n';

let pasta;
let trabalho;
let casa;
let nss;
let programaPilotado;
let bancada;
before(() => {
  pasta = mkdtempSync(join(tmpdir(), 'corvalindo-assinar-cert-'));
  trabalho = join(pasta, 'trabalho');
  casa = join(pasta, 'casa');
  ({ programaPilotado } = programasPilotados(pasta, trabalho));
  mkdirSync(join(trabalho, 'sub'), { recursive: true });
  mkdirSync(join(casa, '.corvalindo'), { recursive: true });
  writeFileSync(join(trabalho, 'sub', 'peticao.pdf'), documentoPaginas([linhas(20), linhas(30)]));
  writeFileSync(join(trabalho, 'contrato.txt'), CONTRATO);
  const pki = join(pasta, 'pki');
  execFileSync('bash', [join(RAIZ, 'src', 'certstore', 'tests', 'pki.sh'), pki], { stdio: 'ignore' });
  nss = { CORVALINDO_NSSDB: join(pki, 'nssdb'), SOFTHSM2_CONF: join(pki, 'softhsm2.conf') };
  // The certificate file used last time: the section offers it at once.
  gravarPfxRecente(casa);
  bancada = criarBancada();
});
after(() => {
  bancada?.fechar();
  removerPasta(pasta);
});

// The page's steps inside a guard: any error is reported at once.
const guardado = (corpo) => `try {
${corpo}
} catch (e) {
  console.info('falha: ' + JSON.stringify(String(e?.stack ?? e)));
}`;

// Page lines: a PDF profile with an automatic stamp, asking where to save.
const PREFERENCIAS_PDF = `
localStorage.setItem('corvalindo.sign.perfil', 'pdf-pades');
localStorage.setItem('corvalindo.sign.carimbo2', JSON.stringify({ ativo: true }));
localStorage.setItem('corvalindo.sign.lugar', JSON.stringify({ lugar: 'auto', autoPagina: 'ultima' }));
localStorage.setItem('corvalindo.sign.destino', JSON.stringify({ modo: 'perguntar' }));
`;

// Page lines after "Assinar e salvar…" was pressed: the success box, closed, and the offer to open declined.
const ATE_O_FIM = `
await ate(() => caixa('Documento assinado'), 'o resultado', 240000);
await passo('pronto', caixa('Documento assinado').querySelector('.db').innerText);
apertar('Documento assinado', 'Fechar');
await ate(() => caixa('Abrir o PDF assinado?'), 'a oferta de abrir');
apertar('Abrir o PDF assinado?', 'Não');
await ate(() => !document.querySelector('.sg-dialog'), 'o diálogo fechado');
await passo('fim', { abas: document.querySelectorAll('#docTabs .dt').length });
`;

/** pdfsig's record of the one signature of `bytes`, which must be valid over the whole file, qpdf agreeing. */
function umaAssinaturaValida(bytes) {
  const sig = bancada.pdfsig(bytes, { dump: false });
  assert.ok(sig.assinaturas.length === 1 && sig.assinaturas[0].valida && sig.assinaturas[0].total, sig.texto);
  assert.ok(bancada.qpdf(bytes).ok, bancada.qpdf(bytes).saida);
  return sig.assinaturas[0];
}

test('certificado instalado no NSS: o vencido pergunta "Certificado vencido" e nada grava; o válido assina e salva', { timeout: 360000 }, async () => {
  const destino = join(pasta, 'saida-nss', 'peticao_assinado.pdf');
  mkdirSync(join(pasta, 'saida-nss'));
  const { passo, sinal } = passosDoTeste(casa, 'nss');
  const p = await programaPilotado('nss', `${apoioPagina(casa, 'nss')}${PREFERENCIAS_PDF}${guardado(`
document.querySelector('#ribbon [data-cmd=sign]').click();
await ate(() => q('.sg-sel'), 'o diálogo');
await escolherCertificado(certificadoChamado('instalado', 'CICLANO VENCIDO'), 'o vencido na lista');
await ate(() => q('.df .ok').textContent === 'Assinar e salvar…', 'o vencido aberto');
const botaoVencido = q('.sg-sel-txt').textContent;
q('.df .ok').click();
await ate(() => caixa('Certificado vencido'), 'a pergunta do vencido');
await passo('vencido', { botao: botaoVencido, texto: caixa('Certificado vencido').querySelector('.db').innerText,
  botoes: [...caixa('Certificado vencido').querySelectorAll('[data-escolha]')].map((b) => b.textContent) });
apertar('Certificado vencido', 'Cancelar');
await ate(() => !caixa('Certificado vencido') && !q('.df .ok').disabled, 'a pergunta fechada');
const depoisVencido = { dialogo: q('.sg-doc-nome') != null, mensagem: q('.sg-msg').innerText };
await escolherCertificado(certificadoChamado('instalado', 'FULANO DE TAL'), 'o Fulano na lista');
await ate(() => q('.df .ok').textContent === 'Assinar e salvar…' && q('.sg-painel').innerText.includes('FULANO DE TAL'), 'o Fulano aberto');
await passo('instalado', { depoisVencido, botao: q('.sg-sel-txt').textContent, senhaOculta: q('.sg-bloco-senha').hidden, painel: q('.sg-painel').innerText });
q('.df .ok').click();
${ATE_O_FIM}`)}`, ['sub/peticao.pdf'], nss);
  try {
    assert.equal(await linhaDaPagina(p, 'aberto: '), `peticao.pdf - ${PRODUTO}`);
    const vencido = await passo(p, 'vencido');
    assert.match(vencido.botao, /^CICLANO VENCIDO — válido até 01\/01\/2023 \(VENCIDO\)$/);
    assert.match(vencido.texto, /O certificado venceu em 01\/01\/2023\. Documentos assinados com ele não serão aceitos pelos tribunais\. Assinar mesmo assim\?/);
    assert.deepEqual(vencido.botoes, ['Assinar mesmo assim', 'Cancelar']);
    await esperarTela('assinar-vencido.png', () => true);
    sinal('vencido');
    const instalado = await passo(p, 'instalado');
    assert.deepEqual(instalado.depoisVencido, { dialogo: true, mensagem: '' });
    assert.match(instalado.botao, /^FULANO DE TAL — válido até 30\/06\/2040$/);
    assert.equal(instalado.senhaOculta, true, 'an installed certificate asks no password in the dialog');
    assert.match(instalado.painel, /FULANO DE TAL/);
    assert.ok(!titulosDaJanela(p.processo.pid).includes('Salvar como'), 'the expired certificate, cancelled, asked for no file');
    await esperarTela('assinar-instalado.png', () => true);
    sinal('instalado');
    await esperarTitulo(p.processo.pid, 'Salvar como', 180000);
    teclar(p.processo.pid, 'Salvar como', { antes: ['ctrl+a'], texto: destino, teclas: ['Return'] });
    const pronto = await passo(p, 'pronto');
    assert.match(pronto, /Pronto\. Assinado por FULANO DE TAL com o perfil “PDF assinado — PAdES ICP-Brasil”\./);
    await esperarTela('assinar-instalado-pronto.png', () => true);
    sinal('pronto');
    assert.deepEqual(await passo(p, 'fim'), { abas: 1 });
    sinal('fim');
  } finally {
    await encerrar(p);
  }
  assert.deepEqual(readdirSync(join(pasta, 'saida-nss')), ['peticao_assinado.pdf'], 'one file: the expired certificate wrote nothing');
  const assinatura = umaAssinaturaValida(readFileSync(destino));
  assert.match(assinatura.texto, /Signer Certificate Common Name: FULANO DE TAL:12345678901/);
});

test('token SoftHSM2: o PIN na janela do próprio programa, digitado, e o PDF assinado pela chave do token', { timeout: 360000 }, async () => {
  const destino = join(pasta, 'saida-token', 'peticao_assinado.pdf');
  mkdirSync(join(pasta, 'saida-token'));
  const { passo, sinal } = passosDoTeste(casa, 'token');
  const p = await programaPilotado('token', `${apoioPagina(casa, 'token')}${PREFERENCIAS_PDF}${guardado(`
document.querySelector('#ribbon [data-cmd=sign]').click();
await ate(() => q('.sg-sel'), 'o diálogo');
await escolherCertificado(certificadoChamado('token', 'BELTRANA TOKEN'), 'o token na lista');
await ate(() => q('.df .ok').textContent === 'Assinar e salvar…', 'o token aberto');
await passo('token', { botao: q('.sg-sel-txt').textContent, pin: q('.sg-pin').textContent, senhaOculta: q('.sg-bloco-senha').hidden });
q('.df .ok').click();
${ATE_O_FIM}`)}`, ['sub/peticao.pdf'], nss);
  try {
    assert.equal(await linhaDaPagina(p, 'aberto: '), `peticao.pdf - ${PRODUTO}`);
    const token = await passo(p, 'token');
    assert.deepEqual(token, {
      botao: 'BELTRANA TOKEN — válido até 01/01/2041',
      pin: 'Este programa vai pedir o PIN do token numa janela própria ao assinar. O PIN não fica guardado.',
      senhaOculta: true,
    });
    sinal('token');
    // The host's own PIN window, over the program's window.
    await esperarTitulo(p.processo.pid, 'PIN do certificado', 180000);
    await esperarTela('assinar-pin.png', () => true);
    teclar(p.processo.pid, 'PIN do certificado', { texto: '1234', teclas: ['Return'] });
    await esperarTitulo(p.processo.pid, 'Salvar como', 180000);
    teclar(p.processo.pid, 'Salvar como', { antes: ['ctrl+a'], texto: destino, teclas: ['Return'] });
    const pronto = await passo(p, 'pronto');
    assert.match(pronto, /Pronto\. Assinado por BELTRANA TOKEN com o perfil “PDF assinado — PAdES ICP-Brasil”\./);
    await esperarTela('assinar-token-pronto.png', () => true);
    sinal('pronto');
    assert.deepEqual(await passo(p, 'fim'), { abas: 1 });
    sinal('fim');
  } finally {
    await encerrar(p);
  }
  const assinatura = umaAssinaturaValida(readFileSync(destino));
  assert.match(assinatura.texto, /Signer Certificate Common Name: BELTRANA TOKEN:98765432100/);
});

test('.p7s de um arquivo qualquer pelo cartão "Assinar documentos…": "Escolher…" no diálogo do sistema, ao lado do original, com o relatório', { timeout: 360000 }, async () => {
  const { passo, sinal } = passosDoTeste(casa, 'p7s');
  const p = await pilotar(pasta, trabalho, 'p7s', {
    passos: `${apoioPagina(casa, 'p7s', './shared/hospedeiro.js')}
localStorage.setItem('corvalindo.sign.perfil', 'serpro-arquivo');
localStorage.setItem('corvalindo.sign.destino', JSON.stringify({ modo: 'ao-lado' }));
${guardado(`
await ate(() => document.querySelector('.wl-btn[data-cmd=signAny]')?.checkVisibility(), 'o cartão de boas-vindas');
document.querySelector('.wl-btn[data-cmd=signAny]').click();
await ate(() => q('.sg-doc-escolher'), 'o diálogo');
const antes = { documento: q('.sg-doc-nome').textContent, relatorio: !q('.sg-relatorio').hidden };
q('.sg-doc-escolher').click();
await passo('escolher', antes);
await ate(() => q('.sg-doc-nome').textContent === 'contrato.txt', 'o arquivo escolhido');
await escolherCertificado((x) => x.dataset.tipo === 'recente', 'o certificado recente');
await ate(() => q('.sg-sel-txt').textContent.endsWith('Fulano A1.pfx'), 'o recente escolhido');
q('.sg-senha').value = 'certa';
q('.sg-senha').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
await ate(() => q('.df .ok').textContent === 'Assinar e salvar…', 'o certificado aberto');
q('.sg-relatorio input').click();
await passo('dialogo', {
  documento: q('.sg-doc-nome').textContent, nota: q('.sg-doc-nota').textContent, relatorio: !q('.sg-relatorio').hidden && q('.sg-relatorio input').checked,
  carimbo: !q('.sg-carimbo').hidden, destino: q('.sg-destino-modo').selectedOptions[0].textContent,
});
q('.df .ok').click();
await ate(() => caixa('Documento assinado'), 'o resultado', 240000);
await passo('pronto', { texto: caixa('Documento assinado').querySelector('.db').innerText,
  botoes: [...caixa('Documento assinado').querySelectorAll('[data-escolha]')].map((b) => b.textContent) });
apertar('Documento assinado', 'Fechar');
await ate(() => !document.querySelector('.sg-dialog'), 'o diálogo fechado');
await passo('fim', { perguntas: document.querySelectorAll('.dialog.msgbox').length, abas: document.querySelectorAll('#docTabs .dt').length });
`)}`,
  });
  try {
    assert.deepEqual(await passo(p, 'escolher'), { documento: 'Nenhum arquivo escolhido', relatorio: true });
    await responderSeletor(p.processo.pid, 'Abrir', join(trabalho, 'contrato.txt'));
    sinal('escolher');
    const dialogo = await passo(p, 'dialogo');
    assert.deepEqual(dialogo, {
      documento: 'contrato.txt', nota: 'Será criado: contrato.txt.p7s (1 KB)', relatorio: true, carimbo: false, destino: 'Ao lado do original',
    });
    await esperarTela('assinar-p7s.png', () => true);
    sinal('dialogo');
    const pronto = await passo(p, 'pronto');
    assert.match(pronto.texto, /Pronto\. Assinado por FULANO DE TAL com o perfil “CAdES ICP-Brasil AD-RB \(SERPRO “Assinar arquivo”\) — \.p7s destacado”\./);
    assert.ok(pronto.texto.includes(join(trabalho, 'contrato.txt.p7s')), pronto.texto);
    assert.deepEqual(pronto.botoes, ['Conferir a assinatura', 'Abrir pasta', 'Fechar']);
    await esperarTela('assinar-p7s-pronto.png', () => true);
    sinal('pronto');
    assert.deepEqual(await passo(p, 'fim'), { perguntas: 0, abas: 0 });
    sinal('fim');
  } finally {
    await encerrar(p);
  }
  assert.deepEqual(readdirSync(trabalho).sort(), ['contrato.txt', 'contrato.txt.p7s', 'contrato.txt_relatorio_assinatura.pdf', 'sub']);
  assert.equal(readFileSync(join(trabalho, 'contrato.txt'), 'utf8'), CONTRATO, 'the original is untouched');
  const p7s = readFileSync(join(trabalho, 'contrato.txt.p7s'));
  const cms = bancada.openssl(p7s, Buffer.from(CONTRATO), { cades: true });
  assert.ok(cms.ok, cms.saida);
  const relatorio = execFileSync('pdftotext', ['-layout', join(trabalho, 'contrato.txt_relatorio_assinatura.pdf'), '-'], { encoding: 'utf8' });
  assert.match(relatorio, /contrato\.txt/);
  assert.match(relatorio, /FULANO DE TAL/);
  const sha = createHash('sha256').update(p7s).digest('hex');
  assert.ok(relatorio.replace(/\s+/g, '').toLowerCase().includes(sha), 'the report carries the SHA-256 of the signed file');
});
