// The sheet tabs: drawing them, showing, renaming, dragging, and the tab
// menu with inserting, deleting, moving or copying, colouring, hiding and
// showing sheets again. Sheet operations are not undoable: they end the
// workbook's history (moving keeps it).
import { montarMenu, openPalette, openPopup } from '../shared/popups.js';
import { dialog } from '../shared/caixas.js';
import { esc } from '../shared/marcacao.js';
import { PRODUCT_NAME, abasDasFolhas, erroNomeFolha } from './casca.js';

export const MSG_UMA_VISIVEL = 'Uma pasta de trabalho deve conter pelo menos uma planilha visível.';
export const perguntaExcluir = (nome) => `Você deseja mesmo excluir a planilha “${nome}”?\n\nOs dados poderão ser excluídos permanentemente e essa ação não pode ser desfeita.`;
const ROLAGEM = 120;
const LIMIAR_ARRASTO = 6;

/** The place of `sheet` in the list without it, so that it lands before `antes` (at the end for null). */
export function posicaoAntes(folhas, sheet, antes) {
  const resto = folhas.filter((s) => s !== sheet);
  return antes ? resto.indexOf(antes) : resto.length;
}

/**
 * Opens the shared menu at a point of the window (on a 1 x 1 element there,
 * removed right after). Near the bottom the menu covers the point, so the
 * right press that opened it would end on the menu: the menu shows no
 * browser menu of its own.
 */
export function openMenuAt(x, y, itens, minWidth) {
  const ponto = document.createElement('div');
  ponto.style.cssText = `position:fixed;left:${x}px;top:${y}px;width:1px;height:1px;pointer-events:none`;
  document.body.append(ponto);
  const menu = montarMenu(itens, { minWidth });
  menu.addEventListener('contextmenu', (e) => e.preventDefault());
  openPopup(ponto, menu);
  ponto.remove();
}

