// Renders logo-corvalindo.svg to the PNG the pages load (logoPrograma,
// web/assets/logo-corvalindo.png). Run once by hand with
// `node web/shared/gerar/logo.js`; the PNG is committed.
import { readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirNavegador } from '../../../tests/harness/navegador.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const LADO = 256;

const svg = await readFile(join(AQUI, 'logo-corvalindo.svg'), 'utf8');
const navegador = await abrirNavegador();
try {
  const pagina = await navegador.newPage({ viewport: { width: LADO, height: LADO } });
  await pagina.setContent(`<style>html,body{margin:0;background:transparent}svg{display:block;width:${LADO}px;height:${LADO}px}</style>${svg}`);
  const png = await pagina.screenshot({ omitBackground: true, clip: { x: 0, y: 0, width: LADO, height: LADO } });
  await writeFile(join(AQUI, '..', '..', 'assets', 'logo-corvalindo.png'), png);
  console.log(`logo-corvalindo.png: ${png.length} bytes`);
} finally {
  await navegador.close();
}
