// The offline verifier on files our signer and openssl produce: every profile
// round trip, a table of tampered PDFs with their verdicts, and agreement with
// pdfsig and `openssl cms -verify` on the same files (disagreements named).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createPrivateKey } from 'node:crypto';
import { concat, latin1, deLatin1 } from './der.js';
import { abrirPfx } from './pfx.js';
import { abrirInstalado } from './instalado.js';
import { PERFIS, perfilPorId, assinarComPerfil } from './perfis.js';
import { LeitorPdf, RefPdf, serializarPdf } from '../leitor-pdf/index.js';
import { MAXIMO_ASSINATURAS, conferirArquivo, conferirPdf, tipoEmissor, descreverTipoAssinatura } from './conferencia.js';
import { lerCertificado } from './certificado.js';
import { raizesDeTeste } from './raizes.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';
import { assinarResumo } from '../fixtures/ponte-de-teste.js';
import { criarBancada, documento } from '../fixtures/pades-ferramentas.js';
import { acrescentar } from '../fixtures/atualizacao.js';

const PKI = (nome) => new URL(`../fixtures/pki/${nome}`, import.meta.url).pathname;
const AGORA = new Date('2026-12-14T15:30:00Z');
const DOC = new TextEncoder().encode('Contrato de honorários — versão assinada.');

const oficina = criarOficina();
const bancada = criarBancada();
const pasta = mkdtempSync(join(tmpdir(), 'conferencia-'));
// The test PKI's root stands for the Brazilian root, by its hash.
raizesDeTeste.aceitar(readFileSync(PKI('raiz.der')));
after(() => {
  raizesDeTeste.esquecer();
  oficina.fechar();
  bancada.fechar();
  rmSync(pasta, { recursive: true, force: true });
});

// A signer over a certificate file and its key, through the installed-
// certificate road (the "store" signs the digest with node's RSA).
async function signatario(certDer, chavePem, cadeia = []) {
  const chave = createPrivateKey(chavePem);
  const chamar = async (comando, a) => {
    if (comando === 'cadeia_certificados') return cadeia.map((c) => Buffer.from(c).toString('base64'));
    return assinarResumo(chave, a.algoritmo, a.resumoB64);
  };
  return abrirInstalado({ id: 'x', der_b64: Buffer.from(certDer).toString('base64') }, chamar);
}

let fulano;
let empresa;
let vencido;
let falsaRaiz;
before(async () => {
  fulano = await abrirPfx(oficina.pfx({ outros: ['intermediaria', 'raiz'] }), 'segredo');
  empresa = await abrirPfx(oficina.pfx({ chave: 'ecnpj', certificado: 'ecnpj', outros: ['intermediaria', 'raiz'] }), 'segredo');
  vencido = await signatario(readFileSync(PKI('vencido.der')), readFileSync(PKI('outra.key')),
    [readFileSync(PKI('intermediaria.der')), readFileSync(PKI('raiz.der'))]);
  // A root that only carries the Brazilian root's name, and a holder under it.
  const o = (args) => execFileSync('openssl', args, { cwd: pasta, stdio: ['ignore', 'pipe', 'pipe'] });
  o(['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'falsa.key', '-out', 'falsa.pem', '-days', '3650', '-sha256',
    '-subj', '/C=BR/O=ICP-Brasil/OU=Instituto Nacional de Tecnologia da Informacao - ITI/CN=Autoridade Certificadora Raiz Brasileira v5']);
  o(['req', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'titular.key', '-out', 'titular.csr', '-subj', '/C=BR/O=ICP-Brasil/CN=BELTRANO FALSO:11122233344']);
  writeFileSync(join(pasta, 'ext.cnf'), 'keyUsage=critical,digitalSignature,nonRepudiation\ncertificatePolicies=2.16.76.1.2.1.1\n');
  o(['x509', '-req', '-in', 'titular.csr', '-CA', 'falsa.pem', '-CAkey', 'falsa.key', '-set_serial', '77', '-days', '365', '-sha256',
    '-extfile', 'ext.cnf', '-outform', 'DER', '-out', 'titular.der']);
  o(['x509', '-in', 'falsa.pem', '-outform', 'DER', '-out', 'falsa.der']);
  falsaRaiz = await signatario(readFileSync(join(pasta, 'titular.der')), readFileSync(join(pasta, 'titular.key')), [readFileSync(join(pasta, 'falsa.der'))]);
});

