// One piece of work handed to a worker while the page builds itself (a
// file named at start being opened): the page's side starts the worker
// and sends it one message, the worker's side answers it once.
//
// The page's thread brings the worker its script: a page that works on at
// once leaves the worker waiting, so the caller waits for `carregado`
// before it goes on.

/**
 * Starts the worker script at `endereco` (relative to the page), before
 * its work is known. Answers {carregado, pedir, encerrar}: `carregado`
 * resolves once the worker has its script, or failed to get it or was
 * ended; `pedir(dados)` sends it {bytes}, a copy of `dados` (a file's
 * bytes, an ArrayBuffer or a view, which stay the caller's), once, and
 * resolves with its one answer, or null when the worker could not start,
 * load or answer; `encerrar()` ends a worker with nothing to do. The
 * worker is ended once it answered.
 */
export function iniciarTrabalhador(endereco, { janela = globalThis } = {}) {
  let trabalhador;
  try {
    const base = janela.document?.baseURI ?? janela.location?.href;
    trabalhador = new janela.Worker(new URL(endereco, base).href);
  } catch {
    return { carregado: Promise.resolve(), pedir: () => Promise.resolve(null), encerrar() {} };
  }
  let carregou;
  const carregado = new Promise((ok) => { carregou = ok; });
  let encerrado = false;
  let responder = null;
  const encerrar = (resposta = null) => {
    encerrado = true;
    trabalhador.terminate();
    carregou();
    responder?.(resposta);
    responder = null;
  };
  trabalhador.onmessage = ({ data }) => {
    carregou();
    if (!data?.pronto) encerrar(data ?? null);
  };
  // The worker answers every failure of its own: an error here is its script not loading.
  trabalhador.onerror = (ev) => {
    ev.preventDefault?.();
    encerrar();
  };
  return {
    carregado,
    pedir(dados) {
      if (encerrado || responder) return Promise.resolve(null);
      return new Promise((ok) => {
        responder = ok;
        const bytes = (dados instanceof ArrayBuffer ? new Uint8Array(dados) : new Uint8Array(dados.buffer, dados.byteOffset, dados.byteLength)).slice();
        trabalhador.postMessage({ bytes }, [bytes.buffer]);
      });
    },
    encerrar: () => encerrar(),
  };
}

/**
 * Starts the worker script at `endereco` and sends it `dados` at once
 * (see iniciarTrabalhador). Answers {carregado, resposta}.
 */
export function trabalhoEmTrabalhador(endereco, dados, opcoes) {
  const { carregado, pedir } = iniciarTrabalhador(endereco, opcoes);
  return { carregado, resposta: pedir(dados) };
}

/** Resolves once `carregado` does, or after `ms` (a second unless told), whichever comes first. */
export function esperarCarregado(carregado, ms = 1000) {
  let relogio;
  return Promise.race([carregado, new Promise((ok) => { relogio = setTimeout(ok, ms); })])
    .finally(() => clearTimeout(relogio));
}

/**
 * The worker's side: says its script is loaded, then answers each message
 * with what `fazer(data)` resolves to ({resposta, transferir}). A failure
 * of `fazer`, or an answer that cannot be posted, answers {falhou: true}:
 * the page then does the work itself.
 */
export function atenderTrabalho(fazer, escopo = globalThis) {
  escopo.postMessage({ pronto: true });
  escopo.onmessage = async ({ data }) => {
    let feito;
    try {
      feito = await fazer(data);
    } catch {
      feito = { resposta: { falhou: true } };
    }
    try {
      escopo.postMessage(feito.resposta, feito.transferir ?? []);
    } catch {
      escopo.postMessage({ falhou: true });
    }
  };
}
