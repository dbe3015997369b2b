// X.509 certificate reader and the Brazilian (ICP-Brasil) identity shown for
// a certificate: holder, CPF/CNPJ, responsible person, type and class, OAB.

import {
  ErroAssinatura, OID, NOMES_OID, ler, exigir, filhos, conteudo, lerOid, lerTexto, lerData, inteiroBytes,
  igual, latin1, hex, comoBytes,
} from './der.js';
import { tipoDaRaiz } from './raizes.js';

const MENSAGEM_FORMATO = 'Não foi possível ler o certificado (formato inesperado).';

/** Certificate signature algorithms that `verificarEmitidoPor` can check, by OID. */
export const ALGORITMOS_ASSINATURA = Object.freeze({
  [OID.sha1WithRSA]: Object.freeze({ hash: 'SHA-1', nome: 'sha1WithRSAEncryption' }),
  [OID.sha256WithRSA]: Object.freeze({ hash: 'SHA-256', nome: 'sha256WithRSAEncryption' }),
  [OID.sha384WithRSA]: Object.freeze({ hash: 'SHA-384', nome: 'sha384WithRSAEncryption' }),
  [OID.sha512WithRSA]: Object.freeze({ hash: 'SHA-512', nome: 'sha512WithRSAEncryption' }),
});

/** Digest algorithm OID → digest name. */
export const ALGORITMOS_RESUMO = Object.freeze({
  [OID.sha1]: 'SHA-1',
  [OID.sha256]: 'SHA-256',
  [OID.sha384]: 'SHA-384',
  [OID.sha512]: 'SHA-512',
});

const EXT = Object.freeze({
  basicConstraints: '2.5.29.19',
  certificatePolicies: '2.5.29.32',
  subjectAltName: '2.5.29.17',
  keyUsage: '2.5.29.15',
  subjectKeyIdentifier: '2.5.29.14',
  authorityKeyIdentifier: '2.5.29.35',
});

const ICP = Object.freeze({
  titular: '2.16.76.1.3.1',
  responsavelNome: '2.16.76.1.3.2',
  cnpj: '2.16.76.1.3.3',
  responsavelDados: '2.16.76.1.3.4',
});
const PREFIXO_OAB = '2.16.76.1.4.2.1.';

function lerNome(no) {
  const atributos = [];
  for (const rdn of filhos(exigir(no, 0x30))) {
    for (const atv of filhos(exigir(rdn, 0x31))) {
      const [tipo, valor] = filhos(exigir(atv, 0x30));
      exigir(tipo, 0x06);
      exigir(valor);
      atributos.push({ oid: lerOid(tipo), valor: lerTexto(valor) });
    }
  }
  return atributos;
}

function textoNome(atributos) {
  return atributos.map((a) => `${NOMES_OID[a.oid] ?? a.oid}=${a.valor}`).join(', ');
}

function lerOutrosNomes(extnValue) {
  const lista = [];
  for (const geral of filhos(exigir(ler(extnValue), 0x30))) {
    if (geral.tag !== 0xa0) continue; // only otherName; e-mail, DNS, directory names are skipped
    const [tipo, envelope] = filhos(geral);
    exigir(tipo, 0x06);
    let valor = '';
    if (envelope) {
      exigir(envelope, 0xa0);
      const [dentro] = filhos(envelope);
      if (dentro) valor = dentro.tag === 0x04 ? latin1(conteudo(dentro)) : lerTexto(dentro);
    }
    lista.push({ oid: lerOid(tipo), valor });
  }
  return lista;
}

