// Whether a PDF holds a document's text once and in order, the judge a
// filed PDF needs. Two readings by pdftotext:
// - once: the words of the whole PDF (pdftotext's own reading, which finds
//   word gaps from the glyphs' positions) against the document's words plus
//   the header's and footer's words on every page, as counts: a word split
//   in two, dropped or written twice shows here;
// - in order: the letters of each page in the order its content draws them
//   (-raw; pdftotext's column guessing would reorder a table's cells, and its
//   raw word gaps are too strict for justified text, so letters, not words),
//   with the header's letters set apart at the top of the page and the
//   footer's at its bottom, against the document's letters (diff's longest
//   common sequence).
// Words are the runs between blanks that hold a letter, so page numbers and
// amounts do not count.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const palavrasDe = (texto) => texto.split(/\s+/u).filter((p) => /\p{L}/u.test(p));
const letrasDe = (texto) => (texto.match(/\p{L}/gu) ?? []);

/** The text of each page of `pdf` (`raw`: in the order the page draws it). */
export function textosDasPaginas(pdf, { raw = false } = {}) {
  const texto = execFileSync('pdftotext', [...(raw ? ['-raw'] : []), '-enc', 'UTF-8', pdf, '-'], { encoding: 'utf8', maxBuffer: 1 << 28 });
  const paginas = texto.split('\f');
  if (paginas.length > 1 && !paginas[paginas.length - 1].trim()) paginas.pop();
  return paginas;
}

const contar = (palavras) => {
  const n = new Map();
  for (const p of palavras) n.set(p, (n.get(p) ?? 0) + 1);
  return n;
};

/** Words in `a` beyond their count in `b`, most frequent first: [palavra, vezes]. */
function excesso(a, b) {
  const r = [];
  for (const [p, n] of a) if (n > (b.get(p) ?? 0)) r.push([p, n - (b.get(p) ?? 0)]);
  return r.sort((x, y) => y[1] - x[1]);
}

const comeca = (lista, parte) => parte.length > 0 && parte.every((p, i) => lista[i] === p);
const termina = (lista, parte) => parte.length > 0 && parte.every((p, i) => lista[lista.length - parte.length + i] === p);

// Hunks of diff's normal output: "3,5c3,4", "7a8", "9,10d8".
const CABECA = /^(\d+)(?:,(\d+))?([acd])(\d+)(?:,(\d+))?$/;

