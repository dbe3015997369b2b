// Reader of the PDF file structure over the whole file in memory: cross-
// reference tables and streams, incremental updates, objects on demand (also
// inside object streams), Flate with PNG predictors, and the page tree.
// The file's bytes are never changed.

import pako from 'pako';
import { juntarBytes } from '../../shared/bytes.js';
import { ErroAssinatura, latin1, comoBytes } from '../assinatura/der.js';
import { NomePdf, RefPdf, DicionarioPdf, ehEspaco } from './objetos.js';
import { AnalisadorPdf, erroPdf } from './analisador.js';

export const LIMITES_LEITOR = Object.freeze({
  // bytes searched for "endstream" when /Length cannot be trusted
  buscaFimFluxo: 50_000_000,
  // one decoded stream; a few hundred bytes of Flate can claim gigabytes
  inflado: 256 * 1024 * 1024,
  // depth of the page tree (real trees are a few levels deep)
  profundidadePaginas: 1000,
  resolucoes: 20,
  // objects read while reading another: a /Length in another object, an object
  // stream whose /Length lives in a second object stream. Real files nest two
  // or three; a crafted chain of thousands would overflow the stack.
  leiturasAninhadas: 64,
});

const MENSAGENS = Object.freeze({
  naoPdf: 'O arquivo não é um PDF.',
  semStartxref: 'PDF sem tabela de referências (arquivo danificado?).',
  startxrefInvalido: 'PDF com “startxref” inválido.',
  criptografado: 'Este PDF é protegido por senha/criptografia. Remova a proteção antes de assinar.',
  semCatalogo: 'PDF sem catálogo (/Root).',
  tabelaInvalida: 'Tabela de referências inválida.',
  fluxoInvalido: 'Fluxo de referências inválido.',
  objetoAusente: 'Objeto PDF não encontrado no endereço esperado.',
  descompactar: 'Não foi possível descompactar uma parte do PDF.',
  grandeDemais: 'Uma parte do PDF é grande demais para ser descompactada.',
  semPaginas: 'PDF sem árvore de páginas.',
  paginasCirculares: 'A árvore de páginas do PDF é circular ou profunda demais.',
  aninhadas: 'PDF com objetos encadeados demais.',
});

const ENDSTREAM = [...'endstream'].map((c) => c.charCodeAt(0));
const STARTXREF = [...'startxref'].map((c) => c.charCodeAt(0));
const MEDIA_PADRAO = Object.freeze([0, 0, 595, 842]);
const HERDAVEIS = ['MediaBox', 'CropBox', 'Rotate', 'Resources'];

// Whether the bytes at `pos` spell `agulha`.
function ha(bytes, agulha, pos) {
  if (pos < 0 || pos + agulha.length > bytes.length) return false;
  for (let k = 0; k < agulha.length; k++) if (bytes[pos + k] !== agulha[k]) return false;
  return true;
}

function inflar(dados, limite) {
  const partes = [];
  let total = 0;
  const inflador = new pako.Inflate();
  inflador.onData = (parte) => {
    total += parte.length;
    if (total > limite) throw erroPdf(MENSAGENS.grandeDemais);
    partes.push(parte);
  };
  try {
    inflador.push(dados, true);
  } catch (e) {
    if (e instanceof ErroAssinatura) throw e;
    throw erroPdf(MENSAGENS.descompactar);
  }
  // Z_BUF_ERROR (-5): the data ended before the compressed stream did; keep what was decoded
  if (inflador.err && inflador.err !== -5) throw erroPdf(MENSAGENS.descompactar);
  return juntarBytes(partes);
}

const numero = (v) => (typeof v === 'number' ? v : NaN);
const comoLista = (v) => (v === undefined || v === null ? [] : Array.isArray(v) ? v : [v]);

