// The word processor as a lawyer uses it, in the real program under Xvfb:
// a .docx named on the command line opens on the pages; typing, Ctrl+B
// (save) and reopening keep the text and its bold; the close question
// comes only with unsaved work and "Cancelar" keeps the window; a process
// killed while editing gives its draft back at the next start; a second
// start with another file is a process of its own. Keys and clicks come
// from xdotool; the page reports each open and save on its console.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import JSZip from 'jszip';
import { iniciarPrograma, linhaDaPagina, RAIZ, removerPasta } from './programa.js';
import { cancelarDepoisNaoSalvar, digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js';
import { capturarTela } from './captura.js';

const FIXTURE = join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx');
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-'));
after(() => removerPasta(raiz));

/** Data folders that survive the program, as a user's do between starts. */
function perfil(nome) {
  const base = join(raiz, nome);
  const execucao = join(base, 'run');
  mkdirSync(execucao, { recursive: true, mode: 0o700 });
  return {
    HOME: join(base, 'casa'),
    XDG_DATA_HOME: join(base, 'dados'),
    XDG_CACHE_HOME: join(base, 'cache'),
    XDG_CONFIG_HOME: join(base, 'config'),
    XDG_RUNTIME_DIR: execucao,
  };
}

function iniciar(ambiente, argumentos = []) {
  const p = iniciarPrograma('zevud', { argumentos, ambiente });
  p.vistas = new Set();
  p.linha = (marca, ms = 60000) => linhaDaPagina(p, `zevud: ${marca} `, { vistas: p.vistas, ms });
  return p;
}


async function textoDoDocx(caminho) {
  const zip = await JSZip.loadAsync(readFileSync(caminho));
  return zip.file('word/document.xml').async('string');
}

/** A .docx of plain paragraphs, as small as Word accepts. */
async function docxDeParagrafos(caminho, paragrafos) {
  const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
  const zip = new JSZip();
  zip.file('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    + '<Default Extension="xml" ContentType="application/xml"/>'
    + '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    + '</Types>');
  zip.file('_rels/.rels', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    + '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
    + '</Relationships>');
  zip.file('word/document.xml', `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="${W}"><w:body>`
    + paragrafos.map((t) => `<w:p><w:r><w:t xml:space="preserve">${t}</w:t></w:r></w:p>`).join('')
    + '</w:body></w:document>');
  writeFileSync(caminho, await zip.generateAsync({ type: 'nodebuffer' }));
}

/** The text of each paragraph of the body, in order (empty ones included). */
const paragrafosDoXml = (xml) => (xml.match(/<w:p\/>|<w:p[ >][\s\S]*?<\/w:p>/g) ?? [])
  .map((p) => [...p.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map((m) => m[1]).join(''));

test('abrir pela linha de comando, digitar, Ctrl+B, reabrir e fechar', { timeout: 240000 }, async () => {
  const ambiente = perfil('ciclo');
  const arquivo = join(raiz, 'Petição.docx');
  copyFileSync(FIXTURE, arquivo);

  const p = iniciar(ambiente, [arquivo]);
  try {
    const aberto = await p.linha('aberto');
    assert.equal(aberto.titulo, 'Petição');
    assert.equal(aberto.sujo, false);
    assert.ok(aberto.texto.length > 100, JSON.stringify(aberto));
    // Every page laid out comes after the first screen, with the final count.
    const paginado = await p.linha('paginado');
    assert.deepEqual([paginado.paginas, paginado.paginado], [3, true]);
    const janela = await janelaDe(p);
    await esperarMs(500);
    capturarTela('zevud-pagina-inicial.png');

    // Typed at the end of the document, then made bold with Ctrl+N.
    await teclas('ctrl+End', 'Return');
    await digitar('Termos em que pede deferimento.');
    await teclas('shift+Home', 'ctrl+n', 'End');
    await esperarMs(300);
    // Ctrl+B saves; the file was not written by us: "Substituir o original".
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    const salvo = await p.linha('salvo');
    assert.equal(salvo.sujo, false);
    assert.match(salvo.fim, /Termos em que pede deferimento\.\n*$/);

    // Two more tabs for the record.
    const stdout = await xdotool('getwindowgeometry', '--shell', janela);
    assert.match(stdout, /WIDTH=\d+/);
    for (const [x, nome] of [[190, 'inserir'], [245, 'layout']]) {
      await xdotool('mousemove', '--window', janela, String(x), '46', 'click', '1');
      await esperarMs(400);
      capturarTela(`zevud-aba-${nome}.png`);
    }
    // Clean document: the window closes without a question.
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });

  const xml = await textoDoDocx(arquivo);
  const run = xml.slice(xml.lastIndexOf('<w:r>', xml.indexOf('Termos em que pede')), xml.indexOf('Termos em que pede'));
  assert.match(run, /<w:b\/>|<w:b w:val="(1|true)"\/>/, 'o texto digitado em negrito ficou em negrito');

  // Reopened: the same text; unsaved typing brings the close question.
  const q = iniciar(ambiente, [arquivo]);
  try {
    const reaberto = await q.linha('aberto');
    assert.match(reaberto.fim, /Termos em que pede deferimento\.\n*$/);
    await janelaDe(q);
    await teclas('ctrl+End');
    await digitar(' Nestes termos.');
    await esperarMs(1000);
    await cancelarDepoisNaoSalvar(q, 'zevud-pergunta-fechar.png');
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null });
  assert.doesNotMatch(await textoDoDocx(arquivo), /Nestes termos/);
});

// The first key typed into a new, empty paragraph once went into a paragraph
// of its own before it in WebKit, and the empty one was saved after the text.
test('digitar num parágrafo novo e no início (Ctrl+Home) e salvar grava só os parágrafos do documento', { timeout: 120000 }, async () => {
  const ambiente = perfil('paragrafos');
  const arquivo = join(raiz, 'Pedido.docx');
  await docxDeParagrafos(arquivo, ['Senhor Juiz', 'Termos em que pede deferimento.']);
  const p = iniciar(ambiente, [arquivo]);
  try {
    assert.equal((await p.linha('aberto')).blocos, 2);
    // End is the web view's own move along the laid-out line: on a busy
    // machine it can come before the page's layout, or before the page has
    // taken the window's focus, and go nowhere.
    await p.linha('paginado');
    await janelaDe(p);
    await esperarMs(500);
    await teclas('End');
    await digitar(' de Direito');
    await teclas('ctrl+End', 'Return');
    await digitar('Nestes termos.');
    await teclas('ctrl+Home');
    await digitar('Ao ');
    await esperarMs(500);
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    assert.equal((await p.linha('salvo')).blocos, 3);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
  assert.deepEqual(paragrafosDoXml(await textoDoDocx(arquivo)), ['Ao Senhor Juiz de Direito', 'Termos em que pede deferimento.', 'Nestes termos.']);
});

test('kill -9 durante a edição: o rascunho volta na próxima partida, ainda alterado', { timeout: 120000 }, async () => {
  const ambiente = perfil('queda');
  const p = iniciar(ambiente);
  try {
    const pronto = await p.linha('pronto');
    assert.equal(pronto.titulo, 'Documento1');
    await janelaDe(p);
    await digitar('Prazo de quinze dias');
    // The draft is written 700 ms after the last change, and WebKit puts
    // local storage on disk a few seconds after that.
    await esperarMs(10000);
  } finally {
    p.encerrar('SIGKILL');
  }
  assert.equal((await p.fim).sinal, 'SIGKILL');

  const q = iniciar(ambiente);
  try {
    const pronto = await q.linha('pronto');
    assert.deepEqual([pronto.texto.trim(), pronto.sujo], ['Prazo de quinze dias', true]);
  } finally {
    q.encerrar();
  }
  await terminar(q);
});

test('segunda partida com outro arquivo é outro processo, com o seu documento', { timeout: 120000 }, async () => {
  const ambiente = perfil('segunda');
  const primeiro = join(raiz, 'Contrato.docx');
  const segundo = join(raiz, 'notas.txt');
  copyFileSync(FIXTURE, primeiro);
  execFileSync('sh', ['-c', `printf 'Reunião às 14h\\r\\nLevar procuração\\r\\n' > '${segundo}'`]);
  const a = iniciar(ambiente, [primeiro]);
  let b;
  try {
    assert.equal((await a.linha('aberto')).titulo, 'Contrato');
    b = iniciar(ambiente, [segundo]);
    const aberto = await b.linha('aberto');
    assert.deepEqual([aberto.titulo, aberto.texto], ['notas', 'Reunião às 14h\nLevar procuração']);
    assert.notEqual(a.processo.pid, b.processo.pid);
    assert.equal(a.processo.exitCode, null, 'a primeira janela terminou com a segunda partida');
  } finally {
    a.encerrar();
    b?.encerrar();
  }
  await terminar(a);
  if (b) await terminar(b);
});

test('Shift+Tab num parágrafo comum fica no documento: o que se digita depois é salvo', { timeout: 240000 }, async () => {
  const ambiente = perfil('shift-tab');
  const arquivo = join(raiz, 'Tabulação.docx');
  await docxDeParagrafos(arquivo, ['Parágrafo de abertura']);
  const p = iniciar(ambiente, [arquivo]);
  try {
    await p.linha('aberto');
    await janelaDe(p);
    await esperarMs(500);
    await teclas('ctrl+End', 'Return');
    await digitar('abc');
    // GTK names Shift+Tab ISO_Left_Tab.
    await teclas('shift+Tab');
    await digitar('def');
    await teclas('shift+ISO_Left_Tab');
    await digitar('ghi');
    await esperarMs(300);
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    const salvo = await p.linha('salvo');
    assert.match(salvo.fim, /abcdefghi\n*$/);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
  assert.deepEqual(paragrafosDoXml(await textoDoDocx(arquivo)).filter(Boolean), ['Parágrafo de abertura', 'abcdefghi']);
});
