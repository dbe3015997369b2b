// Starting the PDF program (signer) from the other programs.
import { dialog } from './caixas.js';
import { detalheErro, hospedeiro, isDesktop } from './io.js';

const NOME_PDF = 'Corvalindo PDF e Selarium';

/** Body of the box shown when the launch fails, with the error's text made markup-free. */
export function corpoFalhaAbrir(erro) {
  const texto = detalheErro(erro).replace(/[<>&]/g, '');
  return `<p>Não consegui abrir o <b>${NOME_PDF}</b>${texto ? `: ${texto}` : ''}.</p>`
    + '<p>Ele vem no mesmo instalador do Zevud, da Vadevira e do Slide. Se não estiver no Menu Iniciar '
    + '(ou em Aplicativos, no Mac), instale a suíte de novo.</p>';
}

/**
 * Starts the PDF program, optionally with a document (`arquivo`) and an
 * action ("assinar", "lote", "conferir"). Answers true when it was started;
 * otherwise tells the user why and answers false.
 * @param {{arquivo?: string|null, acao?: string|null}} [opcoes]
 * @returns {Promise<boolean>}
 */
export async function abrirSelarium({ arquivo = null, acao = null } = {}) {
  if (!isDesktop) {
    await dialog({
      title: NOME_PDF,
      html: `<p>A assinatura digital é feita no programa <b>${NOME_PDF}</b>, que se abre a partir do programa `
        + 'instalado. No navegador de testes, abra a página <code>pdf.html</code>.</p>',
      cancel: false,
    });
    return false;
  }
  try {
    const { invocar } = await hospedeiro();
    await invocar('abrir_programa', { produto: 'pdf', arquivo: arquivo ?? null, acao: acao ?? null });
    return true;
  } catch (e) {
    await dialog({ title: 'Não foi possível abrir o assinador', html: corpoFalhaAbrir(e), cancel: false });
    return false;
  }
}
