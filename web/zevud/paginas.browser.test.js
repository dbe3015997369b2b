// The page view in chromium: documents of known geometry break where they
// must, headers and footers move the body, tables flow across pages,
// letterheads and printing follow the pages, and a DOCX written by
// LibreOffice shows on the pages LibreOffice gives it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const RESULTADOS = join(AQUI, '..', '..', 'test-results');
const FIXTURES = join(AQUI, 'testes', 'fixtures');

// Paragraphs of exactly 24 px: 931 px of body hold 38 of them.
const LINHA = { lineHeight: '24px', spaceBefore: 0, spaceAfter: 0 };
const p = (texto, attrs = {}) => ({ type: 'paragraph', attrs: { ...LINHA, ...attrs }, content: texto ? [{ type: 'text', text: texto }] : undefined });
const linhas = (n, prefixo = 'Linha') => Array.from({ length: n }, (_, i) => p(`${prefixo} ${i + 1}`));
const doc = (...blocos) => ({ type: 'doc', content: blocos.flat() });
const celula = (conteudo, attrs = {}) => ({ type: 'tableCell', attrs: { colspan: 1, rowspan: 1, colwidth: null, ...attrs }, content: [conteudo].flat() });
const linha = (...celulas) => ({ type: 'tableRow', content: celulas });
const quebra = { type: 'pageBreak' };
// A 40 x 40 red PNG, the letterhead of the fixtures.
const VERMELHO = `data:image/png;base64,${readFileSync(join(FIXTURES, 'timbre.png')).toString('base64')}`;

let sessao;
let pagina;
let temp;

before(async () => {
  sessao = await abrirPaginaTeste(`import '../zevud/testes/paginaTeste.js';`);
  pagina = sessao.pagina;
  temp = mkdtempSync(join(tmpdir(), 'zevud-paginas-'));
  mkdirSync(RESULTADOS, { recursive: true });
});

after(async () => {
  await sessao?.fechar();
  if (temp) rmSync(temp, { recursive: true, force: true });
});

/** Mounts `snapshot`, waits for the pages to settle and returns the page view's report. */
async function montar(snapshot) {
  return pagina.evaluate(async (s) => {
    await zevud.montar(s);
    await zevud.esperarLayout();
    return zevud.relatorio();
  }, snapshot);
}

async function depois(fn, arg) {
  return pagina.evaluate(async ([codigo, a]) => {
    // eslint-disable-next-line no-new-func
    await new Function('vista', 'a', codigo)(zevud.vista(), a);
    await zevud.esperarLayout();
    return zevud.relatorio();
  }, [fn, arg]);
}

async function lerDocx(arquivo) {
  const b64 = readFileSync(arquivo).toString('base64');
  return pagina.evaluate(async (dados) => zevud.lerDocx(Uint8Array.from(atob(dados), (c) => c.charCodeAt(0))), b64);
}

test('blocos vazios são raízes de fluxo marcadas pela vista, sem regra que procure pelo conteúdo', async () => {
  await montar({ doc: doc(p('Alfa'), p(''), p('Beta'), { type: 'heading', attrs: { level: 2 } }) });
  const antes = await pagina.evaluate(() => {
    const dom = zevud.vista().editor.view.dom;
    const regrasHas = [...document.styleSheets].flatMap((f) => [...f.cssRules]).filter((r) => r.selectorText?.includes(':has(')).length;
    return { regrasHas, blocos: [...dom.querySelectorAll(':scope > p, :scope > h2')].map((el) => getComputedStyle(el).display) };
  });
  // The editor adds an empty paragraph after a closing heading.
  assert.deepEqual(antes, { regrasHas: 0, blocos: ['block', 'flow-root', 'block', 'flow-root', 'flow-root'] });
  // Typed into, the empty paragraph is an ordinary block; emptied again, a flow root.
  const r = await pagina.evaluate(async () => {
    const { editor } = zevud.vista();
    const { view } = editor;
    const vazio = view.state.doc.child(0).nodeSize + 1;
    view.dispatch(view.state.tr.insertText('Gama', vazio));
    await zevud.esperarLayout();
    const escrito = getComputedStyle(view.dom.children[[...view.dom.children].findIndex((el) => el.textContent === 'Gama')]).display;
    view.dispatch(view.state.tr.delete(vazio, vazio + 4));
    await zevud.esperarLayout();
    const el = [...view.dom.querySelectorAll(':scope > p')][1];
    return { escrito, apagado: getComputedStyle(el).display, texto: view.state.doc.child(1).textContent };
  });
  assert.deepEqual(r, { escrito: 'block', apagado: 'flow-root', texto: '' });
});

