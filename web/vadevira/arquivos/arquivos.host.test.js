// The spreadsheet's XLSX and CSV readers and writer inside the real web
// view (test build of the host, under the programs' Content-Security-Policy):
// ExcelJS as the programs bundle it reads files made by openpyxl and
// LibreOffice and writes ours without generating code at run time, hostile
// files end in the same Portuguese sentences as in Node, and every result
// equals Node's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../../tests/host/paginaHost.js';
import { exceljsSemGeracaoDeCodigo } from '../../../scripts/esbuild-exceljs.js';
import { ARQUIVOS_JANELA, casosJanela } from './testes/casosJanela.js';
import { MENSAGENS } from './erros.js';
import { removerPasta } from '../../../tests/host/programa.js';

const FIXTURES = new URL('./fixtures/', import.meta.url);

const ENTRADA = `
import { casosJanela } from './web/vadevira/arquivos/testes/casosJanela.js';
const violacoes = [];
document.addEventListener('securitypolicyviolation', (e) => violacoes.push(e.violatedDirective));
let codigoGerado;
try { codigoGerado = new Function('return 1')() === 1; } catch { codigoGerado = false; }
const casos = await casosJanela(async (nome) => new Uint8Array(await (await fetch(nome)).arrayBuffer()));
console.info('resultado: ' + JSON.stringify({ codigoGerado, violacoes, casos }));
`;

const semTempo = (casos) => Object.fromEntries(Object.entries(casos).map(([nome, { ms, ...r }]) => [nome, r]));

let raiz;
let janela;
let node;

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-vadevira-arquivos-'));
  janela = await resultadoDePagina(raiz, ENTRADA, {
    ms: 180000,
    arquivos: ARQUIVOS_JANELA.map((n) => new URL(n, FIXTURES).pathname),
    // ExcelJS bundled as the programs bundle it.
    plugins: [exceljsSemGeracaoDeCodigo().plugin],
  });
  node = await casosJanela(async (nome) => readFileSync(new URL(nome, FIXTURES)));
  console.log(Object.entries(janela.casos).map(([nome, r]) => `${String(r.ms).padStart(6)} ms  ${nome}`).join('\n'));
});

after(() => {
  if (raiz) removerPasta(raiz);
});

test('the page runs under a policy that forbids generated code, and ExcelJS never asks for it', () => {
  assert.equal(janela.codigoGerado, false);
  assert.deepEqual(janela.violacoes.filter((d) => d !== 'script-src'), []);
  assert.ok(janela.violacoes.length <= 1, `violações: ${janela.violacoes}`);
});

test('files by openpyxl and LibreOffice read, and our file reads back, as they do in Node', () => {
  for (const nome of ['py-completo.xlsx', 'lo-completo.xlsx', 'py-grafico.xlsx', 'py-tabela-totais.xlsx', 'xml-formula-compartilhada.xlsx', 'outro-fontes-desligadas.xlsx', 'outro-tabela-totais.xlsx', 'outro-vinculo-interno.xlsx', 'py-indice-danificado.xlsx']) {
    assert.ok(janela.casos[nome].ok, `${nome}: ${JSON.stringify(janela.casos[nome].erro)}`);
  }
  assert.ok(janela.casos['escrito e lido de volta'].ok);
  assert.deepEqual(semTempo(janela.casos), semTempo(node));
});

test('hostile files end in the Portuguese sentence of the reader', () => {
  const esperado = {
    'bomba-zip.xlsx': 'grandeDemais',
    'não é um ZIP': 'naoZip',
    'bilhão de risadas': 'doctype',
    'sem pasta de trabalho': 'semPastaDeTrabalho',
    'célula além da última coluna': 'conteudo',
    '100 000 níveis dentro de uma célula': 'conteudo',
    'elementos que não se fecham na ordem': 'conteudo',
    'depois da primeira linha: célula além da última coluna': 'conteudo',
    'depois da primeira linha: 100 000 níveis dentro de uma célula': 'conteudo',
    'depois da primeira linha: elementos que não se fecham na ordem': 'conteudo',
    'CSV de uma linha de 50 MB': 'csvCampos',
    '100 000 regras condicionais': 'regrasDemais',
    '1 000 000 formatos de célula': 'formatosDemais',
    '100 000 nomes definidos': 'nomesDemais',
    'partes que somam 400 MB declarados': 'grandeDemais',
  };
  for (const [nome, code] of Object.entries(esperado)) {
    assert.deepEqual(janela.casos[nome].erro, { nome: 'ErroArquivo', code, message: MENSAGENS[code] }, nome);
    console.log(`# ${nome}: recusado na janela em ${janela.casos[nome].ms} ms`);
  }
});
