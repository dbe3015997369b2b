// Recovery in the real window: an unsaved document's copy lands in
// ~/.corvalindo/recuperacao/zevud; after kill -9 and a new start, the
// start-up bar offers it and the text comes back. Runs the test build of the
// host (build/corvalindo-teste-host) on a page bundled here from the
// recovery demo editor, with the programs' own permission list.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'esbuild';
import { iniciarPrograma, RAIZ, removerPasta } from './programa.js';

const TEXTO = 'Termos em que pede deferimento. Brasília, 14 de dezembro de 2026.';

const ENTRADA = `
import { montarDemo } from './tests/apoio/recuperacao/demo.js';
import { ganchoRecuperacao } from './web/shared/recuperacao/interface.js';
const diga = (marca, valor) => console.info(marca + ': ' + JSON.stringify(valor));
const esperar = (teste, ms = 60000) => new Promise((ok, falha) => {
  const inicio = Date.now();
  const h = setInterval(() => {
    const v = teste();
    if (v) { clearInterval(h); ok(v); } else if (Date.now() - inicio > ms) { clearInterval(h); falha(new Error('tempo esgotado')); }
  }, 100);
});
const demo = montarDemo({ produto: 'zevud' });
try {
  if (document.body.dataset.fase === '1') {
    demo.texto.value = ${JSON.stringify(TEXTO)};
    demo.texto.dispatchEvent(new Event('input'));
    await demo.servico.guardarAgora();
    diga('copia', { id: ganchoRecuperacao.idSessao() });
  } else {
    const barra = await esperar(() => document.getElementById('recBar'));
    diga('barra', barra.querySelector('.mt').textContent);
    barra.querySelector('[data-recbar=recuperar]').click();
    (await esperar(() => document.querySelector('.rec-janela [data-rec=abrir]'))).click();
    await esperar(() => !document.querySelector('.rec-janela'));
    diga('restaurado', demo.texto.value);
  }
} catch (e) {
  diga('falha', String(e && e.stack || e));
}
`;

async function montarPaginas(pasta) {
  await build({
    stdin: { contents: ENTRADA, resolveDir: RAIZ, sourcefile: 'recuperacao.js', loader: 'js' },
    bundle: true,
    format: 'esm',
    outfile: join(pasta, 'recuperacao.js'),
    loader: { '.svg': 'text' },
    logLevel: 'error',
  });
  for (const fase of ['1', '2']) {
    writeFileSync(join(pasta, `fase${fase}.html`), `<!doctype html><html lang="pt-BR"><head><meta charset="utf-8">
<title>Recuperação</title><script type="module" src="recuperacao.js"></script></head><body data-fase="${fase}"></body></html>`);
  }
}

const linha = async (p, marca, ms) => {
  const e = await p.esperar((x) => typeof x.texto === 'string' && (x.texto.includes(`${marca}: `) || x.texto.includes('falha: ')), ms);
  assert.ok(!e.texto.includes('falha: '), e.texto);
  return JSON.parse(e.texto.slice(e.texto.indexOf(`${marca}: `) + marca.length + 2));
};

test('kill -9 com documento não salvo: a cópia fica na pasta privada e volta na partida seguinte', {
  timeout: 180000,
}, async () => {
  const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-recuperacao-'));
  try {
    const casa = join(raiz, 'casa');
    const paginas = join(raiz, 'paginas');
    const execucao = join(raiz, 'run');
    mkdirSync(casa);
    mkdirSync(paginas);
    mkdirSync(execucao, { mode: 0o700 });
    await montarPaginas(paginas);
    const ambiente = (fase) => ({
      HOME: casa,
      XDG_RUNTIME_DIR: execucao,
      CORVALINDO_TESTE_ID: 'quorvane.zevud',
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
      CORVALINDO_TESTE_PAGINA: `fase${fase}.html`,
    });

    const primeira = iniciarPrograma('teste-host', { ambiente: ambiente(1) });
    let id;
    try {
      ({ id } = await linha(primeira, 'copia', 60000));
    } finally {
      primeira.encerrar('SIGKILL');
    }
    assert.equal((await primeira.fim).sinal, 'SIGKILL');
    const pasta = join(casa, '.corvalindo', 'recuperacao', 'zevud');
    assert.deepEqual(readdirSync(pasta).filter((n) => n.startsWith(id)).sort(), [`${id}.json`, `${id}.meta.json`]);
    assert.deepEqual(JSON.parse(readFileSync(join(pasta, `${id}.json`), 'utf8')), { texto: TEXTO });
    assert.equal(statSync(pasta).mode & 0o777, 0o700);
    assert.equal(statSync(join(pasta, `${id}.json`)).mode & 0o777, 0o600);

    // Started again at once: the dead window's heartbeat is still fresh, so
    // the offer comes once it lapses.
    const segunda = iniciarPrograma('teste-host', { ambiente: ambiente(2) });
    try {
      assert.match(await linha(segunda, 'barra', 90000), /sessão anterior: “Documento1”\.$/);
      assert.equal(await linha(segunda, 'restaurado', 30000), TEXTO);
    } finally {
      segunda.encerrar();
    }
    await segunda.fim;
  } finally {
    removerPasta(raiz);
  }
});
