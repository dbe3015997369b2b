// The live side of the spreadsheet's ribbon: its tables (commands, menus,
// keys), the state of its stateful controls, the font and size fields, the
// cell-style gallery, the compact form on narrow windows and the click
// follow-up. main.js hands its options to the frame and calls `ligar` once
// the frame is built.
import { marcarAtivos } from '../shared/moldura.js';
import { CURRENCY_FORMAT, NUMBER_FORMATS, formatCategory } from './formatos.js';
import { ABREM_DIALOGO, criarTabelaComandos } from './tabelaComandos.js';
import { criarMenus, itensGaleria } from './menus.js';
import { openMenuAt } from './abasFolhas.js';
import { criarBackstage, ENTRADAS_BACKSTAGE, ligarArquivosSoltos } from './backstage.js';
import { criarTeclado } from './teclado.js';
import { ocultarSemAcao, paineisPlanilha, qatPlanilha } from './faixaPaineis.js';
import { adicionarIcones } from './icones.js';
import { selecionarAoFocar } from './selecionarAoFocar.js';

/** Below this window width the ribbon drops its optional labels. */
export const LARGURA_COMPACTA = 1480;
const PASSO_GALERIA = 54;
const MAX_TAMANHO = 410;

/** The ribbon's tabs after "Arquivo". */
export const ABAS = Object.freeze([['home', 'Página Inicial'], ['insert', 'Inserir'], ['layout', 'Layout da Página'],
  ['formulas', 'Fórmulas'], ['data', 'Dados'], ['review', 'Revisão'], ['view', 'Exibir']]);

/** A font size typed with a decimal comma, or null unless above 0 and below 410. */
export function lerTamanho(texto) {
  const n = Number(String(texto ?? '').trim().replace(',', '.'));
  return Number.isFinite(n) && n > 0 && n < MAX_TAMANHO ? n : null;
}

/** The number-format box's text for a style's format. */
export function rotuloFormato(nf) {
  const id = formatCategory(nf ?? 'General');
  const f = NUMBER_FORMATS.find((x) => x.id === id);
  if (f) return f.label;
  return nf && nf !== 'General' ? 'Personalizado' : 'Geral';
}

/** The data-active states of a style and the page's view. */
export function estadosFaixa(estilo, { merged, sheet, showFormulas, showHeaders, formulaBar, spell }) {
  return {
    bold: estilo.b, italic: estilo.i, underline: estilo.u,
    hLeft: estilo.ha === 'left', hCenter: estilo.ha === 'center', hRight: estilo.ha === 'right',
    vTop: estilo.va === 'top', vMiddle: estilo.va === 'middle', vBottom: !estilo.va || estilo.va === 'bottom',
    wrap: estilo.wrap, merged,
    filterOn: Boolean(sheet.filter), fitWidth: sheet.print.fitWidth, gridView: sheet.showGrid, gridPrint: sheet.print.gridlines,
    showFormulas, headings: showHeaders, formulaBar, viewNormal: true, spell,
  };
}

/**
 * The ribbon of the page's application object `app` (workbook, grid,
 * files, frame) over the editing commands `A`. `plataforma` picks the key
 * hints of the titles.
 */
