// Printing: a sheet's print area as an HTML table with the cells' fonts,
// fills, borders, alignment, merges and overflowing text; the page blocks
// of a print in the print root, with the page rule of paper, orientation
// and margins; the web view's own print dialog; and the one-page preview of
// the backstage's print page. A PDF comes from the dialog's file printer.
import { esc } from '../shared/marcacao.js';
import { cellKey } from './folha.js';
import { anunciarFolha } from '../shared/folhaImpressao.js';
import { pixelDoPadrao } from './grade/padroes.js';

/** Papers: label, size in CSS pixels (96 per inch, portrait), size for the page rule, description. */
export const PAPER = Object.freeze({
  Carta: { label: 'Carta', w: 816, h: 1056, mm: '215.9mm 279.4mm', desc: '21,59 cm x 27,94 cm' },
  Tabloide: { label: 'Tabloide', w: 1056, h: 1632, mm: '279.4mm 431.8mm', desc: '27,94 cm x 43,18 cm' },
  Oficio: { label: 'Ofício', w: 816, h: 1344, mm: '215.9mm 355.6mm', desc: '21,59 cm x 35,56 cm' },
  A3: { label: 'A3', w: 1123, h: 1587, mm: '297mm 420mm', desc: '29,7 cm x 42 cm' },
  A4: { label: 'A4', w: 794, h: 1123, mm: '210mm 297mm', desc: '21 cm x 29,7 cm' },
  A5: { label: 'A5', w: 559, h: 794, mm: '148mm 210mm', desc: '14,8 cm x 21 cm' },
});

/** Margin sets in centimetres. */
export const MARGINS = Object.freeze({
  normal: { label: 'Normal', t: 1.91, b: 1.91, l: 1.78, r: 1.78 },
  wide: { label: 'Larga', t: 2.54, b: 2.54, l: 2.54, r: 2.54 },
  narrow: { label: 'Estreita', t: 1.91, b: 1.91, l: 0.64, r: 0.64 },
});

// Each table's style rules are scoped by a mark of its own.
let serieTabelas = 0;

/** Pixels in a centimetre. */
export const PX_POR_CM = 37.795;

export const NADA_A_IMPRIMIR = 'Não há nada para imprimir.';
export const NADA_NA_PREVIA = 'Não há nada para imprimir nesta planilha.';

/** The dialog opens this long after the pages are in place. */
const ESPERA_DIALOGO_MS = 80;
/** Without an after-print event the pages go this long after the dialog returns. */
const LIMPAR_APOS_MS = 1000;

const FONTES_PAPEL = 'Calibri,Carlito,Arial,sans-serif';

/** Page size after orientation, margins and the printable size of a sheet's print settings. */
export function pageGeometry(sheet) {
  const p = sheet.print ?? {};
  const paper = Object.hasOwn(PAPER, p.paper) ? PAPER[p.paper] : PAPER.A4;
  const mg = Object.hasOwn(MARGINS, p.margin) ? MARGINS[p.margin] : MARGINS.normal;
  const [pw, ph] = p.landscape ? [paper.h, paper.w] : [paper.w, paper.h];
  return { pw, ph, mg, printW: pw - (mg.l + mg.r) * PX_POR_CM, printH: ph - (mg.t + mg.b) * PX_POR_CM, paper };
}

/** The range a sheet prints: its print area, else A1 to the end of its used area; null for an empty sheet. */
export function printArea(wb, sheet) {
  const a = sheet.print?.area;
  if (a && [a.r1, a.c1, a.r2, a.c2].every(Number.isInteger)) {
    return { r1: Math.min(a.r1, a.r2), c1: Math.min(a.c1, a.c2), r2: Math.max(a.r1, a.r2), c2: Math.max(a.c1, a.c2) };
  }
  const { rows, cols } = wb.extent(sheet);
  return rows > 0 && cols > 0 ? { r1: 0, c1: 0, r2: rows - 1, c2: cols - 1 } : null;
}

const LARGURA_BORDA = { thick: 3, double: 3, medium: 2 };
const ESTILO_BORDA = { dashed: 'dashed', dotted: 'dotted', hair: 'dotted', double: 'double' };
const LADOS = [['bt', 'top'], ['br', 'right'], ['bb', 'bottom'], ['bl', 'left']];

