// The tools module's shared ground: the vendor folder, loading of the
// libraries it ships, the page-list syntax, opening and saving PDFs, sizes,
// numbers and the records the tools answer with. No DOM here except the
// script elements `carregar` adds.

export const VERSAO = '1.0.0';
/** Largest input file, in MB. */
export const MAX_MB = 150;
export const MAX_BYTES = MAX_MB * 1048576;

const ACEITA_PDF = '.pdf,application/pdf';

/**
 * A failure whose message is written for the user. The dialog shows only
 * these; any other failure (a library's own, in English) becomes the
 * general sentence.
 */
export class ErroFerramenta extends Error {
  constructor(mensagem) {
    super(mensagem);
    this.name = 'ErroFerramenta';
  }
}

let pastaVendor = '';

/** The vendor folder the libraries load from ("" = the page's folder). */
export const vendor = () => pastaVendor;

/** Sets the vendor folder; a non-empty folder always ends in "/". */
export function definirVendor(pasta) {
  const p = String(pasta ?? '');
  pastaVendor = p && !p.endsWith('/') ? `${p}/` : p;
}

/**
 * The vendor folder a page asks for: `CORVALINDO_PDF.vendor`, else the
 * running script's `data-crvl-vendor` or `data-pdf-vendor` (with no running
 * script known: the first script carrying one of them), else "".
 */
export function acharVendor(doc, janela) {
  const config = janela?.CORVALINDO_PDF;
  if (config && config.vendor != null && config.vendor !== '') return String(config.vendor);
  let script = doc?.currentScript ?? null;
  if (!script) {
    script = doc?.querySelector('script[data-crvl-vendor]') ?? doc?.querySelector('script[data-pdf-vendor]') ?? null;
  }
  if (!script) return '';
  return script.getAttribute('data-crvl-vendor') ?? script.getAttribute('data-pdf-vendor') ?? '';
}

// Loads by global name: one promise per library for the page's life, a failed one included.
const cargas = new Map();

/**
 * The library `global`, loading vendor folder + `arquivo` on first need.
 * Fails with "não foi possível carregar {nome}" or "biblioteca {nome}";
 * a failure is shared by every later call until the page is reloaded.
 */
export function carregar(nome, global, arquivo) {
  if (globalThis[global]) return Promise.resolve(globalThis[global]);
  if (cargas.has(global)) return cargas.get(global);
  const carga = new Promise((ok, falhar) => {
    const doc = globalThis.document;
    if (!doc) {
      falhar(new ErroFerramenta(`não foi possível carregar ${nome}`));
      return;
    }
    const script = doc.createElement('script');
    script.src = pastaVendor + arquivo;
    script.onload = () => {
      const lib = globalThis[global];
      if (!lib) {
        falhar(new ErroFerramenta(`biblioteca ${nome}`));
        return;
      }
      if (global === 'pdfjsLib' && lib.GlobalWorkerOptions) lib.GlobalWorkerOptions.workerSrc = `${pastaVendor}pdf.worker.min.js`;
      ok(lib);
    };
    script.onerror = () => falhar(new ErroFerramenta(`não foi possível carregar ${nome}`));
    doc.head.append(script);
  });
  cargas.set(global, carga);
  return carga;
}

export const carregarPdfLib = () => carregar('pdf-lib', 'PDFLib', 'pdf-lib.min.js');
export const carregarJsZip = () => carregar('jszip', 'JSZip', 'jszip.min.js');
export const carregarPdfJs = () => carregar('pdfjs', 'pdfjsLib', 'pdf.min.js');
export const carregarMammoth = () => carregar('mammoth', 'mammoth', 'mammoth.browser.min.js');

const MSG_PAGINAS = 'Informe as páginas, por exemplo 1-3,5.';

/**
 * Zero-based page indices of a list such as "1-3,5,8-" on a document of
 * `total` pages, in the typed order without repeats. Empty text: every page,
 * or a failure when `obrigatorio`.
 */
