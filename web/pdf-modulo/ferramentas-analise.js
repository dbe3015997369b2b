// The analysis tools: the pre-filing check, text extraction, the comparison
// of two versions, permanent redaction and size reduction. pdf.js reads and
// renders; pdf-lib writes. Texts taken from files only ever reach the
// report as line texts, which the dialog sets as text.
import {
  ACEITA_PDF, CopiaDePaginas, ErroFerramenta, abrirPdf, carregarPdfJs, carregarPdfLib, ceder, lerArquivo, linha, num, relatorio, semExt, tamanho,
} from './nucleo.js';
import { paginaExibida } from './ferramentas-paginas.js';

// ---- Shared helpers ----

/** Position of the ASCII `texto` in `bytes`, or −1. */
export function buscaBytes(bytes, texto) {
  const alvo = Array.from(String(texto), (c) => c.charCodeAt(0) & 0xff);
  if (!alvo.length) return 0;
  const primeiro = alvo[0];
  const ultimo = bytes.length - alvo.length;
  for (let i = bytes.indexOf(primeiro); i !== -1 && i <= ultimo; i = bytes.indexOf(primeiro, i + 1)) {
    let j = 1;
    while (j < alvo.length && bytes[i + j] === alvo[j]) j++;
    if (j === alvo.length) return i;
  }
  return -1;
}

// One pdf.js worker serves every tool for the page's life: starting one
// (loading and compiling its script) costs seconds in each run otherwise.
// Each document is destroyed by its tool; the worker stays.
let trabalhador = null;

function trabalhadorPdfJs(pdfjs) {
  if (!trabalhador || trabalhador.destroyed) trabalhador = new pdfjs.PDFWorker({ name: 'crvl-ferramentas' });
  return trabalhador;
}

/** Starts the tools' pdf.js worker ahead of a run (when a tool's dialog opens); failures are left to the run. */
export function prepararPdfJs() {
  carregarPdfJs().then(trabalhadorPdfJs, () => {});
}

/** Lets the tools' pdf.js worker go, with all it holds; the next reading tool starts another. */
export function liberarPdfJs() {
  trabalhador?.destroy();
  trabalhador = null;
}

/** A pdf.js document of a copy of `bytes` (the caller's bytes stay usable); Portuguese failures. */
export async function pdfJsAbrir(bytes, nome) {
  const pdfjs = await carregarPdfJs();
  const copia = new Uint8Array(bytes);
  const tarefa = pdfjs.getDocument({ isEvalSupported: false, data: copia, worker: trabalhadorPdfJs(pdfjs) });
  try {
    return await tarefa.promise;
  } catch (erro) {
    // The shared worker lets go of the refused file.
    tarefa.destroy();
    if (erro?.name === 'PasswordException') throw new ErroFerramenta(`O arquivo "${nome}" tem senha. Remova a senha e tente de novo.`);
    throw new ErroFerramenta(`Não consegui ler "${nome}". Ele é um PDF válido?`);
  }
}

/** Lines of pdf.js text items: an item with the end-of-line flag ends a line. */
export function linhasDosItens(itens) {
  const linhas = [];
  let atual = '';
  for (const item of itens) {
    if (typeof item?.str !== 'string') continue;
    atual += item.str;
    if (item.hasEOL) {
      linhas.push(atual.trimEnd());
      atual = '';
    }
  }
  if (atual.trim()) linhas.push(atual.trimEnd());
  return linhas;
}

/** The page's text lines. */
export async function textoDaPagina(pagina) {
  const { items } = await pagina.getTextContent();
  return linhasDosItens(items);
}

