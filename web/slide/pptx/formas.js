// Mapping of one DrawingML shape tree (a slide's, a layout's or a master's
// spTree, or a group) into SlideElement records: shapes, connectors,
// pictures, tables, groups (flattened), graphic frames (a marked rectangle)
// and alternate content. Every child is read inside its own guard, except
// that a failure of the whole read (a limit) goes on up.

import { uid, DEFAULT_INSETS } from '../modelo.js'
import {
  childByName, childrenNamed, childPath, descendantsNamed, firstDescendant, attrValue, numAttr, localName,
} from './xml.js'
import { readColor, readFill, readLine, copyLineEnds } from './cores.js'
import { readMedia } from './pacote.js'
import { readTextBody } from './texto.js'
import { ErroPptx } from './erros.js'

export const AVISO_ELEMENTOS = 'Alguns elementos não puderam ser lidos'
export const AVISO_MIDIA = 'Vídeo/áudio não são suportados e foram ignorados'
export const AVISO_EQUACAO = 'Equações do Office não são suportadas e foram ignoradas'
export const avisoDeQuadro = (tipo) => `${tipo} não é suportado e foi substituído por um espaço reservado`

export const PLACEHOLDER_TYPES = Object.freeze({
  title: 'title', ctrTitle: 'title', subTitle: 'subtitle', body: 'body', obj: 'body', chart: 'body', tbl: 'body',
  media: 'body', clipArt: 'body', dgm: 'body', dt: 'date', ftr: 'footer', sldNum: 'num', pic: 'pic',
})

export const PLACEHOLDER_PROMPTS = Object.freeze({
  title: 'Clique para adicionar um título',
  subtitle: 'Clique para adicionar um subtítulo',
  body: 'Clique para adicionar texto',
  text: 'Clique para adicionar texto',
  pic: 'Clique no ícone para adicionar uma imagem',
})

const ESTILOS_SIMPLES = new Set(['{2D5ABB26-0587-4C30-8999-92F81FD0307C}', '{5940675A-B579-460E-94D1-54222C63F5DA}'])
const ESTILO_GRADE = '{5940675A-B579-460E-94D1-54222C63F5DA}'
const ESTILOS_DE_DESTAQUE = Object.freeze({
  '{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}': 'accent1',
  '{21E4AEA4-8DFA-4A89-87EB-49C32662AFE0}': 'accent2',
  '{F5AB1C69-6EDB-4FF4-983F-18BD219EF322}': 'accent3',
  '{00A15C55-8517-42AA-B614-E9B94910E393}': 'accent4',
  '{7DF18680-E054-41AD-8BC1-D1AEF772440D}': 'accent5',
  '{93296810-A885-4BE3-A3E7-6D5BEEA58F35}': 'accent6',
})

const emPx = (v) => v / 9525
const arred2 = (v) => Math.round(v * 100) / 100
const verdadeiro = (v) => v === '1' || v === 'true'

/** {x, y, w, h, rot?, fh?, fv?} of an xfrm with both off and ext, else nothing. */
export function readXfrm(xfrm) {
  const off = childByName(xfrm, 'off')
  const ext = childByName(xfrm, 'ext')
  if (!off || !ext) return undefined
  const caixa = { x: emPx(numAttr(off, 'x')), y: emPx(numAttr(off, 'y')), w: emPx(numAttr(ext, 'cx')), h: emPx(numAttr(ext, 'cy')) }
  if (attrValue(xfrm, 'rot') !== undefined) caixa.rot = numAttr(xfrm, 'rot') / 60000
  if (verdadeiro(attrValue(xfrm, 'flipH'))) caixa.fh = true
  if (verdadeiro(attrValue(xfrm, 'flipV'))) caixa.fv = true
  return caixa
}

function applyGroupTransform(caixa, tf) {
  if (!tf) return caixa
  const r = { ...caixa, x: tf.ox + caixa.x * tf.sx, y: tf.oy + caixa.y * tf.sy, w: caixa.w * tf.sx, h: caixa.h * tf.sy }
  const rot = (caixa.rot ?? 0) + tf.rot
  if (rot) r.rot = rot
  else delete r.rot
  return r
}

