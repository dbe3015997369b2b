// The page-independent rules of the PDF export: standard font faces for CSS
// fonts, CSS colours flattened onto white, list marker texts, the page range,
// picture target sizes and the JPEG header readers. Nothing here touches the
// page, so all of it runs in Node too.

const MONO = new Set(['courier', 'courier new', 'consolas', 'monaco', 'menlo', 'lucida console', 'lucida sans typewriter',
  'andale mono', 'dejavu sans mono', 'liberation mono', 'source code pro', 'fira code', 'fira mono', 'roboto mono',
  'cascadia code', 'cascadia mono', 'ubuntu mono', 'monospace', 'ui-monospace', 'sf mono']);
const SERIFA = new Set(['times', 'times new roman', 'cambria', 'georgia', 'garamond', 'palatino', 'palatino linotype',
  'book antiqua', 'bookman', 'bookman old style', 'constantia', 'century', 'century schoolbook', 'didot', 'baskerville',
  'caslon', 'minion pro', 'liberation serif', 'dejavu serif', 'tinos', 'noto serif', 'merriweather', 'playfair display',
  'lora', 'serif', 'ui-serif', 'cambria math', 'calisto mt', 'rockwell', 'perpetua', 'sylfaen', 'bodoni mt',
  'goudy old style', 'hoefler text']);
const SEM_SERIFA = new Set(['arial', 'helvetica', 'helvetica neue', 'calibri', 'calibri light', 'carlito', 'verdana', 'tahoma',
  'segoe ui', 'segoe ui light', 'trebuchet ms', 'open sans', 'roboto', 'lato', 'inter', 'liberation sans', 'dejavu sans',
  'sans-serif', 'system-ui', 'ui-sans-serif', '-apple-system', 'blinkmacsystemfont', 'gill sans', 'franklin gothic medium',
  'century gothic', 'candara', 'corbel', 'lucida sans', 'lucida grande', 'arial narrow', 'arial black', 'impact',
  'noto sans', 'montserrat', 'poppins', 'source sans pro', 'ubuntu', 'sf pro text']);

const FACES = {
  mono: ['Courier', 'Courier-Bold', 'Courier-Oblique', 'Courier-BoldOblique'],
  serifa: ['Times-Roman', 'Times-Bold', 'Times-Italic', 'Times-BoldItalic'],
  semSerifa: ['Helvetica', 'Helvetica-Bold', 'Helvetica-Oblique', 'Helvetica-BoldOblique'],
};

/** The numeric CSS weight: "bold" and "bolder" 700, a number as it is, anything else 400. */
export function pesoNumerico(peso) {
  const t = String(peso ?? '').trim().toLowerCase();
  if (t === 'bold' || t === 'bolder') return 700;
  const n = Number(t);
  return t !== '' && Number.isFinite(n) ? n : 400;
}

/**
 * The standard font for a computed CSS font: the first family of the list
 * that one of the three groups knows decides (sans when none does); bold
 * from weight 600, italic for an italic or oblique style.
 */
