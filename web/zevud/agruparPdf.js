// Rebuilds a document from the positioned text of a PDF's pages: items
// become lines, repeated top and bottom lines become the header and footer,
// the body's size, margins and pitch are measured, and the lines are split
// into paragraphs with alignment, indents, line height and spacing. A pure
// function of the page records; reading the PDF is importarPdf.js's work.
//
// Units are points at scale 1, y growing downwards from the page's top.

import { defaultHeaderFooter, defaultPageSetup, detectPageSize } from './modelo.js';

const PT_PX = 96 / 72;
const PT_CM = 2.54 / 72;
const A4_PT = Object.freeze({ w: 595, h: 842 });
// Beyond this a coordinate is no position on any page (a broken or hostile matrix).
const COORDENADA_MAXIMA = 1e5;
const LADO_MAXIMO = 14400;
const NBSP4 = '\u00a0'.repeat(4);

const BALAS = /^[•●○▪■◦·⁃\uf0b7\uf0a7\uf076\uf0d8\uf0fc\uf02d][\s\u00a0]*/;
const USO_PRIVADO = /[\ue000-\uf8ff]/g;
const CONTROLES = /[\u0000-\u0008\u000b-\u001f\u00ad]/g;
const ESPACOS_DUROS = /[\u00a0\u2007\u202f]/g;

/** A finite number within `min` .. `max`. */
const limitar = (v, min, max) => Math.min(max, Math.max(min, v));
const arred = (v, casas) => {
  const f = 10 ** casas;
  return Math.round(v * f) / f;
};
const cm = (pt) => arred(pt * PT_CM, 2);
const finito = (v) => typeof v === 'number' && Number.isFinite(v);

/**
 * The word processor's family for a PDF font name (a subset prefix such as
 * "ABCDEF+" is ignored) and the font's serif and mono flags.
 */
export function familiaDaFonte(nome, { serif = false, mono = false } = {}) {
  const n = String(nome ?? '').replace(/^[A-Z]{6}\+/, '').toLowerCase();
  if (n.includes('calibri')) return 'Calibri';
  if (n.includes('cambria')) return 'Cambria';
  if (n.includes('arial') || n.includes('helvetica') || /liberation ?sans/.test(n)) return 'Arial';
  if (n.includes('times') || /liberation ?serif/.test(n)) return 'Times New Roman';
  if (/courier|consolas|lucida console|mono/.test(n) || mono) return 'Courier New';
  if (n.includes('verdana')) return 'Verdana';
  if (n.includes('tahoma')) return 'Tahoma';
  if (n.includes('georgia')) return 'Georgia';
  if (n.includes('garamond')) return 'Garamond';
  if (n.includes('trebuchet')) return 'Trebuchet MS';
  if (n.includes('segoe')) return 'Segoe UI';
  if ((/palatino|book antiqua|bookman|minion|century|serif/.test(n) && !n.includes('sans')) || serif) return 'Times New Roman';
  return 'Arial';
}

/** An item's text with odd spaces made plain and soft hyphens and control characters gone. */
export function limparTexto(s) {
  return String(s ?? '').replace(ESPACOS_DUROS, ' ').replace(CONTROLES, '');
}

/** The page's size, A4 when the PDF gives none that a page can have. */
function ladosDaPagina(p) {
  const ok = (v) => finito(v) && v > 1 && v <= LADO_MAXIMO;
  return ok(p?.w) && ok(p?.h) ? { w: p.w, h: p.h } : { ...A4_PT };
}

/** The items of a page record that are text at a place on the page. */
function itensValidos(itens) {
  const fora = (v) => !finito(v) || Math.abs(v) > COORDENADA_MAXIMA;
  const lista = [];
  for (const it of itens ?? []) {
    if (!it || fora(it.x) || fora(it.y) || !finito(it.size) || it.size <= 1 || it.size > COORDENADA_MAXIMA) continue;
    const str = limparTexto(it.str);
    if (str.trim() === '') continue;
    const w = finito(it.w) && it.w > 0 && it.w < COORDENADA_MAXIMA ? it.w : 0;
    lista.push({ ...it, str, w });
  }
  return lista;
}