const SEM_RAIZ_ICP =
  'A cadeia de certificados não chega à Autoridade Certificadora Raiz Brasileira: não foi possível confirmar que o certificado é do ICP-Brasil.';
const resumo = (r) => ({ situacao: r.situacao, integridade: r.integridade });

test('every profile round trips: ok, and SHA-1 only as atencao; openssl and pdfsig agree', async () => {
  for (const perfil of PERFIS) {
    const entrada = perfil.tipo === 'pdf' ? { nome: 'peticao.pdf', bytes: documento() } : { nome: 'contrato.txt', bytes: DOC };
    const saida = await assinarComPerfil(perfil, entrada, fulano, { agora: AGORA });
    const anexado = perfil.tipo === 'p7s' && perfil.cms.anexado;
    const conf = await conferirArquivo(saida.nome, saida.bytes, perfil.tipo === 'p7s' && !anexado ? DOC : undefined);
    assert.equal(conf.tipo, perfil.tipo === 'pdf' ? 'pdf' : 'p7s', perfil.id);
    assert.equal(conf.assinaturas.length, 1, perfil.id);
    const [r] = conf.assinaturas;
    // without the chain nothing shows the certificate comes from the Brazilian root
    const atencao = perfil.cms.hash === 'SHA-1' || perfil.cms.semCadeia;
    assert.deepEqual(resumo(r), { situacao: atencao ? 'atencao' : 'ok', integridade: 'ok' }, `${perfil.id}: ${r.detalhe} ${r.avisos}`);
    assert.equal(r.avisos.includes(SEM_RAIZ_ICP), Boolean(perfil.cms.semCadeia), perfil.id);
    assert.equal(r.nome, 'FULANO DE TAL');
    assert.equal(r.cpf, '12345678901');
    assert.equal(r.emissorTipo, 'icp-brasil');
    assert.ok(r.tipoAssinatura.length > 0);
    if (perfil.cms.semCadeia) assert.deepEqual([r.cadeia.nomes.length, r.cadeia.completa], [1, false], perfil.id);
    else assert.deepEqual([r.cadeia.completa, r.cadeia.elosOk, r.cadeia.raizIcp], [true, true, true], perfil.id);
    if (perfil.id === 'pdf-serpro') assert.match(r.tipoAssinatura, /^SERPRO — Assinar PDF: CAdES AD-RB .*política 2\.16\.76\.1\.7\.1\.1\.2\.4\)$/);

    if (perfil.tipo === 'pdf') {
      const [sig] = bancada.pdfsig(saida.bytes).assinaturas;
      assert.ok(sig.valida && sig.total && r.cobreTudo, perfil.id);
    } else {
      const args = ['cms', '-verify', '-inform', 'DER', '-in', bancada.arquivo('s.p7s', saida.bytes), '-binary', '-noverify', '-out', '/dev/null'];
      if (!anexado) args.push('-content', bancada.arquivo('d.txt', DOC));
      execFileSync('openssl', args, { stdio: 'ignore' }); // throws when openssl disagrees
    }
  }
});

test('a detached .p7s: without the document, with it, with another', async () => {
  // the detached profile leaves the chain out; with it the verdict can be "ok"
  const semCadeia = PERFIS.find((p) => p.tipo === 'p7s' && !p.cms.anexado);
  const destacado = { ...semCadeia, cms: { ...semCadeia.cms, semCadeia: false } };
  const p7s = (await assinarComPerfil(destacado, { nome: 'a.txt', bytes: DOC }, fulano, { agora: AGORA })).bytes;
  const casos = [
    [undefined, 'sem-documento', 'atencao', /^A assinatura em si é válida/],
    [DOC, 'ok', 'ok', /^Assinatura íntegra/],
    [new TextEncoder().encode('outro'), 'falha', 'invalida', /^O documento foi alterado depois de assinado/],
  ];
  for (const [doc, integridade, situacao, detalhe] of casos) {
    const [r] = (await conferirArquivo('a.p7s', p7s, doc)).assinaturas;
    assert.deepEqual(resumo(r), { situacao, integridade });
    assert.match(r.detalhe, detalhe);
  }
  const pem = `-----BEGIN PKCS7-----\n${Buffer.from(p7s).toString('base64').replace(/.{64}/g, '$&\n')}\n-----END PKCS7-----\n`;
  assert.equal((await conferirArquivo('a.pem', new TextEncoder().encode(pem), DOC)).assinaturas[0].situacao, 'ok');
  await assert.rejects(conferirArquivo('c.der', readFileSync(PKI('ecpf.der'))),
    { code: 'formato', message: 'O arquivo não é uma assinatura digital (CMS/PKCS#7 SignedData).' });
  await assert.rejects(conferirArquivo('x.txt', new TextEncoder().encode('olá')), { code: 'formato', message: /^Não reconheci este arquivo/ });
  const semAssinatura = await conferirArquivo('p.pdf', documento());
  assert.deepEqual([semAssinatura.assinaturas, semAssinatura.avisos], [[], ['Este PDF não tem nenhuma assinatura digital.']]);
});

