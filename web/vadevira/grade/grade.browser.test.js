// The grid in chromium: what it paints (canvas pixels at known cells, the
// texts it draws, screenshots in test-results/), and what the real mouse and
// keyboard do to the selection, the in-cell editor, reference picking, the
// formula assist and the workbook model behind it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirPaginaTeste } from '../../../tests/apoio/paginaTeste.js';

const RESULTADOS = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'test-results');

let sessao;
let p;
before(async () => {
  mkdirSync(RESULTADOS, { recursive: true });
  sessao = await abrirPaginaTeste(`import '../vadevira/testes/paginaGrade.js';`, { titulo: 'Grade' });
  p = sessao.pagina;
});
after(async () => { await sessao?.fechar(); });

/** Runs `fn(grade, arg)` in the page (as source text) and waits for the paints it caused. */
async function naPagina(fn, arg) {
  const r = await p.evaluate(async ([codigo, a]) => {
    // eslint-disable-next-line no-new-func
    const v = await new Function('grade', 'a', `return (${codigo})(grade, a)`)(window.grade, a);
    await window.grade.quadros();
    return v;
  }, [fn.toString(), arg]);
  return r;
}

const nova = (opcoes = {}) => naPagina((g, o) => { g.montar(o); }, opcoes);
const escrever = (celulas) => naPagina((g, lista) => {
  const { book, sheet } = g.estado;
  book.tx('t', () => { for (const [r, c, v] of lista) book.setContents(sheet, r, c, [[v]]); });
}, celulas);
const estilo = (range, patch) => naPagina((g, [rg, pt]) => { g.estado.book.tx('t', () => g.estado.book.patchStyle(g.estado.sheet, [rg], pt)); }, [range, patch]);
const caixa = (r, c) => naPagina((g, [rr, cc]) => g.estado.grid.cellScreenRect(rr, cc), [r, c]);
const pixel = (x, y, camada) => naPagina((g, a) => g.pixel(...a), [x, y, camada]);
const onde = () => naPagina((g) => {
  const { sel } = g.estado.grid;
  const nome = (r, c) => { let s = ''; let n = c + 1; while (n > 0) { s = String.fromCharCode(65 + ((n - 1) % 26)) + s; n = Math.floor((n - 1) / 26); } return s + (r + 1); };
  const x = sel.ranges.at(-1);
  return `${nome(sel.active.r, sel.active.c)} ${nome(x.r1, x.c1)}:${nome(x.r2, x.c2)}`;
});
const edicao = () => naPagina((g) => {
  const e = g.estado.grid.edit;
  return e && { texto: e.text, modo: e.mode, r: e.r, c: e.c };
});
const bruto = (r, c) => naPagina((g, [rr, cc]) => g.estado.book.raw(g.estado.sheet, rr, cc), [r, c]);
const escuros = (x, y, w, h) => naPagina((g, [x0, y0, ww, hh]) => {
  const d = g.estado.grid.ctxBase.getImageData(x0, y0, ww, hh).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] < 300) n++;
  return n;
}, [Math.round(x), Math.round(y), Math.round(w), Math.round(h)]);
const textos = () => naPagina((g) => g.textosDesenhados().map(({ texto, camada, x, y }) => ({ texto, camada, x, y })));

/** Page coordinates of the centre of a cell (or of a point offset from its top-left). */
async function ponto(r, c, dx, dy) {
  const q = await caixa(r, c);
  return naPagina((g, a) => g.naPagina(...a), [q.x + (dx ?? q.w / 2), q.y + (dy ?? q.h / 2)]);
}
async function clicar(r, c, opcoes = {}) {
  const { x, y } = await ponto(r, c);
  for (const m of opcoes.teclas ?? []) await p.keyboard.down(m);
  await p.mouse.click(x, y);
  for (const m of opcoes.teclas ?? []) await p.keyboard.up(m);
  await naPagina(() => {});
}
async function arrastar(de, para, teclas = []) {
  for (const m of teclas) await p.keyboard.down(m);
  await p.mouse.move(de.x, de.y);
  await p.mouse.down();
  await p.mouse.move((de.x + para.x) / 2, (de.y + para.y) / 2, { steps: 3 });
  await p.mouse.move(para.x, para.y, { steps: 3 });
  await p.mouse.up();
  for (const m of teclas) await p.keyboard.up(m);
  await naPagina(() => {});
}
async function teclar(...teclas) {
  for (const t of teclas) await p.keyboard.press(t);
  await naPagina(() => {});
}
const foto = (nome) => p.screenshot({ path: join(RESULTADOS, `grade-${nome}.png`) });