const mesmoEstilo = (a, b) => a.bold === b.bold && a.italic === b.italic && a.fam === b.fam && a.sup === b.sup
  && Math.abs(a.size - b.size) < 0.26;
const brancoNoFim = (s) => /\s$/.test(s);
const brancoNoInicio = (s) => /^\s/.test(s);

/** One line from its items: runs, size, boldness and edges; null when nothing is left of it. */
function montarLinha(grupo, pag) {
  const itens = grupo.itens.slice().sort((a, b) => a.x - b.x);
  const t = grupo.size;
  const trechos = [];
  let colunas = false;
  let borda = -Infinity;
  for (const it of itens) {
    const sup = it.size < 0.8 * t && it.y < grupo.y - 0.2 * t && it.str.trim().length <= 3;
    const trecho = {
      text: it.str, bold: !!it.bold, italic: !!it.italic, size: it.size,
      fam: familiaDaFonte(it.fonte, { serif: !!it.serif, mono: !!it.mono }), sup,
    };
    const ant = trechos[trechos.length - 1];
    if (ant) {
      const vao = it.x - borda;
      let sep = '';
      if (vao > 2.5 * t) {
        sep = NBSP4;
        colunas = true;
      } else if (vao > 0.12 * t && !brancoNoFim(ant.text) && !brancoNoInicio(it.str)) {
        sep = ' ';
      }
      if (mesmoEstilo(ant, trecho)) {
        ant.text += sep + it.str;
      } else {
        ant.text += sep;
        trechos.push(trecho);
      }
    } else {
      trechos.push(trecho);
    }
    borda = Math.max(borda, it.x + it.w);
  }
  if (trechos.length && BALAS.test(trechos[0].text)) trechos[0].text = trechos[0].text.replace(BALAS, '• ');
  for (const tr of trechos) tr.text = tr.text.replace(USO_PRIVADO, '');
  let runs = trechos.filter((tr) => tr.text !== '');
  // Trimming may empty the first or last run: trim again until both ends hold text.
  for (;;) {
    if (runs.length === 0) return null;
    runs[0].text = runs[0].text.replace(/^\s+/, '');
    runs[runs.length - 1].text = runs[runs.length - 1].text.replace(/\s+$/, '');
    const resto = runs.filter((tr) => tr.text !== '');
    if (resto.length === runs.length) break;
    runs = resto;
  }
  const porTamanho = new Map();
  let total = 0;
  let negritos = 0;
  for (const tr of runs) {
    total += tr.text.length;
    if (tr.bold) negritos += tr.text.length;
    if (tr.sup) continue;
    const k = Math.round(tr.size * 2) / 2;
    porTamanho.set(k, (porTamanho.get(k) ?? 0) + tr.text.length);
  }
  let size = t;
  let melhor = -1;
  for (const [k, n] of porTamanho) {
    if (n > melhor) {
      melhor = n;
      size = k;
    }
  }
  return {
    pag,
    y: grupo.y,
    left: itens[0].x,
    right: itens.reduce((mx, it) => Math.max(mx, it.x + it.w), -Infinity),
    size,
    negrito: total ? negritos / total : 0,
    trechos: runs,
    text: runs.map((tr) => tr.text).join(''),
    colunas,
  };
}

/** The lines of one page record, top to bottom. */
export function linhasDaPagina(pagina, pag = 0) {
  const itens = itensValidos(pagina?.itens).sort((a, b) => a.y - b.y || a.x - b.x);
  const grupos = [];
  let atual = null;
  for (const it of itens) {
    if (atual && Math.abs(it.y - atual.y) <= 0.45 * Math.max(it.size, atual.size)) {
      atual.itens.push(it);
      if (it.size > atual.size) {
        atual.size = it.size;
        atual.y = it.y;
      }
    } else {
      atual = { y: it.y, size: it.size, itens: [it] };
      grupos.push(atual);
    }
  }
  return grupos.map((g) => montarLinha(g, pag)).filter(Boolean);
}

