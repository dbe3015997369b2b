// List numbering shared by the DOCX reader and the legacy .doc reader.
// Counters belong to a list, so two uses of one list continue one count;
// each use may restart a level once (its start override) or replace a
// level's definition.

/** Number-format codes (those of the Word 97-2003 binary format). */
export const FORMATOS = Object.freeze({
  decimal: 0, upperRoman: 1, lowerRoman: 2, upperLetter: 3, lowerLetter: 4,
  ordinal: 5, cardinalText: 6, ordinalText: 7, decimalZero: 22, bullet: 23, none: 255,
});

/** The format code of an OOXML `w:numFmt` name; unknown names are decimal. */
export function codigoFormato(nome) {
  return Object.hasOwn(FORMATOS, nome) ? FORMATOS[nome] : FORMATOS.decimal;
}

const NIVEIS = 9;
// Past these, roman numerals and repeated letters grow without bound (a
// start value of two billion would make a text of millions of letters);
// such numbers are written in decimal.
const MAIOR_ROMANO = 39999;
const MAIOR_LETRA = 26 * 40;

const ROMANOS = Object.freeze([
  [1000, 'M'], [900, 'CM'], [500, 'D'], [400, 'CD'], [100, 'C'], [90, 'XC'],
  [50, 'L'], [40, 'XL'], [10, 'X'], [9, 'IX'], [5, 'V'], [4, 'IV'], [1, 'I'],
]);
const CARDINAIS = Object.freeze([
  'Zero', 'Um', 'Dois', 'Três', 'Quatro', 'Cinco', 'Seis', 'Sete', 'Oito', 'Nove', 'Dez', 'Onze', 'Doze',
  'Treze', 'Quatorze', 'Quinze', 'Dezesseis', 'Dezessete', 'Dezoito', 'Dezenove',
]);
const DEZENAS = Object.freeze(['', '', 'Vinte', 'Trinta', 'Quarenta', 'Cinquenta', 'Sessenta', 'Setenta', 'Oitenta', 'Noventa']);
const ORDINAIS_DEZENA = Object.freeze(['', 'Décimo', 'Vigésimo', 'Trigésimo', 'Quadragésimo', 'Quinquagésimo',
  'Sexagésimo', 'Septuagésimo', 'Octogésimo', 'Nonagésimo']);
const ORDINAIS_UNIDADE = Object.freeze(['', 'Primeiro', 'Segundo', 'Terceiro', 'Quarto', 'Quinto', 'Sexto',
  'Sétimo', 'Oitavo', 'Nono']);

function romano(n) {
  if (n <= 0) return '';
  if (n > MAIOR_ROMANO) return String(n);
  let resto = n;
  let saida = '';
  for (const [valor, letras] of ROMANOS) {
    while (resto >= valor) { saida += letras; resto -= valor; }
  }
  return saida;
}

function letra(n) {
  if (n <= 0) return '';
  if (n > MAIOR_LETRA) return String(n);
  return String.fromCharCode(65 + ((n - 1) % 26)).repeat(Math.floor((n - 1) / 26) + 1);
}

function cardinal(n) {
  if (!(n >= 0 && n <= 99)) return String(n);
  if (n < 20) return CARDINAIS[n];
  const unidade = n % 10;
  const dezena = DEZENAS[Math.floor(n / 10)];
  return unidade === 0 ? dezena : `${dezena} e ${CARDINAIS[unidade].toLowerCase()}`;
}

function ordinalPorExtenso(n) {
  if (!(n >= 1 && n <= 99)) return String(n);
  return [ORDINAIS_DEZENA[Math.floor(n / 10)], ORDINAIS_UNIDADE[n % 10]].filter(Boolean).join(' ');
}

/** The text of number n in the format of the given code. */
export function formatarNumero(n, formato) {
  switch (formato) {
    case 1: return romano(n);
    case 2: return romano(n).toLowerCase();
    case 3: return letra(n);
    case 4: return letra(n).toLowerCase();
    case 5: return `${n}º`;
    case 6: return cardinal(n);
    case 7: return ordinalPorExtenso(n);
    case 22: return n >= 0 && n < 10 ? `0${n}` : String(n);
    default: return String(n);
  }
}

