// Converter of Word 97-2003 documents (.doc, .dot) into a WordprocessingML
// package that the DOCX reader opens like any .docx: the text walked
// through its pieces and formatting runs, tables, pictures, the header and
// footer of the first section and its page. Styles survive as the direct
// formatting they produce; list numbers are written as text.
import JSZip from 'jszip';
import { CompoundFileReader, paraBytes } from './cfb.js';
import { ErroDoc, MENSAGENS_DOC } from './erros.js';
import {
  ESTRUTURAS, acharRun, aplicarCaractere, aplicarParagrafo, estrutura, lerEstilos, lerFib, lerFontes, lerListas,
  lerPecas, lerRuns, textoDaPeca, u16, u32,
} from './estrutura.js';
import { lerSprms, aplicarSecao } from './sprm.js';
import { lerAncoras, lerDesenhos, lerFaixasCaixas, lerPicf } from './figuras.js';
import { ListNumbering } from '../numeracao.js';

export { CompoundFileReader, ErroDoc, MENSAGENS_DOC };
export { ehArquivoComposto } from './cfb.js';

/** Warning sentences, in the order they are given. */
export const AVISOS_DOC = Object.freeze({
  numeracao: 'A numeração automática veio como texto, com os números que o documento mostrava: ao incluir ou apagar um item, os números não mudam sozinhos',
  caixas: 'O texto das caixas de texto virou parágrafos comuns (a posição original não é mantida)',
  imagensAntigas: 'Uma ou mais imagens estão em um formato antigo (EMF, WMF ou TIFF) que não é mostrado: confira logotipos e figuras',
  desenhos: 'Linhas, formas e outros desenhos do .doc não são trazidos',
  notasRodape: 'Notas de rodapé não são trazidas',
  notasFinais: 'Notas finais não são trazidas',
});

const NS = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
  + 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
  + 'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
  + 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
  + 'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"';
const DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const CORES = [null, '000000', '0000ff', '00ffff', '00ff00', 'ff00ff', 'ff0000', 'ffff00', 'ffffff',
  '000080', '008080', '008000', '800080', '800000', '808000', '808080', 'c0c0c0'];
const EMU_POR_TWIP = 635;
const MAIOR_LFO = 2046;
const SIMBOLOS = /symbol|wingdings|webdings/i;
const PAGINA = /^\s*(PAGE|NUMPAGES|SECTIONPAGES)\b/i;

/** Text or attribute value escaped for XML, without the characters XML cannot hold. */
export function escXml(texto) {
  return String(texto).replace(ESCAPAR, (c) => ENTIDADES[c] ?? '');
}
// eslint-disable-next-line no-control-regex
const ESCAPAR = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff&<>"]/g;
const ENTIDADES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

const emu = (tw) => Math.max(1, Math.round(tw * EMU_POR_TWIP));

/** Relationships of one part. */
class Relacoes {
  lista = [];
  add(id, tipo, alvo) {
    this.lista.push({ id, tipo, alvo });
    return id;
  }
  xml() {
    return `${DECL}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${this.lista
      .map((r) => `<Relationship Id="${escXml(r.id)}" Type="${REL}/${r.tipo}" Target="${escXml(r.alvo)}"/>`).join('')}</Relationships>`;
  }
}

function rPr(c, fontes) {
  let s = '';
  const fonte = fontes[c.ftc];
  if (fonte) s += `<w:rFonts w:ascii="${escXml(fonte)}" w:hAnsi="${escXml(fonte)}" w:cs="${escXml(fonte)}"/>`;
  if (c.b) s += '<w:b/>';
  if (c.i) s += '<w:i/>';
  if (c.caps) s += '<w:caps/>';
  if (c.strike) s += '<w:strike/>';
  const cor = c.cor ?? CORES[c.ico] ?? null;
  if (cor) s += `<w:color w:val="${escXml(cor)}"/>`;
  const sz = Number.isFinite(c.hps) && c.hps > 0 ? c.hps : 20;
  s += `<w:sz w:val="${sz}"/><w:szCs w:val="${sz}"/>`;
  if (c.u) s += '<w:u w:val="single"/>';
  if (c.vert === 1) s += '<w:vertAlign w:val="superscript"/>';
  else if (c.vert === 2) s += '<w:vertAlign w:val="subscript"/>';
  return `<w:rPr>${s}</w:rPr>`;
}

