// The find bar and the bookmarks pane over the real viewer in chromium, on
// PDFs made by pdf-lib: highlight boxes against poppler's word boxes, a word
// split across two fonts, wrapping, fast typing, a new document, pages
// without text and a page whose text can't be read; the outline's tree,
// folding, destinations, a /Next cycle, deep nesting, and an outline the
// rendering library never delivers (5,000 levels).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste } from '../../../tests/harness/navegador.js';
import { palavrasPoppler } from '../carimbo/paginas-de-teste.js';
import { TEXTOS_BUSCA } from './busca.js';
import { MAX_NIVEIS_MARCADORES } from './marcadores.js';
import { outlinePdf } from './pdfsMarcadores.js';

const AQUI = dirname(fileURLToPath(import.meta.url));

const ENTRADA = `
import { VisualizadorPdf } from './visualizador.js';
import { BuscaPdf } from './busca.js';
import { PainelMarcadores } from './marcadores.js';
const de64 = (d) => Uint8Array.from(atob(d), (c) => c.charCodeAt(0));
document.body.style.margin = '0';
document.body.innerHTML = '<div id="app" style="display:flex;height:700px;width:1100px">'
  + '<aside id="marcpane"></aside>'
  + '<div id="center" style="position:relative;flex:1;display:flex;min-width:0">'
  + '<div id="stage" style="flex:1;overflow:auto;background:#ddd"></div><div id="thumbs" hidden></div></div></div>';
const v = window.v = new VisualizadorPdf(document.getElementById('stage'), document.getElementById('thumbs'));
window.busca = new BuscaPdf(v, document.getElementById('center'));
window.marc = new PainelMarcadores(v, document.getElementById('marcpane'), { espera: 3000 });
window.teste = {
  // Opens a document; the pages in falhaTexto can't give their text; with adiar every text reading waits for window.liberar().
  async abrir(d, { falhaTexto = [], adiar = false, adiarDesde = 1, semOutline = false } = {}) {
    await v.abrir(de64(d));
    const doc = v.doc;
    const original = doc.getPage.bind(doc);
    const adiado = adiar ? new Promise((ok) => { window.liberar = ok; }) : null;
    doc.getPage = (n) => original(n).then((p) => {
      if (falhaTexto.includes(n)) p.getTextContent = () => Promise.reject(new Error('leitura falhou'));
      else if (adiado && !p.adiada && n >= adiarDesde) {
        const ler = p.getTextContent.bind(p);
        p.adiada = true;
        p.getTextContent = async (...a) => { await adiado; return ler(...a); };
      }
      return p;
    });
    if (semOutline) doc.getOutline = () => Promise.reject(new Error('outline ruim'));
    window.busca.reiniciar();
    window.marc.reiniciar();
  },
};
`;

const b64 = (u8) => Buffer.from(u8).toString('base64');
const X = 72;
const Y = 700;
const T = 14;

// Page 1: "palavra" split in a regular and a bold run and again inside a
// line, the accented words, a double space; page 2 (made to fail) and page 3 hold the word too.
async function textoPdf() {
  const pdf = await PDFDocument.create();
  const normal = await pdf.embedFont(StandardFonts.Helvetica);
  const negrito = await pdf.embedFont(StandardFonts.HelveticaBold);
  const p1 = pdf.addPage([595, 842]);
  p1.drawText('pala', { x: X, y: Y, size: T, font: normal });
  p1.drawText('vra', { x: X + normal.widthOfTextAtSize('pala', T), y: Y, size: T, font: negrito });
  p1.drawText('Ação ação AÇÃO', { x: X, y: Y - 40, size: T, font: normal });
  p1.drawText('termo  duplo', { x: X, y: Y - 80, size: T, font: normal });
  p1.drawText('abc a a a', { x: X, y: Y - 120, size: T, font: normal });
  p1.drawText('Uma palavra só.', { x: X, y: Y - 160, size: T, font: normal });
  pdf.addPage([595, 842]).drawText('Ação perdida', { x: X, y: Y, size: T, font: normal });
  pdf.addPage([595, 842]).drawText('Ação final', { x: X, y: 100, size: T, font: normal });
  return pdf.save();
}

