// Printing: every page is drawn to a JPEG picture at a resolution chosen by
// the page count, the pictures are laid out as print-only sheets of each
// page's own size, and the system's print dialog is opened.
import { esc, h } from '../../shared/uiComum.js';
import { MAX_PIXELS_CANVAS } from './geometriaVisualizador.js';
import { anunciarFolha } from '../../shared/folhaImpressao.js';

const QUALIDADE_JPEG = 0.92;
const ESPERA_DIALOGO_MS = 80;

/** Print resolution for a document of `n` pages. */
export function dpiImpressao(n) {
  if (n <= 40) return 200;
  if (n <= 200) return 150;
  return 120;
}

/** Drawing scale of a page of `largura` × `altura` points at `dpi`, kept within MAX_PIXELS_CANVAS. */
export function escalaImpressao(largura, altura, dpi) {
  const escala = dpi / 72;
  const area = largura * altura;
  return area * escala * escala > MAX_PIXELS_CANVAS ? Math.sqrt(MAX_PIXELS_CANVAS / area) : escala;
}

const dois = (v) => v.toFixed(2);

/**
 * The print style: the default printed page has the first size (A4 without
 * sheets), each named page its own size, no margins; on screen the sheets
 * are hidden, in print only they show.
 * @param {{nome: string, largura: string, altura: string}[]} tamanhos distinct sizes in points, in order
 */
export function estiloImpressao(tamanhos) {
  const primeiro = tamanhos[0];
  const paginas = tamanhos.map((t) => `@page ${t.nome} { size: ${t.largura}pt ${t.altura}pt; margin: 0; }\n`
    + `#printRoot .folha.${t.nome} { page: ${t.nome}; }`).join('\n');
  return `@page { size: ${primeiro ? `${primeiro.largura}pt ${primeiro.altura}pt` : 'A4'}; margin: 0; }
${paginas}
#printRoot { display: none; }
@media print {
  html, body { height: auto !important; min-height: 0 !important; max-height: none !important; margin: 0 !important;
    padding: 0 !important; overflow: visible !important; background: #fff !important; }
  body > *:not(#printRoot) { display: none !important; }
  #printRoot { display: block !important; }
  #printRoot .folha { overflow: hidden; break-after: page; page-break-after: always; }
  #printRoot .folha:last-child { break-after: auto; page-break-after: auto; }
  #printRoot .folha img { display: block; width: 100%; height: 100%; object-fit: contain;
    print-color-adjust: exact; -webkit-print-color-adjust: exact; }
}`;
}

/** A failure while preparing the print, with a message for the user. */
export class ErroImpressao extends Error {
  constructor(mensagem, causa) {
    super(mensagem, causa ? { cause: causa } : undefined);
    this.name = 'ErroImpressao';
  }
}

function jpeg(canvas) {
  return new Promise((ok, falhar) => {
    canvas.toBlob((blob) => (blob ? ok(blob) : falhar(new ErroImpressao('sem memória para montar a página'))), 'image/jpeg', QUALIDADE_JPEG);
  });
}

function dialogoProgresso(doc, n, aoCancelar) {
  const el = h(`<div class="overlay impressao-progresso">
    <div class="dialog" role="dialog" aria-modal="true" aria-label="Preparando a impressão">
      <div class="dh"><span class="t">Imprimir</span></div>
      <div class="db"><p class="msg" aria-live="polite">${esc(`Preparando ${n} ${n === 1 ? 'página' : 'páginas'}…`)}</p></div>
      <div class="df"><button type="button" class="cancel">Cancelar</button></div>
    </div>
  </div>`);
  const botao = el.querySelector('.cancel');
  botao.addEventListener('click', aoCancelar);
  el.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    e.stopPropagation();
    aoCancelar();
  });
  doc.body.append(el);
  botao.focus();
  return {
    texto: (t) => { el.querySelector('.msg').textContent = t; },
    fechar: () => el.remove(),
  };
}

/**
 * Size in points of the sheet of a page of `largura` × `altura` when every
 * page goes on one paper of `papel` ({largura, altura}): the page itself,
 * shrunk to fit when larger. Without a paper, the page's own size.
 */
export function tamanhoFolha(largura, altura, papel = null) {
  const fator = papel ? Math.min(1, papel.largura / largura, papel.altura / altura) : 1;
  return { largura: largura * fator, altura: altura * fator };
}

