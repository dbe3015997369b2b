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
import './impressao.css';
import './funcoes/index.js';
import { montarMoldura } from '../shared/moldura.js';
import { provarCanal } from '../shared/provaCanal.js';
import { ControladorConta } from '../shared/servicosPrograma.js';
import { criarRecuperacao, ganchoRecuperacao } from '../shared/recuperacao/interface.js';
import { abrirNoNavegador, isDesktop, openFile, saveFile } from '../shared/io.js';
import { ehMac } from '../shared/ribbon.js';
import { BookModel } from './livro.js';
import { GridView } from './grade/grade.js';
import { PRODUCT_NAME, montarCasca } from './casca.js';
import { montarBarraFormulas } from './barraFormulas.js';
import { montarAbas } from './abasFolhas.js';
import { montarBarraEstado } from './barraEstado.js';
import { montarTituloPasta } from './tituloPasta.js';
import { criarFaixa } from './faixa.js';
import { criarBookFiles, lerArquivoDaPartida } from './ciclo.js';
import { criarComandos } from './comandos.js';
import { PRIMEIRA_FOLHA, descritorNovo } from './arquivosLivro.js';
import { destinoDoVinculo } from './vinculos.js';
import { criarDialogos } from './dialogos.js';
import './dialogos.css';

// The file named on the command line is read first, and an XLSX's package
// opened in a worker while the page builds itself (opened in step 4).
const partida = isDesktop ? await lerArquivoDaPartida().catch(() => null) : null;

function armazenamentoLocal() {
  try { return globalThis.localStorage ?? null; } catch { return null; }
}

const raiz = document.getElementById('app');
const mac = ehMac();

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
  alertBox: (texto, titulo) => app.dialogos.alertBox(texto, titulo),
  alert: (texto, titulo) => app.alertBox(texto, titulo),
  confirm: (texto, titulo, ok) => app.dialogos.confirmBox(texto, titulo, ok),
  estado: (texto) => { document.getElementById('saveState').textContent = texto; },
  // The title bar names the file with its format ("Livro.xlsx", "dados.csv"); the window, the name alone.
  atualizarTitulo: () => {
    app.moldura.definirTitulo(app.file.name);
    const titulo = document.getElementById('docTitle');
    if (titulo) titulo.textContent = `${app.file.name}.${app.file.ext}`;
  },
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
  /**
   * Shows a sheet, or the sheet at an index (clamped to the list); a hidden
   * sheet so shown becomes visible. The view of the sheet left is kept,
   * unless `semSalvar` (after a load, when that sheet is gone).
   */
  activateSheet(x, { semSalvar = false } = {}) {
    const folhas = app.wb.sheets;
    const sheet = typeof x === 'object' && x ? x : folhas[Number.isInteger(x) ? Math.min(Math.max(x, 0), folhas.length - 1) : 0];
    sheet.hidden = false;
    if (sheet !== app.grid.sheet || semSalvar) app.grid.setSheet(sheet, semSalvar);
    app.refresh();
  },
  /** After every load: the grid on the sheet at `active`, title, tabs and bars. */
  afterLoad(active = 0, { semGancho = false } = {}) {
    app.grid.cancelEdit();
    app.grid.dispCache.clear();
    app.activateSheet(active, { semSalvar: true });
    app.atualizarTitulo();
    if (!semGancho) ganchoRecuperacao.substituido();
    app.grid.focus();
  },
  refresh() {
    app.abas?.renderSheetTabs();
    app.barra?.refreshFormulaBar();
    app.refreshRibbon();
  },
  refreshRibbon: () => faixa.scheduleRibbonState(),
  // One console line per finished open or save: the host prints it in its diagnostic mode only.
  // `tempos`, when given, are the phases of an open (page milliseconds).
  diag(evento, tempos) {
    const s = app.grid.sheet;
    const celulas = app.wb.hf.getSheetCells(s.id, 40).map(([r, c, bruto]) => [r, c, bruto, app.wb.value(s, r, c)]);
    // Where the boxes of the ribbon and the formula bar stand, for clicks from outside.
    const centro = (id) => {
      const r = document.getElementById(id)?.getBoundingClientRect();
      return r ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] : null;
    };
    const caixas = Object.fromEntries(['fontName', 'fontSize', 'nameBox'].map((id) => [id, centro(id)]));
    console.info(`vadevira: ${evento} ${JSON.stringify({ titulo: app.file.name, janela: document.title, sujo: app.wb.dirty, folhas: app.wb.sheets.map((f) => f.name), celulas, caixas, ...(tempos ? { tempos } : {}) })}`);
  },
};

