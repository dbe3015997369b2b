// Recovery engine: decides when an unsaved document is copied, writes the
// copies to the stores (a folder on this computer, optionally a folder kept
// in step by a cloud-synchronisation program, or the browser's database),
// keeps heartbeats of the ids in use and cleans up old copies.
//
// Everything that touches time or the outside world comes in through the
// constructor's options, so the controller runs the same under a fake clock.

export const PRODUTOS = Object.freeze(['zevud', 'vadevira', 'slide']);
export const SEM_NOME = 'Documento sem nome';

/** Documents whose JSON text is longer than this are not copied at all. */
export const LIMITE_TEXTO = 80 * 1048576;
/** Why a copy beyond that limit is not restored. */
export const COPIA_GRANDE = 'A cópia de recuperação é grande demais para ser aberta.';
/**
 * Long texts reach the file system in pieces of this many code units: the
 * web view turns each piece into bytes in one go, and a piece this size
 * takes it a few milliseconds.
 */
export const PECA_TEXTO = 1048576;

const DIA = 86400000;
export const RETENCAO_MS = 90 * DIA;
const BATIDA_INTERVALO = 10000;
export const BATIDA_VIVA = 30000;
/** How long after a heartbeat has lapsed its id is looked at again. */
export const BATIDA_FOLGA = 1000;
const BATIDA_DESCARTE = 300000;
const TURNO_MS = 8;

export const AVISOS = Object.freeze({
  grande: 'Este documento é grande demais para a cópia automática de recuperação. Salve o arquivo com frequência.',
  local: 'Não foi possível gravar a cópia de recuperação neste computador.',
  nuvem: 'A pasta de nuvem não está disponível agora. A cópia continua só neste computador e será tentada de novo.',
});

const ID_VALIDO = /^[0-9a-z]{6,12}-[0-9a-f]{8}$/;

/** True when `texto` has the shape of a recovery id (and so is safe as a file name). */
export function idValido(texto) {
  return typeof texto === 'string' && ID_VALIDO.test(texto);
}

/** A new recovery id: creation time in base 36 (8 characters), "-", 8 random hexadecimal digits. */
export function novoIdRecuperacao(agora = Date.now()) {
  const tempo = Math.max(0, Math.floor(agora)).toString(36).padStart(8, '0');
  let aleatorio = '';
  const cripto = globalThis.crypto;
  if (cripto?.getRandomValues) {
    const bytes = cripto.getRandomValues(new Uint8Array(4));
    aleatorio = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  } else {
    for (let i = 0; i < 8; i++) aleatorio += Math.floor(Math.random() * 16).toString(16);
  }
  return `${tempo}-${aleatorio}`;
}

const finito = (v) => typeof v === 'number' && Number.isFinite(v);

/**
 * The accepted and normalised meta record of a copy, or null when the record
 * is refused. `id`, when given, is the id the record must carry (the one in
 * its file name).
 */
export function normalizarMeta(registro, id) {
  if (registro === null || typeof registro !== 'object' || Array.isArray(registro)) return null;
  if (registro.v !== 1 || !idValido(registro.id)) return null;
  if (id != null && registro.id !== id) return null;
  if (!PRODUTOS.includes(registro.produto) || !finito(registro.gravadoEm)) return null;
  const meta = {
    v: 1,
    id: registro.id,
    produto: registro.produto,
    nome: typeof registro.nome === 'string' && registro.nome !== '' ? registro.nome.slice(0, 200) : SEM_NOME,
    criadoEm: finito(registro.criadoEm) ? registro.criadoEm : registro.gravadoEm,
    gravadoEm: registro.gravadoEm,
    tamanho: finito(registro.tamanho) && registro.tamanho >= 0 ? registro.tamanho : 0,
    versao: typeof registro.versao === 'string' ? registro.versao : '',
  };
  if (typeof registro.caminho === 'string' && registro.caminho !== '') meta.caminho = registro.caminho;
  return meta;
}

/** The recovery settings with every field in its allowed range. */
export function normalizarConfig(valor) {
  const v = valor !== null && typeof valor === 'object' ? valor : {};
  const local = v.local !== null && typeof v.local === 'object' ? v.local : {};
  const nuvem = v.nuvem !== null && typeof v.nuvem === 'object' ? v.nuvem : {};
  let segundos = 20;
  const n = typeof local.segundos === 'string' && local.segundos.trim() === '' ? NaN : Number(local.segundos);
  if (Number.isFinite(n) && n > 0) segundos = Math.min(600, Math.max(5, Math.round(n)));
  const pasta = typeof nuvem.pasta === 'string' ? nuvem.pasta : '';
  return {
    local: { ativo: local.ativo !== false, segundos },
    nuvem: {
      ativo: nuvem.ativo === true && pasta !== '',
      pasta,
      servico: typeof nuvem.servico === 'string' ? nuvem.servico : '',
    },
  };
}

