// Inline content of a paragraph into runs: marks as run properties, tabs
// and line breaks, page-number fields and external links.
import { TextRun, ExternalHyperlink, Tab, PageNumber, ShadingType, UnderlineType } from 'docx';
import { corDocx, numeroFinito, inteiroEntre, textoXml, alvoDeLink, primeiraFonte } from './valores.js';

const COR_LINK = '0563C1';
const DESTAQUE_PADRAO = 'FFFF00';
// Word keeps font sizes between 1 and 1638 pt.
const MEIOS_PONTOS = Object.freeze({ minimo: 2, maximo: 3276 });

/** Half-points of a size in pt (a number or a text such as "12pt"), or null. */
export function meiosPontos(valor) {
  const n = numeroFinito(valor);
  return n !== null && n > 0 ? inteiroEntre(n * 2, MEIOS_PONTOS.minimo, MEIOS_PONTOS.maximo) : null;
}

/** Base run properties of a paragraph: its mark font and size. */
export function propriedadesBase(attrs, avisos) {
  const base = {};
  const fonte = primeiraFonte(attrs?.markFont, avisos);
  if (fonte) base.font = fonte;
  const tamanho = meiosPontos(attrs?.markSize);
  if (tamanho) base.size = tamanho;
  return base;
}

const ESTILOS_DE_CARACTERE = Object.freeze({
  strong: { bold: true },
  emph: { italics: true },
  'subtle-emph': { italics: true, cor: '404040' },
  'intense-emph': { italics: true, cor: '4472C4' },
  'subtle-ref': { smallCaps: true, cor: '5A5A5A' },
});

/** Run properties of a node's marks over the base properties; `link` is the link's target when inside one. */
function propriedadesDasMarcas(marcas, base, avisos) {
  const p = { ...base };
  let cor = null;
  for (const m of Array.isArray(marcas) ? marcas : []) {
    const a = m?.attrs ?? {};
    switch (m?.type) {
      case 'bold': p.bold = true; break;
      case 'italic': p.italics = true; break;
      case 'underline': p.underline = { type: UnderlineType.SINGLE }; break;
      case 'strike': p.strike = true; break;
      case 'subscript': p.subScript = true; break;
      case 'superscript': p.superScript = true; break;
      case 'textStyle': {
        const fonte = primeiraFonte(a.fontFamily, avisos);
        if (fonte) p.font = fonte;
        const tamanho = meiosPontos(a.fontSize);
        if (tamanho) p.size = tamanho;
        const c = corDocx(a.color);
        if (c) cor = c;
        break;
      }
      case 'highlight': {
        // The editor shows a highlight without a colour of its own in yellow.
        const fill = a.color == null || a.color === '' ? DESTAQUE_PADRAO : corDocx(a.color);
        if (fill) p.shading = { type: ShadingType.CLEAR, fill, color: 'auto' };
        break;
      }
      case 'charStyle': {
        const estilo = Object.hasOwn(ESTILOS_DE_CARACTERE, a.name) ? ESTILOS_DE_CARACTERE[a.name] : null;
        if (!estilo) break;
        const { cor: corEstilo, ...resto } = estilo;
        Object.assign(p, resto);
        if (corEstilo && !cor) cor = corEstilo;
        break;
      }
      default: break;
    }
  }
  if (cor) p.color = cor;
  return p;
}

function hrefDe(no) {
  const link = Array.isArray(no.marks) ? no.marks.find((m) => m?.type === 'link') : null;
  return link ? link.attrs?.href ?? null : null;
}

function runsDeTexto(texto, props, avisos) {
  const limpo = textoXml(texto, avisos);
  if (limpo === '') return [];
  if (!limpo.includes('\t')) return [new TextRun({ ...props, text: limpo })];
  const filhos = [];
  limpo.split('\t').forEach((parte, i) => {
    if (i > 0) filhos.push(new Tab());
    if (parte !== '') filhos.push(parte);
  });
  return [new TextRun({ ...props, children: filhos })];
}

function runDoNo(no, base, ctx, emLink) {
  if (no?.type === 'hardBreak') return [new TextRun({ break: 1 })];
  if (no?.type === 'pageField') {
    const props = propriedadesDasMarcas(no.marks, base, ctx.avisos);
    const campo = no.attrs?.kind === 'total' ? PageNumber.TOTAL_PAGES : PageNumber.CURRENT;
    return [new TextRun({ ...props, children: [campo] })];
  }
  if (no?.type !== 'text' || typeof no.text !== 'string') return [];
  const props = propriedadesDasMarcas(no.marks, base, ctx.avisos);
  if (emLink) {
    // Link text without a colour of its own also takes Word's link style, which readers know as link look.
    if (!props.color) Object.assign(props, { color: COR_LINK, style: 'Hyperlink' });
    props.underline = { type: UnderlineType.SINGLE };
  }
  return runsDeTexto(no.text, props, ctx.avisos);
}

/**
 * Paragraph children of inline content: runs, and external links around
 * the runs of neighbouring nodes that link to one target. `base` holds the
 * paragraph's base run properties.
 */
export function conteudoInline(nos, base, ctx) {
  const saida = [];
  const lista = Array.isArray(nos) ? nos : [];
  for (let i = 0; i < lista.length;) {
    const href = lista[i]?.type === 'text' ? hrefDe(lista[i]) : null;
    if (href === null) {
      saida.push(...runDoNo(lista[i], base, ctx, false));
      i += 1;
      continue;
    }
    let fim = i + 1;
    while (fim < lista.length && lista[fim]?.type === 'text' && hrefDe(lista[fim]) === href) fim += 1;
    const alvo = alvoDeLink(href, ctx.avisos);
    const runs = lista.slice(i, fim).flatMap((no) => runDoNo(no, base, ctx, alvo !== null));
    if (alvo !== null && runs.length > 0) saida.push(new ExternalHyperlink({ link: alvo, children: runs }));
    else saida.push(...runs);
    i = fim;
  }
  return saida;
}