const normalizar = (s) => s.toLowerCase().replace(/\d+/g, '#').replace(/\s+/g, ' ').trim();

/**
 * Repeated top and bottom lines (two or more pages): `cabecalho` and `rodape`
 * (the first page's that has any), `variantes` (zone key → set of raw texts)
 * and `corpo` (each page's lines without the repeated ones).
 */
export function separarZonas(linhasPorPagina, paginas) {
  const n = linhasPorPagina.length;
  const chave = (l) => {
    const h = ladosDaPagina(paginas[l.pag]).h;
    if (l.y < 0.1 * h) return `t|${normalizar(l.text)}`;
    if (l.y > 0.9 * h) return `b|${normalizar(l.text)}`;
    return null;
  };
  const vazio = { cabecalho: [], rodape: [], variantes: new Map(), corpo: linhasPorPagina };
  if (n < 2) return vazio;
  const paginasDe = new Map();
  for (const linhas of linhasPorPagina) {
    for (const l of linhas) {
      const k = chave(l);
      if (!k) continue;
      if (!paginasDe.has(k)) paginasDe.set(k, new Set());
      paginasDe.get(k).add(l.pag);
    }
  }
  const minimo = Math.max(2, Math.ceil(0.6 * n));
  const repetida = (l) => {
    const k = chave(l);
    return k !== null && paginasDe.get(k).size >= minimo;
  };
  const variantes = new Map();
  let cabecalho = null;
  let rodape = null;
  const corpo = linhasPorPagina.map((linhas) => {
    const topo = [];
    const base = [];
    const resto = [];
    for (const l of linhas) {
      if (!repetida(l)) {
        resto.push(l);
        continue;
      }
      const k = chave(l);
      if (!variantes.has(k)) variantes.set(k, new Set());
      variantes.get(k).add(l.text);
      (k.startsWith('t|') ? topo : base).push(l);
    }
    if (!cabecalho && topo.length) cabecalho = topo;
    if (!rodape && base.length) rodape = base;
    return resto;
  });
  return { cabecalho: cabecalho ?? [], rodape: rodape ?? [], variantes, corpo };
}

/** Body metrics over the body lines: `corpo`, `esq`, `dir`, `larg`, `passo`. */
export function medirCorpo(linhas, paginas) {
  const porTamanho = new Map();
  for (const l of linhas) porTamanho.set(l.size, (porTamanho.get(l.size) ?? 0) + l.text.length);
  let corpo = 11;
  let melhor = -1;
  for (const [t, n] of porTamanho) {
    if (n > melhor) {
      melhor = n;
      corpo = t;
    }
  }
  const doCorpo = linhas.filter((l) => Math.abs(l.size - corpo) <= 0.1 * corpo);
  const baldes = new Map();
  for (const l of doCorpo) {
    const b = Math.round(l.left / 3) * 3;
    baldes.set(b, (baldes.get(b) ?? 0) + 1);
  }
  let esq = 72;
  melhor = -1;
  for (const [b, n] of baldes) {
    if (n > melhor) {
      melhor = n;
      esq = b;
    }
  }
  let dir = 0;
  if (doCorpo.length) {
    const direitas = doCorpo.map((l) => l.right).sort((a, b) => a - b);
    dir = direitas[Math.min(direitas.length - 1, Math.floor(0.92 * direitas.length))];
  }
  if (!dir) dir = ladosDaPagina(paginas[0]).w - 72;
  const distancias = [];
  for (let i = 1; i < doCorpo.length; i++) {
    if (doCorpo[i].pag !== doCorpo[i - 1].pag) continue;
    const d = doCorpo[i].y - doCorpo[i - 1].y;
    if (d >= 0.9 * corpo && d <= 2 * corpo) distancias.push(d);
  }
  const passo = distancias.length ? mediana(distancias) : 1.2 * corpo;
  return { corpo, esq, dir, larg: Math.max(1, dir - esq), passo };
}