export const CHAVE_CONFIG = 'recuperacao.config.v1';
export const ARQUIVO_CONFIG = 'recuperacao.json';

/**
 * Loads the settings: the shared file first (desktop), then the local-storage
 * copy, then the defaults. `lerCompartilhado` is absent in a browser.
 */
export async function carregarConfig({ lerCompartilhado, armazenamento } = {}) {
  if (lerCompartilhado) {
    try {
      const texto = await lerCompartilhado(ARQUIVO_CONFIG);
      if (typeof texto === 'string' && texto.trim() !== '') return normalizarConfig(JSON.parse(texto));
    } catch { /* falls back to the local copy */ }
  }
  try {
    const texto = armazenamento?.getItem(CHAVE_CONFIG);
    if (texto != null) return normalizarConfig(JSON.parse(texto));
  } catch { /* defaults */ }
  return normalizarConfig({});
}

/** Stores the settings in local storage and, on the desktop, in the shared file. */
export async function gravarConfig(config, { gravarCompartilhado, armazenamento } = {}) {
  const texto = JSON.stringify(config);
  try { armazenamento?.setItem(CHAVE_CONFIG, texto); } catch { /* the shared file still holds it */ }
  if (gravarCompartilhado) {
    try { await gravarCompartilhado(ARQUIVO_CONFIG, texto); } catch { /* never fatal */ }
  }
}

/**
 * Joins path pieces with the base's separator: a backslash for a Windows base
 * (drive letter and colon, or any backslash), else "/".
 */
export function separadorDe(base) {
  return /^[A-Za-z]:/.test(base) || base.includes('\\') ? '\\' : '/';
}

export function juntar(base, ...partes) {
  const sep = separadorDe(base);
  const tirar = sep === '\\' ? /[\\/]+$/ : /\/+$/;
  const tirarInicio = sep === '\\' ? /^[\\/]+/ : /^\/+/;
  let r = base.replace(tirar, '');
  for (const p of partes) {
    const limpa = String(p).replace(tirarInicio, '').replace(tirar, '');
    r = `${r}${sep}${limpa}`;
  }
  return r;
}

/** Cuts a text into pieces of `n` code units without splitting a surrogate pair. */
export function partirTexto(texto, n) {
  if (!(n >= 1)) throw new RangeError(`partirTexto: tamanho de pedaço inválido (${n})`);
  const pecas = [];
  let i = 0;
  while (i < texto.length) {
    let fim = Math.min(texto.length, i + n);
    const ultimo = texto.charCodeAt(fim - 1);
    if (fim < texto.length && ultimo >= 0xd800 && ultimo <= 0xdbff) fim++;
    pecas.push(texto.slice(i, fim));
    i = fim;
  }
  return pecas;
}

/** The pieces of at most `tamanho` code units of `texto`, a text or a list of texts one after another. */
export function pecasDe(texto, tamanho) {
  const lista = typeof texto === 'string' ? [texto] : texto;
  const pecas = lista.flatMap((t) => (t.length > tamanho ? partirTexto(t, tamanho) : [t]));
  return pecas.length > 0 ? pecas : [''];
}

/** The length of `texto`, a text or a list of texts one after another. */
export function tamanhoDe(texto) {
  return typeof texto === 'string' ? texto.length : texto.reduce((n, t) => n + t.length, 0);
}

/**
 * Writes a text (or a list of texts, one after another) through
 * `escrever(texto)` (replaces the file) and, past one piece,
 * `acrescentar(texto)` for each further piece, giving the event loop a
 * turn between pieces.
 */
export async function gravarEmPartes(texto, escrever, acrescentar, tamanho = PECA_TEXTO) {
  const pecas = pecasDe(texto, tamanho);
  await escrever(pecas[0]);
  for (let i = 1; i < pecas.length; i++) {
    await darVez();
    await acrescentar(pecas[i]);
  }
}

function darVez() {
  return new Promise((ok) => setTimeout(ok, 0));
}

/**
 * The texts of `lista`, one after another, as pieces of about `tamanho`
 * code units: runs of short texts joined, a long one kept as it is, with
 * `ceder()` awaited after each piece. No piece is ever one large text that
 * the page has to make, and copy, in one go.
 */
export async function juntarEmPecas(lista, ceder = darVez, tamanho = PECA_TEXTO) {
  const pecas = [];
  let grupo = [];
  let n = 0;
  const fechar = async () => {
    if (grupo.length === 0) return;
    pecas.push(grupo.length === 1 ? grupo[0] : grupo.join(''));
    grupo = [];
    n = 0;
    await ceder();
  };
  for (const t of lista) {
    if (n > 0 && n + t.length > tamanho) await fechar();
    grupo.push(t);
    n += t.length;
  }
  await fechar();
  return pecas;
}

const agoraMs = () => (globalThis.performance?.now ? performance.now() : Date.now());

