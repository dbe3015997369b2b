// Opening Word 97-2003 files in the built page (chromium): the open dialog
// and a drop give a new copy titled after the file, with the message about
// the old format and the warnings; Ctrl+B saves a .docx; a refusal leaves
// the document and the indicator as they were.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import JSZip from 'jszip';
import { caixaAberta as caixa, escolherNaCaixa as escolher, servirWeb, abrirNavegador } from '../../../tests/harness/navegador.js';
import { abrirZevud, soltarArquivo as soltar } from '../testes/janelaZevud.js';
import { AVISOS_DOC, MENSAGENS_DOC } from './importar.js';

const ler = (nome) => readFileSync(new URL(`./fixtures/${nome}`, import.meta.url));
const b64 = (bytes) => Buffer.from(bytes).toString('base64');

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

async function novaPagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  return { p: await abrirZevud(ctx, `${servidor.url}/index.html`), ctx };
}

const estado = (p) => p.evaluate(() => ({
  titulo: document.getElementById('docTitle').textContent,
  indicador: document.getElementById('saveState').textContent,
  texto: document.querySelector('.ProseMirror').innerText.trim(),
}));

test('Abrir › Procurar… um .doc: cópia nova com o nome do arquivo, a mensagem e os avisos; Ctrl+B grava um .docx', async () => {
  const { p, ctx } = await novaPagina();
  await p.evaluate((dados) => { window.proximoArquivo = { name: 'contrato antigo.doc', dados }; }, b64(ler('py-imagens.doc')));
  await p.keyboard.press('Control+a');
  await p.click('#backstage [data-bs="browse"]');
  const q = await caixa(p);
  assert.equal(q.titulo, 'Documento do Word antigo (.doc)');
  assert.match(q.corpo, /O documento foi aberto como uma cópia nova\. O arquivo \.doc original não foi alterado; “Salvar” grava um \.docx\./);
  assert.match(q.corpo, /A aparência pode não ficar idêntica: confira o texto antes de usar\./);
  assert.ok(q.corpo.includes(`• ${AVISOS_DOC.caixas}`), q.corpo);
  await escolher(p, 'OK');
  const e = await estado(p);
  assert.equal(e.titulo, 'contrato antigo');
  assert.equal(e.indicador, 'Rascunho salvo');
  assert.match(e.texto, /Antes da caixa/);
  assert.ok(await p.locator('.ProseMirror img').count() >= 2, 'as imagens não vieram');

  await p.click('.ProseMirror p');
  await p.keyboard.press('Control+b');
  await p.waitForFunction(() => window.salvos.length === 1 || document.querySelector('.overlay'));
  if (await p.locator('.overlay').count()) assert.fail(JSON.stringify(await caixa(p)));
  const salvo = await p.evaluate(() => window.salvos[0]);
  assert.equal(salvo.name, 'contrato antigo.docx');
  const zip = await JSZip.loadAsync(Uint8Array.from(salvo.bytes));
  assert.match(await zip.file('word/document.xml').async('string'), /Antes da caixa/);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('soltar um .dot com o logotipo do cabeçalho; recusas mantêm o documento e o indicador', async () => {
  const { p, ctx } = await novaPagina();
  await soltar(p, 'Timbrado.DOT', ler('modelo.dot'));
  await escolher(p, 'OK');
  await p.waitForFunction(() => document.getElementById('docTitle').textContent === 'Timbrado');
  assert.match((await estado(p)).texto, /Corpo do documento/);

  await p.keyboard.type('Não perder isto');
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Rascunho salvo');
  const antes = await estado(p);
  const inteiro = ler('py-estilos.doc');
  const casos = [
    ['protegido.doc', ler('senha.doc'), MENSAGENS_DOC.senha],
    ['planilha.doc', ler('planilha.doc'), MENSAGENS_DOC.naoWord],
    ['cortado.doc', inteiro.subarray(0, Math.floor(inteiro.length * 0.3)), MENSAGENS_DOC.danificado],
  ];
  for (const [nome, bytes, mensagem] of casos) {
    await soltar(p, nome, bytes);
    assert.equal((await caixa(p)).titulo, 'Abrir outro documento', nome);
    await escolher(p, 'Abrir mesmo assim');
    await p.waitForFunction(() => document.querySelector('.overlay .dh .t')?.textContent === 'Este arquivo não foi aberto');
    const q = await caixa(p);
    assert.ok(q.corpo.includes(`${nome}: ${mensagem}\n\nO arquivo não foi alterado.`), `${nome}: ${q.corpo}`);
    await escolher(p, 'OK');
    await p.waitForFunction(() => !document.querySelector('.overlay'));
    assert.deepEqual(await estado(p), antes, nome);
  }
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