export function criarFaixa(app, A, plataforma) {
  adicionarIcones();
  app.lembrar = { preenchimento: '#ffff00', fonte: '#ff0000', borda: 'all', pincel: null };
  app.showFormulas = false;
  app.openMenuAt = openMenuAt;
  const comandos = criarTabelaComandos(app, A);
  app.comandos = comandos;
  const { menus, contextMenu, aplicarEstiloCelula } = criarMenus(app, A);
  const backstage = criarBackstage(app);
  const foco = () => app.grid.focus();

  // Keys: the commands plus the actions only a key reaches.
  const tem = (n) => typeof A[n] === 'function';
  const hoje = (hora) => {
    const d = new Date();
    const p = (n) => String(n).padStart(2, '0');
    return hora ? `${p(d.getHours())}:${p(d.getMinutes())}` : `${p(d.getDate())}/${p(d.getMonth() + 1)}/${d.getFullYear()}`;
  };
  const inserirAgora = (hora) => () => {
    const { r, c } = app.grid.sel.active;
    A.commitCell(app.grid.sheet, r, c, hoje(hora));
  };
  const acoesTeclas = {
    ...comandos,
    saveAs: () => app.files.saveBook(true),
    newBook: () => app.files.newBook(),
    openPage: () => app.moldura.abrirBackstage('open'),
    insertDate: inserirAgora(false),
    insertTime: inserirAgora(true),
    hideRows: () => A.hideSelected('row', true),
    hideCols: () => A.hideSelected('col', true),
    unhideRows: () => A.hideSelected('row', false),
    unhideCols: () => A.hideSelected('col', false),
    ...(tem('setNumberFormat') ? {
      fmtCurrency: () => A.setNumberFormat(CURRENCY_FORMAT),
      fmtPercent: () => A.setNumberFormat('0%'),
      fmtThousands: () => A.setNumberFormat('#,##0.00'),
    } : {}),
    ...(tem('toggleStyle') ? { strike: () => A.toggleStyle('st') } : {}),
    ...(tem('toggleFilter') ? { toggleFilter: () => A.toggleFilter() } : {}),
  };
  const tecla = criarTeclado(acoesTeclas, app.mac, () => app.refreshRibbon());

  let pendente = 0;
  function refreshRibbonState() {
    pendente = 0;
    const g = app.grid;
    const raiz = app.moldura?.raiz;
    if (!g || !raiz) return;
    const { r, c } = g.sel.active;
    const estilo = tem('activeStyle') ? A.activeStyle() : app.wb.styleAt(g.sheet, r, c);
    const barra = raiz.querySelector('#fbar, .formula-bar');
    marcarAtivos(raiz, estadosFaixa(estilo, {
      merged: Boolean(g.sheet.mergeAt?.(r, c)), sheet: g.sheet, showFormulas: Boolean(app.showFormulas),
      showHeaders: g.showHeaders, formulaBar: Boolean(barra && !barra.hidden), spell: Boolean(g.proxy?.spellcheck),
    }));
    const focado = (el) => el && document.activeElement === el;
    const fonte = raiz.querySelector('#fontName');
    if (fonte && !focado(fonte)) fonte.value = estilo.fn ?? 'Calibri';
    const tamanho = raiz.querySelector('#fontSize');
    if (tamanho && !focado(tamanho)) tamanho.value = String(estilo.fs ?? 11).replace('.', ',');
    const formato = raiz.querySelector('#numFmt');
    if (formato) formato.value = rotuloFormato(estilo.nf);
    for (const [cmd, pode] of [['undo', app.wb.canUndo()], ['redo', app.wb.canRedo()]]) {
      for (const b of raiz.querySelectorAll(`.qbtn[data-cmd="${cmd}"]`)) b.disabled = !pode;
    }
  }
  function scheduleRibbonState() {
    if (!pendente) pendente = requestAnimationFrame(refreshRibbonState);
  }

  // Font and size fields: Enter applies, Escape gives the grid back its focus; keys never reach the grid.
  function ligarCampos(raiz) {
    const campo = (id, aplicar) => {
      const el = raiz.querySelector(`#${id}`);
      if (!el) return;
      selecionarAoFocar(el);
      el.addEventListener('keydown', (e) => {
        e.stopPropagation();
        if (e.key === 'Enter') {
          e.preventDefault();
          aplicar(el.value);
          foco();
          refreshRibbonState();
        } else if (e.key === 'Escape') {
          e.preventDefault();
          foco();
          refreshRibbonState();
        }
      });
    };
    if (!tem('applyStyle')) return;
    campo('fontName', (v) => {
      const nome = v.trim();
      if (nome) A.applyStyle({ fn: nome === 'Calibri' ? null : nome });
    });
    campo('fontSize', (v) => {
      const n = lerTamanho(v);
      if (n) A.applyStyle({ fs: n === 11 ? null : n });
    });
  }

  // The program shows a control's title as a window of its own above the
  // page: while a menu, gallery or palette is open, the bars above the
  // grid keep their titles back, so that none covers it.
  function calarDicasComMenuAberto(raiz) {
    const guardadas = new Map();
    const acompanhar = () => {
      const aberto = document.querySelector('body > .popup');
      if (aberto && guardadas.size === 0) {
        for (const el of raiz.querySelectorAll('.titlebar [title], #tabs [title], #ribbon [title], #fbar [title]')) {
          guardadas.set(el, el.getAttribute('title'));
          el.removeAttribute('title');
        }
      } else if (!aberto && guardadas.size) {
        for (const [el, titulo] of guardadas) if (!el.hasAttribute('title')) el.setAttribute('title', titulo);
        guardadas.clear();
      }
    };
    new MutationObserver(acompanhar).observe(document.body, { childList: true });
  }

  function compactar() {
    app.moldura.raiz.querySelector('#ribbon')?.classList.toggle('compact', window.innerWidth < LARGURA_COMPACTA);
  }

  /** Clicks on the gallery's items and scroll buttons. */
  function outros(e) {
    const item = e.target.closest('[data-cstyle]');
    if (item) {
      aplicarEstiloCelula(item.dataset.cstyle);
      return;
    }
    const rolar = e.target.closest('[data-sgal]');
    if (rolar) document.getElementById('styleItems')?.scrollBy({ top: PASSO_GALERIA * Number(rolar.dataset.sgal), behavior: 'smooth' });
  }

  return {
    opcoesMoldura: {
      abas: ABAS,
      paineis: paineisPlanilha(plataforma),
      qat: qatPlanilha(plataforma),
      comandos,
      menus,
      outros,
      atualizarEstados: scheduleRibbonState,
      aposComando: (el) => {
        scheduleRibbonState();
        if (!ABREM_DIALOGO.has(el.dataset.cmd)) foco();
      },
      backstage: {
        entradas: ENTRADAS_BACKSTAGE,
        desenhar: (id, main) => backstage.desenhar(id, main),
        preencherMenu: (id) => app.recuperacao?.preencherMenu(id),
      },
    },
    /** After the frame is built: hide what has no action, fill the gallery, bind the fields. */
    ligar(raiz) {
      ocultarSemAcao(raiz, comandos, menus);
      const galeria = raiz.querySelector('#styleItems');
      if (galeria) galeria.innerHTML = itensGaleria();
      ligarCampos(raiz);
      calarDicasComMenuAberto(raiz);
      compactar();
      window.addEventListener('resize', compactar);
      ligarArquivosSoltos(app);
    },
    tecla,
    contextMenu,
    refreshRibbonState,
    scheduleRibbonState,
  };
}