/**
 * The printing of one page: `imprimirPdf(doc)` prints a document of the
 * rendering library and answers true when the print dialog was opened,
 * false when a print was already being prepared or the user cancelled; it
 * fails with the error of the step that failed. `limparImpressao()` removes
 * the sheets and their style and frees the pictures.
 * With `umPapel` every sheet fits on the first page's paper: the desktop's
 * web view prints on the one paper of its print dialog and ignores named
 * page sizes, and one wider sheet would shrink every page with it.
 * @param {Document} documento
 * @param {{umPapel?: boolean}} [opcoes]
 */
export function criarImpressao(documento = globalThis.document, { umPapel = false } = {}) {
  const estado = { ocupado: false, enderecos: [] };
  const janela = documento.defaultView;

  function limparImpressao() {
    documento.getElementById('printRoot')?.remove();
    documento.getElementById('printStyle')?.remove();
    for (const endereco of estado.enderecos) URL.revokeObjectURL(endereco);
    estado.enderecos = [];
  }

  async function imprimirPdf(pdf) {
    if (estado.ocupado) return false;
    estado.ocupado = true;
    limparImpressao();
    const n = pdf.numPages;
    const dpi = dpiImpressao(n);
    const pedido = { cancelar: false };
    const progresso = dialogoProgresso(documento, n, () => { pedido.cancelar = true; });
    let canvas = documento.createElement('canvas');
    let i = 0;
    let papel = null;
    try {
      const raiz = documento.createElement('div');
      raiz.id = 'printRoot';
      const folhas = [];
      for (i = 1; i <= n; i++) {
        progresso.texto(`Preparando a página ${i} de ${n}…`);
        const pagina = await pdf.getPage(i);
        const vp1 = pagina.getViewport({ scale: 1 });
        const viewport = pagina.getViewport({ scale: escalaImpressao(vp1.width, vp1.height, dpi) });
        canvas.width = Math.max(1, Math.ceil(viewport.width));
        canvas.height = Math.max(1, Math.ceil(viewport.height));
        const contexto = canvas.getContext('2d', { alpha: false });
        await pagina.render({ canvasContext: contexto, viewport, intent: 'print', background: '#ffffff' }).promise;
        pagina.cleanup();
        const endereco = URL.createObjectURL(await jpeg(canvas));
        estado.enderecos.push(endereco);
        const folha = documento.createElement('div');
        folha.className = 'folha';
        papel ??= umPapel ? { largura: vp1.width, altura: vp1.height } : null;
        const folhaPt = tamanhoFolha(vp1.width, vp1.height, papel);
        const largura = dois(folhaPt.largura);
        const altura = dois(folhaPt.altura);
        folha.style.width = `${largura}pt`;
        folha.style.height = `calc(${altura}pt - 1px)`;
        const imagem = documento.createElement('img');
        imagem.alt = `Página ${i}`;
        imagem.src = endereco;
        await imagem.decode();
        folha.append(imagem);
        folhas.push({ folha, largura, altura });
        raiz.append(folha);
        if (pedido.cancelar) {
          limparImpressao();
          return false;
        }
      }
      canvas.width = 0;
      canvas.height = 0;
      canvas = null;
      const tamanhos = new Map();
      for (const f of folhas) {
        const chave = `${f.largura}x${f.altura}`;
        if (!tamanhos.has(chave)) tamanhos.set(chave, { nome: `folha${tamanhos.size}`, largura: f.largura, altura: f.altura });
        f.folha.classList.add(tamanhos.get(chave).nome);
      }
      const estilo = documento.createElement('style');
      estilo.id = 'printStyle';
      estilo.textContent = estiloImpressao([...tamanhos.values()]);
      documento.head.append(estilo);
      documento.body.append(raiz);
      progresso.fechar();
      janela.addEventListener('afterprint', limparImpressao, { once: true });
      await anunciarFolha(estilo.textContent);
      await new Promise((ok) => setTimeout(ok, ESPERA_DIALOGO_MS));
      janela.print();
      return true;
    } catch (e) {
      limparImpressao();
      // The rendering library's own messages are not the user's.
      if (e instanceof ErroImpressao) throw e;
      throw new ErroImpressao(i >= 1 && i <= n
        ? `Não foi possível preparar a página ${i} de ${n} para a impressão.`
        : 'Não foi possível preparar a impressão.', e);
    } finally {
      if (canvas) {
        canvas.width = 0;
        canvas.height = 0;
      }
      progresso.fechar();
      estado.ocupado = false;
    }
  }

  return { imprimirPdf, limparImpressao };
}
