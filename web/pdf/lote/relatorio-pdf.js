// The PDF signing reports on A4 pages: a header with the logo on every page,
// the summary rows, one block per file (compact for a batch, detailed for
// one document) and a footer with the page number and the official
// validator's address. Text in the standard fonts, cut with "..." to fit.
import { EscritorPdf, paraWinAnsi, larguraTexto } from '../../shared/escritorPdf.js';
import { deBase64 } from '../assinatura/der.js';
import { logoImagem, logoMascara, LADO_LOGO } from '../carimbo/logo.js';
import { HOST_VALIDADOR_ITI } from '../carimbo/carimbo.js';
import { linhasDeResumo } from './relatorios.js';

const PRODUTO = 'Corvalindo PDF e Selarium';
const RODAPE = `Gerado neste computador; não substitui o validador oficial do ITI (https://${HOST_VALIDADOR_ITI}).`;

export const CORES = Object.freeze({
  preto: [0, 0, 0],
  cinza: [90, 90, 90],
  azul: [38, 97, 156],
  vermelho: [170, 30, 30],
  verde: [30, 120, 50],
});

const PAGINA = Object.freeze({ largura: 794, altura: 1123, limite: 1070, rodape: 1090 });
// item blocks, and the least room from a block's last line to the next block
const BLOCO = Object.freeze({ compacto: 34, detalhado: 54, depoisDaUltima: 12 });

/**
 * The WinAnsi form of `texto`, cut at the end and followed by "..." when it
 * is wider than `maximo` (CSS pixels) at `tamanho` in `fonte`; at least one
 * character stays.
 */
export function encurtarTexto(texto, tamanho, fonte, maximo) {
  const largura = (t) => larguraTexto(t, fonte) * tamanho / 1000;
  let t = paraWinAnsi(texto);
  if (largura(t) <= maximo) return t;
  while (t.length > 1 && largura(`${t}...`) > maximo) t = t.slice(0, -1);
  return `${t}...`;
}

/** Pages of a report over the shared PDF writer: header, text cut to width, footer. */
export class EscritorRelatorio {
  #pdf;
  #titulo;
  #logo;
  #pagina = null;
  #numero = 0;
  y = 0;