/** Adjust values of a prstGeom's avLst: "adj" is slot 0, "adjN" slot N-1. */
function readAdjust(prst) {
  const gds = childrenNamed(childByName(prst, 'avLst'), 'gd')
  if (gds.length === 0) return undefined
  const adj = []
  for (const gd of gds) {
    const m = /^adj(\d*)$/.exec(attrValue(gd, 'name') ?? '')
    const f = /^val\s+(-?\d+)$/.exec((attrValue(gd, 'fmla') ?? '').trim())
    if (!m || !f) continue
    const slot = m[1] === '' ? 0 : Number(m[1]) - 1
    if (slot < 0 || slot > 15) continue
    adj[slot] = Number(f[1])
  }
  for (let k = 0; k < adj.length; k++) if (adj[k] === undefined) adj[k] = 0
  return adj
}

/** The path data of a custGeom in the first path's space: M, L, C, Q and Z only. */
export function readCustomGeometry(cust) {
  const caminhos = descendantsNamed(cust, 'path')
  if (caminhos.length === 0) return undefined
  const lado = (v) => (v > 0 ? v : 0)
  const W = lado(numAttr(caminhos[0], 'w')) || 1
  const H = lado(numAttr(caminhos[0], 'h')) || 1
  let d = ''
  for (const p of caminhos) {
    const sx = W / (lado(numAttr(p, 'w')) || W)
    const sy = H / (lado(numAttr(p, 'h')) || H)
    const ponto = (pt, arredondar) => {
      const x = numAttr(pt, 'x') * sx
      const y = numAttr(pt, 'y') * sy
      return arredondar ? `${arred2(x)} ${arred2(y)}` : `${x} ${y}`
    }
    for (const cmd of p.c) {
      const nome = localName(cmd.n)
      if (nome === 'moveTo' || nome === 'lnTo') {
        const pt = childByName(cmd, 'pt')
        d += (nome === 'moveTo' ? 'M' : 'L') + (pt ? ponto(pt, true) : '0 0')
      } else if (nome === 'cubicBezTo' || nome === 'quadBezTo') {
        d += (nome === 'cubicBezTo' ? 'C' : 'Q') + childrenNamed(cmd, 'pt').map((pt) => ponto(pt, false)).join(' ')
      } else if (nome === 'close') {
        d += 'Z'
      }
    }
  }
  return d ? { d, w: W, h: H } : undefined
}

// The presets that join two shapes and are drawn as lines. The flowchart
// connector and its off-page sibling are closed shapes and keep their preset.
const CONECTORES = /^(?:line|straightConnector1|bentConnector[2-5]|curvedConnector[2-5])$/
const ehConector = (nome) => CONECTORES.test(nome)

function geometria(spPr, rec) {
  const prst = childByName(spPr, 'prstGeom')
  const cust = childByName(spPr, 'custGeom')
  if (prst) {
    const nome = attrValue(prst, 'prst') || 'rect'
    rec.geom = ehConector(nome) ? 'line' : nome
    const adj = readAdjust(prst)
    if (adj) rec.adj = adj
  } else if (cust) {
    const custom = readCustomGeometry(cust)
    if (custom) {
      rec.geom = 'custom'
      rec.custom = custom
    } else rec.geom = 'rect'
  } else rec.geom = 'rect'
}

function nomeEDescricao(cNvPr, rec) {
  const nome = attrValue(cNvPr, 'name')
  if (nome) rec.name = nome
  const alt = attrValue(cNvPr, 'descr')
  if (alt) rec.alt = alt
  rec.spid = attrValue(cNvPr, 'id') ?? ''
}

function estiloDoTexto(tipo) {
  if (tipo === 'title' || tipo === 'ctrTitle') return 'titleStyle'
  if (tipo === 'dt' || tipo === 'ftr' || tipo === 'sldNum') return 'otherStyle'
  return 'bodyStyle'
}

// A list style giving every level the colour of the shape style's fontRef.
function estiloDeCor(c) {
  const nivel = (k) => ({ n: `a:lvl${k}pPr`, a: Object.create(null), t: '', c: [{
    n: 'a:defRPr', a: Object.create(null), t: '', c: [{ n: 'a:solidFill', a: Object.create(null), t: '', c: [{ n: 'a:srgbClr', a: Object.assign(Object.create(null), { val: c.slice(1) }), c: [], t: '' }] }],
  }] })
  return { n: 'a:lstStyle', a: Object.create(null), t: '', c: Array.from({ length: 9 }, (_, k) => nivel(k + 1)) }
}

