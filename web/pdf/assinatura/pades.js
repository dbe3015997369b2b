// assinatura/: the signing core (DER, certificates, CMS, profiles, PAdES, PKCS#12 and its ciphers, the installed-certificate signer, verification).
//
// Signing a PDF by appending one incremental update: a signature field
// merged with its widget, the signature dictionary with a reserved /Contents,
// the appearance (empty or the visible stamp), the changed page, catalog and
// (optionally) information dictionary, and a new cross-reference section.
// The input's bytes are never changed: the result is the input, one line
// feed and the update, with the byte range and the CMS written in place.

import { ErroAssinatura, concat, deBase64, deLatin1, hex, latin1 } from './der.js';
import { LeitorPdf, CadeiaPdf, DicionarioPdf, NomePdf, RefPdf, serializarPdf } from '../leitor-pdf/index.js';
import { identificarCertificado } from './certificado.js';
import { montarSignedData, resumir } from './cms.js';
import { montarEntradaCarimbo, desenharCarimbo, deslocamentoUtc, numeroCurto } from '../carimbo/carimbo.js';
import { caixaVisivel, caixaExibida, limitarNaPagina, posicaoAncorada, paraEspacoDoUsuario } from '../carimbo/geometria.js';
import { logoImagem, logoMascara, LADO_LOGO } from '../carimbo/logo.js';
import { estadoAssinaturas, erroDocMdp } from './estado-assinaturas.js';
import { textoPdf } from '../../shared/winAnsi.js';

export { inspecionarPdf, nivelDocMdp } from './estado-assinaturas.js';

const MENSAGENS = Object.freeze({
  semPdf: 'Perfil sem configuração de PDF.',
  grandeDemais: 'PDF grande demais para assinar.',
  naoCoube: 'A assinatura não coube no espaço reservado.',
  paginaInvalida: (n) => `As medidas da página ${n} deste PDF são inválidas: não dá para pôr o carimbo nela.`,
});

const RESERVA_PADRAO = 8192;
const TAMANHO_RESUMO = Object.freeze({ 'SHA-1': 20, 'SHA-256': 32, 'SHA-384': 48, 'SHA-512': 64 });
const TAMANHO_FAIXA = 80;
const POSICAO_PADRAO = 'inferior-direita';
// The most indirect objects a PDF file may hold (the format's documented
// limit): a trailer /Size beyond it names no object and is not followed.
const MAIOR_NUMERO_OBJETO = 8_388_607;
// Readers keep object numbers in 32 bits: an entry numbered beyond names an
// object none of them can reach.
const MAIOR_NUMERO_LIDO = 0x7fffffff;
// Offsets of an uncompressed cross-reference stream take 4 bytes.
const MAIOR_OFFSET_FLUXO = 0xffffffff;
// A complete zlib stream of nothing: the appearance of an invisible signature.
const APARENCIA_VAZIA = Uint8Array.of(0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01);
const HELVETICA = '<</Type/Font/BaseFont/Helvetica/Encoding/WinAnsiEncoding/Name/Helv/Subtype/Type1>>';
const HELVETICA_NEGRITO = '<</Type/Font/BaseFont/Helvetica-Bold/Encoding/WinAnsiEncoding/Name/HelvB/Subtype/Type1>>';
const ZAPF = '<</Type/Font/BaseFont/ZapfDingbats/Name/ZaDb/Subtype/Type1>>';
const REFERENCIA_SERPRO = ['/Reference [<<', '/Type /SigRef', '/TransformMethod /DocMDP', '/TransformParams <<', '/Type /TransformParams', '/P 2', '/V /1.2', '>>', '>>', ']'];

const dois = (n) => String(n).padStart(2, '0');
const nome = (n) => new NomePdf(n);
const ref = (num) => new RefPdf(num, 0);

/** "D:20250304102233-03'00'": a date in local time with its offset from UTC. */
export function dataPdf(data) {
  return `D:${String(data.getFullYear()).padStart(4, '0')}${dois(data.getMonth() + 1)}${dois(data.getDate())}`
    + `${dois(data.getHours())}${dois(data.getMinutes())}${dois(data.getSeconds())}${deslocamentoUtc(data)}`;
}

/** A text as a PDF string: literal when printable ASCII, else UTF-16BE hexadecimal with its byte-order mark. */
export function textoPdfUnicode(texto) {
  const t = String(texto ?? '');
  if (/^[\x20-\x7e]*$/.test(t)) return textoPdf(t);
  let s = '<FEFF';
  for (let i = 0; i < t.length; i++) s += t.charCodeAt(i).toString(16).toUpperCase().padStart(4, '0');
  return `${s}>`;
}

