import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import pako from 'pako';
import { EscritorPdf, FONTES_PADRAO, paraWinAnsi, tamanhoArquivo, comprimirFlate } from './escritorPdf.js';

const require = createRequire(import.meta.url);

// Points per pixel of a 794 x 1123 px page snapped to A4.
const SX_A4 = 595.276 / 794;
const SY_A4 = 841.89 / 1123;

const latin1 = (bytes) => Buffer.from(bytes).toString('latin1');

// Uncompressed page contents of a document written with `comprimir: false`.
function conteudos(bytes) {
  const texto = latin1(bytes);
  const saida = [];
  for (const m of texto.matchAll(/\d+ 0 obj\n<< \/Length (\d+) >>\nstream\n/g)) {
    const inicio = m.index + m[0].length;
    saida.push(texto.slice(inicio, inicio + Number(m[1])));
  }
  return saida;
}

function objeto(bytes, numero) {
  const m = latin1(bytes).match(new RegExp(`(?:^|\\n)${numero} 0 obj\\n(.*)\\n`));
  return m?.[1];
}

// One page with one run of text; returns its content stream.
function umaPagina(desenhar, opcoes = {}) {
  const escritor = new EscritorPdf({ comprimir: false, ...opcoes });
  const pagina = escritor.addPage(794, 1123);
  desenhar(pagina);
  pagina.fim();
  return conteudos(escritor.build())[0];
}

function comTemporario(fn) {
  const pasta = mkdtempSync(join(tmpdir(), 'escritor-pdf-'));
  try { return fn(pasta); } finally { rmSync(pasta, { recursive: true, force: true }); }
}

test('tamanho da página em pontos, ajustado aos papéis padrão', () => {
  const casos = [ // [px, pontos]
    [[794, 1123], [595.276, 841.89]], // A4
    [[1123, 794], [841.89, 595.276]], // A4 deitado
    [[816, 1056], [612, 792]], // Carta
    [[816, 1344], [612, 1008]], // Ofício (Legal)
    [[1123, 1587], [841.89, 1190.55]], // A3
    [[559, 794], [419.53, 595.276]], // A5
    [[1056, 1632], [792, 1224]], // Tabloide
    [[800, 600], [600, 450]],
    [[797, 1123], [597.75, 842.25]], // 2,5 pt além do A4: não ajusta
    [[100.333, 50], [75.25, 37.5]],
  ];
  const escritor = new EscritorPdf();
  for (const [[l, a], esperado] of casos) assert.deepEqual(escritor.addPage(l, a).tamanho, esperado, `${l}x${a}`);
});

test('ajuste de largura do texto: escala horizontal e espaçamento', () => {
  const fonte = 'Helvetica';
  const texto = 'Hello'; // 2278 milésimos
  const natural = 2.278 * 16 * SY_A4 / SX_A4; // em px
  const casos = [ // [nome, largura pedida em px, Tz esperado, Tc: verificação]
    ['sem largura', undefined, null, (tc) => tc === null],
    ['dentro de 0,4 %', natural * 1.003, null, (tc) => tc === null],
    ['50 % mais largo que a caixa', natural / 1.5, '80', (tc) => tc < 0 && tc >= -0.6 * 12],
    ['muito mais estreito que a caixa', natural * 3, '125', (tc) => tc > 0 && tc <= 0.6 * 12 + 1e-9],
    ['10 % mais estreito', natural * 1.1, '110', (tc) => tc === null],
  ];
  for (const [nome, largura, tz, confereTc] of casos) {
    const c = umaPagina((p) => p.text(texto, 10, 20, 16, fonte, [0, 0, 0], largura));
    assert.equal(c.match(/(\S+) Tz/)?.[1] ?? null, tz, nome);
    const tc = c.match(/(\S+) Tc/)?.[1];
    assert.ok(confereTc(tc === undefined ? null : Number(tc)), `${nome}: Tc ${tc}`);
  }
});

test('os espaços finais não contam na largura natural', () => {
  const c = umaPagina((p) => p.text('Hello   ', 10, 20, 16, 'Helvetica', [0, 0, 0], 2.278 * 16 * SY_A4 / SX_A4));
  assert.doesNotMatch(c, /Tz|Tc/);
  assert.match(c, /\(Hello {3}\) Tj/);
});

