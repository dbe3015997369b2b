// The page view's tools in the built word processor (dist/web): zoom with
// its status-bar control and commands, the caret kept across zooms, the
// ruler's indent markers dragged at two zooms, the multi-page pictures that
// hold only their own page's text, and the floating header/footer editor
// with its variants, page numbers and a DOCX round trip.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { servirWeb, abrirNavegador, RAIZ } from '../../tests/harness/navegador.js';
import { abrirZevud } from './testes/janelaZevud.js';

const RESULTADOS = join(RAIZ, 'test-results');
let servidor, navegador;
before(async () => {
  servidor = await servirWeb();
  navegador = await abrirNavegador();
  mkdirSync(RESULTADOS, { recursive: true });
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

async function novaPagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  const p = await abrirZevud(ctx, `${servidor.url}/index.html`);
  return { p, ctx };
}

/**
 * Pastes `n` numbered paragraphs at the caret; with `longos`, each has
 * space before it and every seventh one runs over several lines, so
 * paragraphs cross page ends.
 */
function colarParagrafos(p, n, { longos = false } = {}) {
  return p.evaluate(([total, comLongos]) => {
    const dt = new DataTransfer();
    dt.setData('text/html', Array.from({ length: total }, (_, i) => {
      if (!comLongos) return `<p>Parágrafo ${i + 1}</p>`;
      return i % 7 === 3
        ? `<p data-space-before="15">Parágrafo ${i + 1} ${'com o texto da petição '.repeat(30)}</p>`
        : `<p data-space-before="6">Parágrafo ${i + 1}</p>`;
    }).join(''));
    document.querySelector('.ProseMirror').dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
  }, [n, longos]);
}

/**
 * Pastes a table of `n` rows at the caret, each row's first cell running
 * over a few lines, so rows cross page ends.
 */
function colarTabela(p, n) {
  return p.evaluate((total) => {
    const dt = new DataTransfer();
    dt.setData('text/html', `<table>${Array.from({ length: total }, (_, i) => (
      `<tr><td><p>Linha ${i + 1} ${'com o texto da planilha '.repeat(4 + (i % 5) * 3)}</p></td><td><p>R$ ${i + 1},00</p></td></tr>`
    )).join('')}</table>`);
    document.querySelector('.ProseMirror').dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
  }, n);
}

/** Saves the document of page `p` (Ctrl+B) and drops the DOCX saved on a new page as `nome`. */
async function reabrirSalvo(p, nome) {
  await p.keyboard.press('Control+b');
  await p.waitForFunction(() => window.salvos.length === 1);
  const { bytes } = await p.evaluate(() => window.salvos[0]);
  const outra = await novaPagina();
  await outra.p.evaluate(([dados, arquivo]) => {
    const dt = new DataTransfer();
    dt.items.add(new File([Uint8Array.from(dados)], arquivo));
    document.getElementById('scroll').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, [bytes, nome]);
  return outra;
}

const vistaZoom = (p) => p.evaluate(() => ({
  pct: document.getElementById('zPct').textContent,
  faixa: document.getElementById('zRange').value,
  transform: document.getElementById('pageWrap').style.transform,
  sizer: document.getElementById('sizer').getBoundingClientRect().width,
  editor: document.querySelector('.ProseMirror').offsetWidth,
}));

async function responderDialogo(p, texto) {
  await p.waitForSelector('.overlay .dialog input');
  await p.fill('.overlay .dialog input', texto);
  await p.click('.overlay .dialog button.ok');
}

test('zoom: caixa do Zoom arredonda e limita, faixa e botões mudam de 10 em 10, o cursor fica no lugar', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Excelentíssimo Senhor Juiz');
  await p.click('#tabs [data-tab="view"]');
  for (const [digitado, esperado] of [['5', '10%'], ['600', '500%'], ['99,6', '100%'], ['abc', '100%'], ['150', '150%']]) {
    await p.click('#ribbon [data-cmd="zoomDlg"]');
    await responderDialogo(p, digitado);
    assert.equal((await vistaZoom(p)).pct, esperado, digitado);
  }
  let z = await vistaZoom(p);
  assert.equal(z.transform, 'scale(1.5)');
  assert.equal(z.faixa, '150');
  assert.equal(Math.round(z.sizer), Math.round((z.editor + 2) * 1.5));
  await p.click('#zMinus');
  await p.click('#zMinus');
  assert.equal((await vistaZoom(p)).pct, '130%');
  await p.hover('#scroll');
  await p.keyboard.down('Control');
  await p.mouse.wheel(0, -100);
  await p.keyboard.up('Control');
  await p.waitForFunction(() => document.getElementById('zPct').textContent === '140%');
  await p.fill('#zRange', '60');
  z = await vistaZoom(p);
  assert.equal(z.pct, '60%');
  assert.equal(z.transform, 'scale(0.6)');
  // The caret stayed at the end of the text through every zoom.
  await p.focus('.ProseMirror');
  await p.keyboard.type(' Federal');
  assert.equal(await p.evaluate(() => document.querySelector('.ProseMirror').innerText.trim()), 'Excelentíssimo Senhor Juiz Federal');
  await p.click('#ribbon [data-cmd="zoom100"]');
  assert.equal((await vistaZoom(p)).transform, 'scale(1)');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('Ctrl+Home e Ctrl+End levam o cursor ao início e ao fim de um documento de várias páginas; com Shift selecionam até lá', async () => {
  const { p, ctx } = await novaPagina();
  await colarParagrafos(p, 120);
  const texto = (s) => s.split('\n').filter(Boolean);
  const topo = () => p.evaluate(() => document.getElementById('scroll').scrollTop);
  await p.keyboard.press('Control+Home');
  await p.keyboard.type('Início. ');
  assert.equal(texto(await p.evaluate(() => document.querySelector('.ProseMirror').innerText))[0], 'Início. Parágrafo 1');
  assert.ok(await topo() < 200, 'a vista volta ao começo');
  await p.keyboard.press('Control+End');
  await p.keyboard.type(' Fim.');
  assert.equal(texto(await p.evaluate(() => document.querySelector('.ProseMirror').innerText)).at(-1), 'Parágrafo 120 Fim.');
  assert.ok(await topo() > 2000, 'a vista vai ao fim');
  await p.keyboard.press('Control+Shift+Home');
  const selecionado = texto(await p.evaluate(() => getSelection().toString()));
  assert.deepEqual([selecionado[0], selecionado.at(-1)], ['Início. Parágrafo 1', 'Parágrafo 120 Fim.']);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('várias páginas: 3 por linha mostram cada página só com o seu texto; Esc volta ao zoom de antes; clique põe o cursor na página', async () => {
  const { p, ctx } = await novaPagina();
  await colarParagrafos(p, 300);
  await p.waitForFunction(() => document.querySelector('[data-rm-pagination]')?.children.length >= 6);
  const paginas = await p.evaluate(() => document.querySelector('[data-rm-pagination]').children.length);
  await p.click('#tabs [data-tab="view"]');
  await p.click('#ribbon [data-cmd="zoomDlg"]');
  await responderDialogo(p, '80');
  await p.click('#ribbon [data-cmd="zoomMulti"]');
  await responderDialogo(p, '3');
  await p.waitForFunction(() => document.querySelectorAll('.mv-page .mv-clone').length > 0);
  const vista = await p.evaluate(() => {
    const phs = [...document.querySelectorAll('.mv-page')];
    const cheios = phs.filter((ph) => ph.firstChild);
    const textos = cheios.map((ph) => {
      const caixa = ph.getBoundingClientRect();
      // The paragraphs that show inside the picture's own box.
      const vistos = [...ph.querySelectorAll('.ProseMirror > p')].filter((el) => {
        const r = el.getBoundingClientRect();
        return el.textContent && r.bottom > caixa.top && r.top < caixa.bottom;
      }).map((el) => Number(el.textContent.replace('Parágrafo ', '')));
      return { k: Number(ph.dataset.k), de: Math.min(...vistos), ate: Math.max(...vistos) };
    });
    return {
      total: phs.length,
      cheios: cheios.length,
      colunas: getComputedStyle(document.querySelector('.mv-grid')).gridTemplateColumns.split(' ').length,
      escondido: document.getElementById('sizer').classList.contains('mv-esconde'),
      ids: document.querySelectorAll('.mv [id], .mv [contenteditable]').length,
      comTexto: cheios.map((ph) => ph.querySelectorAll('.ProseMirror > p:not(:empty)').length),
      textos,
      ativo: document.getElementById('stMulti').classList.contains('active'),
    };
  });
  assert.equal(vista.total, paginas);
  assert.equal(vista.colunas, 3);
  assert.ok(vista.escondido);
  assert.ok(vista.ativo);
  assert.equal(vista.ids, 0);
  // Each picture shows its own page: the next page begins where the one before ends
  // (a line cut by the page edge shows on both).
  for (const [a, b] of vista.textos.slice(1).map((t, i) => [vista.textos[i], t])) {
    assert.equal(b.k, a.k + 1);
    assert.ok(b.de >= a.ate && b.de <= a.ate + 1, `página ${b.k + 1} começa em ${b.de}, a anterior acaba em ${a.ate}`);
  }
  assert.equal(vista.textos.at(-1).ate, 300, 'a última página tem o fim do texto');
  // No picture holds the whole document's text.
  for (const n of vista.comTexto) assert.ok(n < 150, `uma imagem com ${n} parágrafos`);
  await p.screenshot({ path: join(RESULTADOS, 'zevud-varias-paginas.png') });

  // The view's own zoom, then Escape: the zoom of before comes back.
  await p.click('#zPlus');
  await p.keyboard.press('Escape');
  let z = await vistaZoom(p);
  assert.equal(z.pct, '80%');
  assert.equal(z.transform, 'scale(0.8)');
  assert.equal(await p.evaluate(() => document.getElementById('sizer').classList.contains('mv-esconde')), false);

  // The status-bar button: on with 2 per row, a click on the second page puts the caret there.
  await p.click('#stMulti');
  await p.waitForFunction(() => document.querySelectorAll('.mv-page .mv-clone').length > 1);
  assert.equal(await p.evaluate(() => getComputedStyle(document.querySelector('.mv-grid')).gridTemplateColumns.split(' ').length), 2);
  const alvo = await p.evaluate(() => {
    const pagina = document.querySelectorAll('.mv-page')[1];
    pagina.scrollIntoView({ block: 'center' });
    const r = pagina.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height * 0.4 };
  });
  await p.mouse.click(alvo.x, alvo.y);
  await p.waitForFunction(() => document.getElementById('stPage').textContent.startsWith('Página 2 de'));
  assert.equal((await vistaZoom(p)).pct, '80%');
  assert.equal(await p.evaluate(() => document.querySelector('.mv').hidden), true);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

/**
 * The filled pictures of the multi-page view, each with the lines of text
 * inside it and the footer's page number measured in page px both in the
 * picture and in the page view, and the number of elements it holds.
 */
const retratos = (p) => p.evaluate(() => {
  const editor = document.getElementById('editor');
  const z = editor.getBoundingClientRect().height / editor.offsetHeight;
  const pageH = parseFloat(document.querySelector('.mv-page').style.height);
  const quebras = editor.querySelectorAll('[data-rm-pagination] > .rm-page-break');
  // Paragraphs and table rows, found again in the pictures by their text.
  const originais = new Map([...editor.querySelectorAll(':scope > p, :scope > .tableWrapper tbody > tr')].map((el) => [el.textContent, el]));
  const linhas = (el) => {
    const r = document.createRange();
    r.selectNodeContents(el);
    return [...r.getClientRects()];
  };
  return [...document.querySelectorAll('.mv-page')].filter((ph) => ph.firstChild).map((ph) => {
    const k = Number(ph.dataset.k);
    const caixa = ph.getBoundingClientRect();
    const r = caixa.height / pageH;
    const dentro = (c) => c.height > 0 && c.bottom > caixa.top && c.top < caixa.bottom;
    // Page px from the top of the document, in the picture and in the page view.
    const naImagem = (c) => (c.top - caixa.top) / r + k * (pageH + 14);
    const naPagina = (c) => (c.top - editor.getBoundingClientRect().top) / z;
    const pares = [];
    for (const el of ph.querySelectorAll('.ProseMirror > p, .ProseMirror > .tableWrapper tbody > tr')) {
      const original = linhas(originais.get(el.textContent));
      linhas(el).forEach((c, i) => { if (dentro(c)) pares.push([naImagem(c), naPagina(original[i])]); });
    }
    const numero = [...ph.querySelectorAll('.rm-page-footer .hf-pn')].find((n) => dentro(n.getBoundingClientRect()));
    return {
      k,
      linhas: pares.length,
      desvio: Math.max(...pares.map(([a, b]) => Math.abs(a - b))),
      numero: numero && Math.round(numero.getBoundingClientRect().width / r * 10) / 10,
      numeroNaPagina: Math.round(quebras[k].querySelector('.rm-page-footer .hf-pn').getBoundingClientRect().width / z * 10) / 10,
      elementos: ph.querySelectorAll('*').length,
    };
  });
});

// [name, what fills the document, where a click puts the caret on page 1]:
// long paragraphs, and one long table whose rows hold the float pairs of
// the page grid between them.
const DOCUMENTOS_VARIAS = [
  ['parágrafos', (p) => colarParagrafos(p, 400, { longos: true }), '#editor > p >> nth=0'],
  ['tabela longa', (p) => colarTabela(p, 120), '#editor td >> nth=0'],
];

test('várias páginas: cada imagem põe as linhas e o número da página onde a página os tem, com o mesmo tanto de elementos da primeira à última; fora da faixa esvazia e volta cheia', async () => {
  for (const [documento, preencher, primeiraPagina] of DOCUMENTOS_VARIAS) {
    const { p, ctx } = await novaPagina();
    await preencher(p);
    await p.waitForFunction(() => document.querySelector('[data-rm-pagination]')?.children.length >= 12);
    await p.click('[data-tab="insert"]');
    await p.click('#ribbon [data-menu="pageNumMenu"]');
    await p.click('.menu .mi:has-text("Rodapé — à direita (Página 1)")');
    await p.waitForFunction(() => document.querySelector('.rm-page-footer .hf-pn'));
    // The caret on the first page: the view opens at its row.
    await p.click(primeiraPagina);
    await p.click('#tabs [data-tab="view"]');
    await p.click('#ribbon [data-cmd="zoomDlg"]');
    await responderDialogo(p, '80');
    await p.click('#ribbon [data-cmd="zoomMulti"]');
    await responderDialogo(p, '3');
    const cheias = (primeira, ultima) => p.waitForFunction(([a, b]) => {
      const phs = document.querySelectorAll('.mv-page');
      return Boolean(phs[0].firstChild) === a && Boolean(phs[phs.length - 1].firstChild) === b;
    }, [primeira, ultima]);
    const conferir = (imagens, quando) => {
      const onde = `${documento}, ${quando}`;
      assert.ok(imagens.length >= 3, onde);
      for (const im of imagens) {
        assert.ok(im.linhas > 5, `${onde}: página ${im.k + 1} com ${im.linhas} linhas`);
        assert.ok(im.desvio < 0.5, `${onde}: página ${im.k + 1} com linhas a ${im.desvio} px do lugar`);
        assert.equal(im.numero, im.numeroNaPagina, `${onde}: número da página ${im.k + 1}`);
      }
    };
    // Opened at the first row: the last pages lie outside the band and stay empty.
    await cheias(true, false);
    const inicio = await retratos(p);
    conferir(inicio, 'no início');
    // At the end: the first row is emptied; pages 10 and on show two-digit numbers.
    await p.evaluate(() => { const s = document.getElementById('scroll'); s.scrollTop = s.scrollHeight; });
    await cheias(false, true);
    const fim = await retratos(p);
    conferir(fim, 'no fim');
    assert.ok(fim.some((im) => im.k >= 9 && im.numero > inicio[0].numero), JSON.stringify(fim));
    // What lies above a page costs its picture nothing: the last page holds
    // no more elements than twice the second.
    const segunda = inicio.find((im) => im.k === 1).elementos;
    for (const im of fim) assert.ok(im.elementos < 2 * segunda, `${documento}, página ${im.k + 1}: ${im.elementos} elementos, a segunda ${segunda}`);
    // Back at the top the first row is filled again, as it was.
    await p.evaluate(() => { document.getElementById('scroll').scrollTop = 0; });
    await cheias(true, false);
    const deVolta = await retratos(p);
    conferir(deVolta, 'de volta ao início');
    assert.deepEqual(deVolta.map((im) => im.k), inicio.map((im) => im.k));
    assert.deepEqual(p.erros, []);
    await ctx.close();
  }
});

/** Drags the ruler's marker `qual` by `dx` screen px. */
async function arrastar(p, qual, dx) {
  const caixa = await p.locator(`.ruler [data-rk="${qual}"]`).boundingBox();
  const x = caixa.x + caixa.width / 2;
  const y = caixa.y + Math.min(caixa.height - 1, 4);
  await p.mouse.move(x, y);
  await p.mouse.down();
  await p.mouse.move(x + dx / 2, y);
  await p.mouse.move(x + dx, y);
  const dica = await p.textContent('.ruler .rtip');
  await p.mouse.up();
  return dica;
}

const recuos = (p) => p.evaluate(() => {
  const el = document.querySelector('.ProseMirror > p');
  return { left: el.style.marginLeft, first: el.style.textIndent, right: el.style.marginRight };
});

test('régua: aparece pela caixa Régua, os marcadores arrastam os recuos também com zoom, some nas várias páginas', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Dos fatos');
  assert.equal(await p.isVisible('.ruler'), false);
  await p.click('#tabs [data-tab="view"]');
  await p.check('[data-chk="ruler"]');
  assert.equal(await p.isVisible('.ruler'), true);
  const cm = 37.795;
  assert.equal(await arrastar(p, 'left', 2 * cm), '2 cm');
  assert.deepEqual(await recuos(p), { left: '2cm', first: '', right: '' });
  // The hanging marker moves the left indent and keeps the first line where it was.
  assert.equal(await arrastar(p, 'hanging', cm), '3 cm');
  assert.deepEqual(await recuos(p), { left: '3cm', first: '-1cm', right: '' });
  // At 200 % one centimetre is twice as many screen pixels.
  await p.fill('#zRange', '200');
  // The pointer is read in tenths of a centimetre from the text's left edge, so the right
  // indent keeps the fraction of the text width (21 - 2 x 2,54 cm on A4).
  const direita = Number((await arrastar(p, 'right', -2 * 1.5 * cm)).replace(' cm', '').replace(',', '.'));
  assert.ok(Math.abs(direita - 1.5) <= 0.1, String(direita));
  assert.deepEqual(await recuos(p), { left: '3cm', first: '-1cm', right: `${direita}cm` });
  assert.equal(await arrastar(p, 'first', 2 * 2 * cm), '1 cm');
  assert.equal((await recuos(p)).first, '1cm');
  // The markers follow the paragraph at the selection.
  const posicao = await p.evaluate(() => document.querySelector('.ruler [data-rk="left"]').style.left);
  await p.focus('.ProseMirror');
  await p.keyboard.press('End');
  await p.keyboard.press('Enter');
  await p.keyboard.type('Do direito');
  await p.keyboard.press('Control+Home');
  await p.waitForFunction((x) => document.querySelector('.ruler [data-rk="left"]').style.left === x, posicao);
  assert.equal(await p.textContent('#saveState') !== '', true);
  await p.click('#stMulti');
  assert.equal(await p.isVisible('.ruler'), false);
  await p.keyboard.press('Escape');
  assert.equal(await p.isVisible('.ruler'), true);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

const textoCabecalhos = (p, seletor) => p.evaluate((sel) => [...document.querySelectorAll(sel)]
  .filter((el) => el.getClientRects().length > 0).map((el) => el.innerText.trim()), seletor);
const CAB1 = '.rm-first-page-header .hf-root';
const CAB_DEMAIS = '.rm-page-break .rm-page-header .hf-root';

test('cabeçalho: duplo clique abre, digitação chega às páginas, primeira página diferente, clique no texto fecha, volta do DOCX', async () => {
  const { p, ctx } = await novaPagina();
  await colarParagrafos(p, 100);
  await p.waitForFunction(() => document.querySelector('[data-rm-pagination]')?.children.length >= 3);
  await p.dblclick('.rm-first-page-header');
  await p.waitForSelector('.hf-ed.header .ProseMirror');
  assert.equal(await p.textContent('.hf-bar .hf-label'), 'Cabeçalho');
  assert.equal(await p.isVisible('#tabHF'), true);
  assert.equal(await p.evaluate(() => document.body.classList.contains('hf-editing')), true);
  await p.keyboard.type('Silva Advogados');
  await p.waitForFunction((sel) => [...document.querySelectorAll(sel)].some((el) => el.innerText.includes('Silva Advogados')), CAB_DEMAIS);
  await p.screenshot({ path: join(RESULTADOS, 'zevud-cabecalho-editando.png') });

  // A different first page: the open edit is the other pages' one; the first page gets its own.
  await p.check('[data-chk="hfFirst"]');
  assert.equal(await p.textContent('.hf-bar .hf-label'), 'Cabeçalho — Demais Páginas');
  await p.click('[data-cmd="hfVarFirst"]');
  await p.waitForFunction(() => document.querySelector('.hf-bar .hf-label')?.textContent === 'Cabeçalho — Primeira Página');
  assert.equal(await p.evaluate(() => document.querySelector('.hf-ed .ProseMirror').innerText.trim()), '');
  await p.keyboard.type('Petição inicial');
  await p.waitForFunction((sel) => document.querySelector(sel)?.innerText.includes('Petição inicial'), CAB1);
  assert.deepEqual([...new Set(await textoCabecalhos(p, CAB_DEMAIS))], ['Silva Advogados']);

  // Turned off while the first page's header is open: the edit moves to the one
  // header of every page; turned on again, the first page's own text is still there.
  const rotulo = (texto) => p.waitForFunction((t) => document.querySelector('.hf-bar .hf-label')?.textContent === t, texto);
  const noEditor = () => p.evaluate(() => document.querySelector('.hf-ed .ProseMirror').innerText.trim());
  await p.uncheck('[data-chk="hfFirst"]');
  await rotulo('Cabeçalho');
  assert.equal(await noEditor(), 'Silva Advogados');
  await p.waitForFunction((sel) => document.querySelector(sel)?.innerText.includes('Silva Advogados'), CAB1);
  await p.check('[data-chk="hfFirst"]');
  await p.click('[data-cmd="hfVarFirst"]');
  await rotulo('Cabeçalho — Primeira Página');
  assert.equal(await noEditor(), 'Petição inicial');
  await p.waitForFunction((sel) => document.querySelector(sel)?.innerText.includes('Petição inicial'), CAB1);

  // Escape closes and marks the document changed; a click in the text closes too.
  await p.keyboard.press('Escape');
  assert.equal(await p.locator('.hf-ed, .hf-bar').count(), 0);
  await p.click('[data-tab="insert"]');
  await p.click('#ribbon [data-menu="footerDlg"]');
  await p.click('.menu .mi:has-text("Editar Rodapé")');
  await p.waitForSelector('.hf-ed.footer');
  await p.keyboard.type('Rua Direita, 1');
  await p.click('#editor > p >> nth=3');
  assert.equal(await p.locator('.hf-ed').count(), 0);
  assert.equal(await p.isVisible('#tabHF'), false);
  await p.keyboard.type('X');
  assert.ok((await p.evaluate(() => document.querySelectorAll('#editor > p')[3].textContent)).includes('X'), 'o cursor voltou ao texto');

  // Saved as DOCX and opened again: both headers and the footer come back.
  const rodapes = await textoCabecalhos(p, '.rm-page-footer .hf-root');
  assert.ok(rodapes.includes('Rua Direita, 1'), rodapes.join('|'));
  const outra = await reabrirSalvo(p, 'cabecalho.docx');
  await outra.p.waitForFunction((sel) => document.querySelector(sel)?.innerText.includes('Petição inicial'), CAB1);
  assert.deepEqual([...new Set(await textoCabecalhos(outra.p, CAB_DEMAIS))], ['Silva Advogados']);
  // The reopened document lays out its later pages after the first screen.
  await outra.p.waitForFunction((n) => [...document.querySelectorAll('.rm-page-footer .hf-root')]
    .filter((el) => el.getClientRects().length > 0).length === n, rodapes.length);
  assert.deepEqual(await textoCabecalhos(outra.p, '.rm-page-footer .hf-root'), rodapes);
  assert.deepEqual([...p.erros, ...outra.p.erros], []);
  await outra.ctx.close();
  await ctx.close();
});

test('o fator da fonte do corpo não chega ao cabeçalho: corpo em Times, cabeçalho com o fator de costume', async () => {
  const { p, ctx } = await novaPagina();
  await p.evaluate(() => {
    const dt = new DataTransfer();
    dt.setData('text/html', Array.from({ length: 80 }, (_, i) => `<p><span style="font-family: 'Times New Roman'">Parágrafo ${i + 1}</span></p>`).join(''));
    document.querySelector('.ProseMirror').dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
  });
  await p.dblclick('.rm-first-page-header');
  await p.waitForSelector('.hf-ed.header .ProseMirror');
  await p.keyboard.type('Silva Advogados');
  await p.keyboard.press('Escape');
  // Saved and opened again: the opened document's body is mostly Times.
  const outra = await reabrirSalvo(p, 'times.docx');
  await outra.p.waitForFunction((sel) => document.querySelector(`${sel} p`)?.textContent.includes('Silva'), CAB_DEMAIS);
  // Line height over font size: 1.08 times the block's font factor.
  const fator = (sel) => outra.p.evaluate((s) => {
    const estilo = getComputedStyle(document.querySelector(s));
    return Math.round((parseFloat(estilo.lineHeight) / parseFloat(estilo.fontSize) / 1.08) * 100) / 100;
  }, sel);
  assert.equal(await fator('#editor > p:nth-of-type(5)'), 1.15);
  assert.equal(await fator(`${CAB_DEMAIS} p`), 1.22);
  assert.deepEqual([...p.erros, ...outra.p.erros], []);
  await outra.ctx.close();
  await ctx.close();
});

test('números de página: "Página X de Y" em todos os rodapés, um só depois de trocar o modelo, e removidos', async () => {
  const { p, ctx } = await novaPagina();
  await colarParagrafos(p, 100);
  await p.waitForFunction(() => document.querySelector('[data-rm-pagination]')?.children.length >= 3);
  const paginas = await p.evaluate(() => document.querySelector('[data-rm-pagination]').children.length);
  const escolher = async (rotulo) => {
    await p.click('[data-tab="insert"]');
    await p.click('#ribbon [data-menu="pageNumMenu"]');
    await p.click(`.menu .mi:has-text("${rotulo}")`);
  };
  const rodapes = () => p.evaluate(() => [...document.querySelectorAll('.rm-page-footer .hf-root')]
    .filter((el) => el.getClientRects().length > 0)
    .map((el) => ({ pn: el.querySelectorAll('.hf-pn').length, np: [...el.querySelectorAll('.hf-np')].map((n) => n.textContent), texto: el.innerText.trim(), alinhamento: el.querySelector('p')?.style.textAlign ?? '' })));
  await escolher('Rodapé — centralizado (Página 1 de 5)');
  await escolher('Rodapé — à direita (Página 1)');
  await p.waitForFunction(() => document.querySelector('.rm-page-footer .hf-pn'));
  const r = await rodapes();
  assert.equal(r.length, paginas);
  for (const f of r) assert.deepEqual(f, { pn: 1, np: [], texto: 'Página', alinhamento: 'right' });
  await escolher('Rodapé — à direita (Página 1 de 5)');
  await p.waitForFunction(() => document.querySelector('.rm-page-footer .hf-np'));
  for (const f of await rodapes()) assert.deepEqual(f.np, [String(paginas)]);
  await escolher('Remover Números de Página');
  await p.waitForFunction(() => !document.querySelector('.rm-page-footer .hf-pn'));
  for (const f of await rodapes()) assert.equal(f.texto, '');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