const BULLETS_SIMBOLO = Object.freeze({ 0xf0a7: '▪', 0xf06e: '▪', 0xf0d8: '➢', 0xf0fc: '✓' });

/** Symbol-font characters (U+F000..U+F0FF) replaced by their Unicode look-alikes. */
export function trocarSimbolos(texto) {
  return texto.replace(/[\uf000-\uf0ff]/g, (c) => BULLETS_SIMBOLO[c.charCodeAt(0)] ?? '•');
}

/**
 * Numbering engine over a list model {listas, usos}: `listas` maps a list
 * id to {id, niveis}, `usos` is the list of uses {lista, trocas}.
 * Level definitions: {inicio, formato, legal, semReinicio, depois, texto,
 * papx, chpx}; in `texto` the characters U+0000..U+0008 stand for the
 * numbers of levels 1 to 9.
 */
export class ListNumbering {
  #listas;
  #usos;
  #contadores = new Map();
  #inicioAplicado = new Set();

  constructor(modelo) {
    const listas = modelo?.listas ?? {};
    this.#listas = listas instanceof Map ? listas : new Map(Object.entries(listas).map(([k, v]) => [String(k), v]));
    this.#usos = Array.isArray(modelo?.usos) ? modelo.usos : [];
  }

  #lista(uso) {
    const u = this.#usos[uso - 1];
    if (!u) return null;
    return this.#listas.get(u.lista) ?? this.#listas.get(String(u.lista)) ?? null;
  }

  #troca(uso, nivel) {
    return this.#usos[uso - 1]?.trocas?.find((t) => t.nivel === nivel) ?? null;
  }

  /** The level definition in force for a use (1-based) and level (0..8), or null. */
  nivelDe(uso, nivel) {
    const troca = this.#troca(uso, nivel);
    if (troca?.definicao) return troca.definicao;
    return this.#lista(uso)?.niveis?.[nivel] ?? null;
  }

  /**
   * Advances the counters for a paragraph of the use at the level and
   * returns {texto, nivel, valor}, or null when the level has no definition.
   */
  proximo(uso, nivel) {
    const definicao = this.nivelDe(uso, nivel);
    if (!definicao) return null;
    const idLista = this.#usos[uso - 1].lista;
    let contadores = this.#contadores.get(idLista);
    if (!contadores) {
      contadores = new Array(NIVEIS).fill(undefined);
      this.#contadores.set(idLista, contadores);
    }
    const troca = this.#troca(uso, nivel);
    const chave = `${uso}:${nivel}`;
    if (troca && troca.inicio != null && !this.#inicioAplicado.has(chave)) {
      contadores[nivel] = troca.inicio;
      this.#inicioAplicado.add(chave);
    } else {
      contadores[nivel] = contadores[nivel] === undefined ? inicioDe(definicao) : contadores[nivel] + 1;
    }
    for (let k = nivel + 1; k < NIVEIS; k++) {
      if (!this.nivelDe(uso, k)?.semReinicio) contadores[k] = undefined;
    }
    for (let k = 0; k < nivel; k++) {
      if (contadores[k] === undefined) contadores[k] = inicioDe(this.nivelDe(uso, k));
    }
    return { texto: this.#texto(uso, nivel, definicao, contadores), nivel: definicao, valor: contadores[nivel] };
  }

  #texto(uso, nivel, definicao, contadores) {
    if (definicao.formato === FORMATOS.none) return '';
    const modelo = definicao.texto ?? '';
    if (definicao.formato === FORMATOS.bullet) return trocarSimbolos(modelo);
    const texto = modelo.replace(/[\u0000-\u0008]/g, (c) => {
      const k = c.charCodeAt(0);
      const def = k === nivel ? definicao : this.nivelDe(uso, k);
      const valor = contadores[k] ?? inicioDe(def);
      const formato = definicao.legal && k !== nivel ? FORMATOS.decimal : (def?.formato ?? FORMATOS.decimal);
      return formatarNumero(valor, formato);
    });
    return trocarSimbolos(texto);
  }
}

function inicioDe(definicao) {
  const n = definicao?.inicio;
  return Number.isFinite(n) ? n : 1;
}
