// The file and value services of the shared web layer inside the real
// window: the test build of the host (build/corvalindo-teste-host) as the
// word processor, with the programs' permission list and opener addresses
// and the fs scope narrowed to this test's folder. One page runs every path
// once and reports each result on a console line; the tests below read them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'esbuild';
import { iniciarPrograma, RAIZ, removerPasta } from './programa.js';

// Every byte value, and a UTF-8 text with accents, so a lossy hop shows.
const DOCUMENTO = Buffer.concat([
  Buffer.from(Array.from({ length: 256 }, (_, i) => i)),
  Buffer.from('Petição inicial — ação de cobrança, São Paulo\r\n', 'utf8'),
]);

const DOCUMENTO_SECRETO = '/home/ana/.ssh/id_rsa';

const ENTRADA = (c) => `
import { abrirNoNavegador, readPath, saveFile } from './web/shared/io.js';
import { fs, invocar, opener } from './web/shared/hospedeiro.js';
import { gravarCompartilhado, lerCompartilhado } from './web/shared/servicosPrograma.js';
const C = ${JSON.stringify(c)};
const diga = (marca, valor) => console.info('resultado ' + marca + ': ' + JSON.stringify(valor));
const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
const erro = (e) => ({ erro: String(e && e.message || e) });
// A long first version then a short second one: a save must replace, not overlay.
const bytes = (n, semente) => {
  const b = new Uint8Array(n);
  for (let i = 0; i < n; i++) b[i] = (i * 31 + semente) & 255;
  return b;
};
const FILTROS = [{ name: 'Documento do Word', ext: ['docx'] }];

async function pendente() {
  const caminho = await invocar('take_pending_file');
  const avisos = [];
  const ref = await readPath(caminho, (t) => avisos.push(t));
  return { caminho, name: ref && ref.name, path: ref && ref.path, hex: ref && hex(ref.data), avisos };
}

async function ausente() {
  const avisos = [];
  const ref = await readPath(C.ausente, (t) => avisos.push(t));
  return { ref, avisos };
}

async function salvar() {
  const primeira = await saveFile(new Blob([bytes(300000, 7)]), 'Contestação.docx', FILTROS, { name: 'Contestação.docx', path: C.salvar });
  const segunda = await saveFile(new Blob([bytes(1000, 3)]), 'outro.docx', FILTROS, primeira);
  return { primeira, segunda };
}

// A writer's 50 MB, handed over as the bytes it holds, next to the plugin's own write.
async function grande() {
  const dados = bytes(50 * 1048576, 5);
  let t = performance.now();
  await fs.writeFile(C.grandeDireto, dados);
  const direto = performance.now() - t;
  t = performance.now();
  const ref = await saveFile(dados, 'Processo.pdf', FILTROS, { name: 'Processo.pdf', path: C.grande });
  return { ref, direto, estrada: performance.now() - t };
}

async function foraDoEscopo() {
  try {
    return { ok: await saveFile(new Blob([bytes(10, 1)]), 'x.docx', FILTROS, { name: 'x.docx', path: C.fora }) };
  } catch (e) {
    return erro(e);
  }
}

async function compartilhado() {
  const texto = JSON.stringify({ janelas: ['Petição — cópia'] });
  const gravou = await gravarCompartilhado('recuperacao.json', texto);
  const lido = await lerCompartilhado('recuperacao.json');
  const gravouProibido = await gravarCompartilhado('../intruso.json', 'x');
  const gravouOutro = await gravarCompartilhado('config.json', 'x');
  const lidoProibido = await lerCompartilhado('../' + C.casaNome + '/.corvalindo/recuperacao.json');
  return { texto, gravou, lido, gravouProibido, gravouOutro, lidoProibido };
}

async function enderecos() {
  const r = {};
  r.correio = await abrirNoNavegador(C.correio);
  for (const [nome, endereco] of [['arquivo', 'file:///etc/passwd'], ['script', 'javascript:alert(1)']]) {
    try {
      r[nome] = { ok: await opener.abrirUrl(endereco) };
    } catch (e) {
      r[nome] = erro(e);
    }
  }
  return r;
}

for (const [marca, passo] of [['pendente', pendente], ['ausente', ausente], ['salvar', salvar], ['grande', grande],
  ['fora', foraDoEscopo], ['compartilhado', compartilhado], ['enderecos', enderecos]]) {
  try {
    diga(marca, await passo());
  } catch (e) {
    diga(marca, { falha: String(e && e.stack || e) });
  }
}
diga('fim', true);
`;

