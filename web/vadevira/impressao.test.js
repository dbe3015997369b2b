import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DOMParser } from '@xmldom/xmldom';
import { MARGINS, PAPER, SheetPrint, faixasDeColunas, pageGeometry, printArea, regraDaPagina } from './impressao.js';
import { defaultPrintSettings } from './folha.js';
import { descricaoMargens } from './menus.js';
import { descricaoPdf, paginaImpressao } from './backstage.js';
import { gradeFalsa, escrever } from './testes/gradeFalsa.js';
import { pixelDoPadrao } from './grade/padroes.js';

/** A page-less grid on a new workbook, its printing and a writer of rows at (r, c). */
function folha() {
  const g = gradeFalsa();
  const impressao = new SheetPrint({ wb: g.wb, grid: g, toast() {} });
  return { g, s: g.sheet, wb: g.wb, impressao, escrever: (r, c, linhas) => escrever(g, r, c, linhas) };
}

const estilo = (f, range, patch) => f.wb.tx('Estilo', () => f.wb.patchStyle(f.s, [range], patch));

/** The table of a sheet parsed: rows of the head and body as lists of {texto, cs, rs, estilo, classe}, and the column widths. */
function tabela(f) {
  const { html, width } = f.impressao.sheetHtml(f.s);
  if (!html) return { html, width };
  const doc = new DOMParser().parseFromString(`<div>${html}</div>`, 'text/html');
  // The cells' looks come from the table's rules, one class per style and alignment.
  const regras = new Map([...html.matchAll(/td\.(c\d+)\{([^}]*)\}/g)].map((m) => [m[1], m[2]]));
  const classes = (td) => (td.getAttribute('class') || '').split(' ');
  const linhas = (secao) => {
    const el = doc.getElementsByTagName(secao)[0];
    if (!el) return [];
    return [...el.getElementsByTagName('tr')].map((tr) => [...tr.getElementsByTagName('td')].map((td) => ({
      texto: [...td.childNodes].map((n) => (n.nodeName.toLowerCase() === 'br' ? '\n' : n.textContent)).join(''),
      cs: Number(td.getAttribute('colspan') || 1),
      rs: Number(td.getAttribute('rowspan') || 1),
      estilo: regras.get(classes(td).find((c) => /^c\d+$/.test(c))),
      classe: classes(td).filter((c) => !/^c\d+$/.test(c)).join(' '),
    })));
  };
  const trs = [...doc.getElementsByTagName('tr')];
  return {
    width,
    cabeca: linhas('thead'),
    corpo: linhas('tbody'),
    colunas: [...doc.getElementsByTagName('col')].map((c) => c.getAttribute('style')),
    quebras: trs.filter((tr) => /break-before:page/.test(tr.getAttribute('style'))).map((tr) => tr.getElementsByTagName('td')[0]?.textContent),
    alturas: trs.map((tr) => /height:(\d+)px/.exec(tr.getAttribute('style'))[1]).map(Number),
  };
}

const textos = (linhas) => linhas.map((l) => l.map((c) => c.texto));
const prop = (css, nome) => new RegExp(`(?:^|;)${nome}:([^;]*)`).exec(css)?.[1];

test('área impressa: da A1 ao fim do uso, a área definida, nada numa planilha vazia; linhas e colunas ocultas ficam fora', () => {
  const f = folha();
  assert.deepEqual(f.impressao.sheetHtml(f.s), { html: '', width: 0 });
  assert.equal(printArea(f.wb, f.s), null);
  f.escrever(2, 2, [['só aqui']]);
  assert.deepEqual(printArea(f.wb, f.s), { r1: 0, c1: 0, r2: 2, c2: 2 });
  let t = tabela(f);
  assert.deepEqual(textos(t.corpo), [['', '', ''], ['', '', ''], ['', '', 'só aqui']]);
  assert.equal(t.width, 3 * 64);

  f.escrever(0, 0, [['a', 'b', 'c'], ['d', 'e', 'f']]);
  f.s.colW.setHidden(1, true);
  f.s.rowH.setHidden(1, true);
  f.s.colW.setSize(2, 100);
  f.s.rowH.setSize(2, 30);
  t = tabela(f);
  assert.deepEqual(textos(t.corpo), [['a', 'c'], ['', 'só aqui']]);
  assert.deepEqual(t.colunas, ['width:64px', 'width:100px']);
  assert.deepEqual(t.alturas, [20, 30]);
  assert.equal(t.width, 164);

  // A set area wins over the used one, corners in any order.
  f.s.print.area = { r1: 2, c1: 2, r2: 0, c2: 2 };
  assert.deepEqual(textos(tabela(f).corpo), [['c'], ['só aqui']]);
  // An area wholly hidden prints nothing.
  f.s.print.area = { r1: 1, c1: 1, r2: 1, c2: 1 };
  assert.equal(f.impressao.sheetHtml(f.s).html, '');
});

