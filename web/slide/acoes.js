// SlideActions: every change the editor makes to slides and whole elements —
// slides, elements, tables, theme, slide size, header and footer, entrance
// animations — each one commit of the store with its Portuguese undo label,
// and the editor's internal clipboard. Text inside a shape is the text box
// editor's. `criarSlideActions` binds the operations to one store; the page
// uses those bound to its own store (the exports below).

import * as paginaStore from './documento.js'
import { cloneElement, cloneSlide, deepCopy, newImage, newShape, newTable, newTextBox, DEFAULT_INSETS, resolveColor, uid } from './modelo.js'
import { LAYOUT_MAP, layoutPlaceholderBox, slideFromLayout, switchLayout } from './layouts.js'
import { buildTheme } from './temas.js'
import { bodyText, isBodyEmpty } from './texto.js'
import { moveSlideAnimation, setSlideAnimation } from './animacoes.js'
import { alignOffsets, boundingBox, distributeOffsets, unionBox } from './acoesGeometria.js'
import { deleteCol, deleteRow, insertCol, insertRow, mergeRange, resizeTable, splitAt } from './acoesTabela.js'

export { alignOffsets, distributeOffsets, snapOffsets, boundingBox } from './acoesGeometria.js'
export { resizeTable } from './acoesTabela.js'
export { resolveColor, uid, LAYOUT_MAP }

/** Offset of each successive paste, and of a duplicate, in pixels. */
const DESLOCAMENTO = 16

/** Smallest width or height `setSize` gives an element that is not a table. */
const MENOR_LADO = 4

/** The header and footer boxes on a 12192000 x 6858000 EMU page, and their alignment. */
const CAIXAS_DE_RODAPE = Object.freeze({
  date: { idx: 10, al: 'l', box: [838200, 6356350, 2743200, 365125] },
  footer: { idx: 11, al: 'c', box: [4038600, 6356350, 4114800, 365125] },
  num: { idx: 12, al: 'r', box: [8610600, 6356350, 2743200, 365125] },
})
const EMU_W = 12192000
const EMU_H = 6858000
const TIPOS_DE_RODAPE = new Set(Object.keys(CAIXAS_DE_RODAPE))

/** The placeholder that shows when the clipboard's text would otherwise be empty. */
const ESPACO_ZERO = '\u200B'

const umaCasa = (v) => Math.round(v * 10) / 10
const ehPlaceholderDeTexto = (el) => el.type === 'shape' && el.ph && el.ph.type !== 'pic'

