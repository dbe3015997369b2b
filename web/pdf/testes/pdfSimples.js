// Test support: small PDFs made here, byte for byte, for the viewer's tests
// and benchmarks. Each page is filled with its own colour (so a picture of
// the screen tells which page is shown) and carries its number and a line of
// text in Helvetica. One classic cross-reference table; no compression.

const enc = (t) => Buffer.from(t, 'latin1');

/** A colour per page number, far enough from its neighbours to tell them apart on screen. */
export function corDaPagina(n) {
  const h = (n * 47) % 360;
  const f = (k) => {
    const x = (k + h / 60) % 6;
    return Math.round(255 * (0.85 - 0.55 * Math.max(0, Math.min(1, Math.min(x, 4 - x)))));
  };
  return [f(5), f(3), f(1)];
}

/**
 * Builds a PDF. `paginas`: a count, or a list of {largura, altura, cor,
 * texto} in points (default A4, `corDaPagina(n)`, "Página n").
 * @returns {Buffer}
 */
export function gerarPdf(paginas, { titulo = 'Teste' } = {}) {
  const lista = typeof paginas === 'number' ? Array.from({ length: paginas }, () => ({})) : paginas;
  const objetos = [];
  const n = lista.length;
  // 1 catalog, 2 pages, 3 font, 4 info; then per page: page, content.
  objetos[1] = '<< /Type /Catalog /Pages 2 0 R >>';
  const kids = lista.map((_, i) => `${5 + 2 * i} 0 R`).join(' ');
  objetos[2] = `<< /Type /Pages /Count ${n} /Kids [${kids}] >>`;
  objetos[3] = '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>';
  objetos[4] = `<< /Title (${titulo}) /Producer (Corvalindo testes) >>`;
  lista.forEach((p, i) => {
    const num = i + 1;
    const largura = p.largura ?? 595.28;
    const altura = p.altura ?? 841.89;
    const [r, g, b] = (p.cor ?? corDaPagina(num)).map((c) => (c / 255).toFixed(3));
    const texto = (p.texto ?? `Pagina ${num}`).replace(/[()\\]/g, (c) => `\\${c}`);
    const conteudo = `${r} ${g} ${b} rg 0 0 ${largura} ${altura} re f\n`
      + `1 1 1 rg 36 ${altura - 120} ${largura - 72} 84 re f\n`
      + `0 0 0 rg BT /F1 36 Tf 48 ${altura - 84} Td (${texto}) Tj ET\n`;
    objetos[5 + 2 * i] = `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${largura} ${altura}] `
      + `/Resources << /Font << /F1 3 0 R >> >> /Contents ${6 + 2 * i} 0 R >>`;
    objetos[6 + 2 * i] = `<< /Length ${Buffer.byteLength(conteudo, 'latin1')} >>\nstream\n${conteudo}endstream`;
  });
  const partes = [enc('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n')];
  let tamanho = partes[0].length;
  const offsets = [];
  for (let k = 1; k < objetos.length; k++) {
    offsets[k] = tamanho;
    const corpo = enc(`${k} 0 obj\n${objetos[k]}\nendobj\n`);
    partes.push(corpo);
    tamanho += corpo.length;
  }
  let xref = `xref\n0 ${objetos.length}\n0000000000 65535 f \n`;
  for (let k = 1; k < objetos.length; k++) xref += `${String(offsets[k]).padStart(10, '0')} 00000 n \n`;
  partes.push(enc(`${xref}trailer\n<< /Size ${objetos.length} /Root 1 0 R /Info 4 0 R >>\nstartxref\n${tamanho}\n%%EOF\n`));
  return Buffer.concat(partes);
}
