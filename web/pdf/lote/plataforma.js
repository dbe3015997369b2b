// What the batch uses of the platform, in one record so that tests can hand
// in pickers of their own: inside the desktop host the shell's file system,
// dialogs and opener; in a plain browser the File System Access interfaces
// of `janela` (the page's window). Browser failures (DOMException, English
// texts) become Portuguese here, at the boundary.
import { isDesktop, hospedeiro } from '../../shared/io.js';
import { ErroAssinatura } from '../assinatura/der.js';

/**
 * The platform of the running page: {desktop, fs, dialogo, opener, janela}.
 * `dado`, when given, is used as it is (tests).
 */
export async function plataforma(dado) {
  if (dado) return dado;
  if (isDesktop) {
    const { fs, dialogo, opener } = await hospedeiro();
    return { desktop: true, fs, dialogo, opener, janela: globalThis };
  }
  return { desktop: false, janela: globalThis };
}

// The browser's error names in the user's words.
const MOTIVOS_NAVEGADOR = Object.freeze({
  NotAllowedError: 'o navegador não deu permissão (NotAllowed)',
  SecurityError: 'o navegador não deu permissão (NotAllowed)',
  NoModificationAllowedError: 'o navegador não deu permissão (NotAllowed)',
  QuotaExceededError: 'não há espaço livre no disco (QuotaExceeded)',
  NotFoundError: 'o arquivo ou a pasta não existe mais',
  NotReadableError: 'o arquivo não pôde ser lido; confira se ele ainda está no lugar',
  TypeMismatchError: 'já existe uma pasta ou um arquivo com esse nome',
  InvalidModificationError: 'o navegador recusou a alteração',
  InvalidStateError: 'o arquivo mudou enquanto era usado',
  AbortError: 'a operação foi interrompida',
  TypeError: 'nome de arquivo ou de pasta que o navegador não aceita',
});

/**
 * A browser failure as an Error with a Portuguese message (its name kept,
 * so that full-disk and permission failures are still recognised); our own
 * `ErroAssinatura` and values that are not errors pass unchanged.
 */
export function falhaDoNavegador(e) {
  if (e instanceof ErroAssinatura || !(e instanceof Error)) return e;
  const erro = new Error(Object.hasOwn(MOTIVOS_NAVEGADOR, e.name) ? MOTIVOS_NAVEGADOR[e.name] : 'o navegador recusou a operação');
  erro.name = e.name;
  return erro;
}

/** Runs `fn`, turning a browser failure into a Portuguese one. */
export async function noNavegador(fn) {
  try {
    return await fn();
  } catch (e) {
    throw falhaDoNavegador(e);
  }
}
