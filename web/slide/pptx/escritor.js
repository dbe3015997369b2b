// PptxWriter: the open presentation as the bytes of a PowerPoint package.
// The generator library builds a valid skeleton (size, properties, theme
// fonts, one slide per slide with its pictures, background pictures, hidden
// flags and notes); then every slide part is rewritten with our own
// DrawingML, hyperlink relationships, the transition and the timing tree of
// the entrance animations, the notes text and the theme's colour scheme, and
// the package is compressed with DEFLATE. The reader reads all of it back,
// the decorations included (by their "CRVL:deco" names).
//
// The write works on a copy of the presentation and its media taken when it
// starts, so edits made while it waits never reach the package.

import JSZip from 'jszip'
import { slideDecorations } from '../temas.js'
import { buildClickGroups, animSubtype, ANIM_EFFECTS } from '../animacoes.js'
import { deepCopy } from '../modelo.js'
import { enderecoDeImagem } from '../filtros.js'
import {
  inteiro, finito, semControles, xmlText, hexOf, shapeXml, pictureXml, tableXml, backgroundXml,
} from './drawingml.js'

export const MENSAGENS_ESCRITA = Object.freeze({
  gerador: 'Não foi possível gravar a apresentação: o gerador do pacote do PowerPoint (.pptx) falhou.',
  pacote: 'Não foi possível gravar a apresentação: o pacote do PowerPoint (.pptx) gerado não pôde ser montado.',
  imagem: 'Imagem SVG inválida',
})

export const AVISO_SVG = 'Imagens SVG não foram exportadas'

const HYPERLINK = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink'
const SLIDE = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide'
const RELACOES_VAZIAS = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
  '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"></Relationships>'
const SVG = /^data:image\/svg\+xml[;,]/i
const PNG = /^data:image\/png;base64,/i
const SEM_RASTERIZADOR = Symbol('sem rasterizador')
// What the generator is given for a picture whose bytes an earlier picture
// already carries: a transparent pixel, whose part goes once the
// relationship points at the first picture's part.
const PIXEL = 'image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=='

/** A failed write; `message` is a whole Portuguese sentence shown to the user unchanged. */
export class ErroEscritaPptx extends Error {
  constructor(code, message = MENSAGENS_ESCRITA[code]) {
    super(message)
    this.name = 'ErroEscritaPptx'
    this.code = code
  }
}

/** The transition element of each type; D is the direction. */
export const TRANSITION_XML = Object.freeze({
  fade: () => '<p:fade/>',
  push: (d) => `<p:push dir="${d}"/>`,
  wipe: (d) => `<p:wipe dir="${d}"/>`,
  split: () => '<p:split orient="horz" dir="out"/>',
  reveal: (d) => `<p:pull dir="${d}"/>`,
  uncover: (d) => `<p:pull dir="${d}"/>`,
  cover: (d) => `<p:cover dir="${d}"/>`,
  zoom: () => '<p:zoom dir="in"/>',
  random: () => '<p:random/>',
  cut: () => '<p:cut/>',
  flash: () => '<p:flash/>',
  dissolve: () => '<p:dissolve/>',
  blinds: () => '<p:blinds dir="vert"/>',
})

const DIRECOES = new Set(['l', 'r', 'u', 'd'])

/** The slide's transition, or "" when it has none that a file can carry. */
export function slideTransitionXml(tr) {
  if (!tr || typeof tr !== 'object' || !Object.hasOwn(TRANSITION_XML, tr.type)) return ''
  const dur = Math.max(0, finito(tr.dur, 0.7))
  const spd = dur <= 0.6 ? 'fast' : dur >= 1.4 ? 'slow' : 'med'
  let avanco = tr.click !== true ? ' advClick="0"' : ''
  if (typeof tr.after === 'number' && Number.isFinite(tr.after) && tr.after >= 0) avanco += ` advTm="${inteiro(tr.after * 1000)}"`
  const tipo = TRANSITION_XML[tr.type](DIRECOES.has(tr.dir) ? tr.dir : 'l')
  return '<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">' +
    '<mc:Choice xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" Requires="p14">' +
    `<p:transition spd="${spd}" p14:dur="${inteiro(dur * 1000)}"${avanco}>${tipo}</p:transition></mc:Choice>` +
    `<mc:Fallback><p:transition spd="${spd}"${avanco}>${tipo}</p:transition></mc:Fallback></mc:AlternateContent>`
}

