// carimbo/: the visible signature stamp (layout, drawing, preview, page geometry, the logo).
//
// The visible signature stamp ("carimbo"): from the user's options and the
// signer's identity to a layout (size, logo square, wrapped lines, letter
// size) and to the PDF content operators of the signature appearance. Sizes
// in points, origin at the stamp's lower-left corner, y upwards. Texts use
// the standard Helvetica fonts in WinAnsi, measured with the standard
// metrics, so no font file is needed.

import { paraWinAnsi, larguraTexto, textoPdf } from '../../shared/winAnsi.js';
import { numeroPdf } from '../leitor-pdf/objetos.js';

/** Default stamp sizes by mode. */
export const tamanhosCarimbo = Object.freeze({
  detalhado: Object.freeze({ largura: 300, altura: 95 }),
  resumido: Object.freeze({ largura: 165, altura: 45 }),
});

/** The switches of the standard lines and their defaults. */
export const camposPadraoCarimbo = Object.freeze({
  titular: true,
  documento: true,
  certificado: true,
  serie: true,
  validade: true,
  oab: true,
  tipo: true,
  algoritmo: true,
  data: true,
  validar: true,
  marca: false,
});

// Host of ITI's national signature validator, printed on the "Confira em" line.
export const HOST_VALIDADOR_ITI = 'validar.iti.gov.br';
const MARCA = 'Corvalindo PDF e Selarium';

const LIMITES = Object.freeze({
  largura: 560,
  altura: 400,
  // sizes at or below these count as not given
  larguraMinima: 40,
  alturaMinima: 20,
  linhasLivres: 10,
});

const TAM_INICIAL = Object.freeze({ detalhado: 7.5, resumido: 8 });
const TAM_AUTOMATICO = 7;
const TAM_MINIMO = 4.5;
const PASSO = 0.25;
const ENTRELINHA = 1.18;
const FOLGA = 0.01;
const FACE = Object.freeze({ Helv: 'Helvetica', HelvB: 'Helvetica-Bold' });

const dois = (n) => String(n).padStart(2, '0');
const finitoOuNada = (n) => (typeof n === 'number' && Number.isFinite(n) ? n : undefined);

/** The local date as dd/mm/yyyy. */
export function dataCurta(data) {
  return `${dois(data.getDate())}/${dois(data.getMonth() + 1)}/${String(data.getFullYear()).padStart(4, '0')}`;
}

/** The offset from UTC of a local date as "-03'00'" ("+" for zero and east). */
export function deslocamentoUtc(data) {
  const minutos = -data.getTimezoneOffset();
  const sinal = minutos < 0 ? '-' : '+';
  const absoluto = Math.abs(minutos);
  return `${sinal}${dois(Math.floor(absoluto / 60))}'${dois(absoluto % 60)}'`;
}

/** "Data: 2025.03.04 10:22:33 -03'00'" in local time, with `rotulo` in front. */
export function linhaData(data, rotulo = 'Data') {
  const dia = `${String(data.getFullYear()).padStart(4, '0')}.${dois(data.getMonth() + 1)}.${dois(data.getDate())}`;
  const hora = `${dois(data.getHours())}:${dois(data.getMinutes())}:${dois(data.getSeconds())}`;
  return `${rotulo}: ${dia} ${hora} ${deslocamentoUtc(data)}`;
}

/** The algorithm text of a digest name ("SHA-256 com RSA"). */
export function textoAlgoritmo(hash) {
  return `${hash} com RSA`;
}

/**
 * The layout input (`EntradaCarimbo`) from the stamp options, the signer's
 * identity (`IdentidadeCertificado`), the profile data {nomeCompleto,
 * nomeCarimbo, hash} and the signing date. Sizes that are not finite numbers
 * count as not given.
 */
export function montarEntradaCarimbo(opcoes, identidade, perfil, data) {
  const o = opcoes ?? {};
  const modo = o.modo === 'resumido' ? 'resumido' : 'detalhado';
  const r = o.retangulo;
  const largura = finitoOuNada(r ? r.largura : o.largura);
  const altura = finitoOuNada(r ? r.altura : o.altura);
  return {
    modo,
    largura: largura === undefined ? undefined : Math.min(largura, LIMITES.largura),
    altura: altura === undefined ? undefined : Math.min(altura, LIMITES.altura),
    info: identidade,
    tipo: perfil.nomeCompleto,
    tipoCurto: perfil.nomeCarimbo,
    algoritmo: textoAlgoritmo(perfil.hash),
    dados: linhaData(data, modo === 'resumido' ? 'Dados' : 'Data'),
    campos: o.campos,
    textoLivre: o.texto,
    borda: o.borda !== false,
  };
}

