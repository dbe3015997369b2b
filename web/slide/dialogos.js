// The presentation editor's small dialogs and grids: hyperlink, header and
// footer, symbols, slide size, the font and paragraph dialogs, the gradient,
// crop and table-size dialogs. Each asks, and its caller (or the function
// named here after the dialog) makes the change with the editor's own
// operations. The reading of what was typed is kept in plain functions so it
// can be checked on its own.
import { closePopup, dialog, h, openPopup } from '../shared/uiComum.js'
import { camadaModal } from '../shared/caixas.js'
import { esc } from '../shared/marcacao.js'
import { S, commit, curSlide, selEls } from './documento.js'
import { addTable, readHF, setFill } from './acoes.js'
import { resolveColor } from './cores.js'
import { formatParagraphs, formatRuns, formatState, installedFonts } from './editorTexto.js'
import { resolveFont } from './texto.js'

/** The symbols of the symbol grid, in order. */
export const SYMBOLS = Object.freeze([...'§¶ªº©®™°±×÷½¼¾€£¥¢–—…“”‘’«»•·≤≥≠≈∞µ‰†‡←→↑↓✓✗☐☑№´^~¿¡ßÿαβγδπΣΩ√∑∂∆≡⇒⇔★☆♦♣♠♥'])

const virgula = (n) => String(n).replace('.', ',')
/** A number typed with a decimal comma or point; NaN when it is none. */
export function lerNumero(texto) {
  const t = String(texto ?? '').trim().replace(',', '.')
  return t === '' ? NaN : Number(t)
}

// ---- Hyperlink ----

/** "Inserir Hiperlink": {text, url} as typed, or null. */
export async function askHyperlink(texto = '', endereco = '') {
  const r = await dialog({
    title: 'Inserir Hiperlink',
    fields: [
      { id: 'text', label: 'Texto a ser exibido:', value: texto ?? '' },
      { id: 'url', label: 'Endereço:', value: endereco || 'https://', placeholder: 'https://' },
    ],
  })
  return r ? { text: r.text, url: r.url } : null
}

// ---- Header and footer ----

/** Today as dd/mm/yyyy. */
export function dataCurta(agora = new Date()) {
  return agora.toLocaleDateString('pt-BR', { day: '2-digit', month: '2-digit', year: 'numeric' })
}

/**
 * The header and footer settings the dialog's controls give: the date
 * (false, "auto" or the fixed text, "auto" when that text is empty), the
 * number, the footer text (false when unchecked) and the title-slide flag.
 */
export function hfDosControles({ data, fixo, textoData, numero, rodape, textoRodape, pularTitulo }) {
  let date = false
  if (data) date = fixo && String(textoData ?? '') !== '' ? String(textoData) : 'auto'
  return { date, num: Boolean(numero), footer: rodape ? String(textoRodape ?? '') : false, skipTitle: Boolean(pularTitulo) }
}

/** "Cabeçalho e Rodapé" for the current slide: {cfg, all} or null. */
export function askHeaderFooter({ hoje = new Date() } = {}) {
  const hf = readHF(curSlide())
  const fixo = typeof hf.date === 'string' && hf.date !== 'auto'
  const c = camadaModal({ titulo: 'Cabeçalho e Rodapé', classeCaixa: 'hf-dialog' })
  c.caixa.style.width = '430px'
  c.corpo.innerHTML = `<div class="hint">Incluir no slide:</div>
<label class="hf-linha"><input type="checkbox" id="hfDate"${hf.date !== false ? ' checked' : ''}> Data e hora</label>
<div class="hf-sub">
  <label class="hf-linha"><input type="radio" name="hfd" value="auto"${fixo ? '' : ' checked'}> Atualizar automaticamente</label>
  <label class="hf-linha"><input type="radio" name="hfd" value="fixed"${fixo ? ' checked' : ''}> Fixo</label>
  <input type="text" id="hfDateTxt" value="${esc(fixo ? hf.date : dataCurta(hoje))}">
</div>
<label class="hf-linha"><input type="checkbox" id="hfNum"${hf.num ? ' checked' : ''}> Número do slide</label>
<label class="hf-linha"><input type="checkbox" id="hfFoot"${hf.footer !== false ? ' checked' : ''}> Rodapé</label>
<div class="hf-sub"><input type="text" id="hfFootTxt" value="${esc(hf.footer === false ? '' : hf.footer)}"></div>
<label class="hf-linha"><input type="checkbox" id="hfSkip"> Não mostrar no slide de título</label>`
  c.rodape.innerHTML = '<button type="button" class="ok" data-hf="all">Aplicar a Todos</button><button type="button" data-hf="one">Aplicar</button><button type="button" class="cancel" data-hf="no">Cancelar</button>'
  return new Promise((resolver) => {
    const $ = (id) => c.corpo.querySelector(`#${id}`)
    const terminar = (todos) => {
      const cfg = hfDosControles({
        data: $('hfDate').checked, fixo: c.corpo.querySelector('input[name="hfd"]:checked')?.value === 'fixed',
        textoData: $('hfDateTxt').value, numero: $('hfNum').checked, rodape: $('hfFoot').checked,
        textoRodape: $('hfFootTxt').value, pularTitulo: $('hfSkip').checked,
      })
      c.remover()
      resolver(todos === null ? null : { cfg, all: todos })
    }
    c.rodape.addEventListener('click', (e) => {
      const b = e.target.closest('[data-hf]')
      if (b) terminar(b.dataset.hf === 'no' ? null : b.dataset.hf === 'all')
    })
    c.fechar.addEventListener('click', () => terminar(null))
    c.aoEscapar = () => terminar(null)
    c.mostrar()
  })
}

