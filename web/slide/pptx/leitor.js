// PptxReader: a PowerPoint package (.pptx, also .ppsx and .potx) read into a
// Presentation record and the list of what could not be kept. Part
// discovery, colour context, placeholder inheritance, backgrounds,
// decorations from masters and layouts, notes, hidden slides, transitions,
// entrance animations and the imported theme. The package is never changed;
// a failed read gives no partial presentation.

import { uid, defaultThemeColors } from '../modelo.js'
import { PREFIXO_DE_SALTO, familiaSegura, linkSeguro } from '../filtros.js'
import {
  childByName, childrenNamed, childPath, descendantsNamed, firstDescendant, attrValue, numAttr, localName,
} from './xml.js'
import { Pacote, readXmlPart, readRels, newMediaStore } from './pacote.js'
import { readColor, readFill } from './cores.js'
import { readShapeTree } from './formas.js'
import { PREFIXO_DE_PARTE } from './texto.js'
import { ErroPptx } from './erros.js'

export { ErroPptx, MENSAGENS_PPTX } from './erros.js'

const FONTE_DE_TITULOS = 'Calibri Light'
const FONTE_DE_CORPO = 'Calibri'
const MAPA_PADRAO = Object.freeze({ bg1: 'lt1', tx1: 'dk1', bg2: 'lt2', tx2: 'dk2' })
const HEX = /^#[0-9a-f]{6}$/

export const LAYOUT_TYPES = Object.freeze({
  title: 'title', obj: 'titleContent', secHead: 'section', twoObj: 'twoContent', twoTxTwoObj: 'comparison',
  titleOnly: 'titleOnly', blank: 'blank', objTx: 'contentCaption', picTx: 'pictureCaption', tx: 'titleContent', cust: 'titleOnly',
})

export const TRANSITION_ELEMENTS = Object.freeze({
  fade: 'fade', push: 'push', wipe: 'wipe', split: 'split', cover: 'cover', pull: 'uncover', zoom: 'zoom', random: 'random',
  cut: 'cut', flash: 'flash', dissolve: 'dissolve', blinds: 'blinds', reveal: 'reveal', morph: 'fade',
})

export const ENTRANCE_PRESETS = Object.freeze({ 1: 'appear', 10: 'fade', 2: 'fly', 53: 'zoom', 22: 'wipe' })
export const SUBTYPE_DIRECTIONS = Object.freeze({ 1: 'u', 2: 'r', 4: 'd', 8: 'l' })

const DIRECOES_DE_TRANSICAO = Object.freeze({ l: 'l', r: 'r', u: 'u', d: 'd', rd: 'r', ru: 'r', ld: 'l', lu: 'l' })

const avisoDeAnimacoes = (n) => `Animações de saída, ênfase ou trajetória (em ${n} slide(s)) não são suportadas e foram ignoradas`
const AVISO_COMENTARIOS = 'Comentários do arquivo foram ignorados'
export const AVISO_LINKS = 'Links para endereços que não são páginas da web, e-mail ou slides desta apresentação foram removidos'

const primeiraRelacao = (rels, fim) => [...rels.values()].find((r) => r.type.endsWith(fim) && !r.external)

/** Theme colours and fonts of a theme part; slots without a colour child are left out. */
export function readTheme(raiz) {
  const colors = {}
  const elementos = childByName(raiz, 'themeElements')
  for (const slot of childByName(elementos, 'clrScheme')?.c ?? []) {
    const cor = slot.c[0]
    if (!cor) continue
    const bruto = localName(cor.n) === 'sysClr' ? attrValue(cor, 'lastClr') : attrValue(cor, 'val')
    const hex = `#${(bruto ?? '000000').toLowerCase()}`
    colors[localName(slot.n)] = HEX.test(hex) ? hex : '#000000'
  }
  const fontes = childByName(elementos, 'fontScheme')
  return {
    colors,
    major: familiaSegura(attrValue(childPath(fontes, 'majorFont/latin'), 'typeface')) ?? FONTE_DE_TITULOS,
    minor: familiaSegura(attrValue(childPath(fontes, 'minorFont/latin'), 'typeface')) ?? FONTE_DE_CORPO,
  }
}

