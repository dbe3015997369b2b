// web/pdf/dialogos: the signing dialogs, their certificate section, the certificate summary and their one style sheet.
//
// The certificate section both sign dialogs embed: inside the desktop host a
// drop-down of recent files, installed certificates and a file search; in a
// plain browser a certificate file or a certificate reached through the
// local bridge. Either way it turns the user's pick into an open signer.
import { isDesktop, openFile, readPath, hospedeiro } from '../../shared/io.js';
import { abrirPfx } from '../assinatura/pfx.js';
import { abrirInstalado, acharPonte, chamarComando, ClientePonte, lerCertificadosInstalados } from '../assinatura/instalado.js';
import { plataformaAtual } from './partes-seletor.js';
import { seletorDesktop } from './seletor-desktop.js';
import { seletorNavegador } from './seletor-navegador.js';

export { estiloAssinatura } from './estilo.js';
export { painelCertificado, tabelaCertificado } from './resumo-certificado.js';

async function existe(caminho) {
  const { fs } = await hospedeiro();
  return fs.exists(caminho);
}

/** The real services of the section; tests replace some of them. */
export function servicosPadrao() {
  return {
    chamar: chamarComando,
    lerInstalados: lerCertificadosInstalados,
    abrirInstalado,
    abrirPfx,
    openFile,
    readPath,
    existe,
    acharPonte: () => acharPonte(),
    ClientePonte,
    armazens: undefined,
    agora: () => new Date(),
    plataforma: plataformaAtual(),
  };
}

/**
 * The certificate section (`SeletorCertificado`): `el`, `assinador()`,
 * `abrir()`, `liberar()`, `reiniciar()`. `aoMudar()` runs after every change
 * of the choice or of the open signer; `mensagem(tipo, texto)` shows a text
 * ("info" or "erro"; empty clears). `opcoes.desktop` and `opcoes.servicos`
 * override the setting and the services (test pages).
 */
export function criarSeletorCertificado(aoMudar, mensagem, opcoes = {}) {
  const servicos = { ...servicosPadrao(), ...opcoes.servicos };
  const desktop = opcoes.desktop ?? isDesktop;
  return desktop ? seletorDesktop(aoMudar, mensagem, servicos) : seletorNavegador(aoMudar, mensagem, servicos);
}