function lerExtensoes(no, cert) {
  const porOid = new Map();
  for (const ext of filhos(exigir(no, 0x30))) {
    const partes = filhos(exigir(ext, 0x30));
    exigir(partes[0], 0x06);
    exigir(partes[1]);
    const valor = exigir(partes[partes.length - 1], 0x04);
    porOid.set(lerOid(partes[0]), conteudo(valor)); // a repeated extension: the later one wins
  }
  const bc = porOid.get(EXT.basicConstraints);
  if (bc) {
    const [primeiro] = filhos(exigir(ler(bc), 0x30));
    cert.ca = !!primeiro && primeiro.tag === 0x01 && primeiro.cFim > primeiro.cIni && primeiro.buf[primeiro.cIni] !== 0;
  }
  const politicas = porOid.get(EXT.certificatePolicies);
  if (politicas) {
    for (const info of filhos(exigir(ler(politicas), 0x30))) {
      cert.policies.push(lerOid(exigir(filhos(exigir(info, 0x30))[0], 0x06)));
    }
  }
  const san = porOid.get(EXT.subjectAltName);
  if (san) cert.otherNames = lerOutrosNomes(san);
  const ku = porOid.get(EXT.keyUsage);
  if (ku) {
    const bits = conteudo(exigir(ler(ku), 0x03));
    cert.usoAssinatura = bits.length >= 2 && (bits[1] & 0xc0) !== 0;
  }
  const ski = porOid.get(EXT.subjectKeyIdentifier);
  if (ski) cert.subjectKeyId = conteudo(exigir(ler(ski), 0x04));
  const aki = porOid.get(EXT.authorityKeyIdentifier);
  if (aki) {
    const id = filhos(exigir(ler(aki), 0x30)).find((f) => f.tag === 0x80);
    if (id) cert.authorityKeyId = conteudo(id);
  }
}

function preencherIdentidade(cert) {
  for (const { oid, valor } of cert.otherNames) {
    if (oid === ICP.titular && valor.length >= 19) cert.cpf = valor.slice(8, 19);
    else if (oid === ICP.responsavelNome) cert.responsavelNome = valor.trim();
    else if (oid === ICP.cnpj && valor.length >= 14) cert.cnpj = valor.slice(0, 14);
    else if (oid === ICP.responsavelDados && valor.length >= 19) cert.responsavelCpf = valor.slice(8, 19);
  }
  const m = /:(\d+)$/.exec(cert.cn);
  if (m && m[1].length === 11 && cert.cpf === undefined) cert.cpf = m[1];
  if (m && m[1].length === 14 && cert.cnpj === undefined) cert.cnpj = m[1];
  cert.nome = cert.cn.replace(/:\d{11,14}$/, '').trim() || cert.subject;
}

/**
 * Parses a certificate from its DER bytes (bytes after the Certificate are
 * ignored). Every byte field is a view into one private copy of the input.
 * Throws `ErroAssinatura` 'formato'.
 */
export function lerCertificado(bytes) {
  const copia = Uint8Array.from(comoBytes(bytes));
  try {
    const raiz = exigir(ler(copia), 0x30);
    const [tbsNo, algNo, assinaturaNo] = filhos(raiz);
    exigir(tbsNo, 0x30);
    exigir(algNo, 0x30);
    exigir(assinaturaNo, 0x03);
    const campos = filhos(tbsNo);
    let i = 0;
    if (campos[0]?.tag === 0xa0) i++;
    const serialNo = exigir(campos[i++], 0x02);
    exigir(campos[i++], 0x30); // inner signature algorithm: only the outer one is kept
    const issuerNo = exigir(campos[i++], 0x30);
    const validadeNo = exigir(campos[i++], 0x30);
    const subjectNo = exigir(campos[i++], 0x30);
    const spkiNo = exigir(campos[i++], 0x30);
    const extensoesNo = campos.slice(i).find((c) => c.tag === 0xa3);
    const [deNo, ateNo] = filhos(validadeNo);
    exigir(deNo);
    exigir(ateNo);
    const subjectRdns = lerNome(subjectNo);
    const issuerRdns = lerNome(issuerNo);
    const assinatura = conteudo(assinaturaNo);
    if (assinatura.length < 1) throw new Error('BIT STRING vazia');
    const cert = {
      der: copia.subarray(raiz.ini, raiz.fim),
      tbs: copia.subarray(tbsNo.ini, tbsNo.fim),
      serial: inteiroBytes(serialNo),
      issuerDer: copia.subarray(issuerNo.ini, issuerNo.fim),
      subjectDer: copia.subarray(subjectNo.ini, subjectNo.fim),
      issuer: textoNome(issuerRdns),
      subject: textoNome(subjectRdns),
      cn: subjectRdns.find((a) => a.oid === '2.5.4.3')?.valor ?? '',
      nome: '',
      notBefore: lerData(deNo),
      notAfter: lerData(ateNo),
      spki: copia.subarray(spkiNo.ini, spkiNo.fim),
      sigAlgOid: lerOid(exigir(filhos(algNo)[0], 0x06)),
      signature: assinatura.subarray(1),
      ca: false,
      selfSigned: false,
      policies: [],
      cpf: undefined,
      cnpj: undefined,
      responsavelNome: undefined,
      responsavelCpf: undefined,
      otherNames: [],
      subjectRdns,
      usoAssinatura: true,
      subjectKeyId: undefined,
      authorityKeyId: undefined,
    };
    cert.selfSigned = igual(cert.issuerDer, cert.subjectDer);
    if (extensoesNo) lerExtensoes(exigir(filhos(extensoesNo)[0], 0x30), cert);
    preencherIdentidade(cert);
    return cert;
  } catch (e) {
    if (e instanceof ErroAssinatura) throw e;
    throw new ErroAssinatura('formato', MENSAGEM_FORMATO);
  }
}

