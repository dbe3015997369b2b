// Copy, cut and paste (an internal clipboard that keeps formulas, styles and
// merges, and tab-separated text and an HTML table for other programs),
// moving a block by its border, fill with series, AutoSum and the selection
// statistics. Each change is one transaction of the workbook.
import { parseEntry, editTextOf } from './entrada.js';
import {
  DIAS_ABREV, DIAS_SEMANA, MESES, MESES_ABREV, isDateFormat, isGeneralFormat, isTimeFormat, textContent,
} from './formatos.js';
import { cellKey, normalizeRange } from './folha.js';
import { LAST_ROW, LAST_COL } from './valores.js';
import { shiftFormula } from './deslocar.js';
import { colLetters } from './formula.js';
import { displayToInternal } from './traducao.js';

export const MSG_FORA_DA_FOLHA = 'Não é possível fazer isso aqui: as células passariam da última linha ou coluna da planilha.';
/** At most this many cells are visited for the status bar's statistics. */
export const MAX_CELULAS_ESTATISTICA = 120000;
const LISTAS = [DIAS_SEMANA, DIAS_ABREV, MESES, MESES_ABREV];
const SEM_BORDAS = { bt: null, bb: null, bl: null, br: null };

/** One tab-separated field: quoted, with its quotes doubled, when it holds a tab, CR, LF or quote. */
export function tsvQuote(texto) {
  const s = String(texto ?? '');
  return /[\t\r\n"]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
}

/** Tab-separated text as rows of fields (quoted fields may hold tabs and line breaks). */
export function parseTsv(texto) {
  const s = String(texto ?? '').replace(/\r\n?/g, '\n');
  const linhas = [];
  let linha = [];
  let campo = '';
  let i = 0;
  let temCampo = false;
  const fecharLinha = () => {
    if (campo !== '' || linha.length) linha.push(campo);
    linhas.push(linha);
    linha = [];
    campo = '';
    temCampo = false;
  };
  while (i < s.length) {
    const ch = s[i];
    if (ch === '"' && campo === '' && !temCampo) {
      temCampo = true;
      i++;
      while (i < s.length) {
        if (s[i] === '"') {
          if (s[i + 1] === '"') { campo += '"'; i += 2; continue; }
          i++;
          break;
        }
        campo += s[i++];
      }
      continue;
    }
    if (ch === '\t') { linha.push(campo); campo = ''; temCampo = false; i++; continue; }
    if (ch === '\n') { fecharLinha(); i++; continue; }
    campo += ch;
    temCampo = true;
    i++;
  }
  if (campo !== '' || linha.length || temCampo) fecharLinha();
  return linhas;
}

const escHtml = (t) => String(t).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/\r?\n/g, '<br>');
const normalizarTexto = (t) => String(t ?? '').replace(/\r\n?/g, '\n').replace(/\n+$/, '');
const dentroDe = (g, r, c) => r >= g.r1 && r <= g.r2 && c >= g.c1 && c <= g.c2;
const cruza = (a, b) => a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;

/** The parts of rectangle `a` outside `b` (at most four rectangles). */
function menos(a, b) {
  if (!cruza(a, b)) return [a];
  const fora = [];
  if (a.r1 < b.r1) fora.push({ ...a, r2: b.r1 - 1 });
  if (a.r2 > b.r2) fora.push({ ...a, r1: b.r2 + 1 });
  const r1 = Math.max(a.r1, b.r1);
  const r2 = Math.min(a.r2, b.r2);
  if (a.c1 < b.c1) fora.push({ r1, r2, c1: a.c1, c2: b.c1 - 1 });
  if (a.c2 > b.c2) fora.push({ r1, r2, c1: b.c2 + 1, c2: a.c2 });
  return fora;
}

/** The next number of a series rounded to 15 significant digits. */
const arred15 = (x) => Number(x.toPrecision(15));

