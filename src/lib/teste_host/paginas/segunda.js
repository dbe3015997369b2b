// What a PDF page does with second starts: on "arquivos-pendentes" it takes
// the queue and the action. Writes console lines for segunda-partida.host.test.js:
// "pronto: <JSON>" once listening, "pendentes: <JSON>" for each event.
const { invoke, listen } = window.__corvalindo__;

await listen('arquivos-pendentes', async (e) => {
  const fila = await invoke('take_pending_files');
  const acao = await invoke('take_pending_acao');
  console.info(`pendentes: ${JSON.stringify({ payload: e.payload, fila, acao })}`);
});
const inicio = {
  arquivo: await invoke('take_pending_file'),
  fila: await invoke('take_pending_files'),
  acao: await invoke('take_pending_acao'),
};
console.info(`pronto: ${JSON.stringify(inicio)}`);
