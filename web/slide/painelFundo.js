// The background format pane: a solid colour, a two-colour linear gradient
// or a picture as the background of the selected slides (the current one
// when none is selected), or of the whole presentation. It lives in the
// shell's side pane, which it shares with the animation pane.
import { S, curSlide, newMedia } from './documento.js'
import { setBackground } from './acoes.js'
import { setZoom } from './tela.js'
import { resolveColor } from './cores.js'
import { readImageFile } from './comandos.js'

const GRADIENTE_PADRAO = { c1: '#ffffff', c2: '#d9e2f3', ang: 90 }

const hex = (cor) => resolveColor(cor, S.pres.theme).toLowerCase()

// What the pane starts from: the current slide's own record, else the theme's colour or bg1.
function valoresIniciais() {
  const proprio = curSlide()?.bg
  const tema = S.pres.theme?.bg
  const tipo = ['solid', 'grad', 'img'].includes(proprio?.k) ? proprio.k : 'solid'
  const solido = proprio?.k === 'solid' ? proprio.c : tema?.k === 'solid' ? tema.c : 'bg1'
  const grad = proprio?.k === 'grad' ? proprio : GRADIENTE_PADRAO
  const angulo = Number(grad.ang)
  return {
    tipo, c: hex(solido), c1: hex(grad.c1 ?? GRADIENTE_PADRAO.c1), c2: hex(grad.c2 ?? GRADIENTE_PADRAO.c2),
    ang: Number.isFinite(angulo) ? angulo : 0,
  }
}

const marcacao = (v) => `<div class="head"><span class="t">Formatar Plano de Fundo</span><button type="button" class="x" id="bgClose" title="Fechar">✕</button></div>
<div class="sec">
  <h4>Preenchimento</h4>
  <label class="r"><input type="radio" name="bgk" value="solid"${v.tipo === 'solid' ? ' checked' : ''}> Preenchimento sólido</label>
  <label class="row2"><span>Cor</span><input type="color" id="bgC" value="${v.c}"></label>
  <label class="r"><input type="radio" name="bgk" value="grad"${v.tipo === 'grad' ? ' checked' : ''}> Preenchimento gradiente</label>
  <label class="row2"><span>Cor inicial</span><input type="color" id="bgG1" value="${v.c1}"></label>
  <label class="row2"><span>Cor final</span><input type="color" id="bgG2" value="${v.c2}"></label>
  <label class="row2"><span>Ângulo</span><input type="number" id="bgAng" value="${v.ang}" style="width:70px"></label>
  <label class="r"><input type="radio" name="bgk" value="img"${v.tipo === 'img' ? ' checked' : ''}> Preenchimento com imagem</label>
  <div class="btns"><button type="button" id="bgImg">Inserir…</button></div>
</div>
<div class="sec">
  <div class="btns"><button type="button" id="bgAll">Aplicar a Todos</button><button type="button" id="bgReset">Redefinir Plano de Fundo</button></div>
</div>`

// An angle typed in any form: a finite number, else 0.
function lerAngulo(texto) {
  const n = Number(String(texto ?? '').trim().replace(',', '.'))
  return Number.isFinite(n) ? n : 0
}

/** The background pane in the side pane `host`: open(true) fills and shows it, open(false) hides it. */
export function criarPainelFundo(host) {
  const $ = (id) => host.querySelector(`#${id}`)
  const escolhido = () => host.querySelector('input[name="bgk"]:checked')?.value ?? 'solid'
  const marcar = (tipo) => {
    const radio = host.querySelector(`input[name="bgk"][value="${tipo}"]`)
    if (radio) radio.checked = true
  }

  function aplicar(todos) {
    const tipo = escolhido()
    if (tipo === 'solid') setBackground({ k: 'solid', c: $('bgC').value }, todos)
    else if (tipo === 'grad') setBackground({ k: 'grad', c1: $('bgG1').value, c2: $('bgG2').value, ang: lerAngulo($('bgAng').value) }, todos)
  }

  function escolherImagem() {
    const entrada = document.createElement('input')
    entrada.type = 'file'
    entrada.accept = 'image/*'
    entrada.addEventListener('change', async () => {
      const img = await readImageFile(entrada.files?.[0])
      // Anything that does not decode as a picture changes nothing.
      if (!img) return
      setBackground({ k: 'img', id: newMedia(img.url) }, false)
    })
    entrada.click()
  }

  function preencher() {
    host.innerHTML = marcacao(valoresIniciais())
    $('bgClose').addEventListener('click', () => abrir(false))
    $('bgC').addEventListener('change', () => { marcar('solid'); aplicar(false) })
    for (const id of ['bgG1', 'bgG2', 'bgAng']) $(id).addEventListener('change', () => { marcar('grad'); aplicar(false) })
    for (const radio of host.querySelectorAll('input[name="bgk"]')) radio.addEventListener('change', () => aplicar(false))
    $('bgAll').addEventListener('click', () => aplicar(true))
    $('bgReset').addEventListener('click', () => {
      setBackground(null, false)
      preencher()
    })
    $('bgImg').addEventListener('click', () => escolherImagem())
  }

  function abrir(aberto) {
    if (!aberto) {
      host.classList.remove('open')
      setZoom(S.zoom)
      return
    }
    host.classList.add('open')
    preencher()
    setZoom(S.zoom)
  }
  return abrir
}