function estilo(pdf) {
  if (pdf.estiloSerpro) return 'serpro';
  if (pdf.estiloAdobe) return 'adobe';
  return 'padrao';
}

// The page the stamp goes on: −1 (or a page beyond the last) is the last
// page, 0 and below the first; a value that is no finite number counts as −1.
function paginaDoCarimbo(pedida, total) {
  let p = typeof pedida === 'number' && Number.isFinite(pedida) ? Math.trunc(pedida) : -1;
  if (p < 0 || p > total) p = total;
  return Math.max(1, p);
}

function nomeDoCampo(pdf, existentes) {
  const base = pdf.nomeCampo || 'Assinatura';
  if (pdf.nomeCampo && !existentes.has(pdf.nomeCampo)) return pdf.nomeCampo;
  for (let i = 1; ; i++) if (!existentes.has(`${base}${i}`)) return `${base}${i}`;
}

const numeroAte = (n, limite) => Number.isInteger(n) && n >= 0 && n <= limite;

// The first object number the update may use: past the largest /Size and the
// highest number of the cross-reference. A /Size that is no whole number or
// beyond the format's limit is a damaged trailer's and is not followed (it
// gave object numbers like "7.5" or "Infinity"), nor is an entry no reader
// can reach; every other entry is, so nothing existing is ever reused.
function primeiroLivre(leitor) {
  let maior = -1;
  for (const n of leitor.xref.keys()) if (numeroAte(n, MAIOR_NUMERO_LIDO) && n > maior) maior = n;
  const tamanho = numeroAte(leitor.tamanho, MAIOR_NUMERO_OBJETO + 1) ? leitor.tamanho : 0;
  return Math.max(tamanho, maior + 1);
}

// Object numbers of the update, handed out in order from the first free one.
function alocador(primeiro) {
  let proximo = primeiro;
  return () => proximo++;
}

// The visible stamp: content, appearance dictionary text and widget
// rectangle, placed on the page as displayed and turned into page space.
function montarCarimbo(carimbo, pagina, numeroPagina, perfil, assinador, agora, numeros) {
  const entrada = montarEntradaCarimbo(carimbo, identificarCertificado(assinador.certificado),
    { nomeCompleto: perfil.nomeCompleto, nomeCarimbo: perfil.nomeCarimbo, hash: perfil.cms.hash }, agora);
  const { conteudo, usaLogo, largura, altura } = desenharCarimbo(entrada);
  const visivel = caixaVisivel(pagina.mediaBox, pagina.cropBox);
  const exibida = caixaExibida(visivel, pagina.rotacao);
  const r = carimbo.retangulo;
  let lugar;
  if (r && Number.isFinite(r.esquerda) && Number.isFinite(r.topo)) lugar = { esquerda: r.esquerda, topo: r.topo };
  else lugar = posicaoAncorada(exibida, carimbo.posicao || POSICAO_PADRAO, largura, altura);
  // an anchored place on a page smaller than the stamp and its margins is kept on the page too
  lugar = limitarNaPagina(exibida, lugar.esquerda, lugar.topo, largura, altura);
  const { rect, matriz } = paraEspacoDoUsuario(visivel, pagina.rotacao, { ...lugar, largura, altura });
  // a page box so far out that the stamp's size is lost in rounding (or overflows) cannot take it
  const [lx, ly] = matriz && matriz[0] === 0 ? [altura, largura] : [largura, altura];
  const exato = rect.every(Number.isFinite) && Math.abs(rect[2] - rect[0] - lx) <= 0.02 && Math.abs(rect[3] - rect[1] - ly) <= 0.02;
  if (!exato) throw new ErroAssinatura('pdf', MENSAGENS.paginaInvalida(numeroPagina));
  const dados = deLatin1(conteudo);
  let dic = `<</Type/XObject/Subtype/Form/BBox[0 0 ${numeroCurto(largura)} ${numeroCurto(altura)}]`;
  if (matriz) dic += `/Matrix[${matriz.join(' ')}]`;
  dic += `/Resources<</Font<</Helv ${numeros.helv} 0 R/HelvB ${numeros.helvB} 0 R>>`;
  if (usaLogo) dic += `/XObject<</Logo ${numeros.logo} 0 R>>`;
  dic += `>>/Length ${dados.length}>>stream\n`;
  return { rect, corpo: concat(deLatin1(dic), dados, deLatin1('\nendstream')) };
}

