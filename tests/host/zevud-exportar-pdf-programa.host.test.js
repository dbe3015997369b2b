// The PDF export in the real word processor under Xvfb: Arquivo › Exportar ›
// "Criar documento PDF", the export dialog, the progress, the system's save
// dialog, "PDF salvo" with "Assinar este PDF" (the PDF program gets the file
// and the action) and "Abrir arquivo" (the desktop's default PDF program,
// found through the XDG MIME database, gets the file), and "Criar PDF e
// assinar…" handing the saved file straight to the PDF program. Clicks go to
// points of the 1280 x 820 window; the page reports each step on its console.
// Screenshots go to test-results/.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { iniciarPrograma, linhaDaPagina, RAIZ, removerPasta } from './programa.js';
import { capturarTela } from './captura.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js';
import { docxLongo } from '../../web/zevud/testes/docxLongo.js';

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-exportar-pdf-programa-'));
after(() => removerPasta(raiz));
const ferramenta = (programa, ...args) => execFileSync(programa, args, { encoding: 'utf8' });

// Points of the 1280 x 820 window at 100 %: the "Arquivo" tab, then the
// backstage's "Exportar" entry and the rows of its page.
const PONTO = { arquivo: [35, 47], exportar: [70, 326], criarPdf: [710, 81], criarEAssinar: [710, 119] };
const clicar = (janela, [x, y]) => xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1');

function perfil(nome) {
  const pasta = join(raiz, nome);
  const dados = join(pasta, 'dados');
  const execucao = join(pasta, 'run');
  for (const p of [pasta, join(pasta, 'casa'), dados, join(pasta, 'config'), join(pasta, 'docs')]) mkdirSync(p, { recursive: true });
  mkdirSync(execucao, { mode: 0o700 });
  // The PDF program where a user install puts it: a script that records its
  // argv. Both scripts write their record whole (a file moved in place): the
  // test reads it as soon as it exists.
  const instalacao = join(dados, 'Corvalindo PDF e Selarium');
  mkdirSync(instalacao);
  writeFileSync(join(instalacao, 'corvalindo-pdf'), '#!/bin/sh\nprintf \'%s\\n\' "$@" > "$CORVALINDO_TESTE_SAIDA.tmp" && mv "$CORVALINDO_TESTE_SAIDA.tmp" "$CORVALINDO_TESTE_SAIDA"\n');
  chmodSync(join(instalacao, 'corvalindo-pdf'), 0o755);
  // The desktop's PDF program through the XDG MIME database: a script that records the file it opens.
  const leitor = join(pasta, 'leitor-pdf');
  writeFileSync(leitor, `#!/bin/sh\nprintf '%s\\n' "$@" > '${join(pasta, 'aberto.tmp')}' && mv '${join(pasta, 'aberto.tmp')}' '${join(pasta, 'aberto.txt')}'\n`);
  chmodSync(leitor, 0o755);
  mkdirSync(join(dados, 'applications'));
  writeFileSync(join(dados, 'applications', 'leitor-pdf-teste.desktop'),
    `[Desktop Entry]\nType=Application\nName=Leitor de PDF de teste\nExec=${leitor} %f\nMimeType=application/pdf;\n`);
  writeFileSync(join(pasta, 'config', 'mimeapps.list'), '[Default Applications]\napplication/pdf=leitor-pdf-teste.desktop\n');
  const ambiente = {
    HOME: join(pasta, 'casa'), XDG_DATA_HOME: dados, XDG_CONFIG_HOME: join(pasta, 'config'), XDG_CACHE_HOME: join(pasta, 'cache'),
    XDG_RUNTIME_DIR: execucao, CORVALINDO_TESTE_SAIDA: join(pasta, 'argv.txt'),
  };
  return { pasta, ambiente, argv: join(pasta, 'argv.txt'), aberto: join(pasta, 'aberto.txt'), docs: join(pasta, 'docs') };
}

/**
 * Types `caminho` into the system's save dialog (the newest window of the
 * program, waited for: a long document's PDF is made before it opens) and
 * confirms.
 */
async function responderSalvar(p, janela, caminho) {
  let janelas = [];
  for (const limite = Date.now() + 300000; !janelas.length && Date.now() < limite;) {
    await esperarMs(500);
    const achadas = await xdotool('search', '--onlyvisible', '--pid', String(p.processo.pid)).catch(() => '');
    janelas = achadas.split('\n').filter((j) => j && j !== janela);
  }
  assert.ok(janelas.length, 'the save dialog did not open');
  await esperarMs(1000);
  await xdotool('windowfocus', '--sync', janelas[janelas.length - 1]);
  await teclas('ctrl+a');
  await digitar(caminho);
  await esperarMs(400);
  await teclas('Return');
}

async function comecarExportacao(p, janela, linha, ponto) {
  await clicar(janela, PONTO.arquivo);
  await esperarMs(1200);
  await clicar(janela, PONTO.exportar);
  await esperarMs(1200);
  capturarTela('zevud-exportar-pdf-bastidores.png');
  await clicar(janela, ponto);
  return linha('pdf-opcoes');
}

