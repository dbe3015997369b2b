// The stamp placement dialog and the placement bar over the viewer in
// chromium, driven by the mouse and keyboard on real pages: the answers of
// each way out, the batch answer, the status while the page map is pending,
// covering and free, a map that fails, the ghost following the viewer's
// zoom, and the picture of the largest legal page within the canvas budget.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste, RAIZ } from '../../../tests/harness/navegador.js';
import { CHEIA, documentoPaginas, linhas } from './paginas-de-teste.js';
import { TEXTOS_LOCAL } from './posicionar.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const RESULTADOS = join(RAIZ, 'test-results');

const ENTRADA = `
import { escolherLocalNaPagina, posicionarNoVisualizador } from './posicionar.js';
import { VisualizadorPdf } from '../visualizador/visualizador.js';
const de64 = (d) => Uint8Array.from(atob(d), (c) => c.charCodeAt(0));
// the largest canvas drawn on, and a switch that takes the canvases away
const registro = window.registro = { maior: 0, semCanvas: false };
const contexto = HTMLCanvasElement.prototype.getContext;
HTMLCanvasElement.prototype.getContext = function (...a) {
  if (registro.semCanvas) return null;
  registro.maior = Math.max(registro.maior, this.width * this.height);
  return contexto.apply(this, a);
};
window.teste = {
  dialogo(d, pedido, lote = false) {
    window.resposta = undefined;
    escolherLocalNaPagina({ bytes: de64(d), nome: 'Petição <inicial>.pdf', pedido, lote }).then((r) => { window.resposta = r; });
  },
  async visualizador(d) {
    document.body.insertAdjacentHTML('beforeend', '<div id="center" style="position:relative;width:900px;height:640px;display:flex"><div id="rolagem" style="flex:1;overflow:auto;background:#d9dbdd"></div><div id="paineis" hidden></div></div>');
    const v = window.v = new VisualizadorPdf(document.getElementById('rolagem'), document.getElementById('paineis'));
    await v.abrir(de64(d));
    return v.total;
  },
  barra(pedido) {
    window.resposta = undefined;
    posicionarNoVisualizador(window.v, pedido, { barraEm: document.getElementById('center') }).then((r) => { window.resposta = r; });
  },
};
`;

const PEDIDO = { modo: 'detalhado', campos: {}, tipo: 'PAdES AD-RB (ICP-Brasil)', tipoCurto: 'PAdES', hash: 'SHA-256' };
const b64 = (u8) => Buffer.from(u8).toString('base64');
// five A4 pages with text over the top fifth
const AMOSTRA = documentoPaginas(Array.from({ length: 5 }, (_, i) => linhas(8, 72, 760, (k) => `Pagina ${i + 1}, linha ${k + 1} do documento de exemplo.`)));

let modulo;
let pagina;
before(async () => {
  mkdirSync(RESULTADOS, { recursive: true });
  modulo = await abrirModuloDeTeste(ENTRADA, AQUI);
  pagina = modulo.pagina;
  await pagina.setViewportSize({ width: 1200, height: 900 });
  for (const css of ['../../shared/estilo.css', '../pdf.css']) await pagina.addStyleTag({ content: readFileSync(join(AQUI, css), 'utf8') });
});
after(() => modulo?.fechar());

const status = () => pagina.locator('.pz-status').textContent();
const resposta = () => pagina.waitForFunction(() => window.resposta !== undefined).then(() => pagina.evaluate(() => window.resposta));

// opens the dialog and waits for the page picture of `n`
async function abrirDialogo(pedido = PEDIDO, { bytes = AMOSTRA, lote = false, n = null } = {}) {
  await pagina.evaluate(([d, p, l]) => window.teste.dialogo(d, p, l), [b64(bytes), pedido, lote]);
  await pagina.waitForFunction((num) => {
    const campo = document.querySelector('[data-pz="numero"]');
    return campo && document.querySelector('.pz-folha').style.width && (num == null || campo.value === String(num));
  }, n);
}

// a point of the shown page in points (top-left frame) as window pixels
async function ponto(x, y) {
  const caixa = await pagina.locator('.pz-folha').boundingBox();
  const escala = caixa.width / 595;
  return [caixa.x + x * escala, caixa.y + y * escala, escala];
}