test('mesclagens: inteiras, cortadas com o canto dentro e fora da área, partidas pelo cabeçalho ou por coluna oculta — cada linha mantém suas colunas', () => {
  const B1C2 = { r1: 0, c1: 1, r2: 1, c2: 2 };
  const casos = [
    // [name, merges, area, title rows, hidden column, head and body: texts, ":<colspan>x<rowspan>" on spanning cells]
    ['inteira', B1C2, null, null, null, [], [['a', 'M:2x2', 'x'], ['b', 'y'], ['c', 'q', 'r', 's']]],
    ['canto dentro, cortada à direita', B1C2, { r1: 0, c1: 0, r2: 2, c2: 1 }, null, null, [], [['a', 'M:1x2'], ['b'], ['c', 'q']]],
    ['canto fora da área: a parte de dentro vazia', B1C2, { r1: 0, c1: 2, r2: 2, c2: 3 }, null, null, [], [[':1x2', 'x'], ['y'], ['r', 's']]],
    ['canto fora, área pela metade das linhas', B1C2, { r1: 1, c1: 0, r2: 2, c2: 3 }, null, null, [], [['b', ':2x1', 'y'], ['c', 'q', 'r', 's']]],
    ['partida pelo cabeçalho: a parte do corpo vazia', B1C2, null, [0, 0], null, [['a', 'M:2x1', 'x']], [['b', ':2x1', 'y'], ['c', 'q', 'r', 's']]],
    ['coluna do canto oculta: o conteúdo na primeira impressa', B1C2, null, null, 1, [], [['a', 'M:1x2', 'x'], ['b', 'y'], ['c', 'r', 's']]],
  ];
  for (const [nome, merge, area, titulos, oculta, cabeca, corpo] of casos) {
    const f = folha();
    f.escrever(0, 0, [['a', 'M', null, 'x'], ['b', null, null, 'y'], ['c', 'q', 'r', 's']]);
    f.s.merges = [merge];
    if (area) f.s.print.area = area;
    if (titulos) f.s.print.titleRows = titulos;
    if (oculta !== null) f.s.colW.setHidden(oculta, true);
    const t = tabela(f);
    const descrever = (linhas) => linhas.map((l) => l.map((c) => (c.cs > 1 || c.rs > 1 ? `${c.texto}:${c.cs}x${c.rs}` : c.texto)));
    assert.deepEqual([descrever(t.cabeca), descrever(t.corpo)], [cabeca, corpo], nome);
    // Every row of a section covers every printed column, counting what rows above span into it.
    for (const secao of [t.cabeca, t.corpo]) {
      const ocupadas = secao.map(() => 0);
      secao.forEach((linha, i) => linha.forEach((c) => { for (let k = 0; k < c.rs; k++) ocupadas[i + k] += c.cs; }));
      assert.deepEqual(ocupadas, secao.map(() => t.colunas.length), nome);
    }
  }
});

test('títulos no cabeçalho e fora do corpo; quebra antes da linha 21; alturas das linhas', () => {
  const f = folha();
  f.escrever(0, 0, Array.from({ length: 30 }, (_, i) => [`linha ${i + 1}`]));
  f.s.print.titleRows = [0, 0];
  f.s.print.breaksR = [20];
  const t = tabela(f);
  assert.deepEqual(textos(t.cabeca), [['linha 1']]);
  assert.equal(t.corpo.length, 29);
  assert.equal(t.corpo[0][0].texto, 'linha 2');
  assert.deepEqual(t.quebras, ['linha 21']);
});

