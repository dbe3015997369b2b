// The rows and cells of a worksheet's sheetData, read from the part's text
// here instead of by ExcelJS: its reading builds several objects and
// promises per cell and was most of an XLSX open. What a cell turns into
// follows what ExcelJS 4.4.0 makes of the same element (types, shared
// strings, shared formulas, dates by number format, hyperlinks, cells
// without an address), so both roads give the reader the same cells; the
// package pass counted the cells before this runs. The scan keeps its open
// elements in a list, never in recursion, and refuses a part whose
// elements do not nest.
import colCache from 'exceljs/lib/utils/col-cache.js';
import sharedFormula from 'exceljs/lib/utils/shared-formula.js';
import { ErroArquivo, MENSAGENS } from './erros.js';
import { desescaparXml, fimDaTag } from './xmlSimples.js';

/** ExcelJS's cell types, the ones the reader maps. */
export const TIPOS = Object.freeze({ Null: 0, Merge: 1, Number: 2, String: 3, Date: 4, Hyperlink: 5, Formula: 6, SharedString: 7, RichText: 8, Boolean: 9, Error: 10 });
const T = TIPOS;

/** What a cell's `danificada` flags: a shared string or a style the file does not have. */
export const DANO_TEXTO = 1;
export const DANO_ESTILO = 2;

// Elements inside one another: a cell's rich text goes five deep; this
// many is no workbook, and keeps a crafted part from a list of millions.
const MAX_ANINHAMENTO = 256;

const falhar = () => { throw new ErroArquivo('conteudo', MENSAGENS.conteudo); };
const verdadeiro = (v) => v === 'true' || v === '1';
const texto = (t) => (t.indexOf('&') < 0 ? t : desescaparXml(t));
// An element's text: line ends as LF before the references are decoded,
// so a CR written as &#13; stays a CR.
const textoDeConteudo = (t) => texto(t.indexOf('\r') < 0 ? t : t.replace(/\r\n?/g, '\n'));
// The format's _xHHHH_ escapes of a text, in one pass: "_x005F_" before
// an escape leaves that escape as text.
const semEscapes = (t) => t.replace(/_x([0-9A-Fa-f]{4})_/g, (_, h) => String.fromCharCode(parseInt(h, 16)));
// A shared string's index: digits only ("1.5" or " 1" name no string).
const ehIndice = (v) => /^[0-9]{1,15}$/.test(v);
// The second decoding ExcelJS gives the result of a text formula (t="str").
const ENTIDADES_STR = Object.freeze({ '&lt;': '<', '&gt;': '>', '&amp;': '&', '&apos;': "'", '&quot;': '"' });
const decodificarStr = (t) => t.replace(/&([a-z]*);/g, (c) => ENTIDADES_STR[c] ?? c);

/** True when a number format shows a date or time (the test ExcelJS applies). */
export function ehFormatoData(fmt) {
  if (!fmt) return false;
  return /[ymdhMsb]+/.test(String(fmt).replace(/\[[^\]]*]/g, '').replace(/"[^"]*"/g, ''));
}

/** ExcelJS's date of a serial day number, to the millisecond. */
function serialParaData(v, data1904) {
  return new Date(Math.round((v - 25569 + (data1904 ? 1462 : 0)) * 86400000));
}

// The attributes of the start tag being read, as positions in the text
// (name start, name end, value start, value end), so that a cell's few
// attributes cost no object and no name string each.
let posicoes = new Int32Array(64);
let quantos = 0;

function marcarAtributos(s, ini, fim) {
  quantos = 0;
  let i = ini;
  while (i < fim) {
    while (i < fim && s.charCodeAt(i) <= 32) i++;
    if (i >= fim) break;
    const igual = s.indexOf('=', i);
    if (igual < 0 || igual >= fim) break;
    let fimNome = igual;
    while (fimNome > i && s.charCodeAt(fimNome - 1) <= 32) fimNome--;
    let q = igual + 1;
    while (q < fim && s.charCodeAt(q) <= 32) q++;
    const aspa = s[q];
    if (aspa !== '"' && aspa !== "'") falhar();
    const fecha = s.indexOf(aspa, q + 1);
    if (fecha < 0 || fecha > fim) falhar();
    if (quantos * 4 + 4 > posicoes.length) { const maior = new Int32Array(posicoes.length * 2); maior.set(posicoes); posicoes = maior; }
    posicoes[quantos * 4] = i;
    posicoes[quantos * 4 + 1] = fimNome;
    posicoes[quantos * 4 + 2] = q + 1;
    posicoes[quantos * 4 + 3] = fecha;
    quantos++;
    i = fecha + 1;
  }
}

