// The password prompt of a protected PDF, on the shared form dialog. The
// typed text goes straight to the caller; the field is emptied as the
// prompt closes and the text is kept nowhere else.
import { dialog } from '../../shared/uiComum.js';

export const TITULO_SENHA = 'PDF protegido por senha';
/** Above the busy overlay and message boxes, below the print progress. */
const CAMADA_SENHA = '2500';

/**
 * Asks for the document password. `incorreta` says the previous one was
 * refused. Resolves to the text, or null when cancelled (Cancelar, "✕" or
 * Escape).
 * @param {boolean} incorreta
 * @param {Document} [documento]
 * @returns {Promise<string|null>}
 */
export function pedirSenhaPdf(incorreta, documento = globalThis.document) {
  const texto = incorreta
    ? '<p><b class="senha-incorreta">Senha incorreta.</b> Tente de novo.</p>'
    : '<p>Este PDF é protegido por senha. Digite a senha para abri-lo.</p>';
  const resposta = dialog({
    title: TITULO_SENHA,
    html: texto,
    fields: [{ id: 'senha', label: 'Senha', type: 'password' }],
    ok: 'Abrir',
    cancel: 'Cancelar',
  });
  // The dialog is in the page by now: give it the prompt's own marks.
  const camadas = documento.querySelectorAll('.overlay');
  const camada = camadas[camadas.length - 1];
  const campo = camada?.querySelector('input[data-campo="senha"]');
  if (camada && campo) {
    camada.style.zIndex = CAMADA_SENHA;
    const caixa = camada.querySelector('.dialog');
    caixa.classList.add('senha-dialog');
    caixa.removeAttribute('aria-labelledby');
    caixa.setAttribute('aria-label', TITULO_SENHA);
    campo.id = 'pdfSenha';
    campo.setAttribute('autocomplete', 'off');
    campo.setAttribute('autocapitalize', 'off');
    campo.spellcheck = false;
  }
  return resposta.then((valores) => {
    if (campo) campo.value = '';
    if (!valores) return null;
    const senha = valores.senha;
    valores.senha = '';
    return senha;
  });
}
