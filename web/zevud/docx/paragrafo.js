// One w:p of WordprocessingML into editor blocks: resolved properties,
// runs and their marks, fields, links, numbering, and the drawings that
// split the paragraph.
import { filho, filhos, atributo, atributoR, descendentes, ramoAlternativo } from './xml.js';
import { lerPPr, lerRPr, sobrepor, cadeiaEstilos } from './propriedades.js';
import { nivelDoParagrafo, tipoDoItem, semRotulo } from './listas.js';
import { lerDesenho } from './desenhos.js';
import { ErroDocx, MENSAGENS } from './erros.js';
import { dividirPorTabulacoes } from './tabulacoes.js';
import { caractereDaFonte, ehFonteDeSimbolos, tabelaDaFonte, textoDaFonte } from './simbolos.js';
import { AVISOS_OMITIDOS } from './omitidos.js';
import { fonteValida } from '../valoresCss.js';

/** Hidden text is not shown, and a save would not keep it: the user is told once. */
export const AVISO_TEXTO_OCULTO = 'Texto oculto do documento foi removido: ele não aparece e não será salvo';
export const AVISO_NUMERACAO_TEXTO = 'A numeração com formato próprio (como “a)”, “2.1.” ou “Cláusula 1ª”) foi mantida como texto, com os mesmos números do Word: ao incluir ou apagar um item, ela não se renumera sozinha';

const CONTEINERES = new Set(['ins', 'moveTo', 'smartTag', 'customXml', 'bdo', 'dir']);
const PROTOCOLOS_LINK = /^(?:https?:|mailto:)/i;

const ESTILOS_PARAGRAFO = Object.freeze({
  title: 'title', 'título': 'title', subtitle: 'subtitle', 'subtítulo': 'subtitle',
  'no spacing': 'nospacing', 'sem espaçamento': 'nospacing', quote: 'quote', 'citação': 'quote',
  'intense quote': 'intense-quote', 'citação intensa': 'intense-quote', 'citação abnt': 'abnt', 'petição': 'peticao',
});

const ASPECTOS = Object.freeze({
  1: { font: 'Calibri Light', size: 16, color: '#2F5496' },
  2: { font: 'Calibri Light', size: 13, color: '#2F5496' },
  3: { font: 'Calibri Light', size: 12, color: '#1F3763' },
  title: { font: 'Calibri Light', size: 28, color: null },
  comum: { font: 'Calibri', size: 11, color: null },
});

/** Only web and mail addresses become links; anything else stays plain text. */
export function linkSeguro(alvo) {
  if (typeof alvo !== 'string') return null;
  const v = alvo.trim();
  return PROTOCOLOS_LINK.test(v) ? v : null;
}

/** Kind of a paragraph from its style chain (leaf first): {heading: N} or {pStyle} or {}. */
export function tipoPorEstilo(cadeia) {
  for (let i = cadeia.length - 1; i >= 0; i--) {
    const nome = cadeia[i].name;
    const m = /^(?:heading|título|titulo) ?(\d)$/.exec(nome);
    if (m && Number(m[1]) > 0) return { heading: Math.min(3, Number(m[1])) };
    if (Object.hasOwn(ESTILOS_PARAGRAFO, nome)) return { pStyle: ESTILOS_PARAGRAFO[nome] };
  }
  return {};
}

function instrucao(texto) {
  const t = texto.trim();
  const link = /^HYPERLINK\s+(?:"([^"]*)"|(\S+))/i.exec(t);
  if (link && !/\\l\b/i.test(t)) return { link: link[1] ?? link[2] };
  if (/^PAGE\b/i.test(t)) return { pagina: 'page' };
  if (/^(?:NUMPAGES|SECTIONPAGES)\b/i.test(t)) return { pagina: 'total' };
  return {};
}

/**
 * The character of a w:sym: {texto, fonte}. A code of a symbol font this
 * knows becomes its Unicode twin; any other keeps its whole code, and a
 * private-use one keeps its font, without which it shows as a box.
 */
