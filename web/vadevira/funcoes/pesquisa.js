// Lookup and reference worksheet functions. ROW, COLUMN, INDEX, OFFSET,
// INDIRECT and XLOOKUP may take or give references (RangeRef); the lookups
// search through the vectors of busca.js.
import {
  RangeRef, ArrayValue, CellError, LAST_ROW, LAST_COL, registerFunction, errNA, errRef, errValue,
  toInteger, toText, optNumber, rangeView,
} from '../valores.js';
import { colLetters } from '../formula.js';
import { scalarOrThrow, omitted, optBoolean } from './coercoes.js';
import { columnVector, rowVector, findExact, findApprox, xsearch } from './busca.js';

const MAX_ELEMENTOS_TRANSPOSE = 4194304; // 2^22 elements

function linhaOuColuna(eixo) {
  return ([v], ctx) => {
    if (omitted(v)) return (eixo === 'r' ? ctx.r : ctx.c) + 1;
    if (v instanceof RangeRef) return (eixo === 'r' ? v.r1 : v.c1) + 1;
    throw errValue('Referência esperada');
  };
}

function tamanho(eixo) {
  return ([v]) => (v instanceof RangeRef || v instanceof ArrayValue ? v[eixo] : 1);
}

function indice([matriz, linha, coluna], ctx) {
  let r = Math.trunc(optNumber(linha, ctx, 0));
  let c = Math.trunc(optNumber(coluna, ctx, 0));
  const ehIntervalo = matriz instanceof RangeRef;
  const ehMatriz = matriz instanceof ArrayValue;
  const rows = ehIntervalo || ehMatriz ? matriz.rows : 1;
  const cols = ehIntervalo || ehMatriz ? matriz.cols : 1;
  // INDEX(A1:E1, 3) is C1: on a single row the one number picks the column.
  if (omitted(coluna) && rows === 1 && cols > 1) [r, c] = [0, r];
  if (r < 0 || c < 0 || r > rows || c > cols) throw errRef('Índice fora do intervalo');
  if (ehIntervalo) {
    const { sheet, r1, c1, r2, c2 } = matriz;
    return new RangeRef(sheet, r ? r1 + r - 1 : r1, c ? c1 + c - 1 : c1, r ? r1 + r - 1 : r2, c ? c1 + c - 1 : c2);
  }
  if (ehMatriz) {
    if (r === 0 && c === 0) return matriz;
    if (r === 0) return new ArrayValue(matriz.data.map((l) => [l[c - 1] ?? null]));
    if (c === 0) return new ArrayValue([matriz.data[r - 1]]);
    return matriz.data[r - 1][c - 1] ?? null;
  }
  return matriz;
}

function deslocar([ref, linhas, colunas, altura, largura], ctx) {
  if (!(ref instanceof RangeRef)) throw errValue('Referência esperada');
  const dr = toInteger(linhas, ctx);
  const dc = toInteger(colunas, ctx);
  const h = Math.trunc(optNumber(altura, ctx, ref.rows));
  const w = Math.trunc(optNumber(largura, ctx, ref.cols));
  const r1 = ref.r1 + dr;
  const c1 = ref.c1 + dc;
  if (h < 1 || w < 1 || r1 < 0 || c1 < 0 || r1 + h - 1 > LAST_ROW || c1 + w - 1 > LAST_COL) throw errRef('Referência fora da planilha');
  return new RangeRef(ref.sheet, r1, c1, r1 + h - 1, c1 + w - 1);
}

function indireto([texto], ctx) {
  const ref = ctx.eng.parseRef(toText(texto, ctx), ctx.sheet);
  if (ref === null) throw errRef('Referência inválida');
  return ref;
}

