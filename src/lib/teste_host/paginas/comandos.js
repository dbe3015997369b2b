// Calls every host command from inside the real window and writes what came
// back as one console line, "resultado: <JSON>", for comandos.host.test.js.
const { invoke } = window.__corvalindo__;
const r = {};
const tentar = async (nome, comando, argumentos) => {
  try {
    r[nome] = { ok: await invoke(comando, argumentos) };
  } catch (e) {
    r[nome] = { erro: String(e) };
  }
  return r[nome];
};
const base64 = (bytes) => btoa(String.fromCharCode(...new Uint8Array(bytes)));

await tentar('arquivo', 'take_pending_file');
await tentar('arquivoDeNovo', 'take_pending_file');
await tentar('acao', 'take_pending_acao');
await tentar('fila', 'take_pending_files');
await tentar('filaDeNovo', 'take_pending_files');

await tentar('gravar', 'gravar_compartilhado', { nome: 'certificados.json', texto: '["ab"]\n' });
await tentar('ler', 'ler_compartilhado', { nome: 'certificados.json' });
await tentar('lerProibido', 'ler_compartilhado', { nome: '../certificados.json' });
await tentar('gravarProibido', 'gravar_compartilhado', { nome: 'CERTIFICADOS.JSON', texto: 'x' });

await tentar('abrir', 'abrir_programa', { produto: 'pdf', arquivo: '/tmp/petição final.pdf', acao: 'assinar' });
await tentar('abrirOutro', 'abrir_programa', { produto: 'PDF' });

await tentar('escolher', 'escolher_padrao', { ext: 'pdf' });
await tentar('padrao', 'ext_padrao', { ext: 'pdf' });
await tentar('escolherDoc', 'escolher_padrao', { ext: 'doc' });

await tentar('diagnostico', 'diagnostico_certificados');
const lista = await tentar('lista', 'listar_certificados');
const certificado = (lista.ok ?? []).find((c) => c.titular.startsWith('FULANO DE TAL'));
r.chaves = certificado ? Object.keys(certificado) : null;
if (certificado) {
  await tentar('cadeia', 'cadeia_certificados', { id: certificado.id });
  const dados = new TextEncoder().encode('Petição inicial, versão final.\n');
  const resumoB64 = base64(await crypto.subtle.digest('SHA-256', dados));
  // Two signatures at once, and a plain command while they run.
  const [a, b, c] = await Promise.allSettled([
    invoke('assinar_resumo', { id: certificado.id, algoritmo: 'SHA-256', resumoB64 }),
    invoke('assinar_resumo', { id: certificado.id, algoritmo: 'SHA-256', resumoB64 }),
    invoke('take_pending_file'),
  ]);
  r.assinaturas = [a, b, c].map((x) => (x.status === 'fulfilled' ? { ok: x.value } : { erro: String(x.reason) }));
  await tentar('resumoRuim', 'assinar_resumo', { id: certificado.id, algoritmo: 'sha-256', resumoB64 });
}
await tentar('cadeiaIdRuim', 'cadeia_certificados', { id: 'xyz' });
await tentar('semArgumento', 'assinar_resumo', { id: 'ab', resumoB64: 'AA==' });
await tentar('desconhecido', 'Take_pending_file');

console.info(`resultado: ${JSON.stringify(r)}`);