test('texto de altura conhecida: 38 linhas por página de A4 com margens normais', async () => {
  const r = await montar({ doc: doc(linhas(100)) });
  assert.equal(r.paginas, 3);
  assert.deepEqual(r.inicios, ['Linha 1', 'Linha 39', 'Linha 77']);
  assert.deepEqual([r.conteudoPrimeira, r.conteudoGeral], ['1027px', '931px']);
  assert.deepEqual([r.metricas.mTop, r.metricas.cmTopRest, r.metricas.mBottom, r.metricas.cmBotRest], [47, 49, 47, 49]);
  // Every page's body starts at the 2.54 cm margin (96 px), its text a few px lower in the 24-px line.
  for (const topo of r.corpos) assert.ok(topo >= 96 && topo <= 102, `corpo em ${topo}`);
  assert.deepEqual(r.contagens, { words: 200, chars: 792, noSpaces: 692, paragraphs: 100, pages: 3 });
  assert.deepEqual(pagina.erros, []);
});

test('cabeçalhos e rodapés mais altos que a margem empurram o corpo', async () => {
  const quatro = linhas(4, 'Cabeçalho');
  const tres = linhas(3, 'Rodapé');
  const casos = [
    // [name, header/footer set, first lines of pages, body top of pages 1 and 2]
    ['cabeçalho de 96 px', { header: quatro }, ['Linha 1', 'Linha 37', 'Linha 73'], [143, 143]],
    ['primeira página sem cabeçalho', { diffFirst: true, header: quatro, firstHeader: [] }, ['Linha 1', 'Linha 39', 'Linha 75'], [96, 143]],
    ['rodapé de 72 px', { footer: tres }, ['Linha 1', 'Linha 38', 'Linha 75'], [96, 96]],
  ];
  for (const [nome, hf, inicios, corpos] of casos) {
    const r = await montar({ doc: doc(linhas(100)), hf });
    assert.deepEqual(r.inicios.slice(0, 3), inicios, nome);
    r.corpos.slice(0, 2).forEach((topo, i) => assert.ok(topo >= corpos[i] && topo <= corpos[i] + 6, `${nome}: página ${i + 1} em ${topo}`));
  }
  // However tall the header, a page keeps 80 px of body.
  const r = await montar({ doc: doc(linhas(3)), hf: { header: linhas(60, 'Alto') } });
  assert.equal(r.conteudoGeral, '80px');
});

test('quebras de página manuais começam a página seguinte', async () => {
  let r = await montar({ doc: doc(p('Alfa'), quebra, p('Beta'), quebra, p('Gama')) });
  assert.deepEqual([r.paginas, r.inicios], [3, ['Alfa', 'Beta', 'Gama']]);
  // A break at the very end stretches to the last page's bottom and opens one more page.
  r = await montar({ doc: doc(p('Alfa'), quebra) });
  assert.equal(r.paginas, 2);
  // Text typed before a break moves it, and the next block still starts the next page.
  r = await depois(`vista.editor.commands.insertContentAt(1, ${JSON.stringify(linhas(10, 'Nova'))})`);
  assert.equal(r.paginas, 2);
});

