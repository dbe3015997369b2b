import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gerarAvisos, pastaDoPacote } from './gerar-avisos.js';

test('pasta do pacote: último node_modules, com escopo', () => {
  const casos = [
    ['node_modules/pako/lib/deflate.js', 'node_modules/pako'],
    ['node_modules/@tiptap/core/dist/index.js', 'node_modules/@tiptap/core'],
    ['node_modules/a/node_modules/@x/b/index.js', 'node_modules/a/node_modules/@x/b'],
    ['web/shared/io.js', null],
    ['node_modules/@soescopo', null],
  ];
  for (const [arquivo, esperado] of casos) assert.equal(pastaDoPacote(arquivo), esperado, arquivo);
});

const LINHA_SEPARADORA = '='.repeat(72);

async function pacote(raiz, pasta, pkg, arquivos = {}) {
  await mkdir(join(raiz, pasta), { recursive: true });
  await writeFile(join(raiz, pasta, 'package.json'), JSON.stringify(pkg));
  for (const [nome, texto] of Object.entries(arquivos)) await writeFile(join(raiz, pasta, nome), texto);
}

test('avisos: pacotes empacotados e copiados, sem repetir um pacote com apelido, fontes no fim', async (t) => {
  const raiz = await mkdtemp(join(tmpdir(), 'avisos-'));
  t.after(() => rm(raiz, { recursive: true, force: true }));
  await pacote(raiz, 'node_modules/zipar', { name: 'zipar', version: '3.10.2', license: 'MIT', repository: { url: 'git+https://exemplo.org/zipar.git' } }, { 'LICENSE.markdown': 'Texto da licença do zipar' });
  await pacote(raiz, 'node_modules/zipar-antigo', { name: 'zipar', version: '3.10.2', license: 'MIT' }, { LICENSE: 'Texto da licença do zipar' });
  await pacote(raiz, 'node_modules/@esc/nucleo', { name: '@esc/nucleo', version: '1.0.0', license: 'MIT', author: 'Fulana' });
  await pacote(raiz, 'node_modules/leitor', { name: 'leitor', version: '2.0.0', license: 'Apache-2.0', homepage: 'https://leitor.example' }, { LICENSE: 'Apache do leitor' });
  await mkdir(join(raiz, 'node_modules/leitor/fontes'));
  await writeFile(join(raiz, 'node_modules/leitor/fontes/LICENSE_FONTE'), 'Licença da fonte embutida');
  await writeFile(join(raiz, 'node_modules/leitor/fontes/a.pfb'), 'x');
  await pacote(raiz, 'node_modules/nao-usado', { name: 'nao-usado', version: '9.9.9', license: 'GPL-3.0' }, { LICENSE: 'GPL' });
  await writeFile(join(raiz, 'LICENCAS.txt'), 'Fontes incorporadas: Carlito (OFL-1.1)\r\n');

  const texto = await gerarAvisos({
    raiz,
    metafile: { inputs: {
      'web/zevud/main.js': {},
      'node_modules/zipar/lib/index.js': {},
      'node_modules/zipar-antigo/lib/index.js': {},
      'node_modules/@esc/nucleo/dist/index.js': {},
    } },
    copias: ['node_modules/leitor/fontes', 'web/assets'],
    avisosExtras: ['LICENCAS.txt'],
    versao: '0.4.20',
  });

  assert.match(texto, /^Avisos legais de bibliotecas de terceiros\nProgramas Corvalindo, versão 0\.4\.20\n/);
  assert.equal(texto.match(/^zipar 3\.10\.2$/gm)?.length, 1, 'o mesmo pacote sob dois nomes de pasta sai uma vez');
  assert.match(texto, /^Origem: https:\/\/exemplo\.org\/zipar$/m);
  assert.match(texto, /@esc\/nucleo 1\.0\.0\nLicença: MIT\n[^]*Autor: Fulana[^]*Permission is hereby granted/);
  assert.match(texto, /leitor 2\.0\.0\nLicença: Apache-2\.0\nOrigem: https:\/\/leitor\.example[^]*Apache do leitor[^]*Licença da fonte embutida/);
  assert.doesNotMatch(texto, /nao-usado|\r/);
  assert.ok(texto.trimEnd().endsWith('Fontes incorporadas: Carlito (OFL-1.1)'));
  const resumo = texto.split(LINHA_SEPARADORA)[0];
  assert.deepEqual(resumo.match(/^ {2}\S.*$/gm), ['  @esc/nucleo 1.0.0 (MIT)', '  leitor 2.0.0 (Apache-2.0)', '  zipar 3.10.2 (MIT)']);
});

test('avisos: pacote sem arquivo de licença recebe o texto padrão da licença declarada, ou um aviso na construção', async (t) => {
  const raiz = await mkdtemp(join(tmpdir(), 'avisos-'));
  t.after(() => rm(raiz, { recursive: true, force: true }));
  await pacote(raiz, 'node_modules/corrente', { name: 'corrente', version: '0.1.0', license: 'MIT/X11' });
  await pacote(raiz, 'node_modules/sax', { name: 'sax', version: '5.0.1', license: 'ISC', author: { name: 'Beltrano' } });
  await pacote(raiz, 'node_modules/misterio', { name: 'misterio', version: '0.1.0' });
  const avisos = [];
  const texto = await gerarAvisos({
    raiz,
    metafile: { inputs: { 'node_modules/corrente/index.js': {}, 'node_modules/sax/sax.js': {}, 'node_modules/misterio/index.js': {} } },
    avisar: (a) => avisos.push(a),
  });
  assert.match(texto, /corrente 0\.1\.0\nLicença: MIT\/X11\n[^]*texto padrão da licença MIT\)\n\nPermission is hereby granted/);
  assert.match(texto, /sax 5\.0\.1\nLicença: ISC\n[^]*Autor: Beltrano\n[^]*Permission to use, copy, modify, and\/or distribute/);
  assert.match(texto, /misterio 0\.1\.0\nLicença: não declarada\n[^]*nem a declara; consulte a origem\)/);
  assert.deepEqual(avisos, ['avisos-terceiros: misterio@0.1.0 não traz o texto da licença; confira os termos antes de publicar']);
});
