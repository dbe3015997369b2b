import test from 'node:test'
import assert from 'node:assert/strict'
import { TEMPLATES } from './modelosDeApresentacao.js'
import { bodyText, isBodyEmpty } from './texto.js'
import { newPres } from './modelo.js'

// Each slide as its layout and the text of each placeholder, in order ("" for an empty one).
const resumo = (pres) => pres.slides.map((s) => [s.layout, ...s.els.map((el) => bodyText(el.tx))])

test('templates in the order "Novo" offers them', () => {
  assert.deepEqual(TEMPLATES.map((t) => [t.id, t.name]), [
    ['blank', 'Apresentação em branco'], ['sustentacao', 'Sustentação oral'], ['cliente', 'Reunião com cliente'], ['aula', 'Aula ou palestra'],
  ])
})

test('each template makes a new presentation in its theme with its slides', () => {
  const casos = {
    blank: [undefined, [['title', '', '']]],
    sustentacao: ['sobriedade', [
      ['title', 'Sustentação Oral', 'Processo nº 0000000-00.0000.0.00.0000 — Tribunal / Órgão julgador'],
      ['titleContent', 'Síntese dos fatos', 'Fato relevante 1\nFato relevante 2\nFato relevante 3'],
      ['titleContent', 'Questões jurídicas controvertidas', 'Questão 1\nQuestão 2'],
      ['titleContent', 'Fundamentos', 'Fundamento legal\nPrecedentes aplicáveis\nDoutrina'],
      ['titleContent', 'Pedido', 'Pedido principal\nPedidos subsidiários'],
    ]],
    cliente: ['vinho', [
      ['title', 'Reunião com o Cliente', 'Escritório — data da reunião'],
      ['titleContent', 'Pauta', 'Situação atual do caso\nRiscos e estratégia\nPróximos passos e prazos'],
      ['twoContent', 'Cenários', 'Cenário favorável\nProbabilidade e efeitos', ''],
      ['section', 'Encaminhamentos', 'Responsáveis e datas'],
    ]],
    aula: ['integral', [
      ['title', 'Título da Aula', 'Professor(a) — Instituição'],
      ['titleContent', 'Objetivos', 'Compreender o tema\nAplicar na prática'],
      ['section', 'Parte 1', 'Conceitos fundamentais'],
      ['comparison', 'Comparação', '', '', '', ''],
      ['titleOnly', 'Conclusões'],
    ]],
  }
  for (const modelo of TEMPLATES) {
    const [tema, slides] = casos[modelo.id]
    const pres = modelo.make()
    assert.deepEqual([pres.w, pres.h, pres.media], [1280, 720, {}], modelo.id)
    if (tema) assert.deepEqual([pres.theme.id, pres.theme.decor, pres.theme.variant], [tema, tema, 0], modelo.id)
    else assert.deepEqual(pres.theme, newPres().theme, 'the blank presentation keeps the plain theme, without decorations')
    assert.deepEqual(resumo(pres), slides, modelo.id)
    assert.notEqual(modelo.make().slides[0].id, pres.slides[0].id, 'every make builds new slides')
    JSON.parse(JSON.stringify(pres))
  }
})

test('template text: one plain run per line, placeholders keep their defaults', () => {
  const pres = TEMPLATES.find((t) => t.id === 'sustentacao').make()
  const [titulo, corpo] = pres.slides[1].els
  assert.deepEqual(titulo.tx.paras, [{ runs: [{ t: 'Síntese dos fatos' }] }])
  assert.deepEqual(corpo.tx.paras.map((p) => p.runs), [[{ t: 'Fato relevante 1' }], [{ t: 'Fato relevante 2' }], [{ t: 'Fato relevante 3' }]])
  assert.deepEqual([corpo.tx.base.bu, corpo.tx.auto, corpo.tx.anchor], ['disc', 'shrink', 't'])
  const cliente = TEMPLATES.find((t) => t.id === 'cliente').make()
  const secao = cliente.slides[3].els.find((el) => el.ph.type === 'text')
  assert.equal(bodyText(secao.tx), 'Responsáveis e datas')
  assert.equal(isBodyEmpty(cliente.slides[2].els[2].tx), true, 'the right body of the two-content slide stays empty')
})