const PRESETS = Object.freeze(Object.fromEntries(ANIM_EFFECTS.map((e) => [e.id, e.preset])))
const WIPE_FILTERS = Object.freeze({ u: 'wipe(up)', d: 'wipe(down)', l: 'wipe(left)', r: 'wipe(right)' })

const temCorpo = (el) => el?.type === 'shape' && Boolean(el.tx) && typeof el.tx === 'object'

/**
 * The slide's timing tree, or "" when no animated element was written.
 * `spids` maps element ids to shape ids.
 */
export function slideTimingXml(slide, spids) {
  const porId = new Map((slide?.els ?? []).map((e) => [e?.id, e]))
  const grupos = buildClickGroups(slide)
    .map((g) => ({ ...g, steps: g.steps.filter((p) => spids.has(p.anim.el)) }))
    .filter((g) => g.steps.length > 0)
  if (grupos.length === 0) return ''
  let n = 2
  const proximo = () => ++n
  const xmlGrupos = grupos.map((grupo, gi) => {
    const idGrupo = proximo()
    const inicioProprio = gi === 0 && grupo.auto ? '<p:cond evt="onBegin" delay="0"><p:tn val="2"/></p:cond>' : ''
    // Sub-groups: a step that starts after the previous one opens a new one at the end of all before it.
    const subgrupos = []
    grupo.steps.forEach((passo, k) => {
      if (k === 0) subgrupos.push({ inicio: 0, passos: [passo] })
      else if (passo.anim.start === 'after') {
        subgrupos.push({ inicio: passo.at - Math.max(0, finito(passo.anim.delay, 0)), passos: [passo] })
      } else subgrupos.at(-1).passos.push(passo)
    })
    const xmlSub = subgrupos.map((sub, si) => {
      const idSub = proximo()
      const efeitos = sub.passos.map((passo, pi) => efeitoXml(passo, sub, si === 0 && pi === 0, porId.get(passo.anim.el), spids.get(passo.anim.el), proximo))
      return `<p:par><p:cTn id="${idSub}" fill="hold"><p:stCondLst><p:cond delay="${inteiro(sub.inicio * 1000)}"/></p:stCondLst>` +
        `<p:childTnLst>${efeitos.join('')}</p:childTnLst></p:cTn></p:par>`
    })
    return `<p:par><p:cTn id="${idGrupo}" fill="hold"><p:stCondLst><p:cond delay="indefinite"/>${inicioProprio}</p:stCondLst>` +
      `<p:childTnLst>${xmlSub.join('')}</p:childTnLst></p:cTn></p:par>`
  })
  const alvoDoSlide = '<p:tgtEl><p:sldTgt/></p:tgtEl>'
  let xml = '<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot"><p:childTnLst>' +
    `<p:seq concurrent="1" nextAc="seek"><p:cTn id="2" dur="indefinite" nodeType="mainSeq"><p:childTnLst>${xmlGrupos.join('')}</p:childTnLst></p:cTn>` +
    `<p:prevCondLst><p:cond evt="onPrev" delay="0">${alvoDoSlide}</p:cond></p:prevCondLst>` +
    `<p:nextCondLst><p:cond evt="onNext" delay="0">${alvoDoSlide}</p:cond></p:nextCondLst></p:seq>` +
    '</p:childTnLst></p:cTn></p:par></p:tnLst>'
  const comTexto = new Map()
  for (const g of grupos) {
    for (const p of g.steps) {
      const el = porId.get(p.anim.el)
      if (!temCorpo(el)) continue
      const spid = spids.get(el.id)
      const anterior = comTexto.get(spid)
      comTexto.set(spid, { el, porParagrafo: (anterior?.porParagrafo ?? false) || p.anim.by === 'para' })
    }
  }
  if (comTexto.size > 0) {
    const blds = [...comTexto.entries()].sort((a, b) => a[0] - b[0]).map(([spid, { el, porParagrafo }]) =>
      `<p:bldP spid="${spid}" grpId="0"${porParagrafo ? ' build="p"' : ''}${(el.fill || el.ln) && !el.ph ? ' animBg="1"' : ''}/>`)
    xml += `<p:bldLst>${blds.join('')}</p:bldLst>`
  }
  return xml + '</p:timing>'
}

