// The life of the one document the word processor's page holds: new, open,
// save and save as, title, dirty state, the local draft, recent files, the
// close question, and loading a snapshot into the editor. The DOCX reader
// and writer and the .doc converter are loaded when first needed.
import { choose, dialog, esc } from '../shared/uiComum.js';
import { detalheErro, saveFile } from '../shared/io.js';
import { ganchoRecuperacao } from '../shared/recuperacao/interface.js';
import { tamanhoDe } from '../shared/recuperacao/motor.js';
import { META_RESTO } from './editorPaginado.js';
import {
  cloneJson, contentWidthPx, defaultPageSetup, emptyDoc, isEmptyBlocks, normalizeHeaderFooter, snapshot as snapshotDe,
} from './modelo.js';
import { armazemRascunho, partesDoDocumento, pecasDoRascunho } from './rascunho.js';
import {
  EXTENSOES_SOLTAR, EXTENSOES_WORD, FILTRO_ABRIR, FILTRO_SALVAR, LIMITE_ARQUIVO, LIMITE_TEXTO, addRecent, extensao,
  importText, lerRascunho, rotaDeAbertura, titleFromName,
} from './arquivos.js';

const SETTLING_MS = 1500;
const ESPERA_RASCUNHO_MS = 700;

/** The save indicator's texts. */
export const INDICADOR = Object.freeze({
  salvando: 'Salvando…',
  naoSalvo: 'Não salvo',
  salvo: 'Salvo neste PC',
  rascunho: 'Rascunho salvo',
  erroRascunho: 'Erro ao salvar o rascunho',
  abrindo: 'Abrindo…',
  naoAberto: 'Arquivo não aberto',
  erroAbrir: 'Erro ao abrir',
  erroSalvar: 'Erro ao salvar',
});

const OK = [{ id: 'ok', label: 'OK', primary: true }];
const paragrafos = (texto) => esc(texto).replace(/\n/g, '<br>');

// Errors of our own code are not for the user to read.
const ERROS_INTERNOS = ['TypeError', 'RangeError', 'ReferenceError', 'SyntaxError', 'InternalError'];
function textoDoErro(e, padrao) {
  if (e && ERROS_INTERNOS.includes(e.name)) {
    console.error(e);
    return padrao;
  }
  return detalheErro(e) || padrao;
}

function carregarLeitor() {
  return import('./leitorDocx.js');
}

function carregarLegado() {
  return import('./doc/importar.js');
}

function carregarEscritor() {
  return import('./escritorDocx.js');
}

/**
 * The lifecycle of the page's document. `app` gives the main page view
 * (`vista`), the frame (`moldura`), `refreshRibbon`, `fecharEditorCabecalho`,
 * the local storage (`armazenamento`, may be null) and `desktop`; the
 * draft's store (`rascunho`, see armazemRascunho) when not the page's own.
 */
