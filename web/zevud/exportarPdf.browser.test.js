// The PDF export reading the real page view in chromium: the same pages at
// any zoom, words broken across lines, highlights and shaded cells per line
// and per page, screen guides left out, page-number fields, list markers,
// cancelling, and a picture that fails to load.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';

const LINHA = { lineHeight: '24px', spaceBefore: 0, spaceAfter: 0 };
const p = (texto, attrs = {}, marks) => ({
  type: 'paragraph', attrs: { ...LINHA, ...attrs }, content: texto ? [{ type: 'text', text: texto, ...(marks ? { marks } : {}) }] : undefined,
});
const linhas = (n, prefixo = 'Linha') => Array.from({ length: n }, (_, i) => p(`${prefixo} ${i + 1}`));
const doc = (...blocos) => ({ type: 'doc', content: blocos.flat() });
const celula = (conteudo, attrs = {}) => ({ type: 'tableCell', attrs: { colspan: 1, rowspan: 1, colwidth: null, ...attrs }, content: [conteudo].flat() });
const linha = (...celulas) => ({ type: 'tableRow', content: celulas });
const item = (texto) => ({ type: 'listItem', content: [p(texto)] });

let sessao;
let pagina;

before(async () => {
  sessao = await abrirPaginaTeste(`import '../zevud/testes/paginaTeste.js';
import * as exportar from '../zevud/exportarPdf.js';
window.exportar = exportar;`);
  pagina = sessao.pagina;
});

after(async () => {
  await sessao?.fechar();
});

/** Mounts `snapshot`, waits for the pages and extracts them (options of `extrairPaginas`, `zoom` in %). */
async function extrair(snapshot, { zoom = 100, marcas = false, ...opcoes } = {}) {
  return pagina.evaluate(async ([s, z, m, o]) => {
    await zevud.montar(s);
    await zevud.esperarLayout();
    const wrap = document.getElementById('pageWrap');
    wrap.style.transformOrigin = '0 0';
    wrap.style.transform = z === 100 ? '' : `scale(${z / 100})`;
    document.getElementById('app').classList.toggle('show-marks', m);
    const dom = zevud.vista().editor.view.dom;
    const paginas = await exportar.extrairPaginas(dom, o);
    wrap.style.transform = '';
    return { paginas, geo: exportar.lerGeometria(dom), total: zevud.vista().pageCount() };
  }, [snapshot, zoom, marcas, opcoes]);
}

const textos = (paginas) => paginas.map((pg) => pg.texts.map((t) => t.text).join('').trim());

test('a 150 % as posições e tamanhos são os de 100 %', async () => {
  const s = {
    doc: doc(p('Excelentíssimo Senhor Doutor Juiz de Direito', { textAlign: 'center' }), linhas(50, 'Parágrafo'),
      { type: 'bulletList', content: [item('primeiro'), item('segundo')] }),
    hf: { header: [p('Escritório Modelo')], footer: [p('Rodapé')] },
  };
  const a = await extrair(s);
  const b = await extrair(s, { zoom: 150 });
  assert.equal(a.paginas.length, 2);
  assert.equal(b.paginas.length, a.paginas.length);
  const pontos = (r) => r.paginas.flatMap((pg) => [
    ...pg.texts.map((t) => [t.text, t.x, t.baseline, t.width, t.size]),
    ...pg.dots.map((d) => ['•', d.cx, d.cy, d.r, 0]),
  ]);
  const [pa, pb] = [pontos(a), pontos(b)];
  assert.equal(pb.length, pa.length);
  pa.forEach((x, i) => {
    assert.equal(pb[i][0], x[0]);
    for (let k = 1; k < 5; k++) assert.ok(Math.abs(pb[i][k] - x[k]) <= 0.5, `${x[0]}: ${x[k]} a 100 %, ${pb[i][k]} a 150 %`);
  });
  // Header first, then the body, then the footer on each page.
  for (const pg of a.paginas) {
    const t = pg.texts.map((x) => x.text.trim());
    assert.equal(t[0], 'Escritório');
    assert.equal(t[t.length - 1], 'Rodapé');
  }
});

