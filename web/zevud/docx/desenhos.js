// Drawings of a run (w:drawing, w:pict, mc:AlternateContent): text boxes
// read as ordinary blocks, pictures as image blocks or, behind the text of
// a header or footer, as letterhead layers.
import { filho, descendentes, dentroDe, atributoR, atributoSimples } from './xml.js';
import { caminhoAlvo, base64 } from './pacote.js';
import { PX_PER_CM } from '../modelo.js';
import { AVISOS_OMITIDOS } from './omitidos.js';

export const AVISOS_DESENHO = Object.freeze({
  imagemCorpo: (ext) => `Imagem .${ext} não suportada foi ignorada`,
  imagemCabecalho: (ext) => `Uma imagem .${ext} no cabeçalho ou rodapé não é suportada: ficou um espaço vazio no lugar (salve a logomarca como PNG ou JPG e insira de novo)`,
  caixasCorpo: 'Caixas de texto foram convertidas em parágrafos comuns (o texto foi mantido, mas a posição original não)',
  caixasCabecalho: 'Caixas de texto no cabeçalho ou rodapé foram convertidas em parágrafos comuns (o texto foi mantido, mas a posição original não): confira o cabeçalho',
  wordart: 'Marca d’água de texto (WordArt) no cabeçalho ou rodapé não é suportada e foi ignorada',
  formas: 'Formas no cabeçalho ou rodapé não são suportadas e foram ignoradas',
});

export const TIPOS_IMAGEM = Object.freeze({
  png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', bmp: 'image/bmp',
  svg: 'image/svg+xml', webp: 'image/webp',
});

// One pixel, blue at half opacity: stands in for an unsupported header or footer picture.
export const PNG_LUGAR = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYPhfDwACggF/FjslngAAAABJRU5ErkJggg==';

const EMU_POR_PX = 9525;
const PROFUNDIDADE_CAIXAS = 3;
const COBERTURA_FUNDO = 0.85;

function ramoCaixas(el) {
  if (el.localName !== 'AlternateContent') return el;
  const escolha = filho(el, 'Choice');
  if (escolha && descendentes(escolha, 'txbxContent').length > 0) return escolha;
  return filho(el, 'Fallback') ?? escolha ?? el;
}

function ramoImagem(el) {
  if (el.localName !== 'AlternateContent') return el;
  const escolha = filho(el, 'Choice');
  const temImagem = (r) => r && (descendentes(r, 'blip').length > 0 || descendentes(r, 'imagedata').length > 0);
  if (temImagem(escolha)) return escolha;
  return filho(el, 'Fallback') ?? escolha ?? el;
}

function caixasDeTexto(raiz) {
  return descendentes(raiz, 'txbxContent').filter((c) => !dentroDe(c, 'txbxContent', raiz));
}

function temConteudo(blocos) {
  const visitar = (n) => {
    if (n.type === 'text' && n.text.trim() !== '') return true;
    if (n.type === 'image' || n.type === 'pageField') return true;
    return (n.content ?? []).some(visitar);
  };
  return blocos.some(visitar);
}

function emuParaPx(texto) {
  const n = Number(texto);
  return Number.isFinite(n) ? n / EMU_POR_PX : 0;
}

/** VML length (pt, in, cm, mm, px or a bare number) in px, or null. */
export function comprimentoVml(texto) {
  const m = /^\s*(-?\d*\.?\d+)\s*(pt|in|cm|mm|px)?\s*$/i.exec(texto ?? '');
  if (!m) return null;
  const v = Number(m[1]);
  switch ((m[2] ?? 'px').toLowerCase()) {
    case 'pt': return (v * 4) / 3;
    case 'in': return v * 96;
    case 'cm': return v * PX_PER_CM;
    case 'mm': return v * 3.7795;
    default: return v;
  }
}

function estiloVml(texto) {
  const decl = {};
  for (const parte of (texto ?? '').split(';')) {
    const i = parte.indexOf(':');
    if (i > 0) decl[parte.slice(0, i).trim().toLowerCase()] = parte.slice(i + 1).trim();
  }
  return decl;
}

function margensPx(page) {
  return { top: page.top * PX_PER_CM, bottom: page.bottom * PX_PER_CM, left: page.left * PX_PER_CM, right: page.right * PX_PER_CM };
}

function alinhar(inicio, tamanho, caixa, alinhamento, fallback) {
  if (alinhamento === 'center') return inicio + (tamanho - caixa) / 2;
  if (alinhamento === 'right' || alinhamento === 'outside' || alinhamento === 'bottom') return inicio + tamanho - caixa;
  if (alinhamento === 'left' || alinhamento === 'inside' || alinhamento === 'top') return inicio;
  return fallback;
}