const INICIO_ITEM = /^\s*(?:[-–—•*]|\(?[A-Za-z]\)|\(?[ivxIVX]+\)|\d+\s*[).-]|§|Art\.?\s*\d)/;
const FIM_FRASE = /[.;:!?]["')\]]?$/;

/** Paragraphs of text lines: closed at an empty line, a sentence end, or before a list item. */
export function linhasEmParagrafos(linhas) {
  const saida = [];
  let atual = '';
  const fechar = () => {
    const t = atual.trim();
    if (t) saida.push(t);
    atual = '';
  };
  for (let i = 0; i < linhas.length; i++) {
    const l = String(linhas[i] ?? '').trim();
    if (!l) {
      fechar();
      continue;
    }
    atual = atual ? `${atual} ${l}` : l;
    const proxima = i + 1 < linhas.length ? String(linhas[i + 1] ?? '').trim() : '';
    if (FIM_FRASE.test(l) || !proxima || INICIO_ITEM.test(proxima)) fechar();
  }
  fechar();
  return saida;
}

/** Encodes the canvas; Portuguese failure. */
export async function canvasParaBlob(tela, tipo, qualidade) {
  let blob = null;
  try {
    blob = typeof tela.convertToBlob === 'function'
      ? await tela.convertToBlob({ type: tipo, quality: qualidade })
      : await new Promise((ok) => { tela.toBlob(ok, tipo, qualidade); });
  } catch {
    blob = null;
  }
  if (!blob || !blob.size) throw new ErroFerramenta('Não consegui gerar a imagem.');
  return new Uint8Array(await blob.arrayBuffer());
}

// Pages larger than this many pixels are drawn one at a time, so two
// canvases of such pages never stand in memory together.
const PIXELS_A_DOIS = 16000000;

/**
 * Draws the pages `indices` (zero-based) in order, each on an opaque
 * canvas of the size of `viewport(pagina, indice)`, and hands each drawn
 * canvas in order to `acabar(tela, indice, viewport)`. Two pages are drawn
 * at once on two canvases: while one waits for pdf.js's worker to read its
 * content, the other is drawn or encoded. `acabar` must have taken what it
 * needs of the canvas when its promise settles (an encoding copies the
 * canvas when it starts). `antes(k, indice)` runs before each page starts.
 */
export async function desenharPaginas(pdf, indices, { viewport: viewportDe, acabar, antes, anotacoes = 1 }) {
  const telas = [null, null];
  let voo = null;
  const terminar = async ({ tarefa, tela, indice, viewport, pagina }) => {
    await tarefa.promise;
    pagina.cleanup();
    await acabar(tela, indice, viewport);
  };
  try {
    for (const [k, indice] of indices.entries()) {
      antes?.(k, indice);
      const pagina = await pdf.getPage(indice + 1);
      const viewport = viewportDe(pagina, indice);
      const largura = Math.ceil(viewport.width);
      const altura = Math.ceil(viewport.height);
      const lado = k % 2;
      if (largura * altura > PIXELS_A_DOIS || (voo && voo.pixels > PIXELS_A_DOIS)) {
        // A large page waits for the page before it, whose canvas is let go.
        if (voo) {
          const anterior = voo;
          voo = null;
          await terminar(anterior);
        }
        const outra = telas[1 - lado];
        if (outra) {
          outra.width = 0;
          outra.height = 0;
        }
      }
      telas[lado] ??= globalThis.document.createElement('canvas');
      const tela = telas[lado];
      // Setting the size clears the picture and the context's state, also when it stays the same.
      tela.width = largura;
      tela.height = altura;
      const ctx = tela.getContext('2d', { alpha: false });
      ctx.fillStyle = '#fff';
      ctx.fillRect(0, 0, largura, altura);
      const anterior = voo;
      voo = { tarefa: pagina.render({ canvasContext: ctx, viewport, annotationMode: anotacoes }), tela, indice, viewport, pagina, pixels: largura * altura };
      if (anterior) await terminar(anterior);
      await ceder();
    }
    if (voo) {
      const ultimo = voo;
      voo = null;
      await terminar(ultimo);
    }
  } finally {
    // A failed run stops the drawing still going.
    if (voo) {
      voo.tarefa.cancel();
      voo.tarefa.promise.catch(() => {});
    }
    for (const tela of telas) {
      if (tela) {
        tela.width = 0;
        tela.height = 0;
      }
    }
  }
}

/**
 * Pictures being encoded while the next pages are drawn, handed on in
 * order to `entregar(bytes, dados)`: the web view encodes several at once
 * on its own threads. At most `max` wait, and only one when they add up to
 * more than PIXELS_A_DOIS (each holds a copy of its canvas).
 */
export function filaDeCodificacao(entregar, max = 3) {
  const fila = [];
  let pixels = 0;
  const tirar = async () => {
    const { bytes, px, dados } = fila.shift();
    pixels -= px;
    await entregar(await bytes, dados);
  };
  return {
    async por(bytes, px, dados) {
      fila.push({ bytes, px, dados });
      pixels += px;
      while (fila.length > max || (fila.length > 1 && pixels > PIXELS_A_DOIS)) await tirar();
    },
    async esvaziar() {
      while (fila.length) await tirar();
    },
    /** A failed run leaves no encoding unanswered. */
    abandonar() {
      for (const { bytes } of fila.splice(0)) bytes.catch(() => {});
    },
  };
}

let contextoMedida = null;

/** Fractions of the measured width of `texto` up to positions `a` and `b`. */
export function fracaoTexto(texto, a, b, tamanhoFonte, familia) {
  contextoMedida ??= globalThis.document.createElement('canvas').getContext('2d');
  contextoMedida.font = `${tamanhoFonte}px ${familia || 'sans-serif'}`;
  const total = contextoMedida.measureText(texto).width || 1;
  return [contextoMedida.measureText(texto.slice(0, a)).width / total, contextoMedida.measureText(texto.slice(0, b)).width / total];
}

const naoBrancos = (texto) => String(texto).replace(/\s+/g, '').length;

// Pages whose text is asked for at once: pdf.js's worker reads the next
// ones while the page handles the text it has.
const PAGINAS_EM_VOO = 8;

/**
 * Calls `fazer(pagina, texto, n)` for the pages 1 to `ate` in order, with
 * each page's text content; the progress line names the page `acao` works on.
 */
export async function paginasComTexto(pdf, ate, fazer, progresso, acao = 'página') {
  for (let n = 1; n <= ate; n += PAGINAS_EM_VOO) {
    const pedidos = [];
    for (let k = n; k <= Math.min(ate, n + PAGINAS_EM_VOO - 1); k++) {
      pedidos.push(pdf.getPage(k).then(async (pagina) => ({ pagina, texto: await pagina.getTextContent() })));
    }
    const lidas = await Promise.all(pedidos);
    for (const [j, { pagina, texto }] of lidas.entries()) {
      await fazer(pagina, texto, n + j);
      pagina.cleanup();
    }
    const proxima = n + lidas.length;
    if (proxima <= ate) {
      progresso?.(`${acao} ${proxima} de ${ate}`);
      await ceder();
    }
  }
}

async function linhasDoDocumento(pdf, progresso) {
  const linhas = [];
  await paginasComTexto(pdf, pdf.numPages, (_pagina, texto) => { linhas.push(...linhasDosItens(texto.items), ''); }, progresso);
  return linhas;
}

// ---- Pre-filing check ----

/** Addresses of the external services: settings of the page, empty unless given. */
function enderecoExterno(chave) {
  const v = String(globalThis.CORVALINDO_PDF?.[chave] ?? '').trim();
  return /^https?:\/\//i.test(v) ? v : '';
}

function linkExterno(links, txt, chave) {
  const href = enderecoExterno(chave);
  if (href) links.push({ txt, href });
}

const PAGINAS_CONFERIDAS = 30;

const verificador = {
  titulo: 'Conferir PDF para peticionamento',
  desc: 'Veja tamanho, páginas, texto pesquisável, senha, assinatura e PDF/A antes de protocolar.',
  aceita: ACEITA_PDF,
  preparar: prepararPdfJs,
  botao: 'Conferir',
  opcoes: [{
    k: 'limite', rotulo: 'Limite de tamanho do sistema do tribunal, em MB (opcional)', tipo: 'text', ph: 'ex.: 5',
    dica: 'Se você souber o limite do sistema, o relatório avisa quando o arquivo passar dele.',
  }],
  async run([arquivo], v, progresso) {
    const bytes = await lerArquivo(arquivo);
    const cabeca = String.fromCharCode(...bytes.subarray(0, 8));
    if (!cabeca.startsWith('%PDF-')) throw new ErroFerramenta('Esse arquivo não parece ser um PDF.');
    const linhas = [linha('info', `Arquivo: ${arquivo.name}`), linha('info', `Versão do PDF: ${cabeca.slice(5, 8).trim()}`)];
    const links = [];
    const limite = num(v.limite, 0);
    if (limite > 0) {
      const escrito = String(limite).replace('.', ',');
      if (bytes.length / 1048576 > limite) {
        linhas.push(linha('aviso', `Tamanho: ${tamanho(bytes.length)}, acima do limite de ${escrito} MB.`));
        links.push({ txt: 'Dividir por tamanho (MB)', local: 'dividir-mb' }, { txt: 'Reduzir tamanho', local: 'comprimir' });
      } else {
        linhas.push(linha('ok', `Tamanho: ${tamanho(bytes.length)}, dentro do limite de ${escrito} MB.`));
      }
    } else {
      linhas.push(linha('info', `Tamanho: ${tamanho(bytes.length)}`));
    }
    const assinado = buscaBytes(bytes, '/ByteRange') >= 0;
    const cifrado = buscaBytes(bytes, '/Encrypt') >= 0;
    const pdfa = buscaBytes(bytes, 'pdfaid:part') >= 0;
    const pdf = await pdfJsAbrir(bytes, arquivo.name);
    try {
      const total = pdf.numPages;
      const conferidas = Math.min(total, PAGINAS_CONFERIDAS);
      const tamanhos = new Map();
      let comTexto = 0;
      await paginasComTexto(pdf, conferidas, (pagina, { items }) => {
        const vp = pagina.getViewport({ scale: 1 });
        const chave = `${Math.round((vp.width * 25.4) / 72)} × ${Math.round((vp.height * 25.4) / 72)} mm`;
        tamanhos.set(chave, (tamanhos.get(chave) ?? 0) + 1);
        if (naoBrancos(items.map((i) => i.str ?? '').join('')) > 20) comTexto++;
      }, progresso);
      linhas.push(linha('info', `Páginas: ${total}${total > conferidas ? ` (texto conferido nas primeiras ${conferidas})` : ''}`));
      linhas.push(linha('info', `Tamanho das páginas: ${[...tamanhos].map(([k, c]) => `${k} (${c})`).join('; ')}`));
      if (comTexto === 0) {
        linhas.push(linha('aviso', 'Sem texto pesquisável: parece um PDF digitalizado (só imagem). Não dá para pesquisar nem copiar o texto.'));
      } else if (comTexto < conferidas) {
        linhas.push(linha('aviso', `Texto pesquisável em ${comTexto} de ${conferidas} páginas conferidas: há páginas só com imagem.`));
      } else {
        linhas.push(linha('ok', 'Texto pesquisável em todas as páginas conferidas.'));
      }
      if (comTexto < conferidas) linkExterno(links, 'Tornar pesquisável (OCR) no Varentim', 'enderecoOcr');
    } finally {
      pdf.destroy();
    }
    linhas.push(cifrado
      ? linha('aviso', 'O arquivo é criptografado (restrições de uso). Alguns sistemas recusam esse tipo de PDF.')
      : linha('ok', 'Sem criptografia nem senha.'));
    linhas.push(assinado
      ? linha('aviso', 'Tem assinatura digital. Qualquer alteração no arquivo invalida a assinatura.')
      : linha('info', 'Sem assinatura digital.'));
    if (pdfa) {
      linhas.push(linha('ok', 'Declara ser PDF/A.'));
    } else {
      linhas.push(linha('info', 'Não declara ser PDF/A. Se o sistema exigir PDF/A, converta.'));
      linkExterno(links, 'Converter para PDF/A no Varentim', 'enderecoPdfa');
    }
    return [relatorio(linhas, links)];
  },
};

// ---- PDF to text ----

const pdfTexto = {
  titulo: 'PDF para texto',
  desc: 'Extraia o texto do PDF para um arquivo .txt, página por página.',
  aceita: ACEITA_PDF,
  preparar: prepararPdfJs,
  botao: 'Extrair texto',
  nota: 'Só funciona com PDFs que têm texto. Para PDFs digitalizados, use o OCR do Varentim.',
  opcoes: [],
  async run([arquivo], _v, progresso) {
    const pdf = await pdfJsAbrir(await lerArquivo(arquivo), arquivo.name);
    const partes = [];
    let letras = 0;
    try {
      await paginasComTexto(pdf, pdf.numPages, (_pagina, { items }, n) => {
        const texto = linhasDosItens(items).join('\n');
        letras += naoBrancos(texto);
        partes.push(`--- Página ${n} ---\n${texto}`);
      }, progresso);
    } finally {
      pdf.destroy();
    }
    if (letras < 40) throw new ErroFerramenta('Esse PDF não tem texto (parece digitalizado). Use o OCR do Varentim para torná-lo pesquisável.');
    return [{ nome: `${semExt(arquivo.name)}.txt`, blob: new Blob([`\uFEFF${partes.join('\n\n')}`], { type: 'text/plain;charset=utf-8' }) }];
  },
};

// ---- Comparison ----

export const MAX_CELULAS = 9000000;
export const MAX_MUDANCAS = 400;
const CORTE = 600;

/**
 * Operations turning the paragraphs `a` (old) into `b` (new) by their
 * longest common subsequence: [tipo, texto] with tipo "igual", "del" or
 * "add"; on a tie the removal comes first.
 */
export function diferencas(a, b) {
  const n = a.length;
  const m = b.length;
  if (n * m > MAX_CELULAS) throw new ErroFerramenta('Os documentos são grandes demais para comparar aqui. Compare partes menores.');
  const larg = m + 1;
  const L = new Int32Array((n + 1) * larg);
  for (let i = n - 1; i >= 0; i--) {
    for (let j = m - 1; j >= 0; j--) {
      L[i * larg + j] = a[i] === b[j] ? L[(i + 1) * larg + j + 1] + 1 : Math.max(L[(i + 1) * larg + j], L[i * larg + j + 1]);
    }
  }
  const ops = [];
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    if (a[i] === b[j]) {
      ops.push(['igual', a[i]]);
      i++;
      j++;
    } else if (L[(i + 1) * larg + j] >= L[i * larg + j + 1]) {
      ops.push(['del', a[i++]]);
    } else {
      ops.push(['add', b[j++]]);
    }
  }
  while (i < n) ops.push(['del', a[i++]]);
  while (j < m) ops.push(['add', b[j++]]);
  return ops;
}