const linha = (texto, { negrito = false, rel = 1, cinza = false } = {}) => ({ texto, negrito, rel, cinza });

/** The lines a layout input asks for (text, weight, relative size, grey), in drawing order. */
export function linhasCarimbo(entrada) {
  const livre = typeof entrada.textoLivre === 'string' ? entrada.textoLivre : '';
  if (livre.trim() !== '') return livre.split(/\r?\n/).slice(0, LIMITES.linhasLivres).map((t) => linha(t));
  const ligado = (chave) => {
    const v = entrada.campos?.[chave];
    return v === undefined ? camposPadraoCarimbo[chave] : Boolean(v);
  };
  const info = entrada.info ?? {};
  const doc = info.documento ? `${info.documento.rotulo}: ${info.documento.valor}` : null;
  const linhas = [];
  if (entrada.modo === 'resumido') {
    if (ligado('titular')) linhas.push(linha('Assinado de forma digital por', { rel: 0.9 }), linha(info.titular ?? '', { negrito: true, rel: 1.05 }));
    if (ligado('documento') && doc) linhas.push(linha(doc));
    if (ligado('tipo')) linhas.push(linha(`Tipo: ${entrada.tipoCurto}`, { negrito: true, rel: 0.9 }));
    if (ligado('data')) linhas.push(linha(entrada.dados, { rel: 0.9 }));
    if (ligado('marca')) linhas.push(linha(MARCA, { rel: 0.72, cinza: true }));
    return linhas;
  }
  if (ligado('titular')) linhas.push(linha(`Assinado de forma digital por ${info.titular ?? ''}`, { negrito: true, rel: 1.05 }));
  if (ligado('documento') && doc) linhas.push(linha(doc));
  if (ligado('documento') && info.responsavel) linhas.push(linha(`Responsável: ${info.responsavel}`));
  if (ligado('certificado') && (info.tipo || info.emissor)) {
    linhas.push(linha(`Certificado: ${[info.tipo, info.emissor].filter(Boolean).join(' — ')}`));
  }
  if (ligado('serie')) linhas.push(linha(`Nº de série: ${info.serie ?? ''}`));
  if (ligado('validade') && info.validoDe && info.validoAte) {
    linhas.push(linha(`Válido de ${dataCurta(info.validoDe)} a ${dataCurta(info.validoAte)}`));
  }
  if (ligado('oab') && info.oab) linhas.push(linha(info.oab));
  if (ligado('tipo')) linhas.push(linha(`Tipo de assinatura: ${entrada.tipo}`, { negrito: true }));
  if (ligado('algoritmo')) linhas.push(linha(`Algoritmo: ${entrada.algoritmo}`));
  if (ligado('data')) linhas.push(linha(entrada.dados));
  if (ligado('validar')) linhas.push(linha(`Confira em ${HOST_VALIDADOR_ITI}`, { rel: 0.85, cinza: true }));
  if (ligado('marca')) linhas.push(linha(MARCA, { rel: 0.8, cinza: true }));
  return linhas;
}

const largura = (texto, face, tam) => (larguraTexto(texto, face) * tam) / 1000;

/**
 * One line entry wrapped at letter size `tam` into `disponivel`
 * points: the WinAnsi texts of its lines. Words are never broken; a word
 * wider than the space stays alone on its line.
 */
export function quebrarLinhas(especificacao, tam, disponivel) {
  const face = especificacao.negrito ? FACE.HelvB : FACE.Helv;
  const texto = paraWinAnsi(especificacao.texto);
  const cabe = (t) => largura(t, face, tam) <= disponivel + FOLGA;
  if (cabe(texto)) return [texto];
  const saida = [];
  let atual = null;
  for (const palavra of texto.split(' ')) {
    if (atual === null) atual = palavra;
    else if (cabe(`${atual} ${palavra}`)) atual = `${atual} ${palavra}`;
    else {
      saida.push(atual);
      atual = palavra;
    }
  }
  saida.push(atual);
  return saida;
}

