// A page tree that loops back on itself (a /Kids entry naming the node
// itself, an ancestor or a node already met) is walked here once, in the
// order of /Kids, every node at most once; when such a kid was met, the
// walk's own tree is appended to a copy of the file as an update that
// rewrites the inner nodes without those kids and with /Count giving the
// pages below each. The rendering library then reads every reachable page
// once: left to itself it trusts the root's /Count and stops at the loop.
import { LeitorPdf, LIMITES_LEITOR } from '../leitor-pdf/leitor.js';
import { DicionarioPdf, NomePdf, RefPdf, serializarPdf } from '../leitor-pdf/objetos.js';

/** Deeper trees are not mended (real trees are a few levels deep). */
const MAX_PROFUNDIDADE = LIMITES_LEITOR.profundidadePaginas;

/** The warning shown with a mended tree (`paginas` pages reachable). */
export const avisoArvoreCircular = (paginas) => `A árvore de páginas deste PDF volta sobre si mesma (arquivo danificado): cada página aparece uma vez, ${paginas} página${paginas === 1 ? '' : 's'} ao todo.`;

const KIDS = [...'/Kids'].map((c) => c.charCodeAt(0));
const ENDOBJ = [...'endobj'].map((c) => c.charCodeAt(0));
/** Bytes of one object looked at without parsing it; a longer object is parsed. */
const MAX_OLHAR = 65536;

// Whether `agulha` starts in `bytes` between `ini` and `fim`, and where (-1).
function procurar(bytes, agulha, ini, fim) {
  for (let p = bytes.indexOf(agulha[0], ini); p >= 0 && p + agulha.length <= fim; p = bytes.indexOf(agulha[0], p + 1)) {
    let k = 1;
    while (k < agulha.length && bytes[p + k] === agulha[k]) k++;
    if (k === agulha.length) return p;
  }
  return -1;
}

/**
 * Whether object `num` may be an inner node: its text, read without parsing
 * it, holds "/Kids" (or could not be told apart). A page without it is a
 * leaf at once: most of a tree's objects are pages, and parsing each one
 * would cost the walk most of its time.
 */
function talvezNo(leitor, num) {
  const entrada = leitor.xref.get(num);
  if (entrada?.tipo === 1) {
    const fim = Math.min(leitor.buf.length, entrada.a + MAX_OLHAR);
    const endobj = procurar(leitor.buf, ENDOBJ, entrada.a, fim);
    return endobj < 0 || procurar(leitor.buf, KIDS, entrada.a, endobj) >= 0;
  }
  if (entrada?.tipo === 2) {
    const fluxo = leitor.objstm.get(entrada.a) ?? leitor.lerCabecalhoDeFluxo(entrada.a);
    const i = fluxo?.nums[entrada.b] === num ? entrada.b : -1;
    if (i < 0) return true;
    const ini = fluxo.first + fluxo.offs[i];
    const fim = i + 1 < fluxo.offs.length ? fluxo.first + fluxo.offs[i + 1] : fluxo.dados.length;
    if (!Number.isInteger(ini) || !Number.isInteger(fim) || fim < ini || fim - ini > MAX_OLHAR) return true;
    return procurar(fluxo.dados, KIDS, ini, fim) >= 0;
  }
  return true;
}

const ehPagina = (no) => no.get('Type') instanceof NomePdf && no.get('Type').n === 'Page';

/**
 * The page tree walked once: `paginas` (the leaves reached), `repetidos`
 * (kids left out because their node was met before) and `nos` (each inner
 * node reached through a reference: its reference, dictionary, kept kids
 * and leaf count). Throws the reader's error when an object can't be read.
 * A node nested deeper than MAX_PROFUNDIDADE gives null.
 */
