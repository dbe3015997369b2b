// Formatted tables of an XLSX file, which the workbook does not keep: the
// formulas that name them ("Tabela1[Horas]", "Tabela1[[#Totals],[Horas]]",
// "Tabela1[@Horas]") are rewritten to the plain ranges they denote before
// they reach the engine, so a total over a table column stays a total, in
// the program and in the file saved afterwards.
import { colLetters, quoteSheetName } from '../formula.js';
import { atributos, desescaparXml } from './xmlSimples.js';
import { parseRangeRef } from './intervalos.js';
import { elementos } from './pacoteXlsx.js';

/**
 * A table part's {nome, area {r1, c1, r2, c2}, cabecalho (header rows),
 * totais (totals rows), colunas (names, in order)}, or null when it names
 * no area or no columns.
 */
export function lerTabela(xml) {
  const inicio = /<table\b((?:[^>"']|"[^"]*"|'[^']*')*)>/.exec(xml);
  if (!inicio) return null;
  const a = atributos(inicio[1]);
  const nome = a.get('displayName') ?? a.get('name');
  const area = parseRangeRef(a.get('ref') ?? '');
  if (!nome || !area) return null;
  const inteiro = (k, padrao) => {
    const n = Number(a.get(k) ?? padrao);
    return Number.isInteger(n) && n >= 0 && n <= 1 ? n : padrao;
  };
  const colunas = elementos(xml, 'tableColumn').map((e) => desescaparXml(e.attrs.get('name') ?? ''));
  if (colunas.length === 0 || colunas.length !== area.c2 - area.c1 + 1) return null;
  return { nome, area, cabecalho: inteiro('headerRowCount', 1), totais: inteiro('totalsRowCount', 0), colunas };
}

const ESPECIAIS = new Set(['#all', '#data', '#headers', '#totals', '#this row']);
const isInicioNome = (ch) => /[A-Za-z_\\\u00C0-\uFFFF]/.test(ch);
const isParteNome = (ch) => /[A-Za-z0-9_.\\\u00C0-\uFFFF]/.test(ch);

// The index after the "]" that closes the "[" at s[i], or -1. Inside a
// column name "'" escapes the next character.
function fimColchete(s, i) {
  let nivel = 0;
  for (let j = i; j < s.length; j++) {
    const ch = s[j];
    if (ch === "'") { j++; continue; }
    if (ch === '[') nivel++;
    else if (ch === ']' && --nivel === 0) return j + 1;
  }
  return -1;
}

const nomeDeColuna = (t) => t.trim().replace(/'(.)/g, '$1');

// The items of a bracket's inside: {especiais: Set, colunas: [first, last] names or null}, or null.
function itens(dentro) {
  const t = dentro.trim();
  if (t === '') return { especiais: new Set(), colunas: null };
  if (t[0] === '@') {
    const resto = t.slice(1).trim();
    const col = resto === '' ? null : nomeDeColuna(resto.startsWith('[') ? resto.slice(1, -1) : resto);
    return { especiais: new Set(['#this row']), colunas: col === null ? null : [col, col] };
  }
  if (t[0] !== '[') {
    if (t[0] === '#') return ESPECIAIS.has(t.toLowerCase()) ? { especiais: new Set([t.toLowerCase()]), colunas: null } : null;
    const col = nomeDeColuna(t);
    return { especiais: new Set(), colunas: [col, col] };
  }
  // A list of [item] and [col]:[col], separated by commas.
  const especiais = new Set();
  let colunas = null;
  let i = 0;
  while (i < t.length) {
    if (t[i] !== '[') return null;
    const f = fimColchete(t, i);
    if (f < 0) return null;
    const primeiro = t.slice(i + 1, f - 1);
    i = f;
    while (t[i] === ' ') i++;
    if (primeiro.trim()[0] === '#') {
      const k = primeiro.trim().toLowerCase();
      if (!ESPECIAIS.has(k)) return null;
      especiais.add(k);
    } else {
      let ultimo = primeiro;
      if (t[i] === ':') {
        i++;
        while (t[i] === ' ') i++;
        if (t[i] !== '[') return null;
        const g = fimColchete(t, i);
        if (g < 0) return null;
        ultimo = t.slice(i + 1, g - 1);
        i = g;
      }
      if (colunas) return null;
      colunas = [nomeDeColuna(primeiro), nomeDeColuna(ultimo)];
    }
    while (t[i] === ' ') i++;
    if (i < t.length) {
      if (t[i] !== ',') return null;
      i++;
      while (t[i] === ' ') i++;
    }
  }
  return { especiais, colunas };
}

// The plain reference a table's items denote, seen from the formula's
// place ({folha, linha}); null when it denotes nothing ("#REF!" then).
function referencia(tabela, { especiais, colunas }, lugar) {
  const { area, cabecalho, totais } = tabela;
  let c1 = area.c1;
  let c2 = area.c2;
  if (colunas) {
    const indice = (n) => tabela.colunas.findIndex((x) => x.toLowerCase() === n.toLowerCase());
    const a = indice(colunas[0]);
    const b = indice(colunas[1]);
    if (a < 0 || b < 0) return undefined;
    c1 = area.c1 + Math.min(a, b);
    c2 = area.c1 + Math.max(a, b);
  }
  const dados = [area.r1 + cabecalho, area.r2 - totais];
  let linhas;
  let propria = false;
  if (especiais.has('#this row')) {
    if (lugar.linha === undefined || lugar.linha < dados[0] || lugar.linha > dados[1]) return null;
    linhas = [lugar.linha, lugar.linha];
    propria = true;
  } else if (especiais.has('#all') || (especiais.has('#headers') && especiais.has('#totals'))) {
    linhas = [area.r1, area.r2];
  } else {
    const h = especiais.has('#headers');
    const t = especiais.has('#totals');
    const d = especiais.has('#data') || (!h && !t);
    if (h && !cabecalho) return null;
    if (t && !totais) return null;
    linhas = [h ? area.r1 : dados[0], t ? area.r2 : dados[1]];
    if (!d && h) linhas[1] = area.r1;
    if (!d && t) linhas[0] = area.r2;
  }
  if (linhas[0] > linhas[1]) return null;
  const celula = (r, c) => `$${colLetters(c)}${propria ? '' : '$'}${r + 1}`;
  const a = celula(linhas[0], c1);
  const b = celula(linhas[1], c2);
  const prefixo = tabela.folha !== lugar.folha ? quoteSheetName(tabela.folha) : '';
  return prefixo + (a === b ? a : `${a}:${b}`);
}

/**
 * The formula (file form, no "=") with every structured reference to a
 * table of `tabelas` (Map lower-case name → table with its `folha`)
 * replaced by the plain range it denotes, seen from `lugar` ({folha,
 * linha, coluna}, zero-based; linha and coluna undefined for a defined
 * name). A reference that denotes no cells becomes #REF!; one this does
 * not understand stays as written.
 */
export function trocarReferenciasEstruturadas(formula, tabelas, lugar) {
  const s = String(formula);
  if (tabelas.size === 0 || (!s.includes('[') && ![...tabelas.keys()].some((k) => s.toLowerCase().includes(k)))) return s;
  const partes = [];
  let desde = 0;
  let i = 0;
  const trocar = (inicio, fim, ref) => {
    partes.push(s.slice(desde, inicio), ref === null ? '#REF!' : ref);
    desde = fim;
  };
  while (i < s.length) {
    const ch = s[i];
    if (ch === '"' || ch === "'") {
      const k = s.indexOf(ch, i + 1);
      if (k < 0) break;
      i = k + 1;
      continue;
    }
    if (ch === '[') {
      // Without a table name: the table that holds the formula's cell.
      const tabela = [...tabelas.values()].find((t) => t.folha === lugar.folha && lugar.linha >= t.area.r1 && lugar.linha <= t.area.r2
        && lugar.coluna >= t.area.c1 && lugar.coluna <= t.area.c2);
      const f = fimColchete(s, i);
      if (f < 0) break;
      const lidos = tabela ? itens(s.slice(i + 1, f - 1)) : null;
      const ref = lidos ? referencia(tabela, lidos, lugar) : undefined;
      if (ref !== undefined) trocar(i, f, ref);
      i = f;
      continue;
    }
    if (isInicioNome(ch) && !(i > 0 && isParteNome(s[i - 1]))) {
      let j = i + 1;
      while (j < s.length && isParteNome(s[j])) j++;
      const tabela = tabelas.get(s.slice(i, j).toLowerCase());
      if (!tabela || s[j] === '(' || s[j] === '!' || s[i - 1] === '!') { i = j; continue; }
      if (s[j] === '[') {
        const f = fimColchete(s, j);
        if (f < 0) break;
        const lidos = itens(s.slice(j + 1, f - 1));
        const ref = lidos ? referencia(tabela, lidos, lugar) : undefined;
        if (ref !== undefined) trocar(i, f, ref);
        i = f;
        continue;
      }
      // The table's name alone: its data.
      trocar(i, j, referencia(tabela, { especiais: new Set(), colunas: null }, lugar));
      i = j;
      continue;
    }
    i++;
  }
  if (desde === 0) return s;
  partes.push(s.slice(desde));
  return partes.join('');
}