export class LeitorPdf {
  /**
   * Loads the cross-reference information at once; throws `ErroAssinatura`.
   * `bytes` is any BufferSource, read in place. `limites` may lower the limits
   * of LIMITES_LEITOR (tests use a small `inflado`).
   */
  constructor(bytes, limites = {}) {
    this.limites = { ...LIMITES_LEITOR, ...limites };
    this.buf = comoBytes(bytes);
    this.xref = new Map();
    this.trailer = new DicionarioPdf();
    this.ultimoStartxref = 0;
    this.xrefEmFluxo = false;
    this.tamanho = 0;
    this.versao = '';
    this.cache = new Map();
    this.objstm = new Map();
    // Objects and object streams being read right now. One asked for again
    // while it is being read (a /Length that leads back to its own stream)
    // gives null, and the count bounds how deep reads nest.
    this.emLeitura = new Set();
    // times a read was cut short that way: what was read meanwhile is not cached
    this.cortes = 0;
    // offsets of the cross-reference sections read, through /Prev and /XRefStm alike
    this.secoesLidas = new Set();
    // while the sections are read the map is incomplete, so nothing read then is cached
    this.carregando = true;
    // every "endstream" that starts before `varrido`, found by one forward scan
    this.fimDeFluxos = { posicoes: [], varrido: 0 };
    // the page tree as far as it has been walked (folhasAte)
    this.arvore = null;
    this.carregar();
    this.carregando = false;
  }

  carregar() {
    const cabeca = /%PDF-(\d\.\d)/.exec(latin1(this.buf.subarray(0, 1024)));
    if (!cabeca) throw erroPdf(MENSAGENS.naoPdf);
    this.versao = cabeca[1];
    this.ultimoStartxref = this.lerStartxref();
    let offset = this.ultimoStartxref;
    let primeira = true;
    while (offset !== undefined && !this.secoesLidas.has(offset)) {
      offset = this.lerSecao(offset, primeira);
      primeira = false;
    }
    if (this.trailer.has('Encrypt')) throw new ErroAssinatura('pdf-criptografado', MENSAGENS.criptografado);
    if (!(this.trailer.get('Root') instanceof RefPdf)) throw erroPdf(MENSAGENS.semCatalogo);
  }

  // The offset after the last "startxref" of the last 2048 bytes.
  lerStartxref() {
    const b = this.buf;
    let p = b.length - STARTXREF.length;
    const inicioCauda = Math.max(0, b.length - 2048);
    while (p >= inicioCauda && !ha(b, STARTXREF, p)) p--;
    if (p < inicioCauda) throw erroPdf(MENSAGENS.semStartxref);
    let q = p + STARTXREF.length;
    const depoisDaPalavra = q;
    while (q < b.length && ehEspaco(b[q])) q++;
    const inicioNumero = q;
    let offset = 0;
    while (q < b.length && b[q] >= 0x30 && b[q] <= 0x39) offset = offset * 10 + (b[q++] - 0x30);
    if (inicioNumero === depoisDaPalavra || q === inicioNumero) throw erroPdf(MENSAGENS.startxrefInvalido);
    return offset;
  }

  guardar(num, entrada) {
    if (!this.xref.has(num)) this.xref.set(num, entrada);
  }

  /**
   * Reads one cross-reference section; gives its /Prev offset or undefined.
   * A section named by /XRefStm adds only its own entries: neither its /Prev
   * nor an /XRefStm of its own is followed.
   */
  lerSecao(offset, primeira, porXRefStm = false) {
    this.secoesLidas.add(offset);
    const a = new AnalisadorPdf(this.buf, offset);
    a.espacos();
    let dic;
    if (a.olha('xref')) {
      if (primeira) this.xrefEmFluxo = false;
      a.pos += 4;
      for (;;) {
        a.espacos();
        if (a.olha('trailer')) {
          a.pos += 7;
          break;
        }
        let inicio;
        let quantos;
        try {
          inicio = a.valor();
          quantos = a.valor();
        } catch (e) {
          throw erroPdf(MENSAGENS.tabelaInvalida);
        }
        if (typeof inicio !== 'number' || typeof quantos !== 'number') throw erroPdf(MENSAGENS.tabelaInvalida);
        for (let i = 0; i < quantos; i++) {
          a.espacos();
          const deslocamento = a.valor();
          const geracao = a.valor();
          a.espacos();
          const tipo = this.buf[a.pos++];
          this.guardar(inicio + i, { tipo: tipo === 0x6e ? 1 : 0, a: deslocamento, b: geracao });
        }
      }
      dic = a.valor();
      if (!(dic instanceof DicionarioPdf)) throw erroPdf(MENSAGENS.tabelaInvalida);
      const fluxo = dic.get('XRefStm');
      if (typeof fluxo === 'number' && !porXRefStm && !this.secoesLidas.has(fluxo)) this.lerSecao(fluxo, false, true);
    } else {
      if (primeira) this.xrefEmFluxo = true;
      const objeto = this.lerObjetoEm(offset);
      if (!(objeto.valor instanceof DicionarioPdf) || !objeto.fluxo) throw erroPdf(MENSAGENS.fluxoInvalido);
      dic = objeto.valor;
      this.lerEntradasDeFluxo(dic, this.decodificar(dic, objeto.fluxo));
    }
    for (const chave of ['Root', 'Info', 'ID', 'Encrypt']) {
      if (dic.has(chave) && !this.trailer.has(chave)) this.trailer.set(chave, dic.get(chave));
    }
    const tamanho = dic.get('Size');
    if (typeof tamanho === 'number') this.tamanho = Math.max(this.tamanho, tamanho);
    const anterior = dic.get('Prev');
    return typeof anterior === 'number' ? anterior : undefined;
  }

