// Memory of the word processor's web process with the 100-page DOCX
// (bench/zevud-paginas/cem-paginas.docx) in the real program: the page view
// at 100 %, then the multi-page view at 6 pages a row, each right after it
// shows and after scrolling to the end of the document. PSS of the WebKit
// page process (and of the whole program), and the ratio to the page view.
// Keys and the wheel come from xdotool. Needs the native build
// (bash scripts/build-native.sh); starts Xvfb when there is no display.
//
//   node bench/zevud-multipagina/memoria.js
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { setTimeout as esperar } from 'node:timers/promises';
import { RAIZ, iniciarPrograma, linhaDaPagina, processosDePagina } from '../../tests/host/programa.js';
import { digitar, janelaDe, teclas, terminar, xdotool } from '../../tests/host/xdotool.js';
import { garantirTela } from '../startup/comum.js';
import { medir, pssKiB } from '../memoria/processos.js';

const CEM_PAGINAS = join(RAIZ, 'bench', 'zevud-paginas', 'cem-paginas.docx');
const POR_LINHA = 6;
// Memory is read this long after each change, once the page has settled.
const ESPERA_MS = 4000;

garantirTela(fileURLToPath(import.meta.url));

const p = iniciarPrograma('zevud', { argumentos: [CEM_PAGINAS] });
const vistas = new Set();
const linha = (marca) => linhaDaPagina(p, `zevud: ${marca} `, { vistas, ms: 120000 });
const amostras = [];
try {
  const aberto = await linha('aberto');
  const janela = await janelaDe(p);
  const [web] = processosDePagina(p.processo.pid);
  const amostrar = async (caso) => {
    await esperar(ESPERA_MS);
    amostras.push({ caso, pagina: pssKiB(web), total: medir(p).total });
  };
  const geometria = Object.fromEntries((await xdotool('getwindowgeometry', '--shell', janela))
    .split('\n').map((l) => l.split('=')).map(([k, v]) => [k, Number(v)]));
  const rolarAteOFim = async () => {
    await xdotool('mousemove', '--window', janela, String(Math.round(geometria.WIDTH / 2)), String(Math.round(geometria.HEIGHT / 2)));
    for (let i = 0; i < 6; i++) await xdotool('click', '--repeat', '100', '--delay', '2', '5');
  };

  await amostrar('uma página (100 %), no início');
  await teclas('ctrl+End');
  await amostrar('uma página (100 %), no fim');
  await teclas('ctrl+Home');

  // "Várias Páginas…" through the command search (Alt+G, by its tip), 6 a row.
  await teclas('alt+g');
  await digitar('quantas paginas');
  await esperar(400);
  await teclas('Return');
  await esperar(800);
  await teclas('ctrl+a');
  await digitar(String(POR_LINHA));
  await teclas('Return');
  const vista = await linha('vista');
  if (!vista.varias || vista.porLinha !== POR_LINHA) throw new Error(`a vista de várias páginas não abriu: ${JSON.stringify(vista)}`);
  await amostrar(`${POR_LINHA} por linha, no início`);
  await rolarAteOFim();
  await amostrar(`${POR_LINHA} por linha, no fim`);

  const base = amostras[0].pagina;
  const mb = (kib) => (kib / 1024).toFixed(1).padStart(9);
  console.log(`corvalindo-zevud, ${aberto.paginas} páginas: memória (PSS) ${ESPERA_MS / 1000} s depois de cada mudança`);
  console.log('caso                              processo da página (MB)   programa inteiro (MB)   razão');
  for (const a of amostras) {
    console.log(`${a.caso.padEnd(34)} ${mb(a.pagina)}${' '.repeat(16)} ${mb(a.total)}${' '.repeat(12)} ${(a.pagina / base).toFixed(2)}×`);
  }
  const pior = Math.max(...amostras.filter((a) => a.caso.includes('por linha')).map((a) => a.pagina));
  const umaPagina = Math.max(...amostras.filter((a) => a.caso.startsWith('uma página')).map((a) => a.pagina));
  console.log(`várias páginas / uma página (maior de cada): ${(pior / umaPagina).toFixed(2)}× (meta: abaixo de 1,5×)`);
} finally {
  p.encerrar();
  await terminar(p);
}
