// The page's side of saving a presentation as .pptx: the package of the open
// presentation as bytes, and the rasteriser the writer calls for SVG
// pictures (a package carries raster pictures only). The save itself, with
// its dialogs and save states, calls these.

import { S, pruneMedia } from './documento.js'
import { writePptx, ErroEscritaPptx } from './pptx/escritor.js'
import { comBlob } from '../shared/bytes.js'

export const PPTX_MIME = 'application/vnd.openxmlformats-officedocument.presentationml.presentation'

// Size a picture without its own is drawn at, before doubling.
const LARGURA_PADRAO = 400
const ALTURA_PADRAO = 300

/**
 * A PNG data URL of the SVG picture at `url`, drawn at twice its natural
 * size (400 x 300 when it has none). Rejects with "Imagem SVG inválida"
 * when the picture does not load or cannot be drawn.
 */
export function rasterizeSvg(url) {
  return new Promise((ok, falha) => {
    const img = new Image()
    img.onload = () => {
      try {
        const w = (img.naturalWidth || LARGURA_PADRAO) * 2
        const h = (img.naturalHeight || ALTURA_PADRAO) * 2
        const tela = document.createElement('canvas')
        tela.width = w
        tela.height = h
        const g = tela.getContext('2d')
        if (!g) throw new Error()
        g.drawImage(img, 0, 0, w, h)
        const png = tela.toDataURL('image/png')
        // A canvas too large to be read back gives "data:,".
        if (!png.startsWith('data:image/png')) throw new Error()
        ok(png)
      } catch {
        falha(new ErroEscritaPptx('imagem'))
      }
    }
    img.onerror = () => falha(new ErroEscritaPptx('imagem'))
    img.src = url
  })
}

/**
 * {bytes, blob, warnings}: the open presentation as a .pptx package (the
 * bytes, and a Blob of them made on first use), after the
 * media no slide uses any more are dropped. `title` goes to the document
 * properties.
 */
export async function buildPptx({ title } = {}) {
  pruneMedia()
  const { data, warnings } = await writePptx(S.pres, { title, rasterize: rasterizeSvg })
  return comBlob(data, PPTX_MIME, warnings)
}