export function faceDaFonte(familias, peso, estilo) {
  let grupo = null;
  for (const parte of String(familias ?? '').split(',')) {
    const nome = parte.trim().replace(/^(["'])(.*)\1$/, '$2').trim().toLowerCase();
    if (MONO.has(nome)) grupo = 'mono';
    else if (SERIFA.has(nome)) grupo = 'serifa';
    else if (SEM_SERIFA.has(nome)) grupo = 'semSerifa';
    if (grupo) break;
  }
  const negrito = pesoNumerico(peso) >= 600;
  const italico = /italic|oblique/i.test(String(estilo ?? ''));
  return FACES[grupo ?? 'semSerifa'][(negrito ? 1 : 0) + (italico ? 2 : 0)];
}

const PRETO = Object.freeze({ rgb: [0, 0, 0], alfa: 1 });
const limitar = (v, min, max) => Math.min(max, Math.max(min, v));

function lerAlfa(texto) {
  const t = String(texto).trim();
  if (t.endsWith('%')) return Number(t.slice(0, -1)) / 100;
  return Number(t);
}

/**
 * A computed CSS colour as {rgb: [r, g, b], alfa}: empty or "transparent"
 * is black with alpha 0; rgb()/rgba(), color(srgb …) and #rgb, #rgba,
 * #rrggbb, #rrggbbaa are read; anything else is opaque black. Alpha is kept
 * within 0..1 and the components within 0..255.
 */
export function lerCor(texto) {
  const t = String(texto ?? '').trim().toLowerCase();
  if (t === '' || t === 'transparent') return { rgb: [0, 0, 0], alfa: 0 };
  let m = /^rgba?\(([^)]*)\)$/.exec(t);
  if (m) {
    const [cores, alfaBarra] = m[1].split('/');
    const partes = cores.split(/[\s,]+/).filter(Boolean);
    const alfaTexto = alfaBarra ?? partes[3];
    const rgb = partes.slice(0, 3).map(Number);
    const alfa = alfaTexto == null ? 1 : lerAlfa(alfaTexto);
    if (rgb.length < 3 || rgb.some((v) => !Number.isFinite(v)) || !Number.isFinite(alfa)) return PRETO;
    return { rgb: rgb.map((v) => limitar(v, 0, 255)), alfa: limitar(alfa, 0, 1) };
  }
  m = /^color\(\s*srgb\s+([^)/]*)(?:\/([^)]*))?\)$/.exec(t);
  if (m) {
    const rgb = m[1].trim().split(/\s+/).map(Number);
    const alfa = m[2] == null ? 1 : lerAlfa(m[2]);
    if (rgb.length < 3 || rgb.some((v) => !Number.isFinite(v)) || !Number.isFinite(alfa)) return PRETO;
    return { rgb: rgb.slice(0, 3).map((v) => limitar(v * 255, 0, 255)), alfa: limitar(alfa, 0, 1) };
  }
  m = /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/.exec(t);
  if (m) {
    let h = m[1];
    if (h.length <= 4) h = [...h].map((c) => c + c).join('');
    const pares = h.match(/../g).map((p) => parseInt(p, 16));
    return { rgb: pares.slice(0, 3), alfa: pares.length > 3 ? pares[3] / 255 : 1 };
  }
  return PRETO;
}

/** A colour read by `lerCor` laid onto white: [r, g, b], whole numbers. */
export function achatarCor({ rgb, alfa }) {
  if (alfa >= 0.999) return rgb.map((v) => Math.round(v));
  return rgb.map((v) => Math.round(v * alfa + 255 * (1 - alfa)));
}

/** A computed CSS colour as the opaque [r, g, b] it shows on white. */
export const corNoBranco = (texto) => achatarCor(lerCor(texto));

function letras(n) {
  let saida = '';
  for (let resto = n; resto > 0; resto = Math.floor((resto - 1) / 26)) {
    saida = String.fromCharCode(97 + ((resto - 1) % 26)) + saida;
  }
  return saida;
}

const ROMANOS = [[1000, 'm'], [900, 'cm'], [500, 'd'], [400, 'cd'], [100, 'c'], [90, 'xc'], [50, 'l'], [40, 'xl'],
  [10, 'x'], [9, 'ix'], [5, 'v'], [4, 'iv'], [1, 'i']];

function romano(n) {
  let saida = '';
  let resto = n;
  for (const [valor, simbolo] of ROMANOS) {
    while (resto >= valor) {
      saida += simbolo;
      resto -= valor;
    }
  }
  return saida;
}

/**
 * The marker text of item `n` of a list of the CSS type `tipo`; letters and
 * Roman numerals need a number of at least 1, otherwise the number is shown.
 */
export function textoMarcador(tipo, n) {
  const t = String(tipo ?? '').toLowerCase();
  const positivo = Number.isInteger(n) && n >= 1;
  switch (t) {
    case 'lower-alpha': case 'lower-latin': if (positivo) return `${letras(n)}.`; break;
    case 'upper-alpha': case 'upper-latin': if (positivo) return `${letras(n).toUpperCase()}.`; break;
    // Roman numerals run from 1 to 3999, as the view draws them; beyond, the number.
    case 'lower-roman': if (positivo && n <= 3999) return `${romano(n)}.`; break;
    case 'upper-roman': if (positivo && n <= 3999) return `${romano(n).toUpperCase()}.`; break;
    case 'decimal-leading-zero': return `${n >= 0 && n < 10 ? '0' : ''}${n}.`;
    default: break;
  }
  return `${n}.`;
}

export const ERRO_INTERVALO = 'O intervalo de páginas não existe neste documento.';

/**
 * The 1-based pages {de, ate} of an export's range: "atual" the caret's
 * page, "de-ate" held within the document (0 or nothing reads 1, an end
 * past the last page or nothing reads the last), anything else all pages.
 * An empty range throws with a sentence the user reads.
 */
