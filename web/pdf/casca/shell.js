// casca/: the program's frame (shell, backstage, icons, menus, keys, the Ferramentas tab).
//
// The PDF program's frame on the shared application frame: title bar with
// its quick buttons, the ribbon tabs (Início, Assinar, Anotar, Ferramentas,
// Exibir), the work area with its panes, the welcome card and the document
// area, the status bar, the toast and the busy overlay; then the routing of
// check boxes, keys, the page box and the status-bar zoom to the page's
// commands. Other parts find their elements by id. A control whose command
// is not in the table yet (a part still to come) stays hidden, and so do a
// group and a tab left without a shown control.
import { atalhoTecla, comAtalho, construtoresRibbon, montarMoldura } from '../../shared/moldura.js';
import { ehMac } from '../../shared/ribbon.js';
import { esc, icon, urlLogo } from '../../shared/uiComum.js';
import { PAINEL_FERRAMENTAS_INICIAL, montarFerramentas } from './ferramentas.js';
import { acaoDaTecla, ehImprimir } from './teclas.js';
import { aplicarModoLeitura, aplicarTextoSelecionavel, gravarOpcoesVisualizador } from '../visualizador/opcoesVisualizador.js';

export const PRODUTO = 'Corvalindo PDF e Selarium';
const TEXTO_OCUPADO = 'Aguarde…';

/** Shortcut text: the macOS text there, elsewhere Ctrl+ and the letter. */
export const textoAtalho = (tecla, mac, plataforma) => atalhoTecla(tecla, mac, plataforma);

const construtores = construtoresRibbon('pdf');
/** Ribbon builders of the PDF page: each returns markup (labels may hold <br>; tooltips are escaped). */
export const botaoGrande = construtores.ribbonLarge;
export const botaoPequeno = construtores.ribbonSmall;
export const botaoFixo = construtores.ribbonIcon;
export const caixaMarcar = construtores.ribbonCheck;
export const grupoFaixa = construtores.ribbonGroup;

/** The ribbon tabs after Arquivo, in order. */
export const ABAS = Object.freeze([['home', 'Início'], ['sign', 'Assinar'], ['anot', 'Anotar'], ['tools', 'Ferramentas'], ['view', 'Exibir']]);

const coluna = (...itens) => `<div class="col">${itens.join('')}</div>`;
const colunaCentrada = (...itens) => `<div class="col centro">${itens.join('')}</div>`;

function grupoZoom(t, { dicasRotulos = false } = {}) {
  const dica = (rotulo, atalho) => (dicasRotulos ? rotulo : comAtalho(rotulo, atalho));
  return grupoFaixa('Zoom', botaoGrande('fitWidth', 'fitWidth', 'Ajustar à<br>largura')
    + botaoGrande('fitPage', 'fitPage', 'Ajustar à<br>página')
    + botaoGrande('zoom100', 'zoom100', '100%')
    + coluna(
      botaoPequeno('zoomIn', 'findS', 'Ampliar', { title: dica('Ampliar', 'Ctrl++') }),
      botaoPequeno('zoomOut', 'findS', 'Reduzir', { title: dica('Reduzir', 'Ctrl+−') }),
      botaoPequeno('zoomMenu', 'findS', '50% a 300%', { menu: true, title: dicasRotulos ? '50% a 300%' : 'Escolher o zoom' }),
    ));
}

