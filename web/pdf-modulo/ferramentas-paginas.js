// The page tools: join, split (by pages and by size), extract, remove,
// reorder, rotate, interleave, crop, bookmarks, watermark, page and sheet
// numbers, properties, clearing metadata and flattening. Every input is
// opened with `abrirPdf`; outputs are saved by pdf-lib as it saves them.
import {
  ACEITA_PDF, CopiaDePaginas, ErroFerramenta, abrirPdf, anexarPaginas, carregarJsZip, carregarPdfLib, ceder, copiarPaginas, lerArquivo, linha,
  mm, num, paginas, refazerAparencias, relatorio, salvar, semExt, tamanho, umArquivo,
} from './nucleo.js';
import { caixaExibida, caixaVisivel, normalizarRotacao, paraEspacoDoUsuario } from '../pdf/carimbo/geometria.js';

/** Reports progress and gives the page a turn to repaint now and then. */
async function avancar(i, total, progresso, texto = 'página') {
  if (i + 1 >= total) return;
  progresso?.(`${texto} ${i + 1} de ${total}`);
  await ceder();
}

// ---- The page as displayed ----

const caixa = ({ x, y, width, height }) => [x, y, x + width, y + height];

/**
 * The page as the reader sees it: the visible box (crop box within the
 * media box, `visivel`), its rotation, the displayed width and height, and `ponto`,
 * which turns a point of the displayed frame (origin at its lower-left
 * corner, y up) into the page's own coordinates.
 */
export function paginaExibida(pagina) {
  const visivel = caixaVisivel(caixa(pagina.getMediaBox()), caixa(pagina.getCropBox()));
  const giro = normalizarRotacao(pagina.getRotation().angle);
  const [x0, y0, x1, y1] = caixaExibida(visivel, giro);
  const ponto = (x, y) => {
    const { rect } = paraEspacoDoUsuario(visivel, giro, { esquerda: x0 + x, topo: y0 + y, largura: 0, altura: 0 });
    return { x: rect[0], y: rect[1] };
  };
  return { largura: x1 - x0, altura: y1 - y0, giro, ponto, visivel };
}

/** The characters of `texto` the standard font can draw. */
function desenhavel(fonte, texto) {
  const aceitos = new Set(fonte.getCharacterSet());
  return [...String(texto)].filter((c) => aceitos.has(c.codePointAt(0))).join('');
}

// ---- One-file tools ----

const extrair = umArquivo('Extrair páginas', 'Mantenha só as páginas que você escolher.', 'Extrair', [
  { k: 'paginas', rotulo: 'Páginas a manter', tipo: 'text', req: true, ph: 'ex.: 1-3,5', dica: 'Use vírgula e hífen: 1-3,5,8' },
], (doc, v) => copiarPaginas(doc, paginas(v.paginas, doc.getPageCount(), true)), '-extraido');

const remover = umArquivo('Remover páginas', 'Tire do PDF as páginas que você não quer.', 'Remover', [
  { k: 'paginas', rotulo: 'Páginas a remover', tipo: 'text', req: true, ph: 'ex.: 2,4' },
], (doc, v) => {
  const total = doc.getPageCount();
  const fora = new Set(paginas(v.paginas, total, true));
  const ficam = doc.getPageIndices().filter((i) => !fora.has(i));
  if (!ficam.length) throw new ErroFerramenta('Não dá para remover todas as páginas.');
  return copiarPaginas(doc, ficam);
}, '-sem-paginas');

const reorganizar = umArquivo('Reorganizar páginas', 'Mude a ordem das páginas do documento.', 'Reorganizar', [
  {
    k: 'ordem', rotulo: 'Nova ordem', tipo: 'text', req: true, ph: 'ex.: 3,1,2',
    dica: 'Liste as páginas na ordem desejada. As que você não listar vão para o fim, sem perder nenhuma.',
  },
], (doc, v) => {
  const listadas = paginas(v.ordem, doc.getPageCount(), true);
  const vistas = new Set(listadas);
  return copiarPaginas(doc, [...listadas, ...doc.getPageIndices().filter((i) => !vistas.has(i))]);
}, '-reorganizado');

