// Offline verification of signed PDFs and CMS files: digests recomputed, RSA
// signatures checked, the chain carried in the signature walked up to a
// self-signed root, the issuer classed as ICP-Brasil, gov.br or other. No
// revocation list and no online service; the only trusted roots are the
// Brazilian ones, recognised by the hash of the whole certificate
// (raizes.js), so a chain that stops short of them or ends at a look-alike
// is never "ok".
//
// PDF signatures are found by scanning the file's bytes for /ByteRange, so a
// file with a broken cross-reference table can still be verified. What lies
// between the two signed ranges must be exactly this signature's /Contents
// string, and the CMS must sign those ranges: content carried inside it
// counts only where the subfilter ties it to them. What was appended after a
// signature is read with the PDF reader, update by update (acrescimos.js):
// anything but signature bookkeeping is a change after signing.
import { ErroAssinatura, OID, deBase64, deHex, filhos, hex, igual, latin1, ler, lerData, lerOid, octetos } from './der.js';
import {
  ALGORITMOS_ASSINATURA, ALGORITMOS_RESUMO, ehCertificadoIcp, ehRaizIcp, lerCertificado, verificarEmitidoPor, verificarRsa,
} from './certificado.js';
import { lerSignedData, resumir } from './cms.js';
import { tipoDaRaiz } from './raizes.js';
import { Acrescimos } from './acrescimos.js';

export const NOMES_ALGORITMOS = Object.freeze({
  [OID.sha1]: 'SHA-1',
  [OID.sha256]: 'SHA-256',
  [OID.sha384]: 'SHA-384',
  [OID.sha512]: 'SHA-512',
  [OID.rsaEncryption]: 'RSA (rsaEncryption)',
  [OID.sha1WithRSA]: 'sha1WithRSAEncryption',
  [OID.sha256WithRSA]: 'sha256WithRSAEncryption',
  [OID.sha384WithRSA]: 'sha384WithRSAEncryption',
  [OID.sha512WithRSA]: 'sha512WithRSAEncryption',
});

const OID_SIGNING_CERTIFICATE = '1.2.840.113549.1.9.16.2.12';
const OID_TST_INFO = '1.2.840.113549.1.9.16.1.4';
const OID_EC_PUBLIC_KEY = '1.2.840.10045.2.1';

// Signature algorithms this engine does not check, named as a user knows them.
const ALGORITMOS_NAO_CONFERIDOS = Object.freeze({
  '1.2.840.10045.4.1': 'ECDSA com SHA-1',
  '1.2.840.10045.4.3.1': 'ECDSA com SHA-224',
  '1.2.840.10045.4.3.2': 'ECDSA com SHA-256',
  '1.2.840.10045.4.3.3': 'ECDSA com SHA-384',
  '1.2.840.10045.4.3.4': 'ECDSA com SHA-512',
  '1.2.840.113549.1.1.10': 'RSASSA-PSS',
  '1.3.101.112': 'Ed25519',
  '1.3.101.113': 'Ed448',
  '1.2.840.10040.4.3': 'DSA com SHA-1',
  '2.16.840.1.101.3.4.3.2': 'DSA com SHA-256',
});
const SUBFILTROS_COMUNS = ['adbe.pkcs7.detached', 'ETSI.CAdES.detached', 'adbe.pkcs7.sha1', 'ETSI.RFC3161'];
const MAXIMO_ELOS = 10;
// Each signature digests up to the whole file: a crafted file with thousands
// of /ByteRange entries would otherwise keep the page busy for hours.
export const MAXIMO_ASSINATURAS = 200;