test('palavra partida entre linhas: um pedaço por linha; realce que quebra: um preenchimento por linha', async () => {
  const longa = 'Inconstitucionalissimamente'.repeat(6);
  const realce = 'prazo peremptório de quinze dias úteis '.repeat(5);
  const { paginas } = await extrair({
    doc: doc(p(longa), p(realce.trim(), {}, [{ type: 'highlight', attrs: { color: '#ffff00' } }])),
  });
  const [pg] = paginas;
  const pedacos = pg.texts.filter((t) => t.text.trim().length > 1 && longa.includes(t.text.trim()));
  assert.ok(pedacos.length >= 2, `pedaços: ${JSON.stringify(pedacos.map((t) => t.text))}`);
  assert.equal(pedacos.map((t) => t.text).join(''), longa);
  assert.equal(new Set(pedacos.map((t) => Math.round(t.baseline))).size, pedacos.length, 'dois pedaços na mesma linha');
  const linhasRealce = new Set(pg.texts.filter((t) => realce.includes(t.text.trim()) && /prazo|quinze/.test(realce)).map((t) => Math.round(t.baseline)));
  const amarelos = pg.fills.filter((f) => f.color.join() === '255,255,0');
  assert.ok(amarelos.length >= 2, `realces: ${amarelos.length}`);
  assert.ok(amarelos.length <= linhasRealce.size, `realces ${amarelos.length}, linhas ${linhasRealce.size}`);
  assert.equal(new Set(amarelos.map((f) => Math.round(f.y))).size, amarelos.length, 'dois realces na mesma linha');
});

test('célula sombreada que atravessa a quebra: um preenchimento por página, dentro do corpo', async () => {
  // A row taller than a page stands cell under cell, its lines breaking across pages.
  const { paginas } = await extrair({
    doc: doc(linhas(5), {
      type: 'table',
      content: [linha(celula(linhas(50, 'Célula'), { shade: '#d9e2f3' }), celula(p('ao lado')))],
    }),
    hf: { header: [p('Cabeçalho')], footer: [p('Rodapé')] },
  });
  const corpos = await pagina.evaluate(() => {
    const dom = zevud.vista().editor.view.dom;
    const r = dom.getBoundingClientRect();
    const base = r.top + dom.clientTop;
    const { passo } = exportar.lerGeometria(dom);
    const topos = [dom.querySelector('.rm-first-page-header').getBoundingClientRect().bottom - base];
    const fins = [];
    for (const b of dom.querySelectorAll('.breaker')) {
      const c = b.getBoundingClientRect();
      fins.push(c.top - base);
      topos.push(c.bottom - base);
    }
    return fins.map((fim, k) => ({ topo: topos[k] - k * passo, fim: fim - k * passo }));
  });
  const azuis = paginas.map((pg) => pg.fills.filter((f) => f.color.join() === '217,226,243'));
  assert.ok(azuis.filter((a) => a.length === 1).length >= 2, `por página: ${azuis.map((a) => a.length)}`);
  azuis.forEach((a, k) => {
    assert.ok(a.length <= 1, `página ${k + 1}: ${a.length} preenchimentos`);
    for (const f of a) {
      assert.ok(f.y >= corpos[k].topo - 0.5 && f.y + f.h <= corpos[k].fim + 0.5,
        `página ${k + 1}: ${f.y}..${f.y + f.h} fora do corpo ${corpos[k].topo}..${corpos[k].fim}`);
    }
  });
});

test('tabela sem bordas com marcas de formatação: nenhuma linha; com bordas: linhas', async () => {
  const tabela = (borders) => doc({ type: 'table', attrs: { borders }, content: [linha(celula(p('a')), celula(p('b')))] });
  const sem = await extrair({ doc: tabela('none') }, { marcas: true });
  assert.deepEqual(sem.paginas[0].lines, []);
  const com = await extrair({ doc: tabela('all') });
  assert.ok(com.paginas[0].lines.length >= 4, `linhas: ${com.paginas[0].lines.length}`);
});