async function semTextoPdf() {
  const pdf = await PDFDocument.create();
  pdf.addPage([595, 842]).drawRectangle({ x: 50, y: 50, width: 495, height: 742, color: { type: 'RGB', red: 0.6, green: 0.6, blue: 0.6 } });
  return pdf.save();
}

async function outroTextoPdf() {
  const pdf = await PDFDocument.create();
  const f = await pdf.embedFont(StandardFonts.Helvetica);
  pdf.addPage([595, 842]).drawText('Outro documento sem a palavra procurada.', { x: X, y: Y, size: T, font: f });
  return pdf.save();
}

let modulo;
let pagina;
let TEXTO;
before(async () => {
  TEXTO = await textoPdf();
  modulo = await abrirModuloDeTeste(ENTRADA, AQUI);
  pagina = modulo.pagina;
  await pagina.setViewportSize({ width: 1100, height: 700 });
  for (const css of ['../../shared/estilo.css', '../pdf.css']) await pagina.addStyleTag({ content: readFileSync(join(AQUI, css), 'utf8') });
});
after(() => modulo?.fechar());

const abrir = (bytes, opcoes = {}) => pagina.evaluate(([d, o]) => window.teste.abrir(d, o), [b64(bytes), opcoes]);
const contador = () => pagina.locator('.busca-cont').textContent();
const campo = () => pagina.getByRole('textbox', { name: 'Buscar no PDF' });

async function buscar(consulta) {
  await pagina.evaluate(() => window.busca.abrir());
  await campo().fill(consulta);
  await pagina.waitForFunction(() => !/^Lendo|…$|^$/.test(document.querySelector('.busca-cont').textContent));
}

test('realces nas caixas das palavras do poppler, dois pedaços numa palavra partida, e seguem o zoom', async () => {
  await abrir(TEXTO);
  await pagina.evaluate(() => window.v.definirZoom(1));
  await buscar('palavra');
  assert.equal(await contador(), '1 de 2');
  const caixas = await pagina.evaluate(() => {
    const pg = window.v.pg(1).el.getBoundingClientRect();
    return [...window.v.pg(1).el.querySelectorAll('.achados .a')].map((a) => {
      const r = a.getBoundingClientRect();
      return { x0: r.left - pg.left, y0: r.top - pg.top, x1: r.right - pg.left, y1: r.bottom - pg.top, ativo: a.classList.contains('ativo') };
    });
  });
  // the split word: two boxes, both of the active match
  const partida = caixas.filter((c) => c.ativo);
  assert.equal(partida.length, 2);
  const palavras = palavrasPoppler(TEXTO, 1).filter((p) => p.palavra === 'palavra');
  assert.equal(palavras.length, 2);
  const unir = (cs) => ({ x0: Math.min(...cs.map((c) => c.x0)), x1: Math.max(...cs.map((c) => c.x1)), y0: Math.min(...cs.map((c) => c.y0)), y1: Math.max(...cs.map((c) => c.y1)) });
  const pares = [[unir(partida), palavras[0]], [unir(caixas.filter((c) => !c.ativo)), palavras[1]]];
  for (const [nosso, poppler] of pares) {
    for (const lado of ['x0', 'x1', 'y0', 'y1']) {
      assert.ok(Math.abs(nosso[lado] - poppler[lado]) <= 2, `${lado}: ${nosso[lado]} × ${poppler[lado]}`);
    }
  }
  // zoom: the same boxes, twice as big, in the same place of the page
  await pagina.evaluate(() => window.v.definirZoom(2));
  const ampliada = await pagina.evaluate(() => {
    const pg = window.v.pg(1).el.getBoundingClientRect();
    const r = window.v.pg(1).el.querySelector('.achados .a').getBoundingClientRect();
    return { x0: r.left - pg.left, y0: r.top - pg.top, x1: r.right - pg.left };
  });
  const primeira = caixas[0];
  assert.ok(Math.abs(ampliada.x0 - 2 * primeira.x0) < 1 && Math.abs(ampliada.y0 - 2 * primeira.y0) < 1 && Math.abs(ampliada.x1 - 2 * primeira.x1) < 1);
});