const girar = umArquivo('Girar PDF', 'Gire todas as páginas ou só as escolhidas.', 'Girar', [
  {
    k: 'angulo', rotulo: 'Ângulo', tipo: 'select', valor: '90',
    opcoes: [['90', '90° (sentido horário)'], ['180', '180°'], ['270', '270° (anti-horário)']],
  },
  { k: 'paginas', rotulo: 'Páginas (vazio = todas)', tipo: 'text', ph: 'ex.: 1-2' },
], async (doc, v) => {
  const { degrees } = await carregarPdfLib();
  const angulo = normalizarRotacao(num(v.angulo, 90));
  for (const i of paginas(v.paginas, doc.getPageCount(), false)) {
    const pagina = doc.getPage(i);
    pagina.setRotation(degrees((normalizarRotacao(pagina.getRotation().angle) + angulo) % 360));
  }
}, '-girado');

const marcaDagua = umArquivo('Marca d’água', 'Carimbe um texto em diagonal em todas as páginas.', 'Aplicar', [
  { k: 'texto', rotulo: 'Texto da marca', tipo: 'text', req: true, ph: 'ex.: CÓPIA' },
], async (doc, v, progresso) => {
  const { StandardFonts, degrees, rgb } = await carregarPdfLib();
  const fonte = await doc.embedFont(StandardFonts.HelveticaBold);
  const texto = desenhavel(fonte, String(v.texto ?? '').toUpperCase());
  if (!texto.trim()) throw new ErroFerramenta('Esse texto tem caracteres que não consigo desenhar. Use letras e números.');
  const larguraUnitaria = fonte.widthOfTextAtSize(texto, 1);
  const paginasDoc = doc.getPages();
  for (const [i, pagina] of paginasDoc.entries()) {
    const { width: w, height: h } = pagina.getSize();
    const d = Math.hypot(w, h);
    const tamanhoFonte = Math.min(110, (d * 0.62) / Math.max(1, larguraUnitaria));
    const angulo = Math.atan2(h, w);
    const tw = larguraUnitaria * tamanhoFonte;
    pagina.drawText(texto, {
      x: w / 2 - (tw / 2) * Math.cos(angulo),
      y: h / 2 - (tw / 2) * Math.sin(angulo) - tamanhoFonte * 0.3,
      size: tamanhoFonte,
      font: fonte,
      color: rgb(0.55, 0.55, 0.55),
      opacity: 0.3,
      rotate: degrees((angulo * 180) / Math.PI),
    });
    await avancar(i, paginasDoc.length, progresso);
  }
}, '-marca');

const numeros = umArquivo('Numerar páginas', 'Coloque “N / total” no rodapé ou no topo de cada página.', 'Numerar', [
  { k: 'posicao', rotulo: 'Posição', tipo: 'select', valor: 'rodape', opcoes: [['rodape', 'Rodapé'], ['topo', 'Topo']] },
], async (doc, v, progresso) => {
  const { StandardFonts, degrees, rgb } = await carregarPdfLib();
  const fonte = await doc.embedFont(StandardFonts.Helvetica);
  const paginasDoc = doc.getPages();
  const total = paginasDoc.length;
  for (const [i, pagina] of paginasDoc.entries()) {
    const texto = `${i + 1} / ${total}`;
    const tw = fonte.widthOfTextAtSize(texto, 10);
    const vista = paginaExibida(pagina);
    const { x, y } = vista.ponto(vista.largura / 2 - tw / 2, v.posicao === 'topo' ? vista.altura - 24 : 18);
    pagina.drawText(texto, { x, y, size: 10, font: fonte, color: rgb(0.2, 0.2, 0.2), rotate: degrees(vista.giro) });
    await avancar(i, total, progresso);
  }
}, '-numerado');

const metadados = umArquivo('Editar propriedades', 'Altere título, autor, assunto e palavras-chave.', 'Salvar', [
  { k: 'titulo', rotulo: 'Título', tipo: 'text' },
  { k: 'autor', rotulo: 'Autor', tipo: 'text' },
  { k: 'assunto', rotulo: 'Assunto', tipo: 'text' },
  { k: 'chaves', rotulo: 'Palavras-chave', tipo: 'text', dica: 'Separe por vírgula.' },
], (doc, v) => {
  if (v.titulo) doc.setTitle(v.titulo);
  if (v.autor) doc.setAuthor(v.autor);
  if (v.assunto) doc.setSubject(v.assunto);
  if (v.chaves) doc.setKeywords(v.chaves.split(',').map((c) => c.trim()).filter(Boolean));
}, '-propriedades');

