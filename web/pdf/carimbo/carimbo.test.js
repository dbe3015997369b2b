// The stamp's layout: sizes and their limits, lines by mode and switch,
// wrapping, the letter-size search, the drawing operators, the date and
// algorithm texts, and the preview's warnings and size text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  calcularLayoutCarimbo, camposPadraoCarimbo, dataCurta, desenharCarimbo, deWinAnsi, linhaData, linhasCarimbo,
  montarEntradaCarimbo, quebrarLinhas, tamanhosCarimbo, textoAlgoritmo,
} from './carimbo.js';
import { avisosCarimbo, identidadeExemplo, layoutPrevia, medidasCarimbo, perfilExemplo } from './carimbo-previa.js';

// dates and the date line are local: Brasília
process.env.TZ = 'America/Sao_Paulo';

const AGORA = new Date('2025-03-04T13:22:33Z');
const PERFIL = { nomeCompleto: 'PAdES AD-RB (ICP-Brasil)', nomeCarimbo: 'PAdES', hash: 'SHA-256' };
const entrada = (opcoes = {}, identidade = identidadeExemplo) => montarEntradaCarimbo(opcoes, identidade, PERFIL, AGORA);
const layout = (opcoes, identidade) => calcularLayoutCarimbo(entrada(opcoes, identidade));
const textos = (l) => l.linhas.map((x) => deWinAnsi(x.texto));
const ENTRELINHA = 1.18;
const bloco = (l) => l.linhas.reduce((s, x) => s + x.tam * ENTRELINHA, 0);
const perto = (a, b, msg) => assert.ok(Math.abs(a - b) < 1e-9, `${msg}: ${a} ≠ ${b}`);

test('dates, the algorithm and the default tables', () => {
  assert.equal(linhaData(AGORA), "Data: 2025.03.04 10:22:33 -03'00'");
  assert.equal(linhaData(AGORA, 'Dados'), "Dados: 2025.03.04 10:22:33 -03'00'");
  assert.equal(dataCurta(new Date(2026, 0, 5)), '05/01/2026');
  assert.equal(textoAlgoritmo('SHA-512'), 'SHA-512 com RSA');
  assert.deepEqual(tamanhosCarimbo, { detalhado: { largura: 300, altura: 95 }, resumido: { largura: 165, altura: 45 } });
  assert.deepEqual(Object.entries(camposPadraoCarimbo).filter(([, v]) => !v).map(([k]) => k), ['marca']);
});

test('the layout input: sizes from the rectangle or the options, cut at 560 × 400, the date label by mode', () => {
  const casos = [ // [options, width, height]
    [{}, undefined, undefined],
    [{ largura: 250, altura: 80 }, 250, 80],
    [{ largura: 900, altura: 900 }, 560, 400],
    [{ largura: 250, altura: 80, retangulo: { largura: 200 } }, 200, undefined],
    [{ retangulo: { largura: 700, altura: 500 } }, 560, 400],
    [{ largura: Number.NaN, altura: Infinity }, undefined, undefined],
  ];
  for (const [opcoes, largura, altura] of casos) {
    const e = entrada(opcoes);
    assert.deepEqual([e.largura, e.altura], [largura, altura], JSON.stringify(opcoes));
  }
  assert.equal(entrada({ modo: 'resumido' }).dados, "Dados: 2025.03.04 10:22:33 -03'00'");
  assert.equal(entrada({ modo: 'qualquer' }).modo, 'detalhado');
  assert.equal(entrada({}).dados, "Data: 2025.03.04 10:22:33 -03'00'");
  assert.equal(entrada({}).algoritmo, 'SHA-256 com RSA');
  assert.deepEqual([entrada({}).borda, entrada({ borda: 0 }).borda, entrada({ borda: false }).borda], [true, true, false]);
});

