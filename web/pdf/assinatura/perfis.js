// Signature profiles: the eight recipes of the signatures that courts,
// government signers and PDF readers accept, the ICP-Brasil policies they
// reference, and the signing of one document with a profile and a signer.
//
// The signer (`Assinador`) is the one object every signature goes through,
// whatever holds the key (a PKCS#12 file, a certificate installed in the
// system):
//   certificado        CertificadoX509 of the signer
//   cadeia             issuer certificates, nearest first, never `certificado`
//   tamanhoAssinatura  bytes of every signature (the RSA modulus length)
//   origem             where the key lives, shown in the certificate card
//   avisoLote          optional warning confirmed before a batch run
//   assinar(dados, hash) → Promise<Uint8Array>  RSASSA-PKCS1-v1_5 over the
//                      digest of `dados` ("SHA-1", "SHA-256", "SHA-384", "SHA-512")
//   liberar()          drops the key; idempotent; later `assinar` fails with
//                      `erroLiberado()`

import { ErroAssinatura, OID } from './der.js';
import { montarSignedData, prepararCoassinatura } from './cms.js';

// Host of ICP-Brasil's public repository of signature-policy documents. The
// documents are never fetched: the address is only written into signatures.
const REPOSITORIO_POLITICAS = 'http://politicas.icpbrasil.gov.br';

function politica(oid, hashHex, caminho) {
  return Object.freeze({ oid, hashHex, uri: REPOSITORIO_POLITICAS + caminho });
}

/** The ICP-Brasil signature policies (AD-RB), by key. */
export const POLITICAS = Object.freeze({
  'cades-adrb-2.3': politica('2.16.76.1.7.1.1.2.3', 'b16e88bbf77322a67995b79078778ed3d0ea7c88587b6f6d518b715e8f76a3d5', '/PA_AD_RB_v2_3.der'),
  'cades-adrb-2.4': politica('2.16.76.1.7.1.1.2.4', '1f3c904c44c392feef447e21faa7a04e85d9c0153346320f557b7042af5dcf13', '/PA_AD_RB_v2_4.der'),
  'pades-adrb-1.1': politica('2.16.76.1.7.1.11.1.1', '44fc5816eb2d705d8c8f022a7f93b3fb49edfae1a7b9149ef6fab833e9bb63f8', '/PA_PAdES_AD_RB_v1_1.der'),
  'pades-adrb-1.3': politica('2.16.76.1.7.1.11.1.3', '23e4be4b9b362172e4ebb0e72b86a133ece5aad843d8651c6e38a0ba3f08fc60', '/PA_PAdES_AD_RB_v1_3.der'),
});

// The CAdES AD-RB signature of the SERPRO signer; "Assinar arquivo" writes
// these attributes, detached or attached, and "Assinar PDF" fewer of them.
const CMS_SERPRO = Object.freeze({
  hash: 'SHA-256',
  anexado: false,
  atributos: Object.freeze(['contentType', 'signingTime', 'cmsAlgorithmProtection', 'messageDigest', 'sigPolicyId', 'signingCertificateV2']),
  algoritmoAssinatura: OID.sha256WithRSA,
  politica: POLITICAS['cades-adrb-2.4'],
  estilo: 'ber-indefinido',
  ordemCertificados: 'caminho',
  semCadeia: true,
  resumoSemNulo: true,
});

function congelar(perfil) {
  if (perfil.pdf) Object.freeze(perfil.pdf);
  Object.freeze(perfil.cms.atributos);
  Object.freeze(perfil.cms);
  return Object.freeze(perfil);
}

