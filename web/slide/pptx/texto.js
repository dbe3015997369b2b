// Text bodies of DrawingML as the PPTX reader maps them: body properties,
// the chain of list styles, paragraphs and runs.

import { DEFAULT_INSETS } from '../modelo.js'
import { familiaSegura } from '../filtros.js'

/** Before a link's target while a read runs: a jump to the slide part that follows. */
export const PREFIXO_DE_PARTE = '\u0000parte:'
import { childByName, attrValue, numAttr, localName } from './xml.js'
import { readColor } from './cores.js'
import { formaDoMarcador, ehWingdings } from './marcadores.js'

export const BULLET_CHAR_NAMES = Object.freeze({
  '•': 'disc', '●': 'disc', '·': 'disc',
  '○': 'circle', o: 'circle',
  '▪': 'square', '■': 'square', '§': 'square',
  '–': 'dash', '-': 'dash', '—': 'dash',
  '➢': 'arrow', '➤': 'arrow', 'Ø': 'arrow',
  '✓': 'check', ü: 'check', '√': 'check',
})

export const NUMBERING_FORMATS = Object.freeze({
  arabicPeriod: 'n:1.', arabicParenR: 'n:1)', arabicPlain: 'n:1.', alphaLcPeriod: 'n:a.', alphaLcParenR: 'n:a)',
  alphaUcPeriod: 'n:A.', alphaUcParenR: 'n:A)', romanLcPeriod: 'n:i.', romanUcPeriod: 'n:I.',
  romanLcParenR: 'n:i.', romanUcParenR: 'n:I.',
})

const ALINHAMENTO = Object.freeze({ ctr: 'c', r: 'r', just: 'j', dist: 'j' })
const emPx = (v) => v / 9525
const arred = (v, casas) => Math.round(v * 10 ** casas) / 10 ** casas

/** Body properties applied in order onto one accumulator. */
export function applyBodyProps(bodyPrs, acc = {}) {
  for (const bp of bodyPrs) {
    if (!bp) continue
    const ins = [...(acc.ins ?? DEFAULT_INSETS)]
    ;['lIns', 'tIns', 'rIns', 'bIns'].forEach((k, i) => { if (attrValue(bp, k) !== undefined) ins[i] = emPx(numAttr(bp, k)) })
    acc.ins = ins
    const anchor = attrValue(bp, 'anchor')
    if (anchor !== undefined) acc.anchor = anchor === 'ctr' ? 'm' : anchor === 'b' ? 'b' : 't'
    const wrap = attrValue(bp, 'wrap')
    if (wrap !== undefined) acc.wrap = wrap !== 'none'
    const vert = attrValue(bp, 'vert')
    if (vert !== undefined) {
      if (vert === 'vert') acc.vert = 'v'
      else if (vert === 'vert270') acc.vert = 'v270'
      else delete acc.vert
    }
    const norm = childByName(bp, 'normAutofit')
    if (norm) {
      acc.auto = 'shrink'
      if (attrValue(norm, 'fontScale') !== undefined) acc.fs = numAttr(norm, 'fontScale') / 100000
    } else if (childByName(bp, 'noAutofit') || childByName(bp, 'spAutoFit')) {
      acc.auto = 'none'
    }
  }
  return acc
}

function espacamento(el) {
  if (!el) return undefined
  const pct = childByName(el, 'spcPct')
  if (pct) return { pct: numAttr(pct, 'val') / 100000 }
  const pts = childByName(el, 'spcPts')
  if (pts) return { pt: numAttr(pts, 'val') / 100 }
  return undefined
}

/** A typeface with theme references resolved; unsafe family names count as unset. */
function fonte(tipo, ctx) {
  if (tipo === undefined || tipo === '') return undefined
  if (tipo.startsWith('+')) return tipo === '+mj-lt' ? ctx.major : ctx.minor
  return familiaSegura(tipo) ?? undefined
}

/** Run properties of an rPr or defRPr. */
export function readRunProps(rPr, ctx) {
  const p = {}
  if (!rPr) return p
  if (attrValue(rPr, 'sz')) p.sz = numAttr(rPr, 'sz') / 100
  for (const k of ['b', 'i']) {
    const v = attrValue(rPr, k)
    if (v !== undefined) p[k] = v === '1' || v === 'true'
  }
  const u = attrValue(rPr, 'u')
  if (u !== undefined) p.u = u !== 'none'
  const s = attrValue(rPr, 'strike')
  if (s !== undefined) p.s = s !== 'noStrike'
  const cor = readColor(childByName(rPr, 'solidFill'), ctx)
  if (cor) p.c = cor.c
  const f = fonte(attrValue(childByName(rPr, 'latin'), 'typeface'), ctx)
  if (f) p.f = f
  return p
}

