// Headers and footers of the section: the default and first-page parts,
// and the letterhead layers that ride in the header as pictures behind
// the text, placed on the page.
import {
  Header, Footer, Paragraph, Table, ImageRun, LineRuleType,
  HorizontalPositionRelativeFrom, VerticalPositionRelativeFrom, TextWrappingType,
} from 'docx';
import { isEmptyBlocks, placeBackground, backgroundOnPage } from '../modelo.js';
import { escreverBlocos } from './blocos.js';
import { AVISOS, EMU_POR_PX, pxDeDesenho } from './valores.js';

/** Whether the first page takes parts of its own: a different first page, or a layer on the first page or the others only. */
export function temPrimeiraPagina(hf) {
  return Boolean(hf.diffFirst) || hf.bg.some((l) => l.pages !== 'all');
}

function figuraDaCamada(camada, indice, pagina, ctx) {
  const imagem = ctx.imagens.get(camada.src) ?? null;
  if (!imagem) {
    ctx.avisos.add(AVISOS.imagemFundo);
    return null;
  }
  const caixa = placeBackground(camada, pagina.w, pagina.h);
  const largura = pxDeDesenho(caixa.w, 1);
  const altura = pxDeDesenho(caixa.h, 1);
  return new ImageRun({
    type: imagem.tipo,
    data: imagem.marca,
    transformation: { width: largura, height: altura },
    floating: {
      horizontalPosition: { relative: HorizontalPositionRelativeFrom.PAGE, offset: pxDeDesenho(caixa.x) * EMU_POR_PX },
      verticalPosition: { relative: VerticalPositionRelativeFrom.PAGE, offset: pxDeDesenho(caixa.y) * EMU_POR_PX },
      behindDocument: true,
      allowOverlap: true,
      lockAnchor: false,
      wrap: { type: TextWrappingType.NONE },
      // Later layers lie above earlier ones, as on the page view.
      zIndex: indice + 1,
    },
  });
}

/** Children of one part: its blocks and, at the front of its first paragraph, its layers. */
function conteudoDaParte(blocos, camadas, ctx) {
  const filhos = isEmptyBlocks(blocos) ? [] : escreverBlocos(blocos, ctx);
  const figuras = camadas.map((c, i) => figuraDaCamada(c, i, ctx.paginaPx, ctx)).filter(Boolean);
  if (figuras.length > 0) {
    const primeiro = filhos.find((f) => f instanceof Paragraph);
    if (primeiro) {
      for (let i = figuras.length - 1; i >= 0; i--) primeiro.addRunToFront(figuras[i]);
    } else {
      filhos.unshift(new Paragraph({ spacing: { before: 0, after: 0 }, children: figuras }));
    }
  }
  if (filhos.length > 0 && filhos[filhos.length - 1] instanceof Table) {
    filhos.push(new Paragraph({ spacing: { before: 0, after: 0, line: 20, lineRule: LineRuleType.EXACT } }));
  }
  return filhos;
}

/**
 * Headers and footers of the section, {headers, footers}, each with
 * `default` and, when the first page takes its own, `first`; empty when
 * neither has content.
 */
export function escreverCabecalhos(hf, ctx) {
  const primeira = temPrimeiraPagina(hf);
  const interno = { ...ctx, imgAfter: 0 };
  const camadasDaPagina = (p) => hf.bg.filter((l) => backgroundOnPage(l, p));
  const partes = (Classe, padrao, primeiraBlocos, camadasPadrao, camadasPrimeira) => {
    const conteudoPadrao = conteudoDaParte(padrao, camadasPadrao, interno);
    const conteudoPrimeira = primeira ? conteudoDaParte(primeiraBlocos, camadasPrimeira, interno) : [];
    if (conteudoPadrao.length === 0 && conteudoPrimeira.length === 0) return undefined;
    const parte = (filhos) => new Classe({ children: filhos.length > 0 ? filhos : [new Paragraph({})] });
    return primeira ? { default: parte(conteudoPadrao), first: parte(conteudoPrimeira) } : { default: parte(conteudoPadrao) };
  };
  const blocosPrimeira = (campo, padrao) => (hf.diffFirst ? hf[campo] : padrao);
  return {
    headers: partes(Header, hf.header, blocosPrimeira('firstHeader', hf.header), camadasDaPagina(1), camadasDaPagina(0)),
    footers: partes(Footer, hf.footer, blocosPrimeira('firstFooter', hf.footer), [], []),
  };
}