/** The eight profiles, in the order the selectors list them. */
export const PERFIS = Object.freeze([
  {
    id: 'pjeoffice',
    nomeCompleto: 'PJeOffice (arquivo .p7s)',
    nomeCarimbo: 'PJeOffice (.p7s)',
    rotulo: 'PJeOffice (arquivo .p7s)',
    ajuda: 'Para o PJe: reproduz o que o PJeOffice gera sem internet (CMS anexado, SHA-256). Use quando o sistema pedir o “arquivo assinado” .p7s.',
    tipo: 'p7s',
    confirmado: true,
    sufixo: '.p7s',
    coassinaP7s: true,
    cms: {
      hash: 'SHA-256',
      anexado: true,
      atributos: ['contentType', 'signingTime', 'cmsAlgorithmProtection', 'messageDigest'],
      algoritmoAssinatura: OID.sha256WithRSA,
      estilo: 'der',
      ordemCertificados: 'der',
    },
  },
  {
    id: 'projudi-tjgo',
    nomeCompleto: 'Projudi TJGO (arquivo .p7s)',
    nomeCarimbo: 'Projudi TJGO (.p7s)',
    rotulo: 'Projudi TJGO (arquivo .p7s)',
    ajuda: 'Para o Projudi do TJGO: reproduz o assinador do tribunal (CMS anexado em BER, SHA-512).',
    tipo: 'p7s',
    confirmado: true,
    sufixo: '.p7s',
    coassinaP7s: true,
    cms: {
      hash: 'SHA-512',
      anexado: true,
      atributos: ['contentType', 'signingTime', 'messageDigest'],
      algoritmoAssinatura: OID.rsaEncryption,
      estilo: 'ber-indefinido',
      fragmento: 1000,
      ordemCertificados: 'caminho',
    },
  },
  {
    id: 'serpro-arquivo',
    nomeCompleto: 'SERPRO — Assinar arquivo (CAdES AD-RB, .p7s destacado)',
    nomeCarimbo: 'SERPRO — Assinar arquivo (.p7s)',
    rotulo: 'CAdES ICP-Brasil AD-RB (SERPRO “Assinar arquivo”) — .p7s destacado',
    ajuda: 'Como o “Assinar arquivo” do Assinador SERPRO: arquivo .p7s só com a assinatura (CAdES AD-RB v2.4, SHA-256, sem carimbo do tempo); o documento fica separado.',
    tipo: 'p7s',
    confirmado: true,
    sufixo: '.p7s',
    cms: { ...CMS_SERPRO },
  },
  {
    id: 'serpro-arquivo-anexado',
    nomeCompleto: 'SERPRO — CAdES AD-RB (.p7s anexado)',
    nomeCarimbo: 'SERPRO — CAdES AD-RB (.p7s)',
    rotulo: 'CAdES ICP-Brasil AD-RB (SERPRO) — .p7s anexado (documento dentro)',
    ajuda: 'Igual ao anterior, mas o documento vai dentro do .p7s (um único arquivo). Aceita acrescentar outras assinaturas.',
    tipo: 'p7s',
    confirmado: false,
    sufixo: '.p7s',
    coassinaP7s: true,
    cms: { ...CMS_SERPRO, anexado: true },
  },
  {
    id: 'pdf-tjrj',
    nomeCompleto: 'Assinador Livre TJRJ (PDF assinado)',
    nomeCarimbo: 'Assinador Livre TJRJ',
    rotulo: 'Assinador Livre TJRJ (PDF assinado)',
    ajuda: 'Para o TJRJ: reproduz o Assinador Livre do tribunal (PDF com assinatura Adobe invisível, feita como o iText).',
    aviso: 'Usa SHA-1, igual ao assinador do TJRJ (algoritmo fraco; alguns validadores modernos reclamam).',
    tipo: 'pdf',
    confirmado: true,
    aceitaCarimbo: true,
    pdf: {
      subFilter: 'adbe.pkcs7.detached',
      estiloIText: true,
      nomeCampo: 'AssinaturaTJRJ-Res0X0',
      atualizarInfo: true,
      marcaIText: true,
    },
    cms: {
      hash: 'SHA-1',
      anexado: false,
      atributos: ['contentType', 'signingTime', 'messageDigest'],
      algoritmoAssinatura: OID.rsaEncryption,
      estilo: 'der',
      ordemCertificados: 'der',
    },
  },
  {
    id: 'pdf-serpro',
    nomeCompleto: 'SERPRO — Assinar PDF (CAdES AD-RB)',
    nomeCarimbo: 'SERPRO — Assinar PDF',
    rotulo: 'SERPRO “Assinar PDF” (CAdES AD-RB dentro do PDF)',
    ajuda: 'Como o “Assinar PDF” do Assinador SERPRO: assinatura adbe.pkcs7.detached com CAdES AD-RB v2.4 dentro do PDF (aparece no Adobe Reader). Carimbo visual opcional.',
    tipo: 'pdf',
    confirmado: true,
    aceitaCarimbo: true,
    pdf: {
      subFilter: 'adbe.pkcs7.detached',
      estiloSerpro: true,
      nomeCampo: 'Signature',
      reservaMinima: 9472,
    },
    cms: { ...CMS_SERPRO, atributos: ['contentType', 'messageDigest', 'sigPolicyId', 'signingCertificateV2'] },
  },
  {
    id: 'pdf-adobe',
    nomeCompleto: 'PDF padrão Adobe (adbe.pkcs7.detached)',
    nomeCarimbo: 'PDF padrão Adobe',
    rotulo: 'Adobe Reader (PDF assinado)',
    ajuda: 'A assinatura vai dentro do próprio PDF (adbe.pkcs7.detached), igual à do Adobe Reader/Acrobat; o painel de assinaturas do Adobe a reconhece. Aceita várias assinaturas no mesmo PDF.',
    tipo: 'pdf',
    confirmado: true,
    aceitaCarimbo: true,
    pdf: {
      subFilter: 'adbe.pkcs7.detached',
      estiloAdobe: true,
    },
    cms: {
      hash: 'SHA-256',
      anexado: false,
      atributos: ['adbeRevocationInfo', 'contentType', 'messageDigest'],
      algoritmoAssinatura: OID.sha256WithRSA,
      estilo: 'der',
      ordemCertificados: 'caminho',
    },
  },
  {
    id: 'pdf-pades',
    nomeCompleto: 'PAdES ICP-Brasil',
    nomeCarimbo: 'PAdES ICP-Brasil',
    rotulo: 'PDF assinado — PAdES ICP-Brasil',
    ajuda: 'PDF com assinatura PAdES (ETSI.CAdES.detached) e política AD-RB do ICP-Brasil, para validadores que exigem PAdES.',
    tipo: 'pdf',
    confirmado: false,
    aceitaCarimbo: true,
    pdf: {
      subFilter: 'ETSI.CAdES.detached',
      declararPades: true,
    },
    cms: {
      hash: 'SHA-256',
      anexado: false,
      atributos: ['contentType', 'messageDigest', 'signingCertificateV2', 'sigPolicyId'],
      algoritmoAssinatura: OID.sha256WithRSA,
      politica: POLITICAS['pades-adrb-1.1'],
      estilo: 'der',
      ordemCertificados: 'caminho',
    },
  },
].map(congelar));