// ---- Symbols ----

/** The symbol grid below `ancora`; `escolher(simbolo)` after it closes. */
export function openSymbolGrid(ancora, escolher) {
  const grade = h(`<div class="sym-grid">${SYMBOLS.map((s) => `<button type="button" data-sym="${esc(s)}">${esc(s)}</button>`).join('')}</div>`)
  grade.addEventListener('mousedown', (e) => {
    const b = e.target.closest('[data-sym]')
    e.preventDefault()
    if (!b) return
    closePopup()
    escolher?.(b.dataset.sym)
  })
  openPopup(ancora, grade)
  return grade
}

// ---- Slide size ----

/** Preset slide sizes in px. */
export const SLIDE_SIZES = Object.freeze({ 169: [1280, 720], 43: [960, 720], 1610: [1152, 720], a4: [1123, 794] })
const MIN_PX = 192
const MAX_PX = 5760
const cm = (px) => virgula(Math.round((px / 96) * 2.54 * 100) / 100)
const limitar = (px) => Math.min(MAX_PX, Math.max(MIN_PX, px))

/** The kind the dialog starts at for a w x h slide. */
export function tipoDoTamanho(w, h) {
  const r = w / h
  if (Math.abs(r - 16 / 9) <= 0.01) return '169'
  if (Math.abs(r - 4 / 3) <= 0.01) return '43'
  return 'custom'
}

/** The slide size the dialog's values give: {w, h, fit}, each side within [192, 5760] px. */
export function tamanhoDosCampos({ kind, w, h, fit }) {
  let px
  if (Object.hasOwn(SLIDE_SIZES, kind)) px = SLIDE_SIZES[kind]
  else {
    px = [w, h].map((t) => {
      const n = lerNumero(t)
      return Number.isFinite(n) ? Math.round((n / 2.54) * 96) : 0
    })
  }
  return { w: limitar(px[0]), h: limitar(px[1]), fit: fit === 'scale' ? 'scale' : 'keep' }
}

/** "Tamanho do Slide": {w, h, fit} or null. */
export async function askSlideSize() {
  const { w, h } = S.pres
  const r = await dialog({
    title: 'Tamanho do Slide',
    fields: [
      {
        id: 'kind', label: 'Slides dimensionados para:', type: 'select', value: tipoDoTamanho(w, h),
        options: [
          { value: '169', label: 'Widescreen (16:9)' }, { value: '43', label: 'Padrão (4:3)' }, { value: '1610', label: 'Tela (16:10)' },
          { value: 'a4', label: 'Papel A4 (paisagem)' }, { value: 'custom', label: 'Personalizado' },
        ],
      },
      { id: 'w', label: 'Largura (cm):', value: cm(w) },
      { id: 'h', label: 'Altura (cm):', value: cm(h) },
      {
        id: 'fit', label: 'Ao mudar o tamanho:', type: 'select', value: 'keep',
        options: [{ value: 'keep', label: 'Garantir Ajuste (manter proporções)' }, { value: 'scale', label: 'Maximizar (esticar ao novo tamanho)' }],
      },
    ],
  })
  return r ? tamanhoDosCampos(r) : null
}

