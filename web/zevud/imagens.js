// Pictures of the word processor: reading a picture file (scaled down when
// it is large), inserting it in the body or in the header/footer editor,
// and the picture chooser. The size of a picture is read from its header
// before the web view decodes it, so a file declaring a huge size is
// refused before it can take the page's memory.
import { closeHistory } from '@tiptap/pm/history';
import { NodeSelection } from '@tiptap/pm/state';
import { isDesktop } from '../shared/io.js';
import { contentWidthPx } from './modelo.js';

/** A chained command step that makes the change its own undo step, never merged into the typing before it. */
export function passoProprio({ tr }) {
  closeHistory(tr);
  return true;
}

/** Longest side a body picture is scaled down to. */
export const LADO_PADRAO = 2000;
/** Files up to this size and 1.5 x the longest side are used unchanged. */
export const BYTES_SEM_ESCALA = 1500000;
/** Largest picture decoded, in pixels (a 24-megapixel photo and an A4 scan at 600 dpi fit). */
export const MAX_PIXELS = 100000000;
/** Header and footer pictures: at most this wide and this high. */
export const LOGO_MAX = Object.freeze({ w: 260, h: 140 });

export const TEXTO_LEITURA = 'Não foi possível ler a imagem.';
export const TEXTO_INVALIDA = 'Imagem inválida. Use um arquivo PNG ou JPG.';

