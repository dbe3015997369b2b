// The verifier against what a forger makes (fixtures/forjados, made by
// gerar-forjados.mjs): none of these files is "ok" unless it should be. Then
// a second signature by each PDF profile over each one leaves the first as
// it was, with pdfsig agreeing on both signatures' ranges.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createPrivateKey, sign } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { conferirArquivo, conferirPdf } from './conferencia.js';
import { raizesDeTeste } from './raizes.js';
import { lerCertificado } from './certificado.js';
import { montarSignedData } from './cms.js';
import { htmlResultado } from '../conferir/conferir.js';
import { abrirInstalado } from './instalado.js';
import { PERFIS, assinarComPerfil, perfilPorId } from './perfis.js';
import { assinarResumo } from '../fixtures/ponte-de-teste.js';
import { criarBancada, documento } from '../fixtures/pades-ferramentas.js';
import { VALOR, atualizacoesForjadas, comConteudoEmLista, conteudoDisfarcado, formularioComValor } from '../fixtures/formulario-forjado.js';

const arquivo = (nome) => new Uint8Array(readFileSync(new URL(`../fixtures/forjados/${nome}`, import.meta.url)));
const pki = (nome) => readFileSync(new URL(`../fixtures/pki/${nome}`, import.meta.url));
const DOC = arquivo('documento.txt');

const SEM_RAIZ_ICP =
  'A cadeia de certificados não chega à Autoridade Certificadora Raiz Brasileira: não foi possível confirmar que o certificado é do ICP-Brasil.';
const SEM_RAIZ_GOVBR =
  'A cadeia de certificados não chega à raiz do Governo Federal do Brasil: não foi possível confirmar que o certificado é do gov.br.';
const RAIZ_ALHEIA = 'A cadeia termina em uma raiz que não é a Autoridade Certificadora Raiz Brasileira.';
const ALTERADO = 'O documento recebeu alterações depois desta assinatura.';
const NORMAL = 'Há conteúdo acrescentado depois desta assinatura (por exemplo, outra assinatura). Isso é normal em PDF com várias assinaturas.';
const INTEGRA = /^Assinatura íntegra/;

const bancada = criarBancada();
after(() => {
  raizesDeTeste.esquecer();
  bancada.fechar();
});

