// What WebKit's layout costs when one row of a long table changes height,
// in the test build of the host under Xvfb: the document that is one table
// of 7,501 rows (about 313 pages, web/zevud/testes/docxLongo.js) opened
// and laid out whole, then one row made 21 px taller and back, each time
// forced and timed on its own (the layout alone, no script of ours): rows
// near the start, the middle and the end of the table, with the rows
// around the caret held as the editor holds them; then the middle row
// again with every row of the table held at its height, and so with the
// pages' drawing or the page grid's float pairs left out. Milliseconds,
// three changes and their undoing each, with the machine's load.
//
//   node bench/zevud-paginas/linhaTabela.js
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { montarPaginaHost } from '../../tests/host/paginaHost.js';
import { iniciarPrograma } from '../../tests/host/programa.js';
import { garantirTela } from '../startup/comum.js';
import { docxSoTabela } from '../../web/zevud/testes/docxLongo.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const carga = () => Math.round(loadavg()[0] * 10) / 10;

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));

const ENTRADA = `
import './web/zevud/testes/paginaTeste.js';
import { TextSelection } from '@tiptap/pm/state';
const diga = (texto) => console.info('linha: ' + texto);
try {
  const bytes = new Uint8Array(await (await fetch('documento.docx')).arrayBuffer());
  const inicio = performance.now();
  await zevud.montar(await zevud.lerDocx(bytes));
  const vista = zevud.vista();
  await zevud.esperarLayout();
  diga('tabela disposta em ' + Math.round(performance.now() - inicio) + ' ms');
  const v = vista.editor.view;
  const dom = v.dom;
  const tabela = v.state.doc.child(0);
  // The caret in row 3,600: the editor holds the rows around it once it rests.
  let pos = 1;
  for (let k = 0; k < 3600; k++) pos += tabela.child(k).nodeSize;
  v.focus();
  v.dispatch(v.state.tr.setSelection(TextSelection.near(v.state.doc.resolve(pos + 1))));
  await zevud.esperarLayout();
  await new Promise((ok) => setTimeout(ok, 800));
  await zevud.esperarLayout();
  const linhas = [...dom.querySelectorAll('.tbl-flow tbody > tr')];
  // A row made taller and back through the height it is held at, outside the editor's watch.
  const crescer = (k) => {
    const tr = linhas[k];
    const h = tr.getBoundingClientRect().height;
    const solta = !tr.classList.contains('tbl-fixa');
    v.domObserver.stop();
    if (solta) tr.style.cssText += ';contain: size layout; height: var(--tbl-altura)';
    const vezes = [];
    for (let j = 0; j < 3; j++) {
      for (const altura of [h + 21, h]) {
        tr.style.setProperty('--tbl-altura', altura + 'px');
        const i = performance.now();
        void dom.offsetHeight;
        vezes.push(Math.round(performance.now() - i));
      }
    }
    if (solta) { tr.style.contain = ''; tr.style.height = ''; }
    v.domObserver.start();
    void dom.offsetHeight;
    return vezes.join(' ');
  };
  const fixas = () => dom.querySelectorAll('.tbl-flow tbody > tr.tbl-fixa').length;
  for (const k of [50, 1000, 3600, 5000, 7000, 7450]) diga('linha ' + (k + 1) + ' (' + fixas() + ' linhas seguras): ' + crescer(k) + ' ms');
  v.domObserver.stop();
  const alturas = linhas.map((tr) => tr.getBoundingClientRect().height);
  linhas.forEach((tr, k) => { tr.classList.add('tbl-fixa'); tr.style.setProperty('--tbl-altura', alturas[k] + 'px'); });
  v.domObserver.start();
  void dom.offsetHeight;
  const estilo = document.createElement('style');
  document.head.append(estilo);
  for (const [nome, regra] of [
    ['todas as linhas seguras', ''],
    ['todas seguras, sem o desenho das páginas', '.ProseMirror > [data-rm-pagination] { display: none !important; }'],
    ['todas seguras, sem os pares da grade', '.hf-folga, .hf-faixa { display: none !important; }'],
  ]) {
    estilo.textContent = regra;
    void dom.offsetHeight;
    diga('linha 3601, ' + nome + ' (' + fixas() + '): ' + crescer(3600) + ' ms');
  }
  console.info('resultado: {}');
} catch (erro) {
  console.info('resultado: ' + JSON.stringify({ erro: String(erro?.stack ?? erro) }));
}
`;

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-linha-tabela-'));
try {
  const paginas = join(raiz, 'paginas');
  mkdirSync(paginas);
  const docx = join(raiz, 'documento.docx');
  writeFileSync(docx, await docxSoTabela(readFileSync(join(AQUI, '..', '..', 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx')), 7501));
  await montarPaginaHost(paginas, { nome: 'linha', entrada: ENTRADA, arquivos: [docx] });
  console.log(`uma linha da tabela de 7.501 linhas 21 px mais alta e de volta: o layout do WebKit, forçado e medido (carga no início ${carga()})`);
  const p = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(raiz, 'casa'),
      CORVALINDO_TESTE_ID: 'quorvane.zevud',
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'linha.html',
    },
  });
  try {
    p.esperar((x) => {
      if (typeof x.texto === 'string' && x.texto.includes('linha: ')) console.log(`  ${x.texto.slice(x.texto.indexOf('linha: ') + 7)}`);
      return false;
    }, 900000).catch(() => {});
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), 900000);
    const resultado = JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 'resultado: '.length));
    if (resultado.erro) console.log(`  erro: ${resultado.erro}`);
    console.log(`carga no fim: ${carga()}`);
  } finally {
    p.encerrar();
    await p.fim;
  }
} finally {
  rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
// The wait that prints the lines as they come holds a timer of its own.
process.exit(0);
