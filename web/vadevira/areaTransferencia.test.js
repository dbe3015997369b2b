import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gradeFalsa, escrever } from './testes/gradeFalsa.js';
import { criarComandos } from './comandos.js';
import { tsvQuote, parseTsv, serieDe, textosEstatistica, MSG_FORA_DA_FOLHA, MAX_CELULAS_ESTATISTICA } from './areaTransferencia.js';
import { LAST_ROW, LAST_COL } from './valores.js';

const g1 = (r1, c1, r2 = r1, c2 = c1) => ({ r1, c1, r2, c2 });

function montar() {
  const g = gradeFalsa();
  const app = { wb: g.wb, grid: g, alertas: [], toasts: [], alertBox(t) { app.alertas.push(t); }, toast(t) { app.toasts.push(t); } };
  const A = criarComandos(app);
  return { g, app, A, s: g.sheet, wb: g.wb, sel: (r, a) => g.select(r, a) };
}

function retrato(wb, s) {
  const celulas = {};
  for (const [r, c] of wb.hf.getSheetCells(s.id)) celulas[`${r},${c}`] = wb.raw(s, r, c);
  const estilos = {};
  for (const [k, id] of s.cells) estilos[k] = wb.style(id);
  return JSON.stringify({ celulas, estilos, merges: s.merges });
}

// The step must undo to `antes` and redo to `depois`.
function idaEVolta(wb, s, antes, rotulo) {
  assert.equal(wb.undoLabel(), rotulo);
  const depois = retrato(wb, s);
  wb.undo();
  assert.equal(retrato(wb, s), antes);
  wb.redo();
  assert.equal(retrato(wb, s), depois);
}

test('tsvQuote e parseTsv: ida e volta', () => {
  const casos = [
    ['a\tb\r\nc\td\r\n', [['a', 'b'], ['c', 'd']]],
    ['a\rb', [['a'], ['b']]],
    ['"x\r\ny"\t"di""z"\n', [['x\ny', 'di"z']]],
    ['a\t\t\n', [['a', '', '']]],
    ['\n', [[]]],
    ['"tab\taqui"', [['tab\taqui']]],
  ];
  for (const [texto, linhas] of casos) assert.deepEqual(parseTsv(texto), linhas, JSON.stringify(texto));
  for (const campo of ['simples', 'com\ttab', 'com "aspas"', 'linha\nquebrada', '']) {
    assert.deepEqual(parseTsv(`${tsvQuote(campo)}\t${tsvQuote('b')}\r\n`), [[campo, 'b']]);
  }
});

test('copiar e colar: fórmula deslocada, valores, fórmulas sem estilos, só formatos', () => {
  const { A, wb, s, sel, g } = montar();
  escrever(g, 0, 0, [[5], [null]]);
  escrever(g, 1, 1, [['=A1*2']]);
  wb.tx('Teste', () => wb.patchStyle(s, [g1(1, 1)], { b: true }));
  sel([g1(1, 1)]);
  const ev = { dados: {}, clipboardData: { setData(t, v) { ev.dados[t] = v; } } };
  A.copySelection(ev, false);
  assert.equal(ev.dados['text/plain'], '10\r\n');
  assert.match(ev.dados['text/html'], /font-weight:bold/);
  assert.deepEqual(g.marching, { sheetId: s.id, rect: [g1(1, 1)] });
  const casos = [
    // [mode, target, stored after, bold after]
    ['all', g1(4, 2), '=B4*2', true],
    ['values', g1(5, 2), 10, undefined],
    ['formulas', g1(6, 2), '=B6*2', undefined],
    ['formats', g1(7, 2), null, true],
  ];
  for (const [modo, alvo, guardado, negrito] of casos) {
    const antes = retrato(wb, s);
    sel([alvo]);
    assert.equal(A.pasteText('10\r\n', modo), true);
    assert.equal(wb.raw(s, alvo.r1, alvo.c1), guardado, modo);
    assert.equal(wb.styleAt(s, alvo.r1, alvo.c1).b, negrito, modo);
    idaEVolta(wb, s, antes, 'Colar');
  }
  assert.equal(A.hasInternalClip(), true);
});

