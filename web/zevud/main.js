// Start of the word processor's page: the shell inside the application
// frame, the main editor on its pages, the program services, recovery, the
// local draft, the file named on the command line, the keyboard map and
// the close question.
import '../shared/polyfills.js';
import '../shared/estilo.css';
import '../shared/moldura.css';
import '../shared/servicos.css';
import '../shared/recuperacao/recuperacao.css';
import './casca.css';
import { montarMoldura } from '../shared/moldura.js';
import { provarCanal } from '../shared/provaCanal.js';
import { aoPedirFechamento, invocar, janela } from '../shared/hospedeiro.js';
import { ControladorConta } from '../shared/servicosPrograma.js';
import { criarRecuperacao } from '../shared/recuperacao/interface.js';
import { isDesktop, openFile, readPath, saveFile } from '../shared/io.js';
import { esc } from '../shared/uiComum.js';
import { construtoresRibbon, ehMac } from '../shared/ribbon.js';
import { criarEditorPaginado } from './editorPaginado.js';
import { CONTEXTUAIS, PRODUCT_NAME, adicionarIcones, montarCasca } from './casca.js';
import { criarCiclo } from './ciclo.js';
import { EXTENSOES_SOLTAR, EXTENSOES_WORD, extensao, rotaDeAbertura } from './arquivos.js';
import { iniciarLeitorDocx } from './docx/leituraEmTrabalhador.js';
import { esperarCarregado } from '../shared/trabalhador.js';
import { caminhoSolto, enderecosSoltos } from './soltarCaminho.js';
import { criarTabelas } from './comandos.js';
import { criarFaixa } from './faixa.js';
import { criarBastidores, ENTRADAS_BACKSTAGE } from './bastidores.js';
import { renderGallery } from './formatacao.js';
import { criarTeclado } from './teclado.js';
import { criarZoom } from './zoom.js';
import { criarRegua } from './regua.js';
import { criarEditorCabecalho, tabelasCabecalho } from './editorCabecalho.js';
import { editorExtensions } from './esquema.js';
import { searchReplace } from './busca.js';
import { criarPainelBusca } from './painelBusca.js';

function armazenamentoLocal() {
  try { return globalThis.localStorage ?? null; } catch { return null; }
}

const raiz = document.getElementById('app');

/**
 * On the desktop the close question goes in place, and the file named on
 * the command line is asked for and read, while the window is built, not
 * after it. Until the document's life exists a close request has nothing
 * to ask about. Answers {caminho, arquivo, lendo}: the path being read
 * (null when none was named), the promise of {ref, falha}, the file read
 * or why it was not, once the close question is in place too, and whether
 * a worker reads it.
 *
 * A Word document's bytes come before the window is built: a worker reads
 * them meanwhile (`ref.leitura`, see iniciarLeitorDocx), and the window
 * is built once the worker has its script, which the page's thread
 * brings, for a second at most.
 */
async function prepararPartida() {
  const fechamento = aoPedirFechamento((pedido) => app.ciclo?.aoFechar(pedido, {
    destruir: () => janela.destruir(),
    guardarAgora: () => app.recuperacao.guardarAgora(),
  }));
  // The worker gets its script while the host answers; it is ended unless a Word document comes.
  const leitor = iniciarLeitorDocx();
  let leitura = null;
  try {
    const caminho = await invocar('take_pending_file').catch(() => null);
    let falha = null;
    const lido = typeof caminho === 'string' && caminho
      ? readPath(caminho, (texto) => { falha = texto; })
      : null;
    if (lido && EXTENSOES_WORD.includes(extensao(caminho))) {
      const ref = await lido;
      // The path is taken: from here on nothing may fail, or the file would not be opened.
      try {
        const { rota } = ref ? rotaDeAbertura(ref.name, ref.data) : {};
        if (rota === 'docx' || rota === 'pacoteNovo') {
          leitura = leitor.ler(ref.data);
          ref.leitura = leitura;
          await esperarCarregado(leitor.carregado);
        }
      } catch (e) {
        console.error(`partida: ${e}`);
      }
    }
    const arquivo = Promise.all([lido, fechamento]).then(([ref]) => ({ ref, falha }));
    return { caminho: lido ? caminho : null, arquivo, lendo: leitura !== null };
  } finally {
    if (!leitura) leitor.encerrar();
  }
}
const partida = isDesktop
  ? await prepararPartida().catch((e) => {
    console.error(`partida: ${e}`);
    return { caminho: null, arquivo: Promise.resolve({ ref: null, falha: null }) };
  })
  : null;

// Gives the main editor the keyboard back, with its caret.
function focarEditor() {
  const ed = app.vista?.editor;
  if (ed && !ed.isDestroyed) ed.commands.focus();
}

const mac = ehMac();
adicionarIcones();

