// Start of the spreadsheet's page: the shell inside the application frame,
// the workbook with its grid, the program services, recovery, the local
// draft, the file named on the command line and the close question.
import '../shared/polyfills.js';
import '../shared/estilo.css';
import '../shared/moldura.css';
import '../shared/servicos.css';
import '../shared/recuperacao/recuperacao.css';
import './casca.css';
import './faixa.css';
import './funcoes/index.js';
import { montarMoldura } from '../shared/moldura.js';
import { provarCanal } from '../shared/provaCanal.js';
import { ControladorConta } from '../shared/servicosPrograma.js';
import { criarRecuperacao, ganchoRecuperacao } from '../shared/recuperacao/interface.js';
import { abrirNoNavegador, isDesktop, openFile, saveFile } from '../shared/io.js';
import { choose, esc } from '../shared/uiComum.js';
import { ehMac } from '../shared/ribbon.js';
import { BookModel } from './livro.js';
import { GridView } from './grade/grade.js';
import { editTextOf } from './entrada.js';
import { textoDaReferencia } from './grade/edicao.js';
import { PRODUCT_NAME, abasDasFolhas, erroNomeFolha, montarCasca } from './casca.js';
import { criarFaixa } from './faixa.js';
import { criarBookFiles } from './ciclo.js';
import { criarComandos } from './comandos.js';
import { PRIMEIRA_FOLHA, descritorNovo } from './arquivosLivro.js';
import { parseRangeRef } from './arquivos/intervalos.js';
import { destinoDoVinculo } from './vinculos.js';

function armazenamentoLocal() {
  try { return globalThis.localStorage ?? null; } catch { return null; }
}

const raiz = document.getElementById('app');
const mac = ehMac();
const OK = [{ id: 'ok', label: 'OK', primary: true }];

// The page's application object: every module reaches the workbook, the
// grid, the file descriptor and the shell's services through it.
const app = {
  desktop: isDesktop,
  armazenamento: armazenamentoLocal(),
  io: { openFile, saveFile },
  file: descritorNovo(),
  wb: new BookModel(),
  grid: null,
  toast: (texto) => app.moldura.mostrarToast(texto),
  async alertBox(texto, titulo = PRODUCT_NAME) {
    await choose(titulo, `<p>${esc(texto).replace(/\n/g, '<br>')}</p>`, OK);
    app.grid?.focus();
  },
  estado: (texto) => { document.getElementById('saveState').textContent = texto; },
  atualizarTitulo: () => app.moldura.definirTitulo(app.file.name),
  activeIndex: () => Math.max(0, app.wb.sheets.indexOf(app.grid?.sheet)),
  setBusy(texto) {
    document.getElementById('vdOcupado')?.remove();
    if (!texto) return;
    const el = document.createElement('div');
    el.id = 'vdOcupado';
    el.className = 'vd-ocupado';
    el.textContent = texto;
    raiz.append(el);
  },
  /** Shows the sheet at index (clamped to the list); a hidden sheet so shown becomes visible. */
  activateSheet(i) {
    const folhas = app.wb.sheets;
    const n = Number.isInteger(i) ? Math.min(Math.max(i, 0), folhas.length - 1) : 0;
    const sheet = folhas[n];
    sheet.hidden = false;
    app.grid.setSheet(sheet, true);
    app.refresh();
  },
  /** After every load: the grid on the sheet at `active`, title, tabs and bars. */
  afterLoad(active = 0, { semGancho = false } = {}) {
    app.grid.cancelEdit();
    app.grid.dispCache.clear();
    app.activateSheet(active);
    app.atualizarTitulo();
    if (!semGancho) ganchoRecuperacao.substituido();
    app.grid.focus();
  },
  refresh() {
    desenharAbas();
    atualizarBarra();
    app.refreshRibbon();
  },
  refreshRibbon: () => faixa.scheduleRibbonState(),
  // One console line per finished open or save: the host prints it in its diagnostic mode only.
  diag(evento) {
    const s = app.grid.sheet;
    const celulas = app.wb.hf.getSheetCells(s.id).slice(0, 40).map(([r, c, bruto]) => [r, c, bruto, app.wb.value(s, r, c)]);
    console.info(`vadevira: ${evento} ${JSON.stringify({ titulo: app.file.name, janela: document.title, sujo: app.wb.dirty, folhas: app.wb.sheets.map((f) => f.name), celulas })}`);
  },
};