  lerEntradasDeFluxo(dic, dados) {
    const w = Array.isArray(dic.get('W')) ? dic.get('W').map((x) => Math.max(0, Math.floor(numero(x)) || 0)) : [1, 2, 1];
    while (w.length < 3) w.push(0);
    const size = typeof dic.get('Size') === 'number' ? dic.get('Size') : 0;
    const indice = Array.isArray(dic.get('Index')) ? dic.get('Index') : [0, size];
    const largura = w[0] + w[1] + w[2];
    // with no bytes per entry every entry would be free: nothing to record
    if (largura === 0) return;
    let pos = 0;
    const campo = (n) => {
      let v = 0;
      for (let i = 0; i < n; i++) v = v * 256 + dados[pos++];
      return v;
    };
    for (let k = 0; k + 1 < indice.length; k += 2) {
      const primeiro = numero(indice[k]);
      const quantos = numero(indice[k + 1]);
      for (let i = 0; i < quantos && pos + largura <= dados.length; i++) {
        const tipo = w[0] === 0 ? 1 : campo(w[0]);
        const a = campo(w[1]);
        const b = campo(w[2]);
        this.guardar(primeiro + i, { tipo: tipo === 1 || tipo === 2 ? tipo : 0, a, b });
      }
    }
  }

  /** The object at a byte offset: {num, valor, fluxo?: {ini, len}}. */
  lerObjetoEm(offset) {
    if (!Number.isInteger(offset) || offset < 0 || offset >= this.buf.length) throw erroPdf(MENSAGENS.objetoAusente);
    const a = new AnalisadorPdf(this.buf, offset);
    let num;
    try {
      num = a.valor();
      const geracao = a.valor();
      a.espacos();
      if (typeof num !== 'number' || typeof geracao !== 'number' || !a.olha('obj')) throw new Error();
    } catch {
      throw erroPdf(MENSAGENS.objetoAusente);
    }
    a.pos += 3;
    const valor = a.valor();
    a.espacos();
    if (!(valor instanceof DicionarioPdf) || !a.olha('stream')) return { num, valor };
    a.pos += 6;
    if (this.buf[a.pos] === 0x0d) a.pos++;
    if (this.buf[a.pos] === 0x0a) a.pos++;
    const ini = a.pos;
    let len = valor.get('Length');
    if (len instanceof RefPdf) {
      // reads nested too deep: the length counts as unknown
      len = this.emLeitura.size < this.limites.leiturasAninhadas ? this.obj(len.num) : undefined;
    }
    if (!this.comprimentoConfere(ini, len)) len = this.procurarFimDoFluxo(ini);
    return { num, valor, fluxo: { ini, len } };
  }

  comprimentoConfere(ini, len) {
    if (typeof len !== 'number' || !Number.isInteger(len) || len < 0 || ini + len > this.buf.length) return false;
    let p = ini + len;
    const limite = Math.min(this.buf.length, p + 20);
    while (p < limite && ehEspaco(this.buf[p])) p++;
    return ha(this.buf, ENDSTREAM, p) && p + ENDSTREAM.length <= ini + len + 20;
  }