/** The comparison report's lines for the operations. */
export function linhasComparacao(ops, nomeAntigo, nomeNovo) {
  const r = ops.filter(([t]) => t === 'del').length;
  const a = ops.filter(([t]) => t === 'add').length;
  if (!r && !a) return [linha('ok', 'Os textos são iguais.')];
  const linhas = [linha('info', `${r} parágrafo(s) só na versão antiga (${nomeAntigo}) e ${a} só na nova (${nomeNovo}).`)];
  let iguais = 0;
  let mudancas = 0;
  for (const [tipo, texto] of ops) {
    if (tipo === 'igual') {
      iguais++;
      continue;
    }
    if (iguais) {
      linhas.push(linha('igual', `… ${iguais} parágrafo(s) iguais …`));
      iguais = 0;
    }
    if (mudancas < MAX_MUDANCAS) {
      const t = texto.length > CORTE ? `${texto.slice(0, CORTE)}…` : texto;
      linhas.push(tipo === 'del' ? linha('del', `Removido: ${t}`) : linha('add', `Acrescentado: ${t}`));
    }
    mudancas++;
  }
  if (mudancas > MAX_MUDANCAS) linhas.push(linha('aviso', `Mostrando as primeiras ${MAX_MUDANCAS} diferenças de ${mudancas}.`));
  return linhas;
}