function pPr(p) {
  let s = '';
  if (p.quebraAntes) s += '<w:pageBreakBefore/>';
  let linha = '';
  if (Number.isFinite(p.entre) && p.entre !== 0) {
    if (p.entreMult && p.entre > 0) linha = ` w:line="${p.entre}" w:lineRule="auto"`;
    else linha = ` w:line="${Math.abs(p.entre)}" w:lineRule="${p.entre < 0 ? 'exact' : 'atLeast'}"`;
  }
  s += `<w:spacing w:before="${p.antes ?? 0}" w:after="${p.depois ?? 0}"${linha}/>`;
  let ind = '';
  if (p.esq) ind += ` w:left="${p.esq}"`;
  if (p.dir) ind += ` w:right="${p.dir}"`;
  if (p.linha1 > 0) ind += ` w:firstLine="${p.linha1}"`;
  else if (p.linha1 < 0) ind += ` w:hanging="${-p.linha1}"`;
  if (ind) s += `<w:ind${ind}/>`;
  const jc = { 1: 'center', 2: 'right', 3: 'both', 4: 'both', 5: 'both' }[p.jc];
  if (jc) s += `<w:jc w:val="${jc}"/>`;
  return `<w:pPr>${s}</w:pPr>`;
}

const BORDA = 'w:val="single" w:sz="4" w:space="0" w:color="auto"';

function tabelaXml(linhas) {
  const colunas = linhas.reduce((m, l) => Math.max(m, l.celulas.length), 0);
  const modelo = linhas.find((l) => l.larguras?.length === colunas)?.larguras
    ?? new Array(colunas).fill(Math.floor(9000 / colunas));
  let s = `<w:tbl><w:tblPr><w:tblBorders>${['top', 'left', 'bottom', 'right', 'insideH', 'insideV'].map((l) => `<w:${l} ${BORDA}/>`).join('')}</w:tblBorders></w:tblPr>`;
  s += `<w:tblGrid>${modelo.map((w) => `<w:gridCol w:w="${w}"/>`).join('')}</w:tblGrid>`;
  for (const l of linhas) {
    s += '<w:tr>';
    l.celulas.forEach((blocos, k) => {
      const largura = l.larguras?.[k] ?? modelo[k] ?? 1000;
      const faltam = k === l.celulas.length - 1 ? colunas - l.celulas.length : 0;
      s += `<w:tc><w:tcPr><w:tcW w:w="${largura}" w:type="dxa"/>${faltam > 0 ? `<w:gridSpan w:val="${faltam + 1}"/>` : ''}</w:tcPr>`;
      s += blocos.length ? blocos.join('') : '<w:p/>';
      s += '</w:tc>';
    });
    s += '</w:tr>';
  }
  return `${s}</w:tbl>`;
}

/** Everything read from the file that the walk of a story needs. */
class Conversor {
  constructor(cf) {
    this.cf = cf;
    this.wd = cf.get('WordDocument')();
    this.fib = lerFib(this.wd);
    if (!cf.has(this.fib.tabela)) throw new ErroDoc('danificado');
    this.tabela = cf.get(this.fib.tabela)();
    this.dados = cf.has('Data') ? cf.get('Data')() : null;
    const t = (i) => estrutura(this.fib, this.tabela, i);
    this.pecas = lerPecas(t(ESTRUTURAS.clx), this.wd);
    this.chpx = lerRuns(t(ESTRUTURAS.bteChpx), this.wd, 'chpx');
    this.papx = lerRuns(t(ESTRUTURAS.btePapx), this.wd, 'papx');
    this.folha = lerEstilos(t(ESTRUTURAS.estilos));
    this.fontes = lerFontes(t(ESTRUTURAS.fontes));
    this.listas = lerListas(this.fib, this.tabela);
    this.ancorasPrincipal = new Map(lerAncoras(t(ESTRUTURAS.spaPrincipal)).map((a) => [a.cp, a]));
    this.ancorasCabecalho = new Map(lerAncoras(t(ESTRUTURAS.spaCabecalho)).map((a) => [a.cp, a]));
    this.desenhos = lerDesenhos(t(ESTRUTURAS.desenhos), this.wd);
    this.caixas = lerFaixasCaixas(t(ESTRUTURAS.txbx));
    this.caixasCabecalho = lerFaixasCaixas(t(ESTRUTURAS.txbxCabecalho));
    this.avisos = new Set();
    this.midia = new Map(); // picture key -> media path (each decoded picture stored once)
    this.arquivos = new Map(); // package path -> bytes
    this.nImagem = 0;
    this.nObjeto = 0;
    this.cacheCaractere = new Map();
  }

