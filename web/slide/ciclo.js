// The life of the open presentation (SlideFiles): the document's file
// record, opening .pptx packages through the reader, the recent list, the
// draft in the page's own database, the recovery descriptor, the start-up
// of the first document, saving with its questions and the close question.
import { choose, dialog, esc } from '../shared/uiComum.js'
import { detalheErro, isDesktop, openFile, readPath, saveFile } from '../shared/io.js'
import { ganchoRecuperacao } from '../shared/recuperacao/interface.js'
import { S, emit, loadPres, stateHooks } from './documento.js'
import { TEMPLATES } from './modelosDeApresentacao.js'
import {
  FILE_TYPES, NOVO_TITULO, PRODUCT_NAME, addRecent as guardarRecente, lerRascunho, nomeAbrivel, readRecents as lerRecentes,
  registroRascunho, saveStateText, titleFromName,
} from './arquivosSlide.js'

export { FILE_TYPES, PRODUCT_NAME, saveStateText, titleFromName }

const ESPERA_RASCUNHO_MS = 1200
const BANCO = 'corvalindo-slide'
const LOJA = 'kv'
const CHAVE = 'draft'

/** The open document's file. */
export const DocFile = { title: NOVO_TITULO, ref: null, imported: false, overwriteOk: false }

/** FileHooks: filled in by the shell at start-up. */
export const fileHooks = {
  toast() {},
  setTitle() {},
  saveState() {},
  closeBackstage() {},
  busy() {},
  /** Called after each finished open, restore or failure with its details (the page writes its console line). */
  aberto() {},
  /** Called after each draft written. */
  rascunhoGravado() {},
}

const armazenamento = () => {
  try { return globalThis.localStorage ?? null } catch { return null }
}

export const readRecents = () => lerRecentes(armazenamento())
export function addRecent() {
  guardarRecente(armazenamento(), { title: DocFile.title, at: Date.now(), path: DocFile.ref?.path })
}

/** A message with OK only. */
export const mensagem = (title, html) => dialog({ title, html, cancel: false })

function abrirBanco() {
  return new Promise((ok, falhar) => {
    const pedido = indexedDB.open(BANCO, 1)
    pedido.onupgradeneeded = () => {
      if (!pedido.result.objectStoreNames.contains(LOJA)) pedido.result.createObjectStore(LOJA)
    }
    pedido.onsuccess = () => ok(pedido.result)
    pedido.onerror = () => falhar(pedido.error)
  })
}

async function naLoja(modo, fazer) {
  const banco = await abrirBanco()
  try {
    return await new Promise((ok, falhar) => {
      const tx = banco.transaction(LOJA, modo)
      const pedido = fazer(tx.objectStore(LOJA))
      tx.oncomplete = () => ok(pedido?.result)
      tx.onerror = () => falhar(tx.error)
      tx.onabort = () => falhar(tx.error)
    })
  } finally {
    banco.close()
  }
}

const estadoDoArquivo = () => saveStateText({ temArquivo: Boolean(DocFile.ref), sujo: S.dirty })

// The pictures of the draft live beside it, one record per media id
// ("midia:<id>"), written once each: a draft of a deck with many megabytes
// of pictures copies only its slides. `midiaNoBanco` holds what the database
// has, by id.
const PREFIXO_MIDIA = 'midia:'
const midiaNoBanco = new Map()
const PICTURES_POR_TAREFA = 8

/** Stores the pictures the database lacks, a few per transaction, yielding between them. */
async function gravarMidia(media) {
  if (!ciclo.midiaListada) {
    // Pictures an earlier run left are known by name only: kept when still named, else removed.
    const chaves = await naLoja('readonly', (loja) => loja.getAllKeys())
    for (const chave of chaves ?? []) {
      if (typeof chave === 'string' && chave.startsWith(PREFIXO_MIDIA) && !midiaNoBanco.has(chave.slice(PREFIXO_MIDIA.length))) {
        midiaNoBanco.set(chave.slice(PREFIXO_MIDIA.length), null)
      }
    }
    ciclo.midiaListada = true
  }
  const novas = Object.entries(media).filter(([id, url]) => midiaNoBanco.get(id) !== url)
  for (let i = 0; i < novas.length; i += PICTURES_POR_TAREFA) {
    const lote = novas.slice(i, i + PICTURES_POR_TAREFA)
    await naLoja('readwrite', (loja) => {
      let ultimo = null
      for (const [id, url] of lote) ultimo = loja.put(url, PREFIXO_MIDIA + id)
      return ultimo
    })
    for (const [id, url] of lote) midiaNoBanco.set(id, url)
  }
}