/** A cell style's CSS on paper, without the alignment (which depends on the value). */
function cssDoEstilo(st, gridlines) {
  const css = [`font-family:'${st.fn ?? 'Calibri'}',${FONTES_PAPEL}`, `font-size:${st.fs ?? 11}pt`];
  if (st.b) css.push('font-weight:bold');
  if (st.i) css.push('font-style:italic');
  const linhas = [st.u && 'underline', st.st && 'line-through'].filter(Boolean);
  if (linhas.length) css.push(`text-decoration:${linhas.join(' ')}`);
  css.push(`color:${st.fc ?? '#000'}`);
  if (st.pt) css.push(`background:${ladrilhoDoPadrao(st.pt, st.pc ?? '#000000')} ${st.bg ?? '#ffffff'}`);
  else if (st.bg) css.push(`background:${st.bg}`);
  // A turned text is placed about the cell's centre (see regraDoGiro), out of the row's flow.
  if (st.rot) css.push('position:relative');
  css.push(`vertical-align:${st.va === 'top' ? 'top' : st.va === 'middle' ? 'middle' : 'bottom'}`);
  if (st.ind) css.push(`padding-left:${st.ind * 9 + 2}px`);
  for (const [chave, lado] of LADOS) {
    const b = st[chave];
    if (b) css.push(`border-${lado}:${LARGURA_BORDA[b.s] ?? 1}px ${ESTILO_BORDA[b.s] ?? 'solid'} ${b.c ?? '#000'}`);
    else if (gridlines) css.push(`border-${lado}:1px solid #d0d0d0`);
  }
  return css.join(';');
}

const ladrilhos = new Map();

/**
 * The 8 × 8 tile of a fill pattern in `cor` on a clear ground, as the CSS
 * image of a background: the grid's own tile, one rectangle per run of
 * lit pixels in a row.
 */
export function ladrilhoDoPadrao(padrao, cor) {
  const chave = `${padrao}|${cor}`;
  let imagem = ladrilhos.get(chave);
  if (imagem === undefined) {
    const retangulos = [];
    for (let y = 0; y < 8; y++) {
      for (let x = 0; x < 8;) {
        if (!pixelDoPadrao(padrao, x, y)) { x++; continue; }
        let fim = x + 1;
        while (fim < 8 && pixelDoPadrao(padrao, fim, y)) fim++;
        retangulos.push(`<rect x="${x}" y="${y}" width="${fim - x}" height="1"/>`);
        x = fim;
      }
    }
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" shape-rendering="crispEdges" fill="${cor}">${retangulos.join('')}</svg>`;
    imagem = `url("data:image/svg+xml,${encodeURIComponent(svg)}")`;
    ladrilhos.set(chave, imagem);
  }
  return imagem;
}

/**
 * The rule of a turned text's box inside its cell, as the grid draws it: a
 * line turned about the cell's centre (positive degrees counter-clockwise),
 * or with "v" the letters stacked from the top, centred; the cell cuts it.
 */
function regraDoGiro(rot) {
  if (rot === 'v') return 'position:absolute;left:50%;top:2px;transform:translateX(-50%);text-align:center;white-space:nowrap';
  return `position:absolute;left:50%;top:50%;transform:translate(-50%,-50%) rotate(${-rot}deg);white-space:nowrap`;
}

/** Horizontal alignment on paper: the style's, else by the value's type. */
function alinhamento(st, valor) {
  if (st.ha === 'centerAcross') return 'center';
  if (st.ha && st.ha !== 'general') return st.ha;
  if (typeof valor === 'number') return 'right';
  if (typeof valor === 'string') return 'left';
  return 'center';
}

/** The printed lines of an axis inside [de, ate]: those with an effective size above 0. */
function linhasImpressas(eixo, de, ate) {
  const saida = [];
  for (let i = de; i <= ate; i++) if (eixo.eff(i) > 0) saida.push(i);
  return saida;
}

/**
 * The printing of the page's application object `app` (workbook `wb`, grid
 * with `displayText` and `measureText`, `toast`).
 */
export class SheetPrint {
  constructor(app) {
    this.app = app;
    // Told when the dialog is about to open (with the number of page blocks) and when the root is emptied.
    this.ganchos = { dialogo() {}, limpa() {} };
    // Prints started: a print's cleanup leaves the root to a later one.
    this.impressoes = 0;
  }

  get wb() { return this.app.wb; }