/** The stamp's layout (`LayoutCarimbo`) for a layout input. Never fails. */
export function calcularLayoutCarimbo(entrada) {
  const resumido = entrada.modo === 'resumido';
  const padrao = resumido ? tamanhosCarimbo.resumido : tamanhosCarimbo.detalhado;
  const larguraDada = finitoOuNada(entrada.largura) > LIMITES.larguraMinima;
  const W = larguraDada ? entrada.largura : padrao.largura;
  const alturaFixa = finitoOuNada(entrada.altura) > LIMITES.alturaMinima;
  let H = alturaFixa ? entrada.altura : padrao.altura;
  const m = Math.max(2, Math.min(4, padrao.altura * 0.05));
  const ladoLogo = (h) => Math.max(8, Math.min(h - 2 * m, resumido ? W * 0.35 : 54, W * 0.3));
  const areaTexto = (h) => {
    const inicio = m + ladoLogo(h) + Math.max(3, W * 0.025);
    return { inicio, largura: Math.max(10, W - inicio - m) };
  };
  const especificacoes = linhasCarimbo(entrada);
  const quebrar = (s, disponivel) => {
    const linhas = [];
    let bloco = 0;
    let cabem = true;
    for (const e of especificacoes) {
      const tam = s * e.rel;
      const fonte = e.negrito ? 'HelvB' : 'Helv';
      for (const texto of quebrarLinhas(e, tam, disponivel)) {
        const larguraPdf = largura(texto, FACE[fonte], tam);
        if (larguraPdf > disponivel + FOLGA) cabem = false;
        linhas.push({ texto, fonte, face: FACE[fonte], tam, larguraPdf, cinza: e.cinza, rel: e.rel });
        bloco += e.rel * s * ENTRELINHA;
      }
    }
    return { linhas, bloco, cabem };
  };

  let s;
  let area = areaTexto(H);
  let quebradas;
  let cortado = false;
  if (alturaFixa || resumido) {
    s = resumido ? TAM_INICIAL.resumido : TAM_INICIAL.detalhado;
    for (;;) {
      quebradas = quebrar(s, area.largura);
      if (quebradas.cabem && quebradas.bloco <= H - 2 * m) break;
      if (s <= TAM_MINIMO) {
        cortado = true;
        break;
      }
      s = Math.max(TAM_MINIMO, s - PASSO);
    }
  } else {
    s = TAM_AUTOMATICO;
    quebradas = quebrar(s, area.largura);
    H = Math.max(padrao.altura, quebradas.bloco + 2 * m + 2);
    const nova = areaTexto(H);
    if (nova.largura !== area.largura) quebradas = quebrar(s, nova.largura);
    area = nova;
  }

  let topo = H - Math.max(m, (H - quebradas.bloco) / 2);
  const linhas = quebradas.linhas.map(({ texto, fonte, face, tam, larguraPdf, cinza }) => {
    topo -= tam * ENTRELINHA;
    return { texto, fonte, face, tam, x: area.inicio, y: topo + 0.2 * tam, larguraPdf, cinza };
  });
  const lado = ladoLogo(H);
  const normal = alturaFixa || resumido ? (resumido ? TAM_INICIAL.resumido : TAM_INICIAL.detalhado) : TAM_AUTOMATICO;
  return {
    largura: W,
    altura: H,
    borda: entrada.borda !== false,
    logo: { x: m, y: (H - lado) / 2, lado },
    linhas,
    tamLetra: s,
    tamLetraNormal: normal,
    encolhido: (alturaFixa || (resumido && larguraDada)) && s < normal - FOLGA,
    cortado,
  };
}

/** A number of the content stream: at most two decimals, no trailing zeros, never -0. */
export function numeroCurto(n) {
  return numeroPdf(Math.round(n * 100) / 100 + 0);
}

/**
 * The stamp's PDF content operators: {conteudo (text), usaLogo, largura,
 * altura}. The appearance supplies the resources Helv, HelvB and Logo.
 */
export function desenharCarimbo(entrada) {
  const layout = calcularLayoutCarimbo(entrada);
  const n = numeroCurto;
  const W = layout.largura;
  const H = layout.altura;
  let conteudo = '';
  if (layout.borda) conteudo += `q 0.78 G 0.5 w 0.25 0.25 ${n(W - 0.5)} ${n(H - 0.5)} re S Q\n`;
  const { x, y, lado } = layout.logo;
  conteudo += `q ${n(lado)} 0 0 ${n(lado)} ${n(x)} ${n(y)} cm /Logo Do Q\n`;
  for (const l of layout.linhas) {
    conteudo += `BT /${l.fonte} ${n(l.tam)} Tf ${l.cinza ? '0.4 g' : '0 g'} ${n(l.x)} ${n(l.y)} Td ${textoPdf(l.texto)} Tj ET\n`;
  }
  return { conteudo, usaLogo: true, largura: W, altura: H };
}

// Windows-1252 at 128..159; the five codes it leaves empty stay as they are.
const CP1252_ALTOS = '€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ';

/** A WinAnsi text back in Unicode. */
export function deWinAnsi(texto) {
  let saida = '';
  for (let i = 0; i < texto.length; i++) {
    const c = texto.charCodeAt(i);
    saida += c >= 128 && c <= 159 ? CP1252_ALTOS[c - 128] : texto[i];
  }
  return saida;
}