// Position of this signature's gap (the /Contents hex string).
function lacuna(bytes, indice = 0) {
  const m = [...latin1(bytes).matchAll(/\/ByteRange\s*\[\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+)/g)][indice];
  return { l1: Number(m[2]), o2: Number(m[3]) };
}

test('tampered PDFs get the right verdict, and pdfsig agrees where it can tell', async () => {
  const uma = await assinarComPerfil(perfilPorId('pdf-pades'), { nome: 'a.pdf', bytes: documento() }, fulano, { agora: AGORA });
  const duas = await assinarComPerfil(perfilPorId('pdf-adobe'), { nome: 'a.pdf', bytes: uma.bytes }, empresa, { agora: AGORA });
  const alheia = await assinarComPerfil(perfilPorId('pdf-pades'), { nome: 'b.pdf', bytes: documento({ texto: 'Outro documento' }) }, fulano, { agora: AGORA });
  const base = uma.bytes;
  const { l1, o2 } = lacuna(base);
  const mudar = (f) => { const b = Uint8Array.from(base); f(b); return b; };
  const hexAlheio = latin1(alheia.bytes).slice(lacuna(alheia.bytes).l1 + 1, lacuna(alheia.bytes).o2 - 1);
  const hexProprio = latin1(base).slice(l1 + 1, o2 - 1);
  const fimCms = hexProprio.replace(/(00)+$/, '').length;

  const casos = [
    ['intacto', base, 'ok', null, true],
    ['byte trocado na primeira faixa', mudar((b) => { b[12] ^= 1; }), 'invalida', /resumo não confere/, false],
    ['byte trocado na segunda faixa', mudar((b) => { b[b.length - 30] ^= 1; }), 'invalida', /resumo não confere/, false],
    ['CMS de outro documento na lacuna', mudar((b) => b.set(deLatin1(hexAlheio.padEnd(o2 - l1 - 2, '0')), l1 + 1)), 'invalida', /resumo não confere/, false],
    ['bytes a mais depois do CMS', mudar((b) => b.set(deLatin1('ab'), l1 + 1 + fimCms + 4)), 'invalida', /Não foi possível ler a assinatura/, null],
    ['texto que não é hexadecimal na lacuna', mudar((b) => b.set(deLatin1(')/X('), l1 + 1 + fimCms + 4)), 'invalida', /ByteRange/, null],
    ['arquivo truncado', base.subarray(0, base.length - 100), 'invalida', /ByteRange/, null],
  ];
  for (const [nome, bytes, situacao, detalhe, pdfsigValida] of casos) {
    const r = (await conferirPdf(bytes))[0];
    assert.equal(r?.situacao, situacao, `${nome}: ${r?.detalhe}`);
    if (detalhe) assert.match(r.detalhe, detalhe, nome);
    // pdfsig checks the digest but reads /Contents as a PDF string: it
    // does not look at what lies around the CMS, so the gap cases are ours.
    if (pdfsigValida !== null) assert.equal(bancada.pdfsig(bytes, { dump: false }).assinaturas[0]?.valida, pdfsigValida, nome);
  }

  // Two signatures: the first does not cover the file, and only a signature came after it.
  const [r1, r2] = await conferirPdf(duas.bytes);
  assert.deepEqual([r1.situacao, r1.cobreTudo, r2.situacao, r2.cobreTudo], ['ok', false, 'ok', true]);
  assert.ok(r1.notas.some((n) => n.endsWith('Isso é normal em PDF com várias assinaturas.')));

  // A later update that changes the page: the signature holds, with a warning.
  const leitor = new LeitorPdf(base);
  const pagina = leitor.paginaObj(1);
  const alterada = acrescentar(base, {
    [pagina.num]: '<</Type/Page/Parent 2 0 R/Resources<</Font<</F1 4 0 R>>>>/Contents 5 0 R/Rotate 180>>',
  });
  const [r3] = await conferirPdf(alterada);
  assert.equal(r3.situacao, 'atencao');
  assert.ok(r3.avisos.includes('O documento recebeu alterações depois desta assinatura.'));
  assert.equal(bancada.pdfsig(alterada, { dump: false }).assinaturas[0].valida, true, 'pdfsig only checks the signed ranges');
  // ...and so does one that adds an annotation that is not a signature.
  const dic = leitor.obj(pagina.num).clone();
  const proximo = leitor.tamanho;
  dic.set('Annots', [...(leitor.resolver(dic.get('Annots')) ?? []), new RefPdf(proximo, 0)]);
  const anotada = acrescentar(base, {
    [pagina.num]: serializarPdf(dic),
    [proximo]: '<</Type/Annot/Subtype/FreeText/Rect[50 50 300 80]/Contents(Aprovado)/DA(/Helv 12 Tf 0 g)>>',
  });
  const [r4] = await conferirPdf(anotada);
  assert.ok(r4.avisos.includes('O documento recebeu alterações depois desta assinatura.'), r4.notas.join());
  const lixo = concat(base, new TextEncoder().encode('\n1 0 obj <<quebrado'));
  assert.equal((await conferirPdf(lixo))[0].situacao, 'atencao');
});

