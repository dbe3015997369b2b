// The "Arquivo" view and printing of the presentation program under Xvfb,
// with real clicks and keys (xdotool): the "Arquivo" tab opens the start
// page, "Abrir" → "Procurar…" brings GTK's file chooser, which opens the
// typed .pptx; Ctrl+P shows the print page, whose button opens GTK's print
// dialog, and Escape leaves the editor as it was with the print root empty.
// A drop needs a drag source that Xvfb lacks: the page's own drop handler is
// fed a synthetic drop inside the web view of the test host instead.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { copyFileSync, existsSync, mkdirSync, mkdtempSync } from 'node:fs'
import { execFileSync } from 'node:child_process'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js'
import { RESULTADOS, capturarTela } from './captura.js'
import { resultadoDePagina } from './paginaHost.js'
import { FIXTURES_PPTX, abrirSlide, bancada, dialogoDe, iniciarSlide, paginaDosBastidores } from './slidePrograma.js'
import { removerPasta } from './programa.js'

const { raiz, perfil, comGerente, semGerente, limpar } = bancada('corvalindo-slide-bastidores-')
after(() => limpar())

const clicar = (janela, [x, y]) => xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1')

test('"Arquivo" abre a página inicial; "Abrir" → "Procurar…" abre o .pptx escolhido no seletor do GTK; o botão "Imprimir" abre a janela de impressão do GTK e Escape deixa o editor como estava', { timeout: 300000 }, async () => {
  await comGerente()
  const pasta = join(raiz, 'arquivos')
  mkdirSync(pasta, { recursive: true })
  const arquivo = join(pasta, 'Memoriais.pptx')
  copyFileSync(join(FIXTURES_PPTX, 'pg-apresentacao.pptx'), arquivo)
  const p = iniciarSlide(perfil('bastidores'), [], pasta)
  try {
    await p.linha('pronto')
    const janela = await janelaDe(p)
    // The default-program bar comes in below the ribbon once its check answers.
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {})
    await esperarMs(1000)
    const inicial = p.ultimoEstado()
    await clicar(janela, inicial.alvos.arquivo)
    const inicio = await paginaDosBastidores(p, 'home')
    await esperarMs(500)
    capturarTela('slide-bastidores-inicio.png')

    await clicar(janela, inicio.alvos['nav:open'])
    const abrir = await paginaDosBastidores(p, 'open')
    await esperarMs(500)
    capturarTela('slide-bastidores-abrir.png')
    await clicar(janela, abrir.alvos.browse)
    await dialogoDe(p, janela)
    capturarTela('slide-bastidores-seletor.png')
    // GTK's chooser: Ctrl+L gives the location field, where the whole path is typed.
    await teclas('ctrl+l')
    await esperarMs(600)
    await digitar(arquivo)
    await esperarMs(500)
    capturarTela('slide-bastidores-seletor-caminho.png')
    await teclas('Return')
    const aberto = await p.linha('aberto')
    assert.deepEqual([aberto.titulo, aberto.sujo], ['Memoriais', false])
    if (aberto.avisos > 0) {
      await esperarMs(600)
      await teclas('Return')
    }
    await esperarMs(1000)
    const depoisDeAbrir = p.ultimoEstado()

    await teclas('ctrl+p')
    const imprimir = await paginaDosBastidores(p, 'print')
    await esperarMs(500)
    capturarTela('slide-bastidores-imprimir.png')
    await clicar(janela, imprimir.alvos['print-go'])
    const dialogo = await p.linha('impressao')
    assert.equal(dialogo.fase, 'dialogo')
    // The file's third slide is hidden: full-page slides print the other three.
    assert.deepEqual([aberto.slides, dialogo.paginas], [4, 3])
    await dialogoDe(p, janela)
    await esperarMs(3000)
    capturarTela('slide-dialogo-impressao.png')
    // While the dialog is open the prepared pages stay: its preview and printing read them.
    assert.equal(p.eventos.some((x) => typeof x.texto === 'string' && x.texto.includes('slide: impressao {"fase":"limpa"')), false,
      'the print root was emptied while the dialog was open')
    await teclas('Escape')
    const limpa = await p.linha('impressao')
    assert.deepEqual(limpa, { fase: 'limpa', paginas: 0 })
    await esperarMs(800)
    capturarTela('slide-apos-impressao.png')
    const agora = p.ultimoEstado()
    assert.deepEqual([agora.sujo, agora.atual, agora.titulo, agora.modo], [false, depoisDeAbrir.atual, depoisDeAbrir.titulo, 'normal'])
    await semGerente()
    pedirFechamento(p)
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null })
})

