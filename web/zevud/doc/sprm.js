// Property lists of the Word binary format: a sequence of operation codes,
// each with an operand whose size its code tells, and how the codes read
// here change character, paragraph and section properties.

const TAMANHOS = [1, 1, 2, 4, 2, 2, -1, 3];
const DEFINICAO_TABELA = 0xd608;
const TROCA_TABULACAO = 0xc615;

/**
 * The (code, operand) pairs of a property list; an operand running past
 * the end ends the list. `bytes` is a Uint8Array.
 */
export function lerSprms(bytes, inicio = 0, fim = bytes.length) {
  const saida = [];
  let p = inicio;
  while (p + 2 <= fim) {
    const codigo = bytes[p] | (bytes[p + 1] << 8);
    p += 2;
    let tam = TAMANHOS[codigo >>> 13];
    let de = p;
    if (codigo === DEFINICAO_TABELA) {
      if (p + 2 > fim) break;
      tam = (bytes[p] | (bytes[p + 1] << 8)) + 1;
    } else if (tam < 0) {
      if (p + 1 > fim) break;
      tam = bytes[p];
      if (codigo === TROCA_TABULACAO && tam === 255) break;
      de = p + 1;
      p += 1;
    }
    if (de + tam > fim) break;
    saida.push({ codigo, operando: bytes.subarray(de, de + tam) });
    p = de + tam;
  }
  return saida;
}

const u16 = (o, i = 0) => (o[i] | (o[i + 1] << 8)) >>> 0;
const s16 = (o, i = 0) => (u16(o, i) << 16) >> 16;
const u32 = (o, i = 0) => (o[i] | (o[i + 1] << 8) | (o[i + 2] << 16) | (o[i + 3] << 24)) >>> 0;
const hex2 = (n) => n.toString(16).padStart(2, '0');

const ALTERNAVEIS = { 0x0835: 'b', 0x0836: 'i', 0x0837: 'strike', 0x083b: 'caps', 0x083c: 'oculto' };

/** Toggle operand: 0x80 keeps the value so far, 0x81 inverts it, else bit 0. */
function alternar(atual, op) {
  if (op === 0x80) return Boolean(atual);
  if (op === 0x81) return !atual;
  return Boolean(op & 1);
}

/** The istd of a character style named by the list, or null. */
export function estiloDeCaractere(sprms) {
  let istd = null;
  for (const { codigo, operando } of sprms) if (codigo === 0x4a30 && operando.length >= 2) istd = u16(operando);
  return istd;
}

/** Applies the character codes of the list to the properties `c` (changed in place). */
export function aplicarCaractere(c, sprms) {
  for (const { codigo, operando: o } of sprms) {
    const chave = ALTERNAVEIS[codigo];
    if (chave) { c[chave] = alternar(c[chave], o[0]); continue; }
    switch (codigo) {
      case 0x2a3e: c.u = o[0]; break;
      case 0x4a43: c.hps = u16(o); break;
      case 0x4a4f: c.ftc = u16(o); break;
      case 0x6870:
        if (o[3] === 255) delete c.cor;
        else c.cor = hex2(o[0]) + hex2(o[1]) + hex2(o[2]);
        break;
      case 0x2a42: c.ico = o[0]; break;
      case 0x2a48: c.vert = o[0]; break;
      case 0x4a30: c.istd = u16(o); break;
      case 0x6a03: c.figura = u32(o); break;
      case 0x0806: c.dadosBinarios = o[0] !== 0; break;
      default: break;
    }
  }
  return c;
}

/** Applies the paragraph codes of the list to the properties `p` (changed in place). */
export function aplicarParagrafo(p, sprms) {
  for (const { codigo, operando: o } of sprms) {
    switch (codigo) {
      case 0x2403: case 0x2461: p.jc = o[0]; break;
      case 0x840f: case 0x845e: p.esq = s16(o); break;
      case 0x840e: case 0x845d: p.dir = s16(o); break;
      case 0x8411: case 0x8460: p.linha1 = s16(o); break;
      case 0xa413: p.antes = u16(o); break;
      case 0xa414: p.depois = u16(o); break;
      case 0x6412: p.entre = s16(o); p.entreMult = u16(o, 2) === 1; break;
      case 0x2416: p.naTabela = o[0] !== 0; break;
      case 0x6649: p.nivelTab = u32(o); break;
      case 0x2417: p.fimLinha = o[0] !== 0; break;
      case 0x2407: p.quebraAntes = o[0] !== 0; break;
      case 0x460b: p.lista = u16(o); break;
      case 0x260a: p.nivelLista = o[0]; break;
      case DEFINICAO_TABELA: {
        const n = o[2];
        if (!(n >= 1 && n <= 64) || o.length < 3 + (n + 1) * 2) break;
        const larguras = [];
        for (let k = 0; k < n; k++) larguras.push(Math.max(1, s16(o, 3 + (k + 1) * 2) - s16(o, 3 + k * 2)));
        p.larguras = larguras;
        break;
      }
      default: break;
    }
  }
  return p;
}

/** Page size, margins and flags of the first section; operands of 2 bytes or more read as 16-bit values. */
export function aplicarSecao(s, sprms) {
  const campos = {
    0xb01f: 'largura', 0xb020: 'altura', 0x9023: 'topo', 0x9024: 'base',
    0xb021: 'esquerda', 0xb022: 'direita', 0xb017: 'cabecalho', 0xb018: 'rodape',
  };
  for (const { codigo, operando: o } of sprms) {
    if (codigo === 0x300a) s.primeiraDiferente = o[0] !== 0;
    else if (campos[codigo] && o.length >= 2) s[campos[codigo]] = Math.abs(s16(o));
  }
  return s;
}