const comparar = {
  titulo: 'Comparar dois PDFs',
  desc: 'Mostra o que mudou no texto entre duas versões de um documento. Escolha 2 arquivos: o primeiro é a versão antiga.',
  aceita: ACEITA_PDF,
  preparar: prepararPdfJs,
  multi: true,
  min: 2,
  max: 2,
  ordena: true,
  botao: 'Comparar',
  nota: 'Compara o texto, parágrafo por parágrafo. PDFs digitalizados (sem texto) não podem ser comparados.',
  opcoes: [],
  async run([antigo, novo], _v, progresso) {
    const listas = [];
    for (const arquivo of [antigo, novo]) {
      const pdf = await pdfJsAbrir(await lerArquivo(arquivo), arquivo.name);
      try {
        const linhas = await linhasDoDocumento(pdf, (t) => progresso?.(`${arquivo.name}: ${t}`));
        listas.push(linhasEmParagrafos(linhas).map((p) => p.replace(/\s+/g, ' ').trim()).filter(Boolean));
      } finally {
        pdf.destroy();
      }
    }
    if (listas.some((l) => !l.length)) throw new ErroFerramenta('Um dos PDFs não tem texto (parece digitalizado).');
    progresso?.('comparando');
    await ceder();
    return [relatorio(linhasComparacao(diferencas(listas[0], listas[1]), antigo.name, novo.name))];
  },
};

// ---- Redaction ----

/** The redaction patterns by data kind. */
export const PADROES_TARJA = Object.freeze({
  cpf: '\\b\\d{3}\\.?\\d{3}\\.?\\d{3}-?\\d{2}\\b',
  cnpj: '\\b\\d{2}\\.?\\d{3}\\.?\\d{3}\\/?\\d{4}-?\\d{2}\\b',
  email: '[\\w.+-]+@[\\w-]+(?:\\.[\\w-]+)+',
  telefone: '\\(?\\b\\d{2}\\)?\\s?9?\\d{4}[-\\s]?\\d{4}\\b',
});

/** The search of the redaction: the chosen kinds, then each typed term; none → failure. */
export function padraoTarja(v) {
  const alternativas = [];
  for (const k of ['cpf', 'cnpj', 'email', 'telefone']) if (v[k] === 'sim') alternativas.push(PADROES_TARJA[k]);
  for (const termo of String(v.termos ?? '').split(/\r?\n/)) {
    const t = termo.trim();
    if (t) alternativas.push(t.replace(/[.*+?^${}()|[\]\\/-]/g, '\\$&').replace(/\s+/g, '\\s+'));
  }
  if (!alternativas.length) throw new ErroFerramenta('Escolha ao menos um tipo de dado ou digite um termo.');
  return new RegExp(alternativas.map((a) => `(?:${a})`).join('|'), 'gi');
}

/** Largest canvas a redacted page is drawn on, in pixels. */
export const MAX_PIXELS_TARJA = 24000000;

/** Scale a page of `w` × `h` points is drawn at: 2, or less to stay within the canvas limit. */
export const escalaTarja = (w, h) => Math.min(2, Math.sqrt(MAX_PIXELS_TARJA / Math.max(1, Math.ceil(w) * Math.ceil(h))) * 0.999);

// A number broken by a line end or an item break: "123.456.789-" ending one
// item and "00" starting the next, "(11) 9" and "8765-4321", "12.345." and
// "678/0001-90". Across such a break the items are also searched joined.
const FIM_NUMERICO = /\d[.\-/]?$/;
const INICIO_NUMERICO = /^[.\-/]?\d/;
const quebraNumerica = (antes, depois) => FIM_NUMERICO.test(antes) && INICIO_NUMERICO.test(depois);

/**
 * The search texts of a page's items: `separado` with one space after each
 * item's text (a match within an item or across a space), `colado` with the
 * items' trimmed texts joined without a space where a number goes on from
 * one item to the next. Each comes with where each item's text lies in it
 * ({indice, ini, fim, desloc}: the item's characters from `desloc` on start
 * at `ini`).
 */
export function textosDeBusca(itens) {
  const separado = { texto: '', faixas: [] };
  const colado = { texto: '', faixas: [] };
  let anterior = null;
  itens.forEach((item, indice) => {
    const str = item.str ?? '';
    if (!str) return;
    separado.faixas.push({ indice, ini: separado.texto.length, fim: separado.texto.length + str.length, desloc: 0 });
    separado.texto += `${str} `;
    const desloc = str.length - str.trimStart().length;
    const limpo = str.trim();
    if (!limpo) return;
    if (anterior !== null && !quebraNumerica(anterior, limpo)) colado.texto += ' ';
    colado.faixas.push({ indice, ini: colado.texto.length, fim: colado.texto.length + limpo.length, desloc });
    colado.texto += limpo;
    anterior = limpo;
  });
  return [separado, colado];
}

/** The spans of each item merged where they overlap, the items in order. */
function unirTrechos(porItem) {
  for (const [indice, trechos] of porItem) {
    trechos.sort((x, y) => x[0] - y[0]);
    const unidos = [];
    for (const t of trechos) {
      const ultimo = unidos.at(-1);
      if (ultimo && t[0] <= ultimo[1]) ultimo[1] = Math.max(ultimo[1], t[1]);
      else unidos.push([...t]);
    }
    porItem.set(indice, unidos);
  }
  return new Map([...porItem].sort((x, y) => x[0] - y[0]));
}

