import { randomBytes } from 'node:crypto';
import { exportDocx } from './web/zevud/escritorDocx.js';
import { defaultPageSetup, defaultHeaderFooter } from './web/zevud/modelo.js';
const png = Buffer.concat([Buffer.from([0x89,0x50,0x4e,0x47,0x0d,0x0a,0x1a,0x0a, 0,0,0,13, 0x49,0x48,0x44,0x52, 0,0,0x0f,0xa0, 0,0,0x0b,0xb8, 8,2,0,0,0]), randomBytes(20*1024*1024)]);
const src = `data:image/png;base64,${png.toString('base64')}`;
const snap = { doc: { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'Foto' }] }, { type: 'image', attrs: { src, width: 400, height: 300 } }] }, page: defaultPageSetup(), hf: defaultHeaderFooter() };
for (let i = 0; i < 2; i++) {
  const t0 = performance.now();
  const { blob } = await exportDocx(snap, 'Foto', { converterImagem: null });
  console.log((performance.now() - t0).toFixed(0), 'ms', blob.size);
}
