// Test support: crafted PDF files that once crashed, hung or misled the
// reader, each with what reading it must give. Run by the Node tests and,
// bundled into a page, inside the real web view, whose stack differs.

import { latin1 } from '../assinatura/der.js';
import { LeitorPdf } from './leitor.js';
import { CadeiaPdf, DicionarioPdf } from './objetos.js';
import { CATALOGO, Montador, fluxo, simples } from './montador.js';

const ELOS = 20000;

/** The value of `f()`, or the error it threw as plain data. */
export function tentar(f) {
  try {
    return f();
  } catch (e) {
    return { erro: e?.message, codigo: e?.code, tipo: e?.name };
  }
}

const falhaPdf = (erro) => ({ erro, codigo: 'pdf', tipo: 'ErroAssinatura' });
const dez = (n) => String(n).padStart(10, '0');

// `quantas` tables, each naming the next through /XRefStm; the last names the
// table at index `volta`, or none when it is null; startxref names the first.
// Offsets are padded to ten digits, so each table's length is known first.
function tabelasEmCadeia(quantas, volta) {
  const m = simples();
  const entradas = `0 4\n0000000000 65535 f \n${[1, 2, 3].map((n) => `${dez(m.offsets[n])} 00000 n \n`).join('')}`;
  const texto = (i, proxima) => {
    const xrefStm = proxima === undefined ? '' : `/XRefStm ${dez(proxima)}`;
    return `xref\n${i === 0 ? entradas : ''}trailer\n<</Size 4/Root 1 0 R${xrefStm}>>\n`;
  };
  const offsets = [m.tamanho];
  for (let i = 0; i + 1 < quantas; i++) offsets.push(offsets[i] + texto(i, 0).length);
  for (let i = 0; i < quantas; i++) m.texto(texto(i, i + 1 < quantas ? offsets[i + 1] : offsets[volta]));
  return m.fim(offsets[0]).bytes();
}

// streams whose /Length names the next stream, and so on
function cadeiaDeComprimentos() {
  const m = simples();
  for (let k = 4; k < 4 + ELOS; k++) m.obj(k, fluxo(`<</Length ${k + 1} 0 R>>`, 'abc'));
  m.obj(4 + ELOS, '3');
  return m.tabela(`<</Size ${5 + ELOS}/Root 1 0 R>>`).bytes();
}

// object streams whose /Length (or /Filter) is an object of the next object stream
const FLUXOS = 2000;
function cadeiaDeFluxosDeObjetos(chave) {
  const m = simples();
  const entradas = { 1: [1, m.offsets[1], 0], 2: [1, m.offsets[2], 0], 3: [1, m.offsets[3], 0] };
  for (let i = 0; i < FLUXOS; i++) {
    const numFluxo = 1000 + i;
    const num = 5000 + i;
    const valor = chave === 'Filter' ? 'null' : `(valor ${i})`;
    const cabeca = `${num} 0 `;
    const dados = cabeca + valor;
    const ultimo = i === FLUXOS - 1;
    const dic = chave === 'Filter'
      ? `<</Type/ObjStm/N 1/First ${cabeca.length}/Length ${dados.length}${ultimo ? '' : `/Filter ${num + 1} 0 R`}>>`
      : `<</Type/ObjStm/N 1/First ${cabeca.length}/Length ${ultimo ? dados.length : `${num + 1} 0 R`}>>`;
    m.obj(numFluxo, fluxo(dic, dados));
    entradas[numFluxo] = [1, m.offsets[numFluxo], 0];
    entradas[num] = [2, numFluxo, 0];
  }
  return m.tabelaEmFluxo(9000, entradas, '/Root 1 0 R').bytes();
}

// the newest section is a stream whose /Length lives in the older table
function comprimentoNaSecaoAntiga() {
  const m = simples().obj(9, '14');
  const antiga = m.secao('<</Size 10/Root 1 0 R>>');
  m.obj(3, '<</Type/Page/Parent 2 0 R/Rotate 90>>');
  return m.tabelaEmFluxo(10, { 3: [1, m.offsets[3], 0] }, `/Prev ${antiga}`, '9 0 R').bytes();
}

function arvore(paginas, ...outros) {
  const m = new Montador().obj(1, CATALOGO).obj(2, paginas);
  outros.forEach((corpo, i) => m.obj(3 + i, corpo));
  return m;
}

function semFimDeFluxo() {
  const m = simples();
  for (let k = 4; k < 4 + ELOS; k++) m.obj(k, '<</Length 999999>>\nstream\nxyz');
  return m.tabela(`<</Size ${4 + ELOS}/Root 1 0 R>>`).bytes();
}

function kidQuebrado() {
  const m = arvore('<</Type/Pages/Kids[3 0 R 4 0 R 2 0 R]/Count 3>>', '<</Type/Page/Rotate 90>>', '<</Type/Page>>');
  m.offsets[4] = 3; // points into the header
  return m.tabela('<</Size 5/Root 1 0 R>>').bytes();
}

const geometria = (leitor) => Array.from({ length: leitor.totalPaginas() }, (_, i) => {
  const p = leitor.paginaObj(i + 1);
  return [p.mediaBox, p.cropBox, p.rotacao];
});
const A4 = [0, 0, 595, 842];
const todosOsObjetos = (leitor, de, ate, aceito) => {
  let certos = 0;
  for (let n = de; n < ate; n++) if (aceito(leitor.obj(n), n)) certos++;
  return certos;
};