  /** The media path of a decoded picture, stored once per key. */
  guardarMidia(chave, figura) {
    if (!this.midia.has(chave)) {
      const caminho = `media/image${this.midia.size + 1}.${figura.ext}`;
      this.midia.set(chave, caminho);
      this.arquivos.set(`word/${caminho}`, figura.bytes);
    }
    return this.midia.get(chave);
  }

  grafico(rels, caminho, cx, cy) {
    this.nImagem += 1;
    this.nObjeto += 1;
    const id = rels.add(`rIdImg${this.nImagem}`, 'image', caminho);
    const n = this.nObjeto;
    return {
      docPr: `<wp:docPr id="${n}" name="Imagem ${n}"/>`,
      graphic: '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>'
        + `<pic:nvPicPr><pic:cNvPr id="${n}" name="${escXml(caminho.slice(6))}"/><pic:cNvPicPr/></pic:nvPicPr>`
        + `<pic:blipFill><a:blip r:embed="${id}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>`
        + `<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="${cx}" cy="${cy}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>`
        + '</pic:pic></a:graphicData></a:graphic>',
    };
  }

  inline(rels, caminho, larguraTw, alturaTw) {
    const cx = emu(larguraTw);
    const cy = emu(alturaTw);
    const g = this.grafico(rels, caminho, cx, cy);
    return `<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="${cx}" cy="${cy}"/>${g.docPr}${g.graphic}</wp:inline></w:drawing></w:r>`;
  }

  ancorado(rels, caminho, ancora, forma) {
    const cx = emu(ancora.dir - ancora.esq);
    const cy = emu(ancora.base - ancora.topo);
    const g = this.grafico(rels, caminho, cx, cy);
    const atras = ancora.envolvimento === 3 || ancora.atras;
    const refH = (forma.refH ?? ancora.refH) === 1 ? 'page' : 'margin';
    const v = forma.refV ?? ancora.refV;
    const refV = v === 1 ? 'page' : v === 0 ? 'margin' : 'paragraph';
    const alinhaH = ['left', 'center', 'right', 'inside', 'outside'][(forma.posH ?? 0) - 1];
    const alinhaV = ['top', 'center', 'bottom', 'inside', 'outside'][(forma.posV ?? 0) - 1];
    const posH = alinhaH ? `<wp:align>${alinhaH}</wp:align>` : `<wp:posOffset>${Math.round(ancora.esq * EMU_POR_TWIP)}</wp:posOffset>`;
    const posV = alinhaV ? `<wp:align>${alinhaV}</wp:align>` : `<wp:posOffset>${Math.round(ancora.topo * EMU_POR_TWIP)}</wp:posOffset>`;
    return `<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="${this.nObjeto}" behindDoc="${atras ? 1 : 0}" locked="0" layoutInCell="1" allowOverlap="1">`
      + `<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="${refH}">${posH}</wp:positionH><wp:positionV relativeFrom="${refV}">${posV}</wp:positionV>`
      + `<wp:extent cx="${cx}" cy="${cy}"/>${atras ? '<wp:wrapNone/>' : '<wp:wrapSquare wrapText="bothSides"/>'}${g.docPr}${g.graphic}</wp:anchor></w:drawing></w:r>`;
  }