/**
 * Work JSON.stringify is given in one call, in values (a string counts one
 * more for every 64 code units): a part this size takes well under a
 * millisecond.
 */
const PORCAO = 4096;

/** The size of `v` in values, as PORCAO counts them, or Infinity past `limite`. */
function tamanhoAte(v, limite) {
  let n = 0;
  const medir = (x) => {
    n += typeof x === 'string' ? 1 + (x.length >> 6) : 1;
    if (n > limite || x === null || typeof x !== 'object') return;
    if (Array.isArray(x)) {
      for (let i = 0; i < x.length && n <= limite; i++) medir(x[i]);
    } else {
      for (const k in x) {
        if (n > limite) return;
        medir(x[k]);
      }
    }
  };
  medir(v);
  return n > limite ? Infinity : n;
}

const temToJSON = (v) => v !== null && (typeof v === 'object' || typeof v === 'bigint') && typeof v.toJSON === 'function';

/**
 * The same text as JSON.stringify for plain data, built while walking the
 * value, however deep: parts of up to PORCAO values are written by
 * JSON.stringify itself (runs of an array's members together), larger ones
 * are opened member by member. Whenever more than `turnoMs` of work has
 * passed the page gets its turn (`ceder()`, a turn of the event loop by
 * default), so a large document does not freeze it. A `ceder` that throws
 * ends the work with its error.
 */
export async function serializarCooperativo(valor, { ceder = darVez, turnoMs = TURNO_MS } = {}) {
  const partes = [];
  const pilha = [];
  const caminho = new Set();

  // Writes `v` (its toJSON already applied) after `antes`, whole when it is
  // small, else opened to be written member by member. Answers false when
  // `v` writes nothing (undefined, a function, a symbol).
  function escrever(v, antes) {
    if (v === null || typeof v !== 'object' || v instanceof Number || v instanceof String || v instanceof Boolean
      || (!temToJSON(v) && tamanhoAte(v, PORCAO) <= PORCAO)) {
      const s = JSON.stringify(v);
      if (s === undefined) return false;
      partes.push(antes + s);
      return true;
    }
    if (caminho.has(v)) throw new TypeError('Converting circular structure to JSON');
    caminho.add(v);
    const lista = Array.isArray(v);
    const chaves = lista ? null : Object.keys(v);
    pilha.push({ v, lista, chaves, n: lista ? v.length : chaves.length, i: 0, escritos: 0 });
    partes.push(antes + (lista ? '[' : '{'));
    return true;
  }

  // From member `q.i` of an array, the members that together stay within
  // PORCAO: JSON.stringify writes them in one call. Members with a toJSON
  // of their own are left out (it is told their index).
  function corrida(q) {
    let fim = q.i;
    let soma = 0;
    while (fim < q.n) {
      const x = q.v[fim];
      if (temToJSON(x)) break;
      const t = tamanhoAte(x, PORCAO - soma);
      if (t === Infinity) break;
      soma += t;
      fim++;
    }
    return fim;
  }

  if (!escrever(temToJSON(valor) ? valor.toJSON('') : valor, '')) return 'null';
  let marca = agoraMs();
  while (pilha.length > 0) {
    if (agoraMs() - marca > turnoMs) {
      await ceder();
      marca = agoraMs();
    }
    const q = pilha[pilha.length - 1];
    if (q.i >= q.n) {
      pilha.pop();
      caminho.delete(q.v);
      partes.push(q.lista ? ']' : '}');
      continue;
    }
    const i = q.i;
    if (q.lista) {
      const fim = corrida(q);
      if (fim > i) {
        for (let j = i; j < fim; j++) if (caminho.has(q.v[j])) throw new TypeError('Converting circular structure to JSON');
        const s = JSON.stringify(q.v.slice(i, fim));
        partes.push(i > 0 ? `,${s.slice(1, -1)}` : s.slice(1, -1));
        q.i = fim;
        continue;
      }
      q.i++;
      const x = q.v[i];
      if (!escrever(temToJSON(x) ? x.toJSON(String(i)) : x, i > 0 ? ',' : '')) partes.push(i > 0 ? ',null' : 'null');
    } else {
      q.i++;
      const k = q.chaves[i];
      const x = q.v[k];
      if (escrever(temToJSON(x) ? x.toJSON(k) : x, `${q.escritos > 0 ? ',' : ''}${JSON.stringify(k)}:`)) q.escritos++;
    }
  }
  return partes.join('');
}

export const relogioPadrao = Object.freeze({
  agora: () => Date.now(),
  definir: (fn, ms) => setTimeout(fn, ms),
  cancelar: (h) => clearTimeout(h),
  repetir: (fn, ms) => setInterval(fn, ms),
  parar: (h) => clearInterval(h),
});

const nada = () => {};