async function clicarNaPagina(x, y) {
  const [px, py] = await ponto(x, y);
  await pagina.mouse.click(px, py);
}

const esperarStatus = (texto) => pagina.waitForFunction((t) => document.querySelector('.pz-status')?.textContent.startsWith(t), texto);

test('each way out of the dialog answers as it should', async () => {
  const saidas = [ // [name, action, expected: 'retangulo' | value]
    ['"Usar este local"', () => pagina.click('[data-pz="usar"]'), 'retangulo'],
    ['Enter', () => pagina.keyboard.press('Enter'), 'retangulo'],
    ['"Limpar"', () => pagina.click('[data-pz="limpar"]'), 'limpar'],
    ['"Cancelar"', () => pagina.click('[data-pz="cancelar"]'), null],
    ['✕', () => pagina.click('[data-pz="fechar"]'), null],
    ['Escape', () => pagina.keyboard.press('Escape'), null],
  ];
  for (const [nome, acao, esperado] of saidas) {
    await abrirDialogo();
    await clicarNaPagina(297.5, 500);
    const [, , escala] = await ponto(0, 0);
    await pagina.waitForSelector('.stamp-ghost');
    await acao();
    const r = await resposta();
    if (esperado === 'retangulo') {
      // the default size centred on the click, in the displayed frame (y up)
      assert.equal(r.pagina, 5, nome);
      assert.equal('altura' in r, false, `${nome}: the height stays automatic`);
      // within one screen pixel of the click
      assert.ok(Math.abs(r.esquerda + r.largura / 2 - 297.5) < 1 / escala + 0.02, `${nome}: ${JSON.stringify(r)}`);
      assert.ok(r.topo > 342 && r.topo < 342 + 200, `${nome}: ${JSON.stringify(r)}`);
      assert.equal('referencia' in r, false);
    } else {
      assert.equal(r, esperado, nome);
    }
    assert.equal(await pagina.locator('.pz-fundo').count(), 0, `${nome}: the dialog is gone`);
  }
});

test('drawing, moving and resizing give an explicit height; a batch on the last page answers ultima', async () => {
  await abrirDialogo({ ...PEDIDO, atual: { pagina: 7, esquerda: 10, topo: 100, largura: 200 } }, { lote: true });
  // page 7 of a 5-page sample: the last page, with no ghost
  assert.equal(await pagina.inputValue('[data-pz="numero"]'), '5');
  assert.equal(await pagina.locator('.stamp-ghost').count(), 0);
  assert.equal(await pagina.isDisabled('[data-pz="usar"]'), true);
  assert.equal(await pagina.isDisabled('[data-pz="proxima"]'), true);
  assert.equal(await status(), TEXTOS_LOCAL.clique);
  assert.match(await pagina.locator('.pz-ajuda').innerHTML(), /Documento de exemplo: <b>Petição &lt;inicial&gt;\.pdf<\/b>/);

  // drawn from (300, 500) to (100, 400): left and up
  const [ax, ay] = await ponto(300, 500);
  const [bx, by] = await ponto(100, 400);
  await pagina.mouse.move(ax, ay);
  await pagina.mouse.down();
  await pagina.mouse.move(ax - 20, ay - 10, { steps: 2 });
  await pagina.mouse.move(bx, by, { steps: 4 });
  await pagina.mouse.up();
  assert.doesNotMatch(await pagina.locator('.pz-rotulo').textContent(), /altura automática/);
  // moved right by 50 pt, then the south-east handle down by 20 pt
  const [cx, cy] = await ponto(200, 450);
  const [dx] = await ponto(250, 450);
  await pagina.mouse.move(cx, cy);
  await pagina.mouse.down();
  await pagina.mouse.move(dx, cy, { steps: 5 });
  await pagina.mouse.up();
  const alca = await pagina.locator('.pz-alca[data-alca="se"]').boundingBox();
  const [, , escala] = await ponto(0, 0);
  await pagina.mouse.move(alca.x + 5, alca.y + 5);
  await pagina.mouse.down();
  await pagina.mouse.move(alca.x + 5, alca.y + 5 + 20 * escala, { steps: 5 });
  await pagina.mouse.up();
  await pagina.keyboard.press('Enter');
  const r = await resposta();
  const perto = (a, b) => Math.abs(a - b) < 1.5;
  assert.ok(perto(r.esquerda, 150) && perto(r.largura, 200) && perto(r.altura, 120) && perto(r.topo, 842 - 400), JSON.stringify(r));
  assert.deepEqual([r.pagina, r.referencia, r.ultima], [5, [0, 0, 595, 842], true]);
});

