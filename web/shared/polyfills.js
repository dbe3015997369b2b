// Supplies the language and page features the shared layer relies on when
// the web view lacks them. Imported first by every entry page, so it runs
// before any page code. Each one is installed only when missing.

function definir(alvo, nome, valor) {
  if (!alvo || nome in alvo) return;
  Object.defineProperty(alvo, nome, { value: valor, writable: true, configurable: true, enumerable: false });
}

function indiceRelativo(tamanho, indice) {
  const n = Math.trunc(Number(indice)) || 0;
  return n < 0 ? tamanho + n : n;
}

/** `at` for arrays, typed arrays and texts. */
export function at(indice) {
  const i = indiceRelativo(this.length, indice);
  return i < 0 || i >= this.length ? undefined : this[i];
}

export function findLast(teste, este) {
  for (let i = this.length - 1; i >= 0; i--) if (teste.call(este, this[i], i, this)) return this[i];
  return undefined;
}

export function findLastIndex(teste, este) {
  for (let i = this.length - 1; i >= 0; i--) if (teste.call(este, this[i], i, this)) return i;
  return -1;
}

export function toSorted(comparar) {
  if (comparar !== undefined && typeof comparar !== 'function') throw new TypeError('toSorted: comparador inválido');
  return Array.prototype.slice.call(this).sort(comparar);
}

export function toReversed() {
  return Array.prototype.slice.call(this).reverse();
}

export function toSpliced(...args) {
  const copia = Array.prototype.slice.call(this);
  copia.splice(...args);
  return copia;
}

export function comValor(indice, valor) {
  const i = indiceRelativo(this.length, indice);
  if (i < 0 || i >= this.length) throw new RangeError(`with: índice fora do intervalo (${indice})`);
  const copia = Array.prototype.slice.call(this);
  copia[i] = valor;
  return copia;
}

export function replaceAll(procura, troca) {
  const texto = String(this);
  if (procura instanceof RegExp) {
    if (!procura.global) throw new TypeError('replaceAll: a expressão precisa do sinalizador g');
    return texto.replace(procura, troca);
  }
  const alvo = String(procura);
  const partes = texto.split(alvo);
  if (typeof troca === 'function') {
    let saida = partes[0];
    let posicao = partes[0].length;
    for (let i = 1; i < partes.length; i++) {
      saida += String(troca(alvo, posicao, texto)) + partes[i];
      posicao += alvo.length + partes[i].length;
    }
    return saida;
  }
  // A plain text replacement, without the "$" patterns of replace().
  return partes.join(String(troca));
}

export class ErroAgregado extends Error {
  constructor(erros, mensagem = 'Todas as promessas foram rejeitadas') {
    super(mensagem);
    this.name = 'AggregateError';
    this.errors = [...erros];
  }
}

export function promiseAny(iteravel) {
  const lista = [...iteravel];
  return new Promise((resolver, rejeitar) => {
    const erros = new Array(lista.length);
    let faltam = lista.length;
    if (faltam === 0) rejeitar(new (globalThis.AggregateError ?? ErroAgregado)([], 'Todas as promessas foram rejeitadas'));
    lista.forEach((p, i) => {
      Promise.resolve(p).then(resolver, (erro) => {
        erros[i] = erro;
        if (--faltam === 0) rejeitar(new (globalThis.AggregateError ?? ErroAgregado)(erros, 'Todas as promessas foram rejeitadas'));
      });
    });
  });
}

export function withResolvers() {
  let resolve, reject;
  const promise = new this((ok, falha) => { resolve = ok; reject = falha; });
  return { promise, resolve, reject };
}

/** AbortSignal.timeout: aborts after `ms` with the error text "Tempo esgotado". */
export function sinalTempo(ms) {
  const controle = new AbortController();
  setTimeout(() => controle.abort(erroTempo()), ms);
  return controle.signal;
}

function erroTempo() {
  if (typeof DOMException === 'function') return new DOMException('Tempo esgotado', 'TimeoutError');
  const e = new Error('Tempo esgotado');
  e.name = 'TimeoutError';
  return e;
}

/**
 * structuredClone for the values pages pass around: plain objects, arrays,
 * dates, regular expressions, maps, sets, array buffers, typed arrays and
 * data views, with shared and circular references kept. Functions and DOM
 * nodes cannot be cloned, as in the native one.
 */
