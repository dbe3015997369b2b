// Writer of the word processor's document snapshot into a WordprocessingML
// package (.docx), with warnings for what could not be written.
import JSZip from 'jszip';
import { Document, Packer, Paragraph, PageOrientation, hashedId } from 'docx';
import { defaultPageSetup, pageSizePx, contentWidthPx, normalizeHeaderFooter, placeBackground } from './modelo.js';
import { estilosDeParagrafo, padroesDoDocumento, definicoesDeNumeracao } from './escritaDocx/estilos.js';
import { escreverBlocos } from './escritaDocx/blocos.js';
import { escreverCabecalhos, temPrimeiraPagina } from './escritaDocx/cabecalhos.js';
import { prepararImagem, converterComCanvas } from './escritaDocx/imagens.js';
import { comBlob } from '../shared/bytes.js';
import {
  TWIPS_POR_PX, TWIPS_POR_CM, TWIPS_MAXIMO, ErroEscritaDocx, MENSAGEM_FALHA, numeroFinito, inteiroEntre, textoXml,
} from './escritaDocx/valores.js';

export { AVISOS as AVISOS_DOCX, ErroEscritaDocx } from './escritaDocx/valores.js';
export { converterComCanvas } from './escritaDocx/imagens.js';

const CRIADOR = 'Corvalindo Zevud';
const MIME_DOCX = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
const IMAGEM_NO_CORPO = 160;

/** The page record over the defaults; margins that are not finite non-negative numbers take the default. */
function paginaValida(page) {
  const p = { ...defaultPageSetup(), ...(page && typeof page === 'object' ? page : {}) };
  const padrao = defaultPageSetup();
  for (const lado of ['top', 'bottom', 'left', 'right']) {
    const v = numeroFinito(p[lado]);
    p[lado] = v !== null && v >= 0 ? v : padrao[lado];
  }
  return p;
}

/**
 * Adds the picture sources of the blocks (image blocks at any depth) to
 * `saida`, with the largest size each is shown at (null when never given):
 * a vector picture is drawn once, at that size.
 */
function fontesDeImagens(blocos, saida) {
  const pilha = Array.isArray(blocos) ? [...blocos] : [];
  while (pilha.length > 0) {
    const no = pilha.pop();
    if (no?.type === 'image' && typeof no.attrs?.src === 'string') anotarFonte(saida, no.attrs.src, exibicaoDe(no.attrs));
    if (Array.isArray(no?.content)) pilha.push(...no.content);
  }
}

function anotarFonte(fontes, src, exibicao) {
  const antes = fontes.get(src) ?? null;
  if (!antes || !exibicao) fontes.set(src, antes ?? exibicao);
  else fontes.set(src, { largura: Math.max(antes.largura, exibicao.largura), altura: Math.max(antes.altura, exibicao.altura) });
}

function exibicaoDe(attrs) {
  const largura = numeroFinito(attrs.width);
  const altura = numeroFinito(attrs.height);
  return largura > 0 && altura > 0 ? { largura, altura } : null;
}

function mesmosBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * Pictures of the snapshot ready to write: src -> {tipo, bytes, largura,
 * altura, marca} or null. The docx library names each picture's file by a
 * hash of the bytes it is given, computed in script over every byte (seconds
 * for a photograph), and compresses it again with the text: it is given
 * `marca`, a few bytes of its own, and the package gets the picture's bytes
 * afterwards (see comImagens).
 */
async function prepararImagens(doc, hf, paginaPx, converter) {
  const fontes = new Map();
  fontesDeImagens(doc.content, fontes);
  for (const campo of ['header', 'footer', 'firstHeader', 'firstFooter']) fontesDeImagens(hf[campo], fontes);
  for (const camada of hf.bg) {
    const caixa = placeBackground(camada, paginaPx.w, paginaPx.h);
    anotarFonte(fontes, camada.src, { largura: numeroFinito(caixa.w) ?? paginaPx.w, altura: numeroFinito(caixa.h) ?? paginaPx.h });
  }
  const imagens = new Map();
  await Promise.all([...fontes].map(async ([src, exibicao]) => {
    imagens.set(src, await prepararImagem(src, converter, exibicao));
  }));
  // The same picture under two addresses is one file: a picture of the same type and length is compared byte by byte.
  const vistas = new Map();
  let n = 0;
  for (const [src] of fontes) {
    const imagem = imagens.get(src);
    if (!imagem) continue;
    const chave = `${imagem.tipo}:${imagem.bytes.length}`;
    const igual = (vistas.get(chave) ?? []).find((outra) => mesmosBytes(outra.bytes, imagem.bytes));
    imagem.marca = igual?.marca ?? new TextEncoder().encode(`corvalindo-imagem-${n++}`);
    if (!igual) vistas.set(chave, [...(vistas.get(chave) ?? []), imagem]);
  }
  return imagens;
}

