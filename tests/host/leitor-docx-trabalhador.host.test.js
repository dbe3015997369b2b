// The worker that reads the Word document named at start, in the real web
// view with the worker script the programs ship: for real documents it
// gives what the page's own reading gives; for hostile, broken or
// not-quite-XML files it gives the same or nothing, so that the page
// reads the file itself and its verdict (and its Portuguese sentence)
// stands. A worker script that does not load, or one ended unused,
// answers nothing too.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { RAIZ } from './programa.js';
import { rodarNaJanela } from './docxNaJanela.js';
import { bombas, casosHostis, pacote, NS } from '../../web/zevud/fixtures/hostis.js';
import { docxLongo } from '../../web/zevud/testes/docxLongo.js';

const ENTRADA = `
import { importDocx } from './web/zevud/leitorDocx.js';
import { iniciarLeitorDocx } from './web/zevud/docx/leituraEmTrabalhador.js';
import { iniciarTrabalhador } from './web/shared/trabalhador.js';
const casos = await (await fetch('casos.json')).json();
const resultados = [];
for (const c of casos) {
  const dados = await (await fetch(c.arquivo)).arrayBuffer();
  let pagina;
  try {
    pagina = { ok: true, lido: JSON.stringify(await importDocx(dados)) };
  } catch (e) {
    pagina = { ok: false, erro: e.name + ': ' + e.message };
  }
  const lido = await iniciarLeitorDocx().ler(dados);
  resultados.push({ pagina: pagina.ok ? 'lido' : pagina.erro, trabalhador: lido ? 'lido' : null, igual: pagina.ok && lido ? JSON.stringify(lido) === pagina.lido : null });
}
const ausente = iniciarTrabalhador('js/nao-existe.js');
const encerrado = iniciarLeitorDocx();
encerrado.encerrar();
const bytes = await (await fetch(casos[0].arquivo)).arrayBuffer();
const extras = {
  ausente: await ausente.pedir(bytes),
  encerrado: await encerrado.ler(bytes),
  carregados: await Promise.all([ausente.carregado, encerrado.carregado]).then(() => true),
};
console.info('resultado: ' + JSON.stringify({ resultados, extras }));
`;

const trabalhador = join(RAIZ, 'dist', 'web', 'js', 'leitor-docx.js');
const FIXTURES = join(RAIZ, 'web', 'zevud', 'fixtures', 'docx');
const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const documento = (corpo) => pacote({ documento: `<w:document ${NS}><w:body>${corpo}</w:body></w:document>` });