test('acentos e caixa, Enter e Shift+Enter dão a volta, a página que falhou conta como vazia', async () => {
  await abrir(TEXTO, { falhaTexto: [2] });
  await buscar('acao');
  // page 1: three, page 2 unreadable, page 3: one
  assert.equal(await contador(), '1 de 4');
  const passos = [['Shift+Enter', '4 de 4', 3], ['Enter', '1 de 4', 1], ['Shift+Enter', '4 de 4', 3]];
  for (const [tecla, esperado, paginaEsperada] of passos) {
    await campo().press(tecla);
    assert.equal(await contador(), esperado, tecla);
    assert.equal(await pagina.evaluate(() => window.v.atual), paginaEsperada, tecla);
  }
  assert.equal(await pagina.locator('.achados .a.ativo').count(), 1);
  // runs of spaces in the query count as one
  await buscar('termo    duplo');
  assert.equal(await contador(), '1 de 1');
  assert.equal(await pagina.getByRole('button', { name: 'Próximo (Enter)' }).count(), 1);
});

test('digitar depressa mostra só o resultado da última consulta', async () => {
  await abrir(TEXTO, { adiar: true });
  await pagina.evaluate(() => window.busca.abrir());
  for (const q of ['a', 'ab', 'abc']) await campo().fill(q);
  assert.match(await contador(), /^Lendo 1\/3$/);
  await pagina.evaluate(() => window.liberar());
  await pagina.waitForFunction(() => /de/.test(document.querySelector('.busca-cont').textContent));
  await pagina.evaluate(() => new Promise((ok) => setTimeout(ok, 50)));
  assert.equal(await contador(), '1 de 1');
  assert.equal(await pagina.locator('.achados .a').count(), 1);
});

test('novo documento mantém a barra e a consulta e descarta os achados; Sem texto e Nada achado', async () => {
  await abrir(TEXTO);
  await buscar('acao');
  assert.ok(await pagina.locator('.achados .a').count() > 0);
  await abrir(await outroTextoPdf());
  assert.equal(await pagina.locator('.busca-pdf.aberta').count(), 1);
  assert.equal(await campo().inputValue(), 'acao');
  assert.equal(await pagina.locator('.achados').count(), 0);
  assert.equal(await contador(), '');
  await pagina.evaluate(() => window.busca.buscar());
  await pagina.waitForFunction(() => !/^Lendo|…$|^$/.test(document.querySelector('.busca-cont').textContent));
  assert.equal(await contador(), TEXTOS_BUSCA.nada);
  assert.equal(await pagina.locator('.busca-cont').getAttribute('title'), null);

  await abrir(await semTextoPdf());
  await buscar('acao');
  assert.equal(await contador(), TEXTOS_BUSCA.semTexto);
  assert.equal(await pagina.locator('.busca-cont').getAttribute('title'), TEXTOS_BUSCA.dicaSemTexto);
  await campo().press('Escape');
  assert.equal(await pagina.locator('.busca-pdf.aberta').count(), 0);
});

// ---- Bookmarks ----

// Made by LibreOffice from fixtures/fontes/marcadores-libreoffice.fodt (headings on three pages).
const LIBREOFFICE = join(AQUI, '..', 'fixtures', 'pdf', 'marcadores-libreoffice.pdf');

/** The outline as mutool prints it: [level from 1, title, page]. */
function outlineMutool(arquivo) {
  return execFileSync('mutool', ['show', arquivo, 'outline']).toString().split('\n').filter(Boolean).map((linha) => {
    const m = /^[-+|](\t+)"(.*)"\t#page=(\d+)/.exec(linha);
    return [m[1].length, m[2], Number(m[3])];
  });
}