test('a planilha de exemplo aparece e a captura vai para test-results', async () => {
  await nova({ demo: true });
  const ts = await textos();
  const base = ts.filter((t) => t.camada === 'base').map((t) => t.texto);
  for (const t of ['Processo', 'Maria Aparecida da Silva', 'R$ 12.500,50', '09/01/2024', 'R$ 67.801,25']) assert.ok(base.includes(t), t);
  const cab = ts.filter((t) => t.camada === 'over').map((t) => t.texto);
  assert.deepEqual(cab.slice(0, 3), ['A', 'B', 'C']);
  assert.ok(cab.includes('1') && cab.includes('26'));
  await foto('exemplo');
  assert.deepEqual(p.erros, []);
});

test('pintura: preenchimento, borda, linhas de grade e mescla sem preenchimento', async () => {
  await nova();
  await estilo({ r1: 1, c1: 1, r2: 1, c2: 1 }, { bg: '#ff0000' });
  await estilo({ r1: 2, c1: 2, r2: 2, c2: 2 }, { bb: { s: 'thick', c: '#0000ff' } });
  await naPagina((g) => { g.estado.sheet.merges = [{ r1: 5, c1: 1, r2: 6, c2: 3 }]; g.estado.grid.flush(); });
  const b2 = await caixa(1, 1);
  assert.deepEqual(await pixel(b2.x + b2.w / 2, b2.y + b2.h / 2), [255, 0, 0, 255]);
  const c3 = await caixa(2, 2);
  assert.deepEqual(await pixel(c3.x + c3.w / 2, c3.y + c3.h), [0, 0, 255, 255]);
  // The grid line at the right of D1, and none inside the merge B6:D7.
  const d1 = await caixa(0, 3);
  assert.deepEqual(await pixel(d1.x + d1.w - 0.5, d1.y + 5), [212, 212, 212, 255]);
  const b6 = await caixa(5, 1);
  assert.deepEqual(await pixel(b6.x + 64 - 0.5, b6.y + 5), [255, 255, 255, 255]);
  assert.deepEqual(await pixel(b6.x + 10, b6.y + 20 - 0.5), [255, 255, 255, 255]);
  assert.deepEqual(b6, { x: b6.x, y: b6.y, w: 192, h: 40 });
  await foto('pintura');
});

test('pintura de padrões, sublinhado duplo, sobrescrito e texto girado', async () => {
  await nova();
  await naPagina((g) => { g.estado.sheet.rowH.setSize(3, 80); g.estado.grid.flush(); });
  await escrever([[1, 1, 'Duplo'], [1, 2, 'Simples'], [2, 1, 'Alto'], [2, 2, 'Alto'], [3, 1, 'Girado'], [3, 2, 'Pilha']]);
  await estilo({ r1: 0, c1: 1, r2: 0, c2: 1 }, { pt: 'darkUp', pc: '#ff0000', bg: '#ffff00' });
  await estilo({ r1: 0, c1: 2, r2: 0, c2: 2 }, { pt: 'lightGray', pc: '#0000ff' });
  await estilo({ r1: 1, c1: 1, r2: 1, c2: 1 }, { u: 'double' });
  await estilo({ r1: 1, c1: 2, r2: 1, c2: 2 }, { u: true });
  await estilo({ r1: 2, c1: 1, r2: 2, c2: 1 }, { vs: 'sup' });
  await estilo({ r1: 3, c1: 1, r2: 3, c2: 1 }, { rot: 90 });
  await estilo({ r1: 3, c1: 2, r2: 3, c2: 2 }, { rot: 'v' });
  // Every pixel of a patterned cell is its fill or its pattern colour, both present.
  const cores = await naPagina((g, cx) => {
    const dpr = g.estado.grid.dpr;
    const out = [];
    for (const [r, c] of [[0, 1], [0, 2]]) {
      const q = g.estado.grid.cellScreenRect(r, c);
      const d = g.estado.grid.ctxBase.getImageData(Math.ceil((q.x + 2) * dpr), Math.ceil((q.y + 2) * dpr), Math.floor((q.w - 4) * dpr), Math.floor((q.h - 4) * dpr)).data;
      const vistas = new Set();
      for (let i = 0; i < d.length; i += 4) vistas.add(`${d[i]},${d[i + 1]},${d[i + 2]}`);
      out.push([...vistas].sort());
    }
    return out;
  });
  assert.deepEqual(cores, [['255,0,0', '255,255,0'], ['0,0,255', '255,255,255']]);
  // A double underline draws a second line under the text: more dark pixels below the baseline.
  const duplo = await caixa(1, 1);
  const simples = await caixa(1, 2);
  const abaixo = (q) => escuros(q.x + 3, q.y + q.h - 5, 40, 5);
  assert.ok(await abaixo(duplo) > await abaixo(simples), 'sublinhado duplo');
  const ts = await naPagina((g) => g.textosDesenhados().map(({ texto, camada, y, font }) => ({ texto, camada, y, font })));
  const de = (t) => ts.filter((x) => x.camada === 'base' && x.texto === t);
  // Superscript: a smaller font, written higher than its neighbour's text.
  const [sup, normal] = de('Alto');
  assert.ok(parseFloat(sup.font) < parseFloat(normal.font) && sup.y < normal.y, JSON.stringify([sup, normal]));
  // Stacked letters, one under the other.
  assert.deepEqual(['P', 'i', 'l', 'h', 'a'].map((l) => de(l).length), [1, 1, 1, 1, 1]);
  assert.ok(de('i')[0].y > de('P')[0].y);
  // The turned text is drawn upright in the turned frame: dark pixels run down the cell, not across it.
  const girado = await caixa(3, 1);
  assert.ok(await escuros(girado.x + girado.w / 2 - 8, girado.y + 10, 16, girado.h - 20) > 3 * await escuros(girado.x + 2, girado.y + girado.h - 8, girado.w - 4, 6));
  await foto('aparencia');
  assert.deepEqual(p.erros, []);
});

