// A test reporter that writes only the failed tests, each with its place and
// the first lines of its error. The runners print it after the whole run, so
// the failures can be read at the end of a long log.
export default async function* relatorioFalhas(eventos) {
  for await (const { type, data } of eventos) {
    // A todo test may fail without failing the run.
    if (type !== 'test:fail' || data.details?.type === 'suite' || (data.todo !== undefined && data.todo !== false)) continue;
    const erro = data.details?.error;
    const mensagem = String(erro?.cause?.message ?? erro?.cause ?? erro?.message ?? '')
      .split('\n').slice(0, 14).map((linha) => `    ${linha}`).join('\n');
    const lugar = data.file ? ` (${data.file}${data.line ? `:${data.line}` : ''})` : '';
    yield `- ${data.name}${lugar}\n${mensagem}\n`;
  }
}
