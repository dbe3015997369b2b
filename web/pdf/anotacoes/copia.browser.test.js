// The annotated copy written in its worker, in chromium with the built web
// files: a copy that qpdf accepts, a writer ended when it runs past its
// bound, a damaged file refused in Portuguese with pdf-lib's text only under
// the closed details block.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { dirname } from 'node:path';
import { abrirModuloDeTeste } from '../../../tests/harness/navegador.js';
import { Montador } from '../leitor-pdf/montador.js';
import { pdfComprimentosIndiretos, gravarTemp, qpdfCheck } from '../../pdf-modulo/testes/apoio.js';
import { MENSAGENS_COPIA } from './copia.js';

let aberto;
before(async () => {
  aberto = await abrirModuloDeTeste(`
    import { montarCopiaEmTrabalhador } from './copia.js';
    import { corpoDaFalha } from './comandos.js';
    window.copiar = async (b64, limiteMs) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const inicio = performance.now();
      try {
        const copia = await montarCopiaEmTrabalhador(bytes, [{ tipo: 'nota', pagina: 1, x: 40, y: 40, texto: 'Ver' }], {
          viewport: () => ({ convertToPdfPoint: (x, y) => [x, 800 - y] }), paginasMostradas: 1, limiteMs,
        });
        let bin = '';
        for (let i = 0; i < copia.length; i += 32768) bin += String.fromCharCode(...copia.subarray(i, i + 32768));
        return { b64: btoa(bin) };
      } catch (e) {
        const caixa = document.createElement('div');
        caixa.innerHTML = corpoDaFalha(e);
        return {
          erro: e.message, detalhe: e.detalhe, ms: performance.now() - inicio,
          paragrafo: caixa.querySelector('p').textContent, aberto: caixa.querySelector('details')?.open ?? null,
          resumo: caixa.querySelector('summary')?.textContent ?? null,
        };
      }
    };
  `, dirname(fileURLToPath(import.meta.url)));
});
after(() => aberto?.fechar());

const b64 = (bytes) => Buffer.from(bytes).toString('base64');

test('cópia anotada no trabalhador: válida, recusada quando passa do limite e recusada em português quando danificada', async () => {
  const p = aberto.pagina;
  const grande = pdfComprimentosIndiretos(300);
  const ok = await p.evaluate(([b, l]) => window.copiar(b, l), [b64(grande), 120000]);
  assert.ok(ok.b64, JSON.stringify(ok));
  qpdfCheck(gravarTemp(Buffer.from(ok.b64, 'base64'), 'anotada.pdf'));

  // A bound far below the work: the worker is ended and the copy refused.
  const lento = await p.evaluate(([b, l]) => window.copiar(b, l), [b64(grande), 5]);
  assert.equal(lento.erro, MENSAGENS_COPIA.demorou);
  assert.ok(lento.ms < 5000, `${lento.ms} ms`);

  const semArvore = new Montador().obj(1, '<</Type/Catalog/Pages 9 0 R>>').obj(2, '<</Type/Page>>').tabela('<</Size 3/Root 1 0 R>>').bytes();
  const ruim = await p.evaluate(([b, l]) => window.copiar(b, l), [b64(semArvore), 120000]);
  assert.equal(ruim.erro, MENSAGENS_COPIA.leitura);
  assert.equal(ruim.paragrafo, MENSAGENS_COPIA.leitura);
  assert.ok(ruim.detalhe.length > 10);
  assert.deepEqual([ruim.resumo, ruim.aberto], ['Detalhes técnicos', false]);
  assert.deepEqual(p.erros ?? [], []);
});
