import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  linhaPadrao, nomesProdutos, respostaEhDoPrograma, sistemaDe, textoPadraoTrocado, textoPerguntaPadrao, tiposPadrao,
  lerCompartilhado, gravarCompartilhado,
} from './servicosPrograma.js';

const UA = {
  windows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36',
  linux: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)',
  android: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36',
  mac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15',
};

test('sistema pela identificação do navegador, só dentro do programa instalado', () => {
  const casos = [
    [UA.windows, true, 'windows'],
    ['MOZILLA (WINDOWS NT 6.1)', true, 'windows'],
    [UA.linux, true, 'linux'],
    [UA.android, true, 'outro'],
    [UA.mac, true, 'outro'],
    [UA.windows, false, 'navegador'],
    [UA.linux, false, 'navegador'],
  ];
  for (const [ua, desktop, esperado] of casos) assert.equal(sistemaDe(ua, desktop), esperado, `${ua} ${desktop}`);
});

test('códigos de produto dos quatro programas, com linha de programa padrão só no Windows e no Linux', () => {
  assert.deepEqual(Object.keys(nomesProdutos), ['zevud', 'vadevira', 'slide', 'pdf']);
  assert.equal(tiposPadrao.vadevira.classe, 'Planilha do Excel');
  for (const produto of Object.keys(nomesProdutos)) {
    assert.equal(linhaPadrao(produto, 'windows'), tiposPadrao[produto]);
    assert.equal(linhaPadrao(produto, 'linux'), tiposPadrao[produto]);
    assert.equal(linhaPadrao(produto, 'outro'), null);
    assert.equal(linhaPadrao(produto, 'navegador'), null);
  }
  assert.equal(linhaPadrao('texto', 'windows'), null);
  assert.equal(linhaPadrao('toString', 'windows'), null);
});

test('resposta de ext_padrao normalizada: só letras e dígitos ASCII, sem caixa', () => {
  const casos = [
    // [resposta, produto, sistema, esperado]
    ['Documento do Word', 'zevud', 'windows', true],
    ['documento-do-WORD!', 'zevud', 'windows', true],
    ['Applications\\corvalindo-zevud.exe', 'zevud', 'windows', true],
    ['applications/CORVALINDO_ZEVUD.EXE', 'zevud', 'windows', true],
    ['Applications\\corvalindo-vadevira.exe', 'zevud', 'windows', false],
    ['Word.Document.12', 'zevud', 'windows', false],
    ['Planilha do Excel', 'vadevira', 'windows', true],
    ['Documento PDF', 'pdf', 'windows', true],
    ['quorvane.zevud.desktop', 'zevud', 'windows', false],
    ['quorvane.zevud.desktop', 'zevud', 'linux', true],
    ['Quorvane-Vadevira.Desktop', 'vadevira', 'linux', true],
    ['quorvane.slide.desktop', 'pdf', 'linux', false],
    ['Documento do Word', 'zevud', 'linux', false],
    ['libreoffice-writer.desktop', 'zevud', 'linux', false],
    [null, 'zevud', 'windows', false],
    ['', 'zevud', 'linux', false],
    ['!!!', 'zevud', 'windows', false],
  ];
  for (const [resposta, produto, sis, esperado] of casos) {
    assert.equal(respostaEhDoPrograma(resposta, produto, sis), esperado, `${resposta} ${produto} ${sis}`);
  }
});

test('textos da pergunta e do aviso de programa padrão por sistema', () => {
  const linha = tiposPadrao.zevud;
  const base = 'Abrir seus documentos .docx (Word) com o Corvalindo Zevud? Assim eles ganham o ícone do Corvalindo e abrem aqui com duplo clique.';
  assert.equal(textoPerguntaPadrao(linha, 'linux'), base);
  assert.equal(textoPerguntaPadrao(linha, 'windows'), `${base} O Windows pede a sua confirmação, só uma vez.`);
  assert.equal(textoPadraoTrocado(tiposPadrao.vadevira, 'windows'),
    'Nas Configurações do Windows, procure por ".xlsx" (no Windows 10: "Escolher aplicativos padrão por tipo de arquivo"), clique no programa atual e escolha "Corvalindo Vadevira".');
  assert.equal(textoPadraoTrocado(tiposPadrao.pdf, 'linux'),
    'Pronto: os arquivos .pdf agora abrem no Corvalindo PDF e Selarium. Se o gerenciador de arquivos ainda mostrar o ícone antigo, feche e abra a pasta de novo.');
});

test('os textos concordam com o tipo de documento', () => {
  const casos = [ // [produto, começo da pergunta, começo do aviso no Linux]
    ['zevud', 'Abrir seus documentos .docx (Word) com o Corvalindo Zevud? Assim eles ganham', 'Pronto: os documentos .docx'],
    ['vadevira', 'Abrir suas planilhas .xlsx (Excel) com o Corvalindo Vadevira? Assim elas ganham', 'Pronto: as planilhas .xlsx'],
    ['slide', 'Abrir suas apresentações .pptx (PowerPoint) com o Corvalindo Slide? Assim elas ganham', 'Pronto: as apresentações .pptx'],
    ['pdf', 'Abrir seus arquivos .pdf com o Corvalindo PDF e Selarium? Assim eles ganham', 'Pronto: os arquivos .pdf'],
  ];
  for (const [produto, pergunta, aviso] of casos) {
    assert.ok(textoPerguntaPadrao(tiposPadrao[produto], 'linux').startsWith(pergunta), produto);
    assert.ok(textoPadraoTrocado(tiposPadrao[produto], 'linux').startsWith(aviso), produto);
  }
});

test('fora do programa instalado os valores compartilhados não existem', async () => {
  assert.equal(await lerCompartilhado('recuperacao.json'), null);
  assert.equal(await gravarCompartilhado('recuperacao.json', '{}'), false);
});
