// What the word processor has no place for (footnotes, endnotes,
// comments, the marks of tracked changes, even-page headers, the headers
// and footers of later sections, embedded files and objects, equations,
// shapes) is counted in each part read and
// named in the warnings the user sees, so that nothing is lost without a
// word.
import { atributo } from './xml.js';

function plural(n, um, varios) {
  return `${n} ${n === 1 ? um : varios}`;
}

function lista(itens) {
  return itens.length <= 1 ? itens.join('') : `${itens.slice(0, -1).join(', ')} e ${itens[itens.length - 1]}`;
}

// "da seção 2", "das seções 2 e 3"; past ten numbers, how many more there are.
const MAX_SECOES = 10;
function secoes(numeros) {
  if (numeros.length === 1) return `da seção ${numeros[0]}`;
  const nomes = numeros.slice(0, MAX_SECOES).map(String);
  if (numeros.length > MAX_SECOES) nomes.push(`mais ${numeros.length - MAX_SECOES}`);
  return `das seções ${lista(nomes)}`;
}

function naoAbertas(n, nome, nomes, genero) {
  const a = genero === 'f' ? 'a' : 'o';
  const pronome = genero === 'f' ? 'ela' : 'ele';
  return `O documento tem ${plural(n, nome, nomes)}, que não ${n === 1 ? `foi abert${a}` : `foram abert${a}s`} `
    + `(este editor não tem ${nomes}): ao salvar o documento por aqui, ${n === 1 ? `${pronome} se perde` : `${pronome}s se perdem`}`;
}

export const AVISOS_OMITIDOS = Object.freeze({
  notasRodape: (n) => naoAbertas(n, 'nota de rodapé', 'notas de rodapé', 'f'),
  notasFim: (n) => naoAbertas(n, 'nota de fim', 'notas de fim', 'f'),
  comentarios: (n) => naoAbertas(n, 'comentário', 'comentários', 'm'),
  revisoes: (itens) => `As alterações controladas do documento foram aceitas ao abrir (${lista(itens)}): `
    + 'o texto aparece como ficaria depois de aceitá-las, sem as marcas de revisão',
  paginasPares: 'O cabeçalho e o rodapé próprios das páginas pares não são suportados e foram ignorados: todas as páginas usam os das páginas ímpares',
  outrasSecoes: (cabecalhos, rodapes) => {
    const iguais = cabecalhos.length > 0 && cabecalhos.join() === rodapes.join();
    const partes = iguais ? [`${cabecalhos.length === 1 ? 'o cabeçalho e o rodapé' : 'os cabeçalhos e os rodapés'} ${secoes(cabecalhos)}`] : [
      ...(cabecalhos.length === 1 ? [`o cabeçalho ${secoes(cabecalhos)}`] : cabecalhos.length ? [`os cabeçalhos ${secoes(cabecalhos)}`] : []),
      ...(rodapes.length === 1 ? [`o rodapé ${secoes(rodapes)}`] : rodapes.length ? [`os rodapés ${secoes(rodapes)}`] : []),
    ];
    const varios = iguais || partes.length > 1 || cabecalhos.length > 1 || rodapes.length > 1;
    const texto = lista(partes);
    return `${texto[0].toUpperCase()}${texto.slice(1)} não ${varios ? 'foram mantidos' : 'foi mantido'}: `
      + 'este editor tem um só cabeçalho e um só rodapé, e todas as páginas usam os da primeira seção';
  },
  trechoIncorporado: 'Um trecho incorporado de outro arquivo (como HTML ou RTF gerado por outro sistema) não pôde ser aberto e foi omitido',
  objetoImagem: 'Objetos incorporados de outros programas (como planilhas ou gráficos) foram mantidos só como imagem: não podem mais ser editados',
  objetoOmitido: 'Objetos incorporados de outros programas sem uma imagem que este editor mostre foram omitidos',
  equacoes: 'Equações não são suportadas e foram omitidas',
  formasCorpo: 'Formas, gráficos e WordArt do corpo do documento não são suportados e foram omitidos',
});

// Each kind of tracked change and the elements that mark it.
const REVISOES = Object.freeze([
  ['insercoes', ['ins', 'cellIns'], 'inserção', 'inserções'],
  ['exclusoes', ['del', 'cellDel'], 'exclusão', 'exclusões'],
  ['movimentacoes', ['moveFrom'], 'movimentação', 'movimentações'],
  ['formatacao', ['rPrChange', 'pPrChange', 'sectPrChange', 'tblPrChange', 'tblGridChange', 'trPrChange', 'tcPrChange', 'numberingChange', 'cellMerge'],
    'mudança de formatação', 'mudanças de formatação'],
]);

/** Counts, all zero, of what a read leaves out; `contarOmitidos` adds to it part by part. */
export function novaContagem() {
  return { notasRodape: 0, notasFim: 0, comentarios: new Set(), insercoes: 0, exclusoes: 0, movimentacoes: 0, formatacao: 0 };
}

// Local name -> the count it adds to.
const CONTADOS = new Map([
  ['footnoteReference', 'notasRodape'],
  ['endnoteReference', 'notasFim'],
  ['commentReference', 'comentarios'],
  ['commentRangeStart', 'comentarios'],
  ...REVISOES.flatMap(([chave, nomes]) => nomes.map((nome) => [nome, chave])),
]);

/**
 * Adds to `contagem` the notes, comments and tracked changes of the part
 * under `raiz`, in one walk of its tree (without recursion: the tree may
 * be deep).
 */
export function contarOmitidos(raiz, contagem) {
  for (let no = raiz.firstChild; no;) {
    if (no.nodeType === 1) {
      const chave = CONTADOS.get(no.localName);
      if (chave === 'comentarios') contagem.comentarios.add(atributo(no, 'id') ?? no);
      else if (chave) contagem[chave]++;
      if (no.firstChild) { no = no.firstChild; continue; }
    }
    while (no !== raiz && !no.nextSibling) no = no.parentNode;
    if (no === raiz) break;
    no = no.nextSibling;
  }
}

/** The warnings of a finished count, in a fixed order. */
export function avisosOmitidos(contagem) {
  const avisos = [];
  if (contagem.notasRodape > 0) avisos.push(AVISOS_OMITIDOS.notasRodape(contagem.notasRodape));
  if (contagem.notasFim > 0) avisos.push(AVISOS_OMITIDOS.notasFim(contagem.notasFim));
  if (contagem.comentarios.size > 0) avisos.push(AVISOS_OMITIDOS.comentarios(contagem.comentarios.size));
  const revisoes = REVISOES.filter(([chave]) => contagem[chave] > 0).map(([chave, , um, varios]) => plural(contagem[chave], um, varios));
  if (revisoes.length > 0) avisos.push(AVISOS_OMITIDOS.revisoes(revisoes));
  return avisos;
}