function mediana(valores) {
  const v = valores.slice().sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

const ITEM_DE_LISTA = [
  /^•\s/, /^\(?\d{1,3}[.)]\s/, /^\(?\p{L}\)\s/u, /^\(?[ivxlc]{1,6}\)\s/i, /^[IVXLC]{1,6}\s*[-–.]\s/,
  /^§\s*\d/, /^Art\.?\s*\d/, /^Artigo\s+\d/, /^Parágrafo\s/,
];
/** True when the text starts a list or legal item ("1.", "(a)", "IV –", "§ 2", "Art. 5"...). */
export const comecaItem = (texto) => ITEM_DE_LISTA.some((re) => re.test(texto));
/** True when the text starts with a dash item ("– texto"). */
export const comecaTraco = (texto) => /^[-–—]\s+\S/.test(texto);
/** True when the text's last character other than blanks closes a sentence. */
export const fechaFrase = (texto) => /[.!?:;…')\]"”]\s*$/.test(texto);

function testesDeLinha(m) {
  const centrada = (l) => l.left - m.esq > 3 * m.corpo && m.dir - l.right > 3 * m.corpo
    && Math.abs((l.left + l.right) / 2 - (m.esq + m.dir) / 2) <= 0.04 * m.larg;
  const aDireita = (l) => Math.abs(m.dir - l.right) < 0.6 * m.corpo && l.left - m.esq > 8 * m.corpo
    && l.right - l.left < 0.6 * m.larg;
  return { centrada, aDireita };
}

/** True when `l` starts a new paragraph after `ant` (body metrics `m`). */
export function novoParagrafo(ant, l, m) {
  const { centrada, aDireita } = testesDeLinha(m);
  const c = m.corpo;
  if (Math.abs(l.size - ant.size) > 0.12 * ant.size) return true;
  if ((l.negrito > 0.9) !== (ant.negrito > 0.9)) return true;
  if (l.colunas || ant.colunas) return true;
  if (l.pag === ant.pag && l.y - ant.y > 1.25 * m.passo * (ant.size / c)) return true;
  if (centrada(l) || centrada(ant) || aDireita(l) || aDireita(ant)) return true;
  if (comecaItem(l.text)) return true;
  if (comecaTraco(l.text) && (fechaFrase(ant.text) || m.dir - ant.right > 0.1 * m.larg)) return true;
  const r = l.left - m.esq;
  const g = m.dir - ant.right;
  if (r > 0.8 * c && r < 8 * c && ant.left - m.esq < r - 0.5 * c && (fechaFrase(ant.text) || g > 0.15 * m.larg)) return true;
  if (g > 0.35 * m.larg) return true;
  return g > 0.15 * m.larg && fechaFrase(ant.text);
}

function marcas(tr, corpo) {
  const lista = [];
  if (tr.bold) lista.push({ type: 'bold' });
  if (tr.italic) lista.push({ type: 'italic' });
  if (tr.sup) lista.push({ type: 'superscript' });
  const tamanho = arred(tr.sup ? corpo : tr.size, 1);
  lista.push({ type: 'textStyle', attrs: { fontFamily: tr.fam, fontSize: `${tamanho}pt` } });
  return lista;
}

/**
 * A number cut at a line end: the line ends in a digit and "-", "." or "/"
 * and the next starts with a digit (a CPF "123.456.789-" / "00", a CNPJ, a
 * process number, a date). Its pieces join with nothing between them.
 */
const numeroPartido = (antes, depois) => /[0-9][-./]$/.test(antes) && /^[0-9]/.test(depois);

/** The runs of a paragraph's lines joined: words cut at a line end are mended, equal styles merged. */
function juntarTrechos(linhas) {
  const runs = [];
  for (const l of linhas) {
    const novos = l.trechos.map((tr) => ({ ...tr }));
    const ult = runs[runs.length - 1];
    if (ult) {
      if (/[A-Za-zÀ-ÿ]-$/.test(ult.text) && /^[a-zà-ÿ]/.test(novos[0].text)) ult.text = ult.text.slice(0, -1);
      else if (!brancoNoFim(ult.text) && !numeroPartido(ult.text, novos[0].text)) ult.text += ' ';
    }
    for (const tr of novos) {
      const a = runs[runs.length - 1];
      if (a && mesmoEstilo(a, tr)) a.text += tr.text;
      else runs.push(tr);
    }
  }
  return runs;
}

function distanciaTipica(linhas, m) {
  const d = [];
  for (let i = 1; i < linhas.length; i++) if (linhas[i].pag === linhas[i - 1].pag) d.push(linhas[i].y - linhas[i - 1].y);
  return d.length ? mediana(d) : m.passo * (linhas[0].size / m.corpo);
}

function alinhamento(linhas, m) {
  const { centrada, aDireita } = testesDeLinha(m);
  if (linhas.length === 1) {
    if (centrada(linhas[0])) return 'center';
    if (aDireita(linhas[0])) return 'right';
    return 'left';
  }
  const rente = (l, f) => Math.abs(m.dir - l.right) <= f * m.larg;
  if (linhas.length === 2) return rente(linhas[0], 0.015) && !fechaFrase(linhas[0].text) ? 'justify' : 'left';
  const k = linhas.length - 1;
  const n = linhas.slice(0, -1).filter((l) => rente(l, 0.025)).length;
  return n >= Math.max(2, Math.ceil(0.7 * k)) ? 'justify' : 'left';
}

function recuos(linhas, m) {
  const c = m.corpo;
  const primeira = linhas[0];
  const mm = linhas.length > 1 ? linhas.slice(1).reduce((mn, l) => Math.min(mn, l.left), Infinity) : primeira.left;
  const i = mm - m.esq;
  const attrs = {};
  const semRecuo = linhas.length === 1 && !comecaItem(primeira.text) && i < 4.5 * c;
  if (!semRecuo && i > 1.5 * c) attrs.indentLeftCm = cm(i);
  if (linhas.length > 1) {
    const f = primeira.left - mm;
    if (f > 0.8 * c && f < 8 * c) attrs.indentFirstCm = cm(f);
  } else if (!attrs.indentLeftCm) {
    const f = primeira.left - m.esq;
    if (f > 0.8 * c && f < 8 * c) attrs.indentFirstCm = cm(f);
  }
  return attrs;
}

/** The body lines cut into paragraphs (lists of lines), in order. */
export function partirParagrafos(linhas, m) {
  const grupos = [];
  for (const l of linhas) {
    const ant = grupos.length ? grupos[grupos.length - 1].at(-1) : null;
    if (!ant || novoParagrafo(ant, l, m)) grupos.push([l]);
    else grupos[grupos.length - 1].push(l);
  }
  return grupos;
}

function paragrafosDoCorpo(grupos, m) {
  const blocos = [];
  const dist = grupos.map((g) => distanciaTipica(g, m));
  for (let gi = 0; gi < grupos.length; gi++) {
    const linhas = grupos[gi];
    const content = juntarTrechos(linhas).filter((tr) => tr.text !== '')
      .map((tr) => ({ type: 'text', text: tr.text, marks: marcas(tr, m.corpo) }));
    if (!content.length) continue;
    const d = dist[gi];
    const alinh = alinhamento(linhas, m);
    const attrs = { spaceBefore: 0, spaceAfter: 0, lineHeight: arred(limitar(d / linhas[0].size, 1, 2.5), 2) };
    if (alinh !== 'left') attrs.textAlign = alinh;
    if (alinh === 'left' || alinh === 'justify') Object.assign(attrs, recuos(linhas, m));
    const prox = grupos[gi + 1];
    const ultima = linhas[linhas.length - 1];
    if (prox && prox[0].pag === ultima.pag) {
      const e = prox[0].y - ultima.y - d;
      if (e >= 2) attrs.spaceAfter = Math.round(Math.min(e, 36));
    }
    blocos.push({ type: 'paragraph', attrs, content });
  }
  return blocos;
}

/**
 * Which digit group of a repeated line is the page number: the first whose
 * value differs between the line's variants, all having as many groups;
 * -1 when none does (a constant number such as a case number stays text).
 */
export function grupoQueVaria(variantes) {
  const grupos = [...(variantes ?? [])].map((t) => t.match(/\d+/g) ?? []);
  if (grupos.length < 2) return -1;
  const n = grupos[0].length;
  if (grupos.some((g) => g.length !== n)) return -1;
  for (let i = 0; i < n; i++) {
    if (grupos.some((g) => Number(g[i]) !== Number(grupos[0][i]))) return i;
  }
  return -1;
}

/**
 * Which digit group after the page number `alvo` is the page count: the
 * first that reads `total` in every variant of the line ("Página 3 de 12"
 * on each of 12 pages); -1 when none does or no group varies.
 */
export function grupoDoTotal(variantes, alvo, total) {
  if (alvo < 0) return -1;
  const grupos = [...(variantes ?? [])].map((t) => t.match(/\d+/g) ?? []);
  const n = grupos[0]?.length ?? 0;
  for (let i = alvo + 1; i < n; i++) {
    if (grupos.every((g) => Number(g[i]) === total)) return i;
  }
  return -1;
}

function paragrafoDeZona(l, zona, variantes, m, pagina, total) {
  const { centrada, aDireita } = testesDeLinha(m);
  const daLinha = variantes.get(`${zona}|${normalizar(l.text)}`);
  const alvo = grupoQueVaria(daLinha);
  const alvoTotal = grupoDoTotal(daLinha, alvo, total);
  const content = [];
  let grupo = 0;
  for (const tr of l.trechos) {
    const mk = marcas(tr, m.corpo);
    const partes = tr.text.split(/(\d+)/);
    let texto = '';
    for (let i = 0; i < partes.length; i++) {
      const k = i % 2 === 1 ? grupo++ : -1;
      if (k >= 0 && (k === alvo || k === alvoTotal)) {
        if (texto) content.push({ type: 'text', text: texto, marks: mk });
        texto = '';
        content.push({ type: 'pageField', attrs: { kind: k === alvo ? 'page' : 'total' }, marks: mk });
      } else {
        texto += partes[i];
      }
    }
    if (texto) content.push({ type: 'text', text: texto, marks: mk });
  }
  const attrs = { spaceBefore: 0, spaceAfter: 0, lineHeight: 1.2 };
  const meio = Math.abs((l.left + l.right) / 2 - pagina.w / 2) <= 0.04 * pagina.w;
  if (centrada(l) || meio) attrs.textAlign = 'center';
  else if (aDireita(l)) attrs.textAlign = 'right';
  return { type: 'paragraph', attrs, content };
}

function configurarPagina(corpoLinhas, m, pagina) {
  const tamanho = detectPageSize(Math.round(pagina.w * PT_PX), Math.round(pagina.h * PT_PX));
  const topo = corpoLinhas.reduce((mn, l) => Math.min(mn, l.y - l.size), Infinity);
  const fundo = corpoLinhas.reduce((mx, l) => Math.max(mx, l.y), -Infinity);
  return {
    ...defaultPageSetup(),
    ...tamanho,
    margin: 'custom',
    left: arred(limitar(m.esq * PT_CM, 0.6, 6), 2),
    right: arred(limitar((pagina.w - m.dir) * PT_CM, 0.6, 6), 2),
    top: arred(limitar(topo * PT_CM, 1.27, 4), 2),
    bottom: arred(limitar((pagina.h - fundo) * PT_CM, 1.27, 4), 2),
  };
}

function cabecalhoRodape(zonas, m, pagina, total) {
  const hf = defaultHeaderFooter();
  const { cabecalho, rodape, variantes } = zonas;
  hf.header = cabecalho.map((l) => paragrafoDeZona(l, 't', variantes, m, pagina, total));
  hf.footer = rodape.map((l) => paragrafoDeZona(l, 'b', variantes, m, pagina, total));
  if (cabecalho.length) hf.headerDist = arred(limitar((cabecalho[0].y - cabecalho[0].size) * PT_CM, 0.4, 2.5), 2);
  if (rodape.length) hf.footerDist = arred(limitar((pagina.h - rodape[rodape.length - 1].y) * PT_CM, 0.4, 2.5), 2);
  return hf;
}

const MINIMO_CARACTERES = 20;
const MINIMO_POR_PAGINA = 12;

/** The warnings of a successful import, in the order they are shown. */
function avisosDe(paginas, corpoLinhas) {
  const avisos = [];
  const imagens = paginas.reduce((s, p) => s + (finito(p?.imagens) && p.imagens > 0 ? p.imagens : 0), 0);
  if (imagens > 0) {
    avisos.push(`${imagens === 1 ? '1 imagem do PDF não foi trazida' : `${imagens} imagens do PDF não foram trazidas`}`
      + ' (logotipos, carimbos, fotos, assinaturas desenhadas).');
  }
  if (corpoLinhas.some((l) => l.colunas)) {
    avisos.push('Há trechos em colunas ou tabelas. Eles viraram linhas de texto com espaços, sem as bordas e células originais: confira e ajuste.');
  }
  if (paginas.some((p) => finito(p?.girados) && p.girados > 0)) {
    avisos.push('Textos na vertical ou inclinados (marca d’água, texto lateral) foram ignorados.');
  }
  avisos.push('Se o PDF estava assinado digitalmente, a assinatura não vale para este documento editado.');
  return avisos;
}

function semTexto(n) {
  return {
    file: { doc: { type: 'doc', content: [{ type: 'paragraph' }] }, page: defaultPageSetup(), hf: defaultHeaderFooter() },
    avisos: [],
    paginas: n,
    semTexto: true,
  };
}

/**
 * The document rebuilt from page records {w, h, itens, imagens, girados}:
 * {file: snapshot, avisos, paginas, semTexto}. `semTexto` is true, with an
 * empty document and no warnings, when the pages hold no usable text.
 */
export function montarDocumento(paginas) {
  const n = paginas.length;
  const linhasPorPagina = paginas.map((p, i) => linhasDaPagina(p, i));
  const caracteres = linhasPorPagina.reduce((s, ls) => s + ls.reduce((t, l) => t + l.text.length, 0), 0);
  if (caracteres < MINIMO_CARACTERES || caracteres < MINIMO_POR_PAGINA * Math.max(1, n)) return semTexto(n);
  const zonas = separarZonas(linhasPorPagina, paginas);
  const corpoLinhas = zonas.corpo.flat();
  if (!corpoLinhas.length) return semTexto(n);
  const m = medirCorpo(corpoLinhas, paginas);
  const content = paragrafosDoCorpo(partirParagrafos(corpoLinhas, m), m);
  if (!content.length) return semTexto(n);
  const pagina = ladosDaPagina(paginas[0]);
  return {
    file: {
      doc: { type: 'doc', content },
      page: configurarPagina(corpoLinhas, m, pagina),
      hf: cabecalhoRodape(zonas, m, pagina, n),
    },
    avisos: avisosDe(paginas, corpoLinhas),
    paginas: n,
    semTexto: false,
  };
}
