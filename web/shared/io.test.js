import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isDesktop, nomeBase, tamanhoArquivo, textoFalhaLeitura, readPath } from './io.js';

test('nomeBase corta em barra ou contrabarra; peça final vazia devolve o texto todo', () => {
  const casos = [
    ['C:\\Users\\ana\\Petição.docx', 'Petição.docx'],
    ['/home/ana/contrato.xlsx', 'contrato.xlsx'],
    ['\\\\servidor\\pasta/misto\\a.pdf', 'a.pdf'],
    ['sem-pasta.txt', 'sem-pasta.txt'],
    ['/home/ana/', '/home/ana/'],
    ['', ''],
  ];
  for (const [caminho, esperado] of casos) assert.equal(nomeBase(caminho), esperado, caminho);
});

test('texto de falha de leitura: caminho sempre, detalhe só quando o erro tem texto', () => {
  const inicio = 'O arquivo “ata.docx” não pôde ser lido. Confira se ele ainda está no lugar '
    + '(pen drive, pasta de rede ou nuvem conectados) e tente de novo.\n\nCaminho: E:\\ata.docx';
  const casos = [
    ['mensagem do sistema', new Error('  Dispositivo não encontrado (os error 21) \n'), `${inicio}\nDetalhe: Dispositivo não encontrado (os error 21)`],
    ['texto solto', 'sem permissão', `${inicio}\nDetalhe: sem permissão`],
    ['erro sem mensagem', new Error(''), inicio],
    ['mensagem só de espaços', new Error('   '), inicio],
    ['nada', undefined, inicio],
    ['objeto sem mensagem vira texto', { toString: () => 'falha X' }, `${inicio}\nDetalhe: falha X`],
  ];
  for (const [nome, erro, esperado] of casos) assert.equal(textoFalhaLeitura('E:\\ata.docx', erro), esperado, nome);
});

test('tamanhoArquivo: KB arredondado com mínimo 1, MB com uma casa e vírgula', () => {
  const casos = [
    [0, '1 KB'], [1, '1 KB'], [511, '1 KB'], [1536, '2 KB'], [1048575, '1024 KB'],
    [1048576, '1,0 MB'], [3.5 * 1048576, '3,5 MB'], [1048576 * 1024, '1024,0 MB'],
  ];
  for (const [bytes, esperado] of casos) assert.equal(tamanhoArquivo(bytes), esperado, String(bytes));
});

test('fora do programa instalado readPath responde null sem chamar o aviso', async () => {
  assert.equal(isDesktop, false);
  let chamado = false;
  assert.equal(await readPath('/tmp/x', () => { chamado = true; }), null);
  assert.equal(chamado, false);
});