const T = Object.freeze({
  semAssinaturaPdf: 'Este PDF não tem nenhuma assinatura digital.',
  muitas: `Este PDF tem mais de ${MAXIMO_ASSINATURAS} assinaturas: só as ${MAXIMO_ASSINATURAS} primeiras foram conferidas.`,
  naoReconhecido: 'Não reconheci este arquivo: escolha um PDF assinado ou um arquivo de assinatura (.p7s / .p7m).',
  byteRange: 'A área assinada (ByteRange) é inválida: o arquivo foi alterado ou está danificado.',
  ilegivel: 'Não foi possível ler a assinatura dentro do PDF.',
  vazia: 'A assinatura do PDF está vazia.',
  naoConferiu: 'Não foi possível conferir esta assinatura.',
  semCertificado: 'Não foi possível localizar o certificado do signatário dentro da assinatura.',
  resumoNaoSuportado: 'Algoritmo de resumo não suportado.',
  semMessageDigest: 'A assinatura não traz o resumo do documento (messageDigest).',
  alterado: 'O documento foi alterado depois de assinado (o resumo não confere).',
  naoConfere: 'A assinatura digital não confere com o certificado (arquivo alterado ou corrompido).',
  semDocumento: 'A assinatura em si é válida, mas o documento original não foi informado: a integridade do documento não pôde ser conferida.',
  integra: 'Assinatura íntegra: o documento não foi alterado depois de assinado.',
  cadeiaParcial:
    'O arquivo traz só parte da cadeia de certificados (alguns assinadores gravam apenas o certificado do signatário); a cadeia não pôde ser conferida até a raiz.',
  elos: 'Algum certificado da cadeia não foi assinado pelo emissor indicado.',
  foraDoPrazo: 'Na data declarada da assinatura, o certificado estava fora do prazo de validade.',
  vencido: 'O certificado já está vencido hoje (a assinatura pode continuar válida se foi feita dentro do prazo).',
  semUso: 'O certificado não tem uso de assinatura digital / não repúdio.',
  govbr:
    'Assinatura eletrônica avançada do gov.br: o certificado pertence à cadeia do Governo Federal e não à ICP-Brasil. A aceitação depende do sistema ou do ato; este programa não afirma validade jurídica.',
  outro: 'O certificado não parece ser do ICP-Brasil nem do gov.br.',
  raizAlheia: 'A cadeia termina em uma raiz que não é a Autoridade Certificadora Raiz Brasileira.',
  semRaizIcp:
    'A cadeia de certificados não chega à Autoridade Certificadora Raiz Brasileira: não foi possível confirmar que o certificado é do ICP-Brasil.',
  semRaizGovBr:
    'A cadeia de certificados não chega à raiz do Governo Federal do Brasil: não foi possível confirmar que o certificado é do gov.br.',
  algoritmoNaoSuportado: 'Algoritmo de assinatura não suportado: ',
  naoCobre:
    'A assinatura não cobre os bytes deste PDF: ela traz dentro de si outro conteúdo assinado, e o tipo de assinatura declarado exige que ela assine as áreas do próprio arquivo.',
  sha1: 'Usa SHA-1 (algoritmo considerado fraco; aceito por alguns tribunais).',
  acrescimoNormal:
    'Há conteúdo acrescentado depois desta assinatura (por exemplo, outra assinatura). Isso é normal em PDF com várias assinaturas.',
  alteradoDepois: 'O documento recebeu alterações depois desta assinatura.',
  incomum: 'Tipo de assinatura de PDF incomum: ',
  semCertificadoNome: '(certificado do signatário não está no arquivo)',
  ilegivelNome: '(assinatura ilegível)',
});

const DESCRICAO_TIPO = Object.freeze({
  'icp-brasil': 'ICP-Brasil',
  govbr: 'gov.br (assinatura eletrônica avançada — não é ICP-Brasil)',
  outro: 'Certificado fora do ICP-Brasil / emissor não identificado',
});

const nomeAlgoritmo = (oid) => NOMES_ALGORITMOS[oid] ?? oid ?? '';

// "ECDSA com SHA-256 (1.2.840.10045.4.3.2)": the words first, the identifier after them.
function descreverAlgoritmoNaoConferido(assinante) {
  const oid = assinante.algoritmoAssinatura;
  let nome = ALGORITMOS_NAO_CONFERIDOS[oid];
  if (!nome && oid === OID_EC_PUBLIC_KEY) {
    const resumo = ALGORITMOS_RESUMO[assinante.hashOid];
    nome = resumo ? `ECDSA com ${resumo}` : 'ECDSA';
  }
  return nome ? `${nome} (${oid})` : String(oid ?? '');
}