const NODE_TYPES = Object.freeze({ click: 'clickEffect', with: 'withEffect', after: 'afterEffect' })

function efeitoXml(passo, sub, primeiro, el, spid, proximo) {
  const anim = passo.anim
  const id = proximo()
  const preset = Object.hasOwn(PRESETS, anim.eff) && PRESETS[anim.eff] > 0 ? PRESETS[anim.eff] : 1
  const subtipo = animSubtype(anim)
  let tipo
  if (primeiro) tipo = NODE_TYPES[anim.start] ?? 'clickEffect'
  else tipo = anim.start === 'after' ? 'afterEffect' : 'withEffect'
  const atraso = Math.max(0, inteiro((passo.at - sub.inicio) * 1000))
  const paragrafo = Number.isInteger(passo.para) && temCorpo(el) ? `<p:txEl><p:pRg st="${passo.para}" end="${passo.para}"/></p:txEl>` : ''
  const alvo = `<p:tgtEl><p:spTgt spid="${spid}">${paragrafo}</p:spTgt></p:tgtEl>`
  const ms = Math.max(1, inteiro(finito(anim.dur, 0.5) * 1000, 500))
  let filhos = `<p:set><p:cBhvr><p:cTn id="${proximo()}" dur="1" fill="hold"><p:stCondLst><p:cond delay="0"/></p:stCondLst></p:cTn>${alvo}` +
    '<p:attrNameLst><p:attrName>style.visibility</p:attrName></p:attrNameLst></p:cBhvr><p:to><p:strVal val="visible"/></p:to></p:set>'
  const filtro = (f) => `<p:animEffect transition="in" filter="${f}"><p:cBhvr><p:cTn id="${proximo()}" dur="${ms}"/>${alvo}</p:cBhvr></p:animEffect>`
  const propriedade = (nome, de, para) => `<p:anim calcmode="lin" valueType="num"><p:cBhvr additive="base"><p:cTn id="${proximo()}" dur="${ms}" fill="hold"/>${alvo}` +
    `<p:attrNameLst><p:attrName>${nome}</p:attrName></p:attrNameLst></p:cBhvr><p:tavLst>` +
    `<p:tav tm="0"><p:val><p:strVal val="${de}"/></p:val></p:tav><p:tav tm="100000"><p:val><p:strVal val="${para}"/></p:val></p:tav></p:tavLst></p:anim>`
  const dir = DIRECOES.has(anim.dir) ? anim.dir : 'd'
  if (anim.eff === 'fade') filhos += filtro('fade')
  else if (anim.eff === 'wipe') filhos += filtro(WIPE_FILTERS[dir])
  else if (anim.eff === 'fly') {
    const x = dir === 'l' ? '0-#ppt_w/2' : dir === 'r' ? '1+#ppt_w/2' : '#ppt_x'
    const y = dir === 'u' ? '0-#ppt_h/2' : dir === 'd' ? '1+#ppt_h/2' : '#ppt_y'
    filhos += propriedade('ppt_x', x, '#ppt_x') + propriedade('ppt_y', y, '#ppt_y')
  } else if (anim.eff === 'zoom') {
    filhos += propriedade('ppt_w', '0', '#ppt_w') + propriedade('ppt_h', '0', '#ppt_h') + filtro('fade')
  }
  return `<p:par><p:cTn id="${id}" presetID="${preset}" presetClass="entr" presetSubtype="${subtipo}" fill="hold"${temCorpo(el) ? ' grpId="0"' : ''} nodeType="${tipo}">` +
    `<p:stCondLst><p:cond delay="${atraso}"/></p:stCondLst><p:childTnLst>${filhos}</p:childTnLst></p:cTn></p:par>`
}

let carregamento

/** The generator library, fetched on first use as a module of its own. */
export async function carregarGerador() {
  carregamento ??= import('pptxgenjs').then((m) => m.default ?? m)
  try {
    return await carregamento
  } catch {
    carregamento = undefined
    throw new ErroEscritaPptx('gerador')
  }
}

// A copy of the presentation and its media, independent of the live one.
// Media entries are immutable strings, so a new map of the same strings is
// already a copy; only the records around them are cloned.
function copia(pres) {
  const { media, ...resto } = pres ?? {}
  const registros = typeof structuredClone === 'function' ? structuredClone(resto) : deepCopy(resto)
  return { ...registros, media: media && typeof media === 'object' ? { ...media } : {} }
}

