// Opening a PDF for editing in the real word processor under Xvfb: a
// petition named on the command line becomes an editable document, Ctrl+B
// saves it as .docx through GTK's chooser and LibreOffice reads that file;
// a protected PDF asks for its password (again after a wrong one); a scan is
// refused with the OCR message; a PDF dragged from a GTK drag source onto the
// window opens the same way. Damaged PDFs go through the web view's own PDF.js in the
// test host: a Portuguese sentence, the page alive. Screenshots go to
// test-results/.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import JSZip from 'jszip';
import { iniciarPrograma, linhaDaPagina, RAIZ, removerPasta } from './programa.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js';
import { capturarTela } from './captura.js';
import { resultadoDePagina } from './paginaHost.js';
import { bancada } from './slidePrograma.js';
import { arrastarArquivos } from '../../web/pdf/testes/arrasto.js';

const PDF = join(RAIZ, 'web', 'zevud', 'fixtures', 'pdf');
const { raiz, perfil, comGerente, semGerente, limpar } = bancada('corvalindo-zevud-pdf-');
after(() => limpar());

function iniciar(ambiente, argumentos = []) {
  const p = iniciarPrograma('zevud', { argumentos, ambiente });
  p.vistas = new Set();
  p.linha = (marca, ms = 90000) => linhaDaPagina(p, `zevud: ${marca} `, { vistas: p.vistas, ms });
  // The box the PDF flow shows next ("zevud: pdf {"caixa": …}").
  p.caixa = async (titulo) => {
    for (;;) {
      const { caixa } = await p.linha('pdf');
      if (caixa === titulo) return;
    }
  };
  return p;
}

// The default-program bar comes in above the page once its check answers: keys go to the page after it.
const depoisDaBarra = (p) => p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {});

async function textoDoDocx(caminho) {
  const zip = await JSZip.loadAsync(readFileSync(caminho));
  const rodapes = await Promise.all(zip.file(/^word\/footer\d*\.xml$/).map((f) => f.async('string')));
  return { corpo: await zip.file('word/document.xml').async('string'), rodapes: rodapes.join('\n') };
}

/** GTK's save dialog, driven by keys once it is on screen: the whole path typed over the suggested name. */
async function salvarNoSeletor(p, caminho) {
  // Keys sent before the dialog shows would reach the document (Ctrl+A opens "Abrir").
  const limite = Date.now() + 60000;
  for (;;) {
    const janelas = await xdotool('search', '--onlyvisible', '--pid', String(p.processo.pid)).catch(() => '');
    if (janelas.split('\n').filter(Boolean).length >= 2) break;
    if (Date.now() > limite) throw new Error('o diálogo de salvar não apareceu');
    await esperarMs(300);
  }
  await esperarMs(800);
  await teclas('ctrl+a');
  await digitar(caminho);
  await teclas('Return');
}

