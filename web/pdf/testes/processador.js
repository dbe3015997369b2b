// Test support: the word processor handing a task to the PDF program under
// Xvfb. The test host plays corvalindo-zevud; a row of its backstage page
// "Assinatura digital" is clicked, and the real corvalindo-pdf comes up with
// the row's action.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { encerrar, pilotar } from './pilotoLivre.js';

export const PRODUTO_PDF = 'Corvalindo PDF e Selarium';

const xdotool = (...a) => execFileSync('xdotool', a, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();

/** The visible windows whose title holds `nome`: [{id, pid, titulo}]. */
export function janelas(nome) {
  let ids = [];
  try {
    ids = xdotool('search', '--onlyvisible', '--name', nome).split('\n').filter(Boolean);
  } catch {
    return [];
  }
  return ids.map((id) => {
    const ler = (...a) => { try { return xdotool(...a, id); } catch { return ''; } };
    return { id, pid: Number(ler('getwindowpid')), titulo: ler('getwindowname') };
  });
}

/**
 * Arquivo › Assinatura digital › the row `linha` (its data-bs) in the word
 * processor, started under `pasta` in `trabalho`: checks that the row reads
 * `rotulo`, that corvalindo-pdf starts, takes its pending action and shows a
 * window "Documento - …"; then `comJanela(pdf, p)` runs while both are up
 * (a screenshot), and both programs end.
 */
export async function pdfPeloProcessador(pasta, trabalho, { linha, rotulo, comJanela }) {
  const antes = new Set(janelas(PRODUTO_PDF).map((j) => j.pid));
  const passos = `
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
while (!document.querySelector('#tabs [data-tab=file]')) await pausa(100);
await pausa(500);
document.querySelector('#tabs [data-tab=file]').click();
while (!document.querySelector('#backstage [data-bs=sign]')) await pausa(50);
document.querySelector('#backstage [data-bs=sign]').click();
while (!document.querySelector('#backstage [data-bs=${linha}]')) await pausa(50);
console.info('linha: ' + JSON.stringify(document.querySelector('#backstage [data-bs=${linha}] .nm')?.textContent));
document.querySelector('#backstage [data-bs=${linha}]').click();
`;
  const p = await pilotar(pasta, trabalho, 'zevud', { identificador: 'quorvane.zevud', pagina: 'index.html', modulo: 'zevud/main.js', passos });
  let pdf = null;
  try {
    const lida = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('linha: '), 60000);
    assert.ok(lida.texto.includes(`linha: ${JSON.stringify(rotulo)}`), lida.texto);
    await p.esperar((x) => x.diag === 'comando' && x.comando === 'abrir_programa' && x.ok === true, 20000);
    // The PDF program shares the word processor's output: its own diagnostic lines come through it.
    await p.esperar((x) => x.diag === 'pagina' && /pdf\.html$/.test(x.uri ?? ''), 30000);
    await p.esperar((x) => x.diag === 'comando' && x.comando === 'take_pending_acao' && x.ok === true, 30000);
    const limite = Date.now() + 30000;
    while (!pdf && Date.now() < limite) {
      pdf = janelas(PRODUTO_PDF).find((j) => !antes.has(j.pid) && j.titulo === `Documento - ${PRODUTO_PDF}`) ?? null;
      if (!pdf) await new Promise((ok) => { setTimeout(ok, 200); });
    }
    assert.ok(pdf, 'a janela do corvalindo-pdf não apareceu');
    await comJanela?.(pdf, p);
  } finally {
    if (pdf?.pid) {
      try { process.kill(pdf.pid, 'SIGTERM'); } catch { /* already gone */ }
    }
    await encerrar(p);
  }
}
