// A second start of the PDF program hands its command line to the running
// one and ends; the running page hears "arquivos-pendentes" and takes the
// queue and the action. The editors start independent processes. Runs the
// test build of the host (build/corvalindo-teste-host) under Xvfb, each test
// in its own runtime folder so no real running program is reached.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { BUILD, iniciarPrograma, removerPasta } from './programa.js';

/** Waits for the page's next console line after `marca` not yet in `vistas`, as JSON. */
function proximaLinha(p, marca, vistas, ms = 30000) {
  return p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(marca) && !vistas.has(x), ms).then((e) => {
    vistas.add(e);
    return JSON.parse(e.texto.slice(e.texto.indexOf(marca) + marca.length));
  });
}

/** Runs one more start of the test host to its end: {codigo, saida}. */
function outraPartida(argumentos, { cwd, ambiente }) {
  return new Promise((ok, falhar) => {
    const filho = spawn(join(BUILD, 'corvalindo-teste-host'), argumentos, {
      cwd,
      env: { ...process.env, CORVALINDO_DIAGNOSTICO: '1', ...ambiente },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let saida = '';
    filho.stdout.on('data', (d) => { saida += d; });
    filho.stderr.on('data', (d) => { saida += d; });
    const relogio = setTimeout(() => { filho.kill('SIGKILL'); falhar(new Error(`a segunda partida não terminou:\n${saida}`)); }, 20000);
    filho.on('error', falhar);
    filho.on('exit', (codigo) => { clearTimeout(relogio); ok({ codigo, saida }); });
  });
}

function pastasDeTeste() {
  const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-segunda-'));
  const execucao = join(pasta, 'run');
  mkdirSync(execucao, { mode: 0o700 });
  const trabalho = join(pasta, 'trabalho');
  mkdirSync(trabalho);
  return { pasta, execucao, trabalho };
}

test('segunda partida do PDF: fila, ação, evento e caminho relativo resolvido', { timeout: 120000 }, async () => {
  const { pasta, execucao, trabalho } = pastasDeTeste();
  const ambiente = { XDG_RUNTIME_DIR: execucao, CORVALINDO_TESTE_ID: 'quorvane.pdf', CORVALINDO_TESTE_PAGINA: 'segunda.html' };
  const p = iniciarPrograma('teste-host', { argumentos: ['/docs/primeiro.pdf', '--acao=assinar'], ambiente });
  const vistas = new Set();
  try {
    assert.deepEqual(await proximaLinha(p, 'pronto: ', vistas),
      { arquivo: '/docs/primeiro.pdf', fila: ['/docs/primeiro.pdf'], acao: 'assinar' });

    // The desktop's activation token of the second start reaches the
    // running window's present call.
    const token = 'corvalindo-teste/segunda_TIME4242';
    const segunda = await outraPartida(['sub/novo.pdf', '/abs/outro.P7S', 'ignorado.xyz', '--acao=lote'],
      { cwd: trabalho, ambiente: { ...ambiente, XDG_ACTIVATION_TOKEN: token } });
    assert.equal(segunda.codigo, 0, segunda.saida);
    assert.ok(!segunda.saida.includes('"diag":"pagina"'), 'a segunda partida abriu uma janela');
    assert.deepEqual(await proximaLinha(p, 'pendentes: ', vistas),
      { payload: null, fila: [join(trabalho, 'sub/novo.pdf'), '/abs/outro.P7S'], acao: 'lote' });
    await p.esperar((e) => e.diag === 'apresentar' && e.token === token);

    // Without arguments: nothing queued, the page is still told.
    const terceira = await outraPartida([], { cwd: trabalho, ambiente: { ...ambiente, DESKTOP_STARTUP_ID: 'x11-id_TIME7' } });
    assert.equal(terceira.codigo, 0, terceira.saida);
    assert.deepEqual(await proximaLinha(p, 'pendentes: ', vistas), { payload: null, fila: [], acao: null });
    await p.esperar((e) => e.diag === 'apresentar' && e.token === 'x11-id_TIME7');
  } finally {
    p.encerrar();
  }
  try {
    assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
    // Once it has ended, the next start is the running program again.
    const depois = iniciarPrograma('teste-host', { argumentos: ['/docs/depois.pdf'], ambiente });
    try {
      assert.deepEqual(await proximaLinha(depois, 'pronto: ', new Set()),
        { arquivo: '/docs/depois.pdf', fila: ['/docs/depois.pdf'], acao: null });
    } finally {
      depois.encerrar();
    }
    assert.deepEqual(await depois.fim, { codigo: 0, sinal: null });
  } finally {
    removerPasta(pasta);
  }
});

test('os editores não encaminham: cada partida é um processo com sua janela', { timeout: 120000 }, async () => {
  const { pasta, execucao, trabalho } = pastasDeTeste();
  const ambiente = { XDG_RUNTIME_DIR: execucao, CORVALINDO_TESTE_ID: 'quorvane.zevud', CORVALINDO_TESTE_PAGINA: 'segunda.html' };
  const primeira = iniciarPrograma('teste-host', { argumentos: ['/d/a.docx'], ambiente });
  const segunda = iniciarPrograma('teste-host', { argumentos: ['b.txt'], ambiente, pasta: trabalho });
  try {
    assert.deepEqual(await proximaLinha(primeira, 'pronto: ', new Set()), { arquivo: '/d/a.docx', fila: ['/d/a.docx'], acao: null });
    assert.deepEqual(await proximaLinha(segunda, 'pronto: ', new Set()),
      { arquivo: join(trabalho, 'b.txt'), fila: [join(trabalho, 'b.txt')], acao: null });
  } finally {
    primeira.encerrar();
    segunda.encerrar();
    removerPasta(pasta);
  }
  assert.deepEqual(await primeira.fim, { codigo: 0, sinal: null });
  assert.deepEqual(await segunda.fim, { codigo: 0, sinal: null });
});

// A document given by a relative path at the first start reaches the page
// as an absolute path in each of the four programs (their identifiers; the
// word processor also takes .txt), and a shared folder left open to others
// is made private again at start.
test('documento relativo da primeira partida chega absoluto nos quatro programas', { timeout: 180000 }, async () => {
  const { pasta, execucao, trabalho } = pastasDeTeste();
  const casa = join(pasta, 'casa');
  mkdirSync(join(casa, '.corvalindo'), { recursive: true, mode: 0o755 });
  chmodSync(join(casa, '.corvalindo'), 0o755);
  try {
    const casos = [
      ['quorvane.zevud', ['../contrato.docx', 'notas.txt'], ['contrato.docx', 'trabalho/notas.txt']],
      ['quorvane.vadevira', ['planilha.xlsx', 'notas.txt'], ['trabalho/planilha.xlsx']],
      ['quorvane.slide', ['./sub/apresentacao.pptx'], ['trabalho/sub/apresentacao.pptx']],
      ['quorvane.pdf', ['peticao.pdf', '--acao=assinar'], ['trabalho/peticao.pdf']],
    ];
    for (const [id, argumentos, esperados] of casos) {
      const p = iniciarPrograma('teste-host', {
        argumentos,
        pasta: trabalho,
        ambiente: { HOME: casa, XDG_RUNTIME_DIR: execucao, CORVALINDO_TESTE_ID: id, CORVALINDO_TESTE_PAGINA: 'segunda.html' },
      });
      try {
        const pronto = await proximaLinha(p, 'pronto: ', new Set());
        const fila = pronto.fila.map((c) => resolve(c));
        assert.ok(pronto.fila.every((c) => c.startsWith('/')), `${id}: ${JSON.stringify(pronto)}`);
        assert.deepEqual(fila, esperados.map((e) => join(pasta, e)), id);
        assert.equal(resolve(pronto.arquivo), fila[0], id);
      } finally {
        p.encerrar();
      }
      assert.deepEqual(await p.fim, { codigo: 0, sinal: null }, id);
    }
    assert.equal(statSync(join(casa, '.corvalindo')).mode & 0o777, 0o700);
  } finally {
    removerPasta(pasta);
  }
});

test('pasta de instâncias aberta a outros: o PDF segue sozinho e diz por quê', { timeout: 60000 }, async () => {
  const { pasta, execucao } = pastasDeTeste();
  mkdirSync(join(execucao, 'corvalindo'), { mode: 0o755 });
  chmodSync(join(execucao, 'corvalindo'), 0o755);
  const p = iniciarPrograma('teste-host', {
    ambiente: { XDG_RUNTIME_DIR: execucao, CORVALINDO_TESTE_ID: 'quorvane.pdf', CORVALINDO_TESTE_PAGINA: 'segunda.html' },
  });
  try {
    const aviso = await p.esperar((e) => e.tipo === 'stderr' && e.texto.startsWith('aviso: sem instância única'));
    assert.match(aviso.texto, /pasta de comunicação entre instâncias não é privada/);
    await proximaLinha(p, 'pronto: ', new Set());
  } finally {
    p.encerrar();
    removerPasta(pasta);
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
});
