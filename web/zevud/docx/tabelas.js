// w:tbl into an editor table: grid widths, spans and vertical merges,
// shading and alignment, and the borders each cell ends up with.
import { filho, filhos, atributo, valorDe, inteiro, filhosAtravessando } from './xml.js';
import { lerBordas, sobrepor, cadeiaEstilos, corHex } from './propriedades.js';

const LADOS = Object.freeze(['top', 'bottom', 'left', 'right', 'insideH', 'insideV']);

function bordasDaTabela(tblPr, cadeia) {
  const b = {};
  for (const s of cadeia) Object.assign(b, s.tblB);
  Object.assign(b, lerBordas(filho(tblPr, 'tblBorders')));
  const temLado = LADOS.some((k) => b[k]);
  const idEstilo = valorDe(tblPr, 'tblStyle') ?? '';
  if (!temLado && /grid/i.test(idEstilo)) {
    for (const k of LADOS) b[k] = [4, '000000', 0];
  }
  return b;
}

function larguraGrade(tbl, contentPx) {
  const colunas = filhos(filho(tbl, 'tblGrid'), 'gridCol').map((g) => {
    const w = Number(atributo(g, 'w'));
    return Number.isFinite(w) ? Math.round(w / 15) : 0;
  });
  const soma = colunas.reduce((a, b) => a + b, 0);
  if (soma > contentPx && soma > 0) return colunas.map((w) => Math.round((w * contentPx) / soma));
  return colunas;
}

/** Reads a table; `ctx.lerBlocos` reads the cells' content. */
export async function lerTabela(tbl, ctx) {
  const tblPr = filho(tbl, 'tblPr');
  const cadeia = cadeiaEstilos(ctx.styles, valorDe(tblPr, 'tblStyle'));
  const tblP = sobrepor(...cadeia.map((s) => s.p));
  const bordas = bordasDaTabela(tblPr, cadeia);
  const grade = larguraGrade(tbl, ctx.contentPx);
  const maximo = ctx.limites.profundidade;
  // Rows and cells may come wrapped in content controls; a row deleted by a tracked change is gone.
  const linhasXml = filhosAtravessando(tbl, 'tr', maximo)
    .filter((tr) => !filho(filho(tr, 'trPr'), 'del'))
    .map((tr) => ({ celulas: filhosAtravessando(tr, 'tc', maximo), ...vaosDaLinha(tr) }));
  let colunas = grade.length;
  if (colunas === 0) {
    for (const { celulas, antes, depois } of linhasXml) {
      const soma = celulas.reduce((a, tc) => a + Math.max(1, inteiro(valorDe(filho(tc, 'tcPr'), 'gridSpan')) ?? 1), antes + depois);
      colunas = Math.max(colunas, soma);
    }
  }
  colunas = Math.max(1, colunas);

  const interno = { ...ctx, tblP, inTable: ctx.inTable + 1 };
  const linhas = [];
  const celulas = []; // {no, linha, coluna, colspan, proprias}
  const abertas = new Map(); // grid column -> cell record that opened a vertical merge
  for (const { celulas: tcs, antes, depois } of linhasXml) {
    const linha = { type: 'tableRow', content: [] };
    const indiceLinha = linhas.length;
    let coluna = 0;
    // Grid columns a row leaves out before its first cell or after its last
    // (w:gridBefore, w:gridAfter) get an empty cell without borders, so that
    // every cell lands in its own column.
    const vao = (span) => {
      const no = { type: 'tableCell', attrs: { colspan: span, rowspan: 1, colwidth: larguras(grade, coluna, span), shade: null, valign: null }, content: [{ type: 'paragraph' }] };
      celulas.push({ no, linha: indiceLinha, ultimaLinha: indiceLinha, coluna, colspan: span, proprias: SEM_BORDAS });
      linha.content.push(no);
      for (let k = coluna; k < coluna + span; k++) abertas.delete(k);
      coluna += span;
    };
    if (antes > 0) vao(antes);
    for (const tc of tcs) {
      const tcPr = filho(tc, 'tcPr');
      const colspan = Math.max(1, inteiro(valorDe(tcPr, 'gridSpan')) ?? 1);
      const vMerge = filho(tcPr, 'vMerge');
      const valorMerge = vMerge ? atributo(vMerge, 'val') : null;
      if (vMerge && (valorMerge === null || valorMerge === 'continue') && abertas.has(coluna)) {
        const dona = abertas.get(coluna);
        dona.no.attrs.rowspan += 1;
        dona.ultimaLinha = indiceLinha;
        coluna += colspan;
        continue;
      }
      let conteudo = await ctx.lerBlocos(tc, interno);
      if (conteudo.length === 0) conteudo = [{ type: 'paragraph' }];
      if (!ctx.hf && conteudo[conteudo.length - 1].type !== 'paragraph') conteudo.push({ type: 'paragraph' });
      const colwidth = larguras(grade, coluna, colspan);
      const va = valorDe(tcPr, 'vAlign');
      const shd = filho(tcPr, 'shd');
      const no = {
        type: 'tableCell',
        attrs: {
          colspan, rowspan: 1, colwidth,
          shade: shd ? corHex(atributo(shd, 'fill')) : null,
          valign: va === 'center' ? 'middle' : va === 'bottom' ? 'bottom' : null,
        },
        content: conteudo,
      };
      const registro = { no, linha: indiceLinha, ultimaLinha: indiceLinha, coluna, colspan, proprias: lerBordas(filho(tcPr, 'tcBorders')) };
      if (valorMerge === 'restart') abertas.set(coluna, registro);
      else abertas.delete(coluna);
      celulas.push(registro);
      linha.content.push(no);
      coluna += colspan;
    }
    if (depois > 0) vao(depois);
    // Rows whose cells all continue merges yield nothing; keep the row index honest for borders.
    linhas.push(linha);
  }

  const emitidas = linhas.filter((l) => l.content.length > 0);
  if (emitidas.length === 0) {
    return { type: 'table', attrs: { borders: 'none' }, content: [{ type: 'tableRow', content: [{ type: 'tableCell', attrs: { colspan: 1, rowspan: 1, colwidth: null }, content: [{ type: 'paragraph' }] }] }] };
  }
  const attrs = { borders: aplicarBordas(celulas, bordas, linhas.length, colunas) };
  return { type: 'table', attrs, content: emitidas };
}