// Runs a library call; any failure becomes our sentence `codigo`.
async function daBiblioteca(codigo, chamada) {
  try {
    return await chamada()
  } catch (erro) {
    if (erro instanceof ErroEscritaPptx) throw erro
    throw new ErroEscritaPptx(codigo)
  }
}

// Slide sides a package may hold: 1 to 56 inches (914400 to 51206400 EMU).
const LADO_MINIMO = 96
const LADO_MAXIMO = 5376

/** A slide side in pixels within what a package may hold; anything not a number takes the default. */
export function tamanhoDoSlide(v, padrao) {
  return Math.min(LADO_MAXIMO, Math.max(LADO_MINIMO, Math.round(finito(v, padrao))))
}

/**
 * The presentation as package bytes: {data, warnings}. Options: title
 * (default "Apresentação"), author (default "Corvalindo Slide") and
 * rasterize, a callback turning an SVG data URL into a promise of a PNG data
 * URL. Rejects with an ErroEscritaPptx.
 */
export async function writePptx(presentation, { title, author, rasterize } = {}) {
  const pres = copia(presentation)
  const warnings = []
  const media = pres.media && typeof pres.media === 'object' ? pres.media : {}
  const slides = Array.isArray(pres.slides) ? pres.slides : []
  const W = tamanhoDoSlide(pres.w, 1280)
  const H = tamanhoDoSlide(pres.h, 720)

  const resolvidas = new Map()
  // Each media id is checked (and rasterised) once, however many pictures show it.
  async function resolver(id) {
    if (!resolvidas.has(id)) resolvidas.set(id, resolverUma(id))
    const dados = await resolvidas.get(id)
    if (dados !== SEM_RASTERIZADOR) return dados
    warnings.push(AVISO_SVG)
    return null
  }
  async function resolverUma(id) {
    const url = typeof id === 'string' && Object.hasOwn(media, id) ? media[id] : null
    if (typeof url !== 'string') return null
    if (SVG.test(url)) {
      if (typeof rasterize !== 'function') return SEM_RASTERIZADOR
      try {
        const png = await rasterize(url)
        if (typeof png !== 'string' || !PNG.test(png) || !enderecoDeImagem(png)) throw new Error()
        return png
      } catch {
        throw new ErroEscritaPptx('imagem')
      }
    }
    return enderecoDeImagem(url)
  }

  // Each distinct picture (its type and the hash of its bytes) goes into the
  // package once; every later element showing it points at that part.
  const chaves = new Map()
  const vistas = new Set()
  function chaveDe(dados) {
    if (!chaves.has(dados)) chaves.set(dados, chaveDaImagem(dados))
    return chaves.get(dados)
  }
  // The data the generator is given, and whether it stands in for a part already written.
  async function paraOGerador(dados) {
    const chave = await chaveDe(dados)
    if (vistas.has(chave)) return { chave, copia: true, dados: PIXEL }
    vistas.add(chave)
    return { chave, copia: false, dados: dados.slice(5) }
  }

  const PptxGenJS = await carregarGerador()
  const planos = []
  const gerador = await daBiblioteca('gerador', async () => {
    const g = new PptxGenJS()
    g.defineLayout({ name: 'CORVALINDO', width: W / 96, height: H / 96 })
    g.layout = 'CORVALINDO'
    g.title = semControles(typeof title === 'string' && title !== '' ? title : 'Apresentação')
    g.author = semControles(typeof author === 'string' && author !== '' ? author : 'Corvalindo Slide')
    g.company = 'Corvalindo'
    // The generator puts the theme's families into its XML as they are.
    g.theme = { headFontFace: xmlText(pres.theme?.major || 'Calibri Light'), bodyFontFace: xmlText(pres.theme?.minor || 'Calibri') }
    return g
  })
  for (const slide of slides) {
    const plano = { slide, decos: slideDecorations(pres, slide), fotos: new Map(), fundo: false, imagens: [], imagemDoFundo: null }
    const gs = await daBiblioteca('gerador', () => gerador.addSlide())
    if (slide.hidden === true) gs.hidden = true
    const notas = typeof slide.notes === 'string' ? slide.notes : ''
    if (notas !== '') gs.addNotes(semControles(notas).replace(/\r?\n/g, ' '))
    for (const el of [...plano.decos, ...(Array.isArray(slide.els) ? slide.els : [])]) {
      if (el?.type !== 'image') continue
      const dados = await resolver(el.src)
      if (!dados) continue
      const polegadas = (v) => finito(v, 0) / 96
      const imagem = await paraOGerador(dados)
      await daBiblioteca('gerador', () => gs.addImage({
        data: imagem.dados, x: polegadas(el.x), y: polegadas(el.y), w: Math.max(0.01, polegadas(el.w)), h: Math.max(0.01, polegadas(el.h)),
      }))
      plano.fotos.set(el, dados)
      plano.imagens.push(imagem)
    }
    if (slide.bg?.k === 'img') {
      const dados = await resolver(slide.bg.id)
      if (dados) {
        const imagem = await paraOGerador(dados)
        gs.background = { data: imagem.dados }
        plano.fundo = true
        plano.imagemDoFundo = imagem
      }
    }
    planos.push(plano)
  }
  const bruto = await daBiblioteca('gerador', () => gerador.write({ outputType: 'arraybuffer' }))
  const zip = await daBiblioteca('pacote', () => JSZip.loadAsync(bruto))
  const ler = (caminho) => daBiblioteca('pacote', async () => (zip.file(caminho) ? zip.file(caminho).async('string') : undefined))

  const partesDaImagem = new Map()
  const pixels = new Set()
  for (let i = 0; i < planos.length; i++) {
    const N = i + 1
    const caminho = `ppt/slides/slide${N}.xml`
    const caminhoRels = `ppt/slides/_rels/slide${N}.xml.rels`
    const xml = await ler(caminho)
    if (!xml) throw new ErroEscritaPptx('pacote')
    const lidas = (await ler(caminhoRels)) ?? RELACOES_VAZIAS
    const rels = apontarCopias(xml, lidas, planos[i], caminho, partesDaImagem, pixels)
    if (rels !== lidas) zip.file(caminhoRels, rels)
    const { xml: novo, links, saltos } = reescreverSlide(xml, rels, planos[i], pres, N)
    zip.file(caminho, novo)
    if (links.size > 0 || saltos.size > 0) {
      const relacoes = [...links].map(([alvo, rid]) => `<Relationship Id="${rid}" Type="${HYPERLINK}" Target="${xmlText(alvo)}" TargetMode="External"/>`).join('') +
        [...saltos].map(([n, rid]) => `<Relationship Id="${rid}" Type="${SLIDE}" Target="slide${n}.xml"/>`).join('')
      zip.file(caminhoRels, rels.replace('</Relationships>', `${relacoes}</Relationships>`))
    }
    const notas = typeof planos[i].slide.notes === 'string' ? planos[i].slide.notes : ''
    if (notas !== '') {
      const caminhoNotas = `ppt/notesSlides/notesSlide${N}.xml`
      const xmlNotas = await ler(caminhoNotas)
      if (xmlNotas) zip.file(caminhoNotas, reescreverNotas(xmlNotas, notas))
    }
  }
  for (const parte of pixels) zip.remove(parte)
  const tema = await ler('ppt/theme/theme1.xml')
  if (tema) zip.file('ppt/theme/theme1.xml', tema.replace(/<a:clrScheme\b[\s\S]*?<\/a:clrScheme>/, esquemaDeCores(pres.theme)))
  const tipos = await ler('[Content_Types].xml')
  if (!tipos) throw new ErroEscritaPptx('pacote')
  zip.file('[Content_Types].xml', completarTipos(tipos, Object.keys(zip.files)))
  const data = await daBiblioteca('pacote', () => zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' }))
  return { data, warnings }
}

// Content types of the presentation parts by folder. The generator declares
// the slide master only while it writes slides, so a presentation without
// slides gave a package whose master had no type.
const TIPOS_DE_PARTE = [
  [/^ppt\/slideMasters\/[^/]+\.xml$/, 'presentationml.slideMaster+xml'],
  [/^ppt\/slideLayouts\/[^/]+\.xml$/, 'presentationml.slideLayout+xml'],
  [/^ppt\/slides\/[^/]+\.xml$/, 'presentationml.slide+xml'],
  [/^ppt\/notesMasters\/[^/]+\.xml$/, 'presentationml.notesMaster+xml'],
  [/^ppt\/notesSlides\/[^/]+\.xml$/, 'presentationml.notesSlide+xml'],
  [/^ppt\/theme\/[^/]+\.xml$/, 'theme+xml'],
]

/** The content types with an override added for every presentation part that has none. */
export function completarTipos(tipos, partes) {
  const declaradas = new Set([...tipos.matchAll(/<Override\b[^>]*\bPartName="([^"]*)"/g)].map((m) => m[1].toLowerCase()))
  const novas = []
  for (const parte of partes) {
    const tipo = TIPOS_DE_PARTE.find(([padrao]) => padrao.test(parte))?.[1]
    if (tipo && !declaradas.has(`/${parte}`.toLowerCase())) {
      novas.push(`<Override PartName="/${xmlText(parte)}" ContentType="application/vnd.openxmlformats-officedocument.${tipo}"/>`)
    }
  }
  return novas.length === 0 ? tipos : tipos.replace('</Types>', `${novas.join('')}</Types>`)
}

/** The identity of a picture's bytes: its type and the SHA-256 of its bytes, in hex. */
export async function chaveDaImagem(dataUrl) {
  const virgula = dataUrl.indexOf(',')
  const tipo = dataUrl.slice(5, dataUrl.indexOf(';'))
  const binario = atob(dataUrl.slice(virgula + 1))
  const bytes = new Uint8Array(binario.length)
  for (let i = 0; i < binario.length; i++) bytes[i] = binario.charCodeAt(i)
  const resumo = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))
  return `${tipo}:${Array.from(resumo, (b) => b.toString(16).padStart(2, '0')).join('')}`
}

