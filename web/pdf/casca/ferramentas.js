// The Ferramentas tab: the browser PDF tools module, loaded on the tab's
// first activation, shown as ribbon buttons. The module answers the clicks
// on those buttons itself (elements with data-local).
import { esc } from '../../shared/marcacao.js';

const PASTA = 'pdf-modulo/';
const FALHA_CARREGAR = 'Não foi possível carregar as ferramentas.';
const FALHA_PAINEL = 'Não foi possível carregar as ferramentas. Feche e abra o programa de novo.';

/** Short ribbon labels of the tools, by slug. */
export const rotulosFerramentas = Object.freeze({
  verificador: 'Conferir p/ protocolo',
  comparar: 'Comparar PDFs',
  juntar: 'Juntar PDFs',
  intercalar: 'Frente e verso',
  dividir: 'Dividir',
  'dividir-mb': 'Dividir por MB',
  extrair: 'Extrair páginas',
  remover: 'Remover páginas',
  reorganizar: 'Reorganizar',
  girar: 'Girar',
  recortar: 'Recortar margens',
  marcadores: 'Marcadores e índice',
  'numerar-folhas': 'Numerar folhas',
  numeros: 'Numerar páginas',
  'marca-dagua': 'Marca d’água',
  'assinatura-imagem': 'Rubrica ou assinatura',
  tarjar: 'Tarjar dados',
  comprimir: 'Reduzir tamanho',
  metadados: 'Propriedades',
  'limpar-metadados': 'Limpar metadados',
  achatar: 'Achatar PDF',
  'imagens-pdf': 'Imagens para PDF',
  'pdf-imagens': 'PDF para imagens',
  'pdf-word': 'PDF para Word',
  'pdf-texto': 'PDF para texto',
  'word-pdf': 'Word para PDF',
});

const grupo = (titulo, corpo) => `<div class="group"><div class="group-body">${corpo}</div><div class="group-label">${esc(titulo)}</div></div>`;

/**
 * The panel's markup for the module's catalogue: one group per entry, only
 * the items the module's map holds, in columns of three small buttons; an
 * entry left without items draws no group.
 * @param {Array<{titulo: string, itens: Array<Array<string>>}>} catalogo
 * @param {object} mapa
 */
export function marcacaoFerramentas(catalogo, mapa) {
  return (catalogo ?? []).map((entrada) => {
    const itens = (entrada.itens ?? []).filter((item) => Object.hasOwn(mapa ?? {}, item[0]));
    if (!itens.length) return '';
    const colunas = [];
    for (let i = 0; i < itens.length; i += 3) {
      colunas.push(`<div class="col">${itens.slice(i, i + 3).map(([slug, , titulo, descricao]) => {
        const rotulo = Object.hasOwn(rotulosFerramentas, slug) ? rotulosFerramentas[slug] : titulo;
        return `<button type="button" class="btn sm" data-local="${esc(slug)}" title="${esc(descricao ?? '')}"><span class="lbl">${esc(rotulo ?? '')}</span></button>`;
      }).join('')}</div>`);
    }
    return grupo(entrada.titulo ?? '', colunas.join(''));
  }).join('');
}

let carregando = null;

/** Loads the tools module once (later callers share the attempt); fails with a Portuguese message. */
export function carregarFerramentas(doc = document) {
  if (doc.defaultView?.CorvalindoPdf) return Promise.resolve(doc.defaultView.CorvalindoPdf);
  if (carregando) return carregando;
  carregando = new Promise((ok, falhar) => {
    const estilo = doc.createElement('link');
    estilo.rel = 'stylesheet';
    estilo.href = `${PASTA}corvalindo-pdf.css`;
    const script = doc.createElement('script');
    script.src = `${PASTA}corvalindo-pdf.js`;
    script.setAttribute('data-crvl-vendor', `${PASTA}vendor/`);
    script.onload = () => {
      const modulo = doc.defaultView?.CorvalindoPdf;
      if (modulo) ok(modulo);
      else falhar(new Error(FALHA_CARREGAR));
    };
    script.onerror = () => falhar(new Error(FALHA_CARREGAR));
    doc.head.append(estilo, script);
  }).catch((erro) => {
    // A failed attempt is forgotten: the next activation tries again.
    carregando = null;
    throw erro;
  });
  return carregando;
}

/** Builds the Ferramentas panel once; a failure leaves it unmarked, so the next activation tries again. */
export async function montarFerramentas(painel) {
  if (painel.dataset.pronto === '1') return;
  try {
    const modulo = await carregarFerramentas(painel.ownerDocument);
    painel.innerHTML = marcacaoFerramentas(modulo.catalogo, modulo.mapa);
    painel.dataset.pronto = '1';
  } catch {
    painel.innerHTML = grupo('Ferramentas', `<div class="ferr-aviso">${esc(FALHA_PAINEL)}</div>`);
  }
}

/** The panel's content before the first activation. */
export const PAINEL_FERRAMENTAS_INICIAL = grupo('Ferramentas', '<div class="ferr-aviso">Carregando as ferramentas…</div>');