// Records whose only failure is a signature algorithm this engine does not
// check, their digest agreeing with what they sign: such a signature still
// covers the update that holds it (the earlier signatures keep their verdict).
const soAlgoritmoNaoConferido = new WeakSet();
const atributo = (assinante, oid) => assinante.atributos?.find((a) => a.oid === oid);

function politicaDe(assinante) {
  try {
    const a = atributo(assinante, OID.sigPolicyId);
    return a ? lerOid(filhos(a.valores[0])[0]) : undefined;
  } catch {
    return undefined;
  }
}

// --------------------------------------------------------------- issuer type

const pareceGovBr = (c) =>
  /gov-?br|governo federal do brasil/i.test(`${c.issuer} ${c.subject}`) || c.policies.some((p) => p.startsWith('2.16.76.3.'));
const icpEstrito = (c) => c.policies.some((p) => p.startsWith('2.16.76.1.2.')) || c.issuer.toLowerCase().includes('o=icp-brasil');

/** "icp-brasil", "govbr" or "outro" for the signer's certificate among the signature's certificates. */
export function tipoEmissor(certificado, certificados = []) {
  if (pareceGovBr(certificado) || certificados.some((c) => pareceGovBr(c) && !icpEstrito(c))) return 'govbr';
  return ehCertificadoIcp(certificado) ? 'icp-brasil' : 'outro';
}

/** The text naming the kind of signature. */
export function descreverTipoAssinatura(subFiltro, assinante, anexado, emissorTipo) {
  const politica = politicaDe(assinante);
  const adrb = politica?.startsWith('2.16.76.1.7.1.1.') ?? false;
  const resumo = ALGORITMOS_RESUMO[assinante.hashOid];
  if (subFiltro) {
    if (subFiltro === 'ETSI.CAdES.detached') {
      return politica?.startsWith('2.16.76.1.7.1.11.')
        ? `PAdES ICP-Brasil (ETSI.CAdES.detached, política ${politica})`
        : 'PAdES (ETSI.CAdES.detached)';
    }
    if (subFiltro === 'adbe.pkcs7.detached') {
      if (adrb) return `SERPRO — Assinar PDF: CAdES AD-RB dentro do PDF (adbe.pkcs7.detached, política ${politica})`;
      if (emissorTipo === 'govbr') return 'PDF padrão Adobe (adbe.pkcs7.detached) — assinatura eletrônica avançada do gov.br';
      if (resumo === 'SHA-1') return 'PDF padrão Adobe (adbe.pkcs7.detached) com SHA-1 — como o Assinador Livre do TJRJ';
      return 'PDF padrão Adobe (adbe.pkcs7.detached)';
    }
    return `PDF (${subFiltro})`;
  }
  const tipo = anexado ? 'anexado' : 'destacado';
  if (adrb) return `CAdES ICP-Brasil AD-RB ${tipo} (política ${politica}) — como o SERPRO “Assinar arquivo”`;
  const protecao = Boolean(atributo(assinante, OID.cmsAlgorithmProtection));
  if (protecao && resumo === 'SHA-256') return `CMS ${tipo} com SHA-256 — padrão PJeOffice`;
  if (!protecao && !atributo(assinante, OID.signingCertificateV2) && resumo === 'SHA-512') {
    return `CMS ${tipo} com SHA-512 — padrão Projudi TJGO`;
  }
  return `CMS/PKCS#7 ${tipo} (${nomeAlgoritmo(assinante.hashOid)})`;
}

// ------------------------------------------------------------------ one signer

function semZeroInicial(serial) {
  return serial.length > 1 && serial[0] === 0 ? serial.subarray(1) : serial;
}