function caractereSimbolo(hex, fonte) {
  const codigo = parseInt(hex ?? '', 16);
  if (!Number.isFinite(codigo) || codigo < 0x20 || codigo > 0x10ffff || (codigo >= 0xd800 && codigo <= 0xdfff)) return null;
  const unicode = caractereDaFonte(codigo, fonte);
  if (unicode) return { texto: unicode, fonte: null };
  const simbolo = ehFonteDeSimbolos(fonte);
  const proprio = simbolo && codigo <= 0xff ? 0xf000 + codigo : codigo;
  return { texto: String.fromCodePoint(proprio), fonte: simbolo ? fonteValida(fonte) : null };
}

/** Reads a paragraph; returns block entries {no, lista?, contextual?, styleId?} for the block reader. */
export async function lerParagrafo(p, ctx) {
  const pPr = filho(p, 'pPr');
  const direto = lerPPr(pPr);
  const cadeia = cadeiaEstilos(ctx.styles, direto.styleId ?? ctx.padraoParagrafo);
  const propsCadeia = cadeia.map((s) => s.p);
  const resolvido = sobrepor(ctx.defP, ctx.tblP, ...propsCadeia, direto);
  const base = sobrepor(ctx.defR, ...cadeia.map((s) => s.r));
  const tipo = tipoPorEstilo(cadeia);
  const rMarca = lerRPr(direto.rPr, ctx.theme);

  let aspecto = tipo.heading ? ASPECTOS[tipo.heading] : tipo.pStyle === 'title' ? ASPECTOS.title : ASPECTOS.comum;
  let markFont = null;
  let markSize = null;
  if (!tipo.heading && !tipo.pStyle) {
    const marca = sobrepor(base, rMarca);
    if (marca.font && marca.font !== 'Calibri') markFont = marca.font;
    if (marca.size && marca.size !== 11) markSize = marca.size;
    aspecto = { ...aspecto, font: markFont ? '' : aspecto.font, size: markSize ? 0 : aspecto.size };
  }

  const numId = resolvido.numId;
  let numeracao = null;
  if (numId && numId !== '0') {
    const nivel = nivelDoParagrafo(ctx.num, numId, resolvido.ilvl, cadeia);
    const definicao = ctx.contador.nivelDe(numId, nivel) ?? ctx.contador.nivelDe(numId, 0);
    const registro = definicao?.registro ?? null;
    // A level without a label leaves the paragraph as it is (its number still counts).
    const vazio = semRotulo(registro, ctx.contador.nivelDe(numId, nivel) ? nivel : 0);
    // A list item holds paragraphs only: a numbered heading keeps its number as text.
    const comoTexto = !vazio && (ctx.numComoTexto.has(ctx.num.nums.get(numId)) || Boolean(tipo.heading));
    numeracao = { nivel, registro, comoTexto, vazio };
  }

  const par = { ctx, base, aspecto, jc: resolvido.jc ?? null, links: [], campos: [], pecas: [] };
  await lerInline(p, par, 0);

  // Attributes
  let propsRecuo = resolvido;
  if (numeracao?.comoTexto || numeracao?.vazio) propsRecuo = sobrepor(ctx.defP, ctx.tblP, ...propsCadeia, numeracao.registro?.p, direto);
  const itemDeLista = numeracao && !numeracao.comoTexto && !numeracao.vazio;
  const attrs = atributosParagrafo(resolvido, propsRecuo, { itemDeLista, tipo, markFont, markSize });

  const entradas = [];
  if (resolvido.pageBreakBefore) entradas.push({ no: { type: 'pageBreak' } });
  let atual = [];
  let emitiu = false;
  let primeiro = true;
  const emitir = (forcar) => {
    if (atual.length === 0 && !forcar) return;
    entradas.push(...emitirParagrafo(atual, attrs, tipo, numeracao && primeiro ? numeracao : null, par, numId, direto, resolvido));
    primeiro = false;
    atual = [];
  };
  for (const peca of par.pecas) {
    if (peca.bloco) {
      emitir(false);
      entradas.push({ no: peca.bloco });
      emitiu = true;
    } else {
      atual.push(peca);
    }
  }
  if (atual.length > 0 || (!emitiu && primeiro)) emitir(true);
  if (direto.sectBreak && direto.sectBreak !== 'continuous') entradas.push({ no: { type: 'pageBreak' } });
  return entradas;
}

