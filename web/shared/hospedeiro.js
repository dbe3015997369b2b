// The page's side of the desktop host: commands, events and the shell's
// plugins, over the channel that the host injects as globalThis.__corvalindo__.
// Every function here answers a promise; outside the desktop host each call
// rejects (test with `emDesktop()` first).
//
// File bytes never travel as JSON number arrays through the message channel
// (far too slow for documents). A binary read or write asks the host for a
// one-time ticket through the channel (the call passes the host's token and
// permission checks there), then moves the bytes with it: through the
// host's extension in the page's process (globalThis.__corvalindo_bytes__,
// straight between the file and the page's memory) where it is loaded, else
// with one fetch of "/__fs/<ticket>" on the app's own origin: GET to read,
// POST to write.

/** True when the page runs inside the desktop host. */
export const emDesktop = () => globalThis.__corvalindo__ != null;

function canal() {
  const c = globalThis.__corvalindo__;
  if (!c) throw new Error('recurso disponível só no programa instalado');
  return c;
}

/**
 * Calls a host command or shell operation ("plugin:<nome>|<op>").
 * Rejects with an Error whose message is the host's Portuguese text.
 * `opcoes.tempoLimite` (ms) bounds the wait.
 * @returns {Promise<any>}
 */
export async function invocar(comando, argumentos = {}, opcoes = {}) {
  return canal().invoke(comando, argumentos, opcoes);
}

/**
 * Listens to a host event; `fn` receives {event, id, payload}.
 * @returns {Promise<() => Promise<void>>} stops listening.
 */
export async function ouvir(evento, fn) {
  return canal().listen(evento, fn);
}

/** Sends an event to the page's own listeners through the host. */
export async function emitir(evento, carga = null) {
  return invocar('plugin:event|emit', { event: evento, payload: carga });
}

const PREFIXO_TRANSFERENCIA = '/__fs/';

// Below this size a text goes inline through the channel; above, as bytes.
const TEXTO_EM_LINHA_MAX = 64 * 1024;

async function paraBytes(dados) {
  if (dados instanceof Uint8Array) return dados;
  if (dados instanceof ArrayBuffer) return new Uint8Array(dados);
  if (ArrayBuffer.isView(dados)) return new Uint8Array(dados.buffer, dados.byteOffset, dados.byteLength);
  // A Blob posted as it is would take the web process down: read it first.
  if (dados && typeof dados.arrayBuffer === 'function') return new Uint8Array(await dados.arrayBuffer());
  throw new TypeError('dados para gravar: esperado Uint8Array, ArrayBuffer ou Blob');
}

async function erroDaTransferencia(resposta) {
  let texto = '';
  try { texto = (await resposta.text()).trim(); } catch { /* the status is enough */ }
  return new Error(texto || `falha ao transferir o arquivo (HTTP ${resposta.status})`);
}

const extensao = () => globalThis.__corvalindo_bytes__;

async function enviarBytes(comando, caminho, bytes, extra = {}) {
  const { bilhete } = await invocar(comando, { path: caminho, ...extra });
  const direto = extensao();
  if (direto) {
    await new Promise((ok, falha) => direto.gravar(bilhete, bytes, ok, (texto) => falha(new Error(texto))));
    return;
  }
  const resposta = await fetch(PREFIXO_TRANSFERENCIA + bilhete, { method: 'POST', body: bytes });
  if (!resposta.ok) throw await erroDaTransferencia(resposta);
}

async function receberBytes(bilhete) {
  const direto = extensao();
  if (direto) {
    return new Promise((ok, falha) => direto.ler(bilhete, (buffer) => ok(new Uint8Array(buffer)), (texto) => falha(new Error(texto))));
  }
  const resposta = await fetch(PREFIXO_TRANSFERENCIA + bilhete);
  if (!resposta.ok) throw await erroDaTransferencia(resposta);
  return new Uint8Array(await resposta.arrayBuffer());
}

/**
 * File system on any path. Paths are absolute texts.
 * - exists(path) -> boolean
 * - mkdir(path, {recursive}) ; without `recursive` a missing parent fails
 * - readDir(path) -> [{name, isDirectory, isFile, isSymlink}]
 * - readFile(path) -> Uint8Array
 * - readTextFile(path) -> text (UTF-8; invalid bytes reject)
 * - writeFile(path, Uint8Array|ArrayBuffer|Blob, {append}) ; replaces the file
 *   whole (through a temporary and a rename) unless `append`
 * - writeTextFile(path, text, {append})
 * - remove(path, {recursive})
 * - rename(de, para)
 * - stat(path) -> {size, mtime (ms or null), isDirectory, isFile, isSymlink}
 */