test('transbordo: o texto passa por vizinhas vazias e para na primeira ocupada; centralizado vai para os dois lados', async () => {
  await nova();
  const longo = 'Texto comprido que não cabe na coluna A de jeito nenhum';
  await escrever([[0, 0, longo]]);
  const [b1, c1, d1] = [await caixa(0, 1), await caixa(0, 2), await caixa(0, 3)];
  const faixa = (q) => escuros(q.x + 2, q.y + 2, q.w - 4, q.h - 4);
  assert.ok(await faixa(b1) > 0 && await faixa(c1) > 0 && await faixa(d1) > 0);
  await escrever([[0, 2, 1]]);
  // C1 holds a right-aligned 1: its left half stays clear, B1 still shows the spill.
  assert.ok(await faixa(b1) > 0);
  assert.equal(await escuros(c1.x + 2, c1.y + 2, c1.w / 2, c1.h - 4), 0);
  assert.equal(await faixa(d1), 0);
  // Centred in C3 with empty neighbours: both B3 and D3 get text.
  await escrever([[2, 2, longo]]);
  await estilo({ r1: 2, c1: 2, r2: 2, c2: 2 }, { ha: 'center' });
  const [b3, d3] = [await caixa(2, 1), await caixa(2, 3)];
  assert.ok(await faixa(b3) > 0 && await faixa(d3) > 0);
  // Text in a merge never spills.
  await naPagina((g) => { g.estado.sheet.merges = [{ r1: 4, c1: 0, r2: 5, c2: 0 }]; });
  await escrever([[4, 0, longo]]);
  assert.equal(await faixa(await caixa(4, 1)), 0);
  await foto('transbordo');
});