test('estado do texto escrito só quando muda', () => {
  const c = umaPagina((p) => {
    p.text('um', 10, 20, 12, 'Times-Roman', [255, 0, 0]);
    p.text('dois', 10, 40, 12, 'Times-Roman', [255, 0, 0]);
    p.text('tres', 10, 60, 12, 'Times-Bold', [255, 0, 0]);
    p.text('quatro', 10, 80, 12, 'Times-Bold', [0, 0, 255]);
  });
  assert.equal(c.match(/ rg/g).length, 2);
  assert.equal(c.match(/ Tf/g).length, 2);
  assert.match(c, /BT\n1 0 0 rg\n\/F5 9 Tf\n1 0 0 1 7.5 826.9 Tm\n\(um\) Tj\n1 0 0 1 7.5 811.9 Tm\n\(dois\) Tj\n\/F6 9 Tf\n/);
  assert.equal(c.match(/BT/g).length, 1, 'um único objeto de texto por página');
});

test('camadas na ordem: fundo, preenchimentos, imagens, texto, linhas', () => {
  const escritor = new EscritorPdf({ comprimir: false });
  const nome = escritor.addImage({ width: 1, height: 1, espaco: 'DeviceGray', filtro: 'FlateDecode', dados: comprimirFlate(new Uint8Array([128])) });
  const p = escritor.addPage(800, 600);
  p.line(0, 0, 10, 10, 1, [0, 0, 0]);
  p.text('t', 0, 10, 10, 'Courier', [0, 0, 0]);
  p.image(nome, 0, 0, 10, 10, false);
  p.fill(0, 0, 10, 10, [0, 0, 0]);
  p.image(nome, 0, 0, 800, 600, true);
  p.fim();
  const c = conteudos(escritor.build())[0];
  const ordem = ['600 0 0 450 0 0 cm', ' re f', '7.5 0 0 7.5 0 442.5 cm', 'BT', ' l S'].map((s) => c.indexOf(s));
  assert.ok(ordem.every((pos, i) => pos >= 0 && (i === 0 || pos > ordem[i - 1])), `${ordem}\n${c}`);
});

test('operações de desenho em pontos a partir do canto inferior esquerdo', () => {
  const casos = [ // [nome, desenho em página 800x600 px, trecho esperado]
    ['retângulo alargado 0,3 px em cada lado', (p) => p.fill(10, 20, 100, 50, [255, 255, 255]),
      '1 1 1 rg\n7.28 397.28 75.45 37.95 re f'],
    ['retângulo vazio não desenha', (p) => p.fill(10, 20, 0, 50, [0, 0, 0]), null],
    ['linha tracejada com espessura mínima', (p) => p.line(0, 0, 100, 0, 0, [0, 0, 0], [4, 2]),
      'q\n[3 1.5] 0 d\n0.08 w\n0 0 0 RG\n0 450 m 75 450 l S\nQ'],
    ['ponto cheio', (p) => p.dot(100, 100, 4, [0, 0, 0]), '0 0 0 rg\n78 375 m\n78 376.66 76.66 378 75 378 c'],
    ['anel com traço mínimo', (p) => p.dot(100, 100, 1, [0, 0, 0], true), 'q\n0.45 w\n0 0 0 RG\n75.75 375 m'],
    ['nunca escreve zero negativo', (p) => p.text('x', -0.001, 600, 10, 'Courier', [0, 0, 0]), '1 0 0 1 0 0 Tm'],
  ];
  for (const [nome, desenho, esperado] of casos) {
    const escritor = new EscritorPdf({ comprimir: false });
    const p = escritor.addPage(800, 600);
    desenho(p);
    p.fim();
    const c = conteudos(escritor.build())[0];
    if (esperado === null) assert.equal(c.trim(), '', nome);
    else assert.ok(c.includes(esperado), `${nome}:\n${c}`);
    assert.doesNotMatch(c, /(^|[\s[])-0([\s\]]|$)/, nome);
  }
});