/** The time of a heartbeat entry (a number, or {em, toma}). */
export function batidaEm(b) {
  if (finito(b)) return b;
  return b !== null && typeof b === 'object' && finito(b.em) ? b.em : NaN;
}

/** The id a heartbeat entry waits to take, or null. */
export function tomadoPor(b) {
  return b !== null && typeof b === 'object' && idValido(b.toma) ? b.toma : null;
}

/**
 * One per page. Options: produto, versao(), obterSnapshot(), nomeDocumento(),
 * caminhoOriginal(), alterado(), temConteudo(), local(), nuvem(), config(),
 * aviso(texto), batidas {ler, gravar}, pendencias {ler, gravar}, and
 * optionally modificado(caminho) (a file's modification time in ms, or
 * null), relogio {agora, definir, cancelar, repetir, parar} and
 * textoSnapshot(). The record operations may answer plain values or
 * promises.
 *
 * textoSnapshot(), when given, is what the periodic copy takes instead of
 * obterSnapshot(): it answers at once, holding the document as it is at
 * that moment, a function `(ceder) => promise` of the text
 * JSON.stringify(obterSnapshot()) would have given then, or of a list of
 * texts that one after another are that text, built a little at a time
 * with `await ceder()` between the pieces (a `ceder` that throws ends the
 * work). A list reaches the stores in pieces of about PECA_TEXTO code
 * units (`gravar(meta, texto)` takes a text or such a list). The copy
 * written on the way out still takes obterSnapshot(), in one go.
 */
export class ControladorRecuperacao {
  constructor(opcoes) {
    this.op = opcoes;
    this.relogio = opcoes.relogio ?? relogioPadrao;
    const agora = this.relogio.agora();
    this.id = novoIdRecuperacao(agora);
    this.criadoEm = agora;
    this.sujo = false;
    this.timer = null;
    this.pendenteDesde = 0;
    this.cadeia = Promise.resolve();
    this.geracaoSalva = 0;
    // Copies asked to be written at once: one makes any copy still being
    // built before it needless.
    this.imediatos = 0;
    this.ultimaNuvem = 0;
    this.nuvemComProblema = false;
    this.avisouLocal = false;
    this.avisouNuvem = false;
    this.avisouGrande = false;
    this.batida = null;
    this.diaria = null;
    // Heartbeat record changes run one after another, apart from the store queue.
    this.cadeiaBatidas = Promise.resolve();
    // Every id this window has held, and those it has written a copy under.
    this.proprios = new Set([this.id]);
    this.gravados = new Set();
    // The last `usarSessao`, settled once its id is taken (and its copy
    // rewritten) or given up.
    this.sessao = Promise.resolve(false);
    // The id of a restored draft while its window's heartbeat is waited for.
    this.espera = null;
  }

  /**
   * The id the document on screen goes by: the one waited for while a
   * restored draft waits, so a crash during the wait leaves the draft
   * pointing at the copy it came from and at no other.
   */
  idSessao() {
    return this.espera ?? this.id;
  }

  trocarId(id) {
    this.id = id;
    this.proprios.add(id);
  }

  cfg() {
    try { return normalizarConfig(this.op.config?.()); } catch { return normalizarConfig({}); }
  }

  lojaLocal(cfg = this.cfg()) {
    return cfg.local.ativo ? (this.op.local?.() ?? null) : null;
  }

  lojaNuvem(cfg = this.cfg()) {
    return cfg.nuvem.ativo ? (this.op.nuvem?.() ?? null) : null;
  }

  avisar(texto) {
    try { (this.op.aviso ?? nada)(texto); } catch { /* a notice never stops the work */ }
  }

  enfileirar(tarefa) {
    const r = this.cadeia.then(tarefa);
    this.cadeia = r.catch(nada);
    return r;
  }

  cancelarTimer() {
    if (this.timer != null) this.relogio.cancelar(this.timer);
    this.timer = null;
  }

  agendar(ms) {
    this.cancelarTimer();
    this.timer = this.relogio.definir(() => {
      this.timer = null;
      this.gravarAgora(false);
    }, ms);
  }

  editorComMudancas() {
    try { return Boolean(this.op.alterado()) && Boolean(this.op.temConteudo()); } catch { return false; }
  }

  alterou() {
    if (!this.editorComMudancas()) return;
    this.sujo = true;
    const cfg = this.cfg();
    if (!cfg.local.ativo && !cfg.nuvem.ativo) return;
    const t = cfg.local.segundos * 1000;
    const agora = this.relogio.agora();
    if (!this.pendenteDesde) this.pendenteDesde = agora;
    this.agendar(Math.max(0, Math.min(t, this.pendenteDesde + 3 * t - agora)));
  }

  /** Writes now when anything is pending; resolves when the queue is idle. */
  flush(imediato = false) {
    if (this.sujo || this.timer != null) {
      this.cancelarTimer();
      this.gravarAgora(imediato);
    }
    return this.ocioso();
  }

