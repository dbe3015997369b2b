// The life of the one workbook the spreadsheet's page holds (BookFiles):
// new, open, save and save as in XLSX or CSV by extension, the file
// descriptor and file state, the automatic draft, recent files, the
// discard and close questions and the recovery restore. The XLSX reader and
// writer are loaded when first needed.
import { choose, esc } from '../shared/uiComum.js';
import { readPath } from '../shared/io.js';
import { esperarCarregado } from '../shared/trabalhador.js';
import { ganchoRecuperacao } from '../shared/recuperacao/interface.js';
import {
  CHAVE_RASCUNHO, CSV_FILTER, NOME_NOVO, OPEN_FILTER, PRIMEIRA_FOLHA, XLSX_FILTER, descritorNovo, draftSnapshot,
  extensao, guardarRecente, lerRecentes, nomeSemExtensao, readDraft, restoreDraft, rotaDeAbertura,
} from './arquivosLivro.js';

export { CSV_FILTER, OPEN_FILTER, XLSX_FILTER };

const ESPERA_RASCUNHO_MS = 1500;
// How long a slice of the rows left by an open may hold the page, and how
// long one of its formulas is parsed (then those parsed are calculated,
// which takes about as long again): a key that comes meanwhile waits no
// longer than a frame.
const FATIA_PENDENTES_MS = 12;
const FATIA_FORMULAS_MS = 6;
// The rows of each sheet an XLSX open reads before the grid is shown (a
// screen at the smallest usual zoom holds fewer); the rest come in slices
// once it is editable.
const LINHAS_DE_INICIO = 300;
// What brings those rows in at once when the user acts before they came.
const ENTRADAS = ['keydown', 'mousedown', 'pointerdown', 'wheel', 'touchstart', 'paste', 'drop', 'contextmenu'];

/** The title-bar state texts. */
export const ESTADO = Object.freeze({
  salvo: 'Salvo neste PC',
  restaurado: 'Rascunho restaurado',
  alterado: 'Alterações não salvas',
  rascunho: 'Rascunho salvo neste PC',
  grande: 'Rascunho grande demais para salvar automaticamente',
  recuperado: 'Documento recuperado (não salvo)',
});

// Resolves once a frame was painted after this call (a page that paints
// no frames, hidden, waits a few seconds at most).
function depoisDoQuadro() {
  if (typeof requestAnimationFrame !== 'function') return Promise.resolve();
  return new Promise((ok) => {
    const limite = setTimeout(ok, 3000);
    requestAnimationFrame(() => setTimeout(() => { clearTimeout(limite); ok(); }, 0));
  });
}

