// Memory of the word processor's web process with the 100-page DOCX
// (bench/zevud-paginas/cem-paginas.docx) in the real program: the page view
// at 100 %, then the multi-page view at 6 pages a row, each right after it
// shows and after scrolling to the end of the document, and at 2 pages a row. PSS, private
// and private written memory of the WebKit page process, PSS of the whole
// program, and the ratios to the page view.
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
import { medir, privadaKiB, pssKiB, sujaKiB } from '../memoria/processos.js';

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
    amostras.push({ caso, pagina: pssKiB(web), privada: privadaKiB(web), suja: sujaKiB(web), total: medir(p).total });
  };
  const geometria = Object.fromEntries((await xdotool('getwindowgeometry', '--shell', janela))
    .split('\n').map((l) => l.split('=')).map(([k, v]) => [k, Number(v)]));
  const meio = [String(Math.round(geometria.WIDTH / 2)), String(Math.round(geometria.HEIGHT / 2))];
  // The wheel over the middle of the window: button 5 down, 4 up.
  const rolar = async (botao) => {
    await xdotool('mousemove', '--window', janela, ...meio);
    for (let i = 0; i < 6; i++) await xdotool('click', '--repeat', '100', '--delay', '2', botao);
  };

  await amostrar('uma página (100 %), no início');
  await teclas('ctrl+End');
  await amostrar('uma página (100 %), no fim');
  // Back to the first page, the caret in its text (Ctrl+Home leaves the
  // caret where it is): the multi-page view opens at the caret's row.
  await rolar('4');
  await xdotool('click', '1');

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
  await rolar('5');
  await amostrar(`${POR_LINHA} por linha, no fim`);
  // Back to one page (Escape), then "Duas Páginas".
  await teclas('Escape');
  const { maisCheias } = await linha('vista');
  await amostrar('uma página de novo, no início');
  await teclas('alt+g');
  await digitar('duas paginas');
  await esperar(400);
  await teclas('Return');
  await linha('vista');
  await amostrar('2 por linha, no início');

  const [base] = amostras;
  const mb = (kib) => (kib / 1024).toFixed(1).padStart(8);
  console.log(`corvalindo-zevud, ${aberto.paginas} páginas: memória ${ESPERA_MS / 1000} s depois de cada mudança (MB)`);
  console.log('caso                               página: PSS   razão   privada   razão   escrita   razão   programa inteiro: PSS');
  for (const a of amostras) {
    const razao = (campo) => `${(a[campo] / base[campo]).toFixed(2)}×`;
    console.log(`${a.caso.padEnd(34)} ${mb(a.pagina)}  ${razao('pagina')}  ${mb(a.privada)}  ${razao('privada')}  ${mb(a.suja)}  ${razao('suja')}  ${mb(a.total)}`);
  }
  // PSS splits the pages shared with other processes, so it moves with what
  // else runs on the machine. The private memory holds the pages read from
  // the libraries too, which the system drops when others need memory; the
  // written (private dirty) pages are the process's own heaps alone.
  console.log(`imagens de página preenchidas ao mesmo tempo, no máximo: ${maisCheias} de ${vista.paginas}`);
  const maior = (filtro, campo) => Math.max(...amostras.filter(filtro).map((a) => a[campo]));
  const varias = (a) => a.caso.startsWith(`${POR_LINHA} por linha`);
  const uma = (a) => a.caso.startsWith('uma página (');
  for (const [rotulo, campo] of [['PSS', 'pagina'], ['privada', 'privada'], ['privada escrita', 'suja']]) {
    console.log(`várias páginas / uma página, o maior de cada (${rotulo}): ${(maior(varias, campo) / maior(uma, campo)).toFixed(2)}× (meta: abaixo de 1,5×)`);
  }
} finally {
  p.encerrar();
  await terminar(p);
}