/** The operations of the slide actions acting on `store` (a SlideStore), with their own clipboard. */
export function criarSlideActions(store) {
  const { S } = store
  /** The internal clipboard; it outlives the documents loaded into the store. */
  const clip = { els: [], slides: undefined, media: {}, sig: '', at: 0 }

  const slides = () => S.pres.slides
  const anunciar = () => store.emit('select')

  // The target slides: the selected ones when there are any, else the current one.
  function alvos() {
    const lista = S.slideSel.length > 0 ? S.slideSel : [S.cur]
    return [...new Set(lista)].filter((i) => Number.isInteger(i) && i >= 0 && i < slides().length).sort((a, b) => a - b)
  }

  // Valid distinct slide indices of a list, ascending.
  function indices(lista) {
    return [...new Set(lista ?? [])].filter((i) => Number.isInteger(i) && i >= 0 && i < slides().length).sort((a, b) => a - b)
  }

  // ---- Slides ----

  // Makes the `n` slides from index `pos` the selected ones, the first current.
  function selecionarSlides(pos, n) {
    S.cur = pos
    S.slideSel = Array.from({ length: n }, (_, k) => pos + k)
    S.anchor = pos
  }

  // Inserts `novos` at `pos`, selects them and clears the element selection.
  function inserirSlides(pos, novos) {
    slides().splice(pos, 0, ...novos)
    selecionarSlides(pos, novos.length)
    S.sel = []
  }

  function addSlide(layout, index) {
    const atual = slides()[S.cur]
    let id = layout
    if (id == null) id = !atual ? 'titleContent' : atual.layout === 'title' ? 'titleContent' : atual.layout
    const pos = Math.min(Math.max(Number.isInteger(index) ? index : (atual ? S.cur + 1 : 0), 0), slides().length)
    store.commit('Novo Slide', () => inserirSlides(pos, [slideFromLayout(id, S.pres)]))
    anunciar()
  }

  function duplicateSlides(lista) {
    const ids = indices(lista)
    if (ids.length === 0) return
    const pos = ids.at(-1) + 1
    store.commit('Duplicar Slide', () => inserirSlides(pos, ids.map((i) => cloneSlide(slides()[i]))))
    anunciar()
  }

  function deleteSlides(lista) {
    const ids = indices(lista)
    if (ids.length === 0) return
    store.commit('Excluir Slide', () => {
      const fora = new Set(ids)
      S.pres.slides = slides().filter((_, i) => !fora.has(i))
      if (slides().length === 0) slides().push(slideFromLayout('title', S.pres))
      selecionarSlides(Math.min(ids[0], slides().length - 1), 1)
      S.sel = []
    })
    anunciar()
  }

  function moveSlides(lista, alvo) {
    const ids = indices(lista)
    if (ids.length === 0 || !Number.isFinite(alvo)) return
    store.commit('Mover Slide', () => {
      const fora = new Set(ids)
      const bloco = ids.map((i) => slides()[i])
      const resto = slides().filter((_, i) => !fora.has(i))
      const abaixo = ids.filter((i) => i < alvo).length
      const pos = Math.min(Math.max(Math.trunc(alvo) - abaixo, 0), resto.length)
      resto.splice(pos, 0, ...bloco)
      S.pres.slides = resto
      selecionarSlides(pos, bloco.length)
    })
    anunciar()
  }

  function hideSlides(lista) {
    const ids = indices(lista)
    if (ids.length === 0) return
    const mostrar = ids.every((i) => slides()[i].hidden === true)
    store.commit(mostrar ? 'Reexibir Slide' : 'Ocultar Slide', () => {
      for (const i of ids) {
        if (mostrar) delete slides()[i].hidden
        else slides()[i].hidden = true
      }
    })
  }

  function setLayout(id) {
    const ids = alvos()
    if (ids.length === 0 || !LAYOUT_MAP[id]) return
    store.commit('Layout', () => {
      for (const i of ids) switchLayout(slides()[i], id, S.pres)
      S.sel = []
    })
  }

  function resetSlide() {
    const ids = alvos()
    if (ids.length === 0) return
    store.commit('Redefinir Slide', () => {
      for (const i of ids) {
        const slide = slides()[i]
        switchLayout(slide, slide.layout, S.pres, true)
        for (const el of slide.els ?? []) if (el.ph && el.ph.type !== 'pic') delete el.rot
      }
    })
  }

  function setNotes(index, texto) {
    const slide = slides()[index]
    const novo = String(texto ?? '')
    if (!slide || (slide.notes ?? '') === novo) return
    store.commit('Anotações', () => { slide.notes = novo }, { coalesce: true })
  }

  function setBackground(bg, all = false) {
    if (all) {
      store.commit('Plano de Fundo', () => {
        if (bg == null) delete S.pres.theme.bg
        else S.pres.theme.bg = deepCopy(bg)
        for (const slide of slides()) delete slide.bg
      })
      return
    }
    const ids = alvos()
    if (ids.length === 0) return
    store.commit('Plano de Fundo', () => {
      for (const i of ids) {
        if (bg == null) delete slides()[i].bg
        else slides()[i].bg = deepCopy(bg)
      }
    })
  }

  function setSlideSize(w, h, mode = 'keep') {
    const W0 = S.pres.w
    const H0 = S.pres.h
    if (!(Number.isFinite(w) && Number.isFinite(h) && w > 0 && h > 0 && W0 > 0 && H0 > 0)) return
    if (w === W0 && h === H0) return
    const sx = w / W0
    const sy = h / H0
    const s = Math.min(sx, sy)
    store.commit('Tamanho do Slide', () => {
      for (const slide of slides()) {
        for (const el of slide.els ?? []) {
          if (mode === 'scale') {
            el.x *= sx; el.w *= sx; el.y *= sy; el.h *= sy
            if (el.type === 'table') {
              el.cols = el.cols.map((v) => v * sx)
              el.rows = el.rows.map((v) => v * sy)
            }
          } else {
            el.x = el.x * s + (w - W0 * s) / 2
            el.y = el.y * s + (h - H0 * s) / 2
            el.w *= s; el.h *= s
            if (el.type === 'table') {
              el.cols = el.cols.map((v) => v * s)
              el.rows = el.rows.map((v) => v * s)
            }
            if (mode === 'keep' && el.type === 'shape' && el.tx) escalarFontes(el.tx, s)
          }
        }
        delete slide.deco
      }
      S.pres.w = w
      S.pres.h = h
      for (const slide of slides()) {
        for (const el of slide.els ?? []) {
          if (!el.ph || el.rot) continue
          const caixa = layoutPlaceholderBox(slide.layout, el, S.pres)
          if (!caixa) continue
          Object.assign(el, caixa)
          if (mode === 'keep' && el.tx) escalarFontes(el.tx, 1 / s)
        }
      }
    })
  }

  function copySlides(lista) {
    const ids = indices(lista)
    if (ids.length === 0) return ''
    const copias = ids.map((i) => deepCopy(slides()[i]))
    clip.slides = copias
    clip.els = []
    clip.media = {}
    for (const slide of copias) {
      for (const el of [...(slide.els ?? []), ...(slide.deco ?? [])]) guardarMidia(el.type === 'image' ? el.src : null)
      if (slide.bg?.k === 'img') guardarMidia(slide.bg.id)
    }
    clip.sig = assinatura(copias.map((slide) => (slide.els ?? [])
      .filter((el) => el.type === 'shape' && el.tx).map((el) => bodyText(el.tx)).filter(Boolean).join(' ')))
    return clip.sig
  }

  function pasteSlides() {
    if (!clip.slides || clip.slides.length === 0) return false
    const pos = slides().length === 0 ? 0 : S.cur + 1
    store.commit('Colar Slide', () => {
      restaurarMidia()
      inserirSlides(pos, clip.slides.map((slide) => cloneSlide(slide)))
    })
    anunciar()
    return true
  }

  // ---- Elements ----

  const slideAtual = () => slides()[S.cur]
  const selecionados = () => store.selEls()

  function insertEls(els, label = 'Inserir') {
    const slide = slideAtual()
    if (!slide || !Array.isArray(els) || els.length === 0) return
    store.commit(label, () => {
      slide.els ??= []
      slide.els.push(...els)
      S.sel = els.map((el) => el.id)
      S.cell = null
    })
    anunciar()
  }

  const finitos = (...v) => v.every(Number.isFinite)

  function addTextBox(x, y, w = 0, h = 0) {
    if (!slideAtual() || !finitos(x, y, w, h)) return null
    const el = newTextBox(x, y, w > 20 ? w : 80, h > 10 ? h : 40)
    el.name = 'CaixaDeTexto'
    el.tx.auto = 'grow'
    el.tx.wrap = w > 20
    insertEls([el], 'Caixa de Texto')
    return el
  }

  function addShape(preset, x, y, w, h) {
    if (!slideAtual() || !finitos(x, y, w, h)) return null
    const el = newShape(preset, x, y, w, h)
    insertEls([el], 'Inserir Forma')
    return el
  }

  // The first shape of the current slide that `teste` accepts, preferring the
  // selected ones; without a selection, the first one `semSelecao` accepts.
  function placeholderAlvo(teste, semSelecao = teste) {
    const els = slideAtual()?.els ?? []
    if (S.sel.length > 0) return els.find((el) => S.sel.includes(el.id) && teste(el)) ?? null
    return els.find(semSelecao) ?? null
  }

  const corpoVazio = (el) => el.type === 'shape' && el.ph?.type === 'body' && isBodyEmpty(el.tx)

  // Removes the placeholder `alvo` and puts `el` on top, selected.
  function trocarEInserir(label, alvo, el) {
    const slide = slideAtual()
    store.commit(label, () => {
      if (alvo) slide.els = slide.els.filter((e) => e !== alvo)
      slide.els.push(el)
      S.sel = [el.id]
      S.cell = null
    })
    anunciar()
  }

  function addTable(rows, cols) {
    const slide = slideAtual()
    if (!slide) return null
    slide.els ??= []
    const alvo = placeholderAlvo(corpoVazio)
    const largura = alvo ? alvo.w : Math.round(S.pres.w * 0.8)
    const t = newTable(rows, cols, 0, 0, largura)
    t.x = alvo ? alvo.x : Math.round((S.pres.w - t.w) / 2)
    t.y = alvo ? alvo.y : Math.round(S.pres.h * 0.3)
    trocarEInserir('Inserir Tabela', alvo, t)
    return t
  }

  function addImage(url, w, h, at) {
    const slide = slideAtual()
    if (!slide) return null
    slide.els ??= []
    const ehPic = (el) => el.type === 'shape' && el.ph?.type === 'pic'
    const alvo = placeholderAlvo((el) => ehPic(el) || corpoVazio(el), ehPic)
    const src = store.newMedia(url)
    const largura = Number.isFinite(w) && w > 0 ? w : 400
    const altura = Number.isFinite(h) && h > 0 ? h : 300
    const fw = alvo ? alvo.w : S.pres.w * 0.8
    const fh = alvo ? alvo.h : S.pres.h * 0.8
    const f = Math.min(1, fw / largura, fh / altura)
    const pw = Math.round(largura * f)
    const ph = Math.round(altura * f)
    let cx = S.pres.w / 2
    let cy = S.pres.h / 2
    if (alvo) { cx = alvo.x + alvo.w / 2; cy = alvo.y + alvo.h / 2 } else if (at && Number.isFinite(at.x) && Number.isFinite(at.y)) { cx = at.x; cy = at.y }
    const el = newImage(src, Math.round(cx - pw / 2), Math.round(cy - ph / 2), pw, ph)
    trocarEInserir('Inserir Imagem', alvo, el)
    return el
  }

  function deleteSel() {
    const els = selecionados()
    if (els.length === 0) return
    const slide = slideAtual()
    store.commit('Excluir', () => {
      const ficam = new Set()
      for (const el of els) {
        if (ehPlaceholderDeTexto(el) && !isBodyEmpty(el.tx)) {
          el.tx.paras = [{ runs: [] }]
          ficam.add(el)
        }
      }
      const fora = new Set(els.filter((el) => !ficam.has(el)))
      slide.els = slide.els.filter((el) => !fora.has(el))
      S.sel = S.sel.filter((id) => [...ficam].some((el) => el.id === id))
    })
    anunciar()
  }

  function duplicateSel() {
    const els = selecionados()
    if (els.length === 0) return
    const slide = slideAtual()
    store.commit('Duplicar', () => {
      const copias = els.map((el) => {
        const copia = cloneElement(el)
        copia.x += DESLOCAMENTO
        copia.y += DESLOCAMENTO
        delete copia.ph
        return copia
      })
      slide.els.push(...copias)
      S.sel = copias.map((el) => el.id)
    })
    anunciar()
  }

  // Commits `change(els)` over the selected elements under `label`; nothing without a selection.
  function sobreSelecao(label, change, opcoes) {
    const els = selecionados()
    if (els.length === 0) return
    store.commit(label, () => change(els), opcoes)
  }

  function moveSel(dx, dy, label = 'Mover') {
    if (!Number.isFinite(dx) || !Number.isFinite(dy)) return
    sobreSelecao(label, (els) => {
      for (const el of els) { el.x += dx; el.y += dy }
    }, { coalesce: true })
  }

  function reorder(dir) {
    const slide = slideAtual()
    sobreSelecao('Ordem', () => {
      const sel = new Set(S.sel)
      const els = slide.els
      const escolhidos = els.filter((el) => sel.has(el.id))
      const outros = els.filter((el) => !sel.has(el.id))
      if (dir === 'front') slide.els = [...outros, ...escolhidos]
      else if (dir === 'back') slide.els = [...escolhidos, ...outros]
      else if (dir === 'fwd') {
        for (let i = els.length - 2; i >= 0; i--) {
          if (sel.has(els[i].id) && !sel.has(els[i + 1].id)) [els[i], els[i + 1]] = [els[i + 1], els[i]]
        }
      } else {
        for (let i = 1; i < els.length; i++) {
          if (sel.has(els[i].id) && !sel.has(els[i - 1].id)) [els[i], els[i - 1]] = [els[i - 1], els[i]]
        }
      }
    })
  }

  // Moves each element by its offset.
  function aplicarOffsets(els, offsets) {
    els.forEach((el, i) => { el.x += offsets[i].dx; el.y += offsets[i].dy })
  }

  function alignSel(edge, toSlide = false) {
    sobreSelecao('Alinhar', (els) => {
      const R = toSlide || els.length === 1
        ? { x: 0, y: 0, w: S.pres.w, h: S.pres.h }
        : unionBox(els.map(boundingBox))
      aplicarOffsets(els, alignOffsets(els, edge, R))
    })
  }

  function distributeSel(axis) {
    const els = selecionados()
    if (els.length < 3) return
    store.commit('Distribuir', () => aplicarOffsets(els, distributeOffsets(els, axis)))
  }

  function rotateSel(graus) {
    if (!Number.isFinite(graus)) return
    sobreSelecao('Girar', (els) => {
      for (const el of els) {
        if (el.geom === 'line') continue
        const r = ((((Number.isFinite(el.rot) ? el.rot : 0) + graus) % 360) + 360) % 360
        if (r === 0) delete el.rot
        else el.rot = r
      }
    })
  }

  function flipSel(axis) {
    const campo = axis === 'h' ? 'fh' : 'fv'
    sobreSelecao('Inverter', (els) => {
      for (const el of els) {
        if (el.type === 'table') continue
        if (el[campo]) delete el[campo]
        else el[campo] = true
      }
    })
  }

  function setSize(w, h) {
    const valido = (v) => Number.isFinite(v)
    sobreSelecao('Tamanho', (els) => {
      for (const el of els) {
        if (el.type === 'table') resizeTable(el, valido(w) ? w : el.w, valido(h) ? h : el.h)
        else {
          if (valido(w)) el.w = Math.max(MENOR_LADO, w)
          if (valido(h)) el.h = Math.max(MENOR_LADO, h)
        }
      }
    })
  }

  function setFill(fill) {
    const cor = fill?.k === 'solid' ? fill.c : null
    const els = selecionados()
    if (S.cell && els.length === 1 && els[0].type === 'table') {
      const t = els[0]
      const [r1, c1, r2, c2] = faixa()
      store.commit('Preenchimento', () => {
        for (let r = r1; r <= r2; r++) for (let c = c1; c <= c2; c++) if (t.cells[r]?.[c]) t.cells[r][c].fill = cor
      })
      return
    }
    sobreSelecao('Preenchimento', (lista) => {
      for (const el of lista) {
        if (el.type === 'shape') el.fill = fill == null ? null : deepCopy(fill)
        else if (el.type === 'table') for (const linha of el.cells) for (const cel of linha) cel.fill = cor
      }
    })
  }

  function setLine(ln) {
    sobreSelecao('Contorno', (els) => {
      for (const el of els) {
        if (el.type === 'table') continue
        if (ln == null) { el.ln = null; continue }
        const velho = el.ln ?? {}
        const novo = { c: velho.c ?? 'accent1~-50', w: velho.w ?? 1 }
        for (const campo of ['dash', 'head', 'tail']) if (velho[campo] !== undefined) novo[campo] = velho[campo]
        el.ln = { ...novo, ...deepCopy(ln) }
      }
    })
  }

  function toggleShadow() {
    const els = selecionados().filter((el) => el.type !== 'table')
    if (els.length === 0) return
    const tirar = els.every((el) => el.shadow === true)
    store.commit('Sombra', () => {
      for (const el of els) {
        if (tirar) delete el.shadow
        else el.shadow = true
      }
    })
  }

  // ---- Clipboard ----

  function guardarMidia(id) {
    if (id && S.pres.media?.[id] !== undefined) clip.media[id] = S.pres.media[id]
  }

  function restaurarMidia() {
    S.pres.media ??= {}
    for (const [id, dados] of Object.entries(clip.media)) if (!Object.hasOwn(S.pres.media, id)) S.pres.media[id] = dados
  }

  function assinatura(linhas) {
    return linhas.join('\n').trim() || ESPACO_ZERO
  }

  function copyEls() {
    const els = selecionados()
    if (els.length === 0) return ''
    clip.els = els.map(deepCopy)
    clip.slides = undefined
    clip.media = {}
    clip.at = 0
    for (const el of clip.els) if (el.type === 'image') guardarMidia(el.src)
    clip.sig = assinatura(clip.els.map((el) => {
      if (el.type === 'table') return 'tabela'
      if (el.type === 'image') return 'imagem'
      return bodyText(el.tx)
    }))
    return clip.sig
  }

  function cutEls() {
    if (selecionados().length === 0) return ''
    const sig = copyEls()
    const slide = slideAtual()
    store.commit('Recortar', () => {
      const fora = new Set(S.sel)
      slide.els = slide.els.filter((el) => !fora.has(el.id))
      S.sel = []
    })
    anunciar()
    return sig
  }

  function pasteEls() {
    const slide = slideAtual()
    if (clip.els.length === 0 || !slide) return false
    clip.at += 1
    store.commit('Colar', () => {
      restaurarMidia()
      slide.els ??= []
      const copias = []
      for (const el of clip.els) {
        const copia = cloneElement(el)
        copia.x += DESLOCAMENTO * clip.at
        copia.y += DESLOCAMENTO * clip.at
        if (copia.ph && slide.els.some((o) => o.ph?.type === copia.ph.type && o.ph?.idx === copia.ph.idx)) delete copia.ph
        slide.els.push(copia)
        copias.push(copia)
      }
      S.sel = copias.map((el) => el.id)
      S.cell = null
    })
    anunciar()
    return true
  }

  // ---- Theme ----

  function applyTheme(id, variant = 0) {
    store.commit('Tema', () => {
      S.pres.theme = buildTheme(id, variant)
      for (const slide of slides()) delete slide.deco
    })
  }

  function applyVariant(variant) {
    const tema = S.pres.theme ?? {}
    applyTheme(tema.decor ?? tema.id ?? 'office', variant)
  }

  function setThemeColors(cores) {
    if (!cores || typeof cores !== 'object') return
    store.commit('Cores do Tema', () => { Object.assign(S.pres.theme.colors, cores) })
  }

  function setThemeFonts(major, minor) {
    store.commit('Fontes do Tema', () => {
      S.pres.theme.major = major
      S.pres.theme.minor = minor
    })
  }

  // ---- Tables ----

  function selTable() {
    const els = selecionados()
    return els.length === 1 && els[0].type === 'table' ? els[0] : null
  }

  // [top, left, bottom, right] of the cell range; all 0 without one.
  function faixa() {
    if (!Array.isArray(S.cell)) return [0, 0, 0, 0]
    const inteiro = (v) => (Number.isInteger(v) ? v : 0)
    const [a, b, c = a, d = b] = S.cell.map(inteiro)
    return [Math.min(a, c), Math.min(b, d), Math.max(a, c), Math.max(b, d)]
  }

  // The cell range of the single cell (r, c), held inside the table.
  function celulaUnica(t, r, c) {
    const [r1, c1] = [Math.min(r, t.rows.length - 1), Math.min(c, t.cols.length - 1)]
    return [r1, c1, r1, c1]
  }

  function tableCmd(cmd) {
    const t = selTable()
    if (!t || t.rows.length === 0 || t.cols.length === 0) return
    // A range left over from a larger table is held inside this one.
    const dentro = (v, n) => Math.min(Math.max(v, 0), n - 1)
    const [a, b, c, d] = faixa()
    const [top, bottom] = [dentro(a, t.rows.length), dentro(c, t.rows.length)]
    const [left, right] = [dentro(b, t.cols.length), dentro(d, t.cols.length)]
    store.commit('Tabela', () => {
      switch (cmd) {
        case 'rowAbove': insertRow(t, top); break
        case 'rowBelow': insertRow(t, bottom + 1); break
        case 'colLeft': insertCol(t, left); break
        case 'colRight': insertCol(t, right + 1); break
        case 'rowDelete':
          for (let r = bottom; r >= top; r--) deleteRow(t, r)
          S.cell = celulaUnica(t, top, left)
          break
        case 'colDelete':
          for (let c = right; c >= left; c--) deleteCol(t, c)
          S.cell = celulaUnica(t, top, left)
          break
        case 'cellMerge':
          if (S.cell) mergeRange(t, top, left, bottom, right)
          break
        case 'cellSplit': splitAt(t, top, left); break
        default: break
      }
    })
  }

  function tableDelete() {
    const t = selTable()
    if (!t) return
    const slide = slideAtual()
    store.commit('Excluir Tabela', () => {
      slide.els = slide.els.filter((el) => el !== t)
      S.sel = []
      S.cell = null
    })
    anunciar()
  }

  // ---- Header and footer ----

  function readHF(slide) {
    const achar = (tipo) => (slide?.els ?? []).find((el) => el.ph?.type === tipo && el.tx)
    const data = achar('date')
    let date = false
    if (data) {
      const run = data.tx.paras?.[0]?.runs?.[0]
      date = !run || run.fld || !run.t ? 'auto' : run.t
    }
    const rodape = achar('footer')
    return { date, num: Boolean(achar('num')), footer: rodape ? bodyText(rodape.tx) : false, skipTitle: false }
  }

  // A new header or footer placeholder of type `tipo` holding `run`.
  function novoRodape(tipo, run) {
    const { idx, al, box: [x, y, w, h] } = CAIXAS_DE_RODAPE[tipo]
    return {
      id: uid(), type: 'shape', geom: 'rect', fill: null, ln: null,
      x: (x / EMU_W) * S.pres.w, y: (y / EMU_H) * S.pres.h, w: (w / EMU_W) * S.pres.w, h: (h / EMU_H) * S.pres.h,
      ph: { type: tipo, idx },
      tx: {
        paras: [{ al, runs: [run] }], anchor: 'm', ins: [...DEFAULT_INSETS], wrap: true,
        base: { sz: 12, c: 'tx1~+50', al },
      },
    }
  }

  function applyHF(settings = {}, all = false) {
    const ids = all ? slides().map((_, i) => i) : alvos()
    if (ids.length === 0) return
    store.commit('Cabeçalho e Rodapé', () => {
      for (const i of ids) {
        const slide = slides()[i]
        slide.els = (slide.els ?? []).filter((el) => !(el.type === 'shape' && TIPOS_DE_RODAPE.has(el.ph?.type)))
        if (settings.skipTitle && slide.layout === 'title') continue
        if (settings.date) {
          slide.els.push(novoRodape('date', settings.date === 'auto' ? { fld: 'datetime', t: '' } : { t: String(settings.date) }))
        }
        if (typeof settings.footer === 'string' && settings.footer !== '') slide.els.push(novoRodape('footer', { t: settings.footer }))
        if (settings.num) slide.els.push(novoRodape('num', { fld: 'slidenum', t: '‹#›' }))
      }
      S.sel = []
    })
  }

  // ---- Animations ----

  function setAnimation(eff, opcoes = {}) {
    const slide = slideAtual()
    sobreSelecao('Animação', (els) => {
      for (const el of els) setSlideAnimation(slide, el.id, eff, opcoes)
    })
  }

  function tweakAnimation(campos) {
    const slide = slideAtual()
    const sel = new Set(S.sel)
    if (!slide?.anims?.some((a) => sel.has(a.el))) return
    store.commit('Animação', () => {
      slide.anims = slide.anims.map((a) => (sel.has(a.el) ? { ...a, ...deepCopy(campos) } : a))
    })
  }

  function reorderAnimation(delta) {
    const els = selecionados()
    if (els.length !== 1) return
    const slide = slideAtual()
    store.commit('Reordenar Animação', () => { moveSlideAnimation(slide, els[0].id, delta) })
  }

  return {
    clip,
    addSlide, duplicateSlides, deleteSlides, moveSlides, hideSlides, setLayout, resetSlide, setNotes,
    setBackground, setSlideSize, copySlides, pasteSlides,
    insertEls, addTextBox, addShape, addTable, addImage, deleteSel, duplicateSel, moveSel, reorder, alignSel,
    distributeSel, rotateSel, flipSel, setSize, setFill, setLine, toggleShadow, copyEls, cutEls, pasteEls,
    applyTheme, applyVariant, setThemeColors, setThemeFonts, selTable, tableCmd, tableDelete, readHF, applyHF,
    setAnimation, tweakAnimation, reorderAnimation,
    gotoSlide: store.gotoSlide, setSel: store.setSel,
  }
}