const temTexto = (tx) => tx.paras.some((p) => p.runs.some((r) => r.fld || (r.t ?? '') !== ''))

/** A shape record of an sp (or a connector made like one), or nothing. */
export async function readShape(sp, sctx, modo) {
  const nvSpPr = childByName(sp, 'nvSpPr')
  const cNvPr = childByName(nvSpPr, 'cNvPr')
  const ph = childPath(nvSpPr, 'nvPr/ph')
  if (modo === 'deco' && ph) return undefined
  const spPr = childByName(sp, 'spPr')
  let caixa = readXfrm(childByName(spPr, 'xfrm'))
  let herdados = { bodyPrs: [], listas: [] }
  if (ph) {
    const doLayout = sctx.layoutPh?.(ph)
    const doMestre = sctx.masterPh?.(ph)
    caixa ??= readXfrm(childPath(doLayout, 'spPr/xfrm')) ?? readXfrm(childPath(doMestre, 'spPr/xfrm'))
    herdados = {
      bodyPrs: [childPath(doMestre, 'txBody/bodyPr'), childPath(doLayout, 'txBody/bodyPr')].filter(Boolean),
      listas: [childPath(doMestre, 'txBody/lstStyle'), childPath(doLayout, 'txBody/lstStyle')].filter(Boolean),
    }
  }
  if (!caixa) return undefined
  caixa = applyGroupTransform(caixa, sctx.tf)
  const rec = { id: uid(), type: 'shape', geom: 'rect', x: caixa.x, y: caixa.y, w: caixa.w, h: caixa.h }
  geometria(spPr, rec)
  const estilo = childByName(sp, 'style')
  let fill = await readFill(spPr, sctx)
  const fillRef = childByName(estilo, 'fillRef')
  if (fill === undefined && numAttr(fillRef, 'idx') > 0) {
    const cor = readColor(fillRef, sctx.ctx)
    if (cor) fill = { k: 'solid', c: cor.c }
  }
  let ln = readLine(spPr, sctx)
  const lnRef = childByName(estilo, 'lnRef')
  const idx = numAttr(lnRef, 'idx')
  if (idx > 0 && (ln === undefined || (ln && !ln.c))) {
    const cor = readColor(lnRef, sctx.ctx)
    if (cor) {
      ln = { c: cor.c, w: ln?.w || (idx === 1 ? 0.5 : idx === 2 ? 1 : 1.5) }
      copyLineEnds(childByName(spPr, 'ln'), ln)
    }
  }
  if (ln && !ln.c) ln = undefined
  if (childByName(childByName(spPr, 'effectLst'), 'outerShdw')) rec.shadow = true
  if (caixa.rot) rec.rot = arred2(caixa.rot)
  if (caixa.fh) rec.fh = true
  if (caixa.fv) rec.fv = true
  nomeEDescricao(cNvPr, rec)
  rec.fill = fill ?? null
  rec.ln = ln ?? null
  if (rec.rot === 0) delete rec.rot

  const txBody = childByName(sp, 'txBody')
  if (txBody) {
    let chain
    if (ph) {
      const tipo = attrValue(ph, 'type') ?? 'obj'
      chain = [childByName(sctx.masterStyles, estiloDoTexto(tipo)), ...herdados.listas, childByName(txBody, 'lstStyle')]
    } else {
      const corDaFonte = readColor(childByName(estilo, 'fontRef'), sctx.ctx)
      chain = [sctx.defaultText, ...(corDaFonte ? [estiloDeCor(corDaFonte.c)] : []), childByName(txBody, 'lstStyle')]
    }
    rec.tx = readTextBody(txBody, { chain, rels: sctx.rels, ctx: sctx.ctx, bodyPrs: [...herdados.bodyPrs, childByName(txBody, 'bodyPr')] })
    if (modo === 'deco' && !temTexto(rec.tx) && !rec.fill && !rec.ln) return undefined
  }
  if (ph) {
    const bruto = attrValue(ph, 'type') ?? 'obj'
    const tipo = Object.hasOwn(PLACEHOLDER_TYPES, bruto) ? PLACEHOLDER_TYPES[bruto] : 'body'
    rec.ph = { type: tipo, idx: numAttr(ph, 'idx') }
    if (PLACEHOLDER_PROMPTS[tipo]) rec.ph.prompt = PLACEHOLDER_PROMPTS[tipo]
    if (tipo === 'body' && rec.tx?.auto === 'none') {
      const fixo = herdados.bodyPrs.some((bp) => childByName(bp, 'noAutofit') || childByName(bp, 'spAutoFit'))
      if (!fixo) rec.tx.auto = 'shrink'
    }
    if (tipo === 'pic') delete rec.tx
    return rec
  }
  if (!rec.tx && !rec.fill && !rec.ln && rec.geom !== 'line') return undefined
  return rec
}