// -------------------------------------------------------------- number texts

export function formatarCpf(cpf) {
  const c = cpf ?? '';
  return `${c.slice(0, 3)}.${c.slice(3, 6)}.${c.slice(6, 9)}-${c.slice(9, 11)}`;
}

export function mascararCpf(cpf) {
  if (typeof cpf !== 'string' || cpf.length !== 11) return '';
  return `***.${cpf.slice(3, 6)}.${cpf.slice(6, 9)}-**`;
}

export function formatarCnpj(cnpj) {
  if (typeof cnpj !== 'string' || cnpj.length !== 14) return '';
  return `${cnpj.slice(0, 2)}.${cnpj.slice(2, 5)}.${cnpj.slice(5, 8)}/${cnpj.slice(8, 12)}-${cnpj.slice(12, 14)}`;
}

export function mascararCnpj(cnpj) {
  const c = cnpj ?? '';
  return `**.${c.slice(2, 5)}.${c.slice(5, 8)}/${c.slice(8, 12)}-**`;
}

/** The value of the first "CN=" of a name text, up to the next comma; the whole text without one. */
export function nomeDoEmissor(issuer) {
  const m = /(?:^|, )CN=([^,]*)/.exec(issuer);
  return m ? m[1] : issuer;
}

/** The ICP-Brasil class (A1..A4, S1..S4, T1..T4) from the first policy that names one, or "". */
export function classeIcp(policies) {
  for (const p of policies ?? []) {
    const m = /^2\.16\.76\.1\.2\.(\d+)(?:\.|$)/.exec(p);
    if (!m) continue;
    const n = Number(m[1]);
    if (n >= 1 && n <= 4) return `A${n}`;
    if (n >= 101 && n <= 104) return `S${n - 100}`;
    if (n >= 201 && n <= 204) return `T${n - 200}`;
  }
  return '';
}

const SEPARADOR_OAB = '\\s*[/ -]?\\s*';
const OAB_NUMERO_UF = new RegExp(`^(\\d{1,9})${SEPARADOR_OAB}([A-Za-z]{2})$`);
const OAB_UF_NUMERO = new RegExp(`^([A-Za-z]{2})${SEPARADOR_OAB}(\\d{1,9})$`);

function formatoOab(uf, numero) {
  return `OAB/${uf.toUpperCase()} nº ${numero.replace(/^0+(?=\d)/, '')}`;
}

