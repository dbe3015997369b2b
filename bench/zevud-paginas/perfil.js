// Where WebKitGTK spends the page view's time on a long DOCX, in the test
// build of the host under Xvfb: reading, drawing the document, the first
// layout, the pagination until settled, and then single layouts of the
// settled document with and without the page grid, a style recalc, and a
// typed character, each forced and timed on its own; the top-level blocks
// by kind (drawn as flow roots or not, over a band or not) and each
// plugin's decorations; then each typed character split into the plugins'
// state, decorations and view updates, the view's own steps (the nodes
// drawn, the selection written, the hit tests that keep the scroll place),
// the layout before them and what follows in microtasks; and a text change
// laid out with the editor as a formatting context of its own and with
// no float pairs at all or only their bands (their share of the layout:
// the pages are wrong then).
//
// Before those, keys typed for real (xdotool) on page 150 (90 of 100) are
// timed from the key event in the page to the first changed pixels on the
// X screen (vigiar-pixels.py): median, p95 and maximum, with the
// machine's load beside them; for each, the page's own script until the
// next frame and that frame's drawing, and whether the caret's paragraph
// was held at its height (laid out alone); and the area the screen drew again
// for each key (X Damage), whatever its pixels. In a table, then: the
// layout of a held row made taller with the page grid's pairs in the
// table (and without them, unless so-teclas), and keys typed after the
// caret went 300 and 600 rows further (the first key after rows were
// held, the typing code warm).
//
//   node bench/zevud-paginas/perfil.js [cem|trezentas|figuras|tabela|tabela313] [sem-extensoes] [so-teclas] [sem-pixels] [pausas]
//
// trezentas is the 300-page petition, figuras the same with a picture on
// every page, tabela one table of 4,000 rows (about 300 pages), tabela313
// a document that is one table of 7,501 rows (about 313 pages).
//
// These are the parts inside the test host. The real programs side by
// side, ours and LibreOffice Writer timed the same way on the screen (X
// events and screenshots: a typed key visible, the status bar's page count
// final, keys on the first screen while ours still lays out the rest and
// keys on page 150), are bench/startup/zevud.js, on tela.js here.
// sem-extensoes leaves out the extensions added one at a time (minutes on
// a loaded machine), so-teclas the layouts probed after the typed keys:
// together, the typing figures alone; sem-pixels the keys to the pixels;
// pausas types three keys more to the pixels, each after 35 s without
// input: WebKit looks at the page's memory every 30 s and may release its
// caches then, which the next key pays.
import { spawn, spawnSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { iniciarPrograma } from '../../tests/host/programa.js';
import { montarPaginaHost } from '../../tests/host/paginaHost.js';
import { docxLongo, docxSoTabela, docxTabela } from '../../web/zevud/testes/docxLongo.js';
import { janelaDe, xdotool } from '../../tests/host/xdotool.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const DOCUMENTO = ['cem', 'trezentas', 'figuras', 'tabela', 'tabela313'].includes(process.argv[2]) ? process.argv[2] : 'trezentas';
const TREZENTAS = DOCUMENTO !== 'cem';
const EXTENSOES = !process.argv.includes('sem-extensoes');
const SONDAS = !process.argv.includes('so-teclas');
const PIXELS = !process.argv.includes('sem-pixels');
/** Keys typed one at a time with their parts timed. */
const TECLAS = 21;
/** Keys typed to the pixels after a pause each (pausas), and the pause. */
const TECLAS_APOS_PAUSA = process.argv.includes('pausas') ? 3 : 0;
const PAUSA_MS = 35000;
const carga = () => Math.round(loadavg()[0] * 10) / 10;

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const PASTA = mkdtempSync(join(tmpdir(), 'corvalindo-perfil-'));
process.on('exit', () => rmSync(PASTA, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }));
const DOCX = join(PASTA, 'documento.docx');
const MODELO = readFileSync(join(AQUI, '..', '..', 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'));
writeFileSync(DOCX, await {
  cem: () => readFileSync(join(AQUI, 'cem-paginas.docx')),
  trezentas: () => docxLongo(MODELO, 300),
  figuras: () => docxLongo(MODELO, 300, { figuras: true }),
  tabela: () => docxTabela(MODELO, 4000),
  tabela313: () => docxSoTabela(MODELO, 7501),
}[DOCUMENTO]());

const ENTRADA = `
import './web/zevud/testes/paginaTeste.js';
import { TextSelection } from '@tiptap/pm/state';
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
const quadro = () => new Promise((ok) => requestAnimationFrame(() => ok()));
const r = {};
const t = (nome, fn) => { const i = performance.now(); const v = fn(); r[nome] = Math.round(performance.now() - i); console.info('etapa: ' + nome + ' ' + r[nome]); return v; };
const marca = (nome, valor) => { r[nome] = valor; console.info('etapa: ' + nome + ' ' + valor); };
try {
  const bytes = new Uint8Array(await (await fetch('documento.docx')).arrayBuffer());
  let i = performance.now();
  const snap = await zevud.lerDocx(bytes);
  marca('ler', Math.round(performance.now() - i));
  i = performance.now();
  await zevud.montar(snap);
  marca('montar', Math.round(performance.now() - i));
  marca('montar.criarEditor', Math.round(zevud.tempos().criar));
  marca('montar.aplicarPagina', Math.round(zevud.tempos().aplicar));
  {
    // The same document drawn by the editor alone, without the page view.
    const { Editor } = await import('@tiptap/core');
    const { editorExtensions } = await import('./web/zevud/esquema.js');
    const alvo = document.createElement('div');
    document.body.append(alvo);
    let j = performance.now();
    const nu = new Editor({ element: { mount: alvo }, extensions: editorExtensions({ extras: [] }), content: snap.doc });
    marca('editorSemPaginas.criar', Math.round(performance.now() - j));
    j = performance.now();
    void alvo.offsetHeight;
    marca('editorSemPaginas.layout', Math.round(performance.now() - j));
    nu.destroy();
    alvo.remove();
    // The page view's extensions added one at a time (with the page's
    // width): what each adds to making the editor and its first layout.
    const { pageBreak } = await import('./web/zevud/esquema.js');
    const { tableFlow } = await import('./web/zevud/fluxoTabelas.js');
    const { gradePaginas, revelacaoEmFatias } = await import('./web/zevud/layoutPagina.js');
    const { PaginationPlus } = await import('tiptap-pagination-plus');
    const { PAGINACAO_INICIAL } = await import('./web/zevud/editorPaginado.js');
    const variantes = [
      ['quebras', [pageBreak]],
      ['+tabelas', [pageBreak, tableFlow]],
      ['+grade', [pageBreak, tableFlow, gradePaginas]],
      ['+fatias', [pageBreak, tableFlow, gradePaginas, revelacaoEmFatias]],
      ['+paginacao', [pageBreak, tableFlow, gradePaginas, revelacaoEmFatias, PaginationPlus.configure(PAGINACAO_INICIAL)]],
    ];
    // The last again without the rules that match any element by what it
    // holds (:has), put back afterwards.
    variantes.push(['+paginacao sem :has', variantes[variantes.length - 1][1], true]);
    const tirarHas = () => {
      const tirados = [];
      for (const folha of document.styleSheets) {
        for (let k = folha.cssRules.length - 1; k >= 0; k--) {
          const regra = folha.cssRules[k];
          if (regra.selectorText?.includes(':has(')) { tirados.push({ folha, k, texto: regra.cssText }); folha.deleteRule(k); }
        }
      }
      return tirados;
    };
    for (const [nome, extras, semHas] of ${EXTENSOES} ? variantes : []) {
      const tirados = semHas ? tirarHas() : [];
      const el = document.createElement('div');
      el.style.width = '796px';
      document.body.append(el);
      let k = performance.now();
      const ed = new Editor({ element: { mount: el }, extensions: editorExtensions({ extras }), content: snap.doc });
      if (semHas) ed.on('create', () => { tirados.push(...tirarHas()); });
      marca('extensoes ' + nome + ' criar', Math.round(performance.now() - k));
      k = performance.now();
      void el.offsetHeight;
      marca('extensoes ' + nome + ' layout', Math.round(performance.now() - k));
      k = performance.now();
      await quadro();
      marca('extensoes ' + nome + ' quadro', Math.round(performance.now() - k));
      ed.destroy();
      el.remove();
      for (const { folha, k, texto } of tirados.reverse()) if (folha.ownerNode?.isConnected) folha.insertRule(texto, Math.min(k, folha.cssRules.length));
    }
  }
  const vista = zevud.vista();
  const dom = vista.editor.view.dom;
  let transacoes = 0;
  vista.editor.on('transaction', () => { transacoes++; });
  t('primeiroLayout', () => dom.offsetHeight);
  r.paginasNoPrimeiro = vista.pageCount();
  i = performance.now();
  await quadro(); await quadro();
  marca('doisQuadros', Math.round(performance.now() - i));
  vista.aoPaginar(() => console.info('etapa: fatia ' + Math.round(vista.progressoPaginacao() * 100) + '% ' + vista.pageCount() + ' páginas ' + Math.round(performance.now() - i)));
  i = performance.now();
  await zevud.esperarLayout();
  marca('ateAssentar', Math.round(performance.now() - i));
  r.transacoes = transacoes;
  r.paginas = vista.pageCount();
  const largura = dom.style.width;
  const layoutCheio = (nome) => {
    dom.style.width = 'calc(' + largura + ' + 1px)';
    t(nome + '+1', () => dom.offsetHeight);
    dom.style.width = largura;
    t(nome, () => dom.offsetHeight);
  };
  layoutCheio('layoutComGrade');
  dom.classList.add('sonda-estilo');
  t('estiloComGrade', () => getComputedStyle(dom.lastElementChild).color);
  dom.classList.remove('sonda-estilo');
  t('layoutDepoisDaClasse', () => dom.offsetHeight);
  // What the editor's focus and the caret's colour (the pixel watch
  // hides the caret) cost the settled document: each changes the
  // editor itself, above every row.
  for (const [nome, pôr, tirar] of [
    ['foco', () => dom.classList.add('ProseMirror-focused'), () => dom.classList.remove('ProseMirror-focused')],
    ['corDoCursor', () => { dom.style.caretColor = 'transparent'; }, () => { dom.style.caretColor = ''; }],
  ]) {
    pôr();
    t(nome + 'Estilo', () => getComputedStyle(dom.lastElementChild).color);
    t(nome + 'Layout', () => dom.offsetHeight);
    tirar();
    t(nome + 'Desfeito', () => dom.offsetHeight);
  }
  // What changes in the page between the settled document and each typed
  // key, anywhere in the page:
  // a change there leaves a layout pending that the key then pays.
  const mudancas = [];
  const inicioMudancas = performance.now();
  const vigiaMudancas = new MutationObserver((lista) => { const ms = Math.round(performance.now() - inicioMudancas); for (const m of lista) mudancas.push([ms, m]); });
  vigiaMudancas.observe(document.documentElement, { subtree: true, attributes: true, attributeOldValue: true, childList: true, characterData: true });
  // A font face that finishes loading lays out every text set in it again, with no change in the page.
  for (const evento of ['loading', 'loadingdone', 'loadingerror']) {
    document.fonts.addEventListener(evento, (e) => console.info('etapa: fontes ' + evento + ' ' + Math.round(performance.now() - inicioMudancas) + ' ms: ' + e.fontfaces.map((f) => f.family + ' ' + f.weight + ' ' + f.style + ' ' + f.unicodeRange.slice(0, 20)).join('; ')));
  }
  console.info('etapa: fontes carregadas ' + [...document.fonts].filter((f) => f.status === 'loaded').length + ' de ' + document.fonts.size);
  const nomeNo = (no) => no.nodeType === 1 ? no.tagName.toLowerCase() + (no.className && typeof no.className === 'string' ? '.' + no.className.trim().split(/\\s+/).join('.') : '') : '#' + no.nodeName;
  const contarMudancas = (rotulo) => {
    for (const m of vigiaMudancas.takeRecords()) mudancas.push([Math.round(performance.now() - inicioMudancas), m]);
    const grupos = new Map();
    const linhas = new Set();
    for (const [ms, m] of mudancas) {
      const chave = m.type + ' ' + nomeNo(m.target) + (m.attributeName ? ' @' + m.attributeName : '')
        + (m.type === 'childList' ? ' +' + [...m.addedNodes].map(nomeNo).slice(0, 3).join(',') + ' -' + [...m.removedNodes].map(nomeNo).slice(0, 3).join(',') : '');
      const g = grupos.get(chave) ?? { n: 0, de: ms, ate: ms, exemplo: '' };
      g.n++; g.ate = ms;
      if (!g.exemplo && m.type === 'attributes') g.exemplo = String(m.oldValue).slice(0, 80) + ' → ' + String(m.target.getAttribute(m.attributeName)).slice(0, 80);
      grupos.set(chave, g);
      const tr = m.target.nodeType === 1 ? m.target.closest('tr') : m.target.parentElement?.closest('tr');
      if (tr) linhas.add(tr);
    }
    console.info('etapa: mudanças ' + rotulo + ': ' + mudancas.length + ' em ' + linhas.size + ' linhas de tabela');
    for (const [chave, g] of [...grupos].sort((a, b) => b[1].n - a[1].n).slice(0, 12)) console.info('etapa:   ' + g.n + '× ' + chave + ' (' + g.de + '–' + g.ate + ' ms) ' + g.exemplo);
    mudancas.length = 0;
  };
  // The top-level blocks by kind: those drawn as flow roots are not laid
  // out again by a key elsewhere; the others near or across a band are.
  {
    const t0 = dom.getBoundingClientRect().top;
    const faixas = [...dom.querySelectorAll(':scope > .hf-grade')].map((par) => par.lastElementChild.getBoundingClientRect()).filter((c) => c.height > 0).map((c) => [c.top - t0, c.bottom - t0]);
    const cruza = (a, b) => faixas.some(([fa, fb]) => fa < b - 0.5 && fb > a + 0.5);
    const tipos = new Map();
    for (const el of dom.children) {
      if (el.classList.contains('hf-grade') || el.hasAttribute('data-rm-pagination') || el.classList.contains('hf-reserva')) continue;
      const c = el.getBoundingClientRect();
      const chave = el.tagName.toLowerCase() + (el.classList.contains('hf-raiz') ? ' raiz' : '') + (el.classList.contains('hf-vazio') ? ' vazio' : '') + (cruza(c.top - t0, c.bottom - t0) ? ' sobre uma faixa' : '');
      tipos.set(chave, (tipos.get(chave) ?? 0) + 1);
    }
    marca('blocos por tipo', [...tipos].map(([k, n]) => k + ' ' + n).join('; '));
  }
  // typing on page 150 (or 90)
  const n = ${TREZENTAS ? 150 : 90};
  const breakers = [...dom.querySelectorAll('[data-rm-pagination] .breaker')];
  scrollTo(0, breakers[n - 2].getBoundingClientRect().bottom + scrollY - 100);
  await quadro();
  const esquerda = dom.getBoundingClientRect().left + parseFloat(getComputedStyle(dom).paddingLeft) + 2;
  const alvo = vista.editor.view.posAtCoords({ left: esquerda, top: breakers[n - 2].getBoundingClientRect().bottom + 30 });
  // The nearest place for text (a point in a table may fall on a cell's
  // edge), in a line of text: a picture's paragraph there gives a line of
  // no height, whose pixels cannot be watched, so the caret goes on to the
  // next paragraph of text alone.
  const docAlvo = vista.editor.state.doc;
  let lugar = TextSelection.near(docAlvo.resolve(alvo.pos));
  const soTexto = (no) => {
    let sim = no.isTextblock && no.childCount > 0;
    no.forEach((f) => { if (!f.isText) sim = false; });
    return sim;
  };
  if (!soTexto(lugar.$head.parent)) {
    let achado = null;
    docAlvo.nodesBetween(lugar.head, docAlvo.content.size, (no, pos) => {
      if (achado != null) return false;
      if (soTexto(no) && pos >= lugar.head - 1) achado = pos + 1;
      return achado == null;
    });
    if (achado != null) lugar = TextSelection.create(docAlvo, achado);
  }
  vista.editor.view.dispatch(vista.editor.state.tr.setSelection(lugar));
  await zevud.esperarLayout();
  if (${PIXELS}) {
    // Keys typed for real: the page tells when each key event came (ms
    // since 1970) and when the pages settled after it; the screen side
    // watches the pixels of the caret's line. The caret does not blink
    // meanwhile, and a square of one colour at the page's origin tells
    // where the page lies on the screen.
    const v = vista.editor.view;
    v.focus();
    // Hidden on the caret's own block: the caret colour is inherited, so
    // on the editor it would restyle every row of a long table first (the
    // editor is not told, or it would draw the block again without it).
    const blocoDoCursor = (() => { const { node } = v.domAtPos(v.state.selection.head); return (node.nodeType === 1 ? node : node.parentElement).closest('p, h1, h2, h3, h4, h5, h6, li, td, th') ?? dom; })();
    const semContar = (fn) => { v.domObserver.stop(); fn(); v.domObserver.start(); };
    semContar(() => { blocoDoCursor.style.caretColor = 'transparent'; });
    const marca = document.createElement('div');
    marca.style.cssText = 'position:fixed;left:0;top:0;width:24px;height:24px;background:#ff00ff;z-index:2147483647';
    document.body.append(marca);
    await quadro(); await quadro();
    // The top-level blocks on screen: beside the page grid's floats, an
    // ordinary block (not drawn as a flow root) is laid out and drawn again
    // whole after any change in the editor, wherever it is.
    console.info('etapa: blocos na tela: ' + [...dom.children].filter((el) => {
      const c = el.getBoundingClientRect();
      return c.height > 0 && c.bottom > 0 && c.top < innerHeight && !el.hasAttribute('data-rm-pagination') && !el.classList.contains('hf-grade');
    }).map((el) => {
      const c = el.getBoundingClientRect();
      const raiz = getComputedStyle(el).display === 'flow-root' || getComputedStyle(el).display === 'table';
      return el.tagName.toLowerCase() + (el.classList.contains('page-break') ? ' quebra' : el.classList.contains('tableWrapper') ? ' tabela' : '')
        + (raiz ? ' raiz' : ' comum') + ' ' + Math.round(c.top) + '+' + Math.round(c.height);
    }).join('; '));
    const c = v.coordsAtPos(v.state.selection.head);
    let k = 0;
    // The key's script split: until its key press, in the editor's
    // transactions (state, view and plugin views), and after the last of
    // them until the frame (microtasks, our own checks there among them).
    const partesDaTecla = { inicio: 0, pressao: 0, transacoes: 0, fim: 0, dentro: 0 };
    const despachar = v.dispatch;
    v.dispatch = (...args) => {
      const i0 = performance.now();
      partesDaTecla.dentro++;
      try { return despachar(...args); } finally {
        if (--partesDaTecla.dentro === 0) { partesDaTecla.fim = performance.now(); partesDaTecla.transacoes += partesDaTecla.fim - i0; }
      }
    };
    dom.addEventListener('keypress', () => { partesDaTecla.pressao = performance.now(); }, true);
    await new Promise((ok) => {
      dom.addEventListener('keydown', (e) => {
        if (e.key !== 'x') return;
        const n = ++k;
        contarMudancas('antes da tecla ' + n);
        // What was left pending when the key came: the style, then the layout.
        const p0 = performance.now();
        void getComputedStyle(dom).color;
        const p1 = performance.now();
        void dom.offsetHeight;
        // Whether the caret's paragraph is held at its height (blocoFixo.js):
        // a key typed in a held paragraph lays out that paragraph alone.
        const seguro = blocoDoCursor.classList.contains('hf-fixo') ? 'seguro' : 'solto';
        console.info('etapa: pendente na tecla ' + n + ': estilo ' + Math.round(p1 - p0) + ' ms, layout ' + Math.round(performance.now() - p1) + ' ms; parágrafo do cursor ' + seguro);
        marca.remove();
        console.info('pixels: tecla ' + n + ' ' + (performance.timeOrigin + e.timeStamp));
        // In the page: the key's own script (its key down and key press)
        // until the next frame starts, and that frame's drawing (style,
        // layout, paint) until the task after it.
        const k0 = performance.now();
        Object.assign(partesDaTecla, { inicio: k0, pressao: k0, transacoes: 0, fim: k0 });
        requestAnimationFrame(() => {
          const q0 = performance.now();
          const { pressao, transacoes, fim } = partesDaTecla;
          const partes = ' (até a pressão ' + Math.round(pressao - k0) + ', transações ' + Math.round(transacoes) + ', depois delas ' + Math.round(q0 - fim) + ')';
          setTimeout(() => console.info('etapa: quadro da tecla ' + n + ': script ' + Math.round(q0 - k0) + ' ms' + partes + ', desenho ' + Math.round(performance.now() - q0) + ' ms'), 0);
        });
        zevud.esperarLayout().then(() => { contarMudancas('da tecla ' + n + ' até assentar'); console.info('pixels: assentou ' + n); if (n >= ${TECLAS + TECLAS_APOS_PAUSA}) ok(); });
      }, true);
      // The caret's line and the next across the text column: a word
      // made longer at a line's end goes to the next line.
      const caixa = dom.getBoundingClientRect();
      const estilo = getComputedStyle(dom);
      const x = Math.round(caixa.left + parseFloat(estilo.paddingLeft));
      const largura = Math.round(caixa.width - parseFloat(estilo.paddingLeft) - parseFloat(estilo.paddingRight));
      console.info('pixels: pronto ' + JSON.stringify({ x, y: Math.round(c.top), largura, a: Math.round(c.bottom - c.top) }));
    });
    semContar(() => { blocoDoCursor.style.caretColor = ''; });
    v.dispatch = despachar;
  }
  // In a table, after the keys: a held row made taller and back, laid out
  // with the page grid's pairs in the table and, unless so-teclas, without
  // them (the pages are wrong then: only to weigh their share; putting them
  // back takes WebKit half a minute), what a key that adds a line to its
  // row pays; then the caret taken 300 and 600 rows further,
  // the rows there held after the pause, and three keys typed there, each
  // timed as its script until its microtasks ran, the layout left and the
  // next frame. The first of them is the first key after rows were held,
  // with the typing code run before: the first key typed above pays the
  // typing code run for the first time as well.
  {
    const v = vista.editor.view;
    const linhaDoCursor = () => {
      const { node } = v.domAtPos(v.state.selection.head);
      return (node.nodeType === 1 ? node : node.parentElement).closest('tr.tbl-fixa');
    };
    const tr = linhaDoCursor();
    if (tr) {
      const altura = parseFloat(tr.style.getPropertyValue('--tbl-altura'));
      const pares = [...dom.querySelectorAll('.tbl-flow tbody > .hf-grade > *')];
      for (const [nome, tirar] of [['com os pares da grade', false], ...(${SONDAS} ? [['sem os pares da grade na tabela', true]] : [])]) {
        for (const el of pares) el.style.display = tirar ? 'none' : '';
        void dom.offsetHeight;
        const vezes = [];
        for (let k = 0; k < 3; k++) {
          for (const mais of [18, 0]) {
            v.domObserver.stop();
            tr.style.setProperty('--tbl-altura', (altura + mais) + 'px');
            v.domObserver.start();
            const i0 = performance.now();
            void dom.offsetHeight;
            vezes.push(Math.round(performance.now() - i0));
          }
        }
        console.info('etapa: linha segura 18 px mais alta e de volta, ' + nome + ': layout ' + vezes.join(' ') + ' ms');
      }
      for (const el of pares) el.style.display = '';
      void dom.offsetHeight;
      const microtarefa = () => new Promise((ok) => queueMicrotask(ok));
      const volta = v.state.selection.head;
      for (const salto of [300, 600]) {
        const $h = v.state.selection.$head;
        let d = $h.depth;
        while (d > 0 && $h.node(d).type.name !== 'tableRow') d--;
        const tabela = $h.node(d - 1);
        let pos = $h.start(d - 1);
        for (let k = 0; k < Math.min(tabela.childCount - 1, $h.index(d - 1) + salto); k++) pos += tabela.child(k).nodeSize;
        v.dispatch(v.state.tr.setSelection(TextSelection.near(v.state.doc.resolve(pos + 1))));
        await zevud.esperarLayout();
        await new Promise((ok) => setTimeout(ok, 500));
        await zevud.esperarLayout();
        const partes = [];
        for (let k = 1; k <= 3; k++) {
          const i0 = performance.now();
          v.dispatch(v.state.tr.insertText('q'));
          await microtarefa();
          const i1 = performance.now();
          void dom.offsetHeight;
          const i2 = performance.now();
          await quadro();
          partes.push(Math.round(i1 - i0) + '+' + Math.round(i2 - i1) + '+' + Math.round(performance.now() - i2));
        }
        console.info('etapa: teclas ' + salto + ' linhas adiante (' + (linhaDoCursor() ? 'linha segura' : 'linha solta') + '), script+layout+quadro: ' + partes.join(', ') + ' ms');
      }
      // Back where the keys above were typed (the keys went in after it), its rows held again.
      v.dispatch(v.state.tr.setSelection(TextSelection.create(v.state.doc, volta)));
      await new Promise((ok) => setTimeout(ok, 500));
      await zevud.esperarLayout();
    }
  }
  // A typed character: the new state (plugins' apply, which reads the
  // layout of before), then the view drawing it (plugin views, which lay
  // the pages out again), then a layout of what is left.
  const tecla = (nome) => {
    const v = vista.editor.view;
    const estado = t(nome + 'Estado', () => v.state.apply(v.state.tr.insertText('x')));
    t(nome + 'Vista', () => v.updateState(estado));
    t(nome + 'Layout', () => dom.offsetHeight);
  };
  for (let k = 0; k < 3; k++) { tecla('tecla' + k); await quadro(); }
  // The same keys with every plugin's part timed on its own: the state
  // fields' apply, the decorations, the plugin views' update (each after
  // a forced layout of what came before, timed as layout), and the rest
  // of the view's update (drawing the changed nodes).
  {
    const v = vista.editor.view;
    const partes = {};
    const soma = (nome, ms) => { partes[nome] = (partes[nome] ?? 0) + ms; };
    const cronometrar = (nome, fn) => function (...args) {
      const i0 = performance.now();
      try { return fn.apply(this, args); } finally { soma(nome, performance.now() - i0); }
    };
    for (const f of v.state.config.fields) f.apply = cronometrar('apply ' + f.name, f.apply);
    const plugins = [...v.directPlugins, ...v.state.plugins];
    for (const pl of plugins) {
      if (pl.props.decorations) pl.props.decorations = cronometrar('decorations ' + pl.key, pl.props.decorations);
    }
    // The plugin views, by their place in the view's list; the editor's
    // inline style properties a view changes (a custom property changed on
    // the editor restyles every element under it) are listed.
    const escritas = new Set();
    const estiloDe = () => { const o = {}; for (const nomeP of dom.style) o[nomeP] = dom.style.getPropertyValue(nomeP); return o; };
    v.pluginViews.forEach((pv, k) => {
      if (!pv.update) return;
      const original = pv.update.bind(pv);
      const nome = 'view ' + k;
      pv.update = (...args) => {
        const e0 = performance.now();
        void getComputedStyle(dom).color;
        soma('estilo antes de ' + nome, performance.now() - e0);
        const i0 = performance.now();
        void dom.offsetHeight;
        soma('layout antes de ' + nome, performance.now() - i0);
        const antes = estiloDe();
        const i1 = performance.now();
        try { return original(...args); } finally {
          soma(nome, performance.now() - i1);
          const depois = estiloDe();
          for (const q of new Set([...Object.keys(antes), ...Object.keys(depois)])) if (antes[q] !== depois[q]) escritas.add(nome + ' ' + q);
        }
      };
    });
    // Each plugin's decorations: how many in all, how many at the top
    // level (decorations of top-level blocks and widgets between them),
    // how many top-level blocks hold some inside.
    for (const pl of [...v.directPlugins, ...v.state.plugins]) {
      const d = pl.props.decorations?.call(pl, v.state);
      if (!d || !d.find) continue;
      console.info('etapa: decorações ' + pl.key + ': ' + d.find().length + ' ao todo, ' + (d.local?.length ?? '?') + ' no nível de cima, '
        + (d.children ? d.children.length / 3 : '?') + ' blocos com decorações dentro');
    }
    // The view's own steps: drawing the changed nodes, the selection
    // written to the page (after a forced layout of the drawn change,
    // timed apart) and the hit tests that keep the scroll place.
    const docView = v.docView;
    docView.update = cronometrar('(vista) nós desenhados', docView.update);
    const sel = Object.getPrototypeOf(getSelection());
    for (const nomeM of ['collapse', 'extend', 'setBaseAndExtent', 'addRange', 'removeAllRanges']) {
      const original = sel[nomeM];
      sel[nomeM] = function (...args) {
        const i0 = performance.now();
        void dom.offsetHeight;
        soma('(vista) layout antes da seleção', performance.now() - i0);
        const i1 = performance.now();
        try { return original.apply(this, args); } finally { soma('(vista) seleção ' + nomeM, performance.now() - i1); }
      };
    }
    document.elementFromPoint = cronometrar('(vista) elementFromPoint', document.elementFromPoint);
    const microtarefa = () => new Promise((ok) => queueMicrotask(ok));
    const total = {};
    const TECLAS = ${TECLAS};
    for (let k = 0; k < TECLAS; k++) {
      for (const nome of Object.keys(partes)) delete partes[nome];
      contarMudancas('antes da tecla roteirizada ' + (k + 1));
      const i0 = performance.now();
      const estado = v.state.apply(v.state.tr.insertText('z'));
      soma('(estado)', performance.now() - i0);
      const i1 = performance.now();
      v.updateState(estado);
      soma('(vista)', performance.now() - i1);
      const i2 = performance.now();
      await microtarefa();
      void dom.offsetHeight;
      soma('(microtarefas e layout depois)', performance.now() - i2);
      // What the program's status bar reads in the next frame after each
      // transaction: the counts of the new document and the caret's page.
      const i3 = performance.now();
      vista.documentCounts();
      vista.currentPage();
      soma('(barra de estado)', performance.now() - i3);
      soma('(tecla inteira)', performance.now() - i0);
      contarMudancas('da tecla roteirizada ' + (k + 1) + ' (' + Math.round(performance.now() - i0) + ' ms)');
      for (const [nome, ms] of Object.entries(partes)) (total[nome] ??= []).push(Math.round(ms * 10) / 10);
      await quadro();
    }
    vigiaMudancas.disconnect();
    // The first key after the document is read fills the counts' cache.
    const inteiras = total['(tecla inteira)'].slice(1).sort((a, b) => a - b);
    const quantil = (q) => inteiras[Math.min(inteiras.length - 1, Math.ceil(q * inteiras.length) - 1)];
    console.info('etapa: tecla inteira (sem a primeira) mediana ' + quantil(0.5) + ' p95 ' + quantil(0.95) + ' máx ' + inteiras[inteiras.length - 1]);
    for (const [nome, lista] of Object.entries(total).sort((a, b) => Math.max(...b[1]) - Math.max(...a[1]))) {
      if (Math.max(...lista) >= 0.5) console.info('etapa: parte ' + nome + ' ' + lista.join(' '));
    }
    r.partes = total;
    console.info('etapa: estilo do editor mudado por ' + ([...escritas].join(', ') || 'nenhuma vista'));
    // Our own page-view work on the settled document with its layout
    // clean: what each part costs in script and reads, without the layout
    // of a change before it.
    const lp = await import('./web/zevud/layoutPagina.js');
    const passo = vista.estado.pageH + vista.estado.gap;
    const proprias = {
      refreshPageLayout: () => lp.refreshPageLayout(dom, vista.estado),
      estimarPaginas: () => lp.estimarPaginas(dom, passo),
      marcarFim: () => lp.marcarFim(dom, vista.estado, lp.estimarPaginas(dom, passo)?.paginas),
      posicionarGrade: () => lp.posicionarGrade(v, passo),
      sizePageBreaks: () => lp.sizePageBreaks(dom),
      pageCountStands: () => lp.pageCountStands(dom),
      decoracoesDeVazios: () => lp.decoracoesDeVazios(v.state.doc),
      documentCounts: () => lp.documentCounts(v.state.doc, 1),
      currentPage: () => lp.currentPage(v, vista.estado),
    };
    for (const [nome, fn] of Object.entries(proprias)) {
      const vezes = [];
      for (let k = 0; k < 3; k++) {
        void dom.offsetHeight;
        const i0 = performance.now();
        fn();
        vezes.push(Math.round((performance.now() - i0) * 10) / 10);
        const i1 = performance.now();
        void dom.offsetHeight;
        const sujo = performance.now() - i1;
        if (sujo >= 1) vezes.push('+layout ' + Math.round(sujo));
      }
      console.info('etapa: propria ' + nome + ' ' + vezes.join(' '));
    }
  }
  // The layouts without the grid, its pairs or their body floats (the
  // pages are wrong then: only to weigh their share); left out with
  // so-teclas (putting the body floats back takes WebKit a minute).
  if (${SONDAS}) {
  // no pagination grid: its element hidden
  const grade = dom.querySelector('[data-rm-pagination]');
  grade.style.display = 'none';
  t('semGradeLayout', () => dom.offsetHeight);
  layoutCheio('layoutSemGrade');
  dom.classList.add('sonda-estilo');
  t('estiloSemGrade', () => getComputedStyle(dom.lastElementChild).color);
  dom.classList.remove('sonda-estilo');
  void dom.offsetHeight;
  const p = dom.querySelectorAll(':scope > p')[Math.floor(dom.querySelectorAll(':scope > p').length / 2)];
  for (let k = 0; k < 3; k++) {
    t('textoSemGrade' + k, () => { p.append('x'); return dom.offsetHeight; });
  }
  grade.style.display = '';
  t('comGradeDeNovo', () => dom.offsetHeight);
  for (let k = 0; k < 3; k++) {
    t('textoComGrade' + k, () => { p.append('y'); return dom.offsetHeight; });
  }
  // The same text change with the editor as a formatting context of its
  // own (the floats no longer reach past it), and then without the float
  // pairs at all (the pages are then wrong: only to weigh their share).
  dom.style.display = 'flow-root';
  t('comRaizPropria', () => dom.offsetHeight);
  for (let k = 0; k < 3; k++) {
    t('textoRaizPropria' + k, () => { p.append('w'); return dom.offsetHeight; });
  }
  dom.style.display = '';
  void dom.offsetHeight;
  const pares = [...dom.querySelectorAll(':scope > .hf-grade')];
  for (const el of pares) el.style.display = 'none';
  t('semPares', () => dom.offsetHeight);
  for (let k = 0; k < 3; k++) {
    t('textoSemPares' + k, () => { p.append('v'); return dom.offsetHeight; });
  }
  for (const el of pares) el.style.display = '';
  void dom.offsetHeight;
  // Only the bands, each where its block starts (no float reaching down
  // from the top of a page's body to its end beside the text): what a
  // layout costs when a block lies beside a float only where a band is.
  const folgas = [...dom.querySelectorAll(':scope > .hf-grade > .hf-folga')];
  for (const el of folgas) el.style.display = 'none';
  t('soFaixas', () => dom.offsetHeight);
  for (let k = 0; k < 3; k++) {
    t('textoSoFaixas' + k, () => { p.append('u'); return dom.offsetHeight; });
  }
  for (const el of folgas) el.style.display = '';
  t('comFolgasDeNovo', () => dom.offsetHeight);
  // Paragraphs that stand beside no band drawn as flow roots of the full
  // width: WebKit then need not lay out their lines again when a block
  // before them changes (a flow root beside the zero-wide body float has
  // the whole width). The positions of every top-level block are compared
  // before and after (where the text lands must not change).
  {
    const topo0 = () => dom.getBoundingClientRect().top;
    const blocosDoTexto = [...dom.children].filter((el) => !el.classList.contains('hf-grade') && !el.hasAttribute('data-rm-pagination') && el.getClientRects().length);
    const posicoes = () => { const t0 = topo0(); return blocosDoTexto.map((el) => { const c = el.getBoundingClientRect(); return [c.top - t0, c.bottom - t0, c.left, c.width]; }); };
    const antes = t('raizesPosicoes', () => posicoes());
    const t0 = topo0();
    const faixas = [...dom.querySelectorAll(':scope > .hf-grade > .hf-faixa')].map((f) => { const c = f.getBoundingClientRect(); return [c.top - t0, c.bottom - t0]; }).sort((a, b) => a[0] - b[0]);
    const cruza = (a, b) => { for (const [fa, fb] of faixas) { if (fa >= b) return false; if (fb > a) return true; } return false; };
    const raizes = blocosDoTexto.filter((el, k) => /^(P|H[1-6])$/.test(el.tagName) && !el.classList.contains('hf-vazio') && !cruza(antes[k][0] - 1, antes[k][1] + 1));
    marca('raizesEscolhidas', raizes.length);
    t('raizesEstilo', () => { for (const el of raizes) { el.style.display = 'flow-root'; el.style.width = '-webkit-fill-available'; } });
    t('raizesLayout', () => dom.offsetHeight);
    const depois = posicoes();
    let diferentes = 0;
    let maior = 0;
    antes.forEach((a, k) => { const d = Math.max(...a.map((v, j) => Math.abs(v - depois[k][j]))); if (d > 0.01) diferentes++; maior = Math.max(maior, d); });
    marca('raizes', raizes.length + ' de ' + blocosDoTexto.length + ' blocos; posições diferentes ' + diferentes + ' (maior ' + maior.toFixed(3) + ' px)');
    const alvoRaiz = raizes[Math.floor(raizes.length / 2)];
    for (let k = 0; k < 3; k++) t('textoRaizes' + k, () => { alvoRaiz.append('t'); return dom.offsetHeight; });
    for (let k = 0; k < 3; k++) t('textoRaizesOutro' + k, () => { p.append('s'); return dom.offsetHeight; });
    for (const el of raizes) { el.style.display = ''; el.style.width = ''; }
    void dom.offsetHeight;
  }
  }
  // The paragraphs the page view draws as flow roots, drawn as ordinary
  // blocks for a moment: every top-level block must stand where it stood.
  {
    const marcadas = [...dom.querySelectorAll(':scope > .hf-raiz')];
    const blocosDoTexto = [...dom.children].filter((el) => !el.classList.contains('hf-grade') && !el.hasAttribute('data-rm-pagination') && el.getClientRects().length);
    const posicoes = () => { const t0 = dom.getBoundingClientRect().top; return blocosDoTexto.map((el) => { const c = el.getBoundingClientRect(); return [c.top - t0, c.bottom - t0, c.left, c.width]; }); };
    const com = posicoes();
    for (const el of marcadas) { el.style.display = 'block'; el.style.width = 'auto'; }
    t('semRaizesDaVista', () => dom.offsetHeight);
    const sem = posicoes();
    let diferentes = 0;
    let maior = 0;
    com.forEach((a, k) => { const d = Math.max(...a.map((v, j) => Math.abs(v - sem[k][j]))); if (d > 0.01) diferentes++; maior = Math.max(maior, d); });
    marca('raizesDaVista', marcadas.length + ' de ' + blocosDoTexto.length + ' blocos; posições diferentes sem elas ' + diferentes + ' (maior ' + maior.toFixed(3) + ' px)');
    for (const el of marcadas) { el.style.display = ''; el.style.width = ''; }
    void dom.offsetHeight;
  }
  r.blocos = dom.children.length;
  r.floats = dom.querySelectorAll('.page, .breaker').length;
  diga(r);
} catch (e) {
  diga({ falha: String(e && e.stack || e), ...r });
}
`;

/**
 * Types the keys for real into the program's window and prints, from each
 * key event in the page to the first changed pixels of the caret's line
 * (page coordinates `alvo`), the median, p95 and maximum.
 */
async function teclasAosPixels(p, alvo) {
  const vigia = join(AQUI, 'vigiar-pixels.py');
  await janelaDe(p);
  const achado = spawnSync('/usr/bin/python3', [vigia, 'achar', '255', '0', '255'], { encoding: 'utf8' });
  if (achado.status !== 0) throw new Error('a origem da página não foi achada na tela');
  const [ox, oy] = achado.stdout.trim().split(' ').map(Number);
  const regiao = [ox + alvo.x, oy + alvo.y - 2, alvo.largura, 2 * Math.max(alvo.a, 16) + 4];
  const tela = spawn('/usr/bin/python3', [vigia, 'vigiar', ...regiao.map(String)], { stdio: ['pipe', 'pipe', 'inherit'] });
  const linhas = createInterface({ input: tela.stdout })[Symbol.asyncIterator]();
  const proxima = async () => (await linhas.next()).value;
  // Every rectangle drawn on the screen meanwhile, with its time.
  const dano = spawn('/usr/bin/python3', [vigia, 'dano'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const retangulos = [];
  const linhasDano = createInterface({ input: dano.stdout });
  await new Promise((ok) => linhasDano.once('line', ok));
  linhasDano.on('line', (l) => retangulos.push(l.split(' ').map(Number)));
  const tempos = [];
  const cargas = [];
  const inicios = [];
  try {
    for (let k = 1; k <= TECLAS + TECLAS_APOS_PAUSA; k++) {
      if (k > TECLAS) await new Promise((ok) => setTimeout(ok, PAUSA_MS));
      tela.stdin.write('vai\n');
      await proxima();
      cargas.push(carga());
      await xdotool('key', 'x');
      const pintado = await proxima();
      const tecla = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(`pixels: tecla ${k} `), 300000);
      await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(`pixels: assentou ${k}`), 600000);
      const evento = Number(tecla.texto.slice(tecla.texto.indexOf(`pixels: tecla ${k} `) + `pixels: tecla ${k} `.length));
      inicios.push(evento);
      tempos.push(pintado === 'nada' ? NaN : Number(pintado) - evento);
    }
  } finally {
    tela.stdin.end();
    tela.kill();
    dano.kill();
  }
  // What each key made the screen draw again in the text's column (the
  // window's scroll bar is drawn apart), from its event to the next key's:
  // the box around the rectangles (WebKit joins near ones into one), the
  // caret's line alone for a key laid out where it changed.
  const caixas = inicios.slice(0, TECLAS).map((t0, k) => {
    const t1 = inicios[k + 1] ?? Infinity;
    const rs = retangulos.filter(([t, x, , l]) => t >= t0 && t < t1 && x < regiao[0] + regiao[2] && x + l > regiao[0]);
    if (rs.length === 0) return null;
    const x0 = Math.min(...rs.map((r) => r[1]));
    const y0 = Math.min(...rs.map((r) => r[2]));
    const x1 = Math.max(...rs.map((r) => r[1] + r[3]));
    const y1 = Math.max(...rs.map((r) => r[2] + r[4]));
    return { n: rs.length, l: x1 - x0, a: y1 - y0, area: rs.reduce((s, r) => s + r[3] * r[4], 0) };
  });
  const vistas = caixas.filter(Boolean).sort((a, b) => a.area - b.area);
  const aposPausa = tempos.splice(TECLAS);
  const validos = tempos.filter(Number.isFinite).sort((a, b) => a - b);
  const q = (f) => validos[Math.min(validos.length - 1, Math.ceil(f * validos.length) - 1)]?.toFixed(1) ?? '—';
  console.log(`  tecla na página ${TREZENTAS ? 150 : 90}, do evento aos pixels (${validos.length} de ${TECLAS} vistas): `
    + `mediana ${q(0.5)} ms, p95 ${q(0.95)} ms, máx ${validos.length ? validos[validos.length - 1].toFixed(1) : '—'} ms; `
    + `carga ${Math.min(...cargas)}–${Math.max(...cargas)}`);
  if (vistas.length > 0) {
    const m = vistas[Math.ceil(vistas.length / 2) - 1];
    const maior = vistas[vistas.length - 1];
    console.log(`  redesenhado na coluna do texto por tecla (X Damage, ${vistas.length} de ${TECLAS}): mediana ${m.l}×${m.a} px em ${m.n} retângulos `
      + `(${Math.round(m.area / 1000)} mil px²), maior ${maior.l}×${maior.a} px (${Math.round(maior.area / 1000)} mil px²); `
      + `linha do cursor ${alvo.largura}×${regiao[3]} px`);
  }
  // The first key after the pages settled apart: work left for the first
  // edit shows there, and the median hides it.
  console.log(`  primeira tecla ${Number.isFinite(tempos[0]) ? tempos[0].toFixed(1) : '—'} ms; todas: ${tempos.map((t) => (Number.isFinite(t) ? Math.round(t) : '—')).join(' ')}`);
  if (aposPausa.length > 0) {
    console.log(`  cada tecla depois de ${PAUSA_MS / 1000} s sem teclas: ${aposPausa.map((t) => (Number.isFinite(t) ? `${Math.round(t)} ms` : '—')).join(', ')}; `
      + `carga ${cargas.slice(TECLAS).join(', ')}`);
  }
}

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-perfil-host-'));
try {
  const paginas = join(raiz, 'paginas');
  mkdirSync(paginas);
  await montarPaginaHost(paginas, { nome: 'perfil', entrada: ENTRADA, arquivos: [DOCX] });
  const p = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(raiz, 'casa'),
      CORVALINDO_TESTE_ID: 'quorvane.zevud',
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'perfil.html',
    },
  });
  try {
    const inicio = Date.now();
    console.log(`carga da máquina no início: ${carga()}`);
    const pixels = PIXELS ? p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('pixels: pronto '), 900000)
      .then((e) => teclasAosPixels(p, JSON.parse(e.texto.slice(e.texto.indexOf('pixels: pronto ') + 15))))
      .catch((erro) => console.log(`  teclas aos pixels: ${erro.message}`)) : null;
    p.esperar((x) => {
      if (x.tipo === 'stderr' && !x.texto.includes('etapa: ')) console.log(`  (programa) ${x.texto}`);
      if (typeof x.texto === 'string' && x.texto.includes('etapa: ')) console.log(`  ${((Date.now() - inicio) / 1000).toFixed(1)} s  ${x.texto.slice(x.texto.indexOf('etapa: ') + 7)}`);
      return false;
    }, 900000).catch(() => {});
    const e = await Promise.race([
      p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), 900000),
      p.fim.then(({ codigo, sinal }) => { throw new Error(`o programa terminou antes do resultado (${codigo ?? sinal})`); }),
    ]);
    await pixels;
    console.log(JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 'resultado: '.length)));
    console.log(`carga da máquina no fim: ${carga()}`);
  } finally {
    p.encerrar();
    await p.fim;
  }
} finally {
  rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
// The wait that prints the steps as they come holds a timer of its own.
process.exit(0);