test('texto que transborda: por células vazias até caber; para numa cheia, numa mesclada ou quando não está à esquerda', () => {
  const longo = 'x'.repeat(20); // 140 px + 8: three columns of 64 px
  const casos = [
    // [name, row 0 after A1, merges, A1's style, texts of row 0 with colspans]
    ['vazias à direita, até caber', [null, null, null, 'fim'], [], {}, [`${longo}:3`, '', 'fim']],
    ['para numa cheia', [null, 'B'], [], {}, [`${longo}:2`, 'B', '', '']],
    ['para numa mesclada', [null], [{ r1: 0, c1: 2, r2: 1, c2: 2 }], {}, [`${longo}:2`, '', '', '']],
    ['quebra de texto não transborda', [], [], { wrap: true }, [longo, '', '', '', '']],
    ['à direita não transborda', [], [], { ha: 'right' }, [longo, '', '', '', '']],
  ];
  for (const [nome, resto, merges, st, esperado] of casos) {
    const f = folha();
    f.escrever(0, 0, [[longo, ...resto]]);
    f.escrever(1, 4, [['e']]);
    f.s.merges = merges;
    if (Object.keys(st).length) estilo(f, { r1: 0, c1: 0, r2: 0, c2: 0 }, st);
    const linha = tabela(f).corpo[0].map((c) => (c.cs > 1 ? `${c.texto}:${c.cs}` : c.texto));
    assert.deepEqual(linha, esperado, nome);
  }
});

test('alinhamento, fonte, bordas, grade, texto escapado com quebras e a classe wrap', () => {
  const f = folha();
  f.escrever(0, 0, [[12, 'texto', true, 'centro', 'a <b> & "c"\nsegunda']]);
  estilo(f, { r1: 0, c1: 3, r2: 0, c2: 3 }, { ha: 'centerAcross' });
  estilo(f, { r1: 0, c1: 4, r2: 0, c2: 4 }, { wrap: true, b: true, i: true, u: true, st: true, fn: 'Arial', fs: 14, fc: '#ff0000', bg: '#ffff00', va: 'top', ind: 2 });
  estilo(f, { r1: 0, c1: 0, r2: 0, c2: 0 }, {
    bt: { s: 'thick', c: '#112233' }, bb: { s: 'double' }, bl: { s: 'medium' }, br: { s: 'hair', c: '#00ff00' },
  });
  estilo(f, { r1: 0, c1: 1, r2: 0, c2: 1 }, { bt: { s: 'dashed' }, bb: { s: 'dotted' } });
  let [linha] = tabela(f).corpo;
  assert.deepEqual(linha.map((c) => prop(c.estilo, 'text-align')), ['right', 'left', 'center', 'center', 'left']);
  assert.deepEqual(linha.map((c) => c.texto), ['12', 'texto', 'VERDADEIRO', 'centro', 'a <b> & "c"\nsegunda']);
  assert.deepEqual(linha.map((c) => c.classe), ['', '', '', '', 'wrap']);
  const e = linha[4].estilo;
  assert.deepEqual(['font-family', 'font-size', 'font-weight', 'font-style', 'text-decoration', 'color', 'background', 'vertical-align', 'padding-left'].map((n) => prop(e, n)),
    ["'Arial',Calibri,Carlito,Arial,sans-serif", '14pt', 'bold', 'italic', 'underline line-through', '#ff0000', '#ffff00', 'top', '20px']);
  assert.deepEqual(['font-family', 'font-size', 'color', 'vertical-align', 'background'].map((n) => prop(linha[1].estilo, n)),
    ["'Calibri',Calibri,Carlito,Arial,sans-serif", '11pt', '#000', 'bottom', undefined]);
  const bordas = (c) => ['top', 'right', 'bottom', 'left'].map((lado) => prop(c.estilo, `border-${lado}`));
  assert.deepEqual(bordas(linha[0]), ['3px solid #112233', '1px dotted #00ff00', '3px double #000', '2px solid #000']);
  assert.deepEqual(bordas(linha[1]), ['1px dashed #000', undefined, '1px dotted #000', undefined]);
  // With printed grid lines, only the sides without a border of their own get the light line.
  f.s.print.gridlines = true;
  [linha] = tabela(f).corpo;
  assert.deepEqual(bordas(linha[1]), ['1px dashed #000', '1px solid #d0d0d0', '1px dotted #000', '1px solid #d0d0d0']);
  assert.deepEqual(bordas(linha[0])[0], '3px solid #112233');
});