const files = criarBookFiles(app);
app.files = files;
app.mac = mac;
const A = criarComandos(app);
// The ribbon, its menus, keys and backstage.
const faixa = criarFaixa(app, A, navigator.platform);
const casca = montarCasca(navigator.platform);
app.moldura = montarMoldura(raiz, {
  programa: 'excel',
  produto: PRODUCT_NAME,
  ...faixa.opcoesMoldura,
  trabalho: casca.trabalho,
  status: casca.status,
  desktop: isDesktop,
  aoEscaparBusca: () => app.grid.focus(),
});
faixa.ligar(raiz);

// The workbook and its grid.
app.wb.addSheet(PRIMEIRA_FOLHA);
app.wb.clearHistory();
app.wb.dirty = false;
const nomeBox = raiz.querySelector('#nameBox');
const barra = raiz.querySelector('#formulaInput');
function atualizarBarra() {
  const g = app.grid;
  if (!g) return;
  const g0 = g.sel.ranges[0];
  if (document.activeElement !== nomeBox) nomeBox.value = g0 ? textoDaReferencia(g0) : '';
  if (!g.edit) barra.value = editTextOf(app.wb, g.sheet, g.sel.active.r, g.sel.active.c);
}
// The name box: a reference ("C5", "B2:D9", "Planilha2!A1") or a defined name takes the selection there.
function irPara(texto) {
  const t = String(texto).trim();
  if (!t) return true;
  const formula = app.wb.hf.getNamedExpressionFormula(t);
  const alvo = formula ? formula.slice(1) : t;
  const g = parseRangeRef(alvo);
  if (!g) return false;
  const exclamacao = alvo.lastIndexOf('!');
  if (exclamacao > 0) {
    const folha = app.wb.sheetByName(alvo.slice(0, exclamacao).replace(/^'|'$/g, '').replace(/''/g, "'"));
    if (!folha) return false;
    if (folha !== app.grid.sheet) app.activateSheet(app.wb.sheets.indexOf(folha));
  }
  app.grid.select([g], { r: g.r1, c: g.c1 });
  return true;
}
nomeBox.addEventListener('keydown', async (e) => {
  if (e.key === 'Enter') {
    e.preventDefault();
    if (irPara(nomeBox.value)) {
      app.grid.focus();
      atualizarBarra();
    } else await app.alertBox(`“${nomeBox.value.trim()}” não é uma referência nem um nome definido.`);
  } else if (e.key === 'Escape') {
    e.preventDefault();
    atualizarBarra();
    app.grid.focus();
  }
});
// The formula bar edits the active cell: Enter stores, Escape gives up.
barra.addEventListener('input', () => app.grid.setEditTextFromBar(barra.value, barra.selectionStart ?? barra.value.length));
barra.addEventListener('keydown', (e) => {
  if (e.key === 'Enter' && app.grid.edit) {
    e.preventDefault();
    app.grid.commitAndMove('enter', e.shiftKey ? -1 : 1);
  } else if (e.key === 'Escape') {
    e.preventDefault();
    app.grid.cancelEdit();
    atualizarBarra();
  }
});
const abas = raiz.querySelector('#sheetTabs');
function desenharAbas() {
  // Nothing is redrawn while a tab's name is being edited.
  if (abas.contains(document.activeElement) && document.activeElement.tagName === 'INPUT') return;
  abas.innerHTML = abasDasFolhas(app.wb.sheets, app.grid?.sheet);
  abas.querySelector('.active')?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}
