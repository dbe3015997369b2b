// The analysis tools' pure parts in Node: lines into paragraphs, the
// comparison's operations and report, the redaction patterns, the byte
// search, the redaction scale and the queue of page pictures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  MAX_PIXELS_TARJA, PADROES_TARJA, buscaBytes, diferencas, escalaTarja, filaDeCodificacao, linhasComparacao, linhasDosItens, linhasEmParagrafos, padraoTarja,
  caixasTarja, camposQueCasam, trechosNaQuebra, trechosTarja,
} from './ferramentas-analise.js';

test('linhas em parágrafos: fim de frase, linha vazia e início de item de lista', () => {
  const casos = [
    [['Primeira linha', 'continua aqui.', 'Outra frase'], ['Primeira linha continua aqui.', 'Outra frase']],
    [['Texto sem ponto', '', 'depois'], ['Texto sem ponto', 'depois']],
    [['Pedidos', '- citação', '– intimação', '— custas', '• prova', '* outra'], ['Pedidos', '- citação', '– intimação', '— custas', '• prova', '* outra']],
    [['Itens', 'a) um', '(b) dois', 'iv) três', '(IX) quatro'], ['Itens', 'a) um', '(b) dois', 'iv) três', '(IX) quatro']],
    [['Lista', '1. um', '2 ) dois', '10- três', '§ 1º parágrafo', 'Art. 5 caput', 'Art 6 outro'], ['Lista', '1. um', '2 ) dois', '10- três', '§ 1º parágrafo', 'Art. 5 caput', 'Art 6 outro']],
    // Words that only look like item starts keep the paragraph open.
    [['O réu', 'Arthur disse', 'ab) não é item', '12a não é item'], ['O réu Arthur disse ab) não é item 12a não é item']],
    [['Ele disse "basta."', 'Seguinte', 'fim (art. 5.)', 'novo [nota.]', 'Mais'], ['Ele disse "basta."', 'Seguinte fim (art. 5.)', 'novo [nota.]', 'Mais']],
    [["termina com 'aspas.'", 'e sim;', 'pergunta?', 'e exclama!', 'dois pontos:', 'x'], ["termina com 'aspas.'", 'e sim;', 'pergunta?', 'e exclama!', 'dois pontos:', 'x']],
    [['  espaços  ', '   ', 'fim'], ['espaços', 'fim']],
  ];
  for (const [linhas, esperado] of casos) assert.deepEqual(linhasEmParagrafos(linhas), esperado, linhas.join(' | '));
});

test('linhas dos itens: fim de linha, espaços finais e a última linha só quando tem texto', () => {
  const itens = [{ str: 'Olá ' }, { str: 'mundo  ', hasEOL: true }, { str: '', hasEOL: true }, { str: 'fim' }, { type: 'beginMarkedContent' }];
  assert.deepEqual(linhasDosItens(itens), ['Olá mundo', '', 'fim']);
  assert.deepEqual(linhasDosItens([{ str: 'a', hasEOL: true }, { str: '   ' }]), ['a']);
});

test('comparação: empate remove primeiro, trechos iguais entre mudanças, corte em 600 e limite de 400 diferenças', () => {
  assert.deepEqual(diferencas(['a', 'x', 'c'], ['a', 'y', 'c']), [['igual', 'a'], ['del', 'x'], ['add', 'y'], ['igual', 'c']]);
  assert.deepEqual(diferencas(['a'], []), [['del', 'a']]);
  assert.deepEqual(diferencas([], ['b']), [['add', 'b']]);
  assert.deepEqual(linhasComparacao(diferencas(['a', 'b'], ['a', 'b']), 'v1.pdf', 'v2.pdf'), [{ tipo: 'ok', txt: 'Os textos são iguais.' }]);

  const longo = 'x'.repeat(700);
  const linhas = linhasComparacao(diferencas(['a', 'b', longo, 'c', 'd'], ['a', 'b', 'c', 'novo', 'd']), 'v1.pdf', 'v2.pdf');
  assert.deepEqual(linhas, [
    { tipo: 'info', txt: '1 parágrafo(s) só na versão antiga (v1.pdf) e 1 só na nova (v2.pdf).' },
    { tipo: 'igual', txt: '… 2 parágrafo(s) iguais …' },
    { tipo: 'del', txt: `Removido: ${'x'.repeat(600)}…` },
    { tipo: 'igual', txt: '… 1 parágrafo(s) iguais …' },
    { tipo: 'add', txt: 'Acrescentado: novo' },
  ]);

  // 450 changes, each after an equal paragraph: 400 written, the run markers keep coming, a last warning.
  const antigo = [];
  const novo = [];
  for (let i = 0; i < 450; i++) {
    antigo.push(`igual ${i}`);
    novo.push(`igual ${i}`, `novo ${i}`);
  }
  const muitas = linhasComparacao(diferencas(antigo, novo), 'a.pdf', 'b.pdf');
  assert.equal(muitas.filter((l) => l.tipo === 'add').length, 400);
  assert.equal(muitas.filter((l) => l.tipo === 'igual').length, 450);
  assert.deepEqual(muitas.at(-1), { tipo: 'aviso', txt: 'Mostrando as primeiras 400 diferenças de 450.' });
});

