// Where the stamp of one document goes: the stamp options ("auto", "fixo"
// or "manual") turned into a page and a rectangle, with a description, the
// covered share and a warning for the user. Never fails: what cannot be
// read or analysed falls back to the last page's bottom-right corner.
import { ErroAssinatura } from '../assinatura/der.js';
import { LeitorPdf } from '../leitor-pdf/index.js';
import { abrirParaAnalise } from './analise.js';
import { acharEspacoLivre, mapearPagina, porcentagem, testarCobertura, textoAncora } from './espaco-livre.js';
import {
  caixaExibida, caixaVisivel, converterReferencia, deTopoEsquerda, limitarNaPagina, paraTopoEsquerda, posicaoAncorada,
} from './geometria.js';

export const MENSAGENS_DECISAO = Object.freeze({
  estrutura: 'Não consegui ler a estrutura do PDF para procurar espaço livre.',
  abrir: 'Não foi possível analisar a página para evitar o conteúdo: o carimbo ficará no canto inferior direito.',
  falha: (motivo) => `Não foi possível analisar a página (${motivo}): o carimbo ficará no canto inferior direito.`,
  semEspaco: 'Não há espaço livre suficiente: o carimbo ficará sobre uma área com conteúdo. Escolha o local manualmente.',
  cobreFixo: (pct) => `Neste local o carimbo cobre parte do conteúdo da página (cerca de ${pct} da área dele).`,
  cobreManual: (pct) => `O carimbo cobre parte do conteúdo da página (cerca de ${pct} da área dele).`,
  convertido: 'A página deste documento tem tamanho diferente do exemplo: o local foi convertido proporcionalmente.',
  poucasPaginas: (n) => `O documento tem só ${n} página(s): o carimbo foi para a última.`,
  padrao: 'Padrão: última página, canto inferior direito',
});

/** Pages "livre" tries, from the last. */
const PAGINAS_LIVRE = 10;
const MOTIVO_MAX = 200;


const finito = (n) => typeof n === 'number' && Number.isFinite(n);

// our own errors carry a Portuguese sentence; the rendering library's are English and are not shown
function motivoDe(e) {
  if (e instanceof ErroAssinatura && typeof e.message === 'string' && e.message) return e.message.slice(0, MOTIVO_MAX);
  return 'a página não pôde ser lida nem desenhada';
}

/**
 * Decides the page and rectangle of the stamp of one document.
 * @param {Uint8Array} bytes the PDF
 * @param {object} carimbo the stamp options (`OpcoesCarimbo`)
 * @param {{largura: number, altura: number}} tamanho the stamp's computed size
 * @returns {Promise<object>} a `DecisaoPosicao`
 */
