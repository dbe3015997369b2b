// The conversion tools: images into a PDF, pages into images, PDF into a
// Word document, a Word document printed to PDF, and the picture of a
// handwritten signature placed on the pages.
import {
  ACEITA_PDF, ErroFerramenta, abrirPdf, carregarJsZip, carregarMammoth, carregarPdfLib, ceder, lerArquivo, mm, num, paginas, salvar, semExt,
} from './nucleo.js';
import { canvasParaBlob, desenharPaginas, filaDeCodificacao, linhasEmParagrafos, pdfJsAbrir, prepararPdfJs, textoDaPagina } from './ferramentas-analise.js';
import { paginaExibida } from './ferramentas-paginas.js';

// ---- Pictures ----

const ehPdf = (arquivo) => /\.pdf$/i.test(arquivo.name) || arquivo.type === 'application/pdf';

/** PNG or JPEG bytes of a chosen picture: {bytes, png}; other kinds are decoded and re-encoded as PNG. */
export async function imagemParaPngOuJpg(arquivo) {
  const nome = String(arquivo.name ?? '');
  const tipo = String(arquivo.type ?? '');
  if (/\.(jpe?g|png)$/i.test(nome) || tipo === 'image/jpeg' || tipo === 'image/png') {
    return { bytes: await lerArquivo(arquivo), png: /\.png$/i.test(nome) || tipo === 'image/png' };
  }
  let bitmap;
  try {
    bitmap = await createImageBitmap(arquivo, { imageOrientation: 'none' });
  } catch {
    throw new ErroFerramenta(`Não consegui ler a imagem "${nome}".`);
  }
  const tela = globalThis.document.createElement('canvas');
  tela.width = bitmap.width;
  tela.height = bitmap.height;
  tela.getContext('2d').drawImage(bitmap, 0, 0);
  bitmap.close?.();
  const bytes = await canvasParaBlob(tela, 'image/png');
  tela.width = 0;
  tela.height = 0;
  return { bytes, png: true };
}

/** Embeds the picture in the document; a picture pdf-lib cannot read gets the Portuguese sentence. */
async function embutirImagem(doc, arquivo) {
  const { bytes, png } = await imagemParaPngOuJpg(arquivo);
  try {
    return png ? await doc.embedPng(bytes) : await doc.embedJpg(bytes);
  } catch {
    throw new ErroFerramenta(`Não consegui ler a imagem "${arquivo.name}".`);
  }
}

/** Page sizes of the images tool, in points. */
export const FOLHAS = Object.freeze({ a4: [595.28, 841.89], carta: [612, 792] });

/** Where an image of `iw` × `ih` goes on a sheet `[w, h]` with a margin: page size and the image's rectangle. */
export function encaixarImagem(iw, ih, folha, margem) {
  let [w, h] = folha;
  if (iw > ih) [w, h] = [h, w];
  const escala = Math.min((w - 2 * margem) / iw, (h - 2 * margem) / ih);
  const largura = iw * escala;
  const altura = ih * escala;
  return { pagina: [w, h], x: (w - largura) / 2, y: (h - altura) / 2, largura, altura };
}

const imagensPdf = {
  titulo: 'Imagens para PDF',
  desc: 'Junte fotos e prints em um PDF, uma imagem por página.',
  aceita: '.jpg,.jpeg,.png,.webp,.gif,.bmp,image/*',
  multi: true,
  ordena: true,
  botao: 'Gerar PDF',
  opcoes: [
    { k: 'tamanho', rotulo: 'Tamanho da página', tipo: 'select', valor: 'a4', opcoes: [['a4', 'A4 (recomendado)'], ['carta', 'Carta'], ['imagem', 'Do tamanho de cada imagem']] },
    { k: 'margem', rotulo: 'Margem', tipo: 'select', valor: '20', opcoes: [['0', 'Sem margem'], ['20', 'Pequena'], ['40', 'Média']] },
  ],
  async run(arquivos, v, progresso) {
    const { PDFDocument } = await carregarPdfLib();
    const doc = await PDFDocument.create();
    const margem = num(v.margem, 0);
    for (const [i, arquivo] of arquivos.entries()) {
      progresso?.(`imagem ${i + 1} de ${arquivos.length}`);
      const imagem = await embutirImagem(doc, arquivo);
      if (v.tamanho === 'imagem') {
        doc.addPage([imagem.width, imagem.height]).drawImage(imagem, { x: 0, y: 0, width: imagem.width, height: imagem.height });
      } else {
        const e = encaixarImagem(imagem.width, imagem.height, FOLHAS[v.tamanho] ?? FOLHAS.a4, margem);
        doc.addPage(e.pagina).drawImage(imagem, { x: e.x, y: e.y, width: e.largura, height: e.altura });
      }
      await ceder();
    }
    return [await salvar(doc, 'imagens.pdf')];
  },
};

