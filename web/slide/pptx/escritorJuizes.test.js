// Real judges of the written packages: xmllint parses every part, zipinfo
// lists every part deflated, and LibreOffice Impress (run by hand through
// fixtures/pptx/escritos/gerar.sh, its PDFs committed) rendered the text and
// the pictures. The committed packages are checked against what the writer
// writes today, so the PDFs judge the current output.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import JSZip from 'jszip'
import { ESCRITOS } from '../fixtures/pptx/escritos/escritos.js'

const PASTA = new URL('../fixtures/pptx/escritos/', import.meta.url)
const committed = (nome) => readFileSync(new URL(nome, PASTA))

// What LibreOffice showed of each package: texts on its pages, pages (hidden
// slides are not exported) and at least this many pictures.
const ESPERADO = {
  'lo-apresentacao': { textos: ['Contrato de Locação', 'Locatário', 'Mescladas'], imagens: 1, paginas: 2 },
  'lo-marcadores': { textos: ['▪ Quadrado em Wingdings', '➢ Seta em Wingdings', '✓ Visto em Wingdings', '• Ponto em Symbol', '❖ Losango em OpenSymbol', '§ Parágrafo'], imagens: 0, paginas: 1 },
  'pg-apresentacao': { textos: ['Petição inicial', 'Contrato assinado', 'Pedidos', 'Sem fundo'], imagens: 1, paginas: 3 },
  'slides-de-teste': { textos: ['Caixa de', 'Prazo', 'Honorário', 'Tribunal de Justiça', 'Linha 1'], imagens: 1, paginas: 1 },
}

const escritos = await Promise.all(ESCRITOS.map(async ([nome, escrever]) => [nome, await escrever()]))
const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-escritor-'))
process.on('exit', () => rmSync(pasta, { recursive: true, force: true }))

test('every part of every written package is well-formed XML to xmllint', async () => {
  for (const [nome, dados] of escritos) {
    const zip = await JSZip.loadAsync(dados)
    const caminhos = Object.keys(zip.files).filter((c) => /\.(xml|rels)$/.test(c))
    assert.ok(caminhos.length > 15, nome)
    const arquivos = []
    for (const c of caminhos) {
      const destino = join(pasta, nome, c)
      mkdirSync(dirname(destino), { recursive: true })
      writeFileSync(destino, await zip.file(c).async('uint8array'))
      arquivos.push(destino)
    }
    // xmllint exits non-zero and names the part on the first malformed one.
    execFileSync('xmllint', ['--noout', ...arquivos], { stdio: 'pipe' })
  }
})

test('zipinfo lists every part of the package deflated', () => {
  for (const [nome, dados] of escritos) {
    const arquivo = join(pasta, `pacote-${nome}`)
    writeFileSync(arquivo, dados)
    const linhas = execFileSync('zipinfo', [arquivo], { encoding: 'utf8' }).split('\n').filter((l) => /^[-d]/.test(l))
    const partes = linhas.filter((l) => !l.trim().endsWith('/'))
    assert.ok(partes.length > 15, nome)
    for (const l of partes) assert.match(l, / defN /, `${nome}: ${l}`)
  }
})

test('LibreOffice Impress rendered the committed packages, which are what the writer writes today', async () => {
  const semIds = (t) => t.replace(/<a:fld id="\{[0-9A-F-]+\}"/g, '<a:fld')
  for (const [nome, dados] of escritos) {
    const hoje = await JSZip.loadAsync(dados)
    const antes = await JSZip.loadAsync(committed(nome))
    const partes = Object.keys(hoje.files).filter((c) => /^ppt\/(slides|notesSlides|theme)\/[^/]+\.xml$/.test(c))
    for (const c of partes) assert.equal(semIds(await antes.file(c)?.async('string') ?? ''), semIds(await hoje.file(c).async('string')), `${nome} ${c}: run fixtures/pptx/escritos/gerar.sh`)
    const base = nome.replace(/\.pptx$/, '')
    const pdf = new URL(`${base}.pdf`, PASTA).pathname
    const texto = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' })
    for (const t of ESPERADO[base].textos) assert.ok(texto.includes(t), `${base}: ${t}`)
    // A private-use character is a bullet no font without Wingdings or Symbol draws.
    assert.doesNotMatch(texto, /[\uf000-\uf0ff]/u, base)
    const paginas = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }))[1])
    const imagens = execFileSync('pdfimages', ['-list', pdf], { encoding: 'utf8' }).split('\n').slice(2).filter((l) => l.trim()).length
    assert.equal(paginas, ESPERADO[base].paginas, base)
    assert.ok(imagens >= ESPERADO[base].imagens, `${base}: ${imagens} pictures`)
  }
})
