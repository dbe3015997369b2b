// Test support: the built PDF page (dist/web, `npm run build:web`) served on
// loopback for chromium, with test PDFs beside it, scripted File System
// Access pickers and, for the desktop mode, a scripted host that hands over
// files and actions like the real one (take_* commands, the
// "arquivos-pendentes" event, file reads by path).
import { build } from 'esbuild';
import { cp, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WEB, servirWeb, abrirNavegador, abrirPagina } from '../../../tests/harness/navegador.js';

const AQUI = dirname(fileURLToPath(import.meta.url));

// The page with the host stand-in: installed before the page's modules
// decide their mode, then the page itself.
const ENTRADA_DESKTOP = `
import { instalarShell } from '../../tests/apoio/shellRoteirizado.js';
instalarShell();
const estado = { fila: [], arquivo: null, acao: null };
const pegar = (campo, vazio) => () => { const v = estado[campo]; estado[campo] = vazio; return v; };
Object.assign(window.roteiro, {
  'plugin:app|name': 'Corvalindo PDF e Selarium',
  'plugin:app|version': '0.4.20',
  take_pending_files: pegar('fila', []),
  take_pending_file: pegar('arquivo', null),
  take_pending_acao: pegar('acao', null),
});
/** The host's state at start, or after a second start (then the event follows). */
window.pendentes = ({ fila = [], arquivo = null, acao = null }, evento = false) => {
  Object.assign(estado, { fila, arquivo, acao });
  if (evento) window.emitirEvento('arquivos-pendentes', null);
};
const cenario = await (await fetch('cenario.json')).json();
for (const [caminho, endereco] of Object.entries(cenario.disco)) {
  window.disco.set(caminho, new Uint8Array(await (await fetch(endereco)).arrayBuffer()));
}
window.pendentes(cenario.inicio);
await import('../pdf/main.js');
`;

// Pickers answer from window.proximo (the file the "user" picks) and record saved bytes.
const PICKERS = `
window.gravados = [];
window.impressoes = 0;
window.print = () => { window.impressoes++; };
window.showOpenFilePicker = async () => {
  const nome = window.proximo;
  if (!nome) throw new DOMException('cancelado', 'AbortError');
  const bytes = await (await fetch(nome)).arrayBuffer();
  return [{ kind: 'file', name: nome, getFile: async () => new File([bytes], nome) }];
};
window.showSaveFilePicker = async (opcoes) => {
  if (window.salvarCancela) throw new DOMException('cancelado', 'AbortError');
  const partes = [];
  return { name: opcoes.suggestedName, createWritable: async () => ({
    write: async (d) => { partes.push(d); },
    close: async () => { window.gravados.push({ nome: opcoes.suggestedName, bytes: [...new Uint8Array(await new Blob(partes).arrayBuffer())] }); },
    abort: async () => {},
  }) };
};
`;

/**
 * Serves the PDF page with `arquivos` ({name: bytes}) beside it and opens
 * chromium. With `desktop` ({disco: {path: name}, inicio: {fila, arquivo,
 * acao}}) the page runs on the scripted host. Answers {navegador, abrir(),
 * fechar()}; `abrir()` opens a fresh page (new context: empty storage
 * unless `contexto` is given) and waits for the frame.
 */
export async function servirPaginaPdf(arquivos, { desktop = null } = {}) {
  const pasta = await mkdtemp(join(tmpdir(), 'corvalindo-pdf-pagina-'));
  await cp(WEB, pasta, { recursive: true });
  for (const [nome, bytes] of Object.entries(arquivos)) await writeFile(join(pasta, nome), bytes);
  let pagina = 'pdf.html';
  if (desktop) {
    await build({
      stdin: { contents: ENTRADA_DESKTOP, resolveDir: join(AQUI, '..', '..', 'pdf'), sourcefile: 'piloto.js', loader: 'js' },
      bundle: true, format: 'esm', outfile: join(pasta, 'js', 'piloto.js'), loader: { '.css': 'css', '.svg': 'text' }, logLevel: 'error',
    });
    await writeFile(join(pasta, 'cenario.json'), JSON.stringify(desktop));
    await writeFile(join(pasta, 'piloto.html'), `<!doctype html><html lang="pt-BR"><head><meta charset="utf-8">
<title>Documento - Corvalindo PDF e Selarium</title><link rel="stylesheet" href="assets/fonts/fontes.css">
<link rel="stylesheet" href="js/piloto.css"><script type="module" src="js/piloto.js"></script></head>
<body><div id="app" class="app-pdf"></div></body></html>`);
    pagina = 'piloto.html';
  }
  const servidor = await servirWeb({ pasta });
  const navegador = await abrirNavegador();
  return {
    navegador,
    url: servidor.url,
    async abrir({ contexto } = {}) {
      const ctx = contexto ?? await navegador.newContext({ viewport: { width: 1280, height: 820 } });
      await ctx.addInitScript(PICKERS);
      const p = await abrirPagina(ctx, `${servidor.url}/${pagina}`);
      await p.waitForSelector('#stage');
      p.contexto = ctx;
      return p;
    },
    async fechar() {
      await navegador.close();
      await servidor.fechar();
      await rm(pasta, { recursive: true, force: true });
    },
  };
}
