// Pure rules behind the ribbon: the print-titles field, zoom to a range,
// indents, the size field, the number-format box and how menus drop the
// entries of parts not built yet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { lerLinhasTitulo, patchDoPincel, patchRecuoMais, patchRecuoMenos, textoLinhasTitulo, zoomParaIntervalo } from './tabelaComandos.js';
import { CELL_STYLES, fontesInstaladas, limparItens } from './menus.js';
import { applyPatch, canonicalStyle } from './estilos.js';
import { lerTamanho, rotuloFormato } from './faixa.js';
import { CURRENCY_FORMAT } from './formatos.js';

test('linhas a repetir: "$1:$3", "2", a ordem invertida; o resto (vazio incluído) remove', () => {
  const casos = [['$1:$3', [0, 2]], [' 2 ', [1, 1]], ['$4:$2', [1, 3]], ['5:$6', [4, 5]], ['', null], ['A1', null], ['0:2', null], ['1:', null], ['$1:$1:$2', null]];
  for (const [texto, esperado] of casos) assert.deepEqual(lerLinhasTitulo(texto), esperado, texto);
  assert.equal(textoLinhasTitulo([1, 3]), '$2:$4');
  assert.equal(textoLinhasTitulo(undefined), '');
});

test('zoom na seleção: no máximo 40 colunas e 100 linhas contam, e o zoom fica entre 10% e 400%', () => {
  const eixo = (tam) => (i) => i * tam;
  const medidas = { offCol: eixo(64), offRow: eixo(20), largura: 1060, altura: 660 };
  // B2:K21 (640 x 400): the height decides, (660 - 60) / 400.
  assert.equal(zoomParaIntervalo({ r1: 1, c1: 1, r2: 20, c2: 10 }, medidas), 1.5);
  // A1:A1 would zoom past 400 %.
  assert.equal(zoomParaIntervalo({ r1: 0, c1: 0, r2: 0, c2: 0 }, medidas), 4);
  // Whole columns: only the first 100 rows are measured.
  assert.equal(zoomParaIntervalo({ r1: 0, c1: 0, r2: 1048575, c2: 0 }, medidas), 600 / (100 * 20));
  // A wide range: 40 columns at most; and never below 10 %.
  assert.equal(zoomParaIntervalo({ r1: 0, c1: 0, r2: 0, c2: 16383 }, medidas), 1000 / (40 * 64));
  assert.equal(zoomParaIntervalo({ r1: 0, c1: 0, r2: 0, c2: 16383 }, { ...medidas, offCol: eixo(800) }), 0.1);
});

test('recuo: diminuir de 1 tira o recuo e o alinhamento à esquerda; aumentar mantém a direita', () => {
  assert.deepEqual(patchRecuoMenos({ ind: 3, ha: 'left' }), { ind: 2 });
  assert.deepEqual(patchRecuoMenos({ ind: 1, ha: 'left' }), { ind: null, ha: null });
  assert.deepEqual(patchRecuoMenos({ ind: 1, ha: 'right' }), { ind: null });
  assert.deepEqual(patchRecuoMenos({}), { ind: null });
  assert.deepEqual(patchRecuoMais({ ha: 'right', ind: 1 }), { ind: 2, ha: 'right' });
  assert.deepEqual(patchRecuoMais({ ha: 'center' }), { ind: 1, ha: 'left' });
});

// A style with every key a cell may carry, as a file from another spreadsheet gives it.
const ESTILO_CHEIO = Object.freeze({
  fn: 'Arial', fs: 14, b: true, i: true, u: 'double', st: true, vs: 'sup', fc: '#c00000', bg: '#ffff00', pt: 'darkUp', pc: '#ff0000',
  ha: 'center', va: 'top', wrap: true, ind: 2, rot: 45, nf: '0.00%', bt: { s: 'thin' }, bb: { s: 'double', c: '#4472c4' }, bl: { s: 'thin' }, br: { s: 'thin' },
});

test('pincel: copia o estilo inteiro (efeitos, padrões, rotação), as chaves ausentes como remoção', () => {
  assert.deepEqual(canonicalStyle(ESTILO_CHEIO), ESTILO_CHEIO, 'every key of the sample is a style key');
  assert.deepEqual(applyPatch({}, patchDoPincel(ESTILO_CHEIO)), ESTILO_CHEIO);
  assert.deepEqual(applyPatch(ESTILO_CHEIO, patchDoPincel({ b: true })), { b: true });
  const p = patchDoPincel({ b: true, bg: '#ffc7ce', nf: '0%', wrap: true, mergeOnly: 1 });
  assert.deepEqual([p.b, p.bg, p.nf, p.wrap, p.fc, p.bb, p.pt, p.rot], [true, '#ffc7ce', '0%', true, null, null, null, null]);
  assert.equal('mergeOnly' in p, false);
});

test('estilo Normal: tira fonte, preenchimento com padrão, número e bordas; o alinhamento fica', () => {
  const normal = CELL_STYLES.find((s) => s.id === 'normal').patch;
  assert.deepEqual(canonicalStyle(applyPatch(ESTILO_CHEIO, normal)), { ha: 'center', va: 'top', wrap: true, ind: 2, rot: 45 });
});

test('campo de tamanho e caixa de formato de número', () => {
  for (const [texto, n] of [['12', 12], ['10,5', 10.5], ['409', 409], ['410', null], ['0', null], ['-3', null], ['doze', null], ['', null]]) {
    assert.equal(lerTamanho(texto), n, texto);
  }
  for (const [nf, rotulo] of [[undefined, 'Geral'], ['General', 'Geral'], [CURRENCY_FORMAT, 'Moeda'], ['dd/mm/yyyy', 'Data Curta'], ['0.00%', 'Porcentagem'], ['"Proc. "0', 'Personalizado']]) {
    assert.equal(rotuloFormato(nf), rotulo, String(nf));
  }
});

test('menus sem as entradas de partes futuras não deixam separadores sobrando; fontes com Calibri sempre', () => {
  const s = { sep: true };
  assert.deepEqual(limparItens([s, null, { label: 'a' }, s, null, s, { label: 'b' }, s, null]), [{ label: 'a' }, s, { label: 'b' }]);
  assert.deepEqual(limparItens([null, s]), []);
  assert.deepEqual(fontesInstaladas((f) => ['Verdana', 'Arial'].includes(f)), ['Arial', 'Calibri', 'Verdana']);
});