  gravarAgora(imediato = false) {
    if (!this.editorComMudancas()) {
      this.sujo = false;
      return;
    }
    const cfg = this.cfg();
    if (!cfg.local.ativo && !cfg.nuvem.ativo) return;
    // Waiting for a restored draft's id: the copy is written under that id
    // once it is taken, or under the window's own when it is given up.
    // Only a write that must happen now (the document is about to go) goes
    // under the own id, and is moved to the taken id afterwards.
    if (this.espera !== null && !imediato) {
      this.sujo = true;
      this.cancelarTimer();
      return;
    }
    const { id, criadoEm } = this;
    const geracao = this.geracaoSalva;
    this.sujo = false;
    this.pendenteDesde = 0;
    let snapshot, gerar = null, nome, caminho, texto = null;
    try {
      if (imediato) {
        this.imediatos++;
        texto = JSON.stringify(this.op.obterSnapshot()) ?? 'null';
      } else if (this.op.textoSnapshot) {
        gerar = this.op.textoSnapshot();
      } else {
        snapshot = this.op.obterSnapshot();
      }
      nome = this.op.nomeDocumento?.();
      caminho = this.op.caminhoOriginal?.();
    } catch {
      return;
    }
    const imediatos = this.imediatos;
    this.enfileirar(async () => {
      if (geracao !== this.geracaoSalva) return;
      if (texto === null) {
        // Built between the page's other work; a save, or a copy taken at
        // once, meanwhile leaves it needless.
        const ceder = async () => {
          await darVez();
          if (geracao !== this.geracaoSalva || imediatos !== this.imediatos) throw new Error('cópia dispensada');
        };
        try {
          const feito = gerar ? await gerar(ceder) : await serializarCooperativo(snapshot, { ceder });
          if (typeof feito === 'string') {
            texto = feito;
          } else if (Array.isArray(feito) && feito.length > 0 && feito.every((t) => typeof t === 'string')) {
            // A list of texts goes to the stores as pieces, never joined whole.
            const pecas = await juntarEmPecas(feito, ceder);
            texto = pecas.length === 1 ? pecas[0] : pecas;
          } else {
            return;
          }
        } catch {
          return;
        }
        if (geracao !== this.geracaoSalva || imediatos !== this.imediatos) return;
      }
      const tamanho = tamanhoDe(texto);
      if (tamanho > LIMITE_TEXTO) {
        if (!this.avisouGrande) {
          this.avisouGrande = true;
          this.avisar(AVISOS.grande);
        }
        return;
      }
      let versao = '';
      try { versao = String(this.op.versao?.() ?? ''); } catch { /* empty */ }
      const meta = {
        v: 1,
        id,
        produto: this.op.produto,
        nome: typeof nome === 'string' && nome !== '' ? nome : SEM_NOME,
        criadoEm,
        gravadoEm: this.relogio.agora(),
        tamanho,
        versao,
      };
      if (typeof caminho === 'string' && caminho !== '') meta.caminho = caminho;
      const agoraCfg = this.cfg();
      const local = this.lojaLocal(agoraCfg);
      if (local) {
        try {
          await local.gravar(meta, texto);
          this.avisouLocal = false;
          this.gravados.add(id);
        } catch {
          if (!this.avisouLocal) {
            this.avisouLocal = true;
            this.avisar(AVISOS.local);
          }
          this.sujo = true;
        }
      }
      const nuvem = this.lojaNuvem(agoraCfg);
      if (nuvem) {
        try {
          await nuvem.gravar(meta, texto);
          this.gravados.add(id);
          this.ultimaNuvem = this.relogio.agora();
          this.nuvemComProblema = false;
          this.avisouNuvem = false;
          await this.tentarPendentes();
        } catch {
          this.nuvemComProblema = true;
          this.sujo = true;
          if (!this.avisouNuvem) {
            this.avisouNuvem = true;
            this.avisar(AVISOS.nuvem);
          }
        }
      }
      if (this.sujo && this.timer == null) this.agendar(agoraCfg.local.segundos * 1000);
    });
  }

  /** The document was saved to a file: its copy goes away, later changes write under the same id. */
  salvou() {
    this.cancelarTimer();
    this.sujo = false;
    this.pendenteDesde = 0;
    this.geracaoSalva++;
    // The copy this window waits to take holds the draft it brought back,
    // now in the file: it goes now, for the window may close before the
    // wait ends.
    if (this.espera !== null) {
      const esperado = this.espera;
      this.enfileirar(() => this.apagarSeSalvaDepois(esperado));
    }
    return this.apagarCopia(this.id);
  }

  /** Queues the removal of the copy `id`. */
  apagarCopia(id) {
    return this.enfileirar(() => this.removerCopia(id));
  }

