// Reader of WordprocessingML packages (.docx, .dotx) into a document
// snapshot of the word processor, with warnings for what was dropped.
import { filho, filhos, descendentes, atributo, atributoR, ligado, ramoAlternativo } from './docx/xml.js';
import { Pacote, LIMITES, caminhoAlvo } from './docx/pacote.js';
import { ErroDocx, MENSAGENS } from './docx/erros.js';
import { AVISOS_OMITIDOS, novaContagem, contarOmitidos, avisosOmitidos } from './docx/omitidos.js';
import { lerTema, lerEstilos, lerPPr, sobrepor, cadeiaEstilos, twipsParaCm } from './docx/propriedades.js';
import { lerNumeracao, criarContador, nivelDoParagrafo, nivelSimples, agruparListas } from './docx/listas.js';
import { lerParagrafo } from './docx/paragrafo.js';
import { lerTabela } from './docx/tabelas.js';
import {
  PX_PER_CM, defaultPageSetup, defaultHeaderFooter, detectPageSize, contentWidthPx, pageSizePx, isEmptyBlocks,
} from './modelo.js';

export { ErroDocx, LIMITES as LIMITES_DOCX, MENSAGENS as MENSAGENS_DOCX };

const TWIPS_POR_PX = 15;
const MARGEM_PADRAO_TWIPS = 1440;

function numeroAtributo(el, nome) {
  const v = Number(atributo(el, nome));
  return Number.isFinite(v) ? v : null;
}

/** Page record and header/footer distances of a w:sectPr. */
function lerPagina(sect) {
  const page = defaultPageSetup();
  let headerDist = 1.25;
  let footerDist = 1.25;
  const pgSz = filho(sect, 'pgSz');
  if (pgSz) {
    const w = (numeroAtributo(pgSz, 'w') ?? 0) / TWIPS_POR_PX;
    const h = (numeroAtributo(pgSz, 'h') ?? 0) / TWIPS_POR_PX;
    if (w && h) Object.assign(page, detectPageSize(w, h));
  }
  const pgMar = filho(sect, 'pgMar');
  if (pgMar) {
    for (const lado of ['top', 'bottom', 'left', 'right']) {
      const cm = twipsParaCm(Math.abs(numeroAtributo(pgMar, lado) ?? MARGEM_PADRAO_TWIPS));
      page[lado] = cm === 0 ? 2.54 : cm;
    }
    page.margin = 'custom';
    const cabecalho = numeroAtributo(pgMar, 'header');
    const rodape = numeroAtributo(pgMar, 'footer');
    if (cabecalho !== null) headerDist = twipsParaCm(cabecalho);
    if (rodape !== null) footerDist = twipsParaCm(rodape);
  }
  return { page, headerDist, footerDist };
}

/** Neighbouring paragraphs with contextual spacing and one style lose the space between them. */
function espacamentoContextual(entradas) {
  for (let i = 1; i < entradas.length; i++) {
    const a = entradas[i - 1];
    const b = entradas[i];
    if (a.contextual && b.contextual && a.styleId === b.styleId) {
      a.no.attrs.spaceAfter = 0;
      b.no.attrs.spaceBefore = 0;
    }
  }
}

async function lerEntradas(el, ctx, profundidade, entradas = []) {
  if (profundidade > ctx.limites.profundidade) throw new ErroDocx('limite', MENSAGENS.aninhamento);
  for (const c of filhos(el)) {
    const antes = entradas.length;
    switch (c.localName) {
      case 'p': entradas.push(...await lerParagrafo(c, ctx)); break;
      case 'tbl': entradas.push({ no: await lerTabela(c, ctx) }); break;
      case 'sdt': await lerEntradas(filho(c, 'sdtContent'), ctx, profundidade + 1, entradas); break;
      case 'customXml': await lerEntradas(c, ctx, profundidade + 1, entradas); break;
      case 'AlternateContent': await lerEntradas(ramoAlternativo(c), ctx, profundidade + 1, entradas); break;
      // The target of w:altChunk is another file (HTML, RTF), not WordprocessingML: it is never parsed here.
      case 'altChunk': ctx.warnings.add(AVISOS_OMITIDOS.trechoIncorporado); break;
      default: break;
    }
    ctx.contagem.blocos += entradas.length - antes;
    if (ctx.contagem.blocos > ctx.limites.blocos) throw new ErroDocx('limite', MENSAGENS.blocosDemais);
  }
  return entradas;
}

/** Blocks of a block container (body, cell, text box, header or footer part). */
async function lerBlocos(el, ctx) {
  const profundidade = (ctx.profundidade ?? 0) + 1;
  if (profundidade > ctx.limites.profundidade) throw new ErroDocx('limite', MENSAGENS.aninhamento);
  const interno = { ...ctx, profundidade };
  const entradas = await lerEntradas(el, interno, profundidade);
  espacamentoContextual(entradas);
  return agruparListas(entradas);
}