test('tabela maior que uma página quebra entre linhas, com a célula mesclada desenhada uma vez', async () => {
  const corpo = Array.from({ length: 60 }, (_, i) => {
    const n = i + 1;
    if (n === 3) return linha(celula(p(`L${n}A`), { rowspan: 2, shade: '#ffff00' }), celula(p(`L${n}B`)), celula(p(`L${n}C`)));
    if (n === 4) return linha(celula(p(`L${n}B`)), celula(p(`L${n}C`)));
    return linha(celula(p(`L${n}A`)), celula(p(`L${n}B`)), celula(p(`L${n}C`)));
  });
  const r = await montar({ doc: doc(p('Antes'), { type: 'table', content: corpo }, p('Depois')) });
  assert.equal(r.paginas, 2);
  assert.match(r.inicios[1], /^L\d+A$/, 'a segunda página começa no meio de uma linha da tabela');
  assert.deepEqual(r.partidas, []);
  const caixas = await pagina.evaluate(() => {
    const dom = zevud.vista().editor.view.dom;
    const largura = (el) => Math.round(el.getBoundingClientRect().width);
    const mesclada = [...dom.querySelectorAll('td')].find((td) => td.textContent === 'L3A');
    const filler = dom.querySelector('.tbl-fill');
    return {
      mesclada: [largura(mesclada), getComputedStyle(mesclada).borderBottomWidth],
      filler: [largura(filler), filler.classList.contains('tbl-fill-last'), getComputedStyle(filler).backgroundColor, getComputedStyle(filler).borderBottomWidth],
      colunas: [...dom.querySelector('.tbl-flow tr').children].map(largura),
      fillers: dom.querySelectorAll('.tbl-fill').length,
    };
  });
  // Three columns without widths: 602 / 3 each, the second and third 1 px wider.
  assert.deepEqual(caixas.colunas, [201, 202, 202]);
  assert.deepEqual(caixas.mesclada, [201, '0px']);
  assert.deepEqual(caixas.filler, [201, true, 'rgb(255, 255, 0)', '1px']);
  assert.equal(caixas.fillers, 1);
});

test('tabela sem células mescladas: cada célula com a largura da sua coluna, também a alinhada embaixo', async () => {
  const corpo = Array.from({ length: 3 }, (_, i) => linha(
    celula(p(`L${i}A`), { colwidth: [100] }),
    celula(p(`L${i}B`), i === 1 ? { valign: 'bottom' } : {}),
    celula(p(`L${i}C`)),
  ));
  await montar({ doc: doc({ type: 'table', content: corpo }) });
  const larguras = await pagina.evaluate(() => [...zevud.vista().editor.view.dom.querySelectorAll('.tbl-flow tr')]
    .map((tr) => [...tr.children].map((td) => Math.round(td.getBoundingClientRect().width * 10) / 10)));
  // 100 px, then 602 - 100 shared by two, each 1 px wider for the overlap.
  assert.deepEqual(larguras, [[100, 252, 252], [100, 252, 252], [100, 252, 252]]);
});

test('linha mais alta que uma página é empilhada, quebra entre páginas e volta a ser linha', async () => {
  const tabela = {
    type: 'table',
    content: [
      linha(celula(p('Topo A')), celula(p('Topo B'), { valign: 'bottom' })),
      linha(celula(linhas(60, 'Alta')), celula(p('Curta'))),
    ],
  };
  let r = await montar({ doc: doc(p('Antes'), tabela) });
  assert.equal(r.altas, 1);
  assert.equal(r.paginas, 2);
  // The stacked row's lines continue on the next page.
  assert.match(r.inicios[1], /^Alta [3-4]\d$/);
  // Emptying the tall cell brings the row back to a strip of boxes.
  r = await depois(`
    const ed = vista.editor;
    let de = null, ate = null;
    ed.state.doc.descendants((n, pos) => {
      if (n.textContent === 'Alta 2' && n.isTextblock) de = pos;
      if (n.textContent === 'Alta 60' && n.isTextblock) ate = pos;
    });
    ed.view.dispatch(ed.state.tr.delete(de, ate));`);
  assert.deepEqual([r.altas, r.paginas], [0, 1]);
});

