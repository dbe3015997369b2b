// SlideTextEditor: the rich-text editor placed over a shape's or a table
// cell's text while it is edited — its schema, the conversion of a text body
// into an editor document and back, the bullets drawn while editing, Tab and
// Shift-Tab — and every text formatting operation, which acts inside the
// editor while text is edited and on whole text bodies (one commit) when
// shapes or table cells are merely selected. The canvas (tela.js) creates
// and destroys the editors and keeps `ActiveText`.
import { Editor, Extension, Mark } from '@tiptap/core'
import { StarterKit } from '@tiptap/starter-kit'
import { Paragraph } from '@tiptap/extension-paragraph'
import { Highlight } from '@tiptap/extension-highlight'
import { Subscript } from '@tiptap/extension-subscript'
import { Superscript } from '@tiptap/extension-superscript'
import { Plugin, PluginKey, TextSelection } from '@tiptap/pm/state'
import { Decoration, DecorationSet } from '@tiptap/pm/view'
import { isFontInstalled } from '../shared/uiComum.js'
import { S, commit, selEls } from './documento.js'
import { insertEls } from './acoes.js'
import { newTextBox } from './modelo.js'
import { resolveColor } from './cores.js'
import { corLiteral, familiaSegura } from './filtros.js'
import { listLabels, resolveFont, resolveParagraph, rotuloEGlifo } from './texto.js'
import { dataCurta, fontStack, paraStyle } from './textoHtml.js'

/** The 24 sizes offered and used for growing and shrinking, in points. */
export const FONT_SIZES = Object.freeze([8, 9, 10, 10.5, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 44, 48, 54, 60, 66, 72, 80, 88, 96])

/** The fonts that may be offered, when the machine has them. */
export const FONT_LIST = Object.freeze([
  'Arial', 'Arial Narrow', 'Bookman Old Style', 'Calibri', 'Calibri Light', 'Cambria', 'Candara', 'Century Gothic',
  'Comic Sans MS', 'Consolas', 'Courier New', 'Garamond', 'Georgia', 'Helvetica', 'Helvetica Neue', 'Impact',
  'Lucida Sans', 'Palatino', 'Palatino Linotype', 'Segoe UI', 'Tahoma', 'Times New Roman', 'Trebuchet MS', 'Verdana',
])

/** The fonts of FONT_LIST this machine has, sorted; filled once by detectFonts. */
export const installedFonts = []

/** The colours the font colour and highlight buttons apply; each follows the last pick of its menu. */
export let lastFontColor = '#ff0000'
export let lastHighlight = '#ffff00'
export function setLastFontColor(cor) { lastFontColor = cor }
export function setLastHighlight(cor) { lastHighlight = cor }

/** The text being edited: the editor and the body it edits, or both null. */
export const ActiveText = { ed: null, tx: null }

// The body and theme of the editor created last: paragraphs and bullets are
// drawn against them.
const contexto = { tx: null, theme: null }

const ATRIBUTOS_DE_PARAGRAFO = ['lvl', 'al', 'bu', 'lh', 'sb', 'sa', 'ml', 'ind', 'sn']
const NIVEL_MAXIMO = 8
const ALINHAMENTO_DE_CSS = Object.freeze({ left: 'l', center: 'c', right: 'r', justify: 'j' })
const REALCE_PADRAO = '#ffff00'

// ---- Reading pasted styles ----

// The declarations of an inline style as written: property (lower case) → value.
function declaracoes(estilo) {
  const saida = new Map()
  for (const parte of String(estilo ?? '').split(';')) {
    const i = parte.indexOf(':')
    if (i <= 0) continue
    saida.set(parte.slice(0, i).trim().toLowerCase(), parte.slice(i + 1).trim())
  }
  return saida
}

const RGB = /^rgba?\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*(?:,\s*[\d.]+\s*)?\)$/i

/**
 * A pasted colour for the model: rgb(r, g, b) as lower-case #rrggbb, a colour
 * written with # as written when it is #rgb or #rrggbb; anything else null.
 */
export function corColada(valor) {
  const texto = String(valor ?? '').trim()
  const rgb = RGB.exec(texto)
  if (rgb) {
    const canais = rgb.slice(1, 4).map(Number)
    if (canais.some((c) => c > 255)) return null
    return '#' + canais.map((c) => c.toString(16).padStart(2, '0')).join('')
  }
  return corLiteral(texto)
}