test('standard lines by mode and switch', () => {
  const completa = { ...identidadeExemplo, responsavel: 'BELTRANO RESPONSÁVEL', oab: 'OAB/SP 123.456' };
  assert.deepEqual(linhasCarimbo(entrada({}, completa)).map((l) => [l.texto, l.negrito, l.rel, l.cinza]), [
    ['Assinado de forma digital por NOME DO TITULAR DE EXEMPLO', true, 1.05, false],
    ['CPF: 000.000.000-00', false, 1, false],
    ['Responsável: BELTRANO RESPONSÁVEL', false, 1, false],
    ['Certificado: e-CPF A1 — AC DE EXEMPLO', false, 1, false],
    ['Nº de série: 0A1B2C3D…4E5F6A7B', false, 1, false],
    [`Válido de ${dataCurta(identidadeExemplo.validoDe)} a ${dataCurta(identidadeExemplo.validoAte)}`, false, 1, false],
    ['OAB/SP 123.456', false, 1, false],
    ['Tipo de assinatura: PAdES AD-RB (ICP-Brasil)', true, 1, false],
    ['Algoritmo: SHA-256 com RSA', false, 1, false],
    ["Data: 2025.03.04 10:22:33 -03'00'", false, 1, false],
    ['Confira em validar.iti.gov.br', false, 0.85, true],
  ]);
  assert.deepEqual(linhasCarimbo(entrada({ modo: 'resumido', campos: { marca: true } })).map((l) => [l.texto, l.negrito, l.rel, l.cinza]), [
    ['Assinado de forma digital por', false, 0.9, false],
    ['NOME DO TITULAR DE EXEMPLO', true, 1.05, false],
    ['CPF: 000.000.000-00', false, 1, false],
    ['Tipo: PAdES', true, 0.9, false],
    ["Dados: 2025.03.04 10:22:33 -03'00'", false, 0.9, false],
    ['Corvalindo PDF e Selarium', false, 0.72, true],
  ]);
  const casos = [ // [identity change, switches, the lines expected among the texts, and those not]
    [{ emissor: '' }, {}, ['Certificado: e-CPF A1'], []],
    [{ tipo: '', emissor: 'AC X' }, {}, ['Certificado: AC X'], []],
    [{ tipo: '', emissor: '' }, {}, [], ['Certificado:']],
    [{ documento: null }, {}, [], ['CPF:']],
    [{}, { serie: false, validar: false, outra: true }, [], ['Nº de série', 'Confira em']],
    [{}, { marca: true }, ['Corvalindo PDF e Selarium'], []],
  ];
  for (const [mudanca, campos, com, sem] of casos) {
    const linhas = linhasCarimbo(entrada({ campos }, { ...identidadeExemplo, ...mudanca })).map((l) => l.texto);
    for (const t of com) assert.ok(linhas.includes(t), `${t} in ${linhas}`);
    for (const t of sem) assert.ok(!linhas.some((l) => l.startsWith(t)), `${t} not in ${linhas}`);
  }
});

test('free text: its first ten lines replace the standard ones; white space only does not', () => {
  const doze = Array.from({ length: 12 }, (_, i) => `Linha ${i + 1}`).join('\r\n');
  const livre = linhasCarimbo(entrada({ texto: doze }));
  assert.deepEqual(livre.map((l) => l.texto), Array.from({ length: 10 }, (_, i) => `Linha ${i + 1}`));
  assert.ok(livre.every((l) => !l.negrito && l.rel === 1 && !l.cinza));
  assert.equal(linhasCarimbo(entrada({ texto: ' \n\t ' }))[0].texto, 'Assinado de forma digital por NOME DO TITULAR DE EXEMPLO');
});

test('wrapping fills greedily at single spaces and never breaks a word', () => {
  const e = { texto: 'um dois três quatro', negrito: false };
  // Helvetica at 10 pt: "um dois" 36.7 pt, "um dois três" 58.9 pt
  const casos = [ // [width, lines]
    [1000, ['um dois tr\xeas quatro']],
    [60, ['um dois tr\xeas', 'quatro']],
    [40, ['um dois', 'tr\xeas', 'quatro']],
    [1, ['um', 'dois', 'tr\xeas', 'quatro']],
  ];
  for (const [largura, linhas] of casos) assert.deepEqual(quebrarLinhas(e, 10, largura), linhas, String(largura));
  // a character outside WinAnsi is replaced before measuring
  assert.deepEqual(quebrarLinhas({ texto: 'π≈3', negrito: true }, 10, 1000).length, 1);
});

