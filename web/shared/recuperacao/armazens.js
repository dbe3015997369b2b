// Stores of recovery copies: a folder (on this computer or in a folder that a
// cloud-synchronisation program keeps in step) and the browser's database.
// Both answer the same operations: origem, descricao(), listar(), gravar(meta,
// texto), ler(id), remover(id), limparSobras(agora). `texto` is a text or a
// list of texts that one after another are the copy's text.
import { idValido, normalizarMeta, pecasDe, separadorDe } from './motor.js';

/** Name under which a copy whose description file is damaged is listed. */
export const NOME_SEM_DESCRICAO = 'Documento recuperado';

const UMA_HORA = 3600000;
export const SEM_NUVEM = 'A pasta de nuvem não está disponível.';

/**
 * What a file name in a store folder is: {tipo: 'meta'|'dados'|'temp', id,
 * base} or null for anything else. `base` is the name without ".tmp".
 */
export function classificarNome(nome) {
  let m = /^(.+)\.meta\.json$/.exec(nome);
  if (m && idValido(m[1])) return { tipo: 'meta', id: m[1], base: nome };
  m = /^(.+)\.json$/.exec(nome);
  if (m && idValido(m[1])) return { tipo: 'dados', id: m[1], base: nome };
  if (nome.endsWith('.tmp')) {
    const dentro = classificarNome(nome.slice(0, -4));
    if (dentro && dentro.tipo !== 'temp') return { tipo: 'temp', id: dentro.id, base: dentro.base };
  }
  return null;
}

function exigirId(id) {
  if (!idValido(id)) throw new Error(`Identificador de cópia inválido: ${String(id).slice(0, 40)}`);
}

/**
 * Folder store over a file-system facade with existe, criarPasta, listar ->
 * [{nome, pasta}], lerTexto, gravarTexto, renomear, remover, modificado.
 * `raizObrigatoria` names a folder that must exist for the store to work.
 */
export class ArmazemArquivos {
  constructor(fs, pasta, origem = 'local', { raizObrigatoria = '', produto = '' } = {}) {
    this.fs = fs;
    this.produto = produto;
    this.pasta = pasta;
    this.origem = origem;
    this.raizObrigatoria = raizObrigatoria;
    this.sep = separadorDe(pasta);
    this.base = pasta.replace(this.sep === '\\' ? /[\\/]+$/ : /\/+$/, '');
  }

  descricao() {
    return this.pasta;
  }

  caminho(nome) {
    return `${this.base}${this.sep}${nome}`;
  }

  async raizPresente() {
    return !this.raizObrigatoria || this.fs.existe(this.raizObrigatoria);
  }

  async exigirRaiz() {
    if (!(await this.raizPresente())) throw new Error(SEM_NUVEM);
  }

  async arquivos() {
    const entradas = await this.fs.listar(this.pasta);
    return entradas.filter((e) => !e.pasta).map((e) => e.nome);
  }

  async listar() {
    await this.exigirRaiz();
    if (!(await this.fs.existe(this.pasta))) return { metas: [], invalidos: 0 };
    const nomes = new Set(await this.arquivos());
    const metas = [];
    let invalidos = 0;
    for (const nome of nomes) {
      const c = classificarNome(nome);
      if (c?.tipo !== 'meta' || !nomes.has(`${c.id}.json`)) continue;
      let meta = null;
      try {
        meta = normalizarMeta(JSON.parse(await this.fs.lerTexto(this.caminho(nome))), c.id);
      } catch { /* counted below */ }
      if (meta) {
        metas.push(meta);
      } else {
        // The description is damaged but the text is still there: offer it
        // under a plain name and the data file's date, so the user can open
        // or delete it.
        invalidos++;
        metas.push(await this.metaSemDescricao(c.id));
      }
    }
    return { metas, invalidos };
  }

