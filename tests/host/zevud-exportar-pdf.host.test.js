// The PDF export in WebKitGTK, judged by real PDF tools. A page in the test
// build of the host (build/corvalindo-teste-host) lays out a petition with a
// letterhead, a header logo, a page-numbered footer, a shaded table crossing
// a page break, a numbered list, a link and a character the standard fonts
// lack, and the 100-page DOCX of the page benchmark, and exports both; qpdf,
// pdffonts, pdftotext, pdfimages and pdftoppm then check the files. The
// user's road in the real program is zevud-exportar-pdf-programa.host.test.js.
// Screenshots go to test-results/.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { iniciarPrograma, linhaDaPagina, RAIZ, removerPasta } from './programa.js';
import { capturarTela, RESULTADOS } from './captura.js';
import { montarPaginaHost } from './paginaHost.js';
import { conferirPalavras, descreverConferencia } from './palavrasPdf.js';

const CEM = join(RAIZ, 'bench', 'zevud-paginas', 'cem-paginas.docx');
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-exportar-pdf-'));
const SAIDA = join(raiz, 'saida');
mkdirSync(SAIDA);

// The road's document, built in the page: pictures are made on a canvas
// (a 4000 x 3000 photo shown 8 cm wide and a small JPEG that goes in as it is).
const ENTRADA = (saida) => `
import './web/zevud/testes/paginaTeste.js';
import * as exportar from './web/zevud/exportarPdf.js';
import { fs } from './web/shared/hospedeiro.js';
const diga = (rotulo, valor) => console.info(rotulo + ': ' + JSON.stringify(valor));
const quadros = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
const LINHA = { lineHeight: '24px', spaceBefore: 0, spaceAfter: 0 };
const p = (texto, attrs = {}, marks) => ({ type: 'paragraph', attrs: { ...LINHA, ...attrs }, content: texto ? [{ type: 'text', text: texto, ...(marks ? { marks } : {}) }] : undefined });
const celula = (conteudo, attrs = {}) => ({ type: 'tableCell', attrs: { colspan: 1, rowspan: 1, colwidth: null, ...attrs }, content: [conteudo].flat() });
const item = (texto) => ({ type: 'listItem', content: [p(texto)] });

async function jpeg(w, h, cor, q) {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  const ctx = c.getContext('2d');
  const g = ctx.createLinearGradient(0, 0, w, h);
  g.addColorStop(0, cor);
  g.addColorStop(1, '#fff3c4');
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, w, h);
  ctx.fillStyle = '#203864';
  ctx.fillRect(w * 0.1, h * 0.1, w * 0.3, h * 0.5);
  const blob = await new Promise((ok) => c.toBlob(ok, 'image/jpeg', q));
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let bin = '';
  for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return { url: 'data:image/jpeg;base64,' + btoa(bin), bytes };
}

async function exportarEm(nome, opcoes) {
  const r = await exportar.gerarPdf({ editor: zevud.vista().editor }, { intervalo: { modo: 'todas' }, limiteMB: 0, titulo: nome, autor: '', ...opcoes });
  await fs.writeFile(${JSON.stringify(saida)} + '/' + nome + '.pdf', r.bytes);
  return { bytes: r.bytes.length, paginas: r.paginas, ms: Math.round(r.ms), trocados: [...r.trocados] };
}

// Word boxes of the first page as the view draws them (unscaled px from the page's corner).
function palavrasDaPagina1() {
  const dom = zevud.vista().editor.view.dom;
  const r = dom.getBoundingClientRect();
  const x0 = r.left + dom.clientLeft;
  const y0 = r.top + dom.clientTop;
  const { passo } = exportar.lerGeometria(dom);
  const palavras = [];
  const andar = document.createTreeWalker(dom, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  for (let t = andar.nextNode(); t; t = andar.nextNode()) {
    for (const m of t.data.matchAll(/[^\\s]+/g)) {
      range.setStart(t, m.index);
      range.setEnd(t, m.index + m[0].length);
      const rects = [...range.getClientRects()];
      if (rects.length !== 1) continue;
      const c = rects[0];
      if (c.top - y0 > passo) continue;
      palavras.push({ texto: m[0], x: c.left - x0, y: c.top - y0, w: c.width, h: c.height });
    }
  }
  return palavras;
}

try {
  const foto = await jpeg(4000, 3000, '#8fb3de', 0.85);
  const pequena = await jpeg(200, 150, '#c0504d', 0.8);
  const timbre = await jpeg(120, 60, '#e7eef8', 0.9);
  const snapshot = {
    doc: { type: 'doc', content: [
      p('EXCELENTÍSSIMO SENHOR DOUTOR JUIZ DE DIREITO', { textAlign: 'center' }),
      p('Ação de cobrança: o valor pedido ≠ o valor pago, conforme a planilha.'),
      p('Consulte o processo em https://www.tjsp.jus.br/processo para detalhes.', {}, undefined),
      { type: 'paragraph', attrs: LINHA, content: [{ type: 'text', text: 'Portal do tribunal', marks: [{ type: 'link', attrs: { href: 'https://www.tjsp.jus.br/' } }] }] },
      { type: 'image', attrs: { src: foto.url, width: 302.36, height: 226.77 } },
      { type: 'image', attrs: { src: pequena.url, width: 302.36, height: 226.77 } },
      { type: 'orderedList', attrs: { start: 1 }, content: [item('Citação do réu'), item('Procedência do pedido'), item('Honorários')] },
      ...Array.from({ length: 8 }, (_, i) => p('Parágrafo de fundamentação número ' + (i + 1) + '.')),
      { type: 'table', content: [{ type: 'tableRow', content: [
        celula(Array.from({ length: 45 }, (_, i) => p('Parcela ' + (i + 1) + ' vencida')), { shade: '#d9e2f3' }),
        celula(p('Valores')),
      ] }] },
      p('Termos em que pede deferimento.'),
    ] },
    hf: {
      header: [{ type: 'image', attrs: { src: pequena.url, width: 60, height: 45 } }, p('Escritório Modelo de Advocacia')],
      footer: [{ type: 'paragraph', attrs: LINHA, content: [{ type: 'text', text: 'Página ' }, { type: 'pageField', attrs: { kind: 'page' } },
        { type: 'text', text: ' de ' }, { type: 'pageField', attrs: { kind: 'total' } }] }],
      bg: [{ src: timbre.url, fit: 'rect', x: 600, y: 20, w: 120, h: 60, pages: 'all' }],
    },
  };
  await zevud.montar(snapshot);
  await zevud.esperarLayout();
  await Promise.all([...document.images].map((i) => i.decode().catch(() => {})));
  await zevud.esperarLayout();
  const paginas = zevud.vista().pageCount();
  diga('montado', { paginas });
  const palavras = palavrasDaPagina1();
  const padrao = await exportarEm('peticao', { qualidade: 'padrao' });
  const reduzido = await exportarEm('peticao-reduzido', { qualidade: 'reduzido' });
  scrollTo(0, zevud.vista().editor.view.dom.getBoundingClientRect().top + scrollY);
  await quadros();
  const dom = zevud.vista().editor.view.dom.getBoundingClientRect();
  diga('pagina1', { x: dom.left, y: dom.top, w: dom.width, dpr: devicePixelRatio });
  diga('peticao', { paginas, palavras, padrao, reduzido, pequena: pequena.bytes.length });
  // The 100-page DOCX.
  const bytes = new Uint8Array(await (await fetch('cem-paginas.docx')).arrayBuffer());
  await zevud.montar(await zevud.lerDocx(bytes));
  await zevud.esperarLayout();
  const cem = await exportarEm('cem', { qualidade: 'padrao' });
  // The text the document holds, for the judge of the PDF's words.
  const textoDe = (no) => (Array.isArray(no) ? no.map(textoDe).join(' ')
    : no && typeof no === 'object' ? (typeof no.text === 'string' ? no.text : '') + ' ' + textoDe(no.content ?? []) : '');
  const v = zevud.vista();
  const texto = {
    corpo: v.editor.state.doc.textBetween(0, v.editor.state.doc.content.size, '\\n', ' '),
    cabecalho: textoDe(v.hf?.header ?? []),
    rodape: textoDe(v.hf?.footer ?? []),
  };
  await fs.writeFile(${JSON.stringify(saida)} + '/cem-texto.json', new TextEncoder().encode(JSON.stringify(texto)));
  diga('resultado', { cem, paginasCem: zevud.vista().pageCount() });
} catch (e) {
  diga('resultado', { falha: String(e) + ' ' + (e && e.stack) });
}
`;