  /**
   * A sheet's print area as {html, width}: a table of the printed columns'
   * summed width, its title rows in the head section; {html: "", width: 0}
   * when there is nothing to print.
   */
  sheetHtml(sheet) {
    const partes = this.partesDaFolha(sheet);
    if (!partes) return { html: '', width: 0 };
    const quebras = new Set(Array.isArray(sheet.print?.breaksR) ? sheet.print.breaksR : []);
    const corpo = partes.corpo.map((l) => linhaTr(l, quebras.has(l.r))).join('');
    return { html: partes.estilo + tabelaHtml(partes, corpo), width: partes.width };
  }

  /**
   * The pieces of a sheet's table, or null when it prints nothing: the
   * column group, the width, the head rows' markup and height, and the body
   * rows {r, h, junto (how many rows after it a merge holds to it), celulas}.
   * With `ateAltura` the body stops past that many pixels; `colunas`
   * [first, last] narrows the area to those columns.
   */
  partesDaFolha(sheet, { ateAltura = Infinity, colunas: faixa = null } = {}) {
    const wb = this.wb;
    const grid = this.app.grid;
    const inteira = printArea(wb, sheet);
    if (!inteira) return null;
    const area = faixa ? { ...inteira, c1: faixa[0], c2: faixa[1] } : inteira;
    const p = sheet.print ?? {};
    const cols = linhasImpressas(sheet.colW, area.c1, area.c2);
    const rows = linhasImpressas(sheet.rowH, area.r1, area.r2);
    if (!cols.length || !rows.length) return null;
    const posCol = new Map(cols.map((c, j) => [c, j]));
    const titulos = Array.isArray(p.titleRows) ? p.titleRows : null;
    const ehTitulo = (r) => titulos !== null && r >= titulos[0] && r <= titulos[1];

    // Merges: each part of a merge that prints gets one cell spanning its
    // printed rows and columns. The merge's content goes to its first part
    // when its top-left cell lies in the area (a hidden top-left line moves
    // it to the first printed one); a part cut off from it by the area or by
    // the head section prints empty, so every row keeps its columns.
    const ancoras = new Map(); // cellKey → {rs, cs, origem: {r, c} | null}
    const cobertas = new Set();
    for (const m of sheet.merges) {
      if (m.r2 < area.r1 || m.r1 > area.r2 || m.c2 < area.c1 || m.c1 > area.c2) continue;
      const mc = cols.filter((c) => c >= m.c1 && c <= m.c2);
      if (!mc.length) continue;
      const mr = linhasImpressas(sheet.rowH, Math.max(m.r1, area.r1), Math.min(m.r2, area.r2));
      const partes = [];
      for (const r of mr) {
        const ultima = partes.at(-1);
        if (ultima && ehTitulo(ultima[0]) === ehTitulo(r)) ultima.push(r);
        else partes.push([r]);
      }
      const cantoDentro = m.r1 >= area.r1 && m.c1 >= area.c1;
      partes.forEach((parte, i) => {
        const [r0] = parte;
        const origem = cantoDentro && i === 0 && ehTitulo(r0) === ehTitulo(m.r1) ? { r: m.r1, c: m.c1 } : null;
        ancoras.set(cellKey(r0, mc[0]), { rs: parte.length, cs: mc.length, origem });
        for (const r of parte) for (const c of mc) if (r !== r0 || c !== mc[0]) cobertas.add(cellKey(r, c));
      });
    }

    // One class per style and alignment, its rule scoped to this table.
    const gridlines = Boolean(p.gridlines);
    const marca = `vdp${++serieTabelas}`;
    const classes = new Map();
    const regras = [];
    const classeDe = (sid, ha) => {
      const chave = `${sid}${ha}`;
      let classe = classes.get(chave);
      if (classe === undefined) {
        classe = `c${classes.size}`;
        classes.set(chave, classe);
        const st = wb.style(sid);
        regras.push(`.${marca} td.${classe}{${cssDoEstilo(st, gridlines)};text-align:${ha}}`);
        if (st.rot) regras.push(`.${marca} td.${classe}>.gir{${regraDoGiro(st.rot)}}`);
      }
      return classe;
    };

    // A printed cell that no merge takes.
    const livre = (k) => !cobertas.has(k) && !ancoras.has(k);
    const linhaHtml = (r) => {
      const partes = [];
      let junto = 0;
      for (let j = 0; j < cols.length; j++) {
        const c = cols[j];
        const k = cellKey(r, c);
        if (cobertas.has(k)) continue;
        const ancora = ancoras.get(k);
        const [rv, cv] = ancora?.origem ? [ancora.origem.r, ancora.origem.c] : [r, c];
        const sid = wb.styleIdAt(sheet, rv, cv);
        const st = wb.style(sid);
        const valor = ancora && !ancora.origem ? null : wb.value(sheet, rv, cv);
        const texto = valor === null || valor === '' ? '' : grid.displayText(sheet, rv, cv);
        const ha = alinhamento(st, valor);
        let cs = ancora?.cs ?? 1;
        if (!ancora && texto && ha === 'left' && !st.wrap && !st.rot && j + 1 < cols.length
          && livre(cellKey(r, cols[j + 1])) && wb.isEmpty(sheet, r, cols[j + 1])) {
          // Overflow into the empty printed columns that follow (measured only when the next one is empty).
          const largura = grid.measureText(sid, texto) + 8;
          let juntas = sheet.colW.eff(c);
          while (largura > juntas && j + cs < cols.length) {
            const prox = cols[j + cs];
            const kp = cellKey(r, prox);
            if (!livre(kp) || !wb.isEmpty(sheet, r, prox)) break;
            juntas += sheet.colW.eff(prox);
            cs++;
          }
        }
        if (ancora) junto = Math.max(junto, ancora.rs - 1);
        const span = `${cs > 1 ? ` colspan="${cs}"` : ''}${ancora && ancora.rs > 1 ? ` rowspan="${ancora.rs}"` : ''}`;
        let conteudo;
        if (st.rot && texto) {
          // One line, as the grid turns it; with "v" a letter a line.
          const linha = texto.replace(/\r?\n/g, ' ');
          conteudo = `<span class="gir">${st.rot === 'v' ? [...linha].map(esc).join('<br>') : esc(linha)}</span>`;
        } else {
          conteudo = texto.includes('\n') ? esc(texto).replace(/\r?\n/g, '<br>') : esc(texto);
        }
        partes.push(`<td${span} class="${classeDe(sid, ha)}${st.wrap ? ' wrap' : ''}">${conteudo}</td>`);
        j += cs - 1;
      }
      return { r, h: sheet.rowH.eff(r), junto, celulas: partes.join('') };
    };

    const cabeca = [];
    const corpo = [];
    let alturaCabeca = 0;
    let alturaCorpo = 0;
    for (const r of rows) {
      if (ehTitulo(r)) {
        const l = linhaHtml(r);
        cabeca.push(linhaTr(l, false));
        alturaCabeca += l.h;
      } else if (alturaCorpo <= ateAltura) {
        const l = linhaHtml(r);
        corpo.push(l);
        alturaCorpo += l.h;
      }
    }
    let width = 0;
    const colunas = cols.map((c) => {
      const w = sheet.colW.eff(c);
      width += w;
      return `<col style="width:${w}px">`;
    }).join('');
    return { marca, estilo: `<style>${regras.join('\n')}</style>`, colunas, width, cabeca: cabeca.join(''), alturaCabeca, corpo };
  }