test('cabeçalho com tabela: o corpo começa abaixo dele em todas as páginas', async () => {
  const cabecalho = [{ type: 'table', content: [linha(celula(p('Escritório')), celula(p('OAB/SP'))), linha(celula(p('Rua A')), celula(p('São Paulo')))] }];
  const r = await montar({ doc: doc(linhas(80)), hf: { header: cabecalho } });
  const { hRest, mTop } = r.metricas;
  assert.ok(hRest > 48 && hRest < 60, `altura do cabeçalho ${hRest}`);
  r.corpos.forEach((topo, i) => assert.ok(topo >= mTop + hRest && topo <= mTop + hRest + 6, `página ${i + 1} em ${topo}`));
  assert.equal(r.inicios.length, r.paginas);
});

test('timbrado: camadas por página na tela e na impressão', async () => {
  const camada = (pages, x) => ({ src: VERMELHO, fit: 'rect', x, y: 20, w: 40, h: 40, pages });
  await montar({ doc: doc(linhas(100)), hf: { bg: [camada('first', 10), camada('rest', 60), camada('all', 110)] } });
  const posicoes = () => pagina.evaluate(() => zevud.vista().editor.view.dom.style.backgroundPosition.split(', '));
  assert.deepEqual(await posicoes(), [
    '10px 20px', '110px 20px',
    '60px 1157px', '110px 1157px',
    '60px 2294px', '110px 2294px',
  ]);
  // Printing stacks the pages without gaps: the letterheads follow.
  await pagina.evaluate(() => { window.restaurar = zevud.vista().beginPrint(); });
  assert.deepEqual((await posicoes()).slice(2, 4), ['60px 1143px', '110px 1143px']);
  await pagina.evaluate(() => { window.restaurar(); window.restaurar(); });
  assert.deepEqual((await posicoes()).slice(2, 4), ['60px 1157px', '110px 1157px']);
  assert.equal(await pagina.evaluate(() => document.getElementById('printStyle')), null);
  // A second print begun before the first one's late restore: that restore leaves it printing.
  await pagina.evaluate(() => { window.primeira = zevud.vista().beginPrint(); window.segunda = zevud.vista().beginPrint(); window.primeira(); });
  assert.deepEqual((await posicoes()).slice(2, 4), ['60px 1143px', '110px 1143px']);
  assert.notEqual(await pagina.evaluate(() => document.getElementById('printStyle')), null);
  await pagina.evaluate(() => window.segunda());
  assert.deepEqual((await posicoes()).slice(2, 4), ['60px 1157px', '110px 1157px']);
  assert.equal(await pagina.evaluate(() => document.getElementById('printStyle')), null);
});

test('marcação de cabeçalho e rodapé só entra pelo esquema', async () => {
  const rodape = [{
    type: 'paragraph',
    attrs: { onclick: 'alert(1)' },
    content: [
      { type: 'text', text: 'Clique', marks: [{ type: 'link', attrs: { href: 'javascript:alert(1)' } }] },
      { type: 'text', text: ' {page} ' },
      { type: 'pageField', attrs: { kind: 'page' } },
    ],
  }];
  await montar({ doc: doc(p('Corpo')), hf: { footer: rodape, header: [{ type: 'nãoExiste' }] } });
  const r = await pagina.evaluate(() => {
    const rodapes = [...document.querySelectorAll('.rm-page-footer')];
    return { html: rodapes.map((f) => f.innerHTML).join(''), texto: rodapes[0].textContent, cabecalho: document.querySelector('.rm-first-page-header').textContent };
  });
  assert.doesNotMatch(r.html, /javascript:|onclick/);
  assert.match(r.texto, /Clique \{page\}/);
  assert.equal(r.cabecalho, '');
});

