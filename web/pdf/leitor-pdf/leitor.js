// Reader of the PDF file structure over the whole file in memory: cross-
// reference tables and streams, incremental updates, objects on demand (also
// inside object streams), Flate with PNG predictors, and the page tree.
// The file's bytes are never changed.

import pako from 'pako';
import { ErroAssinatura, latin1 } from '../der.js';
import { NomePdf, RefPdf, DicionarioPdf } from './objetos.js';
import { AnalisadorPdf, erroPdf } from './analisador.js';

export const LIMITES_LEITOR = Object.freeze({
  // bytes searched for "endstream" when /Length cannot be trusted
  buscaFimFluxo: 50_000_000,
  // one decoded stream; a few hundred bytes of Flate can claim gigabytes
  inflado: 256 * 1024 * 1024,
  // depth of the page tree (real trees are a few levels deep)
  profundidadePaginas: 1000,
  resolucoes: 20,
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
});

const ENDSTREAM = [...'endstream'].map((c) => c.charCodeAt(0));
const MEDIA_PADRAO = Object.freeze([0, 0, 595, 842]);
const HERDAVEIS = ['MediaBox', 'CropBox', 'Rotate', 'Resources'];

function buscar(bytes, agulha, inicio, fim) {
  const limite = Math.min(fim, bytes.length) - agulha.length;
  for (let i = bytes.indexOf(agulha[0], inicio); i !== -1 && i <= limite; i = bytes.indexOf(agulha[0], i + 1)) {
    let k = 1;
    while (k < agulha.length && bytes[i + k] === agulha[k]) k++;
    if (k === agulha.length) return i;
  }
  return -1;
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
  const saida = new Uint8Array(total);
  let pos = 0;
  for (const p of partes) {
    saida.set(p, pos);
    pos += p.length;
  }
  return saida;
}

const numero = (v) => (typeof v === 'number' ? v : NaN);
const comoLista = (v) => (v === undefined || v === null ? [] : Array.isArray(v) ? v : [v]);

export class LeitorPdf {
  /**
   * Loads the cross-reference information at once; throws `ErroAssinatura`.
   * `limites` may lower the limits of LIMITES_LEITOR (tests use a small `inflado`).
   */
  constructor(bytes, limites = {}) {
    this.limites = { ...LIMITES_LEITOR, ...limites };
    this.buf = bytes;
    this.xref = new Map();
    this.trailer = new DicionarioPdf();
    this.ultimoStartxref = 0;
    this.xrefEmFluxo = false;
    this.tamanho = 0;
    this.versao = '';
    this.cache = new Map();
    this.objstm = new Map();
    // objects being read right now: a /Length that leads back to its own stream ends here
    this.emLeitura = new Set();
    this.carregar();
  }

  carregar() {
    const cabeca = /%PDF-(\d\.\d)/.exec(latin1(this.buf.subarray(0, 1024)));
    if (!cabeca) throw erroPdf(MENSAGENS.naoPdf);
    this.versao = cabeca[1];
    const inicioCauda = Math.max(0, this.buf.length - 2048);
    const cauda = latin1(this.buf.subarray(inicioCauda));
    const pos = cauda.lastIndexOf('startxref');
    if (pos < 0) throw erroPdf(MENSAGENS.semStartxref);
    const m = /^startxref[\0\t\n\f\r ]+(\d+)/.exec(cauda.slice(pos));
    if (!m) throw erroPdf(MENSAGENS.startxrefInvalido);
    this.ultimoStartxref = Number(m[1]);

    const lidos = new Set();
    let offset = this.ultimoStartxref;
    let primeira = true;
    while (offset !== undefined && !lidos.has(offset)) {
      lidos.add(offset);
      offset = this.lerSecao(offset, primeira);
      primeira = false;
    }
    if (this.trailer.has('Encrypt')) throw new ErroAssinatura('pdf-criptografado', MENSAGENS.criptografado);
    if (!(this.trailer.get('Root') instanceof RefPdf)) throw erroPdf(MENSAGENS.semCatalogo);
  }

  guardar(num, entrada) {
    if (!this.xref.has(num)) this.xref.set(num, entrada);
  }

  /** Reads one cross-reference section; gives its /Prev offset or undefined. */
  lerSecao(offset, primeira) {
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
      if (typeof fluxo === 'number') this.lerSecao(fluxo, false);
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
    if (len instanceof RefPdf) len = this.obj(len.num);
    if (!this.comprimentoConfere(ini, len)) len = this.procurarFimDoFluxo(ini);
    return { num, valor, fluxo: { ini, len } };
  }

  comprimentoConfere(ini, len) {
    if (typeof len !== 'number' || !Number.isInteger(len) || len < 0 || ini + len > this.buf.length) return false;
    let p = ini + len;
    const limite = Math.min(this.buf.length, p + 20);
    while (p < limite && [0, 9, 10, 12, 13, 32].includes(this.buf[p])) p++;
    return buscar(this.buf, ENDSTREAM, p, p + ENDSTREAM.length) === p && p + ENDSTREAM.length <= ini + len + 20;
  }

