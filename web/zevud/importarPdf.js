// Opening a PDF for editing: PDF.js reads the positioned text of every page
// (with the password prompt and progress), agruparPdf.js rebuilds the
// document, and the open flow asks, refuses or replaces the document on
// screen. Loaded on the first PDF opened.

import { carregarPdfJs, FabricaFontesPadrao } from '../shared/pdfjs.js';
import { choose, dialog, esc } from '../shared/uiComum.js';
import { montarDocumento } from './agruparPdf.js';

/** Larger PDFs are refused before they are read. */
export const LIMITE_PDF_BYTES = 41943040;
/** PDFs with more pages are refused once the page count is known. */
export const LIMITE_PAGINAS_PDF = 300;
// A page of dense text has a few thousand items; beyond these the PDF is no document to edit.
const LIMITE_ITENS_PAGINA = 100000;
const LIMITE_CARACTERES = 20000000;
// Pictures are only counted, never shown: larger ones are left undecoded.
const MAX_PIXELS_IMAGEM = 40000000;
// Pages asked of the worker ahead of the one being taken in.
const PAGINAS_ADIANTE = 3;
// PasswordResponses.INCORRECT_PASSWORD, for a library that does not name it.
const SENHA_INCORRETA = 2;
/**
 * Waits for one step of the reading (the document's opening, one page)
 * before the file is taken as damaged, tuned to the work the step has: a
 * floor that a dense page on a busy machine stays well under, plus a time
 * per megabyte of the file, since the cross-reference walked at the opening
 * and the pictures decoded on a page grow with the bytes; and never less
 * than three times the longest step taken so far, so a file whose pages are
 * all heavy (scans) keeps its pace. A picture declaring an impossible bit
 * depth keeps the library's worker decoding for minutes: a small damaged
 * file ends at the floor.
 */
export const PRAZO_PISO_MS = 5000;
export const PRAZO_MS_POR_MB = 500;
const PRAZO_VEZES_PASSO = 3;

/** The wait for one step of reading a file of `bytes` bytes, `maisLongo` ms being the longest step so far. */
export function prazoDoPasso(bytes, maisLongo = 0) {
  return Math.max(PRAZO_PISO_MS + (PRAZO_MS_POR_MB * bytes) / 1048576, PRAZO_VEZES_PASSO * maisLongo);
}

// How often the caller's `cancelado` is asked while a step runs.
const INTERVALO_CANCELAR_MS = 50;
// A library worker busy in a decode never answers the request to end: it is stopped after this wait.
const ESPERA_FIM_MS = 250;

/** The user ended the import (the password prompt closed, or `cancelado` said so). */
export class ImportacaoCancelada extends Error {
  constructor() {
    super('cancelado');
    this.name = 'ImportacaoCancelada';
  }
}

/** A PDF the importer refuses; the message is a whole sentence for the user. */
export class ErroImportarPdf extends Error {
  constructor(message) {
    super(message);
    this.name = 'ErroImportarPdf';
  }
}

const mil = (n) => n.toLocaleString('pt-BR');

const INVALIDO = 'O arquivo não parece ser um PDF válido (ou está danificado).';
const VAZIO = 'O arquivo está vazio (0 bytes): não há nenhum PDF dentro dele. O arquivo não foi alterado.';
// A PDF's header "%PDF-" stands within its first 1024 bytes.
const CABECALHO = [0x25, 0x50, 0x44, 0x46, 0x2d];
const ALCANCE_CABECALHO = 1024;

/**
 * Why the bytes cannot be a PDF, found without the library: empty, or no
 * "%PDF-" header in the first 1024 bytes (another file under a .pdf
 * name). Null when they may be one.
 */
export function recusaImediata(bytes) {
  const b = ArrayBuffer.isView(bytes) ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength) : new Uint8Array(bytes ?? new ArrayBuffer(0));
  if (b.length === 0) return VAZIO;
  const fim = Math.min(b.length, ALCANCE_CABECALHO) - CABECALHO.length;
  for (let i = b.indexOf(CABECALHO[0]); i >= 0 && i <= fim; i = b.indexOf(CABECALHO[0], i + 1)) {
    if (CABECALHO.every((c, k) => b[i + k] === c)) return null;
  }
  return INVALIDO;
}