test('contagens, página do cursor e nova tabela', async () => {
  await montar({ doc: doc(linhas(100)) });
  const r = await pagina.evaluate(() => {
    const v = zevud.vista();
    const paginaDe = (texto) => {
      let pos = null;
      v.editor.state.doc.descendants((n, p) => { if (n.isTextblock && n.textContent === texto) pos = p + 1; });
      v.editor.commands.setTextSelection(pos);
      return v.currentPage();
    };
    return { paginas: ['Linha 1', 'Linha 50', 'Linha 100'].map(paginaDe), contagem: v.documentCounts().pages };
  });
  assert.deepEqual(r, { paginas: [1, 2, 3], contagem: 3 });
  const tabela = await depois(`vista.editor.commands.setTextSelection(1); vista.insertTable(2, 4);`);
  assert.equal(tabela.paginas, 3);
  const larguras = await pagina.evaluate(() => zevud.vista().editor.getJSON().content.find((b) => b.type === 'table').content[0].content.map((c) => c.attrs.colwidth));
  assert.deepEqual(larguras, [[150], [150], [150], [150]]);
});

test('digitar no fim de uma página refaz as quebras', async () => {
  await montar({ doc: doc(linhas(100)) });
  // Line 38 grows to several lines: its first stays on page 1, the rest
  // moves to page 2, and every later page starts earlier in the text.
  const r = await depois(`
    let pos = null;
    vista.editor.state.doc.descendants((n, p) => { if (n.isTextblock && n.textContent === 'Linha 38') pos = p + n.nodeSize - 1; });
    vista.editor.commands.insertContentAt(pos, ' ' + 'palavra '.repeat(40));`);
  assert.match(r.inicios[1], /^palavra palavra/);
  assert.match(r.inicios[2], /^Linha 7[0-6]$/);
});

test('teclas de texto entram pelo editor, não pela digitação do navegador: na célula, após o negrito, sobre a seleção, com o negrito ligado; Ctrl+Z desfaz', async () => {
  // WebKit's own typing lays out and walks the page around the caret
  // before and after each character (seconds in a long table): the
  // editor puts the character in itself, so the page gets no input event.
  const negrito = (texto) => ({ type: 'text', text: texto, marks: [{ type: 'bold' }] });
  const casos = [
    { nome: 'fim de uma célula', bloco: 'B2', de: 2, ate: 2, teclas: 'xy', texto: 'B2xy', forte: '' },
    { nome: 'logo após o negrito', bloco: 'Forte e fraco', de: 5, ate: 5, teclas: 'Z', texto: 'ForteZ e fraco', forte: 'ForteZ' },
    { nome: 'sobre uma seleção', bloco: 'Forte e fraco', de: 8, ate: 13, teclas: 'leve', texto: 'Forte e leve', forte: 'Forte' },
    { nome: 'com Ctrl+B antes', bloco: 'A1', de: 2, ate: 2, antes: 'Control+b', teclas: 'n', texto: 'A1n', forte: 'n' },
  ];
  for (const caso of casos) {
    await montar({ doc: doc(
      { type: 'paragraph', attrs: LINHA, content: [negrito('Forte'), { type: 'text', text: ' e fraco' }] },
      { type: 'table', content: [linha(celula(p('A1')), celula(p('B1'))), linha(celula(p('A2')), celula(p('B2')))] },
    ) });
    await pagina.evaluate(({ bloco, de, ate }) => {
      const v = zevud.vista().editor.view;
      let pos = null;
      v.state.doc.descendants((n, q) => { if (pos === null && n.isTextblock && n.textContent === bloco) pos = q + 1; });
      v.focus();
      v.dispatch(v.state.tr.setSelection(v.state.selection.constructor.create(v.state.doc, pos + de, pos + ate)));
      window.entradas = 0;
      v.dom.addEventListener('input', () => { window.entradas++; });
    }, caso);
    if (caso.antes) await pagina.keyboard.press(caso.antes);
    await pagina.keyboard.type(caso.teclas);
    const ler = () => pagina.evaluate((texto) => {
      const v = zevud.vista().editor.view;
      let achado = null;
      v.state.doc.descendants((n) => { if (achado === null && n.isTextblock && n.textContent.startsWith(texto.slice(0, 2))) achado = n; });
      let forte = '';
      achado.forEach((t) => { if (t.marks.some((m) => m.type.name === 'bold')) forte += t.text; });
      return { texto: achado.textContent, forte, entradas: window.entradas };
    }, caso.texto);
    assert.deepEqual(await ler(), { texto: caso.texto, forte: caso.forte, entradas: 0 }, caso.nome);
    await pagina.keyboard.press('Control+z');
    assert.equal((await ler()).texto, caso.bloco, `${caso.nome}: Ctrl+Z`);
  }
});