const files = criarBookFiles(app);
app.files = files;
app.mac = mac;
const A = criarComandos(app);
app.comandosPlanilha = A;
// The dialogs, message boxes and pop-ups that ask for the commands' parameters.
app.dialogos = criarDialogos(app, A);
// The ribbon, its menus, keys and backstage.
const faixa = criarFaixa(app, A, navigator.platform);
const casca = montarCasca(navigator.platform);
app.moldura = montarMoldura(raiz, {
  programa: 'excel',
  produto: PRODUCT_NAME,
  pilhasFontes: ['--vd-fonte-caixas'],
  ...faixa.opcoesMoldura,
  trabalho: casca.trabalho,
  status: casca.status,
  desktop: isDesktop,
  aoEscaparBusca: () => app.grid.focus(),
});
faixa.ligar(raiz);
// The print root: pages only while a print runs, hidden on screen.
if (!document.getElementById('printRoot')) document.body.append(Object.assign(document.createElement('div'), { id: 'printRoot' }));

// The workbook and its grid.
app.wb.addSheet(PRIMEIRA_FOLHA);
app.wb.clearHistory();
app.wb.dirty = false;
app.grid = new GridView(raiz.querySelector('#gridHost'), app.wb, {
  commit: (sheet, r, c, texto) => A.commitCell(sheet, r, c, texto),
  clearSelection: () => A.clearContents(),
  key: (e) => faixa.tecla(e),
  contextMenu: (tipo, e) => faixa.contextMenu(tipo, e),
  onSelect: () => { app.barra.refreshFormulaBar(); app.refreshRibbon(); app.estadoBarra?.agendarEstatisticas(); },
  copy: (e, cortar) => A.copySelection(e, cortar),
  paste: (e) => A.colarEvento(e),
  fill: (origem, alvo) => A.fillRange(origem, alvo),
  moveRange: (origem, dr, dc, copiar) => A.moveRange(origem, dr, dc, copiar),
  filterButton: (c, caixa) => app.dialogos.openFilterPopup(c, caixa),
  validationButton: (r, c, caixa) => app.dialogos.openCellDropdown(r, c, caixa),
});
// The formula bar, the sheet tabs and the status bar around the grid.
app.barra = montarBarraFormulas(app, raiz);
app.abas = montarAbas(app, raiz);
app.estadoBarra = montarBarraEstado(app, raiz);
montarTituloPasta(app, raiz);
Object.assign(app.grid.hooks, {
  onEditText: (texto, caret) => app.barra.onEditText(texto, caret),
  onEditState: (editando) => { app.barra.onEditState(editando); app.estadoBarra.mostrarModo(); },
  zoomChanged: (z) => app.estadoBarra.zoomChanged(z),
  autofit: (eixo, linhas) => A.autofit(eixo, linhas),
  resized: (eixo, linhas, px) => A.setSize(eixo, linhas, px),
});
app.wb.getSel = () => ({ sheetId: app.grid.sheet.id, ranges: app.grid.sel.ranges.map((g) => ({ ...g })), active: { ...app.grid.sel.active } });
app.wb.restoreSel = (s) => {
  const sheet = app.wb.byId.get(s.sheetId);
  if (sheet && sheet !== app.grid.sheet) app.activateSheet(sheet);
  app.grid.select(s.ranges, s.active);
};
app.wb.onChange = () => {
  app.grid.invalidate();
  app.refresh();
  app.estadoBarra.agendarEstatisticas();
  if (app.wb.dirty) files.aoAlterar();
};
// Ctrl+click (Cmd on macOS) on a link cell opens its address outside the program.
raiz.querySelector('#gridHost').addEventListener('mousedown', (e) => {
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
app.grid.setBarCaret(() => app.barra.caret());
// The list button follows the active cell whenever a list validation covers it.
const aoSelecionar = app.grid.hooks.onSelect;
app.grid.hooks.onSelect = () => { aoSelecionar(); app.dialogos.mostrarBotaoValidacao(); };
const atualizar = app.refresh;
app.refresh = () => { atualizar(); app.dialogos.mostrarBotaoValidacao(); };
new ResizeObserver(() => app.grid.resize()).observe(raiz.querySelector('#gridHost'));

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
  // One console line per preview drawn, with where the print page's controls
  // and its sheet of paper are, and one per step of printing (host tests).
  const centro = (el) => { const r = el.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; };
  app.aoDesenharPrevia = (main) => {
    const papel = main.querySelector('.paper');
    const caixa = papel?.getBoundingClientRect();
    const alvos = Object.fromEntries([...main.querySelectorAll('select, input, [data-bs]')].map((el) => [el.id || el.dataset.bs, centro(el)]));
    console.info(`vadevira: previa ${JSON.stringify({
      alvos, papel: caixa ? [Math.round(caixa.width), Math.round(caixa.height)] : null, config: app.grid.sheet.print, sujo: app.wb.dirty,
    })}`);
  };
  Object.assign(app.impressao.ganchos, {
    dialogo: (paginas) => console.info(`vadevira: impressao ${JSON.stringify({ fase: 'dialogo', paginas })}`),
    limpa: () => console.info(`vadevira: impressao ${JSON.stringify({ fase: 'limpa', paginas: document.querySelectorAll('#printRoot .pg').length })}`),
  });
  // Page Down or Page Up held: a second after the last press, one line
  // with the presses, the times (milliseconds since the epoch) of the last
  // press and the last paint of the cells after it, and where the grid stands.
  const paginas = { teclas: 0, ultima: 0, relogio: 0, chegadas: [], pinturas: [] };
  // What the main thread did in the burst: when each key came, and when
  // each paint of the cells started and how long it took.
  const pintarCelulas = app.grid.paint;
  app.grid.paint = function pintarMedindo() {
    const t = performance.now();
    const r = pintarCelulas.call(this);
    if (paginas.teclas) paginas.pinturas.push([Math.round(t - paginas.primeira), Math.round(performance.now() - t)]);
    return r;
  };
  app.grid.proxy.addEventListener('keydown', (e) => {
    if (e.key !== 'PageDown' && e.key !== 'PageUp') return;
    if (!paginas.teclas) paginas.primeira = performance.now();
    paginas.teclas++;
    paginas.ultima = performance.now();
    paginas.chegadas.push(Math.round(paginas.ultima - paginas.primeira));
    clearTimeout(paginas.relogio);
    paginas.relogio = setTimeout(() => {
      const pintura = app.grid.pintadoEm ?? 0;
      console.info(`vadevira: paginas ${JSON.stringify({
        teclas: paginas.teclas,
        ultimaTecla: performance.timeOrigin + paginas.ultima,
        ultimaPintura: pintura >= paginas.ultima ? performance.timeOrigin + pintura : null,
        ativa: app.grid.sel.active,
        topo: app.grid.firstVisible().r,
        linhasPorPagina: app.grid.visibleRows(),
        chegadas: paginas.chegadas,
        pinturas: paginas.pinturas,
      })}`);
      paginas.teclas = 0;
      paginas.chegadas = [];
      paginas.pinturas = [];
    }, 1000);
  }, true);
  // 4. The file named on the command line, then the close question.
  (async () => {
    try {
      const { invocar, aoPedirFechamento, janela } = await import('../shared/hospedeiro.js');
      const caminho = partida ? partida.caminho : await invocar('take_pending_file').catch(() => null);
      await aoPedirFechamento((pedido) => files.aoFechar(pedido, {
        destruir: () => janela.destruir(),
        guardarAgora: () => app.recuperacao.guardarAgora(),
      }));
      if (typeof caminho === 'string' && caminho) await files.openPath(caminho, partida);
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