/**
 * The parts of the items the matches cover: item index → its [a, b) spans,
 * overlapping spans of the two search texts merged into one. With
 * `cruzando`, only the matches that run from the first item into the last.
 */
export function trechosTarja(itens, padrao, cruzando = false) {
  const porItem = new Map();
  for (const { texto, faixas } of textosDeBusca(itens)) {
    padrao.lastIndex = 0;
    for (const m of texto.matchAll(padrao)) {
      if (!m[0]) continue;
      const ini = m.index;
      const fim = ini + m[0].length;
      const tocadas = faixas.filter((f) => f.fim > ini && f.ini < fim);
      if (cruzando && !(tocadas.some((f) => f.indice === 0) && tocadas.some((f) => f.indice === itens.length - 1))) continue;
      for (const f of tocadas) {
        if (!porItem.has(f.indice)) porItem.set(f.indice, []);
        porItem.get(f.indice).push([Math.max(ini, f.ini) - f.ini + f.desloc, Math.min(fim, f.fim) - f.ini + f.desloc]);
      }
    }
  }
  return unirTrechos(porItem);
}

// Items looked at on each side of a page break: the last of a page may be
// its page number, the first of the next its heading.
const ITENS_NA_QUEBRA = 3;

/**
 * A number that runs from the end of one page onto the next ("…CPF
 * 987.654.321-" and "10, residente…"): the last items of the page before
 * are paired with the first of the page after, and a match that crosses
 * the pair covers its part on each page. Answers [spans on the page
 * before, spans on the page after], as `trechosTarja` gives them.
 */
export function trechosNaQuebra(antes, depois, padrao) {
  const comTexto = (itens) => itens.map((item, i) => (String(item.str ?? '').trim() ? i : -1)).filter((i) => i >= 0);
  const fim = comTexto(antes).slice(-ITENS_NA_QUEBRA);
  const ini = comTexto(depois).slice(0, ITENS_NA_QUEBRA);
  const porAntes = new Map();
  const porDepois = new Map();
  for (const a of fim) {
    for (const b of ini) {
      for (const [k, trechos] of trechosTarja([antes[a], depois[b]], padrao, true)) {
        const [mapa, indice] = k === 0 ? [porAntes, a] : [porDepois, b];
        if (!mapa.has(indice)) mapa.set(indice, []);
        mapa.get(indice).push(...trechos);
      }
    }
  }
  return [unirTrechos(porAntes), unirTrechos(porDepois)];
}

/**
 * The boxes over the matched parts of the page's text items, each as its
 * four corners in viewport pixels: the part's run along the item's
 * baseline, from 0.28 of the item's height below it to 0.98 above, taken
 * through the item's whole transform, so that text drawn turned (and a
 * page turned by /Rotate) is covered where it is, widened by 2 pixels on
 * every side.
 */
export function caixasTarja(itens, padrao, viewport, medir, trechos = trechosTarja(itens, padrao)) {
  const caixas = [];
  const folga = 2 / (viewport.scale || 1);
  for (const [indice, partes] of trechos) {
    const item = itens[indice];
    const [a, b, c, d, e, f] = item.transform;
    const sx = Math.hypot(a, b);
    const sy = Math.hypot(c, d);
    // Along the baseline and towards the top of the glyphs.
    const u = sx ? [a / sx, b / sx] : [1, 0];
    const v = sy ? [c / sy, d / sy] : [-u[1], u[0]];
    const w = item.width;
    const h = sy || item.height || 10;
    const cm = w / item.str.length;
    for (const [ia, ib] of partes) {
      const [fa, fb] = medir(item.str, ia, ib, Math.max(6, item.height || 0), item.familia);
      const s0 = w * fa - 0.45 * cm - folga;
      const s1 = w * fb + 0.45 * cm + folga;
      const t0 = -0.28 * h - folga;
      const t1 = 0.98 * h + folga;
      caixas.push([[s0, t0], [s1, t0], [s1, t1], [s0, t1]].map(([s, t]) => viewport.convertToViewportPoint(e + u[0] * s + v[0] * t, f + u[1] * s + v[1] * t)));
    }
  }
  return caixas;
}

/** The box over a form widget's rectangle, as four corners in viewport pixels, widened by 2 pixels. */
export function caixaDoCampo([x0, y0, x1, y1], viewport) {
  const folga = 2 / (viewport.scale || 1);
  const [a, b, c, d] = [Math.min(x0, x1) - folga, Math.min(y0, y1) - folga, Math.max(x0, x1) + folga, Math.max(y0, y1) + folga];
  return [[a, b], [c, b], [c, d], [a, d]].map(([x, y]) => viewport.convertToViewportPoint(x, y));
}

// pdf.js's kind of annotation for a form widget.
const WIDGET_PDFJS = 20;

/**
 * The form widgets of a page whose value (/V) or drawn text matches:
 * [{ref: "12 0", rect}] (pdf.js names an object "12R", or "12R3" with its
 * generation).
 */
export function camposQueCasam(anotacoes, padrao) {
  const achados = [];
  for (const a of anotacoes ?? []) {
    if (a?.annotationType !== WIDGET_PDFJS || !Array.isArray(a.rect)) continue;
    const valor = Array.isArray(a.fieldValue) ? a.fieldValue.join('\n') : typeof a.fieldValue === 'string' ? a.fieldValue : '';
    const texto = [valor, ...(Array.isArray(a.textContent) ? a.textContent : [])].join('\n');
    padrao.lastIndex = 0;
    if (![...texto.matchAll(padrao)].some((m) => m[0])) continue;
    const id = /^(\d+)R(\d*)$/.exec(String(a.id ?? ''));
    achados.push({ ref: id ? `${id[1]} ${id[2] || 0}` : null, rect: a.rect });
  }
  return achados;
}

/**
 * Takes the matched widgets out of the source document: out of their
 * page's annotations and their field, and a field left without widgets
 * out of its parent or of the form, so no copy can carry their values.
 */
