// The floating find and replace panel of the presentation editor: it goes
// through the matches of the search engine (localizar.js), opening each in
// the text editor with its characters selected, and replaces the current
// match or every occurrence, one undo step each.
import { h } from '../shared/marcacao.js'
import { S, commit, gotoSlide, setSel } from './documento.js'
import { enterEdit, exitEdit, getEditor } from './tela.js'
import { findAll, replaceEverywhere, replaceMatch, shownOffset } from './localizar.js'
import { dataCurta } from './textoHtml.js'

// The last matches found and the current one: they outlive the panel.
const estado = { achados: [], atual: -1, painel: null }

/** The matches last found and the current index (-1 before the first "Localizar Próxima"). */
export const findState = () => ({ matches: estado.achados.map((a) => ({ ...a })), current: estado.atual })

// A field as the editor shows it.
const textoDoCampo = (run) => {
  if (run.fld === 'slidenum') return '‹#›'
  return typeof run.t === 'string' && run.t !== '' ? run.t : dataCurta()
}

/**
 * Selects the match's characters in the open editor. Offsets of the
 * searchable text pass through each field's shown text, so a match after a
 * field selects the matched characters.
 */
function selecionarNoEditor(achado, para) {
  const ed = getEditor()
  if (!ed || !para) return
  try {
    const doc = ed.state.doc
    if (achado.para >= doc.childCount) return
    let inicio = 0
    for (let i = 0; i < achado.para; i++) inicio += doc.child(i).nodeSize
    const de = inicio + 1 + shownOffset(para, achado.start, textoDoCampo)
    const ate = inicio + 1 + shownOffset(para, achado.end, textoDoCampo)
    ed.chain().focus().setTextSelection({ from: de, to: ate }).run()
  } catch { /* the element stays in editing with the caret where it was */ }
}

function corpoDe(achado) {
  const el = S.pres.slides[achado.slide]?.els?.find((e) => e.id === achado.el)
  const corpo = achado.cell ? el?.cells?.[achado.cell[0]]?.[achado.cell[1]]?.tx : el?.tx
  return corpo?.paras?.[achado.para]
}

function info(texto) {
  const linha = estado.painel?.querySelector('.fr-info')
  if (linha) linha.textContent = texto
}

function irPara(i) {
  const n = estado.achados.length
  if (n === 0) return
  estado.atual = ((i % n) + n) % n
  const achado = estado.achados[estado.atual]
  if (S.editing) exitEdit()
  gotoSlide(achado.slide)
  setSel([achado.el])
  enterEdit(achado.el, achado.cell, 'end')
  selecionarNoEditor(achado, corpoDe(achado))
  info(`${estado.atual + 1} de ${n}`)
}

const campos = () => {
  const p = estado.painel
  return {
    busca: p?.querySelector('.fr-busca').value ?? '',
    troca: p?.querySelector('.fr-troca').value ?? '',
    maiusculas: Boolean(p?.querySelector('.fr-mai').checked),
  }
}

function recalcular() {
  const { busca, maiusculas } = campos()
  estado.achados = findAll(S.pres, busca, maiusculas)
  return estado.achados
}

/** "Localizar Próxima": the match after the current one, the first after the last. */
export function findNext() {
  // What is being typed counts: editing ends (with its own step) before the search.
  if (S.editing) exitEdit()
  if (recalcular().length === 0) return info('Nenhum resultado')
  irPara(estado.atual + 1)
}

/** "Substituir": the current match (the first when none was visited) replaced in one step "Substituir". */
export function replaceCurrent() {
  if (S.editing) exitEdit()
  if (recalcular().length === 0) return
  const i = Math.min(Math.max(estado.atual, 0), estado.achados.length - 1)
  const achado = estado.achados[i]
  const { troca } = campos()
  commit('Substituir', () => { replaceMatch(S.pres, achado, troca) })
  if (recalcular().length === 0) {
    estado.atual = -1
    return info('Nenhum resultado')
  }
  irPara(Math.min(i, estado.achados.length - 1))
}

/** "Substituir Tudo": every occurrence in one step "Substituir Tudo". */
export function replaceAll() {
  const { busca, troca, maiusculas } = campos()
  if (busca === '') return
  if (S.editing) exitEdit()
  let n = 0
  commit('Substituir Tudo', () => { n = replaceEverywhere(S.pres, busca, troca, maiusculas) })
  info(n === 0 ? 'Nenhum resultado' : `${n} substituição(ões) feita(s)`)
}

/** Closes the panel when it is open. */
export function closeFindDialog() {
  estado.painel?.remove()
  estado.painel = null
}

// The text selected in the editor when it holds no line break, else ''.
function textoSelecionado() {
  const ed = getEditor()
  if (!ed) return ''
  const { from, to } = ed.state.selection
  if (from === to) return ''
  const texto = ed.state.doc.textBetween(from, to, '\n', '\n')
  return texto.includes('\n') ? '' : texto
}

/** Opens the panel, in replace mode when `substituir`; an open panel is closed first. */
export function openFindDialog(substituir = false) {
  const inicial = textoSelecionado()
  closeFindDialog()
  const oculto = substituir ? '' : ' hidden'
  const painel = h(`<div class="find-pane" role="dialog" aria-label="${substituir ? 'Substituir' : 'Localizar'}">
  <div class="fr-head"><span class="t">${substituir ? 'Substituir' : 'Localizar'}</span><button type="button" class="x fr-x" title="Fechar">✕</button></div>
  <label class="fr-r">Localizar:<input type="text" class="fr-busca" spellcheck="false"></label>
  <label class="fr-r"${oculto}>Substituir por:<input type="text" class="fr-troca" spellcheck="false"></label>
  <label class="fr-c"><input type="checkbox" class="fr-mai"> Diferenciar maiúsculas de minúsculas</label>
  <div class="fr-info" aria-live="polite"></div>
  <div class="fr-btns">
    <button type="button" class="primary fr-prox">Localizar Próxima</button>
    <button type="button" class="fr-subst"${oculto}>Substituir</button>
    <button type="button" class="fr-tudo"${oculto}>Substituir Tudo</button>
    <button type="button" class="fr-fechar">Fechar</button>
  </div>
</div>`)
  estado.painel = painel
  const busca = painel.querySelector('.fr-busca')
  busca.value = inicial
  // Keys and presses in the panel belong to it, never to the canvas or the
  // thumbnails; the keyboard map's Ctrl (Cmd) keys and F5 still reach the page.
  painel.addEventListener('mousedown', () => { S.zone = 'other' })
  painel.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      e.preventDefault()
      closeFindDialog()
    } else if (e.key === 'Enter') {
      e.preventDefault()
      findNext()
    }
    if (!(e.key === 'F5' || e.ctrlKey || e.metaKey) || e.key === 'Enter' || e.key === 'Escape') e.stopPropagation()
  })
  painel.addEventListener('click', (e) => {
    const b = e.target.closest('button')
    if (!b) return
    if (b.classList.contains('fr-prox')) findNext()
    else if (b.classList.contains('fr-subst')) replaceCurrent()
    else if (b.classList.contains('fr-tudo')) replaceAll()
    else if (b.classList.contains('fr-fechar') || b.classList.contains('fr-x')) closeFindDialog()
  })
  document.body.append(painel)
  S.zone = 'other'
  busca.focus()
  busca.select()
  return painel
}
