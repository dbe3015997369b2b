// The certificate summary on the test PKI's certificates, with a clock
// placed around each certificate's validity.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { lerCertificado } from '../assinatura/certificado.js';
import { avisoTokenLote } from '../assinatura/instalado.js';
import { avisosCertificado, marcacaoPainel, tabelaCertificado } from './resumo-certificado.js';
import { formatarData } from './servicos.js';

const cert = (nome) => lerCertificado(new Uint8Array(readFileSync(new URL(`../fixtures/pki/${nome}.der`, import.meta.url))));
const DIA = 86400000;
const ecpf = cert('ecpf');
const intermediaria = cert('intermediaria');
const antes = (c, ms) => new Date(c.notAfter.getTime() - ms);

const USO = 'Este certificado não tem o uso “assinatura digital / não repúdio”.';
const CADEIA_ARQUIVO = 'O arquivo não traz as autoridades certificadoras (cadeia). Alguns sistemas exigem a cadeia completa dentro da assinatura.';
const CADEIA_INSTALADO = 'O sistema não conseguiu montar as autoridades certificadoras (cadeia) deste certificado. Alguns sistemas exigem a cadeia completa dentro da assinatura.';

test('warnings in their order and weight, by the clock, key usage, chain and batch note', () => {
  const fim = formatarData(ecpf.notAfter);
  const venc = cert('vencido');
  const semUso = cert('semassinatura');
  const casos = [
    ['expired yesterday', { certificado: venc, cadeia: [] }, false, new Date(venc.notAfter.getTime() + DIA),
      [[true, `Este certificado VENCEU em ${formatarData(venc.notAfter)}. A assinatura não será aceita pelos sistemas da Justiça.`], [false, CADEIA_ARQUIVO]]],
    ['valid from tomorrow', { certificado: ecpf, cadeia: [intermediaria] }, false, new Date(ecpf.notBefore.getTime() - DIA),
      [[true, `Este certificado só começa a valer em ${formatarData(ecpf.notBefore)}.`]]],
    ['30 days left', { certificado: ecpf, cadeia: [intermediaria] }, false, antes(ecpf, 30 * DIA + 1000), [[false, `Este certificado vence em 30 dias (${fim}).`]]],
    ['31 days left', { certificado: ecpf, cadeia: [intermediaria] }, false, antes(ecpf, 31 * DIA + 1000), []],
    ['one day left', { certificado: ecpf, cadeia: [intermediaria] }, false, antes(ecpf, DIA + 1000), [[false, `Este certificado vence em 1 dia (${fim}).`]]],
    ['hours left', { certificado: ecpf, cadeia: [intermediaria] }, false, antes(ecpf, 3600000), [[false, `Este certificado vence em 0 dias (${fim}).`]]],
    ['no signing usage, installed without chain, token batch note', { certificado: semUso, cadeia: [], avisoLote: avisoTokenLote }, true,
      new Date(semUso.notBefore.getTime() + DIA), [[false, USO], [false, CADEIA_INSTALADO], [false, avisoTokenLote]]],
  ];
  for (const [nome, assinador, instalado, agora, esperado] of casos) {
    assert.deepEqual(avisosCertificado(assinador, instalado, agora).map((a) => [a.grave, a.texto]), esperado, nome);
  }
});

test('the identity table: rows present only when known, every text escaped', () => {
  const texto = (marcacao) => [...marcacao.matchAll(/<dt>(.*?)<\/dt><dd>(.*?)<\/dd>/g)].map((m) => [m[1], m[2]]);
  const linhas = texto(tabelaCertificado(ecpf));
  assert.deepEqual(linhas.map(([r]) => r), ['Titular', 'CPF', 'Tipo', 'Emitido por', 'Nº de série', 'Validade', 'OAB']);
  assert.deepEqual(Object.fromEntries(linhas).CPF, '123.456.789-01');
  assert.equal(Object.fromEntries(linhas)['Nº de série'], '80112233445566778899AABBCCDDEEFF');
  assert.equal(Object.fromEntries(linhas).Validade, `${formatarData(ecpf.notBefore)} a ${formatarData(ecpf.notAfter)}`);
  const cnpj = Object.fromEntries(texto(tabelaCertificado(cert('ecnpj'))));
  assert.equal(cnpj.CNPJ, '12.345.678/0001-90');
  assert.match(cnpj['Responsável'], /MARIA DA SILVA/);
  const nada = texto(tabelaCertificado(cert('pss')));
  assert.deepEqual(nada.map(([r]) => r), ['Titular', 'Tipo', 'Emitido por', 'Nº de série', 'Validade']);
  assert.equal(Object.fromEntries(nada).Tipo, 'não identificado');

  const hostil = { ...ecpf, nome: '<img src=x onerror=alert(1)>', issuer: 'CN=<b>AC</b>' };
  const marcacao = marcacaoPainel({ certificado: hostil, cadeia: [], origem: 'Arquivo <x>.pfx', avisoLote: '<i>lote</i>' }, false, ecpf.notBefore);
  assert.doesNotMatch(marcacao, /<img|<b>|<x>|<i>/);
  assert.match(marcacao, /&lt;img src=x onerror=alert\(1\)&gt;/);
  assert.match(marcacao, /<div class="nota sg-origem">Origem: Arquivo &lt;x&gt;\.pfx<\/div>/);
});
