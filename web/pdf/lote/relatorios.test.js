// The signing reports read back by other programs: the CSV byte for byte and
// through LibreOffice (formula-looking fields must stay text), the PDF
// through pdftotext, qpdf and pdftoppm (a page kept as a picture under
// test-results/).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createHash } from 'node:crypto';
import { join } from 'node:path';
import { lerCertificado, identificarCertificado } from '../assinatura/certificado.js';
import { relatorioCsv, campoCsv, duracaoRelatorio, linhasDeResumo, resultadoDeDocumento } from './relatorios.js';
import { relatorioPdfLote, relatorioPdfDocumento, encurtarTexto } from './relatorio-pdf.js';

process.env.TZ = 'America/Sao_Paulo';

const RAIZ = new URL('../../../', import.meta.url).pathname;
const pasta = mkdtempSync(join(tmpdir(), 'lote-relatorios-'));
after(() => rmSync(pasta, { recursive: true, force: true }));

const identidade = identificarCertificado(lerCertificado(new Uint8Array(readFileSync(new URL('../fixtures/pki/ecpf.der', import.meta.url)))));
const H1 = 'a'.repeat(64);
const H2 = 'b'.repeat(64);

/** A run of three finished files out of ten, cancelled, one stamp over content. */
function resultado(itens, extra = {}) {
  return {
    itens,
    total: 10,
    assinados: itens.filter((i) => i.estado === 'assinado').length,
    ignorados: itens.filter((i) => i.estado === 'ignorado').length,
    erros: itens.filter((i) => i.estado === 'erro').length,
    naoProcessados: 10 - itens.length,
    cancelado: itens.length < 10,
    inicio: new Date('2026-12-14T15:29:47.600Z'),
    fim: new Date('2026-12-14T15:30:00Z'),
    duracaoMs: 12400,
    perfil: 'PAdES ICP-Brasil',
    perfilId: 'pdf-pades',
    certificado: identidade,
    destino: '/home/ana/Processos/Assinados',
    hash: 'SHA-256',
    comSobreposicao: itens.filter((i) => i.estado === 'assinado' && i.sobreposicao).length,
    ...extra,
  };
}

const TRES = [
  { nome: 'a.pdf', caminhoRelativo: 'x/a.pdf', estado: 'assinado', mensagem: 'assinado', tamanhoOriginal: 1200, ms: 30, sha256Original: H1,
    posicao: 'página 1, inferior direita', sobreposicao: true, avisoPosicao: 'o texto da página fica sob o carimbo', sha256Assinado: H2, saida: 'x/a_assinado.pdf', tamanhoAssinado: 25000 },
  { nome: 'b;"c".docx', caminhoRelativo: 'b;"c".docx', estado: 'ignorado', mensagem: 'ignorado: não é PDF', tamanhoOriginal: 10, ms: 0 },
  { nome: '=1+1.pdf', caminhoRelativo: '=1+1.pdf', estado: 'erro', mensagem: 'Falha ao processar: linha 1\nlinha 2', tamanhoOriginal: 0, ms: 1 },
];