  /**
   * The page blocks of a sheet, one per printed page: each holds the header
   * line, the table with its title rows and the body rows that fit the
   * printable height at the print's scale (a break starts a new page, rows
   * held by a merge stay together), and the footer line. Laid out here, so
   * the title rows, header and footer repeat on every page whatever the
   * web view does with table head sections. `primeira` stops after the
   * first page.
   */
  paginasDaFolha(sheet, { primeira = false } = {}) {
    const g = pageGeometry(sheet);
    const p = sheet.print ?? {};
    // The width first: the scale decides how many table pixels a page holds.
    const largura = this.larguraDaFolha(sheet);
    if (largura === null) return null;
    const escala = p.fitWidth && largura > g.printW ? g.printW / largura : 1;
    const linhaTexto = 16 + 6; // a 10 pt line and its space to the table
    const util = Math.max(40, (g.printH / escala) * 0.98 - (p.header ? linhaTexto : 0) - (p.footer ? linhaTexto : 0));
    // Unscaled and wider than the paper: bands of columns, each printed down its pages, then the next.
    const area = printArea(this.wb, sheet);
    const faixas = escala === 1 && largura > g.printW ? faixasDeColunas(sheet.colW, area.c1, area.c2, g.printW) : [null];
    const quebras = new Set(Array.isArray(p.breaksR) ? p.breaksR : []);
    const cab = p.header ? `<div class="phdr">${esc(p.header)}</div>` : '';
    const rod = p.footer ? `<div class="pftr">${esc(p.footer)}</div>` : '';
    const blocos = [];
    let width = 0;
    for (const faixa of faixas) {
      const partes = this.partesDaFolha(sheet, { ateAltura: primeira ? util : Infinity, colunas: faixa });
      if (!partes) continue;
      width = Math.max(width, partes.width);
      const disponivel = Math.max(20, util - partes.alturaCabeca);
      const paginas = [];
      let atual = [];
      let altura = 0;
      const { corpo } = partes;
      for (let i = 0; i < corpo.length;) {
        let fim = i;
        for (let k = i; k <= fim && k < corpo.length; k++) fim = Math.min(corpo.length - 1, Math.max(fim, k + corpo[k].junto));
        const grupo = corpo.slice(i, fim + 1);
        const h = grupo.reduce((t, l) => t + l.h, 0);
        if (atual.length && (quebras.has(corpo[i].r) || altura + h > disponivel)) {
          paginas.push(atual);
          if (primeira) break;
          atual = [];
          altura = 0;
        }
        atual.push(...grupo);
        altura += h;
        i = fim + 1;
      }
      if (!paginas.length || (atual.length && !primeira)) paginas.push(atual);
      // The band's style rules go with its first page.
      paginas.forEach((linhas, i) => {
        blocos.push(`<div class="pg" style="zoom:${escala}">${i ? '' : partes.estilo}${cab}`
          + `${tabelaHtml(partes, linhas.map((l) => linhaTr(l, false)).join(''))}${rod}</div>`);
      });
      if (primeira) break;
    }
    return blocos.length ? { escala, width, blocos } : null;
  }