function registroPadrao(assinante, dataDeclarada, detalhe) {
  return {
    nome: T.semCertificadoNome,
    emissor: '',
    serie: hex(semZeroInicial(assinante.serial)),
    validoDe: new Date(0),
    validoAte: new Date(0),
    vencidoHoje: false,
    validoNaData: null,
    dataDeclarada,
    algoritmoResumo: nomeAlgoritmo(assinante.hashOid),
    algoritmoAssinatura: nomeAlgoritmo(assinante.algoritmoAssinatura),
    integridade: 'falha',
    assinaturaConfere: false,
    detalhe,
    icpBrasil: false,
    emissorTipo: 'outro',
    tipoDescricao: '',
    tipoAssinatura: '',
    formato: '',
    politica: undefined,
    cadeia: { nomes: [], completa: false, elosOk: false, raizIcp: false },
    avisos: [],
    notas: [],
    situacao: 'invalida',
  };
}

// What the certificate itself says, for the record of its signer.
function dadosDoCertificado(certificado, data) {
  const dados = {
    nome: certificado.nome,
    emissor: certificado.issuer,
    serie: hex(certificado.serial),
    validoDe: certificado.notBefore,
    validoAte: certificado.notAfter,
    vencidoHoje: certificado.notAfter.getTime() < Date.now(),
    validoNaData: data ? data >= certificado.notBefore && data <= certificado.notAfter : null,
  };
  if (certificado.cpf !== undefined) dados.cpf = certificado.cpf;
  if (certificado.cnpj !== undefined) dados.cnpj = certificado.cnpj;
  return dados;
}

// The default record of a signer whose certificate was found but whose
// signature cannot be checked: it names the holder, the certificate, its
// issuer's kind and its chain (the certificate is in the file) and stays
// "invalida".
async function registroComCertificado(assinante, data, detalhe, certificado, certificados) {
  const { cadeia } = await percorrerCadeia(certificado, certificados);
  const emissorTipo = tipoEmissor(certificado, certificados);
  return {
    ...registroPadrao(assinante, data, detalhe),
    ...dadosDoCertificado(certificado, data),
    cadeia,
    emissorTipo,
    icpBrasil: emissorTipo === 'icp-brasil',
    tipoDescricao: DESCRICAO_TIPO[emissorTipo],
  };
}

// The chain and which Brazilian root (if any) its self-signed end is.
async function percorrerCadeia(certificado, certificados) {
  const cadeia = { nomes: [certificado.nome], completa: false, elosOk: true, raizIcp: false };
  let raiz;
  let atual = certificado;
  for (let i = 0; i < MAXIMO_ELOS; i++) {
    if (atual.selfSigned) {
      cadeia.completa = true;
      cadeia.raizIcp = ehRaizIcp(atual);
      raiz = tipoDaRaiz(atual);
      if (!(await verificarEmitidoPor(atual, atual))) cadeia.elosOk = false;
      break;
    }
    const emissor = certificados.find((c) => c !== atual && igual(c.subjectDer, atual.issuerDer));
    if (!emissor) break;
    if (!(await verificarEmitidoPor(atual, emissor))) cadeia.elosOk = false;
    cadeia.nomes.push(emissor.nome || emissor.cn || emissor.subject);
    atual = emissor;
  }
  return { cadeia, raiz };
}