/** Writes the draft now. */
export async function writeDraft() {
  clearTimeout(ciclo.relogio)
  ciclo.relogio = null
  try {
    const { media = {}, ...resto } = S.pres
    const registro = registroRascunho({
      rid: ganchoRecuperacao.idSessao(), title: DocFile.title, ref: DocFile.ref, imported: DocFile.imported,
      pres: { ...resto, media: {} }, dirty: S.dirty,
    }, { copiar: (pres) => pres })
    registro.midia = Object.keys(media)
    await gravarMidia(media)
    // The database takes its own copy inside `put`, before this call returns;
    // pictures no draft names any more go in the same transaction.
    const sobras = [...midiaNoBanco.keys()].filter((id) => !(id in media))
    await naLoja('readwrite', (loja) => {
      for (const id of sobras) loja.delete(PREFIXO_MIDIA + id)
      return loja.put(registro, CHAVE)
    })
    for (const id of sobras) midiaNoBanco.delete(id)
    fileHooks.saveState(estadoDoArquivo())
    fileHooks.rascunhoGravado()
  } catch {
    fileHooks.saveState('Erro ao salvar o rascunho')
  }
}

// `versao` counts the changes: a save marks the document clean only when
// nothing changed while the writer worked on its copy.
const ciclo = { relogio: null, versao: 0, salvando: null, midiaListada: false }

/** Shows the save state now and writes the draft 1200 ms after the last call. */
export function scheduleDraft() {
  ciclo.versao += 1
  fileHooks.saveState(saveStateText({ temArquivo: Boolean(DocFile.ref), sujo: S.dirty, rascunhoGravado: false }))
  clearTimeout(ciclo.relogio)
  ciclo.relogio = setTimeout(() => { writeDraft() }, ESPERA_RASCUNHO_MS)
}

/** Brings back the stored draft; true when one with slides was loaded. */
export async function restoreDraft() {
  try {
    const registro = await naLoja('readonly', (loja) => loja.get(CHAVE))
    if (Array.isArray(registro?.midia) && registro.pres && typeof registro.pres === 'object') {
      const media = {}
      await naLoja('readonly', (loja) => {
        let ultimo = null
        for (const id of registro.midia) {
          ultimo = loja.get(PREFIXO_MIDIA + id)
          ultimo.onsuccess = ((pedido) => () => { if (typeof pedido.result === 'string') media[id] = pedido.result })(ultimo)
        }
        return ultimo
      })
      registro.pres.media = media
      midiaNoBanco.clear()
      for (const [id, url] of Object.entries(media)) midiaNoBanco.set(id, url)
    }
    const rascunho = lerRascunho(registro)
    if (!rascunho) return false
    Object.assign(DocFile, { title: rascunho.title, ref: rascunho.ref, imported: rascunho.imported, overwriteOk: false })
    loadPres(rascunho.pres)
    if (rascunho.rid) ganchoRecuperacao.usarSessao(rascunho.rid)
    S.dirty = rascunho.dirty
    fileHooks.setTitle(DocFile.title)
    fileHooks.saveState(estadoDoArquivo())
    return true
  } catch {
    return false
  }
}

/** True when the document may be replaced (unchanged, or the user agrees). */
export async function confirmDiscard(titulo) {
  if (!S.dirty) return true
  const r = await choose(titulo, '<p>A apresentação atual tem alterações que não foram salvas em arquivo. Deseja continuar mesmo assim?</p>', [
    { id: 'yes', label: 'Continuar sem salvar', primary: true }, { id: 'no', label: 'Cancelar' },
  ])
  if (r !== 'yes') return false
  ganchoRecuperacao.guardar()
  return true
}

/** Loads the blank template as a new, unchanged document. */
export function carregarEmBranco() {
  loadPres(TEMPLATES[0].make())
  Object.assign(DocFile, { title: NOVO_TITULO, ref: null, imported: false, overwriteOk: false })
  S.dirty = false
}

/** Replaces the document by a new one from a template (an unknown id takes the blank one). */
export async function newPresentation(id = 'blank') {
  if (!(await confirmDiscard('Nova apresentação'))) return
  loadPres((TEMPLATES.find((t) => t.id === id) ?? TEMPLATES[0]).make())
  Object.assign(DocFile, { title: NOVO_TITULO, ref: null, imported: false, overwriteOk: false })
  fileHooks.setTitle(DocFile.title)
  fileHooks.closeBackstage()
  S.dirty = false
  await writeDraft()
}

