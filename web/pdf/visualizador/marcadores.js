// The bookmarks pane: the document's outline as nested lists that fold and
// unfold; a click shows the item's page. The tree is drawn with a queue, not
// recursion, and items nested deeper than 64 levels are drawn at the 64th,
// so a crafted outline can neither overflow the stack nor build a page too
// deep to lay out. Titles reach the page only as text.
import { instalarEstilo } from './busca.js';

/** Levels drawn; deeper items join the list of the last level. */
export const MAX_NIVEIS_MARCADORES = 64;
/**
 * How long the outline is waited for: the rendering library never answers
 * for an outline nested about a thousand levels deep, and such a document
 * then reads as one without bookmarks.
 */
export const ESPERA_MARCADORES_MS = 10000;
/** Items drawn; the rest of a huge outline is left out with a notice. */
export const MAX_ITENS_MARCADORES = 20000;

export const TEXTOS_MARCADORES = Object.freeze({
  semDocumento: 'Abra um PDF para ver os marcadores.',
  semMarcadores: 'Este PDF não tem marcadores. Para criar, use Ferramentas &gt; Marcadores e índice.',
  semTitulo: '(sem título)',
  demais: `Este PDF tem marcadores demais: mostrando os primeiros ${MAX_ITENS_MARCADORES}.`,
});

const CSS_MARCADORES = `
#marcpane { width: 230px; flex: none; background: #f3f3f3; border-right: 1px solid #d8d8d8; overflow: auto; font-size: 12.5px; padding: 6px 4px; box-sizing: border-box; }
#marcpane.open { display: block; }
#marcpane ul { list-style: none; margin: 0; padding: 0; }
#marcpane ul ul { padding-left: 14px; }
#marcpane .m { display: flex; align-items: baseline; gap: 2px; padding: 3px 4px; border-radius: 4px; cursor: pointer; overflow-wrap: anywhere; }
#marcpane .m:hover { background: #e2e2e2; }
#marcpane .m.atual { background: #d6e6dd; }
#marcpane .seta { flex: none; width: 14px; text-align: center; color: #666; }
#marcpane li.fechado > ul { display: none; }
#marcpane .marc-aviso { color: #666; padding: 8px 6px; }
`;

/**
 * Draws an outline into `lista` without recursion. Answers the items by
 * their row ids (indexes joined by dots) and whether the drawing was cut.
 */
export function desenharMarcadores(lista, itens) {
  const doc = lista.ownerDocument;
  const porId = new Map();
  // Each entry: the items of one list, the list element, its id prefix, its level.
  const fila = [{ itens, ul: lista, prefixo: '', nivel: 1 }];
  let cortado = false;
  for (let f = 0; f < fila.length; f++) {
    const { itens: grupo, ul, prefixo, nivel } = fila[f];
    let i = ul.childElementCount;
    for (const item of Array.isArray(grupo) ? grupo : []) {
      if (porId.size >= MAX_ITENS_MARCADORES) {
        cortado = true;
        break;
      }
      const id = prefixo + String(i++);
      porId.set(id, item);
      const li = doc.createElement('li');
      const linha = doc.createElement('div');
      linha.className = 'm';
      linha.dataset.id = id;
      if (item?.bold) linha.style.fontWeight = '600';
      if (item?.italic) linha.style.fontStyle = 'italic';
      const seta = doc.createElement('span');
      seta.className = 'seta';
      const titulo = doc.createElement('span');
      titulo.className = 't';
      const texto = typeof item?.title === 'string' ? item.title : '';
      titulo.textContent = texto === '' ? TEXTOS_MARCADORES.semTitulo : texto;
      linha.append(seta, titulo);
      li.append(linha);
      ul.append(li);
      const filhos = Array.isArray(item?.items) ? item.items : [];
      if (!filhos.length) continue;
      if (nivel >= MAX_NIVEIS_MARCADORES) {
        // Drawn at this level, after the items already queued for this list.
        fila.push({ itens: filhos, ul, prefixo, nivel });
        continue;
      }
      li.className = 'tem';
      seta.textContent = '▾';
      const sub = doc.createElement('ul');
      li.append(sub);
      fila.push({ itens: filhos, ul: sub, prefixo: `${id}.`, nivel: nivel + 1 });
    }
    if (cortado) break;
  }
  return { porId, cortado };
}