// The letters that name Wingdings glyphs: in any other font they are letters.
const LETRAS_WINGDINGS = new Set(['§', 'Ø', 'ü'])

/**
 * The bullet of a character in a bullet font: the named bullet of its
 * Unicode shape, else "c:" and that shape; a private-use code no table knows
 * is a disc.
 */
export function bulletOfChar(c, fonte) {
  const primeiro = String.fromCodePoint(c.codePointAt(0))
  if (LETRAS_WINGDINGS.has(primeiro)) return ehWingdings(fonte) ? BULLET_CHAR_NAMES[primeiro] : `c:${primeiro}`
  const forma = formaDoMarcador(primeiro, fonte)
  if (forma === undefined) return 'disc'
  return Object.hasOwn(BULLET_CHAR_NAMES, forma) && !LETRAS_WINGDINGS.has(forma) ? BULLET_CHAR_NAMES[forma] : `c:${forma}`
}

// A merged bullet: a character waits for the font of its level.
const marcador = (pr) => (pr.bu && typeof pr.bu === 'object' ? bulletOfChar(pr.bu.char, pr.buFont) : pr.bu)

/** Paragraph properties of a level element or a pPr. */
export function readParaProps(pPr, ctx) {
  const p = {}
  if (!pPr) return p
  if (attrValue(pPr, 'marL') !== undefined) p.marL = emPx(numAttr(pPr, 'marL'))
  if (attrValue(pPr, 'indent') !== undefined) p.indent = emPx(numAttr(pPr, 'indent'))
  if (attrValue(pPr, 'algn') !== undefined) p.algn = attrValue(pPr, 'algn')
  const lnSpc = espacamento(childByName(pPr, 'lnSpc'))
  if (lnSpc) p.lnSpc = lnSpc
  const spcBef = espacamento(childByName(pPr, 'spcBef'))
  if (spcBef) p.spcBef = spcBef
  const spcAft = espacamento(childByName(pPr, 'spcAft'))
  if (spcAft) p.spcAft = spcAft
  for (const f of pPr.c) {
    const nome = localName(f.n)
    if (nome === 'buNone') p.bu = 'none'
    else if (nome === 'buChar') p.bu = { char: attrValue(f, 'char') || '•' }
    else if (nome === 'buFont') p.buFont = attrValue(f, 'typeface') ?? ''
    else if (nome === 'buFontTx') p.buFont = ''
    else if (nome === 'buAutoNum') {
      const t = attrValue(f, 'type')
      p.bu = Object.hasOwn(NUMBERING_FORMATS, t) ? NUMBERING_FORMATS[t] : 'n:1.'
      if (attrValue(f, 'startAt') !== undefined) p.startAt = numAttr(f, 'startAt')
    } else if (nome === 'buBlip') p.bu = 'disc'
  }
  const defRPr = childByName(pPr, 'defRPr')
  if (defRPr) p.run = readRunProps(defRPr, ctx)
  return p
}

function fundir(a, b) {
  const r = { ...a, ...b }
  r.run = { ...(a.run ?? {}), ...(b.run ?? {}) }
  return r
}

/** Properties of level L (0..8) merged over the chain of list styles. */
function propsDoNivel(chain, L, ctx) {
  let acc = { run: {} }
  for (const estilo of chain) {
    const el = childByName(estilo, `lvl${L + 1}pPr`)
    if (el) acc = fundir(acc, readParaProps(el, ctx))
  }
  return acc
}

const spacingToPt = (e, sz) => (e.pt !== undefined ? e.pt : arred(e.pct * sz * 1.2, 1))

