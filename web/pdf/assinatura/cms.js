// CMS SignedData (RFC 5652): the builder behind every signature the program
// writes (.p7s files and the value inside signed PDFs), its reader for
// verification and co-signing, and the program's digest function.
// The builder never sees a private key: it hands the DER of the signed
// attributes to the signer object and wraps the signature it returns.

import {
  ErroAssinatura, OID, concat, compararDer, igual, seq, set, setOf, octet, nulo, ctx, tlv, inteiro, oid,
  utcTime, ia5, deHex, ler, exigir, filhos, bruto, conteudo, lerOid, lerInteiro,
} from './der.js';

const MENSAGENS = Object.freeze({
  semConteudo: 'Sem conteúdo para assinar.',
  anexadaSemConteudo: 'Assinatura anexada precisa do conteúdo.',
  semPolitica: 'Este perfil exige uma política de assinatura.',
  naoEhAssinatura: 'O arquivo não é uma assinatura digital (CMS/PKCS#7 SignedData).',
  formatoInesperado: 'Não foi possível ler a assinatura (formato CMS/PKCS#7 inesperado).',
  destacada:
    'Esta assinatura é destacada (não leva o documento dentro). Para acrescentar outra assinatura, assine o documento original com o mesmo perfil.',
  algoritmo: 'Algoritmo de resumo não suportado.',
});

const OID_RESUMO = Object.freeze({
  'SHA-1': OID.sha1,
  'SHA-256': OID.sha256,
  'SHA-384': OID.sha384,
  'SHA-512': OID.sha512,
});

const OID_ADBE_REVOCATION_INFO = '1.2.840.113583.1.1.8';

function oidResumo(nome) {
  const o = OID_RESUMO[nome];
  if (!o) throw new ErroAssinatura('alg', MENSAGENS.algoritmo);
  return o;
}

/** Digest of `dados` with "SHA-1", "SHA-256", "SHA-384" or "SHA-512". */
export async function resumir(nome, dados) {
  oidResumo(nome);
  return new Uint8Array(await globalThis.crypto.subtle.digest(nome, dados));
}

function algoritmoResumo(opcoes) {
  const o = oid(oidResumo(opcoes.hash));
  return opcoes.resumoSemNulo ? seq(o) : seq(o, nulo());
}

function atributo(tipo, ...valores) {
  return seq(oid(tipo), set(...valores));
}

async function resumoDoPedido(pedido) {
  if (pedido.resumo) return pedido.resumo;
  if (pedido.conteudo) return resumir(pedido.opcoes.hash, pedido.conteudo);
  throw new ErroAssinatura('interno', MENSAGENS.semConteudo);
}

async function signingCertificateV2(opcoes, certificado) {
  const ess = [];
  // SHA-256 is the structure's default and is left out (RFC 5035 5.4.1.1)
  if (opcoes.hash !== 'SHA-256') ess.push(seq(oid(oidResumo(opcoes.hash))));
  ess.push(octet(await resumir(opcoes.hash, certificado.der)));
  ess.push(seq(seq(tlv(0xa4, certificado.issuerDer)), inteiro(certificado.serial)));
  return seq(seq(seq(...ess)));
}

function sigPolicyId(politica) {
  return seq(
    oid(politica.oid),
    seq(seq(oid(OID.sha256)), octet(deHex(politica.hashHex))),
    seq(seq(oid(OID.spUri), ia5(politica.uri))),
  );
}

