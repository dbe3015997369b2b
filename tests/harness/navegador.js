// Browser harness: serves the built pages on 127.0.0.1 and drives Debian's
// chromium through playwright-core, the way a user's browser would see them.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const RAIZ = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const WEB = join(RAIZ, 'dist', 'web');

const TIPOS = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
  '.pfb': 'application/octet-stream',
  '.txt': 'text/plain; charset=utf-8',
  '.pdf': 'application/pdf',
};

/**
 * Serves `pasta` (default: dist/web) on 127.0.0.1 at a free port.
 * `extras` maps URL paths to { tipo, corpo } for pages a test adds.
 */
export async function servirWeb({ pasta = WEB, extras = {} } = {}) {
  const servidor = createServer(async (req, res) => {
    const caminho = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (caminho === '/favicon.ico' && !extras[caminho]) {
      // Chromium asks for it on every page; the pages declare their own icons.
      res.writeHead(204).end();
      return;
    }
    if (extras[caminho]) {
      const { tipo = 'text/html; charset=utf-8', corpo } = extras[caminho];
      res.writeHead(200, { 'Content-Type': tipo });
      res.end(corpo);
      return;
    }
    const alvo = normalize(join(pasta, caminho === '/' ? 'index.html' : caminho));
    if (alvo !== pasta && !alvo.startsWith(pasta + sep)) {
      res.writeHead(404).end();
      return;
    }
    try {
      if (!(await stat(alvo)).isFile()) throw new Error('não é arquivo');
      const corpo = await readFile(alvo);
      res.writeHead(200, { 'Content-Type': TIPOS[extname(alvo)] ?? 'application/octet-stream' });
      res.end(corpo);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => servidor.listen(0, '127.0.0.1', ok));
  const { port } = servidor.address();
  return {
    url: `http://127.0.0.1:${port}`,
    fechar: () => new Promise((ok) => servidor.close(ok)),
  };
}

export const CHROMIUM = process.env.CORVALINDO_CHROMIUM ?? '/usr/bin/chromium';

// Headless chromium still builds a window's address bar for every page, and
// its two web-based suggestion popups keep a renderer busy at about half a
// core for as long as the page is open, more than the page itself costs. The
// browser keeps only the last --disable-features it is given, so the list
// playwright-core passes is repeated here with those two added.
const RECURSOS_DESLIGADOS = [
  'AvoidUnnecessaryBeforeUnloadCheckSync', 'DestroyProfileOnBrowserClose', 'HttpsUpgrades',
  'HttpsFirstBalancedModeAutoEnable', 'LensOverlay', 'MediaRouter', 'PaintHolding',
  'SuppressFullscreenFromUnfocusedView', 'ThirdPartyStoragePartitioning', 'AvoidCorsURLLoaderRestartOnRedirect',
  'OptimizationHints', 'NetworkTimeServiceQuerying', 'AimEnabled', 'PreconnectToSearch',
  'WebUIOmniboxPopup', 'WebUIOmniboxAimPopup',
];

/** Starts headless chromium with the flags this machine needs. */
export function abrirNavegador() {
  return chromium.launch({
    executablePath: CHROMIUM,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
      `--disable-features=${RECURSOS_DESLIGADOS.join(',')}`,
    ],
  });
}

/**
 * Opens a page of the served site and collects its console errors and
 * uncaught exceptions in `pagina.erros`, so tests can assert none happened.
 */
export async function abrirPagina(navegador, url) {
  const pagina = await navegador.newPage();
  pagina.erros = [];
  pagina.on('pageerror', (e) => pagina.erros.push(String(e)));
  pagina.on('console', (m) => { if (m.type() === 'error') pagina.erros.push(m.text()); });
  await pagina.goto(url);
  return pagina;
}

/**
 * Bundles a test entry module (`codigo`, its imports resolved from
 * `resolveDir`), serves it under an empty page and opens that page in
 * chromium once `window.pronto` is true. Returns {pagina, fechar}.
 */
export async function abrirModuloDeTeste(codigo, resolveDir) {
  const { build } = await import('esbuild');
  const { outputFiles: [js] } = await build({
    stdin: { contents: `${codigo}\nwindow.pronto = true;`, resolveDir, sourcefile: 'teste.js', loader: 'js' },
    bundle: true, format: 'esm', write: false, logLevel: 'error',
  });
  const servidor = await servirWeb({
    extras: {
      '/teste.html': { corpo: '<!doctype html><meta charset="utf-8"><script type="module" src="teste.js"></script>' },
      '/teste.js': { tipo: 'text/javascript; charset=utf-8', corpo: js.contents },
    },
  });
  const navegador = await abrirNavegador();
  const pagina = await abrirPagina(navegador, `${servidor.url}/teste.html`);
  await pagina.waitForFunction(() => window.pronto === true);
  return { pagina, fechar: async () => { await navegador.close(); await servidor.fechar(); } };
}

/**
 * Init script replacing the browser's file pickers: saving keeps the bytes
 * in `window.salvos` (name and bytes; `window.proximoNome` overrides the
 * suggested name), opening hands over `window.proximoArquivo` ({ name,
 * dados } with the bytes in base64).
 */
export const SELETORES_FALSOS = () => {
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
  window.showOpenFilePicker = async () => {
    const { name, dados } = window.proximoArquivo;
    const u8 = Uint8Array.from(atob(dados), (c) => c.charCodeAt(0));
    return [{ name, getFile: async () => new File([u8], name) }];
  };
};

/** The message box open on page `p`: its title, text and buttons. */
export async function caixaAberta(p) {
  await p.waitForSelector('.overlay .dialog');
  return p.evaluate(() => ({
    titulo: document.querySelector('.overlay .dh .t').textContent,
    corpo: document.querySelector('.overlay .dialog').innerText,
    botoes: [...document.querySelectorAll('.overlay [data-escolha]')].map((b) => b.textContent),
  }));
}

/** Presses the open box's button labelled `rotulo`. */
export const escolherNaCaixa = (p, rotulo) => p.click(`.overlay [data-escolha]:text-is("${rotulo}")`);
