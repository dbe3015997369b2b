// The XLSX package before ExcelJS reads it. Every part is unpacked once
// under the reader's limits (the sizes a ZIP directory states can lie, so
// bytes and cells are counted as they come), and the few things ExcelJS
// would spread over one object per cell are taken out of the parts and
// read here instead: merged ranges, data validations and defined names
// (ExcelJS creates a cell for every merged position and an entry for every
// position a validation or a name covers, so "A1:XFD1048576" would never
// end), and column records reaching past the last column are cut there.
// The cells (sheetData) and their links are taken out as well: the
// reader scans them itself (celulasXlsx.js).
// When ExcelJS still fails, the reader asks for the package again without
// the tables, drawings or comments it cannot load.
import JSZip from 'jszip';
import { examinarZip } from '../../shared/zip.js';
import { juntarBytes } from '../../shared/bytes.js';
import { ErroArquivo, MENSAGENS } from './erros.js';
import { LIMITES } from './limites.js';
import { atributos, desescaparXml } from './xmlSimples.js';
import { parseRangeRef } from './intervalos.js';
import { temMarcacaoOculta, xmlSemMarcacaoOculta } from './xmlLimpo.js';

const CFB = Object.freeze([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]);
const PARTE_LIVRO = 'xl/workbook.xml';
const RELS_LIVRO = 'xl/_rels/workbook.xml.rels';
const PARTE_ESTILOS = 'xl/styles.xml';
// The shared string table, by the name ExcelJS reads it under.
const PARTE_TEXTOS = 'xl/sharedStrings.xml';
// The worksheet parts ExcelJS reads (it finds parts by these names).
const RE_FOLHA = /^xl\/worksheets\/sheet\d+\.xml$/;
const MAX_COLUNA = 16384;