  procurarFimDoFluxo(ini) {
    const fim = this.proximoEndstream(ini, Math.min(this.buf.length, ini + this.limites.buscaFimFluxo));
    if (fim < 0) return 0;
    let eol = 0;
    if (fim - 2 >= ini && this.buf[fim - 2] === 0x0d && this.buf[fim - 1] === 0x0a) eol = 2;
    else if (fim - 1 >= ini && (this.buf[fim - 1] === 0x0a || this.buf[fim - 1] === 0x0d)) eol = 1;
    return fim - ini - eol;
  }

  // The first "endstream" that starts at `ini` or later and ends by `limite`,
  // or -1. One forward scan serves every stream of the file: the positions
  // found are kept, and the scan goes on from where the last one stopped.
  proximoEndstream(ini, limite) {
    const achados = this.fimDeFluxos.posicoes;
    let baixo = 0;
    let alto = achados.length;
    while (baixo < alto) {
      const meio = (baixo + alto) >> 1;
      if (achados[meio] < ini) baixo = meio + 1;
      else alto = meio;
    }
    let achado = baixo < achados.length ? achados[baixo] : -1;
    const ultimoInicio = limite - ENDSTREAM.length;
    let i = this.fimDeFluxos.varrido;
    while (achado < 0 && i <= ultimoInicio) {
      const e = this.buf.indexOf(ENDSTREAM[0], i);
      if (e < 0 || e > ultimoInicio) {
        i = ultimoInicio + 1;
        break;
      }
      if (ha(this.buf, ENDSTREAM, e)) {
        achados.push(e);
        if (e >= ini) achado = e;
      }
      i = e + 1;
    }
    this.fimDeFluxos.varrido = Math.max(this.fimDeFluxos.varrido, i);
    return achado >= 0 && achado <= ultimoInicio ? achado : -1;
  }

  /** The decoded data of a stream (a view of the file when it has no filter). */
  decodificar(dicionario, fluxo) {
    let dados = this.buf.subarray(fluxo.ini, fluxo.ini + fluxo.len);
    const filtros = comoLista(this.resolver(dicionario.get('Filter')));
    const parametros = comoLista(this.resolver(dicionario.get('DecodeParms')));
    filtros.forEach((f, i) => {
      const filtro = this.resolver(f);
      const nome = filtro instanceof NomePdf ? filtro.n : String(filtro);
      if (nome !== 'FlateDecode' && nome !== 'Fl') {
        throw erroPdf(`Este PDF usa uma compressão não suportada (${nome}).`);
      }
      dados = inflar(dados, this.limites.inflado);
      const p = this.resolver(parametros[i]);
      if (p instanceof DicionarioPdf) dados = this.predictor(dados, p);
    });
    return dados;
  }

  /** Undoes a PNG predictor (/Predictor 10 and above); other values leave the data as it is. */
  predictor(bytes, parametros) {
    const param = (chave, padrao) => {
      const v = this.resolver(parametros.get(chave));
      return typeof v === 'number' && Number.isFinite(v) ? v : padrao;
    };
    if (param('Predictor', 1) < 10) return bytes;
    const colunas = Math.max(0, Math.floor(param('Columns', 1)));
    const cores = Math.max(0, Math.floor(param('Colors', 1)));
    const bits = Math.max(0, Math.floor(param('BitsPerComponent', 8)));
    const porPixel = Math.max(1, Math.floor((cores * bits) / 8));
    const linha = Math.floor((colunas * cores * bits + 7) / 8);
    const linhas = Math.floor(bytes.length / (linha + 1));
    const saida = new Uint8Array(linhas * linha);
    for (let r = 0; r < linhas; r++) {
      const tipo = bytes[r * (linha + 1)];
      const origem = r * (linha + 1) + 1;
      const base = r * linha;
      for (let i = 0; i < linha; i++) {
        const esquerda = i >= porPixel ? saida[base + i - porPixel] : 0;
        const acima = r > 0 ? saida[base - linha + i] : 0;
        const diagonal = r > 0 && i >= porPixel ? saida[base - linha + i - porPixel] : 0;
        let predito = 0;
        if (tipo === 1) predito = esquerda;
        else if (tipo === 2) predito = acima;
        else if (tipo === 3) predito = (esquerda + acima) >> 1;
        else if (tipo === 4) {
          const p = esquerda + acima - diagonal;
          const pa = Math.abs(p - esquerda);
          const pb = Math.abs(p - acima);
          const pc = Math.abs(p - diagonal);
          predito = pa <= pb && pa <= pc ? esquerda : pb <= pc ? acima : diagonal;
        }
        saida[base + i] = (bytes[origem + i] + predito) & 0xff;
      }
    }
    return saida;
  }