test('colar repete só em múltiplos exatos; transpor mantém o texto das fórmulas; valores com erro ficam vazios', () => {
  const { A, wb, s, sel, g } = montar();
  escrever(g, 0, 0, [[1], ['=1/0']]);
  sel([g1(0, 0, 1, 0)]);
  A.copySelection(null, false);
  sel([g1(0, 2, 5, 2)]);
  A.pasteText('', 'all');
  assert.deepEqual([0, 1, 2, 3, 4, 5].map((r) => wb.raw(s, r, 2)), [1, '=1/0', 1, '=1/0', 1, '=1/0']);
  assert.deepEqual(g.curRange, g1(0, 2, 5, 2));
  sel([g1(0, 3, 4, 3)]);
  A.pasteText('', 'values');
  assert.deepEqual([0, 1, 2].map((r) => wb.raw(s, r, 3)), [1, null, null]);
  escrever(g, 0, 5, [['=A1', '=B1']]);
  sel([g1(0, 5, 0, 6)]);
  A.copySelection(null, false);
  sel([g1(3, 5)]);
  A.pasteText('', 'transpose');
  assert.deepEqual([wb.raw(s, 3, 5), wb.raw(s, 4, 5)], ['=A1', '=B1']);
});

test('sem bordas tira as quatro bordas e mantém o resto do estilo', () => {
  const { A, wb, s, sel } = montar();
  const fino = { s: 'thin' };
  wb.tx('Teste', () => wb.patchStyle(s, [g1(0, 0)], { b: true, bt: fino, bb: fino, bl: fino, br: fino }));
  sel([g1(0, 0)]);
  A.copySelection(null, false);
  sel([g1(2, 2)]);
  A.pasteText('', 'noBorders');
  assert.deepEqual(wb.styleAt(s, 2, 2), { b: true });
});

test('recortar e colar move pelo motor: referências de fora acompanham; entre planilhas também', () => {
  const { A, wb, s, sel, g } = montar();
  escrever(g, 0, 0, [[7, 8], [9, 10]]);
  escrever(g, 9, 0, [['=A1+B2']]);
  wb.tx('Teste', () => { wb.patchStyle(s, [g1(0, 0)], { i: true }); wb.jr.field(s, 'merges', [g1(0, 0, 0, 1)]); });
  const antes = retrato(wb, s);
  sel([g1(0, 0, 1, 1)]);
  A.copySelection(null, true);
  sel([g1(3, 3)]);
  A.pasteText('', 'all');
  assert.equal(wb.raw(s, 9, 0), '=D4+E5');
  assert.equal(wb.raw(s, 3, 3), 7);
  assert.equal(wb.isEmpty(s, 0, 0), true);
  assert.equal(wb.styleAt(s, 0, 0).i, undefined);
  assert.equal(wb.styleAt(s, 3, 3).i, true);
  assert.deepEqual(s.merges, [g1(3, 3, 3, 4)]);
  assert.equal(A.hasInternalClip(), false);
  assert.equal(g.marching, null);
  idaEVolta(wb, s, antes, 'Recortar e Colar');
  // Across sheets.
  const outra = wb.addSheet('Outra');
  sel([g1(3, 3)]);
  A.copySelection(null, true);
  g.sheet = outra;
  g.select([g1(0, 0)]);
  A.pasteText('', 'all');
  assert.equal(wb.raw(outra, 0, 0), 7);
  assert.equal(wb.isEmpty(s, 3, 3), true);
  assert.equal(wb.raw(s, 9, 0), "=Outra!A1+E5");
});

test('recorte colado sobre a própria origem, com duas repetições, mantém conteúdo e mesclagens', () => {
  const { A, wb, s, sel, g } = montar();
  escrever(g, 0, 0, [['a', 'b'], ['c', 'd']]);
  wb.tx('Teste', () => wb.jr.field(s, 'merges', [g1(0, 0, 0, 1)]));
  sel([g1(0, 0, 1, 1)]);
  A.copySelection(null, true);
  sel([g1(1, 0, 4, 1)]);
  A.pasteText('', 'all');
  assert.deepEqual([1, 2, 3, 4].map((r) => wb.raw(s, r, 0)), ['a', 'c', 'a', 'c']);
  assert.equal(wb.isEmpty(s, 0, 0), true);
  assert.deepEqual(s.merges.map((m) => m.r1).sort(), [1, 3]);
});