/** A pasted font size in points: a pixel size * 0.75 to one decimal, any other unit as points; null when none. */
export function tamanhoColado(valor) {
  // A plain length, or the run size this editor writes itself: calc(<n>pt * var(--fs,1)).
  const texto = String(valor ?? '').trim()
  const m = /^([+-]?(?:\d+(?:\.\d+)?|\.\d+))\s*([a-z%]*)$/i.exec(texto) ??
    /^calc\(\s*(\d+(?:\.\d+)?)(pt)\s*\*\s*var\(\s*--fs\s*,\s*1\s*\)\s*\)$/i.exec(texto)
  if (!m) return null
  const n = Number(m[1])
  if (!Number.isFinite(n) || n <= 0) return null
  const pt = m[2].toLowerCase() === 'px' ? Math.round(n * 0.75 * 10) / 10 : n
  return pt > 0 && pt < 4000 ? pt : null
}

/** The first family of a pasted font-family list, unquoted, when it is a safe family name; else null. */
export function fonteColada(valor) {
  const primeira = String(valor ?? '').split(',')[0]
  return familiaSegura(primeira)
}

/** The run style {f, sz, c} a pasted span's inline style gives, or null when it sets none of them. */
export function estiloColado(estilo) {
  const d = declaracoes(estilo)
  const attrs = {
    f: d.has('font-family') ? fonteColada(d.get('font-family')) : null,
    sz: d.has('font-size') ? tamanhoColado(d.get('font-size')) : null,
    c: d.has('color') ? corColada(d.get('color')) : null,
  }
  return attrs.f == null && attrs.sz == null && attrs.c == null ? null : attrs
}

// ---- Schema ----

const numeroOuNulo = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : null)

// The SlideParagraph an editor paragraph's attributes describe (null attributes left out).
function paragrafoDeAtributos(attrs) {
  const para = {}
  for (const nome of ATRIBUTOS_DE_PARAGRAFO) if (attrs?.[nome] != null) para[nome] = attrs[nome]
  return para
}

const ParagrafoDoSlide = Paragraph.extend({
  addAttributes() {
    const atributos = {}
    for (const nome of ATRIBUTOS_DE_PARAGRAFO) atributos[nome] = { default: null, rendered: false, parseHTML: () => null }
    atributos.lvl.parseHTML = (el) => {
      const n = Number.parseInt(el.getAttribute('data-lvl') ?? '', 10)
      return Number.isInteger(n) ? Math.min(Math.max(n, 0), NIVEL_MAXIMO) : null
    }
    atributos.al.parseHTML = (el) => ALINHAMENTO_DE_CSS[el.style.textAlign] ?? null
    return atributos
  },
  renderHTML({ node }) {
    const para = paragrafoDeAtributos(node.attrs)
    return ['p', { style: paraStyle(contexto.tx, para, contexto.theme), 'data-lvl': String(numeroOuNulo(node.attrs.lvl) ?? 0) }, 0]
  },
  addKeyboardShortcuts() {
    return {
      Tab: () => tabular(this.editor, 1),
      'Shift-Tab': () => tabular(this.editor, -1),
    }
  },
})

// Tab raises the level of a bulleted paragraph, or of a plain one at its very
// start, and else types a tab; Shift-Tab lowers it. Both are consumed at the ends.
function tabular(editor, sentido) {
  const { state } = editor
  const { $from, empty } = state.selection
  const para = paragrafoDeAtributos($from.parent.attrs)
  const bullet = para.bu ?? contexto.tx?.base?.bu ?? 'none'
  const noInicio = empty && $from.parentOffset === 0
  if (sentido > 0 && bullet === 'none' && !noInicio) {
    editor.view.dispatch(state.tr.insertText('\t'))
    return true
  }
  const tr = state.tr
  let mudou = false
  state.doc.nodesBetween($from.pos, state.selection.to, (node, pos) => {
    if (node.type.name !== 'paragraph') return false
    const atual = numeroOuNulo(node.attrs.lvl) ?? 0
    const novo = Math.min(Math.max(atual + sentido, 0), NIVEL_MAXIMO)
    if (novo !== atual) {
      tr.setNodeMarkup(pos, undefined, { ...node.attrs, lvl: novo === 0 ? null : novo })
      mudou = true
    }
    return false
  })
  if (mudou) editor.view.dispatch(tr)
  return true
}

/** Run style mark: font, size in points and colour, each null when unset. */
const EstiloDeRun = Mark.create({
  name: 'rs',
  addAttributes() {
    return {
      f: { default: null, rendered: false },
      sz: { default: null, rendered: false },
      c: { default: null, rendered: false },
    }
  },
  parseHTML() {
    return [{ tag: 'span[style]', consuming: false, getAttrs: (el) => estiloColado(el.getAttribute('style')) ?? false }]
  },
  renderHTML({ mark }) {
    const { f, sz, c } = mark.attrs
    let estilo = ''
    const familia = f ? familiaSegura(resolveFont(f, contexto.theme)) : null
    if (familia) estilo += `font-family:${fontStack(familia)};`
    if (numeroOuNulo(sz) !== null) estilo += `font-size:calc(${sz}pt * var(--fs,1));`
    const cor = c ? corLiteral(resolveColor(c, contexto.theme)) : null
    if (cor) estilo += `color:${cor};`
    return ['span', estilo ? { style: estilo } : {}, 0]
  },
})