export function paginasDoIntervalo(intervalo, total, atual) {
  const modo = intervalo?.modo;
  let de = 1;
  let ate = total;
  if (modo === 'atual') {
    de = limitar(Math.round(Number(atual)) || 1, 1, total);
    ate = de;
  } else if (modo === 'de-ate') {
    de = Math.max(1, Math.round(Number(intervalo.de)) || 1);
    ate = Math.min(total, Math.round(Number(intervalo.ate)) || total);
  }
  if (!(total >= 1) || de > ate) throw new Error(ERRO_INTERVALO);
  return { de, ate };
}

/** Dots per inch of the pictures for each quality. */
export const DPI = Object.freeze({ padrao: 300, reduzido: 120 });

/** The pixel size a picture shown `w` × `h` CSS px is prepared at. */
export function tamanhoAlvo(w, h, qualidade) {
  const d = DPI[qualidade] ?? DPI.padrao;
  return [Math.max(1, Math.ceil((w / 96) * d)), Math.max(1, Math.ceil((h / 96) * d))];
}

const AREA_MAXIMA = 24000000;

/**
 * The size a picture of natural size `nw` × `nh` is drawn at for the target
 * `alvo` ([w, h]): never enlarged, at least 1 × 1, within `area` pixels.
 * {fator, w, h}.
 */
export function tamanhoReduzido(nw, nh, [aw, ah], area = AREA_MAXIMA) {
  const fator = Math.min(1, aw / nw, ah / nh);
  let w = Math.max(1, Math.round(nw * fator));
  let h = Math.max(1, Math.round(nh * fator));
  if (w * h > area) {
    const k = Math.sqrt(area / (w * h));
    w = Math.max(1, Math.floor(w * k));
    h = Math.max(1, Math.floor(h * k));
  }
  return { fator, w, h };
}

/** "jpeg", "png", "gif", "webp" or null, from the first bytes. */
export function tipoDosBytes(b) {
  if (!b || b.length < 4) return null;
  if (b[0] === 0xFF && b[1] === 0xD8 && b[2] === 0xFF) return 'jpeg';
  if (b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4E && b[3] === 0x47) return 'png';
  if (b[0] === 0x47 && b[1] === 0x49 && b[2] === 0x46) return 'gif';
  if (b.length >= 12 && b[0] === 0x52 && b[1] === 0x49 && b[2] === 0x46 && b[3] === 0x46
    && b[8] === 0x57 && b[9] === 0x45 && b[10] === 0x42 && b[11] === 0x50) return 'webp';
  return null;
}

const u16 = (b, i) => (b[i] << 8) | b[i + 1];

/**
 * Walks the JPEG segments before the scan, calling `visitar(marcador,
 * inicio, fim)` for each segment with a length (the payload runs from
 * `inicio` to `fim`); stops when `visitar` answers true. A truncated or
 * malformed file simply ends the walk.
 */
function segmentosJpeg(b, visitar) {
  let i = 2;
  while (i < b.length) {
    if (b[i] !== 0xFF) return;
    while (i < b.length && b[i] === 0xFF) i++; // fill bytes
    if (i >= b.length) return;
    const marcador = b[i++];
    if (marcador === 0xD8 || marcador === 0x01 || (marcador >= 0xD0 && marcador <= 0xD7)) continue;
    if (marcador === 0xD9 || marcador === 0xDA) return;
    if (i + 2 > b.length) return;
    const tamanho = u16(b, i);
    if (tamanho < 2 || i + tamanho > b.length) return;
    if (visitar(marcador, i + 2, i + tamanho)) return;
    i += tamanho;
  }
}

/** {altura, largura, componentes} from the JPEG's frame header, or null. */
export function quadroJpeg(b) {
  if (tipoDosBytes(b) !== 'jpeg') return null;
  let quadro = null;
  segmentosJpeg(b, (m, inicio, fim) => {
    if (m < 0xC0 || m > 0xCF || m === 0xC4 || m === 0xC8 || m === 0xCC) return false;
    if (fim - inicio < 6) return true;
    quadro = { altura: u16(b, inicio + 1), largura: u16(b, inicio + 3), componentes: b[inicio + 5] };
    return true;
  });
  return quadro;
}