/**
 * Abstract numbering ids that some paragraph of the part uses at a level
 * that is not simple: their numbers are written into the text.
 */
function numeracaoComoTexto(raiz, ctx) {
  const ids = new Set();
  // A package without lists has no level to find: the pass is skipped.
  if (ctx.num.nums.size === 0) return ids;
  for (const p of descendentes(raiz, 'p')) {
    const direto = lerPPr(filho(p, 'pPr'));
    const cadeia = cadeiaEstilos(ctx.styles, direto.styleId ?? ctx.padraoParagrafo);
    const r = sobrepor(ctx.defP, ...cadeia.map((s) => s.p), direto);
    if (!r.numId || r.numId === '0') continue;
    const nivel = nivelDoParagrafo(ctx.num, r.numId, r.ilvl, cadeia);
    const definicao = ctx.contador.nivelDe(r.numId, nivel) ?? ctx.contador.nivelDe(r.numId, 0);
    const indice = ctx.contador.nivelDe(r.numId, nivel) ? nivel : 0;
    if (!nivelSimples(definicao?.registro ?? null, indice)) ids.add(ctx.num.nums.get(r.numId));
  }
  return ids;
}

function contextoDaParte(base, raiz, rels, hf) {
  const ctx = { ...base, rels, hf, tblP: null, inTable: 0, txDepth: 0, profundidade: 0, contador: criarContador(base.num) };
  ctx.numComoTexto = numeracaoComoTexto(raiz, ctx);
  contarOmitidos(raiz, base.omitidos);
  return ctx;
}

async function lerParteCabecalho(base, sect, tipoRef, tipo, page, distCm) {
  const nome = tipoRef === 'header' ? 'headerReference' : 'footerReference';
  const ref = filhos(sect, nome).find((r) => (atributo(r, 'type') ?? 'default') === tipo);
  const rel = ref ? base.relsDocumento.get(atributoR(ref, 'id') ?? '') : null;
  if (!rel || rel.external) return { blocos: [], layers: [] };
  const caminho = caminhoAlvo(rel.target);
  const xml = await base.pacote.xml(caminho, base.Parser);
  if (!xml) return { blocos: [], layers: [] };
  const rels = await base.pacote.relacoes(caminho, base.Parser);
  const { w: pw, h: ph } = pageSizePx(page);
  const hf = { kind: tipoRef, page, pw, ph, distPx: Math.round(distCm * PX_PER_CM), layers: [] };
  const ctx = contextoDaParte(base, xml.documentElement, rels, hf);
  const blocos = await lerBlocos(xml.documentElement, ctx);
  return { blocos: isEmptyBlocks(blocos) ? [] : blocos, layers: hf.layers };
}

/**
 * Whether the section has its own even-page header or footer with content
 * that Word shows (the document's settings turn even pages on).
 */
async function temPaginasPares(base, sect, page, headerDist, footerDist) {
  if (!filhos(sect, 'headerReference').concat(filhos(sect, 'footerReference')).some((r) => atributo(r, 'type') === 'even')) return false;
  const ajustes = await base.pacote.xml('word/settings.xml', base.Parser);
  if (!ligado(filho(ajustes?.documentElement, 'evenAndOddHeaders'))) return false;
  // Read aside, so that what the even parts hold neither warns nor counts.
  const aparte = { ...base, warnings: new Set(), omitidos: novaContagem(), contagem: { blocos: 0 } };
  for (const tipoRef of ['header', 'footer']) {
    const { blocos, layers } = await lerParteCabecalho(aparte, sect, tipoRef, 'even', page, tipoRef === 'header' ? headerDist : footerDist);
    if (blocos.length > 0 || layers.length > 0) return true;
  }
  return false;
}

/**
 * The sections after the first (1-based numbers) whose own header, and
 * those whose own footer, has content and is not one the first section
 * shows: none of them is kept. A section that names no part of its own
 * shows the one before it; one that names a part of the first section
 * shows what is kept.
 */
async function outrasSecoesComCabecalho(base, secoes, page, headerDist, footerDist) {
  const saida = { header: [], footer: [] };
  const [primeira, ...outras] = secoes;
  if (outras.length === 0) return saida;
  const alvo = (ref) => {
    const rel = base.relsDocumento.get(atributoR(ref, 'id') ?? '');
    return rel && !rel.external ? caminhoAlvo(rel.target) : null;
  };
  const referencias = (sect, tipoRef) => filhos(sect, tipoRef === 'header' ? 'headerReference' : 'footerReference')
    .filter((r) => {
      const tipo = atributo(r, 'type') ?? 'default';
      return tipo === 'default' || (tipo === 'first' && ligado(filho(sect, 'titlePg')) === true);
    });
  const mantidas = new Set(['header', 'footer'].flatMap((t) => referencias(primeira, t).map(alvo)).filter(Boolean));
  // Read aside, so that what these parts hold neither warns nor counts.
  const aparte = { ...base, warnings: new Set(), omitidos: novaContagem(), contagem: { blocos: 0 } };
  const comConteudo = new Map();
  for (const [i, sect] of outras.entries()) {
    for (const tipoRef of ['header', 'footer']) {
      for (const ref of referencias(sect, tipoRef)) {
        const caminho = alvo(ref);
        if (!caminho || mantidas.has(caminho)) continue;
        if (!comConteudo.has(caminho)) {
          const { blocos, layers } = await lerParteCabecalho(aparte, sect, tipoRef, atributo(ref, 'type') ?? 'default', page,
            tipoRef === 'header' ? headerDist : footerDist);
          comConteudo.set(caminho, blocos.length > 0 || layers.length > 0);
        }
        if (comConteudo.get(caminho) && !saida[tipoRef].includes(i + 2)) saida[tipoRef].push(i + 2);
      }
    }
  }
  return saida;
}