function atributosParagrafo(r, recuo, { itemDeLista, tipo, markFont, markSize }) {
  const a = {};
  if (r.jc && r.jc !== 'left') a.textAlign = r.jc;
  if (!itemDeLista) {
    if (recuo.left) a.indentLeftCm = recuo.left;
    if (recuo.first) a.indentFirstCm = recuo.first;
  }
  if (r.right) a.indentRightCm = r.right;
  a.spaceBefore = r.before ?? 0;
  a.spaceAfter = r.after ?? 0;
  const linha = r.line;
  if (linha === undefined) a.lineHeight = 1;
  else if (typeof linha === 'number') a.lineHeight = linha;
  else if (linha.startsWith('atleast:')) {
    const pt = Number(linha.slice(8));
    a.lineHeight = pt <= 18 ? 1 : `${pt}pt`;
  } else a.lineHeight = linha;
  if (r.shade) a.shade = r.shade;
  if (r.bdr) {
    const lados = Object.entries(r.bdr).filter(([, v]) => v);
    if (lados.length > 0) a.pborder = Object.fromEntries(lados);
  }
  if (tipo.pStyle) a.pStyle = tipo.pStyle;
  if (markFont) a.markFont = markFont;
  if (markSize) a.markSize = markSize;
  return a;
}

function juntarTextos(itens) {
  const saida = [];
  for (const i of itens) {
    const anterior = saida[saida.length - 1];
    if (i.type === 'text' && anterior?.type === 'text' && JSON.stringify(anterior.marks ?? []) === JSON.stringify(i.marks ?? [])) {
      anterior.text += i.text;
    } else {
      saida.push({ ...i });
    }
  }
  return saida.map((i) => {
    if (i.marks && i.marks.length === 0) delete i.marks;
    return i;
  });
}

function emitirParagrafo(itens, attrs, tipo, numeracao, par, numId, direto, resolvido) {
  const { ctx } = par;
  let conteudo = itens.map(({ no }) => no);
  let lista = null;
  if (numeracao) {
    // A level without a label still counts, so that the levels below it restart.
    const r = ctx.contador.proximo(numId, numeracao.nivel);
    if (numeracao.comoTexto) {
      const sufixo = numeracao.registro?.depois === 'space' ? ' ' : numeracao.registro?.depois === 'nothing' ? '' : '\t';
      const props = sobrepor(par.base, lerRPr(direto.rPr, ctx.theme), numeracao.registro?.r);
      if (ehFonteDeSimbolos(props.font)) delete props.font;
      const texto = (r?.texto ?? '') + sufixo;
      if (texto !== '') conteudo = [{ type: 'text', text: texto, marks: marcas({ ...props, vanish: false, caps: false }, par, null) }, ...conteudo];
      ctx.warnings.add(AVISO_NUMERACAO_TEXTO);
    } else if (!numeracao.vazio) {
      const item = tipoDoItem(numeracao.registro);
      lista = { numId, nivel: numeracao.nivel, ...item, valor: r?.valor ?? numeracao.registro?.start ?? 1 };
    }
  }
  conteudo = juntarTextos(conteudo);
  const no = tipo.heading
    ? { type: 'heading', attrs: { level: tipo.heading, ...attrs } }
    : { type: 'paragraph', attrs: { ...attrs } };
  if (conteudo.length > 0) no.content = conteudo;
  const entrada = { no, lista, contextual: Boolean(resolvido.contextual), styleId: direto.styleId ?? 'Normal' };
  if (ctx.hf && ctx.inTable === 0 && !lista) {
    const tabela = dividirPorTabulacoes(no, resolvido, ctx);
    if (tabela) return [{ no: tabela }];
  }
  return [entrada];
}

