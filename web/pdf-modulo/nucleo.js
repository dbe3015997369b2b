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

const ehDict = (PDFLib, v) => v instanceof PDFLib.PDFDict;
const nomeDe = (v) => (v?.decodeText ? v.decodeText() : v?.asString?.() ?? '');

/** Whether a widget has its own normal appearance. */
function temAparencia(PDFLib, widget) {
  const ap = widget.dict.lookup(PDFLib.PDFName.of('AP'));
  const n = ehDict(PDFLib, ap) ? ap.lookup(PDFLib.PDFName.of('N')) : null;
  return n instanceof PDFLib.PDFStream || ehDict(PDFLib, n);
}

// Documents whose appearances were already built in this run.
const aparenciasFeitas = new WeakSet();

/**
 * Builds the appearances of the text and choice fields from their values
 * (`todos`), or only of those a reader would otherwise draw empty: the form
 * asks for /NeedAppearances or a widget has no appearance. A value the
 * standard font cannot write keeps the appearance it had.
 */
export async function refazerAparencias(doc, todos = false) {
  const PDFLib = await carregarPdfLib();
  const { PDFName, StandardFonts } = PDFLib;
  const acro = doc.catalog.lookup(PDFName.of('AcroForm'));
  if (!ehDict(PDFLib, acro)) return;
  const pede = acro.lookup(PDFName.of('NeedAppearances'))?.asBoolean?.() === true;
  let campos;
  try {
    campos = doc.getForm().getFields();
  } catch {
    return;
  }
  let fonte = null;
  for (const campo of campos) {
    if (!(campo instanceof PDFLib.PDFTextField || campo instanceof PDFLib.PDFDropdown || campo instanceof PDFLib.PDFOptionList)) continue;
    let widgets;
    try {
      widgets = campo.acroField.getWidgets();
    } catch {
      continue;
    }
    if (!todos && !pede && widgets.every((w) => temAparencia(PDFLib, w))) continue;
    for (const widget of widgets) {
      try {
        fonte ??= await doc.embedFont(StandardFonts.Helvetica);
        campo.updateWidgetAppearance(widget, fonte);
      } catch {
        // A value the standard font cannot write: the appearance stays.
      }
    }
  }
}

/**
 * Copies of one source's pages into another document that keep their form
 * fields. One copier serves the whole run, so a field with widgets on
 * several pages is copied once; the source's pages being copied map to
 * their copies and every other page to null, so a widget or a link never
 * drags a page that stays out. Appearances the source left to the reader
 * are built first, since no reader redraws them in the copy.
 */
export class CopiaDePaginas {
  static async de(destino, origem, indices) {
    const PDFLib = await carregarPdfLib();
    if (!aparenciasFeitas.has(origem)) {
      aparenciasFeitas.add(origem);
      await refazerAparencias(origem);
    }
    await origem.flush();
    return new CopiaDePaginas(PDFLib, destino, origem, indices);
  }

  constructor(PDFLib, destino, origem, indices) {
    this.PDFLib = PDFLib;
    this.destino = destino;
    this.origem = origem;
    this.fontes = origem.getPages();
    this.copiador = PDFLib.PDFObjectCopier.for(origem.context, destino.context);
    this.reservas = new Map();
    for (const i of indices) if (!this.reservas.has(i)) this.reservas.set(i, destino.context.nextRef());
    this.fontes.forEach((p, i) => this.copiador.traversedObjects.set(p.ref, this.reservas.get(i) ?? PDFLib.PDFNull));
    this.feitas = new Set();
    this.paginas = [];
  }

  /** A copy of the source's page `i` (not yet added to the document). */
  copiar(i) {
    const { PDFLib, destino } = this;
    const fonte = this.fontes[i];
    if (this.feitas.has(i) || !this.reservas.has(i)) {
      // The same page twice: the second copy is a page of its own.
      const node = PDFLib.PDFObjectCopier.for(this.origem.context, destino.context).copy(fonte.node);
      return PDFLib.PDFPage.of(node, destino.context.register(node), destino);
    }
    this.feitas.add(i);
    const node = this.copiador.copy(fonte.node);
    const ref = this.reservas.get(i);
    destino.context.assign(ref, node);
    const pagina = PDFLib.PDFPage.of(node, ref, destino);
    this.paginas.push(pagina);
    return pagina;
  }

  /** Copies the annotations `refs` of the source onto the page `pagina` of the copy. */
  anotar(pagina, refs) {
    const { PDFName, PDFArray } = this.PDFLib;
    if (!refs.length) return;
    let anots = pagina.node.lookup(PDFName.of('Annots'));
    if (!(anots instanceof PDFArray)) {
      anots = this.destino.context.obj([]);
      pagina.node.set(PDFName.of('Annots'), anots);
    }
    for (const ref of refs) {
      const copia = this.copiador.copy(ref);
      const dict = this.destino.context.lookup(copia);
      if (ehDict(this.PDFLib, dict)) dict.set(PDFName.of('P'), pagina.ref);
      anots.push(copia);
    }
    if (!this.paginas.includes(pagina)) this.paginas.push(pagina);
  }

  /**
   * Gives the copy the source's form for the fields whose widgets are on
   * the copied pages: their root fields join the copy's /AcroForm (a root
   * whose name is taken gets "_2", "_3"…), with the source's default
   * appearance and resources; widgets left on pages that stayed out are
   * taken out of their fields. A form too broken to follow is left out:
   * the pages stay as they were copied.
   */
  fechar() {
    try {
      this.levarFormulario();
    } catch {
      // The widgets stay on their pages, drawn as the source drew them.
    }
  }