let raiz;
let fora;
let casa;
let c;
let programa;
const resultados = {};

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-arquivos-'));
  // Outside the fs scope given to the host below.
  fora = mkdtempSync(join(tmpdir(), 'corvalindo-fora-'));
  casa = join(raiz, 'casa');
  const paginas = join(raiz, 'paginas');
  const docs = join(raiz, 'Meus documentos');
  const execucao = join(raiz, 'run');
  const dados = join(raiz, 'dados');
  const config = join(raiz, 'config');
  for (const p of [casa, paginas, docs, dados, config, join(raiz, 'grandes')]) mkdirSync(p);
  mkdirSync(execucao, { mode: 0o700 });

  const documento = join(docs, 'Petição inicial.docx');
  writeFileSync(documento, DOCUMENTO);
  c = {
    documento,
    ausente: join(docs, 'Recurso apagado.docx'),
    salvar: join(docs, 'Contestação.docx'),
    grande: join(raiz, 'grandes', 'Processo.pdf'),
    grandeDireto: join(raiz, 'grandes', 'direto.pdf'),
    fora: join(fora, 'x.docx'),
    casaNome: 'casa',
    // A link can ask the mail program to attach any local file: only the
    // message's fields reach it.
    correio: `mailto:cartorio@example.com.br?subject=${encodeURIComponent('Certidão de óbito')}`
      + `&attach=${encodeURIComponent(DOCUMENTO_SECRETO)}&cc=arquivo@example.com.br&%61ttach=/etc/passwd`,
    correioEnviado: `mailto:cartorio@example.com.br?subject=${encodeURIComponent('Certidão de óbito')}`
      + '&cc=arquivo@example.com.br',
    saidaCorreio: join(raiz, 'correio.txt'),
  };

  // The programs' own permission list and opener addresses; fs limited to this folder.
  const comum = JSON.parse(readFileSync(join(RAIZ, 'config', 'comum.json'), 'utf8'));
  comum.fs.escopo = [`${raiz}/**`];
  const permissoes = join(raiz, 'comum.json');
  writeFileSync(permissoes, JSON.stringify(comum));

  // A mail program of this test only, so an allowed address is handed over
  // somewhere harmless: a script that records what it was given.
  const correio = join(raiz, 'correio.sh');
  writeFileSync(correio, `#!/bin/sh\nprintf '%s\\n' "$1" > '${c.saidaCorreio}'\n`);
  chmodSync(correio, 0o755);
  mkdirSync(join(dados, 'applications'));
  writeFileSync(join(dados, 'applications', 'teste-correio.desktop'), ['[Desktop Entry]', 'Type=Application',
    'Name=Correio de teste', `Exec=${correio} %u`, 'MimeType=x-scheme-handler/mailto;', ''].join('\n'));
  writeFileSync(join(config, 'mimeapps.list'), '[Default Applications]\nx-scheme-handler/mailto=teste-correio.desktop\n');

  await build({
    stdin: { contents: ENTRADA(c), resolveDir: RAIZ, sourcefile: 'arquivos.js', loader: 'js' },
    bundle: true,
    format: 'esm',
    outfile: join(paginas, 'arquivos.js'),
    loader: { '.svg': 'text' },
    logLevel: 'error',
  });
  writeFileSync(join(paginas, 'arquivos.html'), `<!doctype html><html lang="pt-BR"><head><meta charset="utf-8">
<title>Arquivos</title><script type="module" src="arquivos.js"></script></head><body></body></html>`);

  programa = iniciarPrograma('teste-host', {
    argumentos: [documento],
    ambiente: {
      HOME: casa,
      XDG_RUNTIME_DIR: execucao,
      XDG_DATA_HOME: dados,
      XDG_CONFIG_HOME: config,
      CORVALINDO_TESTE_ID: 'quorvane.zevud',
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'arquivos.html',
      CORVALINDO_TESTE_PERMISSOES: permissoes,
    },
  });
  try {
    await programa.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado fim: '), 60000);
  } finally {
    programa.encerrar();
  }
  for (const e of programa.eventos) {
    const m = typeof e.texto === 'string' && /resultado (\w+): (.*)$/.exec(e.texto);
    if (m) resultados[m[1]] = JSON.parse(m[2]);
  }
  c.foraExistia = existsSync(c.fora);
});

after(async () => {
  if (programa) await programa.fim;
  if (fora) removerPasta(fora);
  if (raiz) removerPasta(raiz);
});