// The page's application object: every module reaches the editors, the
// frame and the lifecycle through it.
const app = {
  desktop: isDesktop,
  mac,
  armazenamento: armazenamentoLocal(),
  io: { openFile, saveFile },
  visao: { zoom: 100, showMarks: false, painter: null },
  cores: { realce: '#ffff00', fonte: '#ff0000' },
  // The floating header/footer editor while one is open, else the main editor.
  ativo: () => app.hf?.current()?.ed ?? app.vista.editor,
  hfAberto: () => Boolean(app.hf?.isOpen()),
  fecharEditorCabecalho: () => app.hf?.close(),
  toast: (texto) => app.moldura.mostrarToast(texto),
  refreshRibbon: () => app.faixa?.refreshRibbon(),
  fecharBackstage: () => {
    app.moldura.fecharBackstage();
    focarEditor();
  },
};

const { comandos, menus, imagens, timbrado } = criarTabelas(app);
app.imagens = imagens;
app.timbrado = timbrado;
app.cabecalho = tabelasCabecalho(app);
Object.assign(comandos, app.cabecalho.comandos);
Object.assign(menus, app.cabecalho.menus);
const existentes = (tabela) => Object.fromEntries(Object.entries(tabela).filter(([, f]) => typeof f === 'function'));
const comandosAtivos = existentes(comandos);
const menusAtivos = existentes(menus);
comandosAtivos.autosave = (el) => app.ciclo.alternarRascunho(el);

const casca = montarCasca(construtoresRibbon('word'), {
  temComando: (n) => Object.hasOwn(comandosAtivos, n), temMenu: (n) => Object.hasOwn(menusAtivos, n),
  plataforma: navigator.platform,
});
const bastidores = criarBastidores(app);

app.moldura = montarMoldura(raiz, {
  programa: 'word',
  produto: PRODUCT_NAME,
  contextuais: CONTEXTUAIS,
  paineis: casca.paineis,
  qat: casca.qat,
  trabalho: casca.trabalho,
  status: casca.status,
  comandos: comandosAtivos,
  menus: menusAtivos,
  desktop: isDesktop,
  atualizarEstados: () => app.refreshRibbon(),
  aoMarcar: (nome, marcado) => {
    if (nome === 'ruler') app.regua?.setVisible(marcado);
    else if (nome === 'hfFirst') app.cabecalho.setDiffFirst(marcado);
    else if (nome === 'navPane') {
      if (marcado) app.busca.openFindPane(false);
      else app.busca.closeFindPane();
    }
  },
  outros: (e) => app.faixa?.outros(e),
  aoEscaparBusca: () => app.vista.editor.commands.focus(),
  backstage: {
    entradas: ENTRADAS_BACKSTAGE,
    desenhar: (id, main) => bastidores.desenhar(id, main),
    preencherMenu: (id) => app.recuperacao?.preencherMenu(id),
    aoSair: () => focarEditor(),
  },
});

for (const [aba, id] of [['table', 'tabTable'], ['hf', 'tabHF']]) {
  const botao = raiz.querySelector(`#tabs [data-tab="${aba}"]`);
  if (botao) botao.id = id;
}

// 1. The program services: update bar and default-program bar.
app.conta = new ControladorConta({ produto: 'zevud', toast: app.toast });

// The main editor on its pages.
app.vista = criarEditorPaginado(raiz.querySelector('#editor'), {
  ganchos: {
    teclado: (view, evento) => app.teclado(view, evento),
    refreshRibbon: () => app.refreshRibbon(),
    applyZoom: () => app.zoom?.applyZoom(),
    leaveMultiPage: () => app.zoom?.leaveMultiPage(),
    reposition: () => app.hf?.reposition(),
    fecharEditorCabecalho: () => app.hf?.close(),
    extensaoBusca: searchReplace,
    insertImageFile: (arquivo) => imagens.insertImageFile(arquivo),
  },
});
app.faixa = criarFaixa(app, raiz);
app.zoom = criarZoom(app, raiz);
app.busca = criarPainelBusca(app, raiz, { comando: (nome) => comandosAtivos[nome]?.() });
app.setZoom = (p) => app.zoom.setZoom(p);
app.hf = criarEditorCabecalho({
  principal: app.vista.editor,
  wrap: raiz.querySelector('#pageWrap'),
  scroll: raiz.querySelector('#scroll'),
  get hf() { return app.vista.hf; },
  page: () => app.vista.page,
  zoom: () => app.visao.zoom,
  makeExtensions: () => editorExtensions(),
  teclado: (view, evento) => app.teclado(view, evento),
  insertImageFile: (arquivo) => imagens.insertImageFile(arquivo),
  changed: () => {
    app.vista.applyHeaderFooter();
    app.ciclo.markChanged();
  },
  active: (ed) => {
    app.moldura.mostrarContextual('hf', Boolean(ed));
    if (ed) {
      app.moldura.selecionarAba('hf');
      ed.on('transaction', ({ transaction }) => {
        app.cabecalho.seguirPassos(transaction);
        app.faixa.agendar(transaction);
      });
    }
    app.faixa.agendar();
  },
  state: () => {
    app.cabecalho.refreshHeaderFooterControls();
    requestAnimationFrame(() => app.zoom.applyZoom());
  },
});
app.regua = criarRegua({
  editor: app.vista.editor,
  host: raiz.querySelector('#docCol'),
  scroll: raiz.querySelector('#scroll'),
  sizer: raiz.querySelector('#sizer'),
  page: () => app.vista.page,
  zoom: () => app.visao.zoom,
  changed: () => app.ciclo.markChanged(),
});
app.ciclo = criarCiclo(app);
// Export as PDF, and export-then-sign: the module loads on first use.
app.exportPdfDoc = async (assinarDepois = false) => {
  const { exportarPdf } = await import('./exportarPdf.js');
  return exportarPdf({
    editor: app.vista.editor,
    titulo: app.ciclo.estado.documentTitle,
    antes: () => {
      app.zoom?.leaveMultiPage();
      app.fecharEditorCabecalho();
    },
    paginar: () => app.vista.paginarTudo(),
    toast: app.toast,
    assinarDepois,
  });
};
app.teclado = criarTeclado(app, comandosAtivos);
renderGallery(raiz.querySelector('#galleryItems'));
app.faixa.ligarCampos();
app.vista.editor.on('transaction', ({ transaction }) => {
  app.cabecalho.seguirPassos(transaction);
  app.faixa.agendar(transaction);
});
app.vista.aoPaginar(() => app.faixa.agendar());

