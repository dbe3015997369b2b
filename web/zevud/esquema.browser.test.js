// The schema in a real editor: markup read back into attributes, attributes
// written as markup, the paragraph commands, and the DOCX reader running on
// the browser's own XML parser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile, copyFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { servirWeb, abrirNavegador, abrirPagina } from '../../tests/harness/navegador.js';

const aqui = dirname(fileURLToPath(import.meta.url));
let pasta, servidor, navegador, pagina;

before(async () => {
  pasta = await mkdtemp(join(tmpdir(), 'zevud-esquema-'));
  await build({
    stdin: {
      contents: `
        import { Editor } from '@tiptap/core';
        import { editorExtensions, pageBreak } from './esquema.js';
        import { importDocx } from './leitorDocx.js';
        window.criarEditor = (content) => new Editor({
          element: document.getElementById('ed'), extensions: editorExtensions({ extras: [pageBreak] }), content,
        });
        window.importDocx = importDocx;`,
      resolveDir: aqui,
      loader: 'js',
    },
    bundle: true,
    format: 'esm',
    outfile: join(pasta, 'teste.js'),
    logLevel: 'error',
  });
  await writeFile(join(pasta, 'index.html'), '<!doctype html><meta charset="utf-8"><div id="ed"></div><script type="module" src="teste.js"></script>');
  await copyFile(join(aqui, 'fixtures', 'docx', 'py-cabecalhos.docx'), join(pasta, 'cabecalhos.docx'));
  servidor = await servirWeb({ pasta });
  navegador = await abrirNavegador();
  pagina = await abrirPagina(navegador, `${servidor.url}/index.html`);
  await pagina.waitForFunction(() => typeof window.criarEditor === 'function');
});

after(async () => {
  await navegador?.close();
  await servidor?.fechar();
  if (pasta) await rm(pasta, { recursive: true, force: true });
});

test('atributos próprios são lidos da marcação da página', async () => {
  const html = `
    <p data-indent="2" data-left-cm="1.5" data-space-after="0" style="--lh:1.5" data-mark-font="Arial" data-pstyle="quote">a</p>
    <p style="line-height:18pt" data-indent="x" data-space-before="" data-right-cm="abc" data-pborder="{quebrado">b</p>
    <table data-borders="custom"><tr><td data-shade="#ff0" data-valign="middle" data-border='{"t":[8,"FF0000"]}'><p>c</p></td></tr></table>
    <ul style="list-style-type:square"><li><p>d</p></li></ul>
    <p><span data-cs="strong">e</span><span data-field="numpages"></span><span data-field="x"></span></p>
    <div data-page-break="1"></div>
    <img src="data:image/png;base64,AA" data-align="right">`;
  const json = await pagina.evaluate((h) => window.criarEditor(h).getJSON(), html);
  const [p1, p2, tabela, lista, p3, quebra, imagem] = json.content;
  assert.deepEqual(
    [p1.attrs.indent, p1.attrs.indentLeftCm, p1.attrs.spaceAfter, p1.attrs.lineHeight, p1.attrs.markFont, p1.attrs.pStyle],
    [2, 1.5, 0, 1.5, 'Arial', 'quote'],
  );
  assert.deepEqual([p2.attrs.lineHeight, p2.attrs.indent, p2.attrs.spaceBefore, p2.attrs.indentRightCm, p2.attrs.pborder], ['18pt', 0, null, null, null]);
  const celula = tabela.content[0].content[0].attrs;
  assert.deepEqual([tabela.attrs.borders, celula.shade, celula.valign, celula.border], ['custom', '#ff0', 'middle', { t: [8, 'FF0000'] }]);
  assert.equal(lista.attrs.listStyle, 'square');
  assert.deepEqual(p3.content.map((n) => [n.type, n.attrs?.kind ?? n.marks?.[0]?.attrs.name]), [['text', 'strong'], ['pageField', 'total'], ['pageField', 'page']]);
  assert.equal(quebra.type, 'pageBreak');
  assert.equal(imagem.attrs.align, 'right');
});