test('marcadores de um PDF do LibreOffice: a mesma árvore do mutool, e cada item leva à sua página', async () => {
  await abrir(readFileSync(LIBREOFFICE));
  await pagina.evaluate(() => window.marc.alternar(true));
  await pagina.waitForSelector('#marcpane .m');
  const arvore = await pagina.evaluate(() => [...document.querySelectorAll('#marcpane .m')].map((m) => {
    let nivel = 0;
    for (let e = m; e && e.id !== 'marcpane'; e = e.parentElement) if (e.tagName === 'UL') nivel++;
    return [nivel, m.querySelector('.t').textContent];
  }));
  const esperado = outlineMutool(LIBREOFFICE);
  assert.deepEqual(arvore, esperado.map(([nivel, titulo]) => [nivel, titulo]));
  // from the last item up, so each click changes the page
  for (let i = esperado.length - 1; i >= 0; i--) {
    await pagina.locator('#marcpane .m').nth(i).click();
    await pagina.waitForFunction((n) => window.v.atual === n, esperado[i][2]);
  }
});

const linhasMarcadores = () => pagina.evaluate(() => [...document.querySelectorAll('#marcpane .m')].map((m) => m.textContent));

test('marcadores: sem título, destinos por nome e por índice, ciclo /Next, dobrar e desdobrar', async () => {
  await abrir(await outlinePdf(3));
  await pagina.evaluate(() => window.marc.alternar(true));
  await pagina.waitForSelector('#marcpane .m');
  assert.deepEqual(await linhasMarcadores(), ['(sem título)', 'Nomeado', 'Por índice', '▾Fundo', '▾Nível 1', '▾Nível 2', 'Nível 3']);
  const cliques = [['Nomeado', 3], ['Por índice', 2], ['(sem título)', 1]];
  for (const [titulo, paginaEsperada] of cliques) {
    await pagina.locator('#marcpane .m', { hasText: titulo }).click();
    await pagina.waitForFunction((n) => window.v.atual === n, paginaEsperada);
    assert.deepEqual(await pagina.evaluate(() => [...document.querySelectorAll('#marcpane .m.atual')].map((m) => m.textContent)), [titulo]);
  }
  const fundo = pagina.locator('#marcpane .m', { hasText: 'Fundo' });
  await fundo.locator('.seta').click();
  assert.equal(await fundo.locator('.seta').textContent(), '▸');
  assert.equal(await pagina.locator('#marcpane .m', { hasText: 'Nível 1' }).isVisible(), false);
  await fundo.locator('.seta').click();
  assert.equal(await pagina.locator('#marcpane .m', { hasText: 'Nível 1' }).isVisible(), true);
});

test('marcadores aninhados 300 níveis: todos desenhados, a partir do 64º no mesmo nível', async () => {
  await abrir(await outlinePdf(300));
  await pagina.evaluate(() => window.marc.alternar(true));
  await pagina.waitForSelector('#marcpane .m, #marcpane .marc-aviso', { state: 'attached' });
  assert.equal(await pagina.locator('#marcpane .marc-aviso').count(), 0);
  const r = await pagina.evaluate(() => {
    let maior = 0;
    for (const ul of document.querySelectorAll('#marcpane ul')) {
      let n = 0;
      for (let e = ul; e && e.id !== 'marcpane'; e = e.parentElement) if (e.tagName === 'UL') n++;
      maior = Math.max(maior, n);
    }
    const linhas = [...document.querySelectorAll('#marcpane .m')];
    return { maior, linhas: linhas.length, ultima: linhas.at(-1).textContent, idMaisLongo: Math.max(...linhas.map((m) => m.dataset.id.split('.').length)) };
  });
  assert.equal(r.maior, MAX_NIVEIS_MARCADORES);
  assert.equal(r.idMaisLongo, MAX_NIVEIS_MARCADORES);
  assert.equal(r.linhas, 4 + 300);
  assert.equal(r.ultima, 'Nível 300');
  await pagina.locator('#marcpane .m', { hasText: 'Nível 300' }).click();
  await pagina.waitForFunction(() => window.v.atual === 3);
});

