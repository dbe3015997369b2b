// Every PDF profile signs every kind of file, and the outside tools agree:
// qpdf finds the file sound, pdfsig (trusting the test root) finds the
// signature valid and covering the whole file, openssl verifies the CMS over
// the byte ranges, a changed byte breaks it, and earlier signatures stay
// valid; our own verifier, side by side with pdfsig, says the same. The stamp, rendered by pdftoppm, lands where it was placed on pages
// turned every way, drawn by two renderers (poppler and MuPDF).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { concat, igual } from './der.js';
import { abrirPfx } from './pfx.js';
import { PERFIS, perfilPorId } from './perfis.js';
import { assinarPdf } from './pades.js';
import { conferirPdf } from './conferencia.js';
import { raizesDeTeste } from './raizes.js';
import { calcularLayoutCarimbo, montarEntradaCarimbo } from '../carimbo/carimbo.js';
import { identificarCertificado } from './certificado.js';
import { caixaExibida, caixaVisivel, limitarNaPagina, posicaoAncorada } from '../carimbo/geometria.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';
import { criarBancada, documento, comFluxoDeReferencias, comFormulario, fixturaPdf } from '../fixtures/pades-ferramentas.js';

const RESULTADOS = new URL('../../../test-results/', import.meta.url).pathname;
const AGORA = new Date('2026-12-14T15:30:00Z');
const PERFIS_PDF = PERFIS.filter((p) => p.tipo === 'pdf');
const OPCOES = { agora: AGORA, motivo: 'Petição (revisão)', local: 'São Paulo', carimbo: { modo: 'detalhado', pagina: -1, posicao: 'inferior-direita' } };

const oficina = criarOficina();
const bancada = criarBancada();
raizesDeTeste.aceitar(readFileSync(new URL('../fixtures/pki/raiz.der', import.meta.url)));
after(() => {
  raizesDeTeste.esquecer();
  oficina.fechar();
  bancada.fechar();
});

let fulano;
let empresa;
const tipos = {};
before(async () => {
  fulano = await abrirPfx(oficina.pfx({ outros: ['intermediaria', 'raiz'] }), 'segredo');
  empresa = await abrirPfx(oficina.pfx({ chave: 'ecnpj', certificado: 'ecnpj', outros: ['intermediaria', 'raiz'] }), 'segredo');
  Object.assign(tipos, {
    'tabela clássica': documento({ paginas: 2 }),
    'fluxo de referências': comFluxoDeReferencias(bancada, documento({ paginas: 2 })),
    'híbrido': fixturaPdf('arvore-hibrida.pdf'),
    'já assinado': await assinarPdf(documento(), perfilPorId('pdf-adobe'), empresa, { agora: AGORA }),
    'página girada': documento({ pagina: '/Rotate 90/CropBox[20 30 575 812]' }),
    'formulário existente': comFormulario(),
    '1.000 páginas': documento({ paginas: 1000 }),
    'LibreOffice': fixturaPdf('carta-libreoffice.pdf'),
  });
});

const usaCades = (perfil) => perfil.cms.atributos.includes('signingCertificateV2');
const ALTERADO = 'O documento recebeu alterações depois desta assinatura.';

// Our verdicts next to pdfsig's: the same signatures, intact where pdfsig
// finds them valid, nothing but signatures after each; "ok" unless SHA-1 or
// a chain left out (the test root then cannot be reached) warn.
async function comoPdfsig(bytes, assinaturas, perfis, caso) {
  const nossas = await conferirPdf(bytes);
  assert.equal(nossas.length, assinaturas.length, caso);
  nossas.forEach((r, k) => {
    const rotulo = `${caso} #${k + 1}: ${r.detalhe} ${r.avisos}`;
    assert.equal(r.integridade === 'ok', assinaturas[k].valida, rotulo);
    assert.equal(r.cobreTudo, assinaturas[k].total, rotulo);
    assert.ok(!r.avisos.includes(ALTERADO), rotulo);
    const perfil = perfis[k];
    if (perfil) assert.equal(r.situacao, perfil.cms.hash === 'SHA-1' || perfil.cms.semCadeia ? 'atencao' : 'ok', rotulo);
  });
  return nossas;
}

// The bytes a signature covers, from the ranges pdfsig reports.
function cobertos(bytes, faixas) {
  return concat(...faixas.map(([a, b]) => bytes.subarray(a, b)));
}

