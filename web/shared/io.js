// Open, read, save and open-in-browser, the same calls in both settings:
// inside the desktop host through the shell's dialog, file-system and opener
// plugins, in a plain browser through the File System Access pickers, a file
// input or a download. Cancelling is never an error: it answers null.

/**
 * True when the page runs inside the desktop host (the shell's script bridge
 * is present on the window). Fixed for the life of the page.
 */
export const isDesktop = typeof window !== 'undefined' && window.__corvalindo__ != null;

/**
 * @typedef {{name: string, ext: string[]}} FiltroArquivo
 * @typedef {{name: string, path?: string, handle?: FileSystemFileHandle, data?: ArrayBuffer}} RefArquivo
 */

// The shell wrapper is loaded on first use: pages in a plain browser never need it.
let moduloHospedeiro = null;
/** @returns {Promise<typeof import('./hospedeiro.js')>} */
export function hospedeiro() {
  moduloHospedeiro ??= import('./hospedeiro.js').catch((e) => {
    moduloHospedeiro = null;
    throw e;
  });
  return moduloHospedeiro;
}

/** Last piece of a path split at "\" or "/"; the whole text when that piece is empty. */
export function nomeBase(caminho) {
  const texto = String(caminho ?? '');
  const ultimo = texto.split(/[\\/]/).pop();
  return ultimo === '' ? texto : ultimo;
}

/** Lower-case extension of a file name without the dot ('' when none). */
export function extensao(nome) {
  const m = /\.([^./\\]+)$/.exec(String(nome ?? ''));
  return m ? m[1].toLowerCase() : '';
}

/** How many documents a recent-documents list keeps. */
export const MAX_RECENTES = 12;

/** The list with `entrada` first, no other entry of its title, at most 12 entries. */
export function comRecente(lista, { title, at, path }) {
  const entrada = path ? { title, at, path } : { title, at };
  return [entrada, ...lista.filter((e) => e.title !== title)].slice(0, MAX_RECENTES);
}

/** The detail an error carries: its message, or the error as text, trimmed. */
export function detalheErro(erro) {
  if (erro == null) return '';
  if (typeof erro === 'object' && typeof erro.message === 'string') return erro.message.trim();
  try {
    return String(erro).trim();
  } catch {
    return '';
  }
}

/** The text shown when a known path cannot be read. */
export function textoFalhaLeitura(caminho, erro) {
  const detalhe = detalheErro(erro);
  return `O arquivo “${nomeBase(caminho)}” não pôde ser lido. Confira se ele ainda está no lugar `
    + '(pen drive, pasta de rede ou nuvem conectados) e tente de novo.'
    + `\n\nCaminho: ${caminho}`
    + (detalhe ? `\nDetalhe: ${detalhe}` : '');
}

/**
 * A file size for people: "12 KB" (never below 1 KB) under 1 MiB, else
 * megabytes with one decimal and a decimal comma ("3,5 MB").
 */
export function tamanhoArquivo(bytes) {
  const n = Number(bytes) || 0;
  if (n < 1048576) return `${Math.max(1, Math.round(n / 1024))} KB`;
  return `${(n / 1048576).toFixed(1).replace('.', ',')} MB`;
}

// The bytes as an ArrayBuffer of their own, never a view into a larger buffer.
function bufferProprio(bytes) {
  if (bytes instanceof ArrayBuffer) return bytes;
  const vista = ArrayBuffer.isView(bytes) ? bytes : new Uint8Array(bytes ?? []);
  if (vista.byteOffset === 0 && vista.byteLength === vista.buffer.byteLength && vista.buffer instanceof ArrayBuffer) {
    return vista.buffer;
  }
  return vista.buffer.slice(vista.byteOffset, vista.byteOffset + vista.byteLength);
}

const filtrosShell = (filtros) => (filtros ?? []).map((f) => ({ name: f.name, extensions: [...(f.ext ?? [])] }));

const tiposPicker = (filtros) => (filtros ?? []).map((f) => ({
  description: f.name,
  accept: { 'application/octet-stream': (f.ext ?? []).map((e) => `.${e}`) },
}));

async function lerDoDisco(caminho) {
  const { fs } = await hospedeiro();
  const bytes = await fs.readFile(caminho);
  return { name: nomeBase(caminho), path: caminho, data: bufferProprio(bytes) };
}

/**
 * Asks the user for one file and reads it whole.
 * Desktop: {name, path, data}; a failed read rejects. Browser: {name, handle,
 * data} from the picker, or {name, data} from a file input; null on cancel or
 * any picker failure.
 * @param {FiltroArquivo[]} filtros
 * @returns {Promise<RefArquivo|null>}
 */
