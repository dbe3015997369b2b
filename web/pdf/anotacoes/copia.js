// The annotated copy: the marks of the screen written into a new PDF as real
// Highlight, Ink and Text annotations, each with its own appearance, by
// pdf-lib over the document's bytes. Points are taken from the page as shown
// (rotation applied, origin at the top left) through the rendering viewport
// of that page, so a rotated page or one with an offset crop box gets its
// annotations where they were drawn.
import { repararComprimentos } from '../../pdf-modulo/nucleo.js';

/** Where the page finds pdf-lib: the browser PDF tools module's copy. */
export const ENDERECO_PDF_LIB = 'pdf-modulo/vendor/pdf-lib.min.js';

export const MENSAGENS_COPIA = Object.freeze({
  carregar: 'Não foi possível carregar o gravador de PDF.',
  semBiblioteca: 'Não foi possível carregar o gravador de PDF: o arquivo dele não trouxe a biblioteca (pdf-lib).',
  criptografado: 'Este PDF é criptografado (protegido por senha ou com restrições de uso): não dá para gravar uma cópia anotada dele.',
  incompleta: 'Não foi possível gravar as anotações: a cópia ficou incompleta (o PDF parece danificado).',
  leitura: 'O gravador de PDF não conseguiu ler este documento para montar a cópia anotada.',
  gravacao: 'O gravador de PDF não conseguiu montar a cópia anotada.',
  coordenada: 'Uma anotação tem uma posição inválida e a cópia não foi gravada.',
  demorou: 'O gravador de PDF demorou demais com este documento (ele parece danificado) e a cópia anotada não foi gravada.',
});

/**
 * A failure of the annotated copy: `message` is the sentence for the user,
 * `detalhe` the library's own text (shown only on request), or "".
 */
export class ErroCopiaAnotada extends Error {
  constructor(message, detalhe = '') {
    super(message);
    this.name = 'ErroCopiaAnotada';
    this.detalhe = detalhe;
  }
}

/** Pen width in page units, on screen and in the file. */
export const LARGURA_CANETA = 3;
/** The note icon's side in page units. */
export const LADO_NOTA = 20;

const APARENCIA_NOTA = '1 0.85 0.2 rg 0 0 20 20 re f 0.45 0.35 0 RG 0.8 w 0.4 0.4 19.2 19.2 re S '
  + '4 14 m 16 14 l S 4 9.5 m 16 9.5 l S 4 5 m 11 5 l S';
const COR_NOTA = [1, 0.85, 0.2];
// Objects parsed and written between two turns of the event loop.
const OBJETOS_POR_VOLTA = 2000;

let carga = null;

/**
 * pdf-lib, loaded once from the module's vendor folder (every caller shares
 * the wait). A failed load is forgotten, so the next call tries again.
 * @param {Document} [doc]
 */
export function carregarPdfLib(doc = globalThis.document) {
  if (globalThis.PDFLib) return Promise.resolve(globalThis.PDFLib);
  if (carga) return carga;
  carga = new Promise((ok, falhar) => {
    if (!doc) {
      falhar(new ErroCopiaAnotada(MENSAGENS_COPIA.carregar));
      return;
    }
    const script = doc.createElement('script');
    script.src = ENDERECO_PDF_LIB;
    script.onload = () => {
      if (globalThis.PDFLib) ok(globalThis.PDFLib);
      else falhar(new ErroCopiaAnotada(MENSAGENS_COPIA.semBiblioteca));
    };
    script.onerror = () => {
      script.remove();
      falhar(new ErroCopiaAnotada(MENSAGENS_COPIA.carregar));
    };
    doc.head.append(script);
  });
  carga.catch(() => { carga = null; });
  return carga;
}

/** A coordinate as written: at most two decimals, never "-0", never an exponent. */
export function numeroPdf(n) {
  if (!Number.isFinite(n)) throw new ErroCopiaAnotada(MENSAGENS_COPIA.coordenada);
  const r = Math.round(n * 100) / 100;
  if (r === 0) return '0';
  return r.toFixed(2).replace(/\.?0+$/, '');
}

const arred = (n) => Number(numeroPdf(n));

/** "#rrggbb" as three numbers in 0..1 (two decimals). */
export function corPdf(hex) {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(String(hex));
  if (!m) return [1, 0.9, 0];
  return [m[1], m[2], m[3]].map((c) => arred(Number.parseInt(c, 16) / 255));
}