test('teclas de controle e com Alt não entram no texto: Escape, Backspace, Delete, Alt+x', async () => {
  // WebKitGTK sends a key press with the key's control code for Escape and
  // the like; the editor's own typing must not put that code in the text.
  await montar({ doc: doc(p('Texto')) });
  const texto = await pagina.evaluate(() => {
    const v = zevud.vista().editor.view;
    v.focus();
    v.dispatch(v.state.tr.setSelection(v.state.selection.constructor.create(v.state.doc, 3)));
    for (const [key, charCode, altKey] of [['Escape', 27, false], ['Backspace', 8, false], ['Delete', 127, false], ['x', 120, true]]) {
      v.dom.dispatchEvent(new KeyboardEvent('keypress', { key, charCode, altKey, bubbles: true, cancelable: true }));
    }
    return v.state.doc.textContent;
  });
  assert.equal(texto, 'Texto');
});

test('edições que movem o bloco junto ao fim de cada página: as páginas e as faixas ficam no lugar', async () => {
  await montar({ doc: doc(linhas(100)) });
  // Each edit follows the one before, on the same document. [name, code, first line of each page]
  const acharFim = `let pos = null;
    vista.editor.state.doc.descendants((n, p) => { if (n.isTextblock && n.textContent === a) pos = p + n.nodeSize - 1; });`;
  const casos = [
    ['três linhas no início', `vista.editor.commands.insertContentAt(0, ${JSON.stringify(linhas(3, 'Nova'))})`, ['Nova 1', 'Linha 36', 'Linha 74']],
    ['as três apagadas', 'vista.editor.commands.deleteRange({ from: 0, to: vista.editor.state.doc.child(0).nodeSize * 3 })', ['Linha 1', 'Linha 39', 'Linha 77']],
    ['Enter no meio da página 1', `${acharFim} vista.editor.commands.setTextSelection(pos - 2); vista.editor.commands.splitBlock();`, ['Linha 1', 'Linha 38', 'Linha 76'], 'Linha 10'],
    ['linha da página 2 apagada', `${acharFim} vista.editor.commands.deleteRange({ from: pos - a.length - 1, to: pos + 1 });`, ['Linha 1', 'Linha 38', 'Linha 77'], 'Linha 50'],
    ['duas linhas depois da última da página 1', `${acharFim} vista.editor.commands.insertContentAt(pos + 1, ${JSON.stringify(linhas(2, 'Nova'))});`, ['Linha 1', 'Nova 1', 'Linha 75'], 'Linha 37'],
  ];
  for (const [nome, codigo, inicios, a] of casos) {
    const r = await depois(codigo, a);
    assert.deepEqual(r.inicios, inicios, nome);
    const grade = await pagina.evaluate(() => zevud.gradeDaPagina());
    assert.deepEqual(grade.map((g) => g.pagina), [1, 2, 3], nome);
    assert.deepEqual(grade.filter((g) => g.desvio >= 0.5), [], `${nome}: faixa fora do fim da sua página`);
  }
  assert.deepEqual(pagina.erros, []);
});