  /** Follows references (at most 20 in a row); generation numbers are ignored. */
  resolver(valor) {
    let v = valor;
    for (let i = 0; i < this.limites.resolucoes && v instanceof RefPdf; i++) v = this.obj(v.num);
    return v;
  }

  // Marks the start of one more nested read; throws when reads nest too deep.
  entrar(num) {
    if (this.emLeitura.size >= this.limites.leiturasAninhadas) throw erroPdf(MENSAGENS.aninhadas);
    this.emLeitura.add(num);
  }

  /** The value of object `num`, or null (no entry, free entry, missing in its object stream). */
  obj(num) {
    if (this.cache.has(num)) return this.cache.get(num);
    if (this.emLeitura.has(num)) {
      this.cortes++;
      return null;
    }
    const entrada = this.xref.get(num);
    const cortes = this.cortes;
    let valor = null;
    this.entrar(num);
    try {
      if (entrada?.tipo === 1) valor = this.lerObjetoEm(entrada.a).valor;
      else if (entrada?.tipo === 2) valor = this.deFluxoDeObjetos(entrada.a, entrada.b, num);
    } finally {
      this.emLeitura.delete(num);
    }
    if (!this.carregando && this.cortes === cortes) this.cache.set(num, valor);
    return valor;
  }

  /** Object `num` from the object stream `numFluxo`, looked up at `indice` first; null when absent. */
  deFluxoDeObjetos(numFluxo, indice, num) {
    const cabecalho = this.objstm.get(numFluxo) ?? this.lerCabecalhoDeFluxo(numFluxo);
    if (!cabecalho) return null;
    let i = indice;
    if (cabecalho.nums[indice] !== num) {
      if (!cabecalho.porNum) {
        cabecalho.porNum = new Map();
        cabecalho.nums.forEach((n, k) => cabecalho.porNum.has(n) || cabecalho.porNum.set(n, k));
      }
      i = cabecalho.porNum.get(num);
      if (i === undefined) return null;
    }
    const pos = numero(cabecalho.first) + numero(cabecalho.offs[i]);
    if (!Number.isInteger(pos) || pos < 0) return null;
    return new AnalisadorPdf(cabecalho.dados, pos).valor();
  }

  // The header and decoded data of an object stream, kept once loading is over.
  lerCabecalhoDeFluxo(numFluxo) {
    const entrada = this.xref.get(numFluxo);
    if (entrada?.tipo !== 1) return null;
    if (this.emLeitura.has(numFluxo)) {
      this.cortes++;
      return null;
    }
    const cortes = this.cortes;
    this.entrar(numFluxo);
    try {
      const objeto = this.lerObjetoEm(entrada.a);
      if (!(objeto.valor instanceof DicionarioPdf) || !objeto.fluxo) return null;
      const dados = this.decodificar(objeto.valor, objeto.fluxo);
      const n = numero(objeto.valor.get('N'));
      const a = new AnalisadorPdf(dados, 0);
      const nums = [];
      const offs = [];
      // each pair takes bytes, so a huge /N runs into the end of the data
      for (let i = 0; i < n; i++) {
        nums.push(a.valor());
        offs.push(a.valor());
      }
      const cabecalho = { nums, offs, first: objeto.valor.get('First'), dados };
      if (!this.carregando && this.cortes === cortes) this.objstm.set(numFluxo, cabecalho);
      return cabecalho;
    } finally {
      this.emLeitura.delete(numFluxo);
    }
  }

  /** The document catalog. */
  get raiz() {
    const catalogo = this.resolver(this.trailer.get('Root'));
    if (!(catalogo instanceof DicionarioPdf)) throw erroPdf(MENSAGENS.semCatalogo);
    return catalogo;
  }