function painelInicio(t) {
  const arquivo = botaoGrande('open', 'pdfOpen', 'Abrir<br>PDF…', { title: comAtalho('Abrir PDF', t('A', '⌘O')) })
    + botaoGrande('print', 'pdfPrint', 'Imprimir', { title: comAtalho('Imprimir o PDF', t('P', '⌘P')) })
    + coluna(
      botaoPequeno('saveAs', 'save', 'Salvar cópia como…', { title: comAtalho('Salvar uma cópia do PDF', t('B', '⌘S')) }),
      botaoPequeno('closeDoc', 'doc', 'Fechar PDF'),
    );
  const paginas = '<div class="grid2"><div class="row">'
    + botaoFixo('first', 'firstPage', 'Primeira página (Home)')
    + botaoFixo('prev', 'prevPage', 'Página anterior (PageUp)')
    + '<input id="pgInput" class="num-sm pg-in" type="text" inputmode="numeric" value="1" title="Ir para a página" aria-label="Ir para a página">'
    + '<span id="pgDe" class="pg-de">de 0</span>'
    + botaoFixo('next', 'nextPage', 'Próxima página (PageDown)')
    + botaoFixo('last', 'lastPage', 'Última página (End)')
    + '</div><div class="row pg-dica">Digite o número e tecle Enter para ir à página</div></div>';
  const assinatura = botaoGrande('sign', 'pdfSign', 'Assinar<br>documento', { title: 'Assinar o PDF aberto com o seu certificado A1' })
    + botaoGrande('signMany', 'pdfSignMany', 'Assinar<br>vários…', { title: 'Assinar vários documentos de uma vez' })
    + botaoGrande('verify', 'pdfVerify', 'Conferir<br>assinaturas');
  return grupoFaixa('Arquivo', arquivo) + grupoFaixa('Páginas', paginas) + grupoZoom(t) + grupoFaixa('Assinatura digital', assinatura);
}

function painelAssinar() {
  const assinar = botaoGrande('sign', 'pdfSign', 'Assinar<br>documento',
    { title: 'Assinar o PDF aberto: escolha o certificado, o tipo de assinatura e onde o carimbo aparece' })
    + botaoGrande('signMany', 'pdfSignMany', 'Assinar vários<br>documentos…', { title: 'Assinar vários arquivos de uma vez (lote)' });
  const conferir = botaoGrande('verify', 'pdfVerify', 'Conferir<br>assinaturas', { title: 'Conferir as assinaturas do PDF aberto (ou escolher outro arquivo)' })
    + botaoGrande('toggleSigPane', 'sigPanel', 'Painel<br>Assinaturas', { title: 'Mostrar ou esconder o painel de assinaturas' });
  const passos = '<div class="como-funciona">'
    + '<div>1. Abra o PDF (ou arraste para a janela).</div>'
    + '<div>2. Clique em <b>Assinar documento</b>, escolha o certificado A1 (.pfx) e digite a senha.</div>'
    + '<div>3. Para o carimbo visível, use <b>Posicionar na página…</b> e clique ou arraste sobre o PDF.</div></div>';
  return grupoFaixa('Assinar', assinar) + grupoFaixa('Conferir', conferir) + grupoFaixa('Como funciona', passos);
}

function painelAnotar() {
  const marcar = botaoGrande('anotMarca', 'anotMarca', 'Marca-texto', { title: 'Marca-texto: selecione o texto com o mouse e ele fica marcado' })
    + botaoGrande('anotCaneta', 'anotCaneta', 'Caneta', { title: 'Caneta: arraste sobre a página para desenhar' })
    + botaoGrande('anotNota', 'anotNota', 'Nota', { title: 'Nota: clique na página e escreva' })
    + botaoGrande('anotBorracha', 'anotBorracha', 'Borracha', { title: 'Borracha: clique numa anotação para apagá-la' });
  const cor = botaoGrande('anotCor', 'shading', 'Cor', { menu: true, title: 'Cor do marca-texto e da caneta' });
  const anotacoes = coluna(
    botaoPequeno('anotDesfazer', 'undo', 'Desfazer'),
    botaoPequeno('anotLimpar', 'delete', 'Apagar tudo'),
    '<span id="anotInfo" class="anot-info">Nenhuma anotação</span>',
  );
  const salvar = botaoGrande('anotSalvar', 'save', 'Aplicar e salvar<br>cópia…',
    { title: 'Grava as anotações num PDF novo (o original não muda) e abre essa cópia' });
  return grupoFaixa('Marcar', marcar) + grupoFaixa('Cor', cor) + grupoFaixa('Anotações', anotacoes) + grupoFaixa('Salvar', salvar);
}