// The decoded value of attribute `nome` of the tag just marked; the last
// one when it repeats, undefined when absent.
function atributo(s, nome) {
  for (let k = quantos - 1; k >= 0; k--) {
    const ni = posicoes[k * 4];
    if (posicoes[k * 4 + 1] - ni === nome.length && s.startsWith(nome, ni)) return texto(s.slice(posicoes[k * 4 + 2], posicoes[k * 4 + 3]));
  }
  return undefined;
}

// The cell types of the format, as constant strings: a cell's t attribute
// costs no string of its own.
const TIPOS_DE_CELULA = ['s', 'n', 'b', 'e', 'str', 'inlineStr', 'd'];

// Attribute `nome` of the tag just marked as atributo gives it, for the t
// of a cell: one of the format's types comes back as its constant.
function atributoTipo(s, nome) {
  for (let k = quantos - 1; k >= 0; k--) {
    const ni = posicoes[k * 4];
    if (posicoes[k * 4 + 1] - ni !== nome.length || !s.startsWith(nome, ni)) continue;
    const vi = posicoes[k * 4 + 2];
    const n = posicoes[k * 4 + 3] - vi;
    for (const t of TIPOS_DE_CELULA) if (t.length === n && s.startsWith(t, vi)) return t;
    return texto(s.slice(vi, vi + n));
  }
  return undefined;
}

// The style number of the tag just marked (attribute `nome`), as
// parseInt(atributo(s, nome), 10) gives it when the value is plain digits;
// other values go that road.
function atributoInteiro(s, nome) {
  for (let k = quantos - 1; k >= 0; k--) {
    const ni = posicoes[k * 4];
    if (posicoes[k * 4 + 1] - ni !== nome.length || !s.startsWith(nome, ni)) continue;
    const vi = posicoes[k * 4 + 2];
    const vf = posicoes[k * 4 + 3];
    if (vf === vi || vf - vi > 9) break;
    let n = 0;
    for (let i = vi; i < vf; i++) {
      const ch = s.charCodeAt(i);
      if (ch < 48 || ch > 57) { const v = atributo(s, nome); return v ? parseInt(v, 10) : undefined; }
      n = n * 10 + ch - 48;
    }
    return n;
  }
  const v = atributo(s, nome);
  return v ? parseInt(v, 10) : undefined;
}

// The name of the element whose name spans ini…fim; the names the scan
// acts on come back as the same constant strings.
function nomeEm(s, ini, fim) {
  const n = fim - ini;
  if (n === 1) {
    switch (s.charCodeAt(ini)) {
      case 99: return 'c';
      case 118: return 'v';
      case 102: return 'f';
      case 116: return 't';
      case 114: return 'r';
      default: break;
    }
  } else if (n === 2 && s.startsWith('is', ini)) return 'is';
  else if (n === 3 && s.startsWith('row', ini)) return 'row';
  return s.slice(ini, fim);
}

// Column and row of a cell's address, read as ExcelJS reads them
// (letters A–Z, digits, "$" skipped, anything else after both ends it),
// without an object or a string per cell: undefined where absent; a
// column past the last one is a workbook that does not read.
let colLida;
let linhaLida;
function lerEndereco(t) {
  let col = 0;
  let lin = 0;
  let temCol = false;
  let temLin = false;
  for (let i = 0; i < t.length; i++) {
    const ch = t.charCodeAt(i);
    if (ch >= 65 && ch <= 90) { temCol = true; col = col * 26 + ch - 64; } else if (ch >= 48 && ch <= 57) { temLin = true; lin = lin * 10 + ch - 48; } else if (temLin && temCol && ch !== 36) break;
  }
  if (temCol && col > 16384) falhar();
  colLida = temCol ? col : undefined;
  linhaLida = temLin ? lin : undefined;
}

// Where the tag opened at `lt` ends ('>'); a tag left open is a damaged part.
function fimDaTagOuFalha(s, lt) {
  const fim = fimDaTag(s, lt);
  return fim < 0 ? falhar() : fim;
}