async function contextoDoMestre(pacote, caminho) {
  const xml = await readXmlPart(pacote, caminho)
  if (!xml) return undefined
  const rels = await readRels(pacote, caminho)
  const relTema = [...rels.values()].find((r) => r.type.endsWith('theme'))
  let theme = { colors: {}, major: FONTE_DE_TITULOS, minor: FONTE_DE_CORPO }
  if (relTema && !relTema.external) {
    const raiz = await readXmlPart(pacote, relTema.target)
    if (raiz) theme = readTheme(raiz)
  }
  const clrMap = { ...MAPA_PADRAO }
  const mapa = childByName(xml, 'clrMap')
  if (mapa) for (const k of Object.keys(mapa.a)) clrMap[k] = mapa.a[k]
  return { xml, rels, theme, clrMap, ctx: { themeColors: theme.colors, clrMap, major: theme.major, minor: theme.minor } }
}

/** The matching sp of a layout or master tree for a slide placeholder, or nothing. */
export function findPlaceholder(arvore, ph) {
  const candidatos = childrenNamed(arvore, 'sp')
    .map((sp) => ({ sp, ph: childPath(sp, 'nvSpPr/nvPr/ph') }))
    .filter((c) => c.ph)
  const normal = (t) => (t === 'ctrTitle' ? 'title' : t === 'subTitle' || t === undefined ? 'body' : t)
  const tipo = normal(attrValue(ph, 'type'))
  const idx = attrValue(ph, 'idx')
  if (idx !== undefined && idx !== '0') {
    const porIndice = candidatos.find((c) => attrValue(c.ph, 'idx') === idx)
    if (porIndice) return porIndice.sp
  }
  const mesmoTipo = candidatos.filter((c) => normal(attrValue(c.ph, 'type')) === tipo)
  const exato = mesmoTipo.find((c) => idx === undefined || (attrValue(c.ph, 'idx') ?? '0') === idx || tipo === 'title')
  return (exato ?? mesmoTipo[0])?.sp
}

/** {found, fill} of a part's cSld/bg. */
async function readBackground(raiz, rels, sctx) {
  const bg = childPath(raiz, 'cSld/bg')
  if (!bg) return { found: false }
  const bgPr = childByName(bg, 'bgPr')
  if (bgPr) {
    const fill = await readFill(bgPr, { ...sctx, rels }, true)
    if (fill === null) return { found: true, fill: null }
    return fill ? { found: true, fill } : { found: false }
  }
  const cor = readColor(childByName(bg, 'bgRef'), sctx.ctx)
  return cor ? { found: true, fill: { k: 'solid', c: cor.c } } : { found: false }
}

/** The slide's transition record, or nothing. */
export function readTransition(raiz) {
  let tr = childByName(raiz, 'transition')
  if (!tr) {
    const alt = childByName(raiz, 'AlternateContent')
    tr = childPath(alt, 'Choice/transition') ?? childPath(alt, 'Fallback/transition')
  }
  if (!tr) return undefined
  const spd = attrValue(tr, 'spd')
  let dur = spd === 'slow' ? 1.5 : spd === 'fast' ? 0.5 : 1
  if (attrValue(tr, 'p14:dur') !== undefined) dur = numAttr(tr, 'p14:dur', dur * 1000) / 1000
  const rec = { type: 'none', dur, click: attrValue(tr, 'advClick') !== '0' }
  if (attrValue(tr, 'advTm') !== undefined) rec.after = Math.max(0, numAttr(tr, 'advTm') / 1000)
  const efeito = tr.c.find((f) => !['sndAc', 'extLst'].includes(localName(f.n)))
  if (efeito) {
    const nome = localName(efeito.n)
    rec.type = Object.hasOwn(TRANSITION_ELEMENTS, nome) ? TRANSITION_ELEMENTS[nome] : 'fade'
    const dir = attrValue(efeito, 'dir')
    if (dir !== undefined && Object.hasOwn(DIRECOES_DE_TRANSICAO, dir)) rec.dir = DIRECOES_DE_TRANSICAO[dir]
  }
  return rec
}

