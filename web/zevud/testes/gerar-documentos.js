// Makes the page view's DOCX documents with LibreOffice from generated text:
// a three-page petition for the tests (explicit page breaks, a header with a
// table, a letterhead behind the text, page numbers in the footer) and a
// 100-page one for the benchmark. Not run in CI: run it by hand after a
// change here and commit what it writes. Needs libreoffice-writer and
// poppler-utils.
//
//   node web/zevud/testes/gerar-documentos.js
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, copyFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { crc32, deflateSync } from 'node:zlib';

const AQUI = dirname(fileURLToPath(import.meta.url));
const RAIZ = join(AQUI, '..', '..', '..');

/** A solid-colour PNG of w x h pixels. */
function png(w, h, [r, g, b]) {
  const bloco = (tipo, dados) => {
    const cabeca = Buffer.alloc(8);
    cabeca.writeUInt32BE(dados.length, 0);
    cabeca.write(tipo, 4, 'latin1');
    const soma = Buffer.alloc(4);
    soma.writeUInt32BE(crc32(Buffer.concat([Buffer.from(tipo, 'latin1'), dados])) >>> 0, 0);
    return Buffer.concat([cabeca, dados, soma]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const linha = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: w }, () => [r, g, b]).flat())]);
  const dados = deflateSync(Buffer.concat(Array.from({ length: h }, () => linha)));
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), bloco('IHDR', ihdr), bloco('IDAT', dados), bloco('IEND', Buffer.alloc(0))]);
}