/** Sheet and structure changes outside a transaction: the bars, the grid and the draft follow. */
function mudouFora() {
  app.wb.dirty = true;
  app.wb.version++;
  app.wb.onChange();
}
raiz.querySelector('#addSheet').addEventListener('click', () => {
  app.grid.commitEdit();
  const nova = app.wb.addSheet();
  app.grid.setSheet(nova);
  mudouFora();
  app.grid.focus();
});
/** The tab's text becomes a field; Enter or leaving stores the name, Escape gives up. */
function renomearAba(botao) {
  const sheet = app.wb.sheets[Number(botao.dataset.sheet)];
  const campo = document.createElement('input');
  campo.value = sheet.name;
  campo.setAttribute('aria-label', 'Nome da planilha');
  botao.replaceChildren(campo);
  campo.focus();
  campo.select();
  let feito = false;
  const terminar = async (guardar) => {
    if (feito) return;
    feito = true;
    const nome = campo.value.trim();
    campo.blur();
    if (guardar && nome && nome !== sheet.name) {
      const erro = erroNomeFolha(app.wb, sheet, nome);
      if (erro) {
        desenharAbas();
        await app.alertBox(erro);
      } else {
        app.wb.renameSheet(sheet, nome);
        mudouFora();
      }
    }
    desenharAbas();
    app.grid.invalidate();
    app.grid.focus();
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
abas.addEventListener('contextmenu', (e) => e.preventDefault());
// A click shows the sheet; the second click of a double click renames it (the
// tabs are redrawn between the two clicks, so it is counted here).
abas.addEventListener('click', (e) => {
  const aba = e.target.closest('[data-sheet]');
  if (!aba || e.target.closest('input')) return;
  const i = Number(aba.dataset.sheet);
  if (app.wb.sheets[i] !== app.grid.sheet) app.activateSheet(i);
  if (e.detail === 2) renomearAba(abas.querySelector(`[data-sheet="${i}"]`));
  else app.grid.focus();
});
app.grid = new GridView(raiz.querySelector('#grid'), app.wb, {
  commit: (sheet, r, c, texto) => A.commitCell(sheet, r, c, texto),
  clearSelection: () => A.clearContents(),
  key: (e) => faixa.tecla(e),
  contextMenu: (tipo, e) => faixa.contextMenu(tipo, e),
  onSelect: () => { atualizarBarra(); app.refreshRibbon(); },
  onEditText: (texto) => { if (document.activeElement !== barra) barra.value = texto; },
});
app.wb.getSel = () => ({ sheetId: app.grid.sheet.id, ranges: app.grid.sel.ranges.map((g) => ({ ...g })), active: { ...app.grid.sel.active } });
app.wb.restoreSel = (s) => {
  const sheet = app.wb.byId.get(s.sheetId);
  if (sheet && sheet !== app.grid.sheet) app.activateSheet(app.wb.sheets.indexOf(sheet));
  app.grid.select(s.ranges, s.active);
};
app.wb.onChange = () => {
  app.grid.invalidate();
  app.refresh();
  if (app.wb.dirty) files.aoAlterar();
};
// Ctrl+click (Cmd on macOS) on a link cell opens its address outside the program.
raiz.querySelector('#grid').addEventListener('mousedown', (e) => {
  if (e.button !== 0 || !(mac ? e.metaKey : e.ctrlKey) || app.grid.edit) return;
  const { x, y } = app.grid.local(e);
  const alvo = app.grid.hit(x, y);
  if (alvo.zone !== 'cell') return;
  const destino = destinoDoVinculo(app.wb.raw(app.grid.sheet, alvo.r, alvo.c));
  if (!destino) return;
  e.preventDefault();
  e.stopPropagation();
  abrirNoNavegador(destino);
}, true);
app.grid.setBarCaret(() => barra.selectionStart ?? barra.value.length);
new ResizeObserver(() => app.grid.resize()).observe(raiz.querySelector('#grid'));

// 1. The program services.
app.conta = new ControladorConta({ produto: 'vadevira', toast: app.toast });

// 2. Recovery.
app.recuperacao = criarRecuperacao({
  produto: 'vadevira',
  icone: 'doc',
  obterSnapshot: () => files.snapshot(),
  nomeDocumento: () => `${app.file.name}.${app.file.ext}`,
  caminhoOriginal: () => app.file.path ?? null,
  alterado: () => app.wb.dirty,
  temConteudo: () => files.temConteudo(),
  restaurar: (snap, meta) => files.restaurar(snap, meta),
  toast: app.toast,
  fecharMenu: () => app.moldura.fecharBackstage(),
});

// 3. The draft, unless the address asks for a new workbook.
const novo = new URLSearchParams(location.search).has('new');
if (!files.iniciar({ novo })) app.afterLoad(0, { semGancho: true });
window.__app = { app, wb: app.wb, grid: app.grid, A, F: files, saveDraft: () => files.writeDraft(false) };

provarCanal(null).catch((e) => console.error(`canal: ${e}`));

if (isDesktop) {
  // 4. The file named on the command line, then the close question.
  (async () => {
    try {
      const { invocar, aoPedirFechamento, janela } = await import('../shared/hospedeiro.js');
      const caminho = await invocar('take_pending_file').catch(() => null);
      await aoPedirFechamento((pedido) => files.aoFechar(pedido, {
        destruir: () => janela.destruir(),
        guardarAgora: () => app.recuperacao.guardarAgora(),
      }));
      if (typeof caminho === 'string' && caminho) await files.openPath(caminho);
      else app.diag('pronto');
    } catch (e) {
      console.error(`partida: ${e}`);
    }
  })();
} else {
  // 5. In a plain browser the browser's own question guards unsaved work.
  window.addEventListener('beforeunload', (e) => {
    if (app.wb.dirty && (app.wb.sheets.length > 1 || app.wb.extent(app.wb.sheets[0]).rows > 0)) {
      e.preventDefault();
      e.returnValue = '';
    }
  });
  app.diag('pronto');
}
