// The verification dialog, the result box and the signature pane in
// chromium, on what the real engine says about files our signer made (every
// profile, tampered copies, a detached .p7s, a holder whose names carry
// markup). The engine runs in the page; the test PKI's root counts as the
// Brazilian root there. Checks whose timing matters get deferred engines.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste } from '../../../tests/harness/navegador.js';
import { MARCACAO, gerarAssinados, raizDeTeste } from '../testes/assinados.js';
import { criarCoassinantes } from '../fixtures/coassinatura.js';

const ENTRADA = `
import { abrirConferir, mostrarConferencia, htmlConferencia, htmlResultado } from './conferir.js';
import { PainelAssinaturas } from './painel.js';
import { conferirArquivo } from '../assinatura/conferencia.js';
import { raizesDeTeste } from '../assinatura/raizes.js';
import { instalarIconesPdf } from '../casca/icones.js';

instalarIconesPdf();
const bytesDe = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
const espera = () => { let ok; let falha; const p = new Promise((a, b) => { ok = a; falha = b; }); return { p, ok, falha }; };

window.teste = {
  arquivos: {},
  aceitarRaiz(b64) { raizesDeTeste.aceitar(bytesDe(b64)); },
  guardar(nome, b64) { this.arquivos[nome] = bytesDe(b64); },
  async conferir(nome, documento) {
    return conferirArquivo(nome, this.arquivos[nome], documento ? this.arquivos[documento] : undefined);
  },
  async html(nome, documento, revelar = false) {
    const conf = await this.conferir(nome, documento);
    const caixa = document.createElement('div');
    caixa.innerHTML = htmlConferencia(conf, revelar);
    document.body.replaceChildren(caixa);
    return [...caixa.querySelectorAll('.sg-res')].map((r) => ({
      classe: r.className,
      titulo: r.querySelector('.tit').textContent,
      doc: r.querySelector('.sg-doc')?.textContent ?? null,
      linhas: Object.fromEntries([...r.querySelectorAll('dt')].map((dt) => [dt.textContent, dt.nextElementSibling.textContent])),
    }));
  },
  htmlResultado,
  // The pane, with an engine whose answers the test lets go one by one.
  montarPainel({ adiado = false, comAssinar = false } = {}) {
    document.body.innerHTML = '<aside id="sigpane" style="width:320px"></aside>';
    const estado = { mudancas: [], pendentes: [], assinar: 0 };
    window.estadoPainel = estado;
    const motor = adiado
      ? (nome, bytes) => { const e = espera(); estado.pendentes.push({ nome, e }); return e.p.then((f) => f(nome, bytes)); }
      : conferirArquivo;
    window.painel = new PainelAssinaturas(document.getElementById('sigpane'), {
      aoMudar: (r) => estado.mudancas.push(r),
      aoAssinar: comAssinar ? () => { estado.assinar++; } : undefined,
      conferirArquivo: motor,
    });
  },
  painelConferir(nome) { return window.painel.conferir(nome, this.arquivos[nome]); },
  // Lets go the i-th engine call: with the real engine, or with a failure.
  soltar(i, falha = null) {
    const { e } = window.estadoPainel.pendentes[i];
    e.ok(falha ? () => { throw falha === 'ingles' ? new TypeError('Cannot read properties of undefined') : new (class extends Error {})(falha); } : conferirArquivo);
  },
  cartoes: () => [...document.querySelectorAll('#sigpane .sp-card')].map((c) => ({
    classe: c.className,
    texto: c.innerText,
    olho: c.querySelector('.sp-olho')?.title ?? null,
  })),
  corpoPainel: () => document.querySelector('#sigpane .sp-corpo').innerText,
  abrirConferir(opcoes) {
    window.toasts = [];
    window.escolhas = [];
    return abrirConferir({
      toast: (t) => window.toasts.push(t),
      openFile: async (filtros) => {
        window.escolhas.push(filtros);
        const nome = window.proximo;
        return nome ? { name: nome, data: this.arquivos[nome].buffer.slice(0) } : null;
      },
      ...(opcoes.arquivo ? { arquivo: { nome: opcoes.arquivo, bytes: this.arquivos[opcoes.arquivo] } } : {}),
    });
  },
  mostrarConferencia(nome, arquivo) {
    return this.conferir(arquivo).then((conf) => { mostrarConferencia(nome, conf); });
  },
};
`;