export function percorrerArvore(leitor) {
  const raiz = leitor.raiz.get('Pages');
  if (!(raiz instanceof RefPdf)) return null;
  const vistos = new Set([raiz.num]);
  const nos = [];
  let repetidos = 0;
  const abrirNo = (ref, dic) => ({ ref, dic, filhos: leitor.resolver(dic.get('Kids')), i: 0, mantidos: [], folhas: 0 });
  const raizDic = leitor.obj(raiz.num);
  if (!(raizDic instanceof DicionarioPdf) || !Array.isArray(leitor.resolver(raizDic.get('Kids')))) return null;
  const pilha = [abrirNo(raiz, raizDic)];
  let folhasRaiz = 0;
  while (pilha.length) {
    const topo = pilha[pilha.length - 1];
    if (topo.i >= topo.filhos.length) {
      pilha.pop();
      nos.push(topo);
      if (pilha.length) pilha[pilha.length - 1].folhas += topo.folhas;
      else folhasRaiz = topo.folhas;
      continue;
    }
    const filho = topo.filhos[topo.i++];
    if (!(filho instanceof RefPdf)) {
      // A kid written in place is kept as it is and counts as one page.
      topo.mantidos.push(filho);
      topo.folhas++;
      continue;
    }
    if (vistos.has(filho.num)) {
      repetidos++;
      continue;
    }
    vistos.add(filho.num);
    topo.mantidos.push(filho);
    if (!talvezNo(leitor, filho.num)) {
      topo.folhas++;
      continue;
    }
    const no = leitor.obj(filho.num);
    const netos = no instanceof DicionarioPdf && !ehPagina(no) ? leitor.resolver(no.get('Kids')) : undefined;
    if (!Array.isArray(netos)) {
      topo.folhas++;
      continue;
    }
    if (pilha.length >= MAX_PROFUNDIDADE) return null;
    pilha.push(abrirNo(filho, no));
  }
  return { paginas: folhasRaiz, repetidos, nos };
}

const bytesLatin1 = (texto) => Uint8Array.from(texto, (c) => c.charCodeAt(0) & 0xff);

/**
 * `bytes` with the page tree mended, or null when the tree has no loop (or
 * can't be read here: the rendering library reads it its own way then).
 * @returns {{bytes: Uint8Array, paginas: number, repetidos: number}|null}
 */
export function repararArvorePaginas(bytes) {
  let leitor;
  let arvore;
  try {
    leitor = new LeitorPdf(bytes);
    arvore = percorrerArvore(leitor);
  } catch {
    return null;
  }
  if (!arvore || arvore.repetidos === 0) return null;
  try {
    return { bytes: atualizacao(bytes, leitor, arvore.nos), paginas: arvore.paginas, repetidos: arvore.repetidos };
  } catch {
    // A node that can't be written again (a value no file can hold) leaves the tree to the library.
    return null;
  }
}

// The file followed by an update section rewriting the inner nodes `nos`.
function atualizacao(bytes, leitor, nos) {
  const u8 = ArrayBuffer.isView(bytes) ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength) : new Uint8Array(bytes);
  let texto = '\n';
  const entradas = [];
  for (const no of nos) {
    const dic = no.dic.clone();
    dic.set('Kids', no.mantidos);
    dic.set('Count', no.folhas);
    entradas.push([no.ref, u8.length + texto.length]);
    texto += `${no.ref.num} ${no.ref.gen} obj\n${serializarPdf(dic)}\nendobj\n`;
  }
  const inicioTabela = u8.length + texto.length;
  texto += 'xref\n';
  for (const [ref, offset] of entradas.sort((a, b) => a[0].num - b[0].num)) {
    texto += `${ref.num} 1\n${String(offset).padStart(10, '0')} ${String(ref.gen).padStart(5, '0')} n \n`;
  }
  const trailer = new DicionarioPdf([['Size', Math.max(leitor.tamanho, ...entradas.map(([r]) => r.num + 1))]]);
  for (const chave of ['Root', 'Info', 'ID']) if (leitor.trailer.has(chave)) trailer.set(chave, leitor.trailer.get(chave));
  trailer.set('Prev', leitor.ultimoStartxref);
  texto += `trailer\n${serializarPdf(trailer)}\nstartxref\n${inicioTabela}\n%%EOF\n`;
  const saida = new Uint8Array(u8.length + texto.length);
  saida.set(u8);
  saida.set(bytesLatin1(texto), u8.length);
  return saida;
}