test('padrões de preenchimento e texto girado, como a grade os pinta', () => {
  const f = folha();
  const longo = 'girado e comprido';
  f.escrever(0, 0, [['grade', 'cinza', longo, null, null, 'em pé\nsim', 'a<b']]);
  estilo(f, { r1: 0, c1: 0, r2: 0, c2: 0 }, { pt: 'darkGrid', pc: '#ff0000', bg: '#ffff00' });
  estilo(f, { r1: 0, c1: 1, r2: 0, c2: 1 }, { pt: 'gray125' });
  estilo(f, { r1: 0, c1: 2, r2: 0, c2: 2 }, { rot: 45 });
  estilo(f, { r1: 0, c1: 5, r2: 0, c2: 6 }, { rot: 'v' });
  const { html } = f.impressao.sheetHtml(f.s);
  const [linha] = tabela(f).corpo;
  // The tile over the fill colour (white without one), lit exactly where the grid's tile is.
  const aceso = (fundo) => {
    const m = /^url\("data:image\/svg\+xml,([^"]*)"\) (#[0-9a-f]{6})$/.exec(fundo);
    assert.ok(m, fundo);
    const svg = new DOMParser().parseFromString(decodeURIComponent(m[1]), 'image/svg+xml').documentElement;
    const pixels = new Set();
    for (const r of [...svg.getElementsByTagName('rect')]) {
      for (let x = Number(r.getAttribute('x')); x < Number(r.getAttribute('x')) + Number(r.getAttribute('width')); x++) pixels.add(`${x},${r.getAttribute('y')}`);
    }
    return { cor: svg.getAttribute('fill'), fundo: m[2], pixels };
  };
  for (const [celula, pt, cor, fundo] of [[linha[0], 'darkGrid', '#ff0000', '#ffff00'], [linha[1], 'gray125', '#000000', '#ffffff']]) {
    const tile = aceso(prop(celula.estilo, 'background'));
    const esperado = new Set();
    for (let y = 0; y < 8; y++) for (let x = 0; x < 8; x++) if (pixelDoPadrao(pt, x, y)) esperado.add(`${x},${y}`);
    assert.deepEqual([tile.cor, tile.fundo, [...tile.pixels].sort()], [cor, fundo, [...esperado].sort()], pt);
  }
  // A turned text stays in its cell (no overflow into the empty ones after it) and is turned about its centre.
  assert.deepEqual(linha.slice(2, 5).map((c) => [c.texto, c.cs]), [[longo, 1], ['', 1], ['', 1]]);
  assert.equal(prop(linha[2].estilo, 'position'), 'relative');
  const regraGiro = (classe) => new RegExp(`td\\.${classe}>\\.gir\\{([^}]*)\\}`).exec(html)?.[1];
  const doc = new DOMParser().parseFromString(`<div>${html}</div>`, 'text/html');
  const tds = [...doc.getElementsByTagName('td')];
  const classe = (i) => tds[i].getAttribute('class').split(' ')[0];
  assert.match(regraGiro(classe(2)), /transform:translate\(-50%,-50%\) rotate\(-45deg\)/);
  assert.match(regraGiro(classe(5)), /top:2px;transform:translateX\(-50%\)/);
  // Stacked letters: one a line, the text's own line breaks as spaces, escaped.
  const giros = [...doc.getElementsByTagName('span')].filter((e) => e.getAttribute('class') === 'gir');
  const letras = (e) => [...e.childNodes].filter((n) => n.nodeName.toLowerCase() !== 'br').map((n) => n.textContent);
  assert.deepEqual(giros.map(letras), [[longo], [...'em pé sim'], ['a', '<', 'b']]);
});