/** The checks of one signer against the certificates of its SignedData. */
export async function conferirAssinante(assinante, certificados, documento, dataDeclarada) {
  const serial = semZeroInicial(assinante.serial);
  const certificado = certificados.find((c) => igual(c.issuerDer, assinante.issuerDer) && igual(c.serial, serial));
  const hashResumo = ALGORITMOS_RESUMO[assinante.hashOid];
  if (!certificado) return registroPadrao(assinante, dataDeclarada, T.semCertificado);
  let data = dataDeclarada;
  try {
    const st = atributo(assinante, OID.signingTime);
    if (st) data = lerData(st.valores[0]);
  } catch {
    // an unreadable signing time leaves the declared date
  }
  if (!hashResumo) return registroComCertificado(assinante, data, T.resumoNaoSuportado, certificado, certificados);
  // ECDSA, RSASSA-PSS and the like cannot be checked here: saying "altered" would be false
  // (the digest is still compared: a document changed since is said so)
  if (assinante.algoritmoAssinatura !== OID.rsaEncryption && !Object.hasOwn(ALGORITMOS_ASSINATURA, assinante.algoritmoAssinatura)) {
    let detalhe = `${T.algoritmoNaoSuportado}${descreverAlgoritmoNaoConferido(assinante)}.`;
    const md = assinante.atributosParaVerificar ? atributo(assinante, OID.messageDigest) : undefined;
    let resumoConfere = false;
    if (md && documento) {
      const valor = md.valores[0];
      resumoConfere = igual(await resumir(hashResumo, documento), valor.buf.subarray(valor.cIni, valor.cFim));
      if (!resumoConfere) detalhe = T.alterado;
    }
    const r = await registroComCertificado(assinante, data, detalhe, certificado, certificados);
    if (resumoConfere) soAlgoritmoNaoConferido.add(r);
    return r;
  }

  const politica = politicaDe(assinante);
  const hashAssinatura = ALGORITMOS_ASSINATURA[assinante.algoritmoAssinatura]?.hash ?? hashResumo;

  let integridade = 'ok';
  let detalhe = '';
  let assinaturaConfere;
  if (assinante.atributosParaVerificar) {
    const md = atributo(assinante, OID.messageDigest);
    if (!md) {
      integridade = 'falha';
      detalhe = T.semMessageDigest;
    } else if (documento) {
      const valor = md.valores[0];
      if (!igual(await resumir(hashResumo, documento), valor.buf.subarray(valor.cIni, valor.cFim))) {
        integridade = 'falha';
        detalhe = T.alterado;
      }
    } else {
      integridade = 'sem-documento';
    }
    assinaturaConfere = await verificarRsa(certificado.spki, hashAssinatura, assinante.atributosParaVerificar, assinante.assinatura);
  } else if (documento) {
    assinaturaConfere = await verificarRsa(certificado.spki, hashAssinatura, documento, assinante.assinatura);
  } else {
    // Nothing signed is at hand: the user may still supply the document.
    integridade = 'sem-documento';
    assinaturaConfere = false;
  }
  if (!assinaturaConfere && (assinante.atributosParaVerificar || documento)) {
    integridade = 'falha';
    detalhe ||= T.naoConfere;
  }
  if (integridade === 'sem-documento') detalhe = T.semDocumento;
  if (integridade === 'ok') detalhe = T.integra;

  const { cadeia, raiz } = await percorrerCadeia(certificado, certificados);
  const dados = dadosDoCertificado(certificado, data);
  const { vencidoHoje, validoNaData } = dados;
  const emissorTipo = tipoEmissor(certificado, certificados);

  const notas = [];
  const avisos = [];
  if (!cadeia.completa) notas.push(T.cadeiaParcial);
  if (!cadeia.elosOk) avisos.push(T.elos);
  if (validoNaData === false) avisos.push(T.foraDoPrazo);
  else if (vencidoHoje) avisos.push(T.vencido);
  if (!certificado.usoAssinatura) avisos.push(T.semUso);
  if (emissorTipo === 'govbr') notas.push(T.govbr);
  if (emissorTipo === 'outro') avisos.push(T.outro);
  if (emissorTipo === 'icp-brasil' && !cadeia.completa) avisos.push(T.semRaizIcp);
  if (emissorTipo === 'icp-brasil' && cadeia.completa && !cadeia.raizIcp) avisos.push(T.raizAlheia);
  if (emissorTipo === 'govbr' && raiz !== 'govbr') avisos.push(T.semRaizGovBr);
  if (hashResumo === 'SHA-1') avisos.push(T.sha1);

  let situacao = 'ok';
  if (integridade === 'falha') situacao = 'invalida';
  else if (avisos.length > 0 || integridade === 'sem-documento') situacao = 'atencao';

  return {
    ...dados,
    dataDeclarada: data,
    algoritmoResumo: nomeAlgoritmo(assinante.hashOid),
    algoritmoAssinatura: nomeAlgoritmo(assinante.algoritmoAssinatura),
    integridade,
    assinaturaConfere,
    detalhe,
    icpBrasil: emissorTipo === 'icp-brasil',
    emissorTipo,
    tipoDescricao: DESCRICAO_TIPO[emissorTipo],
    tipoAssinatura: '',
    formato: '',
    politica,
    cadeia,
    avisos,
    notas,
    situacao,
  };
}