  /** Character properties of a run in a paragraph style, cached by both. */
  caractere(papx, chpx) {
    const chave = `${papx}:${chpx}`;
    let c = this.cacheCaractere.get(chave);
    if (!c) {
      c = this.folha.caractere(this.papx[papx]?.istd ?? 0, this.chpx[chpx]?.sprms ?? []);
      this.cacheCaractere.set(chave, c);
    }
    return c;
  }

  /**
   * The blocks (XML strings) of the story [de, ate). `ctx`: {hf, rels,
   * numeracao, profundidade}; sets `ctx.conteudo` when it writes text, a
   * drawing or a field.
   */
  percorrer(de, ate, ctx) {
    const blocos = [];
    let runs = [];
    let texto = '';
    let cTexto = null;
    let rTexto = '';
    let tabela = null; // {linhas, celulas, celula}
    let caixasPendentes = [];
    const campos = [];
    let ip = -1;
    let ic = -1;
    let c = {};
    const { fontes } = this;

    const soltarTexto = () => {
      if (texto) {
        runs.push(`<w:r>${rTexto}<w:t xml:space="preserve">${escXml(texto)}</w:t></w:r>`);
        ctx.conteudo = true;
      }
      texto = '';
    };
    // Fields still in their instruction, and fields whose result is swallowed:
    // counted, so that deep nesting costs nothing per character.
    let nInstrucao = 0;
    let nEngolidos = 0;
    const tratarCampo = (f) => {
      if (f.interno) return;
      const m = ctx.hf ? PAGINA.exec(f.instr) : null;
      if (m) {
        soltarTexto();
        runs.push(`<w:fldSimple w:instr="${m[1].toUpperCase()}"><w:r>${rPr(c, fontes)}<w:t>1</w:t></w:r></w:fldSimple>`);
        ctx.conteudo = true;
        f.engolir = true;
      }
    };
    const fecharTabela = () => {
      if (!tabela) return;
      if (tabela.celulas.length) tabela.linhas.push({ celulas: tabela.celulas, larguras: null });
      if (tabela.celula.length) {
        const ultima = tabela.linhas[tabela.linhas.length - 1];
        if (ultima) ultima.celulas.push(tabela.celula);
        else tabela.linhas.push({ celulas: [tabela.celula], larguras: null });
      }
      if (tabela.linhas.length) blocos.push(tabelaXml(tabela.linhas));
      tabela = null;
    };

    const fimParagrafo = (marca, fc) => {
      soltarTexto();
      const run = this.papx[ip];
      const estilo = this.folha.resolver(run?.istd ?? 0).p;
      const sprms = run?.sprms ?? [];
      let p = aplicarParagrafo({ ...estilo }, sprms);
      let numero = '';
      let nivel = null;
      if (p.lista >= 1 && p.lista <= MAIOR_LFO) {
        nivel = ctx.numeracao.nivelDe(p.lista, p.nivelLista ?? 0);
        if (nivel) {
          p = aplicarParagrafo(aplicarParagrafo({ ...estilo }, nivel.papx), sprms);
          numero = ctx.numeracao.proximo(p.lista, p.nivelLista ?? 0)?.texto ?? '';
        }
      }
      void fc;
      if (numero) {
        const cn = aplicarCaractere({ ...c }, nivel.chpx);
        if (SIMBOLOS.test(fontes[cn.ftc] ?? '')) {
          if (SIMBOLOS.test(fontes[c.ftc] ?? '')) delete cn.ftc;
          else cn.ftc = c.ftc;
        }
        const depois = nivel.depois === 0 ? `<w:r>${rPr(cn, fontes)}<w:tab/></w:r>` : nivel.depois === 1 ? `<w:r>${rPr(cn, fontes)}<w:t xml:space="preserve"> </w:t></w:r>` : '';
        runs.unshift(`<w:r>${rPr(cn, fontes)}<w:t xml:space="preserve">${escXml(numero)}</w:t></w:r>${depois}`);
        this.avisos.add('numeracao');
        ctx.conteudo = true;
      }
      const xml = `<w:p>${pPr(p)}${runs.join('')}</w:p>`;
      const temRuns = runs.length > 0;
      runs = [];
      if (p.naTabela && marca === 7 && p.fimLinha) {
        tabela ??= { linhas: [], celulas: [], celula: [] };
        if (tabela.celulas.length) tabela.linhas.push({ celulas: tabela.celulas, larguras: p.larguras ?? null });
        tabela.celulas = [];
        tabela.celula = [];
        return;
      }
      if (p.naTabela) {
        tabela ??= { linhas: [], celulas: [], celula: [] };
        tabela.celula.push(xml, ...caixasPendentes);
        caixasPendentes = [];
        if (marca === 7 && (p.nivelTab ?? 1) <= 1) {
          tabela.celulas.push(tabela.celula);
          tabela.celula = [];
        }
        return;
      }
      fecharTabela();
      if (!(marca === 12 && !temRuns)) blocos.push(xml);
      blocos.push(...caixasPendentes);
      caixasPendentes = [];
      if (marca === 12) blocos.push('<w:p><w:r><w:br w:type="page"/></w:r></w:p>');
    };

    const figuraEmLinha = (rels) => {
      if (c.figura === undefined || c.dadosBinarios) return;
      const picf = lerPicf(this.dados, c.figura, this.wd);
      if (!picf?.figura?.bytes) {
        this.avisos.add('imagensAntigas');
        return;
      }
      const caminho = this.guardarMidia(`picf:${c.figura}`, picf.figura);
      soltarTexto();
      runs.push(this.inline(rels, caminho, picf.larguraTw, picf.alturaTw));
      ctx.conteudo = true;
    };

    const objetoDesenhado = (cp) => {
      const ancora = ctx.hf
        ? this.ancorasCabecalho.get(cp - this.fib.inicioCabecalhos)
        : this.ancorasPrincipal.get(cp);
      const forma = ancora ? this.desenhos.formas.get(ancora.id) : null;
      if (!forma) {
        this.avisos.add('desenhos');
        return;
      }
      let algo = false;
      if (forma.blip) {
        algo = true;
        const figura = this.desenhos.figuraDe(forma.blip);
        if (figura?.bytes) {
          const caminho = this.guardarMidia(`bse:${forma.blip}`, figura);
          soltarTexto();
          if (ctx.hf) runs.push(this.ancorado(ctx.rels, caminho, ancora, forma));
          else runs.push(this.inline(ctx.rels, caminho, ancora.dir - ancora.esq, ancora.base - ancora.topo));
          ctx.conteudo = true;
        } else {
          this.avisos.add('imagensAntigas');
        }
      }
      if (forma.caixa !== undefined && forma.caixa >= 0) {
        algo = true;
        const faixa = (ctx.hf ? this.caixasCabecalho : this.caixas)[forma.caixa];
        if (faixa && ctx.profundidade < 2) {
          const base = ctx.hf ? this.fib.inicioCaixasCabecalho : this.fib.inicioCaixas;
          const sub = { ...ctx, profundidade: ctx.profundidade + 1, conteudo: false };
          caixasPendentes.push(...this.percorrer(base + faixa.de, base + faixa.ate - 1, sub));
          if (sub.conteudo) ctx.conteudo = true;
          this.avisos.add('caixas');
        }
      }
      if (!algo) this.avisos.add('desenhos');
    };

    for (const peca of this.pecas) {
      const ini = Math.max(de, peca.cp);
      const fim = Math.min(ate, peca.fim);
      if (ini >= fim) continue;
      const s = textoDaPeca(this.wd, peca, ini, fim);
      const passo = peca.comprimido ? 1 : 2;
      // Plain text is taken as slices of the piece: a slice ends at any other character or formatting change.
      let fatia = -1;
      const fecharFatia = (k) => {
        if (fatia >= 0) texto += s.slice(fatia, k);
        fatia = -1;
      };
      for (let k = 0; k < s.length; k++) {
        const cp = ini + k;
        const fc = peca.fc + (cp - peca.cp) * passo;
        const rp = this.papx[ip];
        const novoP = rp && rp.de <= fc && fc < rp.ate ? ip : acharRun(this.papx, fc);
        const rc = this.chpx[ic];
        const novoC = rc && rc.de <= fc && fc < rc.ate ? ic : acharRun(this.chpx, fc);
        const ch = s.charCodeAt(k);
        const simples = ch >= 32 && ch !== 0xfffe && ch !== 0xffff;
        if (novoP === ip && novoC === ic) {
          if (simples && fatia >= 0) continue;
          fecharFatia(k);
        } else {
          fecharFatia(k);
          ip = novoP;
          ic = novoC;
          c = this.caractere(ip, ic);
        }
        if (ch === 19) {
          soltarTexto();
          campos.push({ fase: 'instr', instr: '', engolir: false, interno: nInstrucao + nEngolidos > 0 });
          nInstrucao += 1;
          continue;
        }
        if (ch === 20 || ch === 21) {
          const f = campos[campos.length - 1];
          if (!f) continue;
          if (ch === 20) {
            if (f.fase === 'instr') {
              f.fase = 'resultado';
              nInstrucao -= 1;
              tratarCampo(f);
              if (f.engolir) nEngolidos += 1;
            }
          } else {
            campos.pop();
            if (f.fase === 'instr') {
              nInstrucao -= 1;
              tratarCampo(f);
            } else if (f.engolir) {
              nEngolidos -= 1;
            }
          }
          continue;
        }
        if (ch === 13 || ch === 7 || ch === 12) {
          fimParagrafo(ch, fc);
          continue;
        }
        if (nInstrucao + nEngolidos > 0) {
          const f = campos[campos.length - 1];
          if (f.fase === 'instr') f.instr += s[k];
          continue;
        }
        if (c.oculto) continue;
        if (cTexto !== c) {
          // Neighbouring runs that write the same properties stay one run.
          const r = rPr(c, fontes);
          if (r !== rTexto) soltarTexto();
          cTexto = c;
          rTexto = r;
        }
        if (ch === 1) { figuraEmLinha(ctx.rels); continue; }
        if (ch === 8) { objetoDesenhado(cp); continue; }
        if (ch === 9 || ch === 11) {
          soltarTexto();
          runs.push(`<w:r>${rPr(c, fontes)}${ch === 9 ? '<w:tab/>' : '<w:br/>'}</w:r>`);
          ctx.conteudo = true;
          continue;
        }
        if (ch === 30) { texto += '\u2011'; continue; }
        if (simples) fatia = k;
      }
      fecharFatia(s.length);
    }
    soltarTexto();
    if (runs.length) {
      const p = aplicarParagrafo({ ...this.folha.resolver(this.papx[ip]?.istd ?? 0).p }, this.papx[ip]?.sprms ?? []);
      const xml = `<w:p>${pPr({ ...p, naTabela: false })}${runs.join('')}</w:p>`;
      if (tabela) tabela.celula.push(xml);
      else blocos.push(xml);
    }
    blocos.push(...caixasPendentes);
    fecharTabela();
    return blocos;
  }

