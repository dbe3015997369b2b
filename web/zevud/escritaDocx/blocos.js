// Blocks of the editor tree into paragraphs and tables: paragraph
// properties with their defaults, lists with their numbering, pictures,
// page breaks and rules.
import { Paragraph, ImageRun, PageBreak, AlignmentType, BorderStyle, ShadingType, LineRuleType } from 'docx';
import { ASPECTOS_TITULO, ESTILO_POR_PSTYLE, NIVEL_MAXIMO, recuoDoNivel, tipoOrdenado, estiloMarcador } from './estilos.js';
import { conteudoInline, propriedadesBase } from './inline.js';
import { escreverTabela } from './tabelas.js';
import { tamanhoDeExibicao } from './imagens.js';
import {
  AVISOS, TWIPS_POR_CM, TWIPS_POR_PT, TWIPS_MAXIMO, LINHA, corDocx, ladoDeBorda, numeroFinito, inteiroEntre,
} from './valores.js';

/** Nesting of lists, quotes and tables beyond which content is not written. */
export const LIMITE_ANINHAMENTO = 64;
export const AVISO_ANINHAMENTO = 'Um trecho com listas ou tabelas aninhadas demais não foi gravado';

const ALINHAMENTOS = Object.freeze({
  left: AlignmentType.LEFT, center: AlignmentType.CENTER, right: AlignmentType.RIGHT, justify: AlignmentType.JUSTIFIED,
});

function nivelDoTitulo(no) {
  const n = Math.round(numeroFinito(no.attrs?.level) ?? 1);
  return Math.min(3, Math.max(1, n));
}

/** Spacing defaults in pt and as a line multiple of a paragraph or heading. */
function padroesDeEspaco(no) {
  if (no.type === 'heading') return { antes: ASPECTOS_TITULO[nivelDoTitulo(no)].antes / TWIPS_POR_PT, depois: 0, linha: 1.08 };
  const estilo = no.attrs?.pStyle;
  if (estilo === 'title' || estilo === 'nospacing') return { antes: 0, depois: 0, linha: 1 };
  return { antes: 0, depois: 8, linha: 1.08 };
}

function twipsDePt(pt) {
  return inteiroEntre(pt * TWIPS_POR_PT, 0, TWIPS_MAXIMO);
}

function twipsDeCm(cm) {
  return inteiroEntre(cm * TWIPS_POR_CM, -TWIPS_MAXIMO, TWIPS_MAXIMO);
}

function espacamento(no) {
  const padrao = padroesDeEspaco(no);
  const a = no.attrs ?? {};
  const antes = numeroFinito(a.spaceBefore);
  const depois = numeroFinito(a.spaceAfter);
  const s = {
    before: twipsDePt(antes ?? padrao.antes),
    after: twipsDePt(depois ?? padrao.depois),
  };
  // "14pt" is an exact height; a plain number is a multiple of the line.
  const emPt = typeof a.lineHeight === 'string' && /pt\s*$/i.test(a.lineHeight);
  const valor = numeroFinito(a.lineHeight);
  if (emPt && valor > 0) {
    s.line = twipsDePt(valor);
    s.lineRule = LineRuleType.EXACT;
  } else {
    s.line = inteiroEntre((!emPt && valor > 0 ? valor : padrao.linha) * LINHA, 1, TWIPS_MAXIMO);
    s.lineRule = LineRuleType.AUTO;
  }
  return s;
}

function recuos(a) {
  const r = {};
  const esquerda = numeroFinito(a.indentLeftCm) ?? (numeroFinito(a.indent) ?? 0) * 1.25;
  if (esquerda) r.left = twipsDeCm(esquerda);
  const direita = numeroFinito(a.indentRightCm);
  if (direita) r.right = twipsDeCm(direita);
  const primeira = numeroFinito(a.indentFirstCm);
  if (primeira > 0) r.firstLine = twipsDeCm(primeira);
  else if (primeira < 0) r.hanging = twipsDeCm(-primeira);
  for (const k of Object.keys(r)) if (r[k] === 0) delete r[k];
  return Object.keys(r).length > 0 ? r : null;
}

const LADOS = Object.freeze([['t', 'top'], ['r', 'right'], ['b', 'bottom'], ['l', 'left']]);

function bordasDoParagrafo(pborder) {
  if (pborder === null || typeof pborder !== 'object') return null;
  const b = {};
  for (const [chave, lado] of LADOS) {
    const s = ladoDeBorda(pborder[chave], true);
    if (s) b[lado] = s;
  }
  return Object.keys(b).length > 0 ? b : null;
}

/**
 * Paragraph options of a paragraph or heading: spacing, indents, alignment,
 * borders, shading, style and the paragraph mark's run properties.
 */