const NEGRITO = /bold|black|heavy|semibold|demi|negrito/i;
const ITALICO = /italic|oblique|italico|itálico/i;

/** Name and flags of the font of an item, from the font object (when read) and the text style. */
export function estiloDaFonte(objeto, estilo) {
  const nome = String(objeto?.name || objeto?.loadedName || estilo?.fontFamily || '');
  const familia = String(estilo?.fontFamily ?? '').toLowerCase();
  const serif = typeof objeto?.isSerifFont === 'boolean' ? objeto.isSerifFont
    : familia.includes('serif') && !familia.includes('sans');
  const mono = typeof objeto?.isMonospace === 'boolean' ? objeto.isMonospace : familia.includes('monospace');
  return {
    fonte: nome,
    bold: !!(objeto?.bold || objeto?.black) || NEGRITO.test(nome),
    italic: !!objeto?.italic || ITALICO.test(nome),
    serif,
    mono,
  };
}

function operacoesDeImagem(lib) {
  const ops = lib.OPS ?? {};
  return new Set(['paintImageXObject', 'paintInlineImageXObject', 'paintImageXObjectRepeat', 'paintJpegXObject']
    .map((n) => ops[n]).filter((v) => v !== undefined));
}

function objetoDaFonte(pagina, id) {
  try {
    return pagina.commonObjs.has(id) ? pagina.commonObjs.get(id) : null;
  } catch {
    return null;
  }
}

/** The page record of one PDF.js page: size, kept text items, image operations, rotated items. */
async function lerPagina(lib, pagina, numero, conta) {
  const vista = pagina.getViewport({ scale: 1 });
  // Both asked at once: the worker parses the one while this thread waits for the other.
  // Pictures are only counted for a warning, so a failed operator list leaves the text alone.
  const [conteudo, lista] = await Promise.all([pagina.getTextContent(), pagina.getOperatorList().catch(() => null)]);
  const itensPdf = conteudo.items ?? [];
  if (itensPdf.length > LIMITE_ITENS_PAGINA) {
    throw new ErroImportarPdf(`A página ${numero} deste PDF tem mais de ${mil(LIMITE_ITENS_PAGINA)} trechos de texto: é grande demais para ser aberta aqui para edição.`);
  }
  let imagens = 0;
  const fontesLidas = lista !== null;
  if (lista) {
    const deImagem = operacoesDeImagem(lib);
    for (const op of lista.fnArray) if (deImagem.has(op)) imagens++;
  }
  const fontes = new Map();
  const itens = [];
  let girados = 0;
  for (const item of itensPdf) {
    if (typeof item.str !== 'string' || item.str.trim() === '') continue;
    conta.caracteres += item.str.length;
    if (conta.caracteres > LIMITE_CARACTERES) {
      throw new ErroImportarPdf('Este PDF tem texto demais para ser aberto aqui para edição.');
    }
    const m = lib.Util.transform(vista.transform, item.transform);
    const size = Math.hypot(m[2], m[3]);
    if (!(size > 1)) continue;
    if (Math.abs(m[1]) > 0.3 * Math.abs(m[0])) {
      girados++;
      continue;
    }
    if (!fontes.has(item.fontName)) {
      const objeto = fontesLidas ? objetoDaFonte(pagina, item.fontName) : null;
      fontes.set(item.fontName, estiloDaFonte(objeto, conteudo.styles?.[item.fontName]));
    }
    itens.push({ str: item.str, x: m[4], y: m[5], w: item.width, size, ...fontes.get(item.fontName) });
  }
  return { w: vista.width, h: vista.height, itens, imagens, girados };
}