/** The profile with that id, or undefined. */
export function perfilPorId(id) {
  return PERFIS.find((p) => p.id === id);
}

const MIME = Object.freeze({ p7s: 'application/pkcs7-signature', pdf: 'application/pdf' });
const MENSAGEM_LIBERADO = 'O certificado já foi fechado.';

/** The failure of `assinar` on a released signer, the same for every signer. */
export function erroLiberado() {
  return new ErroAssinatura('liberado', MENSAGEM_LIBERADO);
}

function ehCoassinatura(perfil, nome) {
  return perfil.tipo === 'p7s' && perfil.coassinaP7s === true && /\.p7[sm]$/i.test(nome);
}

/** The name `assinarComPerfil` gives the output for an input named `nome`. */
export function nomeSaida(perfil, nome) {
  if (perfil.tipo === 'pdf') return `${nome.replace(/\.pdf$/i, '')}_assinado.pdf`;
  if (ehCoassinatura(perfil, nome)) return nome;
  return nome + (perfil.sufixo ?? '.p7s');
}

// The PDF signer (incremental update with the CMS value inside), loaded on first use.
async function carregarAssinarPdf() {
  return (await import('./pades.js')).assinarPdf;
}

/**
 * Signs one document (`{ nome, bytes }`) with a profile and a signer.
 * `opcoes`: `agora` (default now); for PDF profiles `carimbo`, `motivo`,
 * `local`. Returns `{ bytes, nome, mime }` and writes nothing. Failures of the
 * CMS builder, the co-signing reader and the signer reach the caller unchanged.
 */
export async function assinarComPerfil(perfil, documento, assinador, opcoes = {}) {
  const agora = opcoes.agora ?? new Date();
  const nome = nomeSaida(perfil, documento.nome);
  if (perfil.tipo === 'pdf') {
    const assinarPdf = await carregarAssinarPdf();
    const bytes = await assinarPdf(documento.bytes, perfil, assinador, {
      agora, carimbo: opcoes.carimbo, motivo: opcoes.motivo, local: opcoes.local,
    });
    return { bytes, nome, mime: MIME.pdf };
  }
  let pedido = { opcoes: perfil.cms, agora, assinador, conteudo: documento.bytes };
  if (ehCoassinatura(perfil, documento.nome)) {
    const { parte, conteudo } = prepararCoassinatura(documento.bytes);
    pedido = { ...pedido, conteudo, existente: parte };
  }
  return { bytes: await montarSignedData(pedido), nome, mime: MIME.p7s };
}