export const fs = {
  exists: (caminho) => invocar('plugin:fs|exists', { path: caminho }),
  mkdir: (caminho, { recursive = false } = {}) => invocar('plugin:fs|mkdir', { path: caminho, options: { recursive } }),
  readDir: (caminho) => invocar('plugin:fs|read_dir', { path: caminho }),
  async readFile(caminho) {
    const { bilhete } = await invocar('plugin:fs|read_file', { path: caminho });
    return receberBytes(bilhete);
  },
  readTextFile: (caminho) => invocar('plugin:fs|read_text_file', { path: caminho }),
  async writeFile(caminho, dados, { append = false } = {}) {
    await enviarBytes('plugin:fs|write_file', caminho, await paraBytes(dados), { options: { append } });
  },
  async writeTextFile(caminho, texto, { append = false } = {}) {
    const t = String(texto);
    if (t.length <= TEXTO_EM_LINHA_MAX) {
      await invocar('plugin:fs|write_text_file', { path: caminho, contents: t, options: { append } });
      return;
    }
    await enviarBytes('plugin:fs|write_text_file', caminho, new TextEncoder().encode(t), { options: { append } });
  },
  remove: (caminho, { recursive = false } = {}) => invocar('plugin:fs|remove', { path: caminho, options: { recursive } }),
  rename: (de, para) => invocar('plugin:fs|rename', { oldPath: de, newPath: para }),
  stat: (caminho) => invocar('plugin:fs|stat', { path: caminho }),
};

/**
 * Native dialogs. Filters are [{name, extensions: ['docx', ...]}].
 * - mensagem(texto, {titulo, tipo: 'info'|'warning'|'error', botoes: [rótulos]})
 *   -> the label of the chosen button, or null when closed without a choice
 * - abrir({multiplo, filtros, caminhoPadrao, titulo}) -> path, list of paths
 *   (multiplo) or null
 * - salvar({caminhoPadrao, filtros, titulo}) -> path or null
 * - pasta({caminhoPadrao, titulo}) -> folder path or null
 */
export const dialogo = {
  mensagem: (texto, { titulo, tipo, botoes } = {}) =>
    invocar('plugin:dialog|message', { message: String(texto), title: titulo, kind: tipo, buttons: botoes }, { tempoLimite: 0 }),
  abrir: ({ multiplo = false, filtros = [], caminhoPadrao, titulo } = {}) =>
    invocar('plugin:dialog|open', { multiple: multiplo, directory: false, filters: filtros, defaultPath: caminhoPadrao, title: titulo }, { tempoLimite: 0 }),
  salvar: ({ caminhoPadrao, filtros = [], titulo } = {}) =>
    invocar('plugin:dialog|save', { filters: filtros, defaultPath: caminhoPadrao, title: titulo }, { tempoLimite: 0 }),
  pasta: ({ caminhoPadrao, titulo } = {}) =>
    invocar('plugin:dialog|open', { multiple: false, directory: true, defaultPath: caminhoPadrao, title: titulo }, { tempoLimite: 0 }),
};

/**
 * The desktop's own programs: addresses (mailto:, tel:, http:, https: only)
 * in the default browser or mail program, files in their default program,
 * and a file shown selected in the file manager.
 */
export const opener = {
  abrirUrl: (url) => invocar('plugin:opener|open_url', { url: String(url) }),
  abrirCaminho: (caminho) => invocar('plugin:opener|open_path', { path: String(caminho) }),
  mostrarNaPasta: (caminho) => invocar('plugin:opener|reveal_item_in_dir', { paths: [String(caminho)] }),
};

/**
 * Path texts as the host's system writes them ("/" on Linux), computed
 * without touching the disk: extname('/a/b.docx') is '.docx' ('' when
 * none), basename(p, '.docx') drops that ending, join and normalize resolve
 * "." and "..". pastaPessoal() is the user's home folder.
 */
export const caminho = {
  basename: (p, ext) => invocar('plugin:path|basename', { path: p, ext }),
  dirname: (p) => invocar('plugin:path|dirname', { path: p }),
  extname: (p) => invocar('plugin:path|extname', { path: p }),
  join: (...partes) => invocar('plugin:path|join', { paths: partes }),
  normalize: (p) => invocar('plugin:path|normalize', { path: p }),
  resolve: (...partes) => invocar('plugin:path|resolve', { paths: partes }),
  isAbsolute: (p) => invocar('plugin:path|is_absolute', { path: p }),
  pastaPessoal: () => invocar('plugin:path|resolve_directory', { directory: 'home' }),
};

/** The running program. */
export const app = {
  identificador: () => invocar('plugin:app|identifier'),
  nome: () => invocar('plugin:app|name'),
  versao: () => invocar('plugin:app|version'),
};

const consulta = (op) => () => invocar(`plugin:window|${op}`, { label: 'main' });

/**
 * Window "main". Read-only queries, full screen, dragging by a title bar
 * (call on the mouse-button press) and destroy, which closes the window at
 * once (ask about unsaved documents first). Minimise, maximise, close and
 * show are not open to the page.
 * Sizes and positions are {width, height} / {x, y} in physical pixels.
 */