/**
 * Writes a document snapshot {doc, page, hf} as a .docx package.
 * Returns {bytes, blob, warnings}: the package's bytes (what a save hands
 * to the file system), the same as a Blob made on first use, and the
 * warnings, the distinct sentences about
 * content that could not be written, in first-seen order. Content that
 * cannot be written never throws; a failure of the docx library rejects
 * with an ErroEscritaDocx whose `cause` is the library's error.
 * `opcoes.converterImagem(src, exibicao)` draws SVG and WebP pictures into
 * PNG (default: the page's canvas, `converterComCanvas`); where there is
 * none those pictures are dropped with a warning.
 */
export async function exportDocx(snapshot, titulo = 'Documento', opcoes = {}) {
  const converter = opcoes.converterImagem === undefined ? converterComCanvas : opcoes.converterImagem;
  const page = paginaValida(snapshot?.page);
  const contentPx = contentWidthPx(page);
  const paginaPx = pageSizePx(page);
  const hf = normalizeHeaderFooter(snapshot?.hf, contentPx);
  const doc = snapshot?.doc && typeof snapshot.doc === 'object' ? snapshot.doc : { type: 'doc', content: [] };
  try {
    const ctx = {
      contentPx, paginaPx, avisos: new Set(), imgAfter: IMAGEM_NO_CORPO, nivelLista: -1,
      contagem: { orderedInstances: 0 }, listasComInicio: new Map(),
      imagens: await prepararImagens(doc, hf, paginaPx, converter),
    };
    return await empacotar(doc, page, hf, paginaPx, ctx, titulo);
  } catch (e) {
    if (e instanceof ErroEscritaDocx) throw e;
    throw new ErroEscritaDocx('biblioteca', MENSAGEM_FALHA, { cause: e });
  }
}

/** Builds the document object of the docx library and packs it. */
async function empacotar(doc, page, hf, paginaPx, ctx, titulo) {
  const { avisos } = ctx;
  const corpo = escreverBlocos(doc.content, ctx);
  if (corpo.length === 0) corpo.push(new Paragraph({}));
  const { headers, footers } = escreverCabecalhos(hf, ctx);

  const largura = Math.min(paginaPx.w, paginaPx.h);
  const altura = Math.max(paginaPx.w, paginaPx.h);
  // Word's pages and margins stay within 22 inches.
  const cm = (v) => inteiroEntre(v * TWIPS_POR_CM, 0, TWIPS_MAXIMO);
  const lado = (px) => inteiroEntre(px * TWIPS_POR_PX, TWIPS_POR_PX, TWIPS_MAXIMO);
  const secao = {
    properties: {
      titlePage: temPrimeiraPagina(hf) || undefined,
      page: {
        size: {
          width: lado(largura),
          height: lado(altura),
          orientation: page.landscape ? PageOrientation.LANDSCAPE : PageOrientation.PORTRAIT,
        },
        margin: {
          top: cm(page.top), bottom: cm(page.bottom), left: cm(page.left), right: cm(page.right),
          header: cm(hf.headerDist), footer: cm(hf.footerDist),
        },
      },
    },
    children: corpo,
  };
  if (headers) secao.headers = headers;
  if (footers) secao.footers = footers;

  const documento = new Document({
    creator: CRIADOR,
    lastModifiedBy: CRIADOR,
    title: textoXml(String(titulo ?? ''), avisos),
    styles: { default: { document: padroesDoDocumento() }, paragraphStyles: estilosDeParagrafo() },
    numbering: { config: definicoesDeNumeracao(ctx.listasComInicio) },
    sections: [secao],
  });
  const pacote = new Uint8Array(await Packer.toArrayBuffer(documento));
  return comBlob(await comImagens(pacote, ctx.imagens), MIME_DOCX, [...avisos]);
}

/**
 * The package with each picture's own bytes in the file the library wrote
 * for its `marca`, as they are: pictures are compressed already, so they
 * are stored, and the parts the library compressed are kept as they are.
 */
async function comImagens(pacote, imagens) {
  const prontas = [...imagens.values()].filter(Boolean);
  if (prontas.length === 0) return pacote;
  const zip = await JSZip.loadAsync(pacote);
  for (const imagem of prontas) {
    const nome = `word/media/${hashedId(imagem.marca)}.${imagem.tipo}`;
    if (zip.file(nome)) zip.file(nome, imagem.bytes, { binary: true, compression: 'STORE' });
  }
  return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' });
}
