// Find and replace in the word processor on long documents: the 100-page
// DOCX of bench/zevud-paginas ("cem") or 300 one-chapter pages
// (web/zevud/testes/docxLongo.js, "trezentas"), in chromium and in the real
// host (build/corvalindo-teste-host, under Xvfb when there is no display).
// The body editor carries the search extension and the find pane, as in the
// program. The query is the common word of the document whose hits come
// closest to 2,000. Prints:
// - ms to compute the matches of that word (median of 5);
// - ms per keystroke typed into a new paragraph on page 90 (150 of 300)
//   with the pane open and the query set, against the same keystrokes with
//   the pane closed, in alternating runs; each key goes the way a typed one
//   does, its layout is forced, and a frame passes before the next key;
//   how often the headings list was rebuilt while typing;
// - ms for "Substituir Tudo" of those matches (the pane's button, with the
//   layout forced: of which the new state and the view's update), and until
//   the pages settle.
//
//   node bench/zevud-busca/busca.js [cem|trezentas|ambos] [teclas por estado] [rodadas por estado]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { docxLongo } from '../../web/zevud/testes/docxLongo.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const TAMANHOS = { cem: ['cem'], trezentas: ['trezentas'], ambos: ['cem', 'trezentas'] }[process.argv[2] ?? 'ambos'];
const TECLAS = Number(process.argv[3] ?? 240);
const RODADAS = Number(process.argv[4] ?? 4);
if (!TAMANHOS || !(TECLAS > 0) || !(RODADAS > 0)) {
  console.error('uso: node bench/zevud-busca/busca.js [cem|trezentas|ambos] [teclas por estado] [rodadas por estado]');
  process.exit(2);
}

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