/** The EXIF orientation (tag 274) of a JPEG, or null when it has none or it cannot be read. */
export function orientacaoExif(b) {
  if (tipoDosBytes(b) !== 'jpeg') return null;
  let orientacao = null;
  segmentosJpeg(b, (m, inicio, fim) => {
    if (m !== 0xE1 || fim - inicio < 14) return false;
    if (String.fromCharCode(b[inicio], b[inicio + 1], b[inicio + 2], b[inicio + 3]) !== 'Exif') return false;
    const t = inicio + 6;
    const le = b[t] === 0x49 && b[t + 1] === 0x49;
    const ler16 = (p) => (p + 2 <= fim ? (le ? b[p] | (b[p + 1] << 8) : u16(b, p)) : null);
    const ler32 = (p) => (p + 4 <= fim
      ? (le ? (b[p] | (b[p + 1] << 8) | (b[p + 2] << 16)) + b[p + 3] * 16777216 : b[p] * 16777216 + ((b[p + 1] << 16) | (b[p + 2] << 8) | b[p + 3]))
      : null);
    const deslocamento = ler32(t + 4);
    if (deslocamento == null) return true;
    const dir = t + deslocamento;
    const n = ler16(dir);
    if (n == null) return true;
    for (let k = 0; k < n; k++) {
      const e = dir + 2 + k * 12;
      if (e + 12 > fim) break;
      if (ler16(e) === 274) {
        orientacao = ler16(e + 8);
        break;
      }
    }
    return true;
  });
  return orientacao;
}

/**
 * Whether a JPEG may go into the PDF byte for byte: 1 or 3 components, the
 * frame's size equal to the picture's natural size, no rotation from EXIF.
 * {espaco} for the PDF, or null.
 */
export function jpegDireto(b, larguraNatural, alturaNatural) {
  const q = quadroJpeg(b);
  if (!q || (q.componentes !== 1 && q.componentes !== 3)) return null;
  if (q.largura !== larguraNatural || q.altura !== alturaNatural) return null;
  const o = orientacaoExif(b);
  if (o != null && o !== 1) return null;
  return { espaco: q.componentes === 1 ? 'DeviceGray' : 'DeviceRGB' };
}

/** Whether a PNG has transparency: colour type 4 or 6, or a tRNS chunk before the image data. */
export function pngTransparente(b) {
  if (tipoDosBytes(b) !== 'png' || b.length < 26) return false;
  const tipoCor = b[25];
  if (tipoCor === 4 || tipoCor === 6) return true;
  for (let i = 8; i + 8 <= b.length;) {
    const tamanho = b[i] * 16777216 + ((b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]);
    const nome = String.fromCharCode(b[i + 4], b[i + 5], b[i + 6], b[i + 7]);
    if (nome === 'tRNS') return true;
    if (nome === 'IDAT' || nome === 'IEND') return false;
    i += 12 + tamanho;
  }
  return false;
}

/** The key a picture source is cached under: the source, or its length and ends when long. */
export function chaveImagem(src) {
  const s = String(src ?? '');
  return s.length <= 200 ? s : `${s.length}:${s.slice(0, 80)}:${s.slice(-80)}`;
}

/** A CSS list split at its top-level commas (commas inside brackets and quotes stay). */
export function dividirNivelSuperior(texto) {
  const partes = [];
  let nivel = 0;
  let aspas = null;
  let atual = '';
  for (const c of String(texto ?? '')) {
    if (aspas) {
      if (c === aspas) aspas = null;
    } else if (c === '"' || c === '\'') aspas = c;
    else if (c === '(') nivel++;
    else if (c === ')') nivel = Math.max(0, nivel - 1);
    else if (c === ',' && nivel === 0) {
      partes.push(atual.trim());
      atual = '';
      continue;
    }
    atual += c;
  }
  if (atual.trim() !== '' || partes.length) partes.push(atual.trim());
  return partes;
}

/** The text as CSS text-transform shows it. */
export function transformarTexto(texto, transformacao, inicioDePalavra = true) {
  if (transformacao === 'uppercase') return texto.toUpperCase();
  if (transformacao === 'lowercase') return texto.toLowerCase();
  if (transformacao === 'capitalize') {
    let saida = '';
    let inicio = inicioDePalavra;
    for (const c of texto) {
      saida += inicio ? c.toUpperCase() : c;
      inicio = /\s/.test(c);
    }
    return saida;
  }
  return texto;
}

/** "página" for one page, "páginas" otherwise, after the number. */
export const paginasTexto = (n) => `${n} ${n === 1 ? 'página' : 'páginas'}`;

/** Link addresses that become links in the PDF. */
export const ESQUEMA_LINK = /^(https?|mailto|tel):/i;
