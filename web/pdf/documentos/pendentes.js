// Work the desktop host hands over: the files and the action of the command
// line and of every second start of the program. Passes run strictly one
// after another on one job chain.

/**
 * A chain of jobs run in the order they were appended; a job that fails
 * ends quietly and the next one runs. `acrescentar(job)` answers the job's
 * end.
 */
export function criarCadeia() {
  const estado = { fim: Promise.resolve() };
  return {
    acrescentar(job) {
      const vez = estado.fim.then(() => job());
      estado.fim = vez.catch(() => {});
      return estado.fim;
    },
  };
}

/**
 * One pass over the pending work: the queued paths, then the pending file
 * (a path already taken keeps its place, so the command line's first
 * document opens once), each opened in turn, then the pending action.
 * A failing queue or action is ignored; a failing pending file ends the
 * pass before anything is opened.
 * @param {(comando: string) => Promise<any>} invocar
 * @param {{abrirCaminho: (c: string) => Promise<void>, executarAcao: (a: string) => Promise<void>}} alvo
 */
export async function drenarPendentes(invocar, { abrirCaminho, executarAcao }) {
  const caminhos = new Set();
  try {
    const fila = await invocar('take_pending_files');
    for (const c of Array.isArray(fila) ? fila : []) if (typeof c === 'string' && c !== '') caminhos.add(c);
  } catch {
    // The queue's failure is not the pass's: the pending file may still come.
  }
  const arquivo = await invocar('take_pending_file');
  if (typeof arquivo === 'string' && arquivo !== '') caminhos.add(arquivo);
  for (const c of caminhos) await abrirCaminho(c);
  try {
    const acao = await invocar('take_pending_acao');
    if (typeof acao === 'string' && acao.trim() !== '') await executarAcao(acao);
  } catch {
    // An action that fails to arrive is dropped.
  }
}

/**
 * Starts taking handed-over work (desktop only): listens to
 * "arquivos-pendentes" (one more pass each) and "open-file" (one path),
 * then runs a first pass. Any failure to reach the host ends it silently.
 * @param {() => Promise<{invocar: Function, ouvir: Function}>} obterHospedeiro
 * @param {{abrirCaminho: Function, executarAcao: Function}} alvo
 */
export async function iniciarPendentes(obterHospedeiro, alvo, cadeia = criarCadeia()) {
  let host;
  try {
    host = await obterHospedeiro();
    const passe = () => drenarPendentes(host.invocar, alvo);
    await Promise.all([
      host.ouvir('arquivos-pendentes', () => { cadeia.acrescentar(passe); }),
      host.ouvir('open-file', (e) => {
        if (typeof e?.payload === 'string' && e.payload !== '') cadeia.acrescentar(() => alvo.abrirCaminho(e.payload));
      }),
    ]);
    await cadeia.acrescentar(passe);
  } catch {
    // No host interfaces (or no listener): no handed-over work.
  }
  return cadeia;
}