// Widget flags that keep a widget off the page: Hidden, NoView.
const WIDGET_OCULTO = 2 | 32;

/**
 * The matrix that draws an appearance stream into its widget's rectangle:
 * its bounding box, through its own matrix, fitted to the rectangle.
 */
export function matrizDaAparencia([bx0, by0, bx1, by1], [a, b, c, d, e, f], [rx0, ry0, rx1, ry1]) {
  const cantos = [[bx0, by0], [bx1, by0], [bx0, by1], [bx1, by1]].map(([x, y]) => [a * x + c * y + e, b * x + d * y + f]);
  const xs = cantos.map((p) => p[0]);
  const ys = cantos.map((p) => p[1]);
  const [x0, x1, y0, y1] = [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)];
  const sx = x1 > x0 ? (Math.abs(rx1 - rx0)) / (x1 - x0) : 1;
  const sy = y1 > y0 ? (Math.abs(ry1 - ry0)) / (y1 - y0) : 1;
  return [sx, 0, 0, sy, Math.min(rx0, rx1) - x0 * sx, Math.min(ry0, ry1) - y0 * sy];
}

const numerosDe = (arr, n) => {
  const v = [];
  for (let i = 0; i < n; i++) {
    const x = arr?.lookup?.(i)?.asNumber?.();
    if (!Number.isFinite(x)) return null;
    v.push(x);
  }
  return v;
};

/**
 * Fixes the form fields into the pages: the text and choice fields'
 * appearances are built again from their values (a filled form often has
 * none, or an empty one with /NeedAppearances), each visible widget's
 * appearance is drawn where the widget was, and the form goes away with
 * every reference to its fields and widgets. A field whose appearance
 * cannot be built keeps the one it had.
 */
export async function achatarFormulario(doc) {
  const PDFLib = await carregarPdfLib();
  const { PDFName, PDFRef, PDFDict, PDFArray, PDFStream, PDFNumber } = PDFLib;
  const catalogo = doc.catalog;
  if (!catalogo.get(PDFName.of('AcroForm'))) return;
  const ctx = doc.context;
  await refazerAparencias(doc, true);
  const form = doc.getForm();
  const campos = form.getFields();
  // Annotations of each page, to find a widget's page and take it out.
  const paginasDoc = doc.getPages();
  const paginaDaAnotacao = new Map();
  for (const pagina of paginasDoc) {
    const anots = pagina.node.lookup(PDFName.of('Annots'));
    if (!(anots instanceof PDFArray)) continue;
    for (let i = 0; i < anots.size(); i++) {
      const r = anots.get(i);
      if (r instanceof PDFRef) paginaDaAnotacao.set(r.tag, pagina);
    }
  }
  const removidos = new Set();
  const percorrer = (ref) => {
    if (!(ref instanceof PDFRef) || removidos.has(ref.tag)) return;
    removidos.add(ref.tag);
    const no = ctx.lookup(ref);
    const filhos = no instanceof PDFDict ? no.lookup(PDFName.of('Kids')) : null;
    if (filhos instanceof PDFArray) for (let i = 0; i < filhos.size(); i++) percorrer(filhos.get(i));
  };
  for (const campo of campos) {
    for (const widget of campo.acroField.getWidgets()) {
      const ref = ctx.getObjectRef(widget.dict);
      if (ref) removidos.add(ref.tag);
      const pagina = (ref && paginaDaAnotacao.get(ref.tag)) ?? paginasDoc.find((p) => p.ref === widget.P());
      const flags = widget.dict.lookup(PDFName.of('F'));
      if (!pagina || ((flags instanceof PDFNumber ? flags.asNumber() : 0) & WIDGET_OCULTO)) continue;
      let aparencia = widget.getNormalAppearance?.();
      if (aparencia instanceof PDFDict && !(aparencia instanceof PDFStream)) {
        const estado = widget.dict.lookup(PDFName.of('AS'));
        aparencia = estado instanceof PDFName ? aparencia.get(estado) : undefined;
      }
      if (!(aparencia instanceof PDFRef)) continue;
      const stream = ctx.lookup(aparencia);
      const rect = numerosDe(widget.dict.lookup(PDFName.of('Rect')), 4);
      if (!(stream instanceof PDFStream) || !rect) continue;
      const borda = numerosDe(stream.dict.lookup(PDFName.of('BBox')), 4) ?? rect;
      const matriz = numerosDe(stream.dict.lookup(PDFName.of('Matrix')), 6) ?? [1, 0, 0, 1, 0, 0];
      if (!stream.dict.get(PDFName.of('Subtype'))) stream.dict.set(PDFName.of('Subtype'), PDFName.of('Form'));
      if (!stream.dict.get(PDFName.of('BBox'))) stream.dict.set(PDFName.of('BBox'), ctx.obj(borda));
      const nome = pagina.node.newXObject('FlatWidget', aparencia);
      pagina.pushOperators(
        PDFLib.pushGraphicsState(),
        PDFLib.concatTransformationMatrix(...matrizDaAparencia(borda, matriz, rect)),
        PDFLib.drawObject(nome),
        PDFLib.popGraphicsState(),
      );
    }
  }
  const raiz = form.acroForm.dict.lookup(PDFName.of('Fields'));
  if (raiz instanceof PDFArray) for (let i = 0; i < raiz.size(); i++) percorrer(raiz.get(i));
  for (const campo of campos) percorrer(campo.ref);
  // pdf-lib keeps its form object for the save: it must find no field.
  form.acroForm.dict.set(PDFName.of('Fields'), ctx.obj([]));
  const refForm = catalogo.get(PDFName.of('AcroForm'));
  catalogo.delete(PDFName.of('AcroForm'));
  if (refForm instanceof PDFRef) ctx.delete(refForm);
  for (const tag of removidos) {
    const [n, g] = tag.split(' ').map(Number);
    ctx.delete(PDFRef.of(n, g));
  }
  // Nothing may point at what is gone: page annotations, the structure
  // tree's object references, a field named elsewhere.
  const solta = (v) => v instanceof PDFRef && removidos.has(v.tag);
  const limpar = (obj) => {
    if (obj instanceof PDFArray) {
      for (let i = obj.size() - 1; i >= 0; i--) {
        const v = obj.get(i);
        if (solta(v)) obj.remove(i);
        else limpar(v);
      }
    } else if (obj instanceof PDFDict) {
      for (const [k, v] of obj.entries()) {
        if (solta(v)) obj.delete(k);
        else limpar(v);
      }
    }
  };
  for (const [, obj] of ctx.enumerateIndirectObjects()) limpar(obj instanceof PDFStream ? obj.dict : obj);
}

