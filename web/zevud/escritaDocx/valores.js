// Units, colours and the checks every value passes before it is written
// into a WordprocessingML package: nothing non-finite, no colour that is not
// six hex digits, no text with characters XML 1.0 forbids, no script link.
import { BorderStyle } from 'docx';

/** Twips per CSS px (96 px per inch, 1440 twips per inch). */
export const TWIPS_POR_PX = 15;
/** Twips per cm, as Word rounds it. */
export const TWIPS_POR_CM = 567;
/** Twips per point. */
export const TWIPS_POR_PT = 20;
/** A line in proportional line spacing. */
export const LINHA = 240;
/** Largest page side, margin, spacing or indent in twips (22 inches), as Word keeps them. */
export const TWIPS_MAXIMO = 31680;
/** EMU per CSS px. */
export const EMU_POR_PX = 9525;

/** A failure of the writer; `message` is shown to the user unchanged, `cause` keeps the library's own error. */
export class ErroEscritaDocx extends Error {
  constructor(code, message, opcoes) {
    super(message, opcoes);
    this.name = 'ErroEscritaDocx';
    this.code = code;
  }
}

export const MENSAGEM_FALHA = 'Não foi possível gravar o documento no formato do Word (.docx).';

/** Largest position or size of a drawing in px: Word refuses drawings past 2147483647 EMU (225457 px). */
export const PX_MAXIMO_DESENHO = 200_000;

/** A drawing coordinate in px: finite, rounded, within Word's limits. */
export function pxDeDesenho(valor, minimo = -PX_MAXIMO_DESENHO) {
  return inteiroEntre(numeroFinito(valor) ?? 0, minimo, PX_MAXIMO_DESENHO);
}

/** Warning sentences of the writer, shown once each after saving. */
export const AVISOS = Object.freeze({
  imagem: 'Uma imagem de formato não suportado foi ignorada',
  imagemFundo: 'Uma imagem de fundo de formato não suportado (use PNG ou JPG) não foi gravada',
  link: 'Um link com endereço de script (javascript:, vbscript: ou data:) foi removido; o texto do link foi mantido',
  controle: 'Caracteres de controle que o formato .docx não aceita foram removidos do texto',
});

const NOMES_CORES = Object.freeze({
  black: '000000', white: 'FFFFFF', red: 'FF0000', green: '008000', blue: '0000FF', yellow: 'FFFF00',
  cyan: '00FFFF', aqua: '00FFFF', magenta: 'FF00FF', fuchsia: 'FF00FF', gray: '808080', grey: '808080',
  silver: 'C0C0C0', maroon: '800000', olive: '808000', lime: '00FF00', teal: '008080', navy: '000080',
  purple: '800080', orange: 'FFA500',
});

const HEX6 = /^[0-9a-f]{6}$/i;
const HEX3 = /^[0-9a-f]{3}$/i;
const FUNCAO_RGB = /^rgba?\(\s*(\d{1,9})\s*[,\s]\s*(\d{1,9})\s*[,\s]\s*(\d{1,9})\s*(?:[,/][^)]*)?\)$/i;

/**
 * Six upper-case hex digits of a colour value: "#abc", "AABBCC", rgb()/rgba()
 * with integer components (capped at 255, alpha ignored) or a basic colour
 * name; null for anything else.
 */
export function corDocx(valor) {
  if (typeof valor !== 'string') return null;
  let v = valor.trim().toLowerCase();
  if (v.startsWith('#')) v = v.slice(1);
  if (HEX6.test(v)) return v.toUpperCase();
  if (HEX3.test(v)) return [...v].map((c) => c + c).join('').toUpperCase();
  const rgb = FUNCAO_RGB.exec(v);
  if (rgb) {
    return rgb.slice(1, 4).map((c) => Math.min(255, Number(c)).toString(16).padStart(2, '0')).join('').toUpperCase();
  }
  return Object.hasOwn(NOMES_CORES, v) ? NOMES_CORES[v] : null;
}

/** The colour of a border side: six hex digits as they stand, else null. */
export function corDeBorda(valor) {
  return typeof valor === 'string' && HEX6.test(valor) ? valor.toUpperCase() : null;
}

/** A border side {size, colour, space} of a `BorderSpec` side, or null without a valid colour. */
export function ladoDeBorda(lado, comEspaco = false) {
  if (!Array.isArray(lado)) return null;
  const cor = corDeBorda(lado[1]);
  if (!cor) return null;
  const tamanho = numeroFinito(lado[0]);
  const b = { style: BorderStyle.SINGLE, size: tamanho ? inteiroEntre(tamanho, 2, 96) : 4, color: cor };
  if (comEspaco) b.space = inteiroEntre(numeroFinito(lado[2]) ?? 0, 0, 31);
  return b;
}

/** A finite number from a number or a numeric text ("12pt" reads 12), else null. */
export function numeroFinito(valor) {
  if (typeof valor === 'number') return Number.isFinite(valor) ? valor : null;
  if (typeof valor !== 'string' || valor.trim() === '') return null;
  const n = Number.parseFloat(valor);
  return Number.isFinite(n) ? n : null;
}

/** A positive finite number, else null. */
export function positivo(valor) {
  const n = numeroFinito(valor);
  return n !== null && n > 0 ? n : null;
}

/** Round to an integer within [minimo, maximo]. */
export function inteiroEntre(valor, minimo, maximo) {
  return Math.min(maximo, Math.max(minimo, Math.round(valor)));
}

// XML 1.0 (2.2 Characters): Char ::= #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF].
// Tabs are written as tab elements; the rest of the excluded code points are removed.
const PROIBIDOS = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/**
 * The text without the characters XML 1.0 forbids; a warning is recorded
 * in `avisos` (a Set) when any was removed.
 */
export function textoXml(texto, avisos) {
  if (typeof texto !== 'string') return '';
  PROIBIDOS.lastIndex = 0;
  if (!PROIBIDOS.test(texto)) return texto;
  avisos.add(AVISOS.controle);
  return texto.replace(PROIBIDOS, '');
}

// Browsers ignore tabs and line breaks inside a scheme ("java\tscript:"), so they are ignored here too.
const ESQUEMA_SCRIPT = /^(?:javascript|vbscript|data):/i;

/**
 * The link target to write, or null when there is none or it runs a script
 * (javascript:, vbscript:, data:); other schemes (file:, ftp:, …) stay.
 */
export function alvoDeLink(href, avisos) {
  if (typeof href !== 'string') return null;
  const alvo = textoXml(href, avisos).trim();
  if (alvo === '') return null;
  const esquema = alvo.replace(/[\s\u0000-\u001F]/g, '');
  if (ESQUEMA_SCRIPT.test(esquema)) {
    avisos.add(AVISOS.link);
    return null;
  }
  return alvo;
}

/** The first family of a CSS font list, without quotes and blanks around it; null when empty. */
export function primeiraFonte(valor, avisos) {
  if (typeof valor !== 'string') return null;
  const nome = textoXml(valor, avisos).split(',')[0].replace(/["']/g, '').trim();
  return nome === '' ? null : nome;
}