// Errors of our own code are not for the user to read.
const ERROS_INTERNOS = new Set(['TypeError', 'RangeError', 'ReferenceError', 'SyntaxError', 'InternalError'])
function textoDoErro(erro, padrao = 'O arquivo não pôde ser lido.') {
  if (erro && ERROS_INTERNOS.has(erro.name)) {
    console.error(erro)
    return padrao
  }
  return detalheErro(erro) || padrao
}

/** Shows a failure to open: busy off, the state and the message. */
export async function falhaAoAbrir(erro) {
  const texto = typeof erro === 'string' ? erro : textoDoErro(erro)
  fileHooks.busy(false)
  fileHooks.saveState('Erro ao abrir')
  fileHooks.aberto('falha', { mensagem: texto })
  await mensagem('Não foi possível abrir', `<p>${esc(texto).replace(/\n/g, '<br>')}</p>`)
}

/** Opens a file reference with `data` (or asks for one). */
export async function openPresentation(arquivo) {
  let ref = arquivo
  try {
    if (!ref) {
      ref = await openFile(FILE_TYPES)
      if (!ref) return false
    }
    if (!nomeAbrivel(ref.name)) {
      fileHooks.aberto('recusado', { mensagem: 'formato' })
      await mensagem('Abrir', '<p>Este programa abre apresentações do PowerPoint no formato <b>.pptx</b>. Para arquivos .ppt antigos, abra no PowerPoint e salve como .pptx.</p>')
      return false
    }
    if (!(await confirmDiscard('Abrir outra apresentação'))) return false
    fileHooks.busy(true, 'Abrindo apresentação…')
    fileHooks.saveState('Abrindo…')
    const { readPptx } = await import('./pptx/leitor.js')
    const t0 = performance.now()
    const { pres, warnings } = await readPptx(ref.data)
    const leituraMs = Math.round(performance.now() - t0)
    loadPres(pres)
    fileHooks.aberto('na-tela', { leituraMs })
    Object.assign(DocFile, {
      ref: { name: ref.name, ...(ref.path ? { path: ref.path } : {}), ...(ref.handle ? { handle: ref.handle } : {}) },
      imported: true, overwriteOk: false, title: titleFromName(ref.name),
    })
    S.dirty = false
    fileHooks.setTitle(DocFile.title)
    addRecent()
    await writeDraft()
    fileHooks.saveState('Salvo neste PC')
    fileHooks.closeBackstage()
    fileHooks.busy(false)
    fileHooks.aberto('aberto', { avisos: warnings ?? [] })
    if (warnings?.length) {
      await mensagem('Aviso de compatibilidade', '<p>Alguns elementos deste arquivo não são suportados e foram ignorados ou simplificados:</p><p>• '
        + warnings.map((w) => esc(w)).join('<br>• ')
        + '</p><p>Para não perder nada do original, use “Salvar como” e grave uma cópia.</p>')
    }
    return true
  } catch (erro) {
    await falhaAoAbrir(erro)
    return false
  }
}

/** The recovery descriptor's restore: a recovered copy becomes a changed, untitled document. */
export function restaurarCopia(dados, meta) {
  ganchoRecuperacao.guardar()
  loadPres(dados)
  Object.assign(DocFile, { ref: null, imported: false, overwriteOk: false, title: meta?.nome || NOVO_TITULO })
  fileHooks.setTitle(DocFile.title)
  S.dirty = true
  scheduleDraft()
}

/** The recovery service's description of this editor's document. */
export function descritorRecuperacao({ toast, fecharMenu }) {
  return {
    produto: 'slide',
    nomeProduto: PRODUCT_NAME,
    icone: 'doc',
    // The deck of this moment: slides change in place and the periodic
    // copy is written a little at a time, so all but the pictures (texts
    // that never change) are copied now.
    obterSnapshot: () => Object.fromEntries(Object.entries(S.pres).map(([k, v]) => {
      const t = k === 'media' ? null : JSON.stringify(v)
      return [k, k === 'media' ? v && { ...v } : t === undefined ? undefined : JSON.parse(t)]
    })),
    nomeDocumento: () => DocFile.title,
    caminhoOriginal: () => DocFile.ref?.path ?? null,
    alterado: () => S.dirty,
    temConteudo: () => S.pres.slides.length > 0,
    restaurar: (dados, meta) => restaurarCopia(dados, meta),
    toast,
    fecharMenu,
  }
}

/** Opens the recent entry `indice` when its file can still be read. */
export async function openRecent(indice) {
  const entrada = readRecents()[indice]
  const ref = entrada?.path ? await readPath(entrada.path) : null
  if (ref) return openPresentation(ref)
  fileHooks.closeBackstage()
  fileHooks.toast('Use “Abrir” para localizar o arquivo')
  return false
}

