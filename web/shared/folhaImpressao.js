// The printed sheet inside the desktop host. The web view's print dialog
// lays the pages out on GTK's paper (A4 portrait unless the user changes
// it) and ignores the size of the page's @page rule, so a page about to
// print tells the host the size its rule gives.
import { emDesktop, janela } from './hospedeiro.js';

const MM = { mm: 1, cm: 10, in: 25.4, pt: 25.4 / 72, pc: 25.4 / 6, px: 25.4 / 96 };
const PAPEIS = { A3: [297, 420], A4: [210, 297], A5: [148, 210], B4: [250, 353], B5: [176, 250], LETTER: [215.9, 279.4], LEGAL: [215.9, 355.6] };

/**
 * The sheet {larguraMm, alturaMm} of the first @page rule of `css` with a
 * size (a named paper with an optional orientation, or two lengths); null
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
      return { larguraMm: papel[deitada ? 1 : 0], alturaMm: papel[deitada ? 0 : 1] };
    }
    const medidas = partes.map((p) => /^(\d+(?:\.\d+)?)(mm|cm|in|pt|pc|px)$/i.exec(p));
    if (medidas.length !== 2 || medidas.some((m) => !m)) return null;
    const [largura, altura] = medidas.map((m) => Number(m[1]) * MM[m[2].toLowerCase()]);
    return Number.isFinite(largura) && Number.isFinite(altura) ? { larguraMm: largura, alturaMm: altura } : null;
  }
  return null;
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
