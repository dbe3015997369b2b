// PKCS#12 (.pfx, .p12) reader and the software signer made from it. The file
// is read on the page: its integrity MAC is checked with the password before
// anything is decrypted, the encrypted parts are opened (./pbe.js), and the
// RSA key goes to the web view's cryptography interface as non-extractable
// signing keys. HMAC and the RSA signature come from the platform.

import { ErroAssinatura, OID, concat, igual, zerar, ler, exigir, filhos, bruto, conteudo, octetos, lerOid, inteiroBytes } from './der.js';
import { lerCertificado } from './certificado.js';
import { erroLiberado } from './perfis.js';
import {
  OIDS_PKCS12, PARAMETROS_KDF, MAXIMO_ITERACOES, MENSAGENS as MENSAGENS_PBE, erro, plataforma, lerIteracoes,
  senhaBmp, derivarPkcs12, decifrarPbe,
} from './pbe.js';

export { OIDS_PKCS12, PARAMETROS_KDF, PRF_PBKDF2, senhaBmp, derivarPkcs12, decifrarPbe } from './pbe.js';

const HASHES_ASSINATURA = Object.freeze(['SHA-1', 'SHA-256', 'SHA-384', 'SHA-512']);

// Iteration counts come from the file: a crafted one must not hold the page
// for hours, nor may a file repeat a costly derivation for part after part.
// Real files are a few kilobytes with a handful of bags and one or two
// encrypted parts.
export const LIMITES = Object.freeze({
  iteracoes: MAXIMO_ITERACOES,
  arquivo: 4 * 1024 * 1024,
  itens: 1000,
  partesCifradas: 8,
});

export const ORIGEM_PFX = 'Arquivo .pfx/.p12 (A1)';

const MENSAGENS = Object.freeze({
  ...MENSAGENS_PBE,
  naoEhPfx: 'Este arquivo não parece ser um certificado digital (.pfx ou .p12).',
  chavePublica: 'Este arquivo de certificado não é do tipo suportado (protegido por chave pública).',
  macAlgoritmo: 'Algoritmo de verificação do certificado não suportado.',
  semChave: 'O arquivo não contém chave privada. Escolha o arquivo .pfx/.p12 do certificado (e não só o .cer).',
  semCert: 'O arquivo não contém o certificado.',
  naoRsa: 'Este certificado não usa chave RSA. Por enquanto só há suporte a certificados RSA (o padrão do ICP-Brasil A1).',
  chaveInesperada: 'Chave privada em formato inesperado.',
  chaveRecusada: 'O navegador/sistema não aceitou a chave privada deste certificado.',
  chaveSemCertificado: 'A chave privada do arquivo não corresponde a nenhum certificado dele.',
  algoritmo: (nome) => `Algoritmo de resumo não suportado: ${nome}`,
  grande: 'O arquivo é grande demais para ser um certificado digital (.pfx ou .p12).',
  itens: 'O arquivo de certificado tem itens demais.',
  falhaAssinar: 'Falha interna ao assinar.',
});

// The contents of an implicitly tagged OCTET STRING: primitive, or its
// pieces joined when constructed.
function octetosImplicitos(no) {
  if (!(no.tag & 0x20)) return conteudo(no);
  return concat(...filhos(no).map(octetos));
}

// ------------------------------------------------------------------ reading

function lerEstruturaExterna(bytes) {
  let partes;
  try {
    const pfx = exigir(ler(bytes), 0x30);
    partes = filhos(pfx);
    exigir(partes[0], 0x02);
    exigir(partes[1], 0x30);
  } catch {
    throw erro('formato', MENSAGENS.naoEhPfx);
  }
  let autenticados;
  try {
    const [tipo, envelope] = filhos(partes[1]);
    if (lerOid(exigir(tipo, 0x06)) !== OIDS_PKCS12.data) throw erro('formato', MENSAGENS.chavePublica);
    autenticados = octetos(filhos(exigir(envelope, 0xa0))[0]);
  } catch (e) {
    if (e instanceof ErroAssinatura) throw e;
    throw erro('formato', MENSAGENS.naoEhPfx);
  }
  return { autenticados, macData: partes[2]?.tag === 0x30 ? partes[2] : undefined };
}

// Writers disagree on the empty password: some derive from no bytes, others
// from the two-byte terminator. Both are tried, in this order.
function candidatosSenha(senha) {
  if (senha.length > 0) return [senhaBmp(senha)];
  return [new Uint8Array(0), new Uint8Array(2)];
}

async function hmac(nome, chave, dados) {
  const subtle = plataforma();
  const k = await subtle.importKey('raw', chave, { name: 'HMAC', hash: nome }, false, ['sign']);
  return new Uint8Array(await subtle.sign('HMAC', k, dados));
}

