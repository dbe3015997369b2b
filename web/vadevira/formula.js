// Formula parser and printer (internal form: English names, "," between
// arguments, "." as decimal point, TRUE() and FALSE()), plus the reference
// utilities the editor needs on the display form (scanRefs, toggleAbsolute,
// assistMode, functionPrefixAt).
import { ERROR_BY_VALUE, LAST_ROW, LAST_COL } from './valores.js';

export class FormulaSyntaxError extends Error {
  constructor(message, pos) {
    super(message);
    this.name = 'FormulaSyntaxError';
    this.pos = pos;
  }
}

// Nesting deeper than this (parentheses, function calls, signs, percent
// signs) is refused: every walker of the tree recurses on nesting, and the
// call stack of a web view is smaller than it looks. Chains of binary
// operators are not nesting: they are walked by loops along the left side.
export const MAX_NESTING = 256;
const MSG_COMPLEXA = 'Fórmula muito complexa';

const ERROS = ['#DIV/0!', '#N/A', '#NAME?', '#NUM!', '#REF!', '#VALUE!', '#NULL!', '#CYCLE!', '#ERROR!'];

const isIdStart = (ch) => (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch === '_' || ch >= '\u00C0';
const isIdPart = (ch) => isIdStart(ch) || (ch >= '0' && ch <= '9') || ch === '.';
const isBlank = (ch) => ch === ' ' || ch === '\t' || ch === '\n' || ch === '\r';

// Reference tokens; the look-ahead rules are checked by hand after a match.
const RE_COLS = /(\$?)([A-Za-z]{1,3}):(\$?)([A-Za-z]{1,3})/y;
const RE_ROWS = /(\$?)(\d{1,7}):(\$?)(\d{1,7})/y;
const RE_NUM = /(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?/y;

// One corner of a reference at s[i], as $?[A-Za-z]{1,3}$?\d{1,7} reads
// it, by hand: a formula has a reference in nearly every operand, and a
// regular expression's match costs a result and a text per group. The
// corner read is left in these variables.
let cantoFim = 0;
let cantoCol = 0;
let cantoLinha = 0;
let cantoAbsC = false;
let cantoAbsR = false;

const ehLetra = (ch) => (ch >= 65 && ch <= 90) || (ch >= 97 && ch <= 122);
const ehDigito = (ch) => ch >= 48 && ch <= 57;

function lerCanto(s, i) {
  let j = i;
  cantoAbsC = s.charCodeAt(j) === 36;
  if (cantoAbsC) j++;
  let col = 0;
  const inicioLetras = j;
  for (let ch = s.charCodeAt(j); ehLetra(ch); ch = s.charCodeAt(j)) {
    if (j - inicioLetras === 3) return false;
    col = col * 26 + ((ch >= 97 ? ch - 32 : ch) - 64);
    j++;
  }
  if (j === inicioLetras) return false;
  cantoAbsR = s.charCodeAt(j) === 36;
  if (cantoAbsR) j++;
  let linha = 0;
  const inicioDigitos = j;
  for (let ch = s.charCodeAt(j); ehDigito(ch) && j - inicioDigitos < 7; ch = s.charCodeAt(j)) {
    linha = linha * 10 + ch - 48;
    j++;
  }
  if (j === inicioDigitos) return false;
  cantoFim = j;
  cantoCol = col - 1;
  cantoLinha = linha - 1;
  return true;
}

function naoSegueRef(s, i) {
  const ch = s[i];
  if (ch === undefined) return true;
  return !(isIdPart(ch) || ch === '(');
}

export class FormulaParser {
  constructor(text, sheetId, resolve) {
    this.s = text;
    this.i = 0;
    this.sheet = sheetId;
    this.resolve = resolve;
    this.nivel = 0; // nesting level at the current index
    this.fundo = 0; // deepest level reached inside the operand being read
  }

  entrar() {
    if (++this.nivel > MAX_NESTING) throw new FormulaSyntaxError(MSG_COMPLEXA, this.i);
    if (this.nivel > this.fundo) this.fundo = this.nivel;
  }

  ws() { while (this.i < this.s.length && isBlank(this.s[this.i])) this.i++; }
  peek() { this.ws(); return this.i < this.s.length ? this.s[this.i] : ''; }

  match(re) {
    re.lastIndex = this.i;
    return re.exec(this.s);
  }

  fail(message) { throw new FormulaSyntaxError(`${message} (posição ${this.i})`, this.i); }

  parseExpr() { return this.parseCompare(); }

  parseCompare() {
    let l = this.parseConcat();
    for (;;) {
      this.ws();
      const dois = this.s.slice(this.i, this.i + 2);
      let op = null;
      if (dois === '<>' || dois === '<=' || dois === '>=') op = dois;
      else if ('=<>'.includes(this.s[this.i]) && this.i < this.s.length) op = this.s[this.i];
      if (!op) return l;
      this.i += op.length;
      l = { t: 'bin', op, l, r: this.parseConcat() };
    }
  }

  parseConcat() {
    let l = this.parseAdd();
    while (this.peek() === '&') { this.i++; l = { t: 'bin', op: '&', l, r: this.parseAdd() }; }
    return l;
  }

  parseAdd() {
    let l = this.parseMul();
    for (let c = this.peek(); c === '+' || c === '-'; c = this.peek()) {
      this.i++;
      l = { t: 'bin', op: c, l, r: this.parseMul() };
    }
    return l;
  }

  parseMul() {
    let l = this.parsePow();
    for (let c = this.peek(); c === '*' || c === '/'; c = this.peek()) {
      this.i++;
      l = { t: 'bin', op: c, l, r: this.parsePow() };
    }
    return l;
  }

  parsePow() {
    let l = this.parseUnary();
    while (this.peek() === '^') { this.i++; l = { t: 'bin', op: '^', l, r: this.parseUnary() }; }
    return l;
  }

  parseUnary() {
    // Signs are read in a loop and nested afterwards, so a long run of them
    // meets the nesting limit instead of the call stack. Percent signs wrap
    // the whole operand, so they count on top of the deepest level inside it.
    const sinais = [];
    const nivel = this.nivel;
    for (let c = this.peek(); c === '+' || c === '-'; c = this.peek()) {
      this.entrar();
      sinais.push(c);
      this.i++;
    }
    const fundoAntes = this.fundo;
    this.fundo = this.nivel;
    let x = this.parsePrimary();
    let fundo = this.fundo;
    while (this.peek() === '%') {
      if (++fundo > MAX_NESTING) throw new FormulaSyntaxError(MSG_COMPLEXA, this.i);
      this.i++;
      x = { t: 'pct', x };
    }
    this.fundo = Math.max(fundoAntes, fundo);
    for (let k = sinais.length - 1; k >= 0; k--) x = { t: 'un', op: sinais[k], x };
    this.nivel = nivel;
    return x;
  }

  parsePrimary() {
    const c = this.peek();
    const s = this.s;
    if (c === '') this.fail('Fórmula incompleta');
    if (c === '(') {
      this.entrar();
      this.i++;
      const x = this.parseExpr();
      if (this.peek() !== ')') this.fail("Esperado ')'");
      this.i++;
      this.nivel--;
      return { t: 'paren', x };
    }
    if (c === '"') return { t: 'str', v: this.readString() };
    if (c === '{') return this.parseArray();
    if (c === '#') return { t: 'err', v: this.readError() };
    if ((c >= '0' && c <= '9') || c === '.') {
      if (c !== '.') {
        const r = this.rowRef(this.sheet, null, false);
        if (r) return r;
      }
      const m = this.match(RE_NUM);
      if (!m) this.fail('Número inválido');
      const v = Number(m[0]);
      // 1e999 reads as Infinity, which no cell may hold and no file may carry.
      if (!Number.isFinite(v)) this.fail('Número inválido');
      this.i += m[0].length;
      return { t: 'num', v };
    }
    // Sheet prefix.
    const inicio = this.i;
    let sname = null;
    if (c === "'") {
      const q = fimCitacao(s, this.i, "'");
      if (!q.aberta && q.v.length > 0 && s[q.fim] === '!') { sname = q.v; this.i = q.fim + 1; }
    } else if (c !== '$' && isIdStart(c)) {
      let j = this.i + 1;
      while (j < s.length && isIdPart(s[j])) j++;
      if (s[j] === '!') { sname = s.slice(this.i, j); this.i = j + 1; }
    }
    const sheet = sname === null ? this.sheet : this.resolve(sname);
    const ref = this.areaRef(sheet, sname) || this.colRef(sheet, sname) || this.rowRef(sheet, sname, sname !== null);
    if (ref) return ref;
    if (sname !== null) {
      // A name of that sheet: Folha!Taxa.
      const c2 = s[this.i];
      if (c2 !== undefined && c2 !== '$' && isIdStart(c2)) {
        let j = this.i + 1;
        while (j < s.length && isIdPart(s[j])) j++;
        let k = j;
        while (k < s.length && isBlank(s[k])) k++;
        if (s[k] !== '(') {
          const id = s.slice(this.i, j);
          this.i = j;
          return { t: 'name', name: id, sheet, sname };
        }
      }
      this.fail('Referência inválida após o nome da planilha');
    }
    this.i = inicio;
    if (isIdStart(c)) {
      let j = this.i + 1;
      while (j < s.length && isIdPart(s[j])) j++;
      const id = s.slice(this.i, j);
      let k = j;
      while (k < s.length && isBlank(s[k])) k++;
      if (s[k] === '(') {
        this.entrar();
        this.i = k + 1;
        let name = id.toUpperCase();
        if (name.startsWith('_XLFN.')) name = name.slice(6);
        const args = this.parseArgs();
        this.nivel--;
        return { t: 'fn', name, args };
      }
      this.i = j;
      const up = id.toUpperCase();
      if (up === 'TRUE' || up === 'FALSE') return { t: 'bool', v: up === 'TRUE' };
      return { t: 'name', name: id };
    }
    this.fail(`Caractere inesperado '${c}'`);
    return null;
  }

  readString() {
    const q = fimCitacao(this.s, this.i, '"');
    this.i = q.fim;
    if (q.aberta) this.fail('Texto sem aspas de fechamento');
    return q.v;
  }

  readError() {
    for (const e of ERROS) {
      if (this.s.startsWith(e, this.i)) { this.i += e.length; return ERROR_BY_VALUE[e](); }
    }
    this.fail('Erro desconhecido');
    return null;
  }

  refNode(k, sheet, sname, r1, c1, r2, c2, ar1, ac1, ar2, ac2) {
    // Reversed corners: each absolute flag travels with its coordinate.
    if (r1 > r2) { [r1, r2] = [r2, r1]; [ar1, ar2] = [ar2, ar1]; }
    if (c1 > c2) { [c1, c2] = [c2, c1]; [ac1, ac2] = [ac2, ac1]; }
    return { t: 'ref', k, sheet, sname, ex: sname !== null, r1, c1, r2, c2, ar1, ac1, ar2, ac2 };
  }

  areaRef(sheet, sname) {
    const s = this.s;
    if (!lerCanto(s, this.i)) return null;
    let fim = cantoFim;
    const c1 = cantoCol;
    const r1 = cantoLinha;
    const ac1 = cantoAbsC;
    const ar1 = cantoAbsR;
    const dois = s.charCodeAt(fim) === 58 && lerCanto(s, fim + 1);
    if (dois) fim = cantoFim;
    if (!naoSegueRef(s, fim)) return null;
    const c2 = dois ? cantoCol : c1;
    const r2 = dois ? cantoLinha : r1;
    if (c1 > LAST_COL || c2 > LAST_COL || r1 < 0 || r2 < 0 || r1 > LAST_ROW || r2 > LAST_ROW) {
      throw new FormulaSyntaxError('Referência fora dos limites da planilha', fim);
    }
    this.i = fim;
    const ar2 = dois ? cantoAbsR : ar1;
    const ac2 = dois ? cantoAbsC : ac1;
    return this.refNode(dois ? 'area' : 'cell', sheet, sname, r1, c1, r2, c2, ar1, ac1, ar2, ac2);
  }

  colRef(sheet, sname) {
    const m = this.match(RE_COLS);
    if (!m || !naoSegueRef(this.s, this.i + m[0].length)) return null;
    const fim = this.i + m[0].length;
    const c1 = colIndex(m[2]);
    const c2 = colIndex(m[4]);
    if (c1 > LAST_COL || c2 > LAST_COL) throw new FormulaSyntaxError('Coluna fora dos limites', fim);
    this.i = fim;
    return this.refNode('col', sheet, sname, 0, c1, LAST_ROW, c2, true, m[1] === '$', true, m[3] === '$');
  }

  rowRef(sheet, sname) {
    const m = this.match(RE_ROWS);
    if (!m) return null;
    const fim = this.i + m[0].length;
    const seg = this.s[fim];
    if (seg !== undefined && ((seg >= 'A' && seg <= 'Z') || (seg >= 'a' && seg <= 'z') || (seg >= '0' && seg <= '9') || seg === '_' || seg === '.')) return null;
    const r1 = Number(m[2]) - 1;
    const r2 = Number(m[4]) - 1;
    if (r1 < 0 || r2 < 0 || r1 > LAST_ROW || r2 > LAST_ROW) throw new FormulaSyntaxError('Linha fora dos limites', fim);
    this.i = fim;
    return this.refNode('row', sheet, sname, r1, 0, r2, LAST_COL, m[1] === '$', true, m[3] === '$', true);
  }

  parseArgs() {
    const args = [];
    if (this.peek() === ')') { this.i++; return args; }
    for (;;) {
      if (this.peek() === ',') {
        args.push({ t: 'miss' });
        this.i++;
        if (this.peek() === ')') { this.i++; args.push({ t: 'miss' }); return args; }
        continue;
      }
      args.push(this.parseExpr());
      const c = this.peek();
      if (c === ')') { this.i++; return args; }
      if (c !== ',') this.fail("Esperado ',' ou ')'");
      this.i++;
      if (this.peek() === ')') { this.i++; args.push({ t: 'miss' }); return args; }
    }
  }

  parseArray() {
    this.i++;
    const rows = [[]];
    for (;;) {
      const c = this.peek();
      if (c === '') this.fail('Constante de matriz sem fechamento');
      if (c === '}') { this.i++; break; }
      if (c === ',') { this.i++; continue; }
      if (c === ';') { this.i++; if (rows[rows.length - 1].length) rows.push([]); continue; }
      rows[rows.length - 1].push(this.parsePrimaryConst());
    }
    const linhas = rows.filter((r) => r.length);
    if (linhas.length === 0) linhas.push([]);
    const largura = Math.max(...linhas.map((r) => r.length));
    for (const r of linhas) while (r.length < largura) r.push({ t: 'err', v: ERROR_BY_VALUE['#N/A']() });
    return { t: 'arr', rows: linhas };
  }

  parsePrimaryConst() {
    let c = this.peek();
    let neg = false;
    if (c === '-' || c === '+') { neg = c === '-'; this.i++; c = this.peek(); }
    let node;
    if (c === '"') node = { t: 'str', v: this.readString() };
    else if (c === '#') node = { t: 'err', v: this.readError() };
    else if ((c >= '0' && c <= '9') || c === '.') {
      const m = this.match(RE_NUM);
      if (!m) this.fail('Constante de matriz inválida');
      const v = Number(m[0]);
      if (!Number.isFinite(v)) this.fail('Número inválido');
      this.i += m[0].length;
      node = { t: 'num', v: neg ? -v : v };
    } else {
      const m = this.match(/true|false/iy);
      if (!m || (this.s[this.i + m[0].length] && isIdPart(this.s[this.i + m[0].length]))) this.fail('Constante de matriz inválida');
      this.i += m[0].length;
      node = { t: 'bool', v: m[0].toUpperCase() === 'TRUE' };
      if (this.s.startsWith('()', this.i)) this.i += 2;
    }
    return node;
  }
}

/** Parses a formula (with or without its leading "=") into a tree. */
export function parseFormula(text, sheetId, resolveSheet) {
  const corpo = text.startsWith('=') ? text.slice(1) : text;
  const p = new FormulaParser(corpo, sheetId, resolveSheet || (() => -1));
  const node = p.parseExpr();
  p.ws();
  if (p.i < corpo.length) p.fail(`Texto inesperado '${corpo[p.i]}'`);
  return node;
}

// ---------------------------------------------------------------------------
// Printer.

function numText(v) {
  // The parser refuses non-finite literals; a tree built elsewhere still
  // never writes "Infinity" into a formula.
  return Number.isFinite(v) ? String(v) : '#NUM!';
}

// The nodes of a chain of binary operators along its left side, from the
// top down, and the operand at its bottom: a+b+c+d is one chain of three.
// Long sums of cells make such chains thousands of nodes deep, so every
// walker goes down the left side in a loop.
export function binaryChain(node) {
  const chain = [];
  let n = node;
  while (n.t === 'bin') { chain.push(n); n = n.l; }
  return { chain, bottom: n };
}

export function quoteSheetName(name) {
  const s = String(name);
  const ident = s.length > 0 && isIdStart(s[0]) && [...s].every(isIdPart);
  const pareceCelula = /^[A-Za-z]{1,3}\d*$/.test(s) && /\d/.test(s);
  if (ident && !pareceCelula) return s + '!';
  return "'" + s.replace(/'/g, "''") + "'!";
}

export function printRef(node, sheetId, sheetNameOf) {
  let prefixo = '';
  if (node.ex || node.sheet !== sheetId) {
    const nome = node.sheet === -1 ? node.sname : sheetNameOf(node.sheet);
    if (nome == null) return '#REF!';
    prefixo = quoteSheetName(nome);
  }
  const col = (c, abs) => (abs ? '$' : '') + colLetters(c);
  const row = (r, abs) => (abs ? '$' : '') + (r + 1);
  switch (node.k) {
    case 'cell': return prefixo + col(node.c1, node.ac1) + row(node.r1, node.ar1);
    case 'area': return prefixo + col(node.c1, node.ac1) + row(node.r1, node.ar1) + ':' + col(node.c2, node.ac2) + row(node.r2, node.ar2);
    case 'col': return prefixo + col(node.c1, node.ac1) + ':' + col(node.c2, node.ac2);
    default: return prefixo + row(node.r1, node.ar1) + ':' + row(node.r2, node.ar2);
  }
}

/** The internal text of a tree, without the leading "=". */
export function printFormula(node, sheetId, sheetNameOf) {
  const p = (n) => printFormula(n, sheetId, sheetNameOf);
  switch (node.t) {
    case 'num': return numText(node.v);
    case 'str': return '"' + node.v.replace(/"/g, '""') + '"';
    case 'bool': return node.v ? 'TRUE()' : 'FALSE()';
    case 'err': return node.v.value;
    case 'miss': return '';
    case 'ref': return printRef(node, sheetId, sheetNameOf);
    case 'name': {
      if (node.sheet === undefined) return node.name;
      const nome = node.sheet === -1 ? node.sname : sheetNameOf(node.sheet);
      return nome == null ? '#REF!' : quoteSheetName(nome) + node.name;
    }
    case 'fn': return node.name + '(' + node.args.map(p).join(',') + ')';
    case 'un': return node.op + p(node.x);
    case 'pct': return p(node.x) + '%';
    case 'paren': return '(' + p(node.x) + ')';
    case 'bin': {
      const { chain, bottom } = binaryChain(node);
      const partes = [p(bottom)];
      for (let k = chain.length - 1; k >= 0; k--) partes.push(chain[k].op, p(chain[k].r));
      return partes.join('');
    }
    case 'arr': return '{' + node.rows.map((r) => r.map(p).join(',')).join(';') + '}';
    default: return '';
  }
}

/** Replaces every ref node through fn, copying only the changed paths. */
export function mapRefs(node, fn) {
  switch (node.t) {
    case 'ref': return fn(node);
    case 'fn': {
      let mudou = false;
      const args = node.args.map((a) => { const b = mapRefs(a, fn); if (b !== a) mudou = true; return b; });
      return mudou ? { ...node, args } : node;
    }
    case 'un': case 'pct': case 'paren': {
      const x = mapRefs(node.x, fn);
      return x === node.x ? node : { ...node, x };
    }
    case 'bin': {
      const { chain, bottom } = binaryChain(node);
      let l = mapRefs(bottom, fn);
      for (let k = chain.length - 1; k >= 0; k--) {
        const n = chain[k];
        const r = mapRefs(n.r, fn);
        l = l === n.l && r === n.r ? n : { ...n, l, r };
      }
      return l;
    }
    default: return node;
  }
}

/** Visits every node in pre-order; array elements are not visited. */
export function walkFormula(node, visit) {
  if (node.t === 'bin') {
    const { chain, bottom } = binaryChain(node);
    for (const n of chain) visit(n);
    walkFormula(bottom, visit);
    for (let k = chain.length - 1; k >= 0; k--) walkFormula(chain[k].r, visit);
    return;
  }
  visit(node);
  switch (node.t) {
    case 'fn': for (const a of node.args) walkFormula(a, visit); break;
    case 'un': case 'pct': case 'paren': walkFormula(node.x, visit); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Addresses.

export function colLetters(index) {
  let n = Math.floor(index) + 1;
  let s = '';
  while (n > 0) {
    const r = (n - 1) % 26;
    s = String.fromCharCode(65 + r) + s;
    n = Math.floor((n - 1) / 26);
  }
  return s;
}

export function colIndex(letters) {
  const s = String(letters).toUpperCase();
  if (!/^[A-Z]+$/.test(s)) return -1;
  let v = 0;
  for (let i = 0; i < s.length; i++) v = v * 26 + (s.charCodeAt(i) - 64);
  return v - 1;
}

export function a1(row, col, abs) {
  return (abs && abs.col ? '$' : '') + colLetters(col) + (abs && abs.row ? '$' : '') + (row + 1);
}

export function parseA1(text) {
  const m = /^(\$?)([A-Za-z]{1,3})(\$?)(\d+)$/.exec(String(text).trim());
  if (!m) return null;
  const col = colIndex(m[2]);
  const row = Number(m[4]) - 1;
  if (col > LAST_COL || row < 0 || row > LAST_ROW) return null;
  return { row, col, absRow: m[3] === '$', absCol: m[1] === '$' };
}

// ---------------------------------------------------------------------------
// Editing utilities on the display form.

const isLetra = (ch) => ch !== undefined && /\p{L}/u.test(ch);
const isPalavra = (ch) => ch !== undefined && (isLetra(ch) || (ch >= '0' && ch <= '9') || ch === '_' || ch === '.' || ch === '$');
const isBranco = (ch) => isBlank(ch) || ch === '\u00A0';

const RE_SCAN_AREA = /(\$?[A-Za-z]{1,3}\$?\d+)(?::(\$?[A-Za-z]{1,3}\$?\d+))?/y;
const RE_SCAN_COLS = /\$?([A-Za-z]{1,3}):\$?([A-Za-z]{1,3})/y;
const RE_SCAN_ROWS = /\$?(\d+):\$?(\d+)/y;

// A reference at position i: {end, r1, c1, r2, c2, kind} or null.
function refEm(s, i) {
  RE_SCAN_AREA.lastIndex = i;
  let m = RE_SCAN_AREA.exec(s);
  if (m) {
    const a = parseA1(m[1]);
    const b = m[2] !== undefined ? parseA1(m[2]) : a;
    if (a && b) {
      return {
        end: i + m[0].length, kind: m[2] !== undefined ? 'range' : 'cell',
        r1: Math.min(a.row, b.row), c1: Math.min(a.col, b.col), r2: Math.max(a.row, b.row), c2: Math.max(a.col, b.col),
      };
    }
  }
  RE_SCAN_COLS.lastIndex = i;
  m = RE_SCAN_COLS.exec(s);
  if (m) {
    const c1 = colIndex(m[1]);
    const c2 = colIndex(m[2]);
    if (c1 <= LAST_COL && c2 <= LAST_COL) return { end: i + m[0].length, kind: 'col', r1: 0, r2: LAST_ROW, c1: Math.min(c1, c2), c2: Math.max(c1, c2) };
  }
  RE_SCAN_ROWS.lastIndex = i;
  m = RE_SCAN_ROWS.exec(s);
  if (m) {
    const r1 = Number(m[1]) - 1;
    const r2 = Number(m[2]) - 1;
    if (r1 >= 0 && r2 >= 0 && r1 <= LAST_ROW && r2 <= LAST_ROW) return { end: i + m[0].length, kind: 'row', c1: 0, c2: LAST_COL, r1: Math.min(r1, r2), r2: Math.max(r1, r2) };
  }
  return null;
}

// The quoted text opening at s[i] (the quote `q`, doubled inside for
// itself): {fim (index after the closing quote), v (the text), aberta
// (no closing quote)}. One pass to the closing quote, one slice, and the
// doubled quotes undone at once, so a long text reads in linear time.
function fimCitacao(s, i, q) {
  const c = q.charCodeAt(0);
  const n = s.length;
  let dobradas = false;
  let j = i + 1;
  for (; j < n; j++) {
    if (s.charCodeAt(j) !== c) continue;
    if (s.charCodeAt(j + 1) !== c) break;
    dobradas = true;
    j++;
  }
  const bruto = s.slice(i + 1, Math.min(j, n));
  const v = dobradas ? bruto.split(q + q).join(q) : bruto;
  return j < n ? { fim: j + 1, v } : { fim: n, v, aberta: true };
}

/** The references written in a display-form formula, in order. */
export function scanRefs(text) {
  const s = String(text);
  const out = [];
  let i = 0;
  const item = (inicio, corpo, r, sheet) => {
    const it = { text: s.slice(inicio, r.end), start: inicio, end: r.end, bodyStart: corpo };
    if (sheet !== undefined) it.sheet = sheet;
    Object.assign(it, { r1: r.r1, c1: r.c1, r2: r.r2, c2: r.c2, kind: r.kind });
    out.push(it);
  };
  const aposPrefixo = (inicio, corpo, sheet) => {
    const r = refEm(s, corpo);
    if (r && !isPalavra(s[r.end]) && s[r.end] !== '(') { item(inicio, corpo, r, sheet); return r.end; }
    return corpo;
  };
  while (i < s.length) {
    const ch = s[i];
    if (ch === '"') { i = fimCitacao(s, i, '"').fim; continue; }
    if (ch === "'") {
      const q = fimCitacao(s, i, "'");
      if (!q.aberta && s[q.fim] === '!') { i = aposPrefixo(i, q.fim + 1, q.v); continue; }
      i = q.fim;
      continue;
    }
    if (isPalavra(ch) && ch !== '.') {
      let j = i;
      while (j < s.length && isPalavra(s[j])) j++;
      if (s[j] === '!') { i = aposPrefixo(i, j + 1, s.slice(i, j)); continue; }
      const r = refEm(s, i);
      if (r && !isPalavra(s[r.end]) && s[r.end] !== '(') {
        let k = r.end;
        while (k < s.length && isBranco(s[k])) k++;
        if (s[k] !== '(') { item(i, i, r); i = r.end; continue; }
      }
      i = j;
      continue;
    }
    i++;
  }
  return out;
}

export function extractRefs(text) {
  return scanRefs(text).map(({ bodyStart, ...resto }) => resto);
}

/** F4: cycles the reference at the caret through $A$1, A$1, $A1, A1. */
export function toggleAbsolute(text, caret) {
  const s = String(text);
  const it = scanRefs(s).find((r) => r.start <= caret && caret <= r.end);
  if (!it) return null;
  const corpo = s.slice(it.bodyStart, it.end);
  let novo;
  if (it.kind === 'col' || it.kind === 'row') {
    const partes = corpo.split(':');
    if (partes.length !== 2) return null;
    const tirar = partes[0].startsWith('$');
    novo = partes.map((p) => (tirar ? '' : '$') + p.replace(/\$/g, '').toUpperCase()).join(':');
  } else {
    const partes = corpo.split(':');
    const lidas = partes.map((p) => /^(\$?)([A-Za-z]{1,3})(\$?)(\d+)$/.exec(p));
    if (lidas.some((m) => !m)) return null;
    const col = lidas[0][1] === '$';
    const lin = lidas[0][3] === '$';
    let prox;
    if (!col && !lin) prox = [true, true];
    else if (col && lin) prox = [false, true];
    else if (!col && lin) prox = [true, false];
    else prox = [false, false];
    novo = lidas.map((m) => (prox[0] ? '$' : '') + m[2].toUpperCase() + (prox[1] ? '$' : '') + m[4]).join(':');
  }
  const antes = s.slice(0, it.bodyStart);
  return { text: antes + novo + s.slice(it.end), caret: antes.length + novo.length };
}

/** True when pos lies inside a double-quoted text. */
export function insideQuotes(text, pos) {
  let n = 0;
  const s = String(text);
  for (let i = 0; i < pos && i < s.length; i++) if (s[i] === '"') n++;
  return n % 2 === 1;
}

export function assistMode(text, caret) {
  const s = String(text);
  if (!s.startsWith('=') || insideQuotes(s, caret)) return { mode: 'other' };
  const r = scanRefs(s).find((x) => x.start < caret && caret <= x.end);
  if (r) return { mode: 'ref', refStart: r.start, refEnd: r.end };
  let i = caret - 1;
  while (i >= 0 && isBranco(s[i])) i--;
  if (i >= 0 && '=(;+-*/^&<>'.includes(s[i])) return { mode: 'operand' };
  return { mode: 'other' };
}

export function functionPrefixAt(text, caret) {
  const s = String(text);
  if (!s.startsWith('=') || insideQuotes(s, caret)) return null;
  let i = caret;
  while (i > 0 && isPalavra(s[i - 1]) && s[i - 1] !== '$') i--;
  const prefix = s.slice(i, caret);
  if (!prefix || !(isLetra(prefix[0]) || prefix[0] === '_')) return null;
  if (i > 0 && '!$\'#'.includes(s[i - 1])) return null;
  return { prefix, start: i };
}

// ---------------------------------------------------------------------------
// Formulas of one shape.

const MARCA_FORMA = '\u0000';

const ehParteDePalavra = (ch) => (ch >= 65 && ch <= 90) || (ch >= 97 && ch <= 122) || (ch >= 48 && ch <= 57)
  || ch === 95 || ch === 46 || ch === 36 || ch >= 0xC0;

/**
 * The shape of a formula's text written in the cell (r, c): the text with
 * each cell reference (a whole word such as A1 or $B$2, not followed by
 * "(" or "!") replaced by its coordinates, relative ones as offsets from
 * the cell. Two texts of one shape on one sheet parse to the same tree but
 * for those references, which moverArvore shifts: a column of =E2+F2,
 * =E3+F3, … is one shape. Quoted texts and sheet names stay as written.
 * null for a text that holds the marker character.
 */
export function formaDoTexto(text, r, c) {
  const s = text;
  const n = s.length;
  if (s.indexOf(MARCA_FORMA) >= 0) return null;
  let out = '';
  let desde = 0;
  let i = 0;
  while (i < n) {
    const ch = s.charCodeAt(i);
    if (ch === 34 || ch === 39) {
      // To the closing quote; a doubled quote stands for itself.
      let j = i + 1;
      while (j < n) {
        if (s.charCodeAt(j) === ch) {
          if (s.charCodeAt(j + 1) !== ch) break;
          j++;
        }
        j++;
      }
      i = j + 1;
      continue;
    }
    if (!ehParteDePalavra(ch)) { i++; continue; }
    let j = i + 1;
    while (j < n && ehParteDePalavra(s.charCodeAt(j))) j++;
    const seguinte = s.charCodeAt(j);
    if (seguinte !== 40 && seguinte !== 33 && lerCanto(s, i) && cantoFim === j) {
      out += s.slice(desde, i) + MARCA_FORMA
        + (cantoAbsC ? '$' + cantoCol : cantoCol - c) + ',' + (cantoAbsR ? '$' + cantoLinha : cantoLinha - r) + MARCA_FORMA;
      desde = j;
    }
    i = j;
  }
  return desde === 0 ? s : out + s.slice(desde);
}

/**
 * The tree of a formula moved by dr rows and dc columns: relative
 * coordinates of single cells and areas shift, absolute ones and whole
 * rows or columns stay (formaDoTexto keeps those as written), and every
 * subtree without such a reference is shared with the given tree. null
 * when a reference would leave the sheet or an area mixes an absolute and
 * a relative corner on one axis (its corners could trade places): parse
 * the text then.
 */
export function moverArvore(node, dr, dc) {
  if (dr === 0 && dc === 0) return node;
  switch (node.t) {
    case 'ref': {
      if (node.k !== 'cell' && node.k !== 'area') return node;
      if (node.ar1 !== node.ar2 || node.ac1 !== node.ac2) return null;
      const r1 = node.ar1 ? node.r1 : node.r1 + dr;
      const r2 = node.ar2 ? node.r2 : node.r2 + dr;
      const c1 = node.ac1 ? node.c1 : node.c1 + dc;
      const c2 = node.ac2 ? node.c2 : node.c2 + dc;
      if (r1 < 0 || c1 < 0 || r2 > LAST_ROW || c2 > LAST_COL) return null;
      if (r1 === node.r1 && c1 === node.c1 && r2 === node.r2 && c2 === node.c2) return node;
      return { ...node, r1, c1, r2, c2 };
    }
    case 'fn': {
      let args = null;
      for (let i = 0; i < node.args.length; i++) {
        const a = node.args[i];
        const b = moverArvore(a, dr, dc);
        if (b === null) return null;
        if (b !== a) {
          if (args === null) args = node.args.slice();
          args[i] = b;
        }
      }
      return args === null ? node : { ...node, args };
    }
    case 'un': case 'pct': case 'paren': {
      const x = moverArvore(node.x, dr, dc);
      if (x === null) return null;
      return x === node.x ? node : { ...node, x };
    }
    case 'bin': {
      const { chain, bottom } = binaryChain(node);
      let l = moverArvore(bottom, dr, dc);
      if (l === null) return null;
      for (let k = chain.length - 1; k >= 0; k--) {
        const b = chain[k];
        const r = moverArvore(b.r, dr, dc);
        if (r === null) return null;
        l = l === b.l && r === b.r ? b : { ...b, l, r };
      }
      return l;
    }
    default: return node;
  }
}