  // From the local store now, from the cloud as a pending deletion.
  async removerCopia(id) {
    const cfg = this.cfg();
    try { await this.op.local?.()?.remover(id); } catch { /* cleaned later */ }
    if (cfg.nuvem.ativo) {
      await this.juntarPendente(id);
      await this.tentarPendentes();
    }
  }

  substituido() {
    this.cancelarTimer();
    this.sujo = false;
    this.pendenteDesde = 0;
    const velho = this.id;
    const agora = this.relogio.agora();
    this.espera = null;
    this.trocarId(novoIdRecuperacao(agora));
    this.criadoEm = agora;
    this.encerrarBatida(velho);
    return this.batidaAgora();
  }

  /**
   * Continue under an earlier id (a restored draft). An id in use by a live
   * window (its own heartbeat, or another window's heartbeat that is waiting
   * for it) is waited for, up to the 30 s a heartbeat lives: the window of
   * a program killed a moment ago beats no more and its id is taken once
   * the beat lapses; a window really open keeps beating and keeps its id.
   * While it waits this window's heartbeat records the id as its own to
   * take and the draft is written under it, so a crash during the wait
   * leaves one id to take. A document replaced or restored meanwhile ends
   * the wait. Answers whether the id was taken.
   */
  usarSessao(id) {
    this.sessao = this.esperarSessao(id).catch(() => false);
    return this.sessao;
  }

  async esperarSessao(id) {
    if (!idValido(id) || id === this.id) return id === this.id;
    const velho = this.id;
    const geracao = this.geracaoSalva;
    const limite = this.relogio.agora() + BATIDA_VIVA + BATIDA_FOLGA;
    this.espera = id;
    let tomou = false;
    try {
      for (;;) {
        const passo = await this.mudarBatidas(async () => {
          if (this.id !== velho || this.espera !== id) return { tomou: false };
          const agora = this.relogio.agora();
          const rec = await this.lerBatidas();
          const ate = this.usoVivo(rec, id, agora, velho);
          if (ate !== null) {
            if (agora >= limite) return { tomou: false };
            if (tomadoPor(rec[velho]) !== id) {
              rec[velho] = { em: agora, toma: id };
              await this.gravarBatidas(rec);
            }
            return { ate: Math.min(limite, ate + BATIDA_VIVA + BATIDA_FOLGA) };
          }
          this.espera = null;
          this.trocarId(id);
          delete rec[velho];
          rec[id] = agora;
          await this.gravarBatidas(rec);
          return { tomou: true };
        });
        if (passo.ate === undefined) {
          tomou = passo.tomou;
          break;
        }
        await new Promise((ok) => this.relogio.definir(ok, Math.max(0, passo.ate - this.relogio.agora())));
      }
    } finally {
      if (this.espera === id) {
        // Given up: the window goes on under its own id, and its heartbeat
        // says so.
        this.espera = null;
        if (this.id === velho) this.batidaAgora();
      }
    }
    if (tomou) await this.depoisDeTomar(id, velho, geracao);
    else if (this.sujo && this.id === velho) this.gravarAgora(false);
    return tomou;
  }

  /**
   * When `id` is in use by a live window other than this one: the time of
   * the latest heartbeat that holds it (its own, or that of an older window
   * waiting for it: ids begin with their creation time, and of two windows
   * waiting for one id the younger gives way); else null.
   */
  usoVivo(rec, id, agora, proprio) {
    let ate = null;
    for (const [k, v] of Object.entries(rec)) {
      if (this.proprios.has(k) && k !== id) continue;
      if (k !== id && (tomadoPor(v) !== id || !(k < proprio))) continue;
      const em = batidaEm(v);
      if (Math.abs(agora - em) <= BATIDA_VIVA) ate = Math.max(ate ?? em, em);
    }
    return ate;
  }

  // The copies after a wait: one saved to a file meanwhile leaves nothing
  // to recover, so the taken id's older copy goes; so does one older than
  // the document's file when the document on screen has no changes (saved
  // by a window that went away before it could take the id). Changes made
  // meanwhile are written under the taken id, and a copy written under the
  // window's own id meanwhile is removed. One copy per document either way.
  async depoisDeTomar(id, velho, geracao) {
    if (geracao !== this.geracaoSalva) this.apagarCopia(id);
    else if (!this.editorComMudancas()) this.enfileirar(() => this.apagarSeSalvaDepois(id));
    if (this.gravados.has(velho) || this.sujo) {
      this.cancelarTimer();
      this.gravarAgora(false);
      this.enfileirar(async () => {
        if (this.gravados.has(velho) && this.gravados.has(id)) await this.removerCopia(velho);
      });
    }
    await this.ocioso();
  }