test('número de página no rodapé e total de páginas', async () => {
  const rodape = [{
    type: 'paragraph', attrs: LINHA,
    content: [{ type: 'text', text: 'Página ' }, { type: 'pageField', attrs: { kind: 'page' } }, { type: 'text', text: ' de ' },
      { type: 'pageField', attrs: { kind: 'total' } }],
  }];
  const { paginas } = await extrair({ doc: doc(linhas(100)), hf: { footer: rodape } });
  assert.equal(paginas.length, 3);
  paginas.forEach((pg, k) => {
    const rodapeTexto = pg.texts.filter((t) => t.z === 2).map((t) => t.text).join(' ').replace(/\s+/g, ' ').trim();
    assert.equal(rodapeTexto, `Página ${k + 1} de 3`);
  });
});

test('lista ordenada do tipo "a" começando em 27: "aa."', async () => {
  const { paginas } = await extrair({
    doc: doc({ type: 'orderedList', attrs: { start: 27, type: 'a' }, content: [item('primeiro'), item('segundo')] },
      { type: 'orderedList', attrs: { start: 4, type: 'I' }, content: [item('quarto')] }),
  });
  const marcadores = paginas[0].texts.filter((t) => /\.$/.test(t.text)).map((t) => t.text);
  assert.deepEqual(marcadores, ['aa.', 'ab.', 'IV.']);
  const [aa] = paginas[0].texts.filter((t) => t.text === 'aa.');
  const primeiro = paginas[0].texts.find((t) => t.text.startsWith('primeiro'));
  assert.ok(aa.x + aa.width < primeiro.x, 'o marcador fica à esquerda do item');
  assert.ok(Math.abs(aa.baseline - primeiro.baseline) < 0.5, 'na linha do item');
});

test('cancelar durante a leitura: erro "cancelado" e o medidor some', async () => {
  const r = await pagina.evaluate(async () => {
    await zevud.montar({ doc: { type: 'doc', content: Array.from({ length: 200 }, (_, i) => ({ type: 'paragraph', content: [{ type: 'text', text: `Parágrafo ${i}` }] })) } });
    await zevud.esperarLayout();
    let perguntas = 0;
    try {
      await exportar.extrairPaginas(zevud.vista().editor.view.dom, { cancelado: () => ++perguntas > 50 });
      return { erro: null };
    } catch (e) {
      return { erro: e.message, medidores: document.querySelectorAll('.pdf-medidor').length };
    }
  });
  assert.deepEqual(r, { erro: 'cancelado', medidores: 0 });
});