// What a retry may leave out: the parts, the sheet elements that point to
// them and the relationship types that name them.
export const OMISSOES = Object.freeze({
  tabelas: { partes: /^xl\/tables\//, elementos: ['tableParts'], relacoes: ['/table'] },
  desenhos: { partes: /^xl\/(?:drawings\/(?![^/]*\.vml$)(?!_rels\/[^/]*\.vml\.rels$)|charts\/|media\/)/, elementos: ['drawing'], relacoes: ['/drawing', '/image'] },
  comentarios: { partes: /^xl\/(?:comments[^/]*\.xml$|comments\/|drawings\/[^/]*\.vml$|drawings\/_rels\/[^/]*\.vml\.rels$)/, elementos: ['legacyDrawing'], relacoes: ['/comments', '/vmlDrawing'] },
});

// A start tag whose attribute values may hold ">", then its content up to
// the matching end tag unless it closes itself.
function reElemento(nome) {
  return new RegExp(`<${nome}\\b((?:[^>"']|"[^"]*"|'[^']*')*?)(\\/>|>([\\s\\S]*?)<\\/${nome}>)`, 'g');
}

/** The elements named `nome` of an XML text: {attrs (Map), conteudo (text or ""), inicio, fim}. */
export function elementos(texto, nome) {
  const saida = [];
  for (const m of texto.matchAll(reElemento(nome))) {
    saida.push({ attrs: atributos(m[1]), conteudo: m[3] ?? '', inicio: m.index, fim: m.index + m[0].length });
  }
  return saida;
}

function semElementos(texto, nome) {
  return texto.replace(reElemento(nome), '');
}

function comeca(bytes, assinatura) {
  return assinatura.every((b, i) => bytes[i] === b);
}

function contem(bytes, procurado) {
  const alvo = new TextEncoder().encode(procurado);
  outer: for (let i = bytes.indexOf(alvo[0]); i >= 0; i = bytes.indexOf(alvo[0], i + 1)) {
    for (let k = 1; k < alvo.length; k++) if (bytes[i + k] !== alvo[k]) continue outer;
    return true;
  }
  return false;
}

const utf16 = (texto) => String.fromCharCode(...[...texto].flatMap((c) => [c.charCodeAt(0), 0]));

function paraBytes(dados) {
  if (dados instanceof Uint8Array) return dados;
  if (dados instanceof ArrayBuffer) return new Uint8Array(dados);
  if (ArrayBuffer.isView(dados)) return new Uint8Array(dados.buffer, dados.byteOffset, dados.byteLength);
  throw new ErroArquivo('entrada', MENSAGENS.entrada);
}

// Whether the byte after an element's name ends the name: a blank, ">" or "/".
const fimDeNome = (ch) => ch === 0x20 || ch === 0x3e || ch === 0x2f || ch === 0x09 || ch === 0x0a || ch === 0x0d;

// "<c" followed by a blank, ">" or "/": one cell element of a sheet part.
function contarCelulas(pedaco, anterior) {
  let n = 0;
  const fim = pedaco.length;
  for (let i = pedaco.indexOf(0x63); i >= 0; i = pedaco.indexOf(0x63, i + 1)) {
    const antes = i > 0 ? pedaco[i - 1] : anterior[1];
    if (antes !== 0x3c) continue;
    const depois = i + 1 < fim ? pedaco[i + 1] : -1;
    if (fimDeNome(depois)) n++;
    else if (depois === -1) anterior[2] = 1; // decided by the next piece's first byte
  }
  return n;
}

/**
 * Opens the bytes of an XLSX file: an ErroArquivo for an empty file, a
 * file that is not a ZIP, an encrypted or old-format workbook, a damaged
 * package, a package without a workbook part, or one past the limits.
 * `bytesDoInicio`: how much of each sheetData is decoded at once (see
 * separarDadosDosBytes).
 */
export async function abrirPacoteXlsx(dados, limites = LIMITES, { bytesDoInicio = BYTES_DO_INICIO } = {}) {
  const bytes = paraBytes(dados);
  if (bytes.length === 0) throw new ErroArquivo('vazio', MENSAGENS.vazio);
  if (comeca(bytes, CFB)) {
    if (contem(bytes, utf16('EncryptedPackage'))) throw new ErroArquivo('cifrado', MENSAGENS.cifrado);
    throw new ErroArquivo('formatoAntigo', MENSAGENS.formatoAntigo);
  }
  const exame = examinarZip(bytes);
  if (exame.tipo === 'naoZip') throw new ErroArquivo('naoZip', MENSAGENS.naoZip);
  if (exame.tipo === 'cifrado') throw new ErroArquivo('cifrado', MENSAGENS.cifrado);
  if (exame.entradas > limites.partes) throw new ErroArquivo('partesDemais', MENSAGENS.partesDemais);
  // Entries may share their packed data, so a small file can state
  // gigabytes: what the directory states is refused before any unpacking.
  if (exame.declarado > limites.bytesTotal) throw new ErroArquivo('grandeDemais', MENSAGENS.grandeDemais);
  let zip;
  try {
    zip = await JSZip.loadAsync(bytes);
  } catch {
    throw new ErroArquivo('danificado', MENSAGENS.danificado);
  }
  const arquivos = Object.values(zip.files).filter((f) => !f.dir);
  if (arquivos.length > limites.partes) throw new ErroArquivo('partesDemais', MENSAGENS.partesDemais);
  const conta = { bytes: 0, celulas: 0 };
  const partes = new Map();
  for (const arquivo of arquivos) {
    const nome = arquivo.name.replace(/^\/+/, '');
    const folha = RE_FOLHA.test(nome);
    const teto = folha || /^xl\/sharedStrings\.xml$/i.test(nome) ? limites.bytesParte : (limites.bytesParteMenor ?? limites.bytesParte);
    partes.set(nome, await extrair(arquivo, { ...limites, bytesParte: teto }, conta, folha, () => marcasDaParte(nome, limites)));
  }
  if (!partes.has(PARTE_LIVRO)) throw new ErroArquivo('semPastaDeTrabalho', MENSAGENS.semPastaDeTrabalho);
  for (const dados of partes.values()) if (declaraDoctype(dados)) throw new ErroArquivo('doctype', MENSAGENS.doctype);
  // Comments, processing instructions and CDATA could hide markup from the
  // searches of this pass and the fast readers: such a part is read by the
  // XML parser and taken as it reads it.
  for (const [nome, dados] of partes) {
    if (/\.(?:xml|rels)$/i.test(nome) && temMarcacaoOculta(dados)) partes.set(nome, codificar(await xmlSemMarcacaoOculta(decodificar(dados))));
  }
  return new PacoteXlsx(bytes, partes, limites, null, bytesDoInicio);
}

const seq = (t) => Array.from(t, (c) => c.charCodeAt(0));
const INICIO_PI = seq('<?');
const FIM_PI = seq('?>');
const INICIO_COMENTARIO = seq('<!--');
const FIM_COMENTARIO = seq('-->');
const DOCTYPE = seq('<!DOCTYPE');
const em = (b, i, alvo) => alvo.every((x, k) => b[i + k] === x);
function depois(b, i, alvo) {
  for (let j = b.indexOf(alvo[0], i); j >= 0; j = b.indexOf(alvo[0], j + 1)) if (em(b, j, alvo)) return j + alvo.length;
  return -1;
}

/**
 * True when a part's prolog (before its first element) declares a
 * DOCTYPE. No part of a workbook has one, and a DTD's entities are how a
 * small part grows to gigabytes in an XML parser that expands them.
 */
export function declaraDoctype(b) {
  let i = b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf ? 3 : 0;
  while (i >= 0 && i < b.length) {
    const ch = b[i];
    if (ch === 0x20 || ch === 0x09 || ch === 0x0a || ch === 0x0d) { i++; continue; }
    if (ch !== 0x3c) return false;
    if (em(b, i, DOCTYPE)) return true;
    if (em(b, i, INICIO_COMENTARIO)) i = depois(b, i + 4, FIM_COMENTARIO);
    else if (em(b, i, INICIO_PI)) i = depois(b, i + 2, FIM_PI);
    else return false;
  }
  return false;
}

/**
 * The unpacked size the ZIP's central directory states for an entry, or
 * undefined. JSZip reads it but offers no public way to it: the one place
 * that looks into its entry record.
 */
function tamanhoDeclarado(arquivo) {
  const n = arquivo._data?.uncompressedSize;
  return Number.isInteger(n) && n >= 0 ? n : undefined;
}

/**
 * A running count of a byte pattern over the pieces of a part as they are
 * unpacked (a match may straddle two pieces), against a limit: the
 * records a crafted part repeats by the hundred thousand are refused a
 * little past the limit, without unpacking the rest. The exact counts
 * come later, on the whole text.
 */
export function contadorDeMarcas(texto, limite, code) {
  const alvo = new TextEncoder().encode(texto);
  const n = alvo.length;
  let cauda = new Uint8Array(0);
  let total = 0;
  // Matches starting at 0..ate, counted no further than past the limit.
  const contarEm = (b, ate) => {
    let k = 0;
    const resta = limite - total;
    procurarBytes(b, alvo, 0, Math.min(b.length, ate + n), () => ++k > resta);
    return k;
  };
  return (pedaco) => {
    if (cauda.length) {
      const junta = new Uint8Array(cauda.length + Math.min(n - 1, pedaco.length));
      junta.set(cauda);
      junta.set(pedaco.subarray(0, junta.length - cauda.length), cauda.length);
      total += contarEm(junta, cauda.length - 1);
    }
    total += contarEm(pedaco, pedaco.length - n);
    cauda = pedaco.slice(Math.max(0, pedaco.length - (n - 1)));
    return total > limite ? code : null;
  };
}

// The early counts of a part, by its name: rules of a sheet, names of the
// workbook, records of the styles part.
function marcasDaParte(nome, limites) {
  if (RE_FOLHA.test(nome)) return [contadorDeMarcas('<cfRule', limites.regras, 'regrasDemais'), contadorDeMarcas('<x14:cfRule', limites.regras, 'regrasDemais')];
  if (nome === PARTE_LIVRO) return [contadorDeMarcas('<definedName ', limites.nomes, 'nomesDemais')];
  if (nome === PARTE_ESTILOS) return ['<xf', '<font', '<fill', '<border', '<numFmt', '<dxf'].map((t) => contadorDeMarcas(t, 2 * limites.formatos + 2, 'formatosDemais'));
  return [];
}

// A part's bytes, refused as soon as the running totals pass the limits.
// A part whose stated size is already past them is refused before any
// unpacking, and one that unpacks to more than it states is a damaged
// (or crafted) package.
async function extrair(arquivo, limites, conta, folha, criarMarcas = () => []) {
  const declarado = tamanhoDeclarado(arquivo);
  if (declarado !== undefined && (declarado > limites.bytesParte || conta.bytes + declarado > limites.bytesTotal)) {
    throw new ErroArquivo('grandeDemais', MENSAGENS.grandeDemais);
  }
  const antes = { ...conta };
  let pedacos = [];
  let tamanho = 0;
  let fronteira = [0, 0, 0];
  let marcas = criarMarcas();
  // Each unpacked piece, counted; the code of the limit it passes, or null.
  const receber = (pedaco) => {
    tamanho += pedaco.length;
    conta.bytes += pedaco.length;
    if (tamanho > limites.bytesParte || conta.bytes > limites.bytesTotal) return 'grandeDemais';
    if (declarado !== undefined && tamanho > declarado) return 'danificado';
    for (const marca of marcas) {
      const code = marca(pedaco);
      if (code) return code;
    }
    if (folha && pedaco.length > 0) {
      if (fronteira[2] && /[ >/\t\n\r]/.test(String.fromCharCode(pedaco[0]))) conta.celulas++;
      fronteira[2] = 0;
      conta.celulas += contarCelulas(pedaco, fronteira);
      fronteira[1] = pedaco[pedaco.length - 1];
      if (conta.celulas > limites.celulas) return 'celulasDemais';
    }
    pedacos.push(pedaco);
    return null;
  };
  const bruto = comprimido(arquivo);
  let nativo = false;
  if (bruto) {
    try {
      await inflarNativo(bruto, receber);
      nativo = true;
    } catch (e) {
      if (e instanceof ErroArquivo) throw e;
      // Data the platform's inflater refuses goes through JSZip's, which
      // decides as it always did.
      Object.assign(conta, antes);
      pedacos = [];
      tamanho = 0;
      fronteira = [0, 0, 0];
      marcas = criarMarcas();
    }
  }
  if (!nativo) await inflarJsZip(arquivo, receber);
  return pedacos.length === 1 ? pedacos[0] : juntarBytes(pedacos);
}


/**
 * The deflated bytes of an entry when the platform can inflate them
 * itself (DecompressionStream), else null. JSZip inflates in JavaScript,
 * several times slower in the web view than the platform's inflater; the
 * entry record is JSZip's own, as in tamanhoDeclarado.
 */
function comprimido(arquivo) {
  const dados = arquivo._data;
  if (typeof DecompressionStream !== 'function' || !dados || dados.compression?.magic !== '\x08\x00') return null;
  return dados.compressedContent instanceof Uint8Array ? dados.compressedContent : null;
}

// Packed bytes handed to the platform's inflater at a time: the web view
// unpacks each piece it is given whole before handing anything back, so a
// part is given in pieces and a crafted one is refused after its first
// few megabytes instead of after all of them.
const PEDACO_COMPRIMIDO = 64 * 1024;

async function inflarNativo(bruto, receber) {
  let pos = 0;
  const leitor = new ReadableStream({
    pull(c) {
      if (pos >= bruto.length) {
        c.close();
        return;
      }
      c.enqueue(bruto.subarray(pos, pos + PEDACO_COMPRIMIDO));
      pos += PEDACO_COMPRIMIDO;
    },
  }, { highWaterMark: 1 }).pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  for (;;) {
    const { done, value } = await leitor.read();
    if (done) return;
    const code = receber(value);
    if (code) {
      leitor.cancel().catch(() => {});
      throw new ErroArquivo(code, MENSAGENS[code]);
    }
  }
}

function inflarJsZip(arquivo, receber) {
  return new Promise((ok, falha) => {
    let fluxo;
    try {
      fluxo = arquivo.internalStream('uint8array');
    } catch {
      falha(new ErroArquivo('danificado', MENSAGENS.danificado));
      return;
    }
    fluxo.on('data', (pedaco) => {
      const code = receber(pedaco);
      if (code) { fluxo.pause(); falha(new ErroArquivo(code, MENSAGENS[code])); }
    });
    fluxo.on('error', () => falha(new ErroArquivo('danificado', MENSAGENS.danificado)));
    fluxo.on('end', ok);
    fluxo.resume();
  });
}

const decodificar = (b) => new TextDecoder('utf-8').decode(b);

// How many elements named `nome` the text holds (start tags only).
function contarElementos(texto, nome) {
  const alvo = '<' + nome;
  let n = 0;
  for (let i = texto.indexOf(alvo); i >= 0; i = texto.indexOf(alvo, i + alvo.length)) {
    const ch = texto[i + alvo.length];
    if (ch === ' ' || ch === '>' || ch === '/' || ch === '\t' || ch === '\n' || ch === '\r') n++;
  }
  return n;
}

// The styles part's lists whose records become one object each, and the
// record's element; a crafted file lists millions of them.
const LISTAS_DE_ESTILO = [['cellXfs', 'xf'], ['cellStyleXfs', 'xf'], ['fonts', 'font'], ['fills', 'fill'], ['borders', 'border'], ['numFmts', 'numFmt'], ['dxfs', 'dxf']];

function contarNaLista(texto, lista, nome) {
  const inicio = texto.indexOf('<' + lista);
  if (inicio < 0) return 0;
  const fim = texto.indexOf('</' + lista + '>', inicio);
  return contarElementos(texto.slice(inicio, fim < 0 ? texto.length : fim), nome);
}

// Defined names and style records past the limits refuse the file before
// anything is made of them.
function recusarContagens(livro, estilos, limites) {
  if (contarElementos(livro, 'definedName') > limites.nomes) throw new ErroArquivo('nomesDemais', MENSAGENS.nomesDemais);
  if (estilos && LISTAS_DE_ESTILO.some(([lista, nome]) => contarNaLista(estilos, lista, nome) > limites.formatos)) {
    throw new ErroArquivo('formatosDemais', MENSAGENS.formatosDemais);
  }
}
const codificar = (t) => new TextEncoder().encode(t);

// Sheet names, ids and parts, as ExcelJS pairs them: the relationship's
// target under xl/.
function lerFolhas(livro, rels) {
  const alvos = new Map(elementos(rels, 'Relationship').map((e) => [e.attrs.get('Id'), e.attrs.get('Target') ?? '']));
  return elementos(livro, 'sheet').map((e) => ({
    nome: e.attrs.get('name') ?? '',
    id: Number(e.attrs.get('sheetId')),
    caminho: `xl/${(alvos.get(e.attrs.get('id')) ?? '').replace(/^(\s|\/xl\/)+/, '')}`,
  }));
}

function lerValidacoes(texto) {
  const regras = [];
  for (const bloco of elementos(texto, 'dataValidations')) {
    for (const v of elementos(bloco.conteudo, 'dataValidation')) {
      const formula = elementos(v.conteudo, 'formula1')[0];
      if (v.attrs.get('type') !== 'list' || !formula) continue;
      regras.push({ sqref: v.attrs.get('sqref') ?? '', formula: desescaparXml(formula.conteudo), allowBlank: v.attrs.get('allowBlank') });
    }
  }
  return regras;
}

// Column records cut at the last column; those that start past it go.
function cortarColunas(texto) {
  return texto.replace(reElemento('col'), (todo, attrs) => {
    const a = atributos(attrs);
    const min = Number(a.get('min'));
    const max = Number(a.get('max'));
    if (!(min <= MAX_COLUNA)) return '';
    if (max > MAX_COLUNA) return todo.replace(/\bmax\s*=\s*(["'])[^"']*\1/, `max="${MAX_COLUNA}"`);
    return todo;
  });
}

const verdadeiro = (v) => v === '1' || v === 'true';

// ExcelJS drops every backslash of a number format as it reads it, and
// with it the escape that makes a character literal: 0\% (a percent
// sign after the number) would become 0% (the number times 100).
// Doubled here, each backslash survives that as the one the file had.
function barrasProtegidas(texto) {
  if (!texto.includes('\\')) return texto;
  return texto.replace(/(\sformatCode\s*=\s*)(["'])([^"']*)\2/g, (_, nome, aspas, v) => `${nome}${aspas}${v.replaceAll('\\', '\\\\')}${aspas}`);
}

// A font's on/off elements (<b/>, <i/>, <strike/>...) say "off" with
// val="0" or val="false", as some programs write every font. ExcelJS
// 4.4.0 takes the element itself for "on", whatever its val: the "off"
// ones are left out here, which is what they mean. <u val="none"/> reads
// as no underline already.
const RE_BOOLEANO_DESLIGADO = /<(?:b|i|strike|outline|shadow|condense|extend)\s+val\s*=\s*(["'])\s*(?:0|false)\s*\1\s*(?:\/>|>\s*<\/(?:b|i|strike|outline|shadow|condense|extend)>)/g;
export function semBooleanosDesligados(texto) {
  return texto.replace(RE_BOOLEANO_DESLIGADO, '');
}

// Boolean attributes spelled "true"/"false" (as LibreOffice writes them)
// as "1"/"0": ExcelJS compares most of them with "1" and "0" only, and
// would read a hidden grid as shown and fit-to-page as off.
function booleanosComoDigitos(texto) {
  if (!/=\s*(["'])(?:true|false)\1/.test(texto)) return texto;
  return texto.replace(/<[A-Za-z][^<>]*>/g, (tag) => tag.replace(/(\s[\w:]+\s*=\s*)(["'])(true|false)\2/g, (_, nome, aspas, v) => `${nome}${aspas}${v === 'true' ? '1' : '0'}${aspas}`));
}

// The column records of a sheet, already cut at the last column:
// {min, max, width, hidden, estilo} with 1-based columns.
function lerColunas(texto) {
  return elementos(texto, 'col').map(({ attrs }) => ({
    min: Math.max(1, Number(attrs.get('min')) || 1),
    max: Math.min(MAX_COLUNA, Number(attrs.get('max')) || 0),
    width: attrs.has('width') ? Number(attrs.get('width')) : undefined,
    hidden: verdadeiro(attrs.get('hidden')),
    estilo: attrs.has('style') && attrs.get('style') !== '0',
  })).filter((c) => c.min <= c.max);
}

// The content of a sheet part's sheetData, taken out of the text ExcelJS
// will read (celulasXlsx.js reads it): {texto, dados}, dados null when the
// part has no sheetData that closes (ExcelJS then meets the part as it is).
export function separarDados(texto) {
  const RE_INICIO = /<sheetData(?=[\s>/])/g;
  const m = RE_INICIO.exec(texto);
  if (!m) return { texto, dados: null };
  let fimTag = m.index;
  let aspa = '';
  for (fimTag = RE_INICIO.lastIndex; fimTag < texto.length; fimTag++) {
    const ch = texto[fimTag];
    if (aspa) { if (ch === aspa) aspa = ''; } else if (ch === '>') break;
    else if (ch === '"' || ch === "'") aspa = ch;
  }
  if (fimTag >= texto.length) return { texto, dados: null };
  if (texto[fimTag - 1] === '/') return { texto, dados: '' };
  const fim = texto.indexOf('</sheetData>', fimTag);
  if (fim < 0) return { texto, dados: null };
  return { texto: texto.slice(0, m.index) + '<sheetData/>' + texto.slice(fim + '</sheetData>'.length), dados: texto.slice(fimTag + 1, fim) };
}

// The sheetData text decoded at once, from its start; the rest of a larger
// one stays bytes until it is needed (dadosInteiros, DecodificadorDoResto):
// a sheet of tens of thousands of rows is megabytes of text, of which an
// open shows the first few hundred rows at first.
export const BYTES_DO_INICIO = 1 << 20;
const SHEETDATA = codificarAscii('<sheetData');
const FIM_SHEETDATA = codificarAscii('</sheetData>');

function codificarAscii(t) {
  return Uint8Array.from(t, (c) => c.charCodeAt(0));
}

// Where in `alvo` (ASCII) a search of bytes goes by: its first capital
// letter, which rows of cells hold far less often than "<", which they
// hold in every tag; its start when it has none.
const ancoraDe = (alvo) => Math.max(0, alvo.findIndex((c) => c >= 0x41 && c <= 0x5a));

// Each place from `desde` to `fim` where the bytes `alvo` (ASCII) start, in
// order, while `cada(i)` answers false.
function procurarBytes(b, alvo, desde, fim, cada) {
  const ancora = ancoraDe(alvo);
  for (let j = b.indexOf(alvo[ancora], desde + ancora); j >= 0; j = b.indexOf(alvo[ancora], j + 1)) {
    const i = j - ancora;
    if (i + alvo.length > fim) return;
    let k = 0;
    while (k < alvo.length && b[i + k] === alvo[k]) k++;
    if (k === alvo.length && cada(i)) return;
  }
}

function acharBytes(b, alvo, desde) {
  let achado = -1;
  procurarBytes(b, alvo, desde, b.length, (i) => { achado = i; return true; });
  return achado;
}

// How many elements named `nome` the bytes b[ini…fim) hold, as
// contarElementos counts them in their text (the names are ASCII, which
// UTF-8 never uses inside another character).
function contarElementosEmBytes(b, ini, fim, nome) {
  const alvo = codificarAscii('<' + nome);
  let n = 0;
  procurarBytes(b, alvo, ini, fim - 1, (i) => {
    if (fimDeNome(b[i + alvo.length])) n++;
    return false;
  });
  return n;
}

const decodificarMeio = (b) => new TextDecoder('utf-8', { ignoreBOM: true }).decode(b);

/**
 * separarDados on a sheet part's bytes, with the same texts, and the
 * elements named in `contar` counted over the whole part: {texto, dados,
 * dadosResto, editado, contagem}. `dados` holds the sheetData text up to
 * a "<" past its first BYTES_DO_INICIO bytes, `dadosResto` the bytes after
 * it (null when none); `editado` is false when `texto` is the part as it is.
 */
export function separarDadosDosBytes(b, contar = [], inicio = BYTES_DO_INICIO) {
  const m = acharBytes(b, SHEETDATA, 0);
  const valido = m >= 0 && fimDeNome(b[m + SHEETDATA.length]);
  let fimTag = -1;
  let fim = -1;
  if (valido) {
    let aspa = 0;
    for (fimTag = m + SHEETDATA.length; fimTag < b.length; fimTag++) {
      const ch = b[fimTag];
      if (aspa) { if (ch === aspa) aspa = 0; } else if (ch === 0x3e) break;
      else if (ch === 0x22 || ch === 0x27) aspa = ch;
    }
    if (fimTag < b.length && b[fimTag - 1] !== 0x2f) fim = acharBytes(b, FIM_SHEETDATA, fimTag);
  }
  if (fim < 0) {
    // No sheetData to take out of the text: the part decoded whole, as ever.
    const completo = decodificar(b);
    const { texto, dados } = separarDados(completo);
    return { texto, dados, dadosResto: null, editado: texto !== completo, contagem: contar.map((n) => contarElementos(completo, n)) };
  }
  const texto = decodificar(b.subarray(0, m)) + '<sheetData/>' + decodificarMeio(b.subarray(fim + FIM_SHEETDATA.length));
  const ini = fimTag + 1;
  let corte = fim;
  if (fim - ini > inicio) {
    const menor = b.indexOf(0x3c, ini + inicio);
    if (menor >= 0 && menor < fim) corte = menor;
  }
  return {
    texto,
    dados: decodificarMeio(b.subarray(ini, corte)),
    dadosResto: corte < fim ? b.subarray(corte, fim) : null,
    editado: true,
    // The sheetData's start tag and content are not in `texto`: counted in their bytes.
    contagem: contar.map((n) => contarElementos(texto, n) + contarElementosEmBytes(b, m, fim, n)),
  };
}

/** A sheet's whole sheetData text (extrasDe), its bytes left for later decoded once. */
export function dadosInteiros(extras) {
  if (extras.dadosResto) {
    extras.dados += decodificarMeio(extras.dadosResto);
    extras.dadosResto = null;
  }
  return extras.dados;
}

// Bytes decoded at a time by DecodificadorDoResto: a slice of the open's
// rest decodes one such piece and scans its rows.
const PEDACO_DECODIFICADO = 1 << 18;

/**
 * The text of `bytes` (the rest of a sheetData) a piece at a time:
 * proximo() answers the text of the next piece (a character cut between
 * two pieces goes whole into the second), null once every byte was given.
 */
export class DecodificadorDoResto {
  #bytes;
  #pos = 0;
  #decodificador = new TextDecoder('utf-8', { ignoreBOM: true });
  #fim = false;

  constructor(bytes) {
    this.#bytes = bytes;
  }

  proximo() {
    if (this.#fim) return null;
    if (this.#pos >= this.#bytes.length) {
      this.#fim = true;
      return this.#decodificador.decode();
    }
    const fim = Math.min(this.#bytes.length, this.#pos + PEDACO_DECODIFICADO);
    const texto = this.#decodificador.decode(this.#bytes.subarray(this.#pos, fim), { stream: true });
    this.#pos = fim;
    return texto;
  }
}

const relsDaFolha = (caminho) => caminho.replace(/^(.*\/)([^/]+)$/, '$1_rels/$2.rels');

// The cells' links of a sheet (ref → address), by the exact text of their
// ref: a link through a relationship goes to its target (and the place in
// it its `location` names); a link with only a `location` goes to a place
// in this workbook, "#" and the place ("#'Contatos'!A1"), the address
// HYPERLINK gives such a link.
function lerVinculos(texto, rels) {
  const alvos = new Map(rels ? elementos(decodificar(rels), 'Relationship').map((e) => [e.attrs.get('Id'), e.attrs.get('Target')]) : []);
  const vinculos = new Map();
  for (const { attrs } of elementos(texto, 'hyperlink')) {
    if (!attrs.has('ref')) continue;
    const id = attrs.get('id');
    const lugar = attrs.get('location');
    if (id && alvos.has(id)) vinculos.set(attrs.get('ref'), alvos.get(id) + (lugar ? `#${lugar}` : ''));
    else if (!id && lugar) vinculos.set(attrs.get('ref'), `#${lugar}`);
  }
  return vinculos;
}

// A part's path from a relationship target, relative to the folder of
// the part that holds the relationship ("../tables/table1.xml").
function caminhoDoAlvo(pasta, alvo) {
  const partes = alvo.startsWith('/') ? [] : pasta.split('/').filter(Boolean);
  for (const p of alvo.split('/')) {
    if (p === '..') partes.pop();
    else if (p !== '.' && p !== '') partes.push(p);
  }
  return partes.join('/');
}

// The table parts a sheet part points to, as texts.
function tabelasDaFolha(nome, partes) {
  const rels = partes.get(relsDaFolha(nome));
  if (!rels) return [];
  const pasta = nome.slice(0, nome.lastIndexOf('/'));
  return elementos(decodificar(rels), 'Relationship')
    .filter((e) => (e.attrs.get('Type') ?? '').endsWith('/table'))
    .map((e) => partes.get(caminhoDoAlvo(pasta, e.attrs.get('Target') ?? '')))
    .filter(Boolean)
    .map(decodificar);
}

// The parts ExcelJS 4.4.0's load reads, by the names it matches them
// with; it decodes every other part and does nothing with it, and the
// document properties it reads (docProps/app.xml and core.xml: author,
// company, dates) are nothing the reader keeps. A workbook saved by Excel
// carries its calculation chain, one record per formula cell.
const LIDAS_PELO_EXCELJS = [
  /^(?:_rels\/\.rels|xl\/workbook\.xml|xl\/_rels\/workbook\.xml\.rels|xl\/styles\.xml)$/,
  /xl\/worksheets\/sheet(\d+)[.]xml/, /xl\/worksheets\/_rels\/sheet(\d+)[.]xml.rels/, /xl\/theme\/([a-zA-Z0-9]+)[.]xml/,
  /xl\/media\/([a-zA-Z0-9]+[.][a-zA-Z0-9]{3,4})$/, /xl\/drawings\/([a-zA-Z0-9]+)[.]xml/, /xl\/(comments\d+)[.]xml/,
  /xl\/tables\/(table\d+)[.]xml/, /xl\/drawings\/_rels\/([a-zA-Z0-9]+)[.]xml[.]rels/, /xl\/drawings\/(vmlDrawing\d+)[.]vml/,
];
const paraExcelJs = (nome) => LIDAS_PELO_EXCELJS.some((re) => re.test(nome));

/**
 * An opened XLSX package: its parts, the sheets of its workbook part, and
 * per sheet part what was taken out or read for this reader ({merges,
 * validacoes, colunas, dados, dadosResto, ...}).
 */
export class PacoteXlsx {
  #original;
  #partes;
  #editadas = new Map();

  constructor(original, partes, limites = LIMITES, lido = null, bytesDoInicio = BYTES_DO_INICIO) {
    this.#original = original;
    this.#partes = partes;
    if (lido) {
      // What another thread read of this package (estado()).
      this.folhas = lido.folhas;
      this.nomes = lido.nomes;
      this.extras = lido.extras;
      this.#editadas = lido.editadas;
      return;
    }
    let livro = decodificar(partes.get(PARTE_LIVRO));
    const estilosLidos = partes.has(PARTE_ESTILOS) ? decodificar(partes.get(PARTE_ESTILOS)) : null;
    recusarContagens(livro, estilosLidos, limites);
    const rels = partes.has(RELS_LIVRO) ? decodificar(partes.get(RELS_LIVRO)) : '';
    this.folhas = lerFolhas(livro, rels);
    this.nomes = elementos(livro, 'definedName').map((e) => ({
      nome: e.attrs.get('name') ?? '',
      folhaLocal: e.attrs.has('localSheetId') ? Number(e.attrs.get('localSheetId')) : null,
      texto: desescaparXml(e.conteudo).trim(),
    }));
    if (livro.includes('<definedNames')) {
      livro = semElementos(livro, 'definedNames');
      this.#editadas.set(PARTE_LIVRO, livro);
    }
    if (partes.has(PARTE_ESTILOS)) {
      const estilos = estilosLidos;
      const protegidos = semBooleanosDesligados(barrasProtegidas(estilos));
      if (protegidos !== estilos) this.#editadas.set(PARTE_ESTILOS, protegidos);
    }
    this.extras = new Map();
    let regras = 0;
    for (const [nome, dados] of partes) {
      if (!RE_FOLHA.test(nome)) continue;
      const { texto: semDados, dados: dadosDaFolha, dadosResto, editado, contagem } = separarDadosDosBytes(dados, ['cfRule', 'x14:cfRule'], bytesDoInicio);
      regras += contagem[0] + contagem[1];
      if (regras > limites.regras) throw new ErroArquivo('regrasDemais', MENSAGENS.regrasDemais);
      const extras = { merges: [], validacoes: [], colunas: [], dados: dadosDaFolha, dadosResto, vinculos: new Map(), tabelas: tabelasDaFolha(nome, partes) };
      const antes = semDados;
      let texto = booleanosComoDigitos(semDados);
      if (texto.includes('<hyperlink')) extras.vinculos = lerVinculos(texto, partes.get(relsDaFolha(nome)));
      if (texto.includes('<mergeCell')) {
        for (const m of elementos(texto, 'mergeCell')) {
          const g = parseRangeRef(m.attrs.get('ref'));
          if (g && (g.r1 !== g.r2 || g.c1 !== g.c2)) extras.merges.push(g);
        }
        texto = semElementos(texto, 'mergeCells');
      }
      if (texto.includes('<dataValidations')) {
        extras.validacoes = lerValidacoes(texto);
        texto = semElementos(texto, 'dataValidations');
      }
      if (texto.includes('<col ')) {
        texto = cortarColunas(texto);
        extras.colunas = lerColunas(texto);
      }
      this.extras.set(nome, extras);
      if (editado || texto !== antes) this.#editadas.set(nome, texto);
    }
  }

  /**
   * The text of the shared string table, null without one. The reader
   * takes it from here: ExcelJS does not get the part.
   */
  textosPartilhados() {
    const dados = this.#partes.get(PARTE_TEXTOS);
    return dados ? decodificar(dados) : null;
  }

  /**
   * The package as another thread takes it (a structured clone), without
   * the file's bytes, which that thread has: its parts and what was read of
   * them, and the buffers of the parts, to transfer. `PacoteXlsx.restaurar`
   * makes it a package again.
   */
  estado() {
    const estado = { partes: this.#partes, editadas: this.#editadas, folhas: this.folhas, nomes: this.nomes, extras: this.extras };
    return { estado, transferir: [...new Set([...this.#partes.values()].map((b) => b.buffer))] };
  }

  /** The package of `estado()`, with the file's own bytes; nothing is read again. */
  static restaurar({ partes, editadas, folhas, nomes, extras }, original) {
    return new PacoteXlsx(paraBytes(original), partes, LIMITES, { editadas, folhas, nomes, extras });
  }

  /** What a sheet part holds for this reader; empty lists for an unknown part. */
  extrasDe(caminho) {
    return this.extras.get(caminho) ?? { merges: [], validacoes: [], colunas: [], dados: null, dadosResto: null, vinculos: new Map(), tabelas: [] };
  }

  /** True when the package has parts of that omission ("tabelas", "desenhos", "comentarios"). */
  tem(omissao) {
    const { partes } = OMISSOES[omissao];
    for (const nome of this.#partes.keys()) if (partes.test(nome)) return true;
    return false;
  }

  /**
   * The bytes to hand to ExcelJS: the file itself when nothing was taken
   * out, else a stored (uncompressed) package of the edited parts,
   * without the shared string table (see textosPartilhados), the parts
   * the reader takes nothing of (paraExcelJs) and the parts and
   * references of the given omissions.
   */
  async bytesParaExcelJs(omitir = []) {
    const nomes = [...this.#partes.keys()];
    if (this.#editadas.size === 0 && omitir.length === 0 && !this.#partes.has(PARTE_TEXTOS) && nomes.every(paraExcelJs)) return this.#original;
    const regras = omitir.map((k) => OMISSOES[k]);
    const zip = new JSZip();
    for (const [nome, dados] of this.#partes) {
      if (nome === PARTE_TEXTOS || !paraExcelJs(nome) || regras.some((o) => o.partes.test(nome))) continue;
      let texto = this.#editadas.get(nome);
      if (regras.length && (RE_FOLHA.test(nome) || /^xl\/worksheets\/_rels\/.*\.rels$/.test(nome))) {
        texto ??= decodificar(dados);
        for (const o of regras) {
          for (const el of o.elementos) texto = semElementos(texto, el);
          texto = texto.replace(reElemento('Relationship'), (todo, attrs) => {
            const tipo = atributos(attrs).get('Type') ?? '';
            return o.relacoes.some((fim) => tipo.endsWith(fim)) ? '' : todo;
          });
        }
      }
      zip.file(nome, texto === undefined ? dados : codificar(texto), { binary: true });
    }
    try {
      return await zip.generateAsync({ type: 'uint8array', compression: 'STORE' });
    } catch {
      throw new ErroArquivo('danificado', MENSAGENS.danificado);
    }
  }
}