// A key that types into the cell (or composes a character) rather than
// moving through the sheet or giving a command.
const TECLAS_DE_DIGITAR = new Set(['Backspace', 'Escape', 'F2', 'Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'Dead', 'Process', 'Unidentified']);
function teclaDeDigitar(e) {
  if (e.ctrlKey || e.metaKey || (e.altKey && e.key.length !== 1)) return false;
  return [...e.key].length === 1 || TECLAS_DE_DIGITAR.has(e.key);
}

// Errors of our own code are not for the user to read.
// Resolves once the page has painted what was just put on it (the busy
// text), so that the long work after it starts under that text; a page
// that paints no frames (hidden) waits no more than a moment.
function aposPintar() {
  if (typeof requestAnimationFrame !== 'function') return Promise.resolve();
  return new Promise((ok) => {
    const limite = setTimeout(ok, 100);
    requestAnimationFrame(() => setTimeout(() => { clearTimeout(limite); ok(); }, 0));
  });
}

const ERROS_INTERNOS = ['TypeError', 'RangeError', 'ReferenceError', 'SyntaxError', 'InternalError'];
function textoDoErro(e, padrao) {
  if (e && ERROS_INTERNOS.includes(e.name)) {
    console.error(e);
    return padrao;
  }
  return (e && typeof e.message === 'string' && e.message) || (e ? String(e) : padrao);
}

// The XLSX reader and its library, loading; a failure here is met again,
// and reported, by the open itself.
function carregarLeitorXlsx() {
  import('./arquivos/lerXlsx.js').catch(() => {});
  import('./arquivos/exceljs.js').then((m) => m.loadExcelJs()).catch(() => {});
}

/**
 * The file named on the command line, read as the page starts: null
 * without one; else {caminho, ref (null when it could not be read), erro
 * (the text of that failure), leitura (an XLSX's package being opened in
 * a worker meanwhile, see abrirPacoteEmTrabalhador; null otherwise)}.
 * The page hands it to openPath once it is built.
 */
export async function lerArquivoDaPartida() {
  const { invocar } = await import('../shared/hospedeiro.js');
  const caminho = await invocar('take_pending_file').catch(() => null);
  if (typeof caminho !== 'string' || !caminho) return null;
  let erro = null;
  const ref = await readPath(caminho, (texto) => { erro = texto; });
  let leitura = null;
  // The path is taken: from here on nothing may fail, or the file would not be opened.
  try {
    if (ref && rotaDeAbertura(ref.name, ref.data).rota === 'xlsx') {
      const { abrirPacoteEmTrabalhador } = await import('./arquivos/leitorEmTrabalhador.js');
      const trabalho = abrirPacoteEmTrabalhador(ref.data);
      leitura = trabalho.pacote;
      leitura.catch(() => {});
      // The page builds itself once the worker has its script, for a second at most.
      await esperarCarregado(trabalho.carregado);
      // The reader and its library come while the page builds itself and
      // the worker unpacks (not before: the worker's script comes first).
      carregarLeitorXlsx();
    }
  } catch {
    leitura = null;
  }
  return { caminho, ref, erro, leitura };
}

/**
 * The file operations of the page. `app` gives the workbook (`wb`), the
 * file descriptor (`file`), local storage (`armazenamento`), `desktop`,
 * `io` ({openFile, saveFile}), the shell's `toast`, `alertBox`, `setBusy`,
 * `estado(texto)`, `afterLoad()`, `activeIndex()` and `activateSheet(i)`.
 */
export function criarBookFiles(app) {
  const st = { fileRef: null, imported: false, substituir: false };
  const interno = { relogio: null, ocupado: false };
  const wb = () => app.wb;
  // Milliseconds since the page's start at which each phase of opening the
  // file named at start ended, for the diagnostic line; null otherwise.
  let tempos = null;
  const marcar = (fase) => { if (tempos) tempos[fase] = Math.round(performance.now()); };

  const fileState = () => ({ fileRef: st.fileRef, imported: st.imported });
  function limparReferencia() {
    Object.assign(st, { fileRef: null, imported: false, substituir: false });
  }

  const snapshot = () => {
    wb().hf.exigirTudo();
    return draftSnapshot(wb(), { file: app.file, active: app.activeIndex(), rid: ganchoRecuperacao.idSessao() });
  };

  /** Stores the draft now; `relatar` puts the outcome into the title-bar state. */
  function writeDraft(relatar = false) {
    clearTimeout(interno.relogio);
    interno.relogio = null;
    try {
      app.armazenamento.setItem(CHAVE_RASCUNHO, JSON.stringify(snapshot()));
      if (relatar) app.estado(ESTADO.rascunho);
    } catch {
      if (relatar) app.estado(ESTADO.grande);
    }
  }
  function clearDraft() {
    clearTimeout(interno.relogio);
    interno.relogio = null;
    try { app.armazenamento?.removeItem(CHAVE_RASCUNHO); } catch { /* nothing stored */ }
  }

  /** Every change of the workbook: the state text, the recovery hook and one delayed draft. */
  function aoAlterar() {
    app.estado(ESTADO.alterado);
    ganchoRecuperacao.alterou();
    clearTimeout(interno.relogio);
    interno.relogio = setTimeout(() => writeDraft(true), ESPERA_RASCUNHO_MS);
  }

  const recents = () => lerRecentes(app.armazenamento);
  function addRecent() {
    guardarRecente(app.armazenamento, { title: app.file.name, at: Date.now(), path: st.fileRef?.path });
  }

  /** True when the workbook holds anything worth a question. */
  function temConteudo() {
    const b = wb();
    return b.sheets.length > 1 || b.sheets.some((s) => b.extent(s).rows > 0);
  }

  async function confirmDiscard(titulo = 'Abrir outro arquivo') {
    if (!wb().dirty) return true;
    const r = await choose(titulo, '<p>A pasta de trabalho atual tem alterações que não foram salvas em arquivo. Deseja continuar mesmo assim?</p>', [
      { id: 'yes', label: 'Continuar', primary: true }, { id: 'no', label: 'Cancelar' },
    ]);
    app.grid?.focus();
    if (r !== 'yes') return false;
    ganchoRecuperacao.guardar();
    return true;
  }

  /** An empty workbook of one sheet in the model. */
  function livroVazio() {
    wb().reset();
    wb().addSheet(PRIMEIRA_FOLHA);
    wb().clearHistory();
    wb().dirty = false;
  }

  async function newBook() {
    if (!(await confirmDiscard('Nova pasta de trabalho'))) return false;
    livroVazio();
    app.file = descritorNovo();
    limparReferencia();
    clearDraft();
    app.afterLoad();
    return true;
  }

  async function openDialog() {
    if (!(await confirmDiscard())) return;
    const ref = await app.io.openFile(OPEN_FILTER);
    if (ref) await openOpened(ref);
  }

  /**
   * Opens the file at a path. `antecipado`: what lerArquivoDaPartida read
   * of it before the page was ready ({ref, erro, leitura}).
   */
  async function openPath(caminho, antecipado = null) {
    tempos = { inicio: Math.round(performance.now()) };
    // An .xlsx reader and its library load while the file comes from the
    // host; a failure here is met again, and reported, by the open itself.
    if (/\.xlsx$/i.test(caminho)) carregarLeitorXlsx();
    let ref;
    if (antecipado) {
      ref = antecipado.ref;
      if (antecipado.erro) app.alertBox(antecipado.erro);
    } else ref = await readPath(caminho, (texto) => app.alertBox(texto));
    marcar('arquivo');
    if (ref) await openOpened(ref, antecipado?.leitura);
  }

  /** Opens a file read ({name, data, path?}); `leitura`, a worker's opening of its XLSX package (abrirPacoteEmTrabalhador). */
  async function openOpened(ref, leitura = null) {
    if (interno.ocupado) return;
    ganchoRecuperacao.guardar();
    const rota = rotaDeAbertura(ref.name, ref.data);
    if (rota.rota === 'recusado') {
      await app.alertBox(rota.mensagem);
      return;
    }
    interno.ocupado = true;
    app.setBusy('Abrindo…');
    try {
      await aposPintar();
      const nome = nomeSemExtensao(ref.name);
      let file;
      let resto = null;
      if (rota.rota === 'csv') {
        const { decodeTextFile, readCsv } = await import('./arquivos/csv.js');
        const sep = readCsv(wb(), decodeTextFile(ref.data));
        file = { name: nome, ext: 'csv', sep: sep === ',' ? ',' : ';' };
      } else {
        const { readXlsx } = await import('./arquivos/lerXlsx.js');
        marcar('leitor');
        const pacote = leitura ? await leitura : null;
        const lido = await readXlsx(wb(), ref.data, { marcar, adiarFormulas: true, linhasDeInicio: LINHAS_DE_INICIO, pacote });
        const { avisos } = lido;
        resto = lido.resto;
        file = { name: nome, ext: 'xlsx' };
        if (avisos?.length) setTimeout(() => app.toast(avisos.join(' ')), 2500);
      }
      if (ref.path) file.path = ref.path;
      if (ref.handle) file.handle = ref.handle;
      app.file = file;
      st.fileRef = { name: ref.name, ...(ref.path ? { path: ref.path } : {}), ...(ref.handle ? { handle: ref.handle } : {}) };
      st.imported = true;
      st.substituir = false;
      wb().dirty = false;
      addRecent();
      app.afterLoad();
      marcar('grade');
      app.toast(`Aberto: ${ref.name}`);
      // "aberto" once the grid's frame is on the screen with nothing over
      // it: the first frame that takes a key.
      app.setBusy(null);
      const fases = tempos;
      tempos = null;
      const dito = depoisDoQuadro().then(() => app.diag?.('aberto', fases));
      calcularPendentes(resto, dito);
    } catch (e) {
      // The busy layer goes first: the message above it must take the click.
      app.setBusy(null);
      await recusarAbertura(e);
    } finally {
      app.setBusy(null);
      interno.ocupado = false;
    }
  }

  /** Tells why a file did not open. */
  function recusarAbertura(e) {
    const mensagem = `Não foi possível abrir o arquivo.\n\n${textoDoErro(e, 'O arquivo não pôde ser lido.')}`;
    // The host prints it in its diagnostic mode only.
    if (app.desktop) console.info(`vadevira: recusado ${JSON.stringify({ mensagem })}`);
    return app.alertBox(mensagem);
  }

  // The rows an open left for later (`resto`, see readXlsx) are read, then
  // the formulas it left with the file's results are parsed and calculated,
  // in slices while the page rests, the grid drawn again at the end; a
  // change of the workbook before then finishes them first, and so does
  // the user's first key, click or wheel for the rows.
  function calcularPendentes(resto = null, dito = Promise.resolve()) {
    const hf = wb().hf;
    // Typing in the first rows needs none of the rest (a change of the
    // book brings it in first): the typed key is drawn at once and the
    // rows go on arriving in slices. A move, a click or the wheel may show
    // rows past the first ones: they come in before it.
    const trazer = (e) => { if (!(e && e.type === 'keydown' && teclaDeDigitar(e))) resto.concluir(); };
    if (resto) for (const t of ENTRADAS) globalThis.addEventListener?.(t, trazer, true);
    // A step of this work can take a while (the rows applied to the sheet,
    // every formula calculated): after any input the next step waits for
    // the frame that shows it.
    let entrada = false;
    const houveEntrada = () => { entrada = true; };
    for (const t of ENTRADAS) globalThis.addEventListener?.(t, houveEntrada, true);
    const acabar = () => { for (const t of ENTRADAS) globalThis.removeEventListener?.(t, houveEntrada, true); };
    let chegou = !resto;
    const passo = () => {
      if (entrada) {
        entrada = false;
        depoisDoQuadro().then(passo);
        return;
      }
      if (!chegou) {
        if (!resto.concluir(performance.now() + FATIA_PENDENTES_MS)) { setTimeout(passo, 0); return; }
        chegou = true;
        for (const t of ENTRADAS) globalThis.removeEventListener?.(t, trazer, true);
        if (resto.falha) {
          acabar();
          app.file = descritorNovo();
          limparReferencia();
          app.afterLoad();
          recusarAbertura(resto.falha);
          return;
        }
        if (resto.avisos.length) app.toast(resto.avisos.join(' '));
        if (wb().hf === hf) {
          app.grid.dispCache.clear();
          app.grid.invalidate();
          app.refresh();
        }
      }
      if (wb().hf !== hf) { acabar(); return; }
      if (hf.temPendentes()) {
        if (!hf.concluirPendentes(performance.now() + FATIA_FORMULAS_MS)) { setTimeout(passo, 0); return; }
        app.grid.dispCache.clear();
        app.grid.invalidate();
        app.refresh();
      }
      acabar();
      dito.then(() => app.diag?.('calculado'));
    };
    setTimeout(passo, 0);
  }

  async function saveBook(saveAs = false, formato) {
    if (interno.ocupado) return false;
    wb().hf.concluirPendentes();
    let alvo = saveAs ? null : st.fileRef;
    const fmt = formato ?? (app.file.ext === 'csv' ? `csv${app.file.sep === ',' ? ',' : ';'}` : 'xlsx');
    if (alvo && st.imported && !st.substituir) {
      const r = await choose('Salvar', '<p>Este arquivo foi criado fora do Corvalindo Vadevira. Ao regravá-lo, recursos avançados do Excel '
        + '(gráficos, tabelas dinâmicas, macros, formatação condicional, imagens) podem não ser preservados.</p>'
        + '<p>Recomendamos salvar uma <b>cópia</b> e manter o original intacto.</p>', [
        { id: 'copy', label: 'Salvar uma cópia', primary: true },
        { id: 'over', label: 'Substituir o original' },
        { id: 'no', label: 'Cancelar' },
      ]);
      if (r === 'copy') alvo = null;
      else if (r === 'over') st.substituir = true;
      else return false;
    }
    const csv = fmt.startsWith('csv');
    if (csv && wb().sheets.filter((s) => !s.hidden).length > 1) app.toast('No formato CSV somente a planilha ativa é salva.');
    interno.ocupado = true;
    app.setBusy('Salvando…');
    try {
      await aposPintar();
      // The file is built in slices and the page answers meanwhile: what is
      // typed after this point may not be in it.
      const versao = wb().version;
      let bytes;
      if (csv) {
        const { writeCsv } = await import('./arquivos/csv.js');
        bytes = await writeCsv(wb(), app.grid.sheet, fmt === 'csv,' ? ',' : ';');
      } else {
        const { writeXlsx } = await import('./arquivos/gravarXlsx.js');
        bytes = await writeXlsx(wb());
      }
      const r = await app.io.saveFile(bytes, `${app.file.name}.${csv ? 'csv' : 'xlsx'}`, csv ? CSV_FILTER : XLSX_FILTER, alvo);
      if (!r) return false;
      if (!alvo || r.name !== alvo.name) st.imported = false;
      st.fileRef = r;
      app.file = {
        name: nomeSemExtensao(r.name), ext: csv ? 'csv' : 'xlsx',
        ...(r.path ? { path: r.path } : {}), ...(r.handle ? { handle: r.handle } : {}),
        ...(csv ? { sep: fmt === 'csv,' ? ',' : ';' } : {}),
      };
      if (wb().version === versao) wb().dirty = false;
      ganchoRecuperacao.salvou();
      addRecent();
      writeDraft(false);
      app.atualizarTitulo();
      app.toast(app.desktop ? 'Arquivo salvo' : `Arquivo salvo: ${r.name}`);
      app.diag?.('salvo');
      return true;
    } catch (e) {
      app.setBusy(null);
      await app.alertBox(`Não foi possível salvar.\n\n${textoDoErro(e, 'O arquivo não pôde ser gravado.')}`);
      return false;
    } finally {
      app.setBusy(null);
      interno.ocupado = false;
    }
  }

  /** A recovered copy replaces the workbook as a dirty, untitled copy. */
  function restaurar(snap, meta) {
    ganchoRecuperacao.guardar();
    restoreDraft(wb(), snap);
    const nome = nomeSemExtensao(String(meta?.nome ?? '').replace(/\.(xlsx|csv)$/i, '')) || NOME_NOVO;
    app.file = { name: nome, ext: snap.file?.ext === 'csv' ? 'csv' : 'xlsx', ...(snap.file?.sep ? { sep: snap.file.sep } : {}) };
    limparReferencia();
    app.afterLoad(snap.active);
    wb().dirty = true;
    app.estado(ESTADO.recuperado);
  }

  /**
   * The start: the stored draft back in the workbook (unless `novo`), else
   * an empty sheet. Answers whether a draft was restored.
   */
  function iniciar({ novo = false } = {}) {
    const draft = novo ? null : readDraft(app.armazenamento);
    let restaurado = false;
    if (draft && Array.isArray(draft.sheets) && draft.sheets.length) {
      try {
        restoreDraft(wb(), draft);
        if (typeof draft.rid === 'string' && draft.rid) ganchoRecuperacao.usarSessao(draft.rid);
        const f = draft.file && typeof draft.file === 'object' && typeof draft.file.name === 'string' ? draft.file : null;
        app.file = f ? { name: f.name, ext: f.ext === 'csv' ? 'csv' : 'xlsx', ...(f.path ? { path: f.path } : {}), ...(f.sep ? { sep: f.sep } : {}) } : descritorNovo();
        if (f?.path) st.fileRef = { name: `${f.name}.${app.file.ext}`, path: f.path };
        app.afterLoad(draft.active, { semGancho: true });
        wb().dirty = true;
        restaurado = true;
      } catch (e) {
        console.error(e);
        livroVazio();
        app.file = descritorNovo();
        app.afterLoad(0, { semGancho: true });
      }
    } else {
      if (!wb().sheets.length) livroVazio();
      wb().dirty = false;
    }
    app.estado(restaurado ? ESTADO.restaurado : ESTADO.salvo);
    return restaurado;
  }

  /** The window's close request: the question only when there are unsaved changes. */
  async function aoFechar({ segurar }, { destruir, guardarAgora }) {
    if (!wb().dirty) return;
    segurar();
    const r = await choose('Fechar', `<p>Deseja salvar as alterações em “${esc(app.file.name)}”?</p>`, [
      { id: 'save', label: 'Salvar', primary: true },
      { id: 'discard', label: 'Não salvar' },
      { id: 'cancel', label: 'Cancelar' },
    ]);
    if (r === 'save') {
      if ((await saveBook(false)) && !wb().dirty) await destruir();
    } else if (r === 'discard') {
      try { await guardarAgora(); } catch { /* the draft still holds it */ }
      await destruir();
    }
  }

  return {
    addRecent, confirmDiscard, fileState, limparReferencia, newBook, openDialog, openOpened, openPath, recents, saveBook,
    snapshot, temConteudo, writeDraft, aoAlterar, restaurar, iniciar, aoFechar, extensao,
  };
}
