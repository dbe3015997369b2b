// The presentation editor's recovery snapshot: the JSON text of the deck as
// it is, and nothing the deck changes in place afterwards (slides edited,
// pictures dropped) reaches it while the periodic copy is built from it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { descritorRecuperacao } from '../../slide/ciclo.js';
import { S, loadPres, newMedia } from '../../slide/documento.js';
import { newPres, newTextBox } from '../../slide/modelo.js';
import { serializarCooperativo } from './motor.js';

test('apresentação: o snapshot dá o JSON do documento e não muda com edições feitas no lugar depois dele', async () => {
  const pres = newPres();
  pres.slides.push({ id: 's0', layout: 'blank', els: [{ ...newTextBox(10, 20, 300, 40, 'Petição inicial'), id: 't0' }], notes: '' });
  loadPres(pres);
  const foto = newMedia('data:image/png;base64,AAAA');
  S.pres.slides[0].els.push({ type: 'image', id: 'i0', src: foto, x: 0, y: 0, w: 10, h: 10, semValor: undefined });
  const antes = JSON.stringify(S.pres);
  const snap = descritorRecuperacao({}).obterSnapshot();
  assert.equal(JSON.stringify(snap), antes);

  S.pres.slides[0].els[0].x = 99;
  S.pres.slides[0].els.pop();
  S.pres.slides.push({ id: 's1', layout: 'blank', els: [], notes: 'nova' });
  delete S.pres.media[foto];
  S.pres.w = 1;
  assert.notEqual(JSON.stringify(S.pres), antes);
  assert.equal(await serializarCooperativo(snap), antes);
});