test('petição em PDF pela linha de comando: documento editável, mensagem, Ctrl+B grava um .docx que o LibreOffice lê', { timeout: 300000 }, async () => {
  await comGerente();
  const pasta = join(raiz, 'linha');
  mkdirSync(pasta, { recursive: true });
  const arquivo = join(pasta, 'Petição Inicial.pdf');
  copyFileSync(join(PDF, 'lo-peticao.pdf'), arquivo);
  const antes = readFileSync(arquivo);
  const docx = join(pasta, 'Petição revisada.docx');
  const p = iniciar(perfil('linha'), [arquivo]);
  try {
    const aberto = await p.linha('aberto');
    assert.equal(aberto.titulo, 'Petição Inicial');
    assert.equal(aberto.sujo, false);
    assert.match(aberto.texto, /^EXCELENTÍSSIMO SENHOR DOUTOR JUIZ DE DIREITO/);
    assert.match(aberto.fim, /São Paulo, 15 de dezembro de 2026\.$/);
    await p.caixa('PDF aberto para edição');
    const paginado = await p.linha('paginado');
    assert.ok(paginado.paginas >= 3, JSON.stringify(paginado));
    await janelaDe(p);
    await depoisDaBarra(p);
    await esperarMs(800);
    capturarTela('zevud-pdf-aberto-para-edicao.png');
    await teclas('Return');
    await esperarMs(400);
    await teclas('ctrl+Home');
    await digitar('Revisado. ');
    await esperarMs(500);
    // A document made from a PDF has no file: Ctrl+B asks where.
    await teclas('ctrl+b');
    await salvarNoSeletor(p, docx);
    const salvo = await p.linha('salvo');
    assert.deepEqual([salvo.titulo, salvo.sujo], ['Petição revisada', false]);
    await semGerente();
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
  assert.deepEqual(readFileSync(arquivo), antes, 'o PDF original não muda');
  const xml = await textoDoDocx(docx);
  assert.match(xml.corpo, /Revisado\. EXCELENTÍSSIMO/);
  // The footer keeps the case number as text and the sheet number as a field.
  assert.match(xml.rodapes, /Processo 1012345-67\.2024\.8\.26\.0100 — fl\. /);
  assert.match(xml.rodapes, /PAGE/);
  if (existsSync('/usr/bin/soffice')) {
    const saida = join(pasta, 'lo');
    execFileSync('soffice', ['--headless', `-env:UserInstallation=file://${join(pasta, 'perfil-lo')}`, '--convert-to', 'txt:Text (encoded):UTF8',
      '--outdir', saida, docx], { stdio: 'ignore', timeout: 120000 });
    const texto = readFileSync(join(saida, 'Petição revisada.txt'), 'utf8');
    assert.match(texto, /Revisado\. EXCELENTÍSSIMO SENHOR DOUTOR JUIZ/);
    assert.match(texto, /3\. a produção de todas as provas admitidas em direito\./);
  }
});

test('PDF protegido pede a senha, de novo após a errada; digitalização recusada com a mensagem do OCR', { timeout: 300000 }, async () => {
  const pasta = join(raiz, 'senha');
  mkdirSync(pasta, { recursive: true });
  const protegido = join(pasta, 'Contrato sigiloso.pdf');
  copyFileSync(join(PDF, 'protegido-aes.pdf'), protegido);
  const p = iniciar(perfil('senha'), [protegido]);
  try {
    await p.caixa('senha');
    await janelaDe(p);
    await depoisDaBarra(p);
    await esperarMs(800);
    capturarTela('zevud-pdf-senha.png');
    await digitar('errada');
    await teclas('Return');
    await p.caixa('senha incorreta');
    await esperarMs(500);
    capturarTela('zevud-pdf-senha-incorreta.png');
    await digitar('senha123');
    await teclas('Return');
    const aberto = await p.linha('aberto');
    assert.equal(aberto.titulo, 'Contrato sigiloso');
    assert.match(aberto.texto, /^EXCELENTÍSSIMO/);
    await p.caixa('PDF aberto para edição');
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });

  const digitalizado = join(pasta, 'Digitalizado.pdf');
  copyFileSync(join(PDF, 'digitalizado.pdf'), digitalizado);
  const q = iniciar(perfil('digitalizado'), [digitalizado]);
  try {
    await q.caixa('Abrir PDF');
    await janelaDe(q);
    await depoisDaBarra(q);
    await esperarMs(800);
    capturarTela('zevud-pdf-digitalizado.png');
    await teclas('Return');
    pedirFechamento(q);
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null });
  // Nothing was opened: no document line came.
  assert.ok(!q.eventos.some((x) => typeof x.texto === 'string' && x.texto.includes('zevud: aberto ')));
});