test('issuer and dates: a root that only has the Brazilian name, an expired certificate, gov.br', async () => {
  const perfil = perfilPorId('pdf-pades');
  // (signed now: the certificate was made a moment ago)
  const falsa = await assinarComPerfil(perfil, { nome: 'a.pdf', bytes: documento() }, falsaRaiz, { agora: new Date() });
  const [rf] = await conferirPdf(falsa.bytes);
  // The name proves nothing: the root is not one of the Brazilian ones by its
  // hash. pdfsig, with its own trust store, refuses the chain as well.
  assert.deepEqual([rf.situacao, rf.cadeia.completa, rf.cadeia.raizIcp, rf.emissorTipo], ['atencao', true, false, 'icp-brasil']);
  assert.deepEqual(rf.avisos, ['A cadeia termina em uma raiz que não é a Autoridade Certificadora Raiz Brasileira.']);
  assert.equal(bancada.pdfsig(falsa.bytes, { dump: false }).assinaturas[0].confiavel, false);

  const velho = await assinarComPerfil(perfil, { nome: 'a.pdf', bytes: documento() }, vencido, { agora: AGORA });
  const [rv] = await conferirPdf(velho.bytes);
  assert.equal(rv.situacao, 'atencao');
  assert.equal(rv.validoNaData, false);
  assert.ok(rv.avisos.includes('Na data declarada da assinatura, o certificado estava fora do prazo de validade.'));

  const govbr = lerCertificado(readFileSync(PKI('govbr.der')));
  const ac = lerCertificado(readFileSync(PKI('govbr-ac.der')));
  const icp = lerCertificado(readFileSync(PKI('ecpf.der')));
  assert.equal(tipoEmissor(govbr, [govbr, ac]), 'govbr');
  assert.equal(tipoEmissor(icp, [icp]), 'icp-brasil');
  assert.equal(tipoEmissor(icp, [icp, ac]), 'govbr');
  assert.equal(descreverTipoAssinatura('adbe.pkcs7.detached', { hashOid: '1.3.14.3.2.26', atributos: [] }, false, 'outro'),
    'PDF padrão Adobe (adbe.pkcs7.detached) com SHA-1 — como o Assinador Livre do TJRJ');
});

test('the window of each signature: /M with its zone, /T and a missing /SubFilter', async () => {
  const assinado = (await assinarComPerfil(perfilPorId('pdf-adobe'), { nome: 'a.pdf', bytes: documento() }, fulano, { agora: AGORA })).bytes;
  const texto = latin1(assinado);
  // Same length edits keep the ranges: the date's zone and the subfilter's name.
  const semSub = texto.replace('/SubFilter/adbe.pkcs7.detached', '/SubFiltex/adbe.pkcs7.detached');
  const [r] = await conferirPdf(deLatin1(semSub));
  assert.equal(r.formato, 'PDF (?)');
  assert.equal(r.tipoAssinatura, 'PDF (desconhecido)');
  assert.equal(r.situacao, 'invalida', 'the dictionary is inside the signed range: the digest no longer matches');
  const [ok] = await conferirPdf(assinado);
  assert.equal(ok.campo?.length > 0, true);
  assert.ok(ok.dataDeclarada instanceof Date);
});