/** {anims, dropped} of a slide's timing element, given spid -> element. */
export function readTiming(timing, porSpid) {
  const principal = descendantsNamed(timing, 'cTn').find((c) => attrValue(c, 'nodeType') === 'mainSeq')
  const anims = []
  let dropped = false
  if (!principal) return { anims, dropped }
  const porElemento = new Map()
  // The effect written before each one inside the same sub-group: a "with"
  // effect's delay counts from its sub-group's start, so the delay of the
  // step before it is taken off to get the model's delay after that step.
  const anteriorNoSubgrupo = new Map()
  for (const no of descendantsNamed(principal, 'cTn')) {
    const irmaos = childrenNamed(childByName(no, 'childTnLst'), 'par')
      .map((par) => childByName(par, 'cTn'))
      .filter((c) => c && attrValue(c, 'presetClass') !== undefined)
    irmaos.forEach((c, k) => { if (k > 0) anteriorNoSubgrupo.set(c, irmaos[k - 1]) })
  }
  const atrasoEscrito = new Map()
  for (const ef of descendantsNamed(principal, 'cTn').filter((c) => attrValue(c, 'presetClass') !== undefined)) {
    const alvo = firstDescendant(ef, 'spTgt')
    const el = porSpid.get(attrValue(alvo, 'spid'))
    const preset = attrValue(ef, 'presetID')
    const eff = Object.hasOwn(ENTRANCE_PRESETS, preset) ? ENTRANCE_PRESETS[preset] : undefined
    if (attrValue(ef, 'presetClass') !== 'entr' || !eff || !el) { dropped = true; continue }
    const porParagrafo = Boolean(childByName(childByName(alvo, 'txEl'), 'pRg') ?? firstDescendant(alvo, 'pRg'))
    const existente = porElemento.get(el.id)
    if (existente) {
      if (porParagrafo) existente.by = 'para'
      else dropped = true
      continue
    }
    const maior = descendantsNamed(ef, 'cTn').reduce((m, c) => Math.max(m, numAttr(c, 'dur', 0)), 0)
    const dur = (maior > 1 ? maior : 500) / 1000
    const cond = childByName(childByName(ef, 'stCondLst'), 'cond')
    const escrito = Math.max(0, numAttr(cond, 'delay') / 1000)
    atrasoEscrito.set(ef, escrito)
    const tipo = attrValue(ef, 'nodeType')
    let delay = escrito
    if (tipo === 'withEffect') {
      // The nearest earlier effect of the sub-group that was taken in.
      let antes = anteriorNoSubgrupo.get(ef)
      while (antes && !atrasoEscrito.has(antes)) antes = anteriorNoSubgrupo.get(antes)
      if (antes) delay = Math.max(0, Math.round((escrito - atrasoEscrito.get(antes)) * 1000) / 1000)
    }
    const anim = { id: uid('a'), el: el.id, eff, dur, start: tipo === 'withEffect' ? 'with' : tipo === 'afterEffect' ? 'after' : 'click', delay }
    if (eff === 'fly' || eff === 'wipe') {
      const sub = attrValue(ef, 'presetSubtype')
      anim.dir = Object.hasOwn(SUBTYPE_DIRECTIONS, sub) ? SUBTYPE_DIRECTIONS[sub] : 'd'
    }
    if (porParagrafo) anim.by = 'para'
    porElemento.set(el.id, anim)
    anims.push(anim)
  }
  return { anims, dropped }
}

function notasDe(raiz) {
  let notas
  for (const sp of descendantsNamed(raiz, 'sp')) {
    if (attrValue(childPath(sp, 'nvSpPr/nvPr/ph'), 'type') !== 'body') continue
    const paras = childrenNamed(childByName(sp, 'txBody'), 'p').map((p) => descendantsNamed(p, 't').map((t) => t.t).join(''))
    notas = paras.join('\n').replace(/\n+$/, '')
  }
  return notas ?? ''
}

