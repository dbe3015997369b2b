// The built word processor page in a chromium context, for the page tests:
// file pickers that keep and hand over bytes, and the page opened with its
// errors collected in `p.erros`.
import { SELETORES_FALSOS } from '../../../tests/harness/navegador.js';

/** Opens `url` in a new page of `ctx` and waits for the editor. */
export async function abrirZevud(ctx, url) {
  await ctx.addInitScript(SELETORES_FALSOS);
  const p = await ctx.newPage();
  p.erros = [];
  p.on('pageerror', (e) => p.erros.push(String(e)));
  p.on('console', (m) => { if (m.type() === 'error') p.erros.push(m.text()); });
  await p.goto(url);
  await p.waitForFunction(() => document.getElementById('saveState')?.textContent && document.querySelector('.ProseMirror'));
  return p;
}