function painelExibir(t) {
  const paineis = colunaCentrada(caixaMarcar('thumbs', 'Miniaturas'), caixaMarcar('marc', 'Marcadores'), caixaMarcar('sigpane', 'Painel de assinaturas'));
  const leitura = colunaCentrada(
    caixaMarcar('texto', 'Texto selecionável'),
    caixaMarcar('escuro', 'Inverter cores (fundo preto)'),
    caixaMarcar('suave', 'Escuro suave (letra menos clara)'),
  );
  const buscar = botaoGrande('find', 'find', 'Localizar<br>no PDF', { title: comAtalho('Buscar texto no PDF', t('F', '⌘F')) });
  const irPara = coluna(botaoPequeno('first', 'firstPage', 'Primeira página'), botaoPequeno('last', 'lastPage', 'Última página'));
  return grupoFaixa('Painéis', paineis) + grupoFaixa('Leitura', leitura) + grupoFaixa('Buscar', buscar)
    + grupoZoom(t, { dicasRotulos: true }) + grupoFaixa('Ir para', irPara);
}

function barraRapida(t) {
  const botao = (comando, icone, dica) =>
    `<button type="button" class="qbtn" data-cmd="${comando}" title="${esc(dica)}">${icon(icone, 'S')}</button>`;
  return `<span class="brand"><img src="${esc(urlLogo)}" alt="Corvalindo" width="24" height="24"><b>Corvalindo</b> <span>PDF e Selarium</span></span>`
    + botao('open', 'pdfOpen', comAtalho('Abrir PDF', t('A', '⌘O')))
    + botao('print', 'print', comAtalho('Imprimir', t('P', '⌘P')))
    + botao('sign', 'pdfSign', 'Assinar documento')
    + botao('verify', 'pdfVerify', 'Conferir assinaturas');
}

const botaoBoasVindas = (comando, icone, rotulo, extra = '') =>
  `<button type="button" class="wl-btn${extra}" data-cmd="${comando}">${icon(icone, 'L')}<span class="lbl">${rotulo}</span></button>`;

// Built when the shell is, after the page has added its drawings to the icon tables.
const trabalho = () => `<div class="workspace" id="workspace">
  <aside id="thumbs" class="semdoc" aria-label="Miniaturas das páginas"></aside>
  <aside id="marcpane" aria-label="Marcadores"></aside>
  <div id="center">
    <div id="docTabs" hidden></div>
    <div id="stage" class="vazio" tabindex="-1">
      <div id="welcome">
        <img class="wl-logo" src="${esc(urlLogo)}" alt="" width="148" height="148">
        <h1><b>Corvalindo</b> <span>PDF e Selarium</span></h1>
        <p class="wl-sub">Abra um PDF para ler, confira as assinaturas dele e assine com o seu certificado digital. Para vários arquivos de uma vez, use “Assinar vários”.</p>
        <div class="wl-btns">${botaoBoasVindas('open', 'pdfOpen', 'Abrir PDF…', ' principal')}${botaoBoasVindas('signAny', 'pdfSign', 'Assinar documentos…')}${botaoBoasVindas('signMany', 'pdfSignMany', 'Assinar vários…')}${botaoBoasVindas('verify', 'pdfVerify', 'Conferir assinaturas…')}</div>
        <div id="wlDrop"><b>Solte um PDF aqui</b><small>ou clique em “Abrir PDF…”</small></div>
        <p class="wl-nota">Assinatura digital com certificado A1 (.pfx / .p12), nos formatos aceitos por PJe, Projudi, SERPRO, TJRJ, Adobe e PAdES. Tudo é feito neste computador, sem enviar nada pela internet.</p>
      </div>
    </div>
  </div>
  <aside id="sigpane" aria-label="Assinaturas"></aside>
</div>`;