function aparenciaVazia() {
  return concat(
    deLatin1('<</Type/XObject/Subtype/Form/Resources<<>>/BBox[0 0 0 0]/FormType 1/Matrix [1 0 0 1 0 0]/Length 8/Filter/FlateDecode>>stream\n'),
    APARENCIA_VAZIA,
    deLatin1('\nendstream'),
  );
}

function imagem(dicionario, dados) {
  return concat(deLatin1(`${dicionario}/Length ${dados.length}>>stream\n`), dados, deLatin1('\nendstream'));
}

// The signature dictionary's text with the offsets of the byte-range
// placeholder and of the "<" that opens /Contents.
function textoAssinatura(layout, campos) {
  const { subFilter, razaoLocal, nomeTexto, dataTexto, zeros, itext, serpro } = campos;
  const partes = [];
  let tamanho = 0;
  let posFaixa = -1;
  let posConteudo = -1;
  const por = (s) => {
    partes.push(s);
    tamanho += s.length;
  };
  const faixa = () => {
    posFaixa = tamanho;
    por('#'.repeat(TAMANHO_FAIXA));
  };
  const conteudo = (antes) => {
    por(antes);
    posConteudo = tamanho;
    por(`<${zeros}>`);
  };
  const nomePdf = itext ? '' : `/Name${nomeTexto}`;
  if (layout === 'serpro') {
    por(['<<', '/Type /Sig', '/Filter /Adobe.PPKLite', `/SubFilter /${subFilter}`, `/Name ${serpro.nome}`,
      `/Location ${serpro.local}`, `/Reason ${serpro.motivo}`, `/M ${dataTexto}`, ...(serpro.certificar ? REFERENCIA_SERPRO : []), ''].join('\n'));
    conteudo('/Contents ');
    por('\n/ByteRange ');
    faixa();
    por('\n>>');
  } else if (layout === 'adobe') {
    por('<</ByteRange');
    faixa();
    conteudo('/Contents');
    por(`/Filter/Adobe.PPKLite${razaoLocal}/M${dataTexto}${nomePdf}/SubFilter/${subFilter}/Type/Sig>>`);
  } else {
    por(`<</Type/Sig/Filter/Adobe.PPKLite/SubFilter/${subFilter}${razaoLocal}${nomePdf}/M${dataTexto}/ByteRange `);
    faixa();
    conteudo(' /Contents ');
    por('>>');
  }
  return { texto: partes.join(''), posFaixa, posConteudo };
}

function textoFaixa(layout, faixa) {
  const numeros = faixa.join(' ');
  if (layout === 'serpro') return `[${numeros}]`;
  if (layout === 'adobe') return `[ ${numeros}]`;
  return `[${numeros} ]`;
}

function aleatorios(n) {
  return globalThis.crypto.getRandomValues(new Uint8Array(n));
}

function novoId(leitor) {
  const atual = leitor.resolver(leitor.trailer.get('ID'));
  const primeiro = Array.isArray(atual) ? leitor.resolver(atual[0]) : undefined;
  const base = primeiro instanceof CadeiaPdf ? primeiro.bytes : aleatorios(16);
  return `[<${hex(base)}><${hex(aleatorios(16))}>]`;
}

// Consecutive numbers in runs: [[first, count], …] of sorted numbers.
function sequencias(numeros) {
  const runs = [];
  for (const n of numeros) {
    const ultima = runs[runs.length - 1];
    if (ultima && ultima[0] + ultima[1] === n) ultima[1]++;
    else runs.push([n, 1]);
  }
  return runs;
}

/**
 * Signs a PDF with a profile (`PerfilAssinatura` with its `pdf` part) and a
 * signer (`Assinador`). `opcoes`: `agora` (default now), `carimbo`
 * (`OpcoesCarimbo`, or nothing for an invisible signature), `motivo`,
 * `local`. Resolves to the signed file's bytes. Fails with `ErroAssinatura`:
 * "perfil", the reader's codes, "docmdp", "pdf" (byte range too long),
 * "interno" (the CMS did not fit), and the signer's own failures unchanged.
 */