/** Field mark: a slide number or a date; typing right after a field does not join it. */
const Campo = Mark.create({
  name: 'fld',
  inclusive: false,
  priority: 1100,
  addAttributes() {
    return {
      k: {
        default: 'slidenum',
        parseHTML: (el) => el.getAttribute('data-fld') || 'slidenum',
        renderHTML: (attrs) => ({ 'data-fld': attrs.k }),
      },
    }
  },
  parseHTML() {
    return [{ tag: 'span[data-fld]', consuming: false }]
  },
  renderHTML({ HTMLAttributes }) {
    return ['span', HTMLAttributes, 0]
  },
})

/** Highlight of several colours; a pasted colour that is not a plain colour is dropped. */
const Realce = Highlight.extend({
  addAttributes() {
    return {
      color: {
        default: null,
        parseHTML: (el) => corColada(el.getAttribute('data-color')) ?? corColada(declaracoes(el.getAttribute('style')).get('background-color')),
        renderHTML: (attrs) => {
          const cor = corLiteral(resolveColor(attrs.color ?? REALCE_PADRAO, contexto.theme)) ?? REALCE_PADRAO
          return { 'data-color': cor, style: `background-color:${cor};color:inherit` }
        },
      },
    }
  },
}).configure({ multicolor: true })

/** The bullets and numbers drawn while editing, as node decorations over the paragraphs. */
export const bulletsDecoKey = new PluginKey('bulletsDeco')
const DecoracaoDeMarcadores = Extension.create({
  name: 'bulletsDeco',
  addProseMirrorPlugins() {
    return [new Plugin({
      key: bulletsDecoKey,
      props: { decorations: (state) => decoracoesDeMarcadores(state.doc) },
    })]
  },
})

function decoracoesDeMarcadores(doc) {
  if (!contexto.tx) return null
  const paras = []
  doc.forEach((node) => paras.push(paragrafoDeAtributos(node.attrs)))
  const rotulos = listLabels(contexto.tx, paras)
  const decos = []
  doc.forEach((node, pos, i) => {
    const rotulo = rotulos[i]
    if (rotulo == null || node.type.name !== 'paragraph') return
    let primeiro = null
    node.forEach((filho) => { if (!primeiro && filho.isText) primeiro = filho })
    const rs = primeiro?.marks.find((m) => m.type.name === 'rs')?.attrs
    let estilo = ''
    if (numeroOuNulo(rs?.sz) !== null) estilo += `--bsz:calc(${rs.sz}pt * var(--fs,1));`
    const cor = rs?.c ? corLiteral(resolveColor(rs.c, contexto.theme)) : null
    if (cor) estilo += `--bc:${cor};`
    decos.push(Decoration.node(pos, pos + node.nodeSize, {
      'data-bl': rotulo, 'data-bk': rotuloEGlifo(rotulo) ? 's' : 'n', ...(estilo ? { style: estilo } : {}),
    }))
  })
  return DecorationSet.create(doc, decos)
}

/** The editor's extensions, in the schema's order. */
export function textEditorExtensions() {
  return [
    StarterKit.configure({
      paragraph: false, blockquote: false, bulletList: false, orderedList: false, listItem: false, listKeymap: false,
      code: false, codeBlock: false, heading: false, horizontalRule: false, dropcursor: false, gapcursor: false,
      trailingNode: false,
      link: { openOnClick: false, autolink: true, HTMLAttributes: { rel: 'noopener noreferrer nofollow' } },
    }),
    ParagrafoDoSlide,
    Realce,
    Subscript,
    Superscript,
    EstiloDeRun,
    Campo,
    DecoracaoDeMarcadores,
  ]
}

// ---- Body ↔ document ----

/** The editor document (ProseMirror JSON) of a text body. */
export function bodyToDoc(body, theme) {
  const paras = Array.isArray(body?.paras) && body.paras.length > 0 ? body.paras : [{ runs: [] }]
  return {
    type: 'doc',
    content: paras.map((para) => {
      const attrs = {}
      for (const nome of ATRIBUTOS_DE_PARAGRAFO) attrs[nome] = para?.[nome] ?? null
      const content = []
      for (const run of Array.isArray(para?.runs) ? para.runs : []) content.push(...nosDoRun(run, theme))
      return content.length > 0 ? { type: 'paragraph', attrs, content } : { type: 'paragraph', attrs }
    }),
  }
}