  constructor(titulo) {
    this.#titulo = titulo;
    this.#pdf = new EscritorPdf({ titulo, criador: PRODUTO, comprimir: true });
    this.#logo = this.#pdf.addImage({
      width: LADO_LOGO, height: LADO_LOGO, espaco: 'DeviceRGB', filtro: 'FlateDecode', dados: deBase64(logoImagem),
      mascara: { width: LADO_LOGO, height: LADO_LOGO, dados: deBase64(logoMascara) },
    });
  }

  /** Closes the open page and starts the next one with its header; y is 124 after it. */
  nova() {
    this.fecha();
    this.#pagina = this.#pdf.addPage(PAGINA.largura, PAGINA.altura);
    this.#numero++;
    this.#pagina.image(this.#logo, 56, 40, 48, 48);
    this.texto(PRODUTO, 116, 62, 14, 'Helvetica-Bold', CORES.azul);
    this.texto(this.#titulo, 116, 84, 11, 'Helvetica', CORES.cinza);
    this.linha(56, 100, 738, 100, 0.8, [200, 200, 200]);
    this.y = 124;
  }

  /** Text at its natural width, cut with "..." to `maximo`. */
  texto(texto, x, y, tamanho, fonte, cor, maximo = 700) {
    this.#pagina.text(encurtarTexto(texto, tamanho, fonte, maximo), x, y, tamanho, fonte, cor);
  }

  linha(x1, y1, x2, y2, espessura, cor) {
    this.#pagina.line(x1, y1, x2, y2, espessura, cor);
  }

  /** Writes the open page's footer and finishes it; nothing when no page is open. */
  fecha() {
    if (!this.#pagina) return;
    this.texto(`Página ${this.#numero}`, 700, PAGINA.rodape, 8, 'Helvetica', CORES.cinza, 60);
    this.texto(RODAPE, 56, PAGINA.rodape, 8, 'Helvetica', CORES.cinza, 620);
    this.#pagina.fim();
    this.#pagina = null;
  }

  /** The finished file. */
  build() {
    this.fecha();
    return this.#pdf.build();
  }
}

const ROTULO_ESTADO = Object.freeze({ assinado: 'assinado', erro: 'ERRO', ignorado: 'ignorado' });
const COR_ESTADO = Object.freeze({ assinado: CORES.verde, erro: CORES.vermelho, ignorado: CORES.cinza });

// The lines of one item's block: [text, x, offset below the block's top
// baseline, size, font, colour, maximum width].
function linhasDoItem(item, detalhado) {
  const cor = COR_ESTADO[item.estado] ?? CORES.cinza;
  const linhas = [
    [item.caminhoRelativo || item.nome, 56, 0, 8.5, 'Helvetica-Bold', CORES.preto, 470],
    [ROTULO_ESTADO[item.estado] ?? item.estado, 540, 0, 8.5, 'Helvetica-Bold', cor, 60],
  ];
  let segunda = false;
  if (item.estado !== 'assinado' && item.mensagem) {
    linhas.push([item.mensagem, 56, 11, 7.5, 'Helvetica', cor, 680]);
    segunda = true;
  } else if (item.estado === 'assinado' && item.posicao) {
    const cobre = item.sobreposicao === true;
    linhas.push([`Carimbo: ${item.posicao}${cobre ? ' — ATENÇÃO: cobre conteúdo da página' : ''}`, 56, 11, 7.5, 'Helvetica', cobre ? CORES.vermelho : CORES.cinza, 680]);
    segunda = true;
  }
  const n = segunda ? 22 : 11;
  if (item.sha256Original) linhas.push([`SHA-256 original: ${item.sha256Original}`, 56, n, 6.5, 'Courier', CORES.cinza, 680]);
  if (item.sha256Assinado) linhas.push([`SHA-256 assinado:  ${item.sha256Assinado}`, 56, n + 9, 6.5, 'Courier', CORES.cinza, 680]);
  if (detalhado && item.saida) linhas.push([`Arquivo de saída: ${item.saida}`, 56, n + 18, 7.5, 'Helvetica', CORES.cinza, 680]);
  return linhas;
}

/** The report of a run titled `titulo`, with compact or detailed item blocks. */
export function montarRelatorioPdf(resultado, { titulo, detalhado = false, revelarDocumento = false }) {
  const r = new EscritorRelatorio(titulo);
  r.nova();
  for (const [rotulo, valor] of linhasDeResumo(resultado, { revelarDocumento })) {
    r.texto(`${rotulo}:`, 56, r.y, 9, 'Helvetica-Bold', CORES.preto, 110);
    r.texto(valor, 170, r.y, 9, 'Helvetica', CORES.preto, 568);
    r.y += 16;
  }
  r.y += 10;
  r.linha(56, r.y - 8, 738, r.y - 8, 0.5, [210, 210, 210]);
  for (const item of resultado.itens) {
    const linhas = linhasDoItem(item, detalhado);
    // a block grows with its lines, so the next item's name never runs over its last one
    const bloco = Math.max(detalhado ? BLOCO.detalhado : BLOCO.compacto, Math.max(...linhas.map((l) => l[2])) + BLOCO.depoisDaUltima);
    if (r.y + bloco > PAGINA.limite) r.nova();
    for (const [texto, x, dy, tamanho, fonte, cor, maximo] of linhas) r.texto(texto, x, r.y + dy, tamanho, fonte, cor, maximo);
    r.y += bloco;
  }
  return r.build();
}

/** The bytes of the batch report ("Relatório do lote de assinaturas"). */
export function relatorioPdfLote(resultado, { revelarDocumento = false } = {}) {
  return montarRelatorioPdf(resultado, { titulo: 'Relatório do lote de assinaturas', revelarDocumento });
}

/** The bytes of the one-document report ("Relatório de assinatura"). */
export function relatorioPdfDocumento(resultado, { revelarDocumento = false } = {}) {
  return montarRelatorioPdf(resultado, { titulo: 'Relatório de assinatura', detalhado: true, revelarDocumento });
}
