import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gradeFalsa, escrever, onde } from '../testes/gradeFalsa.js';
import { LAST_ROW, LAST_COL } from '../valores.js';

// Each case: [name, setup(g), moves(g), expected "active current-range"].
const casos = [
  ['seta para baixo', null, (g) => g.moveActive(1, 0), 'A2 A2:A2'],
  ['seta para cima em A1 fica', null, (g) => g.moveActive(-1, 0), 'A1 A1:A1'],
  ['Shift+setas estendem a partir da âncora', null, (g) => { g.moveActive(0, 1, true); g.moveActive(1, 0, true); g.moveActive(1, 0, true); g.moveActive(0, -1, true); }, 'A1 A1:A3'],
  ['linhas e colunas ocultas são puladas', (g) => g.wb.tx('t', () => { g.sheet.rowH.setHidden(1, true); g.sheet.colW.setHidden(1, true); }),
    (g) => { g.moveActive(1, 0); g.moveActive(0, 1); }, 'C3 C3:C3'],
  ['de dentro de uma mescla o passo parte da borda oposta', (g) => { g.sheet.merges = [{ r1: 1, c1: 0, r2: 3, c2: 1 }]; },
    (g) => { g.moveActive(1, 0); g.moveActive(1, 0); }, 'A5 A5:A5'],
  ['cair numa mescla seleciona a mescla com a âncora ativa', (g) => { g.sheet.merges = [{ r1: 1, c1: 0, r2: 3, c2: 1 }]; },
    (g) => { g.selectCell(1, 2); g.moveActive(0, -1); }, 'A2 A2:B4'],
  ['Tab, Tab, Enter volta à coluna do primeiro Tab', null,
    (g) => { g.selectCell(0, 1); g.moveAfterTab(1); g.moveAfterTab(1); g.moveAfterEnter(1); }, 'B2 B2:B2'],
  ['Enter no bloco B2:C3 percorre B2, B3, C2, C3 e volta a B2', (g) => g.select([{ r1: 1, c1: 1, r2: 2, c2: 2 }]),
    (g) => { const visto = []; for (let i = 0; i < 4; i++) { g.moveAfterEnter(1); visto.push(onde(g)); } assert.deepEqual(visto, ['B3 B2:C3', 'C2 B2:C3', 'C3 B2:C3', 'B2 B2:C3']); }, 'B2 B2:C3'],
  ['Shift+Tab no bloco volta pela linha anterior', (g) => g.select([{ r1: 1, c1: 1, r2: 2, c2: 2 }]),
    (g) => g.moveAfterTab(-1), 'C3 B2:C3'],
  ['Home vai à coluna A; Ctrl+Home ao primeiro fora dos painéis', (g) => { g.sheet.freeze = { rows: 1, cols: 2 }; },
    (g) => { g.selectCell(7, 5); g.moveHome(); assert.equal(onde(g), 'A8 A8:A8'); g.moveHome({ ctrl: true }); }, 'C2 C2:C2'],
  ['Ctrl+Shift+Home seleciona de A1 à âncora', null, (g) => { g.selectCell(3, 2); g.moveHome({ ctrl: true, extend: true }); }, 'C4 A1:C4'],
  ['End vai à última coluna usada; Ctrl+End à última célula usada', (g) => escrever(g, 9, 4, [[1]]),
    (g) => { g.selectCell(2, 0); g.moveEnd(); assert.equal(onde(g), 'E3 E3:E3'); g.moveEnd({ ctrl: true }); }, 'E10 E10:E10'],
  ['Page Down desce o que cabe na vista, e a vista junto', null,
    (g) => { g.selectCell(2, 1); g.movePage(1); assert.equal(g.firstVisible().r, 26); }, 'B29 B29:B29'],
  ['Shift+Page Down estende da âncora', null, (g) => g.movePage(1, { extend: true }), 'A1 A1:A27'],
  ['Page Up no topo fica', null, (g) => g.movePage(-1), 'A1 A1:A1'],
  ['Alt+Page Down anda as colunas que cabem', null, (g) => g.movePage(1, { lateral: true }), 'O1 O1:O1'],
];

for (const [nome, preparar, mover, esperado] of casos) {
  test(`teclado: ${nome}`, () => {
    const g = gradeFalsa();
    preparar?.(g);
    mover(g);
    assert.equal(onde(g), esperado);
  });
}

test('Ctrl+setas: bordas de blocos, saltos sobre vazios e a borda da planilha', () => {
  const g = gradeFalsa();
  // A1:A3 filled, gap, A7:A8 filled; row 1 filled B1:D1.
  escrever(g, 0, 0, [[1, 2, 3, 4], [1], [1], [null], [null], [null], [1], [1]]);
  const salto = (de, dr, dc) => { g.selectCell(de[0], de[1]); g.jumpEdge(dr, dc); return onde(g).split(' ')[0]; };
  assert.deepEqual([
    salto([0, 0], 1, 0), // filled above a gap: last cell of the block
    salto([2, 0], 1, 0), // last of the block: next filled cell
    salto([7, 0], 1, 0), // none below: the sheet's last row
    salto([4, 0], -1, 0), // from the gap upwards: the first filled cell
    salto([0, 0], 0, 1), // along row 1: D1
    salto([0, 3], 0, 1), // past the last used column: the last column
    salto([5, 2], -1, 0), // up an empty column to the filled C1
    salto([5, 5], -1, 0), // up an empty column: the first row
  ], ['A3', 'A7', `A${LAST_ROW + 1}`, 'A3', 'D1', 'XFD1', 'C1', 'F1']);
  // Shift grows from the anchor.
  g.selectCell(0, 0);
  g.jumpEdge(1, 0, true);
  assert.equal(onde(g), 'A1 A1:A3');
  assert.equal(g.sheet.colW.max - 1, LAST_COL);
});

test('índices selecionados: colunas e linhas inteiras, com limite', () => {
  const g = gradeFalsa();
  g.select([{ r1: 0, c1: 2, r2: LAST_ROW, c2: 4 }, { r1: 0, c1: 7, r2: LAST_ROW, c2: 7 }, { r1: 1, c1: 1, r2: 2, c2: 2 }]);
  assert.deepEqual(g.selectedIndices('col'), [2, 3, 4, 7]);
  assert.deepEqual(g.selectedIndices('row'), []);
  g.select([{ r1: 0, c1: 0, r2: LAST_ROW, c2: LAST_COL }]);
  assert.equal(g.selectedIndices('col').length, 2000);
  assert.equal(g.selectedIndices('row').length, 20000);
});
