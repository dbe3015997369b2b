// The four real programs under Xvfb: each opens its entry page from the
// embedded files, the page round-trips a command over the channel, and
// closing the window ends the process.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PROGRAMAS, iniciarPrograma, processosDePagina } from './programa.js';

for (const { codigo, nome, pagina } of PROGRAMAS) {
  test(`corvalindo-${codigo} abre ${pagina}, responde pelo canal e fecha`, async () => {
    const p = iniciarPrograma(codigo);
    try {
      const carregada = await p.esperar((e) => e.diag === 'pagina');
      assert.equal(carregada.uri, `corvalindo://app/${pagina}`);
      const versao = await p.esperar((e) => e.diag === 'comando' && e.comando === 'plugin:app|version');
      assert.equal(versao.ok, true);
      // The page logs what it received, so the answer made it back.
      await p.esperar((e) => e.tipo === 'stderr' && e.texto.includes(`CONSOLE INFO canal: ${nome} 0.4.20`));
      assert.equal(p.eventos.filter((e) => e.diag === 'nao-encontrado').length, 0, 'a página pediu arquivos que não existem');
      assert.equal(p.eventos.filter((e) => /CONSOLE (ERROR|SECURITY)/.test(e.texto ?? '')).length, 0);
      // The start's stages for diagnosing a slow start, in order, the page's
      // process asked for before the window is made.
      const etapas = p.eventos.filter((e) => e.diag === 'etapa');
      assert.deepEqual(etapas.map((e) => e.etapa), ['inicio', 'configuracao', 'instancia', 'gtk', 'abrir', 'plugins',
        'contexto-web', 'vista', 'carregar', 'janela', 'preparado', 'carga-iniciada', 'carga-confirmada']);
      assert.ok(etapas.every((e, i) => e.ms_processo >= 0 && (i === 0 || e.ms_processo >= etapas[i - 1].ms_processo)),
        JSON.stringify(etapas));
      assert.ok(p.eventos.some((e) => e.diag === 'arquivo' && e.caminho === `/${pagina}` && e.us >= 0));
    } finally {
      p.encerrar();
    }
    assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
  });
}

test('sem tela o programa termina com 101 e a mensagem de falha', async () => {
  const p = iniciarPrograma('zevud', { ambiente: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined } });
  const fim = await p.fim;
  assert.equal(fim.codigo, 101);
  assert.ok(p.eventos.some((e) => e.tipo === 'stderr' && e.texto.startsWith('erro ao iniciar o aplicativo: ')),
    JSON.stringify(p.eventos));
});

test('se o processo da página morre, a página de entrada volta a carregar', async () => {
  const p = iniciarPrograma('pdf');
  try {
    await p.esperar((e) => e.diag === 'comando' && e.comando === 'plugin:app|version');
    const [pagina] = processosDePagina(p.processo.pid);
    assert.ok(pagina, 'processo da página não encontrado');
    process.kill(pagina, 'SIGKILL');
    await p.esperar((e) => e.diag === 'pagina-perdida');
    const depois = p.eventos.length;
    await p.esperar((e) => e.diag === 'comando' && e.comando === 'plugin:app|version' && p.eventos.indexOf(e) >= depois);
    assert.equal(p.eventos.filter((e) => e.diag === 'pagina').length, 2);
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
});
