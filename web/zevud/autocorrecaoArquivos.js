// Autocorrect list files: the JSON written by "Exportar…" and the three
// shapes "Importar…" accepts (our list file, an array of pairs, an object of
// triggers to replacements).
import { gravarEntradas, normalizarAutoCorrecao } from './autocorrecao.js';

export const TIPO_LISTA = 'corvalindo-autocorrecao';
export const NOME_EXPORTACAO = 'autocorrecao-corvalindo.json';
export const FILTRO_LISTA = Object.freeze([{ name: 'Lista de AutoCorreção (*.json)', ext: ['json'] }]);
export const TIPO_CONTEUDO = 'application/json';
/** Largest list file read: far above any real list, small enough to parse at once. */
export const MAX_BYTES_LISTA = 8 * 1024 * 1024;
/** Most pairs merged from one file. */
export const MAX_PARES = 20000;

export const ERRO_LISTA_INVALIDA = 'O arquivo não é uma lista de AutoCorreção válida.';
export const ERRO_LISTA_GRANDE = 'O arquivo é grande demais para uma lista de AutoCorreção (o limite é 8 MB).';
export const ERRO_MUITOS_PARES = 'A lista tem atalhos demais (o limite é 20.000).';

/** An import refused, with the sentence shown to the user. */
export class ErroListaAutoCorrecao extends Error {
  constructor(mensagem) {
    super(mensagem);
    this.name = 'ErroListaAutoCorrecao';
  }
}

/** The list file of `config`: normalised, two-space indentation. */
export function exportarLista(config) {
  return `${JSON.stringify({ tipo: TIPO_LISTA, versao: 1, config: normalizarAutoCorrecao(config) }, null, 2)}\n`;
}

function paresDe(dados) {
  if (Array.isArray(dados)) {
    return dados.map((item) => (item && typeof item === 'object' && !Array.isArray(item)
      ? [item.de ?? item.gatilho, item.por ?? item.texto] : [null, null]));
  }
  const valores = Object.values(dados);
  if (!valores.length || valores.some((v) => typeof v !== 'string')) return null;
  return Object.entries(dados);
}

/**
 * The working configuration after importing `texto` (a file's text) into
 * `config`. Throws `ErroListaAutoCorrecao` with a Portuguese sentence.
 */
export function importarLista(texto, config) {
  if (typeof texto !== 'string') throw new ErroListaAutoCorrecao(ERRO_LISTA_INVALIDA);
  if (texto.length > MAX_BYTES_LISTA) throw new ErroListaAutoCorrecao(ERRO_LISTA_GRANDE);
  let dados;
  try {
    dados = JSON.parse(texto.replace(/^\ufeff/, ''));
  } catch {
    throw new ErroListaAutoCorrecao(ERRO_LISTA_INVALIDA);
  }
  if (!dados || typeof dados !== 'object') throw new ErroListaAutoCorrecao(ERRO_LISTA_INVALIDA);
  if (!Array.isArray(dados) && dados.tipo === TIPO_LISTA) {
    if (!dados.config || typeof dados.config !== 'object') throw new ErroListaAutoCorrecao(ERRO_LISTA_INVALIDA);
    return normalizarAutoCorrecao(dados.config);
  }
  const pares = paresDe(dados);
  if (!pares) throw new ErroListaAutoCorrecao(ERRO_LISTA_INVALIDA);
  if (pares.length > MAX_PARES) throw new ErroListaAutoCorrecao(ERRO_MUITOS_PARES);
  const { config: nova, validos } = gravarEntradas(config, pares.map(([de, por]) => [de, typeof por === 'string' ? por : '']));
  if (!validos) throw new ErroListaAutoCorrecao(ERRO_LISTA_INVALIDA);
  return nova;
}