test('each PDF profile signs each kind of file, and qpdf, pdfsig and openssl agree', async () => {
  for (const perfil of PERFIS_PDF) {
    for (const [tipo, entrada] of Object.entries(tipos)) {
      const caso = `${perfil.id} × ${tipo}`;
      const saida = await assinarPdf(entrada, perfil, fulano, OPCOES);
      assert.ok(igual(saida.subarray(0, entrada.length), entrada), `${caso}: input kept as prefix`);
      assert.equal(saida[entrada.length], 0x0a, caso);

      const qpdf = bancada.qpdf(saida);
      assert.ok(qpdf.ok, `${caso}: ${qpdf.saida}`);

      const { assinaturas, texto } = bancada.pdfsig(saida);
      const antes = tipo === 'já assinado' ? 1 : 0;
      assert.equal(assinaturas.length, antes + 1, `${caso}: ${texto}`);
      const nova = assinaturas[antes];
      assert.ok(nova.valida && nova.confiavel && nova.total, `${caso}: ${nova.texto}`);
      assert.equal(nova.tipo, perfil.pdf.subFilter, caso);
      assert.deepEqual([nova.faixas[0][0], nova.faixas[1][1]], [0, saida.length], caso);
      for (const anterior of assinaturas.slice(0, antes)) assert.ok(anterior.valida && anterior.confiavel && !anterior.total, `${caso}: ${anterior.texto}`);
      await comoPdfsig(saida, assinaturas, [...Array(antes).fill(perfilPorId('pdf-adobe')), perfil], caso);

      const openssl = bancada.openssl(nova.cms, cobertos(saida, nova.faixas), { cades: usaCades(perfil) });
      assert.ok(openssl.ok, `${caso}: ${openssl.saida}`);

      // a byte of the input's binary comment line: the structure stays readable, the digest does not
      const alterado = Uint8Array.from(saida);
      alterado[10] ^= 0x01;
      const depois = bancada.pdfsig(alterado, { dump: false }).assinaturas;
      assert.equal(depois[antes]?.valida, false, `${caso}: changed byte still valid`);
      assert.equal((await conferirPdf(alterado))[antes].situacao, 'invalida', caso);
      if (tipo === 'LibreOffice' && perfil.id === 'pdf-pades') {
        mkdirSync(RESULTADOS, { recursive: true });
        bancada.png(saida, 1, join(RESULTADOS, 'pades-carimbo-carta-libreoffice'));
      }
    }
  }
});

// pdfsig 22.12 checks one signer's certificate once per run: when the same
// certificate signs again with another certificate list in its CMS, the
// later check answers "Unknown issue with Certificate" although the
// signature is valid. Such repeats are held against openssl's chain check.
test('later signatures keep the earlier ones valid, whatever the profiles', async () => {
  let atual = documento();
  const ordem = [['pdf-serpro', 'fulano'], ['pdf-pades', 'empresa'], ['pdf-tjrj', 'fulano'], ['pdf-adobe', 'empresa'], ['pdf-pades', 'fulano']];
  for (const [i, [id, quem]] of ordem.entries()) {
    const perfil = perfilPorId(id);
    atual = await assinarPdf(atual, perfil, quem === 'fulano' ? fulano : empresa, { agora: AGORA });
    const { assinaturas, texto } = bancada.pdfsig(atual);
    assert.equal(assinaturas.length, i + 1, texto);
    assert.ok(assinaturas.every((a) => a.valida), texto);
    assert.deepEqual(assinaturas.map((a) => a.total), ordem.slice(0, i + 1).map((_, k) => k === i), texto);
    assert.ok(assinaturas[0].confiavel && assinaturas[1]?.confiavel !== false, texto);
    assinaturas.forEach((a, k) => {
      const openssl = bancada.openssl(a.cms, cobertos(atual, a.faixas), { cades: usaCades(perfilPorId(ordem[k][0])) });
      assert.ok(openssl.ok, `${id} #${k + 1}: ${openssl.saida}`);
    });
    assert.ok(bancada.qpdf(atual).ok, id);
    await comoPdfsig(atual, assinaturas, ordem.slice(0, i + 1).map(([p]) => perfilPorId(p)), id);
  }
});