test('comparação: acima de 9.000.000 células recusa com a frase em português', () => {
  const a = Array.from({ length: 3001 }, (_, i) => `a${i}`);
  const b = Array.from({ length: 3000 }, (_, i) => `b${i}`);
  assert.throws(() => diferencas(a, b), { name: 'ErroFerramenta', message: 'Os documentos são grandes demais para comparar aqui. Compare partes menores.' });
  assert.equal(diferencas(a.slice(0, 3000), b).length, 6000);
});

test('padrões da tarja: o que deve e o que não deve casar', () => {
  const casa = (chave, texto) => (texto.match(new RegExp(PADROES_TARJA[chave], 'gi')) ?? []);
  const tabela = [
    ['cpf', 'CPF 123.456.789-09 e 12345678909.', ['123.456.789-09', '12345678909']],
    ['cpf', 'processo 1234567890123 e 123.456.789-0', []],
    ['cnpj', 'CNPJ 12.345.678/0001-95 ou 12345678000195', ['12.345.678/0001-95', '12345678000195']],
    ['email', 'escreva a maria.silva+adv@escritorio.com.br, ou a x@y', ['maria.silva+adv@escritorio.com.br']],
    ['telefone', 'Fone (21) 98765-4321, 21 3456-7890 e 2198765432', ['(21) 98765-4321', '21 3456-7890', '2198765432']],
    ['telefone', 'ano 2024, valor 1234-56', []],
  ];
  for (const [chave, texto, esperado] of tabela) assert.deepEqual(casa(chave, texto), esperado, `${chave}: ${texto}`);
});

test('busca da tarja: tipos escolhidos, termos escapados com espaços flexíveis, nada escolhido falha', () => {
  const p = padraoTarja({ cpf: 'sim', cnpj: 'nao', email: 'nao', telefone: 'nao', termos: ' Maria  da Silva \n\n a+b (c) \n' });
  assert.deepEqual('MARIA DA\nSILVA, 123.456.789-09, a+b (c), ab'.match(p), ['MARIA DA\nSILVA', '123.456.789-09', 'a+b (c)']);
  assert.throws(() => padraoTarja({ cpf: 'nao', termos: '  \n ' }), { message: 'Escolha ao menos um tipo de dado ou digite um termo.' });
});

test('tarja de números partidos entre itens: cada parte coberta, sem perder o que já casava', () => {
  const padrao = padraoTarja({ cpf: 'sim', cnpj: 'sim', email: 'nao', telefone: 'sim' });
  const itens = (...strs) => strs.map((str) => ({ str }));
  const tabela = [
    // [rótulo, textos dos itens, trechos cobertos por item]
    ['CPF partido no hífen', ['inscrito no CPF 123.456.789-', '00, residente'], [[0, [[16, 28]]], [1, [[0, 2]]]]],
    ['CNPJ partido no ponto, espaço e item vazio entre as linhas', ['CNPJ 12.345. ', ' ', '678/0001-90 '], [[0, [[5, 12]]], [2, [[0, 11]]]]],
    ['telefone partido no nono dígito', ['Fone (11) 9', '8765-4321.'], [[0, [[5, 11]]], [1, [[0, 9]]]]],
    ['na mesma linha em dois itens', ['CPF 123.456', '.789-09 e mais'], [[0, [[4, 11]]], [1, [[0, 7]]]]],
    // The next line starts with digits: the CPF still matches on its own.
    ['CPF inteiro seguido de número', ['CPF 123.456.789-09', '2023 foi o ano'], [[0, [[4, 18]]]]],
    ['texto sem número partido', ['ano de 20', 'e poucos'], []],
  ];
  for (const [rotulo, strs, esperado] of tabela) {
    assert.deepEqual([...trechosTarja(itens(...strs), padrao)], esperado, rotulo);
  }
});