  paginas() {
    const ref = this.raiz.get('Pages');
    if (!(ref instanceof RefPdf)) throw erroPdf(MENSAGENS.semPaginas);
    return ref;
  }

  /** The n-th page (from 1): {num, dic, mediaBox, cropBox, rotacao}. */
  paginaObj(n) {
    const folhas = this.folhasAte(n);
    if (!Number.isInteger(n) || n < 1 || n > folhas.length) throw erroPdf(`O PDF não tem a página ${n}.`);
    const { num, dic, efetivo } = folhas[n - 1];
    return { num, dic, ...this.geometria(efetivo) };
  }

  /** The number of pages: the leaves of the page tree, whatever its /Count says. */
  totalPaginas() {
    return this.folhasAte(Infinity).length;
  }

  // The leaves of the page tree in order, walked until there are `n` of them
  // or the tree ends. The walk is kept between calls, so reading every page
  // visits each node once. It stops at the kid that gives the n-th leaf, so a
  // broken later part of the tree does not hide the pages before it; a node
  // that fails is tried again by the next call and fails the same way.
  folhasAte(n) {
    const raiz = this.paginas();
    if (!this.arvore) {
      this.arvore = { folhas: [], pilha: [], ancestrais: new Set(), visitas: 0 };
      try {
        this.visitarNo(raiz, {});
      } catch (e) {
        this.arvore = null;
        throw e;
      }
    }
    const { folhas, pilha, ancestrais } = this.arvore;
    while (folhas.length < n && pilha.length > 0) {
      const topo = pilha[pilha.length - 1];
      if (topo.i >= topo.filhos.length) {
        pilha.pop();
        ancestrais.delete(topo.num);
        continue;
      }
      const filho = topo.filhos[topo.i];
      if (filho instanceof RefPdf) this.visitarNo(filho, topo.efetivo);
      topo.i++;
    }
    return folhas;
  }

  // One node: an inner node goes on the walk's stack, anything else is a leaf.
  // Nothing changes when reading the node fails.
  visitarNo(ref, herdado) {
    const arvore = this.arvore;
    // A proper tree visits each object once at most; far more visits than the
    // file has objects means nodes shared over and over (2^n leaves for n levels).
    if (arvore.pilha.length > this.limites.profundidadePaginas || arvore.ancestrais.has(ref.num) || arvore.visitas >= 2 * this.xref.size + 16) {
      throw erroPdf(MENSAGENS.paginasCirculares);
    }
    const no = this.obj(ref.num);
    if (!(no instanceof DicionarioPdf)) {
      arvore.visitas++;
      return;
    }
    let efetivo = herdado;
    for (const chave of HERDAVEIS) {
      const v = no.get(chave);
      if (v === undefined || v === null) continue;
      if (efetivo === herdado) efetivo = { ...herdado };
      efetivo[chave] = v;
    }
    const filhos = this.resolver(no.get('Kids'));
    const tipo = no.get('Type');
    arvore.visitas++;
    if (Array.isArray(filhos) && !(tipo instanceof NomePdf && tipo.n === 'Page')) {
      arvore.pilha.push({ num: ref.num, filhos, i: 0, efetivo });
      arvore.ancestrais.add(ref.num);
    } else {
      arvore.folhas.push({ num: ref.num, dic: no, efetivo });
    }
  }

  // Four finite numbers from the first four elements of an array, or null.
  caixa(valor) {
    const lista = this.resolver(valor);
    if (!Array.isArray(lista) || lista.length < 4) return null;
    const quatro = lista.slice(0, 4).map((v) => numero(this.resolver(v)));
    return quatro.every(Number.isFinite) ? quatro : null;
  }

  geometria(efetivo) {
    const giro = numero(this.resolver(efetivo.Rotate));
    // quarter turns, halves upward; counted modulo 4 so that a huge /Rotate stays a multiple of 90
    const quartos = Number.isFinite(giro) ? Math.floor(giro / 90 + 0.5) : 0;
    return {
      mediaBox: this.caixa(efetivo.MediaBox) ?? [...MEDIA_PADRAO],
      cropBox: this.caixa(efetivo.CropBox),
      rotacao: (((quartos % 4) + 4) % 4) * 90,
    };
  }
}
