// Test support for page tests of the services that talk to the desktop host:
// a scripted stand-in for the host's channel (window.__corvalindo__), a fake
// disk behind the bulk-transfer address, scripted File System Access
// pickers, and a fake clock. Installed by a test entry before the services
// load, since they decide their mode when the module loads.

/**
 * Scripted host. `window.roteiro` maps a command to its answer: a value, a
 * function of the arguments (may return a promise or throw), or
 * {erro: 'text'} to reject with that text. Commands without an entry reject
 * with the host's "comando desconhecido" text. Every call is recorded in
 * `window.chamadas` as {cmd, args}. The fake disk `window.disco` maps a path
 * to its bytes (Uint8Array) or to {erro: 'text'}.
 */
export function instalarShell() {
  const chamadas = [];
  const roteiro = {};
  const disco = new Map();
  const ouvintes = new Map();
  const bilhetes = new Map();
  let serie = 0;
  const falha = (texto) => Object.assign(new Error(texto), { name: 'ErroComando' });

  const padrao = {
    'plugin:fs|read_file': ({ path }) => {
      const item = disco.get(path);
      if (!item) throw falha(`Arquivo ou diretório inexistente (os error 2): ${path}`);
      if (item.erro !== undefined) throw falha(item.erro);
      const bilhete = `b${++serie}`;
      bilhetes.set(bilhete, { ler: item });
      return { bilhete };
    },
    'plugin:fs|write_file': ({ path }) => {
      const bilhete = `b${++serie}`;
      bilhetes.set(bilhete, { gravar: path });
      return { bilhete };
    },
    'plugin:event|listen': ({ event }) => {
      const id = ++serie;
      ouvintes.set(id, event);
      return id;
    },
    'plugin:event|unlisten': ({ eventId }) => {
      ouvintes.delete(eventId);
      return null;
    },
  };

  const handlers = new Map();
  window.__corvalindo__ = {
    async invoke(cmd, args = {}) {
      chamadas.push({ cmd, args: JSON.parse(JSON.stringify(args ?? {})) });
      const r = Object.hasOwn(roteiro, cmd) ? roteiro[cmd] : padrao[cmd];
      if (r === undefined) throw falha(`comando desconhecido: ${cmd}`);
      if (typeof r === 'function') return r(args);
      if (r && typeof r === 'object' && typeof r.erro === 'string') throw falha(r.erro);
      return r;
    },
    async listen(evento, fn) {
      const id = await this.invoke('plugin:event|listen', { event: evento });
      handlers.set(id, { evento, fn });
      return async () => {
        handlers.delete(id);
        await this.invoke('plugin:event|unlisten', { event: evento, eventId: id });
      };
    },
  };
  /** Delivers a host event to the page's listeners. */
  window.emitirEvento = (evento, payload) => {
    for (const { evento: e, fn } of handlers.values()) if (e === evento) fn({ event: evento, payload });
  };

  const fetchReal = window.fetch.bind(window);
  window.fetch = async (alvo, opcoes = {}) => {
    const url = new URL(String(alvo), location.href);
    if (!url.pathname.startsWith('/__fs/')) return fetchReal(alvo, opcoes);
    const pedido = bilhetes.get(url.pathname.slice(6));
    bilhetes.delete(url.pathname.slice(6));
    if (!pedido) return new Response('bilhete inválido', { status: 404 });
    if (pedido.ler) return new Response(pedido.ler.slice());
    const item = disco.get(pedido.gravar);
    if (item?.erro !== undefined) return new Response(item.erro, { status: 500 });
    disco.set(pedido.gravar, new Uint8Array(await new Response(opcoes.body).arrayBuffer()));
    return new Response(null, { status: 204 });
  };

  Object.assign(window, { chamadas, roteiro, disco });
}

/**
 * Scripted File System Access pickers. `window.pickers` holds what the next
 * call answers: {abrir: {name, bytes} | {erro}, salvar: {name} | {erro}};
 * each call is recorded in `window.chamadasPicker`; a handle's writes land in
 * `handle.gravado` (text), and a handle made with `falhar: true` refuses them.
 */
export function instalarPickers() {
  const chamadasPicker = [];
  const pickers = {};
  const criarHandle = (name, bytes = new Uint8Array(), { falhar = false } = {}) => ({
    kind: 'file',
    name,
    gravado: null,
    async getFile() { return new File([bytes], name); },
    async createWritable() {
      if (falhar) throw new DOMException('permissão negada', 'NotAllowedError');
      const handle = this;
      const partes = [];
      return {
        async write(dado) { partes.push(dado); },
        async close() { handle.gravado = await new Blob(partes).text(); },
        async abort() {},
      };
    },
  });
  const responder = (tipo, opcoes) => {
    chamadasPicker.push({ tipo, opcoes: JSON.parse(JSON.stringify(opcoes ?? {})) });
    const r = pickers[tipo];
    if (!r || r.erro) return Promise.reject(new DOMException(r?.erro ?? 'cancelado', 'AbortError'));
    return Promise.resolve(r);
  };
  window.showOpenFilePicker = async (opcoes) => {
    const r = await responder('abrir', opcoes);
    return [criarHandle(r.name, new TextEncoder().encode(r.texto ?? ''))];
  };
  window.showSaveFilePicker = async (opcoes) => {
    const r = await responder('salvar', opcoes);
    return (window.ultimoHandle = criarHandle(r.name));
  };
  Object.assign(window, { chamadasPicker, pickers, criarHandle });
}

/** Removes the File System Access pickers, as in browsers that have none. */
export function semPickers() {
  window.showOpenFilePicker = undefined;
  window.showSaveFilePicker = undefined;
}

/**
 * Fake clock for setTimeout and setInterval. `relogio.avancar(ms)` runs every
 * timer due within `ms`, in time order, letting pending promise chains run
 * between them; `esperar()` yields one real turn of the event loop.
 */
export function instalarRelogio() {
  const esperarReal = window.setTimeout.bind(window);
  const esperar = () => new Promise((r) => esperarReal(r, 0));
  const timers = new Map();
  let agora = 0;
  let serie = 0;
  const agendar = (fn, ms, repetir) => {
    const id = ++serie;
    timers.set(id, { fn, quando: agora + Math.max(0, Number(ms) || 0), intervalo: repetir ? Math.max(1, Number(ms) || 0) : 0 });
    return id;
  };
  window.setTimeout = (fn, ms) => agendar(fn, ms, false);
  window.setInterval = (fn, ms) => agendar(fn, ms, true);
  window.clearTimeout = (id) => timers.delete(id);
  window.clearInterval = (id) => timers.delete(id);
  window.relogio = {
    get agora() { return agora; },
    async avancar(ms) {
      const fim = agora + ms;
      for (;;) {
        await esperar();
        let proximo = null;
        for (const [id, t] of timers) if (t.quando <= fim && (!proximo || t.quando < proximo[1].quando)) proximo = [id, t];
        if (!proximo) break;
        const [id, t] = proximo;
        agora = t.quando;
        if (t.intervalo) t.quando += t.intervalo;
        else timers.delete(id);
        t.fn();
      }
      agora = fim;
      await esperar();
      await esperar();
    },
  };
  window.esperar = esperar;
}