// ------------------------------------------------------------------- CMS

// A PDF signature signs the file's byte ranges. A CMS with content of its
// own is tied to them only where the subfilter says how: adbe.pkcs7.sha1
// carries the SHA-1 of the ranges, a time stamp (ETSI.RFC3161) their digest
// in its message imprint. Under any other subfilter (adbe.pkcs7.detached,
// ETSI.CAdES.detached) the content is someone else's document: whoever
// holds an attached .p7s could otherwise put it into any PDF. Null when the
// content is tied to these ranges, else the failure's text.
async function ligacaoComOPdf(sd, subFiltro, faixas) {
  if (!faixas) return T.naoCobre;
  if (subFiltro === 'adbe.pkcs7.sha1') {
    return igual(sd.eContent, await resumir('SHA-1', faixas)) ? null : T.alterado;
  }
  if (subFiltro === 'ETSI.RFC3161') {
    let impressao;
    try {
      if (sd.eContentTipo !== OID_TST_INFO) return T.naoCobre;
      const [algoritmo, valor] = filhos(filhos(ler(sd.eContent))[2]);
      impressao = { hash: ALGORITMOS_RESUMO[lerOid(filhos(algoritmo)[0])], valor: octetos(valor) };
    } catch {
      return T.naoCobre;
    }
    if (!impressao.hash) return T.resumoNaoSuportado;
    return igual(await resumir(impressao.hash, faixas), impressao.valor) ? null : T.alterado;
  }
  return T.naoCobre;
}

/** One result per SignerInfo of a SignedData. Fails with the reader's `ErroAssinatura`. */
export async function conferirCms(bytes, documento, dataDeclarada, formatoPadrao = 'CAdES/PKCS#7', subFiltro = undefined) {
  const sd = lerSignedData(bytes);
  const certificados = [];
  for (const der of sd.certificadosDer) {
    try {
      certificados.push(lerCertificado(der));
    } catch {
      // a certificate that cannot be read is left out
    }
  }
  const doc = sd.eContent ?? documento;
  // Inside a PDF the bytes to judge are the signed ranges, whatever the CMS carries.
  const falhaNoPdf = subFiltro !== undefined && sd.eContent !== undefined ? await ligacaoComOPdf(sd, subFiltro, documento) : null;
  const resultados = [];
  for (const assinante of sd.assinantes) {
    const r = await conferirAssinante(assinante, certificados, doc, dataDeclarada);
    if (falhaNoPdf) {
      r.integridade = 'falha';
      r.detalhe = falhaNoPdf;
      r.situacao = 'invalida';
      soAlgoritmoNaoConferido.delete(r);
    }
    if (atributo(assinante, OID.sigPolicyId)) r.formato = 'CAdES com política (ex.: AD-RB)';
    else if (atributo(assinante, OID.signingCertificateV2) || atributo(assinante, OID_SIGNING_CERTIFICATE)) r.formato = 'CAdES-BES';
    else r.formato = formatoPadrao;
    r.tipoAssinatura = descreverTipoAssinatura(subFiltro, assinante, sd.eContent !== undefined, r.emissorTipo);
    resultados.push(r);
  }
  return resultados;
}

// ------------------------------------------------------------------- PDF

