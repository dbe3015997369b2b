// The style set, document defaults and list numbering definitions written
// into every package.
import { AlignmentType, LevelFormat, BorderStyle, LineRuleType } from 'docx';

/** Heading looks by level: font, size (half-points), colour and space before (twips). */
export const ASPECTOS_TITULO = Object.freeze({
  1: Object.freeze({ fonte: 'Calibri Light', tamanho: 32, cor: '2F5496', antes: 240 }),
  2: Object.freeze({ fonte: 'Calibri Light', tamanho: 26, cor: '2F5496', antes: 40 }),
  3: Object.freeze({ fonte: 'Calibri Light', tamanho: 24, cor: '1F3763', antes: 40 }),
});

/** Style id of each paragraph style attribute. */
export const ESTILO_POR_PSTYLE = Object.freeze({
  title: 'Title', subtitle: 'Subtitle', nospacing: 'NoSpacing', quote: 'Quote',
  'intense-quote': 'IntenseQuote', abnt: 'CitacaoABNT', peticao: 'Peticao',
});

const BASE = Object.freeze({ basedOn: 'Normal', quickFormat: true });
const CITACAO = Object.freeze({ alignment: AlignmentType.CENTER, indent: { left: 864, right: 864 } });
const LINHA_INTENSA = Object.freeze({ style: BorderStyle.SINGLE, size: 4, color: '4472C4', space: 10 });

function estiloTitulo(nivel) {
  const a = ASPECTOS_TITULO[nivel];
  return {
    ...BASE, id: `Heading${nivel}`, name: `heading ${nivel}`, next: 'Normal',
    run: { font: a.fonte, size: a.tamanho, color: a.cor },
    paragraph: { spacing: { before: a.antes, after: 0 }, outlineLevel: nivel - 1, keepNext: true },
  };
}

/** The paragraph styles of the package. */
export function estilosDeParagrafo() {
  return [
    estiloTitulo(1), estiloTitulo(2), estiloTitulo(3),
    { ...BASE, id: 'Title', name: 'Title', next: 'Normal', run: { font: 'Calibri Light', size: 56 }, paragraph: { spacing: { after: 0, line: 240, lineRule: LineRuleType.AUTO } } },
    { ...BASE, id: 'Subtitle', name: 'Subtitle', next: 'Normal', run: { color: '5A5A5A', characterSpacing: 15 } },
    { ...BASE, id: 'NoSpacing', name: 'No Spacing', paragraph: { spacing: { before: 0, after: 0, line: 240, lineRule: LineRuleType.AUTO } } },
    { ...BASE, id: 'Quote', name: 'Quote', next: 'Normal', run: { italics: true, color: '404040' }, paragraph: { ...CITACAO } },
    {
      ...BASE, id: 'IntenseQuote', name: 'Intense Quote', next: 'Normal', run: { italics: true, color: '4472C4' },
      paragraph: { ...CITACAO, border: { top: { ...LINHA_INTENSA }, bottom: { ...LINHA_INTENSA } } },
    },
    { ...BASE, id: 'CitacaoABNT', name: 'Citação ABNT', run: { size: 20 }, paragraph: { alignment: AlignmentType.JUSTIFIED, indent: { left: 2268 }, spacing: { line: 240, lineRule: LineRuleType.AUTO } } },
    {
      ...BASE, id: 'Peticao', name: 'Petição', run: { font: 'Times New Roman', size: 24 },
      paragraph: { alignment: AlignmentType.JUSTIFIED, indent: { firstLine: 1418 }, spacing: { line: 360, lineRule: LineRuleType.AUTO } },
    },
  ];
}

/** Document defaults: Calibri 11 pt, 8 pt after, line 1.08. */
export function padroesDoDocumento() {
  return { run: { font: 'Calibri', size: 22 }, paragraph: { spacing: { after: 160, line: 259, lineRule: LineRuleType.AUTO } } };
}

const FORMATO_POR_TIPO = Object.freeze({
  1: LevelFormat.DECIMAL, a: LevelFormat.LOWER_LETTER, A: LevelFormat.UPPER_LETTER,
  i: LevelFormat.LOWER_ROMAN, I: LevelFormat.UPPER_ROMAN,
});
const CICLO_ORDENADO = Object.freeze([LevelFormat.DECIMAL, LevelFormat.LOWER_LETTER, LevelFormat.LOWER_ROMAN]);
const MARCADORES = Object.freeze({
  disc: Object.freeze(['•', 'o', '▪']),
  circle: Object.freeze(['o', 'o', '▪']),
  square: Object.freeze(['▪', 'o', '▪']),
});

/** Deepest list level a package can hold. */
export const NIVEL_MAXIMO = 8;
/** Text position of list level r in twips: where continuation paragraphs of an item start. */
export const recuoDoNivel = (r) => 720 + 360 * r;

function nivel(r, formato, texto, inicio = 1) {
  return {
    level: r, format: formato, text: texto, start: inicio, alignment: AlignmentType.LEFT,
    style: { paragraph: { indent: { left: recuoDoNivel(r), hanging: 360 } } },
  };
}

/** The list type ("1", "a", "A", "i", "I") an ordered list is written with; "1" for anything else. */
export function tipoOrdenado(tipo) {
  return Object.hasOwn(FORMATO_POR_TIPO, tipo) ? tipo : '1';
}

/** The bullet style ("disc", "circle", "square") a bullet list is written with. */
export function estiloMarcador(estilo) {
  return Object.hasOwn(MARCADORES, estilo) ? estilo : 'disc';
}

function niveisOrdenados(tipo, inicio = null) {
  return Array.from({ length: NIVEL_MAXIMO + 1 }, (_, r) => {
    const proprio = r === 0 || (inicio && inicio.nivel === r);
    const formato = proprio ? FORMATO_POR_TIPO[tipo] : CICLO_ORDENADO[r % 3];
    return nivel(r, formato, `%${r + 1}.`, inicio && inicio.nivel === r ? inicio.inicio : 1);
  });
}

/**
 * Numbering definitions: the eight base references and one per ordered
 * list that starts at another number (`listasComInicio`: reference ->
 * {tipo, nivel, inicio}).
 */
export function definicoesDeNumeracao(listasComInicio) {
  const config = [];
  for (const tipo of Object.keys(FORMATO_POR_TIPO)) config.push({ reference: `ol-${tipo}`, levels: niveisOrdenados(tipo) });
  for (const [estilo, ciclo] of Object.entries(MARCADORES)) {
    config.push({
      reference: `ul-${estilo}`,
      levels: Array.from({ length: NIVEL_MAXIMO + 1 }, (_, r) => nivel(r, LevelFormat.BULLET, ciclo[r % 3])),
    });
  }
  for (const [reference, { tipo, nivel: n, inicio }] of listasComInicio) {
    config.push({ reference, levels: niveisOrdenados(tipo, { nivel: n, inicio }) });
  }
  return config;
}