export const CASOS_HOSTIS = [
  {
    nome: '/XRefStm naming its own table',
    arquivo: () => tabelasEmCadeia(1, 0),
    ler: (l) => [l.buf.length < 400, l.totalPaginas()],
    esperado: [true, 1],
  },
  {
    nome: 'two tables naming each other through /XRefStm',
    arquivo: () => tabelasEmCadeia(2, 0),
    ler: (l) => l.totalPaginas(),
    esperado: 1,
  },
  {
    nome: `${ELOS} tables chained through /XRefStm`,
    arquivo: () => tabelasEmCadeia(ELOS, null),
    ler: (l) => [l.secoesLidas.size, l.totalPaginas()],
    esperado: [2, 1],
  },
  {
    nome: `${ELOS}-link /Length chain`,
    arquivo: cadeiaDeComprimentos,
    ler: (l) => [l.lerObjetoEm(l.xref.get(4).a).fluxo.len, todosOsObjetos(l, 4, 4 + ELOS, (v) => v instanceof DicionarioPdf), l.obj(4 + ELOS)],
    esperado: [3, ELOS, 3],
  },
  {
    nome: `${FLUXOS} object streams, each /Length in the next one`,
    arquivo: () => cadeiaDeFluxosDeObjetos('Length'),
    ler: (l) => todosOsObjetos(l, 5000, 5000 + FLUXOS, (v, n) => v instanceof CadeiaPdf && latin1(v.bytes) === `valor ${n - 5000}`),
    esperado: FLUXOS,
  },
  {
    nome: `${FLUXOS} object streams, each /Filter in the next one`,
    arquivo: () => cadeiaDeFluxosDeObjetos('Filter'),
    ler: (l) => [tentar(() => l.obj(5000)), l.obj(5000 + FLUXOS - 1)],
    esperado: [falhaPdf('PDF com objetos encadeados demais.'), null],
  },
  {
    nome: 'an object looked up while the sections are read',
    arquivo: comprimentoNaSecaoAntiga,
    ler: (l) => [l.xrefEmFluxo, l.obj(9), l.paginaObj(1).rotacao],
    esperado: [true, 14, 90],
  },
  {
    nome: `${ELOS} streams without endstream`,
    arquivo: semFimDeFluxo,
    ler: (l) => [...l.xref.keys()].filter((n) => n >= 4).reduce((soma, n) => soma + l.lerObjetoEm(l.xref.get(n).a).fluxo.len, 0),
    esperado: 0,
  },
  {
    nome: 'a /Count of 1000 on a one-page file',
    arquivo: () => simples('<</Type/Pages/Kids[3 0 R]/Count 1000>>').tabela('<</Size 4/Root 1 0 R>>').bytes(),
    ler: (l) => [l.totalPaginas(), tentar(() => l.paginaObj(1000)), l.paginaObj(1).num],
    esperado: [1, falhaPdf('O PDF não tem a página 1000.'), 3],
  },
  {
    nome: 'a /Count of 0 on a two-page file',
    arquivo: () => arvore('<</Type/Pages/Kids[3 0 R 3 0 R]/Count 0>>', '<</Type/Page>>').tabela('<</Size 4/Root 1 0 R>>').bytes(),
    ler: (l) => l.totalPaginas(),
    esperado: 2,
  },
  {
    nome: 'short, non-numeric, long and nonsense boxes and turns',
    arquivo: () => arvore(
      '<</Type/Pages/Kids[3 0 R 4 0 R 5 0 R 6 0 R 7 0 R]/MediaBox[0 0 (x) 1]>>',
      '<</Type/Page/MediaBox[0 0 612]/Rotate 1000>>',
      '<</Type/Page/MediaBox[0 0/A 792]/Rotate 8 0 R>>',
      '<</Type/Page/MediaBox[0 0 612 792 99]/CropBox[1 2 3 4 5]/Rotate -450>>',
      `<</Type/Page/Rotate ${'9'.repeat(41)}>>`,
      '<</Type/Page/MediaBox[0 0 9 0 R 100]>>',
      `${'7'.repeat(300)}.5`,
      `1${'0'.repeat(400)}`,
    ).tabela('<</Size 10/Root 1 0 R>>').bytes(),
    ler: geometria,
    esperado: [
      [A4, null, 270],
      [A4, null, 0], // a double that large is a multiple of 360
      [[0, 0, 612, 792], [1, 2, 3, 4], 270],
      [A4, null, 0],
      [A4, null, 0],
    ],
  },
  {
    nome: 'a broken later kid leaves the first page readable',
    arquivo: kidQuebrado,
    ler: (l) => [l.paginaObj(1).rotacao, tentar(() => l.paginaObj(2)), tentar(() => l.totalPaginas()), l.paginaObj(1).num],
    esperado: [90, falhaPdf('Objeto PDF não encontrado no endereço esperado.'), falhaPdf('Objeto PDF não encontrado no endereço esperado.'), 3],
  },
  {
    nome: 'a later kid pointing back at the root',
    arquivo: () => arvore('<</Type/Pages/Kids[3 0 R 2 0 R]>>', '<</Type/Page>>').tabela('<</Size 4/Root 1 0 R>>').bytes(),
    ler: (l) => [l.paginaObj(1).num, tentar(() => l.paginaObj(2))],
    esperado: [3, falhaPdf('A árvore de páginas do PDF é circular ou profunda demais.')],
  },
];

/** Reads one crafted file; what it gives, or the error as plain data. */
export function lerCaso(caso) {
  return tentar(() => caso.ler(new LeitorPdf(caso.arquivo())));
}