test('marcadores aninhados 5000 níveis, que a biblioteca nunca entrega: o aviso, e o documento segue legível', async () => {
  await abrir(await outlinePdf(5000));
  await pagina.evaluate(() => window.marc.alternar(true));
  await pagina.waitForSelector('#marcpane .marc-aviso', { timeout: 15000 });
  assert.match(await pagina.locator('#marcpane').innerText(), /não tem marcadores/);
  await buscar('pagina 3');
  assert.equal(await contador(), '1 de 1');
});

test('marcadores: PDF sem marcadores e outline que falha mostram o aviso', async () => {
  for (const [bytes, opcoes] of [[await outroTextoPdf(), {}], [await outlinePdf(1), { semOutline: true }]]) {
    await abrir(bytes, opcoes);
    await pagina.evaluate(() => window.marc.alternar(true));
    await pagina.waitForSelector('#marcpane .marc-aviso');
    assert.equal(await pagina.locator('#marcpane').innerText(), 'Este PDF não tem marcadores. Para criar, use Ferramentas > Marcadores e índice.');
  }
});

test('páginas com /Rotate 90, 180 e 270: a camada de texto gira com a página e cada palavra fica na caixa do poppler', async () => {
  const pdf = await PDFDocument.create();
  const f = await pdf.embedFont(StandardFonts.Helvetica);
  const palavras = [[90, 'Noventa'], [180, 'Cento'], [270, 'Duzentos']];
  for (const [giro, palavra] of palavras) {
    const p = pdf.addPage([500, 300]);
    p.drawText(`antes ${palavra} depois`, { x: 60, y: 200, size: 28, font: f });
    p.setRotation({ type: 'degrees', angle: giro });
  }
  const bytes = await pdf.save();
  await abrir(bytes);
  await pagina.evaluate(() => window.v.definirZoom(1));
  for (const [n, [giro, palavra]] of palavras.entries()) {
    const rects = await pagina.evaluate(async ([num, w]) => {
      const pg = window.v.pg(num).el;
      pg.scrollIntoView();
      for (let i = 0; i < 300 && ![...pg.querySelectorAll('.textLayer span')].some((s) => s.textContent.includes(w)); i++) await new Promise((ok) => setTimeout(ok, 50));
      const span = [...pg.querySelectorAll('.textLayer span')].find((s) => s.textContent.includes(w));
      const faixa = document.createRange();
      const i = span.textContent.indexOf(w);
      faixa.setStart(span.firstChild, i);
      faixa.setEnd(span.firstChild, i + w.length);
      const caixa = pg.getBoundingClientRect();
      return [...faixa.getClientRects()].map((r) => [r.left - caixa.left, r.top - caixa.top, r.right - caixa.left, r.bottom - caixa.top]);
    }, [n + 1, palavra]);
    const [poppler] = palavrasPoppler(bytes, n + 1).filter((p) => p.palavra === palavra);
    assert.ok(rects.length > 0, `${giro}°`);
    // The text layer's line boxes are a little taller than poppler's glyph boxes: a quarter of the 28-point size of slack.
    for (const [x0, y0, x1, y1] of rects) {
      assert.ok(x0 >= poppler.x0 - 7 && y0 >= poppler.y0 - 7 && x1 <= poppler.x1 + 7 && y1 <= poppler.y1 + 7,
        `${giro}°: ${[x0, y0, x1, y1].map(Math.round)} fora de ${[poppler.x0, poppler.y0, poppler.x1, poppler.y1].map(Math.round)}`);
    }
  }
});

test('a barra de busca fica sobre o documento, abaixo das abas, também quando a faixa de abas cresce', async () => {
  await abrir(TEXTO);
  const posicoes = await pagina.evaluate(async () => {
    const centro = document.getElementById('center');
    centro.style.flexDirection = 'column';
    const abas = document.createElement('div');
    abas.id = 'abasTeste';
    abas.style.cssText = 'height:35px;flex:0 0 auto;background:#ccc';
    centro.prepend(abas);
    const quadro = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
    const medir = () => [abas.getBoundingClientRect().bottom, document.querySelector('.busca-pdf').getBoundingClientRect().top];
    window.busca.abrir();
    await quadro();
    const antes = medir();
    abas.style.height = '60px';
    await quadro();
    await quadro();
    const depois = medir();
    window.busca.fechar();
    abas.remove();
    centro.style.flexDirection = '';
    return [antes, depois];
  });
  for (const [abas, barra] of posicoes) assert.ok(barra >= abas + 4, `barra em ${barra}, abas até ${abas}`);
});