async function montarAtributosCom(pedido, resumo) {
  const { opcoes } = pedido;
  const agora = pedido.agora ?? new Date();
  const lista = [];
  for (const nome of opcoes.atributos ?? []) {
    switch (nome) {
      case 'adbeRevocationInfo':
        lista.push(atributo(OID_ADBE_REVOCATION_INFO, seq()));
        break;
      case 'contentType':
        lista.push(atributo(OID.contentType, oid(OID.data)));
        break;
      case 'signingTime':
        lista.push(atributo(OID.signingTime, utcTime(agora)));
        break;
      case 'cmsAlgorithmProtection':
        lista.push(atributo(OID.cmsAlgorithmProtection,
          seq(algoritmoResumo(opcoes), tlv(0xa1, concat(oid(opcoes.algoritmoAssinatura), nulo())))));
        break;
      case 'messageDigest':
        lista.push(atributo(OID.messageDigest, octet(resumo)));
        break;
      case 'signingCertificateV2':
        lista.push(atributo(OID.signingCertificateV2, await signingCertificateV2(opcoes, pedido.assinador.certificado)));
        break;
      case 'sigPolicyId':
        if (!opcoes.politica) throw new ErroAssinatura('perfil', MENSAGENS.semPolitica);
        lista.push(atributo(OID.sigPolicyId, sigPolicyId(opcoes.politica)));
        break;
      default:
        break; // a name outside the table adds nothing
    }
  }
  return lista;
}

/** The signed-attribute encodings, in the order of `opcoes.atributos`. */
export async function montarAtributos(pedido) {
  return montarAtributosCom(pedido, await resumoDoPedido(pedido));
}

// An element in the indefinite-length form: tag, 0x80, contents, 00 00.
function indefinido(tag, ...partes) {
  return concat(Uint8Array.of(tag, 0x80), ...partes, Uint8Array.of(0, 0));
}

function semRepetir(lista) {
  const saida = [];
  for (const item of lista) if (!saida.some((x) => igual(x, item))) saida.push(item);
  return saida;
}

function conteudoEncapsulado(opcoes, conteudoBytes, ber) {
  if (!opcoes.anexado) return seq(oid(OID.data));
  if (!ber) return seq(oid(OID.data), ctx(0, octet(conteudoBytes)));
  const fragmento = opcoes.fragmento > 0 ? Math.floor(opcoes.fragmento) : 0;
  let octetos;
  if (fragmento > 0) {
    const pedacos = [];
    for (let i = 0; i < conteudoBytes.length; i += fragmento) pedacos.push(octet(conteudoBytes.subarray(i, i + fragmento)));
    octetos = indefinido(0x24, ...pedacos);
  } else {
    octetos = octet(conteudoBytes);
  }
  return indefinido(0x30, oid(OID.data), indefinido(0xa0, octetos));
}

/**
 * Builds a complete ContentInfo holding a SignedData for `pedido`
 * ({opcoes, agora, resumo, conteudo, assinador, existente}). Fails with
 * 'interno' or 'perfil'; failures of the signer pass through unchanged.
 */
export async function montarSignedData(pedido) {
  const { opcoes, assinador, existente } = pedido;
  const resumo = await resumoDoPedido(pedido);
  if (opcoes.anexado && !pedido.conteudo) throw new ErroAssinatura('interno', MENSAGENS.anexadaSemConteudo);
  const atributos = (await montarAtributosCom(pedido, resumo)).sort(compararDer);
  const juntos = concat(...atributos);
  const assinatura = await assinador.assinar(tlv(0x31, juntos), opcoes.hash);
  const certificado = assinador.certificado;
  const algResumo = algoritmoResumo(opcoes);

  const signerInfo = seq(
    inteiro(1),
    seq(certificado.issuerDer, inteiro(certificado.serial)),
    algResumo,
    tlv(0xa0, juntos),
    seq(oid(opcoes.algoritmoAssinatura), nulo()),
    octet(assinatura),
  );
  const resumos = setOf(semRepetir([algResumo, ...(existente?.digestAlgorithms ?? [])]));
  let certificados = [certificado.der];
  if (!opcoes.semCadeia) for (const c of assinador.cadeia ?? []) certificados.push(c.der);
  certificados = semRepetir([...certificados, ...(existente?.certificados ?? [])]);
  if (opcoes.ordemCertificados === 'der') certificados.sort(compararDer);
  const assinantes = setOf([...(existente?.signerInfos ?? []), signerInfo]);

  const ber = opcoes.estilo === 'ber-indefinido';
  const encapsulado = conteudoEncapsulado(opcoes, pedido.conteudo, ber);
  if (!ber) {
    const sd = seq(inteiro(1), resumos, encapsulado, ctx(0, concat(...certificados)), assinantes);
    return seq(oid(OID.signedData), ctx(0, sd));
  }
  const sd = indefinido(0x30, inteiro(1), resumos, encapsulado, indefinido(0xa0, ...certificados), assinantes);
  return indefinido(0x30, oid(OID.signedData), indefinido(0xa0, sd));
}