let arquivos;
let modulo;
let p;
before(async () => {
  arquivos = await gerarAssinados();
  arquivos['nao-assinatura.p7s'] = Buffer.from('isto não é uma assinatura');
  // our signature, then poppler's with a P-256 key under an ICP-Brasil-like CA
  const coassinantes = criarCoassinantes();
  try {
    arquivos['coassinado-ecdsa.pdf'] = Buffer.from(coassinantes.pdfsig(arquivos['assinado.pdf'], 'ecdsa'));
  } finally {
    coassinantes.fechar();
  }
  modulo = await abrirModuloDeTeste(ENTRADA, dirname(fileURLToPath(import.meta.url)));
  p = modulo.pagina;
  await p.evaluate((b64) => window.teste.aceitarRaiz(b64), raizDeTeste().toString('base64'));
  for (const [nome, bytes] of Object.entries(arquivos)) {
    await p.evaluate(([n, b]) => window.teste.guardar(n, b), [nome, bytes.toString('base64')]);
  }
});
after(async () => { await modulo?.fechar(); });

const esperar = (fn, arg) => p.waitForFunction(fn, arg, { timeout: 20000 });

test('o resultado de cada perfil e das cópias adulteradas: classe, selo, título, CPF mascarado e linhas', async () => {
  const casos = [
    // file, original, classes in order, tag of the first
    ['perfil-pjeoffice.p7s', null, ['ok'], 'Assinatura íntegra'],
    ['perfil-projudi-tjgo.p7s', null, ['ok'], 'Assinatura íntegra'],
    ['perfil-serpro-arquivo.p7s', 'contrato.txt', ['atencao'], 'Íntegra, com observações'],
    ['perfil-serpro-arquivo-anexado.p7s', null, ['atencao'], 'Íntegra, com observações'],
    ['perfil-pdf-tjrj.pdf', null, ['atencao'], 'Íntegra, com observações'],
    ['perfil-pdf-serpro.pdf', null, ['atencao'], 'Íntegra, com observações'],
    ['perfil-pdf-adobe.pdf', null, ['ok'], 'Assinatura íntegra'],
    ['perfil-pdf-pades.pdf', null, ['ok'], 'Assinatura íntegra'],
    ['adulterado.pdf', null, ['invalida'], 'Assinatura inválida'],
    ['duas-uma-ruim.pdf', null, ['invalida', 'ok'], 'Assinatura inválida'],
  ];
  for (const [nome, original, classes, tag] of casos) {
    const res = await p.evaluate(([n, o]) => window.teste.html(n, o), [nome, original]);
    assert.deepEqual(res.map((r) => r.classe.replace('sg-res ', '')), classes, nome);
    const [r] = res;
    assert.ok(r.titulo.endsWith(tag), `${nome}: ${r.titulo}`);
    // One result carries no number; two carry theirs.
    assert.equal(r.titulo.startsWith('Assinatura 1: '), classes.length > 1, nome);
    assert.equal(r.doc, 'CPF ***.456.789-**', nome);
    assert.deepEqual(Object.keys(r.linhas), ['Situação', 'Tipo de assinatura', 'Tipo do certificado', 'Emitido por', 'Nº de série', 'Validade',
      'Data declarada', 'Resumo / assinatura', 'Formato', 'Cadeia', ...(r.linhas['Política'] ? ['Política'] : [])], nome);
    assert.match(r.linhas.Validade, /^\d\d\/\d\d\/\d{4} a \d\d\/\d\d\/\d{4}$/, nome);
    assert.match(r.linhas['Data declarada'], /^14\/12\/2026/, nome);
  }
  const [pades] = await p.evaluate(() => window.teste.html('perfil-pdf-pades.pdf'));
  assert.equal(pades.linhas['Tipo do certificado'], 'ICP-Brasil (cadeia termina na raiz ICP-Brasil)');
  assert.equal(pades.linhas.Cadeia, 'FULANO DE TAL → AC Teste Corvalindo v5 → Autoridade Certificadora Raiz Brasileira v5');
  assert.equal(pades.linhas.Formato, 'PAdES (ETSI.CAdES.detached)');
  // The Adobe format's text already names its subfilter: once, not twice.
  const [adobe] = await p.evaluate(() => window.teste.html('perfil-pdf-adobe.pdf'));
  assert.equal(adobe.linhas.Formato, 'PDF padrão Adobe (adbe.pkcs7.detached)');
  assert.match(pades.linhas['Resumo / assinatura'], /^SHA-256 \/ \S/);
  const [, empresa] = await p.evaluate(() => window.teste.html('duas.pdf', null, true));
  assert.equal(empresa.doc, 'CNPJ 12.345.678/0001-90');
  assert.equal(empresa.titulo, 'Assinatura 2: EMPRESA EXEMPLO LTDAAssinatura íntegra');
  const [mascarada] = (await p.evaluate(() => window.teste.html('duas.pdf'))).slice(1);
  assert.equal(mascarada.doc, 'CNPJ **.345.678/0001-**');
  // A detached .p7s without its document: the situation says so.
  const [semDoc] = await p.evaluate(() => window.teste.html('destacado.p7s'));
  assert.equal(semDoc.classe, 'sg-res atencao');
  assert.match(semDoc.linhas['Situação'], /^A assinatura em si é válida, mas o documento original não foi informado/);
});