test('crafted files: verdict, warnings and integrity text of each, next to pdfsig', async () => {
  // pdfsig runs over an NSS database that trusts the test root and holds the
  // intermediate, so it completes chains the file does not carry (we do not:
  // the root must be in the signature to be checked), and it judges only the
  // signed ranges ("total" false for anything appended, without a verdict).
  // [file, gov.br root pinned, situation, exact warnings, detail, note about appended content, pdfsig [trusted, total]]
  const casos = [
    ['cadeia-completa.pdf', false, 'ok', [], INTEGRA, false, [true, true]],
    ['ca-descartavel.pdf', false, 'atencao', [SEM_RAIZ_ICP], INTEGRA, false, [false, true]],
    ['ca-descartavel.p7s', false, 'atencao', [SEM_RAIZ_ICP], INTEGRA, false, null],
    ['raiz-clonada.pdf', false, 'atencao', [RAIZ_ALHEIA], INTEGRA, false, [false, true]],
    ['cadeia-parcial.pdf', false, 'atencao', [SEM_RAIZ_ICP], INTEGRA, false, [true, true]],
    ['sem-cadeia.pdf', false, 'atencao', [SEM_RAIZ_ICP], INTEGRA, false, [true, true]],
    ['govbr.pdf', false, 'atencao', [SEM_RAIZ_GOVBR], INTEGRA, false, [false, true]],
    ['govbr.pdf', true, 'ok', [], INTEGRA, false, null],
    ['widget-sem-v.pdf', false, 'atencao', [ALTERADO], INTEGRA, false, [true, false]],
    ['widget-vazio.pdf', false, 'atencao', [ALTERADO], INTEGRA, false, [true, false]],
    ['freetext.pdf', false, 'atencao', [ALTERADO], INTEGRA, false, [true, false]],
    ['referencia-pendente.pdf', false, 'atencao', [ALTERADO], INTEGRA, false, [true, false]],
    ['so-info.pdf', false, 'atencao', [ALTERADO], INTEGRA, false, [true, false]],
    ['so-xmp.pdf', false, 'atencao', [ALTERADO], INTEGRA, false, [true, false]],
    ['data-comentario.pdf', false, 'ok', [], INTEGRA, false, [true, true]],
    ['ecdsa.p7s', false, 'invalida', [], /^Algoritmo de assinatura não suportado: ECDSA com SHA-256 \(1\.2\.840\.10045\.4\.3\.2\)\.$/, false, null],
    ['pss.p7s', false, 'invalida', [], /^Algoritmo de assinatura não suportado: RSASSA-PSS \(1\.2\.840\.113549\.1\.1\.10\)\.$/, false, null],
  ];
  for (const [nome, govbrFixada, situacao, avisos, detalhe, normal, pdfsig] of casos) {
    raizesDeTeste.esquecer();
    raizesDeTeste.aceitar(pki('raiz.der'));
    if (govbrFixada) raizesDeTeste.aceitar(arquivo('govbr-raiz.der'), 'govbr');
    const conf = await conferirArquivo(nome, arquivo(nome), DOC);
    assert.equal(conf.assinaturas.length, 1, nome);
    const [r] = conf.assinaturas;
    const rotulo = `${nome}${govbrFixada ? ' (raiz gov.br fixada)' : ''}: ${r.detalhe} ${r.avisos}`;
    assert.equal(r.situacao, situacao, rotulo);
    assert.deepEqual(r.avisos, avisos, rotulo);
    assert.match(r.detalhe, detalhe, rotulo);
    assert.equal(r.notas.includes(NORMAL), normal, rotulo);
    assert.ok(!r.detalhe.includes('alterado ou corrompido'), rotulo);
    if (pdfsig) {
      const [s] = bancada.pdfsig(arquivo(nome), { dump: false }).assinaturas;
      assert.deepEqual([s.valida, s.confiavel, s.total], [r.integridade === 'ok', ...pdfsig], `pdfsig: ${rotulo}`);
    }
  }
});

test('a signature in an algorithm the engine does not check names its holder and is never said to lack its certificate', async () => {
  const casos = [
    ['ecdsa.p7s', 'ASSINANTE ECDSA', 'ECDSA com SHA-256 (1.2.840.10045.4.3.2)'],
    ['pss.p7s', 'ASSINANTE PSS', 'RSASSA-PSS (1.2.840.113549.1.1.10)'],
  ];
  for (const [nome, titular, algoritmo] of casos) {
    const [r] = (await conferirArquivo(nome, arquivo(nome), DOC)).assinaturas;
    const detalhe = `Algoritmo de assinatura não suportado: ${algoritmo}.`;
    assert.deepEqual([r.nome, r.cpf, r.integridade, r.situacao, r.detalhe], [titular, '12345678901', 'falha', 'invalida', detalhe], nome);
    // the subject says ICP-Brasil: the card shows the issuer's kind, not "Outro emissor"
    assert.deepEqual([r.emissorTipo, r.icpBrasil, r.tipoDescricao], ['icp-brasil', true, 'ICP-Brasil'], nome);
    // the same signature over another document: the digest is compared all the same
    const [outro] = (await conferirArquivo(nome, arquivo(nome), new TextEncoder().encode('outro documento'))).assinaturas;
    assert.deepEqual([outro.integridade, outro.detalhe], ['falha', 'O documento foi alterado depois de assinado (o resumo não confere).'], nome);
    assert.match(r.emissor, new RegExp(`CN=${titular}:12345678901`), nome);
    assert.ok(r.validoDe.getTime() > 0 && r.validoAte > r.validoDe && /^[0-9a-f]+$/.test(r.serie), nome);
    assert.deepEqual(r.cadeia.nomes, [titular], nome);
    // what the dialog shows: the holder, the masked CPF and the reason
    const html = htmlResultado(r, 0, 1);
    assert.ok(html.includes(titular) && html.includes('CPF ***.456.789-**') && html.includes(detalhe), html);
    assert.ok(!html.includes('não está no arquivo'), html);
  }
});