/** A SlideTextBody from a txBody (or nothing). */
export function readTextBody(txBody, { chain = [], rels = new Map(), ctx, bodyPrs = [], cell = false } = {}) {
  const corpo = {}
  const bp = applyBodyProps(bodyPrs)
  if (cell) {
    corpo.anchor = bp.anchor ?? 'm'
    corpo.ins = bp.ins ?? [...DEFAULT_INSETS]
  } else {
    corpo.anchor = bp.anchor ?? 't'
    corpo.ins = bp.ins ?? [...DEFAULT_INSETS]
    corpo.wrap = bp.wrap ?? true
    corpo.auto = bp.auto ?? 'none'
    if (bp.fs !== undefined) corpo.fs = bp.fs
    if (bp.vert) corpo.vert = bp.vert
  }
  const cadeia = chain.filter(Boolean)
  const niveis = []
  for (let L = 0; L < 9; L++) niveis.push(propsDoNivel(cadeia, L, ctx))
  const d = niveis[0]
  const tamanhos = niveis.slice(0, 5).map((n) => n.run.sz ?? d.run.sz ?? 18)
  const base = { sz: tamanhos[0] }
  if (tamanhos.some((s) => s !== tamanhos[0])) base.szs = tamanhos
  if (d.run.c) base.c = d.run.c
  else if (!cell) base.c = 'tx1'
  if (!cell && d.run.f) base.f = d.run.f
  if (d.run.b) base.b = true
  if (d.run.i) base.i = true
  base.al = d.algn === 'dist' ? 'l' : ALINHAMENTO[d.algn] ?? 'l'
  base.bu = marcador(d) ?? 'none'
  if (d.marL !== undefined) base.ml = d.marL
  if (d.indent !== undefined) base.ind = -d.indent
  if (d.lnSpc?.pct !== undefined) base.lh = d.lnSpc.pct
  if (d.spcBef) base.sb = spacingToPt(d.spcBef, tamanhos[0])
  if (d.spcAft) base.sa = spacingToPt(d.spcAft, tamanhos[0])
  corpo.base = base

  corpo.paras = []
  for (const p of (txBody?.c ?? []).filter((f) => localName(f.n) === 'p')) {
    const pPr = childByName(p, 'pPr')
    const lvl = Math.min(8, Math.max(0, Math.trunc(numAttr(pPr, 'lvl'))))
    const pr = fundir(niveis[lvl], readParaProps(pPr, ctx))
    const s = pr.run.sz ?? 18
    const para = { runs: [] }
    if (lvl) para.lvl = lvl
    para.al = ALINHAMENTO[pr.algn] ?? 'l'
    para.bu = marcador(pr) ?? 'none'
    if (pr.startAt) para.sn = pr.startAt
    para.ml = pr.marL ?? 0
    para.ind = pr.indent !== undefined ? -pr.indent : 0
    if (pr.lnSpc?.pct !== undefined) para.lh = arred(pr.lnSpc.pct, 2)
    else if (pr.lnSpc?.pt !== undefined && s > 0) para.lh = arred(pr.lnSpc.pt / (s * 1.2), 2)
    if (pr.spcBef) para.sb = spacingToPt(pr.spcBef, s)
    if (pr.spcAft) para.sa = spacingToPt(pr.spcAft, s)
    for (const r of p.c) {
      const nome = localName(r.n)
      if (nome !== 'r' && nome !== 'fld' && nome !== 'br') continue
      const run = lerRun(r, nome, pr.run, { rels, ctx, cell })
      if (run) para.runs.push(run)
    }
    corpo.paras.push(para)
  }
  if (corpo.paras.length === 0) corpo.paras.push({ runs: [] })
  return corpo
}

function lerRun(r, nome, doParagrafo, { rels, ctx, cell }) {
  const rPr = childByName(r, 'rPr')
  const proprio = readRunProps(rPr, ctx)
  const run = {}
  if (nome === 'br') run.t = '\n'
  else {
    run.t = childByName(r, 't')?.t ?? ''
    if (nome === 'fld') {
      const tipo = attrValue(r, 'type') ?? ''
      if (tipo === 'slidenum') run.fld = 'slidenum'
      else if (tipo.startsWith('datetime')) run.fld = 'datetime'
    } else if (run.t === '') return undefined
  }
  const herdado = (k) => proprio[k] ?? (cell ? undefined : doParagrafo[k])
  for (const k of ['sz', 'b', 'i', 'c', 'f']) {
    const v = herdado(k)
    if (v !== undefined && v !== false) run[k] = v
  }
  for (const k of ['u', 's']) {
    const v = proprio[k] ?? doParagrafo[k]
    if (v) run[k] = true
  }
  const baseline = numAttr(rPr, 'baseline')
  if (baseline > 0) run.va = 'sup'
  else if (baseline < 0) run.va = 'sub'
  const realce = readColor(childByName(rPr, 'highlight'), ctx)
  if (realce) run.hl = realce.c
  const clique = childByName(rPr, 'hlinkClick')
  const link = attrValue(clique, 'r:id')
  if (link !== undefined && rels.has(link)) {
    const rel = rels.get(link)
    // A jump to another slide names its part; the reader turns it into that
    // slide's id once every slide is read, and checks every other target.
    const salto = !rel.external && String(attrValue(clique, 'action') ?? '').startsWith('ppaction://hlinksldjump')
    run.href = salto ? PREFIXO_DE_PARTE + rel.target : rel.target
  }
  return run
}