/**
 * The rows of a sheetData's content, in ascending order:
 * {number, height, hidden, cells}, each cell {col, address, type, value,
 * formula, result, style (ExcelJS's style or null)}, in ascending columns; a later row or cell of
 * the same position replaces the earlier one. `contexto`: {sharedStrings
 * (ExcelJS's, or undefined), estilo(id) → ExcelJS style or null,
 * data1904, vinculos (Map address → target)}.
 */
export function lerDadosDaFolha(s, contexto) {
  return varrer(s, contexto, null);
}

/**
 * The same cells handed one by one to `visitante` as the scan reads them,
 * without an object kept per cell: visitante.linha(number, height, hidden)
 * for each row, then visitante.celula(r, cell) for each of its cells (r is
 * the row's number; the cell record is reused for the next one, with the
 * fields lerDadosDaFolha gives). Every workbook program writes rows and
 * cells in ascending order; a part that does not (a row or a cell out of
 * order or repeated, a shared formula before its first cell) makes this
 * return false at that point, after some cells went out, and the caller
 * reads the part again with lerDadosDaFolha, which sorts them as ExcelJS
 * does. True when the whole part went out.
 * A visitor whose linha answers false stops the scan before that row: the
 * answer is then where the row starts in the text, and the rest of the
 * part (s from there) is scanned as a part of its own with the same
 * contexto, which then carries what the scan keeps from row to row (the
 * last row number, the first cells of shared formulas).
 */
export function percorrerDadosDaFolha(s, contexto, visitante) {
  try {
    varrer(s, contexto, visitante);
    return true;
  } catch (e) {
    if (e === FORA_DE_ORDEM) return false;
    if (e === PAUSA) return contexto.seguir.posicao;
    throw e;
  }
}

// What ends the one-by-one scan of a part that is not in order, and the
// one a visitor stops.
const FORA_DE_ORDEM = Object.freeze({ motivo: 'fora de ordem' });
const PAUSA = Object.freeze({ motivo: 'pausa' });

// Where attribute `nome` of the tag just marked starts in the text, its
// value running to `fimValor`; -1 when absent.
let fimValor = 0;
function valorEm(s, nome) {
  for (let k = quantos - 1; k >= 0; k--) {
    const ni = posicoes[k * 4];
    if (posicoes[k * 4 + 1] - ni === nome.length && s.startsWith(nome, ni)) { fimValor = posicoes[k * 4 + 3]; return posicoes[k * 4 + 2]; }
  }
  return -1;
}

// lerEndereco over s[ini…fim) without the string: the same column and row.
function lerEnderecoEm(s, ini, fim) {
  let col = 0;
  let lin = 0;
  let temCol = false;
  let temLin = false;
  for (let i = ini; i < fim; i++) {
    const ch = s.charCodeAt(i);
    if (ch >= 65 && ch <= 90) { temCol = true; col = col * 26 + ch - 64; } else if (ch >= 48 && ch <= 57) { temLin = true; lin = lin * 10 + ch - 48; } else if (temLin && temCol && ch !== 36) break;
  }
  if (temCol && col > 16384) falhar();
  colLida = temCol ? col : undefined;
  linhaLida = temLin ? lin : undefined;
}