test('geometria da página: tamanho, orientação, área imprimível, chaves desconhecidas como A4 normal; escala de ajuste', () => {
  const s = { print: defaultPrintSettings() };
  const g = pageGeometry(s);
  assert.deepEqual([g.pw, g.ph, g.paper, g.mg], [794, 1123, PAPER.A4, MARGINS.normal]);
  assert.ok(Math.abs(g.printW - 659.5) < 0.1, String(g.printW));
  assert.ok(Math.abs(g.printH - (1123 - 3.82 * 37.795)) < 1e-9);
  const escala = g.printW / 1200;
  assert.ok(Math.abs(escala - 0.55) < 0.005, String(escala));
  const casos = [
    [{ paper: 'A3', landscape: true, margin: 'narrow' }, [1587, 1123, 1587 - 1.28 * 37.795]],
    [{ paper: 'Folio', margin: 'enorme' }, [794, 1123, 794 - 3.56 * 37.795]],
    [{ paper: 'toString', margin: '__proto__' }, [794, 1123, 794 - 3.56 * 37.795]],
    [{ paper: 'Oficio', margin: 'wide' }, [816, 1344, 816 - 5.08 * 37.795]],
  ];
  for (const [p, [pw, ph, printW]] of casos) {
    const x = pageGeometry({ print: { ...defaultPrintSettings(), ...p } });
    assert.deepEqual([x.pw, x.ph], [pw, ph], JSON.stringify(p));
    assert.ok(Math.abs(x.printW - printW) < 1e-9, JSON.stringify(p));
  }
});

test('regra da página: papel virado na paisagem, margens em cm', () => {
  const s = { print: { ...defaultPrintSettings(), paper: 'A3', landscape: true } };
  assert.match(regraDaPagina(s), /@page \{ size: 420mm 297mm; margin: 1\.91cm 1\.78cm 1\.91cm 1\.78cm; \}/);
  assert.match(regraDaPagina({ print: defaultPrintSettings() }), /size: 210mm 297mm;/);
});

test('menus e página de impressão: descrições, escolhas marcadas e o arquivo de impressão do Linux', () => {
  assert.equal(descricaoMargens(MARGINS.narrow), 'Superior: 1,91 cm  Inferior: 1,91 cm  ·  Esquerda: 0,64 cm  Direita: 0,64 cm');
  assert.equal(descricaoPdf(), 'Abre a impressão — escolha “Imprimir para arquivo” como impressora');
  const doc = new DOMParser().parseFromString(`<div>${paginaImpressao({ ...defaultPrintSettings(), paper: 'A3', landscape: true, margin: 'zz', gridlines: true })}</div>`, 'text/html');
  const selecionadas = [...doc.getElementsByTagName('option')].filter((o) => o.hasAttribute('selected')).map((o) => o.textContent);
  assert.deepEqual(selecionadas, ['Planilhas ativas', 'Orientação Paisagem', 'A3 (29,7 cm x 42 cm)', 'Margens normal']);
  const caixas = [...doc.getElementsByTagName('input')].map((i) => [i.getAttribute('id'), i.hasAttribute('checked')]);
  assert.deepEqual(caixas, [['vdImpAjustar', true], ['vdImpGrade', true]]);
});