test('"Imprimir para arquivo" no diálogo do GTK grava o PDF que o WebKitGTK fez das páginas preparadas', { timeout: 300000 }, async () => {
  await comGerente()
  const pasta = join(raiz, 'pdf')
  mkdirSync(pasta, { recursive: true })
  const arquivo = join(pasta, 'Memoriais.pptx')
  copyFileSync(join(FIXTURES_PPTX, 'pg-apresentacao.pptx'), arquivo)
  const ambiente = perfil('pdf')
  const p = iniciarSlide(ambiente, [arquivo], pasta)
  try {
    const janela = await abrirSlide(p)
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {})
    await esperarMs(1000)
    await teclas('ctrl+p')
    const imprimir = await paginaDosBastidores(p, 'print')
    await clicar(janela, imprimir.alvos['print-go'])
    await p.linha('impressao')
    const dialogo = await dialogoDe(p, janela)
    // The one printer under Xvfb is GTK's file printer: pick it, then print.
    await xdotool('mousemove', '--window', dialogo, '120', '105', 'click', '1')
    await esperarMs(1000)
    capturarTela('slide-dialogo-impressao-arquivo.png')
    await teclas('Return')
    assert.deepEqual(await p.linha('impressao'), { fase: 'limpa', paginas: 0 })
    await esperarMs(1500)
  } finally {
    p.encerrar('SIGKILL')
    await semGerente()
  }
  await terminar(p)
  const candidatos = [join(ambiente.HOME, 'output.pdf'), join(pasta, 'output.pdf'), join(ambiente.HOME, 'Documents', 'output.pdf')]
  const pdf = candidatos.find((c) => existsSync(c))
  assert.ok(pdf, 'no PDF written')
  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '99', pdf], { encoding: 'utf8' })
  const paginas = [...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => `${Math.round(Number(m[1]))}x${Math.round(Number(m[2]))}`)
  execFileSync('pdftoppm', ['-r', '48', '-f', '1', '-l', '1', '-singlefile', '-png', pdf, join(RESULTADOS, 'slide-impressao-webkit-slides')])
  // One sheet per visible slide (the hidden third stays out), each of the
  // slide's size (10 × 5.625 in), which the page passed to GTK's page setup.
  assert.deepEqual(paginas, ['720x405', '720x405', '720x405'])
  const texto = (n) => execFileSync('pdftotext', ['-f', String(n), '-l', String(n), pdf, '-'], { encoding: 'utf8' })
  // The second sheet holds slide 2 (its table), the third slide 4: the hidden slide 3 is not printed.
  assert.deepEqual([/Parte/.test(texto(2)), /Sem fundo/.test(texto(3))], [true, true])
})