function varrer(s, contexto, visitante) {
  const linhas = [];
  const pilha = [];
  // What goes on from one part to the next (percorrerDadosDaFolha).
  const seguir = visitante ? (contexto.seguir ??= { mestres: new Map(), ultimaLinha: 0, posicao: 0 }) : null;
  const mestres = seguir ? seguir.mestres : new Map(); // si → {formula, address} of a shared formula's first cell
  let inicioTag = 0; // where the tag being read starts
  let linha = null;
  let celula = null;
  let campo = null; // 'f', 'v' or 't' while its text is read
  let trecho = null; // the rich-text run being read
  let emTextoDoTrecho = false;
  // Column and row of the last cell read of the row, for one without an address.
  let temAnterior = false;
  let colAnterior = 0;
  let linhaAnterior = 0;
  let fora = 0; // depth of elements opened outside any row
  // One by one: the record every cell is read into, and the last row and
  // column handed out, which the next must pass.
  const registro = visitante ? novaCelula() : null;
  // ehFormatoData once per number format of the part, not once per number.
  const datas = new Map();
  const formatoData = (fmt) => {
    let x = datas.get(fmt);
    if (x === undefined) { x = ehFormatoData(fmt); datas.set(fmt, x); }
    return x;
  };
  let ultimaLinha = seguir ? seguir.ultimaLinha : 0;
  let ultimaColuna = 0;

  const acrescentar = (t) => {
    if (trecho) { if (emTextoDoTrecho) trecho.text = trecho.text === undefined ? t : trecho.text + t; return; }
    if (!campo || !celula) return;
    if (campo === 'f') celula.formula = celula.formula ? celula.formula + t : t;
    else if (!(celula.value && celula.value.richText)) celula.value = celula.value ? celula.value + t : t;
  };

  const abrir = (nome, s, ini, fim) => {
    if (celula) {
      if (trecho) { if (nome === 't') emTextoDoTrecho = true; return; }
      if (nome === 'f') {
        marcarAtributos(s, ini, fim);
        campo = 'f';
        celula.si = atributo(s, 'si'); celula.shareType = atributo(s, 't'); celula.ref = atributo(s, 'ref');
      } else if (nome === 'v' || nome === 't') campo = nome;
      else if (nome === 'r') trecho = { text: undefined };
      return;
    }
    if (linha) {
      if (nome !== 'c') return;
      marcarAtributos(s, ini, fim);
      if (visitante) {
        // The address stays in the text until a link or a shared formula needs it.
        celula = limparCelula(registro);
        const ri = valorEm(s, 'r');
        if (ri >= 0) {
          celula.ri = ri;
          celula.rf = fimValor;
          for (let k = ri; k < fimValor; k++) if (s.charCodeAt(k) === 38) { celula.address = atributo(s, 'r'); break; }
        }
      } else celula = novaCelula();
      if (celula.ri < 0) celula.address = atributo(s, 'r');
      celula.t = atributoTipo(s, 't');
      celula.styleId = atributoInteiro(s, 's');
      return;
    }
    if (nome === 'row' && fora === 0) {
      marcarAtributos(s, ini, fim);
      const altura = atributo(s, 'ht');
      linha = { number: parseInt(atributo(s, 'r'), 10), height: altura ? parseFloat(altura) : undefined, hidden: verdadeiro(atributo(s, 'hidden')), cells: [] };
      temAnterior = false;
      if (visitante) {
        if (!(linha.number > ultimaLinha)) throw FORA_DE_ORDEM;
        if (visitante.linha(linha.number, linha.height, linha.hidden) === false) {
          seguir.ultimaLinha = ultimaLinha;
          seguir.posicao = inicioTag;
          throw PAUSA;
        }
        ultimaLinha = linha.number;
        ultimaColuna = 0;
      }
    }
  };

  const fechar = (nome) => {
    if (celula) {
      if (trecho) {
        if (nome === 't') emTextoDoTrecho = false;
        else if (nome === 'r') {
          celula.value = celula.value && typeof celula.value === 'object' ? celula.value : {};
          (celula.value.richText ??= []).push(trecho);
          trecho = null;
          campo = null;
        }
        return;
      }
      if (nome === 'f' || nome === 'v' || nome === 'is' || nome === 't') campo = null;
      else if (nome === 'c') { fecharCelula(); celula = null; }
      return;
    }
    if (linha && nome === 'row') { if (!visitante) linhas.push(linha); linha = null; }
  };

  const fecharCelula = () => {
    const m = celula;
    if (m.ri >= 0 && m.address === undefined && (m.shareType || contexto.vinculos.size)) m.address = s.slice(m.ri, m.rf);
    const t = m.t;
    let tipo;
    const v = m.value;
    if (m.formula || m.shareType) {
      tipo = T.Formula;
      if (v) {
        if (t === 'str') m.result = decodificarStr(v);
        else if (t === 'b') m.result = parseInt(v, 10) !== 0;
        else if (t === 'e') m.result = { error: v };
        else m.result = parseFloat(v);
      }
      m.value = undefined;
    } else if (v !== undefined) {
      if (t === 's') { tipo = T.String; m.value = ehIndice(v) ? Number(v) : NaN; } else if (t === 'str') { tipo = T.String; m.value = decodificarStr(v); } else if (t === 'inlineStr') { tipo = T.String; if (typeof v === 'string' && v.indexOf('_x') >= 0) m.value = semEscapes(v); }
      else if (t === 'b') { tipo = T.Boolean; m.value = parseInt(v, 10) !== 0; } else if (t === 'e') { tipo = T.Error; m.value = { error: v }; } else { tipo = T.Number; m.value = parseFloat(v); }
    } else tipo = m.styleId ? T.Null : T.Merge;
    const estilo = m.styleId ? contexto.estilo(m.styleId) : null;
    // A style number past the file's styles: the cell keeps its value
    // without a style, and the reader names it.
    if (m.styleId && !estilo) m.danificada |= DANO_ESTILO;
    if (tipo === T.String) {
      if (t === 's') m.value = contexto.sharedStrings && Number.isInteger(m.value) && m.value >= 0 ? contexto.sharedStrings.getString(m.value) : undefined;
      if (m.value === undefined || m.value === null) {
        // A shared string the file does not have: the cell is read empty.
        m.danificada |= DANO_TEXTO;
        m.value = undefined;
        tipo = T.Null;
      } else if (m.value.richText) tipo = T.RichText;
    } else if (tipo === T.Number) {
      if (estilo && formatoData(estilo.numFmt)) { tipo = T.Date; m.value = serialParaData(m.value, contexto.data1904); }
    } else if (tipo === T.Formula) {
      if (m.result !== undefined && estilo && formatoData(estilo.numFmt)) m.result = serialParaData(m.result, contexto.data1904);
      if (m.shareType === 'shared' && !visitante) {
        if (m.ref) mestres.set(m.si, m);
        else m.mestre = mestres.get(m.si);
      }
    }
    const vinculo = m.address !== undefined ? contexto.vinculos.get(m.address) : undefined;
    if (vinculo !== undefined) {
      // A formula keeps its formula and carries the link beside it (the
      // reader wraps it in HYPERLINK); a value becomes a link of its value.
      if (tipo === T.Formula) m.hyperlink = vinculo;
      else { m.value = { text: m.value, hyperlink: vinculo }; tipo = T.Hyperlink; }
    }
    if (tipo === T.Merge) return;
    if (m.address) {
      lerEndereco(m.address);
      m.col = colLida;
      m.row = linhaLida;
    } else if (m.ri >= 0 && m.rf > m.ri) {
      lerEnderecoEm(s, m.ri, m.rf);
      m.col = colLida;
      m.row = linhaLida;
    } else if (temAnterior) {
      m.col = colAnterior + 1;
      m.row = linhaAnterior;
      m.address = undefined;
    } else falhar();
    temAnterior = true;
    colAnterior = m.col;
    linhaAnterior = m.row;
    m.type = tipo;
    m.style = estilo;
    if (!visitante) { linha.cells.push(m); return; }
    if (!(m.col > ultimaColuna)) throw FORA_DE_ORDEM;
    ultimaColuna = m.col;
    if (m.shareType === 'shared') {
      // As the scan of a whole part does it afterwards: the formula of the
      // last first cell read with this si so far, moved here.
      if (m.ref) mestres.set(m.si, { formula: m.formula, address: m.address, col: m.col, row: m.row });
      else if (tipo === T.Formula) {
        const mestre = mestres.get(m.si);
        if (!m.formula && mestre && mestre.formula) {
          try { m.formula = sharedFormula.slideFormula(mestre.formula, enderecoDe(mestre), enderecoDe(m)); } catch { m.formula = undefined; }
        }
      }
    }
    visitante.celula(linha.number, m);
  };

  let i = 0;
  const n = s.length;
  while (i < n) {
    const lt = s.indexOf('<', i);
    if (lt < 0) break;
    if (lt > i && (campo || trecho)) acrescentar(textoDeConteudo(s.slice(i, lt)));
    const ch = s.charCodeAt(lt + 1);
    if (ch === 33) { // <!-- … --> or <![CDATA[ … ]]>
      if (s.startsWith('<!--', lt)) {
        const fim = s.indexOf('-->', lt + 4);
        if (fim < 0) falhar();
        i = fim + 3;
      } else if (s.startsWith('<![CDATA[', lt)) {
        const fim = s.indexOf(']]>', lt + 9);
        if (fim < 0) falhar();
        if (campo || trecho) { const bruto = s.slice(lt + 9, fim); acrescentar(bruto.indexOf('\r') < 0 ? bruto : bruto.replace(/\r\n?/g, '\n')); }
        i = fim + 3;
      } else falhar();
      continue;
    }
    if (ch === 63) { // <? … ?>
      const fim = s.indexOf('?>', lt + 2);
      if (fim < 0) falhar();
      i = fim + 2;
      continue;
    }
    const gt = fimDaTagOuFalha(s, lt);
    inicioTag = lt;
    if (ch === 47) { // </nome>
      let fimNome = gt;
      while (fimNome > lt + 2 && s.charCodeAt(fimNome - 1) <= 32) fimNome--;
      const nome = nomeEm(s, lt + 2, fimNome);
      if (pilha.pop() !== nome) falhar();
      if (!linha && !celula) fora--;
      fechar(nome);
    } else {
      const vazio = s.charCodeAt(gt - 1) === 47;
      const fimAttrs = vazio ? gt - 1 : gt;
      let k = lt + 1;
      while (k < fimAttrs) { const c = s.charCodeAt(k); if (c <= 32 || c === 47) break; k++; }
      if (k === lt + 1) falhar();
      const nome = nomeEm(s, lt + 1, k);
      const externo = !linha && !celula && nome !== 'row';
      if (externo) fora++;
      abrir(nome, s, k, fimAttrs);
      if (vazio) {
        if (externo) fora--;
        fechar(nome);
      } else if (pilha.push(nome) > MAX_ANINHAMENTO) falhar();
    }
    i = gt + 1;
  }
  if (pilha.length || linha || celula) falhar();
  if (visitante) { seguir.ultimaLinha = ultimaLinha; return null; }
  // A shared formula's later cells: the first cell's formula moved to them.
  for (const l of linhas) {
    for (const c of l.cells) {
      if (c.type === T.Formula && !c.formula && c.mestre && c.mestre.formula) {
        // Moved past the sheet's edge, the formula has no text: the cell keeps its result.
        try { c.formula = sharedFormula.slideFormula(c.mestre.formula, enderecoDe(c.mestre), enderecoDe(c)); } catch { c.formula = undefined; }
      }
    }
  }
  return ordenadas(linhas);
}

