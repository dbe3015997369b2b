import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { avisoPrazo, listaNomes, opcoesIntervalo, textoData, textoFalha, textoIdade, textoTamanho } from './textos.js';
import { detectarPastasNuvem, servicoDaPasta } from './nuvem.js';
import { fsNode } from '../../../tests/apoio/recuperacao/testeApoio.js';

const MIN = 60000;
const DIA = 86400000;

test('idade, tamanho e prazo de uma cópia', () => {
  const agora = Date.UTC(2026, 5, 1);
  const idades = [[-5 * MIN, 'agora há pouco'], [30000, 'agora há pouco'], [MIN, 'há 1 min'], [59 * MIN, 'há 59 min'],
    [60 * MIN, 'há 1 h'], [23.9 * 60 * MIN, 'há 23 h'], [DIA, 'há 1 dia'], [47.9 * 60 * MIN, 'há 1 dia'], [2 * DIA, 'há 2 dias']];
  for (const [dt, esperado] of idades) assert.equal(textoIdade(agora - dt, agora), esperado, `${dt} ms`);
  const tamanhos = [[0, '0 B'], [600, '600 B'], [1023, '1023 B'], [1024, '1,0 KB'], [5000, '4,9 KB'], [15000, '15 KB'],
    [5000000, '4,8 MB'], [20000000, '19 MB']];
  for (const [n, esperado] of tamanhos) assert.equal(textoTamanho(n), esperado, String(n));
  const prazos = [[60, ''], [75, ''], [76, ' · será apagado em 14 dias'], [80, ' · será apagado em 10 dias'],
    [89, ' · será apagado em 1 dia'], [90, ' · será apagado em 0 dias'], [120, ' · será apagado em 0 dias']];
  for (const [dias, esperado] of prazos) assert.equal(avisoPrazo(agora - dias * DIA - 1000, agora), esperado, `${dias} dias`);
});

test('data como pt-BR escreve', () => {
  const d = new Date(2026, 2, 5, 9, 7);
  assert.match(textoData(d.getTime()), /^05\/03\/2026,? 09:07$/);
});

test('escolhas de intervalo', () => {
  const rotulos = (v) => opcoesIntervalo(v).map((o) => `${o.valor}:${o.rotulo}`);
  assert.deepEqual(rotulos(20), ['10:10 segundos', '20:20 segundos', '30:30 segundos', '60:1 minuto', '120:2 minutos', '300:5 minutos']);
  assert.deepEqual(rotulos(45).slice(2, 4), ['30:30 segundos', '45:45 segundos']);
  assert.equal(rotulos(600).at(-1), '600:10 minutos');
  assert.equal(rotulos(90)[4], '90:1.5 minutos');
  assert.equal(rotulos(5)[0], '5:5 segundos');
});

test('nomes na barra e mensagem de falha', () => {
  assert.equal(listaNomes(['a']), '“a”');
  assert.equal(listaNomes(['a', 'b', 'c', 'd', 'e']), '“a”, “b”, “c” e mais 2');
  assert.equal(textoFalha(new Error('x'.repeat(200))), `Não foi possível concluir: ${'x'.repeat(120)}`);
});

test('nome de pasta para serviço de nuvem', () => {
  const casos = [
    ['OneDrive', 'OneDrive'], ['OneDrive - Escritório Silva', 'OneDrive'], ['onedrive downloads', null],
    ['Google Drive', 'Google Drive'], ['GoogleDrive-ana@x.com.br', 'Google Drive'], ['google  drive', null],
    ['Dropbox (Silva Advogados)', 'Dropbox'], ['Dropbox Transfer', null], ['MEGA', 'MEGA'], ['MEGAsync', 'MEGA'],
    ['mega (2)', 'MEGA'], ['MEGA_backup', 'MEGA'], ['megafone', null], ['MEGA Downloads', null], ['Documentos', null],
  ];
  for (const [nome, esperado] of casos) assert.equal(servicoDaPasta(nome), esperado, nome);
});

test('detecção de pastas de nuvem numa pasta pessoal', async () => {
  const home = await mkdtemp(join(tmpdir(), 'corvalindo-home-'));
  try {
    for (const p of ['OneDrive', 'Dropbox (Silva Advogados)', 'GoogleDrive-ana@x.com.br/Meu Drive', 'Google Drive',
      'MEGAsync Downloads', 'Documentos', 'Library/CloudStorage/OneDrive-Pessoal']) {
      await mkdir(join(home, p), { recursive: true });
    }
    await writeFile(join(home, 'Dropbox'), 'um arquivo, não uma pasta');
    const r = await detectarPastasNuvem(fsNode(), home);
    const vistos = r.map((a) => [a.servico, a.caminho.slice(home.length), a.rotulo]).sort();
    assert.deepEqual(vistos, [
      ['Dropbox', '/Dropbox (Silva Advogados)', 'Dropbox (Dropbox (Silva Advogados))'],
      ['Google Drive', '/Google Drive', 'Google Drive'],
      ['Google Drive', '/GoogleDrive-ana@x.com.br/Meu Drive', 'Google Drive (ana@x.com.br)'],
      ['OneDrive', '/Library/CloudStorage/OneDrive-Pessoal', 'OneDrive (OneDrive-Pessoal)'],
      ['OneDrive', '/OneDrive', 'OneDrive'],
    ]);
    assert.deepEqual(await detectarPastasNuvem(fsNode(), join(home, 'não existe')), []);
  } finally {
    await rm(home, { recursive: true, force: true });
  }
});

test('detecção no Windows: letras de unidade com Meu Drive, sem repetir caminhos', async () => {
  const existentes = new Set(['G:\\Meu Drive', 'H:\\My Drive']);
  const fs = {
    existe: async (c) => existentes.has(c),
    listar: async (c) => (c === 'C:\\Users\\ana' ? [{ nome: 'OneDrive', pasta: true }, { nome: 'ONEDRIVE', pasta: true }] : []),
  };
  const r = await detectarPastasNuvem(fs, 'C:\\Users\\ana');
  assert.deepEqual(r.map((a) => a.rotulo), ['OneDrive', 'Google Drive (G:\\Meu Drive)', 'Google Drive (H:\\My Drive)']);
});
