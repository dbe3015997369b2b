// The formatting dialogs, pictures, links and the letterhead in the built
// word processor page (chromium): each dialog with OK (one undo step) and
// Cancel (nothing changes), pictures made by ImageMagick read and scaled,
// the letterhead drawn where the page layout puts it, and a document with
// all of it saved and read back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { DOMParser } from '@xmldom/xmldom';
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js';
import { abrirZevud } from './testes/janelaZevud.js';
import { bytesImagem, pastaImagens } from './testes/imagensTeste.js';
import { exportDocx } from './escritorDocx.js';
import { importDocx } from './leitorDocx.js';
import { defaultHeaderFooter, defaultPageSetup } from './modelo.js';
import { pngSolido } from './escritaDocx/fixtures/documentos.js';

let servidor, navegador;
before(async () => {
  pastaImagens();
  servidor = await servirWeb();
  navegador = await abrirNavegador();
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

async function novaPagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  const p = await abrirZevud(ctx, `${servidor.url}/index.html`);
  return { p, ctx };
}

const CORPO = '#editor.ProseMirror';
const corpoHtml = (p) => p.$eval(CORPO, (el) => el.innerHTML);
const b64 = (bytes) => Buffer.from(bytes).toString('base64');
const proximoArquivo = (p, nome, bytes = bytesImagem(nome)) =>
  p.evaluate((a) => { window.proximoArquivo = a; }, { name: nome, dados: b64(bytes) });

async function abrirDialogo(p, seletor, titulo) {
  await p.click(seletor);
  await p.waitForFunction((t) => document.querySelector('.overlay .dh .t')?.textContent === t, titulo);
}
const aba = (p, nome) => p.click(`#tabs [data-tab="${nome}"]`);
const campos = (p) => p.$$eval('.overlay [data-campo]', (els) => Object.fromEntries(els.map((el) => [el.dataset.campo, el.value])));

async function preencher(p, valores) {
  for (const [campo, valor] of Object.entries(valores)) {
    const sel = `.overlay [data-campo="${campo}"]`;
    if (await p.$eval(sel, (el) => el.tagName === 'SELECT')) await p.selectOption(sel, valor);
    else await p.fill(sel, valor);
  }
}
const confirmar = (p) => p.click('.overlay .ok');
const fechado = (p) => p.waitForFunction(() => !document.querySelector('.overlay'));
const aviso = (p, padrao) => p.waitForFunction((f) => new RegExp(f).test(document.getElementById('toast').textContent), padrao.source);

test('Fonte pelo iniciador: OK num passo de desfazer, Cancelar não muda nada, os três efeitos se excluem', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Excelentíssimo Senhor');
  await p.keyboard.press('Shift+Home');
  const antes = await corpoHtml(p);
  const launcher = '#ribbon [data-panel="home"] .launcher[data-cmd="fontDialog"]';

  await abrirDialogo(p, launcher, 'Fonte');
  const lido = await campos(p);
  assert.deepEqual([lido.estilo, lido.tamanho, lido.cor, lido.sublinhado, lido.efeito], ['Normal', '11', '#000000', 'none', 'none']);
  await preencher(p, { estilo: 'Negrito Itálico', tamanho: '10,5', cor: '#c00000', sublinhado: 'single', efeito: 'strike' });
  await p.click('.overlay .cancel');
  await fechado(p);
  assert.equal(await corpoHtml(p), antes, 'Cancelar não muda o documento');

  const marcas = () => p.$eval(CORPO, (el) => ({
    b: Boolean(el.querySelector('strong')), i: Boolean(el.querySelector('em')), u: Boolean(el.querySelector('u')),
    s: Boolean(el.querySelector('s')), sup: Boolean(el.querySelector('sup')), sub: Boolean(el.querySelector('sub')),
    tamanho: el.querySelector('span[style*="font-size"]')?.style.fontSize ?? null,
    cor: el.querySelector('span[style*="color"]')?.style.color ?? null,
  }));
  const efeitos = [
    ['strike', { s: true, sup: false, sub: false }],
    ['superscript', { s: false, sup: true, sub: false }],
    ['subscript', { s: false, sup: false, sub: true }],
    ['none', { s: false, sup: false, sub: false }],
  ];
  for (const [efeito, esperado] of efeitos) {
    await abrirDialogo(p, launcher, 'Fonte');
    await preencher(p, { estilo: 'Negrito Itálico', tamanho: '10,5', cor: '#c00000', sublinhado: 'single', efeito });
    await confirmar(p);
    await fechado(p);
    const m = await marcas();
    assert.deepEqual(m, { b: true, i: true, u: true, tamanho: '10.5pt', cor: 'rgb(192, 0, 0)', ...esperado }, efeito);
  }
  // The dialog reads the selection back.
  await abrirDialogo(p, launcher, 'Fonte');
  const relido = await campos(p);
  assert.deepEqual([relido.estilo, relido.tamanho, relido.cor, relido.sublinhado], ['Negrito Itálico', '10,5', '#c00000', 'single']);
  await p.keyboard.press('Escape');
  await fechado(p);

  // Each OK was one step: four undos bring the plain text back, with the selection kept.
  for (let i = 0; i < 4; i++) await p.keyboard.press('Control+z');
  assert.equal(await corpoHtml(p), antes);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('Parágrafo pelos iniciadores da Página Inicial e do Layout: recuos, especial, espaçamento e entre linhas', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Dos fatos e do direito');
  const antes = await corpoHtml(p);
  await abrirDialogo(p, '#ribbon [data-panel="home"] .launcher[data-cmd="paragraphDialog"]', 'Parágrafo');
  assert.deepEqual(await campos(p), {
    alinhamento: 'left', esquerda: '0', direita: '0', especial: 'none', por: '1,25', antes: '0', depois: '8', linhas: '1.08',
  });
  await preencher(p, { alinhamento: 'justify', esquerda: '2,5', direita: '1', especial: 'hanging', por: '0,5', antes: '6', depois: '3', linhas: '1.5' });
  await p.click('.overlay .cancel');
  await fechado(p);
  assert.equal(await corpoHtml(p), antes);

  await abrirDialogo(p, '#ribbon [data-panel="home"] .launcher[data-cmd="paragraphDialog"]', 'Parágrafo');
  await preencher(p, { alinhamento: 'justify', esquerda: '2,5', direita: '1', especial: 'hanging', por: '0,5', antes: '6', depois: '3', linhas: '1.5' });
  await confirmar(p);
  await fechado(p);
  const atributos = await p.$eval(`${CORPO} p`, (el) => ({
    esquerda: el.dataset.leftCm, direita: el.dataset.rightCm, primeira: el.dataset.firstCm,
    antes: el.dataset.spaceBefore, depois: el.dataset.spaceAfter, lh: el.style.getPropertyValue('--lh'), alinhamento: el.style.textAlign,
  }));
  assert.deepEqual(atributos, { esquerda: '2.5', direita: '1', primeira: '-0.5', antes: '6', depois: '3', lh: '1.5', alinhamento: 'justify' });

  await aba(p, 'layout');
  await abrirDialogo(p, '#ribbon [data-panel="layout"] .launcher[data-cmd="paragraphDialog"]', 'Parágrafo');
  assert.deepEqual(await campos(p), {
    alinhamento: 'justify', esquerda: '2,5', direita: '1', especial: 'hanging', por: '0,5', antes: '6', depois: '3', linhas: '1.5',
  });
  await p.keyboard.press('Escape');
  await fechado(p);
  await p.keyboard.press('Control+z');
  assert.equal(await corpoHtml(p), antes, 'um passo de desfazer');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('Configurar Página por "Margens Personalizadas…": margens sem área de texto ficam no diálogo; as válidas repaginam', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Texto');
  await aba(p, 'layout');
  const larguraTexto = () => p.$eval(CORPO, (el) => {
    const s = getComputedStyle(el);
    return Math.round(el.getBoundingClientRect().width - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight));
  });
  const inicial = await larguraTexto();
  await p.click('#ribbon [data-menu="marginsMenu"]');
  await p.click('.menu .mi:has-text("Margens Personalizadas…")');
  await p.waitForFunction(() => document.querySelector('.overlay .dh .t')?.textContent === 'Configurar Página');
  assert.deepEqual(await campos(p), {
    top: '2,54', bottom: '2,54', left: '2,54', right: '2,54', orientacao: 'retrato', tamanho: 'a4', largura: '21,01', altura: '29,71',
  });
  await preencher(p, { left: '15', right: '15' });
  await confirmar(p);
  await p.waitForFunction(() => /esquerda e direita somam 30 cm/.test(document.querySelector('.overlay .dlg-erro')?.textContent ?? ''));
  assert.equal(await p.locator('.overlay').count(), 1, 'o diálogo continua aberto');
  assert.equal(await larguraTexto(), inicial, 'nada mudou');

  await preencher(p, { left: '3', right: '2' });
  await confirmar(p);
  await fechado(p);
  const esperado = 794 - Math.round(3 * 37.795) - Math.round(2 * 37.795);
  await p.waitForFunction(async ([sel, w]) => {
    const el = document.querySelector(sel);
    const s = getComputedStyle(el);
    return Math.abs(el.getBoundingClientRect().width - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight) - w) <= 2;
  }, [CORPO, esperado]);
  assert.equal(await p.textContent('#saveState').then((t) => t !== 'Salvo neste PC'), true, 'o documento ficou alterado');

  // The paper size row opens the same dialog; Cancel changes nothing.
  await p.click('#ribbon [data-menu="sizeMenu"]');
  await p.click('.menu .mi:has-text("Mais Tamanhos de Papel…")');
  await p.waitForFunction(() => document.querySelector('.overlay .dh .t')?.textContent === 'Configurar Página');
  assert.equal((await campos(p)).left, '3');
  await preencher(p, { tamanho: 'custom', largura: '21,5', altura: '30' });
  await p.click('.overlay .cancel');
  await fechado(p);
  assert.ok(Math.abs(await larguraTexto() - esperado) <= 2);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('Ctrl+K: endereço recusado fica no diálogo com o motivo; com seleção põe o link, sem seleção insere o texto', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Tribunal');
  await p.keyboard.press('Shift+Home');
  const antes = await corpoHtml(p);
  await p.keyboard.press('Control+k');
  await p.waitForFunction(() => document.querySelector('.overlay .dh .t')?.textContent === 'Inserir Hiperlink');
  assert.deepEqual(await campos(p), { texto: 'Tribunal', endereco: 'https://' });
  for (const recusado of ['javascript:alert(1)', 'data:text/html,<b>x</b>', ' JavaScript:alert(1)']) {
    await preencher(p, { endereco: recusado });
    await confirmar(p);
    await p.waitForFunction(() => /não é permitido/.test(document.querySelector('.overlay .dlg-erro')?.textContent ?? ''));
    assert.equal(await corpoHtml(p), antes, recusado);
  }
  await preencher(p, { endereco: '  https://www.tjsp.jus.br  ' });
  await confirmar(p);
  await fechado(p);
  assert.deepEqual(await p.$$eval(`${CORPO} a`, (as) => as.map((a) => [a.getAttribute('href'), a.textContent])),
    [['https://www.tjsp.jus.br', 'Tribunal']]);

  // No selection: the typed text, or the address when it is empty.
  await p.keyboard.press('End');
  await p.keyboard.type(' e ');
  await p.keyboard.press('Control+k');
  await p.waitForSelector('.overlay [data-campo="endereco"]');
  await preencher(p, { texto: '', endereco: 'https://portal.stf.jus.br' });
  await confirmar(p);
  await fechado(p);
  assert.deepEqual((await p.$$eval(`${CORPO} a`, (as) => as.map((a) => a.textContent))), ['Tribunal', 'https://portal.stf.jus.br']);

  // An empty address takes the link off.
  await p.dblclick(`${CORPO} a >> nth=0`);
  await p.keyboard.press('Control+k');
  await p.waitForSelector('.overlay [data-campo="endereco"]');
  assert.equal((await campos(p)).endereco, 'https://www.tjsp.jus.br');
  await preencher(p, { endereco: '' });
  await confirmar(p);
  await fechado(p);
  assert.deepEqual((await p.$$eval(`${CORPO} a`, (as) => as.map((a) => a.textContent))), ['https://portal.stf.jus.br']);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('Inserir › Imagens: fotos reduzidas, PNG pequeno intacto, transparência mantida, arquivos ruins recusados em português', async () => {
  const { p, ctx } = await novaPagina();
  await aba(p, 'insert');
  const inserir = async (nome) => {
    const n = await p.locator(`${CORPO} img`).count();
    await proximoArquivo(p, nome);
    await p.click('#ribbon [data-cmd="image"]');
    return n;
  };
  const casos = [
    ['foto-4000x3000.jpg', 'data:image/jpeg', 2000, 1500],
    ['largo-2500x1000.png', 'data:image/png', 2500, 1000],
    ['transparente-3200x2000.png', 'data:image/png', 2000, 1250],
    ['opaca-3200x2000.png', 'data:image/jpeg', 2000, 1250],
  ];
  for (const [nome, tipo, nw, nh] of casos) {
    const n = await inserir(nome);
    await p.waitForFunction(([sel, n]) => document.querySelectorAll(sel).length > n
      && document.querySelectorAll(sel)[n].complete, [`${CORPO} img`, n]);
    const img = await p.$eval(`${CORPO} img >> nth=${n}`, (el) => ({
      src: el.getAttribute('src'), nw: el.naturalWidth, nh: el.naturalHeight, alt: el.alt,
      w: parseFloat(el.style.width), h: parseFloat(el.style.height),
    }));
    assert.ok(img.src.startsWith(tipo), `${nome}: ${img.src.slice(0, 20)}`);
    assert.deepEqual([img.nw, img.nh, img.alt], [nw, nh, nome]);
    // Within the text column of A4 with 2,54 cm margins, keeping the proportions.
    assert.equal(img.w, 602, nome);
    assert.equal(img.h, Math.round((602 * nh) / nw), nome);
    if (nome === 'largo-2500x1000.png') assert.equal(img.src, `data:image/png;base64,${b64(bytesImagem(nome))}`, 'inserida sem mudança');
  }
  const total = await p.locator(`${CORPO} img`).count();
  for (const [nome, mensagem] of [['corrompida.png', /^Imagem inválida\. Use um arquivo PNG ou JPG\.$/], ['enorme-30000x30000.png', /^Imagem grande demais \(30\.000 × 30\.000 pixels\)/]]) {
    await p.evaluate(() => { document.getElementById('toast').textContent = ''; });
    await inserir(nome);
    await aviso(p, mensagem);
    assert.equal(await p.locator(`${CORPO} img`).count(), total, nome);
  }
  // The page survives and keeps working.
  await p.click(CORPO);
  await p.keyboard.press('Control+End');
  await p.keyboard.type('fim');
  await p.waitForFunction((sel) => document.querySelector(sel).innerText.includes('fim'), CORPO);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('logomarca no cabeçalho dentro de 260 x 140 e "Tamanho" em cm mantendo a proporção', async () => {
  const { p, ctx } = await novaPagina();
  await p.dblclick('.rm-first-page-header');
  await p.waitForSelector('.hf-bar [data-cmd="hfImage"]');
  // Without a selected picture the toast says how to choose one.
  await p.click('.hf-bar [data-cmd="imgSize"]');
  await aviso(p, /^Clique na imagem para escolher o tamanho$/);
  const logos = [['logo-800x400.png', 260, 130], ['logo-300x600.png', 70, 140]];
  for (const [i, [nome, w, h]] of logos.entries()) {
    await proximoArquivo(p, nome);
    await p.click('.hf-bar [data-cmd="hfImage"]');
    await p.waitForFunction((n) => document.querySelectorAll('.hf-ed img').length > n, i);
    const img = await p.$eval(`.hf-ed img >> nth=${i}`, (el) => [parseFloat(el.style.width), parseFloat(el.style.height)]);
    assert.deepEqual(img, [w, h], nome);
  }
  await p.click('.hf-ed img >> nth=1');
  await abrirDialogo(p, '.hf-bar [data-cmd="imgSize"]', 'Tamanho da imagem');
  assert.deepEqual(await campos(p), { largura: '1,85', altura: '3,7' });
  await preencher(p, { largura: '1' });
  await confirmar(p);
  await fechado(p);
  await p.waitForFunction(() => document.querySelectorAll('.hf-ed img')[1]?.style.width === '38px');
  assert.equal(await p.$eval('.hf-ed img >> nth=1', (el) => el.style.height), '76px');
  // Below 8 px nothing happens.
  await p.click('.hf-ed img >> nth=1');
  await abrirDialogo(p, '.hf-bar [data-cmd="imgSize"]', 'Tamanho da imagem');
  await preencher(p, { largura: '0,1' });
  await confirmar(p);
  await fechado(p);
  assert.equal(await p.$eval('.hf-ed img >> nth=1', (el) => el.style.width), '38px');
  // Undo and redo of the resize redraw the picture in the open editor, not only after it closes.
  const tamanhoDesenhado = () => p.$eval('.hf-ed img >> nth=1', (el) => [el.style.width, el.style.height]);
  await p.click('.hf-ed p');
  await p.keyboard.press('Control+z');
  await p.waitForFunction(() => document.querySelectorAll('.hf-ed img')[1]?.style.width !== '38px');
  assert.deepEqual(await tamanhoDesenhado(), ['70px', '140px']);
  await p.keyboard.press('Control+y');
  await p.waitForFunction(() => document.querySelectorAll('.hf-ed img')[1]?.style.width !== '70px');
  assert.deepEqual(await tamanhoDesenhado(), ['38px', '76px']);
  // The header on the pages takes the new size once the editor closes.
  await p.keyboard.press('Escape');
  await p.waitForFunction(() => document.querySelectorAll('.rm-first-page-header img')[1]?.getAttribute('width') === '38');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

/** The letterhead boxes the editor root draws: [x, y, w, h] per drawn layer. */
const caixasFundo = (p) => p.$eval(CORPO, (el) => {
  const s = el.style;
  if (!s.backgroundImage || s.backgroundImage === 'none') return [];
  const tamanhos = s.backgroundSize.split(',').map((t) => t.trim().split(/\s+/).map(parseFloat));
  const posicoes = s.backgroundPosition.split(',').map((t) => t.trim().split(/\s+/).map(parseFloat));
  return tamanhos.map(([w, h], i) => [posicoes[i][0], posicoes[i][1], w, h]);
});

async function menuTimbrado(p, rotulo) {
  await p.click('#ribbon [data-menu="bgMenu"]');
  await p.click(`.menu .mi:has-text("${rotulo}")`);
}

test('papel timbrado: cada ajuste e cada escolha de páginas onde o layout põe; trocar mantém as escolhas; remover limpa tudo', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Primeira página');
  await p.keyboard.press('Control+Enter');
  await p.keyboard.type('Segunda página');
  await p.waitForFunction(() => document.querySelectorAll('.rm-page-break').length >= 2);
  await aba(p, 'layout');
  await p.click('#ribbon [data-menu="bgMenu"]');
  const menu = await p.$$eval('.menu > *', (els) => els.map((el) => [el.textContent.trim(), el.classList.contains('disabled')]));
  assert.deepEqual(menu.filter(([, d]) => d).map(([t]) => t), [
    'Preencher a página', 'Centralizar (imagem inteira)', 'Tamanho original', 'Todas as páginas', 'Somente a primeira página',
    'Todas, menos a primeira', 'Remover plano de fundo',
  ]);
  await proximoArquivo(p, 'logo-800x400.png');
  await p.click('.menu .mi:has-text("Escolher a imagem…")');
  await aviso(p, /^Papel timbrado aplicado$/);
  // An A4 page is 794 x 1123 px; the second page starts 1137 px lower on screen.
  const PASSO = 1137;
  const caixas = { fill: [0, 0, 794, 1123], center: [0, 363, 794, 397], original: [-3, 362, 800, 400] };
  const ajustes = [['fill', 'Preencher a página'], ['center', 'Centralizar (imagem inteira)'], ['original', 'Tamanho original']];
  const paginas = [['all', 'Todas as páginas', [0, 1]], ['first', 'Somente a primeira página', [0]], ['rest', 'Todas, menos a primeira', [1]]];
  for (const [fit, rotuloAjuste] of ajustes) {
    for (const [pages, rotuloPaginas, indices] of paginas) {
      await menuTimbrado(p, rotuloAjuste);
      await menuTimbrado(p, rotuloPaginas);
      const [x, y, w, h] = caixas[fit];
      const esperado = indices.map((i) => [x, y + i * PASSO, w, h]);
      await p.waitForFunction((n) => document.querySelector('#editor.ProseMirror').style.backgroundSize.split(',').length === n, esperado.length);
      assert.deepEqual(await caixasFundo(p), esperado, `${fit} ${pages}`);
    }
  }
  // The menu marks the current choices; "Trocar a imagem…" keeps them.
  await menuTimbrado(p, 'Centralizar (imagem inteira)');
  await menuTimbrado(p, 'Somente a primeira página');
  await p.click('#ribbon [data-menu="bgMenu"]');
  const marcados = await p.$$eval('.menu .mi', (els) => els.filter((el) => el.querySelector('.ck')?.textContent === '✓').map((el) => el.textContent.trim()));
  assert.deepEqual(marcados.map((t) => t.replace('✓', '')), ['Centralizar (imagem inteira)', 'Somente a primeira página']);
  await proximoArquivo(p, 'largo-2500x1000.png');
  await p.click('.menu .mi:has-text("Trocar a imagem…")');
  await p.waitForFunction(() => document.querySelector('#editor.ProseMirror').style.backgroundSize.startsWith('794px 318px'));
  assert.deepEqual(await caixasFundo(p), [[0, 403, 794, 318]]);

  // A broken picture: a message box titled "Papel timbrado", the letterhead stays.
  await proximoArquivo(p, 'corrompida.png');
  await menuTimbrado(p, 'Trocar a imagem…');
  await p.waitForFunction(() => document.querySelector('.overlay .dh .t')?.textContent === 'Papel timbrado');
  assert.match(await p.textContent('.overlay .db'), /Imagem inválida\. Use um arquivo PNG ou JPG\./);
  await p.click('.overlay [data-escolha="ok"]');
  assert.deepEqual(await caixasFundo(p), [[0, 403, 794, 318]]);

  await menuTimbrado(p, 'Remover plano de fundo');
  await aviso(p, /^Plano de fundo removido$/);
  await p.waitForFunction(() => !document.querySelector('#editor.ProseMirror').style.backgroundSize);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('remover o plano de fundo tira também as imagens posicionadas que vieram do arquivo', async () => {
  const logo = pngSolido(4, 4, [31, 78, 121]);
  const { blob } = await exportDocx({
    doc: { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'Contrato' }] }] },
    page: defaultPageSetup(),
    hf: {
      ...defaultHeaderFooter(),
      bg: [
        { src: logo, fit: 'rect', x: 40, y: 30, w: 120, h: 60, pages: 'all' },
        { src: logo, fit: 'rect', x: 600, y: 1000, w: 100, h: 50, pages: 'all' },
      ],
    },
  }, 'Contrato');
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const { p, ctx } = await novaPagina();
  await p.evaluate(({ dados }) => {
    const u8 = Uint8Array.from(atob(dados), (c) => c.charCodeAt(0));
    const dt = new DataTransfer();
    dt.items.add(new File([u8], 'contrato.docx'));
    document.getElementById('scroll').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, { dados: b64(bytes) });
  await p.waitForFunction(() => document.querySelector('#editor.ProseMirror').innerText.includes('Contrato'));
  await p.waitForFunction(() => document.querySelector('#editor.ProseMirror').style.backgroundSize.split(',').length === 2);
  assert.deepEqual(await caixasFundo(p), [[40, 30, 120, 60], [600, 1000, 100, 50]]);
  await aba(p, 'layout');
  await p.click('#ribbon [data-menu="bgMenu"]');
  assert.equal(await p.locator('.menu .mh:text-is("2 imagem(ns) de fundo posicionada(s), vindas do arquivo")').count(), 1);
  assert.equal(await p.locator('.menu .mi:has-text("Preencher a página")').evaluate((el) => el.classList.contains('disabled')), true);
  await p.click('.menu .mi:has-text("Remover plano de fundo")');
  await p.waitForFunction(() => !document.querySelector('#editor.ProseMirror').style.backgroundSize);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('imagem, link, logomarca e timbrado sobrevivem a Ctrl+B e à leitura do arquivo salvo', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Procuração');
  await p.keyboard.press('Shift+Home');
  await p.keyboard.press('Control+k');
  await p.waitForSelector('.overlay [data-campo="endereco"]');
  await preencher(p, { endereco: 'https://www.oab.org.br' });
  await confirmar(p);
  await fechado(p);
  await p.keyboard.press('End');
  await p.keyboard.press('Enter');
  await aba(p, 'insert');
  await proximoArquivo(p, 'foto-4000x3000.jpg');
  await p.click('#ribbon [data-cmd="image"]');
  await p.waitForSelector(`${CORPO} img`);
  await aba(p, 'layout');
  await proximoArquivo(p, 'logo-800x400.png');
  await menuTimbrado(p, 'Escolher a imagem…');
  await aviso(p, /^Papel timbrado aplicado$/);
  await menuTimbrado(p, 'Centralizar (imagem inteira)');
  await p.dblclick('.rm-first-page-header');
  await p.waitForSelector('.hf-bar [data-cmd="hfImage"]');
  await proximoArquivo(p, 'logo-300x600.png');
  await p.click('.hf-bar [data-cmd="hfImage"]');
  await p.waitForSelector('.hf-ed img');
  await p.keyboard.press('Escape');
  await p.waitForFunction(() => !document.querySelector('.hf-ed'));
  await p.evaluate(() => { window.proximoNome = 'procuracao.docx'; });
  await p.keyboard.press('Control+b');
  await p.waitForFunction(() => window.salvos.length === 1);
  const salvo = await p.evaluate(() => window.salvos[0].bytes);
  await ctx.close();

  const lido = await importDocx(new Uint8Array(salvo), { DOMParser });
  const blocos = JSON.stringify(lido.doc);
  assert.match(blocos, /"href":"https:\/\/www\.oab\.org\.br"/);
  const figura = lido.doc.content.find((b) => b.type === 'image') ?? lido.doc.content.flatMap((b) => b.content ?? []).find((b) => b.type === 'image');
  assert.ok(figura, 'a imagem do corpo');
  assert.deepEqual([figura.attrs.width, figura.attrs.height], [602, 452]);
  const logo = JSON.stringify(lido.hf.header);
  assert.match(logo, /"type":"image"/);
  // A centred letterhead comes back drawn in the same box (the reader keeps
  // only page-covering pictures as letterheads, others as positioned ones).
  assert.deepEqual(lido.hf.bg.map((c) => [c.fit, c.x, c.y, c.w, c.h, c.pages]), [['rect', 0, 363, 794, 397, 'all']]);
  assert.match(lido.hf.bg[0].src, /^data:image\/png;base64,/);
});

test('Ctrl+E, Ctrl+G e Ctrl+Q na imagem selecionada: a caixa desenhada segue o alinhamento e mantém o tamanho', async () => {
  const { p, ctx } = await novaPagina();
  await aba(p, 'insert');
  await proximoArquivo(p, 'logo-300x600.png');
  await p.click('#ribbon [data-cmd="image"]');
  await p.waitForSelector(`${CORPO} img`);
  // The drawn box against the text column: [offset of its centre from the column's, left gap, right gap, width, height].
  const caixaDaImagem = () => p.evaluate((c) => {
    const el = document.querySelector(`${c} img`);
    const img = el.getBoundingClientRect();
    // The picture's own block spans the text column.
    const linha = el.closest('[data-resize-container]').getBoundingClientRect();
    return {
      centro: Math.round((img.left + img.right) / 2 - (linha.left + linha.right) / 2),
      esquerda: Math.round(img.left - linha.left),
      direita: Math.round(linha.right - img.right),
      w: Math.round(img.width),
      h: Math.round(img.height),
    };
  }, CORPO);
  const casos = [
    // [keys, where the box stands]
    [[], (b) => b.esquerda <= 1],
    [['Control+e'], (b) => Math.abs(b.centro) <= 1],
    [['Control+g'], (b) => b.direita <= 1],
    [['Control+e'], (b) => Math.abs(b.centro) <= 1],
    [['Control+q'], (b) => b.esquerda <= 1],
  ];
  await p.click(`${CORPO} img`);
  for (const [teclas, lugar] of casos) {
    for (const t of teclas) await p.keyboard.press(t);
    await p.evaluate(() => new Promise((ok) => { requestAnimationFrame(() => requestAnimationFrame(ok)); }));
    const b = await caixaDaImagem();
    assert.ok(lugar(b), `${teclas}: ${JSON.stringify(b)}`);
    assert.deepEqual([b.w, b.h], [300, 600], `${teclas}: tamanho`);
  }
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('"Posição": a distância do cabeçalho fica entre 0 e 8 cm, move o cabeçalho das páginas e o editor junto, e Ctrl+Z e Ctrl+R a desfazem e refazem', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Corpo');
  await p.dblclick('.rm-first-page-header');
  await p.waitForSelector('.hf-ed');
  await p.keyboard.type('Silva & Souza Advogados');
  // The header's and the floating editor's top, in px from the page's top at 100 %.
  const topos = () => p.evaluate(() => {
    const pagina = document.querySelector('#editor').getBoundingClientRect().top;
    const cab = document.querySelector('.rm-first-page-header .hf-root').getBoundingClientRect().top;
    return { cabecalho: Math.round(cab - pagina), editor: Math.round(document.querySelector('.hf-ed').getBoundingClientRect().top - pagina) };
  });
  const casos = [
    // [typed, or a key pressed in the header editor; shown; header top in cm]
    ['12', '8 cm', 8],
    ['0,5', '0,5 cm', 0.5],
    ['texto', '0 cm', 0],
    ['2', '2 cm', 2],
    // Each change is one undo step of its own, apart from the typing before it.
    ['Control+z', '0 cm', 0],
    ['Control+z', '0,5 cm', 0.5],
    ['Control+r', '0 cm', 0],
  ];
  for (const [digitado, mostrado, cm] of casos) {
    if (digitado.startsWith('Control+')) {
      await p.keyboard.press(digitado);
      await p.waitForFunction((t) => document.getElementById('hfDistH').value === t, mostrado, { timeout: 5000 });
    } else {
      await p.fill('#hfDistH', digitado);
      await p.press('#hfDistH', 'Enter');
    }
    assert.equal(await p.inputValue('#hfDistH'), mostrado, digitado);
    await p.waitForFunction((px) => Math.abs(document.querySelector('.rm-first-page-header .hf-root').getBoundingClientRect().top
      - document.querySelector('#editor').getBoundingClientRect().top - px) <= 1, Math.round(cm * 37.795), { timeout: 5000 });
    await p.waitForFunction(() => {
      const a = document.querySelector('.rm-first-page-header .hf-root').getBoundingClientRect().top;
      return Math.abs(document.querySelector('.hf-ed').getBoundingClientRect().top - a) <= 1;
    }, null, { timeout: 5000 });
    const t = await topos();
    assert.ok(Math.abs(t.editor - t.cabecalho) <= 1, `${digitado}: ${JSON.stringify(t)}`);
  }
  assert.equal(await p.$eval('.hf-ed .ProseMirror', (el) => el.textContent), 'Silva & Souza Advogados');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('duplo clique no cabeçalho ou rodapé de qualquer página, rolado no meio: abre o editor daquela página e da sua variante; a rolagem e o texto não mudam', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Primeira página 1.1');
  for (const texto of ['Segunda página 2.1', 'Terceira página 3.1']) {
    await p.keyboard.press('Control+Enter');
    await p.keyboard.type(texto);
  }
  for (const [alvo, texto] of [['.rm-first-page-header', 'Timbre'], ['[data-rm-pagination] > .rm-page-break .rm-page-footer', 'Rodapé']]) {
    await p.dblclick(alvo);
    await p.waitForSelector('.hf-ed');
    await p.keyboard.type(texto);
    await p.keyboard.press('Escape');
    await p.waitForFunction(() => !document.querySelector('.hf-ed'));
  }
  await p.waitForFunction(() => document.querySelectorAll('[data-rm-pagination] > .rm-page-break').length >= 3);
  const corpoAntes = await p.evaluate(() => document.querySelector('#editor').innerText.split('\n').filter((l) => /página \d\.1$/.test(l)));
  const casos = [
    // [band, kind, page index among that kind's bands]
    ['footer', 0], ['header', 1], ['footer', 2],
  ];
  for (const [kind, indice] of casos) {
    const banda = await p.evaluateHandle(([k, i]) => (k === 'header'
      ? [...document.querySelectorAll('.rm-first-page-header'), ...document.querySelectorAll('.rm-page-break .rm-page-header')][i]
      : [...document.querySelectorAll('[data-rm-pagination] > .rm-page-break')].map((q) => q.querySelector('.rm-page-footer'))[i]), [kind, indice]);
    // The view scrolled so the band stands mid-screen.
    await banda.evaluate((el) => el.scrollIntoView({ block: 'center' }));
    const rolagem = await p.evaluate(() => document.getElementById('scroll').scrollTop);
    const selecao = await p.evaluate(() => window.getSelection().toString() + window.getSelection().anchorOffset);
    const caixa = await banda.boundingBox();
    await p.mouse.move(caixa.x + caixa.width / 2, caixa.y + Math.min(caixa.height / 2, 10));
    await p.mouse.down();
    await p.mouse.up();
    assert.equal(await p.evaluate(() => document.getElementById('scroll').scrollTop), rolagem, `${kind} ${indice}: rolagem após o clique`);
    assert.equal(await p.evaluate(() => window.getSelection().toString() + window.getSelection().anchorOffset), selecao, `${kind} ${indice}: seleção`);
    await p.mouse.dblclick(caixa.x + caixa.width / 2, caixa.y + Math.min(caixa.height / 2, 10));
    await p.waitForSelector('.hf-ed');
    const r = await p.evaluate(() => ({
      label: document.querySelector('.hf-bar .hf-label').textContent,
      rolagem: document.getElementById('scroll').scrollTop,
      topo: document.querySelector('.hf-ed').getBoundingClientRect().top,
    }));
    assert.equal(r.label, kind === 'header' ? 'Cabeçalho' : 'Rodapé');
    const raiz = await banda.evaluate((el) => [...el.querySelectorAll('.hf-root')].find((x) => x.getClientRects().length).getBoundingClientRect().top);
    assert.ok(Math.abs(r.topo - raiz) <= 2, `${kind} ${indice}: o editor cobre a faixa clicada (${r.topo} ${raiz})`);
    assert.equal(r.rolagem, rolagem, `${kind} ${indice}: rolagem após o duplo clique`);
    await p.keyboard.type(' X');
    await p.keyboard.press('Escape');
    await p.waitForFunction(() => !document.querySelector('.hf-ed'));
  }
  // With a different first page: page 2's header opens the other pages' variant, page 1's the first page's.
  await p.dblclick('.rm-first-page-header');
  await p.waitForSelector('.hf-ed');
  await p.check('[data-chk="hfFirst"]');
  await p.click('.hf-bar .hf-fechar');
  await p.waitForFunction(() => !document.querySelector('.hf-ed'));
  const variantes = [
    ['.rm-page-break .rm-page-header', 'Cabeçalho — Demais Páginas'],
    ['.rm-first-page-header', 'Cabeçalho — Primeira Página'],
  ];
  for (const [banda, rotulo] of variantes) {
    await p.locator(banda).first().dblclick();
    await p.waitForSelector('.hf-ed');
    assert.equal(await p.textContent('.hf-bar .hf-label'), rotulo);
    await p.keyboard.press('Escape');
    await p.waitForFunction(() => !document.querySelector('.hf-ed'));
  }
  const corpoDepois = await p.evaluate(() => document.querySelector('#editor').innerText.split('\n').filter((l) => /página \d\.1$/.test(l)));
  assert.deepEqual(corpoDepois, corpoAntes);
  assert.deepEqual(corpoAntes, ['Primeira página 1.1', 'Segunda página 2.1', 'Terceira página 3.1']);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