// Paragraphs of one to six lines: some cross the end of their page.
const PARAGRAFOS_LONGOS = Array.from({ length: 70 }, (_, i) => p(`Parágrafo ${i + 1} ${'palavra '.repeat(8 + ((i * 37) % 70))}`));
// Chapters of a page each: the paragraph after each break opens its page a
// margin below the band.
const CAPITULOS = Array.from({ length: 25 }, (_, i) => [
  p(`Capítulo ${i + 1}`, { spaceBefore: 12 }),
  p(`Texto ${i + 1} ${'palavra '.repeat(60 + ((i * 37) % 90))}`),
  quebra,
]).flat();

for (const [nome, blocos] of [['parágrafos', PARAGRAFOS_LONGOS], ['capítulos entre quebras de página', CAPITULOS]]) test(`${nome} longe das faixas são raízes de fluxo: o texto fica onde ficaria sem elas, também logo após cada tecla`, async () => {
  await montar({ doc: doc(blocos) });
  // In the page: the marked paragraphs, those near a band, and the
  // top-level blocks that stand elsewhere when the marks are overridden.
  const conferir = `
    const dom = zevud.vista().editor.view.dom;
    const base = dom.getBoundingClientRect().top;
    const faixas = [...dom.querySelectorAll(':scope > .hf-grade > .hf-faixa')].map((f) => f.getBoundingClientRect())
      .filter((c) => c.height > 0).map((c) => [c.top - base, c.bottom - base]);
    const marcadas = [...dom.querySelectorAll(':scope > .hf-raiz')];
    const perto = marcadas.filter((el) => {
      const c = el.getBoundingClientRect();
      return faixas.some(([t, f]) => t - 1 < c.bottom - base && f + 1 > c.top - base);
    }).map((el) => el.textContent.slice(0, 14));
    const blocos = [...dom.children].filter((el) => !el.classList.contains('hf-grade') && !el.hasAttribute('data-rm-pagination') && el.getClientRects().length);
    const posicoes = () => blocos.map((el) => { const c = el.getBoundingClientRect(); return [c.top, c.bottom, c.left, c.width].map((v) => Math.round(v * 64) / 64).join(); });
    const com = posicoes();
    const estilo = document.createElement('style');
    estilo.textContent = '.ProseMirror.rm-with-pagination > .hf-raiz { display: block !important; width: auto !important; }';
    document.head.append(estilo);
    const sem = posicoes();
    estilo.remove();
    // Paragraphs with text that open a page after a break, left unmarked.
    const anterior = (el) => { let a = el.previousElementSibling; while (a?.classList.contains('hf-grade')) a = a.previousElementSibling; return a; };
    const aposQuebra = blocos.filter((el) => el.tagName === 'P' && el.textContent && anterior(el)?.classList.contains('page-break') && !el.classList.contains('hf-raiz'));
    return { marcadas: marcadas.length, perto, diferentes: blocos.filter((_, k) => com[k] !== sem[k]).map((el) => el.textContent.slice(0, 14)), aposQuebra: aposQuebra.map((el) => el.textContent.slice(0, 14)) };`;
  const verificar = (r, nome) => {
    assert.ok(r.marcadas > 20, `${nome}: só ${r.marcadas} parágrafos marcados`);
    assert.deepEqual([r.perto, r.diferentes, r.aposQuebra], [[], [], []], nome);
  };
  verificar(await pagina.evaluate(new Function(conferir)), 'aberto');
  // Keys typed one at a time into the second paragraph (the paragraphs
  // after it move down a line now and then), each checked in the frame of
  // its key, before the relayout that follows the last key; then a long
  // insertion, and the paragraphs after it put back.
  const r = await pagina.evaluate(async (codigo) => {
    const conferirAgora = new Function(codigo);
    const { view } = zevud.vista().editor;
    const microtarefa = () => new Promise((ok) => queueMicrotask(ok));
    const dentro = view.state.doc.child(0).nodeSize + 5;
    const porTecla = [];
    for (const c of 'xyz '.repeat(40)) {
      view.dispatch(view.state.tr.insertText(c, dentro));
      await microtarefa();
      porTecla.push(conferirAgora());
    }
    view.dispatch(view.state.tr.insertText('longo '.repeat(300), dentro));
    await microtarefa();
    const longo = conferirAgora();
    await zevud.esperarLayout();
    const assentado = conferirAgora();
    view.dispatch(view.state.tr.delete(dentro, dentro + 6 * 300 + 160));
    await microtarefa();
    const apagado = conferirAgora();
    await zevud.esperarLayout();
    return { porTecla, longo, assentado, apagado, fim: conferirAgora() };
  }, conferir);
  r.porTecla.forEach((x, k) => assert.deepEqual([x.perto, x.diferentes], [[], []], `tecla ${k + 1}`));
  for (const nome of ['longo', 'assentado', 'apagado']) assert.deepEqual([r[nome].perto, r[nome].diferentes], [[], []], nome);
  verificar(r.fim, 'depois de tudo');
  assert.deepEqual(pagina.erros, []);
});

