// Word 97-2003 files in the real word processor under Xvfb: a .doc named
// on the command line opens as a new copy titled after the file, with the
// message about the old format and its header logo; Ctrl+B asks where to
// save the .docx, which LibreOffice (when installed) reads back; the open
// dialog road (Arquivo › Abrir › Procurar…) opens one too. In the
// web view itself, refusals and hostile containers end in the converter's
// Portuguese sentences and the page stays alive.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import JSZip from 'jszip';
import { iniciarPrograma, linhaDaPagina, RAIZ, removerPasta } from './programa.js';
import { digitar, janelaDe, pedirFechamento, responderDialogoArquivo, teclas, terminar, xdotool } from './xdotool.js';
import { capturarTela } from './captura.js';
import { converterNaJanela } from './docNaJanela.js';
import { construirCfb, definirFat } from '../apoio/cfb.js';
import { MENSAGENS_DOC } from '../../web/zevud/doc/erros.js';

const FIXTURES = join(RAIZ, 'web', 'zevud', 'doc', 'fixtures');
const ler = (nome) => readFileSync(join(FIXTURES, nome));
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-doc-'));
after(() => removerPasta(raiz));

function perfil(nome) {
  const base = join(raiz, nome);
  const execucao = join(base, 'run');
  mkdirSync(execucao, { recursive: true, mode: 0o700 });
  mkdirSync(join(base, 'casa'), { recursive: true });
  return {
    HOME: join(base, 'casa'),
    XDG_DATA_HOME: join(base, 'dados'),
    XDG_CACHE_HOME: join(base, 'cache'),
    XDG_CONFIG_HOME: join(base, 'config'),
    XDG_RUNTIME_DIR: execucao,
  };
}