/** The result of one step of the page; a step that threw fails here with its stack. */
function resultado(marca) {
  const r = resultados[marca];
  assert.ok(r, `a página não relatou "${marca}"`);
  assert.equal(r.falha, undefined, r.falha);
  return r;
}

test('o documento da linha de comando chega pela fila pendente e readPath lê os mesmos bytes', () => {
  const r = resultado('pendente');
  assert.equal(r.caminho, c.documento);
  assert.deepEqual(r.avisos, []);
  assert.equal(r.name, 'Petição inicial.docx');
  assert.equal(r.path, c.documento);
  assert.equal(r.hex, DOCUMENTO.toString('hex'));
});

test('readPath de um arquivo que sumiu responde null e avisa em português', () => {
  const { ref, avisos } = resultado('ausente');
  assert.equal(ref, null);
  assert.equal(avisos.length, 1);
  assert.match(avisos[0], /^O arquivo “Recurso apagado\.docx” não pôde ser lido\. Confira se ele ainda está no lugar /);
  assert.ok(avisos[0].includes(`\n\nCaminho: ${c.ausente}\nDetalhe: `), avisos[0]);
});

test('saveFile grava no caminho conhecido sem diálogo e a segunda gravação substitui o mesmo arquivo', () => {
  const { primeira, segunda } = resultado('salvar');
  assert.deepEqual(primeira, { name: 'Contestação.docx', path: c.salvar });
  assert.deepEqual(segunda, primeira);
  const esperado = Buffer.from(Array.from({ length: 1000 }, (_, i) => (i * 31 + 3) & 255));
  assert.ok(readFileSync(c.salvar).equals(esperado), 'o arquivo não tem os bytes da segunda gravação');
  // Replaced whole: no temporary left beside it.
  assert.deepEqual(readdirSync(join(raiz, 'Meus documentos')).sort(), ['Contestação.docx', 'Petição inicial.docx']);
});

test('saveFile dos bytes de 50 MB que o escritor tem: o arquivo tem os mesmos bytes', (t) => {
  const { ref, direto, estrada } = resultado('grande');
  assert.deepEqual(ref, { name: 'Processo.pdf', path: c.grande });
  const esperado = Buffer.alloc(50 * 1048576);
  for (let i = 0; i < esperado.length; i++) esperado[i] = (i * 31 + 5) & 255;
  assert.ok(readFileSync(c.grande).equals(esperado), 'o arquivo salvo não tem os bytes dados');
  assert.ok(readFileSync(c.grandeDireto).equals(esperado));
  // The figures only; bench/fs/ler-gravar.js measures the road at 50 and 200 MB.
  t.diagnostic(`saveFile ${estrada.toFixed(0)} ms, fs.writeFile ${direto.toFixed(0)} ms`);
});

test('um caminho fora do escopo de fs da configuração é recusado e nada é gravado', () => {
  const r = resultado('fora');
  assert.equal(r.erro, `caminho fora do escopo permitido: ${c.fora}`);
  assert.equal(c.foraExistia, false);
});

test('valores compartilhados: ida e volta em ~/.corvalindo e nomes fora da lista recusados', () => {
  const r = resultado('compartilhado');
  assert.equal(r.gravou, true);
  assert.equal(r.lido, r.texto);
  assert.equal(readFileSync(join(casa, '.corvalindo', 'recuperacao.json'), 'utf8'), `${r.texto}\n`);
  assert.equal(r.gravouProibido, false);
  assert.equal(r.gravouOutro, false);
  assert.equal(r.lidoProibido, null);
  assert.deepEqual(readdirSync(join(casa, '.corvalindo')), ['recuperacao.json']);
  assert.equal(existsSync(join(raiz, 'intruso.json')), false);
});

test('os endereços permitidos vão ao programa do sistema (o correio sem anexos); os outros são recusados', async () => {
  const r = resultado('enderecos');
  assert.equal(r.correio, true);
  assert.deepEqual(r.arquivo, { erro: 'endereço não permitido: só mailto:, tel:, http: e https:' });
  assert.deepEqual(r.script, { erro: 'endereço não permitido: só mailto:, tel:, http: e https:' });
  // The handler is started, not waited for.
  for (let i = 0; i < 50 && !existsSync(c.saidaCorreio); i++) await new Promise((ok) => setTimeout(ok, 100));
  assert.equal(readFileSync(c.saidaCorreio, 'utf8'), `${c.correioEnviado}\n`);
});