  /** The printed width of a sheet's area in pixels, or null when nothing prints. */
  larguraDaFolha(sheet) {
    const area = printArea(this.wb, sheet);
    if (!area) return null;
    let w = 0;
    let linhas = 0;
    for (let c = area.c1; c <= area.c2; c++) w += sheet.colW.eff(c);
    for (let r = area.r1; r <= area.r2 && !linhas; r++) if (sheet.rowH.eff(r) > 0) linhas++;
    return w > 0 && linhas ? w : null;
  }


  /**
   * Fills the print root with the page blocks of the scope ("active": the
   * current sheet; "all": every sheet not hidden) and writes the page rule
   * of the first sheet. Returns the number of blocks; 0 when nothing
   * prints (the toast says so and the root is left alone).
   */
  prepararImpressao(scope = 'active') {
    const app = this.app;
    const folhas = scope === 'all' ? this.wb.sheets.filter((s) => !s.hidden) : [app.grid.sheet];
    const blocos = [];
    let primeira = null;
    for (const s of folhas) {
      const feitas = this.paginasDaFolha(s);
      if (!feitas) continue;
      primeira ??= s;
      blocos.push(...feitas.blocos);
    }
    if (!blocos.length) {
      app.toast(NADA_A_IMPRIMIR);
      return 0;
    }
    const doc = document;
    let raiz = doc.getElementById('printRoot');
    if (!raiz) {
      raiz = doc.createElement('div');
      raiz.id = 'printRoot';
      doc.body.append(raiz);
    }
    let regra = doc.getElementById('vdPaginaImpressao');
    if (!regra) {
      regra = doc.createElement('style');
      regra.id = 'vdPaginaImpressao';
      doc.head.append(regra);
    }
    regra.textContent = regraDaPagina(primeira);
    raiz.innerHTML = blocos.join('');
    return blocos.length;
  }

  /** Empties the print root. */
  limparImpressao() {
    const raiz = document.getElementById('printRoot');
    if (raiz) raiz.replaceChildren();
  }