export function paginas(texto, total, obrigatorio) {
  const limpo = String(texto ?? '').replace(/\s+/g, '');
  if (!limpo) {
    if (obrigatorio) throw new ErroFerramenta(MSG_PAGINAS);
    return Array.from({ length: total }, (_, i) => i);
  }
  const vistas = new Set();
  const saida = [];
  for (const parte of limpo.split(',')) {
    if (!parte) continue;
    const m = /^(\d+)(?:(-)(\d*))?$/.exec(parte);
    if (!m) throw new ErroFerramenta(`Não entendi "${parte}". Use números e hífen, como 1-3,5.`);
    const a = Number(m[1]);
    let b = a;
    if (m[2]) b = m[3] ? Number(m[3]) : total;
    if (a < 1 || b < a || b > total) throw new ErroFerramenta(`A página "${parte}" não existe: o documento tem ${total} página(s).`);
    for (let p = a; p <= b; p++) {
      if (!vistas.has(p)) {
        vistas.add(p);
        saida.push(p - 1);
      }
    }
  }
  if (!saida.length) throw new ErroFerramenta(MSG_PAGINAS);
  return saida;
}

const ehEspaco = (c) => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09 || c === 0x0c || c === 0x00;
const STREAM = [0x73, 0x74, 0x72, 0x65, 0x61, 0x6d];
const ENDSTREAM = [0x65, 0x6e, 0x64, ...STREAM];
const temEm = (bytes, i, alvo) => alvo.every((c, k) => bytes[i + k] === c);

const bytesDe = (texto) => Uint8Array.from(texto, (c) => c.charCodeAt(0));

/**
 * Where the data of stream object `ref` lies in the file: after one of its
 * "n g obj" headers and its "stream" line, starting with `lidos` (what was
 * read of it) and followed, `comprimento` bytes on and after white space,
 * by "endstream"; -1 when no place fits.
 */
export function acharDadosDoStream(bytes, ref, lidos, comprimento) {
  const cabecalho = bytesDe(`${ref.objectNumber} ${ref.generationNumber} obj`);
  const parte = lidos.subarray(0, Math.min(lidos.length, comprimento));
  for (let i = bytes.indexOf(cabecalho[0]); i >= 0; i = bytes.indexOf(cabecalho[0], i + 1)) {
    if (!temEm(bytes, i, cabecalho) || (i > 0 && !ehEspaco(bytes[i - 1]))) continue;
    // The first "stream" after the header that is not "endstream".
    let s = i + cabecalho.length;
    while (s < bytes.length && !(temEm(bytes, s, STREAM) && !temEm(bytes, s - 3, ENDSTREAM))) s++;
    let ini = s + STREAM.length;
    if (bytes[ini] === 0x0d) ini++;
    if (bytes[ini] === 0x0a) ini++;
    if (ini === s + STREAM.length || !parte.every((c, k) => bytes[ini + k] === c)) continue;
    let k = ini + comprimento;
    while (k < bytes.length && ehEspaco(bytes[k])) k++;
    if (temEm(bytes, k, ENDSTREAM)) return ini;
  }
  return -1;
}

/**
 * pdf-lib reads a stream whose /Length is an indirect object by looking for
 * "endstream", and counts an end of line before it as the line's: data that
 * ends in a carriage return loses that byte, and data holding the word
 * "stream" runs on. Every stream whose contents differ from the length its
 * object gives takes its bytes again from the file; answers how many.
 */
export function repararComprimentos(PDFLib, doc, bytes) {
  const { PDFRawStream, PDFName, PDFRef, PDFNumber } = PDFLib;
  const fonte = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  let reparados = 0;
  for (const [refObjeto, obj] of doc.context.enumerateIndirectObjects()) {
    if (!(obj instanceof PDFRawStream)) continue;
    const ref = obj.dict.get(PDFName.of('Length'));
    if (!(ref instanceof PDFRef)) continue;
    const n = doc.context.lookup(ref);
    const comprimento = n instanceof PDFNumber ? n.asNumber() : NaN;
    if (!Number.isInteger(comprimento) || comprimento < 0 || comprimento === obj.contents.length) continue;
    const ini = acharDadosDoStream(fonte, refObjeto, obj.contents, comprimento);
    if (ini < 0 || ini + comprimento > fonte.length) continue;
    obj.contents = fonte.slice(ini, ini + comprimento);
    reparados++;
  }
  return reparados;
}