// The part path a relationship target of the part `origem` names.
function resolverAlvo(origem, alvo) {
  const partes = alvo.startsWith('/') ? [] : origem.split('/').slice(0, -1)
  for (const p of alvo.split('/')) {
    if (p === '..') partes.pop()
    else if (p !== '' && p !== '.') partes.push(p)
  }
  return partes.join('/')
}

// The target that names the part `parte` from the part `origem`.
function relativo(origem, parte) {
  const de = origem.split('/').slice(0, -1)
  const para = parte.split('/')
  let comum = 0
  while (comum < de.length && comum < para.length - 1 && de[comum] === para[comum]) comum++
  return [...de.slice(comum).map(() => '..'), ...para.slice(comum)].join('/')
}

/**
 * The slide's relationships with every picture that stands in for one
 * already written pointing at that picture's part (`partes`: key → target,
 * filled by the first of each); the stand-in parts are added to `pixels`.
 */
function apontarCopias(xml, rels, plano, caminho, partes, pixels) {
  const iArvore = xml.indexOf('<p:spTree>')
  const rids = [...xml.slice(Math.max(0, iArvore)).matchAll(/<p:pic>[\s\S]*?r:embed="([^"]+)"/g)].map((m) => m[1])
  const ordem = plano.imagens.map((imagem, k) => [imagem, rids[k]])
  const fundo = /<p:bg>[\s\S]*?r:embed="([^"]+)"/.exec(iArvore < 0 ? '' : xml.slice(0, iArvore))?.[1]
  if (plano.imagemDoFundo && fundo) ordem.push([plano.imagemDoFundo, fundo])
  let saida = rels
  for (const [imagem, rid] of ordem) {
    if (!rid) continue
    const relacao = new RegExp(`<Relationship\\b[^>]*\\bId="${rid.replace(/[^\w-]/g, '\\$&')}"[^>]*>`).exec(saida)
    const alvo = relacao && /\bTarget="([^"]*)"/.exec(relacao[0])?.[1]
    if (!alvo) continue
    if (!imagem.copia) {
      if (!partes.has(imagem.chave)) partes.set(imagem.chave, resolverAlvo(caminho, alvo))
      continue
    }
    const original = partes.get(imagem.chave)
    if (!original) continue
    pixels.add(resolverAlvo(caminho, alvo))
    const novo = relacao[0].replace(/\bTarget="[^"]*"/, `Target="${xmlText(relativo(caminho, original))}"`)
    saida = saida.slice(0, relacao.index) + novo + saida.slice(relacao.index + relacao[0].length)
  }
  return saida
}