// Bounding box of the pixels that are not white: [x0, y0, x1, y1], x1 and y1 exclusive.
function caixaDeTinta(raster, teste = (r, g, b) => r < 250 || g < 250 || b < 250) {
  const { largura, altura, rgb } = raster;
  let caixa = null;
  for (let y = 0; y < altura; y++) {
    for (let x = 0; x < largura; x++) {
      const i = (y * largura + x) * 3;
      if (!teste(rgb[i], rgb[i + 1], rgb[i + 2])) continue;
      if (!caixa) caixa = [x, y, x + 1, y + 1];
      else caixa = [Math.min(caixa[0], x), Math.min(caixa[1], y), Math.max(caixa[2], x + 1), Math.max(caixa[3], y + 1)];
    }
  }
  return caixa;
}

const colorido = (r, g, b) => Math.max(r, g, b) - Math.min(r, g, b) > 60;

test('the stamp lands in its rectangle on pages turned 0, 90, 180 and 270 degrees (pdftoppm and mutool)', async () => {
  mkdirSync(RESULTADOS, { recursive: true });
  const visivel = caixaVisivel([0, 0, 595, 842], [20, 30, 575, 812]);
  const perfil = perfilPorId('pdf-pades');
  const casos = [ // [rotation, stamp options]
    [0, { posicao: 'inferior-direita' }],
    [90, { posicao: 'inferior-direita' }],
    [180, { posicao: 'superior-esquerda' }],
    [270, { posicao: 'inferior-esquerda' }],
    [90, { retangulo: { pagina: 1, esquerda: 130.5, topo: 400.25, largura: 200 } }],
    // above the top of the page as displayed: moved down into it
    [270, { modo: 'resumido', retangulo: { pagina: 1, esquerda: 300, topo: 700, largura: 180, altura: 60 } }],
  ];
  for (const [giro, extra] of casos) {
    const carimbo = { modo: 'detalhado', pagina: 1, ...extra };
    const caso = `${giro}° ${JSON.stringify(extra)}`;
    const entrada = documento({ texto: '', pagina: `/Rotate ${giro}/CropBox[20 30 575 812]` });
    const saida = await assinarPdf(entrada, perfil, fulano, { agora: AGORA, carimbo });
    const layout = calcularLayoutCarimbo(montarEntradaCarimbo(carimbo, identificarCertificado(fulano.certificado),
      { nomeCompleto: perfil.nomeCompleto, nomeCarimbo: perfil.nomeCarimbo, hash: perfil.cms.hash }, AGORA));
    const exibida = caixaExibida(visivel, giro);
    const pedido = carimbo.retangulo ?? posicaoAncorada(exibida, carimbo.posicao, layout.largura, layout.altura);
    const lugar = limitarNaPagina(exibida, pedido.esquerda, pedido.topo, layout.largura, layout.altura);
    // top-left frame of the page as displayed: one pixel per point at 72 dpi
    const x = lugar.esquerda - exibida[0];
    const y = exibida[3] - lugar.topo;
    const esperado = [x, y, x + layout.largura, y + layout.altura];
    const { x: lx, y: ly, lado } = layout.logo;
    const logoEsperado = [x + lx, y + layout.altura - ly - lado, x + lx + lado, y + layout.altura - ly];
    // two renderers of their own: poppler and MuPDF
    for (const [motor, raster] of [['pdftoppm', bancada.raster(saida)], ['mutool', bancada.rasterMupdf(saida)]]) {
      assert.deepEqual([raster.largura, raster.altura], [Math.round(exibida[2] - exibida[0]), Math.round(exibida[3] - exibida[1])], `${motor} ${caso}`);
      const tinta = caixaDeTinta(raster);
      tinta.forEach((v, i) => assert.ok(Math.abs(v - esperado[i]) <= 1.5, `${motor} ${caso}: ink ${tinta} expected ${esperado}`));
      // the logo (the only colour) sits at the stamp's left, upright
      const logo = caixaDeTinta(raster, colorido);
      logo.forEach((v, i) => assert.ok(Math.abs(v - logoEsperado[i]) <= 3, `${motor} ${caso}: logo ${logo} expected ${logoEsperado}`));
    }
    if (!carimbo.retangulo) bancada.png(saida, 1, join(RESULTADOS, `pades-carimbo-girada-${giro}`));
  }
});