function marcasDoRun(run, theme) {
  const marcas = []
  if (run.b === true) marcas.push({ type: 'bold' })
  if (run.i === true) marcas.push({ type: 'italic' })
  if (run.u === true) marcas.push({ type: 'underline' })
  if (run.s === true) marcas.push({ type: 'strike' })
  if (run.va === 'sup') marcas.push({ type: 'superscript' })
  if (run.va === 'sub') marcas.push({ type: 'subscript' })
  if (run.hl) marcas.push({ type: 'highlight', attrs: { color: run.hl } })
  if (run.href) marcas.push({ type: 'link', attrs: { href: run.href } })
  if (run.f != null || run.sz != null || run.c != null) {
    const f = run.f === 'minor' || run.f === 'major' ? resolveFont(run.f, theme) : run.f ?? null
    marcas.push({ type: 'rs', attrs: { f, sz: numeroOuNulo(run.sz), c: run.c ?? null } })
  }
  if (run.fld) marcas.push({ type: 'fld', attrs: { k: run.fld } })
  return marcas
}

function nosDoRun(run, theme) {
  if (!run || typeof run !== 'object') return []
  let texto
  if (run.fld === 'slidenum') texto = '‹#›'
  else if (run.fld === 'datetime') texto = typeof run.t === 'string' && run.t !== '' ? run.t : dataCurta()
  else texto = typeof run.t === 'string' ? run.t : ''
  if (texto === '') return []
  const marcas = marcasDoRun(run, theme)
  const nos = []
  texto.split('\n').forEach((pedaco, i) => {
    if (i > 0) nos.push({ type: 'hardBreak' })
    if (pedaco !== '') nos.push(marcas.length > 0 ? { type: 'text', text: pedaco, marks: marcas } : { type: 'text', text: pedaco })
  })
  return nos
}

const CAMPOS_DE_JUNCAO = ['b', 'i', 'u', 's', 'sz', 'c', 'f', 'hl', 'va', 'href', 'fld']

/** The paragraphs of an editor document (a ProseMirror node or its JSON). */
export function docToParas(doc) {
  const json = typeof doc?.toJSON === 'function' ? doc.toJSON() : doc
  const paras = []
  for (const no of Array.isArray(json?.content) ? json.content : []) {
    const para = paragrafoDeAtributos(no.attrs ?? {})
    if (para.lvl === 0) delete para.lvl
    const runs = []
    for (const filho of Array.isArray(no.content) ? no.content : []) {
      if (filho.type === 'hardBreak') {
        const ultimo = runs.at(-1)
        if (ultimo && !ultimo.fld) ultimo.t += '\n'
        else runs.push({ t: '\n' })
      } else if (filho.type === 'text') {
        const run = runDoTexto(filho)
        const ultimo = runs.at(-1)
        if (ultimo && !run.fld && CAMPOS_DE_JUNCAO.every((k) => ultimo[k] === run[k])) ultimo.t += run.t
        else runs.push(run)
      }
    }
    para.runs = runs
    paras.push(para)
  }
  return paras.length > 0 ? paras : [{ runs: [] }]
}

function runDoTexto(no) {
  const run = { t: no.text ?? '' }
  for (const marca of no.marks ?? []) {
    const a = marca.attrs ?? {}
    switch (marca.type) {
      case 'bold': run.b = true; break
      case 'italic': run.i = true; break
      case 'underline': run.u = true; break
      case 'strike': run.s = true; break
      case 'superscript': run.va = 'sup'; break
      case 'subscript': run.va = 'sub'; break
      case 'highlight': run.hl = a.color || REALCE_PADRAO; break
      case 'link': if (a.href != null) run.href = a.href; break
      case 'rs':
        if (a.f != null) run.f = a.f
        if (numeroOuNulo(a.sz) !== null) run.sz = a.sz
        if (a.c != null) run.c = a.c
        break
      case 'fld':
        run.fld = a.k || 'slidenum'
        run.t = ''
        break
      default: break
    }
  }
  return run
}

// ---- The editor ----

/**
 * A new editor over `host` holding the body `tx` drawn in `theme`; the body
 * and theme become the editing context. Callbacks: onUpdate() on every content
 * change, onSelection() on every selection change and transaction, onKey(e)
 * first for every key (true consumes it), onPasteImage(file) for a pasted
 * picture (true consumes the paste).
 */
export function createTextEditor(host, tx, theme, spell, { onUpdate, onSelection, onKey, onPasteImage } = {}) {
  contexto.tx = tx
  contexto.theme = theme
  return new Editor({
    element: host,
    extensions: textEditorExtensions(),
    content: bodyToDoc(tx, theme),
    editorProps: {
      attributes: { class: 'pm', spellcheck: spell === false ? 'false' : 'true', lang: 'pt-BR' },
      handleKeyDown: (_view, e) => onKey?.(e) === true,
      handlePaste: (_view, e) => {
        const arquivo = [...(e.clipboardData?.files ?? [])].find((f) => String(f.type).startsWith('image/'))
        if (!arquivo) return false
        return onPasteImage?.(arquivo) === true
      },
    },
    onUpdate: () => onUpdate?.(),
    onSelectionUpdate: () => onSelection?.(),
    onTransaction: () => onSelection?.(),
  })
}