export async function assinarPdf(bytes, perfil, assinador, opcoes = {}) {
  const pdf = perfil.pdf;
  if (!pdf) throw new ErroAssinatura('perfil', MENSAGENS.semPdf);
  const agora = opcoes.agora ?? new Date();
  if (!(agora instanceof Date) || !Number.isFinite(agora.getTime())) throw new RangeError(`data de assinatura inválida: ${agora}`);
  const layout = estilo(pdf);
  const serpro = layout === 'serpro';
  const itext = Boolean(pdf.estiloIText);
  const carimbo = opcoes.carimbo ?? null;

  const leitor = new LeitorPdf(bytes);
  if (estadoAssinaturas(leitor).docMdp === 1) throw erroDocMdp();
  const raizRef = leitor.trailer.get('Root');
  const numeroPagina = carimbo ? paginaDoCarimbo(carimbo.pagina, leitor.totalPaginas()) : 1;
  const pagina = leitor.paginaObj(numeroPagina);

  const proximo = alocador(primeiroLivre(leitor));
  const numAssinatura = proximo();
  const numAparencia = proximo();
  const numCampo = proximo();

  const catalogo = leitor.raiz.clone();
  const formOriginal = leitor.resolver(catalogo.get('AcroForm'));
  const form = formOriginal instanceof DicionarioPdf ? formOriginal.clone() : new DicionarioPdf();
  const camposOriginais = leitor.resolver(form.get('Fields'));
  const campos = Array.isArray(camposOriginais) ? [...camposOriginais] : [];
  const existentes = new Set();
  let temCampoDeAssinatura = false;
  for (const c of campos) {
    const d = leitor.resolver(c);
    if (!(d instanceof DicionarioPdf)) continue;
    const t = leitor.resolver(d.get('T'));
    if (t instanceof CadeiaPdf) existentes.add(latin1(t.bytes));
    const ft = leitor.resolver(d.get('FT'));
    if (ft instanceof NomePdf && ft.n === 'Sig') temCampoDeAssinatura = true;
  }
  const nomeCampo = nomeDoCampo(pdf, existentes);
  campos.push(ref(numCampo));
  form.set('Fields', campos);

  const sigFlags = leitor.resolver(form.get('SigFlags'));
  form.m.delete('SigFlags');
  if (!form.has('DA') && !serpro) form.set('DA', new CadeiaPdf(deLatin1('/Helv 0 Tf 0 g ')));
  const semDR = !(leitor.resolver(form.get('DR')) instanceof DicionarioPdf);
  const numeros = {};
  if ((semDR && !serpro) || carimbo) numeros.helv = proximo();
  if (carimbo) {
    numeros.helvB = proximo();
    numeros.logo = proximo();
    numeros.mascara = proximo();
  }
  if (semDR && itext) numeros.zapf = proximo();
  if (semDR && serpro) {
    form.set('DR', new DicionarioPdf([['ProcSet', ['PDF', 'Text', 'ImageB', 'ImageC', 'ImageI'].map(nome)]]));
  } else if (semDR) {
    const fontes = new DicionarioPdf([['Helv', ref(numeros.helv)]]);
    if (itext) fontes.set('ZaDb', ref(numeros.zapf));
    form.set('DR', new DicionarioPdf([['Font', fontes]]));
  }
  // flags are bits of a 32-bit word: anything else counts as none
  const flags = Number.isInteger(sigFlags) && sigFlags >= 0 && sigFlags <= 0xffffffff ? sigFlags : 0;
  form.set('SigFlags', (flags | 3) >>> 0);
  catalogo.set('AcroForm', form);

  if (pdf.declararPades) {
    const atual = leitor.resolver(catalogo.get('Extensions'));
    const extensoes = atual instanceof DicionarioPdf ? atual.clone() : new DicionarioPdf();
    extensoes.set('ESIC', new DicionarioPdf([['BaseVersion', nome('1.7')], ['ExtensionLevel', 2]]));
    catalogo.set('Extensions', extensoes);
    // a catalog that already declares a later version keeps it
    const declarada = leitor.resolver(catalogo.get('Version'));
    const versaoCatalogo = declarada instanceof NomePdf ? Number(declarada.n) : 0;
    if (Number(leitor.versao) < 1.7 && !(versaoCatalogo >= 1.7)) catalogo.set('Version', nome('1.7'));
  }

  const paginaNova = pagina.dic.clone();
  const anotacoes = leitor.resolver(paginaNova.get('Annots'));
  paginaNova.set('Annots', [...(Array.isArray(anotacoes) ? anotacoes : []), ref(numCampo)]);

  let rect = [0, 0, 0, 0];
  let aparencia;
  if (carimbo) ({ rect, corpo: aparencia } = montarCarimbo(carimbo, pagina, numeroPagina, perfil, assinador, agora, numeros));
  else aparencia = aparenciaVazia();

  const campoNome = new CadeiaPdf(deLatin1(nomeCampo));
  const ap = new DicionarioPdf([['N', ref(numAparencia)]]);
  const widget = serpro
    ? new DicionarioPdf([['FT', nome('Sig')], ['Type', nome('Annot')], ['Subtype', nome('Widget')], ['F', 132], ['T', campoNome],
      ['V', ref(numAssinatura)], ['P', ref(pagina.num)], ['Rect', rect], ['AP', ap]])
    : new DicionarioPdf([['FT', nome('Sig')], ['T', campoNome], ['V', ref(numAssinatura)], ['F', 132], ['Type', nome('Annot')],
      ['Subtype', nome('Widget')], ['Rect', rect], ['AP', ap], ['P', ref(pagina.num)]]);
  if (itext) widget.set('DR', new DicionarioPdf());

  let info = null;
  const infoRef = leitor.trailer.get('Info');
  if (pdf.atualizarInfo && infoRef instanceof RefPdf) {
    const atual = leitor.resolver(infoRef);
    if (atual instanceof DicionarioPdf) info = atual.clone().set('ModDate', new CadeiaPdf(deLatin1(dataPdf(agora))));
  }

  // reserve: a CMS built with a zero digest and a signer that only gives zeros
  const estimativa = await montarSignedData({
    resumo: new Uint8Array(TAMANHO_RESUMO[perfil.cms.hash] ?? 64),
    opcoes: perfil.cms,
    agora,
    assinador: {
      certificado: assinador.certificado,
      cadeia: assinador.cadeia,
      tamanhoAssinatura: assinador.tamanhoAssinatura,
      assinar: async () => new Uint8Array(assinador.tamanhoAssinatura),
    },
  });
  const R = Math.max(pdf.reservaMinima ?? RESERVA_PADRAO, Math.ceil((estimativa.length + 64) / 1024) * 1024);

  const motivo = opcoes.motivo ?? '';
  const local = opcoes.local ?? '';
  const razaoLocal = itext
    ? `/Reason${textoPdfUnicode(motivo)}/Location${textoPdfUnicode(local)}/ContactInfo()`
    : (motivo ? `/Reason${textoPdfUnicode(motivo)}` : '') + (local ? `/Location${textoPdfUnicode(local)}` : '');
  const cert = assinador.certificado;
  const assinatura = textoAssinatura(layout, {
    subFilter: pdf.subFilter,
    razaoLocal,
    nomeTexto: textoPdfUnicode(cert.nome),
    dataTexto: textoPdfUnicode(dataPdf(agora)),
    zeros: '0'.repeat(2 * R),
    itext,
    serpro: {
      nome: textoPdfUnicode(cert.cn || cert.nome),
      local: textoPdfUnicode(local || 'Brasil'),
      motivo: textoPdfUnicode(motivo || 'Assinador Serpro'),
      certificar: !temCampoDeAssinatura,
    },
  });

  const escrever = (valor) => serializarPdf(valor, serpro);
  const objetos = [];
  const objeto = (num, corpo) => objetos.push([num, typeof corpo === 'string' ? deLatin1(corpo) : corpo]);
  if (itext) {
    objeto(numCampo, escrever(widget));
    objeto(numAssinatura, assinatura.texto);
    if (numeros.helv !== undefined) objeto(numeros.helv, HELVETICA);
    if (numeros.zapf !== undefined) objeto(numeros.zapf, ZAPF);
    objeto(numAparencia, aparencia);
  } else {
    objeto(numAssinatura, assinatura.texto);
    objeto(numAparencia, aparencia);
    objeto(numCampo, escrever(widget));
    if (numeros.helv !== undefined) objeto(numeros.helv, HELVETICA);
  }
  if (carimbo) {
    objeto(numeros.helvB, HELVETICA_NEGRITO);
    objeto(numeros.mascara, imagem(`<</Type/XObject/Subtype/Image/Width ${LADO_LOGO}/Height ${LADO_LOGO}/ColorSpace/DeviceGray/BitsPerComponent 8/Filter/FlateDecode`, deBase64(logoMascara)));
    objeto(numeros.logo, imagem(`<</Type/XObject/Subtype/Image/Width ${LADO_LOGO}/Height ${LADO_LOGO}/ColorSpace/DeviceRGB/BitsPerComponent 8/Filter/FlateDecode/SMask ${numeros.mascara} 0 R`, deBase64(logoImagem)));
  }
  if (info) objeto(infoRef.num, serializarPdf(info));
  objeto(pagina.num, escrever(paginaNova));
  objeto(raizRef.num, escrever(catalogo));

  // the update, piece by piece, with the offset of every object
  const entrada = leitor.buf;
  const pecas = [entrada, Uint8Array.of(0x0a)];
  let tamanho = entrada.length + 1;
  const por = (p) => {
    const b = typeof p === 'string' ? deLatin1(p) : p;
    pecas.push(b);
    tamanho += b.length;
  };
  const offsets = new Map();
  let posFaixa = -1;
  let X = -1;
  for (const [num, corpo] of objetos) {
    offsets.set(num, tamanho);
    por(`${num} 0 obj\n`);
    if (num === numAssinatura) {
      posFaixa = tamanho + assinatura.posFaixa;
      X = tamanho + assinatura.posConteudo;
    }
    por(corpo);
    por('\nendobj\n');
  }
  const id = novoId(leitor);
  const raizTexto = serializarPdf(raizRef);
  const infoTexto = infoRef instanceof RefPdf ? serializarPdf(infoRef) : null;
  if (leitor.xrefEmFluxo) {
    const numFluxo = proximo();
    offsets.set(numFluxo, tamanho);
    const nums = [...offsets.keys()].sort((a, b) => a - b);
    if (offsets.get(numFluxo) > MAIOR_OFFSET_FLUXO) throw new ErroAssinatura('pdf', MENSAGENS.grandeDemais);
    const dados = new Uint8Array(nums.length * 7);
    nums.forEach((n, i) => {
      const o = offsets.get(n);
      dados.set([1, (o >>> 24) & 255, (o >>> 16) & 255, (o >>> 8) & 255, o & 255, 0, 0], i * 7);
    });
    const indice = sequencias(nums).flat().join(' ');
    por(`${numFluxo} 0 obj\n<</Type/XRef/Size ${nums[nums.length - 1] + 1}/W[1 4 2]/Index[${indice}]/Root ${raizTexto}`
      + `${infoTexto ? `/Info ${infoTexto}` : ''}/ID ${id}/Prev ${leitor.ultimoStartxref}/Length ${dados.length}>>stream\n`);
    por(dados);
    por(`\nendstream\nendobj\nstartxref\n${offsets.get(numFluxo)}\n%%EOF\n`);
  } else {
    const inicioTabela = tamanho;
    const nums = [0, ...[...offsets.keys()].sort((a, b) => a - b)];
    let tabela = 'xref\n';
    for (const [primeiro, quantos] of sequencias(nums)) {
      tabela += `${primeiro} ${quantos}\n`;
      for (let n = primeiro; n < primeiro + quantos; n++) {
        tabela += n === 0 ? '0000000000 65535 f \n' : `${String(offsets.get(n)).padStart(10, '0')} 00000 n \n`;
      }
    }
    const size = nums[nums.length - 1] + 1;
    if (serpro) {
      tabela += `trailer\n<<\n${infoTexto ? `/Info ${infoTexto}\n` : ''}/Root ${raizTexto}\n/Size ${size}\n/ID ${id}\n/Prev ${leitor.ultimoStartxref}\n>>\n`;
    } else {
      tabela += `trailer\n<</Size ${size}/Root ${raizTexto}${infoTexto ? `/Info ${infoTexto}` : ''}/ID ${id}/Prev ${leitor.ultimoStartxref}>>\n`;
    }
    if (pdf.marcaIText) tabela += '%iText-5.4.3\n';
    por(`${tabela}startxref\n${inicioTabela}\n%%EOF\n`);
  }

  const saida = concat(...pecas);
  const L = saida.length;
  const depois = X + 2 * R + 2;
  const faixa = textoFaixa(layout, [0, X, depois, L - depois]);
  if (faixa.length > TAMANHO_FAIXA) throw new ErroAssinatura('pdf', MENSAGENS.grandeDemais);
  saida.set(deLatin1(faixa.padEnd(TAMANHO_FAIXA, ' ')), posFaixa);

  const resumo = await resumir(perfil.cms.hash, concat(saida.subarray(0, X), saida.subarray(depois)));
  const cms = await montarSignedData({ resumo, assinador, opcoes: perfil.cms, agora });
  if (cms.length > R) throw new ErroAssinatura('interno', MENSAGENS.naoCoube);
  saida.set(deLatin1(hex(cms)), X + 1);
  return saida;
}