test('colar além da última linha ou coluna é recusado sem mudar nada', () => {
  const { A, app, wb, s, sel, g } = montar();
  escrever(g, 0, 0, [[1, 2, 3]]);
  sel([g1(0, 0, 0, 2)]);
  A.copySelection(null, false);
  const antes = retrato(wb, s);
  for (const [alvo, modo] of [[g1(0, LAST_COL), 'all'], [g1(LAST_ROW, 0), 'transpose']]) {
    sel([alvo]);
    assert.equal(A.pasteText('', modo), false);
  }
  A.clearClip();
  sel([g1(0, LAST_COL)]);
  assert.equal(A.pasteText('x\ty\r\n'), false);
  assert.equal(A.moveRange(g1(0, 0, 0, 2), 0, LAST_COL - 1, false), false);
  sel([g1(LAST_ROW - 1, 0)]);
  assert.equal(A.fillRange(g1(0, 0), g1(0, LAST_COL - 1, 0, LAST_COL + 1)), false);
  assert.equal(retrato(wb, s), antes);
  assert.deepEqual(app.alertas, Array(5).fill(MSG_FORA_DA_FOLHA));
});

test('texto de outro programa entra como digitado: números, datas, fórmulas, campos com quebra', () => {
  const { A, wb, s, sel } = montar();
  sel([g1(1, 1)]);
  A.pasteText('Nome\tValor\tData\r\n"Silva,\r\nJoão"\t1.234,5\t25/12/2024\r\n=SOMA(C3)\t=SOMA(\t\r\n');
  assert.deepEqual([wb.raw(s, 1, 1), wb.raw(s, 2, 1), wb.raw(s, 2, 2), wb.raw(s, 2, 3), wb.raw(s, 3, 1)], ['Nome', 'Silva,\nJoão', 1234.5, 45651, '=SUM(C3)']);
  assert.equal(wb.styleAt(s, 2, 3).nf, 'dd/mm/yyyy');
  assert.equal(wb.value(s, 3, 2), '=SOMA(');
  assert.equal(wb.undoLabel(), 'Colar');
});

test('mover pela borda: recorte por padrão, cópia com Ctrl deixa o marcador', () => {
  const { A, wb, s, g } = montar();
  escrever(g, 0, 0, [[1], [2]]);
  A.moveRange(g1(0, 0, 1, 0), 0, 2, false);
  assert.deepEqual([wb.raw(s, 0, 2), wb.raw(s, 1, 2), wb.raw(s, 0, 0)], [1, 2, null]);
  assert.equal(wb.undoLabel(), 'Recortar e Colar');
  A.moveRange(g1(0, 2, 1, 2), 3, 0, true);
  assert.deepEqual([wb.raw(s, 3, 2), wb.raw(s, 0, 2)], [1, 1]);
  assert.equal(wb.undoLabel(), 'Colar');
  assert.notEqual(g.marching, null);
});

test('séries de preenchimento', () => {
  const t = (raw, nf) => ({ raw, nf });
  const casos = [
    // [samples, n, forwards, expected]
    [[t('janeiro')], 3, true, ['fevereiro', 'março', 'abril']],
    [[t('Seg')], 2, true, ['Ter', 'Qua']],
    [[t('JAN'), t('MAR')], 2, true, ['MAI', 'JUL']],
    [[t('sáb')], 1, true, ['dom']],
    [[t('Item 9')], 2, true, ['Item 10', 'Item 11']],
    [[t("'007")], 1, true, ["'008"]],
    [[t(1), t(3)], 2, true, [5, 7]],
    [[t(1), t(2)], 3, false, [0, -1, -2]],
    [[t(0.1), t(0.2), t(0.3)], 2, true, [0.4, 0.5]],
    [[t(1), t(2), t(4)], 1, true, [5.33333333333333]],
    [[t(45651, 'dd/mm/yyyy')], 2, true, [45652, 45653]],
    [[t(45651, 'dd/mm/yyyy')], 1, false, [45650]],
    [[t('Item 1')], 3, false, ['Item 0', undefined, undefined]],
    [[t('a1b'), t('a3b')], 1, true, ['a5b']],
  ];
  for (const [amostras, n, frente, esperado] of casos) assert.deepEqual(serieDe(amostras, n, frente), esperado, JSON.stringify(amostras));
  for (const sem of [[t(5)], [t(5, 'hh:mm')], [t('=A1')], [t('x'), t(1)], [t('seg'), t('qua'), t('qui')], [t('a1'), t('b2')]]) {
    assert.equal(serieDe(sem, 2, true), null, JSON.stringify(sem));
  }
});