test('the status follows the ghost: free, covering with its share, and a suggested free place', async () => {
  await abrirDialogo();
  await clicarNaPagina(297.5, 400);
  await esperarStatus(TEXTOS_LOCAL.livre);
  assert.equal(await pagina.locator('.stamp-ghost.cobre').count(), 0);
  await clicarNaPagina(200, 100);
  await esperarStatus('Atenção');
  assert.match(await status(), /^Atenção: neste local o carimbo cobre parte do conteúdo da página \(cerca de \d+% da área dele\)\. Mova o carimbo ou use “Sugerir local livre”\.$/);
  assert.equal(await pagina.locator('.stamp-ghost.cobre').count(), 1, 'the orange outline');
  await pagina.screenshot({ path: join(RESULTADOS, 'assinatura-local-dialogo.png') });
  await pagina.click('[data-pz="sugerir"]');
  await esperarStatus(TEXTOS_LOCAL.livre);
  await pagina.click('[data-pz="usar"]');
  const r = await resposta();
  assert.ok(Math.abs(r.esquerda + r.largura - (595 - 15)) < 0.02, `bottom-right, 15 pt from the edge: ${JSON.stringify(r)}`);

  // a full page has no free place: the least covered one, said so
  await abrirDialogo(PEDIDO, { bytes: documentoPaginas([CHEIA]) });
  await pagina.waitForFunction(() => document.querySelector('.pz-status').textContent === 'Clique na página para colocar o carimbo.');
  await pagina.waitForTimeout(300);
  for (let i = 0; i < 50 && (await status()) !== TEXTOS_LOCAL.semEspaco; i++) {
    await pagina.click('[data-pz="sugerir"]');
    await pagina.waitForTimeout(100);
  }
  assert.equal(await status(), TEXTOS_LOCAL.semEspaco);
  await pagina.keyboard.press('Escape');
  await resposta();
});

test('a page map that cannot be made leaves the waiting texts; the rest of the dialog works', async () => {
  await pagina.evaluate(() => { window.registro.semCanvas = true; });
  try {
    await abrirDialogo();
    await clicarNaPagina(297.5, 400);
    await pagina.waitForSelector('.stamp-ghost');
    assert.equal(await status(), TEXTOS_LOCAL.conferindo);
    await pagina.click('[data-pz="sugerir"]');
    assert.equal(await status(), TEXTOS_LOCAL.aguarde);
    await pagina.click('[data-pz="anterior"]');
    await pagina.waitForFunction(() => document.querySelector('[data-pz="numero"]').value === '4');
    assert.equal(await status(), TEXTOS_LOCAL.clique, 'the ghost stays on its own page');
    await pagina.fill('[data-pz="numero"]', '5');
    await pagina.press('[data-pz="numero"]', 'Enter');
    await pagina.waitForFunction(() => document.querySelector('[data-pz="numero"]').value === '5' && document.querySelector('.stamp-ghost'));
    await pagina.click('[data-pz="usar"]');
    assert.equal((await resposta()).pagina, 5);
  } finally {
    await pagina.evaluate(() => { window.registro.semCanvas = false; });
  }
});

