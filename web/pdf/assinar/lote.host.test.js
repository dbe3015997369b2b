// "Assinar vários documentos" in the test host under Xvfb, as a user runs
// it: the welcome card "Assinar vários…", "Adicionar pasta…" answered in the
// system's "Escolher pasta" dialog through xdotool (a folder with a
// sub-folder, a text file and a PDF whose name is markup), the type filter,
// the recent certificate file, an automatic stamp into "Pasta nova dentro
// da pasta dos originais", the progress and end screens, both reports saved
// through the system's save dialog, "Abrir pasta" handed to the desktop's
// file manager (here a stand-in that records what it was given), and a
// second start with --acao=lote opening the dialog in the running window.
// With a SoftHSM2 token the run asks "Atenção" first, and the PIN in the
// host's own window. The word processor's row "Assinar vários documentos…"
// starts corvalindo-pdf on the dialog. Where the page cannot write folders
// (as in a browser without a folder picker) the batch goes into a ZIP, which
// "Baixar os assinados (ZIP)" saves through the system's save dialog. A
// folder and a file dragged from another program onto the dialog: the web
// view hands the page only their addresses, and the dialog says so.
// Every signed PDF is checked by pdfsig and qpdf;
// screenshots stay in test-results/. Keys go through xdotool, so this file
// runs with the other keyboard tests, one at a time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { createHash } from 'node:crypto';
import JSZip from 'jszip';
import { BUILD, RAIZ, removerPasta } from '../../../tests/host/programa.js';
import { encerrar, pilotar } from '../testes/pilotoLivre.js';
import { pdfPeloProcessador } from '../testes/processador.js';
import { apoioPagina, passosDoTeste } from '../testes/passosPagina.js';
import { contarCores, esperarTela, esperarTitulo, responderSeletor, teclar, titulosDaJanela } from '../testes/tela.js';
import { gravarPfxRecente } from '../testes/pfxRecente.js';
import { arrastarArquivos } from '../testes/arrasto.js';
import { aVista } from '../testes/aVista.js';
import { criarBancada } from '../fixtures/pades-ferramentas.js';
import { documentoPaginas, linhas } from '../carimbo/paginas-de-teste.js';

const HOSTIL = '<img src=x onerror=alert(1)>.pdf';
// The folder to sign: PDFs of three pages at the top and in sub-folders, one text file, one name made of markup.
const PDFS = ['acordo.pdf', 'contrato.pdf', 'peticao.pdf', HOSTIL, 'anexos/procuracao.pdf', 'anexos/2026/substabelecimento.pdf'];

let pasta;
let trabalho;
let casa;
let nss;
let bancada;
before(() => {
  pasta = mkdtempSync(join(tmpdir(), 'corvalindo-lote-host-'));
  trabalho = join(pasta, 'trabalho');
  casa = join(pasta, 'casa');
  mkdirSync(join(casa, '.corvalindo'), { recursive: true });
  mkdirSync(trabalho);
  // The certificate file used last time: the section offers it at once.
  gravarPfxRecente(casa);
  const pki = join(pasta, 'pki');
  execFileSync('bash', [join(RAIZ, 'src', 'certstore', 'tests', 'pki.sh'), pki], { stdio: 'ignore' });
  nss = { CORVALINDO_NSSDB: join(pki, 'nssdb'), SOFTHSM2_CONF: join(pki, 'softhsm2.conf') };
  bancada = criarBancada();
});
after(() => {
  bancada?.fechar();
  removerPasta(pasta);
});

/** The folder `nome` to sign, under the work folder: its path. */
function criarOrigem(nome) {
  const origem = join(trabalho, nome);
  mkdirSync(join(origem, 'anexos', '2026'), { recursive: true });
  PDFS.forEach((arquivo, i) => writeFileSync(join(origem, arquivo), documentoPaginas([linhas(30), linhas(25), linhas(10 + i)])));
  writeFileSync(join(origem, 'leia-me.txt'), 'Peças do processo.\n');
  return origem;
}

/**
 * A desktop of the run `nome` whose file manager is a script writing the
 * address it was given to `registro`: its environment for the program.
 */