const SEM_BORDAS = Object.freeze({ top: null, bottom: null, left: null, right: null });
// Past this, a row's gap is taken as a lie of the file rather than a layout.
const MAIOR_VAO = 64;

function vaosDaLinha(tr) {
  const trPr = filho(tr, 'trPr');
  const vao = (nome) => Math.min(MAIOR_VAO, Math.max(0, inteiro(valorDe(trPr, nome)) ?? 0));
  return { antes: vao('gridBefore'), depois: vao('gridAfter') };
}

/** The grid widths a cell covers, when all are known and positive; else null. */
function larguras(grade, coluna, colspan) {
  const cobertas = grade.slice(coluna, coluna + colspan);
  return cobertas.length === colspan && cobertas.every((w) => w > 0) ? cobertas : null;
}

function ladoDe(proprias, chave, padrao) {
  return chave in proprias ? proprias[chave] : padrao;
}

/** Works out each cell's sides and returns the table's `borders` value. */
function aplicarBordas(celulas, tabela, totalLinhas, colunas) {
  let todas = true;
  let alguma = false;
  const lados = celulas.map((c) => {
    const s = {
      t: ladoDe(c.proprias, 'top', c.linha === 0 ? tabela.top : tabela.insideH),
      b: ladoDe(c.proprias, 'bottom', c.ultimaLinha === totalLinhas - 1 ? tabela.bottom : tabela.insideH),
      l: ladoDe(c.proprias, 'left', c.coluna === 0 ? tabela.left : tabela.insideV),
      r: ladoDe(c.proprias, 'right', c.coluna + c.colspan >= colunas ? tabela.right : tabela.insideV),
    };
    const presentes = Object.values(s).filter(Boolean);
    if (presentes.length > 0) alguma = true;
    if (presentes.length < 4 || presentes.some(([tam, cor]) => cor !== '000000' || tam > 8)) todas = false;
    return s;
  });
  if (todas && celulas.length > 0) return 'all';
  if (!alguma) return 'none';
  celulas.forEach((c, i) => {
    const borda = {};
    for (const [k, v] of Object.entries(lados[i])) if (v) borda[k] = [v[0], v[1]];
    if (Object.keys(borda).length > 0) c.no.attrs.border = borda;
  });
  return 'custom';
}