// Case of a series text from its first sample: upper, capital initial or lower.
function comCaixa(item, amostra) {
  if (amostra === amostra.toLocaleUpperCase('pt-BR') && amostra !== amostra.toLocaleLowerCase('pt-BR')) return item.toLocaleUpperCase('pt-BR');
  const ini = amostra[0] ?? '';
  if (ini !== ini.toLocaleLowerCase('pt-BR')) return item[0].toLocaleUpperCase('pt-BR') + item.slice(1);
  return item;
}

/**
 * The series continuing `amostras` ({raw, value, nf}) for `n` new cells, forwards
 * (down or right) or backwards: an array of contents, with undefined where the
 * sample itself is to be copied, or null when there is no series.
 */
export function serieDe(amostras, n, frente = true) {
  const u = amostras.length;
  if (!u || amostras.some((a) => typeof a.raw === 'string' && a.raw[0] === '=')) return null;
  const passo = (t) => (frente ? t + 1 : -(t + 1));
  if (amostras.every((a) => typeof a.raw === 'number')) {
    if (u === 1) {
      const nf = amostras[0].nf ?? 'General';
      if (!(isDateFormat(nf) && !isTimeFormat(nf))) return null;
      return Array.from({ length: n }, (_, t) => amostras[0].raw + passo(t));
    }
    const xs = amostras.map((_, i) => i);
    const mx = (u - 1) / 2;
    const my = amostras.reduce((s, a) => s + a.raw, 0) / u;
    let sxy = 0;
    let sxx = 0;
    for (let i = 0; i < u; i++) { sxy += (xs[i] - mx) * (amostras[i].raw - my); sxx += (xs[i] - mx) ** 2; }
    const b = sxy / sxx;
    const a = my - b * mx;
    return Array.from({ length: n }, (_, t) => arred15(a + b * (frente ? u + t : -1 - t)));
  }
  if (!amostras.every((a) => typeof a.raw === 'string')) return null;
  const textos = amostras.map((a) => (a.raw[0] === "'" ? a.raw.slice(1) : a.raw));
  const baixos = textos.map((t) => t.toLocaleLowerCase('pt-BR'));
  for (const lista of LISTAS) {
    const idx = baixos.map((t) => lista.indexOf(t));
    if (idx.some((i) => i < 0)) continue;
    const L = lista.length;
    let p = u > 1 ? (((idx[1] - idx[0]) % L) + L) % L : 1;
    if (p === 0) p = 1;
    for (let i = 2; i < u; i++) if ((((idx[i] - idx[i - 1]) % L) + L) % L !== p) return null;
    const base = frente ? idx[u - 1] : idx[0];
    return Array.from({ length: n }, (_, t) => {
      const j = (((base + p * passo(t)) % L) + L) % L;
      return textContent(comCaixa(lista[j], textos[0]));
    });
  }
  const partes = textos.map((t) => /^(.*?)(\d+)(\D*)$/s.exec(t));
  if (partes.some((m) => !m) || partes.some((m) => m[1] !== partes[0][1] || m[3] !== partes[0][3])) return null;
  const nums = partes.map((m) => Number(m[2]));
  const p = u > 1 ? nums[1] - nums[0] : 1;
  const digitos = partes[0][2];
  const largura = digitos[0] === '0' ? digitos.length : 0;
  const base = frente ? nums[u - 1] : nums[0];
  return Array.from({ length: n }, (_, t) => {
    const v = base + p * passo(t);
    if (v < 0) return undefined;
    return textContent(partes[0][1] + String(v).padStart(largura, '0') + partes[0][3]);
  });
}

const NUMERO_ESTATISTICA = new Intl.NumberFormat('pt-BR', { maximumSignificantDigits: 10 });

/** A number of the status bar's statistics: 10 significant digits, decimal comma, dots between thousands. */
export function numeroEstatistica(x) {
  return Number.isFinite(x) ? NUMERO_ESTATISTICA.format(x) : '';
}