test('atributos próprios viram marcação, sem deixar CSS de fora entrar', async () => {
  const doc = {
    type: 'doc',
    content: [
      { type: 'paragraph', attrs: { lineHeight: 1.5, spaceAfter: 0, indent: 1, markFont: "Ti'mes;\"x", shade: 'red;position:fixed' }, content: [{ type: 'text', text: 'a' }] },
      { type: 'paragraph', attrs: { lineHeight: '18pt', pborder: { t: [24, '00FF00', 40], b: [4, 'auto'] } } },
      { type: 'table', attrs: { borders: 'none' }, content: [{ type: 'tableRow', content: [{ type: 'tableCell', attrs: { valign: 'x;y:z', border: { l: [2, '000000'] } }, content: [{ type: 'paragraph' }] }] }] },
      { type: 'pageBreak' },
    ],
  };
  const html = await pagina.evaluate((d) => window.criarEditor(d).getHTML(), doc);
  const corpo = await pagina.evaluate((h) => {
    const div = document.createElement('div');
    div.innerHTML = h;
    return [...div.querySelectorAll('p, table, td, div')].map((el) => ({
      tag: el.tagName, style: el.getAttribute('style'), classe: el.getAttribute('class'), dados: { ...el.dataset },
    }));
  }, html);
  const [p1, p2, tabela, celula, , quebra] = corpo;
  assert.match(p1.style, /--lh: ?1\.5/);
  assert.match(p1.style, /margin-bottom: ?0pt/);
  assert.match(p1.style, /margin-left: ?1\.25cm/);
  assert.match(p1.style, /font-family: ?'?Timesx'?, ?Calibri, ?sans-serif/);
  assert.doesNotMatch(html, /position:fixed|y:z/);
  assert.match(p2.style, /line-height: ?18pt/);
  // the browser rewrites colours as rgb() when it serialises the style
  assert.match(p2.style, /border-top: ?3pt solid (#00FF00|rgb\(0, 255, 0\));/);
  assert.match(p2.style, /padding-top: ?31pt/);
  assert.doesNotMatch(p2.style, /border-bottom/);
  assert.deepEqual([tabela.dados.borders, tabela.classe], ['none', 'no-borders']);
  assert.match(celula.style, /border-left: ?0\.5pt solid (#000000|rgb\(0, 0, 0\))/);
  assert.deepEqual([quebra.dados.pageBreak, quebra.classe], ['1', 'page-break']);
});

test('comandos de parágrafo', async () => {
  const r = await pagina.evaluate(() => {
    const ed = window.criarEditor({ type: 'doc', content: [{ type: 'paragraph', attrs: { indent: 12, indentLeftCm: 3 }, content: [{ type: 'text', text: 'x' }] }] });
    const attrs = () => ed.getJSON().content[0].attrs;
    const passos = [];
    ed.commands.selectAll();
    passos.push([ed.commands.changeIndent(1), attrs().indent, attrs().indentLeftCm]);
    ed.commands.setIndentCm('left', 2);
    passos.push([attrs().indentLeftCm, attrs().indent]);
    ed.commands.setIndentCm('left', 0);
    passos.push([attrs().indentLeftCm, attrs().indent]);
    passos.push([ed.commands.changeIndent(-1), attrs().indent]);
    ed.commands.toggleFirstLine();
    passos.push([attrs().indentFirstCm]);
    ed.commands.toggleFirstLine();
    passos.push([attrs().indentFirstCm]);
    ed.commands.setLineHeight(2);
    ed.commands.setSpaceBefore(6);
    passos.push([attrs().lineHeight, attrs().spaceBefore]);
    ed.commands.setTextSelection(2);
    ed.commands.insertPageBreak();
    passos.push(ed.getJSON().content.map((b) => b.type));
    return passos;
  });
  assert.deepEqual(r, [
    [true, 12, null],
    [2, 0],
    [null, 0],
    [false, 0],
    [1.25],
    [null],
    [2, 6],
    ['paragraph', 'pageBreak', 'paragraph'],
  ]);
});

test('o leitor de DOCX funciona com o analisador de XML do navegador', async () => {
  const r = await pagina.evaluate(async () => {
    const bytes = new Uint8Array(await (await fetch('cabecalhos.docx')).arrayBuffer());
    const { doc, hf, warnings } = await window.importDocx(bytes);
    window.criarEditor(doc);
    return { texto: doc.content.map((b) => b.content?.[0]?.text), camadas: hf.bg.length, rodape: hf.footer[0].type, avisos: warnings.length };
  });
  assert.deepEqual(r, { texto: ['Corpo do documento', 'Segunda linha'], camadas: 1, rodape: 'table', avisos: 2 });
  assert.deepEqual(pagina.erros, []);
});

test('o fator da fonte (--fk) acompanha as fontes de cada bloco; o recuo fica entre 0 e 12', async () => {
  const r = await pagina.evaluate(() => {
    // The factor each block is drawn with, and the blocks that carry one of their own.
    const fk = (ed) => [...ed.view.dom.querySelectorAll('p, h1')].map((el) => getComputedStyle(el).getPropertyValue('--fk').trim());
    const proprios = (ed) => [...ed.view.dom.querySelectorAll('p, h1')].filter((el) => el.style.getPropertyValue('--fk')).length;
    const ed = window.criarEditor({
      type: 'doc',
      content: [
        { type: 'paragraph', content: [{ type: 'text', text: 'Times', marks: [{ type: 'textStyle', attrs: { fontFamily: 'Times New Roman' } }] }] },
        { type: 'paragraph', attrs: { markFont: 'Courier New' }, content: [{ type: 'text', text: 'marca' }] },
        { type: 'heading', attrs: { level: 1 }, content: [{ type: 'text', text: 'Calibri' }] },
        { type: 'paragraph', content: [{ type: 'text', text: 'comum' }] },
      ],
    });
    const passos = [fk(ed)];
    ed.commands.setTextSelection({ from: 1, to: 6 });
    ed.commands.unsetFontFamily();
    passos.push(fk(ed));
    const fim = ed.state.doc.content.size;
    ed.commands.setTextSelection({ from: fim - 5, to: fim - 1 });
    ed.commands.setFontFamily('Cambria');
    passos.push(fk(ed));
    ed.commands.setTextSelection(fim - 3);
    ed.commands.enter();
    passos.push(fk(ed));
    // Most blocks in Times: theirs is the editor's factor, the odd one carries its own.
    const times = (texto) => ({ type: 'paragraph', content: [{ type: 'text', text: texto, marks: [{ type: 'textStyle', attrs: { fontFamily: 'Times New Roman' } }] }] });
    const vezes = window.criarEditor({ type: 'doc', content: [times('um'), times('dois'), { type: 'paragraph', content: [{ type: 'text', text: 'Calibri' }] }, times('três')] });
    const emTimes = { fk: fk(vezes), proprios: proprios(vezes) };
    vezes.commands.setTextSelection({ from: 1, to: 3 });
    vezes.commands.unsetFontFamily();
    emTimes.depois = fk(vezes);
    const recuos = window.criarEditor('<p data-indent="400">a</p><p data-indent="-3">b</p><p data-indent="2.7">c</p>').getJSON().content.map((p) => p.attrs.indent);
    const html = window.criarEditor({ type: 'doc', content: [{ type: 'paragraph', attrs: { indent: 99 } }] }).getHTML();
    return { passos, emTimes, recuos, html };
  });
  assert.deepEqual(r.passos, [
    ['1.15', '1.13', '1.22', '1.22'],
    ['1.22', '1.13', '1.22', '1.22'],
    ['1.22', '1.13', '1.22', '1.17'],
    // both halves of a split paragraph keep the factor of their text
    ['1.22', '1.13', '1.22', '1.17', '1.17'],
  ]);
  assert.deepEqual(r.emTimes, {
    fk: ['1.15', '1.15', '1.22', '1.15'],
    proprios: 1,
    depois: ['1.22', '1.15', '1.22', '1.15'],
  });
  assert.deepEqual(r.recuos, [12, 0, 2]);
  assert.match(r.html, /data-indent="12"/);
  assert.match(r.html, /margin-left: ?15cm/);
});