export async function decidirPosicao(bytes, carimbo, tamanho) {
  const inicio = performance.now();
  const opcoes = carimbo ?? {};
  const modo = opcoes.lugar || (opcoes.retangulo ? 'manual' : 'fixo');
  const { largura, altura } = tamanho;
  const alturaPedida = opcoes.retangulo ? opcoes.retangulo.altura : opcoes.altura;

  const decisao = (p, total, esquerda, topo) => {
    const retangulo = { pagina: p, esquerda, topo, largura };
    if (alturaPedida !== undefined) retangulo.altura = alturaPedida;
    return {
      carimbo: { ...opcoes, pagina: p, retangulo: { ...retangulo } },
      pagina: p,
      total,
      descricao: '',
      sobreposto: false,
      fracao: 0,
      escalado: false,
      analisou: false,
      retangulo,
      ms: 0,
    };
  };
  const fim = (d) => {
    d.ms = Math.max(0, performance.now() - inicio);
    return d;
  };
  const recuo = (total, aviso) => {
    const d = decisao(total > 0 ? total : -1, total, 0, 0);
    const copia = { ...opcoes, pagina: -1, posicao: 'inferior-direita' };
    delete copia.retangulo;
    d.carimbo = copia;
    d.descricao = MENSAGENS_DECISAO.padrao;
    d.aviso = aviso;
    return fim(d);
  };

  let leitor;
  let N;
  try {
    leitor = new LeitorPdf(bytes);
    N = leitor.totalPaginas();
    if (!(N >= 1)) throw new Error('sem páginas');
  } catch {
    return recuo(0, MENSAGENS_DECISAO.estrutura);
  }

  let analise;
  try {
    analise = await abrirParaAnalise(bytes);
  } catch {
    return recuo(N, MENSAGENS_DECISAO.abrir);
  }

  try {
    const mapas = new Map();
    const mapa = async (p) => {
      if (!mapas.has(p)) mapas.set(p, mapearPagina(await analise.pagina(p)));
      return mapas.get(p);
    };
    const exibida = (p) => {
      const pg = leitor.paginaObj(p);
      return caixaExibida(caixaVisivel(pg.mediaBox, pg.cropBox), pg.rotacao);
    };
    const ultima = (p) => (p === N ? ' (última)' : '');

    if (modo === 'auto') {
      const ate = opcoes.autoPagina === 'livre' ? Math.max(1, N - (PAGINAS_LIVRE - 1)) : N;
      let melhor = null;
      for (let p = N; p >= ate; p--) {
        const lugar = acharEspacoLivre(await mapa(p), largura, altura);
        if (!melhor || lugar.livre || lugar.fracao < melhor.lugar.fracao - 1e-9) melhor = { p, lugar };
        if (lugar.livre) break;
      }
      const { p, lugar } = melhor;
      const { esquerda, topo } = deTopoEsquerda(exibida(p), lugar.x, lugar.y);
      const d = decisao(p, N, esquerda, topo);
      d.analisou = true;
      d.sobreposto = !lugar.livre;
      d.fracao = lugar.fracao;
      d.descricao = `Automática: página ${p}${ultima(p)}, ${textoAncora(lugar.ancora)}`;
      if (!lugar.livre) d.aviso = MENSAGENS_DECISAO.semEspaco;
      return fim(d);
    }

    if (modo === 'manual' && opcoes.retangulo) {
      const R = opcoes.retangulo;
      const pedida = finito(R.pagina) ? Math.trunc(R.pagina) : N;
      const p = R.ultima ? N : Math.min(N, Math.max(1, pedida));
      const caixa = exibida(p);
      let esquerda = finito(R.esquerda) ? R.esquerda : caixa[0];
      let topo = finito(R.topo) ? R.topo : caixa[3];
      let escalado = false;
      if (Array.isArray(R.referencia) && R.referencia.length === 4 && R.referencia.every(finito)) {
        ({ esquerda, topo, escalado } = converterReferencia({ esquerda, topo, largura, altura }, R.referencia, caixa));
      }
      ({ esquerda, topo } = limitarNaPagina(caixa, esquerda, topo, largura, altura));
      const { x, y } = paraTopoEsquerda(caixa, esquerda, topo);
      const { cobre, fracao } = testarCobertura(await mapa(p), x, y, largura, altura);
      const d = decisao(p, N, esquerda, topo);
      const avisos = [];
      if (escalado) avisos.push(MENSAGENS_DECISAO.convertido);
      if (p !== R.pagina && !R.ultima) avisos.push(MENSAGENS_DECISAO.poucasPaginas(N));
      if (cobre) avisos.push(MENSAGENS_DECISAO.cobreManual(porcentagem(fracao)));
      Object.assign(d, { analisou: true, sobreposto: cobre, fracao, escalado });
      d.descricao = `Escolhido: página ${p}${ultima(p)}${escalado ? ', convertido proporcionalmente' : ''}`;
      if (avisos.length) d.aviso = avisos.join(' ');
      return fim(d);
    }

    // "fixo" (and a manual place with no rectangle, which has nothing else to go by)
    const p = finito(opcoes.pagina) && Math.trunc(opcoes.pagina) === opcoes.pagina && opcoes.pagina >= 1 && opcoes.pagina <= N
      ? opcoes.pagina : N;
    const posicao = opcoes.posicao || 'inferior-direita';
    const caixa = exibida(p);
    const { esquerda, topo } = posicaoAncorada(caixa, posicao, largura, altura);
    const { x, y } = paraTopoEsquerda(caixa, esquerda, topo);
    const { cobre, fracao } = testarCobertura(await mapa(p), x, y, largura, altura);
    const d = decisao(p, N, esquerda, topo);
    const copia = { ...opcoes, pagina: p };
    delete copia.retangulo;
    d.carimbo = copia;
    Object.assign(d, { analisou: true, sobreposto: cobre, fracao });
    d.descricao = `Fixa: página ${p}${ultima(p)}, ${textoAncora(posicao)}`;
    if (cobre) d.aviso = MENSAGENS_DECISAO.cobreFixo(porcentagem(fracao));
    return fim(d);
  } catch (e) {
    return recuo(N, MENSAGENS_DECISAO.falha(motivoDe(e)));
  } finally {
    await analise.destruir();
  }
}