/**
 * The page records of a PDF's bytes (copied: the caller's stay usable),
 * read with PDF.js as `carregarPdfJs` gives it. Options: `fabricaFontes`
 * (standard-font data factory), `progresso(pagina, total)`,
 * `senha(erradaAntes)` → password or null, `cancelado()` → true to stop
 * (asked between pages and every 50 ms while a step runs, so the reading
 * ends at once), `prazo(maisLongo)` (the wait for one step given the
 * longest so far; `prazoDoPasso` of the file's size by default).
 * Throws ImportacaoCancelada, ErroImportarPdf (empty or not a PDF at all,
 * before the library starts; more than 300 pages, too much text, a step
 * that does not end: a damaged file) and the library's own errors. The
 * reading runs in a worker of its own, stopped at the end, also after a
 * failure and also when it is stuck in a decode.
 */
export async function lerPaginasPdf(bytes, lib, { fabricaFontes, progresso, senha, cancelado, prazo } = {}) {
  const recusa = recusaImediata(bytes);
  if (recusa) throw new ErroImportarPdf(recusa);
  const copia = ArrayBuffer.isView(bytes)
    ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength).slice()
    : new Uint8Array(bytes).slice();
  const trabalhador = typeof lib.PDFWorker === 'function' ? new lib.PDFWorker({ verbosity: 0 }) : null;
  const parada = {};
  const parou = new Promise((_, falhar) => { parada.falhar = falhar; });
  parou.catch(() => {});
  const relogios = { prazo: 0, cancelar: 0, inicio: 0 };
  const esperaDoPasso = prazo ?? ((maisLongo) => prazoDoPasso(copia.byteLength, maisLongo));
  let maisLongo = 0;
  const parar = (erro) => {
    clearTimeout(relogios.prazo);
    clearInterval(relogios.cancelar);
    parada.falhar(erro);
  };
  if (cancelado) {
    relogios.cancelar = setInterval(() => {
      if (cancelado()) parar(new ImportacaoCancelada());
    }, INTERVALO_CANCELAR_MS);
  }
  /**
   * `promessa`, or the failure that ends the reading first: a cancellation,
   * or `recusa` after the step's wait. Steps with a wait count towards the
   * longest step.
   */
  const passo = (promessa, recusa) => {
    clearTimeout(relogios.prazo);
    if (!recusa) return Promise.race([promessa, parou]);
    relogios.inicio = performance.now();
    relogios.prazo = setTimeout(() => parar(new ErroImportarPdf(recusa)), esperaDoPasso(maisLongo));
    return Promise.race([promessa, parou]).finally(() => {
      clearTimeout(relogios.prazo);
      maisLongo = Math.max(maisLongo, performance.now() - relogios.inicio);
    });
  };
  let tarefa = null;
  try {
    // The worker's own start (loading its code) is no part of reading the file.
    if (trabalhador) await passo(trabalhador.promise);
    tarefa = lib.getDocument({
      data: copia,
      isEvalSupported: false,
      enableXfa: false,
      disableFontFace: true,
      verbosity: 0,
      maxImageSize: MAX_PIXELS_IMAGEM,
      ...(trabalhador ? { worker: trabalhador } : {}),
      ...(fabricaFontes ? { StandardFontDataFactory: fabricaFontes } : {}),
    });
    const incorreta = lib.PasswordResponses?.INCORRECT_PASSWORD ?? SENHA_INCORRETA;
    tarefa.onPassword = (responder, motivo) => {
      // No step's wait runs while the user types.
      clearTimeout(relogios.prazo);
      Promise.resolve()
        .then(() => senha?.(motivo === incorreta) ?? null)
        .catch(() => null)
        .then((texto) => {
          if (texto == null) parar(new ImportacaoCancelada());
          else {
            // The time the user took is no part of the step.
            relogios.inicio = performance.now();
            relogios.prazo = setTimeout(() => parar(new ErroImportarPdf(ABERTURA_DANIFICADA)), esperaDoPasso(maisLongo));
            responder(String(texto));
          }
        });
    };
    const doc = await passo(tarefa.promise, ABERTURA_DANIFICADA);
    const total = doc.numPages;
    if (total > LIMITE_PAGINAS_PDF) {
      throw new ErroImportarPdf(`Este PDF tem ${total} páginas. Para abrir aqui o limite é de ${LIMITE_PAGINAS_PDF} páginas.`);
    }
    const paginas = [];
    const conta = { caracteres: 0 };
    // The next pages are asked for while this one is taken in, so the
    // worker never waits for this thread between pages; they are still
    // taken, reported and checked for cancellation one by one, in order.
    const pedidos = new Map();
    const pedir = (i) => {
      if (i > total || pedidos.has(i)) return;
      const pedido = doc.getPage(i).then(async (pagina) => {
        try {
          return await lerPagina(lib, pagina, i, conta);
        } finally {
          pagina.cleanup();
        }
      });
      // Awaited in its turn; one left behind by a failure or a cancellation goes with the document.
      pedido.catch(() => {});
      pedidos.set(i, pedido);
    };
    for (let i = 1; i <= total; i++) {
      if (cancelado?.()) throw new ImportacaoCancelada();
      progresso?.(i, total);
      for (let j = i; j <= i + PAGINAS_ADIANTE; j++) pedir(j);
      paginas.push(await passo(pedidos.get(i), paginaDanificada(i)));
      pedidos.delete(i);
    }
    if (cancelado?.()) throw new ImportacaoCancelada();
    return paginas;
  } finally {
    clearTimeout(relogios.prazo);
    clearInterval(relogios.cancelar);
    const fim = tarefa ? tarefa.destroy().catch(() => {}) : Promise.resolve();
    await Promise.race([fim, new Promise((ok) => { setTimeout(ok, ESPERA_FIM_MS); })]);
    trabalhador?.destroy();
  }
}