/** The text as a PDF hexadecimal string in UTF-16BE with its byte-order mark. */
export function textoUtf16Hex(texto) {
  let hex = 'FEFF';
  for (let i = 0; i < texto.length; i++) hex += texto.charCodeAt(i).toString(16).toUpperCase().padStart(4, '0');
  return hex;
}

function caixaDe(pontos, folga = 0) {
  let x1 = Infinity; let y1 = Infinity; let x2 = -Infinity; let y2 = -Infinity;
  for (const [x, y] of pontos) {
    x1 = Math.min(x1, x); y1 = Math.min(y1, y); x2 = Math.max(x2, x); y2 = Math.max(y2, y);
  }
  return [x1 - folga, y1 - folga, x2 + folga, y2 + folga];
}

/** Whether the byte sequence "ByteRange" occurs in the bytes (a signed document). */
export function temAssinatura(bytes) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const alvo = [0x42, 0x79, 0x74, 0x65, 0x52, 0x61, 0x6e, 0x67, 0x65];
  let i = b.indexOf(alvo[0]);
  while (i >= 0 && i <= b.length - alvo.length) {
    let k = 1;
    while (k < alvo.length && b[i + k] === alvo[k]) k++;
    if (k === alvo.length) return true;
    i = b.indexOf(alvo[0], i + 1);
  }
  return false;
}

/** The marks grouped by page, pages in the order first met in the list. */
export function porPagina(lista) {
  const grupos = new Map();
  for (const a of lista) {
    if (!grupos.has(a.pagina)) grupos.set(a.pagina, []);
    grupos.get(a.pagina).push(a);
  }
  return grupos;
}

/**
 * The annotations of one mark in PDF terms, from a function `paraPdf(x, y)`
 * that turns page units into user-space points: a list of
 * {subtipo, rect, quad?, tinta?, cor, conteudo?, aparencia, bbox, multiplicar?}.
 * Kept apart from pdf-lib so the geometry can be read on its own.
 */
export function anotacoesPdf(a, paraPdf) {
  const P = (x, y) => paraPdf(x, y).map(arred);
  if (a.tipo === 'hl') {
    const cor = corPdf(a.cor);
    return a.rects.map(([x, y, w, h]) => {
      const p1 = P(x, y); const p2 = P(x + w, y); const p3 = P(x, y + h); const p4 = P(x + w, y + h);
      const rect = caixaDe([p1, p2, p3, p4]);
      const aparencia = `/GS gs ${cor.map(numeroPdf).join(' ')} rg ${p1.map(numeroPdf).join(' ')} m ${p2.map(numeroPdf).join(' ')} l `
        + `${p4.map(numeroPdf).join(' ')} l ${p3.map(numeroPdf).join(' ')} l h f`;
      return { subtipo: 'Highlight', rect, quad: [...p1, ...p2, ...p3, ...p4], cor, aparencia, bbox: rect, multiplicar: true };
    });
  }
  if (a.tipo === 'ink') {
    const cor = corPdf(a.cor);
    const pontos = a.pontos.map(([x, y]) => P(x, y));
    const rect = caixaDe(pontos, LARGURA_CANETA).map(arred);
    const caminho = pontos.map((p, i) => `${p.map(numeroPdf).join(' ')} ${i === 0 ? 'm' : 'l'}`).join(' ');
    const aparencia = `${cor.map(numeroPdf).join(' ')} RG ${LARGURA_CANETA} w 1 J 1 j ${caminho} S`;
    return [{ subtipo: 'Ink', rect, tinta: pontos.flat(), cor, aparencia, bbox: rect }];
  }
  if (a.tipo === 'nota') {
    const [px, py] = P(a.x, a.y);
    const rect = [px, arred(py - LADO_NOTA), arred(px + LADO_NOTA), py];
    return [{ subtipo: 'Text', rect, cor: COR_NOTA, conteudo: a.texto, aparencia: APARENCIA_NOTA, bbox: [0, 0, LADO_NOTA, LADO_NOTA] }];
  }
  return [];
}

// Adds an annotation reference to the page's /Annots, keeping an existing
// array where it is (a direct array in the page, or an indirect object).
function acrescentarAnotacao(PDFLib, pagina, ref) {
  const { PDFName, PDFArray, PDFRef } = PDFLib;
  const contexto = pagina.doc.context;
  const no = pagina.node;
  const atual = no.get(PDFName.of('Annots'));
  const lista = atual instanceof PDFRef ? contexto.lookup(atual) : atual;
  if (lista instanceof PDFArray) lista.push(ref);
  else no.set(PDFName.of('Annots'), contexto.obj([ref]));
}