export function criarCiclo(app) {
  const estado = {
    documentTitle: 'Documento1',
    fileRef: null,
    imported: false,
    overwriteConfirmed: false,
    dirty: false,
    draftAutosave: true,
    cleanBaseline: null,
    settling: true,
  };
  const interno = { substituindo: false, relogioRascunho: null, salvando: null, abrindo: false };
  const armazem = app.rascunho ?? armazemRascunho({ local: app.armazenamento });
  // The draft being written (`gravando`), and whether another was asked for meanwhile.
  const rascunho = { gravando: null, pedido: false };
  const editor = () => app.vista.editor;
  const toast = (t) => app.moldura.mostrarToast(t);
  // One console line per box the document's life shows, with its text: the
  // host prints it in its diagnostic mode only.
  function caixa(titulo, html, botoes) {
    const corpo = document.createElement('template');
    corpo.innerHTML = html.replace(/<br>/g, '\n').replace(/<\/p><p>/g, '\n');
    console.info(`zevud: caixa ${JSON.stringify({ titulo, texto: corpo.content.textContent })}`);
    return choose(titulo, html, botoes);
  }
  const aviso = (titulo, html) => caixa(titulo, html, OK);

  // Every key marks the document changed: the status bar is written only
  // when its text changes.
  function indicador(texto) {
    const el = document.getElementById('saveState');
    if (el && el.textContent !== texto) el.textContent = texto;
  }

  /** The whole document, with the rest of a long one still waiting to follow its first blocks. */
  function snapshot() {
    const s = snapshotDe(editor(), app.vista.page, app.vista.hf);
    const resto = app.vista.restoPendente();
    if (resto) s.doc.content = [...(s.doc.content ?? []), ...(resto.toJSON() ?? [])];
    return s;
  }

  /**
   * The document as it is now, held (its nodes are immutable) for its
   * JSON text to be built later a few blocks at a time: answers
   * `(ceder) => promise` of the texts that one after another are the text
   * JSON.stringify(snapshot()) gives now.
   */
  function textoSnapshot() {
    const agora = { doc: editor().state.doc, resto: app.vista.restoPendente(), page: { ...app.vista.page }, hf: cloneJson(app.vista.hf) };
    return (ceder) => partesDoDocumento(agora, { ceder });
  }

  /**
   * Text, a picture, a table, a letterhead or a header/footer: anything
   * worth asking about, in the rest of a long document still waiting too.
   */
  function temConteudo() {
    const resto = app.vista.restoPendente();
    const blocos = resto ? [editor().state.doc.content, resto] : [editor().state.doc.content];
    if (blocos.some((f) => f.textBetween(0, f.size, '').trim() !== '')) return true;
    let outro = false;
    for (const f of blocos) {
      f.descendants((no) => {
        if (outro) return false;
        if (no.type.name === 'image' || no.type.name === 'table' || no.type.name === 'horizontalRule') outro = true;
        return !outro;
      });
    }
    if (outro) return true;
    const hf = app.vista.hf;
    return hf.bg.length > 0 || ['header', 'footer', 'firstHeader', 'firstFooter'].some((c) => !isEmptyBlocks(hf[c]));
  }

  function setTitle(titulo) {
    estado.documentTitle = titulo;
    app.moldura.definirTitulo(titulo);
  }

  /**
   * Writes the draft now; answers once it is stored (or failed). The
   * record is made from the document as it stands now, a few blocks at a
   * time (see textoDoRascunho): keys typed meanwhile are taken between
   * them and go in the next draft. One write at a time: a draft asked for
   * during one follows it.
   */
  function writeDraft() {
    clearTimeout(interno.relogioRascunho);
    interno.relogioRascunho = null;
    rascunho.pedido = true;
    rascunho.gravando ??= (async () => {
      try {
        while (rascunho.pedido) {
          rascunho.pedido = false;
          await gravarRascunho();
        }
      } finally {
        rascunho.gravando = null;
      }
    })();
    return rascunho.gravando;
  }

  async function gravarRascunho() {
    const { fileRef } = estado;
    const registro = {
      rid: ganchoRecuperacao.idSessao(),
      title: estado.documentTitle,
      ref: fileRef ? { name: fileRef.name, ...(fileRef.path ? { path: fileRef.path } : {}) } : null,
      imported: estado.imported,
      dirty: estado.dirty,
    };
    let pecas;
    try {
      pecas = await pecasDoRascunho(registro, {
        doc: editor().state.doc, resto: app.vista.restoPendente(), page: app.vista.page, hf: app.vista.hf,
      });
      await armazem.gravar(pecas);
    } catch {
      indicador(INDICADOR.erroRascunho);
      console.info(`zevud: rascunho ${JSON.stringify({ gravado: false, sujo: registro.dirty })}`);
      return;
    }
    // One console line per draft: the host prints it in its diagnostic mode only.
    console.info(`zevud: rascunho ${JSON.stringify({ gravado: true, sujo: registro.dirty, caracteres: tamanhoDe(pecas) })}`);
    // A change made meanwhile has its own draft coming: "Salvando…" stays.
    if (interno.relogioRascunho || rascunho.pedido) return;
    if (estado.fileRef && estado.dirty) indicador(INDICADOR.naoSalvo);
    else if (estado.fileRef) indicador(INDICADOR.salvo);
    else indicador(INDICADOR.rascunho);
  }

  /** The draft with every change so far: a draft still waiting for its timer is written now. */
  async function rascunhoEmDia() {
    if (interno.relogioRascunho) await writeDraft();
    else await rascunho.gravando;
  }

  function markChanged() {
    estado.dirty = true;
    ganchoRecuperacao.alterou();
    indicador(estado.draftAutosave ? INDICADOR.salvando : INDICADOR.naoSalvo);
    clearTimeout(interno.relogioRascunho);
    interno.relogioRascunho = estado.draftAutosave ? setTimeout(writeDraft, ESPERA_RASCUNHO_MS) : null;
  }

  function markClean() {
    estado.dirty = false;
    estado.cleanBaseline = editor().state.doc;
  }

  // Loading, normalising and the first layout are no changes: until the
  // settling ends only the baseline follows the document. It ends after
  // 1.5 s or at the first thing the user does, whichever is first.
  function fimSettling() {
    if (!estado.settling) return;
    estado.settling = false;
    estado.cleanBaseline = editor().state.doc;
    for (const tipo of EVENTOS_USUARIO) document.removeEventListener(tipo, fimSettling, true);
  }
  const EVENTOS_USUARIO = ['keydown', 'mousedown', 'paste', 'drop', 'beforeinput'];
  for (const tipo of EVENTOS_USUARIO) document.addEventListener(tipo, fimSettling, true);
  setTimeout(fimSettling, SETTLING_MS);

  editor().on('update', ({ editor: e, transaction }) => {
    if (interno.substituindo) return;
    app.agendarMultiPagina?.();
    // The rest of a long document joining its first blocks changes nothing
    // the user did: the baseline becomes the whole document unless they
    // already changed it.
    if (transaction.getMeta(META_RESTO)) {
      if (!estado.dirty) estado.cleanBaseline = e.state.doc;
      return;
    }
    if (estado.settling) {
      estado.cleanBaseline = e.state.doc;
      return;
    }
    if (!estado.dirty && estado.cleanBaseline && e.state.doc.eq(estado.cleanBaseline)) return;
    markChanged();
  });

  function replaceDocument(snap) {
    ganchoRecuperacao.guardar();
    app.fecharEditorCabecalho?.();
    const e = editor();
    let no = null;
    try {
      no = e.schema.nodeFromJSON(snap.doc);
      no.check();
    } catch {
      no = null;
    }
    const { page, hf } = app.vista;
    interno.substituindo = true;
    try {
      for (const k of Object.keys(page)) delete page[k];
      Object.assign(page, defaultPageSetup(), snap.page ?? {});
      const novo = normalizeHeaderFooter(snap.hf, contentWidthPx(page));
      for (const k of Object.keys(hf)) delete hf[k];
      Object.assign(hf, novo);
      if (no) app.vista.porDocumento(no);
      else {
        // A long document's rest still waiting goes with the empty
        // document; the editor then reads leniently what the schema refuses.
        app.vista.porDocumento(e.schema.topNodeType.createAndFill());
        e.commands.setContent(snap.doc, { emitUpdate: false });
      }
    } finally {
      interno.substituindo = false;
    }
    app.vista.applyPageSetup();
    const rolagem = document.getElementById('scroll');
    if (rolagem) rolagem.scrollTop = 0;
    app.vista.scheduleRelayout();
    ganchoRecuperacao.substituido();
  }

  const caretNoInicio = () => editor().commands.focus('start');
  const fecharBackstage = () => app.fecharBackstage?.();
  // One console line per finished open or save: the host prints it in its diagnostic mode only.
  const diag = (evento) => console.info(`zevud: ${evento} ${JSON.stringify({
    titulo: estado.documentTitle,
    sujo: estado.dirty,
    paginas: app.vista.pageCount(),
    paginado: app.vista.paginado(),
    texto: editor().state.doc.textBetween(0, editor().state.doc.content.size, '\n').slice(0, 400),
    fim: editor().state.doc.textBetween(0, editor().state.doc.content.size, '\n').slice(-200),
    blocos: editor().state.doc.childCount,
  })}`);
  const quadro = () => new Promise((ok) => requestAnimationFrame(ok));
  // "aberto" once the first screen of the opened document is drawn (two
  // frames after it is in the editor, which takes keys from then on),
  // "paginado" once every page is laid out. The opened document becomes
  // the local draft only then: writing a long one takes tens of
  // milliseconds the first screen need not wait for, and meanwhile the
  // document is still in its file or its template.
  const anunciarAbertura = async () => {
    await quadro();
    await quadro();
    diag('aberto');
    writeDraft();
    await app.vista.esperarPaginado();
    diag('paginado');
  };

  async function confirmar(titulo, texto, sim) {
    if (!estado.dirty || !temConteudo()) return true;
    const r = await caixa(titulo, `<p>${esc(texto)}</p>`, [{ id: 'sim', label: sim, primary: true }, { id: 'cancelar', label: 'Cancelar' }]);
    return r === 'sim';
  }
  const confirmOpenOther = () => confirmar('Abrir outro documento',
    'O documento atual tem alterações que não foram salvas em arquivo. Deseja abrir outro mesmo assim?', 'Abrir mesmo assim');
  const confirmNew = () => confirmar('Novo documento',
    'O documento atual tem alterações não salvas em arquivo. Deseja descartá-las?', 'Descartar e criar novo');

  function showCompatWarnings(avisos, originalUntouched) {
    if (!avisos?.length) return null;
    const linhas = avisos.map((a) => `• ${esc(a)}`).join('<br>');
    const fim = originalUntouched
      ? 'O arquivo original não foi alterado.'
      : 'Para não perder nada, use “Salvar como” e grave uma cópia.';
    return aviso('Aviso de compatibilidade',
      `<p>Alguns elementos deste arquivo não são suportados e foram ignorados ou simplificados:</p><p>${linhas}</p><p>${fim}</p>`);
  }

  function naoAberto(html) {
    indicador(INDICADOR.naoAberto);
    return aviso('Este arquivo não foi aberto', html);
  }

  // What importDocx gives for the bytes: the reading a worker made of them
  // meanwhile (`leitura`, the file named at start), else the page's own.
  async function lerDocx(bytes, leitura) {
    const lido = await leitura;
    if (lido) return lido;
    const { importDocx } = await carregarLeitor();
    return importDocx(bytes);
  }

  /**
   * Opens the bytes of a .docx or .dotx as a new untitled document, with
   * the reading `leitura` a worker made of them, if any. Failures go to
   * the caller.
   */
  async function loadAsNew(bytes, leitura = null) {
    indicador(INDICADOR.abrindo);
    const lido = await lerDocx(bytes, leitura);
    replaceDocument(lido);
    Object.assign(estado, { fileRef: null, imported: false, overwriteConfirmed: false });
    markClean();
    setTitle('Documento1');
    indicador(INDICADOR.rascunho);
    fecharBackstage();
    caretNoInicio();
    anunciarAbertura();
    await showCompatWarnings(lido.warnings, true);
  }

  async function abrirTexto(ref) {
    if (ref.data.byteLength > LIMITE_TEXTO) {
      await aviso('Abrir', '<p>Este arquivo de texto é muito grande (mais de 5 MB) para abrir aqui.</p>');
      return;
    }
    if (!(await confirmOpenOther())) return;
    indicador(INDICADOR.abrindo);
    replaceDocument(importText(ref.data));
    Object.assign(estado, { fileRef: null, imported: false, overwriteConfirmed: false });
    markClean();
    setTitle(titleFromName(ref.name));
    indicador(INDICADOR.rascunho);
    fecharBackstage();
    caretNoInicio();
    anunciarAbertura();
  }

  /** A document rebuilt from a PDF, on screen as a new untitled copy titled after the file. */
  function carregarImportado(snap, nome) {
    replaceDocument(snap);
    Object.assign(estado, { fileRef: null, imported: false, overwriteConfirmed: false });
    markClean();
    setTitle(titleFromName(nome));
    indicador(INDICADOR.rascunho);
    fecharBackstage();
    caretNoInicio();
    anunciarAbertura();
  }

  /** Opens a .docx `ref`, with the reading a worker made of its bytes (`ref.leitura`), if any. */
  async function abrirDocx(ref) {
    indicador(INDICADOR.abrindo);
    const lido = await lerDocx(ref.data, ref.leitura);
    replaceDocument(lido);
    const fileRef = { name: ref.name };
    if (ref.path) fileRef.path = ref.path;
    if (ref.handle) fileRef.handle = ref.handle;
    Object.assign(estado, { fileRef, imported: true, overwriteConfirmed: false });
    markClean();
    setTitle(titleFromName(ref.name));
    addRecent(app.armazenamento, { title: estado.documentTitle, at: Date.now(), path: fileRef.path });
    indicador(INDICADOR.salvo);
    fecharBackstage();
    anunciarAbertura();
    await showCompatWarnings(lido.warnings, false);
  }

  /**
   * Opens a Word 97-2003 document as a new copy titled after the file: the
   * converter makes a package that the DOCX reader reads. A refusal leaves
   * the document on screen and the indicator as they were.
   */
  async function openLegacyDoc(ref) {
    if (!(await confirmOpenOther())) return;
    const antes = document.getElementById('saveState')?.textContent ?? '';
    indicador(INDICADOR.abrindo);
    let lido;
    let avisos;
    try {
      const { importWordBinary } = await carregarLegado();
      const convertido = await importWordBinary(ref.data);
      const { importDocx } = await carregarLeitor();
      lido = await importDocx(convertido.docx);
      avisos = [...convertido.avisos, ...lido.warnings];
    } catch (e) {
      indicador(antes);
      const motivo = e?.name === 'ErroDoc'
        ? esc(e.message)
        : `Não foi possível ler este documento. ${esc(textoDoErro(e, 'O conteúdo do arquivo não pôde ser convertido.'))}`;
      await aviso('Este arquivo não foi aberto', `<p><b>${esc(ref.name)}</b>: ${motivo}</p><p>O arquivo não foi alterado.</p>`);
      return;
    }
    replaceDocument(lido);
    Object.assign(estado, { fileRef: null, imported: false, overwriteConfirmed: false });
    markClean();
    setTitle(titleFromName(ref.name));
    indicador(INDICADOR.rascunho);
    fecharBackstage();
    caretNoInicio();
    anunciarAbertura();
    const lista = avisos.length ? `<p>${avisos.map((a) => `• ${esc(a)}`).join('<br>')}</p>` : '';
    await aviso('Documento do Word antigo (.doc)', '<p>O documento foi aberto como uma <b>cópia nova</b>. O arquivo .doc original não foi alterado; “Salvar” grava um <b>.docx</b>.</p>'
      + `<p>A aparência pode não ficar idêntica: confira o texto antes de usar.</p>${lista}`);
  }

  /** A document about to be opened by its name: its reader (a PDF's library) starts loading. */
  function prepararAbertura(nome) {
    if (EXTENSOES_WORD.includes(extensao(nome))) carregarLeitor().catch(() => {});
    else if (extensao(nome) === 'pdf') {
      Promise.all([import('./importarPdf.js'), import('../shared/pdfjs.js').then((m) => m.carregarPdfJs())]).catch(() => {});
    }
  }

  /**
   * Opens a file (`RefArquivo` with its bytes), asking for one when none is
   * given. The document on screen changes only after a successful read.
   */
  async function openDocument(dado) {
    if (interno.abrindo) return;
    interno.abrindo = true;
    const antes = document.getElementById('saveState')?.textContent ?? '';
    try {
      let ref = dado;
      if (!ref) {
        ref = await app.io.openFile(FILTRO_ABRIR);
        if (!ref) return;
      }
      const nome = esc(ref.name);
      const { rota, tipo } = rotaDeAbertura(ref.name, ref.data);
      if (rota === 'pdf') {
        const { abrirPdf } = await import('./importarPdf.js');
        await abrirPdf(ref, {
          confirmOpenOther,
          indicador,
          textoIndicador: () => document.getElementById('saveState')?.textContent ?? '',
          carregarImportado,
        });
        return;
      }
      if (rota === 'legado') {
        await openLegacyDoc(ref);
        return;
      }
      if (rota === 'texto') {
        await abrirTexto(ref);
        return;
      }
      if (rota === 'vazio') {
        await naoAberto(`<p><b>${nome}</b> está vazio (0 bytes): não há nenhum documento dentro dele. O arquivo não foi alterado.</p>`);
        return;
      }
      if (rota === 'recusado') {
        await naoAberto(tipo === 'doc'
          ? `<p><b>${nome}</b> tem o nome de documento do Word, mas por dentro é outro formato (por exemplo, uma página da internet ou um RTF salvo com a extensão .doc). <b>O arquivo não está vazio e não foi alterado.</b></p>`
            + '<p>Abra-o no programa que o gerou ou no LibreOffice (gratuito) e salve uma cópia como <b>.docx</b>.</p>'
          : `<p><b>${nome}</b> não foi aberto. Este programa abre arquivos do Word (<b>.docx</b> e <b>.dotx</b>), <b>.pdf</b> e texto simples (<b>.txt</b>). O arquivo não foi alterado.</p>`);
        return;
      }
      if (!(await confirmOpenOther())) return;
      if (rota === 'pacoteNovo') await loadAsNew(ref.data, ref.leitura);
      else await abrirDocx(ref);
    } catch (e) {
      indicador(INDICADOR.erroAbrir);
      await aviso('Não foi possível abrir', `<p>${paragrafos(textoDoErro(e, 'Não foi possível ler este documento.'))}</p>`);
    } finally {
      interno.abrindo = false;
    }
  }

  /** Opens the first of dropped files when it has a document's extension; others are ignored. */
  async function abrirSoltos(arquivos) {
    const arquivo = arquivos?.[0];
    if (!arquivo || !EXTENSOES_SOLTAR.includes(extensao(arquivo.name))) return;
    if (arquivo.size > LIMITE_ARQUIVO) {
      await aviso('Não foi possível abrir', `<p>${esc(`O arquivo “${arquivo.name}” é grande demais para abrir (mais de 1 GB).`)}</p>`);
      return;
    }
    let data;
    try {
      data = await arquivo.arrayBuffer();
    } catch (e) {
      await aviso('Não foi possível abrir', `<p>${paragrafos(textoDoErro(e, `O arquivo “${arquivo.name}” não pôde ser lido.`))}</p>`);
      return;
    }
    await openDocument({ name: arquivo.name, data });
  }

  async function newDocument({ template } = {}) {
    if (!(await confirmNew())) return false;
    app.fecharEditorCabecalho?.();
    if (template === 'default') {
      // The default template when one is set and reads; else a blank page.
      const bytes = await app.modelos?.bytesDoPadrao().catch(() => null);
      if (bytes) {
        try {
          await loadAsNew(bytes);
          return true;
        } catch (e) {
          console.error(e);
        }
      }
    }
    replaceDocument({ doc: emptyDoc(), page: defaultPageSetup(), hf: null });
    Object.assign(estado, { fileRef: null, imported: false, overwriteConfirmed: false });
    markClean();
    setTitle('Documento1');
    writeDraft();
    fecharBackstage();
    caretNoInicio();
    diag('novo');
    return true;
  }

  async function salvar(saveAs) {
    app.vista.completar();
    let alvo = saveAs ? null : estado.fileRef;
    if (alvo && estado.imported && !estado.overwriteConfirmed) {
      const r = await caixa('Salvar', '<p>Este arquivo foi criado fora do Corvalindo Zevud. Ao regravá-lo, elementos avançados do Word '
        + '(caixas de texto, formas, comentários e alterações controladas) podem não ser preservados.</p>'
        + '<p>Recomendamos salvar uma <b>cópia</b> e manter o original intacto.</p>', [
        { id: 'copia', label: 'Salvar uma cópia', primary: true },
        { id: 'substituir', label: 'Substituir o original' },
        { id: 'cancelar', label: 'Cancelar' },
      ]);
      if (r === 'copia') alvo = null;
      else if (r === 'substituir') estado.overwriteConfirmed = true;
      else return false;
    }
    indicador(INDICADOR.salvando);
    try {
      const salvo = editor().state.doc;
      const { exportDocx } = await carregarEscritor();
      const { bytes, warnings } = await exportDocx(snapshot(), estado.documentTitle);
      const r = await app.io.saveFile(bytes, `${estado.documentTitle}.docx`, FILTRO_SALVAR, alvo);
      if (!r) {
        indicador(estado.dirty ? INDICADOR.naoSalvo : INDICADOR.salvo);
        return false;
      }
      if (!alvo || r.name !== alvo.name) estado.imported = false;
      estado.fileRef = r;
      setTitle(titleFromName(r.name));
      markClean();
      // What was typed while the file was being written is not in it.
      estado.cleanBaseline = salvo;
      ganchoRecuperacao.salvou();
      if (editor().state.doc !== salvo) estado.dirty = true;
      addRecent(app.armazenamento, { title: estado.documentTitle, at: Date.now(), path: r.path });
      writeDraft();
      if (!estado.dirty) indicador(INDICADOR.salvo);
      else markChanged();
      toast(app.desktop ? 'Documento salvo' : `Documento salvo: ${r.name}`);
      diag('salvo');
      if (warnings.length) {
        await aviso('Documento salvo', '<p>O documento foi salvo, mas alguns elementos não puderam ser gravados como estão:</p>'
          + `<p>${warnings.map((w) => `• ${esc(w)}`).join('<br>')}</p>`);
      }
      return true;
    } catch (e) {
      indicador(INDICADOR.erroSalvar);
      await aviso('Não foi possível salvar', `<p>${paragrafos(textoDoErro(e, 'O documento não pôde ser gravado.'))}</p>`);
      return false;
    }
  }

  /** Saves as .docx, asking for a place when there is none or for save-as. One save at a time. */
  function saveToFile(saveAs = false) {
    interno.salvando ??= salvar(saveAs).finally(() => { interno.salvando = null; });
    return interno.salvando;
  }

  /** The stored draft back in the editor; true when there was one. */
  async function restoreDraft() {
    const r = lerRascunho(await armazem.ler());
    if (!r) return false;
    try {
      if (r.file) replaceDocument(r.file);
    } catch (e) {
      console.error(e);
      return false;
    }
    Object.assign(estado, { documentTitle: r.title, fileRef: r.ref, imported: r.imported, overwriteConfirmed: false });
    if (r.rid) ganchoRecuperacao.usarSessao(r.rid);
    markClean();
    if (r.dirty) {
      estado.dirty = true;
      ganchoRecuperacao.alterou();
      indicador(r.ref ? INDICADOR.naoSalvo : INDICADOR.rascunho);
    } else {
      indicador(r.ref ? INDICADOR.salvo : INDICADOR.rascunho);
    }
    return true;
  }

  /** A recovered copy replaces the document as a dirty, untitled copy. */
  function restaurarRecuperacao(snap, meta) {
    replaceDocument(snap);
    Object.assign(estado, { fileRef: null, imported: false, overwriteConfirmed: false });
    setTitle(meta?.nome || 'Documento1');
    markClean();
    estado.dirty = true;
    writeDraft();
  }

  async function renomear() {
    const r = await dialog({ title: 'Nome do documento', fields: [{ id: 'nome', label: 'Nome:', value: estado.documentTitle }] });
    const nome = r?.nome?.trim();
    if (!nome) return;
    setTitle(nome);
    markChanged();
  }

  function alternarRascunho(botao) {
    estado.draftAutosave = !estado.draftAutosave;
    botao?.classList.toggle('on', estado.draftAutosave);
    botao?.setAttribute('aria-checked', String(estado.draftAutosave));
    if (estado.draftAutosave) markChanged();
    else indicador(INDICADOR.naoSalvo);
  }

  /**
   * The window's close request: a clean or empty document lets the window
   * close; otherwise the question "Fechar" decides.
   */
  async function aoFechar({ segurar }, { destruir, guardarAgora }) {
    app.vista.completar();
    if (!estado.dirty || !temConteudo()) {
      // The draft being written (the document's state after a save) is finished first.
      await rascunho.gravando;
      return;
    }
    segurar();
    const r = await caixa('Fechar', `<p>Deseja salvar as alterações em “${esc(estado.documentTitle)}”?</p>`, [
      { id: 'salvar', label: 'Salvar', primary: true },
      { id: 'descartar', label: 'Não salvar' },
      { id: 'cancelar', label: 'Cancelar' },
    ]);
    if (r === 'salvar') {
      await saveToFile(false);
      if (estado.dirty) return;
      await rascunhoEmDia();
      await destruir();
    } else if (r === 'descartar') {
      try { await guardarAgora(); } catch { /* the draft still holds it */ }
      await rascunhoEmDia();
      await destruir();
    }
  }

  return {
    estado,
    caixa,
    snapshot,
    textoSnapshot,
    temConteudo,
    setTitle,
    indicador,
    markChanged,
    markClean,
    writeDraft,
    replaceDocument,
    openDocument,
    prepararAbertura,
    abrirSoltos,
    loadAsNew,
    confirmNew,
    newDocument,
    saveToFile,
    restoreDraft,
    restaurarRecuperacao,
    renomear,
    alternarRascunho,
    aoFechar,
    fimSettling,
    diag,
  };
}