/** The OAB registration of a certificate, or null. */
export function inscricaoOab(cert) {
  const candidatos = [
    ...(cert.otherNames ?? []).filter((a) => a.oid.startsWith(PREFIXO_OAB)),
    ...(cert.subjectRdns ?? []).filter((a) => a.oid.startsWith(PREFIXO_OAB)),
  ];
  for (const { valor } of candidatos) {
    const texto = valor.trim();
    if (!texto) continue;
    let m = OAB_NUMERO_UF.exec(texto);
    if (m) return formatoOab(m[2], m[1]);
    m = OAB_UF_NUMERO.exec(texto);
    if (m) return formatoOab(m[1], m[2]);
    return `OAB: ${texto}`;
  }
  const ou = (cert.subjectRdns ?? []).find((a) => a.oid === '2.5.4.11' && /(?<![\p{L}\p{N}_])OAB(?![\p{L}\p{N}_])/iu.test(a.valor));
  return ou ? ou.valor : null;
}

export function ehCertificadoIcp(cert) {
  return (
    cert.policies.some((p) => p.startsWith('2.16.76.1.2.')) ||
    cert.issuer.toLowerCase().includes('o=icp-brasil') ||
    cert.subject.toLowerCase().includes('icp-brasil')
  );
}

/** A self-signed certificate that is one of the Brazilian roots, by the hash of its DER (the name proves nothing). */
export function ehRaizIcp(cert) {
  return tipoDaRaiz(cert) === 'icp-brasil';
}

function tipoCertificado(cert) {
  if (/gov-br|govbr|governo federal do brasil/i.test(cert.issuer)) return 'Certificado gov.br';
  if (!ehCertificadoIcp(cert)) return '';
  const base = cert.cnpj !== undefined ? 'e-CNPJ' : cert.cpf !== undefined ? 'e-CPF' : 'Certificado ICP-Brasil';
  const classe = classeIcp(cert.policies);
  return classe ? `${base} ${classe}` : base;
}

/** The texts shown for a certificate (card, stamp, reports). Never fails. */
export function identificarCertificado(cert) {
  let documento = null;
  let responsavel = null;
  if (cert.cnpj !== undefined) {
    documento = { rotulo: 'CNPJ', valor: formatarCnpj(cert.cnpj), mascarado: mascararCnpj(cert.cnpj) };
    if (cert.responsavelNome !== undefined || cert.responsavelCpf !== undefined) {
      let texto = cert.responsavelNome ?? '';
      if (cert.responsavelCpf !== undefined) texto += ` (CPF ${formatarCpf(cert.responsavelCpf)})`;
      responsavel = texto.trim() || null;
    }
  } else if (cert.cpf !== undefined) {
    documento = { rotulo: 'CPF', valor: formatarCpf(cert.cpf), mascarado: mascararCpf(cert.cpf) };
  }
  const serieCompleta = hex(cert.serial).toUpperCase();
  return {
    titular: cert.nome,
    documento,
    responsavel,
    tipo: tipoCertificado(cert),
    emissor: nomeDoEmissor(cert.issuer),
    serie: serieCompleta.length > 20 ? `${serieCompleta.slice(0, 8)}…${serieCompleta.slice(-8)}` : serieCompleta,
    serieCompleta,
    validoDe: cert.notBefore,
    validoAte: cert.notAfter,
    oab: inscricaoOab(cert),
  };
}

/** RSASSA-PKCS1-v1_5 check of `assinatura` over `dados`; false on any failure. */
export async function verificarRsa(spki, hash, dados, assinatura) {
  try {
    const subtle = globalThis.crypto?.subtle;
    if (!subtle) return false;
    const chave = await subtle.importKey('spki', spki, { name: 'RSASSA-PKCS1-v1_5', hash }, false, ['verify']);
    return await subtle.verify('RSASSA-PKCS1-v1_5', chave, assinatura, dados);
  } catch {
    return false;
  }
}

/** Whether `emissor`'s key signed `cert` (RSA with SHA-1/2 only); false on any bad argument. */
export async function verificarEmitidoPor(cert, emissor) {
  try {
    if (!Object.hasOwn(ALGORITMOS_ASSINATURA, cert.sigAlgOid)) return false;
    return await verificarRsa(emissor.spki, ALGORITMOS_ASSINATURA[cert.sigAlgOid].hash, cert.tbs, cert.signature);
  } catch {
    return false;
  }
}
