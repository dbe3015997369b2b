// The "Arquivo" view over an opened document, in the real word processor
// under Xvfb: letters, Delete, Backspace and Ctrl+V pressed while Ctrl+A's
// "Abrir" page or the Arquivo tab's start page covers the document change
// nothing in it; Escape gives the document the keyboard back, where its
// caret was, and the saved file holds the opened text plus only what was
// typed after it. Keys and clicks come from xdotool; screenshots go to
// test-results/.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import JSZip from 'jszip';
import { iniciarZevudEm, removerPasta } from './programa.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js';
import { capturarTela } from './captura.js';
import { exportDocx } from '../../web/zevud/escritorDocx.js';
import { defaultHeaderFooter, defaultPageSetup } from '../../web/zevud/modelo.js';

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-bastidores-'));
after(() => removerPasta(raiz));

const PARAGRAFOS = [
  'PROCURAÇÃO AD JUDICIA',
  'OUTORGANTE: Maria da Silva, brasileira, inscrita no CPF 123.456.789-00.',
  'OUTORGADO: João Souza, advogado, OAB/SP 123.456.',
  'PODERES: os da cláusula ad judicia et extra.',
];

const paragrafosDoXml = (xml) => (xml.match(/<w:p\/>|<w:p[ >][\s\S]*?<\/w:p>/g) ?? [])
  .map((p) => [...p.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map((m) => m[1]).join(''));

/** The page's next "bastidores" line for page `pagina`. */
async function pagina(p, nome) {
  for (;;) {
    const l = await p.linha('bastidores');
    if (l.pagina === nome) return l;
  }
}

test('com o Arquivo aberto (Ctrl+A e a aba) letras, Delete, Backspace e Ctrl+V não mudam o documento; Esc devolve o teclado', { timeout: 300000 }, async () => {
  const pasta = join(raiz, 'docs');
  mkdirSync(pasta, { recursive: true });
  const arquivo = join(pasta, 'Procuração.docx');
  const p = (texto) => ({ type: 'paragraph', content: [{ type: 'text', text: texto }] });
  const { blob } = await exportDocx({ doc: { type: 'doc', content: PARAGRAFOS.map(p) }, page: defaultPageSetup(), hf: defaultHeaderFooter() }, 'Procuração');
  writeFileSync(arquivo, Buffer.from(await blob.arrayBuffer()));

  const pr = iniciarZevudEm(raiz, arquivo);
  try {
    const aberto = await pr.linha('aberto');
    assert.equal(aberto.texto, PARAGRAFOS.join('\n'));
    const janela = await janelaDe(pr);
    // The default-program bar comes in below the ribbon once its check answers.
    await pr.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {});
    await esperarMs(800);
    // Something to paste: the last paragraph, copied; then the caret to the start.
    await teclas('ctrl+End', 'shift+Home', 'ctrl+c', 'ctrl+Home');
    await esperarMs(300);

    await teclas('ctrl+a');
    await pagina(pr, 'open');
    await digitar('xyz');
    await teclas('Delete', 'Delete', 'Delete', 'BackSpace', 'ctrl+v');
    await esperarMs(300);
    capturarTela('zevud-bastidores-abrir-teclas.png');
    await teclas('Escape');
    await esperarMs(500);

    const inicio = await (async () => {
      await xdotool('mousemove', '--window', janela, '35', '47', 'click', '1');
      return pagina(pr, 'home');
    })();
    assert.ok(inicio.alvos['nav:open'], JSON.stringify(inicio));
    await digitar('abc');
    await teclas('Delete', 'BackSpace', 'ctrl+v', 'Return');
    await esperarMs(300);
    capturarTela('zevud-bastidores-inicio-teclas.png');
    await teclas('Escape');
    await esperarMs(500);

    // The caret is back where it was: at the start of the title.
    await digitar('» ');
    await esperarMs(300);
    capturarTela('zevud-bastidores-de-volta.png');
    // Ctrl+B saves; the file was not written by this program: "Substituir o original".
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    const salvo = await pr.linha('salvo');
    assert.equal(salvo.sujo, false);
    assert.equal(salvo.texto, `» ${PARAGRAFOS.join('\n')}`);
    pedirFechamento(pr);
  } finally {
    setTimeout(() => pr.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(pr), { codigo: 0, sinal: null });
  const zip = await JSZip.loadAsync(readFileSync(arquivo));
  assert.deepEqual(paragrafosDoXml(await zip.file('word/document.xml').async('string')), [`» ${PARAGRAFOS[0]}`, ...PARAGRAFOS.slice(1)]);
});