test('each signature algorithm the engine does not check is named in words, its identifier after them', async () => {
  const pasta = mkdtempSync(join(tmpdir(), 'algoritmos-'));
  try {
    // [openssl's key, digest, name in the detail]; the CMS is built by our builder, node signing with the key
    const casos = [
      [['-newkey', 'ed25519'], 'SHA-512', null, 'Ed25519 (1.3.101.112)'],
      [['-newkey', 'ed448'], 'SHA-512', null, 'Ed448 (1.3.101.113)'],
      [['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-384'], 'SHA-384', '1.2.840.10045.4.3.3', 'ECDSA com SHA-384 (1.2.840.10045.4.3.3)'],
      [['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256'], 'SHA-256', '1.2.840.10045.2.1', 'ECDSA com SHA-256 (1.2.840.10045.2.1)'],
    ];
    for (const [chave, hash, oidAssinatura, algoritmo] of casos) {
      execFileSync('openssl', ['req', '-x509', ...chave, '-nodes', '-keyout', 'k.pem', '-out', 'c.der', '-outform', 'DER', '-days', '30',
        '-subj', '/C=BR/O=ICP-Brasil/CN=ASSINANTE DE TESTE:12345678901', '-addext', 'keyUsage=critical,digitalSignature,nonRepudiation'],
      { cwd: pasta, stdio: 'ignore' });
      const privada = createPrivateKey(readFileSync(join(pasta, 'k.pem')));
      const oid = oidAssinatura ?? (chave[1] === 'ed25519' ? '1.3.101.112' : '1.3.101.113');
      const assinador = {
        certificado: lerCertificado(readFileSync(join(pasta, 'c.der'))),
        cadeia: [],
        assinar: async (dados) => new Uint8Array(sign(oidAssinatura ? hash.replace('-', '').toLowerCase() : null, dados, privada)),
      };
      const opcoes = { ...perfilPorId('pjeoffice').cms, hash, algoritmoAssinatura: oid, anexado: false };
      const p7s = await montarSignedData({ opcoes, agora: new Date(), conteudo: DOC, assinador });
      const [r] = (await conferirArquivo('s.p7s', p7s, DOC)).assinaturas;
      assert.deepEqual([r.detalhe, r.emissorTipo, r.situacao], [`Algoritmo de assinatura não suportado: ${algoritmo}.`, 'icp-brasil', 'invalida'], algoritmo);
    }
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
});

test('what the certificate says is still reported next to the chain warning', async () => {
  raizesDeTeste.esquecer();
  raizesDeTeste.aceitar(pki('raiz.der'));
  const [forjada] = await conferirPdf(arquivo('ca-descartavel.pdf'));
  assert.deepEqual([forjada.emissorTipo, forjada.icpBrasil, forjada.tipoDescricao, forjada.cpf], ['icp-brasil', true, 'ICP-Brasil', '11122233344']);
  assert.deepEqual([forjada.cadeia.completa, forjada.cadeia.raizIcp], [false, false]);
  assert.ok(forjada.notas.some((n) => n.startsWith('O arquivo traz só parte da cadeia')));
  const [govbr] = await conferirPdf(arquivo('govbr.pdf'));
  assert.equal(govbr.emissorTipo, 'govbr');
  assert.ok(govbr.notas.some((n) => n.startsWith('Assinatura eletrônica avançada do gov.br')));
  // the signature's own /M, not the comment's from 2000 just before it
  const [datada] = await conferirPdf(arquivo('data-comentario.pdf'));
  const [completa] = await conferirPdf(arquivo('cadeia-completa.pdf'));
  assert.equal(datada.validoNaData, true);
  assert.ok(datada.dataDeclarada.getUTCFullYear() >= 2026 && Math.abs(datada.dataDeclarada - completa.dataDeclarada) < 60000);
});

// The test holder through the installed-certificate road, the "store" signing with node's RSA.
function fulanoDeTeste() {
  const chave = createPrivateKey(pki('ecpf.key'));
  const cadeia = [pki('intermediaria.der'), pki('raiz.der')];
  return abrirInstalado({ id: 'x', der_b64: pki('ecpf.der').toString('base64') }, async (comando, a) =>
    comando === 'cadeia_certificados' ? cadeia.map((c) => c.toString('base64')) : assinarResumo(chave, a.algoritmo, a.resumoB64));
}

test('an update that only touches the form, shows an unsigned signature widget or passes page content off as a signature field is a change', async () => {
  raizesDeTeste.esquecer();
  raizesDeTeste.aceitar(pki('raiz.der'));
  const fulano = await fulanoDeTeste();
  const assinar = async (perfil, bytes) => (await assinarComPerfil(perfilPorId(perfil), { nome: 'a.pdf', bytes }, fulano, { agora: new Date() })).bytes;
  const uma = await assinar('pdf-adobe', formularioComValor());
  const duas = await assinar('pdf-pades', uma);
  for (const [base, assinado] of [['uma assinatura', uma], ['duas assinaturas', duas]]) {
    assert.deepEqual((await conferirPdf(assinado)).map((r) => r.situacao), base === 'uma assinatura' ? ['ok'] : ['ok', 'ok'], base);
    for (const [caso, bytes] of atualizacoesForjadas(assinado)) {
      const rotulo = `${base}, ${caso}`;
      for (const r of await conferirPdf(bytes)) {
        assert.deepEqual([r.situacao, r.integridade, r.avisos, r.notas.includes(NORMAL)], ['atencao', 'ok', [ALTERADO], false], rotulo);
      }
      // signed again over the change: the first signature still sees it, the
      // second signs it (a new signature sets bits 1 and 2 of /SigFlags again)
      if (base !== 'uma assinatura' || caso === 'SigFlags') continue;
      const [r1, r2] = await conferirPdf(await assinar('pdf-pades', bytes));
      assert.deepEqual([r1.situacao, r1.avisos, r2.situacao], ['atencao', [ALTERADO], 'ok'], `${rotulo}, assinado de novo`);
    }
  }
  // the forgery is real: poppler draws the field from its value once asked to
  const texto = (bytes) => execFileSync('pdftotext', [bancada.arquivo('form.pdf', bytes), '-'], { encoding: 'latin1' });
  const [[, comNeedAppearances]] = atualizacoesForjadas(uma);
  assert.ok(texto(comNeedAppearances).includes(VALOR) && !texto(uma).includes(VALOR));

  // page content that a forger's own signature claims as its field: the
  // forger's signature is intact, the first one saw the page change
  const conteudo = await assinar('pdf-adobe', comConteudoEmLista());
  const forjado = await assinar('pdf-pades', conteudoDisfarcado(conteudo));
  const [r1, r2] = await conferirPdf(forjado);
  assert.deepEqual([r1.situacao, r1.avisos, r2.situacao], ['atencao', [ALTERADO], 'ok']);
  assert.ok(texto(forjado).includes(VALOR) && !texto(conteudo).includes(VALOR));
});

test('a second signature by each PDF profile over each one leaves the first as it was', async () => {
  raizesDeTeste.esquecer();
  raizesDeTeste.aceitar(pki('raiz.der'));
  const fulano = await fulanoDeTeste();
  const agora = new Date();
  const pdfs = PERFIS.filter((p) => p.tipo === 'pdf');
  for (const primeiro of pdfs) {
    const uma = await assinarComPerfil(primeiro, { nome: 'a.pdf', bytes: documento() }, fulano, { agora });
    const [sozinha] = await conferirPdf(uma.bytes);
    for (const segundo of pdfs) {
      const duas = await assinarComPerfil(segundo, { nome: 'a.pdf', bytes: uma.bytes }, fulano, { agora });
      const [r1, r2] = await conferirPdf(duas.bytes);
      const rotulo = `${primeiro.id} + ${segundo.id}: ${r1.avisos}`;
      assert.deepEqual([r1.situacao, r1.avisos, r1.cobreTudo], [sozinha.situacao, sozinha.avisos, false], rotulo);
      assert.ok(r1.notas.includes(NORMAL), rotulo);
      assert.equal(r2.integridade, 'ok', rotulo);
      assert.deepEqual(bancada.pdfsig(duas.bytes, { dump: false }).assinaturas.map((x) => [x.valida, x.total]), [[true, false], [true, true]], rotulo);
    }
  }
});