/** The statistics line's parts: [] when nothing is to be shown. */
export function textosEstatistica(st, varias) {
  if (!varias || !st.count) return [];
  if (!st.nums) return [`Contagem: ${st.count}`];
  return [`Média: ${numeroEstatistica(st.avg)}`, `Contagem: ${st.count}`, `Soma: ${numeroEstatistica(st.sum)}`];
}

/** The clipboard, fill, AutoSum and statistics commands over `app` (see criarComandos). */
export function comandosAreaTransferencia(app) {
  const wb = () => app.wb;
  const grid = () => app.grid;
  const folha = () => grid().sheet;
  let clip = null;

  // The used-area cut of a range.
  function cortarUsado(sheet, bruto) {
    const g = normalizeRange(bruto);
    const { rows, cols } = wb().extent(sheet);
    return { ...g, r2: Math.min(g.r2, Math.max(g.r1, rows - 1)), c2: Math.min(g.c2, Math.max(g.c1, cols - 1)) };
  }

  const foraDaFolha = (g) => g.r1 < 0 || g.c1 < 0 || g.r2 > LAST_ROW || g.c2 > LAST_COL;
  function recusar() {
    app.alertBox(MSG_FORA_DA_FOLHA);
    return false;
  }

  // Writes style ids to cell entries (inside the open step): 0 with no line style removes the entry.
  function escreverEstilos(sheet, lista) {
    const chaves = [];
    const valores = [];
    for (const [r, c, sid] of lista) {
      const k = cellKey(r, c);
      if (sid === 0 && !sheet.cells.has(k)) continue;
      chaves.push(k);
      valores.push(sid === 0 && !sheet.rowStyle.has(r) && !sheet.colStyle.has(c) ? undefined : sid);
    }
    if (chaves.length) wb().jr.mapSetMany(sheet.cells, chaves, valores);
    wb().markDirty();
  }

  /** Fills the internal clipboard from the current range (and the event's data, when given). */
  function copySelection(evento = null, cut = false) {
    const sheet = folha();
    const R = cortarUsado(sheet, grid().curRange);
    const cells = [];
    const tsv = [];
    const html = [];
    for (let r = R.r1; r <= R.r2; r++) {
      const linha = [];
      const campos = [];
      const tds = [];
      for (let c = R.c1; c <= R.c2; c++) {
        const raw = wb().raw(sheet, r, c);
        const sid = wb().styleIdAt(sheet, r, c);
        linha.push({ raw, value: wb().value(sheet, r, c), sid });
        const texto = grid().showFormulas ? editTextOf(wb(), sheet, r, c) : grid().displayText(sheet, r, c);
        campos.push(tsvQuote(texto));
        const st = wb().style(sid);
        const css = [st.b && 'font-weight:bold', st.i && 'font-style:italic', st.fc && `color:${st.fc}`, st.bg && `background:${st.bg}`, st.ha && `text-align:${st.ha}`].filter(Boolean);
        tds.push(`<td${css.length ? ` style="${css.join(';')}"` : ''}>${escHtml(texto)}</td>`);
      }
      cells.push(linha);
      tsv.push(campos.join('\t'));
      html.push(`<tr>${tds.join('')}</tr>`);
    }
    const texto = `${tsv.join('\r\n')}\r\n`;
    const merges = sheet.merges.filter((m) => m.r1 >= R.r1 && m.r2 <= R.r2 && m.c1 >= R.c1 && m.c2 <= R.c2).map((m) => ({ ...m }));
    clip = { sheetId: sheet.id, rect: R, cut, tsv: texto, cells, merges };
    if (evento?.clipboardData) {
      evento.clipboardData.setData('text/plain', texto);
      evento.clipboardData.setData('text/html', `<table>${html.join('')}</table>`);
    }
    grid().marching = { sheetId: sheet.id, rect: [R] };
    return texto;
  }

  /** Copy (or cut) by a button: the text goes to the system clipboard too; a refusal is ignored. */
  async function copyViaButton(cut = false) {
    grid().focus?.();
    const texto = copySelection(null, cut);
    try { await globalThis.navigator?.clipboard?.writeText(texto); } catch { /* refused: the internal clipboard stays */ }
  }

  function clearClip() {
    clip = null;
    grid().marching = null;
  }

  // Pastes the internal clipboard at the current range.
  function colarInterno(mode) {
    const src = wb().byId.get(clip.sheetId);
    if (!src || !wb().sheets.includes(src)) return false;
    const sheet = folha();
    const R = clip.rect;
    const T = normalizeRange(grid().curRange);
    const o = R.r2 - R.r1 + 1;
    const s = R.c2 - R.c1 + 1;
    const transp = mode === 'transpose';
    const l = transp ? s : o;
    const u = transp ? o : s;
    const H = T.r2 - T.r1 + 1;
    const W = T.c2 - T.c1 + 1;
    const repV = H >= l && H % l === 0 ? H / l : 1;
    const repH = W >= u && W % u === 0 ? W / u : 1;
    const area = { r1: T.r1, c1: T.c1, r2: T.r1 + repV * l - 1, c2: T.c1 + repH * u - 1 };
    if (foraDaFolha(area)) return recusar();
    const cortado = clip.cut && mode === 'all';
    const move = cortado && repV === 1 && repH === 1;
    const copia = clip;
    wb().tx(copia.cut ? 'Recortar e Colar' : 'Colar', () => {
      for (let i = 0; i < repV; i++) {
        for (let j = 0; j < repH; j++) {
          const rr = T.r1 + i * l;
          const cc = T.c1 + j * u;
          const dr = rr - R.r1;
          const dc = cc - R.c1;
          const celula = (a, b) => (transp ? copia.cells[b][a] : copia.cells[a][b]);
          if (mode !== 'formats') {
            if (move) {
              wb().hfq(() => wb().hf.moveCells(
                { start: wb().addr(src, R.r1, R.c1), end: wb().addr(src, R.r2, R.c2) },
                wb().addr(sheet, rr, cc),
              ));
            } else {
              const bloco = [];
              for (let a = 0; a < l; a++) {
                const linha = [];
                for (let b = 0; b < u; b++) {
                  const x = celula(a, b);
                  if (mode === 'values') {
                    const v = x.value;
                    linha.push(v === null || typeof v === 'object' ? null : typeof v === 'string' ? textContent(v) : v);
                  } else {
                    linha.push(!transp && typeof x.raw === 'string' && x.raw[0] === '=' ? shiftFormula(x.raw, dr, dc) : x.raw);
                  }
                }
                bloco.push(linha);
              }
              wb().setContents(sheet, rr, cc, bloco);
            }
          }
          if (mode !== 'values' && mode !== 'formulas') {
            const lista = [];
            for (let a = 0; a < l; a++) {
              for (let b = 0; b < u; b++) {
                const sid = celula(a, b).sid;
                lista.push([rr + a, cc + b, mode === 'noBorders' ? wb().mergeStyleId(sid, SEM_BORDAS) : sid]);
              }
            }
            escreverEstilos(sheet, lista);
          }
          if (!transp && mode !== 'values' && mode !== 'formulas') {
            const bloco = { r1: rr, c1: cc, r2: rr + l - 1, c2: cc + u - 1 };
            const novas = copia.merges.map((m) => ({ r1: m.r1 + dr, c1: m.c1 + dc, r2: m.r2 + dr, c2: m.c2 + dc }));
            wb().jr.field(sheet, 'merges', [...sheet.merges.filter((m) => !cruza(m, bloco)), ...novas]);
          }
        }
      }
      if (cortado) {
        // The source is cleaned, but never inside what was just pasted.
        const protegido = src === sheet ? area : null;
        const chaves = [];
        for (let r = R.r1; r <= R.r2; r++) {
          for (let c = R.c1; c <= R.c2; c++) {
            const k = cellKey(r, c);
            if (src.cells.has(k) && !(protegido && dentroDe(protegido, r, c))) chaves.push(k);
          }
        }
        if (chaves.length) wb().jr.mapSetMany(src.cells, chaves, chaves.map(() => undefined));
        if (!move) for (const g of protegido ? menos(R, protegido) : [R]) wb().clearContents(src, g);
        const sai = (m) => m.r1 >= R.r1 && m.r2 <= R.r2 && m.c1 >= R.c1 && m.c2 <= R.c2 && !(protegido && cruza(m, protegido));
        if (src.merges.some(sai)) wb().jr.field(src, 'merges', src.merges.filter((m) => !sai(m)));
        wb().markDirty();
      }
      grid().select([area], { r: area.r1, c: area.c1 });
    });
    if (cortado) clearClip();
    return true;
  }

  /** Pastes text from outside, or the internal clipboard (mode: all, formulas, values, formats, noBorders, transpose). */
  function pasteText(texto, mode = 'all') {
    if (clip && (mode !== 'all' || !texto || normalizarTexto(texto) === normalizarTexto(clip.tsv))) return colarInterno(mode);
    if (!texto) return false;
    const linhas = parseTsv(texto);
    if (!linhas.length) return false;
    const largura = Math.max(1, ...linhas.map((l) => l.length));
    const T = normalizeRange(grid().curRange);
    const area = { r1: T.r1, c1: T.c1, r2: T.r1 + linhas.length - 1, c2: T.c1 + largura - 1 };
    if (foraDaFolha(area)) return recusar();
    const formatos = [];
    const bloco = linhas.map((l, i) => Array.from({ length: largura }, (_, j) => {
      const campo = l[j] ?? '';
      const lido = parseEntry(campo, { validar: (f) => wb().hf.validateFormula(f) });
      if (lido.error) return textContent(campo);
      if (lido.fmt) formatos.push([T.r1 + i, T.c1 + j, lido.fmt]);
      return lido.content;
    }));
    const sheet = folha();
    wb().tx('Colar', () => {
      wb().setContents(sheet, T.r1, T.c1, bloco);
      for (const [r, c, fmt] of formatos) {
        if (isGeneralFormat(wb().styleAt(sheet, r, c).nf ?? 'General')) wb().patchStyle(sheet, [{ r1: r, c1: c, r2: r, c2: c }], { nf: fmt });
      }
      grid().select([area], { r: area.r1, c: area.c1 });
    });
    return true;
  }

  /** Paste by a button: the system clipboard's text, else the internal clipboard, else a hint. */
  // The mode of a paste event that the page itself asked for.
  let modoDoEvento = null;

  /**
   * The web view's own paste command, where the page may give it (the
   * desktop host's web view; a browser refuses it): it brings a paste
   * event with the system clipboard's text, which pastes in `mode`.
   */
  function colarPeloComando(mode) {
    modoDoEvento = mode;
    try {
      return globalThis.document?.execCommand?.('paste') === true;
    } catch {
      return false;
    } finally {
      modoDoEvento = null;
    }
  }

  async function pasteViaButton(mode = 'all') {
    grid().focus?.();
    let texto;
    try {
      texto = await globalThis.navigator.clipboard.readText();
    } catch {
      texto = null;
    }
    // WebKitGTK answers the read with nothing for text another program
    // put on the clipboard; its paste command does read it.
    if (!texto && colarPeloComando(mode)) return true;
    if (texto === null) {
      if (clip) return pasteText('', mode);
      app.toast?.(`Use ${app.mac ? '⌘V' : 'Ctrl+V'} para colar`);
      return false;
    }
    return pasteText(texto, mode);
  }

  /** The grid's paste event. */
  function colarEvento(e) {
    return pasteText(e?.clipboardData?.getData('text/plain') ?? '', modoDoEvento ?? 'all');
  }

  /** A dragged selection border: a cut and paste (or a copy when `copy`) at the offset. */
  function moveRange(source, dRows, dCols, copy = false) {
    const g = normalizeRange(source);
    if (foraDaFolha({ r1: g.r1 + dRows, c1: g.c1 + dCols, r2: g.r2 + dRows, c2: g.c2 + dCols })) return recusar();
    grid().select([g], { r: g.r1, c: g.c1 }, undefined, { scroll: false });
    copySelection(null, !copy);
    grid().select([{ r1: g.r1 + dRows, c1: g.c1 + dCols, r2: g.r1 + dRows, c2: g.c1 + dCols }], { r: g.r1 + dRows, c: g.c1 + dCols });
    return pasteText('', 'all');
  }

  /** Fills `target` from `source` with series or copies ("Preencher"). */
  function fillRange(bruto, alvo) {
    const src = normalizeRange(bruto);
    const tgt = normalizeRange(alvo);
    if (foraDaFolha(tgt)) return recusar();
    const sheet = folha();
    let dir;
    if (tgt.r2 > src.r2) dir = 'down';
    else if (tgt.r1 < src.r1) dir = 'up';
    else if (tgt.c2 > src.c2) dir = 'right';
    else if (tgt.c1 < src.c1) dir = 'left';
    else return false;
    const vertical = dir === 'down' || dir === 'up';
    const frente = dir === 'down' || dir === 'right';
    const n = dir === 'down' ? tgt.r2 - src.r2 : dir === 'up' ? src.r1 - tgt.r1 : dir === 'right' ? tgt.c2 - src.c2 : src.c1 - tgt.c1;
    const [lo, hi] = vertical ? [src.c1, src.c2] : [src.r1, src.r2];
    const [a1, a2] = vertical ? [src.r1, src.r2] : [src.c1, src.c2];
    wb().tx('Preencher', () => {
      const estilos = [];
      for (let linha = lo; linha <= hi; linha++) {
        const pos = (i) => (vertical ? [i, linha] : [linha, i]);
        const amostras = [];
        for (let i = a1; i <= a2; i++) {
          const [r, c] = pos(i);
          amostras.push({ r, c, raw: wb().raw(sheet, r, c), sid: wb().styleIdAt(sheet, r, c), nf: wb().styleAt(sheet, r, c).nf });
        }
        const u = amostras.length;
        const serie = serieDe(amostras, n, frente);
        const conteudos = [];
        for (let t = 0; t < n; t++) {
          const amostra = amostras[frente ? t % u : (((u - 1 - t) % u) + u) % u];
          const [r, c] = pos(frente ? a2 + 1 + t : a1 - 1 - t);
          let v = serie ? serie[t] : undefined;
          if (v === undefined) v = typeof amostra.raw === 'string' && amostra.raw[0] === '=' ? shiftFormula(amostra.raw, r - amostra.r, c - amostra.c) : amostra.raw;
          conteudos.push([r, c, v]);
          estilos.push([r, c, amostra.sid]);
        }
        if (!conteudos.length) continue;
        const r0 = Math.min(...conteudos.map((x) => x[0]));
        const c0 = Math.min(...conteudos.map((x) => x[1]));
        const ordenados = frente ? conteudos : [...conteudos].reverse();
        wb().setContents(sheet, r0, c0, vertical ? ordenados.map((x) => [x[2]]) : [ordenados.map((x) => x[2])]);
      }
      escreverEstilos(sheet, estilos);
      const uniao = { r1: Math.min(src.r1, tgt.r1), c1: Math.min(src.c1, tgt.c1), r2: Math.max(src.r2, tgt.r2), c2: Math.max(src.c2, tgt.c2) };
      grid().select([uniao], { r: src.r1, c: src.c1 });
    });
    return true;
  }

  /** Fills the selection from its first (last) row or column: "down", "right", "up" or "left". */
  function fillDirection(direcao) {
    const sheet = folha();
    const g = normalizeRange(grid().curRange);
    const corte = cortarUsado(sheet, g);
    const r2 = Math.max(corte.r2, g.r1 + 1);
    const c2 = Math.max(corte.c2, g.c1 + 1);
    const x = { ...g, r2: r2 < g.r2 ? r2 : g.r2, c2: c2 < g.c2 ? c2 : g.c2 };
    switch (direcao) {
      case 'down': return x.r1 < x.r2 && fillRange({ ...x, r2: x.r1 }, x);
      case 'up': return x.r1 < x.r2 && fillRange({ ...x, r1: x.r2 }, x);
      case 'right': return x.c1 < x.c2 && fillRange({ ...x, c2: x.c1 }, x);
      case 'left': return x.c1 < x.c2 && fillRange({ ...x, c1: x.c2 }, x);
      default: return false;
    }
  }

  /** Count, numbers, sum, average, minimum and maximum of the selected cells (hidden rows skipped). */
  function selectionStats() {
    const sheet = folha();
    const st = { count: 0, nums: 0, sum: 0, avg: 0, min: 0, max: 0 };
    let restam = MAX_CELULAS_ESTATISTICA;
    let min = Infinity;
    let max = -Infinity;
    for (const bruto of grid().sel.ranges) {
      const g = cortarUsado(sheet, bruto);
      for (let r = g.r1; r <= g.r2 && restam > 0; r++) {
        if (sheet.rowH.isHidden(r)) continue;
        for (let c = g.c1; c <= g.c2 && restam > 0; c++, restam--) {
          const v = wb().value(sheet, r, c);
          if (v === null || v === '') continue;
          st.count++;
          if (typeof v === 'number') {
            st.nums++;
            st.sum += v;
            if (v < min) min = v;
            if (v > max) max = v;
          }
        }
      }
    }
    if (st.nums) { st.avg = st.sum / st.nums; st.min = min; st.max = max; }
    return st;
  }

  /** Writes a SOMA (or other function) of the adjacent numbers ("AutoSoma"). */
  function autoSum(nome = 'SOMA') {
    const sheet = folha();
    const interno = displayToInternal(`=${nome}()`).slice(1, -2);
    const g = normalizeRange(grid().curRange);
    const numero = (r, c) => r >= 0 && c >= 0 && typeof wb().value(sheet, r, c) === 'number';
    const escritas = [];
    if (g.r1 !== g.r2 || g.c1 !== g.c2) {
      if (g.r2 + 1 > LAST_ROW) return recusar();
      for (let c = g.c1; c <= g.c2; c++) {
        const L = colLetters(c);
        escritas.push([g.r2 + 1, c, `=${interno}(${L}${g.r1 + 1}:${L}${g.r2 + 1})`]);
      }
    } else {
      const { r, c } = grid().sel.active;
      let i = r - 1;
      while (numero(i, c)) i--;
      if (i < r - 1) {
        const L = colLetters(c);
        escritas.push([r, c, `=${interno}(${L}${i + 2}:${L}${r})`]);
      } else {
        let j = c - 1;
        while (numero(r, j)) j--;
        escritas.push([r, c, j < c - 1 ? `=${interno}(${colLetters(j + 1)}${r + 1}:${colLetters(c - 1)}${r + 1})` : `=${interno}()`]);
      }
    }
    wb().tx('AutoSoma', () => { for (const [r, c, f] of escritas) wb().setContents(sheet, r, c, [[f]]); });
    const a = grid().sel.active;
    const f = wb().raw(sheet, a.r, a.c);
    if (typeof f === 'string' && f.endsWith('()')) grid().startEdit?.('edit');
    return true;
  }

  return {
    tsvQuote,
    parseTsv,
    copySelection,
    copyViaButton,
    copy: () => copyViaButton(false),
    cut: () => copyViaButton(true),
    pasteText,
    pasteViaButton,
    paste: () => pasteViaButton('all'),
    colarEvento,
    hasInternalClip: () => clip !== null,
    clearClip,
    moveRange,
    fillRange,
    fillDirection,
    fillDown: () => fillDirection('down'),
    fillRight: () => fillDirection('right'),
    fillUp: () => fillDirection('up'),
    fillLeft: () => fillDirection('left'),
    selectionStats,
    autoSum,
  };
}