// Cancel is clicked from a mutation observer the moment the progress box
// shows the step, so the click lands while that step runs however fast the
// machine is; every wait is bounded.
for (const [passo, quando] of [
  ['na leitura', 'caixa'],
  ['na montagem das páginas', 'Montando o PDF'],
]) {
  test(`exportar: cancelar no progresso ${passo} avisa "Exportação cancelada" e não salva nada`, async () => {
    const r = await pagina.evaluate(async (quando) => {
      await zevud.montar({ doc: { type: 'doc', content: Array.from({ length: 400 }, (_, i) => ({ type: 'paragraph', content: [{ type: 'text', text: `Parágrafo ${i} com algum texto` }] })) } });
      await zevud.esperarLayout();
      const avisos = [];
      let clicado = null;
      const observador = new MutationObserver(() => {
        const botao = document.querySelector('.pdf-progresso .pdf-cancelar');
        const texto = document.querySelector('.pdf-progresso .pdf-texto')?.textContent ?? '';
        if (!botao || botao.disabled || clicado) return;
        if (quando === 'caixa' || texto.startsWith(quando)) {
          clicado = texto;
          botao.click();
        }
      });
      observador.observe(document.body, { childList: true, subtree: true, characterData: true });
      const fim = exportar.exportarPdf({ editor: zevud.vista().editor, titulo: 'Petição', toast: (t) => avisos.push(t) });
      const prazo = performance.now() + 20000;
      while (!document.querySelector('.pdf-dialog .ok')) {
        if (performance.now() > prazo) return { erro: 'o diálogo de opções não apareceu' };
        await new Promise((ok) => setTimeout(ok, 5));
      }
      document.querySelector('.pdf-dialog .ok').click();
      const resultado = await Promise.race([fim, new Promise((ok) => setTimeout(() => ok('sem fim'), 60000))]);
      observador.disconnect();
      const pronto = document.querySelector('.pdf-dialog, .pdf-overlay')?.textContent ?? '';
      return {
        resultado, avisos, clicou: clicado != null, caixas: document.querySelectorAll('.pdf-overlay').length,
        medidores: document.querySelectorAll('.pdf-medidor').length, ...(resultado === 'sem fim' ? { pronto } : {}),
      };
    }, quando);
    assert.deepEqual(r, { resultado: null, avisos: ['Exportação cancelada'], clicou: true, caixas: 0, medidores: 0 });
  });
}

test('exportar logo ao abrir um documento longo oferece todas as páginas, não só as já paginadas', async () => {
  const r = await pagina.evaluate(async () => {
    const conteudo = [];
    for (let c = 1; c <= 300; c++) {
      if (c > 1) conteudo.push({ type: 'pageBreak' });
      for (let i = 1; i <= 20; i++) conteudo.push({ type: 'paragraph', content: [{ type: 'text', text: `Capítulo ${c}, linha ${i}` }] });
    }
    await zevud.montar({ doc: { type: 'doc', content: conteudo } });
    const vista = zevud.vista();
    const cedo = vista.paginado();
    const fim = exportar.exportarPdf({ editor: vista.editor, titulo: 'Petição', paginar: () => vista.paginarTudo() });
    const prazo = performance.now() + 120000;
    while (!document.querySelector('.pdf-dialog .ok')) {
      if (performance.now() > prazo) return { erro: 'o diálogo de opções não apareceu' };
      await new Promise((ok) => setTimeout(ok, 10));
    }
    const todas = document.querySelector('.pdf-dialog input[value="todas"]').nextElementSibling.textContent;
    document.querySelector('.pdf-dialog .cancel').click();
    return { cedo, todas, paginas: vista.pageCount(), resultado: await fim };
  });
  assert.deepEqual(r, { cedo: false, todas: 'Todas (300)', paginas: 300, resultado: null });
});

test('imagem que não carrega fica fora e o PDF sai', async () => {
  const r = await pagina.evaluate(async () => {
    const png = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
    const base = { index: 0, width: 794, height: 1123, bg: [], fills: [], texts: [], lines: [], dots: [], links: [] };
    const pg = {
      ...base,
      images: [
        { x: 10, y: 10, w: 50, h: 50, img: { key: '/nao-existe.png', src: '/nao-existe.png' } },
        { x: 10, y: 100, w: 50, h: 50, img: { key: png, src: png } },
      ],
      texts: [{ text: 'Texto ≠ e № ', x: 10, baseline: 200, size: 16, face: 'Helvetica', color: [0, 0, 0], width: 80, z: 1 }],
    };
    const trocados = new Set();
    const { bytes, paginas } = await exportar.montarPdf([pg], { qualidade: 'padrao' }, null, trocados);
    const texto = new TextDecoder('latin1').decode(bytes);
    return { paginas, imagens: (/\/XObject << ([^>]*) >>/.exec(texto)?.[1].match(/\/Im\d+ \d+ 0 R/g) ?? []).length, trocados: [...trocados] };
  });
  assert.deepEqual(r, { paginas: 1, imagens: 1, trocados: ['≠', '№'] });
});