function desktopDeTeste(nome, registro) {
  const dados = join(pasta, `dados-${nome}`);
  const config = join(pasta, `config-${nome}`);
  mkdirSync(join(dados, 'applications'), { recursive: true });
  mkdirSync(config, { recursive: true });
  const script = join(pasta, `gerenciador-${nome}.sh`);
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${registro}'\n`);
  chmodSync(script, 0o755);
  writeFileSync(join(dados, 'applications', 'teste-pastas.desktop'), ['[Desktop Entry]', 'Type=Application',
    'Name=Pastas de teste', `Exec=${script} %u`, 'MimeType=inode/directory;', ''].join('\n'));
  writeFileSync(join(config, 'mimeapps.list'), '[Default Applications]\ninode/directory=teste-pastas.desktop\n');
  return { XDG_CONFIG_HOME: config };
}

const guardado = (corpo) => `try {
${corpo}
} catch (e) {
  console.info('falha: ' + JSON.stringify(String(e?.stack ?? e)));
}`;

// Page lines: the batch preferences (PDF profile, automatic stamp, a new folder among the originals) and the dialog's parts.
const INICIO = (execucao) => `
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
${apoioPagina(casa, execucao, './shared/hospedeiro.js')}
localStorage.setItem('corvalindo.sign.perfil', 'pdf-pades');
localStorage.setItem('corvalindo.sign.carimbo2', JSON.stringify({ ativo: true }));
localStorage.setItem('corvalindo.sign.lugar.lote', JSON.stringify({ lugar: 'auto', autoPagina: 'ultima' }));
localStorage.setItem('corvalindo.sign.destino.lote', JSON.stringify({ modo: 'originais' }));
const lote = (s) => document.querySelector('.sg-lote ' + s);
const linhasTabela = () => [...document.querySelectorAll('.sg-lote .sg-arquivos tbody tr')].map((tr) => [...tr.cells].slice(0, 4).map((c) => c.textContent));
const filtrar = (texto) => {
  lote('.sg-filtro').value = texto;
  lote('.sg-filtro').dispatchEvent(new Event('input', { bubbles: true }));
};
const abrirLoteDoCartao = async () => {
  await ate(() => document.querySelector('.wl-btn[data-cmd=signMany]')?.checkVisibility(), 'o cartão de boas-vindas');
  document.querySelector('.wl-btn[data-cmd=signMany]').click();
  await ate(() => lote('.sg-add-pasta'), 'o diálogo do lote');
};
const escolherPasta = async () => {
  lote('.sg-add-pasta').click();
  await passo('pasta', { subpastas: lote('.sg-subpastas').checked });
  await ate(() => linhasTabela().length === ${PDFS.length + 1}, 'a lista da pasta');
};
const abrirRecente = async () => {
  await ate(() => q('.sg-sel-txt').textContent.endsWith('Fulano A1.pfx'), 'o certificado recente');
  q('.sg-senha').value = 'certa';
  q('.sg-senha').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
  await ate(() => /^Assinar \\d+ arquivos?$/.test(q('.df .ok').textContent), 'o certificado aberto');
};
const fimDoLote = () => ({
  titulo: lote('.sg-fim-titulo').textContent,
  contadores: [...document.querySelectorAll('.sg-lote .sg-contadores > div')].map((c) => [c.className, c.querySelector('b').textContent]),
  saida: lote('.sg-fim-saida').textContent,
  problemas: [...document.querySelectorAll('.sg-lote .sg-problemas tbody tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
  botoes: [...document.querySelectorAll('.sg-lote .sg-botoes-fim button')].map((b) => b.textContent),
  imagens: document.querySelectorAll('.sg-lote img').length,
});
`;

/** Pixels of text (darker than light grey) of the screen picture inside [left, top, right, bottom] of the page, which starts at the screen's corner. */
function tintaEm({ largura, altura, canais, pixels }, [esquerda, topo, direita, base]) {
  let n = 0;
  for (let y = Math.max(0, topo); y < Math.min(altura, base); y++) {
    for (let x = Math.max(0, esquerda); x < Math.min(largura, direita); x++) {
      const i = (y * largura + x) * canais;
      if (pixels[i] < 170 && pixels[i + 1] < 170 && pixels[i + 2] < 170) n++;
    }
  }
  return n;
}