// The candidate whose MAC matches, or 'senha'. Nothing is decrypted before this.
async function verificarMac(macData, autenticados, candidatos) {
  let resumo;
  let esperado;
  let sal;
  let iteracoes = 1;
  try {
    const [digestInfo, salNo, iteracoesNo] = filhos(macData);
    const [algoritmo, digestNo] = filhos(exigir(digestInfo, 0x30));
    const oidResumo = lerOid(exigir(filhos(exigir(algoritmo, 0x30))[0], 0x06));
    resumo = PARAMETROS_KDF[oidResumo];
    if (!resumo) throw erro('formato', MENSAGENS.macAlgoritmo);
    esperado = octetos(digestNo);
    sal = octetos(salNo);
    if (iteracoesNo) iteracoes = lerIteracoes(iteracoesNo);
  } catch (e) {
    if (e instanceof ErroAssinatura) throw e;
    throw erro('formato', MENSAGENS.naoEhPfx);
  }
  for (const candidato of candidatos) {
    const chave = derivarPkcs12(resumo, candidato, sal, iteracoes, 3, resumo.u);
    let calculado;
    try {
      calculado = await hmac(resumo.nome, chave, autenticados);
    } finally {
      zerar(chave);
    }
    if (igual(calculado, esperado)) return candidato;
  }
  throw erro('senha', MENSAGENS.senha);
}

function lerSafeContents(bytes, bolsas) {
  for (const bolsa of filhos(exigir(ler(bytes), 0x30))) {
    if (bolsas.length >= LIMITES.itens) throw erro('formato', MENSAGENS.itens);
    const [tipo, envelope] = filhos(exigir(bolsa, 0x30));
    bolsas.push({ tipo: lerOid(exigir(tipo, 0x06)), valor: exigir(filhos(exigir(envelope, 0xa0))[0]) });
  }
}

// The bags of the AuthenticatedSafe, in file order. `abertos` collects every
// decrypted buffer, so the caller can overwrite them once the bags are used.
async function lerBolsas(autenticados, senha, senhaBytes, abertos) {
  const bolsas = [];
  const informacoes = filhos(exigir(ler(autenticados), 0x30)).map((info) => {
    const [tipo, envelope] = filhos(exigir(info, 0x30));
    return { tipo: lerOid(exigir(tipo, 0x06)), envelope };
  });
  if (informacoes.length > LIMITES.itens) throw erro('formato', MENSAGENS.itens);
  // counted before the first derivation, so a crafted file fails at once
  if (informacoes.filter((i) => i.tipo === OIDS_PKCS12.encryptedData).length > LIMITES.partesCifradas) {
    throw erro('formato', MENSAGENS.itens);
  }
  for (const { tipo, envelope } of informacoes) {
    if (tipo === OIDS_PKCS12.data) {
      lerSafeContents(octetos(filhos(exigir(envelope, 0xa0))[0]), bolsas);
    } else if (tipo === OIDS_PKCS12.encryptedData) {
      const [, eci] = filhos(exigir(filhos(exigir(envelope, 0xa0))[0], 0x30));
      const [, algoritmo, cifradoNo] = filhos(exigir(eci, 0x30));
      if (!cifradoNo || (cifradoNo.tag !== 0x80 && cifradoNo.tag !== 0xa0)) throw new Error('sem conteúdo cifrado');
      const claro = await decifrarPbe(algoritmo, octetosImplicitos(cifradoNo), senha, senhaBytes);
      abertos.push(claro);
      lerSafeContents(claro, bolsas);
    }
  }
  return bolsas;
}

function moduloDaChave(pkcs8) {
  try {
    const [, algoritmo, chavePrivada] = filhos(exigir(ler(pkcs8), 0x30));
    if (lerOid(exigir(filhos(exigir(algoritmo, 0x30))[0], 0x06)) !== OID.rsaEncryption) {
      throw erro('alg', MENSAGENS.naoRsa);
    }
    const [, n] = filhos(exigir(ler(octetos(chavePrivada)), 0x30));
    return Uint8Array.from(inteiroBytes(exigir(n, 0x02)));
  } catch (e) {
    zerar(pkcs8);
    if (e instanceof ErroAssinatura && e.code === 'alg') throw e;
    throw erro('formato', MENSAGENS.chaveInesperada);
  }
}

async function lerConteudo(autenticados, senha, senhaBytes) {
  const abertos = [];
  const certificados = [];
  let pkcs8;
  try {
    const bolsas = await lerBolsas(autenticados, senha, senhaBytes, abertos);
    for (const { tipo, valor } of bolsas) {
      if (tipo === OIDS_PKCS12.certBag) {
        const [idNo, envelope] = filhos(exigir(valor, 0x30));
        if (lerOid(exigir(idNo, 0x06)) !== OIDS_PKCS12.x509Cert) continue;
        certificados.push(lerCertificado(octetos(filhos(exigir(envelope, 0xa0))[0])));
      } else if (tipo === OIDS_PKCS12.keyBag && !pkcs8) {
        pkcs8 = Uint8Array.from(bruto(exigir(valor, 0x30)));
      } else if (tipo === OIDS_PKCS12.shroudedKeyBag && !pkcs8) {
        const [algoritmo, cifradoNo] = filhos(exigir(valor, 0x30));
        pkcs8 = await decifrarPbe(algoritmo, octetos(cifradoNo), senha, senhaBytes);
      }
    }
  } catch (e) {
    zerar(pkcs8);
    if (e instanceof ErroAssinatura) throw e;
    throw erro('formato', MENSAGENS.conteudo);
  } finally {
    zerar(...abertos);
  }
  if (!pkcs8) throw erro('sem-chave', MENSAGENS.semChave);
  if (certificados.length === 0) {
    zerar(pkcs8);
    throw erro('sem-cert', MENSAGENS.semCert);
  }
  return { certificados, pkcs8, chavePublicaN: moduloDaChave(pkcs8) };
}