  /** Removes the local copy `id` when the document's file was written after it. */
  async apagarSeSalvaDepois(id) {
    let caminho;
    try { caminho = this.op.caminhoOriginal?.(); } catch { return; }
    const local = this.op.local?.() ?? null;
    if (typeof caminho !== 'string' || caminho === '' || !local) return;
    try {
      const { metas } = await local.listar();
      const meta = metas.find((m) => m.id === id);
      if (meta && await this.salvaDepois(meta, caminho)) await this.removerCopia(id);
    } catch { /* the copy stays listed */ }
  }

  /** True when the file `caminho` (the copy's own by default) was written at or after the copy. */
  async salvaDepois(meta, caminho = meta.caminho) {
    if (typeof caminho !== 'string' || caminho === '' || !this.op.modificado) return false;
    try {
      const quando = await this.op.modificado(caminho);
      return finito(quando) && quando >= meta.gravadoEm;
    } catch {
      return false;
    }
  }

  /** Continue under the id of a copy that was just restored. */
  adotar(meta) {
    this.cancelarTimer();
    this.sujo = true;
    const velho = this.id;
    this.espera = null;
    this.trocarId(meta.id);
    this.criadoEm = finito(meta.criadoEm) ? meta.criadoEm : this.relogio.agora();
    this.pendenteDesde = 0;
    if (velho !== this.id) this.encerrarBatida(velho);
    this.batidaAgora();
    this.alterou();
  }

  async listar() {
    const cfg = this.cfg();
    let invalidos = 0;
    let nuvemIndisponivel = false;
    let locais = [];
    const local = this.op.local?.() ?? null;
    if (local) {
      try {
        const r = await local.listar();
        locais = r.metas;
        invalidos += r.invalidos;
      } catch { /* counts as empty */ }
    }
    let remotas = [];
    const nuvem = this.lojaNuvem(cfg);
    if (nuvem) {
      try {
        const r = await nuvem.listar();
        remotas = r.metas;
        invalidos += r.invalidos;
      } catch {
        nuvemIndisponivel = true;
      }
    }
    const porId = new Map();
    for (const meta of locais) porId.set(meta.id, { meta, origem: 'local', fonte: 'local' });
    for (const meta of remotas) {
      const daqui = porId.get(meta.id);
      if (!daqui) porId.set(meta.id, { meta, origem: 'nuvem', fonte: 'nuvem' });
      else if (meta.gravadoEm > daqui.meta.gravadoEm) porId.set(meta.id, { meta, origem: 'ambos', fonte: 'nuvem' });
      else porId.set(meta.id, { meta: daqui.meta, origem: 'ambos', fonte: 'local' });
    }
    const itens = [...porId.values()].sort((a, b) => b.meta.gravadoEm - a.meta.gravadoEm);
    return { itens, invalidos, nuvemIndisponivel };
  }

  /** Reads a listed copy: {ok: true, dados} or {ok: false, motivo}, with `grande` when it is beyond the limit. */
  async lerItem(item) {
    const local = this.op.local?.() ?? null;
    const nuvem = this.lojaNuvem();
    const ordem = [];
    if (item.fonte === 'nuvem') {
      if (nuvem) ordem.push(nuvem);
      if (item.origem === 'ambos' && local) ordem.push(local);
    } else {
      if (local) ordem.push(local);
      if (item.origem === 'ambos' && nuvem) ordem.push(nuvem);
    }
    let motivo = 'arquivo não encontrado';
    for (const loja of ordem) {
      let texto;
      try {
        texto = await loja.ler(item.meta.id);
      } catch {
        motivo = 'não foi possível ler o arquivo';
        continue;
      }
      if (typeof texto !== 'string' || texto.trim() === '') {
        motivo = 'arquivo vazio';
        continue;
      }
      // Never parsed: a copy this size was not written by us and would not fit.
      if (texto.length > LIMITE_TEXTO) return { ok: false, grande: true, motivo: COPIA_GRANDE };
      let dados;
      try {
        dados = JSON.parse(texto);
      } catch {
        motivo = 'arquivo corrompido';
        continue;
      }
      if (dados === null || typeof dados !== 'object') {
        motivo = 'conteúdo inesperado';
        continue;
      }
      return { ok: true, dados };
    }
    return { ok: false, motivo };
  }

  /** Deletes a copy from both stores; the one operation that passes a failure on. */
  excluir(item) {
    const id = item.meta?.id ?? item.id;
    return this.enfileirar(async () => {
      let erro = null;
      try {
        await this.op.local?.()?.remover(id);
      } catch (e) {
        erro = e;
      }
      const nuvem = this.lojaNuvem();
      if (nuvem) {
        try {
          await nuvem.remover(id);
        } catch (e) {
          erro ??= e;
          await this.juntarPendente(id);
        }
      }
      if (erro) throw erro;
    });
  }