test('programa: Arquivo › Exportar › Criar documento PDF, salvar, "PDF salvo" com o aviso e "Assinar este PDF"', { timeout: 300000 }, async () => {
  const { ambiente, argv, aberto: abertoTxt, docs } = perfil('estrada');
  const documento = join(docs, 'Petição inicial.docx');
  copyFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'), documento);
  const p = iniciarPrograma('zevud', { argumentos: [documento], ambiente });
  const vistas = new Set();
  const linha = (marca, ms = 60000) => linhaDaPagina(p, `zevud: ${marca} `, { vistas, ms });
  try {
    const aberto = await linha('aberto');
    await linha('paginado');
    const janela = await janelaDe(p);
    await esperarMs(1000);
    assert.deepEqual(await comecarExportacao(p, janela, linha, PONTO.criarPdf), { total: aberto.paginas });
    await esperarMs(800);
    capturarTela('zevud-exportar-pdf-dialogo.png');
    await teclas('Return');
    await linha('pdf-progresso');
    capturarTela('zevud-exportar-pdf-progresso.png');
    const destino = join(docs, 'Petição inicial.pdf');
    await responderSalvar(p, janela, destino);
    const salvo = await linha('pdf-salvo', 120000);
    assert.equal(salvo.caminho, destino);
    assert.equal(salvo.paginas, aberto.paginas);
    assert.equal(readFileSync(destino).length, salvo.bytes);
    assert.match(ferramenta('qpdf', '--check', destino), /No syntax or stream encoding errors found/);
    assert.deepEqual((await linha('pdf-mensagem')).botoes, ['Abrir arquivo', 'Assinar este PDF', 'Fechar']);
    await esperarMs(800);
    capturarTela('zevud-exportar-pdf-salvo.png');
    // "Assinar este PDF": Tab from the default button to the next one.
    await teclas('Tab', 'Return');
    assert.deepEqual(await linha('pdf-assinar'), { caminho: destino, ok: true });
    for (let i = 0; i < 50 && !existsSync(argv); i++) await esperarMs(100);
    assert.deepEqual(readFileSync(argv, 'utf8').trim().split('\n'), [destino, '--acao=assinar']);

    // Again, and "Abrir arquivo": the desktop's default PDF program gets the file.
    await comecarExportacao(p, janela, linha, PONTO.criarPdf);
    await esperarMs(800);
    await teclas('Return');
    const segundo = join(docs, 'Petição inicial 2.pdf');
    await responderSalvar(p, janela, segundo);
    assert.equal((await linha('pdf-salvo', 120000)).caminho, segundo);
    await linha('pdf-mensagem');
    await esperarMs(500);
    await teclas('Return');
    assert.deepEqual(await linha('pdf-aberto'), { como: 'programa' });
    for (let i = 0; i < 50 && !existsSync(abertoTxt); i++) await esperarMs(100);
    assert.equal(readFileSync(abertoTxt, 'utf8').trim(), segundo);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
});

test('programa: "Criar PDF e assinar…" salva e entrega o arquivo ao programa de PDF', { timeout: 300000 }, async () => {
  const { ambiente, argv, docs } = perfil('assinar');
  const documento = join(docs, 'Contrato.docx');
  copyFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'), documento);
  const p = iniciarPrograma('zevud', { argumentos: [documento], ambiente });
  const vistas = new Set();
  const linha = (marca, ms = 60000) => linhaDaPagina(p, `zevud: ${marca} `, { vistas, ms });
  try {
    await linha('aberto');
    await linha('paginado');
    const janela = await janelaDe(p);
    await esperarMs(1000);
    await comecarExportacao(p, janela, linha, PONTO.criarEAssinar);
    await esperarMs(800);
    await teclas('Return');
    const destino = join(docs, 'Contrato.pdf');
    await responderSalvar(p, janela, destino);
    assert.equal((await linha('pdf-salvo', 120000)).caminho, destino);
    assert.deepEqual(await linha('pdf-assinar'), { caminho: destino, ok: true });
    for (let i = 0; i < 50 && !existsSync(argv); i++) await esperarMs(100);
    assert.deepEqual(readFileSync(argv, 'utf8').trim().split('\n'), [destino, '--acao=assinar']);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
});

// A long document shows its first screen first and lays the rest out in
// slices: an export started as soon as that screen is up takes every page.
test('programa: exportar logo ao abrir uma petição de 300 páginas leva todas as páginas ao PDF', { timeout: 600000 }, async () => {
  const { ambiente, docs } = perfil('longo');
  const documento = join(docs, 'Petição longa.docx');
  const modelo = readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'));
  writeFileSync(documento, await docxLongo(modelo, 300));
  const p = iniciarPrograma('zevud', { argumentos: [documento], ambiente });
  const vistas = new Set();
  const linha = (marca, ms = 120000) => linhaDaPagina(p, `zevud: ${marca} `, { vistas, ms });
  try {
    const aberto = await linha('aberto');
    const janela = await janelaDe(p);
    // Each click as soon as the backstage says its page is up.
    await clicar(janela, PONTO.arquivo);
    await linha('bastidores');
    await clicar(janela, PONTO.exportar);
    await linha('bastidores');
    await clicar(janela, PONTO.criarPdf);
    const { total } = await linha('pdf-opcoes');
    const { paginas } = await linha('paginado');
    const quando = (...trechos) => p.eventos.find((e) => typeof e.texto === 'string' && trechos.every((t) => e.texto.includes(t))).ms;
    const cedo = quando('zevud: bastidores ', '"pagina":"export"') < quando('zevud: paginado ');
    console.log(`# primeira tela: ${aberto.paginas} página(s); clique em "Criar documento PDF" ${cedo ? 'antes' : 'depois'} `
      + `de dispostas todas; opções: ${total}; paginado: ${paginas}`);
    assert.equal(total, paginas);
    await esperarMs(800);
    await teclas('Return');
    const destino = join(docs, 'Petição longa.pdf');
    await responderSalvar(p, janela, destino);
    const salvo = await linha('pdf-salvo', 400000);
    assert.equal(salvo.paginas, paginas);
    assert.match(ferramenta('pdfinfo', destino), new RegExp(`^Pages:\\s+${paginas}$`, 'm'));
    const texto = ferramenta('pdftotext', '-f', String(paginas - 2), '-l', String(paginas), destino, '-');
    assert.match(texto, /Capítulo 300\b/);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
});
