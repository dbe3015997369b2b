// The text box editor inside the real web view (the test build of the host,
// WebKitGTK): hostile HTML pasted into a text box meets WebKit's own parser
// and reaches the model only as plain colours, sizes and safe family names;
// a body read from a damaged file opens and reads back without breaking.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { resultadoDePagina } from '../../tests/host/paginaHost.js'
import { removerPasta } from '../../tests/host/programa.js';

const ENTRADA = `
import './web/slide/texto.css';
import './web/slide/renderizador.css';
import { createTextEditor, readEditor } from './web/slide/editorTexto.js';
import { newPres } from './web/slide/modelo.js';

const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
try {
  const palco = document.getElementById('palco');
  const tema = newPres().theme;
  const abrir = (tx) => {
    palco.innerHTML = '<div class="sl sl-edit" style="width:600px;height:300px"><div class="el editing" style="position:absolute;inset:0"><div class="tb"></div></div></div>';
    return createTextEditor(palco.querySelector('.tb'), tx, tema, false, {});
  };
  const ed = abrir({ paras: [{ runs: [] }] });
  ed.view.pasteHTML('<p>'
    + '<span style="font-size:16px">a</span>'
    + '<span style="color: rgb(255, 0, 0)">b</span>'
    + '<span style="font-family: &quot;Ar}ial{&quot;, serif; color: red; font-size: calc(1px + 99999999999999999999999px)">c</span>'
    + '<span style="color:#12345g; font-size: -4pt">d</span>'
    + '<mark data-color="javascript:alert(1)" style="background-color: url(x)">e</mark>'
    + '<a href="javascript:alert(1)">f</a>'
    + '<img src="x" onerror="window.atacado=1"><table><tr><td>g</td></tr></table>'
    + '<p data-lvl="99999" style="text-align: evil">h</p>');
  const colado = readEditor(ed);
  const html = ed.view.dom.innerHTML;
  ed.destroy();
  // A damaged body: non-finite sizes, a run without text, a field of an unknown kind, a bad level.
  const ed2 = abrir({ paras: [{ lvl: 'x', runs: [{ t: 'um', sz: null, c: 5 }, { t: null }, { fld: 'outro', t: '' }, {}] }, null, 7] });
  const danificado = readEditor(ed2);
  ed2.destroy();
  await new Promise((ok) => setTimeout(ok, 300));
  diga({ colado, temImg: /<img|onerror/.test(html), atacado: Boolean(window.atacado), danificado });
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}
`

test('hostile HTML pasted in WebKit reaches the model only as plain values; a damaged body opens', { timeout: 120000 }, async () => {
  const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-slide-editor-'))
  try {
    const r = await resultadoDePagina(pasta, ENTRADA, { identificador: 'quorvane.slide', corpo: '<div id="palco"></div>' })
    assert.equal(r.falha, undefined, r.falha)
    assert.deepEqual(r.colado, [
      { runs: [{ t: 'a', sz: 12 }, { t: 'b', c: '#ff0000' }, { t: 'cd' }, { t: 'e', hl: '#ffff00' }, { t: 'f' }] },
      // The table is reduced to a paragraph of its text.
      { runs: [{ t: 'g' }] },
      { lvl: 8, runs: [{ t: 'h' }] },
    ])
    assert.deepEqual([r.temImg, r.atacado], [false, false])
    // Entries that are not paragraphs open as empty ones.
    assert.equal(r.danificado.length, 3)
    assert.equal(r.danificado[0].runs[0].t, 'um')
    assert.deepEqual(r.danificado.slice(1), [{ runs: [] }, { runs: [] }])
  } finally {
    removerPasta(pasta)
  }
})