export const janela = {
  titulo: consulta('title'),
  tamanhoInterno: consulta('inner_size'),
  tamanhoExterno: consulta('outer_size'),
  posicaoInterna: consulta('inner_position'),
  posicaoExterna: consulta('outer_position'),
  fatorEscala: consulta('scale_factor'),
  emTelaCheia: consulta('is_fullscreen'),
  minimizada: consulta('is_minimized'),
  maximizada: consulta('is_maximized'),
  focada: consulta('is_focused'),
  visivel: consulta('is_visible'),
  decorada: consulta('is_decorated'),
  redimensionavel: consulta('is_resizable'),
  monitorAtual: consulta('current_monitor'),
  monitorPrincipal: consulta('primary_monitor'),
  monitores: consulta('available_monitors'),
  posicaoCursor: consulta('cursor_position'),
  tema: consulta('theme'),
  telaCheia: (ativa) => invocar('plugin:window|set_fullscreen', { label: 'main', value: Boolean(ativa) }),
  alternarMaximizar: consulta('internal_toggle_maximize'),
  arrastar: consulta('start_dragging'),
  /**
   * The sheet of the next print, {larguraMm, alturaMm, margensMm: {t, r, b,
   * l}}: GTK's print dialog starts from it instead of its own paper. Null
   * forgets it.
   */
  folhaImpressao: (folha) => invocar('plugin:window|set_print_page', {
    label: 'main',
    page: folha ? {
      width_mm: folha.larguraMm,
      height_mm: folha.alturaMm,
      ...(folha.margensMm && { margins_mm: [folha.margensMm.t, folha.margensMm.r, folha.margensMm.b, folha.margensMm.l] }),
    } : null,
  }),
  destruir: consulta('destroy'),
};

// The key presses this page has been handed. The web view hands a busy page
// its keys one at a time, while a close request reaches it at once: the
// request carries how many presses the window had passed on by then, and is
// answered once the page has had them all, so a key typed before it goes
// where it was typed and never to the question the close opens. Past the
// limit the request is answered anyway (a key the window counted may never
// come, typed while the page was loading).
const ESPERA_MAXIMA_TECLAS_MS = 3000;
let teclasRecebidas = 0;
let aoReceberTecla = null;
if (typeof window !== 'undefined' && typeof window.addEventListener === 'function') {
  window.addEventListener('keydown', () => {
    teclasRecebidas++;
    aoReceberTecla?.();
  }, true);
}

function teclasPassadas(total) {
  if (!(Number.isSafeInteger(total) && total > teclasRecebidas)) return Promise.resolve();
  return new Promise((pronto) => {
    const fim = () => {
      clearTimeout(relogio);
      aoReceberTecla = null;
      pronto();
    };
    const relogio = setTimeout(fim, ESPERA_MAXIMA_TECLAS_MS);
    // The last key's own handling (its text, its input events) ends first.
    aoReceberTecla = () => { if (teclasRecebidas >= total) setTimeout(fim, 0); };
  });
}

/** The event the host sends when the user asks to close window "main". */
export const EVENTO_PEDIDO_FECHAMENTO = 'janela:pedido-fechamento';

/**
 * Holds the window's close (title bar, Alt+F4, the desktop's close). While
 * a page has registered this, each close request calls `fn({ segurar })`
 * instead of closing the window; when `fn` (awaited) has not called
 * `segurar()`, the window is destroyed, else it stays and the page destroys
 * it later itself (`janela.destruir()`), for example after the save
 * question. A request that arrives while `fn` still runs is ignored (the
 * question is already up). If `fn` fails, the window stays.
 * Without a registration, and when the page's process does not answer,
 * the host closes the window by itself.
 * @returns {Promise<() => Promise<void>>} stops holding the close.
 */
export async function aoPedirFechamento(fn) {
  if (typeof fn !== 'function') throw new TypeError('aoPedirFechamento precisa de uma função');
  let emCurso = false;
  return ouvir(EVENTO_PEDIDO_FECHAMENTO, async ({ payload }) => {
    if (emCurso) return;
    emCurso = true;
    let segurado = false;
    try {
      await teclasPassadas(payload?.teclas);
      await fn({ segurar: () => { segurado = true; } });
    } catch (e) {
      segurado = true;
      console.error(e);
    } finally {
      emCurso = false;
    }
    if (!segurado) await janela.destruir();
  });
}

/** Starts the program again in a new process; this one ends. */
export const processo = {
  reiniciar: () => invocar('plugin:process|restart'),
};

/**
 * Updates. verificar({tempoLimite}) -> null or {version, currentVersion,
 * date, body}. baixarEInstalar(atualizacao, aoEvento) downloads and
 * installs in place where the system allows it; `aoEvento` receives
 * {event: 'Started'|'Progress'|'Finished', data}.
 */
export const atualizador = {
  verificar: ({ tempoLimite = 15000 } = {}) =>
    invocar('plugin:updater|check', { timeout: tempoLimite }, { tempoLimite: tempoLimite + 5000 }),
  async baixarEInstalar(atualizacao, aoEvento = () => {}) {
    const evento = `atualizador:${Date.now().toString(36)}${Math.random().toString(36).slice(2, 8)}`;
    const parar = await ouvir(evento, (e) => aoEvento(e.payload));
    try {
      await invocar('plugin:updater|download_and_install', { version: atualizacao?.version ?? null, onEvent: evento }, { tempoLimite: 0 });
    } finally {
      await parar();
    }
  },
};