const ABERTURA_DANIFICADA = 'Este PDF não pôde ser lido: a leitura não terminou, o arquivo parece estar danificado.';
const paginaDanificada = (i) => `A página ${i} deste PDF não pôde ser lida: a leitura não terminou, o arquivo parece estar danificado.`;

/**
 * Rebuilds an editable document from a PDF's bytes: the pages as
 * `lerPaginasPdf` reads them (same options and failures), grouped by
 * `montarDocumento`. Answers {file, avisos, paginas, semTexto}, and with
 * `semTexto` also `semImagens`: no page painted a picture either.
 */
export async function importPdf(bytes, lib, opcoes = {}) {
  const paginas = await lerPaginasPdf(bytes, lib, opcoes);
  const r = montarDocumento(paginas);
  // Neither text nor a picture on any page: nothing could be read, which is a damaged file, not a scan.
  return r.semTexto ? { ...r, semImagens: paginas.every((p) => !p.imagens) } : r;
}

/** An import that found neither text nor pictures. */
export const DANIFICADO_SEM_CONTEUDO = 'Não foi encontrado nenhum texto nem imagem que possa ser lido neste PDF: o arquivo parece estar danificado. Nada foi aberto e o arquivo não foi alterado.';

/** The user's sentence for a failed import. */
export function mensagemDeFalha(e) {
  if (e instanceof ErroImportarPdf || e?.name === 'ErroImportarPdf') return e.message;
  switch (e?.name) {
    case 'InvalidPDFException':
    case 'MissingPDFException':
      return INVALIDO;
    case 'PasswordException':
      return 'Este PDF usa uma proteção por senha que não conseguimos abrir.';
    default:
      // The library's own texts are English and technical: not for the user.
      if (e && typeof e === 'object' && !['TypeError', 'RangeError', 'ReferenceError', 'SyntaxError'].includes(e.name)) {
        console.warn('PDF não importado:', e?.name, e?.message);
      } else {
        console.error(e);
      }
      return 'O conteúdo deste PDF não pôde ser lido: o arquivo pode estar danificado ou usar recursos que o Corvalindo Zevud não lê.';
  }
}

/** The password prompt; null when closed. */
async function pedirSenha(erradaAntes) {
  const texto = erradaAntes
    ? '<p><b>Senha incorreta.</b> Tente de novo.</p>'
    : '<p>Este PDF é protegido por senha. Digite a senha para abri-lo.</p>';
  const pedido = dialog({
    title: 'PDF protegido por senha', html: texto, ok: 'Abrir',
    fields: [{ id: 'senha', label: 'Senha', type: 'password', value: '' }],
  });
  diag(erradaAntes ? 'senha incorreta' : 'senha');
  const r = await pedido;
  return r ? r.senha : null;
}