/** Marks of a run, in the schema's order. */
function marcas(props, par, link) {
  const aspecto = par.aspecto;
  const hiper = /hyperlink/i.test(props.rStyle ?? '');
  const m = [];
  if (props.bold) m.push({ type: 'bold' });
  if (props.italic) m.push({ type: 'italic' });
  if (props.underline && !hiper) m.push({ type: 'underline' });
  if (props.strike) m.push({ type: 'strike' });
  if (props.sub) m.push({ type: 'subscript' });
  if (props.sup) m.push({ type: 'superscript' });
  const estilo = {};
  if (props.font && props.font !== aspecto.font) estilo.fontFamily = props.font;
  if (props.size && props.size !== aspecto.size) estilo.fontSize = `${props.size}pt`;
  if (props.color && props.color !== aspecto.color && !hiper) estilo.color = props.color;
  if (Object.keys(estilo).length > 0) m.push({ type: 'textStyle', attrs: estilo });
  if (props.highlight) m.push({ type: 'highlight', attrs: { color: props.highlight } });
  if (link) m.push({ type: 'link', attrs: { href: link } });
  return m;
}

function linkAtual(par) {
  for (let i = par.campos.length - 1; i >= 0; i--) if (par.campos[i].link) return par.campos[i].link;
  return par.links.length > 0 ? par.links[par.links.length - 1] : null;
}

function emCodigo(par) {
  return par.campos.some((c) => c.fase === 'codigo');
}

function suprimido(par) {
  return par.campos.some((c) => c.suprimir);
}

function propsDoRun(r, par) {
  const direto = lerRPr(filho(r, 'rPr'), par.ctx.theme);
  const cadeia = direto.rStyle ? cadeiaEstilos(par.ctx.styles, direto.rStyle) : [];
  return sobrepor(par.base, ...cadeia.map((s) => s.r), direto);
}

function adicionarTexto(texto, props, par) {
  if (texto === '' || emCodigo(par) || suprimido(par)) return;
  if (props.vanish) {
    par.ctx.warnings.add(AVISO_TEXTO_OCULTO);
    return;
  }
  let p = props;
  let t = texto;
  // Text typed in a symbol font: its characters become their Unicode twins,
  // and the font goes when none is left that needs it.
  if (tabelaDaFonte(props.font)) {
    const lido = textoDaFonte(texto, props.font);
    t = lido.texto;
    if (!lido.resto) p = { ...props, font: undefined };
  }
  par.pecas.push({ no: { type: 'text', text: p.caps ? t.toUpperCase() : t, marks: marcas(p, par, linkAtual(par)) } });
}

function campoDePagina(kind, props, par) {
  par.pecas.push({ no: { type: 'pageField', attrs: { kind }, marks: marcas(props, par, null) } });
}

async function lerInline(el, par, profundidade) {
  if (profundidade > par.ctx.limites.profundidade) throw new ErroDocx('limite', MENSAGENS.aninhamento);
  for (const c of filhos(el)) {
    const nome = c.localName;
    if (nome === 'r') await lerRun(c, par);
    else if (CONTEINERES.has(nome)) await lerInline(c, par, profundidade + 1);
    else if (nome === 'sdt') await lerInline(filho(c, 'sdtContent'), par, profundidade + 1);
    else if (nome === 'hyperlink') {
      const rel = par.ctx.rels.get(atributoR(c, 'id') ?? '');
      const alvo = rel?.external ? linkSeguro(rel.target) : null;
      if (alvo) par.links.push(alvo);
      await lerInline(c, par, profundidade + 1);
      if (alvo) par.links.pop();
    } else if (nome === 'fldSimple') {
      await lerCampoSimples(c, par, profundidade);
    } else if (nome === 'AlternateContent') {
      await lerInline(ramoAlternativo(c), par, profundidade + 1);
    } else if (nome === 'oMath' || nome === 'oMathPara') {
      par.ctx.warnings.add(AVISOS_OMITIDOS.equacoes);
    }
  }
}

async function lerCampoSimples(c, par, profundidade) {
  const inst = instrucao(atributo(c, 'instr') ?? '');
  if (par.ctx.hf && inst.pagina) {
    const primeiroRun = filho(c, 'r');
    campoDePagina(inst.pagina, primeiroRun ? propsDoRun(primeiroRun, par) : par.base, par);
    return;
  }
  const alvo = inst.link ? linkSeguro(inst.link) : null;
  if (alvo) par.links.push(alvo);
  await lerInline(c, par, profundidade + 1);
  if (alvo) par.links.pop();
}