  secao() {
    const s = {
      largura: 11906, altura: 16838, topo: 1417, base: 1417, esquerda: 1701, direita: 1701,
      cabecalho: 708, rodape: 708, primeiraDiferente: false,
    };
    const sed = estrutura(this.fib, this.tabela, ESTRUTURAS.secoes);
    if (!sed || sed.length < 16) return s;
    const n = Math.floor((sed.length - 4) / 16);
    const fc = u32(sed, (n + 1) * 4 + 2);
    if (fc === 0xffffffff || fc + 2 > this.wd.length) return s;
    const cb = u16(this.wd, fc);
    return aplicarSecao(s, lerSprms(this.wd, fc + 2, Math.min(this.wd.length, fc + 2 + cb)));
  }
}

/**
 * Converts the bytes of a Word 97-2003 document into {docx: the package
 * bytes, avisos: warning sentences}. Throws ErroDoc with a sentence for the
 * user when the file is refused (damaged, protected by a password, not a
 * Word document, older than Word 97, without text).
 */
export async function importWordBinary(dados) {
  const cf = new CompoundFileReader(paraBytes(dados));
  if (cf.has('EncryptedPackage')) throw new ErroDoc('senha');
  if (!cf.has('WordDocument')) throw new ErroDoc('naoWord');
  const conv = new Conversor(cf);
  const { fib } = conv;

  const relsDoc = new Relacoes();
  const corpo = conv.percorrer(0, fib.ccpText, {
    hf: false, rels: relsDoc, numeracao: new ListNumbering(conv.listas), profundidade: 0,
  });
  if (corpo.length === 0) throw new ErroDoc('semTexto');

  const sec = conv.secao();
  const numeracaoHf = new ListNumbering(conv.listas);
  const hdd = estrutura(fib, conv.tabela, ESTRUTURAS.cabecalhos);
  const cps = [];
  if (hdd) for (let i = 0; i + 4 <= hdd.length; i += 4) cps.push(u32(hdd, i));
  const historias = [[7, 'header', 'default'], [9, 'footer', 'default']];
  if (sec.primeiraDiferente) historias.push([10, 'header', 'first'], [11, 'footer', 'first']);
  let referencias = '';
  let k = 0;
  for (const [i, tipo, uso] of historias) {
    if (i + 1 >= cps.length) continue;
    const de = cps[i];
    const ate = cps[i + 1];
    if (ate - de < 2 || ate > fib.ccpHdd) continue;
    const rels = new Relacoes();
    const ctx = { hf: true, rels, numeracao: numeracaoHf, profundidade: 0, conteudo: false };
    const blocos = conv.percorrer(fib.inicioCabecalhos + de, fib.inicioCabecalhos + ate - 1, ctx);
    if (!ctx.conteudo) continue;
    k += 1;
    const parte = `${tipo}${k}.xml`;
    const raiz = tipo === 'header' ? 'w:hdr' : 'w:ftr';
    conv.arquivos.set(`word/${parte}`, `${DECL}<${raiz} ${NS}>${blocos.join('') || '<w:p/>'}</${raiz}>`);
    if (rels.lista.length) conv.arquivos.set(`word/_rels/${parte}.rels`, rels.xml());
    relsDoc.add(`rIdHF${k}`, tipo, parte);
    referencias += `<w:${tipo}Reference w:type="${uso}" r:id="rIdHF${k}"/>`;
  }

  const sectPr = `<w:sectPr>${referencias}<w:pgSz w:w="${sec.largura}" w:h="${sec.altura}"/>`
    + `<w:pgMar w:top="${sec.topo}" w:right="${sec.direita}" w:bottom="${sec.base}" w:left="${sec.esquerda}" w:header="${sec.cabecalho}" w:footer="${sec.rodape}" w:gutter="0"/>`
    + `${sec.primeiraDiferente ? '<w:titlePg/>' : ''}</w:sectPr>`;
  conv.arquivos.set('word/document.xml', `${DECL}<w:document ${NS}><w:body>${corpo.join('')}${sectPr}</w:body></w:document>`);
  conv.arquivos.set('word/_rels/document.xml.rels', relsDoc.xml());

  if (fib.ccpFtn > 0) conv.avisos.add('notasRodape');
  if (fib.ccpEdn > 0) conv.avisos.add('notasFinais');
  const avisos = Object.keys(AVISOS_DOC).filter((a) => conv.avisos.has(a)).map((a) => AVISOS_DOC[a]);

  let docx;
  try {
    const zip = new JSZip();
    const utf8 = new TextEncoder();
    for (const [caminho, conteudo] of conv.arquivos) zip.file(caminho, typeof conteudo === 'string' ? utf8.encode(conteudo) : conteudo);
    docx = new Uint8Array(await zip.generateAsync({ type: 'arraybuffer' }));
  } catch {
    throw new ErroDoc('pacote');
  }
  return { docx, avisos };
}