/** The editor's content as paragraphs of the model. */
export const readEditor = (editor) => docToParas(editor.state.doc)

// ---- Targets when nothing is being edited ----

/** The text bodies the operations act on when no text is being edited, in selection order. */
export function textTargets() {
  const corpos = []
  for (const el of selEls()) {
    if (el.type === 'shape') {
      if (el.tx && typeof el.tx === 'object') corpos.push(el.tx)
    } else if (el.type === 'table') {
      const faixa = Array.isArray(S.cell) ? S.cell : null
      const [r1, r2] = faixa ? [Math.min(faixa[0], faixa[2]), Math.max(faixa[0], faixa[2])] : [0, Infinity]
      const [c1, c2] = faixa ? [Math.min(faixa[1], faixa[3]), Math.max(faixa[1], faixa[3])] : [0, Infinity]
      ;(el.cells ?? []).forEach((linha, r) => (linha ?? []).forEach((cel, c) => {
        if (r >= r1 && r <= r2 && c >= c1 && c <= c2 && cel && !cel.merged && cel.tx) corpos.push(cel.tx)
      }))
    }
  }
  return corpos
}

const editando = () => (ActiveText.ed && !ActiveText.ed.isDestroyed ? ActiveText.ed : null)

function fonteDoTema(f, theme) {
  return f === 'minor' || f === 'major' ? resolveFont(f, theme) : f
}

/** What the ribbon shows of the text at hand, or null when there is none. */
export function formatState(theme = S.pres.theme) {
  const ed = editando()
  if (ed) {
    const corpo = ActiveText.tx
    const { $from } = ed.state.selection
    const para = paragrafoDeAtributos($from.parent.attrs)
    const r = resolveParagraph(corpo, para)
    const rs = ed.getAttributes('rs')
    return {
      bold: ed.isActive('bold'), italic: ed.isActive('italic'), underline: ed.isActive('underline'), strike: ed.isActive('strike'),
      sup: ed.isActive('superscript'), sub: ed.isActive('subscript'),
      sz: numeroOuNulo(rs.sz) ?? r.sz,
      font: fonteDoTema(rs.f ?? r.f, theme),
      color: rs.c ?? null,
      al: r.al, bu: r.bu, lh: r.lh, lvl: numeroOuNulo(para.lvl) ?? 0,
      anchor: corpo?.anchor ?? 't', sb: r.sb, sa: r.sa,
    }
  }
  const corpo = textTargets()[0]
  if (!corpo) return null
  const paras = Array.isArray(corpo.paras) ? corpo.paras : []
  const comTexto = (run) => typeof run?.t === 'string' && run.t !== ''
  const para = paras.find((p) => (p?.runs ?? []).some(comTexto)) ?? paras[0] ?? {}
  const run = (para.runs ?? []).find(comTexto) ?? para.runs?.[0] ?? {}
  const r = resolveParagraph(corpo, para)
  return {
    bold: run.b ?? r.b, italic: run.i ?? r.i, underline: run.u === true, strike: run.s === true,
    sup: run.va === 'sup', sub: run.va === 'sub',
    sz: numeroOuNulo(run.sz) ?? r.sz,
    font: fonteDoTema(run.f ?? r.f, theme),
    color: run.c ?? null,
    al: r.al, bu: r.bu, lh: r.lh, lvl: numeroOuNulo(para.lvl) ?? 0,
    anchor: corpo.anchor ?? 't',
  }
}

const MARCAS_SIMPLES = Object.freeze({ b: 'bold', i: 'italic', u: 'underline', s: 'strike' })

/**
 * Formats characters: any of b, i, u, s, sup, sub (true or false) and sz, f,
 * c, hl (a value, or null to remove). Inside the editor while editing, else
 * one commit "Fonte" over the target bodies.
 */