function inicioForaDaPagina(hf) {
  return hf.kind === 'header' ? hf.distPx : hf.ph - hf.distPx - 18;
}

/** Position {x, y} in px on the page of an anchored DrawingML picture of a header or footer. */
export function posicaoAncora(ancora, w, h, hf) {
  const m = margensPx(hf.page);
  const posH = filho(ancora, 'positionH');
  const relH = atributoSimples(posH, 'relativeFrom') ?? 'page';
  const desvioH = emuParaPx(filho(posH, 'posOffset')?.textContent ?? 0);
  const alinhaH = filho(posH, 'align')?.textContent.trim() ?? null;
  const [iniH, largura] = relH === 'page' ? [0, hf.pw] : [m.left, hf.pw - m.left - m.right];
  let x = alinhar(iniH, largura, w, alinhaH, iniH + desvioH);
  if (!alinhaH && relH === 'rightMargin') x = hf.pw - m.right + desvioH;

  const posV = filho(ancora, 'positionV');
  const relV = atributoSimples(posV, 'relativeFrom') ?? 'page';
  const desvioV = emuParaPx(filho(posV, 'posOffset')?.textContent ?? 0);
  const alinhaV = filho(posV, 'align')?.textContent.trim() ?? null;
  let iniV, altura;
  if (relV === 'page') [iniV, altura] = [0, hf.ph];
  else if (['margin', 'topMargin', 'bottomMargin', 'insideMargin', 'outsideMargin'].includes(relV)) [iniV, altura] = [m.top, hf.ph - m.top - m.bottom];
  else [iniV, altura] = [inicioForaDaPagina(hf), 0];
  const y = alinhar(iniV, altura, h, alinhaV, iniV + desvioV);
  return { x: Math.round(x), y: Math.round(y) };
}

/** Position {x, y} in px of a VML shape from its style declarations. */
export function posicaoVml(decl, w, h, hf) {
  const m = margensPx(hf.page);
  const [iniH, largura] = decl['mso-position-horizontal-relative'] === 'page' ? [0, hf.pw] : [m.left, hf.pw - m.left - m.right];
  const relV = decl['mso-position-vertical-relative'];
  const alturaTexto = hf.ph - m.top - m.bottom;
  const [iniV, altura] = relV === 'page' ? [0, hf.ph] : relV === 'margin' ? [m.top, alturaTexto] : [inicioForaDaPagina(hf), alturaTexto];
  const ah = decl['mso-position-horizontal'];
  const av = decl['mso-position-vertical'];
  const x = ah === 'center' || ah === 'right' ? alinhar(iniH, largura, w, ah) : iniH + (comprimentoVml(decl['margin-left']) ?? 0);
  const y = av === 'center' || av === 'bottom' ? alinhar(iniV, altura, h, av) : iniV + (comprimentoVml(decl['margin-top']) ?? 0);
  return { x: Math.round(x), y: Math.round(y) };
}

function camada(src, caixa, hf) {
  if (caixa.w >= COBERTURA_FUNDO * hf.pw && caixa.h >= COBERTURA_FUNDO * hf.ph) return { src, fit: 'fill' };
  return { src, fit: 'rect', x: caixa.x, y: caixa.y, w: caixa.w, h: caixa.h };
}

function alinhamentoPorCentro(x, w, pw) {
  const centro = x + w / 2;
  if (centro < pw / 3) return 'left';
  if (centro > (2 * pw) / 3) return 'right';
  return 'center';
}

function ancestral(el, nome, limite) {
  for (let p = el.parentNode; p && p !== limite; p = p.parentNode) {
    if (p.nodeType === 1 && p.localName === nome) return p;
  }
  return null;
}

function primeiraImagem(raiz) {
  const candidatos = descendentes(raiz, '*')
    .filter((el) => (el.localName === 'blip' || el.localName === 'imagedata') && !dentroDe(el, 'txbxContent', raiz));
  for (const el of candidatos) {
    const id = el.localName === 'blip' ? atributoR(el, 'embed') : atributoR(el, 'id');
    if (id) return { el, id };
  }
  return null;
}

/**
 * Reads one drawing of a paragraph. Returns the blocks that take its
 * place (text-box content or one image); letterhead layers and warnings
 * go into the context. `alinhamentoParagrafo` is the paragraph's jc.
 */