test('diálogo das ferramentas nas cores e tamanhos do programa, claro e escuro, acima dos padrões do módulo', async () => {
  await pagina.addStyleTag({ content: readFileSync(join(AQUI, '../../pdf-modulo/corvalindo-pdf.css'), 'utf8') });
  await pagina.emulateMedia({ colorScheme: 'dark' });
  const estilos = await pagina.evaluate(() => {
    const app = document.getElementById('app');
    app.classList.add('app-pdf');
    const dlg = document.createElement('dialog');
    dlg.className = 'crvl-dlg';
    dlg.innerHTML = '<button class="crvl-btn">Juntar</button>';
    document.body.append(dlg);
    const ler = () => {
      const d = getComputedStyle(dlg);
      const b = getComputedStyle(dlg.querySelector('.crvl-btn'));
      return [d.fontSize, d.backgroundColor, d.color, d.borderTopColor, d.borderTopLeftRadius, b.backgroundColor, b.color, b.fontSize];
    };
    const claro = ler();
    document.body.classList.add('escuro');
    const escuro = ler();
    document.body.classList.remove('escuro');
    dlg.remove();
    app.classList.remove('app-pdf');
    return { claro, escuro };
  });
  await pagina.emulateMedia({ colorScheme: 'light' });
  const acento = 'rgb(14, 90, 66)';
  assert.deepEqual(estilos.claro, ['13px', 'rgb(255, 255, 255)', 'rgb(31, 31, 31)', acento, '4px', acento, 'rgb(255, 255, 255)', '13px']);
  assert.deepEqual(estilos.escuro, ['13px', 'rgb(43, 45, 48)', 'rgb(232, 234, 237)', acento, '4px', acento, 'rgb(255, 255, 255)', '13px']);
});

test('o primeiro achado aparece antes de ler o resto: contador com reticências até a última página', async () => {
  await abrir(TEXTO, { adiar: true, adiarDesde: 2 });
  await pagina.evaluate(() => window.busca.abrir());
  await campo().fill('palavra');
  await pagina.waitForFunction(() => /…$/.test(document.querySelector('.busca-cont').textContent));
  assert.match(await contador(), /^1 de \d+…$/);
  assert.ok(await pagina.evaluate(() => window.v.pg(1).el.querySelectorAll('.achados .a.ativo').length > 0), 'o primeiro achado já está marcado');
  await pagina.evaluate(() => window.liberar());
  await pagina.waitForFunction(() => /^\d+ de \d+$/.test(document.querySelector('.busca-cont').textContent));
  assert.equal(await contador(), '1 de 2');
});

// Words drawn turned (the text matrix at 0, 90, 180, 270 and 30 degrees), on
// pages with and without /Rotate; the landscape page as usually stored
// (/Rotate 90 with its text turned to read upright) among them.
async function giradosPdf() {
  const pdf = await PDFDocument.create();
  const f = await pdf.embedFont(StandardFonts.Helvetica);
  const casos = [];
  for (const [giroPagina, giros] of [[0, [0, 90, 180, 270, 30]], [90, [90, 270]], [270, [0, 90]]]) {
    const p = pdf.addPage([600, 600]);
    p.setRotation({ type: 'degrees', angle: giroPagina });
    for (const [i, giro] of giros.entries()) {
      const palavra = `giro${giro}p${giroPagina}`;
      // each word around its own spot, so the words never cross
      const [x, y] = [[150, 150], [450, 150], [450, 450], [150, 450], [300, 300]][i];
      p.drawText(palavra, { x, y, size: 20, font: f, rotate: { type: 'degrees', angle: giro } });
      casos.push({ pagina: pdf.getPageCount(), palavra });
    }
  }
  return { bytes: await pdf.save(), casos };
}