test('modo cinza escreve as cores em tons de cinza', () => {
  const c = umaPagina((p) => {
    p.fill(0, 0, 10, 10, [255, 0, 0]);
    p.line(0, 0, 10, 10, 1, [0, 0, 255]);
    p.text('x', 0, 10, 10, 'Courier', [0, 255, 0]);
  }, { cinza: true });
  assert.match(c, /^0.299 g$/m);
  assert.match(c, /^0.114 G$/m);
  assert.match(c, /^0.587 g$/m);
  assert.doesNotMatch(c, /rg|RG/);
});

test('números dos objetos e dicionário de recursos', () => {
  const vazio = new EscritorPdf({ comprimir: false });
  vazio.addPage(800, 600).fim();
  assert.equal(objeto(vazio.build(), 4), '<< /ProcSet [/PDF /Text /ImageB /ImageC] >>');

  const escritor = new EscritorPdf({ comprimir: false });
  const p1 = escritor.addPage(800, 600);
  p1.text('a', 0, 10, 10, 'Times-Italic', [0, 0, 0]); // 5: fonte
  const mascara = { width: 1, height: 1, dados: comprimirFlate(new Uint8Array([255])) };
  const im1 = escritor.addImage({ width: 1, height: 1, espaco: 'DeviceRGB', filtro: 'DCTDecode', dados: new Uint8Array(3), mascara }); // 6, 7
  p1.link(0, 0, 10, 10, 'https://exemplo.com.br/');
  p1.fim(); // 8 conteúdo, 9 link, 10 página
  const p2 = escritor.addPage(800, 600);
  p2.text('b', 0, 10, 10, 'Helvetica', [0, 0, 0]); // 11: fonte
  const im2 = escritor.addImage({ width: 2, height: 2, espaco: 'DeviceGray', filtro: 'FlateDecode', dados: new Uint8Array(4) }); // 12
  p2.fim(); // 13 conteúdo, 14 página
  const bytes = escritor.build();
  assert.deepEqual([im1, im2, escritor.paginas], ['Im1', 'Im2', 2]);
  assert.match(objeto(bytes, 5), /\/BaseFont \/Times-Italic \/Encoding \/WinAnsiEncoding \/FirstChar 32 \/LastChar 255 \/Widths \[/);
  assert.match(objeto(bytes, 6), /\/ColorSpace \/DeviceGray .*\/Filter \/FlateDecode/);
  assert.match(objeto(bytes, 7), /\/ColorSpace \/DeviceRGB .*\/Filter \/DCTDecode \/SMask 6 0 R/);
  assert.match(objeto(bytes, 9), /\/Subtype \/Link .*\/Border \[0 0 0\] \/A << \/S \/URI/);
  assert.match(objeto(bytes, 10), /^<< \/Type \/Page \/Parent 2 0 R \/MediaBox \[0 0 600 450\] \/Resources 4 0 R \/Contents 8 0 R \/Annots \[9 0 R\] >>$/);
  assert.match(objeto(bytes, 14), /\/Contents 13 0 R >>$/);
  assert.equal(objeto(bytes, 2), '<< /Type /Pages /Count 2 /Kids [10 0 R 14 0 R] >>');
  assert.equal(objeto(bytes, 4), '<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << /F7 5 0 R /F1 11 0 R >> /XObject << /Im1 7 0 R /Im2 12 0 R >> >>');
  assert.equal(objeto(bytes, 1), '<< /Type /Catalog /Pages 2 0 R /Lang (pt-BR) /ViewerPreferences << /DisplayDocTitle true >> >>');
});

test('tabela de referências, trailer e informações do documento', () => {
  const escritor = new EscritorPdf({ titulo: 'Ação €', criador: 'Corvalindo PDF e Selarium' });
  escritor.addPage(800, 600).fim();
  const bytes = escritor.build();
  const texto = latin1(bytes);
  assert.ok(texto.startsWith('%PDF-1.4\n%\xE2\xE3\xCF\xD3\n'));
  const info = objeto(bytes, 3);
  assert.match(info, /^<< \/Title <FEFF004100E700E3006F002020AC> \/Creator <FEFF0043/);
  assert.doesNotMatch(info, /Author/);
  assert.match(info, /\/CreationDate \(D:\d{14}Z\) >>$/);
  const inicio = texto.lastIndexOf('\nxref\n') + 1;
  const total = Number(texto.slice(inicio).match(/^xref\n0 (\d+)\n/)[1]);
  const entradas = texto.slice(inicio).split('\n').slice(2, 2 + total);
  assert.equal(entradas[0], '0000000000 65535 f ');
  for (let n = 1; n < total; n++) {
    assert.match(entradas[n], /^\d{10} 00000 n $/);
    assert.ok(texto.startsWith(`${n} 0 obj\n`, Number(entradas[n].slice(0, 10))), `deslocamento do objeto ${n}`);
  }
  const [, id1, id2, xref] = texto.match(/\/ID \[<([0-9A-F]{32})> <([0-9A-F]{32})>\] >>\nstartxref\n(\d+)\n%%EOF\n$/);
  assert.equal(id1, id2);
  assert.equal(Number(xref), inicio);
  assert.ok(id1.toLowerCase().endsWith(Number(xref).toString(16)));
});

test('endereço do link: codificado como componente de URI e escapado', () => {
  const escritor = new EscritorPdf({ comprimir: false });
  const p = escritor.addPage(800, 600);
  p.link(10, 20, 30, 40, 'https://exemplo.com.br/a b(c)\\ção\uD800');
  p.fim();
  const link = objeto(escritor.build(), 6);
  assert.match(link, /\/Rect \[7.5 405 30 435\]/);
  assert.ok(link.includes('/URI (https://exemplo.com.br/a%20b\\(c\\)\\\\%C3%A7%C3%A3o%EF%BF%BD)'), link);
});

test('conteúdo comprimido com Flate quando pedido', () => {
  const escritor = new EscritorPdf();
  const p = escritor.addPage(800, 600);
  p.text('comprimido', 0, 10, 10, 'Helvetica', [0, 0, 0]);
  p.fim();
  const texto = latin1(escritor.build());
  const m = texto.match(/<< \/Length (\d+) \/Filter \/FlateDecode >>\nstream\n/);
  const dados = Buffer.from(texto.slice(m.index + m[0].length, m.index + m[0].length + Number(m[1])), 'latin1');
  assert.match(Buffer.from(pako.inflate(dados)).toString('latin1'), /\(comprimido\) Tj/);
});

test('fonte fora das doze e página terminada duas vezes são erros de programação', () => {
  const escritor = new EscritorPdf();
  const p = escritor.addPage(800, 600);
  assert.throws(() => p.text('x', 0, 0, 10, 'Arial', [0, 0, 0]), RangeError);
  p.fim();
  assert.throws(() => p.fim(), /já foi terminada/);
  assert.throws(() => p.fill(0, 0, 1, 1, [0, 0, 0]), /já foi terminada/);
  assert.equal(escritor.paginas, 1);
});

test('números não finitos, páginas fora dos limites e posições além de ±32.767 pt são recusados', () => {
  const paginas = [[NaN, 600], [800, Infinity], [3, 600], [800, 19201], [-800, 600], ['800', 600]];
  for (const [l, a] of paginas) assert.throws(() => new EscritorPdf().addPage(l, a), RangeError, `página ${l}x${a}`);
  assert.deepEqual(new EscritorPdf().addPage(4, 19200).tamanho, [3, 14400], 'os dois extremos valem');

  const operacoes = [ // [nome, operação numa página de 800x600 px]
    ['fill com NaN', (p) => p.fill(0, NaN, 10, 10, [0, 0, 0])],
    ['fill com largura infinita', (p) => p.fill(0, 0, Infinity, 10, [0, 0, 0])],
    ['fill com altura NaN (não é "vazio")', (p) => p.fill(0, 0, 10, NaN, [0, 0, 0])],
    ['fill além do limite', (p) => p.fill(50000, 0, 10, 10, [0, 0, 0])],
    ['cor NaN', (p) => p.fill(0, 0, 10, 10, [0, NaN, 0])],
    ['cor incompleta', (p) => p.fill(0, 0, 10, 10, [0, 0])],
    ['linha com espessura NaN', (p) => p.line(0, 0, 10, 10, NaN, [0, 0, 0])],
    ['linha com tracejado infinito', (p) => p.line(0, 0, 10, 10, 1, [0, 0, 0], [2, Infinity])],
    ['linha com tracejado negativo', (p) => p.line(0, 0, 10, 10, 1, [0, 0, 0], [2, -1])],
    ['linha muito longe', (p) => p.line(0, 0, -60000, 10, 1, [0, 0, 0])],
    ['ponto com raio NaN', (p) => p.dot(10, 10, NaN, [0, 0, 0])],
    ['texto em y infinito', (p) => p.text('a', 0, -Infinity, 10, 'Helvetica', [0, 0, 0])],
    ['texto com tamanho NaN', (p) => p.text('a', 0, 10, NaN, 'Helvetica', [0, 0, 0])],
    ['texto com largura NaN', (p) => p.text('a', 0, 10, 10, 'Helvetica', [0, 0, 0], NaN)],
    ['texto enorme', (p) => p.text('a', 0, 10, 1e6, 'Helvetica', [0, 0, 0])],
    ['texto não convertido', (p) => p.text('Ω', 0, 10, 10, 'Helvetica', [0, 0, 0])],
    ['imagem desconhecida', (p) => p.image('Im9', 0, 0, 10, 10)],
    ['link com NaN', (p) => p.link(0, 0, NaN, 10, 'https://exemplo.com.br/')],
  ];
  for (const [nome, operacao] of operacoes) {
    const escritor = new EscritorPdf({ comprimir: false });
    const p = escritor.addPage(800, 600);
    p.text('antes', 0, 10, 10, 'Courier', [0, 0, 255]);
    assert.throws(() => operacao(p), RangeError, nome);
    // The page goes on as if the call never happened.
    p.text('depois', 0, 30, 10, 'Courier', [0, 0, 255]);
    p.fim();
    const bytes = escritor.build();
    const c = conteudos(bytes)[0];
    assert.equal(c.match(/ rg/g).length, 1, `${nome}: o estado do texto não mudou`);
    assert.doesNotMatch(latin1(bytes), /NaN|Infinity|undefined/, nome);
  }
});

test('componentes de cor fora de 0 a 255 ficam no limite', () => {
  const c = umaPagina((p) => {
    p.fill(0, 0, 10, 10, [300, -20, 127.5]);
    p.line(0, 0, 10, 10, 1, [1e9, 0, -1e9]);
  });
  assert.match(c, /^1 0 0.5 rg$/m);
  assert.match(c, /^1 0 0 RG$/m);
  assert.equal(umaPagina((p) => p.fill(0, 0, 10, 10, [300, 300, 300]), { cinza: true }).split('\n')[1], '1 g');
});

test('links só para endereços web e de e-mail', () => {
  const casos = [ // [endereço, URI escrito ou null sem link]
    ['https://www.planalto.gov.br/', '(https://www.planalto.gov.br/)'],
    ['HTTP://exemplo.com.br', '(HTTP://exemplo.com.br)'],
    ['  mailto:contato@exemplo.com.br ', '(mailto:contato@exemplo.com.br)'],
    ['javascript:alert(1)', null],
    ['JavaScript:app.alert(1)', null],
    ['java\tscript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['/relativo', null],
    ['', null],
    [null, null],
  ];
  for (const [endereco, esperado] of casos) {
    const escritor = new EscritorPdf({ comprimir: false });
    const p = escritor.addPage(800, 600);
    p.link(10, 20, 30, 40, endereco);
    p.fim();
    const bytes = latin1(escritor.build());
    if (esperado === null) assert.doesNotMatch(bytes, /\/Annot|\/URI/, String(endereco));
    else assert.ok(bytes.includes(`/URI ${esperado}`), `${endereco}: ${bytes.match(/\/URI [^>]*/)}`);
  }
});

test('imagem: ArrayBuffer e outras visões de bytes valem; dados errados dão erro claro', () => {
  const pixel = comprimirFlate(new Uint8Array([10, 20, 30]));
  const aceitas = [
    ['Uint8Array', pixel],
    ['ArrayBuffer', pixel.slice().buffer],
    ['DataView sobre parte de um buffer', new DataView(Uint8Array.of(9, 9, ...pixel, 9).buffer, 2, pixel.length)],
    ['Buffer do Node', Buffer.from(pixel)],
  ];
  for (const [nome, dados] of aceitas) {
    const escritor = new EscritorPdf({ comprimir: false });
    escritor.addImage({ width: 1, height: 1, espaco: 'DeviceRGB', filtro: 'FlateDecode', dados });
    const texto = latin1(escritor.build());
    const m = texto.match(/\/Length (\d+) >>\nstream\n/);
    assert.equal(Number(m[1]), pixel.length, nome);
    assert.deepEqual([...Buffer.from(texto.slice(m.index + m[0].length, m.index + m[0].length + pixel.length), 'latin1')], [...pixel], nome);
  }
  const base = { width: 1, height: 1, espaco: 'DeviceRGB', filtro: 'FlateDecode', dados: pixel };
  const recusadas = [ // [nome, imagem, trecho da mensagem]
    ['texto no lugar dos bytes', { ...base, dados: 'abc' }, /os dados precisam ser bytes/],
    ['lista de números', { ...base, dados: [1, 2, 3] }, /os dados precisam ser bytes/],
    ['sem dados', { ...base, dados: undefined }, /os dados precisam ser bytes/],
    ['dados vazios', { ...base, dados: new Uint8Array(0) }, /os dados estão vazios/],
    ['largura zero', { ...base, width: 0 }, /a largura precisa ser um número inteiro/],
    ['altura fracionária', { ...base, height: 1.5 }, /a altura precisa ser um número inteiro/],
    ['espaço de cor injetado', { ...base, espaco: 'DeviceRGB /Foo 1' }, /espaço de cor desconhecido/],
    ['filtro desconhecido', { ...base, filtro: 'LZWDecode' }, /filtro desconhecido/],
    ['máscara sem bytes', { ...base, mascara: { width: 1, height: 1, dados: {} } }, /^.*Máscara da imagem do PDF: os dados precisam ser bytes/],
    ['nada', null, /faltam os dados da imagem/],
  ];
  for (const [nome, imagem, mensagem] of recusadas) {
    const escritor = new EscritorPdf();
    assert.throws(() => escritor.addImage(imagem), (e) => (e instanceof TypeError || e instanceof RangeError) && mensagem.test(e.message), nome);
    assert.equal(escritor.addImage(base), 'Im1', `${nome}: nada ficou pela metade`);
  }
});

test('tamanhoArquivo', () => {
  const casos = [[0, '1 KB'], [300, '1 KB'], [1536, '2 KB'], [1048575, '1024 KB'], [1048576, '1,0 MB'], [1500000, '1,4 MB']];
  for (const [bytes, esperado] of casos) assert.equal(tamanhoArquivo(bytes), esperado, String(bytes));
});

// A document with every kind of content, checked by the tools a court or a
// reader would use.
function documentoCompleto() {
  const escritor = new EscritorPdf({ titulo: 'Petição inicial — Ação de cobrança', autor: 'Dra. Conceição Araújo' });
  const pixels = new Uint8Array([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255]);
  const alfa = new Uint8Array([255, 128, 64, 0]);
  const imagem = escritor.addImage({
    width: 2, height: 2, espaco: 'DeviceRGB', filtro: 'FlateDecode', dados: comprimirFlate(pixels),
    mascara: { width: 2, height: 2, dados: comprimirFlate(alfa) },
  });
  const tamanhos = [[794, 1123], [1123, 794], [816, 1056]];
  tamanhos.forEach(([l, a], i) => {
    const p = escritor.addPage(l, a);
    p.image(imagem, 40, 40, 40, 40, false);
    p.fill(40, 100, 300, 20, [240, 240, 240]);
    FONTES_PADRAO.forEach((fonte, j) => {
      p.text(paraWinAnsi(`Página ${i + 1} ${fonte}: ação, petição, “citação” – § 2º € (ok)`), 40, 140 + j * 20, 12, fonte, [0, 0, 0]);
    });
    p.line(40, 400, 400, 400, 1, [0, 0, 128]);
    p.dot(50, 420, 3, [0, 0, 0]);
    p.link(40, 130, 200, 14, 'https://www.exemplo.jus.br/consulta?n=1&a=ção');
    p.fim();
  });
  return escritor.build();
}

test('qpdf, pdftotext, pdffonts e pdfinfo aceitam o arquivo', () => comTemporario((pasta) => {
  const arquivo = join(pasta, 'documento.pdf');
  writeFileSync(arquivo, documentoCompleto());
  assert.match(execFileSync('qpdf', ['--check', arquivo], { encoding: 'utf8' }), /No syntax or stream encoding errors/);

  const texto = execFileSync('pdftotext', ['-layout', '-enc', 'UTF-8', arquivo, '-'], { encoding: 'utf8' });
  for (let i = 1; i <= 3; i++) {
    for (const fonte of FONTES_PADRAO) assert.ok(texto.includes(`Página ${i} ${fonte}: ação, petição, “citação” – § 2º € (ok)`), `${i} ${fonte}`);
  }

  const fontes = execFileSync('pdffonts', [arquivo], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean);
  assert.deepEqual(fontes.map((l) => l.split(/\s+/)[0]), FONTES_PADRAO);
  for (const l of fontes) assert.match(l, /Type 1\s+WinAnsi\s+no\s+no\s+no/);

  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '3', arquivo], { encoding: 'utf8' });
  assert.match(info, /^Title:\s+Petição inicial — Ação de cobrança$/m);
  assert.match(info, /^Author:\s+Dra\. Conceição Araújo$/m);
  assert.match(info, /^Creator:\s+Corvalindo Zevud$/m);
  assert.match(info, /^Pages:\s+3$/m);
  assert.match(info, /^Page\s+1 size:\s+595.276 x 841.89 pts \(A4\)$/m);
  assert.match(info, /^Page\s+2 size:\s+841.89 x 595.276 pts \(A4\)$/m);
  assert.match(info, /^Page\s+3 size:\s+612 x 792 pts \(letter\)$/m);

  const imagens = execFileSync('pdfimages', ['-list', arquivo], { encoding: 'utf8' });
  assert.match(imagens, /image\s+2\s+2\s+rgb\s+3\s+8/);
  assert.match(imagens, /smask\s+2\s+2\s+gray\s+1\s+8/);
}));