// Font sizes of a shape's text multiplied by `f`: runs to one decimal and at
// least 1 pt, the base size and per-level sizes to one decimal.
function escalarFontes(tx, f) {
  for (const para of tx.paras ?? []) {
    for (const run of para.runs ?? []) if (Number.isFinite(run.sz)) run.sz = Math.max(1, umaCasa(run.sz * f))
  }
  if (tx.base) {
    if (Number.isFinite(tx.base.sz)) tx.base.sz = umaCasa(tx.base.sz * f)
    if (Array.isArray(tx.base.szs)) tx.base.szs = tx.base.szs.map((v) => (Number.isFinite(v) ? umaCasa(v * f) : v))
  }
}

// The page's actions, on the page's store.
export const SlideActions = criarSlideActions(paginaStore)
export const {
  clip, addSlide, duplicateSlides, deleteSlides, moveSlides, hideSlides, setLayout, resetSlide, setNotes,
  setBackground, setSlideSize, copySlides, pasteSlides,
  insertEls, addTextBox, addShape, addTable, addImage, deleteSel, duplicateSel, moveSel, reorder, alignSel,
  distributeSel, rotateSel, flipSel, setSize, setFill, setLine, toggleShadow, copyEls, cutEls, pasteEls,
  applyTheme, applyVariant, setThemeColors, setThemeFonts, selTable, tableCmd, tableDelete, readHF, applyHF,
  setAnimation, tweakAnimation, reorderAnimation, gotoSlide, setSel,
} = SlideActions
