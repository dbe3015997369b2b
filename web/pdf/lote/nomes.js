// Names around a batch: the output folder's name models ("Assinados" with a
// date and time), the cleaning of a typed folder name, and path texts
// computed without touching the disk (both "/" and "\" paths, because signed
// files are often written to shared Windows drives).
import { nomeBase, extensao } from '../../shared/io.js';

export { nomeBase };

/** The lower-case text after the last "." of a name, without the dot ("" when none). */
export const extensaoDe = extensao;

export const PASTA_PADRAO = 'Assinados';

const dois = (n) => String(n).padStart(2, '0');
const dataDe = (d) => `${d.getFullYear()}-${dois(d.getMonth() + 1)}-${dois(d.getDate())}`;
const horaDe = (d) => `${dois(d.getHours())}h${dois(d.getMinutes())}`;

/** The folder-name models, in the order they are offered; dates in local time. */
export const modelosDePasta = Object.freeze([
  { id: 'simples', rotulo: 'Assinados', expandir: () => PASTA_PADRAO },
  { id: 'data', rotulo: 'Assinados <AAAA-MM-DD>', expandir: (d) => `${PASTA_PADRAO} ${dataDe(d)}` },
  { id: 'hora', rotulo: 'Assinados <hora>', expandir: (d) => `${PASTA_PADRAO} ${horaDe(d)}` },
  { id: 'data-hora', rotulo: 'Assinados <AAAA-MM-DD> <hora>', expandir: (d) => `${PASTA_PADRAO} ${dataDe(d)} ${horaDe(d)}` },
].map((m) => Object.freeze(m)));

/** [{id, valor}] of every model for the date. */
export function expandirModelos(data) {
  return modelosDePasta.map((m) => ({ id: m.id, valor: m.expandir(data) }));
}

/** The id of the model whose expansion for the date is exactly `texto`, or null. */
export function modeloDoNome(texto, data) {
  return modelosDePasta.find((m) => m.expandir(data) === texto)?.id ?? null;
}

/** The expansion of a model id for the date, or null for an unknown id. */
export function nomeDoModelo(id, data) {
  return modelosDePasta.find((m) => m.id === id)?.expandir(data) ?? null;
}

const MAXIMO_NOME_PASTA = 80;
const RESERVADOS = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])$/i;

/**
 * A folder name any system accepts: control characters and < > : " / \ | ? *
 * become spaces, runs of white space one space, no dots or spaces at either
 * end, at most 80 characters, "_" after a reserved device name (con, lpt1…);
 * `padrao` when nothing is left.
 */
export function limparNomeDePasta(texto, padrao = PASTA_PADRAO) {
  const semDasPontas = (t) => t.replace(/^[. ]+|[. ]+$/g, '');
  let nome = String(texto ?? '')
    .replace(/[\u0000-\u001f\u007f<>:"/\\|?*]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  nome = semDasPontas(nome);
  if (nome === '') return padrao;
  if (nome.length > MAXIMO_NOME_PASTA) nome = semDasPontas(nome.slice(0, MAXIMO_NOME_PASTA));
  if (RESERVADOS.test(nome.split('.')[0])) nome += '_';
  return nome;
}

/**
 * The folder name of a saved choice for the date: {modelo} gives that
 * model's expansion ("Assinados" for an unknown id), {nome} the cleaned
 * name, nothing "Assinados".
 */
export function nomePastaSalva(salva, data) {
  if (salva && typeof salva === 'object') {
    if (typeof salva.modelo === 'string') return nomeDoModelo(salva.modelo, data) ?? PASTA_PADRAO;
    if (typeof salva.nome === 'string') return limparNomeDePasta(salva.nome);
  }
  return PASTA_PADRAO;
}

/**
 * `relativo` under `base`, with the base's separator ("\" when the base has
 * one, else "/") between every component.
 */
export function juntarCaminho(base, relativo) {
  const separador = base.includes('\\') ? '\\' : '/';
  return base.replace(/[\\/]+$/, '') + separador + relativo.replace(/[\\/]/g, separador);
}

/**
 * The folder of a path: the root for "/a.pdf", "C:\" for "C:\a.pdf", null
 * for a bare name.
 */
export function pastaPai(caminho) {
  const p = Math.max(caminho.lastIndexOf('/'), caminho.lastIndexOf('\\'));
  if (p < 0) return null;
  if (p === 0) return caminho[0];
  const antes = caminho.slice(0, p);
  return /^[A-Za-z]:$/.test(antes) ? `${antes}\\` : antes;
}