test('um resultado sem certificado e sem cadeia mostra "—"; o arquivo sem assinaturas mostra o seu aviso e a nota do validador', async () => {
  const partes = await p.evaluate(() => {
    const caixa = document.createElement('div');
    caixa.innerHTML = window.teste.htmlResultado({
      nome: '(certificado do signatário não está no arquivo)', emissor: '', serie: '', validoDe: new Date(0), validoAte: new Date(0),
      dataDeclarada: undefined, algoritmoResumo: 'SHA-256', algoritmoAssinatura: '', detalhe: 'x', situacao: 'invalida',
      cadeia: { nomes: [], completa: false }, avisos: [], notas: [],
    }, 0, 1);
    return Object.fromEntries([...caixa.querySelectorAll('dt')].map((dt) => [dt.textContent, dt.nextElementSibling.textContent]));
  });
  assert.deepEqual([partes.Validade, partes.Cadeia, partes['Emitido por'], partes['Nº de série'], partes['Data declarada'], partes['Tipo do certificado']],
    ['—', '—', '—', '—', 'não informada', 'Não identificado']);
  await p.evaluate(() => window.teste.html('sem-assinatura.pdf'));
  const corpo = await p.evaluate(() => document.body.innerText);
  assert.match(corpo, /^Este PDF não tem nenhuma assinatura digital\.\nEsta conferência é feita neste computador, sem internet: .* NÃO substitui o validador oficial do ITI \(validar\.iti\.gov\.br\)\.$/s);
});

test('nomes do titular, do emissor e do arquivo com marcação e "&" aparecem como texto, nas três telas', async () => {
  const nomeArquivo = `${MARCACAO}.pdf`;
  await p.evaluate(([n]) => { window.teste.arquivos[n] = window.teste.arquivos['hostil.pdf']; }, [nomeArquivo]);
  const [r] = await p.evaluate(([n]) => window.teste.html(n), [nomeArquivo]);
  assert.equal(r.titulo, `${MARCACAO}Íntegra, com observações`);
  assert.equal(r.linhas['Emitido por'], `AC ${MARCACAO}`);
  assert.equal(r.doc, 'CPF ***.654.321-**');

  await p.evaluate(() => window.teste.montarPainel());
  await p.evaluate(([n]) => window.teste.painelConferir(n), [nomeArquivo]);
  assert.ok((await p.evaluate(() => window.teste.cartoes()))[0].texto.startsWith(MARCACAO));
  await p.click('#sigpane [data-sp=detalhes]');
  await p.waitForSelector('.overlay .sg-res');
  assert.equal(await p.evaluate(() => document.querySelector('.overlay .dh .t').textContent), `Conferência: ${nomeArquivo}`);
  await p.click('.overlay [data-escolha=ok]');

  await p.evaluate(([n]) => window.teste.abrirConferir({ arquivo: n }), [nomeArquivo]);
  await p.waitForSelector('.sg-conferir .sg-res');
  assert.equal(await p.evaluate(() => document.querySelector('.sg-conferir [data-campo=arquivo]').textContent), nomeArquivo);
  await p.keyboard.press('Escape');
  assert.deepEqual(await p.evaluate(() => [document.querySelectorAll('img').length, window.xss ?? null, document.querySelector('.overlay')]),
    [0, null, null]);
  assert.deepEqual(p.erros, []);
});