async function tirarCampos(doc, tags) {
  if (!tags.size) return;
  const { PDFName, PDFArray, PDFRef, PDFDict } = await carregarPdfLib();
  const ctx = doc.context;
  for (const pagina of doc.getPages()) {
    const anots = pagina.node.lookup(PDFName.of('Annots'));
    if (!(anots instanceof PDFArray)) continue;
    for (let k = anots.size() - 1; k >= 0; k--) {
      const r = anots.get(k);
      if (r instanceof PDFRef && tags.has(r.tag)) anots.remove(k);
    }
  }
  const acro = doc.catalog.lookup(PDFName.of('AcroForm'));
  const raiz = acro instanceof PDFDict ? acro.lookup(PDFName.of('Fields')) : null;
  const tirarDe = (lista, ref) => {
    if (!(lista instanceof PDFArray)) return;
    for (let k = lista.size() - 1; k >= 0; k--) if (lista.get(k) instanceof PDFRef && lista.get(k).tag === ref.tag) lista.remove(k);
  };
  for (const tag of tags) {
    const [n, g] = tag.split(' ').map(Number);
    let ref = PDFRef.of(n, g);
    for (let d = 0; d < 32; d++) {
      const no = ctx.lookup(ref);
      if (!(no instanceof PDFDict)) break;
      const pai = no.get(PDFName.of('Parent'));
      ctx.delete(ref);
      const dictPai = pai instanceof PDFRef ? ctx.lookup(pai) : null;
      if (!(dictPai instanceof PDFDict)) {
        tirarDe(raiz, ref);
        break;
      }
      const filhos = dictPai.lookup(PDFName.of('Kids'));
      tirarDe(filhos, ref);
      if (filhos instanceof PDFArray && filhos.size()) break;
      ref = pai;
    }
  }
}

function novaTela(largura, altura) {
  const tela = globalThis.document.createElement('canvas');
  tela.width = largura;
  tela.height = altura;
  return tela;
}

