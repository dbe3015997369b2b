// The pop-up of a filter button: sorting by the column, clearing its
// criterion, a search field and the list of the column's values to tick.
// The criteria change in place, outside the undo history; the rows they
// hide come and go through the filter's own step.
import { esc, h } from '../shared/marcacao.js';
import { closePopup, openPopup } from '../shared/popups.js';
import { colLetters } from './formula.js';
import { MAX_VALORES_FILTRO, criterioDoPopup, valoresDoFiltro } from './filtro.js';

export const SELECIONAR_TUDO = '(Selecionar Tudo)';
export const EM_BRANCO = '(Em Branco)';

/** The values of a list shown for a search text (a lower-case substring), at most MAX_VALORES_FILTRO. */
export function valoresVisiveis(valores, busca) {
  const q = String(busca ?? '').trim().toLocaleLowerCase('pt-BR');
  const saida = [];
  for (const v of valores) {
    if (q && !v.toLocaleLowerCase('pt-BR').includes(q)) continue;
    saida.push(v);
    if (saida.length >= MAX_VALORES_FILTRO) break;
  }
  return saida;
}

/**
 * Opens the pop-up of column `col`'s filter button at `rect` (page
 * coordinates) over the page's `app` and its editing commands `A`.
 * `textFilterDialog(col)`, when the page has it, opens the custom filter.
 */
export function openFilterPopup(app, A, col, rect) {
  const sheet = app.grid.sheet;
  const f = sheet.filter;
  if (!f) return;
  const textoDe = (r, c) => app.grid.displayText(sheet, r, c);
  const valores = valoresDoFiltro(f, col, textoDe);
  const crit = f.crit?.[col];
  const marcados = new Set(crit?.values ? crit.values.filter((v) => valores.includes(v)) : valores);
  const nome = textoDe(f.r1, col) || `Coluna ${colLetters(col)}`;
  const foco = () => app.grid.focus();
  const aplicar = () => {
    A.applyFilter(sheet);
    app.refreshRibbon?.();
    foco();
  };
  // Criteria change in place; the draft and the recovery copy still learn of it.
  const mudarCriterios = (novos) => {
    sheet.filter.crit = novos;
    app.wb.markDirty();
  };

  const el = h('<div class="vd-filtro" role="dialog"></div>');
  const item = (rotulo, acao, { apagado = false, titulo } = {}) => {
    const linha = h(`<div class="mi${apagado ? ' apagado' : ''}"${titulo ? ` title="${esc(titulo)}"` : ''}><span class="ck"></span><span class="tx">${esc(rotulo)}</span></div>`);
    linha.addEventListener('mousedown', (e) => {
      if (e.button !== 0) return;
      e.preventDefault();
      e.stopPropagation();
      if (apagado) return;
      closePopup();
      acao();
    });
    el.append(linha);
    return linha;
  };
  const ordenar = (desc) => () => {
    A.sortRange({ r1: sheet.filter.r1, c1: sheet.filter.c1, r2: sheet.filter.r2, c2: sheet.filter.c2 }, [{ col, desc }], true);
    aplicar();
  };
  item('Classificar de A a Z', ordenar(false));
  item('Classificar de Z a A', ordenar(true));
  el.append(h('<div class="msep"></div>'));
  item(`Limpar Filtro de “${nome}”`, () => {
    const novos = { ...sheet.filter.crit };
    delete novos[col];
    mudarCriterios(novos);
    aplicar();
  }, { apagado: !crit });
  if (typeof app.textFilterDialog === 'function') item('Filtros de Texto/Número…', () => app.textFilterDialog(col));
  el.append(h('<div class="msep"></div>'));

  const busca = h('<input type="text" class="vd-filtro-busca" placeholder="Pesquisar" aria-label="Pesquisar">');
  const lista = h('<div class="vd-filtro-lista" role="listbox"></div>');
  el.append(busca, lista);
  const caixa = (rotulo, marcado, aoMudar) => {
    const linha = h(`<label class="vd-filtro-valor"><input type="checkbox"${marcado ? ' checked' : ''}><span>${esc(rotulo)}</span></label>`);
    linha.querySelector('input').addEventListener('change', aoMudar);
    return linha;
  };
  function desenhar() {
    const mostrados = valoresVisiveis(valores, busca.value);
    lista.replaceChildren();
    lista.append(caixa(SELECIONAR_TUDO, mostrados.every((v) => marcados.has(v)), (e) => {
      for (const v of mostrados) {
        if (e.target.checked) marcados.add(v);
        else marcados.delete(v);
      }
      desenhar();
    }));
    for (const v of mostrados) {
      lista.append(caixa(v === '' ? EM_BRANCO : v, marcados.has(v), (e) => {
        if (e.target.checked) marcados.add(v);
        else marcados.delete(v);
        desenhar();
      }));
    }
  }
  busca.addEventListener('input', desenhar);
  // Keys typed in the search stay here; Enter confirms.
  busca.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter') {
      e.preventDefault();
      confirmar();
    } else if (e.key === 'Escape') {
      closePopup();
      foco();
    }
  });
  desenhar();

  const botoes = h('<div class="vd-filtro-botoes"><button type="button" class="primary" data-filtro="ok">OK</button><button type="button" data-filtro="cancelar">Cancelar</button></div>');
  el.append(botoes);
  function confirmar() {
    closePopup();
    mudarCriterios(criterioDoPopup(sheet.filter.crit ?? {}, col, valores, marcados));
    aplicar();
  }
  botoes.addEventListener('mousedown', (e) => {
    const b = e.target.closest('[data-filtro]');
    if (!b || e.button !== 0) return;
    e.preventDefault();
    if (b.dataset.filtro === 'ok') confirmar();
    else {
      closePopup();
      foco();
    }
  });

  // The pop-up hangs under an invisible box at the button.
  const ancora = document.createElement('div');
  ancora.style.cssText = `position:fixed;left:${rect.x}px;top:${rect.y}px;width:${rect.w}px;height:${rect.h}px;pointer-events:none`;
  document.body.append(ancora);
  openPopup(ancora, el);
  ancora.remove();
}
