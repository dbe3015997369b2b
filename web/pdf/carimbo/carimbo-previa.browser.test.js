// The stamp preview in chromium: the panel, its example tag, size text and
// warnings, the logo drawn once it has loaded, and each line stretched on the
// canvas to the width it has in the PDF.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste, RAIZ } from '../../../tests/harness/navegador.js';

const RESULTADOS = join(RAIZ, 'test-results');

const ENTRADA = `
import { criarPrevia, identidadeExemplo } from './carimbo-previa.js';
document.body.style.margin = '0';
const caixa = document.createElement('div');
caixa.style.width = '420px';
document.body.append(caixa);
const paineis = [criarPrevia(), criarPrevia()];
for (const p of paineis) caixa.append(p.el);
const titular = { ...identidadeExemplo, titular: 'MARIA DA CONCEIÇÃO SALDANHA' };
const perfil = { nomeCompleto: 'PAdES AD-RB (ICP-Brasil)', nomeCarimbo: 'PAdES', hash: 'SHA-256' };

// the canvas's dark pixels right of x0 in one band of rows: their box, in canvas pixels
function tinta(canvas, x0, y0, y1) {
  const { data, width } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  let caixa = null;
  for (let y = Math.max(0, y0); y < Math.min(canvas.height, y1); y++) {
    for (let x = Math.max(0, x0); x < width; x++) {
      const i = (y * width + x) * 4;
      const escuro = data[i + 3] > 128 && data[i] < 110 && data[i + 1] < 110 && data[i + 2] < 110;
      if (!escuro) continue;
      caixa = caixa ? [Math.min(caixa[0], x), Math.min(caixa[1], y), Math.max(caixa[2], x + 1), Math.max(caixa[3], y + 1)] : [x, y, x + 1, y + 1];
    }
  }
  return caixa;
}

function colorida(canvas, x0, y0, x1, y1) {
  const { data } = canvas.getContext('2d').getImageData(x0, y0, x1 - x0, y1 - y0);
  let n = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 0 && Math.max(data[i], data[i + 1], data[i + 2]) - Math.min(data[i], data[i + 1], data[i + 2]) > 60) n++;
  return n;
}

function estado(p) {
  const canvas = p.el.querySelector('canvas');
  return {
    tag: !p.el.querySelector('.sg-previa-tag').hidden,
    medidas: p.el.querySelector('.sg-previa-medidas').textContent,
    avisos: p.el.querySelector('.sg-previa-avisos').hidden ? null : p.el.querySelector('.sg-previa-avisos').innerHTML,
    canvas: [canvas.width, canvas.height, canvas.style.width, canvas.style.height],
    rotulo: canvas.getAttribute('aria-label'),
  };
}

window.teste = {
  estilos: () => document.querySelectorAll('#sgPreviaEstilo').length,
  exemplo() {
    const layout = paineis[0].atualizar({}, null, null);
    return { layout, ...estado(paineis[0]) };
  },
  avisos() {
    paineis[1].atualizar({ largura: 200, altura: 24 }, titular, perfil);
    const com = estado(paineis[1]);
    paineis[1].atualizar({ modo: 'resumido', retangulo: { pagina: 1, esquerda: 0, topo: 0, largura: 180 } }, titular, perfil);
    return [com, estado(paineis[1])];
  },
  // waits for the logo, then measures the logo square and each line's ink against the layout
  async desenho() {
    const layout = paineis[0].atualizar({ campos: { marca: true } }, titular, perfil);
    const canvas = paineis[0].el.querySelector('canvas');
    const k = canvas.width / layout.largura;
    const { x, y, lado } = layout.logo;
    const quadrado = [Math.round(x * k), Math.round((layout.altura - y - lado) * k), Math.round((x + lado) * k), Math.round((layout.altura - y) * k)];
    for (let i = 0; i < 100 && colorida(canvas, ...quadrado) === 0; i++) await new Promise((ok) => setTimeout(ok, 50));
    const linhas = layout.linhas.filter((l) => !l.cinza).map((l) => {
      const base = (layout.altura - l.y) * k;
      // right of the logo square
      const caixa = tinta(canvas, quadrado[2] + 1, Math.floor(base - l.tam * 0.7 * k), Math.ceil(base - 0.5 * k));
      return { inicio: l.x * k, fim: (l.x + l.larguraPdf) * k, caixa, k };
    });
    return { logo: colorida(canvas, ...quadrado), area: (quadrado[2] - quadrado[0]) * (quadrado[3] - quadrado[1]), linhas };
  },
};
`;

let pagina;
let fechar;
before(async () => {
  ({ pagina, fechar } = await abrirModuloDeTeste(ENTRADA, dirname(fileURLToPath(import.meta.url))));
});
after(async () => {
  await fechar?.();
});

test('the panel with example data: tag, size text, no warnings, one style sheet for two panels', async () => {
  const r = await pagina.evaluate(() => window.teste.exemplo());
  assert.deepEqual([r.tag, r.medidas, r.avisos, r.rotulo], [true, '300 × 95 pt', null, 'Pré-visualização do carimbo']);
  // box 420 − 12 of padding − 2 of border − 14 = 392 wide: scale 392 / 300
  const escala = Math.min(1.25, Math.max(0.4, (420 - 14 - 14) / 300));
  assert.deepEqual(r.canvas.slice(2), [`${Math.round(300 * escala)}px`, `${Math.round(95 * escala)}px`]);
  assert.deepEqual(r.canvas.slice(0, 2), [Math.round(300 * escala), Math.round(95 * escala)]);
  assert.equal(await pagina.evaluate(() => window.teste.estilos()), 1);
  assert.deepEqual(pagina.erros, []);
});

test('warnings and the size text follow the layout; a chosen rectangle without height says so', async () => {
  const [cortado, retangulo] = await pagina.evaluate(() => window.teste.avisos());
  assert.deepEqual([cortado.tag, cortado.medidas], [false, '200 × 24 pt']);
  assert.equal(cortado.avisos, 'O texto não cabe neste tamanho: parte dele ficará cortada. Aumente a altura ou a largura, ou desligue algumas linhas.');
  assert.equal(retangulo.medidas, '180 × 45 pt (altura automática)');
  assert.match(retangulo.avisos, /^A letra foi reduzida de 8,0 para \d,\d pt para o texto caber no tamanho informado\.$/);
});

test('the logo is drawn once loaded and each line ends where it ends in the PDF', async () => {
  const r = await pagina.evaluate(() => window.teste.desenho());
  assert.ok(r.logo > r.area / 10, `logo pixels ${r.logo} of ${r.area}`);
  assert.ok(r.linhas.length >= 8);
  for (const { inicio, fim, caixa, k } of r.linhas) {
    assert.ok(caixa, 'a line without ink');
    assert.ok(Math.abs(caixa[0] - inicio) <= 1.5 * k, `start ${caixa[0]} vs ${inicio}`);
    assert.ok(Math.abs(caixa[2] - fim) <= 1.5 * k, `end ${caixa[2]} vs ${fim}`);
  }
  mkdirSync(RESULTADOS, { recursive: true });
  await pagina.locator('[data-previa]').first().screenshot({ path: join(RESULTADOS, 'carimbo-previa.png') });
  assert.deepEqual(pagina.erros, []);
});