// ---- PDF pages as pictures ----

/** Largest picture of one page, in pixels. */
export const MAX_PIXELS_PAGINA = 90000000;

const tres = (k) => String(k).padStart(3, '0');

const pdfImagens = {
  titulo: 'PDF para imagens',
  desc: 'Transforme cada página em uma imagem (JPG ou PNG). Com várias páginas, as imagens baixam juntas em um .zip.',
  aceita: ACEITA_PDF,
  preparar: prepararPdfJs,
  botao: 'Gerar imagens',
  opcoes: [
    { k: 'formato', rotulo: 'Formato', tipo: 'select', valor: 'jpg', opcoes: [['jpg', 'JPG (menor)'], ['png', 'PNG (sem perdas)']] },
    { k: 'dpi', rotulo: 'Qualidade', tipo: 'select', valor: '150', opcoes: [['100', 'Menor (100 dpi)'], ['150', 'Boa (150 dpi)'], ['200', 'Alta (200 dpi)']] },
    { k: 'paginas', rotulo: 'Páginas (vazio = todas)', tipo: 'text', ph: 'ex.: 1-3' },
  ],
  async run([arquivo], v, progresso) {
    const pdf = await pdfJsAbrir(await lerArquivo(arquivo), arquivo.name);
    const base = semExt(arquivo.name);
    try {
      const lista = paginas(v.paginas, pdf.numPages, false);
      const escala = num(v.dpi, 150) / 72;
      const png = v.formato === 'png';
      const ext = png ? 'png' : 'jpg';
      const imagens = [];
      // Two pages are drawn at once; their pictures are encoded while the
      // next ones are drawn, each from the copy of the canvas its encoding
      // takes when it starts, and kept in page order.
      const fila = filaDeCodificacao((bytes, nome) => { imagens.push({ nome, bytes }); });
      try {
        await desenharPaginas(pdf, lista, {
          antes: (k) => progresso?.(`página ${k + 1} de ${lista.length}`),
          viewport: (pagina, indice) => {
            const viewport = pagina.getViewport({ scale: escala });
            if (viewport.width * viewport.height > MAX_PIXELS_PAGINA) {
              throw new ErroFerramenta(`A página ${indice + 1} é grande demais para essa qualidade. Escolha uma qualidade menor.`);
            }
            return viewport;
          },
          acabar: (tela, indice) => fila.por(canvasParaBlob(tela, png ? 'image/png' : 'image/jpeg', png ? undefined : 0.9),
            tela.width * tela.height, `${base}-pagina-${tres(indice + 1)}.${ext}`),
        });
        await fila.esvaziar();
      } finally {
        fila.abandonar();
      }
      if (imagens.length === 1) return [{ nome: imagens[0].nome, blob: new Blob([imagens[0].bytes], { type: png ? 'image/png' : 'image/jpeg' }) }];
      const JSZip = await carregarJsZip();
      const zip = new JSZip();
      for (const { nome, bytes } of imagens) zip.file(nome, bytes);
      const blob = await zip.generateAsync({ type: 'blob', mimeType: 'application/zip' });
      return [{ nome: `${base}-imagens.zip`, blob, info: `${imagens.length} imagens` }];
    } finally {
      pdf.destroy();
    }
  },
};

// ---- Signature picture ----

const MARGEM_ASSINATURA = 36;

