// The DOCX writer in a real browser: SVG and WebP pictures drawn into PNG
// on the page's canvas, and the written package read back with the
// browser's own XML parser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste } from '../../tests/harness/navegador.js';

let aberto, pagina;

before(async () => {
  aberto = await abrirModuloDeTeste(`
    import { exportDocx } from './escritorDocx.js';
    import { importDocx } from './leitorDocx.js';
    window.exportDocx = exportDocx;
    window.importDocx = importDocx;`, dirname(fileURLToPath(import.meta.url)));
  ({ pagina } = aberto);
});

after(async () => aberto?.fechar());

test('SVG e WebP viram PNG no canvas da página e voltam como figuras', async () => {
  const r = await pagina.evaluate(async () => {
    const svg = 'data:image/svg+xml;utf8,<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="%23c00000"/></svg>';
    const canvas = document.createElement('canvas');
    canvas.width = 30;
    canvas.height = 15;
    const g = canvas.getContext('2d');
    g.fillStyle = '#0050a0';
    g.fillRect(0, 0, 30, 15);
    const webp = canvas.toDataURL('image/webp');
    const imagem = (src, attrs = {}) => ({ type: 'image', attrs: { src, ...attrs } });
    const snapshot = {
      doc: { type: 'doc', content: [imagem(svg), imagem(webp, { align: 'center' }), imagem(svg, { width: 80, height: 40 })] },
      page: { size: 'a4', landscape: false, top: 2.54, bottom: 2.54, left: 2.54, right: 2.54 },
      hf: { bg: [{ src: svg.replace('c00000', '00c000'), fit: 'fill', pages: 'all' }] },
    };
    const { blob, warnings } = await window.exportDocx(snapshot, 'Figuras');
    const lido = await window.importDocx(new Uint8Array(await blob.arrayBuffer()));
    const cor = async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      c.getContext('2d').drawImage(img, 0, 0);
      return [img.naturalWidth, img.naturalHeight, ...c.getContext('2d').getImageData(1, 1, 1, 1).data.slice(0, 3)];
    };
    const figuras = lido.doc.content.filter((b) => b.type === 'image');
    return {
      webp: webp.slice(0, 15),
      tipo: blob.type,
      warnings,
      figuras: await Promise.all(figuras.map(async (f) => [f.attrs.src.slice(0, 22), f.attrs.width, f.attrs.height, f.attrs.align, await cor(f.attrs.src)])),
      camadas: lido.hf.bg.map((c) => [c.src.slice(0, 22), c.fit]),
    };
  });
  assert.equal(r.webp, 'data:image/webp');
  assert.equal(r.tipo, 'application/vnd.openxmlformats-officedocument.wordprocessingml.document');
  assert.deepEqual(r.warnings, []);
  // a vector picture is drawn once, at twice the largest size it is shown at
  // WebP is lossy: its colour comes back within a few steps
  const perto = (cor, alvo) => cor.every((c, i) => Math.abs(c - alvo[i]) <= 4);
  assert.deepEqual(r.figuras.map(([src, w, h, align, [nw, nh]]) => [src, w, h, align, nw, nh]), [
    ['data:image/png;base64,', 40, 20, null, 160, 80],
    ['data:image/png;base64,', 30, 15, 'center', 30, 15],
    ['data:image/png;base64,', 80, 40, null, 160, 80],
  ]);
  assert.ok(perto(r.figuras[0][4].slice(2), [192, 0, 0]) && perto(r.figuras[1][4].slice(2), [0, 80, 160]), JSON.stringify(r.figuras));
  assert.deepEqual(r.camadas, [['data:image/png;base64,', 'fill']]);
  assert.deepEqual(pagina.erros, []);
});

test('uma figura que o navegador não consegue desenhar sai com o aviso', async () => {
  const warnings = await pagina.evaluate(async () => {
    const quebrada = 'data:image/webp;base64,UklGRgAAAABXRUJQ';
    const { warnings } = await window.exportDocx({ doc: { type: 'doc', content: [{ type: 'image', attrs: { src: quebrada } }] } });
    return warnings;
  });
  assert.deepEqual(warnings, ['Uma imagem de formato não suportado foi ignorada']);
});