// A binary PPM (P6) as {largura, altura, pixel(x, y) -> [r, g, b]}.
function lerPpm(bytes) {
  const cabecalho = bytes.subarray(0, 64).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  assert.ok(cabecalho, 'PPM binário');
  const [, largura, altura] = cabecalho.map(Number);
  const inicio = cabecalho[0].length;
  return {
    largura, altura,
    pixel: (x, y) => [...bytes.subarray(inicio + (y * largura + x) * 3, inicio + (y * largura + x) * 3 + 3)],
  };
}

// Page 1 of a file drawn at 72 dpi (one pixel per point) by each renderer,
// with whatever it said on its error stream.
const RENDERIZADORES = {
  pdftoppm: (arquivo, saida) => ['pdftoppm', ['-r', '72', '-f', '1', '-l', '1', '-singlefile', arquivo, saida], `${saida}.ppm`],
  mutool: (arquivo, saida) => ['mutool', ['draw', '-q', '-r', '72', '-o', `${saida}.ppm`, arquivo, '1'], `${saida}.ppm`],
};
// What this machine's mutool says about itself on every run.
const AVISO_DO_MUTOOL = /^warning: ICC support is not available$/;

function renderizar(pasta, arquivo, nome) {
  const [programa, args, saida] = RENDERIZADORES[nome](arquivo, join(pasta, nome));
  const r = spawnSync(programa, args, { encoding: 'latin1' });
  assert.equal(r.status, 0, `${nome}: ${r.stderr}`);
  const avisos = r.stderr.split('\n').filter((l) => l.trim() && !AVISO_DO_MUTOOL.test(l));
  return { imagem: lerPpm(readFileSync(saida)), avisos: avisos.join('\n') };
}