async function readConnector(cxn, sctx, modo) {
  const nv = childByName(cxn, 'nvCxnSpPr')
  const cNvPr = childByName(nv, 'cNvPr') ?? { n: 'p:cNvPr', a: Object.create(null), c: [], t: '' }
  const sp = {
    n: 'p:sp', a: Object.create(null), t: '',
    c: [{ n: 'p:nvSpPr', a: Object.create(null), t: '', c: [cNvPr, { n: 'p:nvPr', a: Object.create(null), c: [], t: '' }] },
      ...[childByName(cxn, 'spPr'), childByName(cxn, 'style')].filter(Boolean)],
  }
  const rec = await readShape(sp, sctx, modo)
  if (!rec) return undefined
  rec.geom = 'line'
  delete rec.adj
  delete rec.custom
  if (!rec.ln) rec.ln = { c: '#000000', w: 0.75 }
  return rec
}

async function readPicture(pic, sctx) {
  const nv = childByName(pic, 'nvPicPr')
  const nvPr = childByName(nv, 'nvPr')
  if (childByName(nvPr, 'videoFile') || childByName(nvPr, 'audioFile') || firstDescendant(nvPr, 'media')) sctx.warnings.add(AVISO_MIDIA)
  const spPr = childByName(pic, 'spPr')
  let caixa = readXfrm(childByName(spPr, 'xfrm'))
  const ph = childByName(nvPr, 'ph')
  if (!caixa && ph) {
    caixa = readXfrm(childPath(sctx.layoutPh?.(ph), 'spPr/xfrm')) ?? readXfrm(childPath(sctx.masterPh?.(ph), 'spPr/xfrm'))
  }
  if (!caixa) return undefined
  caixa = applyGroupTransform(caixa, sctx.tf)
  const blipFill = childByName(pic, 'blipFill')
  const id = attrValue(childByName(blipFill, 'blip'), 'r:embed')
  const rel = id === undefined ? undefined : sctx.rels.get(id)
  if (!rel || rel.external) return undefined
  const src = await readMedia(sctx.mc, rel.target)
  if (!src) return undefined
  const rec = { id: uid(), type: 'image', src, x: caixa.x, y: caixa.y, w: caixa.w, h: caixa.h }
  if (caixa.rot && arred2(caixa.rot)) rec.rot = arred2(caixa.rot)
  if (caixa.fh) rec.fh = true
  if (caixa.fv) rec.fv = true
  const src2 = childByName(blipFill, 'srcRect')
  const crop = { l: numAttr(src2, 'l') / 100000, t: numAttr(src2, 't') / 100000, r: numAttr(src2, 'r') / 100000, b: numAttr(src2, 'b') / 100000 }
  if (crop.l || crop.t || crop.r || crop.b) rec.crop = crop
  const ln = readLine(spPr, sctx)
  if (ln?.c) rec.ln = ln
  nomeEDescricao(childByName(nv, 'cNvPr'), rec)
  return rec
}

function celulaVazia() {
  return { tx: { paras: [{ runs: [] }], anchor: 'm', ins: [...DEFAULT_INSETS], base: {} }, merged: true }
}

const ANCORA_DE_CELULA = Object.freeze({ ctr: 'm', b: 'b' })