  /** Removes copies older than 90 days and leftovers; counts per store. */
  limpar() {
    return this.enfileirar(async () => {
      const agora = this.relogio.agora();
      const contagem = { local: 0, nuvem: 0 };
      const lojas = [['local', this.op.local?.() ?? null], ['nuvem', this.lojaNuvem()]];
      for (const [nome, loja] of lojas) {
        if (!loja) continue;
        try {
          const { metas } = await loja.listar();
          for (const meta of metas) {
            if (meta.id === this.id || agora - meta.gravadoEm <= RETENCAO_MS) continue;
            try {
              await loja.remover(meta.id);
              contagem[nome]++;
            } catch { /* next clean-up */ }
          }
        } catch { /* store unavailable */ }
        try { contagem[nome] += await loja.limparSobras(agora); } catch { /* next clean-up */ }
      }
      await this.tentarPendentes();
      return contagem;
    });
  }

  async lerPendentes() {
    try {
      const v = await this.op.pendencias?.ler();
      return Array.isArray(v) ? v.filter(idValido) : [];
    } catch {
      return [];
    }
  }

  async juntarPendente(id) {
    const lista = await this.lerPendentes();
    if (lista.includes(id)) return;
    lista.push(id);
    try { await this.op.pendencias?.gravar(lista); } catch { /* local storage full or gone */ }
  }

  /** Removes the cloud copies still waiting; failures stay for the next try. */
  async tentarPendentes() {
    const nuvem = this.lojaNuvem();
    if (!nuvem) return;
    const lista = await this.lerPendentes();
    if (lista.length === 0) return;
    const restantes = [];
    for (const id of lista) {
      try { await nuvem.remover(id); } catch { restantes.push(id); }
    }
    if (restantes.length !== lista.length) {
      try { await this.op.pendencias?.gravar(restantes); } catch { /* tried again later */ }
    }
  }

  // A heartbeat is the time of the beat, or {em, toma} for a window that
  // waits to take the id `toma`.
  async lerBatidas() {
    try {
      const v = await this.op.batidas?.ler();
      const r = {};
      if (v && typeof v === 'object' && !Array.isArray(v)) {
        for (const [id, b] of Object.entries(v)) {
          if (!idValido(id) || !finito(batidaEm(b))) continue;
          r[id] = finito(b) ? b : (idValido(b.toma) ? { em: b.em, toma: b.toma } : b.em);
        }
      }
      return r;
    } catch {
      return {};
    }
  }

  async gravarBatidas(rec) {
    try { await this.op.batidas?.gravar(rec); } catch { /* ignored */ }
  }

  mudarBatidas(fn) {
    const r = this.cadeiaBatidas.then(fn);
    this.cadeiaBatidas = r.catch(nada);
    return r;
  }

  /**
   * The ids in use by live windows, {id: milliseconds of the last
   * heartbeat}: those whose heartbeat lies within 30 s of now, in either
   * direction, and those a live window waits to take.
   */
  async lerVivas() {
    const agora = this.relogio.agora();
    const rec = await this.lerBatidas();
    const vivas = {};
    for (const [id, b] of Object.entries(rec)) {
      const em = batidaEm(b);
      if (Math.abs(agora - em) > BATIDA_VIVA) continue;
      for (const k of [id, tomadoPor(b)]) if (k && !(vivas[k] >= em)) vivas[k] = em;
    }
    return vivas;
  }

  async lerVivos() {
    return Object.keys(await this.lerVivas());
  }

  idsVivos() {
    return this.mudarBatidas(() => this.lerVivos());
  }

  /** The live heartbeats, {id: milliseconds of the last one}, ids waited for too. */
  batidasVivas() {
    return this.mudarBatidas(() => this.lerVivas());
  }

  batidaAgora() {
    const id = this.id;
    return this.mudarBatidas(async () => {
      const agora = this.relogio.agora();
      const rec = await this.lerBatidas();
      for (const k of Object.keys(rec)) if (agora - batidaEm(rec[k]) > BATIDA_DESCARTE) delete rec[k];
      rec[id] = this.espera !== null && this.id === id ? { em: agora, toma: this.espera } : agora;
      await this.gravarBatidas(rec);
    });
  }

  encerrarBatida(id = this.id) {
    return this.mudarBatidas(async () => {
      const rec = await this.lerBatidas();
      if (!(id in rec)) return;
      delete rec[id];
      await this.gravarBatidas(rec);
    });
  }

  iniciarRotinas() {
    this.pararRotinas();
    this.batidaAgora();
    this.batida = this.relogio.repetir(() => { this.batidaAgora(); }, BATIDA_INTERVALO);
    this.diaria = this.relogio.repetir(() => { this.limpar(); }, DIA);
    return this.limpar();
  }

  pararRotinas() {
    if (this.batida != null) this.relogio.parar(this.batida);
    if (this.diaria != null) this.relogio.parar(this.diaria);
    this.batida = null;
    this.diaria = null;
  }

  /** Resolves when every queued store task has ended. */
  async ocioso() {
    let c;
    do {
      c = this.cadeia;
      await c;
    } while (c !== this.cadeia);
  }
}