test('preencher: alça, Ctrl+D, fórmulas deslocadas, estilos e desfazer', () => {
  const { A, wb, s, sel, g } = montar();
  escrever(g, 0, 0, [['janeiro', 1, '=B1*2']]);
  wb.tx('Teste', () => wb.patchStyle(s, [g1(0, 0)], { b: true }));
  const antes = retrato(wb, s);
  A.fillRange(g1(0, 0, 0, 2), g1(0, 0, 2, 2));
  assert.deepEqual([1, 2].map((r) => wb.raw(s, r, 0)), ['fevereiro', 'março']);
  assert.deepEqual([1, 2].map((r) => wb.raw(s, r, 1)), [1, 1]);
  assert.deepEqual([1, 2].map((r) => wb.raw(s, r, 2)), ['=B2*2', '=B3*2']);
  assert.equal(wb.styleAt(s, 2, 0).b, true);
  assert.deepEqual(g.curRange, g1(0, 0, 2, 2));
  idaEVolta(wb, s, antes, 'Preencher');
  escrever(g, 5, 0, [[3], [null], [null]]);
  sel([g1(5, 0, 7, 0)]);
  A.fillDirection('down');
  // The range stops one row past the used area.
  assert.deepEqual([6, 7].map((r) => wb.raw(s, r, 0)), [3, null]);
  // A whole column selected fills only to the used area.
  sel([g1(5, 0, LAST_ROW, 0)]);
  A.fillDown();
  assert.equal(wb.extent(s).rows, 7);
});

test('AutoSoma: coluna acima, linha à esquerda, parênteses vazios e faixa de várias células', () => {
  const { A, wb, s, sel, g } = montar();
  escrever(g, 1, 0, [[1], [2], [3], [4]]);
  sel([g1(5, 0)]);
  A.autoSum();
  assert.equal(wb.raw(s, 5, 0), '=SUM(A2:A5)');
  assert.equal(wb.undoLabel(), 'AutoSoma');
  escrever(g, 10, 1, [[5, 6]]);
  sel([g1(10, 3)]);
  A.autoSum('MÉDIA');
  assert.equal(wb.raw(s, 10, 3), '=AVERAGE(B11:C11)');
  sel([g1(20, 5)]);
  A.autoSum();
  assert.equal(wb.raw(s, 20, 5), '=SUM()');
  sel([g1(1, 0, 4, 1)]);
  A.autoSum();
  assert.deepEqual([wb.raw(s, 5, 0), wb.raw(s, 5, 1)], ['=SUM(A2:A5)', '=SUM(B2:B5)']);
});

test('estatísticas da seleção: linhas ocultas puladas, limite de células, textos da barra', () => {
  const { A, wb, s, sel, g } = montar();
  escrever(g, 0, 0, [[1, 'x'], [2, null], [1000, true]]);
  s.rowH.setHidden(2, true);
  sel([g1(0, 0, LAST_ROW, 1)]);
  assert.deepEqual(A.selectionStats(), { count: 3, nums: 2, sum: 3, avg: 1.5, min: 1, max: 2 });
  s.rowH.setHidden(2, false);
  escrever(g, 0, 2, Array.from({ length: 70000 }, () => [1]));
  sel([g1(0, 2, 69999, 2), g1(0, 2, 69999, 2)]);
  assert.equal(A.selectionStats().count, MAX_CELULAS_ESTATISTICA);
  const casos = [
    [{ count: 3, nums: 3, sum: 1234567.891, avg: 411522.630333 }, ['Média: 411.522,6303', 'Contagem: 3', 'Soma: 1.234.567,891']],
    [{ count: 3, nums: 3, sum: 2, avg: 2 / 3 }, ['Média: 0,6666666667', 'Contagem: 3', 'Soma: 2']],
    [{ count: 2, nums: 0, sum: 0, avg: 0 }, ['Contagem: 2']],
    [{ count: 0, nums: 0, sum: 0, avg: 0 }, []],
  ];
  for (const [st, textos] of casos) assert.deepEqual(textosEstatistica(st, true), textos);
  assert.deepEqual(textosEstatistica(casos[0][0], false), []);
});