function readTableFrame(frame, tbl, sctx) {
  let caixa = readXfrm(childByName(frame, 'xfrm'))
  if (!caixa) return undefined
  caixa = applyGroupTransform(caixa, sctx.tf)
  let cols = childrenNamed(childByName(tbl, 'tblGrid'), 'gridCol').map((g) => emPx(numAttr(g, 'w')))
  const trs = childrenNamed(tbl, 'tr')
  if (cols.length === 0 || trs.length === 0) return undefined
  let rows = trs.map((tr) => emPx(numAttr(tr, 'h')) || 40)
  let bordas = false
  let corDaBorda
  const cells = trs.map((tr) => {
    const linha = childrenNamed(tr, 'tc').map((tc) => {
      const tcPr = childByName(tc, 'tcPr')
      const tx = readTextBody(childByName(tc, 'txBody'), {
        chain: [sctx.defaultText], rels: sctx.rels, ctx: sctx.ctx, bodyPrs: [childPath(tc, 'txBody/bodyPr')], cell: true,
      })
      ;['marL', 'marT', 'marR', 'marB'].forEach((k, i) => { if (attrValue(tcPr, k) !== undefined) tx.ins[i] = emPx(numAttr(tcPr, k)) })
      const anchor = attrValue(tcPr, 'anchor')
      if (anchor !== undefined) tx.anchor = ANCORA_DE_CELULA[anchor] ?? 't'
      const cel = { tx }
      const solido = tcPr?.c.find((f) => ['noFill', 'solidFill', 'gradFill', 'pattFill', 'blipFill', 'grpFill'].includes(localName(f.n)))
      if (solido && localName(solido.n) === 'noFill') cel.fill = null
      else if (solido && localName(solido.n) === 'solidFill') {
        const cor = readColor(solido, sctx.ctx)
        if (cor) cel.fill = cor.c
      }
      for (const lado of ['lnL', 'lnR', 'lnT', 'lnB']) if (childByName(childByName(tcPr, lado), 'solidFill')) bordas = true
      if (corDaBorda === undefined) {
        for (const lado of ['lnT', 'lnL', 'lnB', 'lnR']) {
          const s = childByName(childByName(tcPr, lado), 'solidFill')
          if (s) {
            corDaBorda = readColor(s, sctx.ctx)?.c
            break
          }
        }
      }
      if (numAttr(tc, 'gridSpan') > 1) cel.cs = Math.trunc(numAttr(tc, 'gridSpan'))
      if (numAttr(tc, 'rowSpan') > 1) cel.rs = Math.trunc(numAttr(tc, 'rowSpan'))
      if (attrValue(tc, 'hMerge') === '1' || attrValue(tc, 'vMerge') === '1') cel.merged = true
      return cel
    })
    while (linha.length < cols.length) linha.push(celulaVazia())
    return linha.slice(0, cols.length)
  })
  const tblPr = childByName(tbl, 'tblPr')
  const id = (childByName(tblPr, 'tableStyleId')?.t ?? '').trim().toUpperCase()
  let look = 'none'
  if (id !== '' && !ESTILOS_SIMPLES.has(id)) look = 'medium'
  else if (id === ESTILO_GRADE || bordas) look = 'grid'
  const style = {
    head: attrValue(tblPr, 'firstRow') === '1', band: attrValue(tblPr, 'bandRow') === '1', first: attrValue(tblPr, 'firstCol') === '1', look,
  }
  if (Object.hasOwn(ESTILOS_DE_DESTAQUE, id)) style.c = ESTILOS_DE_DESTAQUE[id]
  if (corDaBorda && look !== 'medium') style.bc = corDaBorda
  if (sctx.tf) {
    cols = cols.map((c) => c * sctx.tf.sx)
    rows = rows.map((r) => r * sctx.tf.sy)
  }
  const soma = (l) => l.reduce((a, b) => a + b, 0)
  const rec = { id: uid(), type: 'table', x: caixa.x, y: caixa.y, w: soma(cols), h: soma(rows), cols, rows, cells, style }
  rec.spid = attrValue(childPath(frame, 'nvGraphicFramePr/cNvPr'), 'id') ?? ''
  return rec
}

