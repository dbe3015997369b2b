// A PDF signature is judged on the bytes it signs (fixtures/faixas, made by
// gerar-faixas.mjs): a CMS that carries a document of its own signs that
// document, not the PDF around it, unless the subfilter ties the content to
// the ranges (adbe.pkcs7.sha1, a time stamp). Each verdict next to pdfsig's.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { conferirArquivo } from './conferencia.js';
import { raizesDeTeste } from './raizes.js';
import { criarBancada } from '../fixtures/pades-ferramentas.js';

const arquivo = (nome) => new Uint8Array(readFileSync(new URL(`../fixtures/faixas/${nome}`, import.meta.url)));
const bancada = criarBancada();
raizesDeTeste.aceitar(readFileSync(new URL('../fixtures/pki/raiz.der', import.meta.url)));
after(() => {
  raizesDeTeste.esquecer();
  bancada.fechar();
});

const NAO_COBRE = /^A assinatura não cobre os bytes deste PDF/;
const ALTERADO = /^O documento foi alterado depois de assinado \(o resumo não confere\)\.$/;
const INTEGRA = /^Assinatura íntegra/;
const SHA1 = 'Usa SHA-1 (algoritmo considerado fraco; aceito por alguns tribunais).';
const OUTRO = 'O certificado não parece ser do ICP-Brasil nem do gov.br.';

test('a CMS carrying content of its own never makes a PDF intact; adbe.pkcs7.sha1 carries the SHA-1 of the ranges', async () => {
  // [file, subfilter, situation, integrity, detail, warnings]
  const casos = [
    // someone's attached .p7s of another document in a new PDF reading "Pague R$ 9.000.000,00"
    ['alheio-detached.pdf', 'adbe.pkcs7.detached', 'invalida', 'falha', NAO_COBRE, []],
    ['alheio-cades.pdf', 'ETSI.CAdES.detached', 'invalida', 'falha', NAO_COBRE, []],
    ['alheio-sha1.pdf', 'adbe.pkcs7.sha1', 'invalida', 'falha', ALTERADO, []],
    ['alheio-rfc3161.pdf', 'ETSI.RFC3161', 'invalida', 'falha', NAO_COBRE, []],
    // the very ranges inside the CMS: the subfilter says they are left out
    ['proprio-anexado.pdf', 'adbe.pkcs7.detached', 'invalida', 'falha', NAO_COBRE, []],
    ['sha1-genuino.pdf', 'adbe.pkcs7.sha1', 'atencao', 'ok', INTEGRA, [SHA1]],
    ['sha1-pagina-alterada.pdf', 'adbe.pkcs7.sha1', 'invalida', 'falha', ALTERADO, [SHA1]],
    // a time stamp's token carries the digest of the ranges in its message imprint
    ['carimbo-tempo.pdf', 'ETSI.RFC3161', 'atencao', 'ok', INTEGRA, [OUTRO]],
    ['carimbo-tempo-alterado.pdf', 'ETSI.RFC3161', 'invalida', 'falha', ALTERADO, [OUTRO]],
  ];
  for (const [nome, subFiltro, situacao, integridade, detalhe, avisos] of casos) {
    const conf = await conferirArquivo(nome, arquivo(nome));
    assert.equal(conf.assinaturas.length, 1, nome);
    const [r] = conf.assinaturas;
    const rotulo = `${nome}: ${r.detalhe} ${r.avisos}`;
    assert.deepEqual([r.subFiltro, r.situacao, r.integridade, r.cobreTudo], [subFiltro, situacao, integridade, true], rotulo);
    assert.match(r.detalhe, detalhe, rotulo);
    // the holder is still named: the user sees whose signature was moved here
    assert.equal(r.nome, nome.startsWith('carimbo') ? 'Carimbadora de Teste' : 'FULANO DE TAL', rotulo);
    if (integridade === 'ok') assert.deepEqual(r.avisos, avisos, rotulo);
    // pdfsig 22.12 leaves time stamps unverified
    if (subFiltro === 'ETSI.RFC3161') continue;
    const [s] = bancada.pdfsig(arquivo(nome), { dump: false }).assinaturas;
    assert.equal(s.valida, integridade === 'ok', `pdfsig: ${rotulo}`);
  }
});

test('the attached .p7s taken out of the forged PDF is still intact on its own document', async () => {
  const [{ cms }] = bancada.pdfsig(arquivo('alheio-detached.pdf')).assinaturas;
  const { tipo, assinaturas: [r] } = await conferirArquivo('alheio.p7s', cms);
  assert.deepEqual([tipo, r.integridade, r.situacao], ['p7s', 'ok', 'ok']);
  assert.match(r.tipoAssinatura, /anexado/);
});