async function salvar(saveAs) {
  let alvo = saveAs ? null : DocFile.ref
  if (alvo && DocFile.imported && !DocFile.overwriteOk) {
    const r = await choose('Salvar', `<p>Este arquivo foi criado fora do ${PRODUCT_NAME}. Ao regravá-lo, elementos avançados do PowerPoint `
      + '(animações, SmartArt, gráficos, vídeos, comentários, layouts do slide mestre) podem não ser preservados.</p>'
      + '<p>Recomendamos salvar uma <b>cópia</b> e manter o original intacto.</p>', [
      { id: 'copy', label: 'Salvar uma cópia', primary: true },
      { id: 'over', label: 'Substituir o original' },
      { id: 'no', label: 'Cancelar' },
    ])
    if (r === 'copy') alvo = null
    else if (r === 'over') DocFile.overwriteOk = true
    else return false
  }
  fileHooks.saveState('Salvando…')
  try {
    // Text typed in the open editor and not yet in the model goes in first.
    stateHooks.beforeCommit()
    const versao = ciclo.versao
    const t0 = performance.now()
    const { buildPptx } = await import('./salvarPptx.js')
    const { bytes, warnings } = await buildPptx({ title: DocFile.title })
    const t1 = performance.now()
    const r = await saveFile(bytes, `${DocFile.title}.pptx`, FILE_TYPES, alvo)
    const gravacao = { escritaMs: Math.round(t1 - t0), gravacaoMs: Math.round(performance.now() - t1) }
    if (!r) {
      fileHooks.saveState(S.dirty ? 'Não salvo' : estadoDoArquivo())
      fileHooks.aberto('salvar-cancelado')
      return false
    }
    if (!alvo || r.name !== alvo.name) DocFile.imported = false
    DocFile.ref = { name: r.name, ...(r.path ? { path: r.path } : {}), ...(r.handle ? { handle: r.handle } : {}) }
    DocFile.title = titleFromName(r.name)
    fileHooks.setTitle(DocFile.title)
    // What changed while the file was being written is not in it.
    S.dirty = ciclo.versao !== versao
    ganchoRecuperacao.salvou()
    if (S.dirty) ganchoRecuperacao.alterou()
    addRecent()
    await writeDraft()
    fileHooks.saveState(estadoDoArquivo())
    fileHooks.toast(isDesktop ? 'Apresentação salva' : `Apresentação salva: ${r.name}`)
    if (warnings?.length) fileHooks.toast(warnings[0])
    fileHooks.aberto('salvo', { caminho: r.path ?? null, ...gravacao })
    emit('view')
    return true
  } catch (erro) {
    fileHooks.saveState('Erro ao salvar')
    fileHooks.aberto('erro-salvar', { mensagem: detalheErro(erro) })
    await mensagem('Não foi possível salvar', `<p>${esc(textoDoErro(erro, 'A apresentação não pôde ser gravada.'))}</p>`)
    return false
  }
}

/**
 * Saves as .pptx (asking for a place when the document has no file or for
 * save-as); true when saved. One save at a time: a second call while one
 * runs gets the running one.
 */
export function savePresentation(saveAs = false) {
  ciclo.salvando ??= salvar(saveAs).finally(() => { ciclo.salvando = null })
  return ciclo.salvando
}

/** The title bar's rename: a new name for the document (the file keeps its own). */
export async function renamePresentation() {
  const r = await dialog({ title: 'Nome da apresentação', fields: [{ id: 'nome', label: 'Nome:', value: DocFile.title }] })
  const nome = r?.nome?.trim()
  if (!nome) return false
  DocFile.title = nome
  fileHooks.setTitle(nome)
  scheduleDraft()
  return true
}

/**
 * The window's close request: an unchanged document lets the window close;
 * otherwise the question decides (Salvar / Não salvar / Cancelar).
 */
export async function aoFechar({ segurar }, { destruir, guardarAgora }) {
  if (!S.dirty) {
    await writeDraft()
    return
  }
  segurar()
  // While the question waits, the draft takes the latest changes: a program
  // killed now still gives them back at the next start.
  writeDraft()
  const r = await choose('Fechar', `<p>Deseja salvar as alterações em “${esc(DocFile.title)}”?</p>`, [
    { id: 'save', label: 'Salvar', primary: true },
    { id: 'discard', label: 'Não salvar' },
    { id: 'cancel', label: 'Cancelar' },
  ])
  if (r === 'save') {
    await savePresentation(false)
    if (!S.dirty) await destruir()
  } else if (r === 'discard') {
    try { await guardarAgora() } catch { /* the draft still holds it */ }
    await writeDraft()
    await destruir()
  }
}
