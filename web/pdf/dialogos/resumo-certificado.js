// The summary of the certificate that will sign: who it belongs to, and the
// warnings about validity, key usage and a missing chain, shown before
// anything is signed. It only informs; it blocks nothing.
import { esc } from '../../shared/marcacao.js';
import { identificarCertificado } from '../assinatura/certificado.js';
import { formatarData } from './servicos.js';

const DIA_MS = 86400000;

/** Markup of a certificate's identity table (every text escaped). */
export function tabelaCertificado(certificado) {
  const id = identificarCertificado(certificado);
  const linhas = [['Titular', id.titular]];
  if (id.documento) linhas.push([id.documento.rotulo, id.documento.valor]);
  if (id.responsavel) linhas.push(['Responsável', id.responsavel]);
  linhas.push(['Tipo', id.tipo || 'não identificado']);
  linhas.push(['Emitido por', id.emissor]);
  linhas.push(['Nº de série', id.serieCompleta]);
  linhas.push(['Validade', `${formatarData(id.validoDe)} a ${formatarData(id.validoAte)}`]);
  if (id.oab) linhas.push(['OAB', id.oab]);
  return `<div class="sg-cert"><dl>${linhas.map(([r, v]) => `<dt>${esc(r)}</dt><dd>${esc(v)}</dd>`).join('')}</dl></div>`;
}

/**
 * The warnings about a signer's certificate, in their fixed order, each
 * {texto, grave}. `instalado` picks the wording of the missing chain.
 */
export function avisosCertificado(assinador, instalado, agora = new Date()) {
  const { notBefore, notAfter, usoAssinatura } = assinador.certificado;
  const avisos = [];
  const t = agora.getTime();
  if (notAfter.getTime() < t) {
    avisos.push({ grave: true, texto: `Este certificado VENCEU em ${formatarData(notAfter)}. A assinatura não será aceita pelos sistemas da Justiça.` });
  } else if (notBefore.getTime() > t) {
    avisos.push({ grave: true, texto: `Este certificado só começa a valer em ${formatarData(notBefore)}.` });
  } else {
    const dias = Math.floor((notAfter.getTime() - t) / DIA_MS);
    if (dias <= 30) avisos.push({ grave: false, texto: `Este certificado vence em ${dias} ${dias === 1 ? 'dia' : 'dias'} (${formatarData(notAfter)}).` });
  }
  if (usoAssinatura === false) avisos.push({ grave: false, texto: 'Este certificado não tem o uso “assinatura digital / não repúdio”.' });
  if (!assinador.cadeia?.length) {
    avisos.push({
      grave: false,
      texto: instalado
        ? 'O sistema não conseguiu montar as autoridades certificadoras (cadeia) deste certificado. Alguns sistemas exigem a cadeia completa dentro da assinatura.'
        : 'O arquivo não traz as autoridades certificadoras (cadeia). Alguns sistemas exigem a cadeia completa dentro da assinatura.',
    });
  }
  if (assinador.avisoLote) avisos.push({ grave: false, texto: String(assinador.avisoLote) });
  return avisos;
}

/** Markup of the whole summary: table, origin note, warnings. */
export function marcacaoPainel(assinador, instalado, agora = new Date()) {
  const avisos = avisosCertificado(assinador, instalado, agora)
    .map((a) => `<div class="${a.grave ? 'sg-erro' : 'sg-aviso'}">${esc(a.texto)}</div>`).join('');
  return `${tabelaCertificado(assinador.certificado)}<div class="nota sg-origem">Origem: ${esc(assinador.origem)}</div>${avisos}`;
}

/** Fills `el` with the summary of the signer's certificate. */
export function painelCertificado(el, assinador, instalado, agora = new Date()) {
  el.innerHTML = marcacaoPainel(assinador, instalado, agora);
}
