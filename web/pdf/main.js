// Start of the PDF program's page, in order: the frame, the viewer, the
// documents with their commands and drop listeners, the program services,
// then (desktop only) the work handed over by the host.
import '../shared/polyfills.js';
import '../shared/estilo.css';
import '../shared/moldura.css';
import '../shared/servicos.css';
import './pdf.css';
import { choose } from '../shared/uiComum.js';
import { hospedeiro, isDesktop, openFile, readPath, saveFile } from '../shared/io.js';
import { ControladorConta } from '../shared/servicosPrograma.js';
import { provarCanal } from '../shared/provaCanal.js';
import { montarShell } from './casca/shell.js';
import { instalarIconesPdf } from './casca/icones.js';
import { criarVisualizador, lerOpcoesVisualizador } from './visualizador/opcoesVisualizador.js';
import { criarImpressao } from './visualizador/impressao.js';
import { BuscaPdf } from './visualizador/busca.js';
import { PainelMarcadores } from './visualizador/marcadores.js';
import { DocumentosPdf } from './documentos/documentos.js';
import { pedirSenhaPdf } from './documentos/senha.js';
import { iniciarPendentes } from './documentos/pendentes.js';
import { backstagePdf } from './casca/backstage.js';
import { menusDoVisualizador } from './casca/menus.js';
import { gravarPreferencia, lerPreferencia } from './documentos/preferencias.js';
import { abrirConferir } from './conferir/conferir.js';
import { PainelAssinaturas } from './conferir/painel.js';
import { Anotacoes } from './anotacoes/anotacoes.js';
import { comandosAnotacao, pedirTexto } from './anotacoes/comandos.js';

const CHAVE_PERFIL = 'corvalindo.sign.perfil';
const PERFIL_PADRAO = 'pdf-adobe';

/** Resolves once page 1 of the document in `stage` is drawn, or after `ms`. */
function esperarPrimeiraPagina(stage, ms) {
  const limite = Date.now() + ms;
  return new Promise((ok) => {
    const olhar = () => {
      if (stage.querySelector('.pg[data-n="1"].ok') || Date.now() >= limite) ok();
      else setTimeout(olhar, 40);
    };
    olhar();
  });
}

function iniciar() {
  // The page's own drawings join the icon tables before the frame is built.
  instalarIconesPdf();
  const app = document.getElementById('app');
  const comandos = {};
  const menus = {};
  const ref = { documentos: null, conta: null, shell: null, visualizador: null };
  const opcoes = lerOpcoesVisualizador();
  const backstage = backstagePdf({
    documentos: () => ref.documentos,
    desktop: isDesktop,
    fechar: () => ref.shell.moldura.fecharBackstage(),
    conta: () => ref.conta,
    pagina: () => ({ opcoes, visualizador: ref.visualizador, app }),
  });
  const shell = montarShell(app, { comandos, menus, desktop: isDesktop, backstage, ferramentas: true });
  ref.shell = shell;
  const visualizador = criarVisualizador({
    el: shell.el,
    opcoes,
    pedirSenha: (incorreta) => ref.documentos.pedirSenha(incorreta),
    aoMudarPagina: () => ref.documentos?.guardarPosicao(),
    avisar: (texto) => shell.toast(texto),
  });
  ref.visualizador = visualizador;
  // The placement entry the sign dialog receives: the stamp placed on the viewer's own pages, its bar in the centre area.
  const posicionar = async (pedido) => (await import('./carimbo/posicionar.js'))
    .posicionarNoVisualizador(visualizador, pedido, { barraEm: shell.el.center });
  // The find bar and the bookmarks pane exist before the documents, which reset them on every open and close.
  const busca = new BuscaPdf(visualizador, shell.el.center);
  const marcadores = new PainelMarcadores(visualizador, shell.el.marcpane);
  // The signature pane verifies every opened document, once its page 1 is
  // drawn (at most 5 s later); its changes drive the status-bar indicator.
  const painelAssinaturas = new PainelAssinaturas(shell.el.sigpane, {
    aoMudar: (resumo) => ref.documentos?.indicadorAssinaturas(resumo),
    esperar: () => esperarPrimeiraPagina(shell.el.stage, 5000),
    aoAssinar: () => ref.documentos?.assinarDocumento(),
  });
  // The annotation layer over the viewer's pages; its marks belong to the active tab.
  const anotacoes = new Anotacoes(visualizador, shell.el.stage, pedirTexto);
  const documentos = new DocumentosPdf({
    visualizador,
    anotacoes,
    shell,
    busca,
    marcadores,
    painelAssinaturas,
    abrirConferir,
    impressao: criarImpressao(document, { umPapel: isDesktop }),
    opcoes,
    io: { openFile, readPath, saveFile },
    choose,
    pedirSenha: (incorreta) => pedirSenhaPdf(incorreta, document),
    // The sign dialog loads at its first use: the start does not need it.
    abrirAssinar: async (o) => (await import('./assinar/assinar.js')).abrirAssinar(o),
    abrirLote: async (o) => (await import('./assinar/lote.js')).abrirLote(o),
    posicionar,
  });
  ref.documentos = documentos;
  // The rendering library and its worker start while the page is built: the first document needs them at once.
  visualizador.preparar();
  documentos.ligarAbas();
  if (!lerPreferencia(CHAVE_PERFIL)) gravarPreferencia(CHAVE_PERFIL, PERFIL_PADRAO);
  const anotar = comandosAnotacao({ anotacoes, documentos, shell, choose, saveFile });
  Object.assign(comandos, documentos.cmds, anotar.cmds, { find: () => busca.abrir() });
  Object.assign(menus, menusDoVisualizador(visualizador), anotar.menusSuspensos);
  shell.ligar({ documentos, visualizador, opcoes, marcadores });
  documentos.ligarSoltar();

  ref.conta = new ControladorConta({ produto: 'pdf', toast: shell.toast });
  documentos.atualizarTitulo();
  documentos.sincronizarMarcas();
  documentos.indicadorAssinaturas(null);
  provarCanal(null).catch((e) => console.error(`canal: ${e}`));

  if (isDesktop) {
    iniciarPendentes(async () => {
      const { invocar, ouvir } = await hospedeiro();
      return { invocar, ouvir };
    }, {
      abrirCaminho: (c) => documentos.abrirCaminho(c),
      executarAcao: (a) => documentos.executarAcao(a),
    });
    // Marks live only in memory: closing the window with some asks first.
    hospedeiro().then(({ aoPedirFechamento, janela }) => aoPedirFechamento(async ({ segurar }) => {
      if (!documentos.marcasNaoSalvas()) return;
      segurar();
      if (await documentos.podeFecharJanela()) await janela.destruir();
    })).catch((e) => console.error(`fechamento: ${e}`));
  } else {
    window.addEventListener('beforeunload', (e) => {
      if (documentos.marcasNaoSalvas()) e.preventDefault();
    });
  }
  return { shell, visualizador, documentos, posicionar, busca, marcadores, anotacoes };
}

iniciar();