// The page's side: `medirBusca(bytes, paginaDigitada, teclas, rodadas)` on window.
const MEDIDOR = `
import './web/zevud/testes/paginaTeste.js';
import { TextSelection } from '@tiptap/pm/state';
import { findMatches, searchReplace, searchState } from './web/zevud/busca.js';
import { criarPainelBusca, marcacaoPainelBusca } from './web/zevud/painelBusca.js';

const CANDIDATAS = ['de', 'do', 'da', 'a', 'o', 'e', 'contrato', 'prazo', 'juros', 'autor', 'ação', 'réu', 'pagamento', 'parcela',
  'sentença', 'recurso', 'direito', 'vara', 'que', 'para', 'com', 'por', 'não', 'se', 'ção', 'ar', 'co', 'ent', 'nt', 'ra'];
const FRASE = 'nos termos do artigo 5º da Constituição o requerente vem à presença de Vossa Excelência expor e requerer o que segue, '
  + 'conforme os documentos juntados aos autos; ainda que o réu alegue o contrário, a prova é clara. ';
const quadro = () => new Promise((ok) => requestAnimationFrame(() => ok()));
const mediana = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

window.medirBusca = async (bytes, paginaDigitada, teclas, rodadas) => {
  document.body.insertAdjacentHTML('afterbegin', '<div id="casca" style="position:fixed;left:0;top:0;width:280px;z-index:5;background:#fff">'
    + marcacaoPainelBusca() + '</div>');
  const carga = await zevud.medirCarga(bytes, { extensaoBusca: searchReplace });
  const vista = zevud.vista();
  const view = vista.editor.view;
  const toasts = [];
  const app = { vista, moldura: { mostrarToast: (t) => toasts.push(t) } };
  const painel = criarPainelBusca(app, document.getElementById('casca'));
  // The shell refreshes the result line after every editor update.
  vista.editor.on('transaction', () => painel.refreshFindInfo());

  // The common word with about 2,000 hits.
  const doc = view.state.doc;
  const contagens = CANDIDATAS.map((q) => [q, findMatches(doc, q).length]);
  const [query, acertos] = contagens.reduce((m, c) => (Math.abs(c[1] - 2000) < Math.abs(m[1] - 2000) ? c : m));
  const calcular = [];
  for (let i = 0; i < 5; i++) {
    const t = performance.now();
    findMatches(view.state.doc, query);
    calcular.push(performance.now() - t);
  }

  await zevud.prepararDigitacao(paginaDigitada);
  // Typing goes into a new paragraph after the first body paragraph from the caret on.
  let fimDoParagrafo = null;
  view.state.doc.forEach((no, p) => {
    if (fimDoParagrafo === null && p + no.nodeSize > view.state.selection.from && no.type.name === 'paragraph') fimDoParagrafo = p + no.nodeSize - 1;
  });
  const tr = view.state.tr.split(fimDoParagrafo);
  view.dispatch(tr.setSelection(TextSelection.near(tr.doc.resolve(fimDoParagrafo + 2))));
  await zevud.esperarLayout();
  const inicial = view.state;

  const campo = document.querySelector('#findPane .fp-find');
  function abrir() {
    painel.openFindPane(false);
    campo.value = query;
    campo.dispatchEvent(new Event('input'));
    view.focus();
  }

  const porRodada = Math.ceil(teclas / rodadas);
  const soma = { aberto: { ms: 0, teclas: 0, maior: 0 }, fechado: { ms: 0, teclas: 0, maior: 0 } };
  const titulos = { antes: 0, digitando: 0, ms: 0 };
  // Alternating: open, closed, closed, open, open, closed…; the document goes back to its start before each run.
  const ordem = Array.from({ length: rodadas * 2 }, (_, i) => (((i + 1) >> 1) % 2 === 0 ? 'aberto' : 'fechado'));
  let ultimo = '';
  for (const estado of ordem) {
    view.updateState(inicial);
    if (estado === 'aberto') abrir();
    else painel.closeFindPane();
    await zevud.esperarLayout();
    await new Promise((ok) => setTimeout(ok, 200));
    const s = soma[estado];
    const reconstrucoes = painel.reconstrucoes();
    const comeco = performance.now();
    for (let k = 0; k < porRodada; k++) {
      const ch = FRASE[k % FRASE.length];
      const t = performance.now();
      const { from, to } = view.state.selection;
      if (!view.someProp('handleTextInput', (f) => f(view, from, to, ch))) view.dispatch(view.state.tr.insertText(ch, from, to));
      void view.dom.offsetHeight;
      const d = performance.now() - t;
      s.ms += d;
      s.maior = Math.max(s.maior, d);
      s.teclas++;
      await quadro();
    }
    if (estado === 'aberto') {
      titulos.digitando += painel.reconstrucoes() - reconstrucoes;
      titulos.ms += performance.now() - comeco;
      if (searchState(view.state).matches.length !== findMatches(view.state.doc, query).length) throw new Error('resultados desatualizados depois da digitação');
    }
    const fim = view.state.selection.from;
    ultimo = view.state.doc.textBetween(Math.max(0, fim - 120), fim, '\\n');
  }

  // "Substituir Tudo" with the pane's button.
  view.updateState(inicial);
  abrir();
  await zevud.esperarLayout();
  document.querySelector('#findPane .fp-repl').value = 'SUBSTITUÍDO';
  const n = searchState(view.state).matches.length;
  // Where the time goes: the new state (the plugins following the change)
  // and the view's update, the rest being the command and the layout.
  const partes = { estado: 0, vista: 0 };
  const prototipo = Object.getPrototypeOf(view.state);
  const aplicarOriginal = prototipo.applyTransaction;
  const atualizarOriginal = view.updateState;
  prototipo.applyTransaction = function (...args) {
    const t = performance.now();
    try { return aplicarOriginal.apply(this, args); } finally { partes.estado += performance.now() - t; }
  };
  view.updateState = function (...args) {
    const t = performance.now();
    try { return atualizarOriginal.apply(this, args); } finally { partes.vista += performance.now() - t; }
  };
  const t0 = performance.now();
  try {
    document.querySelector('#findPane [data-fp="all"]').click();
    void view.dom.offsetHeight;
  } finally {
    prototipo.applyTransaction = aplicarOriginal;
    view.updateState = atualizarOriginal;
  }
  const substituir = performance.now() - t0;
  const assentado = (await zevud.esperarLayout()) - t0;
  const restantes = findMatches(view.state.doc, query).length;
  const novos = findMatches(view.state.doc, 'SUBSTITUÍDO', true).length;
  painel.closeFindPane();
  view.updateState(inicial);
  return {
    paginas: vista.pageCount(), carga, query, acertos, calcular: mediana(calcular), soma, titulos, ultimo,
    substituicao: { n, substituir, partes, assentado, toast: toasts.at(-1), restantes, novos },
  };
};
window.medidorPronto = true;
`;

