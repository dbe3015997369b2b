// What both forms of the certificate section share: the password field and
// its note, the icons of the entries, the PIN notice and the opening of a
// certificate file with the password typed.
import { esc } from '../../shared/marcacao.js';
import { FILTRO_PFX, mensagemErro } from './servicos.js';
import { painelCertificado } from './resumo-certificado.js';

export const TITULO_SECAO = 'Certificado digital (A1 ou A3)';
export const NOTA_SENHA = 'A senha fica só neste computador, apenas na memória, e é apagada depois de abrir o certificado.';
export const SENHA_ABERTO = 'Certificado aberto — use “Reiniciar” para digitar a senha de novo';
export const TEXTO_REINICIAR = '↻ Reiniciar: digitar a senha de novo';
export const ABRINDO = 'Abrindo o certificado… (pode levar alguns segundos)';
export const DIGITE_SENHA = 'Digite a senha do certificado.';

// 18-pixel line icons: a document with a key, a shield with a tick, a token.
const TRACO = 'fill="none" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"';
export const ICONES = Object.freeze({
  arquivo: `<svg viewBox="0 0 18 18" aria-hidden="true" ${TRACO}><path d="M4 1.5h6.5L14 5v5"/><path d="M10.5 1.5V5H14"/><path d="M4 1.5v15h5"/><circle cx="12" cy="12.5" r="2"/><path d="M13.4 13.9 16 16.5M15 15.5l-1 1"/></svg>`,
  instalado: `<svg viewBox="0 0 18 18" aria-hidden="true" ${TRACO}><path d="M9 1.5 15 4v4.5c0 3.8-2.6 6.6-6 8-3.4-1.4-6-4.2-6-8V4z"/><path d="m6 9 2.2 2.2L12.3 7"/></svg>`,
  token: `<svg viewBox="0 0 18 18" aria-hidden="true" ${TRACO}><rect x="5" y="1.5" width="8" height="5" rx="1"/><rect x="3.5" y="6.5" width="11" height="10" rx="2"/><circle cx="9" cy="11.5" r="1.8"/></svg>`,
});

/** Markup of the password field and its note. */
export function marcacaoSenha() {
  return `<label class="sg-senha-rotulo"><span class="nota">Senha do certificado</span>
<input type="password" class="sg-senha" aria-label="Senha do certificado" autocomplete="off" autocapitalize="off" autocorrect="off" spellcheck="false"></label>
<div class="nota sg-senha-nota">${esc(NOTA_SENHA)}</div>
<button type="button" class="sg-b sg-reiniciar" hidden>${esc(TEXTO_REINICIAR)}</button>`;
}

/** The platform the page runs on: 'mac', 'windows' or 'linux'. */
export function plataformaAtual() {
  const nav = globalThis.navigator ?? {};
  const texto = `${nav.userAgentData?.platform ?? ''} ${nav.platform ?? ''} ${nav.userAgent ?? ''}`;
  if (/mac/i.test(texto)) return 'mac';
  if (/win/i.test(texto)) return 'windows';
  return 'linux';
}

/** The PIN notice of an installed certificate, in the words of each system. */
export function avisoPin(plataforma = plataformaAtual()) {
  if (plataforma === 'mac') return 'O macOS (ou o seu token) vai pedir o PIN ou a senha ao assinar. Este programa não vê nem guarda o PIN.';
  if (plataforma === 'windows') return 'O Windows (ou o seu token) vai pedir o PIN ao assinar. Este programa não vê nem guarda o PIN.';
  return 'Este programa vai pedir o PIN do token numa janela própria ao assinar. O PIN não fica guardado.';
}

/** Raises the section's bubbling "sg-enter". */
export function pedirSeguir(el) {
  el.dispatchEvent(new CustomEvent('sg-enter', { bubbles: true }));
}

/** Overwrites the bytes of a loaded file with zeros. */
export function apagarArquivo(arquivo) {
  arquivo?.bytes?.fill?.(0);
}

/**
 * Opens `bytes` with the password typed in `campo`; answers the signer, or
 * null after showing why. On success the field is emptied and disabled, the
 * restart button shows and the summary is drawn. `valido()` tells whether
 * the result is still wanted; a signer that comes too late is released.
 */
export async function abrirComSenha({ bytes, campo, reiniciar, painel, mensagem, abrirPfx, valido }) {
  if (campo.value === '') {
    mensagem('erro', DIGITE_SENHA);
    campo.focus();
    return null;
  }
  mensagem('info', ABRINDO);
  await new Promise((ok) => setTimeout(ok, 30));
  if (!valido()) return null;
  let assinador;
  try {
    assinador = await abrirPfx(bytes, campo.value);
  } catch (e) {
    if (!valido()) return null;
    mensagem('erro', mensagemErro(e));
    if (e?.code === 'senha') {
      campo.focus();
      campo.select();
    }
    return null;
  }
  if (!valido()) {
    assinador.liberar();
    return null;
  }
  campo.value = '';
  campo.disabled = true;
  campo.placeholder = SENHA_ABERTO;
  reiniciar.hidden = false;
  mensagem('info', '');
  painelCertificado(painel, assinador, false);
  return assinador;
}

/** The password field back to typing: enabled, empty, no placeholder, restart hidden. */
export function limparSenha(campo, reiniciar) {
  campo.value = '';
  campo.disabled = false;
  campo.placeholder = '';
  reiniciar.hidden = true;
}

/**
 * Enter in the password field raises "sg-enter"; "↻ Reiniciar" runs
 * `aoReiniciar` (release the signer, clear the message, tell the dialog)
 * and gives the field back, empty and focused.
 */
export function ligarSenha(el, campo, reiniciar, aoReiniciar) {
  campo.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      pedirSeguir(el);
    }
  });
  reiniciar.addEventListener('click', () => {
    limparSenha(campo, reiniciar);
    aoReiniciar();
    campo.focus();
  });
}

/** Asks for a certificate file; null on cancel, on failure (shown) or when the section is gone. */
export async function pedirArquivoPfx(openFile, mensagem, vivo) {
  let ref;
  try {
    ref = await openFile(FILTRO_PFX);
  } catch (e) {
    if (vivo()) mensagem('erro', mensagemErro(e));
    return null;
  }
  return ref && vivo() ? ref : null;
}
