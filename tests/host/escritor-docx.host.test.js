// The DOCX writer inside the real window: a page in the test build of the
// host (build/corvalindo-teste-host) writes a document with SVG and WebP
// pictures, which WebKit's canvas turns into PNG, reads it back with the
// web view's own XML parser and saves it through the file services; the
// file on disk is read again here.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { DOMParser } from '@xmldom/xmldom';
import JSZip from 'jszip';
import { resultadoDePagina } from './paginaHost.js';
import { importDocx } from '../../web/zevud/leitorDocx.js';
import { removerPasta } from './programa.js';

const SVG = 'data:image/svg+xml;utf8,<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="%23c00000"/></svg>';
// 30 x 15 px, lossless, as chromium encodes a canvas.
const WEBP = 'data:image/webp;base64,UklGRv4BAABXRUJQVlA4WAoAAAAgAAAAHQAADgAASUNDUMgBAAAAAAHIAAAAAAQwAABtbnRyUkdCIFhZWiAH4AABAAEAAAAAAABhY3NwAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAQAA9tYAAQAAAADTLQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAlkZXNjAAAA8AAAACRyWFlaAAABFAAAABRnWFlaAAABKAAAABRiWFlaAAABPAAAABR3dHB0AAABUAAAABRyVFJDAAABZAAAAChnVFJDAAABZAAAAChiVFJDAAABZAAAAChjcHJ0AAABjAAAADxtbHVjAAAAAAAAAAEAAAAMZW5VUwAAAAgAAAAcAHMAUgBHAEJYWVogAAAAAAAAb6IAADj1AAADkFhZWiAAAAAAAABimQAAt4UAABjaWFlaIAAAAAAAACSgAAAPhAAAts9YWVogAAAAAAAA9tYAAQAAAADTLXBhcmEAAAAAAAQAAAACZmYAAPKnAAANWQAAE9AAAApbAAAAAAAAAABtbHVjAAAAAAAAAAEAAAAMZW5VUwAAACAAAAAcAEcAbwBvAGcAbABlACAASQBuAGMALgAgADIAMAAxADZWUDhMEAAAAC8dgAMAB1CoKGj/AxHR/wA=';

const ENTRADA = (destino) => `
import { exportDocx } from './web/zevud/escritorDocx.js';
import { importDocx } from './web/zevud/leitorDocx.js';
import { saveFile } from './web/shared/io.js';
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
try {
  const imagem = (src, attrs = {}) => ({ type: 'image', attrs: { src, ...attrs } });
  const snapshot = {
    doc: { type: 'doc', content: [
      { type: 'paragraph', content: [{ type: 'text', text: 'Petição com figuras — ação de cobrança' }] },
      imagem(${JSON.stringify(SVG)}, { width: 80, height: 40, align: 'center' }), imagem(${JSON.stringify(WEBP)}),
    ] },
    hf: { header: [{ type: 'paragraph', content: [{ type: 'text', text: 'Escritório Modelo' }] }], bg: [{ src: ${JSON.stringify(SVG)}, fit: 'rect', x: 20, y: 20, w: 40, h: 20, pages: 'all' }] },
  };
  const { blob, warnings } = await exportDocx(snapshot, 'Figuras');
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const lido = await importDocx(bytes);
  const ref = await saveFile(new Blob([bytes], { type: blob.type }), 'Figuras.docx',
    [{ name: 'Documento do Word', ext: ['docx'] }], { name: 'Figuras.docx', path: ${JSON.stringify(destino)} });
  diga({
    ref, warnings, tamanho: bytes.length,
    figuras: lido.doc.content.filter((b) => b.type === 'image').map((b) => [b.attrs.src.slice(0, 22), b.attrs.width, b.attrs.height, b.attrs.align]),
    camadas: lido.hf.bg.map((c) => [c.src.slice(0, 22), c.x, c.y, c.w, c.h]),
  });
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}
`;

let raiz;
let destino;
let pagina;

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-escritor-docx-'));
  destino = join(raiz, 'Figuras.docx');
  pagina = await resultadoDePagina(raiz, ENTRADA(destino), { identificador: 'quorvane.zevud' });
});

after(() => {
  if (raiz) removerPasta(raiz);
});

test('no WebKit, SVG e WebP viram PNG e o documento volta pelo leitor da página', () => {
  assert.equal(pagina.falha, undefined, pagina.falha);
  assert.deepEqual(pagina.warnings, []);
  assert.deepEqual(pagina.figuras, [['data:image/png;base64,', 80, 40, 'center'], ['data:image/png;base64,', 30, 15, null]]);
  assert.deepEqual(pagina.camadas, [['data:image/png;base64,', 20, 20, 40, 20]]);
});

test('o arquivo salvo pelos serviços de arquivo é o .docx escrito, só com figuras PNG', async () => {
  assert.deepEqual(pagina.ref, { name: 'Figuras.docx', path: destino });
  const bytes = readFileSync(destino);
  assert.equal(bytes.length, pagina.tamanho);
  const zip = await JSZip.loadAsync(bytes);
  const midias = Object.keys(zip.files).filter((n) => n.startsWith('word/media/') && !zip.files[n].dir);
  assert.ok(midias.length >= 2 && midias.every((n) => n.endsWith('.png')), midias.join(' '));
  const lido = await importDocx(bytes, { DOMParser });
  assert.equal(lido.doc.content[0].content[0].text, 'Petição com figuras — ação de cobrança');
  assert.equal(lido.hf.header[0].content[0].text, 'Escritório Modelo');
});