const status = () => `<span class="it" id="stPag">Nenhum PDF aberto</span>
  <button type="button" class="it sig-chip sem" id="stSig" title="Mostrar ou esconder o painel de assinaturas">Assinaturas</button>
  <span class="grow"></span>
  <span class="it" id="stInfo"></span>
  <div class="zoom">
    <button type="button" class="zb" id="zMinus" title="Diminuir zoom">−</button>
    <input type="range" id="zRange" min="50" max="300" value="100" aria-label="Zoom">
    <button type="button" class="zb" id="zPlus" title="Aumentar zoom">+</button>
    <span class="pct" id="zPct">100%</span>
    <button type="button" class="zb zfit" id="zFit" title="Ajustar à largura da janela">${icon('fitPage', 'S')}</button>
  </div>`;

const IDS = ['app', 'docTitle', 'saveState', 'cmdSearch', 'cmdResults', 'userName', 'avatar', 'tabs', 'ribbon', 'toolsPanel', 'workspace',
  'thumbs', 'marcpane', 'sigpane', 'center', 'docTabs', 'stage', 'welcome', 'wlDrop', 'pgInput', 'pgDe', 'anotInfo',
  'stPag', 'stSig', 'stInfo', 'zMinus', 'zRange', 'zPlus', 'zPct', 'zFit', 'backstage', 'toast', 'busy'];

const CAMPOS = 'input, select, textarea, [contenteditable="true"]';
const CONTROLES = '[data-cmd], [data-menu], label.chk';

/**
 * Writes the frame into the root element `app` and answers the shell:
 * {moldura, el, toast, mostrarOcupado, ativarAba, ligar, mostrarDisponiveis}.
 * `comandos` and `menus` are the tables the frame's clicks run (filled
 * later: they are read at each click); `backstage` the backstage pages;
 * `ferramentas` whether the browser PDF tools module ships with the page.
 * @param {HTMLElement} app
 * @param {{comandos: object, menus?: object, desktop?: boolean, plataforma?: string, backstage?: object, ferramentas?: boolean}} opcoes
 */
