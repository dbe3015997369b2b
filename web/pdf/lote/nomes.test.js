// Folder names and path texts of a batch, as tables; the name models for a
// fixed instant in two time zones (run in child processes, because the zone
// of a process is fixed when its first date is made).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { limparNomeDePasta, nomePastaSalva, juntarCaminho, pastaPai, nomeBase, extensaoDe } from './nomes.js';

test('limparNomeDePasta', () => {
  const casos = [ // [typed, expected]
    ['  ..Assinados: 2024/05', 'Assinados 2024 05'],
    ['con', 'con_'],
    ['lpt1.txt', 'lpt1.txt_'],
    ['COM9', 'COM9_'],
    ['com10', 'com10'],
    ['console', 'console'],
    ['...', 'Assinados'],
    ['', 'Assinados'],
    ['a\tb\u0000c\u007fd', 'a b c d'],
    ['<>:"/\\|?*', 'Assinados'],
    ['Processo 123.', 'Processo 123'],
    ['x'.repeat(79) + '. y', 'x'.repeat(79)],
    ['Ação — 2ª vara', 'Ação — 2ª vara'],
  ];
  for (const [texto, esperado] of casos) assert.equal(limparNomeDePasta(texto), esperado, JSON.stringify(texto));
  assert.equal(limparNomeDePasta('  ', 'Outra'), 'Outra');
});

test('paths: juntarCaminho, pastaPai, nomeBase, extensaoDe', () => {
  const juntar = [ // [base, relative, expected]
    ['/home/ana/Assinados', 'x/a.pdf', '/home/ana/Assinados/x/a.pdf'],
    ['/home/ana/Assinados//', 'a.pdf', '/home/ana/Assinados/a.pdf'],
    ['C:\\Users\\ana\\', 'x/y\\a.pdf', 'C:\\Users\\ana\\x\\y\\a.pdf'],
    ['\\\\servidor\\docs', 'a.pdf', '\\\\servidor\\docs\\a.pdf'],
  ];
  for (const [base, rel, esperado] of juntar) assert.equal(juntarCaminho(base, rel), esperado, base);
  const pais = [ // [path, expected]
    ['C:\\a.pdf', 'C:\\'],
    ['/a.pdf', '/'],
    ['a.pdf', null],
    ['/home/ana/a.pdf', '/home/ana'],
    ['C:\\Users\\ana\\a.pdf', 'C:\\Users\\ana'],
    ['D:/x.pdf', 'D:\\'],
  ];
  for (const [caminho, esperado] of pais) assert.equal(pastaPai(caminho), esperado, caminho);
  const bases = [['/a/b.pdf', 'b.pdf'], ['C:\\x\\y.docx', 'y.docx'], ['/a/b/', '/a/b/'], ['solto', 'solto']];
  for (const [caminho, esperado] of bases) assert.equal(nomeBase(caminho), esperado, caminho);
  const exts = [['a.PDF', 'pdf'], ['a.tar.gz', 'gz'], ['LEIAME', ''], ['a.', '']];
  for (const [nome, esperado] of exts) assert.equal(extensaoDe(nome), esperado, nome);
});

// The models and the saved choices, evaluated in a process with the zone `tz`.
function modelosNaZona(tz) {
  const codigo = `
    import { expandirModelos, modeloDoNome, nomeDoModelo, nomePastaSalva } from './web/pdf/lote/nomes.js';
    const d = new Date('2026-01-05T02:07:00Z');
    console.log(JSON.stringify({
      modelos: expandirModelos(d),
      modelo: modeloDoNome(expandirModelos(d)[3].valor, d),
      naoModelo: modeloDoNome('Assinados 2026-01-05 02h07x', d),
      nome: nomeDoModelo('hora', d), desconhecido: nomeDoModelo('x', d),
      salvas: [nomePastaSalva({ modo: 'originais', modelo: 'data' }, d), nomePastaSalva({ modelo: 'sumiu' }, d),
        nomePastaSalva({ nome: ' con ' }, d), nomePastaSalva(null, d)],
    }));`;
  return JSON.parse(execFileSync(process.execPath, ['--input-type=module', '-e', codigo], {
    cwd: new URL('../../../', import.meta.url).pathname, env: { ...process.env, TZ: tz }, encoding: 'utf8',
  }));
}

test('folder-name models expand in local time, two digits each', () => {
  const casos = [ // [zone, date, time]
    ['America/Sao_Paulo', '2026-01-04', '23h07'],
    ['Asia/Tokyo', '2026-01-05', '11h07'],
  ];
  for (const [tz, data, hora] of casos) {
    const r = modelosNaZona(tz);
    assert.deepEqual(r.modelos, [
      { id: 'simples', valor: 'Assinados' },
      { id: 'data', valor: `Assinados ${data}` },
      { id: 'hora', valor: `Assinados ${hora}` },
      { id: 'data-hora', valor: `Assinados ${data} ${hora}` },
    ], tz);
    assert.deepEqual([r.modelo, r.naoModelo, r.nome, r.desconhecido], ['data-hora', null, `Assinados ${hora}`, null], tz);
    assert.deepEqual(r.salvas, [`Assinados ${data}`, 'Assinados', 'con_', 'Assinados'], tz);
  }
  assert.equal(nomePastaSalva({ nome: '../x' }, new Date()), 'x');
});