const OK = [{ id: 'ok', label: 'OK', primary: true }];
// One console line per box the flow shows: the host prints it in its diagnostic mode only.
const diag = (caixa) => console.info(`zevud: pdf ${JSON.stringify({ caixa })}`);
// And one when the reading of the pages starts and when the user ends it.
const diagLeitura = (estado) => console.info(`zevud: pdf-leitura ${JSON.stringify({ estado })}`);
const mensagem = (titulo, html) => {
  const r = choose(titulo, html, OK);
  diag(titulo);
  return r;
};

/**
 * The open flow of a PDF file record {name, data}. `ciclo` gives
 * `confirmOpenOther`, `indicador(texto)`, `textoIndicador()` and
 * `carregarImportado(snapshot, titulo)`, which puts the new untitled
 * document on screen. Escape while the pages are read stops the reading.
 */
export async function abrirPdf(ref, ciclo) {
  const tamanho = ref.data?.byteLength ?? 0;
  if (tamanho > LIMITE_PDF_BYTES) {
    await mensagem('Abrir PDF', '<p>Este PDF é muito grande (mais de 40 MB) para ser aberto aqui para edição.</p>');
    return false;
  }
  // An empty file, or another one under a .pdf name: told at once, before the library loads.
  const recusa = recusaImediata(ref.data);
  if (recusa) {
    await mensagem('Não foi possível abrir o PDF', `<p>${esc(recusa)}</p>`);
    return false;
  }
  if (!(await ciclo.confirmOpenOther())) return false;
  const antes = ciclo.textoIndicador();
  ciclo.indicador('Lendo o PDF…');
  diagLeitura('lendo');
  const estado = { cancelado: false };
  const aoTeclar = (e) => {
    if (e.key === 'Escape' && !document.querySelector('.overlay')) estado.cancelado = true;
  };
  document.addEventListener('keydown', aoTeclar, true);
  let resultado;
  try {
    const lib = await carregarPdfJs();
    resultado = await importPdf(ref.data, lib, {
      fabricaFontes: FabricaFontesPadrao,
      progresso: (i, n) => ciclo.indicador(`Lendo o PDF… página ${i} de ${n}`),
      senha: pedirSenha,
      cancelado: () => estado.cancelado,
    });
  } catch (e) {
    ciclo.indicador(antes);
    if (e instanceof ImportacaoCancelada) {
      diagLeitura('cancelada');
      return false;
    }
    await mensagem('Não foi possível abrir o PDF', `<p>${esc(mensagemDeFalha(e))}</p>`);
    return false;
  } finally {
    document.removeEventListener('keydown', aoTeclar, true);
  }
  if (resultado.semTexto && resultado.semImagens) {
    ciclo.indicador(antes);
    await mensagem('Abrir PDF', `<p>${DANIFICADO_SEM_CONTEUDO}</p>`);
    return false;
  }
  if (resultado.semTexto) {
    ciclo.indicador(antes);
    await mensagem('Abrir PDF', '<p>Este PDF não tem texto selecionável: parece uma <b>digitalização (imagem)</b>. Não há texto para editar aqui.</p>'
      + '<p>Para transformar a imagem em texto é preciso um programa de OCR (reconhecimento de caracteres), que o Corvalindo Zevud ainda não tem. '
      + 'Você pode ver e assinar esse PDF no <b>Corvalindo PDF e Selarium</b>.</p>');
    return false;
  }
  ciclo.carregarImportado(resultado.file, ref.name);
  const avisos = resultado.avisos.length ? `<p>${resultado.avisos.map((a) => `• ${esc(a)}`).join('<br>')}</p>` : '';
  await mensagem('PDF aberto para edição', '<p>O PDF foi convertido em um documento editável, como o Word faz. A aparência pode <b>não ficar idêntica</b>: '
    + 'as quebras de linha e de página são refeitas pelo editor. Confira o texto antes de usar.</p>'
    + `${avisos}<p>O PDF original não foi alterado. “Salvar” grava um documento .docx; para voltar a PDF use Arquivo → Exportar.</p>`);
  return true;
}