test('CSV report: exact bytes, masked or revealed document, quoting and formula guard', () => {
  const bytes = relatorioCsv(resultado(TRES));
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  const texto = new TextDecoder().decode(bytes.subarray(3));
  const c = identidade;
  assert.equal(texto, [
    'Relatório do lote de assinaturas — Corvalindo PDF e Selarium',
    'Data e hora;14/12/2026 12:30:00',
    `Certificado;${c.titular} — CPF ${c.documento.mascarado}`,
    `Tipo / emissor;${c.tipo} — ${c.emissor}`,
    `Nº de série;${c.serieCompleta}`,
    `Validade;${c.validoDe.toLocaleDateString('pt-BR')} a ${c.validoAte.toLocaleDateString('pt-BR')}`,
    'Tipo de assinatura;PAdES ICP-Brasil',
    'Resumo (hash);SHA-256',
    'Pasta de saída;/home/ana/Processos/Assinados',
    'Carimbo sobre conteúdo;1 documento(s) com aviso de sobreposição (veja a coluna “Aviso do carimbo”)',
    'Resultado;1 assinado(s), 1 ignorado(s), 1 com erro, 7 não processado(s) (lote cancelado) — 12,4 s',
    '',
    'Arquivo;Resultado;Mensagem;SHA-256 do original;SHA-256 do assinado;Arquivo de saída;Tamanho original (bytes);Tamanho assinado (bytes);Posição do carimbo;Aviso do carimbo',
    `x/a.pdf;assinado;assinado;${H1};${H2};x/a_assinado.pdf;1200;25000;página 1, inferior direita;SOBREPÕE CONTEÚDO: o texto da página fica sob o carimbo`,
    '"b;""c"".docx";ignorado;ignorado: não é PDF;;;;10;;;',
    '\'=1+1.pdf;erro;"Falha ao processar: linha 1\nlinha 2";;;;0;;;',
    '',
  ].join('\r\n'));
  const revelado = new TextDecoder().decode(relatorioCsv(resultado(TRES), { revelarDocumento: true }));
  assert.ok(revelado.includes(`Certificado;${c.titular} — CPF ${c.documento.valor}\r\n`));
  assert.match(c.documento.valor, /^\d{3}\.\d{3}\.\d{3}-\d{2}$/);
  assert.notEqual(c.documento.valor, c.documento.mascarado);
});

test('campoCsv: quoting and the apostrophe before formula starts', () => {
  const casos = [ // [value, field]
    ['simples', 'simples'],
    ['a;b', '"a;b"'],
    ['diz "oi"', '"diz ""oi"""'],
    ['a\r\nb', '"a\r\nb"'],
    ['=SOMA(A1)', "'=SOMA(A1)"],
    ['+55 11', "'+55 11"],
    ['-3', "'-3"],
    ['@SOMA', "'@SOMA"],
    ['\tx', "'\tx"],
    ['\rx', `"'\rx"`],
    ['=a;b', `"'=a;b"`],
    ['a=b', 'a=b'],
    ['— cópia', '— cópia'],
    [undefined, ''],
  ];
  for (const [valor, esperado] of casos) assert.equal(campoCsv(valor), esperado, JSON.stringify(valor));
});

test('summary rows: stamp row only with stamp positions, no type, no document, no holder', () => {
  const semCarimbo = resultado([{ ...TRES[1] }], { naoProcessados: 0, duracaoMs: 61_000 });
  const linhas = Object.fromEntries(linhasDeResumo(semCarimbo));
  assert.equal('Carimbo sobre conteúdo' in linhas, false);
  assert.equal(linhas.Resultado, '0 assinado(s), 1 ignorado(s), 0 com erro — 1 min 1 s');
  const semSobreposicao = resultado([{ ...TRES[0], sobreposicao: false }], { certificado: { ...identidade, tipo: '', documento: null } });
  const l2 = Object.fromEntries(linhasDeResumo(semSobreposicao));
  assert.equal(l2['Carimbo sobre conteúdo'], 'nenhum documento com aviso de sobreposição');
  assert.equal(l2['Tipo / emissor'], identidade.emissor);
  assert.equal(l2.Certificado, identidade.titular);
  const vazio = Object.fromEntries(linhasDeResumo(resultado([], { certificado: null, fim: new Date(NaN), duracaoMs: NaN })));
  assert.deepEqual([vazio['Data e hora'], vazio.Certificado, vazio.Validade, vazio.Resultado],
    ['', '', ' a ', '0 assinado(s), 0 ignorado(s), 0 com erro, 10 não processado(s) (lote cancelado) — 0,0 s']);
});