export function formatRuns(mudancas = {}) {
  const m = mudancas ?? {}
  const ed = editando()
  if (ed) {
    let cadeia = ed.chain().focus()
    for (const [chave, marca] of Object.entries(MARCAS_SIMPLES)) {
      if (!(chave in m)) continue
      cadeia = m[chave] ? cadeia.setMark(marca) : cadeia.unsetMark(marca)
    }
    if ('sup' in m) cadeia = m.sup ? cadeia.unsetMark('subscript').setMark('superscript') : cadeia.unsetMark('superscript')
    if ('sub' in m) cadeia = m.sub ? cadeia.unsetMark('superscript').setMark('subscript') : cadeia.unsetMark('subscript')
    const estilo = {}
    for (const k of ['sz', 'f', 'c']) if (k in m) estilo[k] = m[k] ?? null
    if (Object.keys(estilo).length > 0) cadeia = cadeia.setMark('rs', estilo).command(limparEstilosVazios)
    if ('hl' in m) cadeia = m.hl ? cadeia.setMark('highlight', { color: m.hl }) : cadeia.unsetMark('highlight')
    cadeia.run()
    return
  }
  const corpos = textTargets()
  if (corpos.length === 0) return
  commit('Fonte', () => {
    for (const corpo of corpos) {
      for (const para of corpo.paras ?? []) for (const run of para?.runs ?? []) formatarRun(run, m)
      const base = (corpo.base ??= {})
      if (typeof m.sz === 'number' && Number.isFinite(m.sz) && m.sz !== 0) {
        base.sz = m.sz
        if (Array.isArray(base.szs)) base.szs = base.szs.map(() => m.sz)
      }
      if (typeof m.c === 'string' && m.c !== '') base.c = m.c
      if (typeof m.f === 'string' && m.f !== '') base.f = m.f
      for (const k of ['b', 'i']) {
        if (!(k in m)) continue
        if (m[k]) base[k] = true
        else delete base[k]
      }
    }
  })
}

// Drops run-style marks that set nothing, after a removal left them empty.
function limparEstilosVazios({ tr }) {
  const tipo = tr.doc.type.schema.marks.rs
  const { from, to } = tr.selection
  tr.doc.nodesBetween(from, to, (node, pos) => {
    const rs = node.marks.find((mk) => mk.type === tipo)
    if (rs && rs.attrs.f == null && rs.attrs.sz == null && rs.attrs.c == null) tr.removeMark(pos, pos + node.nodeSize, rs)
  })
  const guardadas = tr.storedMarks
  if (guardadas) {
    const vazia = guardadas.find((mk) => mk.type === tipo && mk.attrs.f == null && mk.attrs.sz == null && mk.attrs.c == null)
    if (vazia) tr.setStoredMarks(guardadas.filter((mk) => mk !== vazia))
  }
  return true
}

function formatarRun(run, m) {
  for (const k of ['b', 'i', 'u', 's']) {
    if (!(k in m)) continue
    if (m[k]) run[k] = true
    else delete run[k]
  }
  for (const k of ['sz', 'f', 'c', 'hl']) {
    if (!(k in m)) continue
    if (m[k] == null || m[k] === false) delete run[k]
    else run[k] = m[k]
  }
  for (const [k, va] of [['sup', 'sup'], ['sub', 'sub']]) {
    if (!(k in m)) continue
    if (m[k]) run.va = va
    else if (run.va === va) delete run.va
  }
}

// Changes a SlideParagraph by an object of fields (null removes) or a function.
function mudarParagrafo(para, mudancas) {
  if (typeof mudancas === 'function') {
    mudancas(para)
    return
  }
  for (const [k, v] of Object.entries(mudancas ?? {})) {
    if (v == null) delete para[k]
    else para[k] = v
  }
}

/**
 * Formats paragraphs: an object of paragraph fields (null removes one) or a
 * function that edits a SlideParagraph in place. Inside the editor the
 * paragraphs the selection touches, else one commit "Parágrafo" over every
 * paragraph of the target bodies.
 */
export function formatParagraphs(mudancas) {
  const ed = editando()
  if (ed) {
    ed.chain().focus().command(({ tr }) => {
      const { from, to } = tr.selection
      tr.doc.nodesBetween(from, to, (node, pos) => {
        if (node.type.name !== 'paragraph') return true
        const para = paragrafoDeAtributos(node.attrs)
        mudarParagrafo(para, mudancas)
        const attrs = { ...node.attrs }
        for (const nome of ATRIBUTOS_DE_PARAGRAFO) attrs[nome] = para[nome] ?? null
        if (attrs.lvl === 0) attrs.lvl = null
        tr.setNodeMarkup(pos, undefined, attrs)
        return false
      })
      return true
    }).run()
    return
  }
  const corpos = textTargets()
  if (corpos.length === 0) return
  commit('Parágrafo', () => {
    for (const corpo of corpos) for (const para of corpo.paras ?? []) if (para) mudarParagrafo(para, mudancas)
  })
}

/** The vertical anchor of the selected shapes' bodies and of every cell of the selected tables. */
export function setTextAnchor(anchor) {
  const els = selEls()
  if (els.length === 0) return
  commit('Alinhar Texto', () => {
    for (const el of els) {
      if (el.type === 'shape' && el.tx) el.tx.anchor = anchor
      else if (el.type === 'table') for (const linha of el.cells ?? []) for (const cel of linha ?? []) if (cel?.tx) cel.tx.anchor = anchor
    }
  })
}