test('automatic size: 300 wide, letter 7, the height grows past 95 only when the lines need it', () => {
  const padrao = layout({});
  assert.deepEqual([padrao.largura, padrao.altura, padrao.tamLetra, padrao.tamLetraNormal, padrao.encolhido, padrao.cortado], [300, 95, 7, 7, false, false]);
  assert.deepEqual(padrao.logo, { x: 4, y: 20.5, lado: 54 });
  assert.ok(padrao.linhas.every((l) => l.x === 65.5 && l.larguraPdf <= 230.5 + 0.01));
  const longo = layout({}, { ...identidadeExemplo, titular: 'NOME MUITO COMPRIDO '.repeat(12).trim(), emissor: 'AUTORIDADE CERTIFICADORA '.repeat(6).trim() });
  assert.ok(longo.altura > 95);
  perto(longo.altura, bloco(longo) + 2 * 4 + 2, 'height');
  assert.equal(longo.logo.y, (longo.altura - 54) / 2);
  // lines go down from the top margin, each baseline 0.2 × size above its line's bottom
  let topo = longo.altura - Math.max(4, (longo.altura - bloco(longo)) / 2);
  for (const l of longo.linhas) {
    topo -= l.tam * ENTRELINHA;
    perto(l.y, topo + 0.2 * l.tam, deWinAnsi(l.texto));
  }
});

test('fixed size: the letter goes down in quarter points until the lines fit, then the stamp is cut', () => {
  const seis = { serie: false, validade: false, validar: false };
  const casos = [ // [options, letter size, shrunk, cut]
    [{ largura: 200, altura: 60, campos: seis }, null, true, false],
    [{ largura: 200, altura: 60 }, 4.5, true, true],
    [{ largura: 200, altura: 200 }, 7.5, false, false],
    [{ largura: 200, altura: 24 }, 4.5, true, true],
    [{ largura: 560, altura: 400 }, 7.5, false, false],
  ];
  for (const [opcoes, tam, encolhido, cortado] of casos) {
    const l = layout(opcoes);
    const caso = JSON.stringify(opcoes);
    assert.deepEqual([l.largura, l.altura, l.tamLetraNormal, l.encolhido, l.cortado], [opcoes.largura, opcoes.altura, 7.5, encolhido, cortado], caso);
    if (tam !== null) assert.equal(l.tamLetra, tam, caso);
    assert.equal((7.5 - l.tamLetra) % 0.25, 0, caso);
    const m = 4;
    if (!cortado) {
      assert.ok(bloco(l) <= opcoes.altura - 2 * m + 1e-9, caso);
      const area = opcoes.largura - l.linhas[0].x - m;
      assert.ok(l.linhas.every((x) => x.larguraPdf <= area + 0.01), caso);
    }
  }
  // 200 × 60 with six lines: somewhere between the two ends, and a quarter point more would not fit
  const l = layout({ largura: 200, altura: 60, campos: seis });
  assert.ok(l.tamLetra < 7.5 && l.tamLetra > 4.5, String(l.tamLetra));
  const k = (l.tamLetra + 0.25) / l.tamLetra;
  const area = 200 - l.linhas[0].x - 4;
  assert.ok(bloco(l) * k > 52 || l.linhas.some((x) => x.larguraPdf * k > area + 0.01), 'a quarter point more fits too');
});

test('limits: a width of 40 or less and a height of 20 or less count as not given', () => {
  const casos = [ // [options, width, height, letter size]
    [{ largura: 40, altura: 20 }, 300, 95, 7],
    [{ largura: 41, altura: 200 }, 41, 200, null],
    [{ modo: 'resumido' }, 165, 45, null],
    [{ modo: 'resumido', largura: 40, altura: 20 }, 165, 45, null],
    [{ modo: 'resumido', altura: 21 }, 165, 21, null],
  ];
  for (const [opcoes, largura, altura, tam] of casos) {
    const l = layout(opcoes);
    assert.deepEqual([l.largura, l.altura], [largura, altura], JSON.stringify(opcoes));
    if (tam !== null) assert.equal(l.tamLetra, tam, JSON.stringify(opcoes));
  }
});

test('resumido: 165 × 45, letter from 8 down, shrinking told only when the user gave a width', () => {
  const r = layout({ modo: 'resumido' });
  assert.deepEqual([r.largura, r.altura, r.tamLetraNormal, r.cortado], [165, 45, 8, false]);
  assert.ok(r.tamLetra < 8, 'five lines do not fit 45 points at 8');
  assert.equal(r.encolhido, false);
  assert.deepEqual(r.logo, { x: 2.25, y: 2.25, lado: 40.5 });
  assert.ok(r.linhas.every((l) => l.x === 46.875 && l.larguraPdf <= 115.875 + 0.01));
  assert.equal(layout({ modo: 'resumido', largura: 165 }).encolhido, true);
  // a single word wider than the text area: searched down to 4.5 and cut
  const palavra = layout({ modo: 'resumido' }, { ...identidadeExemplo, titular: 'PALAVRAÚNICAMUITOLONGAQUENÃOCABENALINHADOCARIMBO' });
  assert.deepEqual([palavra.tamLetra, palavra.cortado], [4.5, true]);
  const fixo = layout({ largura: 100, altura: 300 }, { ...identidadeExemplo, titular: 'PALAVRAÚNICAMUITOLONGAQUENÃOCABENALINHA' });
  assert.deepEqual([fixo.tamLetra, fixo.cortado], [4.5, true]);
  assert.ok(fixo.linhas.some((l) => deWinAnsi(l.texto) === 'PALAVRAÚNICAMUITOLONGAQUENÃOCABENALINHA'), 'the word stays whole on its line');
});