function diferencas(documento, pdf) {
  const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-ordem-'));
  try {
    writeFileSync(join(pasta, 'documento.txt'), `${documento.join('\n')}\n`);
    writeFileSync(join(pasta, 'pdf.txt'), `${pdf.join('\n')}\n`);
    const r = spawnSync('diff', ['--minimal', join(pasta, 'documento.txt'), join(pasta, 'pdf.txt')], { encoding: 'utf8', maxBuffer: 1 << 28 });
    if (r.status !== 0 && r.status !== 1) throw new Error(`diff falhou: ${r.stderr || r.error}`);
    return r.stdout.split('\n').map((l) => CABECA.exec(l)).filter(Boolean)
      .map((m) => ({ d1: Number(m[1]), d2: Number(m[2] ?? m[1]), tipo: m[3], p1: Number(m[4]), p2: Number(m[5] ?? m[4]) }));
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
}

/**
 * Judges `pdf` against the document's texts: `corpo` (the body), `cabecalho`
 * and `rodape` (repeated on every page). Returns
 * { paginas, palavrasPdf, palavrasEsperadas, faltam, sobram ([palavra, vezes]),
 *   colados ([a, b]: two words read as one), repetidos (which of the two
 *   are there to find on each page), letras, letrasForaDeOrdem, cabecalhoFora, rodapeFora (1-based pages),
 *   trechos (the first `ate` places out of order: page, the PDF's letters
 *   there and the document's), inteiro }.
 */
export function conferirPalavras(pdf, { corpo, cabecalho = '', rodape = '' }, { ate = 6 } = {}) {
  // Once: counts of words.
  const lidas = textosDasPaginas(pdf);
  const paginas = lidas.length;
  const topo = palavrasDe(cabecalho);
  const pe = palavrasDe(rodape);
  const esperadas = [...palavrasDe(corpo)];
  for (let k = 0; k < paginas; k++) esperadas.push(...topo, ...pe);
  const nossas = lidas.flatMap(palavrasDe);
  const [contaPdf, contaEsperada] = [contar(nossas), contar(esperadas)];
  const faltam = excesso(contaEsperada, contaPdf);
  const sobram = excesso(contaPdf, contaEsperada);
  // Two missing words read as one extra: pdftotext joins words drawn at
  // the same height with no gap between them (text the view draws over
  // other text). Nothing is lost there; they are told apart.
  const colados = [];
  const resta = new Map(faltam);
  for (const par of sobram) {
    const [junta] = par;
    for (let i = 1; i < junta.length && par[1] > 0; i++) {
      const [a, b] = [junta.slice(0, i), junta.slice(i)];
      // A number or sign has no letter and is not counted: only the word beside it is missing.
      const falta = (w) => !/\p{L}/u.test(w) || resta.get(w) > 0;
      while (par[1] > 0 && falta(a) && falta(b) && (a !== b || resta.get(a) > 1)) {
        for (const w of [a, b]) if (resta.has(w)) resta.set(w, resta.get(w) - 1);
        par[1]--;
        colados.push([a, b]);
      }
    }
  }
  const semColados = (pares) => pares.filter(([, n]) => n > 0);
  for (const par of faltam) par[1] = resta.get(par[0]);

  // In order: letters in drawing order, the header and footer set apart.
  const letrasTopo = letrasDe(cabecalho);
  const letrasPe = letrasDe(rodape);
  const documento = letrasDe(corpo);
  const corpoPdf = [];
  const paginaDe = [];
  const cabecalhoFora = [];
  const rodapeFora = [];
  textosDasPaginas(pdf, { raw: true }).forEach((texto, k) => {
    let l = letrasDe(texto);
    if (letrasTopo.length) {
      if (comeca(l, letrasTopo)) l = l.slice(letrasTopo.length);
      else cabecalhoFora.push(k + 1);
    }
    if (letrasPe.length) {
      if (termina(l, letrasPe)) l = l.slice(0, l.length - letrasPe.length);
      else rodapeFora.push(k + 1);
    }
    for (const c of l) {
      corpoPdf.push(c);
      paginaDe.push(k + 1);
    }
  });
  let letrasForaDeOrdem = 0;
  const trechos = [];
  for (const d of diferencas(documento, corpoPdf)) {
    const doDocumento = d.tipo === 'a' ? [] : documento.slice(d.d1 - 1, d.d2);
    const doPdf = d.tipo === 'd' ? [] : corpoPdf.slice(d.p1 - 1, d.p2);
    letrasForaDeOrdem += Math.max(doDocumento.length, doPdf.length);
    if (trechos.length < ate) {
      // Where it happens in the PDF, with the letters just before it.
      const i = d.tipo === 'd' ? d.p1 : d.p1 - 1;
      trechos.push({
        pagina: paginaDe[Math.min(Math.max(0, i), paginaDe.length - 1)] ?? 1,
        antes: corpoPdf.slice(Math.max(0, i - 24), i).join(''),
        pdf: doPdf.join(''),
        documento: doDocumento.join(''),
      });
    }
  }
  return {
    paginas,
    palavrasPdf: nossas.length,
    palavrasEsperadas: esperadas.length,
    faltam: semColados(faltam),
    sobram: semColados(sobram),
    colados,
    letras: documento.length,
    letrasForaDeOrdem,
    cabecalhoFora,
    rodapeFora,
    trechos,
    repetidos: [topo.length > 0 && 'cabeçalho', pe.length > 0 && 'rodapé'].filter(Boolean),
    inteiro: semColados(faltam).length === 0 && semColados(sobram).length === 0 && letrasForaDeOrdem === 0 && cabecalhoFora.length === 0 && rodapeFora.length === 0,
  };
}

const listar = (pares, n = 8) => pares.slice(0, n).map(([p, v]) => `«${p}»${v > 1 ? ` ×${v}` : ''}`).join(', ')
  + (pares.length > n ? ` … (${pares.length} palavras distintas)` : '');
const cortar = (texto, n = 40) => (texto.length > n ? `${texto.slice(0, n)}…(${texto.length})` : texto);
const listarPaginas = (l) => (l.length > 6 ? `${l.slice(0, 6).join(', ')}… (${l.length} páginas)` : l.join(', '));

/** Lines that say what `conferirPalavras` found, in Portuguese, for a benchmark or a failed assertion. */
export function descreverConferencia(c) {
  const soma = (pares) => pares.reduce((s, [, n]) => s + n, 0);
  const linhas = [c.inteiro
    ? `todas as palavras do documento uma vez e na mesma ordem (${c.palavrasPdf} palavras em ${c.paginas} páginas`
      + `${c.repetidos.length ? `, ${c.repetidos.join(' e ')} em cada uma` : ''})`
    : `${c.palavrasPdf} palavras no PDF para ${c.palavrasEsperadas} esperadas em ${c.paginas} páginas: `
      + `${soma(c.faltam)} faltando, ${soma(c.sobram)} a mais, ${c.letrasForaDeOrdem} das ${c.letras} letras do corpo fora de ordem`];
  if (c.colados.length) {
    linhas.push(`${c.colados.length} pares de palavras lidos juntos (desenhados na mesma altura, sem vão): `
      + `${c.colados.slice(0, 6).map(([a, b]) => `«${a}» + «${b}»`).join(', ')}${c.colados.length > 6 ? ' …' : ''}`);
  }
  if (c.sobram.length) linhas.push(`a mais: ${listar(c.sobram)}`);
  if (c.faltam.length) linhas.push(`faltando: ${listar(c.faltam)}`);
  if (c.cabecalhoFora.length) linhas.push(`cabeçalho fora do topo nas páginas ${listarPaginas(c.cabecalhoFora)}`);
  if (c.rodapeFora.length) linhas.push(`rodapé fora do pé nas páginas ${listarPaginas(c.rodapeFora)}`);
  for (const t of c.trechos) {
    linhas.push(`fora de ordem na página ${t.pagina}, depois de «${t.antes}»: `
      + `${t.pdf ? `«${cortar(t.pdf)}» no PDF` : 'nada no PDF'}, ${t.documento ? `«${cortar(t.documento)}» no documento` : 'nada no documento'}`);
  }
  return linhas;
}