function quadroMarcado(frame, tipo, sctx) {
  const caixa0 = readXfrm(childByName(frame, 'xfrm'))
  if (!caixa0) return undefined
  const caixa = applyGroupTransform(caixa0, sctx.tf)
  return {
    id: uid(), type: 'shape', geom: 'rect', x: caixa.x, y: caixa.y, w: caixa.w, h: caixa.h,
    fill: { k: 'solid', c: '#f2f2f2' }, ln: { c: '#a6a6a6', w: 1, dash: 'dash' },
    tx: {
      anchor: 'm', ins: [...DEFAULT_INSETS], wrap: true, auto: 'none', base: { sz: 14 },
      paras: [{ al: 'c', runs: [{ t: `[${tipo} — não suportado]`, c: '#7f7f7f', sz: 14 }] }],
    },
    spid: attrValue(childPath(frame, 'nvGraphicFramePr/cNvPr'), 'id') ?? '',
  }
}

function readGraphicFrame(frame, sctx, modo) {
  const dados = childPath(frame, 'graphic/graphicData')
  const tbl = childByName(dados, 'tbl')
  if (tbl) return readTableFrame(frame, tbl, sctx)
  const uri = attrValue(dados, 'uri') ?? ''
  let tipo = 'Conteúdo não suportado'
  if (uri.includes('chart')) tipo = 'Gráfico'
  else if (uri.includes('diagram')) tipo = 'SmartArt'
  else if (uri.includes('ole') || childByName(dados, 'oleObj')) tipo = 'Objeto incorporado'
  sctx.warnings.add(avisoDeQuadro(tipo))
  return modo === 'slide' ? quadroMarcado(frame, tipo, sctx) : undefined
}

function transformacaoDoGrupo(grp, p) {
  const xfrm = childPath(grp, 'grpSpPr/xfrm')
  const off = childByName(xfrm, 'off')
  const ext = childByName(xfrm, 'ext')
  const chOff = childByName(xfrm, 'chOff')
  const chExt = childByName(xfrm, 'chExt')
  if (!off || !ext || !chOff || !chExt || !numAttr(chExt, 'cx') || !numAttr(chExt, 'cy')) return p
  const pai = p ?? { sx: 1, sy: 1, ox: 0, oy: 0, rot: 0 }
  const sx = numAttr(ext, 'cx') / numAttr(chExt, 'cx')
  const sy = numAttr(ext, 'cy') / numAttr(chExt, 'cy')
  const m = emPx(numAttr(off, 'x')) - emPx(numAttr(chOff, 'x')) * sx
  const k = emPx(numAttr(off, 'y')) - emPx(numAttr(chOff, 'y')) * sy
  const tf = { sx: sx * pai.sx, sy: sy * pai.sy, ox: pai.ox + m * pai.sx, oy: pai.oy + k * pai.sy, rot: pai.rot + numAttr(xfrm, 'rot') / 60000 }
  // Extreme sizes in a crafted file can overflow; such a group keeps the enclosing transform.
  return Object.values(tf).every(Number.isFinite) ? tf : p
}

// Groups nest as deep as their XML; the parser's depth limit bounds this.
async function lerFilho(filho, sctx, modo, out) {
  const nome = localName(filho.n)
  let rec
  if (nome === 'sp') rec = await readShape(filho, sctx, modo)
  else if (nome === 'pic') rec = await readPicture(filho, sctx)
  else if (nome === 'cxnSp') rec = await readConnector(filho, sctx, modo)
  else if (nome === 'graphicFrame') rec = readGraphicFrame(filho, sctx, modo)
  else if (nome === 'grpSp') {
    await readShapeTree(filho, { ...sctx, tf: transformacaoDoGrupo(filho, sctx.tf) }, modo, out)
  } else if (nome === 'AlternateContent') {
    if (firstDescendant(filho, 'videoFile') || firstDescendant(filho, 'audioFile')) sctx.warnings.add(AVISO_MIDIA)
    else if (firstDescendant(filho, 'oMath')) sctx.warnings.add(AVISO_EQUACAO)
    const ramo = childByName(filho, 'Fallback') ?? childByName(filho, 'Choice')
    if (ramo) await readShapeTree(ramo, sctx, modo, out)
  }
  if (rec) out.push(rec)
}

/** Appends the records of the container's children to `out`; a failing child is skipped with a warning. */
export async function readShapeTree(container, sctx, modo, out) {
  for (const filho of container?.c ?? []) {
    try {
      await lerFilho(filho, sctx, modo, out)
    } catch (erro) {
      if (erro instanceof ErroPptx) throw erro
      sctx.warnings.add(AVISO_ELEMENTOS)
    }
  }
  return out
}