  async metaSemDescricao(id) {
    let quando = null;
    try { quando = await this.fs.modificado(this.caminho(`${id}.json`)); } catch { /* no date */ }
    if (typeof quando !== 'number' || !Number.isFinite(quando)) quando = Date.now();
    return {
      v: 1, id, produto: this.produto, nome: NOME_SEM_DESCRICAO, criadoEm: quando, gravadoEm: quando, tamanho: 0, versao: '',
    };
  }

  async gravarAtomico(nome, texto) {
    const tmp = this.caminho(`${nome}.tmp`);
    try {
      await this.fs.gravarTexto(tmp, texto);
      await this.fs.renomear(tmp, this.caminho(nome));
    } catch (e) {
      try { if (await this.fs.existe(tmp)) await this.fs.remover(tmp); } catch { /* left for the clean-up */ }
      throw e;
    }
  }

  /** Data first, then meta: a copy is listed only once it is complete. */
  async gravar(meta, texto) {
    exigirId(meta.id);
    await this.exigirRaiz();
    await this.fs.criarPasta(this.pasta);
    await this.gravarAtomico(`${meta.id}.json`, texto);
    await this.gravarAtomico(`${meta.id}.meta.json`, JSON.stringify(meta));
  }

  async ler(id) {
    if (!idValido(id)) return null;
    const caminho = this.caminho(`${id}.json`);
    if (!(await this.fs.existe(caminho))) return null;
    return this.fs.lerTexto(caminho);
  }

  async remover(id) {
    exigirId(id);
    await this.exigirRaiz();
    for (const nome of [`${id}.meta.json`, `${id}.json`, `${id}.meta.json.tmp`, `${id}.json.tmp`]) {
      const caminho = this.caminho(nome);
      if (await this.fs.existe(caminho)) await this.fs.remover(caminho);
    }
  }

  /**
   * Removes temporaries and orphan data or meta files last changed an hour or
   * more before `agora`; a younger one may be another window's write in
   * progress. Returns how many files went.
   */
  async limparSobras(agora) {
    if (!(await this.raizPresente()) || !(await this.fs.existe(this.pasta))) return 0;
    const nomes = new Set(await this.arquivos());
    let removidos = 0;
    for (const nome of nomes) {
      const c = classificarNome(nome);
      if (!c) continue;
      const sobra = c.tipo === 'temp'
        || (c.tipo === 'meta' && !nomes.has(`${c.id}.json`))
        || (c.tipo === 'dados' && !nomes.has(`${c.id}.meta.json`));
      if (!sobra) continue;
      const caminho = this.caminho(nome);
      let mtime = null;
      try { mtime = await this.fs.modificado(caminho); } catch { /* stays */ }
      if (typeof mtime !== 'number' || !Number.isFinite(mtime) || agora - mtime < UMA_HORA) continue;
      try {
        await this.fs.remover(caminho);
        removidos++;
      } catch { /* next clean-up */ }
    }
    return removidos;
  }
}

export const NOME_BANCO = 'corvalindo-recuperacao';

/** Texts longer than this reach the browser's database in pieces of this many code units. */
export const PECA_NAVEGADOR = 262144;

const chavePeca = (id, i) => `${id}:${String(i).padStart(6, '0')}`;

/** The keys, in `faixa` (IDBKeyRange), of the pieces after the first of the text stored under `id`. */
export const faixaDasPecas = (faixa, id) => faixa.bound(`${id}:`, `${id};`, false, true);

/**
 * Stores `pecas` (texts) under `id` in the object store `loja` of a
 * read-write transaction: the first under the id, the others under
 * id:000001 and on, each put once the one before is in, so that no task
 * of the page hands the database more than a piece; the pieces an earlier,
 * longer text left are removed first. `depois()` runs once the last piece
 * is asked for. Answers that last request.
 */
export function gravarPecas(loja, faixa, id, pecas, depois = () => {}) {
  loja.delete(faixaDasPecas(faixa, id));
  let i = 0;
  let ultimo = null;
  const proxima = () => {
    ultimo = loja.put(pecas[i], i === 0 ? id : chavePeca(id, i));
    i++;
    if (i < pecas.length) ultimo.onsuccess = proxima;
    else depois();
  };
  proxima();
  return ultimo;
}

