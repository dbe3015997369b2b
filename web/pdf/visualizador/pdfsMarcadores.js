// Test support: a PDF with a crafted outline, made by pdf-lib, for the
// bookmarks pane's tests in chromium and in the real program.
import { PDFDocument, PDFName, PDFNumber, PDFString, StandardFonts, PDFArray, PDFNull } from 'pdf-lib';

/**
 * A pdf-lib outline over three pages: an empty title (page 1), a named
 * destination (page 3), a destination by page index (page 2), a chain
 * `profundidade` levels deep, and the last top item's /Next back to the
 * first (a cycle). Pages 2 and 3 hold the word "Ação".
 */
export async function outlinePdf(profundidade) {
  const pdf = await PDFDocument.create();
  const f = await pdf.embedFont(StandardFonts.Helvetica);
  const paginas = [1, 2, 3].map((n) => {
    const p = pdf.addPage([595, 842]);
    p.drawText(`Página ${n}`, { x: 72, y: 700, size: 14, font: f });
    if (n > 1) p.drawText(n === 2 ? 'Ação' : 'Ação de cobrança', { x: 72, y: 400, size: 14, font: f });
    return p;
  });
  const ctx = pdf.context;
  const raiz = ctx.nextRef();
  const topo = [0, 1, 2, 3].map(() => ctx.nextRef());
  const fundo = Array.from({ length: profundidade }, () => ctx.nextRef());
  const destXYZ = (p) => ctx.obj([p.ref, PDFName.of('XYZ'), PDFNull, PDFNull, PDFNull]);
  const item = (titulo, pai, extra) => ctx.obj({ Title: PDFString.of(titulo), Parent: pai, ...extra });
  ctx.assign(topo[0], item('', raiz, { Dest: destXYZ(paginas[0]), Next: topo[1] }));
  ctx.assign(topo[1], item('Nomeado', raiz, { Dest: PDFName.of('alvo'), Prev: topo[0], Next: topo[2] }));
  const porIndice = PDFArray.withContext(ctx);
  porIndice.push(PDFNumber.of(1));
  porIndice.push(PDFName.of('Fit'));
  ctx.assign(topo[2], item('Por índice', raiz, { Dest: porIndice, Prev: topo[1], Next: topo[3] }));
  ctx.assign(topo[3], item('Fundo', raiz, { Prev: topo[2], Next: topo[0], First: fundo[0], Last: fundo[0], Count: PDFNumber.of(-1) }));
  fundo.forEach((ref, i) => {
    const extra = { Dest: destXYZ(paginas[2]) };
    if (i + 1 < fundo.length) Object.assign(extra, { First: fundo[i + 1], Last: fundo[i + 1], Count: PDFNumber.of(1) });
    ctx.assign(ref, item(`Nível ${i + 1}`, i ? fundo[i - 1] : topo[3], extra));
  });
  ctx.assign(raiz, ctx.obj({ Type: 'Outlines', First: topo[0], Last: topo[3], Count: PDFNumber.of(4) }));
  pdf.catalog.set(PDFName.of('Outlines'), raiz);
  pdf.catalog.set(PDFName.of('Dests'), ctx.obj({ alvo: ctx.obj([paginas[2].ref, PDFName.of('Fit')]) }));
  return pdf.save({ useObjectStreams: false });
}