const tarjar = {
  titulo: 'Tarjar dados sensíveis',
  desc: 'Cubra com tarja preta CPF, CNPJ, e-mail, telefone e os termos que você indicar. A tarja é definitiva: as páginas tarjadas viram imagem e o texto coberto some.',
  aceita: ACEITA_PDF,
  preparar() {
    prepararPdfJs();
    carregarPdfLib().catch(() => {});
  },
  botao: 'Tarjar',
  nota: 'Só as páginas que têm algo para tarjar viram imagem (perdem o texto pesquisável). Confira o resultado antes de usar o arquivo.',
  opcoes: [
    ...[['cpf', 'Tarjar CPF', 'sim'], ['cnpj', 'Tarjar CNPJ', 'nao'], ['email', 'Tarjar e-mail', 'sim'], ['telefone', 'Tarjar telefone', 'sim']]
      .map(([k, rotulo, valor]) => ({ k, rotulo, tipo: 'select', valor, opcoes: [['sim', 'Sim'], ['nao', 'Não']] })),
    { k: 'termos', rotulo: 'Outros termos, um por linha (nomes, endereços…)', tipo: 'area', ph: 'Maria da Silva\nRua das Flores, 120' },
  ],
  async run([arquivo], v, progresso) {
    const padrao = padraoTarja(v);
    const bytes = await lerArquivo(arquivo);
    const pdf = await pdfJsAbrir(bytes, arquivo.name);
    try {
      const total = pdf.numPages;
      const porPagina = [];
      const camposPorPagina = [];
      const tamanhos = [];
      const medir = (t, a, b, tam, fam) => fracaoTexto(t, a, b, tam, fam);
      let anterior = null;
      await paginasComTexto(pdf, total, async (pagina, { items, styles }, n) => {
        const base = pagina.getViewport({ scale: 1 });
        tamanhos.push([base.width, base.height]);
        const viewport = pagina.getViewport({ scale: escalaTarja(base.width, base.height) });
        const itens = items.filter((i) => typeof i.str === 'string').map((i) => ({ ...i, familia: styles?.[i.fontName]?.fontFamily }));
        const caixas = caixasTarja(itens, padrao, viewport, medir);
        if (anterior) {
          const [antes, depois] = trechosNaQuebra(anterior.itens, itens, padrao);
          anterior.caixas.push(...caixasTarja(anterior.itens, padrao, anterior.viewport, medir, antes));
          caixas.push(...caixasTarja(itens, padrao, viewport, medir, depois));
        }
        let anotacoes;
        try {
          anotacoes = await pagina.getAnnotations({ intent: 'any' });
        } catch {
          throw new ErroFerramenta(`Não consegui ler os campos de formulário da página ${n}. Nada foi tarjado.`);
        }
        const campos = camposQueCasam(anotacoes, padrao);
        for (const c of campos) caixas.push(caixaDoCampo(c.rect, viewport));
        porPagina.push(caixas);
        camposPorPagina.push(campos);
        anterior = { itens, viewport, caixas };
      }, progresso, 'procurando na página');
      const tarjadas = porPagina.map((c, i) => (c.length ? i + 1 : 0)).filter(Boolean);
      if (!tarjadas.length) throw new ErroFerramenta('Não encontrei nada para tarjar com essas opções.');
      const caixasTotal = porPagina.reduce((n, c) => n + c.length, 0);
      const {
        PDFDocument, PDFName, PDFArray, PDFRef, PDFDict, concatTransformationMatrix, degrees, drawObject, popGraphicsState, pushGraphicsState,
      } = await carregarPdfLib();
      const novo = await PDFDocument.create();
      // The matched fields leave the source before anything is copied; the
      // others go on as fields, on their own pages or over a page's picture.
      const origem = await abrirPdf(bytes, arquivo.name);
      await tirarCampos(origem, new Set(camposPorPagina.flat().map((c) => c.ref).filter(Boolean)));
      // Pages without a match are copied as they are, with one copier, so
      // the resources they share (fonts, pictures) are copied once.
      const intactas = porPagina.map((c, i) => (c.length ? -1 : i)).filter((i) => i >= 0);
      const copia = await CopiaDePaginas.de(novo, origem, intactas);
      const fontes = origem.getPages();
      const widgetsDe = (i) => {
        const anots = fontes[i]?.node.lookup(PDFName.of('Annots'));
        const refs = [];
        for (let k = 0; anots instanceof PDFArray && k < anots.size(); k++) {
          const r = anots.get(k);
          const dict = r instanceof PDFRef ? origem.context.lookup(r) : null;
          if (dict instanceof PDFDict && dict.get(PDFName.of('Subtype'))?.decodeText?.() === 'Widget') refs.push(r);
        }
        return refs;
      };
      // Two redacted pages are drawn at once; their pictures are encoded
      // while the next ones are drawn, each from the copy of the canvas its
      // encoding takes when it starts, and placed in page order.
      // The untouched pages before `ate` not yet in the copy go first.
      let proxima = 0;
      const copiarAte = (ate) => {
        for (; proxima < ate; proxima++) novo.addPage(copia.copiar(proxima));
      };
      const fila = filaDeCodificacao(async (jpeg, i) => {
        copiarAte(i);
        const [largura, altura] = tamanhos[i];
        const imagem = await novo.embedJpg(jpeg);
        const widgets = widgetsDe(i);
        if (!widgets.length) {
          novo.addPage([largura, altura]).drawImage(imagem, { x: 0, y: 0, width: largura, height: altura });
        } else {
          // The fields that stay keep their places: the new page has the
          // source page's boxes and turn, and the picture is laid over what
          // the reader sees of it.
          const vista = paginaExibida(fontes[i]);
          const [x0, y0, x1, y1] = vista.visivel;
          const folha = novo.addPage([x1 - x0, y1 - y0]);
          folha.setMediaBox(x0, y0, x1 - x0, y1 - y0);
          folha.setRotation(degrees(vista.giro));
          const o = vista.ponto(0, 0);
          const dx = vista.ponto(vista.largura, 0);
          const dy = vista.ponto(0, vista.altura);
          folha.pushOperators(
            pushGraphicsState(),
            concatTransformationMatrix(dx.x - o.x, dx.y - o.y, dy.x - o.x, dy.y - o.y, o.x, o.y),
            drawObject(folha.node.newXObject('Tarja', imagem.ref)),
            popGraphicsState(),
          );
          copia.anotar(folha, widgets);
        }
        proxima = i + 1;
      });
      try {
        await desenharPaginas(pdf, tarjadas.map((n) => n - 1), {
          anotacoes: 0,
          antes: (_k, i) => progresso?.(`tarjando a página ${i + 1}`),
          viewport: (pagina) => {
            const base = pagina.getViewport({ scale: 1 });
            return pagina.getViewport({ scale: escalaTarja(base.width, base.height) });
          },
          acabar: async (tela, i) => {
            const ctx = tela.getContext('2d', { alpha: false });
            ctx.fillStyle = '#000';
            for (const cantos of porPagina[i]) {
              ctx.beginPath();
              cantos.forEach(([x, y], k) => (k ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
              ctx.closePath();
              ctx.fill();
            }
            await fila.por(canvasParaBlob(tela, 'image/jpeg', 0.88), tela.width * tela.height, i);
          },
        });
        await fila.esvaziar();
        copiarAte(total);
      } finally {
        fila.abandonar();
      }
      copia.fechar();
      const saida = await novo.save();
      const linhas = [linha('ok', `${caixasTotal} trecho(s) tarjado(s) em ${tarjadas.length} página(s): ${tarjadas.join(', ')}. Confira o arquivo antes de usar.`)];
      const comCampos = camposPorPagina.map((c, i) => [i + 1, c.length]).filter(([, n]) => n);
      if (comCampos.length) {
        const n = comCampos.reduce((t, [, k]) => t + k, 0);
        linhas.push(linha('info', `Entre eles, ${n} campo(s) de formulário, retirado(s) do arquivo: ${comCampos.map(([p, k]) => `página ${p} (${k})`).join(', ')}.`));
      }
      return [
        { nome: `${semExt(arquivo.name)}-tarjado.pdf`, blob: new Blob([saida], { type: 'application/pdf' }) },
        relatorio(linhas),
      ];
    } finally {
      pdf.destroy();
    }
  },
};


// ---- Size reduction ----

/** Longest image side and JPEG quality of each reduction level. */
export const NIVEIS_REDUCAO = Object.freeze({
  leve: Object.freeze({ lado: 2400, qualidade: 0.8 }),
  medio: Object.freeze({ lado: 1700, qualidade: 0.65 }),
  forte: Object.freeze({ lado: 1200, qualidade: 0.5 }),
});

/** Smallest stored image worth re-encoding, in bytes. */
const MIN_BYTES_IMAGEM = 51200;
/** Largest image decoded for reduction; a larger one stays as it is. */
export const MAX_PIXELS_REDUCAO = 50000000;

/**
 * Whether a stored stream's dictionary describes an image this tool can
 * re-encode: answers {filtro, cinza, largura, altura} or null.
 */
export function candidatoReducao(dict, tamanhoGuardado, PDFLib) {
  const { PDFName, PDFArray, PDFNumber } = PDFLib;
  const nome = (v) => (v instanceof PDFName ? v.decodeText() : null);
  const valor = (k) => dict.get(PDFName.of(k));
  if (nome(valor('Subtype')) !== 'Image') return null;
  if (valor('ImageMask') || valor('Mask') || valor('Decode')) return null;
  const largura = valor('Width');
  const altura = valor('Height');
  if (!(largura instanceof PDFNumber) || !(altura instanceof PDFNumber) || !(largura.asNumber() > 0) || !(altura.asNumber() > 0)) return null;
  let filtro = valor('Filter');
  if (filtro instanceof PDFArray) filtro = filtro.size() === 1 ? filtro.get(0) : null;
  filtro = nome(filtro);
  const cs = valor('ColorSpace');
  const icc = cs instanceof PDFArray && nome(cs.get(0)) === 'ICCBased';
  const csNome = nome(cs);
  if (!icc && csNome !== 'DeviceRGB' && csNome !== 'DeviceGray') return null;
  const bpc = valor('BitsPerComponent');
  if (!(bpc instanceof PDFNumber) || bpc.asNumber() !== 8) return null;
  if (tamanhoGuardado < MIN_BYTES_IMAGEM) return null;
  if (filtro === 'DCTDecode') return { filtro, cinza: csNome === 'DeviceGray', largura: largura.asNumber(), altura: altura.asNumber() };
  if (filtro === 'FlateDecode' && !valor('DecodeParms') && !icc) return { filtro, cinza: csNome === 'DeviceGray', largura: largura.asNumber(), altura: altura.asNumber() };
  return null;
}

async function inflar(bytes) {
  if (typeof DecompressionStream !== 'function') throw new Error('sem deflate');
  const fluxo = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
  return new Uint8Array(await new Response(fluxo).arrayBuffer());
}

async function bitmapDeJpeg(bytes) {
  const blob = new Blob([bytes], { type: 'image/jpeg' });
  try {
    return await createImageBitmap(blob, { imageOrientation: 'none' });
  } catch {
    return createImageBitmap(blob);
  }
}

async function bitmapDeFlate(bytes, c) {
  const dados = await inflar(bytes);
  const canais = c.cinza ? 1 : 3;
  const n = c.largura * c.altura;
  if (dados.length < n * canais) throw new Error('dados curtos');
  const rgba = new Uint8ClampedArray(n * 4);
  for (let i = 0, k = 0; i < n; i++, k += canais) {
    rgba[i * 4] = dados[k];
    rgba[i * 4 + 1] = dados[c.cinza ? k : k + 1];
    rgba[i * 4 + 2] = dados[c.cinza ? k : k + 2];
    rgba[i * 4 + 3] = 255;
  }
  return createImageBitmap(new ImageData(rgba, c.largura, c.altura));
}

/** Re-encodes the document's larger photographs as JPEG; answers the counts and the stored bytes before and after. */
export async function reduzirImagens(documento, maiorLado, qualidade, progresso) {
  const PDFLib = await carregarPdfLib();
  const { PDFRawStream, PDFName, PDFNumber } = PDFLib;
  const candidatos = [];
  for (const [ref, obj] of documento.context.enumerateIndirectObjects()) {
    if (!(obj instanceof PDFRawStream)) continue;
    const c = candidatoReducao(obj.dict, obj.contents.length, PDFLib);
    if (c) candidatos.push({ ref, obj, c });
  }
  let trocadas = 0;
  let antes = 0;
  let depois = 0;
  for (const [i, { obj, c }] of candidatos.entries()) {
    progresso?.(`imagem ${i + 1} de ${candidatos.length}`);
    const guardado = obj.contents.length;
    antes += guardado;
    let novo = null;
    let bitmap = null;
    try {
      if (c.largura * c.altura > MAX_PIXELS_REDUCAO) throw new Error('grande demais');
      bitmap = c.filtro === 'DCTDecode' ? await bitmapDeJpeg(obj.contents) : await bitmapDeFlate(obj.contents, c);
      if (bitmap.width * bitmap.height > MAX_PIXELS_REDUCAO) throw new Error('grande demais');
      const escala = Math.min(1, maiorLado / Math.max(bitmap.width, bitmap.height));
      const w = Math.max(1, Math.round(bitmap.width * escala));
      const h = Math.max(1, Math.round(bitmap.height * escala));
      const tela = novaTela(w, h);
      const ctx = tela.getContext('2d');
      ctx.fillStyle = '#fff';
      ctx.fillRect(0, 0, w, h);
      ctx.drawImage(bitmap, 0, 0, w, h);
      const jpeg = await canvasParaBlob(tela, 'image/jpeg', qualidade);
      tela.width = 0;
      tela.height = 0;
      if (jpeg.length < 0.9 * guardado) novo = { jpeg, w, h };
    } catch {
      novo = null;
    } finally {
      bitmap?.close?.();
    }
    if (novo) {
      obj.contents = novo.jpeg;
      obj.dict.set(PDFName.of('Width'), PDFNumber.of(novo.w));
      obj.dict.set(PDFName.of('Height'), PDFNumber.of(novo.h));
      obj.dict.set(PDFName.of('ColorSpace'), PDFName.of('DeviceRGB'));
      obj.dict.set(PDFName.of('Filter'), PDFName.of('DCTDecode'));
      obj.dict.delete(PDFName.of('DecodeParms'));
      trocadas++;
      depois += novo.jpeg.length;
    } else {
      depois += guardado;
    }
    await ceder();
  }
  return { candidatos: candidatos.length, trocadas, antes, depois };
}

const comprimir = {
  titulo: 'Reduzir tamanho',
  desc: 'Diminui o tamanho do PDF trocando as imagens por versões mais leves. O texto continua igual. Bom para PDFs digitalizados que passam do limite do tribunal.',
  aceita: ACEITA_PDF,
  botao: 'Reduzir',
  opcoes: [{
    k: 'nivel', rotulo: 'Quanto reduzir', tipo: 'select', valor: 'medio',
    opcoes: [['leve', 'Leve (qualidade quase igual)'], ['medio', 'Médio (recomendado)'], ['forte', 'Forte (arquivo bem menor)']],
    dica: 'Se ainda passar do limite, use “Dividir por tamanho (MB)”.',
  }],
  async run([arquivo], v, progresso) {
    const nivel = Object.hasOwn(NIVEIS_REDUCAO, v.nivel) ? NIVEIS_REDUCAO[v.nivel] : NIVEIS_REDUCAO.medio;
    const bytes = await lerArquivo(arquivo);
    const assinado = buscaBytes(bytes, '/ByteRange') >= 0;
    const doc = await abrirPdf(bytes, arquivo.name);
    const r = await reduzirImagens(doc, nivel.lado, nivel.qualidade, progresso);
    progresso?.('salvando');
    const saida = await doc.save({ useObjectStreams: true });
    const linhas = [];
    if (assinado) linhas.push(linha('aviso', 'Este PDF tem assinatura digital. A cópia reduzida NÃO mantém a assinatura válida: reduza antes de assinar.'));
    if (!r.candidatos) linhas.push(linha('aviso', 'Não encontrei imagens que valham reduzir. Este PDF é pequeno ou o peso não está em fotos e digitalizações.'));
    if (saida.length >= 0.97 * bytes.length) {
      linhas.push(linha('aviso', `Não deu para reduzir de forma útil (${tamanho(bytes.length)}). Tente o nível Forte ou use “Dividir por tamanho (MB)”.`));
      return [relatorio(linhas)];
    }
    const p = Math.round((1 - saida.length / bytes.length) * 100);
    linhas.push(linha('ok', `De ${tamanho(bytes.length)} para ${tamanho(saida.length)} (${p}% menor); ${r.trocadas} imagem(ns) reduzida(s).`));
    return [{ nome: `${semExt(arquivo.name)}-reduzido.pdf`, blob: new Blob([saida], { type: 'application/pdf' }) }, relatorio(linhas)];
  },
};

export const FERRAMENTAS_ANALISE = Object.freeze({
  verificador,
  'pdf-texto': pdfTexto,
  comparar,
  tarjar,
  comprimir,
});