test('busca de bytes e escala da tarja dentro de 24 milhões de pixels', () => {
  const b = new TextEncoder().encode('%PDF-1.7 /ByteRange [0 1] /Byt');
  assert.equal(buscaBytes(b, '/ByteRange'), 9);
  assert.equal(buscaBytes(b, '/Encrypt'), -1);
  assert.equal(buscaBytes(b, '/Byt'), 9);
  assert.equal(buscaBytes(b.subarray(0, 12), '/ByteRange'), -1);
  assert.equal(escalaTarja(595, 842), 2);
  const s = escalaTarja(14400, 14400);
  assert.ok(s < 2 && Math.ceil(14400 * s) ** 2 <= MAX_PIXELS_TARJA, String(s));
});

test('fila de imagens: entregues na ordem das páginas, no máximo três esperando, uma só quando grandes, e abandonadas sem erro solto', async () => {
  // Each encoding is settled by hand; `pixels` per page.
  const casos = [
    // [rótulo, pixels de cada página, quantas esperam no máximo depois de cada entrada]
    ['pequenas', [2e6, 2e6, 2e6, 2e6, 2e6], [1, 2, 3, 3, 3]],
    ['grandes', [9e6, 9e6, 9e6], [1, 1, 1]],
    ['uma grande entre pequenas', [2e6, 15e6, 2e6, 2e6, 2e6], [1, 1, 1, 2, 3]],
  ];
  for (const [rotulo, pixels, esperando] of casos) {
    const entregues = [];
    const fila = filaDeCodificacao((bytes, n) => { entregues.push([n, bytes]); });
    const pendentes = [];
    const vistos = [];
    for (const [n, px] of pixels.entries()) {
      let resolver;
      const bytes = new Promise((ok) => { resolver = ok; });
      pendentes.push(() => resolver(`img${n}`));
      // Settle the later ones first: the queue still hands them on in order.
      for (let k = pendentes.length - 1; k >= 0; k--) pendentes[k]();
      await fila.por(bytes, px, n);
      vistos.push(pendentes.length - entregues.length);
    }
    await fila.esvaziar();
    assert.deepEqual(entregues, pixels.map((_, n) => [n, `img${n}`]), rotulo);
    assert.deepEqual(vistos, esperando, rotulo);
  }
  const fila = filaDeCodificacao(() => {});
  await fila.por(Promise.reject(new Error('sem memória')), 1, 0);
  fila.abandonar();
  await fila.esvaziar();
});

test('tarja na virada da página: o fim de uma página com o começo da outra, por cima do número da folha e do cabeçalho', () => {
  const padrao = padraoTarja({ cpf: 'sim', cnpj: 'sim', email: 'nao', telefone: 'sim' });
  const itens = (...strs) => strs.map((str) => ({ str }));
  const tabela = [
    // [rótulo, itens da página de antes, itens da de depois, trechos de antes, trechos de depois]
    ['CPF com número da folha e cabeçalho no meio', ['Testemunha', 'CPF sob o n. 987.654.321-', 'fl. 1'], ['Petição inicial', '10, residente', 'mais'],
      [[1, [[13, 25]]]], [[1, [[0, 2]]]]],
    ['telefone partido no meio do número', ['telefone (21) 9876'], ['5-4321, em horário'], [[0, [[9, 18]]]], [[0, [[0, 6]]]]],
    // A whole number on either side is the page's own match, not the break's.
    ['números inteiros dos dois lados', ['CPF 123.456.789-09'], ['(21) 98765-4321 fim'], [], []],
    ['número da folha seguido de número no topo', ['fim do texto', 'fl. 1'], ['2023 foi o ano'], [], []],
    ['página vazia', [], ['10, residente'], [], []],
  ];
  for (const [rotulo, antes, depois, esperadoAntes, esperadoDepois] of tabela) {
    const [a, d] = trechosNaQuebra(itens(...antes), itens(...depois), padrao);
    assert.deepEqual([[...a], [...d]], [esperadoAntes, esperadoDepois], rotulo);
  }
});