// A small deterministic generator, so the documents are the same on every run.
function aleatorio(semente) {
  let s = semente >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const PALAVRAS = ('excelentíssimo senhor doutor juiz direito vara cível comarca autor réu ação cobrança contrato '
  + 'prazo pagamento parcela juros correção monetária honorários advocatícios sentença recurso apelação '
  + 'petição inicial contestação réplica audiência conciliação perícia laudo testemunha prova documental '
  + 'obrigação inadimplemento mora notificação extrajudicial cláusula penal rescisão indenização danos '
  + 'materiais morais tutela urgência liminar deferimento citação intimação processo tribunal justiça').split(' ');

function frase(rnd) {
  const n = 12 + Math.floor(rnd() * 18);
  const palavras = Array.from({ length: n }, () => PALAVRAS[Math.floor(rnd() * PALAVRAS.length)]);
  palavras[0] = palavras[0][0].toUpperCase() + palavras[0].slice(1);
  return `${palavras.join(' ')}.`;
}

const esc = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

function paragrafo(texto, estilo = 'Corpo') {
  return `<text:p text:style-name="${estilo}">${esc(texto)}</text:p>`;
}

function tabela(nome, rnd) {
  const celula = (t, extra = '') => `<table:table-cell table:style-name="Cel"${extra}><text:p>${esc(t)}</text:p></table:table-cell>`;
  const linhas = [];
  for (let i = 1; i <= 6; i++) {
    if (i === 2) linhas.push(`<table:table-row>${celula(`Item ${i}`)}${celula(frase(rnd), ' table:number-rows-spanned="2"')}${celula(`R$ ${i * 100},00`)}</table:table-row>`);
    else if (i === 3) linhas.push(`<table:table-row>${celula(`Item ${i}`)}<table:covered-table-cell/>${celula(`R$ ${i * 100},00`)}</table:table-row>`);
    else linhas.push(`<table:table-row>${celula(`Item ${i}`)}${celula(frase(rnd))}${celula(`R$ ${i * 100},00`)}</table:table-row>`);
  }
  return `<table:table table:name="${nome}" table:style-name="Tab"><table:table-column table:style-name="ColA"/>`
    + `<table:table-column table:style-name="ColB"/><table:table-column table:style-name="ColA"/>${linhas.join('')}</table:table>`;
}

/**
 * Flat ODT text of `secoes` sections. With `quebras`, every section after
 * the first starts on a new page and is shorter than a page.
 */
/** The letterhead picture: a red square. */
const TIMBRE = png(40, 40, [200, 30, 30]);

function fodt({ secoes, quebras, frasesPorSecao, semente }) {
  const rnd = aleatorio(semente);
  const timbrado = TIMBRE.toString('base64');
  const corpo = [];
  for (let s = 1; s <= secoes; s++) {
    corpo.push(paragrafo(`Seção ${s}`, s > 1 && quebras ? 'TituloQuebra' : 'Titulo'));
    for (let p = 0; p < frasesPorSecao; p++) corpo.push(paragrafo(Array.from({ length: 3 }, () => frase(rnd)).join(' ')));
    if (s % 5 === 2) corpo.push(tabela(`T${s}`, rnd));
  }
  return `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:styles>
  <style:style style:name="Standard" style:family="paragraph"><style:text-properties style:font-name="Carlito" fo:font-family="Calibri" fo:font-size="11pt"/></style:style>
  <style:style style:name="Corpo" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-top="0cm" fo:margin-bottom="0.28cm" fo:text-align="justify"/></style:style>
  <style:style style:name="Titulo" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-top="0.4cm" fo:margin-bottom="0.2cm"/><style:text-properties fo:font-size="14pt" fo:font-weight="bold"/></style:style>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="pm1">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="1.25cm" fo:margin-bottom="1.25cm" fo:margin-left="2.54cm" fo:margin-right="2.54cm"/>
   <style:header-style><style:header-footer-properties fo:min-height="0cm" fo:margin-bottom="0.6cm"/></style:header-style>
   <style:footer-style><style:header-footer-properties fo:min-height="0cm" fo:margin-top="0.6cm"/></style:footer-style>
  </style:page-layout>
  <style:style style:name="TituloQuebra" style:family="paragraph" style:parent-style-name="Titulo"><style:paragraph-properties fo:break-before="page"/></style:style>
  <style:style style:name="Centro" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:text-align="center"/></style:style>
  <style:style style:name="Tab" style:family="table"><style:table-properties style:width="15.92cm" table:align="left"/></style:style>
  <style:style style:name="TabCab" style:family="table"><style:table-properties style:width="15.92cm" table:align="left"/></style:style>
  <style:style style:name="ColA" style:family="table-column"><style:table-column-properties style:column-width="3.5cm"/></style:style>
  <style:style style:name="ColB" style:family="table-column"><style:table-column-properties style:column-width="8.92cm"/></style:style>
  <style:style style:name="ColCab" style:family="table-column"><style:table-column-properties style:column-width="7.96cm"/></style:style>
  <style:style style:name="Cel" style:family="table-cell"><style:table-cell-properties fo:border="0.5pt solid #000000" fo:padding="0.1cm"/></style:style>
  <style:style style:name="fr1" style:family="graphic"><style:graphic-properties style:wrap="run-through" style:run-through="background" style:vertical-pos="from-top" style:vertical-rel="page" style:horizontal-pos="from-left" style:horizontal-rel="page"/></style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="pm1">
   <style:header>
    <text:p text:style-name="Standard"><draw:frame draw:style-name="fr1" draw:name="Timbre" text:anchor-type="paragraph" svg:x="0.5cm" svg:y="0.5cm" svg:width="1.5cm" svg:height="1.5cm" draw:z-index="0"><draw:image><office:binary-data>${timbrado}</office:binary-data></draw:image></draw:frame></text:p>
    <table:table table:name="Cabecalho" table:style-name="TabCab"><table:table-column table:style-name="ColCab" table:number-columns-repeated="2"/>
     <table:table-row><table:table-cell table:style-name="Cel"><text:p>Corvalindo Advocacia</text:p></table:table-cell><table:table-cell table:style-name="Cel"><text:p>OAB/SP 123.456</text:p></table:table-cell></table:table-row>
    </table:table>
   </style:header>
   <style:footer><text:p text:style-name="Centro">Página <text:page-number text:select-page="current">1</text:page-number> de <text:page-count>1</text:page-count></text:p></style:footer>
  </style:master-page>
 </office:master-styles>
 <office:body><office:text>${corpo.join('\n')}</office:text></office:body>
</office:document>
`;
}

function converter(perfil, formato, arquivo, pasta) {
  execFileSync('soffice', ['--headless', `-env:UserInstallation=file://${perfil}`, '--convert-to', formato, '--outdir', pasta, arquivo], { stdio: 'ignore' });
}

const DOCUMENTOS = [
  {
    nome: 'tres-paginas',
    destino: join(AQUI, 'fixtures'),
    opcoes: { secoes: 3, quebras: true, frasesPorSecao: 3, semente: 3 },
    // LibreOffice's own page starts of the document, for the tests to compare with.
    paginas: true,
  },
  {
    nome: 'cem-paginas',
    destino: join(RAIZ, 'bench', 'zevud-paginas'),
    opcoes: { secoes: 100, quebras: false, frasesPorSecao: 7, semente: 100 },
    paginas: false,
  },
];

const temp = mkdtempSync(join(tmpdir(), 'zevud-documentos-'));
try {
  for (const { nome, destino, opcoes, paginas } of DOCUMENTOS) {
    mkdirSync(destino, { recursive: true });
    const fonte = join(temp, `${nome}.fodt`);
    writeFileSync(fonte, fodt(opcoes));
    converter(join(temp, 'perfil'), 'docx:MS Word 2007 XML', fonte, temp);
    copyFileSync(join(temp, `${nome}.docx`), join(destino, `${nome}.docx`));
    converter(join(temp, 'perfil'), 'pdf', join(temp, `${nome}.docx`), temp);
    const info = execFileSync('pdfinfo', [join(temp, `${nome}.pdf`)], { encoding: 'utf8' });
    const total = Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
    console.log(`${nome}.docx: ${total} páginas no LibreOffice`);
    if (!paginas) continue;
    writeFileSync(join(destino, 'timbre.png'), TIMBRE);
    const inicios = [];
    for (let n = 1; n <= total; n++) {
      const texto = execFileSync('pdftotext', ['-f', String(n), '-l', String(n), '-enc', 'UTF-8', join(temp, `${nome}.pdf`), '-'], { encoding: 'utf8' });
      // The first body line: after the header's two cells.
      const linhas = texto.split('\n').map((l) => l.trim()).filter((l) => l && !/^(Corvalindo Advocacia|OAB\/SP 123\.456)$/.test(l));
      inicios.push(linhas[0]);
    }
    writeFileSync(join(destino, `${nome}.paginas.txt`), `${inicios.join('\n')}\n`);
  }
} finally {
  rmSync(temp, { recursive: true, force: true });
}