export function clonar(valor, vistos = new Map()) {
  if (valor === null || typeof valor !== 'object') {
    if (typeof valor === 'function' || typeof valor === 'symbol') throw erroClone(valor);
    return valor;
  }
  if (vistos.has(valor)) return vistos.get(valor);
  const tipo = Object.prototype.toString.call(valor);
  let copia;
  switch (tipo) {
    case '[object Date]': copia = new Date(valor.getTime()); break;
    case '[object RegExp]': copia = new RegExp(valor.source, valor.flags); break;
    case '[object Boolean]': case '[object Number]': case '[object String]':
      copia = Object(valor.valueOf()); break;
    case '[object ArrayBuffer]': copia = valor.slice(0); break;
    case '[object DataView]':
      copia = new DataView(clonar(valor.buffer, vistos), valor.byteOffset, valor.byteLength); break;
    case '[object Map]':
      copia = new Map(); vistos.set(valor, copia);
      for (const [k, v] of valor) copia.set(clonar(k, vistos), clonar(v, vistos));
      return copia;
    case '[object Set]':
      copia = new Set(); vistos.set(valor, copia);
      for (const v of valor) copia.add(clonar(v, vistos));
      return copia;
    case '[object Array]':
      copia = new Array(valor.length); vistos.set(valor, copia);
      for (let i = 0; i < valor.length; i++) if (i in valor) copia[i] = clonar(valor[i], vistos);
      return copia;
    case '[object Error]':
      copia = new Error(valor.message); copia.name = valor.name; break;
    default:
      if (ArrayBuffer.isView(valor)) {
        copia = new valor.constructor(clonar(valor.buffer, vistos), valor.byteOffset, valor.length);
        break;
      }
      if (typeof Node === 'function' && valor instanceof Node) throw erroClone(valor);
      copia = {}; vistos.set(valor, copia);
      for (const k of Object.keys(valor)) copia[k] = clonar(valor[k], vistos);
      return copia;
  }
  vistos.set(valor, copia);
  return copia;
}

function erroClone(valor) {
  const texto = `Não é possível copiar o valor ${typeof valor === 'function' ? 'função' : String(valor)}`;
  return typeof DOMException === 'function' ? new DOMException(texto, 'DataCloneError') : new TypeError(texto);
}

/** crypto.randomUUID: a version 4 UUID from the page's random generator. */
export function uuid() {
  const b = new Uint8Array(16);
  globalThis.crypto.getRandomValues(b);
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const hex = [...b].map((x) => x.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

function lerBlob(blob, modo) {
  return new Promise((resolver, rejeitar) => {
    const leitor = new FileReader();
    leitor.onload = () => resolver(leitor.result);
    leitor.onerror = () => rejeitar(leitor.error);
    if (modo === 'texto') leitor.readAsText(blob);
    else leitor.readAsArrayBuffer(blob);
  });
}

function replaceChildren(...nos) {
  while (this.lastChild) this.removeChild(this.lastChild);
  this.append(...nos);
}

/** Installs every missing feature on `alvo` (the page's global object). */
export function instalarPolyfills(alvo = globalThis) {
  const listas = [alvo.Array?.prototype];
  const TypedArray = alvo.Uint8Array ? Object.getPrototypeOf(alvo.Uint8Array.prototype) : null;
  for (const proto of [...listas, TypedArray]) {
    definir(proto, 'at', at);
    definir(proto, 'findLast', findLast);
    definir(proto, 'findLastIndex', findLastIndex);
  }
  const proto = alvo.Array?.prototype;
  definir(proto, 'toSorted', toSorted);
  definir(proto, 'toReversed', toReversed);
  definir(proto, 'toSpliced', toSpliced);
  definir(proto, 'with', comValor);
  definir(alvo.String?.prototype, 'at', at);
  definir(alvo.String?.prototype, 'replaceAll', replaceAll);
  definir(alvo.Object, 'hasOwn', (o, k) => Object.prototype.hasOwnProperty.call(Object(o), k));
  definir(alvo, 'AggregateError', ErroAgregado);
  definir(alvo.Promise, 'any', promiseAny);
  definir(alvo.Promise, 'withResolvers', withResolvers);
  if (alvo.AbortSignal) definir(alvo.AbortSignal, 'timeout', sinalTempo);
  definir(alvo, 'structuredClone', (v) => clonar(v));
  if (alvo.crypto?.getRandomValues) definir(alvo.crypto, 'randomUUID', uuid);
  if (alvo.Blob) {
    definir(alvo.Blob.prototype, 'arrayBuffer', function () { return lerBlob(this, 'bytes'); });
    definir(alvo.Blob.prototype, 'text', function () { return lerBlob(this, 'texto'); });
  }
  for (const tipo of ['Element', 'Document', 'DocumentFragment']) {
    if (alvo[tipo]) definir(alvo[tipo].prototype, 'replaceChildren', replaceChildren);
  }
}

instalarPolyfills(globalThis);