test('caixa da tarja: os quatro cantos do trecho pelo giro inteiro do item, também com a página girada', () => {
  const padrao = padraoTarja({ cpf: 'sim', cnpj: 'nao', email: 'nao', telefone: 'nao' });
  // A viewport at scale 1 of a 600 × 800 page turned by `rotate` (the same matrices pdf.js builds).
  const viewport = (rotate) => {
    const m = { 0: [1, 0, 0, -1, 0, 800], 90: [0, 1, 1, 0, 0, 0], 180: [-1, 0, 0, 1, 600, 0], 270: [0, -1, -1, 0, 800, 600] }[rotate];
    return { scale: 1, convertToViewportPoint: (x, y) => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]] };
  };
  // Fractions by character count: the item is 10 characters of 10 points each.
  const medir = (t, a, b) => [a / t.length, b / t.length];
  const item = (transform) => ({ str: '12345678909', width: 110, height: 10, transform });
  const tabela = [
    // [rótulo, transformação do item, giro da página, caixa esperada (mínimos e máximos dos cantos)]
    ['reto', [10, 0, 0, 10, 100, 500], 0, [95.5 - 2, 800 - 509.8 - 2, 214.5 + 2, 800 - 497.2 + 2]],
    ['texto a 90°', [0, 10, -10, 0, 100, 500], 0, [100 - 9.8 - 2, 800 - 614.5 - 2, 100 + 2.8 + 2, 800 - 495.5 + 2]],
    ['texto a 180°', [-10, 0, 0, -10, 100, 500], 0, [100 - 114.5 - 2, 800 - 502.8 - 2, 100 + 4.5 + 2, 800 - 490.2 + 2]],
    ['texto a 270° em página com /Rotate 90', [0, -10, 10, 0, 100, 500], 90, [500 - 114.5 - 2, 100 - 2.8 - 2, 500 + 4.5 + 2, 100 + 9.8 + 2]],
  ];
  for (const [rotulo, transform, rotate, esperado] of tabela) {
    const [cantos] = caixasTarja([item(transform)], padrao, viewport(rotate), medir);
    assert.equal(cantos.length, 4, rotulo);
    const xs = cantos.map((c) => c[0]);
    const ys = cantos.map((c) => c[1]);
    const obtido = [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
    obtido.forEach((v, k) => assert.ok(Math.abs(v - esperado[k]) < 1e-6, `${rotulo}: ${obtido} ≠ ${esperado}`));
  }
});

test('campos que casam: valor, texto desenhado, lista de escolhas; identificação do objeto', () => {
  const padrao = padraoTarja({ cpf: 'sim', cnpj: 'nao', email: 'nao', telefone: 'sim' });
  const anots = [
    { annotationType: 20, id: '12R', rect: [0, 0, 1, 1], fieldValue: '222.333.444-55' },
    { annotationType: 20, id: '13R2', rect: [0, 0, 1, 1], fieldValue: 'Joana', textContent: ['(21) 3456-7890'] },
    { annotationType: 20, id: '14R', rect: [0, 0, 1, 1], fieldValue: ['RJ', '11122233344'] },
    { annotationType: 20, id: '15R', rect: [0, 0, 1, 1], fieldValue: 'Joana Pereira Souza' },
    { annotationType: 2, id: '16R', rect: [0, 0, 1, 1], contents: '222.333.444-55' },
    { annotationType: 20, id: 'annot_inline', rect: [0, 0, 1, 1], fieldValue: '222.333.444-55' },
  ];
  assert.deepEqual(camposQueCasam(anots, padrao).map((c) => c.ref), ['12 0', '13 2', '14 0', null]);
});