test('números que não cabem: "#" com formato, menos casas em Geral', async () => {
  await nova();
  await naPagina((g) => { g.estado.book.tx('t', () => g.estado.sheet.colW.setSize(0, 40)); });
  await escrever([[0, 0, 45300], [1, 0, 123456.789], [2, 0, 12]]);
  await estilo({ r1: 0, c1: 0, r2: 0, c2: 0 }, { nf: 'dd/mm/yyyy' });
  // In row order: texts cut at their column's sides are drawn after the others.
  const ts = (await textos()).filter((t) => t.camada === 'base').sort((a, b) => a.y - b.y).map((t) => t.texto);
  assert.match(ts[0], /^#+$/);
  assert.ok(!ts[1].includes('#') && ts[1].length < '123456,789'.length, ts[1]);
  assert.equal(ts[2], '12');
});

test('lógicos que não cabem: "#", nunca parte da palavra nem sobre a vizinha', async () => {
  await nova();
  await naPagina((g) => { g.estado.book.tx('t', () => g.estado.sheet.colW.setSize(0, 30)); });
  await escrever([[0, 0, true], [1, 0, false], [2, 0, 'Texto longo que transborda']]);
  const ts = (await textos()).filter((t) => t.camada === 'base').sort((a, b) => a.y - b.y).map((t) => t.texto);
  assert.match(ts[0], /^#+$/);
  assert.match(ts[1], /^#+$/);
  assert.equal(ts[2], 'Texto longo que transborda');
});

test('o texto digitado aparece na cor da célula sobre um fundo em que se vê', async () => {
  await nova();
  await estilo({ r1: 0, c1: 0, r2: 0, c2: 0 }, { fc: '#ffffff', bg: '#217346' });
  await estilo({ r1: 0, c1: 1, r2: 0, c2: 1 }, { fc: '#ffffff' });
  await estilo({ r1: 0, c1: 2, r2: 0, c2: 2 }, { fc: '#c00000', bg: '#ffff00' });
  const cores = [];
  for (const c of [0, 1, 2]) {
    await clicar(0, c);
    await p.keyboard.type('Cabeçalho');
    cores.push(await naPagina((g) => { const cs = getComputedStyle(g.estado.grid.proxy); return [cs.color, cs.backgroundColor]; }));
    if (c === 0) await foto('edicao-texto-branco');
    await teclar('Escape');
  }
  assert.deepEqual(cores, [
    ['rgb(255, 255, 255)', 'rgb(33, 115, 70)'],
    ['rgb(255, 255, 255)', 'rgb(89, 89, 89)'],
    ['rgb(192, 0, 0)', 'rgb(255, 255, 0)'],
  ]);
});

test('painéis congelados: quatro painéis, divisórias #8a8a8a, os congelados não rolam; coluna oculta sem cabeçalho', async () => {
  await nova();
  await escrever([[0, 0, 'fixo'], [40, 10, 'longe']]);
  await naPagina((g) => {
    const { sheet, book, grid } = g.estado;
    sheet.freeze = { rows: 2, cols: 1 };
    book.tx('t', () => sheet.colW.setHidden(4, true));
    grid.scrollTo(128, 600);
  });
  const n = await naPagina((g) => g.estado.grid.panes().length);
  assert.equal(n, 4);
  const ts = await textos();
  const fixo = ts.find((t) => t.texto === 'fixo');
  assert.ok(fixo && fixo.x < 40 && fixo.y < 40, JSON.stringify(fixo));
  assert.ok(ts.some((t) => t.texto === 'longe'));
  const letras = ts.filter((t) => t.camada === 'over').map((t) => t.texto);
  assert.ok(letras.includes('A') && letras.includes('L') && !letras.includes('E'));
  // Dividers under row 2 and right of column A, across the cells.
  assert.deepEqual(await pixel(300, 20 + 40 - 0.5, 'over'), [138, 138, 138, 255]);
  assert.deepEqual(await pixel(32 + 64 - 0.5, 300, 'over'), [138, 138, 138, 255]);
  await foto('paineis');
});

test('zoom, alça de preenchimento e largura do cabeçalho de linhas', async () => {
  await nova();
  const z = await naPagina((g) => {
    const { grid } = g.estado;
    grid.setZoom(10);
    const max = grid.zoom;
    grid.setZoom(0.01);
    const min = grid.zoom;
    grid.setZoom(1);
    return [max, min];
  });
  assert.deepEqual(z, [4, 0.1]);
  // The fill handle at the bottom-right of A1; absent for a whole column.
  const a1 = await caixa(0, 0);
  assert.deepEqual(await pixel(a1.x + a1.w, a1.y + a1.h, 'over'), [33, 115, 70, 255]);
  await naPagina((g) => g.estado.grid.select([{ r1: 0, c1: 0, r2: 1048575, c2: 0 }]));
  const alca = await pixel(a1.x + a1.w + 2, a1.y + a1.h + 2, 'over');
  assert.notDeepEqual(alca, [255, 255, 255, 255]);
  assert.notDeepEqual(alca.slice(0, 3), [33, 115, 70]);
  const larguras = await naPagina(async (g) => {
    const { grid } = g.estado;
    const antes = grid.hdrW;
    grid.scrollTo(0, 90 * 20);
    grid.flush();
    return [antes, grid.hdrW];
  });
  assert.deepEqual(larguras, [32, 40]);
});

test('teclado sem edição: setas, Enter, Tab, Ctrl+setas, Page Down/Up, Home, F2 e Escape', async () => {
  await nova();
  await escrever([[0, 0, 1], [1, 0, 2], [2, 0, 3], [6, 0, 4]]);
  await naPagina((g) => g.estado.grid.focus());
  const casos = [
    [['ArrowDown', 'ArrowRight'], 'B2 B2:B2'],
    [['Shift+ArrowDown', 'Shift+ArrowRight'], 'B2 B2:C3'],
    [['Enter', 'Enter', 'Enter'], 'C3 B2:C3'],
    [['Home', 'Control+Home'], 'A1 A1:A1'],
    [['Control+ArrowDown'], 'A3 A3:A3'],
    [['Control+ArrowDown'], 'A7 A7:A7'],
    [['Control+Shift+ArrowUp'], 'A7 A3:A7'],
    [['Tab', 'Enter'], 'A4 A3:A7'],
    [['ArrowRight', 'Tab', 'Tab', 'Enter'], 'B5 B5:B5'],
    [['PageDown'], 'B31 B31:B31'],
    [['PageUp', 'PageUp'], 'B1 B1:B1'],
    [['Control+End'], 'A7 A7:A7'],
  ];
  for (const [teclas, esperado] of casos) {
    await teclar(...teclas);
    assert.equal(await onde(), esperado, teclas.join(' '));
  }
  await teclar('F2');
  assert.deepEqual(await edicao(), { texto: '4', modo: 'edit', r: 6, c: 0 });
  await teclar('Escape');
  assert.equal(await edicao(), null);
  // Escape with no edit hides the copy marker.
  await teclar('Control+c');
  assert.ok(await naPagina((g) => g.estado.grid.marching !== null));
  await teclar('Escape');
  assert.equal(await naPagina((g) => g.estado.grid.marching), null);
});

test('edição: digitar e Enter grava pela entrada tipada; Escape cancela; F2 acrescenta; recusa mantém aberto', async () => {
  await nova();
  await naPagina((g) => g.estado.grid.focus());
  await p.keyboard.type('1.234,5');
  assert.deepEqual(await edicao(), { texto: '1.234,5', modo: 'enter', r: 0, c: 0 });
  await teclar('Enter');
  assert.deepEqual([await bruto(0, 0), await onde()], [1234.5, 'A2 A2:A2']);
  await p.keyboard.type('15/03/2025');
  await teclar('Tab');
  assert.deepEqual([await bruto(1, 0), await onde()], [45731, 'B2 B2:B2']);
  assert.equal(await naPagina((g) => g.estado.grid.displayText(g.estado.sheet, 1, 0)), '15/03/2025');
  await p.keyboard.type('descartado');
  await teclar('Escape');
  assert.equal(await bruto(1, 1), null);
  await clicar(0, 0);
  await teclar('F2');
  await p.keyboard.type('1');
  await teclar('Enter');
  assert.equal(await bruto(0, 0), 1234.51);
  // Alt+Enter breaks the line inside the cell.
  await p.keyboard.type('linha um');
  await teclar('Alt+Enter');
  await p.keyboard.type('linha dois');
  await teclar('Enter');
  assert.equal(await bruto(1, 0), 'linha um\nlinha dois');
  // A formula that does not parse is refused: the edit stays open and Enter does not move.
  await clicar(4, 4);
  await p.keyboard.type('=1+');
  await teclar('Enter');
  assert.deepEqual(await edicao(), { texto: '=1+', modo: 'enter', r: 4, c: 4 });
  assert.equal(await onde(), 'E5 E5:E5');
  assert.match(await naPagina((g) => g.estado.recusas[0]), /problema com esta fórmula/);
  await foto('edicao-recusada');
  await teclar('Escape');
  // Backspace with no edit clears the selection's contents without opening an edit.
  await clicar(0, 0);
  await teclar('Backspace');
  assert.deepEqual([await bruto(0, 0), await edicao()], [null, null]);
});

test('referências: clique insere, arrastar faz intervalo, setas movem a escolha, F2 move o cursor, F4 alterna', async () => {
  await nova();
  await clicar(0, 5);
  await p.keyboard.type('=A1+');
  await clicar(2, 2);
  assert.equal((await edicao()).texto, '=A1+C3');
  await arrastar(await ponto(2, 2), await ponto(4, 3));
  assert.equal((await edicao()).texto, '=A1+C3:D5');
  await foto('referencias');
  const cores = await naPagina((g) => g.estado.grid.refColors.map((r) => [r.text, r.color]));
  assert.deepEqual(cores, [['A1', '#4472c4'], ['C3:D5', '#e03b3b']]);
  await teclar('ArrowDown');
  assert.equal((await edicao()).texto, '=A1+D6');
  await teclar('Shift+ArrowRight', 'Shift+ArrowRight');
  assert.equal((await edicao()).texto, '=A1+D6:F6');
  await teclar('F2', 'ArrowLeft', 'ArrowLeft');
  assert.deepEqual(await edicao(), { texto: '=A1+D6:F6', modo: 'edit', r: 0, c: 5 });
  await teclar('Escape');
  // F4 cycles A1, $A$1, A$1, $A1, A1.
  await p.keyboard.type('=A1');
  const formas = [];
  for (let i = 0; i < 4; i++) { await teclar('F4'); formas.push((await edicao()).texto); }
  assert.deepEqual(formas, ['=$A$1', '=A$1', '=$A1', '=A1']);
  await teclar('Enter');
  assert.equal(await bruto(0, 5), '=A1');
});

test('assistente de fórmulas: lista de funções, Tab insere, dica com o argumento atual em negrito', async () => {
  await nova();
  await clicar(1, 1);
  await p.keyboard.type('=SO');
  const lista = await naPagina((g) => [...g.estado.grid.suggest.children].map((e) => e.textContent));
  assert.equal(lista[0], 'SOMA');
  assert.ok(lista.length <= 10 && lista.every((n) => n.startsWith('SO')));
  await foto('assistente-lista');
  await teclar('Tab');
  assert.equal((await edicao()).texto, '=SOMA(');
  const dica = () => naPagina((g) => [g.estado.grid.tip.hidden, g.estado.grid.tip.textContent, g.estado.grid.tip.querySelector('b')?.textContent]);
  assert.deepEqual(await dica(), [false, 'SOMA(núm1; [núm2]; ...)', 'núm1']);
  await p.keyboard.type('A1;');
  assert.deepEqual((await dica()).slice(1), ['SOMA(núm1; [núm2]; ...)', '[núm2]']);
  await foto('assistente-dica');
  // ArrowDown moves the highlight; a click on an entry applies it.
  await p.keyboard.type('MA');
  await teclar('ArrowDown');
  const marcado = await naPagina((g) => g.estado.grid.suggest.querySelector('.sel').textContent);
  await teclar('Tab');
  assert.equal((await edicao()).texto, `=SOMA(A1;${marcado}(`);
  await teclar('Escape');
});

test('ponteiro: seleção por arrasto, cabeçalhos, alça, mover com Ctrl, duplo clique na borda e menu de contexto', async () => {
  await nova();
  await arrastar(await ponto(1, 1), await ponto(3, 2));
  assert.equal(await onde(), 'B2 B2:C4');
  // The fill handle at the bottom-right of C4, dragged down to row 8.
  const c4 = await caixa(3, 2);
  const alca = await naPagina((g, a) => g.naPagina(...a), [c4.x + c4.w, c4.y + c4.h]);
  await arrastar(alca, await ponto(7, 2));
  // The selection border dragged with Ctrl copies.
  const b2 = await caixa(1, 1);
  const borda = await naPagina((g, a) => g.naPagina(...a), [b2.x + 1, b2.y + 10]);
  await arrastar(borda, await ponto(2, 4), ['Control']);
  // Two whole columns, then a double click on the border between them.
  const cab = (c) => naPagina(async (g, cc) => {
    const q = g.estado.grid.cellScreenRect(0, cc);
    return g.naPagina(q.x + q.w / 2, 10);
  }, c);
  await arrastar(await cab(3), await cab(4));
  assert.equal(await onde(), 'D1 D1:E1048576');
  const e1 = await caixa(0, 3);
  const divisa = await naPagina((g, a) => g.naPagina(...a), [e1.x + e1.w, 10]);
  await p.mouse.dblclick(divisa.x, divisa.y);
  await p.mouse.click((await ponto(5, 5)).x, (await ponto(5, 5)).y, { button: 'right' });
  const chamadas = await naPagina((g) => g.estado.chamadas);
  assert.deepEqual(chamadas.filter((c) => c[0] !== 'resized'), [
    ['fill', { r1: 1, c1: 1, r2: 3, c2: 2 }, { r1: 1, c1: 1, r2: 7, c2: 2 }],
    ['moveRange', { r1: 1, c1: 1, r2: 3, c2: 2 }, 1, 3, true],
    ['autofit', 'col', [3, 4]],
    ['contextMenu', 'cell', 'mousedown'],
  ]);
  assert.equal(await onde(), 'F6 F6:F6');
});

test('rolagem: roda do mouse, seta da barra e arrasto do polegar', async () => {
  await nova();
  const pos = () => naPagina((g) => [g.estado.grid.scrollX, g.estado.grid.scrollY]);
  const meio = await ponto(5, 3);
  await p.mouse.move(meio.x, meio.y);
  await p.mouse.wheel(0, 200);
  await naPagina(() => {});
  assert.deepEqual(await pos(), [0, 200]);
  const seta = await naPagina((g) => { const b = g.estado.grid.host.querySelector('.sba.dn').getBoundingClientRect(); return { x: b.left + 8, y: b.top + 8 }; });
  await p.mouse.click(seta.x, seta.y);
  await naPagina(() => {});
  assert.deepEqual(await pos(), [0, 260]);
  const polegar = await naPagina((g) => { const b = g.estado.grid.barras.h.thumb.getBoundingClientRect(); return { x: b.left + b.width / 2, y: b.top + b.height / 2 }; });
  await arrastar(polegar, { x: polegar.x + 100, y: polegar.y });
  assert.ok((await pos())[0] > 0);
  await foto('rolagem');
});

test('repintura de poucas linhas mudadas dá os mesmos pixels que a pintura completa', async () => {
  await nova({ demo: true });
  const mudancas = [
    // Each step changes a few cells; after it the partial paint must equal a full one.
    (g) => g.estado.book.tx('t', () => g.estado.book.setContents(g.estado.sheet, 2, 1, [['Outro cliente com nome bem comprido, que transborda']])),
    (g) => g.estado.book.tx('t', () => g.estado.book.patchStyle(g.estado.sheet, [{ r1: 3, c1: 0, r2: 3, c2: 2 }], { bb: { s: 'double', c: '#c00000' }, bt: { s: 'thick' } })),
    (g) => g.estado.book.tx('t', () => g.estado.book.setContents(g.estado.sheet, 2, 2, [['ocupa']])),
    (g) => g.estado.book.tx('t', () => g.estado.book.setContents(g.estado.sheet, 1, 5, [['Encerrado']])),
    (g) => g.estado.book.tx('t', () => g.estado.book.setContents(g.estado.sheet, 1, 3, [[99999.99]])),
  ];
  for (const [i, mudar] of mudancas.entries()) {
    const r = await naPagina(async (g, codigo) => {
      const { grid } = g.estado;
      grid.flush();
      // eslint-disable-next-line no-new-func
      new Function('g', `(${codigo})(g)`)(g);
      let bandas = 0;
      const original = grid.pintarPlano;
      grid.pintarPlano = function (ctx, plano, faixa) { if (faixa) bandas++; return original.call(this, ctx, plano, faixa); };
      grid.flush();
      delete grid.pintarPlano;
      const ctx = grid.ctxBase;
      const parcial = ctx.getImageData(0, 0, grid.base.width, grid.base.height).data;
      grid.pinturaCompleta = true;
      grid.flush();
      const completa = ctx.getImageData(0, 0, grid.base.width, grid.base.height).data;
      let diferentes = 0;
      for (let k = 0; k < parcial.length; k++) if (parcial[k] !== completa[k]) diferentes++;
      return { bandas, diferentes };
    }, mudar.toString());
    assert.ok(r.bandas > 0 && r.bandas <= 2, `passo ${i}: ${r.bandas} faixas`);
    assert.equal(r.diferentes, 0, `passo ${i}`);
  }
});

test('texto longo cortado: só a parte visível é desenhada, nos mesmos pixels que o texto inteiro', async () => {
  await nova();
  const longo = 'Ação de indenização por danos morais e materiais cumulada com pedido de tutela de urgência '.repeat(3);
  await escrever([
    [1, 1, longo], [1, 2, 'ocupada'], // left, stopped by a filled neighbour
    [2, 1, longo], [2, 0, 'x'], // right-aligned, stopped on the left
    [3, 1, longo], // spills to the grid's right edge
    [4, 1, 'Tribunal de Justiça do Estado de São Paulo'], [4, 2, 1],
    [5, 3, longo], [5, 1, 'ab'], // right-aligned spill to the left, stopped by B6
  ]);
  await estilo({ r1: 2, c1: 1, r2: 2, c2: 1 }, { ha: 'right', u: true });
  await estilo({ r1: 5, c1: 3, r2: 5, c2: 3 }, { ha: 'right', i: true, b: true });
  const r = await naPagina((g) => {
    const { grid } = g.estado;
    const ler = () => grid.ctxBase.getImageData(0, 0, grid.base.width, grid.base.height).data;
    const cortados = g.textosDesenhados().filter((t) => t.camada === 'base').map((t) => t.texto);
    const com = ler();
    grid.parteVisivel = (font, texto) => texto;
    g.textosDesenhados();
    delete grid.parteVisivel;
    const sem = ler();
    let diferentes = 0;
    for (let k = 0; k < com.length; k++) if (com[k] !== sem[k]) diferentes++;
    return { cortados, diferentes };
  });
  assert.equal(r.diferentes, 0);
  // Left-aligned texts are cut from the start, right-aligned ones from the
  // end; the one that spills to the grid's edge is drawn whole.
  const partes = r.cortados.filter((t) => t.length > 10 && t.length < longo.length);
  assert.equal(partes.length, 4, partes.join(' | '));
  assert.equal(partes.filter((t) => longo.startsWith(t)).length, 1);
  assert.equal(partes.filter((t) => longo.endsWith(t)).length, 2);
  assert.ok(partes.some((t) => 'Tribunal de Justiça do Estado de São Paulo'.startsWith(t)));
  assert.ok(r.cortados.includes(longo));
});

test('rolagem curta desloca a imagem e pinta só as linhas descobertas, nos mesmos pixels que a pintura completa', async () => {
  await nova({ demo: true });
  await naPagina((g) => {
    const { book, sheet } = g.estado;
    const linhas = [];
    for (let r = 5; r < 200; r++) {
      linhas.push([`Processo ${r}`, r % 3 ? `Parte com um nome comprido número ${r}` : null, r * 1.25, r % 7 ? null : '#', 45000 + r, r % 5 ? 'Em andamento' : 'Encerrado']);
    }
    book.tx('t', () => {
      book.setContents(sheet, 5, 0, linhas);
      book.patchStyle(sheet, [{ r1: 20, c1: 0, r2: 20, c2: 5 }], { bb: { s: 'double', c: '#c00000' }, bg: '#fff2cc' });
      book.patchStyle(sheet, [{ r1: 33, c1: 2, r2: 40, c2: 2 }], { bt: { s: 'thick' }, ha: 'right' });
    });
    sheet.merges = [{ r1: 25, c1: 1, r2: 28, c2: 2 }];
    sheet.freeze = { rows: 1, cols: 1 };
  });
  const passos = [
    // [vertical scroll, cell to change at the same time, row to resize at the same time]
    [60, null], [60, null], [-40, null], [20, [30, 3, 'mudou']], [400, null], [7, null], [-1000, null],
    [40, null, [8, 45]], [3000, [120, 1, 'outra']],
  ];
  for (const [i, [dy, mudanca, altura]] of passos.entries()) {
    const r = await naPagina((g, [d, m, a]) => {
      const { grid, book, sheet } = g.estado;
      grid.flush();
      if (m) book.tx('t', () => book.setContents(sheet, m[0], m[1], [[m[2]]]));
      if (a) sheet.rowH.setSize(a[0], a[1]);
      let deslocou = false;
      let sobreSi = false;
      const antes = grid.scrollY;
      const ctx = grid.ctxBase;
      ctx.drawImage = function (...args) {
        deslocou = true;
        sobreSi ||= args[0] === grid.base;
        return CanvasRenderingContext2D.prototype.drawImage.apply(this, args);
      };
      grid.scrollTo(grid.scrollX, grid.scrollY + d);
      grid.flush();
      delete ctx.drawImage;
      const parcial = ctx.getImageData(0, 0, grid.base.width, grid.base.height).data;
      const botoes = JSON.stringify(grid.filterBtns);
      grid.pinturaCompleta = true;
      grid.flush();
      const completa = ctx.getImageData(0, 0, grid.base.width, grid.base.height).data;
      let diferentes = 0;
      for (let k = 0; k < parcial.length; k++) if (parcial[k] !== completa[k]) diferentes++;
      return { deslocou, sobreSi, diferentes, botoes: botoes === JSON.stringify(grid.filterBtns), andou: grid.scrollY - antes, tela: grid.segs('row').at(-1).hi - grid.segs('row').at(-1).lo };
    }, [dy, mudanca, altura]);
    assert.equal(r.diferentes, 0, `passo ${i}`);
    assert.ok(r.botoes, `passo ${i}: botões de filtro`);
    // Shifts of less than a screen reuse the picture; jumps and a row in view
    // of another height repaint it all.
    assert.equal(r.deslocou, !altura && Math.abs(r.andou) < r.tela, `passo ${i} (${r.andou} px)`);
    // A canvas drawn onto itself is copied whole first: a frame of a held Page Down took 100 ms and more so.
    assert.equal(r.sobreSi, false, `passo ${i}: a imagem não é desenhada sobre si mesma`);
  }
  await foto('rolagem-curta');
});

test('tecla segurada: as páginas que chegam durante um quadro caro esperam juntas e a grade termina na linha da última tecla', async () => {
  await nova();
  const r = await p.evaluate(async () => {
    const { grid } = window.grade.estado;
    grid.focus();
    let pinturas = 0;
    const pintar = grid.paint;
    grid.paint = function pintarContando() { pinturas++; return pintar.call(this); };
    const tecla = () => grid.proxy.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown', bubbles: true, cancelable: true }));
    const quadro = () => new Promise((ok) => requestAnimationFrame(ok));
    tecla();
    await quadro();
    await quadro();
    const porPagina = grid.visibleRows();
    // A frame a busy machine still has pending (rows arriving) is drawn first.
    while (grid.raf || grid.quadroAdiado) await quadro();
    // The last frame took 200 ms to paint and show: the keys that follow wait for one frame.
    grid.custoQuadro = 200;
    grid.fimQuadro = performance.now();
    // and the key before came just now, whatever the two frames above took on a busy machine.
    grid.ultimaTecla = performance.now();
    pinturas = 0;
    // The application hears of the selection once, after the burst.
    const avisos = [];
    const avisar = grid.hooks.onSelect;
    grid.hooks.onSelect = () => { avisos.push(grid.sel.active.r); avisar(); };
    const esperando = [];
    // The keys come one after another inside that wait: no timer of the
    // page runs between them, however slow the machine is.
    for (let i = 0; i < 4; i++) {
      tecla();
      esperando.push(Boolean(grid.quadroAdiado) && !grid.raf);
      await Promise.resolve();
    }
    const antes = pinturas;
    const avisosNaRajada = avisos.length;
    while (grid.quadroAdiado || grid.raf) await quadro();
    await quadro();
    grid.paint = pintar;
    while (grid.avisoAdiado) await new Promise((ok) => setTimeout(ok, 20));
    grid.hooks.onSelect = avisar;
    return { esperando, antes, pinturas, topo: grid.firstVisible().r, ativa: grid.sel.active.r, porPagina, adiado: grid.quadroAdiado, avisosNaRajada, avisos };
  });
  assert.equal(r.avisosNaRajada, 0, 'nothing told while the keys come');
  assert.deepEqual(r.avisos, [5 * r.porPagina], 'told once, of the last cell');
  assert.deepEqual(r.esperando, [true, true, true, true]);
  assert.equal(r.antes, 0);
  assert.equal(r.pinturas, 1);
  assert.equal(r.ativa, 5 * r.porPagina);
  assert.equal(r.topo, 5 * r.porPagina);
  assert.equal(r.adiado, 0);
});