function reescreverSlide(xml, rels, plano, pres, N) {
  const { slide, decos, fotos } = plano
  const iArvore = xml.indexOf('<p:spTree>')
  const fimCabecalho = xml.indexOf('</p:grpSpPr>', iArvore)
  const iFim = xml.lastIndexOf('</p:spTree>')
  if (iArvore < 0 || fimCabecalho < 0 || iFim < fimCabecalho) throw new ErroEscritaPptx('pacote')
  const corpoDoGerador = xml.slice(fimCabecalho, iFim)
  const rids = [...corpoDoGerador.matchAll(/<p:pic>[\s\S]*?r:embed="([^"]+)"/g)].map((m) => m[1])
  let maior = 0
  for (const m of rels.matchAll(/Id="rId(\d+)"/g)) maior = Math.max(maior, Number(m[1]))
  const links = new Map()
  const saltos = new Map()
  const ctx = {
    theme: pres.theme,
    slideNum: N,
    link: (alvo) => {
      if (!links.has(alvo)) links.set(alvo, `rId${++maior}`)
      return links.get(alvo)
    },
    // A jump to a slide of the presentation: the relationship to its part (slide n is "slide" n ".xml").
    linkSlide: (id) => {
      const n = pres.slides.findIndex((s) => s?.id === id) + 1
      if (n === 0) return null
      if (!saltos.has(n)) saltos.set(n, `rId${++maior}`)
      return saltos.get(n)
    },
  }
  const spids = new Map()
  let proximoId = 2
  let proximaFoto = 0
  let elementos = ''
  const els = Array.isArray(slide.els) ? slide.els : []
  for (const [el, decoracao] of [...decos.map((d) => [d, true]), ...els.map((e) => [e, false])]) {
    if (!el || typeof el !== 'object') continue
    if (el.type === 'image' && !fotos.has(el)) continue
    const id = proximoId++
    if (!decoracao && typeof el.id === 'string') spids.set(el.id, id)
    if (el.type === 'image') elementos += pictureXml(el, id, rids[proximaFoto++] ?? 'rId1', pres.theme, decoracao)
    else if (el.type === 'table') elementos += tableXml(el, id, ctx)
    else elementos += shapeXml(el, id, slide, ctx, decoracao)
  }
  const antes = xml.slice(0, iArvore)
  const bgDoGerador = /<p:bg>[\s\S]*?<\/p:bg>/.exec(antes)?.[0]
  const fundo = backgroundXml(slide, pres, plano.fundo ? bgDoGerador : undefined)
  let saida = antes.replace(/<p:bg>[\s\S]*?<\/p:bg>/, '') + fundo + xml.slice(iArvore, fimCabecalho + '</p:grpSpPr>'.length) +
    elementos + xml.slice(iFim)
  const extra = slideTransitionXml(slide.tr) + slideTimingXml(slide, spids)
  if (extra) {
    const marca = '</p:clrMapOvr>'
    const k = saida.indexOf(marca)
    if (k < 0) throw new ErroEscritaPptx('pacote')
    saida = saida.slice(0, k + marca.length) + extra + saida.slice(k + marca.length)
  }
  return { xml: saida, links, saltos }
}