after(() => removerPasta(raiz));

const ferramenta = (programa, ...args) => execFileSync(programa, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
const arquivo = (nome) => join(SAIDA, `${nome}.pdf`);

describe('PDF exportado no WebKitGTK', () => {
  let relatorio;
  let peticao;

  before(async () => {
    const paginas = join(raiz, 'paginas');
    const execucao = join(raiz, 'run');
    mkdirSync(paginas);
    mkdirSync(execucao, { mode: 0o700 });
    await montarPaginaHost(paginas, { nome: 'exportar', entrada: ENTRADA(SAIDA), arquivos: [CEM] });
    const p = iniciarPrograma('teste-host', {
      ambiente: {
        HOME: join(raiz, 'casa'),
        XDG_RUNTIME_DIR: execucao,
        CORVALINDO_TESTE_ID: 'quorvane.zevud',
        CORVALINDO_TESTE_PAGINAS: paginas,
        CORVALINDO_TESTE_PAGINA: 'exportar.html',
        CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
      },
    });
    try {
      // Minutes on a loaded machine: the page's lines say where it is.
      peticao = await linhaDaPagina(p, 'peticao: ', { ms: 900000 });
      capturarTela('zevud-exportar-pdf-vista-pagina1.png');
      relatorio = await linhaDaPagina(p, 'resultado: ', { ms: 900000 });
    } catch (e) {
      relatorio = { falha: String(e) };
    } finally {
      p.encerrar();
    }
    await p.fim;
  });

  test('o PDF da petição e o de 100 páginas passam no qpdf e usam só fontes padrão, nenhuma embutida', () => {
    assert.equal(relatorio.falha, undefined, relatorio.falha);
    for (const nome of ['peticao', 'peticao-reduzido', 'cem']) {
      const verificacao = ferramenta('qpdf', '--check', arquivo(nome));
      assert.match(verificacao, /No syntax or stream encoding errors found/, nome);
      const fontes = ferramenta('pdffonts', arquivo(nome)).trim().split('\n').slice(2);
      assert.ok(fontes.length > 0, nome);
      for (const l of fontes) {
        const [fonte] = l.split(/\s+/);
        assert.match(fonte, /^(Helvetica|Times|Courier)(-(Bold|Oblique|BoldOblique|Roman|Italic|BoldItalic))?$/, `${nome}: ${l}`);
        assert.match(l, /\bType 1\s+WinAnsi\s+no\s+no\s+no\b/, `${nome}: ${l}`);
      }
    }
    assert.equal(relatorio.cem.paginas, relatorio.paginasCem);
  });

  test('pdftotext: cabeçalho primeiro, corpo, rodapé com o número de cada página por último; "≠" avisado', () => {
    assert.equal(relatorio.falha, undefined, relatorio.falha);
    assert.ok(peticao.paginas >= 2, `páginas: ${peticao.paginas}`);
    assert.equal(peticao.padrao.paginas, peticao.paginas);
    const texto = ferramenta('pdftotext', '-layout', arquivo('peticao'), '-').split('\f').filter((t) => t.trim());
    assert.equal(texto.length, peticao.paginas);
    texto.forEach((pg, k) => {
      const linhas = pg.split('\n').map((l) => l.trim()).filter(Boolean);
      assert.match(linhas[0], /Escritório Modelo de Advocacia/, `página ${k + 1}: ${linhas[0]}`);
      assert.equal(linhas[linhas.length - 1], `Página ${k + 1} de ${peticao.paginas}`, `página ${k + 1}`);
    });
    const corrido = ferramenta('pdftotext', arquivo('peticao'), '-');
    const ordem = ['EXCELENTÍSSIMO', 'Ação de cobrança', 'Portal do tribunal', '1.', 'Citação do réu', 'Honorários',
      'Parcela 1 vencida', 'Parcela 45 vencida', 'Termos em que pede deferimento'];
    let pos = 0;
    for (const trecho of ordem) {
      const achado = corrido.indexOf(trecho, pos);
      assert.ok(achado >= 0, `"${trecho}" fora de ordem ou ausente`);
      pos = achado;
    }
    // The character the standard fonts lack is reported, not passed off silently.
    assert.deepEqual(peticao.padrao.trocados, ['≠']);
  });

  // WebKitGTK gives a word that starts a line an empty box at the end of the
  // line above as well; the word is whole on its line, not broken across
  // lines with its first letter at the end of the line above ("j" + "uros").
  test('pdftotext: o DOCX de 100 páginas tem cada palavra do documento uma vez e na ordem, cabeçalho e rodapé em cada página', () => {
    assert.equal(relatorio.falha, undefined, relatorio.falha);
    const texto = JSON.parse(readFileSync(join(SAIDA, 'cem-texto.json'), 'utf8'));
    assert.ok(texto.corpo.length > 300000 && /Corvalindo Advocacia/.test(texto.cabecalho) && /Página/.test(texto.rodape), JSON.stringify(texto).slice(0, 300));
    const c = conferirPalavras(arquivo('cem'), texto);
    const relato = descreverConferencia(c).join('\n');
    assert.equal(c.paginas, relatorio.paginasCem, relato);
    assert.deepEqual([c.faltam, c.sobram], [[], []], relato);
    assert.equal(c.letrasForaDeOrdem, 0, relato);
    assert.deepEqual([c.cabecalhoFora, c.rodapeFora], [[], []], relato);
  });

  test('pdfimages: a foto a 945 x 709 no padrão, 378 x 284 no reduzido, e o JPEG pequeno byte a byte', () => {
    assert.equal(relatorio.falha, undefined, relatorio.falha);
    const lista = (nome) => ferramenta('pdfimages', '-list', arquivo(nome)).trim().split('\n').slice(2)
      .map((l) => l.trim().split(/\s+/)).map((c) => ({ pagina: Number(c[0]), tipo: c[2], w: Number(c[3]), h: Number(c[4]), enc: c[8] }));
    const padrao = lista('peticao');
    assert.ok(padrao.some((i) => i.w === 945 && i.h === 709 && i.enc === 'jpeg'), JSON.stringify(padrao));
    assert.ok(padrao.some((i) => i.w === 200 && i.h === 150 && i.enc === 'jpeg'), JSON.stringify(padrao));
    const reduzido = lista('peticao-reduzido');
    assert.ok(reduzido.some((i) => i.w === 378 && i.h === 284), JSON.stringify(reduzido));
    // The small JPEG leaves the PDF with its own bytes.
    const pasta = join(raiz, 'imagens');
    mkdirSync(pasta, { recursive: true });
    ferramenta('pdfimages', '-j', arquivo('peticao'), join(pasta, 'img'));
    const tamanhos = readdirSync(pasta).filter((n) => n.endsWith('.jpg')).map((n) => readFileSync(join(pasta, n)).length);
    assert.ok(tamanhos.includes(peticao.pequena), `tamanhos ${tamanhos} sem ${peticao.pequena}`);
    assert.ok(relatorio.cem && peticao.reduzido.bytes < peticao.padrao.bytes, `reduzido ${peticao.reduzido.bytes}, padrão ${peticao.padrao.bytes}`);
  });

  test('pdftotext -bbox: as palavras da página 1 caem onde a vista as desenha (2 px); pdftoppm ao lado da tela', () => {
    assert.equal(relatorio.falha, undefined, relatorio.falha);
    const html = ferramenta('pdftotext', '-bbox', '-f', '1', '-l', '1', arquivo('peticao'), '-');
    const pdf = [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
      .map((m) => ({
        texto: m[5].replace(/&amp;/g, '&'), x: Number(m[1]) / 0.75, xMax: Number(m[3]) / 0.75, meio: (Number(m[2]) + Number(m[4])) / 2 / 0.75,
      }));
    let comparadas = 0;
    for (const v of peticao.palavras) {
      const achada = pdf.find((w) => w.texto === v.texto && Math.abs(w.meio - (v.y + v.h / 2)) < 8 && Math.abs(w.x - v.x) < 20);
      if (!achada) continue;
      comparadas++;
      assert.ok(Math.abs(achada.x - v.x) <= 2, `"${v.texto}": x ${achada.x} no PDF, ${v.x} na vista`);
      assert.ok(Math.abs(achada.xMax - (v.x + v.w)) <= 2, `"${v.texto}": fim ${achada.xMax} no PDF, ${v.x + v.w} na vista`);
    }
    assert.ok(comparadas >= peticao.palavras.length * 0.8, `só ${comparadas} de ${peticao.palavras.length} palavras achadas no PDF`);
    ferramenta('pdftoppm', '-r', '96', '-f', '1', '-l', '1', '-png', '-singlefile', arquivo('peticao'), join(RESULTADOS, 'zevud-exportar-pdf-pagina1'));
    assert.ok(existsSync(join(RESULTADOS, 'zevud-exportar-pdf-pagina1.png')));
  });

  test('qpdf --json: o link com o seu endereço', () => {
    assert.equal(relatorio.falha, undefined, relatorio.falha);
    const json = JSON.parse(ferramenta('qpdf', '--json', arquivo('peticao')));
    const objetos = Object.values(json.qpdf?.[1] ?? json.objects ?? {}).map((o) => o.value ?? o);
    const links = objetos.filter((o) => o && o['/Subtype'] === '/Link');
    assert.ok(links.some((l) => /tjsp\.jus\.br/.test(JSON.stringify(l['/A']))), JSON.stringify(links));
  });
});