test('DOCX do LibreOffice: mesmas páginas, cabeçalho com tabela, timbrado e números de página; impressão com o mesmo número de folhas', async () => {
  const snapshot = await lerDocx(join(FIXTURES, 'tres-paginas.docx'));
  const r = await montar(snapshot);
  const esperado = readFileSync(join(FIXTURES, 'tres-paginas.paginas.txt'), 'utf8').trim().split('\n');
  assert.equal(r.paginas, esperado.length);
  assert.deepEqual(r.inicios, esperado);
  assert.equal(snapshot.hf.header.some((b) => b.type === 'table'), true);
  assert.equal(snapshot.hf.bg.length, 1);
  await pagina.setViewportSize({ width: 900, height: 1000 });
  await pagina.screenshot({ path: join(RESULTADOS, 'zevud-paginas-chromium.png'), fullPage: true });
  await pagina.setViewportSize({ width: 1280, height: 720 });

  await pagina.evaluate(() => { window.restaurar = zevud.vista().beginPrint(); });
  const pdf = join(temp, 'tres-paginas.pdf');
  writeFileSync(pdf, await pagina.pdf({ preferCSSPageSize: true, printBackground: true }));
  await pagina.evaluate(() => window.restaurar());
  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  assert.match(info, new RegExp(`^Pages:\\s+${esperado.length}$`, 'm'));
  for (let n = 1; n <= esperado.length; n++) {
    const texto = execFileSync('pdftotext', ['-f', String(n), '-l', String(n), '-layout', '-enc', 'UTF-8', pdf, '-'], { encoding: 'utf8' });
    assert.ok(texto.includes(esperado[n - 1]), `folha ${n} sem "${esperado[n - 1]}"`);
    assert.match(texto, new RegExp(`Página ${n} de ${esperado.length}`));
    assert.match(texto, /Corvalindo Advocacia\s+OAB\/SP 123\.456/);
    // The letterhead (a red square 0.5 cm from the corner) is printed on every sheet.
    const ppm = execFileSync('pdftoppm', ['-f', String(n), '-l', String(n), '-r', '96', '-x', '40', '-y', '40', '-W', '1', '-H', '1', '-singlefile', pdf]);
    assert.deepEqual([...ppm.subarray(ppm.length - 3)], [200, 30, 30], `timbrado da folha ${n}`);
  }
  assert.deepEqual(pagina.erros, []);
});