export function montarShell(app, { comandos, menus = {}, desktop = false, plataforma, backstage, ferramentas = false } = {}) {
  const t = (tecla, mac) => textoAtalho(tecla, mac, plataforma);
  const mac = ehMac(plataforma);
  // What `ligar` hands over once the viewer and the documents exist.
  const pagina = { documentos: null, visualizador: null, opcoes: null, marcadores: null };

  const moldura = montarMoldura(app, {
    backstage,
    programa: 'pdf',
    abas: ABAS,
    qat: barraRapida(t),
    paineis: { home: painelInicio(t), sign: painelAssinar(), anot: painelAnotar(), tools: PAINEL_FERRAMENTAS_INICIAL, view: painelExibir(t) },
    comandos,
    menus,
    trabalho: trabalho(),
    status: status(),
    desktop,
    plataforma,
    aoMarcar: (nome, marcado) => aoMarcar(nome, marcado),
    outros: (e) => outros(e),
    aoTrocarAba: (nome) => aoTrocarAba(nome),
  });
  app.querySelector('[data-panel="tools"]').id = 'toolsPanel';
  const busy = app.ownerDocument.createElement('div');
  busy.id = 'busy';
  busy.innerHTML = `<div class="busy-box" role="status" aria-live="polite">${TEXTO_OCUPADO}</div>`;
  app.append(busy);

  const el = {};
  for (const id of IDS) el[id] = id === 'app' ? app : app.querySelector(`#${id}`);
  const doc = app.ownerDocument;

  /** Shows a short notice; a new one replaces the text and restarts the 3.2 s. */
  const toast = (texto) => moldura.mostrarToast(String(texto));

  /** Shows or hides the busy overlay, which takes every pointer event while shown. */
  function mostrarOcupado(ligado, texto = TEXTO_OCUPADO) {
    busy.classList.toggle('on', Boolean(ligado));
    busy.firstElementChild.textContent = texto;
  }

  /** Activates a ribbon tab by its name; "file" opens the backstage. */
  const ativarAba = (nome) => moldura.selecionarAba(nome);

  function aoTrocarAba(nome) {
    if (nome === 'tools') montarFerramentas(el.toolsPanel);
    pagina.documentos?.sincronizarMarcas();
    pagina.visualizador?.reajustar();
  }

  const guardarOpcoes = () => gravarOpcoesVisualizador(pagina.opcoes);

  // The Exibir tab's check boxes.
  function aoMarcar(nome, marcado) {
    const { documentos, visualizador, opcoes, marcadores } = pagina;
    if (!documentos) return;
    switch (nome) {
      case 'thumbs':
        opcoes.miniaturas = marcado;
        guardarOpcoes();
        documentos.mostrarMiniaturas(marcado);
        break;
      case 'sigpane':
        documentos.mostrarPainelAssinaturas(marcado);
        break;
      case 'texto':
        opcoes.texto = marcado;
        guardarOpcoes();
        aplicarTextoSelecionavel(opcoes, app, visualizador);
        break;
      case 'escuro':
      case 'suave':
        // Turning one mode on turns the other off.
        opcoes.escuro = nome === 'escuro' && marcado;
        opcoes.suave = nome === 'suave' && marcado;
        guardarOpcoes();
        aplicarModoLeitura(opcoes, app);
        documentos.sincronizarMarcas();
        break;
      case 'marc':
        marcadores?.alternar(marcado);
        break;
      default:
        break;
    }
  }

  // Clicks that name neither a menu nor a command: the pane's close button and the status-bar indicator.
  function outros(e) {
    const documentos = pagina.documentos;
    if (!documentos) return;
    if (e.target.closest('[data-fechar-painel]')) documentos.mostrarPainelAssinaturas(false);
    else if (e.target.closest('#stSig')) documentos.mostrarPainelAssinaturas(!el.sigpane.classList.contains('open'));
  }

  // Controls of parts not built yet stay hidden; so do groups and tabs left without a shown control.
  function mostrarDisponiveis({ checkboxes = {} } = {}) {
    for (const controle of app.querySelectorAll('.titlebar [data-cmd], #ribbon [data-cmd], #welcome [data-cmd]')) {
      if (!controle.hasAttribute('data-menu')) controle.hidden = !Object.hasOwn(comandos, controle.dataset.cmd);
    }
    for (const controle of app.querySelectorAll('#ribbon [data-menu]')) controle.hidden = !Object.hasOwn(menus, controle.dataset.menu);
    for (const caixa of app.querySelectorAll('#ribbon label.chk')) {
      const nome = caixa.querySelector('[data-chk]')?.dataset.chk;
      caixa.hidden = checkboxes[nome] === false;
    }
    for (const grupo of el.ribbon.querySelectorAll('.group')) {
      const controles = [...grupo.querySelectorAll(CONTROLES)];
      grupo.hidden = controles.length > 0 && controles.every((c) => c.hidden);
    }
    for (const painel of el.ribbon.querySelectorAll('.panel')) {
      const nome = painel.dataset.panel;
      const aba = el.tabs.querySelector(`.tab[data-tab="${nome}"]`);
      const comControle = [...painel.querySelectorAll(CONTROLES)].some((c) => !c.closest('[hidden]'));
      aba.hidden = nome === 'tools' ? !ferramentas : !comControle;
    }
    el.stSig.hidden = checkboxes.sigpane === false;
  }

  // ---- Keys ----

  // The page's own dialogs, and the modal ones of the tools module.
  const temDialogo = () => doc.querySelector('.overlay, dialog[open]') != null;
  const posicionando = () => doc.body.classList.contains('placing');

  // Ctrl+P before any other handler, even inside a field: the web view's own print never starts.
  doc.addEventListener('keydown', (e) => {
    if (!ehImprimir(e, { mac })) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (temDialogo() || posicionando()) return;
    moldura.fecharBackstage();
    comandos.print?.();
  }, true);

  function executarTecla(acao) {
    const { documentos, visualizador: v } = pagina;
    const rolar = (sentido) => { el.stage.scrollTop += sentido * 0.9 * el.stage.clientHeight; };
    const acoes = {
      fecharDoc: () => documentos?.fecharDoc(),
      abaSeguinte: () => documentos?.proximaAba(1),
      abaAnterior: () => documentos?.proximaAba(-1),
      find: () => comandos.find?.(),
      open: () => comandos.open?.(),
      saveAs: () => comandos.saveAs?.(),
      ampliar: () => v?.passoZoom(1),
      reduzir: () => v?.passoZoom(-1),
      largura: () => v?.definirZoom('largura'),
      descer: () => rolar(1),
      subir: () => rolar(-1),
      inicio: () => v?.ir(1),
      fim: () => v?.ir(v.total),
    };
    acoes[acao]?.();
  }

  doc.addEventListener('keydown', (e) => {
    // Alt+G and Escape on the backstage are the shared frame's.
    if (e.target instanceof Element && e.target.closest(CAMPOS)) return;
    if (moldura.backstageAberto() || temDialogo() || posicionando()) return;
    const acao = acaoDaTecla(e, { mac, documento: Boolean(pagina.documentos?.atual) });
    if (!acao) return;
    e.preventDefault();
    executarTecla(acao);
  });

  // ---- Page box and status-bar zoom ----

  const paginaAtual = () => String(pagina.visualizador?.atual ?? 1);
  el.pgInput.addEventListener('keydown', (e) => {
    // Keys typed here stay here (Ctrl+P, caught earlier, still prints).
    e.stopPropagation();
    if (e.key === 'Enter') {
      e.preventDefault();
      const n = Number.parseInt(el.pgInput.value, 10);
      if (n >= 1) pagina.visualizador?.ir(n);
      el.pgInput.value = paginaAtual();
      el.pgInput.blur();
    } else if (e.key === 'Escape') {
      el.pgInput.value = paginaAtual();
      el.pgInput.blur();
    }
  });
  // Entering the box selects its number; the release of the click that entered it keeps the selection.
  let entrouAgora = false;
  el.pgInput.addEventListener('mousedown', () => { entrouAgora = doc.activeElement !== el.pgInput; });
  el.pgInput.addEventListener('focus', () => el.pgInput.select());
  el.pgInput.addEventListener('mouseup', (e) => {
    if (entrouAgora) e.preventDefault();
    entrouAgora = false;
  });
  el.pgInput.addEventListener('blur', () => { el.pgInput.value = paginaAtual(); });

  // A press on a status-bar button leaves the focus and the text selection where they are.
  app.querySelector('.statusbar').addEventListener('mousedown', (e) => {
    if (e.button === 0 && e.target.closest('button.it')) e.preventDefault();
  });
  el.zRange.addEventListener('input', () => pagina.visualizador?.definirZoom(Number(el.zRange.value) / 100));
  el.zMinus.addEventListener('click', () => pagina.visualizador?.passoZoom(-1));
  el.zPlus.addEventListener('click', () => pagina.visualizador?.passoZoom(1));
  el.zFit.addEventListener('click', () => pagina.visualizador?.definirZoom('largura'));

  /**
   * Hands the shell what it routes to: `documentos` (the page's documents),
   * `visualizador`, the viewer `opcoes`, the bookmarks pane `marcadores`
   * when built; then shows the controls whose commands exist.
   */
  function ligar(partes) {
    Object.assign(pagina, partes);
    mostrarDisponiveis({
      checkboxes: {
        marc: Boolean(partes.marcadores),
        sigpane: partes.documentos?.painelAssinaturas?.disponivel !== false,
      },
    });
  }

  return { moldura, el, toast, mostrarOcupado, ativarAba, ligar, mostrarDisponiveis };
}