test('painel: cartões, CPF/CNPJ revelado por cartão e mascarado de novo por outra conferência; a caixa sempre mascara', async () => {
  await p.evaluate(() => window.teste.montarPainel());
  assert.equal(await p.evaluate(() => window.teste.corpoPainel()), 'Abra um PDF para ver as assinaturas dele aqui.');
  await p.evaluate(() => window.teste.painelConferir('duas.pdf'));
  assert.match(await p.evaluate(() => window.teste.corpoPainel()), /^2 assinaturas neste PDF\./);
  let cartoes = await p.evaluate(() => window.teste.cartoes());
  assert.deepEqual(cartoes.map((c) => c.classe), ['sp-card ok', 'sp-card ok']);
  assert.match(cartoes[0].texto, /^FULANO DE TAL\nÍntegra\nCPF \*\*\*\.456\.789-\*\*\nCertificado ICP-Brasil\nTipo de assinatura .+\nData 14\/12\/2026,? \d\d:30\nIntegridade Assinatura íntegra/);
  assert.deepEqual(cartoes.map((c) => c.olho), ['Mostrar o CPF completo', 'Mostrar o CNPJ completo']);
  // No sign button without a sign entry.
  assert.equal(await p.locator('#sigpane [data-sp=assinar]').count(), 0);

  await p.click('#sigpane .sp-card:nth-of-type(2) .sp-olho');
  cartoes = await p.evaluate(() => window.teste.cartoes());
  assert.match(cartoes[0].texto, /CPF \*\*\*\.456\.789-\*\*/);
  assert.match(cartoes[1].texto, /CNPJ 12\.345\.678\/0001-90/);
  assert.equal(cartoes[1].olho, 'Ocultar o CNPJ completo');
  await p.click('#sigpane [data-sp=detalhes]');
  await p.waitForSelector('.overlay .sg-res');
  assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('.overlay .sg-doc')].map((d) => d.textContent)),
    ['CPF ***.456.789-**', 'CNPJ **.345.678/0001-**']);
  await p.click('.overlay [data-escolha=ok]');

  await p.click('#sigpane .sp-card:nth-of-type(1) .sp-olho');
  assert.match((await p.evaluate(() => window.teste.cartoes()))[0].texto, /CPF 123\.456\.789-01/);
  await p.evaluate(() => window.teste.painelConferir('duas.pdf'));
  cartoes = await p.evaluate(() => window.teste.cartoes());
  assert.ok(cartoes.every((c) => /\*\*/.test(c.texto)), 'uma nova conferência mascara de novo');
  assert.deepEqual(await p.evaluate(() => window.estadoPainel.mudancas), [{ total: 2, invalidas: 0 }, { total: 2, invalidas: 0 }]);

  // One broken of two; an unsigned PDF; a file the engine refuses.
  await p.evaluate(() => window.teste.painelConferir('duas-uma-ruim.pdf'));
  assert.deepEqual((await p.evaluate(() => window.teste.cartoes())).map((c) => c.classe), ['sp-card invalida', 'sp-card ok']);
  assert.match((await p.evaluate(() => window.teste.cartoes()))[0].texto, /\nInválida\n/);
  await p.evaluate(() => window.teste.painelConferir('sem-assinatura.pdf'));
  assert.equal(await p.evaluate(() => window.teste.corpoPainel()), 'Este PDF não tem assinatura digital.');
  await p.evaluate(() => window.teste.painelConferir('nao-assinatura.p7s'));
  assert.match(await p.evaluate(() => window.teste.corpoPainel()), /^Não reconheci este arquivo/);
  assert.deepEqual((await p.evaluate(() => window.estadoPainel.mudancas)).slice(2), [{ total: 2, invalidas: 1 }, { total: 0, invalidas: 0 }, null]);
  assert.equal(await p.evaluate(() => window.painel.ultima), null);
});