/** Wires the tab bar inside `raiz` to `app`; returns the sheet operations. */
export function montarAbas(app, raiz) {
  const faixa = raiz.querySelector('#sheetTabs');
  const wb = () => app.wb;
  const grid = () => app.grid;
  const visiveis = () => wb().sheets.filter((s) => !s.hidden);
  const abaDe = (sheet) => faixa.querySelector(`[data-sid="${sheet.id}"]`);
  const folhaDe = (aba) => wb().byId.get(Number(aba?.dataset.sid));

  // A change that goes to the draft and recovery like any edit.
  function notificar() {
    wb().markDirty();
    wb().onChange();
  }
  // A change that only marks the workbook unsaved.
  function marcar() {
    wb().markDirty();
    renderSheetTabs();
  }

  /** Redraws the tabs (not while a name is being typed) and brings the current one into view. */
  function renderSheetTabs() {
    if (faixa.contains(document.activeElement) && document.activeElement.tagName === 'INPUT') return;
    const html = abasDasFolhas(wb().sheets, grid()?.sheet);
    // The same markup is left alone, so that a double click finds its tab again.
    if (faixa.dataset.html !== html) {
      faixa.innerHTML = html;
      faixa.dataset.html = html;
    }
    const ativa = faixa.querySelector('.stab.active');
    if (ativa) {
      const a = ativa.offsetLeft - faixa.offsetLeft;
      if (a < faixa.scrollLeft) faixa.scrollLeft = a;
      else if (a + ativa.offsetWidth > faixa.scrollLeft + faixa.clientWidth) faixa.scrollLeft = a + ativa.offsetWidth - faixa.clientWidth;
    }
  }

  function addSheetAt(index) {
    grid().commitEdit();
    const nova = wb().addSheet(undefined, index);
    grid().setSheet(nova);
    notificar();
    grid().focus();
  }

  async function deleteSheet(sheet) {
    if (!sheet.hidden && visiveis().length === 1) {
      await app.alertBox(MSG_UMA_VISIVEL);
      return;
    }
    if (!(await app.confirm(perguntaExcluir(sheet.name), PRODUCT_NAME, 'Excluir'))) return;
    const atual = grid().sheet === sheet;
    const indice = wb().sheets.indexOf(sheet);
    if (atual) grid().cancelEdit();
    wb().removeSheet(sheet);
    if (atual) {
      const restantes = visiveis();
      grid().setSheet(restantes[Math.min(indice, restantes.length - 1)], true);
    }
    notificar();
    grid().focus();
  }

  /** The tab's text becomes a field; Enter or leaving stores the name, Escape gives up. */
  function renameSheetTab(sheet) {
    if (grid().sheet !== sheet) app.activateSheet(sheet);
    renderSheetTabs();
    const aba = abaDe(sheet);
    if (!aba) return;
    const campo = document.createElement('input');
    campo.value = sheet.name;
    campo.setAttribute('aria-label', 'Nome da planilha');
    aba.replaceChildren(campo);
    delete faixa.dataset.html;
    campo.focus();
    campo.select();
    let feito = false;
    const terminar = async (guardar) => {
      if (feito) return;
      feito = true;
      const nome = campo.value.trim();
      campo.blur();
      if (guardar && nome && nome !== sheet.name) {
        const erro = erroNomeFolha(wb(), sheet, nome);
        if (erro) {
          renderSheetTabs();
          await app.alertBox(erro);
        } else {
          wb().renameSheet(sheet, nome);
          notificar();
        }
      }
      renderSheetTabs();
      grid().invalidate();
      grid().focus();
    };
    campo.addEventListener('keydown', (e) => {
      e.stopPropagation();
      // The key must not go on to the message box that may open.
      if (e.key === 'Enter' || e.key === 'Escape') e.preventDefault();
      if (e.key === 'Enter') terminar(true);
      else if (e.key === 'Escape') terminar(false);
    });
    campo.addEventListener('blur', () => terminar(true));
  }

  async function moveCopySheet(sheet) {
    const outras = wb().sheets.map((s, i) => [s, i]).filter(([s]) => s !== sheet);
    const opcoes = outras.map(([s, i]) => `<option value="${i}">${esc(s.name)}</option>`).join('');
    const r = await dialog({
      title: 'Mover ou Copiar',
      html: '<label class="fld"><span>Mover as planilhas selecionadas</span></label>'
        + `<label class="fld"><span>Antes da planilha:</span><select data-campo="antes" size="6">${opcoes}<option value="fim" selected>(mover para o final)</option></select></label>`
        + '<label class="chk"><input type="checkbox" data-campo="copia"> Criar uma cópia</label>',
    });
    if (!r) return;
    const antes = r.antes === 'fim' ? null : wb().sheets[Number(r.antes)];
    if (r.copia === 'true') {
      const copia = wb().duplicateSheet(sheet);
      wb().moveSheet(copia, posicaoAntes(wb().sheets, copia, antes));
      grid().setSheet(copia);
    } else {
      wb().moveSheet(sheet, posicaoAntes(wb().sheets, sheet, antes));
    }
    notificar();
    grid().focus();
  }

  async function unhideSheetDialog() {
    const ocultas = wb().sheets.filter((s) => s.hidden);
    if (!ocultas.length) return;
    const r = await dialog({
      title: 'Reexibir',
      html: `<label class="fld"><span>Reexibir planilha:</span><select data-campo="folha" size="6">${
        ocultas.map((s, i) => `<option value="${s.id}"${i === 0 ? ' selected' : ''}>${esc(s.name)}</option>`).join('')}</select></label>`,
    });
    const sheet = r && wb().byId.get(Number(r.folha));
    if (!sheet) return;
    sheet.hidden = false;
    app.activateSheet(sheet);
    marcar();
    grid().focus();
  }

  function hideSheet(sheet) {
    if (visiveis().length <= 1 || sheet.hidden) return;
    sheet.hidden = true;
    if (grid().sheet === sheet) grid().setSheet(visiveis()[0]);
    marcar();
    grid().focus();
  }

  function openTabMenu(sheet, x, y) {
    openMenuAt(x, y, [
      { label: 'Inserir…', run: () => addSheetAt(wb().sheets.indexOf(sheet)) },
      { label: 'Excluir', run: () => deleteSheet(sheet) },
      { label: 'Renomear', run: () => renameSheetTab(sheet) },
      { label: 'Mover ou Copiar…', run: () => moveCopySheet(sheet) },
      { sep: true },
      {
        label: 'Cor da Guia…',
        run: () => openPalette(abaDe(sheet) ?? faixa, {
          noneLabel: 'Sem Cor',
          onPick: (cor) => { sheet.tabColor = cor ? cor.toLowerCase() : undefined; marcar(); },
        }),
      },
      { label: 'Ocultar', disabled: visiveis().length <= 1, run: () => hideSheet(sheet) },
      { label: 'Reexibir…', disabled: !wb().sheets.some((s) => s.hidden), run: () => unhideSheetDialog() },
    ], 160);
  }

  // Pressing a tab shows its sheet (unless the running edit cannot be stored); dragging moves it.
  faixa.addEventListener('mousedown', (e) => {
    const aba = e.target.closest('.stab');
    const sheet = folhaDe(aba);
    if (!sheet || e.target.closest('input')) return;
    e.preventDefault();
    if (e.button === 2) {
      if (!grid().commitEdit()) return;
      if (grid().sheet !== sheet) app.activateSheet(sheet);
      openTabMenu(sheet, e.clientX, e.clientY);
      return;
    }
    if (e.button !== 0 || !grid().commitEdit()) return;
    if (grid().sheet !== sheet) app.activateSheet(sheet);
    const x0 = e.clientX;
    let arrastando = false;
    let alvo = null;
    const mover = (ev) => {
      if (!arrastando && Math.abs(ev.clientX - x0) <= LIMIAR_ARRASTO) return;
      arrastando = true;
      const sob = document.elementFromPoint(ev.clientX, ev.clientY)?.closest?.('.stab');
      alvo = sob && faixa.contains(sob) ? sob : null;
      for (const t of faixa.querySelectorAll('.stab')) t.classList.toggle('dragover', t === alvo && folhaDe(t) !== sheet);
    };
    const soltar = () => {
      document.removeEventListener('mousemove', mover);
      document.removeEventListener('mouseup', soltar);
      for (const t of faixa.querySelectorAll('.dragover')) t.classList.remove('dragover');
      const destino = folhaDe(alvo);
      if (arrastando && destino && destino !== sheet) {
        wb().moveSheet(sheet, wb().sheets.indexOf(destino));
        marcar();
      }
      if (!arrastando) grid().focus();
    };
    document.addEventListener('mousemove', mover);
    document.addEventListener('mouseup', soltar);
  });
  faixa.addEventListener('click', (e) => {
    const sheet = folhaDe(e.target.closest('.stab'));
    if (sheet && e.detail === 2 && !e.target.closest('input')) renameSheetTab(sheet);
  });
  raiz.querySelector('#sheetbar').addEventListener('contextmenu', (e) => e.preventDefault());
  raiz.querySelector('#tabPrev').addEventListener('click', () => faixa.scrollBy({ left: -ROLAGEM }));
  raiz.querySelector('#tabNext').addEventListener('click', () => faixa.scrollBy({ left: ROLAGEM }));
  raiz.querySelector('#addSheet').addEventListener('click', () => addSheetAt());
  for (const id of ['#tabPrev', '#tabNext', '#addSheet']) raiz.querySelector(id).addEventListener('mousedown', (e) => e.preventDefault());

  return { renderSheetTabs, addSheetAt, deleteSheet, renameSheetTab, moveCopySheet, unhideSheetDialog, hideSheet, openTabMenu, openMenuAt };
}
