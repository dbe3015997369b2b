// The built spreadsheet page in a chromium context, for the page tests: a
// new workbook (no draft restored) with the page's errors collected in
// `p.erros` (the host channel's absence in a browser is not one).

/** Opens `${base}/vadevira.html?new` in a new page of `ctx`, after `initScript` when given, and waits for the grid. */
export async function abrirVadevira(ctx, base, { initScript } = {}) {
  if (initScript) await ctx.addInitScript(initScript);
  const p = await ctx.newPage();
  p.erros = [];
  p.on('pageerror', (e) => p.erros.push(String(e)));
  p.on('console', (m) => { if (m.type() === 'error' && !/canal/.test(m.text())) p.erros.push(m.text()); });
  await p.goto(`${base}/vadevira.html?new`);
  await p.waitForFunction(() => window.__app?.grid);
  return p;
}