test('the bar places the stamp on the viewer\'s pages, follows the zoom and leaves nothing behind', async () => {
  const total = await pagina.evaluate((d) => window.teste.visualizador(d), b64(AMOSTRA));
  assert.equal(total, 5);
  await pagina.evaluate((p) => window.teste.barra(p), PEDIDO);
  assert.equal(await pagina.evaluate(() => document.body.classList.contains('placing')), true);
  assert.equal(await pagina.isDisabled('.place-bar [data-pb="usar"]'), true);
  const caixa = await pagina.locator('.pg[data-n="1"]').boundingBox();
  const escala = await pagina.evaluate(() => window.v.escala);
  await pagina.mouse.click(caixa.x + 300 * escala, caixa.y + 250 * escala);
  await pagina.waitForSelector('.pg[data-n="1"] .stamp-ghost');
  await pagina.screenshot({ path: join(RESULTADOS, 'assinatura-local-barra.png') });
  const largura = async () => pagina.evaluate(() => parseFloat(document.querySelector('.stamp-ghost').style.width));
  const antes = await largura();
  await pagina.evaluate(() => window.v.definirZoom(2));
  await pagina.waitForFunction(() => window.v.escala === 2);
  assert.ok(Math.abs((await largura()) / antes - 2 / escala) < 0.01, 'the ghost follows the zoom');
  await pagina.click('.place-bar [data-pb="usar"]');
  const r = await resposta();
  assert.equal(r.pagina, 1);
  assert.ok(Math.abs(r.esquerda + r.largura / 2 - 300) < 1 / escala + 0.02, JSON.stringify(r));
  assert.deepEqual(Object.keys(r).sort(), ['esquerda', 'largura', 'pagina', 'topo']);
  const resto = await pagina.evaluate(() => [document.body.classList.contains('placing'), document.querySelectorAll('.stamp-ghost, .place-bar').length]);
  assert.deepEqual(resto, [false, 0]);

  // from the current rectangle: the ghost on its page; Escape answers null and a later press draws nothing
  await pagina.evaluate((p) => window.teste.barra(p), { ...PEDIDO, atual: { pagina: 2, esquerda: 100, topo: 300, largura: 250, altura: 80 } });
  await pagina.waitForSelector('.pg[data-n="2"] .stamp-ghost');
  await pagina.keyboard.press('Escape');
  assert.equal(await resposta(), null);
  const caixa2 = await pagina.locator('.pg[data-n="2"]').boundingBox();
  await pagina.mouse.click(caixa2.x + 50, caixa2.y + 50);
  assert.deepEqual(await pagina.evaluate(() => [document.body.classList.contains('placing'), document.querySelectorAll('.stamp-ghost, .place-bar').length]), [false, 0]);
});

test('the largest legal page at zoom 3 and pixel ratio 2 stays within the canvas budgets', async () => {
  const contexto = await pagina.context().browser().newContext({ deviceScaleFactor: 2, viewport: { width: 1200, height: 900 } });
  const outra = await contexto.newPage();
  try {
    await outra.goto(pagina.url());
    await outra.waitForFunction(() => window.pronto === true);
    const enorme = documentoPaginas([`${linhas(20)} 0 g 13000 200 1200 800 re f`], { midia: [0, 0, 14400, 14400] });
    await outra.evaluate(([d, p]) => window.teste.dialogo(d, p), [b64(enorme), PEDIDO]);
    await outra.waitForFunction(() => document.querySelector('.pz-folha')?.style.width);
    for (let i = 0; i < 12; i++) await outra.click('[data-pz="mais"]');
    await outra.waitForFunction(() => parseFloat(document.querySelector('.pz-folha').style.width) === 14400 * 3);
    const caixa = await outra.locator('.pz-palco').boundingBox();
    await outra.mouse.click(caixa.x + 100, caixa.y + 100);
    await outra.waitForFunction(() => document.querySelector('.pz-status').textContent.startsWith('Este local'));
    const maior = await outra.evaluate(() => window.registro.maior);
    const figura = await outra.evaluate(() => { const c = document.querySelector('canvas.pz-pagina'); return [c.width * c.height, parseFloat(c.style.width)]; });
    assert.ok(figura[0] <= 24_000_000 && figura[0] > 20_000_000, `page picture ${figura[0]} pixels`);
    assert.equal(figura[1], 43200, 'the same CSS size');
    assert.ok(maior <= 24_000_000, `largest canvas ${maior} pixels`);
    await outra.keyboard.press('Escape');
  } finally {
    await contexto.close();
  }
});