/** Opens a PDF with pdf-lib, leaving its document information as it was; Portuguese failures. */
export async function abrirPdf(bytes, nome) {
  const PDFLib = await carregarPdfLib();
  const { PDFDocument } = PDFLib;
  try {
    const doc = await PDFDocument.load(bytes, { updateMetadata: false });
    repararComprimentos(PDFLib, doc, bytes);
    // pdf-lib takes some garbage without a word; a document without its page tree fails here.
    doc.getPageCount();
    return doc;
  } catch (erro) {
    if (/encrypt/i.test(String(erro?.message ?? erro))) throw new ErroFerramenta(`O arquivo "${nome}" tem senha. Remova a senha e tente de novo.`);
    throw new ErroFerramenta(`Não consegui ler "${nome}". Ele é um PDF válido?`);
  }
}

// Pages copied per step; between steps the page gets its turn.
const PAGINAS_POR_PASSO = 50;

// Longest stretch of work between two turns of the page's event loop.
const FATIA_MS = 40;
let ultimaVez = 0;

/**
 * Gives the page's event loop a turn, so the dialog repaints during long
 * work, once at least 40 ms have passed since the last turn (a turn per
 * page would cost more than the page's own work).
 */
export function ceder() {
  const agora = Date.now();
  if (agora - ultimaVez < FATIA_MS) return Promise.resolve();
  return new Promise((ok) => {
    setTimeout(() => {
      ultimaVez = Date.now();
      ok();
    }, 0);
  });
}

/** Appends copies of `origem`'s pages `indices` to `destino`, a step at a time. */
export async function anexarPaginas(destino, origem, indices, aoAvancar) {
  for (let i = 0; i < indices.length; i += PAGINAS_POR_PASSO) {
    const copias = await destino.copyPages(origem, indices.slice(i, i + PAGINAS_POR_PASSO));
    for (const pagina of copias) destino.addPage(pagina);
    aoAvancar?.(Math.min(i + PAGINAS_POR_PASSO, indices.length));
    if (i + PAGINAS_POR_PASSO < indices.length) await ceder();
  }
}

/** A new document with copies of `origem`'s pages `indices`, in that order. */
export async function copiarPaginas(origem, indices) {
  const { PDFDocument } = await carregarPdfLib();
  const novo = await PDFDocument.create();
  await anexarPaginas(novo, origem, indices);
  return novo;
}

/** The document saved as a `ResultadoArquivo`. */
export async function salvar(documento, nome) {
  const bytes = await documento.save();
  return { nome, blob: new Blob([bytes], { type: 'application/pdf' }) };
}

/** The file name without its last extension; "documento" for an empty name. */
export function semExt(nome) {
  const n = String(nome ?? '');
  return n.replace(/\.[^./\\]*$/, '') || 'documento';
}

/** "2,4 MB" above 1 MiB, else "{KB} KB" rounded, at least 1. */
export function tamanho(bytes) {
  const n = Number(bytes) || 0;
  if (n > 1048576) return `${(n / 1048576).toFixed(1).replace('.', ',')} MB`;
  return `${Math.max(1, Math.round(n / 1024))} KB`;
}

/** The number at the start of the text (first "," read as "."); `padrao` when there is none. */
export function num(texto, padrao) {
  const v = parseFloat(String(texto ?? '').replace(',', '.'));
  return Number.isFinite(v) ? v : padrao;
}

/** Millimetres in the text, as points. */
export const mm = (texto) => (num(texto, 0) * 72) / 25.4;

export const linha = (tipo, txt) => ({ tipo, txt });
export const relatorio = (linhas, links = []) => ({ relatorio: linhas, links });

/** Reads a chosen file's bytes. */
export async function lerArquivo(arquivo) {
  return new Uint8Array(await arquivo.arrayBuffer());
}

/**
 * The `Ferramenta` of a one-file PDF tool: `fazer(documento, valores,
 * progresso)` changes the document or returns a new one, saved as
 * {semExt(nome)}{sufixo}.pdf.
 */
export function umArquivo(titulo, desc, botao, opcoes, fazer, sufixo) {
  return {
    titulo,
    desc,
    aceita: ACEITA_PDF,
    botao,
    opcoes,
    async run([arquivo], valores, progresso) {
      const doc = await abrirPdf(await lerArquivo(arquivo), arquivo.name);
      const novo = await fazer(doc, valores, progresso);
      return [await salvar(novo ?? doc, `${semExt(arquivo.name)}${sufixo}.pdf`)];
    },
  };
}

export { ACEITA_PDF };
