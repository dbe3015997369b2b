// The title bar's command search: finds ribbon controls by their label,
// ignoring accents and case, and presses the chosen one after showing its tab.
import { esc } from './marcacao.js';

export const MAX_RESULTADOS = 8;
const ATRASO_FECHAR_MS = 150;

/** Text without accents, lower case: how labels and queries are compared. */
export function normalizarBusca(texto) {
  return String(texto ?? '').normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
}

/** A control's label: its tooltip or text, without a trailing "(shortcut)". */
export function rotuloControle(el) {
  const bruto = el.getAttribute('title') || el.textContent || '';
  return bruto.replace(/\s+/g, ' ').trim().replace(/\s*\([^()]*\)$/, '').trim();
}

/**
 * Matches `consulta` against `entradas` ({label, grupo, el}, in panel and
 * group order): the first MAX_RESULTADOS whose label contains the query,
 * optionally keeping only the first entry of each label.
 */
export function filtrarEntradas(entradas, consulta, { unicos = false } = {}) {
  const alvo = normalizarBusca(consulta.trim());
  if (!alvo) return [];
  const vistos = new Set();
  const saida = [];
  for (const entrada of entradas) {
    if (unicos) {
      if (vistos.has(entrada.label)) continue;
      vistos.add(entrada.label);
    }
    if (!normalizarBusca(entrada.label).includes(alvo)) continue;
    saida.push(entrada);
    if (saida.length === MAX_RESULTADOS) break;
  }
  return saida;
}

/**
 * Command search over the ribbon's panels; hidden controls are left out.
 * Options: `campo` (input), `lista` (results element), `ribbon` (element
 * holding the panels), `seletor` (controls to index), `unicos` (drop repeated
 * labels), `atrasoClique` (ms before pressing the chosen control),
 * `incluirPainel(nome)` (false leaves a panel out), `incluirControle(el)`
 * (false leaves a control out; by default, one inside a hidden element),
 * `enterFecha` (Enter without a result closes the list), `selecionarAba(nome)`,
 * `aoEscapar()` (after Escape, e.g. give the focus back to the document).
 */
export class CommandSearch {
  constructor({
    campo, lista, ribbon, seletor = '[data-cmd], [data-menu]', unicos = false, atrasoClique = 0,
    incluirPainel = () => true, incluirControle = (el) => !el.closest('[hidden]'), enterFecha = false,
    selecionarAba = () => {}, aoEscapar = () => {},
  }) {
    Object.assign(this, {
      campo, lista, ribbon, seletor, unicos, atrasoClique, incluirPainel, incluirControle, enterFecha, selecionarAba, aoEscapar,
    });
    this.resultados = [];
    this.selecionado = 0;
    this.temporizador = null;
    campo.addEventListener('input', () => this.atualizar());
    campo.addEventListener('keydown', (e) => this.aoTeclar(e));
    campo.addEventListener('blur', () => {
      clearTimeout(this.temporizador);
      this.temporizador = setTimeout(() => this.fechar(), ATRASO_FECHAR_MS);
    });
    campo.addEventListener('focus', () => clearTimeout(this.temporizador));
    lista.addEventListener('mousedown', (e) => {
      const linha = e.target.closest('.r[data-i]');
      e.preventDefault();
      if (linha) this.escolher(Number(linha.dataset.i));
    });
  }

  /** Every indexed control, panel by panel and group by group. */
  coletar() {
    const entradas = [];
    for (const painel of this.ribbon.querySelectorAll('.panel')) {
      if (!this.incluirPainel(painel.dataset.panel)) continue;
      for (const grupo of painel.querySelectorAll('.group')) {
        const legenda = grupo.querySelector('.group-label')?.textContent.trim() ?? '';
        for (const el of grupo.querySelectorAll(this.seletor)) {
          if (!this.incluirControle(el)) continue;
          const label = rotuloControle(el);
          if (label) entradas.push({ label, grupo: legenda, el, painel: painel.dataset.panel });
        }
      }
    }
    return entradas;
  }

  atualizar() {
    const consulta = this.campo.value.trim();
    if (!consulta) {
      this.fechar();
      return;
    }
    this.resultados = filtrarEntradas(this.coletar(), consulta, { unicos: this.unicos });
    this.selecionado = 0;
    this.desenhar();
  }

  desenhar() {
    this.lista.innerHTML = this.resultados.length
      ? this.resultados.map((r, i) =>
        `<div class="r${i === this.selecionado ? ' sel' : ''}" data-i="${i}">${esc(r.label)}<small>${esc(r.grupo)}</small></div>`).join('')
      : '<div class="r vazio">Nenhum comando encontrado</div>';
    this.lista.classList.add('open');
  }

  fechar() {
    this.lista.classList.remove('open');
    this.lista.innerHTML = '';
    this.resultados = [];
  }

  aoTeclar(e) {
    const aberta = this.lista.classList.contains('open');
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      if (!aberta || !this.resultados.length) return;
      e.preventDefault();
      const passo = e.key === 'ArrowDown' ? 1 : -1;
      this.selecionado = Math.max(0, Math.min(this.resultados.length - 1, this.selecionado + passo));
      this.desenhar();
    } else if (e.key === 'Enter') {
      e.preventDefault();
      if (aberta && (this.resultados.length || this.enterFecha)) this.escolher(this.selecionado);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      this.campo.value = '';
      this.fechar();
      this.campo.blur();
      this.aoEscapar();
    }
  }

  escolher(indice) {
    const alvo = this.resultados[indice];
    this.fechar();
    this.campo.value = '';
    this.campo.blur();
    if (!alvo) return;
    this.selecionarAba(alvo.painel);
    const apertar = () => alvo.el.click();
    if (this.atrasoClique > 0) setTimeout(apertar, this.atrasoClique);
    else apertar();
  }
}
