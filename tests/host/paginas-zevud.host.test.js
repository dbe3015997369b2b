// The word processor's page view inside the real window: a page in the test
// build of the host (build/corvalindo-teste-host) reads a three-page DOCX
// written by LibreOffice, lays it out on pages and reports where they break;
// a screenshot of each page goes to test-results/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { iniciarPrograma, RAIZ, removerPasta } from './programa.js';
import { capturarTela } from './captura.js';
import { montarPaginaHost } from './paginaHost.js';

const FIXTURES = join(RAIZ, 'web', 'zevud', 'testes', 'fixtures');

// The page reports through its console; between screenshots it waits for the
// test's go-ahead, a file the test writes.
const ENTRADA = (marcas) => `
import './web/zevud/testes/paginaTeste.js';
import { fs } from './web/shared/hospedeiro.js';
const diga = (rotulo, valor) => console.info(rotulo + ': ' + JSON.stringify(valor));
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
const quadros = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
try {
  const bytes = new Uint8Array(await (await fetch('tres-paginas.docx')).arrayBuffer());
  const snapshot = await zevud.lerDocx(bytes);
  await zevud.montar(snapshot);
  await zevud.esperarLayout();
  const r = zevud.relatorio();
  diga('resultado', { paginas: r.paginas, inicios: r.inicios, corpos: r.corpos, metricas: r.metricas, camadas: snapshot.hf.bg.length });
  const { estado, editor } = zevud.vista();
  const topo = editor.view.dom.getBoundingClientRect().top + scrollY;
  for (let k = 1; k <= r.paginas; k++) {
    scrollTo(0, topo + (k - 1) * (estado.pageH + estado.gap));
    await quadros();
    diga('captura', k);
    while (!(await fs.exists(${JSON.stringify(marcas)} + '/' + k))) await pausa(50);
  }
  diga('fim', true);
} catch (e) {
  diga('resultado', { falha: String(e) + ' ' + (e && e.stack) });
}
`;

let raiz;
let relatorio;
let capturas = [];

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-paginas-'));
  const paginas = join(raiz, 'paginas');
  const marcas = join(raiz, 'marcas');
  const execucao = join(raiz, 'run');
  mkdirSync(paginas);
  mkdirSync(marcas);
  mkdirSync(execucao, { mode: 0o700 });
  await montarPaginaHost(paginas, {
    nome: 'paginas',
    titulo: 'Páginas',
    entrada: ENTRADA(marcas),
    arquivos: [join(FIXTURES, 'tres-paginas.docx')],
    corpo: '<div id="app"></div>',
  });

  const p = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(raiz, 'casa'),
      XDG_RUNTIME_DIR: execucao,
      CORVALINDO_TESTE_ID: 'quorvane.zevud',
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'paginas.html',
      CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
    },
  });
  const valor = (e, rotulo) => JSON.parse(e.texto.slice(e.texto.indexOf(`${rotulo}: `) + rotulo.length + 2));
  const linha = (rotulo) => (e) => typeof e.texto === 'string' && e.texto.includes(`CONSOLE INFO ${rotulo}: `);
  try {
    relatorio = valor(await p.esperar(linha('resultado'), 60000), 'resultado');
    for (let k = 1; !relatorio.falha && k <= relatorio.paginas; k++) {
      await p.esperar((e) => linha('captura')(e) && valor(e, 'captura') === k, 20000);
      capturas.push(capturarTela(`zevud-paginas-host-${k}.png`));
      writeFileSync(join(marcas, String(k)), '');
    }
    if (!relatorio.falha) await p.esperar(linha('fim'), 20000);
  } finally {
    p.encerrar();
  }
  await p.fim;
});

after(() => {
  if (raiz) removerPasta(raiz);
});

test('o DOCX aparece nas mesmas páginas que no LibreOffice, com cabeçalho, timbrado e corpo abaixo do cabeçalho', () => {
  assert.equal(relatorio.falha, undefined, relatorio.falha);
  const esperado = readFileSync(join(FIXTURES, 'tres-paginas.paginas.txt'), 'utf8').trim().split('\n');
  assert.equal(relatorio.paginas, esperado.length);
  assert.deepEqual(relatorio.inicios, esperado);
  assert.equal(relatorio.camadas, 1);
  const { mTop, hRest, cmTopRest } = relatorio.metricas;
  assert.ok(hRest > 0, 'cabeçalho sem altura');
  // Each body starts below the header (its first line a heading, so a little lower).
  for (const corpo of relatorio.corpos) assert.ok(corpo >= mTop + hRest + cmTopRest, `corpo em ${corpo}`);
});

test('uma captura de tela por página em test-results/', () => {
  assert.equal(capturas.length, relatorio.paginas);
  for (const arquivo of capturas) {
    assert.ok(existsSync(arquivo), arquivo);
    assert.deepEqual([...readFileSync(arquivo).subarray(1, 4)].map((c) => String.fromCharCode(c)).join(''), 'PNG');
  }
});