export async function openFile(filtros) {
  if (isDesktop) {
    const { dialogo } = await hospedeiro();
    const escolha = await dialogo.abrir({ multiplo: false, filtros: filtrosShell(filtros) });
    if (escolha == null || Array.isArray(escolha) || escolha === '') return null;
    return lerDoDisco(escolha);
  }
  if (typeof window.showOpenFilePicker === 'function') {
    try {
      const [handle] = await window.showOpenFilePicker({ multiple: false, types: tiposPicker(filtros) });
      if (!handle) return null;
      const arquivo = await handle.getFile();
      return { name: arquivo.name, handle, data: await arquivo.arrayBuffer() };
    } catch {
      return null;
    }
  }
  return escolherPorEntrada(filtros);
}

function escolherPorEntrada(filtros) {
  const entrada = document.createElement('input');
  entrada.type = 'file';
  entrada.accept = (filtros ?? []).flatMap((f) => (f.ext ?? []).map((e) => `.${e}`)).join(',');
  return new Promise((resolver) => {
    let feito = false;
    const terminar = async () => {
      if (feito) return;
      feito = true;
      const arquivo = entrada.files?.[0];
      if (!arquivo) return resolver(null);
      try {
        resolver({ name: arquivo.name, data: await arquivo.arrayBuffer() });
      } catch {
        resolver(null);
      }
    };
    entrada.addEventListener('change', terminar);
    entrada.addEventListener('cancel', terminar);
    entrada.click();
  });
}

/**
 * Reads a file whose path is known (desktop only; null in a browser). On a
 * failure calls `onError` with the read-failure text and answers null.
 * Never rejects.
 * @param {string} caminho
 * @param {(texto: string) => void} [onError]
 * @returns {Promise<RefArquivo|null>}
 */
export async function readPath(caminho, onError) {
  if (!isDesktop) return null;
  try {
    return await lerDoDisco(caminho);
  } catch (e) {
    if (typeof onError === 'function') {
      try {
        onError(textoFalhaLeitura(caminho, e));
      } catch (erroAviso) {
        console.error('readPath: aviso de falha', erroAviso);
      }
    }
    return null;
  }
}

/**
 * Saves `dados`: the bytes a writer holds (Uint8Array, ArrayBuffer or
 * another view) or a Blob. Desktop: to the previous reference's path
 * without asking, else where the save dialog says; the bytes go to the
 * file-system plugin as they are (a Blob is read once); answers {name,
 * path}; a failed write rejects. Browser: through the previous handle, else
 * the save picker ({name, handle}), else as a download ({name}); bytes are
 * wrapped in a Blob there.
 * @param {Blob|ArrayBuffer|ArrayBufferView} dados
 * @param {string} nomeSugerido
 * @param {FiltroArquivo[]} filtros
 * @param {RefArquivo|null} [anterior]
 * @returns {Promise<RefArquivo|null>}
 */
export async function saveFile(dados, nomeSugerido, filtros, anterior) {
  if (isDesktop) {
    const { dialogo, fs } = await hospedeiro();
    let alvo = anterior?.path || null;
    if (!alvo) {
      alvo = await dialogo.salvar({ caminhoPadrao: nomeSugerido, filtros: filtrosShell(filtros) });
      if (alvo == null || alvo === '') return null;
    }
    await fs.writeFile(alvo, dados);
    return { name: nomeBase(alvo), path: alvo };
  }
  const blob = comoBlob(dados);
  if (anterior?.handle) {
    try {
      await gravarNoHandle(anterior.handle, blob);
      return anterior;
    } catch {
      // The handle may be stale or its permission refused: ask again below.
    }
  }
  if (typeof window.showSaveFilePicker === 'function') {
    try {
      const handle = await window.showSaveFilePicker({ suggestedName: nomeSugerido, types: tiposPicker(filtros) });
      await gravarNoHandle(handle, blob);
      return { name: handle.name, handle };
    } catch {
      return null;
    }
  }
  baixar(blob, nomeSugerido);
  return { name: nomeSugerido };
}

const comoBlob = (dados) => (dados instanceof Blob ? dados : new Blob([dados]));

async function gravarNoHandle(handle, blob) {
  const escrita = await handle.createWritable();
  try {
    await escrita.write(blob);
  } catch (e) {
    // Leave the file as it was rather than half written.
    await escrita.abort?.().catch(() => {});
    throw e;
  }
  await escrita.close();
}

function baixar(blob, nome) {
  const endereco = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = endereco;
  a.download = nome;
  a.style.display = 'none';
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(endereco), 10000);
}

/**
 * Opens `endereco` in the system's browser. Inside the desktop host only
 * through the shell's opener, never inside the program's own window; in a
 * plain browser in a new tab. Answers whether it was handed over; never
 * rejects.
 * @param {string} endereco
 * @returns {Promise<boolean>}
 */
export async function abrirNoNavegador(endereco) {
  if (isDesktop) {
    try {
      const { opener } = await hospedeiro();
      await opener.abrirUrl(String(endereco));
      return true;
    } catch (e) {
      console.error(`abrirNoNavegador: ${detalheErro(e)}`);
      return false;
    }
  }
  try {
    window.open(String(endereco), '_blank', 'noopener');
    return true;
  } catch {
    return false;
  }
}