// WebKitGTK hands the page only the dragged file's address (text/uri-list),
// never the file: the page reads it from its path. The X drag between two
// windows needs a window manager to deliver it.
test('um PDF arrastado de outra janela para a do programa abre para edição', { timeout: 300000 }, async () => {
  await comGerente();
  const pasta = join(raiz, 'arraste');
  mkdirSync(pasta, { recursive: true });
  const arquivo = join(pasta, 'Duas páginas.pdf');
  copyFileSync(join(PDF, 'escritor-paginas.pdf'), arquivo);
  const p = iniciar(perfil('arraste'));
  try {
    await p.linha('pronto');
    const janela = await janelaDe(p);
    await depoisDaBarra(p);
    const geometria = await xdotool('getwindowgeometry', '--shell', janela);
    const valor = (k) => Number(geometria.match(new RegExp(`${k}=(\\d+)`))[1]);
    await arrastarArquivos([arquivo], [valor('X') + Math.round(valor('WIDTH') / 2), valor('Y') + Math.round(valor('HEIGHT') / 2)]);
    const aberto = await p.linha('aberto');
    assert.equal(aberto.titulo, 'Duas páginas');
    assert.match(aberto.texto, /^PETIÇÃO INICIAL/);
    assert.ok(!aberto.texto.includes('Página 1'));
    await p.caixa('PDF aberto para edição');
    await esperarMs(500);
    capturarTela('zevud-pdf-arrastado.png');
    await semGerente();
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
});

// The importer in the test host's web view, with the PDF.js worker WebKitGTK runs.
const ENTRADA = `
import { carregarPdfJs } from './web/shared/pdfjs.js';
import { importPdf, mensagemDeFalha } from './web/zevud/importarPdf.js';
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
try {
  const lib = await carregarPdfJs();
  lib.GlobalWorkerOptions.workerSrc = new URL('pdf.worker.min.js', document.baseURI).href;
  const inteiro = new Uint8Array(await (await fetch('lo-peticao.pdf')).arrayBuffer());
  const latin = Array.from(inteiro, (b) => String.fromCharCode(b)).join('');
  const xref = latin.replace(/startxref\\s+\\d+/, 'startxref\\n999999').replace(/(\\d{10}) 00000 n/g, '0000000017 00000 n');
  const casos = {
    inteiro,
    '10%': inteiro.slice(0, Math.floor(inteiro.length * 0.1)),
    '50%': inteiro.slice(0, Math.floor(inteiro.length * 0.5)),
    '90%': inteiro.slice(0, Math.floor(inteiro.length * 0.9)),
    xref: Uint8Array.from(xref, (c) => c.charCodeAt(0)),
    lixo: new TextEncoder().encode('%PDF-1.7\\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\\ntrailer << /Root 1 0 R >>'),
  };
  const saida = {};
  for (const [nome, bytes] of Object.entries(casos)) {
    try {
      const r = await importPdf(bytes, lib, {});
      saida[nome] = { semTexto: r.semTexto, paginas: r.paginas, blocos: r.file.doc.content.length, doc: nome === 'inteiro' ? r.file.doc : undefined };
    } catch (e) {
      saida[nome] = { erro: mensagemDeFalha(e) };
    }
  }
  saida.viva = await new Promise((ok) => requestAnimationFrame(() => ok(document.readyState)));
  diga(saida);
} catch (e) {
  diga({ falha: String(e) });
}
`;

test('PDFs cortados e estragados no PDF.js do WebKitGTK: frase em português, a página viva; o inteiro igual ao do Node', { timeout: 180000 }, async () => {
  const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-pdf-host-'));
  try {
    const r = await resultadoDePagina(pasta, ENTRADA, {
      identificador: 'quorvane.zevud',
      arquivos: [join(PDF, 'lo-peticao.pdf'), join(RAIZ, 'dist', 'web', 'js', 'pdf.worker.min.js')],
      ms: 150000,
    });
    assert.equal(r.falha, undefined, r.falha);
    assert.equal(r.viva, 'complete');
    const frases = [
      'O arquivo não parece ser um PDF válido (ou está danificado).',
      'O conteúdo deste PDF não pôde ser lido: o arquivo pode estar danificado ou usar recursos que o Corvalindo Zevud não lê.',
    ];
    for (const nome of ['10%', '50%', '90%', 'xref', 'lixo']) {
      const caso = r[nome];
      assert.ok(caso.erro ? frases.includes(caso.erro) : typeof caso.semTexto === 'boolean', `${nome}: ${JSON.stringify(caso)}`);
    }
    const { importPdf } = await import('../../web/zevud/importarPdf.js');
    const { pdfjsNode, FabricaFontesNode } = await import('../../web/zevud/testes/pdfjsNode.js');
    const node = await importPdf(readFileSync(join(PDF, 'lo-peticao.pdf')), await pdfjsNode(), { fabricaFontes: FabricaFontesNode });
    assert.deepEqual(r.inteiro.doc, node.file.doc);
  } finally {
    removerPasta(pasta);
  }
});

test('PDF cuja imagem prende o leitor do WebKitGTK: a leitura termina na recusa em português e a janela fecha', { timeout: 180000 }, async () => {
  const { pdfsDanificados } = await import('../../web/zevud/testes/pdfsDanificados.js');
  const [, bytes] = pdfsDanificados().find(([nome]) => nome.includes('bits por componente'));
  const arquivo = join(raiz, 'Imagem estragada.pdf');
  writeFileSync(arquivo, bytes);
  const p = iniciar(perfil('estragado'), [arquivo]);
  try {
    // One step's wait and the worker's start, on a loaded machine.
    const { caixa } = await p.linha('pdf', 60000);
    assert.equal(caixa, 'Não foi possível abrir o PDF');
    await janelaDe(p);
    await depoisDaBarra(p);
    await esperarMs(500);
    capturarTela('zevud-pdf-estragado.png');
    await teclas('Return');
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
});