export function propriedadesDoParagrafo(no, ctx) {
  const a = no.attrs ?? {};
  const p = { spacing: espacamento(no) };
  const indent = recuos(a);
  if (indent) p.indent = indent;
  if (Object.hasOwn(ALINHAMENTOS, a.textAlign)) p.alignment = ALINHAMENTOS[a.textAlign];
  const border = bordasDoParagrafo(a.pborder);
  if (border) p.border = border;
  const sombra = corDocx(a.shade);
  if (sombra) p.shading = { type: ShadingType.CLEAR, fill: sombra, color: 'auto' };
  if (no.type === 'heading') p.style = `Heading${nivelDoTitulo(no)}`;
  else if (Object.hasOwn(ESTILO_POR_PSTYLE, a.pStyle)) p.style = ESTILO_POR_PSTYLE[a.pStyle];
  const marca = propriedadesBase(a, ctx.avisos);
  if (Object.keys(marca).length > 0) p.run = marca;
  return p;
}

/** A paragraph or heading; `lista` is {reference, level, instance} inside a list, `continuacao` an item's later paragraph. */
function escreverParagrafo(no, ctx, lista = null, continuacao = null) {
  const props = propriedadesDoParagrafo(no, ctx);
  if (lista) props.numbering = { ...lista, custom: true };
  if (continuacao !== null && !props.indent?.left) props.indent = { ...props.indent, left: recuoDoNivel(continuacao) };
  const base = propriedadesBase(no.attrs, ctx.avisos);
  return new Paragraph({ ...props, children: conteudoInline(no.content, base, ctx) });
}

function escreverImagem(no, ctx) {
  const imagem = ctx.imagens.get(no.attrs?.src) ?? null;
  if (!imagem) {
    ctx.avisos.add(AVISOS.imagem);
    return [];
  }
  const largura = numeroFinito(no.attrs?.width);
  const altura = numeroFinito(no.attrs?.height);
  const tamanho = tamanhoDeExibicao(largura > 0 ? largura : null, altura > 0 ? altura : null, imagem, ctx.contentPx);
  const alinhamento = no.attrs?.align === 'center' || no.attrs?.align === 'right' ? ALINHAMENTOS[no.attrs.align] : AlignmentType.LEFT;
  return [new Paragraph({
    alignment: alinhamento,
    spacing: { after: ctx.imgAfter },
    children: [new ImageRun({ type: imagem.tipo, data: imagem.marca, transformation: { width: tamanho.largura, height: tamanho.altura } })],
  })];
}

function escreverLista(no, ctx, profundidade) {
  const ordenada = no.type === 'orderedList';
  const nivel = Math.min(NIVEL_MAXIMO, ctx.nivelLista + 1);
  let reference;
  let instance = 0;
  if (ordenada) {
    ctx.contagem.orderedInstances += 1;
    instance = ctx.contagem.orderedInstances;
    const tipo = tipoOrdenado(no.attrs?.type);
    const inicio = Math.round(numeroFinito(no.attrs?.start) ?? 1);
    // Word counts from 0 to 32767.
    const s = Math.min(32767, Math.max(0, inicio));
    if (s === 1) reference = `ol-${tipo}`;
    else {
      reference = `ol-${tipo}-${nivel}-de-${s}`;
      ctx.listasComInicio.set(reference, { tipo, nivel, inicio: s });
    }
  } else {
    reference = `ul-${estiloMarcador(no.attrs?.listStyle)}`;
  }
  const numeracao = { reference, level: nivel, instance };
  const interno = { ...ctx, nivelLista: ctx.nivelLista + 1 };
  const saida = [];
  for (const item of Array.isArray(no.content) ? no.content : []) {
    let numerado = false;
    for (const filho of Array.isArray(item?.content) ? item.content : []) {
      if (filho?.type === 'paragraph' || filho?.type === 'heading') {
        // One number per item: the item's later paragraphs line up with its text, unnumbered.
        saida.push(numerado ? escreverParagrafo(filho, interno, null, nivel) : escreverParagrafo(filho, interno, numeracao));
        numerado = true;
      } else {
        saida.push(...escreverBloco(filho, interno, profundidade + 1));
      }
    }
  }
  return saida;
}

/** File children (paragraphs and tables) of one block. */
export function escreverBloco(no, ctx, profundidade = 0) {
  if (profundidade > LIMITE_ANINHAMENTO) {
    ctx.avisos.add(AVISO_ANINHAMENTO);
    return [];
  }
  switch (no?.type) {
    case 'paragraph':
    case 'heading':
      return [escreverParagrafo(no, ctx)];
    case 'bulletList':
    case 'orderedList':
      return escreverLista(no, ctx, profundidade);
    case 'table': {
      const tabela = escreverTabela(no, ctx, (blocos, c) => escreverBlocos(blocos, c, profundidade + 1));
      return tabela ? [tabela] : [];
    }
    case 'image':
      return escreverImagem(no, ctx);
    case 'pageBreak':
      return [new Paragraph({ children: [new PageBreak()] })];
    case 'horizontalRule':
      return [new Paragraph({
        spacing: { after: 120 },
        border: { bottom: { style: BorderStyle.SINGLE, size: 6, color: '000000', space: 1 } },
      })];
    case 'blockquote':
      return escreverBlocos(no.content, ctx, profundidade + 1);
    default:
      return [];
  }
}

/** File children of a block list. */
export function escreverBlocos(blocos, ctx, profundidade = 0) {
  const saida = [];
  for (const b of Array.isArray(blocos) ? blocos : []) saida.push(...escreverBloco(b, ctx, profundidade));
  return saida;
}
