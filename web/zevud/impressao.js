// Printing the page view: while printing, the pages stand one under the
// other without gaps or chrome, each sheet exactly one page, colours and
// letterheads printed as they are.
import { pageCount, refreshPageLayout, updateLayoutState } from './layoutPagina.js';
import { anunciarFolha } from '../shared/folhaImpressao.js';

const ESPERA_IMPRESSAO_MS = 60;
const RESTAURAR_APOS_MS = 1500;
// Prints begun: an earlier print's restore leaves the page view to a later one.
let impressoes = 0;

/** Print-only rules for `paginas` pages of `w` x `h` px. */
export function regrasImpressao(w, h, paginas) {
  return `@media print {
  @page { size: ${w}px ${h}px; margin: 0; }
  html, body, #app, .workspace, #docCol, #scroll {
    height: auto !important; overflow: visible !important; display: block !important; background: #fff !important;
  }
  body { margin: 0 !important; }
  .titlebar, .tabs, .ribbon, .statusbar, #findPane, .backstage, .toast, .ruler, .msgbar, #updBar, #padraoBar, .recbar {
    display: none !important;
  }
  #sizer { margin: 0 !important; width: ${w}px !important; height: auto !important; }
  #pageWrap { transform: none !important; }
  #editor { width: ${w}px !important; height: ${paginas * h}px !important; min-height: 0 !important; border: 0 !important; margin: 0 !important; overflow: hidden !important; }
  #editor .rm-pagination-gap { height: 0 !important; border: 0 !important; }
  #editor { --hf-vao: 0px !important; }
  #editor .page-break { border-top: 0 !important; }
  #editor .page-break::after { display: none !important; }
  #hfEditor, #hfBar { display: none !important; }
  * { -webkit-print-color-adjust: exact !important; print-color-adjust: exact !important; }
}`;
}

/**
 * Prepares the page view for printing and returns the function that
 * undoes it (harmless when run twice, and leaving the page view to a print
 * begun after this one). `vista` is the page view:
 * {dom, estado, enderecoImagem, ganchos}.
 */
export function beginPrint(vista) {
  const { dom, estado, enderecoImagem, ganchos } = vista;
  ganchos.leaveMultiPage();
  ganchos.fecharEditorCabecalho();
  const documento = dom.ownerDocument;
  documento.getElementById('printStyle')?.remove();
  const estilo = documento.createElement('style');
  estilo.id = 'printStyle';
  estilo.textContent = regrasImpressao(estado.pageW, estado.pageH, pageCount(dom));
  documento.head.append(estilo);
  updateLayoutState(estado, { print: true });
  refreshPageLayout(dom, estado, enderecoImagem);
  const vez = ++impressoes;
  let feito = false;
  return () => {
    if (feito) return;
    feito = true;
    estilo.remove();
    // A print begun since (Imprimir again within the wait) holds the page view now.
    if (vez !== impressoes) return;
    updateLayoutState(estado, { print: false });
    refreshPageLayout(dom, estado, enderecoImagem);
  };
}

/** Prints the page view through the web view's own printing. */
export function printDoc(vista) {
  const janela = vista.dom.ownerDocument.defaultView;
  const restaurar = beginPrint(vista);
  janela.addEventListener('afterprint', restaurar, { once: true });
  const folha = anunciarFolha(vista.dom.ownerDocument.getElementById('printStyle')?.textContent ?? '');
  setTimeout(async () => {
    await folha;
    janela.print();
    setTimeout(restaurar, RESTAURAR_APOS_MS);
  }, ESPERA_IMPRESSAO_MS);
}
