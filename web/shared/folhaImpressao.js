// The printed sheet inside the desktop host. The web view's print dialog
// lays the pages out on GTK's paper (A4 portrait unless the user changes
// it) and ignores the size of the page's @page rule, so a page about to
// print tells the host the size its rule gives.
import { emDesktop, janela } from './hospedeiro.js';

const MM = { mm: 1, cm: 10, in: 25.4, pt: 25.4 / 72, pc: 25.4 / 6, px: 25.4 / 96 };
const PAPEIS = { A3: [297, 420], A4: [210, 297], A5: [148, 210], B4: [250, 353], B5: [176, 250], LETTER: [215.9, 279.4], LEGAL: [215.9, 355.6] };

/**
 * The sheet {larguraMm, alturaMm, margensMm: {t, r, b, l}} of the first
 * @page rule of `css` with a size (a named paper with an optional
 * orientation, or two lengths; the margins when the rule gives them); null
 * when there is none or it cannot be read.
 */
export function folhaDaRegra(css) {
  for (const [, corpo] of String(css).matchAll(/@page\b[^{]*\{([^}]*)\}/g)) {
    const tamanho = /(?:^|;)\s*size\s*:\s*([^;]+)/i.exec(corpo)?.[1].trim();
    if (!tamanho) continue;
    const partes = tamanho.split(/\s+/);
    const papel = PAPEIS[partes[0].toUpperCase()];
    if (papel) {
      const deitada = partes[1]?.toLowerCase() === 'landscape';
      return { larguraMm: papel[deitada ? 1 : 0], alturaMm: papel[deitada ? 0 : 1], ...margensDe(corpo) };
    }
    const medidas = partes.map(emMm);
    if (medidas.length !== 2 || medidas.some((m) => m == null)) return null;
    return { larguraMm: medidas[0], alturaMm: medidas[1], ...margensDe(corpo) };
  }
  return null;
}

// A length in millimetres ("0" included); null for anything else.
function emMm(texto) {
  if (texto === '0') return 0;
  const m = /^(\d+(?:\.\d+)?)(mm|cm|in|pt|pc|px)$/i.exec(texto);
  const mm = m && Number(m[1]) * MM[m[2].toLowerCase()];
  return Number.isFinite(mm) ? mm : null;
}

// The margins of a page rule's `margin` (one to four lengths, as CSS reads
// them), in millimetres; none when it has no margin or one that cannot be read.
function margensDe(corpo) {
  const texto = /(?:^|;)\s*margin\s*:\s*([^;]+)/i.exec(corpo)?.[1].trim();
  if (!texto) return {};
  const v = texto.split(/\s+/).map(emMm);
  if (v.length > 4 || v.some((m) => m == null)) return {};
  const [t, r = t, b = t, l = r] = v;
  return { margensMm: { t, r, b, l } };
}

/**
 * Inside the desktop host, tells it the sheet of the print rules `css`
 * before the page calls print(). A failure leaves the dialog's own paper.
 */
export async function anunciarFolha(css) {
  if (!emDesktop()) return;
  const folha = folhaDaRegra(css);
  if (!folha) return;
  try {
    await janela.folhaImpressao(folha);
  } catch {
    // The dialog keeps GTK's paper; the user can still choose another.
  }
}