test('painel: uma coassinatura ECDSA de certificado ICP-Brasil mostra o selo ICP-Brasil e o algoritmo por extenso; a primeira continua íntegra', async () => {
  await p.evaluate(() => window.teste.montarPainel());
  await p.evaluate(() => window.teste.painelConferir('coassinado-ecdsa.pdf'));
  const cartoes = await p.evaluate(() => window.teste.cartoes());
  assert.deepEqual(cartoes.map((c) => c.classe), ['sp-card ok', 'sp-card invalida']);
  assert.match(cartoes[0].texto, /^FULANO DE TAL\nÍntegra\n/);
  assert.match(cartoes[1].texto, /^FULANA ECDSA\nInválida\nCPF \*\*\*\.654\.321-\*\*\nCertificado ICP-Brasil\n/);
  assert.match(cartoes[1].texto, /\nIntegridade Algoritmo de assinatura não suportado: ECDSA com SHA-256 \(1\.2\.840\.10045\.4\.3\.2\)\./);
  assert.ok(!cartoes[1].texto.includes('Outro emissor'), cartoes[1].texto);
  // the result box says the same
  const [, ecdsa] = await p.evaluate(() => window.teste.html('coassinado-ecdsa.pdf'));
  assert.match(ecdsa.linhas['Tipo do certificado'], /^ICP-Brasil/);
  assert.match(ecdsa.linhas['Situação'], /ECDSA com SHA-256/);
});

test('painel: só a conferência mais nova conta, mesmo quando a antiga termina depois ou falha; limpar no meio deixa vazio', async () => {
  await p.evaluate(() => window.teste.montarPainel({ adiado: true, comAssinar: true }));
  const corpo = () => p.evaluate(() => window.teste.corpoPainel());
  const mudancas = () => p.evaluate(() => window.estadoPainel.mudancas);
  const pendentes = (n) => esperar((k) => window.estadoPainel.pendentes.length === k, n);

  // A second document while the first is being verified; the first ends later.
  await p.evaluate(() => { window.teste.painelConferir('assinado.pdf'); });
  assert.equal(await corpo(), 'Conferindo as assinaturas…');
  await pendentes(1);
  await p.evaluate(() => { window.teste.painelConferir('duas-uma-ruim.pdf'); });
  await pendentes(2);
  await p.evaluate(() => window.teste.soltar(1));
  await esperar(() => document.querySelectorAll('#sigpane .sp-card').length === 2);
  await p.evaluate(() => window.teste.soltar(0));
  await new Promise((ok) => { setTimeout(ok, 300); });
  assert.equal(await p.evaluate(() => document.querySelectorAll('#sigpane .sp-card').length), 2);
  assert.deepEqual(await mudancas(), [{ total: 2, invalidas: 1 }]);
  assert.equal(await p.evaluate(() => window.painel.nome), 'duas-uma-ruim.pdf');

  // The older check fails after the newer succeeded: nothing changes.
  await p.evaluate(() => { window.teste.painelConferir('assinado.pdf'); });
  await pendentes(3);
  await p.evaluate(() => { window.teste.painelConferir('duas.pdf'); });
  await pendentes(4);
  await p.evaluate(() => window.teste.soltar(3));
  await esperar(() => document.querySelector('#sigpane .sp-total')?.textContent === '2 assinaturas neste PDF.'
    && document.querySelectorAll('#sigpane .sp-card.ok').length === 2);
  await p.evaluate(() => window.teste.soltar(2, 'Falha que chegou tarde.'));
  await new Promise((ok) => { setTimeout(ok, 200); });
  assert.match(await corpo(), /^2 assinaturas neste PDF\./);

  // Closing the document during a check leaves the pane empty.
  await p.evaluate(() => { window.teste.painelConferir('assinado.pdf'); });
  await pendentes(5);
  await p.evaluate(() => window.painel.limpar());
  await p.evaluate(() => window.teste.soltar(4));
  await new Promise((ok) => { setTimeout(ok, 300); });
  assert.equal(await corpo(), 'Abra um PDF para ver as assinaturas dele aqui.');
  assert.deepEqual((await mudancas()).slice(1), [{ total: 2, invalidas: 0 }, null]);
  assert.equal(await p.evaluate(() => window.painel.ultima), null);

  // A failure of the newest check: its own sentence only when it is the engine's.
  await p.evaluate(() => { window.teste.painelConferir('assinado.pdf'); });
  await pendentes(6);
  await p.evaluate(() => window.teste.soltar(5, 'ingles'));
  await esperar(() => document.querySelector('#sigpane .sp-erro') != null);
  assert.equal(await corpo(), 'Não foi possível conferir as assinaturas deste arquivo.');
  assert.equal((await mudancas()).at(-1), null);

  // With a sign entry the pane offers it.
  await p.evaluate(() => { window.teste.painelConferir('assinado.pdf'); });
  await pendentes(7);
  await p.evaluate(() => window.teste.soltar(6));
  await p.waitForSelector('#sigpane [data-sp=assinar]');
  assert.equal(await p.textContent('#sigpane [data-sp=assinar]'), 'Acrescentar minha assinatura…');
  await p.click('#sigpane [data-sp=assinar]');
  assert.equal(await p.evaluate(() => window.estadoPainel.assinar), 1);
});