export class PainelMarcadores {
  /**
   * @param {import('./visualizador.js').VisualizadorPdf} visualizador
   * @param {HTMLElement} painel the pane element (`marcpane`)
   * @param {{espera?: number}} [opcoes] how long the outline is waited for, in ms
   */
  constructor(visualizador, painel, { espera = ESPERA_MARCADORES_MS } = {}) {
    this.v = visualizador;
    this.espera = espera;
    this.el = painel;
    instalarEstilo(painel.ownerDocument, 'marc-css', CSS_MARCADORES);
    this.doc = null;
    this.porId = new Map();
    painel.addEventListener('click', (e) => this.#aoClicar(e));
  }

  get aberto() {
    return this.el.classList.contains('open');
  }

  alternar(mostrar) {
    this.el.classList.toggle('open', Boolean(mostrar));
    if (mostrar) this.carregar();
    this.v.reajustar();
  }

  reiniciar() {
    this.doc = null;
    this.porId = new Map();
    this.el.replaceChildren();
    if (this.aberto) this.carregar();
  }

  #aviso(html) {
    const p = this.el.ownerDocument.createElement('div');
    p.className = 'marc-aviso';
    p.innerHTML = html; // only the fixed texts above
    this.el.replaceChildren(p);
  }

  async carregar() {
    const doc = this.v.doc;
    if (!doc) {
      this.doc = null;
      this.#aviso(TEXTOS_MARCADORES.semDocumento);
      return;
    }
    if (this.doc === doc) return;
    this.doc = doc;
    this.porId = new Map();
    this.el.replaceChildren();
    let itens = null;
    let relogio = 0;
    try {
      const janela = this.el.ownerDocument.defaultView;
      const esgotada = new Promise((ok) => { relogio = janela.setTimeout(() => ok(null), this.espera); });
      itens = await Promise.race([doc.getOutline(), esgotada]);
    } catch {
      itens = null;
    } finally {
      clearTimeout(relogio);
    }
    if (this.doc !== doc || this.v.doc !== doc) return;
    if (!Array.isArray(itens) || !itens.length) {
      this.#aviso(TEXTOS_MARCADORES.semMarcadores);
      return;
    }
    const lista = this.el.ownerDocument.createElement('ul');
    const { porId, cortado } = desenharMarcadores(lista, itens);
    this.porId = porId;
    this.el.replaceChildren(lista);
    if (cortado) {
      const p = this.el.ownerDocument.createElement('div');
      p.className = 'marc-aviso';
      p.textContent = TEXTOS_MARCADORES.demais;
      this.el.append(p);
    }
  }

  async #aoClicar(e) {
    const linha = e.target instanceof Element ? e.target.closest('.m') : null;
    if (!linha || !this.el.contains(linha)) return;
    const li = linha.parentElement;
    if (e.target.closest('.seta') && li.classList.contains('tem')) {
      const fechado = li.classList.toggle('fechado');
      linha.querySelector('.seta').textContent = fechado ? '▸' : '▾';
      return;
    }
    const item = this.porId.get(linha.dataset.id);
    const doc = this.doc;
    if (!item || !doc) return;
    const pagina = await this.#paginaDe(doc, item.dest);
    if (pagina == null || this.v.doc !== doc) return;
    this.v.ir(pagina);
    for (const r of this.el.querySelectorAll('.m.atual')) r.classList.remove('atual');
    linha.classList.add('atual');
  }

  // The page number of a destination, or null when it can't be resolved.
  async #paginaDe(doc, destino) {
    try {
      let dest = destino;
      if (typeof dest === 'string') dest = await doc.getDestination(dest);
      if (!Array.isArray(dest) || !dest.length) return null;
      const alvo = dest[0];
      let indice;
      if (Number.isInteger(alvo)) indice = alvo;
      else if (alvo && typeof alvo === 'object') indice = await doc.getPageIndex(alvo);
      else return null;
      if (!Number.isInteger(indice) || indice < 0 || indice >= this.v.total) return null;
      return indice + 1;
    } catch {
      return null;
    }
  }
}