// ---- Font and paragraph ----

const ESTILOS = [['r', 'Normal'], ['i', 'Itálico'], ['b', 'Negrito'], ['bi', 'Negrito Itálico']]
const EFEITOS = [['none', '(nenhum)'], ['strike', 'Tachado'], ['sup', 'Sobrescrito'], ['sub', 'Subscrito']]

/** The font dialog's start values for a format state (null: none) and the theme. */
export function fonteInicial(estado, theme = S.pres?.theme) {
  const e = estado ?? {}
  const family = String(e.font || resolveFont('minor', theme) || '').replace(/["']/g, '')
  const hex = typeof e.color === 'string' && /^#[0-9a-f]{6}$/i.test(e.color)
  return {
    family,
    style: `${e.bold ? 'b' : ''}${e.italic ? 'i' : ''}` || 'r',
    size: String(Number.isFinite(e.sz) ? e.sz : 18),
    color: hex ? e.color : '#000000',
    automatica: !hex,
    fx: e.strike ? 'strike' : e.sup ? 'sup' : e.sub ? 'sub' : 'none',
    under: e.underline ? 'u' : 'n',
  }
}

/**
 * The run changes the font dialog's values give. The colour is removed
 * (automatic) only while the field still holds the start value of an
 * automatic colour; a black picked over another colour is applied.
 */
export function mudancasDaFonte(v, inicio) {
  const sz = lerNumero(v.size)
  const cor = String(v.color ?? '').toLowerCase()
  const automatica = inicio.automatica && cor === String(inicio.color).toLowerCase()
  return {
    f: v.family, sz: sz > 0 ? sz : null, c: automatica ? null : cor,
    b: v.style === 'b' || v.style === 'bi', i: v.style === 'i' || v.style === 'bi', u: v.under === 'u',
    s: v.fx === 'strike', sup: v.fx === 'sup', sub: v.fx === 'sub',
  }
}

/** "Fonte": formats the text at hand with what is confirmed. */
export async function fontDialog() {
  const inicio = fonteInicial(formatState())
  const fontes = installedFonts.includes(inicio.family) || !inicio.family ? [...installedFonts] : [inicio.family, ...installedFonts]
  const r = await dialog({
    title: 'Fonte',
    fields: [
      { id: 'family', label: 'Fonte:', type: 'select', value: inicio.family, options: fontes.map((f) => ({ value: f, label: f })) },
      { id: 'style', label: 'Estilo da fonte:', type: 'select', value: inicio.style, options: ESTILOS.map(([value, label]) => ({ value, label })) },
      { id: 'size', label: 'Tamanho:', type: 'number', step: 0.5, value: inicio.size },
      { id: 'color', label: 'Cor da fonte:', type: 'color', value: inicio.color },
      { id: 'fx', label: 'Efeitos:', type: 'select', value: inicio.fx, options: EFEITOS.map(([value, label]) => ({ value, label })) },
      { id: 'under', label: 'Sublinhado:', type: 'select', value: inicio.under, options: [{ value: 'n', label: '(nenhum)' }, { value: 'u', label: 'Simples' }] },
    ],
  })
  if (r) formatRuns(mudancasDaFonte(r, inicio))
}

const texto1 = (n) => (Number.isFinite(n) ? virgula(Math.round(n * 100) / 100) : '')

/** The paragraph dialog's start values for a format state (null: none). */
export function paragrafoInicial(estado) {
  const e = estado ?? {}
  return {
    al: ['l', 'c', 'r', 'j'].includes(e.al) ? e.al : 'l',
    lvl: String(Number.isFinite(e.lvl) ? e.lvl : 0),
    lh: texto1(Number.isFinite(e.lh) && e.lh > 0 ? e.lh : 1),
    sb: texto1(e.sb),
    sa: texto1(e.sa),
  }
}

/**
 * The paragraph changes the dialog's values give. A spacing field left empty
 * or at its start value leaves the paragraphs' spacing as it is.
 */
export function mudancasDoParagrafo(v, inicio) {
  const m = { al: v.al }
  const nivel = lerNumero(v.lvl)
  const lvl = Number.isFinite(nivel) ? Math.min(8, Math.max(0, Math.round(nivel))) : 0
  m.lvl = lvl === 0 ? null : lvl
  const lh = lerNumero(v.lh)
  if (lh > 0) m.lh = lh
  for (const campo of ['sb', 'sa']) {
    const t = String(v[campo] ?? '').trim()
    if (t === '' || t === inicio[campo]) continue
    const n = lerNumero(t)
    if (Number.isFinite(n) && n >= 0) m[campo] = n
  }
  return m
}

/** "Parágrafo": formats the paragraphs at hand with what is confirmed. */
export async function paraDialog() {
  const inicio = paragrafoInicial(formatState())
  const r = await dialog({
    title: 'Parágrafo',
    fields: [
      { id: 'al', label: 'Alinhamento:', type: 'select', value: inicio.al, options: [{ value: 'l', label: 'À esquerda' }, { value: 'c', label: 'Centralizado' }, { value: 'r', label: 'À direita' }, { value: 'j', label: 'Justificado' }] },
      { id: 'lvl', label: 'Nível do recuo (0 a 8):', type: 'number', value: inicio.lvl },
      { id: 'lh', label: 'Espaçamento entre linhas (múltiplo):', value: inicio.lh },
      { id: 'sb', label: 'Antes (pt):', value: inicio.sb },
      { id: 'sa', label: 'Depois (pt):', value: inicio.sa },
    ],
  })
  if (r) formatParagraphs(mudancasDoParagrafo(r, inicio))
}

// ---- Gradient, crop, table ----

/** "Preenchimento em Gradiente": a gradient fill of the selection. */
export async function gradientDialog() {
  const theme = S.pres.theme
  const r = await dialog({
    title: 'Preenchimento em Gradiente',
    fields: [
      { id: 'c1', label: 'Cor inicial:', type: 'color', value: resolveColor('accent1', theme) },
      { id: 'c2', label: 'Cor final:', type: 'color', value: resolveColor('accent1~-50', theme) },
      { id: 'ang', label: 'Ângulo (graus):', type: 'number', value: '90' },
    ],
  })
  if (!r) return
  const ang = lerNumero(r.ang)
  setFill({ k: 'grad', c1: r.c1, c2: r.c2, ang: Number.isFinite(ang) ? ang : 0 })
}

/** The crop the four typed percentages give: fractions within 0..0.9, or null when all are 0. */
export function corteDosCampos(v) {
  const f = (t) => {
    const n = lerNumero(t)
    return Math.min(90, Math.max(0, Number.isFinite(n) ? n : 0)) / 100
  }
  const crop = { l: f(v.l), t: f(v.t), r: f(v.r), b: f(v.b) }
  return Object.values(crop).every((x) => x === 0) ? null : crop
}

/** "Cortar Imagem" on the first selected picture (one step "Cortar"). */
export async function cropDialog() {
  const img = selEls().find((el) => el.type === 'image')
  if (!img) return
  const c = img.crop ?? {}
  const pct = (x) => String(Math.round((Number.isFinite(x) ? x : 0) * 100))
  const r = await dialog({
    title: 'Cortar Imagem',
    fields: [
      { id: 'l', label: 'Esquerda (%):', type: 'number', value: pct(c.l) },
      { id: 't', label: 'Superior (%):', type: 'number', value: pct(c.t) },
      { id: 'r', label: 'Direita (%):', type: 'number', value: pct(c.r) },
      { id: 'b', label: 'Inferior (%):', type: 'number', value: pct(c.b) },
    ],
  })
  if (!r) return
  const crop = corteDosCampos(r)
  commit('Cortar', () => {
    if (crop) img.crop = crop
    else delete img.crop
  })
}

/** "Inserir Tabela": a table of the typed size, at most 30 rows by 20 columns. */
export async function insertTableDialog() {
  const r = await dialog({
    title: 'Inserir Tabela',
    fields: [
      { id: 'cols', label: 'Número de colunas:', type: 'number', value: '3' },
      { id: 'rows', label: 'Número de linhas:', type: 'number', value: '2' },
    ],
  })
  if (!r) return
  const lim = (t, max) => {
    const n = Math.round(lerNumero(t))
    return Math.min(max, Math.max(1, Number.isFinite(n) ? n : 1))
  }
  addTable(lim(r.rows, 30), lim(r.cols, 20))
}