function lerAssinante(no) {
  const partes = filhos(exigir(no, 0x30));
  let i = 0;
  const versao = lerInteiro(exigir(partes[i++], 0x02));
  const sid = filhos(exigir(partes[i++], 0x30)); // IssuerAndSerialNumber only
  const emissor = exigir(sid[0], 0x30);
  const serial = exigir(sid[1], 0x02);
  const hashOid = lerOid(exigir(filhos(exigir(partes[i++], 0x30))[0], 0x06));
  let atributos = [];
  let atributosParaVerificar;
  if (partes[i]?.tag === 0xa0) {
    const campo = partes[i++];
    atributos = filhos(campo).map((a) => {
      const [tipo, valores] = filhos(exigir(a, 0x30));
      return { oid: lerOid(exigir(tipo, 0x06)), valores: filhos(exigir(valores, 0x31)), bruto: bruto(a) };
    });
    // RFC 5652 5.4: the signature covers the field with its tag turned into SET
    atributosParaVerificar = concat(Uint8Array.of(0x31), bruto(campo).subarray(1));
  }
  const algoritmoAssinatura = lerOid(exigir(filhos(exigir(partes[i++], 0x30))[0], 0x06));
  const assinatura = conteudo(exigir(partes[i++], 0x04));
  return {
    bruto: bruto(no),
    versao,
    issuerDer: bruto(emissor),
    serial: serial.buf.subarray(serial.cIni, serial.cFim),
    hashOid,
    atributos,
    atributosParaVerificar,
    algoritmoAssinatura,
    assinatura,
  };
}

/** Reads a SignedData (DER or indefinite-length BER). Throws `ErroAssinatura` 'formato'. */
export function lerSignedData(bytes) {
  try {
    const info = ler(bytes);
    const partes = filhos(info);
    if (partes[0]?.tag !== 0x06 || lerOid(partes[0]) !== OID.signedData) {
      throw new ErroAssinatura('formato', MENSAGENS.naoEhAssinatura);
    }
    const sd = filhos(exigir(filhos(exigir(partes[1]))[0], 0x30));
    const versao = lerInteiro(exigir(sd[0], 0x02));
    const digestAlgorithms = filhos(exigir(sd[1], 0x31)).map(bruto);
    const encap = filhos(exigir(sd[2], 0x30));
    const eContentTipo = lerOid(exigir(encap[0], 0x06));
    const eContent = encap[1] ? conteudo(exigir(filhos(encap[1])[0])) : undefined;
    let i = 3;
    let certificadosDer = [];
    if (sd[i]?.tag === 0xa0) certificadosDer = filhos(sd[i++]).filter((c) => c.tag === 0x30).map(bruto);
    if (sd[i]?.tag === 0xa1) i++;
    const assinantes = filhos(exigir(sd[i], 0x31)).map(lerAssinante);
    return { versao, digestAlgorithms, eContentTipo, eContent, certificadosDer, assinantes };
  } catch (e) {
    if (e instanceof ErroAssinatura) throw e;
    throw new ErroAssinatura('formato', MENSAGENS.formatoInesperado);
  }
}

/**
 * Reads an attached SignedData for co-signing: `parte` goes to
 * `montarSignedData` as `existente` and `conteudo` as its content.
 * A detached signature fails with 'destacada'.
 */
export function prepararCoassinatura(bytes) {
  const lido = lerSignedData(bytes);
  if (!lido.eContent) throw new ErroAssinatura('destacada', MENSAGENS.destacada);
  return {
    parte: {
      signerInfos: lido.assinantes.map((a) => a.bruto),
      certificados: lido.certificadosDer,
      digestAlgorithms: lido.digestAlgorithms,
    },
    conteudo: lido.eContent,
  };
}