test('páginas da impressão: títulos, cabeçalho e rodapé em cada página; quebra; mesclagem não se parte; escala dá mais linhas por página', () => {
  const f = folha();
  f.escrever(0, 0, [['Título'], ...Array.from({ length: 120 }, (_, i) => [`linha ${i + 2}`])]);
  Object.assign(f.s.print, { titleRows: [0, 0], header: 'Cabeçalho <x>', footer: 'Rodapé' });
  // Body rows of each page block: first and last, and what every block repeats.
  const paginas = () => f.impressao.paginasDaFolha(f.s).blocos.map((b) => {
    const doc = new DOMParser().parseFromString(`<div>${b}</div>`, 'text/html');
    const corpo = [...doc.getElementsByTagName('tbody')[0].getElementsByTagName('tr')].map((tr) => tr.textContent);
    const texto = (classe) => [...doc.getElementsByTagName('div')].find((d) => d.getAttribute('class') === classe)?.textContent;
    assert.equal(doc.getElementsByTagName('thead')[0]?.textContent, 'Título');
    assert.deepEqual([texto('phdr'), texto('pftr')], ['Cabeçalho <x>', 'Rodapé']);
    assert.ok(!/break-before/.test(b), 'the blocks break between themselves');
    return [corpo[0], corpo.at(-1), corpo.length];
  });
  // A4 portrait, normal margins: 978.6 px of printable height, less the header and footer lines and the title row.
  const porPagina = Math.floor(((1123 - 3.82 * 37.795) * 0.98 - 44 - 20) / 20);
  let ps = paginas();
  assert.deepEqual(ps[0], ['linha 2', `linha ${porPagina + 1}`, porPagina]);
  assert.equal(ps.reduce((t, x) => t + x[2], 0), 120);
  // A break before row 21 ends the first page at row 20.
  f.s.print.breaksR = [20];
  ps = paginas();
  assert.deepEqual([ps[0][1], ps[1][0]], ['linha 20', 'linha 21']);
  // A merge across the page's end moves whole to the next page.
  f.s.print.breaksR = [];
  const ultima = porPagina; // the 0-based row of the first page's last line
  f.s.merges = [{ r1: ultima, c1: 1, r2: ultima + 1, c2: 1 }];
  ps = paginas();
  assert.deepEqual([ps[0][1], ps[1][0]], [`linha ${ultima}`, `linha ${ultima + 1}`]);
  // The preview's page is the print's first, also when a merge holds rows past the page's end.
  const semMarca = (b) => b.replace(/vdp\d+/g, 'vdp');
  for (const merges of [[], f.s.merges, [{ r1: ultima - 1, c1: 0, r2: ultima + 5, c2: 0 }], [{ r1: ultima + 1, c1: 0, r2: ultima + 8, c2: 0 }]]) {
    f.s.merges = merges;
    assert.equal(semMarca(f.impressao.paginasDaFolha(f.s, { primeira: true }).blocos[0]), semMarca(f.impressao.paginasDaFolha(f.s).blocos[0]), JSON.stringify(merges));
  }
  // Twice as wide as the printable width: fit to width halves the scale and doubles the rows a page holds.
  f.s.merges = [];
  f.s.colW.setSize(0, 1319);
  f.s.print.fitWidth = true;
  const largas = f.impressao.paginasDaFolha(f.s);
  assert.ok(Math.abs(largas.escala - 0.5) < 0.001, String(largas.escala));
  assert.ok(paginas()[0][2] > 2 * porPagina, String(paginas()[0][2]));
  // The preview's first page only.
  assert.equal(f.impressao.paginasDaFolha(f.s, { primeira: true }).blocos.length, 1);
});

test('sem ajuste, mais larga que o papel: faixas de colunas, cada uma descendo por suas páginas', () => {
  const eixo = (ws) => ({ eff: (i) => ws[i] });
  const casos = [
    [[300, 300, 800, 100], [[0, 1], [2, 2], [3, 3]]],
    [[300, 0, 300, 100], [[0, 2], [3, 3]]],
    [[100, 100], [[0, 1]]],
  ];
  for (const [ws, esperado] of casos) assert.deepEqual(faixasDeColunas(eixo(ws), 0, ws.length - 1, 659), esperado, ws.join());
  const f = folha();
  const letras = 'ABCDEFGHIJKLMNO'.split('');
  f.escrever(0, 0, Array.from({ length: 60 }, (_, r) => letras.map((l) => `${l}${r + 1}`)));
  for (let c = 0; c < 15; c++) f.s.colW.setSize(c, 100);
  f.s.print.fitWidth = false;
  const { blocos, escala } = f.impressao.paginasDaFolha(f.s);
  const primeiras = blocos.map((b) => new DOMParser().parseFromString(`<div>${b}</div>`, 'text/html').getElementsByTagName('td')[0].textContent);
  // 6 columns of 100 px a band; 47 rows of 20 px a page (978.6 px printable, less a 2% allowance).
  assert.equal(escala, 1);
  assert.deepEqual(primeiras, ['A1', 'A48', 'G1', 'G48', 'M1', 'M48']);
});