const achatar = umArquivo('Achatar PDF', 'Fixe formulários e anotações no conteúdo do documento.', 'Achatar', [], async (doc) => {
  try {
    await achatarFormulario(doc);
  } catch {
    // A form pdf-lib cannot read is saved as it was.
  }
}, '-achatado');

const FORMATOS_FOLHA = {
  fl: (n) => `Fl. ${n}`,
  num: (n) => String(n),
  'fls-total': (n, ultimo) => `Fls. ${n} / ${ultimo}`,
};

const numerarFolhas = umArquivo('Numerar folhas dos autos', 'Numere as folhas continuando a numeração do processo, como “Fls. 12”.', 'Numerar folhas', [
  {
    k: 'inicio', rotulo: 'Número da primeira folha', tipo: 'text', valor: '1',
    dica: 'Para continuar os autos, informe o número seguinte ao da última folha já numerada.',
  },
  {
    k: 'formato', rotulo: 'Formato', tipo: 'select', valor: 'fls',
    opcoes: [['fls', 'Fls. 12'], ['fl', 'Fl. 12'], ['fls-total', 'Fls. 12 / 80'], ['num', '12']],
  },
  {
    k: 'posicao', rotulo: 'Posição', tipo: 'select', valor: 'rodape-dir',
    opcoes: [['rodape-dir', 'Rodapé, à direita'], ['rodape-cen', 'Rodapé, ao centro'], ['topo-dir', 'Topo, à direita'], ['topo-cen', 'Topo, ao centro']],
  },
], async (doc, v, progresso) => {
  const { StandardFonts, degrees, rgb } = await carregarPdfLib();
  const fonte = await doc.embedFont(StandardFonts.HelveticaBold);
  const paginasDoc = doc.getPages();
  const primeiro = Math.max(0, Math.trunc(num(v.inicio, 1)));
  const ultimo = primeiro + paginasDoc.length - 1;
  const formato = FORMATOS_FOLHA[v.formato] ?? ((n) => `Fls. ${n}`);
  const direita = String(v.posicao ?? '').endsWith('-dir');
  const topo = String(v.posicao ?? '').startsWith('topo');
  for (const [i, pagina] of paginasDoc.entries()) {
    const texto = formato(primeiro + i, ultimo);
    const tw = fonte.widthOfTextAtSize(texto, 11);
    const vista = paginaExibida(pagina);
    const x = direita ? vista.largura - tw - 28 : vista.largura / 2 - tw / 2;
    const y = topo ? vista.altura - 30 : 20;
    const giro = degrees(vista.giro);
    const fundo = vista.ponto(x - 4, y - 3);
    pagina.drawRectangle({ x: fundo.x, y: fundo.y, width: tw + 8, height: 17, color: rgb(1, 1, 1), opacity: 0.85, rotate: giro });
    const base = vista.ponto(x, y);
    pagina.drawText(texto, { x: base.x, y: base.y, size: 11, font: fonte, color: rgb(0, 0, 0), rotate: giro });
    await avancar(i, paginasDoc.length, progresso);
  }
}, '-folhas');

