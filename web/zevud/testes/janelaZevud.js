// The built word processor page in a chromium context, for the page tests:
// a save picker that keeps the bytes, and the page opened with its errors
// collected in `p.erros`.

/** Init script: `showSaveFilePicker` keeps each saved file in `window.salvos` as {name, bytes}. */
export const SALVAR_FALSO = () => {
  window.salvos = [];
  window.showSaveFilePicker = async ({ suggestedName }) => {
    const name = window.proximoNome ?? suggestedName;
    return {
      name,
      createWritable: async () => ({
        write: async (blob) => { window.salvos.push({ name, bytes: [...new Uint8Array(await blob.arrayBuffer())] }); },
        close: async () => {},
      }),
    };
  };
};

/** Opens `url` in a new page of `ctx` and waits for the editor. */
export async function abrirZevud(ctx, url) {
  await ctx.addInitScript(SALVAR_FALSO);
  const p = await ctx.newPage();
  p.erros = [];
  p.on('pageerror', (e) => p.erros.push(String(e)));
  p.on('console', (m) => { if (m.type() === 'error') p.erros.push(m.text()); });
  await p.goto(url);
  await p.waitForFunction(() => document.getElementById('saveState')?.textContent && document.querySelector('.ProseMirror'));
  return p;
}