test('drawing: border, logo and one text object per line, numbers with two decimals at most', () => {
  const d = desenharCarimbo(entrada({ modo: 'resumido', texto: 'Preço: € 10 (dez)\nLinha 2' }));
  const linhas = d.conteudo.split('\n');
  assert.equal(linhas.pop(), '');
  assert.deepEqual([d.largura, d.altura, d.usaLogo], [165, 45, true]);
  assert.equal(linhas[0], 'q 0.78 G 0.5 w 0.25 0.25 164.5 44.5 re S Q');
  assert.equal(linhas[1], 'q 40.5 0 0 40.5 2.25 2.25 cm /Logo Do Q');
  assert.match(linhas[2], /^BT \/Helv 8 Tf 0 g 46\.88 \d+(\.\d{1,2})? Td \(Pre\\347o: \\200 10 \\\(dez\\\)\) Tj ET$/);
  assert.match(linhas[3], /^BT \/Helv 8 Tf 0 g 46\.88 \d+(\.\d{1,2})? Td \(Linha 2\) Tj ET$/);
  assert.equal(linhas.length, 4);
  const semBorda = desenharCarimbo(entrada({ borda: false }));
  assert.match(semBorda.conteudo, /^q 54 0 0 54 4 20\.5 cm \/Logo Do Q\n/);
  // grey lines and bold ones
  assert.match(semBorda.conteudo, /BT \/HelvB 7\.35 Tf 0 g 65\.5 [\d.]+ Td \(Assinado de forma digital por NOME DO TITULAR DE EXEMPLO\) Tj ET/);
  assert.match(semBorda.conteudo, /BT \/Helv 5\.95 Tf 0\.4 g 65\.5 [\d.]+ Td \(Confira em validar\.iti\.gov\.br\) Tj ET/);
  assert.doesNotMatch(semBorda.conteudo.replace(/\(.*\) Tj/g, ''), /\d\.\d{3}|-0[ .]|NaN|Infinity|e[+-]/);
});

test('WinAnsi back to Unicode, the five empty codes kept', () => {
  assert.equal(deWinAnsi('\x80\x8a\x97\x9f\xe9'), '€Š—Ÿé');
  assert.equal(deWinAnsi('\x81\x8d\x8f\x90\x9d'), '\x81\x8d\x8f\x90\x9d');
});

test('preview: example data, warnings and the size text', () => {
  const exemplo = layoutPrevia({});
  assert.ok(exemplo.linhas.some((l) => l.texto.includes('NOME DO TITULAR DE EXEMPLO')));
  assert.ok(exemplo.linhas.some((l) => l.texto === 'Tipo de assinatura: Assinatura digital'));
  assert.deepEqual(perfilExemplo, { nomeCompleto: 'Assinatura digital', nomeCarimbo: 'Assinatura digital', hash: 'SHA-256' });
  assert.equal(medidasCarimbo({ largura: 300.4, altura: 94.6 }), '300 × 95 pt');
  const casos = [ // [layout flags, warnings]
    [{ cortado: false, encolhido: false }, []],
    [{ cortado: false, encolhido: true, tamLetraNormal: 7.5, tamLetra: 6.25 }, ['A letra foi reduzida de 7,5 para 6,3 pt para o texto caber no tamanho informado.']],
    [{ cortado: true, encolhido: true }, ['O texto não cabe neste tamanho: parte dele ficará cortada. Aumente a altura ou a largura, ou desligue algumas linhas.']],
  ];
  for (const [l, avisos] of casos) assert.deepEqual(avisosCarimbo(l), avisos, JSON.stringify(l));
  assert.deepEqual(avisosCarimbo(layout({ largura: 200, altura: 24 })).length, 1);
});