function escrever(PDFLib, doc, pagina, anot) {
  const { PDFName, PDFHexString, PDFNumber } = PDFLib;
  const ctx = doc.context;
  const numeros = (lista) => ctx.obj(lista.map((n) => PDFNumber.of(arred(n))));
  const recursos = anot.multiplicar
    ? { ExtGState: { GS: { Type: 'ExtGState', BM: 'Multiply' } } }
    : null;
  const dicionarioForma = { Type: 'XObject', Subtype: 'Form', BBox: numeros(anot.bbox) };
  if (recursos) dicionarioForma.Resources = recursos;
  else dicionarioForma.Resources = {};
  const aparencia = ctx.register(ctx.stream(anot.aparencia, dicionarioForma));
  const campos = new Map();
  campos.set('Type', PDFName.of('Annot'));
  campos.set('Subtype', PDFName.of(anot.subtipo));
  campos.set('Rect', numeros(anot.rect));
  if (anot.subtipo === 'Highlight') {
    campos.set('QuadPoints', numeros(anot.quad));
    campos.set('C', numeros(anot.cor));
    campos.set('F', PDFNumber.of(4));
    campos.set('CA', PDFNumber.of(1));
  } else if (anot.subtipo === 'Ink') {
    campos.set('InkList', ctx.obj([numeros(anot.tinta)]));
    campos.set('BS', ctx.obj({ W: LARGURA_CANETA }));
    campos.set('C', numeros(anot.cor));
    campos.set('F', PDFNumber.of(4));
  } else {
    campos.set('Contents', PDFHexString.of(textoUtf16Hex(anot.conteudo)));
    campos.set('Name', PDFName.of('Note'));
    campos.set('C', numeros(anot.cor));
    campos.set('F', PDFNumber.of(28));
  }
  campos.set('AP', ctx.obj({ N: aparencia }));
  const dicionario = ctx.obj({});
  for (const [k, v] of campos) dicionario.set(PDFName.of(k), v);
  acrescentarAnotacao(PDFLib, pagina, ctx.register(dicionario));
}

/** Whether pdf-lib refused the document for its encryption. */
function ehCriptografia(PDFLib, e) {
  return (PDFLib.EncryptedPDFError && e instanceof PDFLib.EncryptedPDFError)
    || /is encrypted/i.test(String(e?.message ?? ''));
}

const detalheDe = (e) => String(e?.message ?? e ?? '').split('\n')[0].trim().slice(0, 300);

/**
 * The annotations of the marks in PDF terms, page by page: [[page number,
 * [annotation…]]…]. `viewport(n)` answers (or promises) page n's rendering
 * viewport at scale 1 ({convertToPdfPoint}). Plain data, so it can be handed
 * to the writer in a worker.
 */
export async function anotacoesPorPagina(lista, viewport) {
  const saida = [];
  for (const [numero, marcas] of porPagina(lista)) {
    const vp = await viewport(numero);
    const paraPdf = (x, y) => vp.convertToPdfPoint(x, y);
    saida.push([numero, marcas.flatMap((marca) => anotacoesPdf(marca, paraPdf))]);
  }
  return saida;
}

/**
 * Writes the annotations (as `anotacoesPorPagina` gives them) into a copy
 * of `bytes` with pdf-lib; `paginasMostradas` is the page count of the
 * document on screen. Every failure is an `ErroCopiaAnotada` in Portuguese,
 * pdf-lib's text kept apart as its `detalhe`.
 */