// The editor's page in the test host's web view: a synthetic drop of a .pptx
// opens it, a .ppsx is left alone, a picture dropped outside the slide lands
// in its middle and one dropped on the slide is centred on the drop point.
const ENTRADA = `
import './web/slide/main.js';
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
const esperar = async (cond, ms = 20000) => {
  const fim = performance.now() + ms;
  while (!cond()) {
    if (performance.now() > fim) throw new Error('tempo esgotado');
    await new Promise((ok) => setTimeout(ok, 50));
  }
};
function soltar(arquivo, x, y) {
  const dt = new DataTransfer();
  dt.items.add(arquivo);
  const alvo = document.elementFromPoint(x, y);
  const sobre = new DragEvent('dragover', { dataTransfer: dt, clientX: x, clientY: y, bubbles: true, cancelable: true });
  alvo.dispatchEvent(sobre);
  const solta = new DragEvent('drop', { dataTransfer: dt, clientX: x, clientY: y, bubbles: true, cancelable: true });
  alvo.dispatchEvent(solta);
  return [sobre.defaultPrevented, solta.defaultPrevented];
}
try {
  const { store, DocFile, tela, ciclo } = window.__slide;
  const eventos = [];
  const antes = ciclo.fileHooks.aberto;
  ciclo.fileHooks.aberto = (evento, extra = {}) => { eventos.push(evento); antes(evento, extra); };
  const bytes = new Uint8Array(await (await fetch('pg-apresentacao.pptx')).arrayBuffer());
  const aceitos = soltar(new File([bytes], 'deck.PPTX'), 600, 400);
  await esperar(() => eventos.includes('aberto'));
  document.querySelector('.overlay .dialog button.ok')?.click();
  const aberto = { titulo: DocFile.title, slides: store.S.pres.slides.length };
  const n = eventos.length;
  soltar(new File([bytes], 'outro.ppsx'), 600, 400);
  await new Promise((ok) => setTimeout(ok, 500));
  const ppsx = { titulo: DocFile.title, eventos: eventos.slice(n) };
  const tela2 = document.createElement('canvas');
  tela2.width = 40; tela2.height = 20;
  const g = tela2.getContext('2d'); g.fillStyle = '#c81e1e'; g.fillRect(0, 0, 40, 20);
  const png = await new Promise((ok) => tela2.toBlob(ok, 'image/png'));
  const imagens = () => store.curSlide().els.filter((e) => e.type === 'image').map(({ x, y, w, h }) => ({ cx: x + w / 2, cy: y + h / 2 }));
  const antesImg = imagens().length;
  soltar(new File([png], 'foto.png', { type: 'image/png' }), 40, 300);
  await esperar(() => imagens().length === antesImg + 1);
  const r = tela.canvasRect();
  const z = tela.effectiveZoom();
  soltar(new File([png], 'foto.png', { type: 'image/png' }), r.left + 300 * z, r.top + 200 * z);
  await esperar(() => imagens().length === antesImg + 2);
  // Inside the desktop host the PDF destination is GTK's own printer.
  const { moldura } = window.__slide.casca;
  moldura.abrirBackstage('print');
  const dica = document.querySelector('#backstage .prn-opt .pt').textContent;
  moldura.abrirBackstage('export');
  const exportar = document.querySelector('#backstage .rowi[data-bs="pdf"] .pt').textContent;
  moldura.fecharBackstage();
  diga({ dica, exportar, aceitos, aberto, ppsx, fora: imagens()[antesImg], dentro: imagens()[antesImg + 1], pres: [store.S.pres.w, store.S.pres.h] });
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}
`

test('no web view, soltar deck.PPTX abre a apresentação, um .ppsx não faz nada e uma imagem vai para o ponto da soltura ou para o meio do slide', { timeout: 180000 }, async () => {
  const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-slide-soltar-'))
  try {
    const r = await resultadoDePagina(pasta, ENTRADA, {
      identificador: 'quorvane.slide', corpo: '<main id="app" class="app-ppt"></main>',
      arquivos: [join(FIXTURES_PPTX, 'pg-apresentacao.pptx')], ms: 120000,
      aoResultado: () => capturarTela('slide-soltar-imagem.png'),
    })
    assert.equal(r.falha, undefined, r.falha)
    assert.equal(r.dica, 'Para salvar como PDF, escolha “Imprimir para arquivo” na janela de impressão.')
    assert.equal(r.exportar, 'Abre a impressão — escolha “Imprimir para arquivo”')
    assert.deepEqual(r.aceitos, [true, true])
    assert.equal(r.aberto.titulo, 'deck')
    assert.deepEqual(r.ppsx, { titulo: 'deck', eventos: [] })
    const [w, h] = r.pres
    assert.deepEqual([Math.round(r.fora.cx), Math.round(r.fora.cy)], [Math.round(w / 2), Math.round(h / 2)])
    assert.ok(Math.abs(r.dentro.cx - 300) <= 1 && Math.abs(r.dentro.cy - 200) <= 1, JSON.stringify(r.dentro))
  } finally {
    removerPasta(pasta)
  }
})
