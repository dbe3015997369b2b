// The presentation templates offered by "Novo": each makes a new 1280 x 720
// presentation in its theme with slides of the fixed layouts, their titles
// and texts already in the placeholders.

import { congelar, newPres } from './modelo.js'
import { buildTheme } from './temas.js'
import { slideFromLayout } from './layouts.js'
import { bodyFromText } from './texto.js'

// Placeholders that take a template slide's text, the first one found.
const RECEBEM_TEXTO = new Set(['body', 'subtitle', 'text'])

/**
 * A slide of `layout` with `titulo` in its title placeholder and `texto` (one
 * text, or lines that become one paragraph each) in its first body, subtitle
 * or text placeholder.
 */
function slideDeModelo(pres, layout, titulo, texto) {
  const slide = slideFromLayout(layout, pres)
  const lugarDoTitulo = slide.els.find((el) => el.ph?.type === 'title')
  if (titulo && lugarDoTitulo) lugarDoTitulo.tx.paras = bodyFromText(titulo).paras
  const linhas = Array.isArray(texto) ? texto.join('\n') : texto
  const lugarDoTexto = slide.els.find((el) => RECEBEM_TEXTO.has(el.ph?.type))
  if (linhas && lugarDoTexto) lugarDoTexto.tx.paras = bodyFromText(linhas).paras
  return slide
}

// A presentation in built-in theme `tema` with one slide per [layout, title, text].
function apresentacao(tema, slides) {
  const pres = newPres()
  pres.theme = buildTheme(tema)
  pres.slides = slides.map(([layout, titulo, texto]) => slideDeModelo(pres, layout, titulo, texto))
  return pres
}

/** The templates, in the order "Novo" offers them; `make` returns a new Presentation. */
export const TEMPLATES = congelar([
  {
    id: 'blank',
    name: 'Apresentação em branco',
    make() {
      const pres = newPres()
      pres.slides.push(slideFromLayout('title', pres))
      return pres
    },
  },
  {
    id: 'sustentacao',
    name: 'Sustentação oral',
    make: () => apresentacao('sobriedade', [
      ['title', 'Sustentação Oral', 'Processo nº 0000000-00.0000.0.00.0000 — Tribunal / Órgão julgador'],
      ['titleContent', 'Síntese dos fatos', ['Fato relevante 1', 'Fato relevante 2', 'Fato relevante 3']],
      ['titleContent', 'Questões jurídicas controvertidas', ['Questão 1', 'Questão 2']],
      ['titleContent', 'Fundamentos', ['Fundamento legal', 'Precedentes aplicáveis', 'Doutrina']],
      ['titleContent', 'Pedido', ['Pedido principal', 'Pedidos subsidiários']],
    ]),
  },
  {
    id: 'cliente',
    name: 'Reunião com cliente',
    make: () => apresentacao('vinho', [
      ['title', 'Reunião com o Cliente', 'Escritório — data da reunião'],
      ['titleContent', 'Pauta', ['Situação atual do caso', 'Riscos e estratégia', 'Próximos passos e prazos']],
      ['twoContent', 'Cenários', ['Cenário favorável', 'Probabilidade e efeitos']],
      ['section', 'Encaminhamentos', 'Responsáveis e datas'],
    ]),
  },
  {
    id: 'aula',
    name: 'Aula ou palestra',
    make: () => apresentacao('integral', [
      ['title', 'Título da Aula', 'Professor(a) — Instituição'],
      ['titleContent', 'Objetivos', ['Compreender o tema', 'Aplicar na prática']],
      ['section', 'Parte 1', 'Conceitos fundamentais'],
      ['comparison', 'Comparação'],
      ['titleOnly', 'Conclusões'],
    ]),
  },
])
