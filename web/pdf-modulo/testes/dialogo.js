// Runs a tool of the module as a user does, through its dialog in a page
// driven by playwright: open, choose the files, fill the options, run, and
// read back what the dialog shows and offers for download.

/** Input files of a tool's dialog can be large fixtures: give the browser time under load. */
const ESPERA_MS = 120000;

/** Answers {msg, linhas, links, arquivos: [{nome, texto, bytes}]}. */
export async function executarFerramenta(p, slug, arquivos, valores = {}) {
  await p.evaluate((s) => window.CorvalindoPdf.abrir(s), slug);
  await p.setInputFiles('.crvl-dlg input[type=file]', arquivos, { timeout: ESPERA_MS });
  for (const [k, v] of Object.entries(valores)) {
    const sel = `#crvl-op-${k}`;
    if (await p.evaluate((s) => document.querySelector(s).tagName, sel) === 'SELECT') await p.selectOption(sel, v);
    else await p.fill(sel, v);
  }
  await p.click('.crvl-btn-run');
  await p.waitForFunction(() => !document.querySelector('.crvl-btn-run').disabled && !document.querySelector('.crvl-msg').textContent.startsWith('Processando'), null, { timeout: ESPERA_MS });
  const r = await p.evaluate(async () => {
    const saida = [];
    for (const a of document.querySelectorAll('.crvl-resultados a[download]')) {
      const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
      let bin = '';
      for (let i = 0; i < bytes.length; i += 32768) bin += String.fromCharCode(...bytes.subarray(i, i + 32768));
      saida.push({ nome: a.download, b64: btoa(bin), texto: a.textContent });
    }
    return {
      msg: document.querySelector('.crvl-msg').textContent,
      linhas: [...document.querySelectorAll('.crvl-rel li')].map((li) => [li.className, li.textContent]),
      links: [...document.querySelectorAll('.crvl-rel-links > *')].map((l) => [l.textContent, l.dataset.local ?? l.getAttribute('href')]),
      arquivos: saida,
    };
  });
  r.arquivos = r.arquivos.map(({ b64, ...a }) => ({ ...a, bytes: Buffer.from(b64, 'base64') }));
  return r;
}