  levarFormulario() {
    const { PDFLib, destino, origem } = this;
    const { PDFName, PDFArray, PDFRef, PDFHexString } = PDFLib;
    const acroOrigem = origem.catalog.lookup(PDFName.of('AcroForm'));
    if (!ehDict(PDFLib, acroOrigem)) return;
    const ctx = destino.context;
    const noPapel = new Set();
    const raizes = [];
    const vistas = new Set();
    for (const pagina of this.paginas) {
      const anots = pagina.node.lookup(PDFName.of('Annots'));
      if (!(anots instanceof PDFArray)) continue;
      for (let k = 0; k < anots.size(); k++) {
        const ref = anots.get(k);
        const dict = ref instanceof PDFRef ? ctx.lookup(ref) : null;
        if (!ehDict(PDFLib, dict) || nomeDe(dict.get(PDFName.of('Subtype'))) !== 'Widget') continue;
        noPapel.add(ref.tag);
        let raiz = ref;
        let no = dict;
        for (let d = 0; d < 32; d++) {
          const pai = no.get(PDFName.of('Parent'));
          const dictPai = pai instanceof PDFRef ? ctx.lookup(pai) : null;
          if (!ehDict(PDFLib, dictPai)) break;
          raiz = pai;
          no = dictPai;
        }
        if (!no.get(PDFName.of('T')) && raiz === ref && !no.get(PDFName.of('FT'))) continue;
        if (!vistas.has(raiz.tag)) {
          vistas.add(raiz.tag);
          raizes.push(raiz);
        }
      }
    }
    if (!raizes.length) return;
    // Keeps in each field only the widgets on the copied pages; answers whether anything is left.
    const podar = (ref, d) => {
      const no = ctx.lookup(ref);
      if (!ehDict(PDFLib, no) || d > 32) return false;
      const filhos = no.lookup(PDFName.of('Kids'));
      if (!(filhos instanceof PDFArray)) return noPapel.has(ref.tag) || nomeDe(no.get(PDFName.of('Subtype'))) !== 'Widget';
      for (let k = filhos.size() - 1; k >= 0; k--) {
        const f = filhos.get(k);
        if (f instanceof PDFRef && podar(f, d + 1)) continue;
        filhos.remove(k);
        if (f instanceof PDFRef && !noPapel.has(f.tag)) ctx.delete(f);
      }
      return filhos.size() > 0;
    };
    let acro = destino.catalog.lookup(PDFName.of('AcroForm'));
    if (!ehDict(PDFLib, acro)) {
      acro = ctx.obj({ Fields: [] });
      destino.catalog.set(PDFName.of('AcroForm'), ctx.register(acro));
    }
    let campos = acro.lookup(PDFName.of('Fields'));
    if (!(campos instanceof PDFArray)) {
      campos = ctx.obj([]);
      acro.set(PDFName.of('Fields'), campos);
    }
    const nomes = new Set();
    for (let k = 0; k < campos.size(); k++) nomes.add(nomeDe(ctx.lookup(campos.get(k))?.get?.(PDFName.of('T'))));
    for (const raiz of raizes) {
      if (!podar(raiz, 0)) continue;
      const no = ctx.lookup(raiz);
      const t = no.get(PDFName.of('T'));
      if (t) {
        let nome = nomeDe(t);
        for (let n = 2; nomes.has(nome); n++) nome = `${nomeDe(t)}_${n}`;
        if (nome !== nomeDe(t)) no.set(PDFName.of('T'), PDFHexString.fromText(nome));
        nomes.add(nome);
      }
      campos.push(raiz);
    }
    for (const chave of ['DA', 'Q']) {
      const v = acroOrigem.get(PDFName.of(chave));
      if (v && !acro.get(PDFName.of(chave))) acro.set(PDFName.of(chave), this.copiador.copy(v));
    }
    if (acroOrigem.lookup(PDFName.of('NeedAppearances'))?.asBoolean?.() === true) acro.set(PDFName.of('NeedAppearances'), PDFLib.PDFBool.True);
    const drOrigem = acroOrigem.get(PDFName.of('DR'));
    if (drOrigem) {
      const dr = acro.lookup(PDFName.of('DR'));
      if (!ehDict(PDFLib, dr)) {
        acro.set(PDFName.of('DR'), this.copiador.copy(drOrigem));
      } else {
        // Another source's resources are there: its fonts are kept, the new ones added.
        const copia = ctx.lookup(this.copiador.copy(drOrigem));
        for (const [tipo, valor] of ehDict(PDFLib, copia) ? copia.entries() : []) {
          const atual = dr.lookup(tipo);
          const novo = ctx.lookup(valor);
          if (!ehDict(PDFLib, atual) || !ehDict(PDFLib, novo)) {
            if (!atual) dr.set(tipo, valor);
            continue;
          }
          for (const [nome, v] of novo.entries()) if (!atual.get(nome)) atual.set(nome, v);
        }
      }
    }
  }
}

/** Appends copies of `origem`'s pages `indices` to `destino`, a step at a time, with their form fields. */
export async function anexarPaginas(destino, origem, indices, aoAvancar) {
  const copia = await CopiaDePaginas.de(destino, origem, indices);
  for (let i = 0; i < indices.length; i += PAGINAS_POR_PASSO) {
    for (const k of indices.slice(i, i + PAGINAS_POR_PASSO)) destino.addPage(copia.copiar(k));
    aoAvancar?.(Math.min(i + PAGINAS_POR_PASSO, indices.length));
    if (i + PAGINAS_POR_PASSO < indices.length) await ceder();
  }
  copia.fechar();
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