const PADRAO_BYTERANGE = /\/ByteRange\s*\[\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*\]/g;
const PADRAO_SUBFILTRO = /\/SubFilter\s*\/([^\s/>[(<]+)/;
const PADRAO_DATA = /\/M\s*\(D:(\d{4})(\d{2})(\d{2})(\d{2})?(\d{2})?(\d{2})?([Z+-])?(\d{2})?'?(\d{0,2})'?\)/g;
const PADRAO_OBJ = /(?<![A-Za-z])(?:end)?obj(?![A-Za-z])/;
const PADRAO_CAMPO = /\/T\s*\(([^)]*)\)/;

function dataDoPdf(m) {
  const [ano, mes, dia, hora, minuto, segundo] = [1, 2, 3, 4, 5, 6].map((i) => Number(m[i] ?? 0));
  let ms = Date.UTC(ano, mes - 1, dia, hora, minuto, segundo);
  const deslocamento = (Number(m[8] ?? 0) * 60 + Number(m[9] || 0)) * 60000;
  if (m[7] === '+') ms -= deslocamento;
  if (m[7] === '-') ms += deslocamento;
  const data = new Date(ms);
  return Number.isNaN(data.getTime()) ? undefined : data;
}

// The /M of the dictionary holding this /ByteRange (at `pos` in the window):
// the nearest one with no "obj" or "endobj" between them, so a comment's or
// another object's date is never taken for the signature's.
function dataDaAssinatura(janela, pos) {
  let melhor;
  let distancia = Infinity;
  for (const m of janela.matchAll(PADRAO_DATA)) {
    const [de, ate] = m.index < pos ? [m.index + m[0].length, pos] : [pos, m.index];
    if (ate - de >= distancia || PADRAO_OBJ.test(janela.slice(de, ate))) continue;
    melhor = m;
    distancia = ate - de;
  }
  return melhor ? dataDoPdf(melhor) : undefined;
}

function registroFalhaPdf(detalhe, subFiltro, campo) {
  return {
    ...registroPadrao({ serial: new Uint8Array(0) }, undefined, detalhe),
    nome: T.ilegivelNome,
    serie: '',
    algoritmoResumo: '',
    algoritmoAssinatura: '',
    formato: 'PDF',
    subFiltro,
    campo,
  };
}

const ehBrancoOuHex = (b) => /[0-9A-Fa-f\s]/.test(String.fromCharCode(b));

// The gap between the ranges must be "<hex>" right after this dictionary's
// /Contents key; bytes of any other kind there would be unsigned content.
function lacunaValida(bytes, texto, l1, o2) {
  if (bytes[l1] !== 0x3c || bytes[o2 - 1] !== 0x3e) return false;
  for (let i = l1 + 1; i < o2 - 1; i++) if (!ehBrancoOuHex(bytes[i])) return false;
  return /\/Contents\s*$/.test(texto.slice(Math.max(0, l1 - 64), l1));
}

// The CMS at the start of the hex string, with only zeros after it.
function cmsDaLacuna(texto, l1, o2) {
  const digitos = texto.slice(l1 + 1, o2 - 1).replace(/\s/g, '');
  if (digitos.length % 2 !== 0) return null;
  const valor = deHex(digitos);
  const no = ler(valor);
  for (let i = no.fim; i < valor.length; i++) if (valor[i] !== 0) return null;
  return valor.subarray(0, no.fim);
}

/** One result per /ByteRange in the PDF, in file order; never fails. */
export async function conferirPdf(bytes) {
  const texto = latin1(bytes);
  const resultados = [];
  const fins = new Map(); // result → end of its signed ranges
  let marca = 0;
  for (const m of texto.matchAll(PADRAO_BYTERANGE)) {
    if (resultados.length === MAXIMO_ASSINATURAS) break;
    const [o1, l1, o2, l2] = [m[1], m[2], m[3], m[4]].map(Number);
    const pos = m.index;
    const ini = Math.max(marca, Math.min(pos, l1) - 3000);
    const fim = Math.min(texto.length, Math.max(o2, pos) + 600);
    marca = Math.max(pos, o2);
    const janela = texto.slice(ini, fim);
    const subFiltro = PADRAO_SUBFILTRO.exec(janela)?.[1];
    const campo = PADRAO_CAMPO.exec(janela)?.[1];
    const dataDeclarada = dataDaAssinatura(janela, pos - ini);

    const fimAssinado = o2 + l2;
    if (o1 !== 0 || o2 < l1 || fimAssinado > bytes.length || !lacunaValida(bytes, texto, l1, o2)) {
      resultados.push(registroFalhaPdf(T.byteRange, subFiltro, campo));
      continue;
    }
    let cms;
    try {
      cms = cmsDaLacuna(texto, l1, o2);
    } catch {
      cms = null;
    }
    if (!cms) {
      resultados.push(registroFalhaPdf(T.ilegivel, subFiltro, campo));
      continue;
    }
    try {
      const documento = new Uint8Array(l1 + l2);
      documento.set(bytes.subarray(0, l1));
      documento.set(bytes.subarray(o2, fimAssinado), l1);
      const [r] = await conferirCms(cms, documento, dataDeclarada, 'PDF', subFiltro ?? 'desconhecido');
      if (!r) {
        resultados.push(registroFalhaPdf(T.vazia, subFiltro, campo));
        continue;
      }
      if (subFiltro === 'ETSI.CAdES.detached') r.formato = 'PAdES';
      else if (subFiltro === 'adbe.pkcs7.detached') r.formato = 'PDF padrão Adobe (adbe.pkcs7.detached)';
      else r.formato = `PDF (${subFiltro ?? '?'})`;
      r.subFiltro = subFiltro;
      r.campo = campo;
      r.cobreTudo = fimAssinado === bytes.length;
      if (!SUBFILTROS_COMUNS.includes(subFiltro)) r.avisos.push(T.incomum + (subFiltro ?? ''));
      fins.set(r, fimAssinado);
      resultados.push(r);
    } catch (e) {
      resultados.push(registroFalhaPdf(e?.message || T.naoConferiu, subFiltro, campo));
    }
  }
  // What came after each signature, once all are known: only an update
  // signed by a signature of its own can be signature bookkeeping.
  // A signature that signs its own update covers it even in an algorithm
  // this engine does not check; one whose digest or signature fails does not.
  const cobrem = [...fins].filter(([r]) => r.integridade === 'ok' || soAlgoritmoNaoConferido.has(r));
  const acrescimos = new Acrescimos(bytes, cobrem.map(([, f]) => f), texto);
  for (const [r, fim] of fins) {
    if (!r.cobreTudo) {
      if (acrescimos.soDeAssinatura(fim)) r.notas.push(T.acrescimoNormal);
      else r.avisos.push(T.alteradoDepois);
    }
    if (r.situacao === 'ok' && r.avisos.length > 0) r.situacao = 'atencao';
  }
  return resultados;
}

// ------------------------------------------------------------------- files

/** Verifies a signed PDF or a CMS file (DER or PEM); `documento` for a detached .p7s. */
export async function conferirArquivo(nome, bytes, documento) {
  const cabeca = latin1(bytes.subarray(0, 1024));
  if (bytes.length > 4 && bytes[0] !== 0x30 && cabeca.includes('%PDF-')) {
    const assinaturas = await conferirPdf(bytes);
    const avisos = [];
    if (assinaturas.length === 0) avisos.push(T.semAssinaturaPdf);
    if (assinaturas.length === MAXIMO_ASSINATURAS && [...latin1(bytes).matchAll(PADRAO_BYTERANGE)].length > MAXIMO_ASSINATURAS) avisos.push(T.muitas);
    return { tipo: 'pdf', assinaturas, avisos };
  }
  if (bytes[0] === 0x30) {
    try {
      return { tipo: 'p7s', assinaturas: await conferirCms(bytes, documento), avisos: [] };
    } catch (e) {
      if (e instanceof ErroAssinatura) throw e;
    }
  }
  const texto = latin1(bytes);
  if (texto.includes('-----BEGIN PKCS7-----') || texto.includes('-----BEGIN CMS-----')) {
    const der = deBase64(texto.replace(/-----[^-]*-----/g, ''));
    return { tipo: 'p7s', assinaturas: await conferirCms(der, documento), avisos: [] };
  }
  throw new ErroAssinatura('formato', T.naoReconhecido);
}