/** The notes part with its body paragraph replaced by one paragraph per line. */
export function reescreverNotas(xml, notas) {
  const ph = xml.indexOf('<p:ph type="body"')
  const lista = ph < 0 ? -1 : xml.indexOf('<a:lstStyle/>', ph)
  const inicio = lista < 0 ? -1 : xml.indexOf('<a:p>', lista)
  const fim = inicio < 0 ? -1 : xml.indexOf('</a:p>', inicio)
  if (fim < 0) return xml
  const paras = notas.split(/\r?\n/).map((linha) => (linha === ''
    ? '<a:p><a:endParaRPr lang="pt-BR"/></a:p>'
    : `<a:p><a:r><a:rPr lang="pt-BR" dirty="0"/><a:t>${xmlText(linha)}</a:t></a:r></a:p>`))
  return xml.slice(0, inicio) + paras.join('') + xml.slice(fim + '</a:p>'.length)
}

function esquemaDeCores(theme) {
  const slot = (nome, ref) => `<a:${nome}><a:srgbClr val="${hexOf(ref, theme)}"/></a:${nome}>`
  return '<a:clrScheme name="Corvalindo">' + slot('dk1', 'tx1') + slot('lt1', 'bg1') + slot('dk2', 'tx2') + slot('lt2', 'bg2') +
    [1, 2, 3, 4, 5, 6].map((k) => slot(`accent${k}`, `accent${k}`)).join('') + slot('hlink', 'hlink') + slot('folHlink', 'hlink') + '</a:clrScheme>'
}
