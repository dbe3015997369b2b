// Injected by the host at document start into the top frame of window "main".
// Defines window.__corvalindo__, the page's one door to the host:
//   invoke(comando, argumentos, opcoes) -> Promise of the JSON result; rejects
//     with an ErroComando whose message is the host's Portuguese text;
//   listen(evento, fn) -> Promise of a function that stops listening;
//   once(evento, fn), emit(evento, carga).
// The host fills in the per-run token; it accepts no message without it.
(() => {
  'use strict';
  const TOKEN = '__TOKEN_DO_CANAL__';
  const canal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.corvalindo;
  if (!canal || window.__corvalindo__) return;

  // A call the host never answers must not hang the page forever.
  const TEMPO_LIMITE_PADRAO = 5 * 60 * 1000;

  class ErroComando extends Error {
    constructor(message) {
      super(message);
      this.name = 'ErroComando';
    }
    // String(erro) gives the host's text unchanged, ready to show.
    toString() {
      return this.message;
    }
  }

  const textoDoErro = (e) => {
    if (typeof e === 'string') return e;
    if (e && typeof e.message === 'string') return e.message;
    return String(e);
  };

  function invoke(comando, argumentos = {}, opcoes = {}) {
    if (typeof comando !== 'string' || comando === '') {
      return Promise.reject(new TypeError(`nome de comando inválido: ${String(comando)}`));
    }
    let mensagem;
    try {
      // Sent as text: the host sees exactly what JSON can carry, and values
      // that JSON cannot carry (functions) never make the message vanish.
      mensagem = JSON.stringify({ t: TOKEN, c: comando, a: argumentos ?? {} });
    } catch (e) {
      return Promise.reject(new ErroComando(`argumentos que não podem ser enviados ao programa: ${textoDoErro(e)}`));
    }
    const resposta = canal.postMessage(mensagem).then(
      (texto) => (texto === undefined || texto === null || texto === '' ? null : JSON.parse(texto)),
      (e) => { throw new ErroComando(textoDoErro(e)); },
    );
    const limite = opcoes.tempoLimite ?? TEMPO_LIMITE_PADRAO;
    if (!(limite > 0)) return resposta;
    let relogio;
    const estouro = new Promise((_, rejeitar) => {
      relogio = setTimeout(() => rejeitar(new ErroComando(`o programa não respondeu a tempo (${comando})`)), limite);
    });
    return Promise.race([resposta, estouro]).finally(() => clearTimeout(relogio));
  }

  // evento -> Map(id -> fn)
  const ouvintes = new Map();

  // evento -> Set of the events kept for listens still waiting for their
  // id: the host registers a listener before its answer comes back, and an
  // event it sends in between (a close request at start-up) would be lost.
  const aCaminho = new Map();

  async function listen(evento, fn) {
    if (typeof fn !== 'function') throw new TypeError('listen precisa de uma função');
    const guardados = [];
    if (!aCaminho.has(evento)) aCaminho.set(evento, new Set());
    aCaminho.get(evento).add(guardados);
    let id;
    try {
      id = await invoke('plugin:event|listen', { event: evento });
    } finally {
      const espera = aCaminho.get(evento);
      espera.delete(guardados);
      if (espera.size === 0) aCaminho.delete(evento);
    }
    if (!ouvintes.has(evento)) ouvintes.set(evento, new Map());
    ouvintes.get(evento).set(id, fn);
    for (const carga of guardados) entregar(fn, evento, id, carga);
    return async () => {
      const mapa = ouvintes.get(evento);
      if (!mapa || !mapa.delete(id)) return;
      if (mapa.size === 0) ouvintes.delete(evento);
      await invoke('plugin:event|unlisten', { event: evento, eventId: id });
    };
  }

  async function once(evento, fn) {
    let parar = null;
    let feito = false;
    parar = await listen(evento, (e) => {
      if (feito) return;
      feito = true;
      if (parar) parar();
      fn(e);
    });
    if (feito) parar();
    return parar;
  }

  function emit(evento, carga) {
    return invoke('plugin:event|emit', { event: evento, payload: carga ?? null });
  }

  // Called by the host to deliver an event. A failing listener does not stop
  // the others.
  function entregar(fn, evento, id, carga) {
    try {
      fn({ event: evento, id, payload: carga });
    } catch (e) {
      console.error(e);
    }
  }

  function receber(evento, carga) {
    for (const guardados of aCaminho.get(evento) ?? []) guardados.push(carga);
    for (const [id, fn] of [...(ouvintes.get(evento) ?? [])]) entregar(fn, evento, id, carga);
  }

  Object.defineProperty(window, '__corvalindo__', {
    value: Object.freeze({ invoke, listen, once, emit, ErroComando, __receber: receber }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