test('um .doc pela linha de comando: cópia nova, a mensagem, o logotipo do cabeçalho; Ctrl+B grava um .docx', { timeout: 240000 }, async () => {
  const ambiente = perfil('linha');
  const arquivo = join(raiz, 'contrato antigo.doc');
  const destino = join(raiz, 'contrato antigo.docx');
  copyFileSync(join(FIXTURES, 'py-cabecalhos.doc'), arquivo);
  const p = iniciarPrograma('zevud', { argumentos: [arquivo], ambiente });
  const vistas = new Set();
  const linha = (marca) => linhaDaPagina(p, `zevud: ${marca} `, { vistas, ms: 60000 });
  try {
    const aberto = await linha('aberto');
    assert.equal(aberto.titulo, 'contrato antigo');
    assert.equal(aberto.sujo, false);
    assert.match(aberto.texto, /Corpo do documento/);
    const janela = await janelaDe(p);
    await esperarMs(1500);
    capturarTela('zevud-doc-mensagem.png');
    await teclas('Return');
    await esperarMs(800);
    // The first page has its own header ("Capa"); a page break shows the second page's, with the letterhead.
    const geometria = await xdotool('getwindowgeometry', '--shell', janela);
    const largura = Number(/WIDTH=(\d+)/.exec(geometria)[1]);
    const altura = Number(/HEIGHT=(\d+)/.exec(geometria)[1]);
    await xdotool('mousemove', '--window', janela, String(Math.round(largura / 2)), String(Math.round(altura / 2)), 'click', '1');
    await esperarMs(300);
    await teclas('ctrl+End', 'ctrl+Return');
    await digitar('Segunda folha');
    await esperarMs(2500);
    capturarTela('zevud-doc-logotipo.png');
    // Ctrl+B: a copy has no file yet, so the save dialog asks where.
    await esperarMs(1000);
    await teclas('ctrl+b');
    await esperarMs(3000);
    capturarTela('zevud-doc-salvar.png');
    await teclas('ctrl+a');
    await digitar(destino);
    await teclas('Return');
    const salvo = await linha('salvo');
    assert.equal(salvo.titulo, 'contrato antigo');
    assert.equal(salvo.sujo, false);
    assert.match(salvo.fim, /Segunda folha\n*$/);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
  assert.deepEqual(readFileSync(arquivo), ler('py-cabecalhos.doc'), 'o .doc original mudou');
  const zip = await JSZip.loadAsync(readFileSync(destino));
  assert.match(await zip.file('word/document.xml').async('string'), /Corpo do documento/);
  if (existsSync('/usr/bin/soffice')) {
    const saida = join(raiz, 'lo');
    execFileSync('soffice', ['--headless', `-env:UserInstallation=file://${join(raiz, 'perfil-lo')}`,
      '--convert-to', 'txt:Text (encoded):UTF8', '--outdir', saida, destino], { stdio: 'ignore', timeout: 120000 });
    assert.match(readFileSync(join(saida, 'contrato antigo.txt'), 'utf8'), /Corpo do documento/);
  }
});

test('Arquivo › Abrir › Procurar…: o diálogo do sistema abre um .doc como cópia nova', { timeout: 180000 }, async () => {
  const ambiente = perfil('dialogo');
  const arquivo = join(raiz, 'parecer.doc');
  copyFileSync(join(FIXTURES, 'lo-pagina.doc'), arquivo);
  const p = iniciarPrograma('zevud', { ambiente });
  const vistas = new Set();
  const linha = (marca) => linhaDaPagina(p, `zevud: ${marca} `, { vistas, ms: 60000 });
  try {
    await linha('pronto');
    const janela = await janelaDe(p);
    await esperarMs(1500);
    // Ctrl+A shows the "Abrir" page; its one row, "Procurar…", stands at the top left of the page.
    await teclas('ctrl+a');
    await esperarMs(1500);
    await xdotool('mousemove', '--window', janela, '250', '78', 'click', '1');
    await esperarMs(2500);
    capturarTela('zevud-doc-dialogo-abrir.png');
    await responderDialogoArquivo(p, janela, arquivo, { tela: 'zevud-doc-dialogo-caminho.png' });
    const aberto = await linha('aberto');
    assert.equal(aberto.titulo, 'parecer');
    assert.equal(aberto.sujo, false);
    assert.match(aberto.texto, /Tabela com células mescladas/);
    await esperarMs(800);
    await teclas('Return');
    await esperarMs(500);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
});

test('no web view: recusas com a frase do conversor, contêineres hostis terminam, a página segue viva', { timeout: 240000 }, async () => {
  const inteiro = ler('py-estilos.doc');
  const laco = (() => {
    const { bytes, info } = construirCfb({ fluxos: [{ nome: 'WordDocument', dados: new Uint8Array(9000).fill(7) }] });
    definirFat(bytes, info, info.inicio.WordDocument + 5, info.inicio.WordDocument);
    definirFat(bytes, info, info.diretorio, info.diretorio);
    return bytes;
  })();
  const casos = [
    { nome: 'py-cabecalhos.doc', arquivo: ler('py-cabecalhos.doc') },
    { nome: 'modelo.dot', arquivo: ler('modelo.dot') },
    { nome: 'senha.doc', arquivo: ler('senha.doc'), esperado: MENSAGENS_DOC.senha },
    { nome: 'planilha.doc', arquivo: ler('planilha.doc'), esperado: MENSAGENS_DOC.naoWord },
    { nome: 'cortado em 30 %', arquivo: inteiro.subarray(0, Math.floor(inteiro.length * 0.3)), esperado: MENSAGENS_DOC.danificado },
    { nome: 'FAT e diretório em laço', arquivo: laco, esperado: MENSAGENS_DOC.danificado },
  ];
  const janela = await converterNaJanela(casos);
  assert.deepEqual(janela.eventos.filter((e) => e.diag === 'pagina-perdida'), []);
  casos.forEach((c, i) => {
    const r = janela.resultados[i];
    if (c.esperado) {
      assert.deepEqual([r.ok, r.nome, r.message], [false, 'ErroDoc', c.esperado], c.nome);
    } else {
      assert.equal(r.ok, true, `${c.nome}: ${r.message}`);
      assert.ok(r.blocos > 0, c.nome);
    }
  });
  // Cuts at other points: a refusal sentence or what remains, never another error.
  const cortes = [0.1, 0.5, 0.7, 0.9].map((f) => ({ arquivo: inteiro.subarray(0, Math.floor(inteiro.length * f)) }));
  const outra = await converterNaJanela(cortes);
  outra.resultados.forEach((r, i) => {
    assert.ok(r.ok || (r.nome === 'ErroDoc' && Object.values(MENSAGENS_DOC).includes(r.message)), `corte ${i}: ${JSON.stringify(r)}`);
  });
});