/** The signed PDFs under `pastaNova`: relative paths, each valid in pdfsig over the whole file and accepted by qpdf. */
function conferirAssinados(pastaNova, titular) {
  const achados = [];
  const visitar = (p) => {
    for (const e of readdirSync(p, { withFileTypes: true })) {
      if (e.isDirectory()) visitar(join(p, e.name));
      else achados.push(relative(pastaNova, join(p, e.name)));
    }
  };
  visitar(pastaNova);
  for (const nome of achados) {
    const bytes = readFileSync(join(pastaNova, nome));
    const sig = bancada.pdfsig(bytes, { dump: false });
    assert.ok(sig.assinaturas.length === 1 && sig.assinaturas[0].valida && sig.assinaturas[0].total, `${nome}: ${sig.texto}`);
    assert.match(sig.texto, new RegExp(`Signer Certificate Common Name: ${titular}`), nome);
    const q = bancada.qpdf(bytes);
    assert.ok(q.ok, `${nome}: ${q.saida}`);
  }
  return achados.sort();
}

const esperados = () => PDFS.map((n) => n.replace(/\.pdf$/, '_assinado.pdf')).sort();

test('lote pelo cartão "Assinar vários…": pasta do sistema, filtro, certificado recente, pasta nova, relatórios, "Abrir pasta" e a segunda partida', { timeout: 480000 }, async () => {
  const { passo, sinal } = passosDoTeste(casa, 'lote');
  const registro = join(pasta, 'aberturas.txt');
  const execucao = join(pasta, 'run-lote');
  const csv = join(pasta, 'relatorio.csv');
  const pdf = join(pasta, 'relatorio.pdf');
  const origem = criarOrigem('Processo 0001');
  const originais = Object.fromEntries(PDFS.map((n) => [n, readFileSync(join(origem, n))]));
  const p = await pilotar(pasta, trabalho, 'lote', {
    ambiente: desktopDeTeste('lote', registro),
    passos: `${INICIO('lote')}${guardado(`
await abrirLoteDoCartao();
await escolherPasta();
const lista = { linhas: linhasTabela(), contagem: lote('.sg-contagem').textContent, botao: q('.df .ok').textContent };
filtrar('*.PDF');
const filtrada = { linhas: linhasTabela().length, contagem: lote('.sg-contagem').textContent };
filtrar('');
await abrirRecente();
await passo('configuracao', { lista, filtrada, botao: q('.df .ok').textContent, imagens: document.querySelectorAll('.sg-lote img').length,
  destino: lote('.sg-destino-modo').selectedOptions[0].textContent, carimbo: lote('.sg-carimbo-ativo').checked, pai: lote('.sg-pai').checkVisibility() });
q('.df .ok').click();
await ate(() => !lote('.sg-progresso').hidden || !lote('.sg-fim').hidden, 'a tela de progresso');
console.info('progresso: ' + JSON.stringify({ contador: lote('.sg-contador').textContent, cancelar: lote('.sg-cancelar').textContent }));
await ate(() => !lote('.sg-fim').hidden, 'o fim do lote', 300000);
await passo('fim', fimDoLote());
lote('.sg-abrir-pasta').click();
await passo('abrir-pasta');
lote('.sg-salvar-csv').click();
await passo('csv');
lote('.sg-salvar-pdf').click();
await passo('pdf');
lote('.df button:not(.ok)').click();
await ate(() => !document.querySelector('.sg-lote'), 'o diálogo fechado');
await passo('fechado');
await ate(() => lote('.sg-add-pasta'), 'o diálogo da segunda partida', 60000);
await passo('segunda', { titulo: document.querySelector('.sg-lote .dh .t')?.textContent ?? null, lista: linhasTabela().length,
  dialogos: document.querySelectorAll('.sg-lote').length });
`)}`,
  });
  try {
    assert.deepEqual(await passo(p, 'pasta'), { subpastas: true });
    await responderSeletor(p.processo.pid, 'Escolher pasta', origem);
    sinal('pasta');

    const config = await passo(p, 'configuracao');
    // Files first, then the sub-folders, in name order; the text file is listed but not signed.
    assert.deepEqual(config.lista.linhas.map((l) => l[0]), [HOSTIL, 'acordo.pdf', 'contrato.pdf', 'leia-me.txt', 'peticao.pdf',
      'anexos/procuracao.pdf', 'anexos/2026/substabelecimento.pdf']);
    assert.deepEqual(config.lista.linhas.find((l) => l[0] === 'leia-me.txt').slice(1).filter((c) => !/\d/.test(c)), ['TXT', 'ignorado: não é PDF']);
    assert.ok(config.lista.linhas.filter((l) => l[1] === 'PDF').every((l) => l[3] === 'será assinado'));
    assert.match(config.lista.contagem, /^7 arquivos \(.+\): 6 para assinar, 1 ignorado \(não é PDF\)\.$/);
    assert.equal(config.lista.botao, 'Abrir certificado');
    assert.equal(config.filtrada.linhas, 6);
    assert.match(config.filtrada.contagem, /^6 arquivos \(.+\): 6 para assinar\.$/);
    assert.equal(config.botao, 'Assinar 6 arquivos');
    assert.equal(config.imagens, 0, 'a file name made of markup stays text');
    // the parent folder is asked only for a new folder elsewhere
    assert.deepEqual([config.destino, config.carimbo, config.pai], ['Pasta nova dentro da pasta dos originais', true, false]);
    await esperarTela('lote-configuracao.png', () => true);
    sinal('configuracao');

    // The progress screen, while it lasts.
    const progresso = p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('progresso: '), 120000);
    await progresso;
    await esperarTela('lote-progresso.png', () => true);
    const fim = await passo(p, 'fim', 300000);
    assert.match(fim.titulo, /^Lote concluído em /);
    assert.deepEqual(fim.contadores, [['sg-verde', '6'], ['sg-ambar', '1'], ['sg-vermelho', '0']]);
    assert.deepEqual(fim.problemas.map((l) => l[0]), ['leia-me.txt']);
    assert.deepEqual(fim.botoes, ['Salvar relatório (CSV)', 'Salvar relatório (PDF)', 'Abrir pasta', 'Assinar outro lote']);
    assert.equal(fim.imagens, 0);
    const pastaNova = fim.saida.replace(/^Pasta nova: /, '');
    assert.ok(pastaNova.startsWith(`${origem}/Assinados`), fim.saida);
    await esperarTela('lote-fim.png', () => true);
    sinal('fim');

    await passo(p, 'abrir-pasta');
    for (let i = 0; i < 100 && !existsSync(registro); i++) await new Promise((ok) => { setTimeout(ok, 100); });
    assert.deepEqual(readFileSync(registro, 'utf8').trim().split('\n').map((u) => decodeURIComponent(u.replace(/^file:\/\//, ''))), [pastaNova]);
    sinal('abrir-pasta');

    for (const [nome, caminho] of [['csv', csv], ['pdf', pdf]]) {
      await passo(p, nome);
      await esperarTitulo(p.processo.pid, 'Salvar como', 90000);
      teclar(p.processo.pid, 'Salvar como', { antes: ['ctrl+a'], texto: caminho, teclas: ['Return'] });
      for (let i = 0; i < 200 && !existsSync(caminho); i++) await new Promise((ok) => { setTimeout(ok, 100); });
      sinal(nome);
    }

    await passo(p, 'fechado');
    // A second start with the action hands it to the running program and ends.
    const segunda = spawnSync(join(BUILD, 'corvalindo-teste-host'), ['--acao=lote'], {
      cwd: trabalho,
      env: { ...process.env, XDG_RUNTIME_DIR: execucao, HOME: casa, CORVALINDO_TESTE_ID: 'quorvane.pdf' },
      encoding: 'utf8',
      timeout: 30000,
    });
    assert.equal(segunda.status, 0, `${segunda.stdout}${segunda.stderr}`);
    sinal('fechado');
    assert.deepEqual(await passo(p, 'segunda'), { titulo: 'Assinar vários documentos', lista: 0, dialogos: 1 });
    await esperarTela('lote-segunda-partida.png', () => true);
    sinal('segunda');
  } finally {
    await encerrar(p);
  }

  const pastaNova = readdirSync(origem).filter((n) => n.startsWith('Assinados')).map((n) => join(origem, n));
  assert.equal(pastaNova.length, 1);
  assert.deepEqual(conferirAssinados(pastaNova[0], 'FULANO DE TAL'), esperados());
  for (const [nome, bytes] of Object.entries(originais)) assert.ok(readFileSync(join(origem, nome)).equals(bytes), `${nome} unchanged`);

  const textoCsv = readFileSync(csv, 'utf8');
  assert.ok(textoCsv.startsWith('\ufeff'), 'CSV with its BOM');
  for (const nome of PDFS) assert.ok(textoCsv.includes(nome.split('/').pop()), `${nome} in the CSV`);
  assert.match(textoCsv, /leia-me\.txt/);
  const textoPdf = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
  assert.match(textoPdf, /FULANO DE TAL/);
  assert.match(textoPdf, /substabelecimento/);
  // each signed file's digest reads back whole under its stamp line
  for (const nome of esperados()) {
    const sha = createHash('sha256').update(readFileSync(join(pastaNova[0], nome))).digest('hex');
    assert.match(textoPdf, new RegExp(`SHA-256 assinado: +${sha}`), nome);
  }
});

test('lote com token SoftHSM2: "Atenção" antes de tudo, o PIN na janela do programa, e os PDFs assinados pela chave do token', { timeout: 480000 }, async () => {
  const { passo, sinal } = passosDoTeste(casa, 'lote-token');
  const origem = criarOrigem('Processo 0002');
  const p = await pilotar(pasta, trabalho, 'lote-token', {
    ambiente: nss,
    passos: `${INICIO('lote-token')}${guardado(`
await abrirLoteDoCartao();
await escolherPasta();
await escolherCertificado(certificadoChamado('token', 'BELTRANA TOKEN'), 'o token na lista');
await ate(() => q('.df .ok').textContent === 'Assinar 6 arquivos', 'o token aberto');
q('.df .ok').click();
await ate(() => caixa('Atenção'), 'o aviso do token');
await passo('atencao', { texto: caixa('Atenção').querySelector('.db').innerText,
  botoes: [...caixa('Atenção').querySelectorAll('[data-escolha]')].map((b) => b.textContent), progresso: !lote('.sg-progresso').hidden });
apertar('Atenção', 'Continuar');
await ate(() => !lote('.sg-fim').hidden, 'o fim do lote', 300000);
await passo('fim', fimDoLote());
`)}`,
  });
  try {
    await passo(p, 'pasta');
    await responderSeletor(p.processo.pid, 'Escolher pasta', origem);
    sinal('pasta');
    const atencao = await passo(p, 'atencao');
    assert.match(atencao.texto, /token/i);
    assert.deepEqual([atencao.botoes, atencao.progresso], [['Continuar', 'Cancelar'], false]);
    await esperarTela('lote-token-atencao.png', () => true);
    sinal('atencao');
    // The token may ask its PIN for each signature: every PIN window is answered until the run ends.
    const fimDoPasso = passo(p, 'fim', 300000);
    let terminou = false;
    fimDoPasso.then(() => { terminou = true; }, () => { terminou = true; });
    let pins = 0;
    while (!terminou) {
      if (titulosDaJanela(p.processo.pid).includes('PIN do certificado')) {
        if (pins === 0) await esperarTela('lote-token-pin.png', () => true);
        teclar(p.processo.pid, 'PIN do certificado', { texto: '1234', teclas: ['Return'] });
        pins++;
        await new Promise((ok) => { setTimeout(ok, 1000); });
      }
      await new Promise((ok) => { setTimeout(ok, 200); });
    }
    const fim = await fimDoPasso;
    assert.ok(pins >= 1, 'the PIN was asked in the program\'s own window');
    console.log(`PIN pedido ${pins} vez(es) para 6 assinaturas`);
    assert.deepEqual(fim.contadores, [['sg-verde', '6'], ['sg-ambar', '1'], ['sg-vermelho', '0']]);
    await esperarTela('lote-token-fim.png', () => true);
    sinal('fim');
    const pastaNova = fim.saida.replace(/^Pasta nova: /, '');
    assert.deepEqual(conferirAssinados(pastaNova, 'BELTRANA TOKEN:98765432100'), esperados());
  } finally {
    await encerrar(p);
  }
});

test('lote num ZIP onde a página não grava em pastas: arquivos soltos, "Baixar os assinados (ZIP)" pelo "Salvar como" do sistema, cada PDF do ZIP válido', { timeout: 480000 }, async () => {
  const { passo, sinal } = passosDoTeste(casa, 'lote-zip');
  // The .pfx as the certificate used last (the token test, before, leaves the token there).
  gravarPfxRecente(casa);
  const origem = criarOrigem('Processo 0003');
  const destinoZip = join(pasta, 'saida', 'Lote do dia.zip');
  mkdirSync(join(pasta, 'saida'));
  const soltos = [...PDFS.filter((n) => !n.includes('/')), 'leia-me.txt'];
  const p = await pilotar(pasta, trabalho, 'lote-zip', {
    passos: `import { abrirLote } from './pdf/assinar/lote.js';
${INICIO('lote-zip')}${guardado(`
await ate(() => document.querySelector('.wl-btn[data-cmd=signMany]')?.checkVisibility(), 'a página pronta');
// The dialog of a page without folder access: no folder can be written, so the signed files go into a ZIP.
await abrirLote({ servicos: { ambiente: { desktop: false, janela: globalThis } } });
await ate(() => lote('.sg-add-pasta'), 'o diálogo do lote');
// Files dropped from the file manager come as plain files, without folder entries.
const arquivos = [];
for (const nome of ${JSON.stringify(soltos)}) arquivos.push(new File([await fs.readFile(${JSON.stringify(origem)} + '/' + nome)], nome));
const soltar = new Event('drop', { bubbles: true, cancelable: true });
Object.defineProperty(soltar, 'dataTransfer', { value: { items: [], files: arquivos } });
document.querySelector('.sg-lote').dispatchEvent(soltar);
await ate(() => linhasTabela().length === ${soltos.length}, 'a lista dos arquivos soltos');
await abrirRecente();
await passo('configuracao', { linhas: linhasTabela().map((l) => l[0]), nota: lote('.sg-destino-nota').textContent, botao: q('.df .ok').textContent,
  seletorDePasta: typeof globalThis.showDirectoryPicker });
q('.df .ok').click();
await ate(() => !lote('.sg-fim').hidden, 'o fim do lote', 300000);
await passo('fim', { ...fimDoLote(), mensagem: lote('.sg-msg').innerText });
lote('.sg-baixar-zip').click();
await passo('zip');
`)}`,
  });
  try {
    const config = await passo(p, 'configuracao');
    assert.deepEqual(config.linhas.slice().sort(), soltos.slice().sort());
    assert.equal(config.seletorDePasta, 'undefined', 'the web view offers no folder picker to the page');
    assert.equal(config.nota, 'Neste navegador não dá para gravar em pastas: o nome da pasta vira o nome do arquivo ZIP (e a pasta dentro dele).');
    assert.equal(config.botao, `Assinar ${soltos.length - 1} arquivos`);
    sinal('configuracao');

    const fim = await passo(p, 'fim', 300000);
    assert.match(fim.titulo, /^Lote concluído em /);
    assert.deepEqual(fim.contadores, [['sg-verde', String(soltos.length - 1)], ['sg-ambar', '1'], ['sg-vermelho', '0']]);
    assert.equal(fim.saida, 'Arquivo de saída: Assinados.zip (baixado ao final)');
    assert.deepEqual(fim.botoes, ['Salvar relatório (CSV)', 'Salvar relatório (PDF)', 'Baixar os assinados (ZIP)', 'Assinar outro lote']);
    assert.equal(fim.mensagem.trim(), '', 'the ZIP was built');
    assert.equal(fim.imagens, 0);
    await esperarTela('lote-zip-fim.png', () => true);
    sinal('fim');

    await passo(p, 'zip');
    await esperarTitulo(p.processo.pid, 'Salvar como', 90000);
    await esperarTela('lote-zip-salvar.png', () => true);
    teclar(p.processo.pid, 'Salvar como', { antes: ['ctrl+a'], texto: destinoZip, teclas: ['Return'] });
    for (let i = 0; i < 200 && !existsSync(destinoZip); i++) await new Promise((ok) => { setTimeout(ok, 100); });
    assert.ok(existsSync(destinoZip), `the ZIP written where the save dialog said (${destinoZip})`);
    sinal('zip');
  } finally {
    await encerrar(p);
  }

  // Every entry under "Assinados/", stored, a signed PDF valid in pdfsig and accepted by qpdf; the text file is not in it.
  const listagem = execFileSync('unzip', ['-v', destinoZip], { encoding: 'utf8' });
  assert.doesNotMatch(listagem, /Defl/, listagem);
  const zip = await JSZip.loadAsync(readFileSync(destinoZip));
  const nomes = Object.keys(zip.files).filter((n) => !zip.files[n].dir).sort();
  assert.deepEqual(nomes, PDFS.filter((n) => !n.includes('/')).map((n) => `Assinados/${n.replace(/\.pdf$/, '_assinado.pdf')}`).sort());
  const extraidos = join(pasta, 'extraidos');
  for (const nome of nomes) {
    const bytes = Buffer.from(await zip.file(nome).async('uint8array'));
    mkdirSync(join(extraidos, 'Assinados'), { recursive: true });
    writeFileSync(join(extraidos, nome), bytes);
  }
  assert.deepEqual(conferirAssinados(join(extraidos, 'Assinados'), 'FULANO DE TAL'), nomes.map((n) => n.slice('Assinados/'.length)).sort());
});

test('arrastar uma pasta e um PDF de outro programa para o diálogo: o web view passa só os endereços, e o diálogo diz o que fazer', { timeout: 240000 }, async () => {
  const { passo, sinal } = passosDoTeste(casa, 'lote-soltar');
  const origem = criarOrigem('Processo 0005');
  const p = await pilotar(pasta, trabalho, 'lote-soltar', {
    passos: `${INICIO('lote-soltar')}${guardado(`
document.addEventListener('drop', (e) => {
  window.solto = { tipos: [...e.dataTransfer.types], arquivos: e.dataTransfer.files.length,
    entradas: [...e.dataTransfer.items].filter((i) => i.webkitGetAsEntry?.()).length };
}, true);
await abrirLoteDoCartao();
const r = lote('.sg-solta').getBoundingClientRect();
await passo('soltar', { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) });
await ate(() => window.solto && (lote('.sg-msg').textContent || linhasTabela().length), 'o que a soltura trouxe', 30000);
${aVista}
await passo('solto', { ...window.solto, linhas: linhasTabela().map((l) => l[0]), mensagem: lote('.sg-msg').textContent,
  vista: lote('.sg-msg > div') ? aVista(lote('.sg-msg > div')) : null,
  corpoMaisAlto: lote('.sg-corpo').scrollHeight - lote('.sg-corpo').scrollTop > lote('.sg-corpo').clientHeight + 100 });
`)}`,
  });
  try {
    const { x, y } = await passo(p, 'soltar');
    await arrastarArquivos([origem, join(origem, 'acordo.pdf')], [x, y]);
    sinal('soltar');
    const solto = await passo(p, 'solto');
    console.log(`soltura vinda de outro programa: ${JSON.stringify(solto)}`);
    assert.ok(solto.tipos.includes('text/uri-list'), JSON.stringify(solto));
    if (solto.arquivos === 0 && solto.entradas === 0) {
      // What WebKitGTK does today: no file reaches the page, and the list stays as it was.
      assert.deepEqual(solto.linhas, []);
      assert.equal(solto.mensagem, 'Os arquivos arrastados não chegaram ao programa (o sistema passou só os nomes deles). Use “Adicionar arquivos…” ou “Adicionar pasta…”.');
      // Seen where it was dropped: the body's end lies well below its view,
      // and the message is within what the dialog shows, drawn on the
      // screen at its place.
      assert.ok(solto.corpoMaisAlto, 'the body scrolls past its view');
      assert.ok(solto.vista.visivel, JSON.stringify(solto.vista));
      await esperarTela('lote-soltar.png', (imagem) => tintaEm(imagem, solto.vista.caixa) > 300);
    } else {
      assert.ok(solto.linhas.includes('acordo.pdf'), JSON.stringify(solto));
      await esperarTela('lote-soltar.png', () => true);
    }
    sinal('solto');
  } finally {
    await encerrar(p);
  }
});

test('no processador de texto, Arquivo › Assinatura digital › "Assinar vários documentos…" abre o corvalindo-pdf com o diálogo do lote', { timeout: 120000 }, async () => {
  await pdfPeloProcessador(pasta, trabalho, {
    linha: 'lote-go',
    rotulo: 'Assinar vários documentos…',
    // The dialog's white box (680 pixels wide) over the welcome card, which its veil greys.
    comJanela: () => esperarTela('lote-do-processador.png', (imagem) => contarCores(imagem, [[255, 255, 255]], 0)[0] > 150000, 30000),
  });
});