const { ciclo } = app;
raiz.querySelector('#docTitle')?.addEventListener('click', () => ciclo.renomear());

// 3. Recovery.
app.recuperacao = criarRecuperacao({
  produto: 'zevud',
  icone: 'doc',
  obterSnapshot: () => ciclo.snapshot(),
  textoSnapshot: () => ciclo.textoSnapshot(),
  nomeDocumento: () => ciclo.estado.documentTitle,
  caminhoOriginal: () => ciclo.estado.fileRef?.path ?? null,
  alterado: () => ciclo.estado.dirty,
  temConteudo: () => ciclo.temConteudo(),
  restaurar: (snap, meta) => ciclo.restaurarRecuperacao(snap, meta),
  toast: app.toast,
  fecharMenu: () => app.fecharBackstage(),
});

// 4. The local draft, then 5. title, zoom and the caret at the start (the
// editor applied its page setup when made, a restored draft its own).
await app.vista.pronta;
await ciclo.restoreDraft();
ciclo.setTitle(ciclo.estado.documentTitle);
app.setZoom(100);
app.cabecalho.refreshHeaderFooterControls();
app.refreshRibbon();
app.vista.editor.commands.focus('start');

// A file named by its path that cannot be read: the reason, line by line.
const avisarFalhaDeLeitura = (texto) => {
  ciclo.caixa('Não foi possível abrir', `<p>${esc(texto).replace(/\n/g, '<br>')}</p>`, [{ id: 'ok', label: 'OK', primary: true }]);
};

// The whole window takes dropped documents and never lets the web view open a file itself.
const soEnderecos = (e) => isDesktop && !e.dataTransfer?.types?.includes('Files') && e.dataTransfer?.types?.includes('text/uri-list');
window.addEventListener('dragover', (e) => {
  if (e.dataTransfer?.types?.includes('Files') || soEnderecos(e)) e.preventDefault();
});
// From another program the desktop's web view passes only the files'
// addresses: the document is read from its path, before the editor could
// take the address for a link to insert.
window.addEventListener('drop', (e) => {
  if (!soEnderecos(e)) return;
  const caminho = caminhoSolto(enderecosSoltos(e.dataTransfer.getData('text/uri-list'), e.dataTransfer.getData('text/html')), EXTENSOES_SOLTAR);
  if (!caminho) {
    // Other addresses are text for the editor to take; nowhere else does the web view follow them.
    if (!e.target?.closest?.('[contenteditable="true"]')) e.preventDefault();
    return;
  }
  e.preventDefault();
  e.stopPropagation();
  readPath(caminho, avisarFalhaDeLeitura).then((ref) => ref && ciclo.openDocument(ref)).catch((erro) => console.error(`soltar: ${erro}`));
}, true);
window.addEventListener('drop', (e) => {
  const arquivos = e.dataTransfer?.files;
  if (!arquivos?.length) return;
  e.preventDefault();
  if ([...arquivos].every((f) => f.type.startsWith('image/')) && raiz.querySelector('#editor')?.contains(e.target)) return;
  ciclo.abrirSoltos(arquivos);
});

provarCanal(null).catch((e) => console.error(`canal: ${e}`));

if (isDesktop) {
  // 6. The file named on the command line (read while the window was built), else the empty document.
  (async () => {
    try {
      const { caminho, arquivo, lendo } = await partida;
      // The document's reader loads while its bytes are on their way, unless a worker reads them.
      if (caminho && !lendo) ciclo.prepararAbertura(caminho);
      const { ref, falha } = await arquivo;
      if (falha) avisarFalhaDeLeitura(falha);
      if (!ref) ciclo.diag('pronto');
      else await ciclo.openDocument(ref);
    } catch (e) {
      console.error(`partida: ${e}`);
    }
  })();
} else {
  // 7. In a plain browser the browser's own question guards unsaved work.
  window.addEventListener('beforeunload', (e) => {
    if (ciclo.estado.dirty && ciclo.temConteudo()) {
      e.preventDefault();
      e.returnValue = '';
    }
  });
  ciclo.diag('pronto');
}