/** Lower-left corner, in the displayed frame, of a picture `w` × `h` on a page `lw` × `lh` at `posicao`. */
export function cantoAssinatura(posicao, lw, lh, w, h) {
  const p = String(posicao);
  let x = MARGEM_ASSINATURA;
  if (p.endsWith('dir')) x = lw - w - MARGEM_ASSINATURA;
  else if (p.endsWith('cen')) x = (lw - w) / 2;
  const y = p.startsWith('sup') ? lh - h - MARGEM_ASSINATURA : MARGEM_ASSINATURA;
  return { x, y };
}

const assinaturaImagem = {
  titulo: 'Inserir assinatura ou rubrica',
  desc: 'Coloque a imagem da sua assinatura ou rubrica nas páginas do PDF. Escolha 1 PDF e 1 imagem (PNG com fundo transparente fica melhor).',
  aceita: '.pdf,.png,.jpg,.jpeg,.webp,application/pdf,image/*',
  multi: true,
  min: 2,
  max: 2,
  botao: 'Inserir',
  nota: 'É uma imagem aplicada ao documento, não uma assinatura digital com certificado. Para assinar com certificado A1 ou A3, use o Corvalindo Office.',
  opcoes: [
    { k: 'onde', rotulo: 'Em quais páginas', tipo: 'select', valor: 'ultima', opcoes: [['ultima', 'Só na última'], ['primeira', 'Só na primeira'], ['todas', 'Em todas (rubrica)']] },
    {
      k: 'posicao', rotulo: 'Posição', tipo: 'select', valor: 'inf-dir',
      opcoes: [['inf-dir', 'Canto inferior direito'], ['inf-cen', 'Centro, embaixo'], ['inf-esq', 'Canto inferior esquerdo'], ['sup-dir', 'Canto superior direito']],
    },
    { k: 'largura', rotulo: 'Largura da imagem (mm)', tipo: 'text', valor: '45' },
  ],
  async run(arquivos, v) {
    const arqPdf = arquivos.find(ehPdf);
    const arqImagem = arquivos.find((a) => !ehPdf(a));
    if (!arqPdf || !arqImagem) throw new ErroFerramenta('Escolha 1 arquivo PDF e 1 imagem (PNG, JPG ou WEBP).');
    const { degrees } = await carregarPdfLib();
    const doc = await abrirPdf(await lerArquivo(arqPdf), arqPdf.name);
    const imagem = await embutirImagem(doc, arqImagem);
    const largura = Math.max(10, mm(v.largura));
    const altura = (largura * imagem.height) / imagem.width;
    const todas = doc.getPages();
    let alvo = [todas.at(-1)];
    if (v.onde === 'todas') alvo = todas;
    else if (v.onde === 'primeira') alvo = [todas[0]];
    for (const pagina of alvo) {
      // Placed in the page as the reader sees it: turned and cropped pages included.
      const vista = paginaExibida(pagina);
      const canto = cantoAssinatura(v.posicao, vista.largura, vista.altura, largura, altura);
      const { x, y } = vista.ponto(canto.x, canto.y);
      pagina.drawImage(imagem, { x, y, width: largura, height: altura, rotate: degrees(vista.giro) });
    }
    return [await salvar(doc, `${semExt(arqPdf.name)}-assinado-imagem.pdf`)];
  },
};

// ---- PDF to Word ----

/** Text for WordprocessingML: the five XML specials escaped, control characters dropped. */
export function escaparXml(texto) {
  return String(texto)
    // eslint-disable-next-line no-control-regex
    .replace(/[\u0000-\u0008\u000B\u000C\u000E-\u001F]/g, '')
    .replaceAll('&', '&amp;')
    .replaceAll('<', '&lt;')
    .replaceAll('>', '&gt;')
    .replaceAll('"', '&quot;')
    .replaceAll("'", '&apos;');
}

const XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';

/** The parts of a minimal .docx holding the paragraphs: [[nome, conteúdo]]. */
export function partesDocx(paragrafos) {
  const corpo = paragrafos.map((p) => `<w:p><w:r><w:t xml:space="preserve">${escaparXml(p)}</w:t></w:r></w:p>`).join('');
  return [
    ['[Content_Types].xml', `${XML}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">`
      + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      + '<Default Extension="xml" ContentType="application/xml"/>'
      + '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>'],
    ['_rels/.rels', `${XML}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">`
      + '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>'],
    ['word/document.xml', `${XML}<w:document xmlns:w="${W}"><w:body>${corpo}`
      + '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>'
      + '</w:body></w:document>'],
  ];
}