  procurarFimDoFluxo(ini) {
    const fim = buscar(this.buf, ENDSTREAM, ini, ini + this.limites.buscaFimFluxo);
    if (fim < 0) return 0;
    let eol = 0;
    if (fim - 2 >= ini && this.buf[fim - 2] === 0x0d && this.buf[fim - 1] === 0x0a) eol = 2;
    else if (fim - 1 >= ini && (this.buf[fim - 1] === 0x0a || this.buf[fim - 1] === 0x0d)) eol = 1;
    return fim - ini - eol;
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

  /** The value of object `num`, or null (no entry, free entry, missing in its object stream). */
  obj(num) {
    if (this.cache.has(num)) return this.cache.get(num);
    if (this.emLeitura.has(num)) return null; // asked for again while being read: not cached
    const entrada = this.xref.get(num);
    let valor = null;
    this.emLeitura.add(num);
    try {
      if (entrada?.tipo === 1) valor = this.lerObjetoEm(entrada.a).valor;
      else if (entrada?.tipo === 2) valor = this.deFluxoDeObjetos(entrada.a, entrada.b, num);
    } finally {
      this.emLeitura.delete(num);
    }
    this.cache.set(num, valor);
    return valor;
  }

  /** Object `num` from the object stream `numFluxo`, looked up at `indice` first; null when absent. */
  deFluxoDeObjetos(numFluxo, indice, num) {
    let cabecalho = this.objstm.get(numFluxo);
    if (!cabecalho) {
      const entrada = this.xref.get(numFluxo);
      if (entrada?.tipo !== 1 || this.emLeitura.has(numFluxo)) return null;
      this.emLeitura.add(numFluxo);
      try {
        const objeto = this.lerObjetoEm(entrada.a);
        if (!(objeto.valor instanceof DicionarioPdf) || !objeto.fluxo) return null;
        const dados = this.decodificar(objeto.valor, objeto.fluxo);
        const n = numero(objeto.valor.get('N'));
        const a = new AnalisadorPdf(dados, 0);
        const nums = [];
        const offs = [];
        // each pair takes bytes, so a huge /N stops at the end of the data
        for (let i = 0; i < n; i++) {
          nums.push(a.valor());
          offs.push(a.valor());
        }
        cabecalho = { nums, offs, first: objeto.valor.get('First'), dados };
        this.objstm.set(numFluxo, cabecalho);
      } finally {
        this.emLeitura.delete(numFluxo);
      }
    }
    let i = cabecalho.nums[indice] === num ? indice : cabecalho.nums.indexOf(num);
    if (i < 0) return null;
    return new AnalisadorPdf(cabecalho.dados, numero(cabecalho.first) + numero(cabecalho.offs[i])).valor();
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
    let contadas = 0;
    // A proper tree visits each object once at most; far more visits than the
    // file has objects means nodes shared over and over (2^n walks for n levels).
    let visitas = 2 * this.xref.size + 16;
    const ancestrais = new Set();
    const visitar = (ref, herdado, profundidade) => {
      if (profundidade > this.limites.profundidadePaginas || ancestrais.has(ref.num) || --visitas < 0) {
        throw erroPdf(MENSAGENS.paginasCirculares);
      }
      const no = this.obj(ref.num);
      if (!(no instanceof DicionarioPdf)) return null;
      const efetivo = {};
      for (const chave of HERDAVEIS) {
        const v = no.get(chave);
        efetivo[chave] = v !== undefined && v !== null ? v : herdado[chave];
      }
      const filhos = this.resolver(no.get('Kids'));
      const tipo = no.get('Type');
      if (Array.isArray(filhos) && !(tipo instanceof NomePdf && tipo.n === 'Page')) {
        ancestrais.add(ref.num);
        try {
          for (const filho of filhos) {
            if (!(filho instanceof RefPdf)) continue;
            const achada = visitar(filho, efetivo, profundidade + 1);
            if (achada) return achada;
          }
        } finally {
          ancestrais.delete(ref.num);
        }
        return null;
      }
      return ++contadas === n ? { num: ref.num, dic: no, efetivo } : null;
    };
    const achada = visitar(this.paginas(), {}, 0);
    if (!achada) throw erroPdf(`O PDF não tem a página ${n}.`);
    return { num: achada.num, dic: achada.dic, ...this.geometria(achada.efetivo) };
  }

  geometria(efetivo) {
    const media = this.resolver(efetivo.MediaBox);
    const mediaBox = Array.isArray(media) ? media.map((v) => numero(this.resolver(v))) : [...MEDIA_PADRAO];
    const corte = this.resolver(efetivo.CropBox);
    let cropBox = null;
    if (Array.isArray(corte) && corte.length >= 4) {
      const quatro = corte.slice(0, 4).map((v) => numero(this.resolver(v)));
      if (quatro.every(Number.isFinite)) cropBox = quatro;
    }
    const giro = numero(this.resolver(efetivo.Rotate));
    const multiplo = Number.isFinite(giro) ? Math.floor(giro / 90 + 0.5) * 90 : 0;
    return { mediaBox, cropBox, rotacao: ((multiplo % 360) + 360) % 360 };
  }

  /** The /Count of the page tree's root, or 1 when it has none. */
  totalPaginas() {
    const paginas = this.resolver(this.paginas());
    const total = paginas instanceof DicionarioPdf ? paginas.get('Count') : undefined;
    return typeof total === 'number' ? total : 1;
  }
}