export async function lerDesenho(el, ctx, alinhamentoParagrafo) {
  const hf = ctx.hf;
  const raizCaixas = ramoCaixas(el);
  const caixas = caixasDeTexto(raizCaixas);
  const wordart = descendentes(el, 'textpath').length > 0;
  if (caixas.length > 0 && !wordart && ctx.txDepth < PROFUNDIDADE_CAIXAS) {
    const interno = { ...ctx, txDepth: ctx.txDepth + 1 };
    const blocos = [];
    for (const caixa of caixas) blocos.push(...await ctx.lerBlocos(caixa, interno));
    if (temConteudo(blocos)) {
      ctx.warnings.add(hf ? AVISOS_DESENHO.caixasCabecalho : AVISOS_DESENHO.caixasCorpo);
      return blocos;
    }
  }

  const raiz = ramoImagem(el);
  const imagem = primeiraImagem(raiz);
  if (!imagem) {
    if (hf) {
      if (wordart) ctx.warnings.add(AVISOS_DESENHO.wordart);
      else if (descendentes(el, 'wsp').length > 0 && el.localName !== 'pict' && caixas.length === 0) ctx.warnings.add(AVISOS_DESENHO.formas);
    } else if (el.localName !== 'object') {
      ctx.warnings.add(AVISOS_OMITIDOS.formasCorpo);
    }
    return [];
  }

  const rel = ctx.rels.get(imagem.id);
  if (!rel || rel.external) return [];
  const caminho = caminhoAlvo(rel.target);
  const ext = (/\.([^./]+)$/.exec(caminho)?.[1] ?? '').toLowerCase();
  const tipo = Object.hasOwn(TIPOS_IMAGEM, ext) ? TIPOS_IMAGEM[ext] : null;

  const vml = imagem.el.localName === 'imagedata';
  const ancora = vml ? null : ancestral(imagem.el, 'anchor', raiz);
  const extensao = descendentes(raiz, 'extent')[0];
  let w = extensao ? Math.round(emuParaPx(atributoSimples(extensao, 'cx'))) : null;
  let h = extensao ? Math.round(emuParaPx(atributoSimples(extensao, 'cy'))) : null;
  if (!extensao && el.localName === 'object') {
    // An embedded object's preview takes the size of its VML shape.
    const decl = estiloVml(atributoSimples(imagem.el.parentNode, 'style'));
    const lw = comprimentoVml(decl.width);
    const lh = comprimentoVml(decl.height);
    if (lw > 0 && lh > 0) [w, h] = [Math.round(lw), Math.round(lh)];
  }

  let posicao = null;
  let atras = false;
  if (hf && ancora && w && h) {
    posicao = posicaoAncora(ancora, w, h, hf);
    atras = atributoSimples(ancora, 'behindDoc') === '1' || filho(ancora, 'wrapNone') !== null;
  } else if (hf && vml) {
    const forma = imagem.el.parentNode?.localName === 'shape' || imagem.el.parentNode?.localName === 'rect'
      ? imagem.el.parentNode
      : descendentes(raiz, 'shape')[0] ?? descendentes(raiz, 'rect')[0];
    const decl = estiloVml(atributoSimples(forma, 'style'));
    const lw = comprimentoVml(decl.width);
    const lh = comprimentoVml(decl.height);
    if (decl.position === 'absolute' && lw && lh) {
      w = Math.round(lw);
      h = Math.round(lh);
      posicao = posicaoVml(decl, w, h, hf);
      atras = Number.parseInt(decl['z-index'] ?? '0', 10) < 0;
    }
  }

  let src;
  if (!tipo) {
    ctx.warnings.add(hf ? AVISOS_DESENHO.imagemCabecalho(ext) : AVISOS_DESENHO.imagemCorpo(ext));
    if (!hf || (ancora && atras)) return [];
    src = PNG_LUGAR;
  } else {
    // A logo repeated on many pages is unpacked and encoded once.
    if (!ctx.imagens.has(caminho)) {
      const bytes = await ctx.pacote.bytes(caminho);
      ctx.imagens.set(caminho, bytes ? `data:${tipo};base64,${base64(bytes)}` : null);
    }
    src = ctx.imagens.get(caminho);
    if (!src) return [];
  }

  if (hf && posicao && atras && tipo) {
    hf.layers.push(camada(src, { x: posicao.x, y: posicao.y, w, h }, hf));
    return [];
  }

  if (w && h && w > ctx.contentPx) {
    h = Math.round((h * ctx.contentPx) / w);
    w = ctx.contentPx;
  }
  let align = alinhamentoParagrafo === 'center' || alinhamentoParagrafo === 'right' ? alinhamentoParagrafo : null;
  if (hf && ancora && posicao) align = alinhamentoPorCentro(posicao.x, w, hf.pw);
  return [{ type: 'image', attrs: { src, width: w, height: h, align } }];
}