const recortar = umArquivo('Recortar margens', 'Diminua a área visível de cada página, cortando as margens em milímetros.', 'Recortar', [
  { k: 'topo', rotulo: 'Topo (mm)', tipo: 'text', valor: '10' },
  { k: 'base', rotulo: 'Base (mm)', tipo: 'text', valor: '10' },
  { k: 'esq', rotulo: 'Esquerda (mm)', tipo: 'text', valor: '10' },
  { k: 'dir', rotulo: 'Direita (mm)', tipo: 'text', valor: '10' },
], (doc, v) => {
  const [topo, base, esq, dir] = [mm(v.topo), mm(v.base), mm(v.esq), mm(v.dir)];
  const novos = doc.getPages().map((pagina) => {
    const { x, y, width, height } = pagina.getCropBox();
    const largura = width - esq - dir;
    const altura = height - topo - base;
    if (!(largura >= 40 && altura >= 40)) throw new ErroFerramenta('As margens são grandes demais para o tamanho da página.');
    return [pagina, x + esq, y + base, largura, altura];
  });
  for (const [pagina, ...c] of novos) pagina.setCropBox(...c);
}, '-recortado');

const limparMetadados = umArquivo('Limpar metadados', 'Remova título, autor, programa de origem e demais dados ocultos do arquivo.', 'Limpar', [], async (doc) => {
  const { PDFDict, PDFName, PDFRef } = await carregarPdfLib();
  const info = doc.context.lookup(doc.context.trailerInfo.Info);
  if (info instanceof PDFDict) for (const chave of info.keys()) info.delete(chave);
  const xmp = doc.catalog.get(PDFName.of('Metadata'));
  doc.catalog.delete(PDFName.of('Metadata'));
  // pdf-lib writes every object it holds: the metadata stream itself goes too, not only the reference.
  if (xmp instanceof PDFRef) doc.context.delete(xmp);
}, '-limpo');

// ---- Tools with their own records ----

const juntar = {
  titulo: 'Juntar PDF',
  desc: 'Una vários PDFs em um só, na ordem da lista.',
  aceita: ACEITA_PDF,
  multi: true,
  min: 2,
  ordena: true,
  botao: 'Juntar',
  opcoes: [],
  async run(arquivos, _valores, progresso) {
    const { PDFDocument } = await carregarPdfLib();
    const novo = await PDFDocument.create();
    for (const [k, arquivo] of arquivos.entries()) {
      progresso?.(`arquivo ${k + 1} de ${arquivos.length}`);
      const doc = await abrirPdf(await lerArquivo(arquivo), arquivo.name);
      await anexarPaginas(novo, doc, doc.getPageIndices(), (n) => progresso?.(`arquivo ${k + 1} de ${arquivos.length}, página ${n}`));
      await ceder();
    }
    progresso?.('gravando');
    return [await salvar(novo, 'documento-juntado.pdf')];
  },
};

/** Each run of pages as its own PDF in a ZIP archive. */
async function zipDePartes(partes) {
  const JSZip = await carregarJsZip();
  const zip = new JSZip();
  for (const { nome, bytes } of partes) zip.file(nome, bytes);
  return zip.generateAsync({ type: 'blob', mimeType: 'application/zip' });
}

const tres = (k) => String(k).padStart(3, '0');