test('duracaoRelatorio', () => {
  const casos = [[12_400, '12,4 s'], [59_400, '59,4 s'], [59_500, '1 min 0 s'], [59_900, '1 min 0 s'], [60_000, '1 min 0 s'], [61_400, '1 min 1 s'], [3_725_000, '62 min 5 s'], [0, '0,0 s'], [NaN, '0,0 s'], [-5, '0,0 s']];
  for (const [ms, esperado] of casos) assert.equal(duracaoRelatorio(ms), esperado, String(ms));
});

function pdftotext(bytes, nome) {
  const caminho = join(pasta, nome);
  writeFileSync(caminho, bytes);
  const r = spawnSync('pdftotext', ['-layout', caminho, '-'], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return r.stdout;
}

function qpdfCheck(bytes, nome) {
  const caminho = join(pasta, nome);
  writeFileSync(caminho, bytes);
  const r = spawnSync('qpdf', ['--check', caminho], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stdout + r.stderr);
}

test('batch PDF report: summary rows, 30 items over two pages, long names cut within their width', () => {
  const longo = `${'Petição inicial de cobrança '.repeat(6)}final-que-some.pdf`;
  const itens = Array.from({ length: 30 }, (_, i) => ({
    nome: `doc${i + 1}.pdf`, caminhoRelativo: i === 0 ? longo : `pasta/doc${i + 1}.pdf`, estado: i === 1 ? 'erro' : 'assinado',
    mensagem: i === 1 ? 'PDF corrompido ou em formato que não consegui ler.' : 'assinado', tamanhoOriginal: 1000, ms: 10,
    sha256Original: H1, ...(i === 1 ? {} : { sha256Assinado: H2, saida: `pasta/doc${i + 1}_assinado.pdf`, tamanhoAssinado: 2000 }),
  }));
  const r = resultado(itens, { total: 30, naoProcessados: 0, cancelado: false });
  const bytes = relatorioPdfLote(r);
  qpdfCheck(bytes, 'lote.pdf');
  const texto = pdftotext(bytes, 'lote.pdf');
  const paginas = texto.split('\f').filter((p) => p.trim());
  assert.equal(paginas.length, 2);
  for (const [n, p] of paginas.entries()) {
    assert.match(p, /Corvalindo PDF e Selarium/);
    assert.match(p, /Relatório do lote de assinaturas/);
    assert.match(p, new RegExp(`Página ${n + 1}`));
    assert.match(p, /não substitui o validador oficial do ITI \(https:\/\/validar\.iti\.gov\.br\)\./);
  }
  for (const [rotulo, valor] of linhasDeResumo(r)) {
    assert.ok(paginas[0].includes(`${rotulo}:`), rotulo);
    assert.ok(paginas[0].replace(/\s+/g, ' ').includes(valor.replace(/\s+/g, ' ')), `${rotulo}: ${valor}`);
  }
  // page 1: nine summary rows end at y 278, then the 23 blocks of 34 that end by
  // y 1070 (the long name included); page 2 the other 7
  const primeiraPagina = (paginas[0].match(/pasta\/doc\d+\.pdf/g) ?? []).length + 1;
  assert.equal(primeiraPagina, 23);
  assert.equal((paginas[1].match(/pasta\/doc\d+\.pdf/g) ?? []).length, 30 - primeiraPagina);
  assert.match(paginas[0], /ERRO/);
  assert.match(paginas[0], /PDF corrompido ou em formato que não consegui ler\./);
  assert.match(paginas[0], /SHA-256 assinado: +b{64}/);
  assert.doesNotMatch(texto, /final-que-some/);
  const cortado = encurtarTexto(longo, 8.5, 'Helvetica-Bold', 470);
  assert.ok(cortado.endsWith('...'));
  assert.ok(paginas[0].includes(cortado.replace(/\.\.\.$/, '')));

  mkdirSync(join(RAIZ, 'test-results'), { recursive: true });
  const png = join(RAIZ, 'test-results', 'relatorio-lote');
  const v = spawnSync('pdftoppm', ['-png', '-singlefile', '-r', '80', '-f', '1', '-l', '1', join(pasta, 'lote.pdf'), png]);
  assert.equal(v.status, 0, String(v.stderr));
  assert.ok(existsSync(`${png}.png`));
});

// The words pdftotext -bbox finds on each page: [{texto, x0, y0, x1, y1}] per page.
function palavras(bytes, nome) {
  const caminho = join(pasta, nome);
  writeFileSync(caminho, bytes);
  const r = spawnSync('pdftotext', ['-bbox', caminho, '-'], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return r.stdout.split('<page ').slice(1).map((p) => [...p.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
    .map(([, x0, y0, x1, y1, texto]) => ({ texto, x0: +x0, y0: +y0, x1: +x1, y1: +y1 })));
}

test('batch PDF report with stamps: no line of a block runs into the next, every digest reads back whole', () => {
  const sha = (texto) => createHash('sha256').update(texto).digest('hex');
  const itens = Array.from({ length: 30 }, (_, i) => ({
    nome: `doc${i + 1}.pdf`, caminhoRelativo: `pasta/doc${i + 1}.pdf`, estado: 'assinado', mensagem: 'assinado', tamanhoOriginal: 1000, ms: 10,
    posicao: 'página 1, inferior direita', sobreposicao: i % 7 === 3, sha256Original: sha(`original ${i}`), sha256Assinado: sha(`assinado ${i}`),
    saida: `pasta/doc${i + 1}_assinado.pdf`, tamanhoAssinado: 2000,
  }));
  const bytes = relatorioPdfLote(resultado(itens, { total: 30, naoProcessados: 0, cancelado: false }));
  qpdfCheck(bytes, 'carimbos.pdf');
  const paginas = palavras(bytes, 'carimbos.pdf');
  for (const [n, pagina] of paginas.entries()) {
    for (const [i, a] of pagina.entries()) {
      for (const b of pagina.slice(i + 1)) {
        const sobrepoe = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
        assert.ok(!sobrepoe, `página ${n + 1}: "${a.texto}" ${JSON.stringify(a)} sobre "${b.texto}" ${JSON.stringify(b)}`);
      }
    }
    // the footer stays below every block
    const rodape = Math.min(...pagina.filter((w) => w.texto === 'Página').map((w) => w.y0));
    assert.ok(pagina.every((w) => w.y1 <= rodape || w.y0 >= rodape), `página ${n + 1}`);
  }
  // each digest whole, after its own label, in the order of the files
  const lidos = { original: [], assinado: [] };
  for (const pagina of paginas) {
    pagina.forEach((w, i) => {
      if (w.texto === 'original:' || w.texto === 'assinado:') lidos[w.texto.slice(0, -1)].push(pagina[i + 1].texto);
    });
  }
  assert.deepEqual(lidos.original, itens.map((i) => i.sha256Original));
  assert.deepEqual(lidos.assinado, itens.map((i) => i.sha256Assinado));
  assert.ok(paginas.length >= 2);
});

test('encurtarTexto: fits unchanged, else cut with "..." inside the width, one character at least', () => {
  assert.equal(encurtarTexto('Ação', 9, 'Helvetica', 100), 'A\xe7\xe3o');
  const casos = [['x'.repeat(200), 8.5, 'Helvetica-Bold', 470], ['WWWWWW', 10, 'Helvetica', 1], ['ok', 8, 'Courier', 5]];
  for (const [texto, tamanho, fonte, maximo] of casos) {
    const t = encurtarTexto(texto, tamanho, fonte, maximo);
    assert.ok(t.endsWith('...') && t.length >= 4, t);
    if (t.length > 4) assert.ok(t.length < texto.length + 3);
  }
});

test('one-document PDF report: detailed block with the output file, from a signing record', () => {
  const registro = {
    nome: 'peticao.pdf', tamanhoOriginal: 1000, sha256Original: H1, sha256Assinado: H2, saida: 'peticao.pdf.p7s', tamanhoAssinado: 4000,
    perfil: 'PJeOffice (arquivo .p7s)', perfilId: 'pjeoffice', hash: 'SHA-256', certificado: identidade, destino: '/home/ana', quando: new Date('2026-12-14T15:30:00Z'),
  };
  const r = resultadoDeDocumento(registro);
  assert.deepEqual([r.total, r.assinados, r.naoProcessados, r.cancelado, r.duracaoMs, r.itens[0].caminhoRelativo, r.itens[0].estado], [1, 1, 0, false, 0, 'peticao.pdf', 'assinado']);
  const bytes = relatorioPdfDocumento(r, { revelarDocumento: true });
  qpdfCheck(bytes, 'documento.pdf');
  const texto = pdftotext(bytes, 'documento.pdf');
  assert.match(texto, /Relatório de assinatura/);
  assert.match(texto, /Arquivo de saída: peticao\.pdf\.p7s/);
  assert.ok(texto.includes(identidade.documento.valor));
  assert.match(texto, /1 assinado\(s\), 0 ignorado\(s\), 0 com erro — 0,0 s/);
  assert.match(texto, /Página 1/);
});

// LibreOffice reads a CSV only with its own filter options: ";" separator,
// double quotes, UTF-8 (76), from line 1, formulas evaluated.
const FILTRO_CSV = 'CSV:59,34,76,1,,,,,,,,,true';

// Only LibreOffice with its spreadsheet part reads a CSV: Writer alone refuses it.
const calcPresente = spawnSync('sh', ['-c', 'command -v soffice']).stdout?.length > 0
  && existsSync('/usr/lib/libreoffice/share/registry/calc.xcd');

test('LibreOffice opens the CSV report with formula-looking names as text, while a raw formula stays a formula', { skip: !calcPresente && 'LibreOffice Calc ausente' }, () => {
  const item = { ...TRES[2], caminhoRelativo: '=1+1.pdf', mensagem: '+55 11 9999' };
  const r = resultado([item], { certificado: { ...identidade, titular: '@SOMA', documento: null } });
  writeFileSync(join(pasta, 'relatorio.csv'), relatorioCsv(r));
  writeFileSync(join(pasta, 'controle.csv'), '\ufeffa;b\r\n=1+1;x\r\n');
  const perfil = `file://${join(pasta, 'perfil-lo')}`;
  const conv = spawnSync('soffice', [`-env:UserInstallation=${perfil}`, '--headless', '--convert-to', 'xlsx', `--infilter=${FILTRO_CSV}`,
    '--outdir', pasta, join(pasta, 'relatorio.csv'), join(pasta, 'controle.csv')], { encoding: 'utf8', timeout: 120000 });
  assert.equal(conv.status, 0, conv.stderr);
  const py = spawnSync('/usr/bin/python3', ['-c', `
import json, sys, openpyxl
saida = {}
for nome in sys.argv[1:]:
    ws = openpyxl.load_workbook(nome).active
    saida[nome.split('/')[-1]] = [[[c.value, c.data_type] for c in linha] for linha in ws.iter_rows()]
print(json.dumps(saida))`, join(pasta, 'relatorio.xlsx'), join(pasta, 'controle.xlsx')], { encoding: 'utf8' });
  assert.equal(py.status, 0, py.stderr);
  const { 'relatorio.xlsx': rel, 'controle.xlsx': controle } = JSON.parse(py.stdout);
  assert.deepEqual(controle[1][0], ['=1+1', 'f']);
  const celula = (linhas, texto) => linhas.flat().find(([v]) => typeof v === 'string' && v.includes(texto));
  for (const texto of ['=1+1.pdf', '@SOMA', '+55 11 9999']) {
    const c = celula(rel, texto);
    assert.ok(c, texto);
    assert.equal(c[1], 's', `${texto}: ${JSON.stringify(c)}`);
  }
  assert.equal(rel.flat().some(([, tipo]) => tipo === 'f'), false);
});