function endereco([linha, coluna, abs, a1, folha], ctx) {
  const r = toInteger(linha, ctx);
  const c = toInteger(coluna, ctx);
  const tipo = Math.trunc(optNumber(abs, ctx, 1));
  const estiloA1 = optBoolean(a1, ctx, true);
  const nome = omitted(folha) ? null : toText(folha, ctx);
  if (r < 1 || c < 1 || r > LAST_ROW + 1 || c > LAST_COL + 1) throw errValue('Linha ou coluna inválida');
  let texto;
  if (estiloA1) {
    texto = (tipo === 1 || tipo === 3 ? '$' : '') + colLetters(c - 1) + (tipo === 1 || tipo === 2 ? '$' : '') + r;
  } else {
    texto = 'R' + (tipo === 3 || tipo === 4 ? `[${r}]` : r) + 'C' + (tipo === 2 || tipo === 4 ? `[${c}]` : c);
  }
  if (nome === null) return texto;
  const simples = /^[A-Za-z_][A-Za-z0-9_.]*$/.test(nome);
  return (simples ? nome : "'" + nome.replace(/'/g, "''") + "'") + '!' + texto;
}

function transpor([v], ctx) {
  const vista = rangeView(v, ctx);
  if (vista.rows * vista.cols > MAX_ELEMENTOS_TRANSPOSE) throw errValue('Intervalo grande demais para transpor');
  const data = [];
  for (let j = 0; j < vista.cols; j++) {
    const linha = new Array(vista.rows).fill(null);
    for (let i = 0; i < vista.used; i++) linha[i] = vista.at(i, j);
    data.push(linha);
  }
  return new ArrayValue(data);
}

function hiperlink([link, nome], ctx) {
  const texto = toText(link, ctx);
  if (nome === undefined) return texto;
  const s = scalarOrThrow(nome, ctx);
  return s === null ? 0 : s;
}

// The value a lookup answers with: an error is thrown, empty gives 0.
function resposta(v) {
  if (v instanceof CellError) throw v;
  return v ?? 0;
}

// One row or one column of a lookup argument, as the lookups read it.
function vetorDe(v, vista) {
  return vista.cols === 1 ? columnVector(v, vista, 0) : rowVector(v, vista, 0);
}

const ehVetor = (vista) => vista.rows === 1 || vista.cols === 1;

function corresp([valor, matriz, tipo], ctx) {
  const x = scalarOrThrow(valor, ctx);
  const vista = rangeView(matriz, ctx);
  const t = Math.trunc(optNumber(tipo, ctx, 1));
  if (!ehVetor(vista)) throw errNA('Vetor esperado');
  const vetor = vetorDe(matriz, vista);
  const k = t === 0 ? findExact(vetor, x, ctx, { curingas: true }) : findApprox(vetor, x, ctx, t < 0);
  if (k < 0) throw errNA('Valor não encontrado');
  return k + 1;
}

function procurarEmTabela(vertical) {
  return ([valor, tabela, indiceArg, aprox], ctx) => {
    const x = scalarOrThrow(valor, ctx);
    const vista = rangeView(tabela, ctx);
    const n = toInteger(indiceArg, ctx);
    const aproximada = optBoolean(aprox, ctx, true);
    if (n < 1 || n > (vertical ? vista.cols : vista.rows)) {
      throw errRef(vertical ? 'Índice de coluna fora do intervalo' : 'Índice de linha fora do intervalo');
    }
    const vetor = vertical ? columnVector(tabela, vista, 0) : rowVector(tabela, vista, 0);
    const k = aproximada ? findApprox(vetor, x, ctx) : findExact(vetor, x, ctx, { curingas: true });
    if (k < 0) throw errNA('Valor não encontrado');
    return resposta(vertical ? vista.at(k, n - 1) : vista.at(n - 1, k));
  };
}

function proc([valor, vetorArg, resultado], ctx) {
  const x = scalarOrThrow(valor, ctx) ?? 0;
  const vista = rangeView(vetorArg, ctx);
  if (omitted(resultado)) {
    // The wider way searches the first row and answers from the last one;
    // otherwise the first column, answered from the last column.
    const deitado = vista.cols > vista.rows;
    const k = findApprox(deitado ? rowVector(vetorArg, vista, 0) : columnVector(vetorArg, vista, 0), x, ctx);
    if (k < 0) throw errNA('Valor não encontrado');
    return resposta(deitado ? vista.at(vista.rows - 1, k) : vista.at(k, vista.cols - 1));
  }
  if (!ehVetor(vista)) throw errNA('O vetor de pesquisa deve ter uma só linha ou coluna');
  const rv = rangeView(resultado, ctx);
  const k = findApprox(vetorDe(vetorArg, vista), x, ctx);
  const porLinha = rv.rows === 1;
  if (k < 0 || k >= (porLinha ? rv.cols : rv.rows)) throw errNA('Valor não encontrado');
  return resposta(porLinha ? rv.at(0, k) : rv.at(k, 0));
}

// The arguments common to XMATCH and XLOOKUP: the position found, or -1.
function buscaX(valor, matriz, modo, sentido, ctx) {
  const x = scalarOrThrow(valor, ctx);
  const vista = rangeView(matriz, ctx);
  const mm = Math.trunc(optNumber(modo, ctx, 0));
  const sm = Math.trunc(optNumber(sentido, ctx, 1));
  if (!ehVetor(vista)) throw errValue('Vetor esperado');
  return { k: xsearch(vetorDe(matriz, vista), x, ctx, mm, sm === -1), vertical: vista.cols === 1 };
}

function correspX([valor, matriz, modo, sentido], ctx) {
  const { k } = buscaX(valor, matriz, modo, sentido, ctx);
  if (k < 0) throw errNA('Valor não encontrado');
  return k + 1;
}

function procX([valor, matriz, retorno, seNaoAchar, modo, sentido], ctx) {
  const { k, vertical } = buscaX(valor, matriz, modo, sentido, ctx);
  if (k < 0) {
    if (!omitted(seNaoAchar)) return seNaoAchar;
    throw errNA('Valor não encontrado');
  }
  if (retorno instanceof RangeRef) {
    // The row (or column) of the return range at the match's offset, all of
    // its columns (or rows) included.
    const { sheet, r1, c1, r2, c2 } = retorno;
    if (vertical ? r1 + k > LAST_ROW : c1 + k > LAST_COL) throw errRef('Referência fora da planilha');
    return vertical ? new RangeRef(sheet, r1 + k, c1, r1 + k, c2) : new RangeRef(sheet, r1, c1 + k, r2, c1 + k);
  }
  const rv = rangeView(retorno, ctx);
  return vertical ? rv.at(k, 0) : rv.at(0, k);
}

const FUNCOES = [
  { nome: 'ROW', min: 0, max: 1, ref: true, calcular: linhaOuColuna('r') },
  { nome: 'COLUMN', min: 0, max: 1, ref: true, calcular: linhaOuColuna('c') },
  { nome: 'ROWS', min: 1, max: 1, ref: true, calcular: tamanho('rows') },
  { nome: 'COLUMNS', min: 1, max: 1, ref: true, calcular: tamanho('cols') },
  { nome: 'INDEX', min: 1, max: 3, ref: [0], calcular: indice },
  { nome: 'OFFSET', min: 3, max: 5, ref: [0], vol: true, calcular: deslocar },
  { nome: 'INDIRECT', min: 1, max: 2, vol: true, calcular: indireto },
  { nome: 'ADDRESS', min: 2, max: 5, calcular: endereco },
  { nome: 'TRANSPOSE', min: 1, max: 1, calcular: transpor },
  { nome: 'HYPERLINK', min: 1, max: 2, calcular: hiperlink },
  { nome: 'MATCH', min: 2, max: 3, calcular: corresp },
  { nome: 'VLOOKUP', min: 3, max: 4, calcular: procurarEmTabela(true) },
  { nome: 'HLOOKUP', min: 3, max: 4, calcular: procurarEmTabela(false) },
  { nome: 'LOOKUP', min: 2, max: 3, calcular: proc },
  { nome: 'XMATCH', min: 2, max: 4, calcular: correspX },
  { nome: 'XLOOKUP', min: 3, max: 6, calcular: procX },
];

for (const { nome, calcular, ...opcoes } of FUNCOES) registerFunction(nome, calcular, opcoes);