// A part of a few pages is saved with a plain cross-reference table and
// without pdf-lib's pauses between objects: in the web view an object
// stream costs about 8 ms a part and each pause a timer turn, far more than
// the part's own work (a thousand one-page parts took 18 times qpdf's time).
// The loops around give the page its turns.
const PARTE_PEQUENA = 50;
const SALVAR_PARTE = { objectsPerTick: Infinity, useObjectStreams: false };
const salvarParte = (doc, paginas) => doc.save(paginas <= PARTE_PEQUENA ? SALVAR_PARTE : undefined);

const dividir = {
  titulo: 'Dividir PDF',
  desc: 'Separe o PDF em vários arquivos. Eles baixam juntos em um .zip.',
  aceita: ACEITA_PDF,
  botao: 'Dividir',
  opcoes: [{ k: 'n', rotulo: 'Páginas por arquivo', tipo: 'text', valor: '1', dica: '1 = cada página vira um arquivo.' }],
  async run([arquivo], v, progresso) {
    const lido = /^\d+/.exec(String(v.n ?? ''));
    const n = lido && Number(lido[0]) >= 1 ? Number(lido[0]) : 1;
    const doc = await abrirPdf(await lerArquivo(arquivo), arquivo.name);
    const total = doc.getPageCount();
    const runs = Math.ceil(total / n);
    if (runs < 2) throw new ErroFerramenta(`O documento tem só ${total} página(s): nada para dividir com esse tamanho.`);
    const base = semExt(arquivo.name);
    const partes = [];
    for (let k = 0; k < runs; k++) {
      progresso?.(`parte ${k + 1} de ${runs}`);
      const indices = doc.getPageIndices().slice(k * n, (k + 1) * n);
      const parte = await copiarPaginas(doc, indices);
      partes.push({ nome: `${base}-parte-${tres(k + 1)}.pdf`, bytes: await salvarParte(parte, indices.length) });
      await ceder();
    }
    progresso?.('gravando o .zip');
    return [{ nome: `${base}-dividido.zip`, blob: await zipDePartes(partes), info: `${runs} arquivos` }];
  },
};

const dividirMb = {
  titulo: 'Dividir por tamanho (MB)',
  desc: 'Parte o PDF em arquivos de até o tamanho escolhido, para o limite do processo eletrônico. Os arquivos baixam juntos em um .zip.',
  aceita: ACEITA_PDF,
  botao: 'Dividir',
  opcoes: [{ k: 'mb', rotulo: 'Tamanho máximo de cada arquivo (MB)', tipo: 'text', valor: '5', dica: 'Pode usar vírgula: 1,5' }],
  async run([arquivo], v, progresso) {
    const limite = num(v.mb, 0) * 1048576;
    if (!(limite >= 102400)) throw new ErroFerramenta('Informe um tamanho de pelo menos 0,1 MB.');
    const bytes = await lerArquivo(arquivo);
    const doc = await abrirPdf(bytes, arquivo.name);
    if (bytes.length <= limite) throw new ErroFerramenta(`O arquivo tem ${tamanho(bytes.length)}, menos que o limite. Não há o que dividir.`);
    const total = doc.getPageCount();
    const porCorte = Math.max(1, Math.floor((total * limite * 0.9) / bytes.length));
    const partes = [];
    const avisos = [];
    const tratar = async (indices) => {
      progresso?.(`páginas ${indices[0] + 1}–${indices[indices.length - 1] + 1} de ${total}`);
      await ceder();
      const salvo = await salvarParte(await copiarPaginas(doc, indices), indices.length);
      if (salvo.length <= limite || indices.length === 1) {
        if (salvo.length > limite) avisos.push(linha('aviso', `A página ${indices[0] + 1} sozinha tem ${tamanho(salvo.length)}, mais que o limite.`));
        partes.push({ de: indices[0] + 1, ate: indices[indices.length - 1] + 1, bytes: salvo });
        return;
      }
      const meio = Math.ceil(indices.length / 2);
      await tratar(indices.slice(0, meio));
      await tratar(indices.slice(meio));
    };
    const todas = doc.getPageIndices();
    for (let i = 0; i < total; i += porCorte) await tratar(todas.slice(i, i + porCorte));
    const base = semExt(arquivo.name);
    const nomeadas = partes.map((p, k) => ({ nome: `${base}-parte-${tres(k + 1)}-pgs-${p.de}-a-${p.ate}.pdf`, bytes: p.bytes }));
    progresso?.('gravando o .zip');
    const resultados = [{ nome: `${base}-dividido.zip`, blob: await zipDePartes(nomeadas), info: `${partes.length} arquivos` }];
    if (avisos.length) resultados.push(relatorio(avisos));
    const lista = partes.map((p) => `páginas ${p.de}–${p.ate} (${tamanho(p.bytes.length)})`).join('; ');
    resultados.push(relatorio([linha('ok', `${partes.length} arquivos, cada um com até ${tamanho(limite)}: ${lista}.`)]));
    return resultados;
  },
};