async function lerDesenhoNoParagrafo(el, par) {
  const blocos = await lerDesenho(el, par.ctx, par.jc);
  for (const b of blocos) par.pecas.push({ bloco: b });
  // An embedded object (w:object, or an o:OLEObject in VML) shows only its preview picture.
  if (el.localName === 'object' || descendentes(el, 'OLEObject').length > 0) {
    par.ctx.warnings.add(blocos.some((b) => b.type === 'image') ? AVISOS_OMITIDOS.objetoImagem : AVISOS_OMITIDOS.objetoOmitido);
  }
}

const DESENHOS = new Set(['drawing', 'pict', 'object']);

/** Whether an mc:AlternateContent of a run holds a drawing (read as one) rather than text. */
function alternativaDesenho(el) {
  return [filho(el, 'Choice'), filho(el, 'Fallback')].some((ramo) => filhos(ramo).some((c) => DESENHOS.has(c.localName)));
}

async function lerRun(r, par) {
  const props = propsDoRun(r, par);
  await lerConteudoDoRun(r, props, par, 0);
}

async function lerConteudoDoRun(r, props, par, profundidade) {
  if (profundidade > par.ctx.limites.profundidade) throw new ErroDocx('limite', MENSAGENS.aninhamento);
  for (const c of filhos(r)) {
    switch (c.localName) {
      case 't':
        adicionarTexto(c.textContent, props, par);
        break;
      case 'tab':
      case 'ptab':
        adicionarTexto('\t', props, par);
        break;
      case 'noBreakHyphen':
        adicionarTexto('-', props, par);
        break;
      case 'sym': {
        const ch = caractereSimbolo(atributo(c, 'char'), atributo(c, 'font'));
        if (ch) adicionarTexto(ch.texto, ch.fonte ? { ...props, font: ch.fonte } : props, par);
        break;
      }
      case 'br':
      case 'cr':
        if (emCodigo(par) || suprimido(par)) break;
        if (atributo(c, 'type') === 'page') par.pecas.push({ bloco: { type: 'pageBreak' } });
        else par.pecas.push({ no: { type: 'hardBreak' } });
        break;
      case 'fldChar':
        lerFldChar(c, props, par);
        break;
      case 'instrText': {
        const topo = par.campos[par.campos.length - 1];
        if (topo?.fase === 'codigo') topo.instr += c.textContent;
        break;
      }
      case 'drawing':
      case 'pict':
      case 'object':
        if (!emCodigo(par) && !suprimido(par)) await lerDesenhoNoParagrafo(c, par);
        break;
      case 'AlternateContent':
        if (!alternativaDesenho(c)) await lerConteudoDoRun(ramoAlternativo(c), props, par, profundidade + 1);
        else if (!emCodigo(par) && !suprimido(par)) await lerDesenhoNoParagrafo(c, par);
        break;
      default:
        break;
    }
  }
}

function lerFldChar(c, props, par) {
  const tipo = atributo(c, 'fldCharType');
  if (tipo === 'begin') {
    par.campos.push({ fase: 'codigo', instr: '', link: null, suprimir: false, pagina: null });
    return;
  }
  const topo = par.campos[par.campos.length - 1];
  if (!topo) return;
  if (tipo === 'separate' && topo.fase === 'codigo') {
    topo.fase = 'resultado';
    const inst = instrucao(topo.instr);
    if (inst.link) topo.link = linkSeguro(inst.link);
    if (inst.pagina && par.ctx.hf) {
      campoDePagina(inst.pagina, props, par);
      topo.suprimir = true;
      topo.pagina = inst.pagina;
    }
  } else if (tipo === 'end') {
    // A page field without a cached result still shows in a header or footer.
    if (topo.fase === 'codigo' && par.ctx.hf) {
      const inst = instrucao(topo.instr);
      par.campos.pop();
      if (inst.pagina) campoDePagina(inst.pagina, props, par);
      return;
    }
    par.campos.pop();
  }
}
