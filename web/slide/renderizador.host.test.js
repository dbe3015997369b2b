// The renderer inside the real web view: a page in the test build of the
// host draws the slide with every element kind in the four modes and the
// slide of damaged values, measures what WebKit laid out, and leaves the four
// modes on screen for a screenshot in test-results/.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { iniciarPrograma, linhaDaPagina, removerPasta } from '../../tests/host/programa.js'
import { montarPaginaHost } from '../../tests/host/paginaHost.js'
import { capturarTela } from '../../tests/host/captura.js'

const ENTRADA = `
import './web/slide/texto.css';
import './web/slide/renderizador.css';
import { renderSlide } from './web/slide/renderizador.js';
import { shrinkToFit } from './web/slide/textoHtml.js';
import { slideCompleto, slideDanificado } from './web/slide/fixtures/slidesDeTeste.js';

const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
const palco = document.getElementById('palco');
const quadro = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));

async function desenhar(html) {
  palco.innerHTML = html;
  await Promise.all([...palco.querySelectorAll('img')].map((i) => i.decode().catch(() => null)));
  shrinkToFit(palco);
  const raiz = palco.querySelector('.sl');
  const r0 = raiz.getBoundingClientRect();
  const caixa = (n) => {
    if (!n) return null;
    const r = n.getBoundingClientRect();
    return [r.left - r0.left, r.top - r0.top, r.width, r.height].map((v) => Math.round(v * 100) / 100);
  };
  return { raiz, caixa };
}

try {
  await document.fonts.ready;
  const modos = {};
  for (const mode of ['edit', 'show', 'thumb', 'print']) {
    const { pres, s } = slideCompleto();
    const { raiz, caixa } = await desenhar(renderSlide(pres, s, { mode, idp: mode }));
    const el = (id) => raiz.querySelector('[data-id="' + id + '"]');
    modos[mode] = {
      raiz: caixa(raiz),
      caixas: Object.fromEntries(s.els.map((e) => [e.id, caixa(el(e.id))])),
      geo: caixa(el('seta').querySelector('.geo')),
      livre: caixa(el('livre').querySelector('.geo > path')),
      imc: caixa(el('foto').querySelector('.imc')),
      img: caixa(el('foto').querySelector('img')),
      larguras: [...el('tabela').querySelectorAll('td')].map((td) => Math.round(td.getBoundingClientRect().width)),
      titulo: el('titulo').textContent,
      picPh: caixa(el('fotoph').querySelector('.pic-ph')),
      escala: el('cheia').querySelector('.tb').style.getPropertyValue('--fs'),
    };
  }
  const { pres, s } = slideDanificado();
  const { raiz, caixa } = await desenhar(renderSlide(pres, s, { mode: 'edit', idp: 'x' }));
  const danificado = {
    imagens: raiz.querySelectorAll('img').length,
    scripts: raiz.querySelectorAll('script').length,
    elementos: raiz.querySelectorAll(':scope > .el').length,
    caixasDeFoto: [...raiz.querySelectorAll('.im img')].map(caixa),
    atributos: [...raiz.querySelectorAll('*')].flatMap((n) => [...n.attributes].map((a) => a.value)).join(' '),
    invadido: window.invadido ?? null,
  };

  // The four modes side by side at half size, left on screen for the screenshot.
  const completo = slideCompleto();
  palco.innerHTML = ['edit', 'show', 'thumb', 'print'].map((mode) =>
    '<div style="display:inline-block;width:636px;height:358px;margin:1px;outline:1px solid #999;overflow:hidden">'
    + '<div style="transform:scale(0.496875);transform-origin:0 0">' + renderSlide(completo.pres, completo.s, { mode, idp: 'v' + mode }) + '</div></div>').join('');
  shrinkToFit(palco);
  await quadro();
  diga({ modos, danificado });
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}
`

let raiz
let pagina

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-slide-renderizador-'))
  const paginas = join(raiz, 'paginas')
  const execucao = join(raiz, 'run')
  mkdirSync(paginas)
  mkdirSync(execucao, { mode: 0o700 })
  await montarPaginaHost(paginas, {
    nome: 'slides', entrada: ENTRADA, corpo: '<div id="palco" style="position:absolute;left:0;top:0"></div>',
  })
  const p = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(raiz, 'casa'),
      XDG_RUNTIME_DIR: execucao,
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'slides.html',
    },
  })
  try {
    pagina = await linhaDaPagina(p, 'resultado: ', { ms: 120000 })
    // The page leaves the four modes on screen.
    capturarTela('slide-renderizador-webkit.png')
  } finally {
    p.encerrar()
  }
  await p.fim
})

after(() => {
  if (raiz) removerPasta(raiz)
})

const perto = (a, b, nome) => a.forEach((v, i) => assert.ok(Math.abs(v - b[i]) < 0.05, `${nome}: ${a} ≠ ${b}`))

test('WebKit lays out every element kind where the model places it, in every mode', () => {
  assert.equal(pagina.falha, undefined, pagina.falha)
  for (const [mode, r] of Object.entries(pagina.modos)) {
    perto(r.raiz, [0, 0, 1280, 720], mode)
    perto(r.caixas.seta, [40, 400, 240, 120], `${mode} seta`)
    perto(r.geo, [40, 400, 240, 120], `${mode} drawing of the arrow`)
    perto(r.livre, [660, 540, 120, 90], `${mode} freeform`)
    perto(r.imc, [900, 40, 200, 150], `${mode} crop box`)
    perto(r.img, [860, 40 - (150 / 0.9) * 0.1, 400, 150 / 0.9], `${mode} cropped picture`)
    assert.deepEqual(r.larguras, [240, 120, 120, 120, 120, 120, 120, 120], `${mode}: merged cell spans two columns`)
    assert.ok(Number(r.escala) < 1, `${mode}: the long text was shrunk: ${r.escala}`)
  }
  assert.equal(pagina.modos.edit.titulo, 'Clique para adicionar um título')
  assert.deepEqual(pagina.modos.edit.picPh, pagina.modos.edit.caixas.fotoph)
  for (const mode of ['show', 'thumb', 'print']) {
    assert.equal(pagina.modos[mode].titulo, '', mode)
    assert.equal(pagina.modos[mode].picPh, null, mode)
  }
})

test('damaged values reach WebKit as plain attributes and finite boxes', () => {
  const r = pagina.danificado
  assert.equal(r.imagens, 8, 'one picture per picture element and nothing injected')
  assert.equal(r.scripts, 0)
  assert.equal(r.elementos, 13)
  assert.equal(r.invadido, null)
  assert.doesNotMatch(r.atributos, /NaN|Infinity|x\.invalid/)
  for (const c of r.caixasDeFoto) assert.ok(c.every(Number.isFinite) && c[2] > 0 && c[3] > 0, `${c}`)
  assert.deepEqual(r.caixasDeFoto[0], [10, 10, 140, 100], 'cuts past the whole picture draw it uncut')
})