function pedido(req) {
  return new Promise((ok, falha) => {
    req.onsuccess = () => ok(req.result);
    req.onerror = () => falha(req.error ?? new Error('Falha no banco de dados do navegador.'));
  });
}

function fimTransacao(tx) {
  return new Promise((ok, falha) => {
    tx.oncomplete = () => ok();
    tx.onerror = () => falha(tx.error ?? new Error('Falha no banco de dados do navegador.'));
    tx.onabort = () => falha(tx.error ?? new Error('Gravação cancelada pelo navegador.'));
  });
}

/** Browser store: database "corvalindo-recuperacao", stores "meta" and "dados". */
export class ArmazemNavegador {
  constructor(produto, { indexedDB = globalThis.indexedDB, IDBKeyRange: faixa = globalThis.IDBKeyRange } = {}) {
    this.produto = produto;
    this.idb = indexedDB;
    this.faixa = faixa;
    this.origem = 'local';
  }

  descricao() {
    return 'Armazenamento do navegador (IndexedDB)';
  }

  async abrir() {
    if (!this.idb) throw new Error('Este navegador não oferece armazenamento local (IndexedDB).');
    const req = this.idb.open(NOME_BANCO, 1);
    req.onupgradeneeded = () => {
      const db = req.result;
      if (!db.objectStoreNames.contains('meta')) db.createObjectStore('meta', { keyPath: 'id' });
      if (!db.objectStoreNames.contains('dados')) db.createObjectStore('dados');
    };
    return pedido(req);
  }

  async com(lojas, modo, fn) {
    const db = await this.abrir();
    try {
      const tx = db.transaction(lojas, modo);
      const fim = fimTransacao(tx);
      const r = await fn(tx);
      await fim;
      return r;
    } finally {
      db.close();
    }
  }

  async listar() {
    const todos = await this.com(['meta'], 'readonly', (tx) => pedido(tx.objectStore('meta').getAll()));
    const metas = [];
    let invalidos = 0;
    for (const registro of todos) {
      const meta = normalizarMeta(registro);
      if (!meta) invalidos++;
      else if (meta.produto === this.produto) metas.push(meta);
    }
    return { metas, invalidos };
  }

  /**
   * The text (or list of texts, one after another: see the controller)
   * under the id, a long one in pieces of at most PECA_NAVEGADOR code
   * units (the first under the id, the others under id:000001 and on),
   * each stored from the answer to the one before, so that no task of the
   * page copies more than a piece into the database; the meta last, all
   * in one transaction.
   */
  gravar(meta, texto) {
    exigirId(meta.id);
    const { id } = meta;
    const pecas = pecasDe(texto, PECA_NAVEGADOR);
    return this.com(['meta', 'dados'], 'readwrite', (tx) => {
      gravarPecas(tx.objectStore('dados'), this.faixa, id, pecas, () => tx.objectStore('meta').put(meta));
    });
  }

  async ler(id) {
    const pecas = await this.com(['dados'], 'readonly', (tx) => {
      const dados = tx.objectStore('dados');
      return Promise.all([pedido(dados.get(id)), pedido(dados.getAll(this.chavesDasPecas(id)))]);
    });
    const [primeira, resto] = pecas;
    if (typeof primeira !== 'string') return null;
    return resto.length === 0 ? primeira : primeira + resto.join('');
  }

  remover(id) {
    return this.com(['meta', 'dados'], 'readwrite', (tx) => {
      tx.objectStore('dados').delete(id);
      tx.objectStore('dados').delete(this.chavesDasPecas(id));
      tx.objectStore('meta').delete(id);
    });
  }

  // The keys of a text's pieces after the first.
  chavesDasPecas(id) {
    return faixaDasPecas(this.faixa, id);
  }

  async limparSobras() {
    return 0;
  }
}
