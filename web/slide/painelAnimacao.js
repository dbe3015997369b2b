// The animation pane: the current slide's animations in list order beside
// the canvas, each row numbered as the canvas badges are, the selected
// element's row highlighted; a click on a row selects its element, and
// "▶ Reproduzir" plays the slide's animations in the show. It lives in the
// shell's side pane, which it shares with the background pane, and is
// rebuilt on every change and selection while it is shown.
import { esc } from '../shared/marcacao.js'
import { S, curSlide, on, setSel } from './documento.js'
import { exitEdit, setZoom } from './tela.js'
import { ANIM_EFFECTS, liveAnimations } from './animacoes.js'
import { bodyText } from './texto.js'

const TAMANHO_DO_TITULO = 26

/** A row's title: the first line of the element's text cut to 26 characters, else its kind. */
export function animationTitle(el) {
  const texto = el?.tx ? bodyText(el.tx).split('\n')[0] : ''
  if (texto.trim() !== '') return texto.slice(0, TAMANHO_DO_TITULO)
  if (el?.type === 'image') return 'Imagem'
  if (el?.type === 'table') return 'Tabela'
  return 'Forma'
}

const rotuloDoEfeito = (anim) => (ANIM_EFFECTS.find((e) => e.id === anim.eff)?.label ?? String(anim.eff ?? '')) +
  (anim.by === 'para' ? ' (por parágrafo)' : '')

function marcacao() {
  const slide = curSlide()
  const anims = liveAnimations(slide)
  const linhas = anims.map((anim, k) => {
    const el = slide.els.find((e) => e.id === anim.el)
    const ligado = S.sel.includes(anim.el) ? ' on' : ''
    return `<div class="an-row${ligado}" data-el="${esc(anim.el)}"><span class="n">${k + 1}</span>` +
      `<span class="t">${esc(animationTitle(el))}</span><small>${esc(rotuloDoEfeito(anim))}</small></div>`
  }).join('')
  return `<div class="head"><span class="t">Painel de Animação</span><button type="button" class="x" id="anClose" title="Fechar">✕</button></div>
<div class="sec"><div class="btns"><button type="button" id="anPlay">▶ Reproduzir</button></div></div>
<div class="sec an-list">${linhas || '<p class="an-empty">Nenhuma animação neste slide. Selecione um objeto e escolha um efeito na guia Animações.</p>'}</div>`
}

/**
 * The animation pane in the side pane `host`; `reproduzir()` runs the
 * animation preview. Returns open(flag).
 */
export function criarPainelAnimacao(host, { reproduzir }) {
  const mostrado = () => host.classList.contains('open') && host.dataset.kind === 'anim'
  function preencher() {
    host.innerHTML = marcacao()
  }
  host.addEventListener('click', (e) => {
    if (host.dataset.kind !== 'anim') return
    if (e.target.closest('#anClose')) return abrir(false)
    if (e.target.closest('#anPlay')) return reproduzir()
    const linha = e.target.closest('.an-row')
    if (!linha) return
    if (S.editing) exitEdit()
    setSel([linha.dataset.el])
  })
  const refazer = () => { if (mostrado()) preencher() }
  on('change', refazer)
  on('select', refazer)

  function abrir(aberto) {
    if (aberto) {
      host.classList.add('open')
      preencher()
    } else host.classList.remove('open')
    setZoom(S.zoom)
  }
  return abrir
}