test('o que o escritor grava é desenhado pelo pdftoppm e pelo mutool', () => comTemporario((pasta) => {
  const escritor = new EscritorPdf({ titulo: 'Desenho' });
  // 2 x 2 pixels: red, green / blue, white; given as a plain ArrayBuffer.
  const pixels = comprimirFlate(new Uint8Array([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255]));
  const imagem = escritor.addImage({ width: 2, height: 2, espaco: 'DeviceRGB', filtro: 'FlateDecode', dados: pixels.slice().buffer });
  const p = escritor.addPage(800, 600); // 600 x 450 pt
  p.fill(40, 40, 200, 100, [300, -20, 128]); // 30..180 x 30..105 pt, clamped to (255, 0, 128)
  p.image(imagem, 400, 40, 200, 200, false); // 300..450 x 30..180 pt
  p.text(paraWinAnsi('Petic\u0327a\u0303o € – “x”'), 40, 330, 40, 'Helvetica-Bold', [0, 0, 0]);
  p.text('Cita\xE7\xE3o \x80 \x96 \x93y\x94', 40, 400, 20, 'Times-Roman', [0, 0, 0]);
  p.link(40, 280, 300, 60, 'javascript:alert(1)');
  p.link(40, 360, 300, 40, 'https://www.planalto.gov.br/');
  p.fim();
  const arquivo = join(pasta, 'desenho.pdf');
  writeFileSync(arquivo, escritor.build());

  for (const nome of Object.keys(RENDERIZADORES)) {
    const { imagem: img, avisos } = renderizar(pasta, arquivo, nome);
    assert.equal(avisos, '', `${nome} não reclama do arquivo`);
    assert.deepEqual([img.largura, img.altura], [600, 450], nome);
    const perto = (x, y, esperado) => {
      const cor = img.pixel(x, y);
      assert.ok(cor.every((v, i) => Math.abs(v - esperado[i]) <= 2), `${nome} (${x}, ${y}): ${cor} em vez de ${esperado}`);
    };
    perto(105, 67, [255, 0, 128]);
    perto(337, 67, [255, 0, 0]);
    perto(412, 67, [0, 255, 0]);
    perto(337, 142, [0, 0, 255]);
    perto(412, 142, [255, 255, 255]);
    perto(500, 300, [255, 255, 255]);
    // Ink where the two runs of text are, none beside them.
    const tinta = (x0, y0, x1, y1) => {
      let n = 0;
      for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) if (img.pixel(x, y)[0] < 100) n++;
      return n;
    };
    assert.ok(tinta(30, 220, 330, 250) > 500, `${nome}: título desenhado`);
    assert.ok(tinta(30, 285, 200, 300) > 100, `${nome}: segunda linha desenhada`);
    assert.equal(tinta(460, 200, 600, 450), 0, `${nome}: nada fora do lugar`);
  }

  const texto = execFileSync('pdftotext', ['-enc', 'UTF-8', arquivo, '-'], { encoding: 'utf8' });
  assert.ok(texto.includes('Petição € – “x”'), texto);
  assert.ok(texto.includes('Citação € – “y”'), texto);
  const links = execFileSync('mutool', ['show', arquivo, 'pages/1/Annots/*/A/URI'], { encoding: 'latin1' });
  assert.equal(links.trim(), '(https://www.planalto.gov.br/)', 'só o link da web ficou');
}));