const intercalar = {
  titulo: 'Juntar frente e verso',
  desc: 'Una dois PDFs intercalando as páginas: o primeiro da lista traz as páginas da frente e o segundo, as do verso.',
  aceita: ACEITA_PDF,
  multi: true,
  min: 2,
  max: 2,
  ordena: true,
  botao: 'Intercalar',
  opcoes: [{
    k: 'verso', rotulo: 'Ordem das páginas do verso', tipo: 'select', valor: 'normal',
    opcoes: [['normal', 'Mesma ordem da frente'], ['invertida', 'Invertida (comum em scanner de frente e verso)']],
  }],
  async run([a, b], v) {
    const { PDFDocument } = await carregarPdfLib();
    const frente = await abrirPdf(await lerArquivo(a), a.name);
    const verso = await abrirPdf(await lerArquivo(b), b.name);
    const nA = frente.getPageCount();
    const nB = verso.getPageCount();
    if (Math.abs(nA - nB) > 1) throw new ErroFerramenta(`Os dois arquivos têm quantidades de páginas muito diferentes (${nA} e ${nB}).`);
    const novo = await PDFDocument.create();
    const copiaA = await CopiaDePaginas.de(novo, frente, frente.getPageIndices());
    const copiasA = frente.getPageIndices().map((i) => copiaA.copiar(i));
    const copiaB = await CopiaDePaginas.de(novo, verso, verso.getPageIndices());
    const copiasB = verso.getPageIndices().map((i) => copiaB.copiar(i));
    if (v.verso === 'invertida') copiasB.reverse();
    for (let i = 0; i < Math.max(nA, nB); i++) {
      if (i < nA) novo.addPage(copiasA[i]);
      if (i < nB) novo.addPage(copiasB[i]);
    }
    copiaA.fechar();
    copiaB.fechar();
    return [
      await salvar(novo, 'frente-e-verso.pdf'),
      relatorio([linha('ok', `Arquivo com ${novo.getPageCount()} páginas, intercaladas.`)]),
    ];
  },
};

// ---- Bookmarks ----

const A4 = [595.28, 841.89];

/** The bookmark lines "página;título" (";", ":" or a tab) as {pagina (from 1), titulo}. */
export function lerMarcadores(texto, total) {
  const marcas = [];
  for (const bruta of String(texto ?? '').split(/\r?\n/)) {
    if (!bruta.trim()) continue;
    const m = /^\s*(\d+)\s*[;:\t]\s*(.*?)\s*$/.exec(bruta);
    if (!m || !m[2]) throw new ErroFerramenta(`Não entendi a linha "${bruta.trim()}". Use: página;título`);
    const p = Number(m[1]);
    if (p < 1 || p > total) throw new ErroFerramenta(`A página ${m[1]} não existe: o documento tem ${total} página(s).`);
    marcas.push({ pagina: p, titulo: m[2] });
  }
  if (!marcas.length) throw new ErroFerramenta('Informe ao menos um marcador.');
  return marcas;
}

/** The words of `texto` in lines no wider than `largura` at `tamanho` (a word too wide is cut by characters). */
function quebrarLinhas(texto, fonte, tamanhoFonte, largura) {
  const linhas = [];
  let atual = '';
  const cabe = (t) => fonte.widthOfTextAtSize(t, tamanhoFonte) <= largura;
  for (const palavra of texto.split(/\s+/).filter(Boolean)) {
    const tentativa = atual ? `${atual} ${palavra}` : palavra;
    if (cabe(tentativa)) {
      atual = tentativa;
      continue;
    }
    if (atual) linhas.push(atual);
    atual = '';
    for (const c of palavra) {
      if (atual && !cabe(atual + c)) {
        linhas.push(atual);
        atual = '';
      }
      atual += c;
    }
  }
  if (atual) linhas.push(atual);
  return linhas;
}

