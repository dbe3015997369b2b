// The PDF writer inside the real window: a page in the test build of the
// host (build/corvalindo-teste-host) builds a three-page document with
// accented text and saves it through the file services; the file on disk is
// checked with qpdf, pdftotext, pdfinfo and pdffonts.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from './paginaHost.js';
import { removerPasta } from './programa.js';

const LINHAS = [
  'Excelentíssimo Senhor Doutor Juiz de Direito da Vara Cível',
  'Ação de cobrança — réu: José Ângelo Conceição',
  'Parágrafo único: prazo de 15 dias úteis, sob pena de revelia; ônus e ações',
];

const ENTRADA = (destino) => `
import { EscritorPdf, paraWinAnsi } from './web/shared/escritorPdf.js';
import { saveFile } from './web/shared/io.js';
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
try {
  const escritor = new EscritorPdf({ titulo: 'Contestação', autor: 'Dra. Conceição Araújo' });
  for (let i = 1; i <= 3; i++) {
    // A4 in CSS pixels at 96 dpi.
    const p = escritor.addPage(794, 1123);
    p.text(paraWinAnsi('Página ' + i + ' de 3'), 76, 60, 10, 'Helvetica', [90, 90, 90]);
    ${JSON.stringify(LINHAS)}.forEach((linha, n) => {
      p.text(paraWinAnsi(linha), 76, 120 + 28 * n, 14, n === 0 ? 'Times-Bold' : 'Times-Roman', [0, 0, 0]);
    });
    p.line(76, 220, 718, 220, 1, [120, 120, 120]);
    p.fim();
  }
  const bytes = escritor.build();
  const ref = await saveFile(new Blob([bytes], { type: 'application/pdf' }), 'Contestação.pdf',
    [{ name: 'Documento PDF', ext: ['pdf'] }], { name: 'Contestação.pdf', path: ${JSON.stringify(destino)} });
  const resumo = await crypto.subtle.digest('SHA-256', bytes);
  diga({ ref, sha256: [...new Uint8Array(resumo)].map((b) => b.toString(16).padStart(2, '0')).join('') });
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}
`;

let raiz;
let destino;
let pagina;

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-escritor-pdf-'));
  destino = join(raiz, 'Contestação.pdf');
  pagina = await resultadoDePagina(raiz, ENTRADA(destino));
});

after(() => {
  if (raiz) removerPasta(raiz);
});

const executar = (programa, argumentos) => execFileSync(programa, argumentos, { encoding: 'utf8' });

test('a página salva no caminho dado exatamente os bytes que montou', () => {
  assert.equal(pagina.falha, undefined, pagina.falha);
  assert.deepEqual(pagina.ref, { name: 'Contestação.pdf', path: destino });
  assert.equal(createHash('sha256').update(readFileSync(destino)).digest('hex'), pagina.sha256);
});

test('o PDF passa no qpdf --check', () => {
  assert.match(executar('qpdf', ['--check', destino]), /No syntax or stream encoding errors found/);
});

test('pdftotext devolve o texto com os acentos em cada página', () => {
  for (const n of [1, 2, 3]) {
    const texto = executar('pdftotext', ['-f', String(n), '-l', String(n), '-enc', 'UTF-8', destino, '-'])
      .replace(/\s+/g, ' ');
    assert.ok(texto.includes(`Página ${n} de 3`), texto);
    for (const linha of LINHAS) assert.ok(texto.includes(linha), `página ${n} sem "${linha}":\n${texto}`);
  }
});

test('pdfinfo: três páginas A4, com título e autor', () => {
  const info = executar('pdfinfo', ['-enc', 'UTF-8', destino]);
  assert.match(info, /^Pages:\s+3$/m);
  assert.match(info, /^Page size:\s+595\.276 x 841\.89 pts \(A4\)$/m);
  assert.match(info, /^Title:\s+Contestação$/m);
  assert.match(info, /^Author:\s+Dra\. Conceição Araújo$/m);
});

test('pdffonts lista só as fontes padrão usadas, sem embutir', () => {
  const linhas = executar('pdffonts', [destino]).trim().split('\n').slice(2);
  const fontes = linhas.map((l) => l.split(/\s+/)).map((c) => ({ nome: c[0], tipo: c[1], embutida: c[c.length - 5] }));
  assert.deepEqual(fontes.map((f) => f.nome).sort(), ['Helvetica', 'Times-Bold', 'Times-Roman']);
  for (const f of fontes) assert.deepEqual([f.tipo, f.embutida], ['Type', 'no'], JSON.stringify(f));
});