/**
 * Reads a PKCS#12 file with its password: `{ certificados, pkcs8,
 * chavePublicaN }`, the key a private copy the caller overwrites. Throws
 * `ErroAssinatura`.
 */
export async function lerPfx(bytes, senha) {
  plataforma();
  if (bytes.length > LIMITES.arquivo) throw erro('formato', MENSAGENS.grande);
  const { autenticados, macData } = lerEstruturaExterna(bytes);
  const candidatos = candidatosSenha(senha);
  try {
    if (macData) return await lerConteudo(autenticados, senha, await verificarMac(macData, autenticados, candidatos));
    // Without a MAC only decryption can tell which empty-password form the
    // writer used: the first that reads wins, else the first one's failure.
    let primeiraFalha;
    for (const candidato of candidatos) {
      try {
        return await lerConteudo(autenticados, senha, candidato);
      } catch (e) {
        primeiraFalha ??= e;
      }
    }
    throw primeiraFalha;
  } finally {
    zerar(...candidatos);
  }
}

// ---------------------------------------------------------------- the holder

function moduloDoCertificado(cert) {
  try {
    const [algoritmo, chave] = filhos(ler(cert.spki));
    if (lerOid(filhos(algoritmo)[0]) !== OID.rsaEncryption || chave.tag !== 0x03) return null;
    const [n] = filhos(ler(chave.buf, chave.cIni + 1, chave.cFim));
    return n.tag === 0x02 ? inteiroBytes(n) : null;
  } catch {
    return null;
  }
}

const MAXIMO_CADEIA = 10;

/**
 * The holder (the certificate whose RSA modulus is the key's) and its issuer
 * chain from the file's certificates, nearest issuer first. A key that matches
 * no certificate fails with 'chave'.
 */
export function escolherTitularECadeia(certificados, modulo) {
  const titular = certificados.find((c) => {
    const n = moduloDoCertificado(c);
    return n !== null && igual(n, modulo);
  });
  if (!titular) throw erro('chave', MENSAGENS.chaveSemCertificado);
  const cadeia = [];
  let atual = titular;
  for (let i = 0; i < MAXIMO_CADEIA && !atual.selfSigned; i++) {
    const emissor = certificados.find((c) => c !== atual && igual(c.subjectDer, atual.issuerDer));
    if (!emissor || emissor === titular || cadeia.includes(emissor)) break;
    cadeia.push(emissor);
    atual = emissor;
  }
  return { titular, cadeia };
}

// ----------------------------------------------------------------- the signer

/**
 * Opens a PKCS#12 file with its password and returns the signer object
 * (`Assinador`) of its holder. Throws `ErroAssinatura` with the codes
 * 'sem-webcrypto', 'formato', 'senha', 'sem-chave', 'sem-cert', 'alg', 'chave'.
 */
export async function abrirPfx(bytes, senha) {
  const { certificados, pkcs8, chavePublicaN } = await lerPfx(bytes, senha);
  let chaves = {};
  let titular;
  let cadeia;
  try {
    ({ titular, cadeia } = escolherTitularECadeia(certificados, chavePublicaN));
    const subtle = plataforma();
    try {
      for (const hash of HASHES_ASSINATURA) {
        chaves[hash] = await subtle.importKey('pkcs8', pkcs8, { name: 'RSASSA-PKCS1-v1_5', hash }, false, ['sign']);
      }
    } catch {
      throw erro('formato', MENSAGENS.chaveRecusada);
    }
  } finally {
    zerar(pkcs8);
  }
  return {
    certificado: titular,
    cadeia,
    tamanhoAssinatura: chavePublicaN.length,
    origem: ORIGEM_PFX,
    async assinar(dados, hash) {
      if (!chaves) throw erroLiberado();
      const chave = Object.hasOwn(chaves, hash) ? chaves[hash] : undefined;
      if (!chave) throw erro('alg', MENSAGENS.algoritmo(hash));
      const subtle = plataforma();
      try {
        return new Uint8Array(await subtle.sign('RSASSA-PKCS1-v1_5', chave, dados));
      } catch {
        throw erro('interno', MENSAGENS.falhaAssinar);
      }
    },
    liberar() {
      chaves = null;
    },
  };
}