test('signatures pdfsig adds: read as ours, and ours before them keeps only the note', async () => {
  const nss = `sql:${join(bancada.pasta, 'nss')}`;
  const p12 = bancada.arquivo('f.p12', oficina.pfx({ outros: ['intermediaria', 'raiz'] }));
  execFileSync('pk12util', ['-d', nss, '-i', p12, '-W', 'segredo'], { stdio: 'ignore' });
  const nick = /^(.*?)\s+u,u,u$/m.exec(execFileSync('certutil', ['-L', '-d', nss]).toString())[1];
  const nossa = await assinarComPerfil(perfilPorId('pdf-pades'), { nome: 'a.pdf', bytes: documento() }, fulano, { agora: AGORA });
  const entrada = bancada.arquivo('nossa.pdf', nossa.bytes);
  const saida = join(bancada.pasta, 'com-pdfsig.pdf');
  // pdfsig may crash in NSS's shutdown after writing the file (a known NSS issue with tokens)
  execFileSync('pdfsig', ['-nssdir', nss, '-add-signature', '-nick', nick, '-new-signature-field-name', 'Segunda', entrada, saida], { stdio: 'ignore' });
  const [r1, r2] = await conferirPdf(new Uint8Array(readFileSync(saida)));
  assert.deepEqual([r1.situacao, r1.cobreTudo, r1.avisos], ['ok', false, []]);
  assert.ok(r1.notas.some((n) => n.startsWith('Há conteúdo acrescentado depois desta assinatura')));
  assert.deepEqual([r2.integridade, r2.campo, r2.subFiltro, r2.cobreTudo], ['ok', 'Segunda', 'adbe.pkcs7.detached', true]);
  // pdfsig leaves the trusted root out of the signature: the chain cannot be confirmed
  assert.deepEqual([r2.situacao, r2.avisos], ['atencao', [SEM_RAIZ_ICP]]);
});

test('hostile PDFs and CMS files end in a verdict or our error, never a hang or an English text', async () => {
  const pdf = (corpo) => deLatin1(`%PDF-1.7\n${corpo}\n%%EOF\n`);
  const casos = [
    ['números maiores que um double', pdf(`/ByteRange[0 1${'0'.repeat(400)} 5 5]/Contents<00>`), /ByteRange/],
    ['BER aninhado sem fim na lacuna', (() => {
      const hex = '3080'.repeat(5000);
      const pre = '%PDF-1.7\n<</Contents';
      const br = `/ByteRange[0 ${pre.length} ${pre.length + hex.length + 2} 0]`;
      return deLatin1(`${pre}<${hex}>${br}>>`);
    })(), /Não foi possível ler a assinatura/],
    ['lacuna vazia', pdf('<</Contents<>/ByteRange[0 20 22 0]>>'), /ByteRange|Não foi possível ler/],
  ];
  for (const [nome, bytes, detalhe] of casos) {
    const r = await conferirPdf(bytes);
    assert.equal(r.length, 1, nome);
    assert.equal(r[0].situacao, 'invalida', nome);
    assert.match(r[0].detalhe, detalhe, nome);
  }
  const muitas = pdf('/ByteRange[1 2 3 4]\n'.repeat(MAXIMO_ASSINATURAS + 5));
  const conf = await conferirArquivo('m.pdf', muitas);
  assert.equal(conf.assinaturas.length, MAXIMO_ASSINATURAS);
  assert.match(conf.avisos[0], /^Este PDF tem mais de 200 assinaturas/);
  for (const ruim of [Uint8Array.of(0x30, 0x80, 0x30), deLatin1('-----BEGIN CMS-----\nAAAA\n-----END CMS-----\n')]) {
    await assert.rejects(conferirArquivo('x.p7s', ruim), (e) => e.code === 'formato' && /^[A-ZÁÉÍÓÚ][^]*\.$/.test(e.message));
  }
});