// Documents made by LibreOffice and python-docx, ours with a picture on every page, and parts
// whose XML the page's parser refuses though a lenient parser would read past the fault.
const casos = [
  ...readdirSync(FIXTURES).filter((n) => n.endsWith('.docx')).map((n) => ({ nome: n, arquivo: readFileSync(join(FIXTURES, n)), real: true })),
  { nome: 'petição de 20 páginas com figuras', arquivo: await docxLongo(readFileSync(join(RAIZ, 'web/zevud/testes/fixtures/tres-paginas.docx')), 20, { figuras: true }), real: true },
  // Well-formed XML written as other programs may write it.
  ...[
    ['outro prefixo e espaço de nomes padrão', `<document xmlns="${W}"><body><p><r><t>Autos</t></r></p><x:p xmlns:x="${W}"><x:r><x:t xml:space="preserve"> n.º 1</x:t></x:r></x:p></body></document>`],
    ['CRLF, tabulação num atributo, CDATA, comentário e referências', `<w:document ${NS}><w:body><w:p><w:pPr><w:jc w:val="\tboth"/></w:pPr><w:r><w:t xml:space="preserve">a\r\nb\rc<!-- nota --><![CDATA[<réu> & ]]>&#233;&#x1F600;&#13;&lt;</w:t></w:r></w:p></w:body></w:document>`],
    ['declaração, marca de BOM e instrução', `\ufeff<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<?mso-application progid="Word.Document"?><w:document ${NS}><w:body><w:p><w:r><w:t>Réu</w:t></w:r></w:p></w:body></w:document>`],
  ].map(([nome, documento]) => ({ nome: `XML bem formado: ${nome}`, arquivo: pacote({ documento }), real: true })),
  ...[
    ['entidade não declarada', '<w:p><w:r><w:t>Prazo&nbsp;fatal</w:t></w:r></w:p>'],
    ['prefixo sem espaço de nomes', '<w:p><x:marca/></w:p>'],
    ['atributo repetido', '<w:p w:rsidR="1" w:rsidR="2"/>'],
    ['caractere de controle', '<w:p><w:r><w:t>Autos n\u0001 123</w:t></w:r></w:p>'],
    ['"<" num atributo', '<w:p w:rsidR="a<b"/>'],
    ['marca de fim trocada', '<w:p><w:r><w:t>Réu</w:t></w:p></w:r>'],
    ['"]]>" no texto', '<w:p><w:r><w:t>a]]>b</w:t></w:r></w:p>'],
    ['"--" num comentário', '<!-- a -- b --><w:p/>'],
    ['declaração XML no meio', '<?xml version="1.0"?><w:p/>'],
    ['atributo sem aspas', '<w:p w:rsidR=1/>'],
    ['espaço de nomes vazio com prefixo', '<w:p xmlns:x=""/>'],
    ['U+FFFF no texto', '<w:p><w:r><w:t>a\uffffb</w:t></w:r></w:p>'],
    ['referência a caractere proibido', '<w:p><w:r><w:t>a&#1;b</w:t></w:r></w:p>'],
    ['nome de marca inválido', '<w:p><1x/></w:p>'],
    ['texto depois da raiz', ''],
  ].map(([nome, corpo]) => ({ nome: `XML malformado: ${nome}`, arquivo: nome === 'texto depois da raiz' ? pacote({ documento: `<w:document ${NS}><w:body><w:p/></w:body></w:document>lixo` }) : documento(corpo) })),
  { nome: 'estilos malformados', arquivo: pacote({ corpo: '<w:p><w:r><w:t>Texto</w:t></w:r></w:p>', partes: { 'word/styles.xml': `<w:styles ${NS}><w:style></w:styles>` } }) },
  ...bombas().map((b) => ({ nome: `bomba: ${b.nome}`, arquivo: b.dados })),
  ...casosHostis().filter(([, dados, limites]) => dados instanceof Uint8Array && Object.keys(limites).length === 0)
    .map(([nome, dados]) => ({ nome, arquivo: dados })),
];

let janela;

before(async () => {
  assert.ok(existsSync(trabalhador), `${trabalhador} não existe: rode npm run build:web`);
  janela = await rodarNaJanela({
    entrada: ENTRADA,
    nome: 'trabalhador',
    descricao: casos.map((_, i) => ({ arquivo: `caso${i}.docx` })),
    arquivos: [...casos.map((c, i) => ({ nome: `caso${i}.docx`, bytes: c.arquivo })), { nome: 'js/leitor-docx.js', bytes: readFileSync(trabalhador) }],
    ms: 240000,
  });
});

test('o trabalhador lê o mesmo que a página nos documentos reais, e nos outros o mesmo ou nada', () => {
  const { resultados } = janela.resultados;
  const fora = casos.map((c, i) => ({ nome: c.nome, real: Boolean(c.real), ...resultados[i] })).filter((r) => {
    if (r.real) return r.pagina !== 'lido' || r.trabalhador !== 'lido' || !r.igual;
    return r.trabalhador !== null && !r.igual;
  });
  assert.deepEqual(fora, []);
  assert.ok(casos.filter((c) => c.real).length >= 8);
  // The refusals are the page's: a file it refuses is one the worker answers nothing for.
  assert.ok(resultados.filter((r) => r.pagina !== 'lido').length >= 20);
});

test('um trabalhador sem script ou encerrado sem uso não responde nada', () => {
  assert.deepEqual(janela.resultados.extras, { ausente: null, encerrado: null, carregados: true });
});