/**
 * Reads a .docx or .dotx package: `data` is an ArrayBuffer, a typed array
 * or a Blob. Returns {doc, page, hf, warnings}. Every failure is an
 * ErroDocx whose message is a Portuguese sentence for the user: not a
 * package (an empty file, a renamed text file, an old .doc), a damaged or
 * encrypted one, one that is not a Word document, one that declares a
 * DOCTYPE, or one past the reader's limits. `opcoes.DOMParser` is the XML
 * parser class (the page's own by default); `opcoes.limites` overrides the
 * limits.
 */
export async function importDocx(data, opcoes = {}) {
  const Parser = opcoes.DOMParser ?? globalThis.DOMParser;
  if (typeof Parser !== 'function') throw new TypeError('importDocx: nenhum DOMParser disponível');
  const limites = { ...LIMITES, ...opcoes.limites };
  const pacote = await Pacote.abrir(data, limites);
  if (!pacote.existe('word/document.xml')) throw new ErroDocx('formato', MENSAGENS.naoDocx);

  const relsDocumento = await pacote.relacoes('word/document.xml', Parser);
  const theme = lerTema(await pacote.xml('word/theme/theme1.xml', Parser));
  const estilos = lerEstilos(await pacote.xml('word/styles.xml', Parser), theme);
  const num = lerNumeracao(await pacote.xml('word/numbering.xml', Parser), theme);
  const documento = await pacote.xml('word/document.xml', Parser);
  const corpo = documento ? filho(documento.documentElement, 'body') : null;
  if (!corpo) throw new ErroDocx('formato', MENSAGENS.semCorpo);

  // The sections in order: each paragraph that ends one, then the body's last.
  // The properties a tracked change replaced are no section.
  const secoes = descendentes(corpo, 'sectPr').filter((s) => s.parentNode?.localName !== 'sectPrChange');
  const sect = secoes[0] ?? null;
  const { page, headerDist, footerDist } = lerPagina(sect);
  const warnings = new Set();
  const base = {
    pacote, Parser, limites, theme, num, warnings, relsDocumento,
    styles: estilos.styles, defR: estilos.defR, defP: estilos.defP, padraoParagrafo: estilos.padraoParagrafo,
    contentPx: contentWidthPx(page), lerBlocos, imagens: new Map(),
    omitidos: novaContagem(), contagem: { blocos: 0 },
  };

  const ctxCorpo = contextoDaParte(base, corpo, relsDocumento, null);
  const blocos = await lerBlocos(corpo, ctxCorpo);
  while (blocos.length > 0 && blocos[blocos.length - 1].type === 'pageBreak') blocos.pop();
  if (blocos.length === 0) blocos.push({ type: 'paragraph' });

  const hf = defaultHeaderFooter();
  hf.headerDist = headerDist;
  hf.footerDist = footerDist;
  if (sect) {
    const primeira = ligado(filho(sect, 'titlePg')) === true;
    hf.diffFirst = primeira;
    const partes = [['header', 'header', 'default'], ['footer', 'footer', 'default']];
    if (primeira) partes.push(['firstHeader', 'header', 'first'], ['firstFooter', 'footer', 'first']);
    for (const [campo, tipoRef, tipo] of partes) {
      const dist = tipoRef === 'header' ? headerDist : footerDist;
      const { blocos: b, layers } = await lerParteCabecalho(base, sect, tipoRef, tipo, page, dist);
      hf[campo] = b;
      const paginas = tipo === 'first' ? 'first' : primeira ? 'rest' : 'all';
      for (const l of layers) hf.bg.push({ ...l, pages: paginas });
    }
    if (await temPaginasPares(base, sect, page, headerDist, footerDist)) warnings.add(AVISOS_OMITIDOS.paginasPares);
    const outras = await outrasSecoesComCabecalho(base, secoes, page, headerDist, footerDist);
    if (outras.header.length > 0 || outras.footer.length > 0) warnings.add(AVISOS_OMITIDOS.outrasSecoes(outras.header, outras.footer));
  }
  for (const aviso of avisosOmitidos(base.omitidos)) warnings.add(aviso);

  return { doc: { type: 'doc', content: blocos }, page, hf, warnings: [...warnings] };
}