// ---- Letter case ----

const maiuscula = (c) => c.toLocaleUpperCase('pt-BR')
const minuscula = (c) => c.toLocaleLowerCase('pt-BR')

/** The five case transforms, by the labels of the case menu. */
export const CASE_TRANSFORMS = Object.freeze({
  'Primeira letra da sentença em maiúscula.': (t) => minuscula(t)
    .replace(/^(\s*)(\p{L})/u, (_, a, l) => a + maiuscula(l))
    .replace(/([.!?]\s+)(\p{L})/gu, (_, a, l) => a + maiuscula(l)),
  'minúsculas': (t) => minuscula(t),
  'MAIÚSCULAS': (t) => maiuscula(t),
  'Colocar Cada Palavra em Maiúscula': (t) => minuscula(t).replace(/(^|\s)(\p{L})/gu, (_, a, l) => a + maiuscula(l)),
  'aLTERNAR mAIÚSCULAS/mINÚSCULAS': (t) => [...t].map((c) => (c === maiuscula(c) ? minuscula(c) : maiuscula(c))).join(''),
})

const transformacao = (t) => (typeof t === 'function' ? t : CASE_TRANSFORMS[t] ?? null)

/**
 * Changes letter case: the selection (a collapsed one widened to the word
 * around the cursor) while editing, else one commit "Maiúsculas e
 * Minúsculas" over every run but fields of the target bodies. Each run or
 * text node is transformed by itself.
 */
export function changeCase(transform) {
  const fn = transformacao(transform)
  if (!fn) return
  const ed = editando()
  if (ed) {
    ed.chain().focus().command(({ tr }) => {
      const vazia = tr.selection.empty
      let { from, to } = tr.selection
      if (vazia) [from, to] = palavraEmVolta(tr.selection.$from)
      const partes = []
      tr.doc.nodesBetween(from, to, (node, pos) => {
        if (!node.isText || node.marks.some((mk) => mk.type.name === 'fld')) return
        const a = Math.max(from, pos)
        const b = Math.min(to, pos + node.nodeSize)
        if (b > a) partes.push({ a, b, texto: node.text.slice(a - pos, b - pos), marcas: node.marks })
      })
      for (const p of partes.reverse()) {
        const novo = fn(p.texto)
        if (novo === p.texto) continue
        tr.replaceWith(p.a, p.b, tr.doc.type.schema.text(novo, p.marcas))
      }
      if (!vazia) tr.setSelection(TextSelection.create(tr.doc, tr.mapping.map(from, -1), tr.mapping.map(to, 1)))
      return true
    }).run()
    return
  }
  const corpos = textTargets()
  if (corpos.length === 0) return
  commit('Maiúsculas e Minúsculas', () => {
    for (const corpo of corpos) {
      for (const para of corpo.paras ?? []) {
        for (const run of para?.runs ?? []) if (!run.fld && typeof run.t === 'string') run.t = fn(run.t)
      }
    }
  })
}

// The word around a position: the characters that are not white space on both sides, within the paragraph.
function palavraEmVolta($pos) {
  const texto = $pos.parent.textBetween(0, $pos.parent.content.size, '\n', '\n')
  let a = $pos.parentOffset
  let b = $pos.parentOffset
  while (a > 0 && !/\s/.test(texto[a - 1])) a -= 1
  while (b < texto.length && !/\s/.test(texto[b])) b += 1
  const inicio = $pos.start()
  return [inicio + a, inicio + b]
}

// ---- Inserting text and links ----

/** Types `texto` at the cursor while editing, else inserts it as a new text box ("Inserir Texto"). */
export function insertTextOrBox(texto) {
  const t = String(texto ?? '')
  const ed = editando()
  if (ed) {
    const linhas = t.split(/\r?\n/)
    const conteudo = linhas.length === 1
      ? (t === '' ? [] : [{ type: 'text', text: t }])
      : linhas.map((l) => (l === '' ? { type: 'paragraph' } : { type: 'paragraph', content: [{ type: 'text', text: l }] }))
    if (conteudo.length > 0) ed.chain().focus().insertContent(conteudo).run()
    return
  }
  if (!S.pres.slides[S.cur]) return
  const el = newTextBox(Math.round(S.pres.w * 0.3), Math.round(S.pres.h * 0.4), 360, 50, t.replace(/\r\n/g, '\n'))
  el.tx.auto = 'grow'
  insertEls([el], 'Inserir Texto')
}

/**
 * Sets (or with an empty address removes) a hyperlink: on the selection
 * while editing — a collapsed one gets a new link showing `texto`, else the
 * address — else on every run of the target bodies ("Hiperlink").
 */