const pdfWord = {
  titulo: 'PDF para Word',
  desc: 'Gere um .docx editável com o texto do PDF.',
  aceita: ACEITA_PDF,
  preparar: prepararPdfJs,
  botao: 'Gerar Word',
  nota: 'Funciona com PDFs que têm texto. PDFs digitalizados (fotos de página) precisam de OCR.',
  opcoes: [],
  async run([arquivo], _v, progresso) {
    const pdf = await pdfJsAbrir(await lerArquivo(arquivo), arquivo.name);
    const linhas = [];
    try {
      for (let n = 1; n <= pdf.numPages; n++) {
        const pagina = await pdf.getPage(n);
        linhas.push(...await textoDaPagina(pagina));
        if (n < pdf.numPages) linhas.push('');
        pagina.cleanup();
        progresso?.(`página ${n} de ${pdf.numPages}`);
        await ceder();
      }
    } finally {
      pdf.destroy();
    }
    const paragrafos = linhasEmParagrafos(linhas);
    if (paragrafos.join('').replace(/\s+/g, '').length <= 40) {
      throw new ErroFerramenta('Esse PDF não tem texto (parece digitalizado). Para converter, ele precisa de OCR.');
    }
    const JSZip = await carregarJsZip();
    const zip = new JSZip();
    for (const [nome, conteudo] of partesDocx(paragrafos)) zip.file(nome, conteudo);
    const blob = await zip.generateAsync({ type: 'blob', mimeType: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document', compression: 'DEFLATE' });
    return [{ nome: `${semExt(arquivo.name)}.docx`, blob }];
  },
};

// ---- Word to PDF ----

const ELEMENTOS = new Set(['P', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'STRONG', 'B', 'EM', 'I', 'U', 'S', 'DEL', 'SUP', 'SUB', 'A', 'IMG', 'BR',
  'TABLE', 'THEAD', 'TBODY', 'TFOOT', 'TR', 'TD', 'TH', 'UL', 'OL', 'LI', 'BLOCKQUOTE', 'PRE', 'CODE', 'SPAN']);
const ATRIBUTOS = { A: ['href', 'id'], IMG: ['src', 'alt'], TD: ['colspan', 'rowspan'], TH: ['colspan', 'rowspan'], OL: ['start'] };
const DESCARTAR = new Set(['SCRIPT', 'STYLE', 'IFRAME', 'OBJECT', 'EMBED', 'TEMPLATE', 'SVG', 'MATH', 'LINK', 'META', 'BASE', 'FORM', 'NOSCRIPT']);

const enderecoSeguro = (v) => /^(?:https?:|mailto:|#)/i.test(v.trim());
const imagemSegura = (v) => /^data:image\/(?:png|jpe?g|gif|webp|bmp);base64,/i.test(v.trim());

/**
 * The converted document's markup cleaned for display: only the elements
 * mammoth writes for text, tables, lists and pictures; links to http,
 * https, mailto and anchors; pictures only as data addresses.
 */
export function limparHtml(html, doc = globalThis.document) {
  const modelo = doc.createElement('template');
  modelo.innerHTML = String(html);
  const limpar = (no) => {
    for (const filho of [...no.childNodes]) {
      if (filho.nodeType === 3) continue;
      if (filho.nodeType !== 1) {
        filho.remove();
        continue;
      }
      const nome = filho.tagName.toUpperCase();
      if (DESCARTAR.has(nome)) {
        filho.remove();
        continue;
      }
      limpar(filho);
      if (!ELEMENTOS.has(nome)) {
        filho.replaceWith(...filho.childNodes);
        continue;
      }
      const aceitos = ATRIBUTOS[nome] ?? [];
      for (const atr of [...filho.attributes]) {
        const n = atr.name.toLowerCase();
        if (!aceitos.includes(n)
          || (n === 'href' && !enderecoSeguro(atr.value))
          || (n === 'src' && !imagemSegura(atr.value))) filho.removeAttribute(atr.name);
      }
      if (nome === 'IMG' && !filho.hasAttribute('src')) filho.remove();
    }
  };
  limpar(modelo.content);
  return modelo.innerHTML;
}

const ESTILO_IMPRESSO = '@page{size:A4;margin:2cm}'
  + 'body{font:12pt/1.5 Georgia,"Times New Roman",serif;color:#000;background:#fff;padding:2cm}'
  + '@media print{body{padding:0}}'
  + 'img{max-width:100%}'
  + 'table{border-collapse:collapse;width:100%}td,th{border:1px solid #666;padding:5px}'
  + 'p{text-align:justify;margin:0 0 .6em}';

const escaparTitulo = (t) => escaparXml(t);

/** Inside the desktop program: prints the document from the page itself, through a print-only layer. */
function imprimirNaPagina(html) {
  const doc = globalThis.document;
  doc.getElementById('crvl-impressao-word')?.remove();
  doc.getElementById('crvl-impressao-word-estilo')?.remove();
  const estilo = doc.createElement('style');
  estilo.id = 'crvl-impressao-word-estilo';
  estilo.textContent = '@media screen{#crvl-impressao-word{display:none}}'
    + '@media print{@page{size:A4;margin:2cm}body>*:not(#crvl-impressao-word){display:none!important}'
    + '#crvl-impressao-word{display:block;font:12pt/1.5 Georgia,"Times New Roman",serif;color:#000;background:#fff}'
    + '#crvl-impressao-word img{max-width:100%}#crvl-impressao-word table{border-collapse:collapse;width:100%}'
    + '#crvl-impressao-word td,#crvl-impressao-word th{border:1px solid #666;padding:5px}#crvl-impressao-word p{text-align:justify;margin:0 0 .6em}}';
  const camada = doc.createElement('div');
  camada.id = 'crvl-impressao-word';
  camada.innerHTML = html;
  doc.head.append(estilo);
  doc.body.append(camada);
  const tirar = () => {
    camada.remove();
    estilo.remove();
  };
  globalThis.addEventListener('afterprint', tirar, { once: true });
  setTimeout(() => {
    try {
      globalThis.print();
    } catch {
      tirar();
    }
  }, 400);
}

const emDesktop = () => globalThis.__corvalindo__ != null;

const wordPdf = {
  titulo: 'Word para PDF',
  desc: 'Converta um documento .docx em PDF.',
  aceita: '.docx',
  botao: 'Converter',
  get nota() {
    return emDesktop()
      ? 'Abre a janela de impressão: escolha “Imprimir para arquivo” e o formato PDF. O texto continua pesquisável.'
      : 'Abre a janela de impressão do navegador: escolha “Salvar como PDF”. O texto continua pesquisável.';
  },
  opcoes: [],
  async run([arquivo]) {
    const mammoth = await carregarMammoth();
    let html;
    try {
      html = (await mammoth.convertToHtml({ arrayBuffer: await arquivo.arrayBuffer() })).value;
    } catch {
      throw new ErroFerramenta(`Não consegui ler "${arquivo.name}". Ele é um documento .docx válido?`);
    }
    if (!String(html ?? '').trim()) throw new ErroFerramenta('O documento está vazio.');
    const limpo = limparHtml(html);
    if (emDesktop()) {
      imprimirNaPagina(limpo);
      return [];
    }
    const janela = globalThis.open('', '_blank');
    if (!janela) throw new ErroFerramenta('O navegador bloqueou a janela de impressão. Permita pop-ups para este site e tente de novo.');
    janela.document.open();
    janela.document.write(`<!doctype html><html lang="pt-BR"><head><meta charset="utf-8"><title>${escaparTitulo(semExt(arquivo.name))}</title>`
      + `<style>${ESTILO_IMPRESSO}</style></head><body>${limpo}</body></html>`);
    janela.document.close();
    setTimeout(() => {
      try {
        janela.focus();
        janela.print();
      } catch {
        // The user prints by hand.
      }
    }, 400);
    return [];
  },
};

export const FERRAMENTAS_CONVERSAO = Object.freeze({
  'imagens-pdf': imagensPdf,
  'pdf-word': pdfWord,
  'word-pdf': wordPdf,
  'assinatura-imagem': assinaturaImagem,
  'pdf-imagens': pdfImagens,
});