test('o PDF.js lê de volta texto, links, idioma e título', async () => {
  const pdfjs = require('pdfjs-dist/legacy/build/pdf.js');
  const doc = await pdfjs.getDocument({
    data: documentoCompleto(), isEvalSupported: false, verbosity: 0,
    standardFontDataUrl: join(require.resolve('pdfjs-dist/package.json'), '..', 'standard_fonts') + '/',
  }).promise;
  try {
    assert.equal(doc.numPages, 3);
    const pagina = await doc.getPage(2);
    assert.deepEqual(pagina.view, [0, 0, 841.89, 595.276]);
    const { items } = await pagina.getTextContent();
    // PDF.js splits the Courier runs at their spaces; joined, every run reads back whole.
    const texto = items.map((i) => i.str).join('');
    assert.equal(texto.split('ação, petição, “citação” – § 2º € (ok)').length - 1, 12);
    const [link] = await pagina.getAnnotations();
    assert.equal(link.url, 'https://www.exemplo.jus.br/consulta?n=1&a=%C3%A7%C3%A3o');
    const { info } = await doc.getMetadata();
    assert.equal(info.Title, 'Petição inicial — Ação de cobrança');
    assert.equal(info.Language, 'pt-BR');
  } finally {
    await doc.destroy();
  }
});