  /**
   * Prints the scope: the pages go into the print root and the web view's
   * print dialog opens 80 ms later; when printing ends (the after-print
   * event, or a second after the dialog returns) the root is emptied,
   * unless another print has filled it since.
   */
  printSheets(scope = 'active') {
    if (!this.prepararImpressao(scope)) return false;
    const vez = ++this.impressoes;
    const janela = window;
    let feito = false;
    const limpar = () => {
      if (feito) return;
      feito = true;
      janela.removeEventListener('afterprint', limpar);
      // A second print within the first one's second holds the root now.
      if (vez !== this.impressoes) return;
      this.limparImpressao();
      this.ganchos.limpa();
    };
    janela.addEventListener('afterprint', limpar);
    const folha = anunciarFolha(document.getElementById('vdPaginaImpressao')?.textContent ?? '');
    setTimeout(async () => {
      await folha;
      this.ganchos.dialogo(document.querySelectorAll('#printRoot .pg').length);
      try {
        janela.print();
      } finally {
        setTimeout(limpar, LIMPAR_APOS_MS);
      }
    }, ESPERA_DIALOGO_MS);
    return true;
  }

  /**
   * Draws the first page of a sheet in `container`: a white sheet of paper
   * scaled to fit, the margins as padding, the content at the print's
   * fit-to-width scale and cut at the printable height.
   */
  renderPreview(container, sheet) {
    const g = pageGeometry(sheet);
    const feitas = this.paginasDaFolha(sheet, { primeira: true });
    if (!feitas) {
      container.innerHTML = `<div class="vd-previa-vazia">${esc(NADA_NA_PREVIA)}</div>`;
      return;
    }
    const largura = Math.max(container.clientWidth - 40, 200);
    const altura = Math.max(container.clientHeight - 40, 300);
    const s = Math.min(largura / g.pw, altura / g.ph, 1);
    const { mg } = g;
    container.innerHTML = `<div class="paper" style="width:${g.pw * s}px;height:${g.ph * s}px">`
      + `<div class="vd-pagina" style="width:${g.pw}px;height:${g.ph}px;transform:scale(${s});`
      + `padding:${mg.t}cm ${mg.r}cm ${mg.b}cm ${mg.l}cm">`
      + `<div class="vd-area" style="width:${g.printW}px;height:${g.printH}px">${feitas.blocos[0]}</div></div></div>`;
  }

}

/**
 * Bands of the columns c1 to c2 each at most `largura` pixels wide (a
 * column wider than that alone), as [first, last] pairs.
 */
export function faixasDeColunas(eixo, c1, c2, largura) {
  const faixas = [];
  let inicio = c1;
  let soma = 0;
  for (let c = c1; c <= c2; c++) {
    const w = eixo.eff(c);
    if (soma > 0 && soma + w > largura) {
      faixas.push([inicio, c - 1]);
      inicio = c;
      soma = 0;
    }
    soma += w;
  }
  faixas.push([inicio, c2]);
  return faixas;
}

/** A body row's markup; `quebra` starts a new page before it. */
function linhaTr(l, quebra) {
  return `<tr style="height:${l.h}px;${quebra ? 'break-before:page;page-break-before:always;' : ''}">${l.celulas}</tr>`;
}

/** The table of a sheet's pieces with the body rows `corpo` (markup). */
function tabelaHtml(partes, corpo) {
  return `<table class="${partes.marca}" style="width:${partes.width}px"><colgroup>${partes.colunas}</colgroup>`
    + `${partes.cabeca ? `<thead>${partes.cabeca}</thead>` : ''}<tbody>${corpo}</tbody></table>`;
}

/**
 * The page rule of a print whose first sheet is `sheet`: the paper's size
 * turned for landscape (a size given in lengths takes no orientation word),
 * the margins, and the header and footer lines.
 */
export function regraDaPagina(sheet) {
  const { paper, mg, printW } = pageGeometry(sheet);
  const [w, h] = paper.mm.split(' ');
  const tamanho = sheet.print?.landscape ? `${h} ${w}` : `${w} ${h}`;
  // WebKitGTK lays a page out 1.25 CSS pixels to the point (0.8 pt a pixel
  // instead of 0.75) unless the content is wider, which it then shrinks to
  // fit. A root as wide as the printable width makes both engines print 96
  // pixels to the inch, the scale the page blocks are cut for.
  return `@page { size: ${tamanho}; margin: ${mg.t}cm ${mg.r}cm ${mg.b}cm ${mg.l}cm; }\n`
    + `#printRoot { width: ${Math.floor(printW) - 1}px; }\n`
    + `#printRoot .phdr, #printRoot .pftr { font: 10pt ${FONTES_PAPEL}; text-align: center; }\n`
    + '#printRoot .phdr { margin-bottom: 6px; }\n#printRoot .pftr { margin-top: 6px; }';
}