export function setHyperlink(endereco, texto) {
  const href = String(endereco ?? '')
  const ed = editando()
  if (ed) {
    if (href === '') {
      ed.chain().focus().extendMarkRange('link').unsetMark('link').run()
    } else if (ed.state.selection.empty) {
      const mostrado = String(texto ?? '') || href
      ed.chain().focus().insertContent({ type: 'text', text: mostrado, marks: [{ type: 'link', attrs: { href } }] }).run()
    } else {
      ed.chain().focus().setMark('link', { href }).run()
    }
    return
  }
  const corpos = textTargets()
  if (corpos.length === 0) return
  commit('Hiperlink', () => {
    for (const corpo of corpos) {
      for (const para of corpo.paras ?? []) {
        for (const run of para?.runs ?? []) {
          if (href === '') delete run.href
          else run.href = href
        }
      }
    }
  })
}

// ---- Sizes and fonts ----

/** The size grow gives: the next of FONT_SIZES, or 10 more above the last. */
export function sizeUp(sz) {
  const atual = Number.isFinite(sz) ? sz : 18
  return FONT_SIZES.find((s) => s > atual) ?? atual + 10
}

/** The size shrink gives: the previous of FONT_SIZES, or 1 less (never below 1) under the first. */
export function sizeDown(sz) {
  const atual = Number.isFinite(sz) ? sz : 18
  const menores = FONT_SIZES.filter((s) => s < atual)
  return menores.length > 0 ? menores.at(-1) : Math.max(1, atual - 1)
}

/** Fills installedFonts with the fonts of FONT_LIST this machine has, in the locale's order. */
export function detectFonts() {
  const achadas = FONT_LIST.filter((nome) => isFontInstalled(nome)).sort((a, b) => a.localeCompare(b, 'pt-BR'))
  installedFonts.splice(0, installedFonts.length, ...achadas)
  return installedFonts
}

// ---- Formatting commands ----

const tamanhoAtual = () => formatState()?.sz ?? 18
const ehNumeracao = (bu) => typeof bu === 'string' && bu.startsWith('n:')

/** The text formatting commands of the ribbon, the menus and the keys, by name. */
export const TEXT_COMMANDS = Object.freeze({
  grow: () => formatRuns({ sz: sizeUp(tamanhoAtual()) }),
  shrink: () => formatRuns({ sz: sizeDown(tamanhoAtual()) }),
  clear: () => formatRuns({ b: false, i: false, u: false, s: false, sup: false, sub: false, sz: null, f: null, c: null, hl: null }),
  bold: () => formatRuns({ b: !formatState()?.bold }),
  italic: () => formatRuns({ i: !formatState()?.italic }),
  underline: () => formatRuns({ u: !formatState()?.underline }),
  strike: () => formatRuns({ s: !formatState()?.strike }),
  sub: () => formatRuns({ sub: !formatState()?.sub }),
  sup: () => formatRuns({ sup: !formatState()?.sup }),
  fontColor: () => formatRuns({ c: lastFontColor }),
  highlight: () => formatRuns({ hl: lastHighlight }),
  bullets: () => {
    const bu = formatState()?.bu ?? 'none'
    formatParagraphs({ bu: bu !== 'none' && !ehNumeracao(bu) ? 'none' : 'disc' })
  },
  numbering: () => formatParagraphs({ bu: ehNumeracao(formatState()?.bu) ? 'none' : 'n:1.' }),
  indent: () => formatParagraphs((p) => {
    const lvl = Number.isInteger(p.lvl) ? p.lvl : 0
    if (lvl >= NIVEL_MAXIMO) return
    p.lvl = lvl + 1
    if (typeof p.ml === 'number') p.ml += 48
  }),
  outdent: () => formatParagraphs((p) => {
    const lvl = Number.isInteger(p.lvl) ? p.lvl : 0
    if (lvl <= 0) return
    if (lvl - 1 === 0) delete p.lvl
    else p.lvl = lvl - 1
    if (typeof p.ml === 'number') p.ml = Math.max(0, p.ml - 48)
  }),
  alignL: () => formatParagraphs({ al: 'l' }),
  alignC: () => formatParagraphs({ al: 'c' }),
  alignR: () => formatParagraphs({ al: 'r' }),
  alignJ: () => formatParagraphs({ al: 'j' }),
  tAlignL: () => formatParagraphs({ al: 'l' }),
  tAlignC: () => formatParagraphs({ al: 'c' }),
  tAlignR: () => formatParagraphs({ al: 'r' }),
  tTop: () => setTextAnchor('t'),
  tMid: () => setTextAnchor('m'),
  tBot: () => setTextAnchor('b'),
})

/** Whether the editor of the text being edited has something to undo (false when none is open). */
export const editorCanUndo = () => Boolean(editando()?.can().undo())
/** Whether the editor of the text being edited has something to redo (false when none is open). */
export const editorCanRedo = () => Boolean(editando()?.can().redo())