test('diálogo: .p7s destacado pede o documento original; com ele confere e esconde a linha; CPF completo sob pedido', async () => {
  const linhaVisivel = () => p.isVisible('.sg-conferir [data-linha=documento]');
  const resultado = () => p.evaluate(() => document.querySelector('.sg-conferir [data-campo=resultados]').innerText);

  // Empty: it asks for a file; cancelling the picker changes nothing.
  await p.evaluate(() => { document.body.replaceChildren(); window.teste.abrirConferir({}); });
  assert.deepEqual(await p.evaluate(() => window.toasts), ['Escolha o arquivo para conferir']);
  assert.equal(await p.textContent('.sg-conferir .dh .t'), 'Conferir assinaturas');
  assert.equal(await p.textContent('.sg-conferir [data-campo=arquivo]'), 'Nenhum arquivo escolhido');
  assert.equal(await linhaVisivel(), false);
  await p.evaluate(() => { window.proximo = null; });
  await p.click('.sg-conferir [data-acao=escolher]');
  assert.equal(await p.textContent('.sg-conferir [data-campo=arquivo]'), 'Nenhum arquivo escolhido');

  await p.evaluate(() => { window.proximo = 'destacado.p7s'; });
  await p.click('.sg-conferir [data-acao=escolher]');
  await p.waitForSelector('.sg-conferir .sg-res');
  assert.deepEqual(await p.evaluate(() => window.escolhas[0]), [{ name: 'PDF assinado ou assinatura (.pdf, .p7s, .p7m)', ext: ['pdf', 'p7s', 'p7m'] }]);
  assert.equal(await linhaVisivel(), true);
  assert.match(await resultado(), /FULANO DE TAL\nÍntegra, com observações\nCPF \*\*\*\.456\.789-\*\*/);
  assert.equal(await p.textContent('.sg-conferir [data-campo=documento]'), 'Documento original (só para .p7s destacado)');

  await p.evaluate(() => { window.proximo = 'contrato.txt'; });
  await p.click('.sg-conferir [data-acao=documento]');
  await esperar(() => document.querySelector('.sg-conferir .sg-res.ok') != null);
  assert.equal(await linhaVisivel(), false);
  assert.equal(await p.textContent('.sg-conferir [data-campo=documento]'), 'contrato.txt');
  assert.match(await resultado(), /Assinatura íntegra: o documento não foi alterado depois de assinado\./);

  // The check box redraws without verifying again.
  await p.click('.sg-conferir [data-campo=revelar]');
  assert.match(await resultado(), /CPF 123\.456\.789-01/);
  await p.click('.sg-conferir [data-campo=revelar]');
  assert.match(await resultado(), /CPF \*\*\*\.456\.789-\*\*/);

  // Another file forgets the original; a file that is no signature shows the engine's sentence.
  await p.evaluate(() => { window.proximo = 'nao-assinatura.p7s'; });
  await p.click('.sg-conferir [data-acao=escolher]');
  await p.waitForSelector('.sg-conferir .sg-erro');
  assert.match(await resultado(), /^Não reconheci este arquivo: escolha um PDF assinado ou um arquivo de assinatura \(\.p7s \/ \.p7m\)\.$/);
  assert.equal(await p.textContent('.sg-conferir [data-campo=documento]'), 'Documento original (só para .p7s destacado)');
  assert.equal(await linhaVisivel(), false);

  await p.click('.sg-conferir .df button');
  assert.equal(await p.locator('.overlay').count(), 0);

  // Given a file, it is verified at once; "✕" closes.
  await p.evaluate(() => window.teste.abrirConferir({ arquivo: 'duas-uma-ruim.pdf' }));
  await p.waitForSelector('.sg-conferir .sg-res.invalida');
  assert.deepEqual(await p.evaluate(() => window.toasts), []);
  assert.match(await resultado(), /^Assinatura 1: FULANO DE TAL/);
  await p.click('.sg-conferir .dh .x');
  assert.equal(await p.locator('.overlay').count(), 0);
  assert.deepEqual(p.erros, []);
});