async function paginaDeIndice(doc, marcas) {
  const { StandardFonts } = await carregarPdfLib();
  const negrito = await doc.embedFont(StandardFonts.HelveticaBold);
  const normal = await doc.embedFont(StandardFonts.Helvetica);
  const pagina = doc.insertPage(0, A4);
  pagina.drawText('Índice', { x: 56, y: 780, size: 22, font: negrito });
  let y = 780 - 36;
  for (const { pagina: p, titulo } of marcas) {
    if (y < 60) break;
    const numero = String(p + 1);
    pagina.drawText(numero, { x: 539 - normal.widthOfTextAtSize(numero, 12), y, size: 12, font: normal });
    const linhas = quebrarLinhas(desenhavel(normal, titulo), normal, 12, 440);
    if (!linhas.length) y -= 22;
    for (const l of linhas) {
      if (y < 60) break;
      pagina.drawText(l, { x: 56, y, size: 12, font: normal });
      y -= 22;
    }
  }
}

/** Replaces the document's outline with one item per bookmark, each opening its page whole. */
async function gravarSumario(doc, itens) {
  const { PDFName, PDFHexString, PDFNumber } = await carregarPdfLib();
  const ctx = doc.context;
  const raiz = ctx.obj({ Type: 'Outlines' });
  const refRaiz = ctx.register(raiz);
  const refs = itens.map(() => ctx.nextRef());
  const paginasDoc = doc.getPages();
  itens.forEach(({ titulo, indice }, i) => {
    const item = ctx.obj({});
    item.set(PDFName.of('Title'), PDFHexString.fromText(titulo));
    item.set(PDFName.of('Parent'), refRaiz);
    item.set(PDFName.of('Dest'), ctx.obj([paginasDoc[indice].ref, PDFName.of('Fit')]));
    if (i > 0) item.set(PDFName.of('Prev'), refs[i - 1]);
    if (i < itens.length - 1) item.set(PDFName.of('Next'), refs[i + 1]);
    ctx.assign(refs[i], item);
  });
  raiz.set(PDFName.of('First'), refs[0]);
  raiz.set(PDFName.of('Last'), refs[refs.length - 1]);
  raiz.set(PDFName.of('Count'), PDFNumber.of(itens.length));
  doc.catalog.set(PDFName.of('Outlines'), refRaiz);
  doc.catalog.set(PDFName.of('PageMode'), PDFName.of('UseOutlines'));
}

const marcadores = {
  titulo: 'Marcadores e índice',
  desc: 'Crie marcadores (painel lateral do leitor de PDF) e, se quiser, uma página de índice no início.',
  aceita: ACEITA_PDF,
  botao: 'Criar marcadores',
  opcoes: [
    {
      k: 'lista', rotulo: 'Marcadores, um por linha: página;título', tipo: 'area', req: true,
      ph: '1;Petição inicial\n8;Procuração\n12;Documentos pessoais', dica: 'Use ponto e vírgula entre a página e o título.',
    },
    { k: 'indice', rotulo: 'Página de índice', tipo: 'select', valor: 'nao', opcoes: [['nao', 'Não criar'], ['sim', 'Criar no início do arquivo']] },
  ],
  async run([arquivo], v) {
    const doc = await abrirPdf(await lerArquivo(arquivo), arquivo.name);
    const marcas = lerMarcadores(v.lista, doc.getPageCount());
    const comIndice = v.indice === 'sim';
    const itens = marcas.map(({ pagina, titulo }) => ({ titulo, indice: pagina - 1 + (comIndice ? 1 : 0) }));
    if (comIndice) {
      await paginaDeIndice(doc, marcas);
      itens.unshift({ titulo: 'Índice', indice: 0 });
    }
    await gravarSumario(doc, itens);
    return [await salvar(doc, `${semExt(arquivo.name)}-marcadores.pdf`)];
  },
};

/** The 16 page tools by slug. */
export const FERRAMENTAS_PAGINAS = Object.freeze({
  juntar,
  dividir,
  extrair,
  remover,
  reorganizar,
  girar,
  'marca-dagua': marcaDagua,
  numeros,
  metadados,
  achatar,
  'dividir-mb': dividirMb,
  'numerar-folhas': numerarFolhas,
  recortar,
  'limpar-metadados': limparMetadados,
  intercalar,
  marcadores,
});
