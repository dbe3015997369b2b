// Test support for the real program under Xvfb: screenshots read back as
// pixels (PNG decoded here with zlib), the window's title and keyboard
// input through xdotool.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import { capturarTela } from '../../../tests/host/captura.js';
import { responderDialogoArquivo } from '../../../tests/host/xdotool.js';

/** Decodes an 8-bit, non-interlaced RGB or RGBA PNG: {largura, altura, canais, pixels}. */
export function lerPng(arquivo) {
  const b = readFileSync(arquivo);
  let pos = 8;
  let cabecalho = null;
  const dados = [];
  while (pos < b.length) {
    const tamanho = b.readUInt32BE(pos);
    const tipo = b.toString('latin1', pos + 4, pos + 8);
    const corpo = b.subarray(pos + 8, pos + 8 + tamanho);
    if (tipo === 'IHDR') cabecalho = { largura: corpo.readUInt32BE(0), altura: corpo.readUInt32BE(4), bits: corpo[8], cor: corpo[9], entrelace: corpo[12] };
    else if (tipo === 'IDAT') dados.push(corpo);
    else if (tipo === 'IEND') break;
    pos += 12 + tamanho;
  }
  const { largura, altura, bits, cor, entrelace } = cabecalho;
  if (bits !== 8 || (cor !== 2 && cor !== 6) || entrelace) throw new Error(`PNG não suportado: ${JSON.stringify(cabecalho)}`);
  const canais = cor === 6 ? 4 : 3;
  const cru = inflateSync(Buffer.concat(dados));
  const linha = largura * canais;
  const pixels = Buffer.alloc(linha * altura);
  for (let y = 0; y < altura; y++) {
    const filtro = cru[y * (linha + 1)];
    const origem = cru.subarray(y * (linha + 1) + 1, (y + 1) * (linha + 1));
    for (let x = 0; x < linha; x++) {
      const a = x >= canais ? pixels[y * linha + x - canais] : 0;
      const c = y > 0 && x >= canais ? pixels[(y - 1) * linha + x - canais] : 0;
      const up = y > 0 ? pixels[(y - 1) * linha + x] : 0;
      let v = origem[x];
      if (filtro === 1) v += a;
      else if (filtro === 2) v += up;
      else if (filtro === 3) v += (a + up) >> 1;
      else if (filtro === 4) {
        const p = a + up - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      pixels[y * linha + x] = v & 0xff;
    }
  }
  return { largura, altura, canais, pixels };
}

/** How many pixels of the picture are within `tolerancia` of each colour of `cores`. */
export function contarCores(imagem, cores, tolerancia = 6) {
  const contas = cores.map(() => 0);
  const { pixels, canais } = imagem;
  for (let i = 0; i < pixels.length; i += canais) {
    for (let k = 0; k < cores.length; k++) {
      const [r, g, b] = cores[k];
      if (Math.abs(pixels[i] - r) <= tolerancia && Math.abs(pixels[i + 1] - g) <= tolerancia && Math.abs(pixels[i + 2] - b) <= tolerancia) {
        contas[k]++;
        break;
      }
    }
  }
  return contas;
}

const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));

/**
 * Takes screenshots (test-results/<nome>) until `pred(imagem)` holds, for
 * at most `ms`; answers the last picture. Fails with the last one's path.
 */
export async function esperarTela(nome, pred, ms = 60000) {
  const fim = Date.now() + ms;
  for (;;) {
    const arquivo = capturarTela(nome);
    const imagem = lerPng(arquivo);
    if (pred(imagem)) return { arquivo, imagem };
    if (Date.now() > fim) throw new Error(`a tela não mostrou o esperado em ${ms} ms (${arquivo})`);
    await pausa(300);
  }
}

const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();

/** The titles of the visible windows of process `pid`. */
export function titulosDaJanela(pid) {
  let ids = [];
  try {
    ids = xdotool('search', '--onlyvisible', '--pid', String(pid)).split('\n').filter(Boolean);
  } catch {
    return [];
  }
  return ids.map((id) => {
    try { return xdotool('getwindowname', id); } catch { return ''; }
  });
}

/** Waits until a visible window of `pid` has the title `titulo`. */
export async function esperarTitulo(pid, titulo, ms = 60000) {
  const fim = Date.now() + ms;
  for (;;) {
    const titulos = titulosDaJanela(pid);
    if (titulos.includes(titulo)) return;
    if (Date.now() > fim) throw new Error(`título esperado "${titulo}", visto ${JSON.stringify(titulos)}`);
    await pausa(200);
  }
}

/** Gives the keyboard to the visible window of `pid` whose title is `titulo`, then types and presses keys. */
export function teclar(pid, titulo, { antes = [], texto, teclas = [] }) {
  const ids = xdotool('search', '--onlyvisible', '--pid', String(pid)).split('\n').filter(Boolean);
  const id = ids.find((i) => { try { return xdotool('getwindowname', i) === titulo; } catch { return false; } });
  if (!id) throw new Error(`janela "${titulo}" não encontrada`);
  xdotool('windowfocus', '--sync', id);
  for (const tecla of antes) xdotool('key', tecla);
  if (texto) xdotool('type', '--delay', '30', texto);
  for (const tecla of teclas) xdotool('key', tecla);
}

/** Answers the system's open or folder dialog titled `titulo` with `caminho`. */
export const responderSeletor = (pid, titulo, caminho, ms = 90000) =>
  responderDialogoArquivo({ processo: { pid } }, null, caminho, { titulo, ms });

/** Mouse wheel turns at a screen point (5 is down, 4 is up). */
export function rolar(x, y, vezes, botao = 5) {
  xdotool('mousemove', String(x), String(y));
  for (let i = 0; i < vezes; i++) xdotool('click', String(botao));
}