test('texto girado: o realce fica ao longo da palavra, a até 3 px da caixa da camada de texto', async () => {
  const { bytes, casos } = await giradosPdf();
  await abrir(bytes);
  await pagina.evaluate(() => window.v.definirZoom(1));
  for (const { pagina: n, palavra } of casos) {
    await buscar(palavra);
    assert.equal(await contador(), '1 de 1', palavra);
    const { realce, camada } = await pagina.evaluate(async ([num, w]) => {
      const pg = window.v.pg(num).el;
      const achar = () => [...pg.querySelectorAll('.textLayer span')].find((s) => s.textContent.includes(w));
      for (let i = 0; i < 300 && !achar(); i++) await new Promise((ok) => setTimeout(ok, 50));
      const span = achar();
      const faixa = document.createRange();
      const i = span.textContent.indexOf(w);
      faixa.setStart(span.firstChild, i);
      faixa.setEnd(span.firstChild, i + w.length);
      const lados = (r) => [r.left, r.top, r.right, r.bottom];
      return {
        realce: lados(pg.querySelector('.achados .a.ativo').getBoundingClientRect()),
        camada: lados(faixa.getBoundingClientRect()),
      };
    }, [n, palavra]);
    for (let k = 0; k < 4; k++) {
      assert.ok(Math.abs(realce[k] - camada[k]) <= 3, `${palavra}: realce ${realce.map(Math.round)}, camada de texto ${camada.map(Math.round)}`);
    }
  }
});

test('achado na beira de uma página larga: a busca rola até ele, dentro da área visível do documento', async () => {
  const pdf = await PDFDocument.create();
  const f = await pdf.embedFont(StandardFonts.Helvetica);
  pdf.addPage([595, 842]).drawText('Retrato', { x: X, y: Y, size: T, font: f });
  const larga = pdf.addPage([2400, 600]);
  larga.drawText('esquerdinha', { x: 30, y: 300, size: T, font: f });
  larga.drawText('direitinha', { x: 2280, y: 300, size: T, font: f });
  await abrir(await pdf.save());
  // fit to width follows page 1: the wide page runs far past the view's right edge
  await pagina.evaluate(() => window.v.definirZoom('largura'));
  for (const palavra of ['direitinha', 'esquerdinha', 'direitinha']) {
    await buscar(palavra);
    assert.equal(await contador(), '1 de 1', palavra);
    const { realce, area } = await pagina.evaluate(() => {
      const lados = (r) => [r.left, r.top, r.right, r.bottom];
      const stage = document.getElementById('stage');
      const r = stage.getBoundingClientRect();
      return {
        realce: lados(document.querySelector('.achados .a.ativo').getBoundingClientRect()),
        area: [r.left + stage.clientLeft, r.top + stage.clientTop, r.left + stage.clientLeft + stage.clientWidth, r.top + stage.clientTop + stage.clientHeight],
      };
    });
    assert.ok(realce[0] >= area[0] && realce[2] <= area[2] && realce[1] >= area[1] && realce[3] <= area[3],
      `${palavra}: realce ${realce.map(Math.round)} fora da área ${area.map(Math.round)}`);
  }
});

test('abrir a barra sem consulta já lê os textos das páginas; ao fim o contador se limpa', async () => {
  await abrir(TEXTO, { adiar: true });
  await pagina.evaluate(() => {
    window.busca.campo.value = '';
    window.busca.abrir();
  });
  await pagina.waitForFunction(() => /^Lendo/.test(document.querySelector('.busca-cont').textContent));
  assert.equal(await contador(), 'Lendo 1/3');
  await pagina.evaluate(() => window.liberar());
  await pagina.waitForFunction(() => document.querySelector('.busca-cont').textContent === '');
  // the query then counts over the texts already read
  await campo().fill('acao');
  await pagina.waitForFunction(() => /^\d+ de \d+$/.test(document.querySelector('.busca-cont').textContent));
  assert.equal(await contador(), '1 de 5');
});