async function lerSlide(pacote, estado, entrada) {
  const rel = estado.relsApresentacao.get(attrValue(entrada, 'r:id'))
  if (!rel || rel.external) return undefined
  const caminho = rel.target
  const xml = await readXmlPart(pacote, caminho)
  if (!xml) return undefined
  const rels = await readRels(pacote, caminho)
  const relLayout = primeiraRelacao(rels, 'slideLayout')
  const layout = relLayout ? await readXmlPart(pacote, relLayout.target) : undefined
  const relsLayout = layout ? await readRels(pacote, relLayout.target) : new Map()
  const relMestre = layout ? primeiraRelacao(relsLayout, 'slideMaster') : undefined
  let mestre
  if (relMestre) {
    if (!estado.mestres.has(relMestre.target)) estado.mestres.set(relMestre.target, await contextoDoMestre(pacote, relMestre.target))
    mestre = estado.mestres.get(relMestre.target)
  }
  if (mestre && !estado.fonteDoTema) estado.fonteDoTema = mestre

  const ctx = mestre
    ? { ...mestre.ctx, clrMap: { ...mestre.ctx.clrMap } }
    : { themeColors: {}, clrMap: { ...MAPA_PADRAO }, major: FONTE_DE_TITULOS, minor: FONTE_DE_CORPO }
  const sobre = childPath(xml, 'clrMapOvr/overrideClrMapping')
  if (sobre) for (const k of Object.keys(sobre.a)) ctx.clrMap[k] = sobre.a[k]

  const arvoreLayout = childPath(layout, 'cSld/spTree')
  const arvoreMestre = childPath(mestre?.xml, 'cSld/spTree')
  const sctx = {
    ctx, rels, mc: estado.mc, warnings: estado.warnings,
    layoutPh: (ph) => (arvoreLayout ? findPlaceholder(arvoreLayout, ph) : undefined),
    masterPh: (ph) => (arvoreMestre ? findPlaceholder(arvoreMestre, ph) : undefined),
    masterStyles: childByName(mestre?.xml, 'txStyles'),
    defaultText: estado.defaultText,
  }
  const tipoLayout = attrValue(layout, 'type')
  const slide = {
    id: estado.idDoCaminho.get(caminho) ?? uid('s'),
    layout: tipoLayout !== undefined && Object.hasOwn(LAYOUT_TYPES, tipoLayout) ? LAYOUT_TYPES[tipoLayout] : 'blank',
    els: [],
    notes: '',
  }
  for (const [raiz, r] of [[xml, rels], [layout, relsLayout], [mestre?.xml, mestre?.rels]]) {
    if (!raiz) continue
    const fundo = await readBackground(raiz, r, sctx)
    if (fundo.found) {
      if (fundo.fill) slide.bg = fundo.fill
      break
    }
  }
  const deco = []
  if (attrValue(xml, 'showMasterSp') !== '0') {
    const semPh = { ...sctx, layoutPh: undefined, masterPh: undefined }
    if (arvoreMestre && (!layout || attrValue(layout, 'showMasterSp') !== '0')) {
      await readShapeTree(arvoreMestre, { ...semPh, rels: mestre.rels }, 'deco', deco)
    }
    if (arvoreLayout) await readShapeTree(arvoreLayout, { ...semPh, rels: relsLayout }, 'deco', deco)
  }
  await readShapeTree(childPath(xml, 'cSld/spTree'), sctx, 'slide', slide.els)
  const marcadas = slide.els.filter((el) => typeof el.name === 'string' && el.name.startsWith('CRVL:deco'))
  if (marcadas.length > 0) {
    slide.els = slide.els.filter((el) => !marcadas.includes(el))
    for (const el of marcadas) { delete el.name; deco.push(el) }
  }
  if (deco.length > 0) slide.deco = deco

  const relNotas = primeiraRelacao(rels, 'notesSlide')
  if (relNotas) {
    const notas = await readXmlPart(pacote, relNotas.target)
    if (notas) slide.notes = notasDe(notas)
  }
  if (attrValue(xml, 'show') === '0') slide.hidden = true
  const tr = readTransition(xml)
  if (tr && tr.type !== 'none') slide.tr = tr
  const porSpid = new Map(slide.els.filter((el) => el.spid).map((el) => [el.spid, el]))
  const { anims, dropped } = readTiming(childByName(xml, 'timing'), porSpid)
  if (anims.length > 0) slide.anims = anims
  if (dropped) estado.slidesComEfeitosPerdidos += 1
  for (const el of [...slide.els, ...deco]) delete el.spid
  return slide
}

// Each link keeps a target a reader may follow: a web page, e-mail, or a
// slide of this presentation (its id); any other is dropped, with one warning.
function filtrarLinks(slides, idDoCaminho, warnings) {
  const ids = new Set(slides.map((s) => s.id))
  const corpos = (el) => (el.type === 'table' ? (el.cells ?? []).flat().map((c) => c?.tx) : [el.tx])
  for (const slide of slides) {
    for (const el of [...slide.els, ...(slide.deco ?? [])]) {
      for (const tx of corpos(el)) {
        for (const run of (tx?.paras ?? []).flatMap((p) => p.runs ?? [])) {
          if (run.href === undefined) continue
          if (run.href.startsWith(PREFIXO_DE_PARTE)) {
            // A jump to a slide the file does not hold goes without a word.
            const id = idDoCaminho.get(run.href.slice(PREFIXO_DE_PARTE.length))
            if (id && ids.has(id)) run.href = PREFIXO_DE_SALTO + id
            else delete run.href
            continue
          }
          const alvo = linkSeguro(run.href)
          if (alvo) run.href = alvo
          else {
            delete run.href
            warnings.add(AVISO_LINKS)
          }
        }
      }
    }
  }
}