// A cell as the scan fills it; ri…rf is where its address stands in the
// text when it is not read out yet (ri -1: read, or absent).
function novaCelula() {
  return {
    address: undefined, ri: -1, rf: -1, t: undefined, styleId: undefined, formula: undefined, value: undefined,
    si: undefined, shareType: undefined, ref: undefined, result: undefined, mestre: undefined, hyperlink: undefined, type: 0, col: 0, row: 0, style: null, danificada: 0,
  };
}

function limparCelula(m) {
  m.address = undefined; m.ri = -1; m.rf = -1; m.t = undefined; m.styleId = undefined; m.formula = undefined; m.value = undefined;
  m.si = undefined; m.shareType = undefined; m.ref = undefined; m.result = undefined; m.mestre = undefined; m.hyperlink = undefined; m.type = 0; m.col = 0; m.row = 0; m.style = null; m.danificada = 0;
  return m;
}

// A cell's address as ExcelJS keeps it: its own without "$", or the one
// after the previous cell's for a cell written without one.
function enderecoDe(c) {
  if (c.address) return colCache.decodeAddress(c.address).address;
  return colCache.encodeAddress(c.row, c.col);
}

// Rows by number and cells by column, as ExcelJS keeps them: a later one
// of the same position replaces the earlier.
function ordenadas(linhas) {
  const emOrdem = (lista, chave) => {
    for (let k = 1; k < lista.length; k++) if (!(chave(lista[k - 1]) < chave(lista[k]))) return false;
    return true;
  };
  const unicas = (lista, chave) => {
    const mapa = new Map();
    for (const x of lista) { mapa.delete(chave(x)); mapa.set(chave(x), x); }
    return [...mapa.values()].filter((x) => Number.isFinite(chave(x))).sort((a, b) => chave(a) - chave(b));
  };
  const porNumero = (l) => l.number;
  const porColuna = (c) => c.col;
  const saida = emOrdem(linhas, porNumero) ? linhas : unicas(linhas, porNumero);
  for (const l of saida) if (!emOrdem(l.cells, porColuna)) l.cells = unicas(l.cells, porColuna);
  return saida;
}