export const FILTRO_IMAGENS = Object.freeze([{ name: 'Imagens', ext: ['png', 'jpg', 'jpeg', 'gif', 'webp', 'bmp'] }]);
const TIPOS = Object.freeze({ png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', webp: 'image/webp', bmp: 'image/bmp' });

const u32 = (b, i) => ((b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]) >>> 0;
const u16 = (b, i) => (b[i] << 8) | b[i + 1];
const u16le = (b, i) => b[i] | (b[i + 1] << 8);
const u24le = (b, i) => b[i] | (b[i + 1] << 8) | (b[i + 2] << 16);

/**
 * Type and pixel size that a picture file's header declares: {tipo, w, h}
 * for PNG, JPEG, GIF, WebP and BMP, or null when the header is not one of them.
 * @param {Uint8Array} b the file's first bytes (256 KiB reach past the metadata of a photo)
 */
export function cabecalhoImagem(b) {
  if (b.length >= 24 && u32(b, 0) === 0x89504e47 && u32(b, 12) === 0x49484452) {
    return { tipo: 'image/png', w: u32(b, 16), h: u32(b, 20) };
  }
  if (b.length >= 10 && b[0] === 0x47 && b[1] === 0x49 && b[2] === 0x46) {
    return { tipo: 'image/gif', w: u16le(b, 6), h: u16le(b, 8) };
  }
  if (b.length >= 26 && b[0] === 0x42 && b[1] === 0x4d) {
    const w = (b[18] | (b[19] << 8) | (b[20] << 16) | (b[21] << 24));
    const h = (b[22] | (b[23] << 8) | (b[24] << 16) | (b[25] << 24));
    return { tipo: 'image/bmp', w: Math.abs(w), h: Math.abs(h) };
  }
  if (b.length >= 30 && u32(b, 0) === 0x52494646 && u32(b, 8) === 0x57454250) {
    const bloco = String.fromCharCode(b[12], b[13], b[14], b[15]);
    if (bloco === 'VP8X') return { tipo: 'image/webp', w: u24le(b, 24) + 1, h: u24le(b, 27) + 1 };
    if (bloco === 'VP8L') {
      const bits = b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24);
      return { tipo: 'image/webp', w: (bits & 0x3fff) + 1, h: ((bits >>> 14) & 0x3fff) + 1 };
    }
    if (bloco === 'VP8 ') return { tipo: 'image/webp', w: u16le(b, 26) & 0x3fff, h: u16le(b, 28) & 0x3fff };
    return null;
  }
  if (b.length >= 4 && b[0] === 0xff && b[1] === 0xd8) {
    // The first start-of-frame marker holds the size.
    for (let i = 2; i + 9 < b.length;) {
      if (b[i] !== 0xff) return null;
      const marca = b[i + 1];
      if (marca === 0xff) { i++; continue; }
      if (marca === 0xd8 || marca === 0x01 || (marca >= 0xd0 && marca <= 0xd7)) { i += 2; continue; }
      if (marca >= 0xc0 && marca <= 0xcf && marca !== 0xc4 && marca !== 0xc8 && marca !== 0xcc) {
        return { tipo: 'image/jpeg', w: u16(b, i + 7), h: u16(b, i + 5) };
      }
      i += 2 + u16(b, i + 2);
    }
    return { tipo: 'image/jpeg', w: 0, h: 0 };
  }
  return null;
}

/**
 * Whether a PNG file's chunks lie within it up to its end chunk: a file cut
 * short decodes in part without an error in the web view.
 * @param {Uint8Array} b the whole file
 */
export function pngInteiro(b) {
  for (let i = 8; i + 12 <= b.length;) {
    const fim = i + 12 + u32(b, i);
    if (fim > b.length) return false;
    if (b[i + 4] === 0x49 && b[i + 5] === 0x45 && b[i + 6] === 0x4e && b[i + 7] === 0x44) return true;
    i = fim;
  }
  return false;
}

/** The refusal of a picture larger than the page can decode. */
export function textoGrandeDemais(w, h) {
  const mil = (n) => n.toLocaleString('pt-BR');
  return `Imagem grande demais (${mil(w)} × ${mil(h)} pixels). Use uma imagem de até ${MAX_PIXELS / 1e6} megapixels.`;
}

function lerComoDataUrl(arquivo) {
  return new Promise((ok, falha) => {
    const leitor = new FileReader();
    leitor.onload = () => ok(String(leitor.result));
    leitor.onerror = () => falha(new Error(TEXTO_LEITURA));
    leitor.readAsDataURL(arquivo);
  });
}

async function decodificar(src) {
  const img = new Image();
  img.src = src;
  try {
    await img.decode();
  } catch {
    throw new Error(TEXTO_INVALIDA);
  }
  if (!(img.naturalWidth > 0 && img.naturalHeight > 0)) throw new Error(TEXTO_INVALIDA);
  return img;
}

/** Whether any seventh pixel of the canvas is less than nearly opaque. */
function temTransparencia(contexto, w, h) {
  const dados = contexto.getImageData(0, 0, w, h).data;
  for (let i = 3; i < dados.length; i += 28) if (dados[i] < 250) return true;
  return false;
}

/**
 * Reads a picture file: {src (data URL), nw, nh}. A file of at most
 * 1,500,000 bytes whose longest side is at most 1.5 x `lado` is used as it
 * is; any other is redrawn with its longest side at most `lado`, as PNG
 * when a PNG, GIF or WebP file has transparent areas, else as JPEG at 0.9.
 * Rejects with a Portuguese sentence.
 * @param {Blob & {name?: string}} arquivo
 * @param {number} [lado]
 */
export async function readImage(arquivo, lado = LADO_PADRAO) {
  let inicio;
  try {
    inicio = new Uint8Array(await arquivo.slice(0, 262144).arrayBuffer());
  } catch {
    throw new Error(TEXTO_LEITURA);
  }
  const declarado = cabecalhoImagem(inicio);
  if (declarado && declarado.w * declarado.h > MAX_PIXELS) throw new Error(textoGrandeDemais(declarado.w, declarado.h));
  if (declarado?.tipo === 'image/png') {
    let todo;
    try {
      todo = new Uint8Array(await arquivo.arrayBuffer());
    } catch {
      throw new Error(TEXTO_LEITURA);
    }
    if (!pngInteiro(todo)) throw new Error(TEXTO_INVALIDA);
  }
  let src = await lerComoDataUrl(arquivo);
  // The data URL names the type the file's header shows, whatever its name or the chooser said.
  if (declarado) src = `data:${declarado.tipo};base64,${src.slice(src.indexOf(',') + 1)}`;
  const img = await decodificar(src);
  const nw = img.naturalWidth;
  const nh = img.naturalHeight;
  if (nw * nh > MAX_PIXELS) throw new Error(textoGrandeDemais(nw, nh));
  const maior = Math.max(nw, nh);
  if (arquivo.size <= BYTES_SEM_ESCALA && maior <= 1.5 * lado) return { src, nw, nh };

  const escala = Math.min(1, lado / maior);
  const w = Math.max(1, Math.round(nw * escala));
  const h = Math.max(1, Math.round(nh * escala));
  const tela = document.createElement('canvas');
  tela.width = w;
  tela.height = h;
  const contexto = tela.getContext('2d', { willReadFrequently: true });
  if (!contexto) throw new Error(TEXTO_INVALIDA);
  contexto.imageSmoothingEnabled = true;
  contexto.imageSmoothingQuality = 'high';
  contexto.drawImage(img, 0, 0, w, h);
  const tipo = declarado?.tipo ?? arquivo.type ?? '';
  const podeTerAlfa = /^image\/(png|gif|webp)$/.test(tipo) || /^image\/(png|gif|webp)$/.test(arquivo.type ?? '');
  const png = podeTerAlfa && temTransparencia(contexto, w, h);
  const saida = png ? tela.toDataURL('image/png') : tela.toDataURL('image/jpeg', 0.9);
  tela.width = 0;
  tela.height = 0;
  if (!saida.startsWith('data:image/')) throw new Error(TEXTO_INVALIDA);
  return { src: saida, nw: w, nh: h };
}

/**
 * The size a picture of `nw` x `nh` is inserted at: at most the text
 * column wide; in a header or footer at most 260 x 140 px.
 */
export function tamanhoInserido(nw, nh, larguraTexto, noCabecalho = false) {
  let w = Math.min(nw, Math.max(1, larguraTexto));
  if (noCabecalho) w = Math.min(w, LOGO_MAX.w);
  let h = Math.round((w * nh) / nw);
  w = Math.round(w);
  if (noCabecalho && h > LOGO_MAX.h) {
    h = LOGO_MAX.h;
    w = Math.max(10, Math.round((LOGO_MAX.h * nw) / nh));
  }
  return { w, h };
}

/** A File of a chosen reference {name, data}, typed by its extension. */
export function arquivoDaEscolha(ref) {
  const ext = String(ref.name ?? '').split('.').pop().toLowerCase();
  return new File([ref.data], ref.name ?? 'imagem', { type: TIPOS[ext] ?? '' });
}

/**
 * The picture operations over the page's application object (active
 * editor, whether the header/footer editor is open, live page setup,
 * file chooser, toast).
 */
export function criarImagens(app) {
  /** Reads a picture file and inserts it at the active editor's selection. */
  async function insertImageFile(arquivo) {
    const ed = app.ativo();
    try {
      const { src, nw, nh } = await readImage(arquivo, LADO_PADRAO);
      if (ed.isDestroyed) return false;
      const { w, h } = tamanhoInserido(nw, nh, contentWidthPx(app.vista.page), app.hfAberto());
      const attrs = { src, alt: arquivo.name || 'imagem', width: w, height: h };
      // A selected picture (the one just inserted, say) stays: the new one goes after it.
      const { selection } = ed.state;
      const feito = selection instanceof NodeSelection
        ? ed.chain().focus().command(passoProprio).insertContentAt(selection.to, { type: 'image', attrs }).run()
        : ed.chain().focus().command(passoProprio).setImage(attrs).run();
      // A console line the host prints in its diagnostic mode only.
      if (isDesktop) console.info(`zevud: imagem ${JSON.stringify({ feito, w, h, cabecalho: app.hfAberto(), tipo: src.slice(5, src.indexOf(';')) })}`);
      return feito;
    } catch (e) {
      app.toast(e instanceof Error && e.message ? e.message : 'Não foi possível inserir a imagem');
      return false;
    }
  }

  /** Asks for a picture file and inserts it. */
  async function pickImage() {
    let ref;
    try {
      ref = await app.io.openFile(FILTRO_IMAGENS);
    } catch (e) {
      app.toast(TEXTO_LEITURA);
      return false;
    }
    if (!ref) return false;
    return insertImageFile(arquivoDaEscolha(ref));
  }

  return { insertImageFile, pickImage };
}

/**
 * Gives every picture of `editor` the size its attributes hold. The
 * resizable picture view draws the size only when it is made, so an undo
 * or redo of a resize would leave the old size on screen.
 */
export function acertarTamanhosDesenhados(editor) {
  const { view } = editor;
  editor.state.doc.descendants((node, pos) => {
    if (node.type.name !== 'image') return;
    const dom = view.nodeDOM(pos);
    const img = dom?.tagName === 'IMG' ? dom : dom?.querySelector?.('img');
    if (!img) return;
    for (const [lado, valor] of [['width', Number(node.attrs.width)], ['height', Number(node.attrs.height)]]) {
      if (valor > 0 && img.style[lado] !== `${valor}px`) img.style[lado] = `${valor}px`;
    }
  });
}
