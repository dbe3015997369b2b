// The tools module's shared functions: page lists, numbers, sizes, names.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { definirVendor, mm, num, paginas, semExt, tamanho, vendor } from './nucleo.js';

test('paginas: lista, intervalos abertos, repetições, espaços e erros em português', () => {
  const casos = [
    ['1-3,5,8-', 10, true, [0, 1, 2, 4, 7, 8, 9]],
    ['3,1,3', 10, true, [2, 0]],
    ['1, 2', 10, true, [0, 1]],
    [' 2 - 4 ', 10, true, [1, 2, 3]],
    [',,2,', 10, true, [1]],
    ['', 3, false, [0, 1, 2]],
    ['5-3', 10, true, 'A página "5-3" não existe: o documento tem 10 página(s).'],
    ['0', 10, true, 'A página "0" não existe: o documento tem 10 página(s).'],
    ['11', 10, true, 'A página "11" não existe: o documento tem 10 página(s).'],
    ['x', 10, true, 'Não entendi "x". Use números e hífen, como 1-3,5.'],
    ['1-2-3', 10, true, 'Não entendi "1-2-3". Use números e hífen, como 1-3,5.'],
    ['-3', 10, true, 'Não entendi "-3". Use números e hífen, como 1-3,5.'],
    ['', 10, true, 'Informe as páginas, por exemplo 1-3,5.'],
    ['  ', 10, true, 'Informe as páginas, por exemplo 1-3,5.'],
    [',', 10, true, 'Informe as páginas, por exemplo 1-3,5.'],
  ];
  for (const [texto, total, obrigatorio, esperado] of casos) {
    if (typeof esperado === 'string') assert.throws(() => paginas(texto, total, obrigatorio), { message: esperado }, texto);
    else assert.deepEqual(paginas(texto, total, obrigatorio), esperado, texto);
  }
});

test('num, mm, tamanho e semExt', () => {
  for (const [texto, padrao, esperado] of [['1,5', 0, 1.5], ['2.5 MB', 0, 2.5], ['abc', 7, 7], ['', 1, 1], ['Infinity', 3, 3], ['1e999', 3, 3], [' 12x', 0, 12], ['-4', 0, -4]]) {
    assert.equal(num(texto, padrao), esperado, texto);
  }
  assert.equal(mm('25,4'), 72);
  assert.equal(mm(''), 0);
  for (const [bytes, esperado] of [[0, '1 KB'], [100, '1 KB'], [1536, '2 KB'], [1048576, '1024 KB'], [1048577, '1,0 MB'], [2516582, '2,4 MB'], [157286400, '150,0 MB']]) {
    assert.equal(tamanho(bytes), esperado, String(bytes));
  }
  for (const [nome, esperado] of [['peticao.pdf', 'peticao'], ['a.b.PDF', 'a.b'], ['sem-extensao', 'sem-extensao'], ['', 'documento'], ['.pdf', 'documento'], [undefined, 'documento']]) {
    assert.equal(semExt(nome), esperado, String(nome));
  }
});

test('pasta vendor termina em barra quando não é vazia', () => {
  for (const [pasta, esperado] of [['pdf-modulo/vendor', 'pdf-modulo/vendor/'], ['x/', 'x/'], ['', ''], [null, '']]) {
    definirVendor(pasta);
    assert.equal(vendor(), esperado);
  }
});

test('abrirPdf: senha, lixo e um PDF sem árvore de páginas dão frases em português', async () => {
  const { abrirPdf } = await import('./nucleo.js');
  const { pdfDeLarguras, gravarTemp } = await import('./testes/apoio.js');
  const { execFileSync } = await import('node:child_process');
  const { readFileSync } = await import('node:fs');
  const aberto = gravarTemp(await pdfDeLarguras([100]), 'aberto.pdf');
  const fechado = `${aberto}.senha.pdf`;
  execFileSync('qpdf', ['--encrypt', 'u', 'o', '256', '--', aberto, fechado]);
  await assert.rejects(abrirPdf(readFileSync(fechado), 'Sigilo.pdf'), { name: 'ErroFerramenta', message: 'O arquivo "Sigilo.pdf" tem senha. Remova a senha e tente de novo.' });
  const profundo = `%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /X ${'['.repeat(200000)}${']'.repeat(200000)} >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF`;
  const ciclo = '%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [2 0 R] /Count 1 >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF';
  for (const lixo of ['texto qualquer', '%PDF-1.4 lixo', '%PDF-1.7\n1 0 obj\n<< /Type /Catalog >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF', profundo, ciclo]) {
    await assert.rejects(abrirPdf(new TextEncoder().encode(lixo), 'x.pdf'), { name: 'ErroFerramenta', message: 'Não consegui ler "x.pdf". Ele é um PDF válido?' }, lixo.slice(0, 60));
  }
});

test('o pdf.js do módulo abre documentos sem avaliar scripts', async () => {
  const { readdirSync, readFileSync } = await import('node:fs');
  const aqui = new URL('.', import.meta.url);
  for (const nome of readdirSync(aqui).filter((n) => n.endsWith('.js') && !n.endsWith('.test.js'))) {
    const codigo = readFileSync(new URL(nome, aqui), 'utf8');
    for (const m of codigo.matchAll(/getDocument\s*\(/g)) {
      const chamada = codigo.slice(m.index, codigo.indexOf(')', m.index) + 1);
      assert.match(chamada, /isEvalSupported:\s*false/, `${nome}: ${chamada}`);
    }
  }
});
