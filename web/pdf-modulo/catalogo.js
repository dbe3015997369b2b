// The catalogue of the 26 tools in four groups, and the card grid drawn
// from it.

/** Tool slugs in table order. */
export const FERRAMENTAS = Object.freeze([
  'juntar', 'dividir', 'extrair', 'remover', 'reorganizar', 'girar', 'marca-dagua', 'numeros', 'metadados', 'achatar',
  'imagens-pdf', 'pdf-word', 'word-pdf', 'verificador', 'dividir-mb', 'numerar-folhas', 'recortar', 'limpar-metadados',
  'intercalar', 'marcadores', 'assinatura-imagem', 'pdf-imagens', 'pdf-texto', 'tarjar', 'comparar', 'comprimir',
]);

const congelar = (grupos) => Object.freeze(grupos.map((g) => Object.freeze({ ...g, itens: Object.freeze(g.itens.map((i) => Object.freeze(i))) })));

/** Groups {id, titulo, cor, itens: [slug, ícone, título, descrição]} in display order. */
export const CATALOGO = congelar([
  {
    id: 'conferir', titulo: 'Conferir PDF', cor: '#19c2ad', itens: [
      ['verificador', '🧾', 'Conferir PDF para peticionamento', 'Veja tamanho, páginas, texto pesquisável, senha, assinatura e PDF/A antes de protocolar.'],
      ['comparar', '🔍', 'Comparar dois PDFs', 'Mostra o que mudou no texto entre duas versões de um documento.'],
    ],
  },
  {
    id: 'organizar', titulo: 'Organizar PDF', cor: '#0078aa', itens: [
      ['juntar', '🔗', 'Juntar PDF', 'Una vários PDFs em um só, na ordem que você escolher.'],
      ['intercalar', '📚', 'Juntar frente e verso', 'Intercale as páginas de dois PDFs: um só com a frente e outro só com o verso.'],
      ['dividir', '✂️', 'Dividir PDF', 'Separe em vários arquivos, por página ou por quantidade de páginas.'],
      ['dividir-mb', '📦', 'Dividir por tamanho (MB)', 'Parte o PDF em arquivos de até N MB, para o limite do processo eletrônico.'],
      ['extrair', '📑', 'Extrair páginas', 'Mantenha só as páginas que você escolher, como 1-3,5.'],
      ['remover', '🗑️', 'Remover páginas', 'Tire do PDF as páginas que você não quer.'],
      ['reorganizar', '🔀', 'Reorganizar páginas', 'Mude a ordem das páginas do documento.'],
      ['girar', '🔄', 'Girar PDF', 'Gire todas as páginas ou só as escolhidas: 90°, 180° ou 270°.'],
      ['recortar', '📐', 'Recortar margens', 'Diminua a área visível de cada página, cortando as margens em milímetros.'],
      ['marcadores', '🔖', 'Marcadores e índice', 'Crie marcadores para navegar pelo PDF e, se quiser, uma página de índice.'],
    ],
  },
  {
    id: 'editar', titulo: 'Editar PDF', cor: '#c79a42', itens: [
      ['numerar-folhas', '🔢', 'Numerar folhas dos autos', 'Continue a numeração do processo: “Fls. 12”, a partir do número que você escolher.'],
      ['numeros', '#️⃣', 'Numerar páginas', 'Coloque N / total no rodapé ou no topo de cada página.'],
      ['marca-dagua', '💧', 'Marca d’água', 'Carimbe um texto em diagonal em todas as páginas, como CÓPIA.'],
      ['assinatura-imagem', '✍️', 'Inserir assinatura ou rubrica', 'Coloque a imagem da sua assinatura ou rubrica nas páginas do PDF.'],
      ['tarjar', '⬛', 'Tarjar dados sensíveis', 'Cubra CPF, CNPJ, e-mail, telefone e termos à sua escolha com tarja definitiva.'],
      ['metadados', '🏷️', 'Editar propriedades', 'Altere título, autor, assunto e palavras-chave.'],
      ['limpar-metadados', '🧹', 'Limpar metadados', 'Remova título, autor, programa de origem e dados ocultos do arquivo.'],
      ['comprimir', '🗜️', 'Reduzir tamanho', 'Diminui o peso do PDF trocando as imagens por versões mais leves, para caber no limite do tribunal.'],
      ['achatar', '📄', 'Achatar PDF', 'Fixe formulários e anotações no conteúdo do documento.'],
    ],
  },
  {
    id: 'converter', titulo: 'Converter para e de PDF', cor: '#8f00ff', itens: [
      ['imagens-pdf', '🖼️', 'Imagens para PDF', 'Junte fotos e prints em um PDF, uma imagem por página.'],
      ['pdf-imagens', '📷', 'PDF para imagens', 'Transforme cada página em uma imagem JPG ou PNG.'],
      ['pdf-word', '📝', 'PDF para Word', 'Gere um .docx editável com o texto do PDF.'],
      ['pdf-texto', '🔤', 'PDF para texto', 'Extraia o texto do PDF para um arquivo .txt, página por página.'],
      ['word-pdf', '📄', 'Word para PDF', 'Converta um documento .docx em PDF, mantendo o texto pesquisável.'],
    ],
  },
]);

/** Escapes a text for markup: & < > " and '. */
export function escapar(texto) {
  return String(texto ?? '')
    .replaceAll('&', '&amp;')
    .replaceAll('<', '&lt;')
    .replaceAll('>', '&gt;')
    .replaceAll('"', '&quot;')
    .replaceAll("'", '&#39;');
}

/**
 * The card grid's markup: the groups (all, or those in `grupos`) with the
 * items that are tools of `mapa`, in `somente` when given and not in
 * `excluir`; a group left empty is skipped.
 */
export function marcacaoGrade(mapa, { grupos, somente, excluir } = {}) {
  const partes = [];
  for (const grupo of CATALOGO) {
    if (Array.isArray(grupos) && !grupos.includes(grupo.id)) continue;
    const itens = grupo.itens.filter(([slug]) => Object.hasOwn(mapa, slug)
      && (!Array.isArray(somente) || somente.includes(slug))
      && (!Array.isArray(excluir) || !excluir.includes(slug)));
    if (!itens.length) continue;
    const cartoes = itens.map(([slug, icone, titulo, desc]) => `<button type="button" class="crvl-card" data-local="${escapar(slug)}">`
      + `<span class="crvl-ico" aria-hidden="true">${escapar(icone)}</span>`
      + `<span class="crvl-card-txt"><b>${escapar(titulo)}</b><span>${escapar(desc)}</span></span></button>`).join('');
    partes.push(`<section class="crvl-grupo" style="--crvl-cor:${escapar(grupo.cor)}"><h2 class="crvl-grupo-t">${escapar(grupo.titulo)}</h2>`
      + `<div class="crvl-cards">${cartoes}</div></section>`);
  }
  return partes.join('');
}