async function chromium(bytes, pagina) {
  const sessao = await abrirPaginaTeste(MEDIDOR.replaceAll('./web/zevud/', '../zevud/'));
  try {
    await sessao.pagina.waitForFunction(() => window.medidorPronto === true);
    return await sessao.pagina.evaluate(async ([b64, p, t, r]) => window.medirBusca(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)), p, t, r),
      [bytes.toString('base64'), pagina, TECLAS, RODADAS]);
  } finally {
    await sessao.fechar();
  }
}

async function host(arquivo, pagina) {
  const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-bench-busca-'));
  try {
    const entrada = `${MEDIDOR}
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
try {
  const bytes = new Uint8Array(await (await fetch('documento.docx')).arrayBuffer());
  diga(await window.medirBusca(bytes, ${pagina}, ${TECLAS}, ${RODADAS}));
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}`;
    const r = await resultadoDePagina(raiz, entrada, {
      identificador: 'quorvane.zevud', ms: 1800000, corpo: '<div id="app"></div>', arquivos: [arquivo],
    });
    if (r.falha) throw new Error(r.falha);
    return r;
  } finally {
    rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

const ms = (v) => `${v.toFixed(1)} ms`;

function imprimir(nome, r) {
  const por = (s) => s.ms / s.teclas;
  const [aberto, fechado] = [por(r.soma.aberto), por(r.soma.fechado)];
  const s = r.substituicao;
  console.log(`${nome}: ${r.paginas} páginas (lido e paginado em ${ms(r.carga.total)}), consulta «${r.query}» com ${r.acertos} resultados`);
  console.log(`  calcular os resultados          ${ms(r.calcular)}`);
  console.log(`  tecla com o painel e a consulta ${por(r.soma.aberto).toFixed(2)} ms (${r.soma.aberto.teclas} teclas, a maior ${ms(r.soma.aberto.maior)})`);
  console.log(`  tecla com o painel fechado      ${por(r.soma.fechado).toFixed(2)} ms (${r.soma.fechado.teclas} teclas, a maior ${ms(r.soma.fechado.maior)})`);
  console.log(`  razão aberto/fechado            ${(aberto / fechado).toFixed(2)}× (meta: até 1,3× em 300 páginas)`);
  console.log(`  títulos refeitos digitando      ${r.titulos.digitando} vez(es) em ${ms(r.titulos.ms)} de digitação (meta: no máximo 1 a cada 150 ms)`);
  console.log(`  "Substituir Tudo" de ${s.n}        ${ms(s.substituir)} (meta: até 1 s); páginas assentadas em ${ms(s.assentado)}; aviso «${s.toast}»; `
    + `restam ${s.restantes}, ${s.novos} substituídos`);
  console.log(`    dos quais o novo estado ${ms(s.partes.estado)}, a vista ${ms(s.partes.vista)}, `
    + `o comando e o layout ${ms(s.substituir - s.partes.estado - s.partes.vista)}`);
  console.log(`  o digitado termina em: …${JSON.stringify(r.ultimo.slice(-60))}`);
}

const PASTA = mkdtempSync(join(tmpdir(), 'corvalindo-bench-busca-docx-'));
process.on('exit', () => rmSync(PASTA, { recursive: true, force: true }));
console.log(`carga da máquina: ${loadavg().map((v) => v.toFixed(1)).join(' ')} (${TECLAS} teclas por estado em ${RODADAS} rodadas alternadas)`);
for (const tamanho of TAMANHOS) {
  const trezentas = tamanho === 'trezentas';
  const bytes = Buffer.from(trezentas
    ? await docxLongo(readFileSync(join(AQUI, '..', '..', 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx')), 300)
    : readFileSync(join(AQUI, '..', 'zevud-paginas', 'cem-paginas.docx')));
  const arquivo = join(PASTA, 'documento.docx');
  writeFileSync(arquivo, bytes);
  const pagina = trezentas ? 150 : 90;
  imprimir(`chromium, ${tamanho}`, await chromium(bytes, pagina));
  try {
    imprimir(`host (WebKitGTK), ${tamanho}`, await host(arquivo, pagina));
  } catch (e) {
    console.log(`host (WebKitGTK), ${tamanho}: não medido (${e.message.split('\n')[0]})`);
  }
  console.log(`carga da máquina: ${loadavg().map((v) => v.toFixed(1)).join(' ')}`);
}
