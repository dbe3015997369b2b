// The print workload, run inside the spreadsheet's page (chromium or the
// host's WebKitGTK) on its application object: a sheet of `linhas` rows ×
// 20 columns with texts, numbers, a bold filled header with a thick bottom
// border, thin borders on every cell, number formats and a merge every 50
// rows; then, each timed in the page (median of `vezes` runs):
//   - sheetHtml of the sheet;
//   - the print up to the dialog's call: the print root filled and laid out
//     with the print rules in force (printSheets' own 80 ms wait left out),
//     and apart the part of it that builds and parses the pages' markup;
//   - renderPreview into an 800 × 900 pixel box, laid out;
//   - how long after the dialog returns, with its after-print event as the
//     web view sends it, the print root is empty.
// No imports: chromium gets it as text, the host page imports it.
export async function medirImpressao(app, linhas, vezes = 5) {
  const { wb } = app;
  const s = wb.addSheet(`Imprimir ${linhas}`);
  app.activateSheet(s);
  const COLUNAS = 20;
  const dados = [];
  dados.push(Array.from({ length: COLUNAS }, (_, c) => `Coluna ${c + 1}`));
  for (let r = 1; r < linhas; r++) {
    const linha = [];
    for (let c = 0; c < COLUNAS; c++) linha.push(c % 4 === 0 ? `Processo ${r}-${c} comarca de São Paulo` : c % 4 === 1 ? r * 1.5 + c : c % 4 === 2 ? 45292 + (r % 365) : (r * c) % 1000);
    dados.push(linha);
  }
  wb.tx('carga', () => {
    wb.setContents(s, 0, 0, dados);
    const fino = { s: 'thin', c: '#808080' };
    wb.patchStyle(s, [{ r1: 1, c1: 0, r2: linhas - 1, c2: COLUNAS - 1 }], { bt: fino, bb: fino, bl: fino, br: fino });
    wb.patchStyle(s, [{ r1: 1, c1: 2, r2: linhas - 1, c2: 2 }], { nf: 'dd/mm/yyyy' });
    wb.patchStyle(s, [{ r1: 1, c1: 1, r2: linhas - 1, c2: 1 }], { nf: '#,##0.00' });
    wb.patchStyle(s, [{ r1: 0, c1: 0, r2: 0, c2: COLUNAS - 1 }], { b: true, bg: '#c6efce', bb: { s: 'thick', c: '#217346' } });
  });
  const merges = [];
  for (let r = 50; r < linhas - 1; r += 50) merges.push({ r1: r, c1: 5, r2: r + 1, c2: 7 });
  s.merges = merges;
  s.print.titleRows = [0, 0];
  const mediana = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
  const raiz = document.getElementById('printRoot');

  const html = [];
  let tamanho = 0;
  for (let i = 0; i < vezes; i++) {
    const t = performance.now();
    tamanho = app.impressao.sheetHtml(s).html.length;
    html.push(performance.now() - t);
  }

  // The print rules in force, as while the dialog lays the pages out.
  const comoPapel = document.createElement('style');
  comoPapel.textContent = '#printRoot { display: block !important; position: absolute; left: -100000px; top: 0; }';
  document.head.append(comoPapel);
  const imprimir = [];
  const montar = [];
  let altura = 0;
  for (let i = 0; i < vezes; i++) {
    const t = performance.now();
    app.impressao.prepararImpressao('active');
    montar.push(performance.now() - t);
    altura = raiz.getBoundingClientRect().height;
    imprimir.push(performance.now() - t);
    app.impressao.limparImpressao();
  }
  comoPapel.remove();

  const caixa = document.createElement('div');
  caixa.className = 'vd-previa';
  caixa.style.cssText = 'position:fixed;left:0;top:0;width:800px;height:900px;z-index:99999';
  document.body.append(caixa);
  const previa = [];
  for (let i = 0; i < vezes; i++) {
    const t = performance.now();
    app.impressao.renderPreview(caixa, s);
    caixa.getBoundingClientRect();
    caixa.querySelector('.paper').getBoundingClientRect();
    previa.push(performance.now() - t);
  }
  caixa.remove();

  // The dialog replaced by an immediate return with its after-print event: the time until the root is empty.
  const original = window.print;
  let voltou = 0;
  window.print = () => { voltou = performance.now(); window.dispatchEvent(new Event('afterprint')); };
  const limpo = await new Promise((ok) => {
    app.impressao.printSheets('active');
    const olhar = () => {
      if (voltou && raiz.childElementCount === 0) ok(performance.now() - voltou);
      else requestAnimationFrame(olhar);
    };
    requestAnimationFrame(olhar);
  });
  window.print = original;
  return {
    linhas, tamanhoHtml: tamanho, alturaPx: Math.round(altura), sheetHtml: mediana(html), imprimir: mediana(imprimir), montar: mediana(montar),
    previa: mediana(previa), previaMax: Math.max(...previa), raizVazia: limpo,
  };
}