function temaImportado(fonte) {
  const colors = defaultThemeColors()
  let major = FONTE_DE_TITULOS
  let minor = FONTE_DE_CORPO
  if (fonte) {
    const cores = fonte.theme.colors
    for (const k of ['tx1', 'bg1', 'tx2', 'bg2']) {
      const slot = Object.hasOwn(fonte.clrMap, k) ? fonte.clrMap[k] : k
      if (Object.hasOwn(cores, slot)) colors[k] = cores[slot]
      else if (Object.hasOwn(cores, k)) colors[k] = cores[k]
    }
    for (const k of ['accent1', 'accent2', 'accent3', 'accent4', 'accent5', 'accent6', 'hlink']) {
      if (Object.hasOwn(cores, k)) colors[k] = cores[k]
    }
    major = fonte.theme.major
    minor = fonte.theme.minor
  }
  return { id: 'imported', name: 'Tema importado', colors, major, minor, variant: 0 }
}

/**
 * Reads package bytes into {pres, warnings}, or fails with an ErroPptx whose
 * message is a whole Portuguese sentence.
 */
export async function readPptx(dados) {
  try {
    return await lerPacote(dados)
  } catch (erro) {
    // Whatever else breaks on a damaged package reaches the user as a sentence of ours.
    if (erro instanceof ErroPptx) throw erro
    throw new ErroPptx('danificado')
  }
}

async function lerPacote(dados) {
  const pacote = await Pacote.abrir(dados)
  const apresentacao = await readXmlPart(pacote, 'ppt/presentation.xml')
  if (!apresentacao || apresentacao.n === '#root') throw new ErroPptx('naoPptx')
  const sldSz = childByName(apresentacao, 'sldSz')
  const w = sldSz ? Math.round(numAttr(sldSz, 'cx') / 9525) : 1280
  const h = sldSz ? Math.round(numAttr(sldSz, 'cy') / 9525) : 720
  const warnings = new Set()
  const estado = {
    relsApresentacao: await readRels(pacote, 'ppt/presentation.xml'),
    defaultText: childByName(apresentacao, 'defaultTextStyle'),
    mc: newMediaStore(pacote, warnings),
    warnings,
    mestres: new Map(),
    fonteDoTema: undefined,
    slidesComEfeitosPerdidos: 0,
    idDoCaminho: new Map(),
  }
  const entradas = childrenNamed(childByName(apresentacao, 'sldIdLst'), 'sldId')
  // Every slide's id is known before any is read: links jump to them.
  for (const entrada of entradas) {
    const rel = estado.relsApresentacao.get(attrValue(entrada, 'r:id'))
    if (rel && !rel.external && !estado.idDoCaminho.has(rel.target)) estado.idDoCaminho.set(rel.target, uid('s'))
  }
  const slides = []
  const lidos = new Set()
  for (const entrada of entradas) {
    const slide = await lerSlide(pacote, estado, entrada)
    if (!slide) continue
    // A part listed twice gives two slides: links jump to the first.
    if (lidos.has(slide.id)) slide.id = uid('s')
    lidos.add(slide.id)
    slides.push(slide)
  }
  filtrarLinks(slides, estado.idDoCaminho, warnings)
  if (estado.slidesComEfeitosPerdidos > 0) warnings.add(avisoDeAnimacoes(estado.slidesComEfeitosPerdidos))
  if (pacote.caminhos().some((c) => c.startsWith('ppt/comments/'))) warnings.add(AVISO_COMENTARIOS)
  const theme = temaImportado(estado.fonteDoTema)
  if (slides.length === 0) throw new ErroPptx('semSlides')
  return {
    pres: { w: w > 0 ? w : 1280, h: h > 0 ? h : 720, slides, media: estado.mc.media, theme },
    warnings: [...warnings],
  }
}