export async function gravarCopiaAnotada(PDFLib, bytes, paginasAnotadas, paginasMostradas = 0) {
  let doc;
  try {
    doc = await PDFLib.PDFDocument.load(bytes, {
      updateMetadata: false, parseSpeed: OBJETOS_POR_VOLTA, throwOnInvalidObject: false,
    });
  } catch (e) {
    if (ehCriptografia(PDFLib, e)) throw new ErroCopiaAnotada(MENSAGENS_COPIA.criptografado);
    throw new ErroCopiaAnotada(MENSAGENS_COPIA.leitura, detalheDe(e));
  }
  if (doc.isEncrypted) throw new ErroCopiaAnotada(MENSAGENS_COPIA.criptografado);
  let paginas;
  try {
    repararComprimentos(PDFLib, doc, bytes);
    paginas = doc.getPages();
  } catch (e) {
    throw new ErroCopiaAnotada(MENSAGENS_COPIA.leitura, detalheDe(e));
  }
  if (paginas.length < paginasMostradas) throw new ErroCopiaAnotada(MENSAGENS_COPIA.incompleta);
  try {
    for (const [numero, anotacoes] of paginasAnotadas) {
      const pagina = paginas[numero - 1];
      if (!pagina) throw new ErroCopiaAnotada(MENSAGENS_COPIA.incompleta);
      for (const anot of anotacoes) escrever(PDFLib, doc, pagina, anot);
    }
    return await doc.save({ objectsPerTick: OBJETOS_POR_VOLTA, updateFieldAppearances: false, addDefaultPage: false });
  } catch (e) {
    if (e instanceof ErroCopiaAnotada) throw e;
    throw new ErroCopiaAnotada(MENSAGENS_COPIA.gravacao, detalheDe(e));
  }
}

/**
 * Builds the annotated copy in this thread. `viewport(n)` answers (or
 * promises) page n's rendering viewport at scale 1 ({convertToPdfPoint});
 * `paginasMostradas` is the page count of the document on screen. Answers
 * the new file's bytes; fails with an `ErroCopiaAnotada` in Portuguese.
 * @param {object} PDFLib
 * @param {Uint8Array|ArrayBuffer} bytes
 * @param {object[]} lista the marks
 * @param {{viewport: (n: number) => any, paginasMostradas?: number}} opcoes
 */
export async function montarCopiaAnotada(PDFLib, bytes, lista, { viewport, paginasMostradas = 0 }) {
  return gravarCopiaAnotada(PDFLib, bytes, await anotacoesPorPagina(lista, viewport), paginasMostradas);
}

/** Where the page finds the worker that writes annotated copies. */
export const ENDERECO_TRABALHADOR = 'js/copia-anotada.js';

/** How long the writer may take before the copy is refused: a minute, and a second more per MB. */
export const limiteCopiaMs = (tamanho) => 60000 + Math.ceil(tamanho / 1048576) * 1000;

/**
 * Builds the annotated copy in a worker that is ended when it runs past
 * `limiteMs` (pdf-lib can work for minutes on some damaged files, out of
 * reach of any pause of its own). Same answer and failures as
 * `montarCopiaAnotada`, plus the refusal `MENSAGENS_COPIA.demorou`.
 */
export async function montarCopiaEmTrabalhador(bytes, lista, {
  viewport, paginasMostradas = 0, limiteMs = limiteCopiaMs(bytes.byteLength ?? bytes.length), janela = globalThis,
}) {
  const anotacoes = await anotacoesPorPagina(lista, viewport);
  const base = janela.document?.baseURI ?? janela.location?.href;
  // A web view that cannot start the worker writes the copy in the page, without the bound.
  const naPagina = async () => gravarCopiaAnotada(await carregarPdfLib(janela.document), bytes, anotacoes, paginasMostradas);
  let trabalhador;
  try {
    trabalhador = new janela.Worker(new URL(ENDERECO_TRABALHADOR, base).href);
  } catch {
    return naPagina();
  }
  const copia = new Uint8Array(bytes).slice();
  return new Promise((ok, falhar) => {
    const relogio = janela.setTimeout(() => {
      trabalhador.terminate();
      falhar(new ErroCopiaAnotada(MENSAGENS_COPIA.demorou));
    }, limiteMs);
    const fim = () => {
      janela.clearTimeout(relogio);
      trabalhador.terminate();
    };
    trabalhador.onmessage = ({ data }) => {
      fim();
      if (data?.bytes) ok(data.bytes);
      else falhar(new ErroCopiaAnotada(data?.mensagem || MENSAGENS_COPIA.gravacao, data?.detalhe ?? ''));
    };
    // The worker answers every failure of its own: an error here is its script not loading.
    trabalhador.onerror = (ev) => {
      ev.preventDefault?.();
      fim();
      naPagina().then(ok, falhar);
    };
    trabalhador.postMessage({
      pdfLib: new URL(ENDERECO_PDF_LIB, base).href, bytes: copia, anotacoes, paginasMostradas,
    }, [copia.buffer]);
  });
}
