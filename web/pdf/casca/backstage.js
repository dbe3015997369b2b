// The Arquivo tab's pages: Início (the open document and the recent PDFs),
// Abrir, Salvar como, Imprimir, Assinatura digital, Opções, Conta and
// Fechar. Each page is drawn afresh when chosen, so it always shows the
// current document, recents and options. A recent PDF is read again from
// its path when clicked.
import { esc, icon, urlLogo } from '../../shared/uiComum.js';
import { tamanhoArquivo } from '../../shared/io.js';
import { gravarOpcoesVisualizador, aplicarTextoSelecionavel } from '../visualizador/opcoesVisualizador.js';

const SEM_RECENTES_DESKTOP = 'Nenhum PDF recente.';
const SEM_RECENTES_NAVEGADOR = 'Os PDFs recentes aparecem aqui no aplicativo instalado.';
const ABRA_PRIMEIRO = 'Abra um PDF primeiro';
/** The official validator of signatures, named in the signing page's note. */
export const VALIDADOR_ITI = 'https://validar.iti.gov.br';

/** "Bom dia" before noon, "Boa tarde" before 18:00, "Boa noite" after. */
export function saudacao(agora = new Date()) {
  const hora = agora.getHours();
  if (hora < 12) return 'Bom dia';
  return hora < 18 ? 'Boa tarde' : 'Boa noite';
}

const FORMATO_DATA = new Intl.DateTimeFormat('pt-BR', { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });

/** When a recent PDF was opened, as "14 de dez., 09:05"; nothing for a time that is not one. */
export function dataRecente(ms) {
  const data = new Date(ms);
  return Number.isFinite(data.getTime()) ? FORMATO_DATA.format(data) : '';
}

/** The home page's signatures line: the pane's last check of the document, or null while none. */
export function textoAssinaturas(ultima) {
  if (!ultima) return 'conferindo…';
  const n = ultima.assinaturas?.length ?? 0;
  return n > 0 ? `${n} (veja no painel Assinaturas)` : 'nenhuma';
}

function linha({ icone = '', nome = '', detalhe = '', data = '', attrs = '', desligada = false }) {
  return `<div class="rowi${desligada ? ' off' : ''}"${attrs}><span class="ic">${icone ? icon(icone, 'S') : ''}</span>`
    + `<div class="tx"><div class="nm">${esc(nome)}</div><div class="pt">${esc(detalhe)}</div></div>`
    + `<span class="dt">${esc(data)}</span></div>`;
}

function linhasRecentes(recentes, desktop) {
  if (!desktop) return linha({ detalhe: SEM_RECENTES_NAVEGADOR });
  if (!recentes.length) return linha({ detalhe: SEM_RECENTES_DESKTOP });
  return recentes.map((r, i) => linha({
    icone: 'doc', nome: r.title, detalhe: r.path, data: dataRecente(r.at), attrs: ` data-bs="recent" data-i="${i}"`,
  })).join('');
}

const HEROI = `<div class="bs-hero"><img src="${esc(urlLogo)}" alt="" width="64" height="64">`
  + '<div><div class="bs-hero-t"><b>Corvalindo</b> PDF e Selarium</div>'
  + '<div class="bs-hero-s">Ler, conferir e assinar PDFs com certificado digital A1</div></div></div>';

const NOME_NAV = `<div class="bs-nome"><img src="${esc(urlLogo)}" alt="" width="38" height="38"><div><b>Corvalindo</b><span>PDF e Selarium</span></div></div>`;

/**
 * The backstage configuration of the shared frame for the PDF page.
 * `documentos()` answers the page's documents (the current document, the
 * recent list, the commands and opening operations); `fechar` closes the
 * backstage; `conta()` answers the program services' controller (created
 * after the frame); `pagina()` answers {opcoes, visualizador, app} for the
 * options page.
 */
export function backstagePdf({ documentos: obterDocumentos, desktop, fechar, conta, pagina = () => ({}) }) {
  const recentes = () => (desktop ? obterDocumentos().lerRecentes() : []);
  const tem = (comando) => Object.hasOwn(obterDocumentos().cmds, comando);
  // The signature pane exists once verification is built; until then its lines stay out.
  const comPainel = () => obterDocumentos().painelAssinaturas?.disponivel !== false;

  async function abrirRecente(i) {
    const documentos = obterDocumentos();
    const entrada = documentos.lerRecentes()[i];
    if (!entrada) return;
    const ref = await documentos.io.readPath(entrada.path);
    if (ref) await documentos.abrirArquivo(ref);
    else documentos.toast(`Não foi possível abrir ${entrada.title}: o arquivo mudou de lugar ou foi apagado.`);
  }

  // Rows that act (the others, navigation keys, are the frame's: it draws that page).
  const acoes = {
    browse: () => obterDocumentos().cmds.open(),
    recent: (alvo) => abrirRecente(Number(alvo.dataset.i)),
    'saveas-go': () => obterDocumentos().cmds.saveAs(),
    'print-go': () => obterDocumentos().cmds.print(),
    'sign-go': () => obterDocumentos().cmds.sign?.(),
    'sign-many': () => obterDocumentos().cmds.signMany?.(),
    'verify-go': () => obterDocumentos().cmds.verify?.(),
    close: () => obterDocumentos().fecharDoc(),
  };

  let ligado = null;
  // Installed once on the backstage element, before the frame's own handler.
  function ligar(backstage) {
    if (ligado === backstage) return;
    ligado = backstage;
    backstage.addEventListener('click', (e) => {
      const alvo = e.target.closest('[data-bs]');
      if (!alvo || !Object.hasOwn(acoes, alvo.dataset.bs)) return;
      e.stopPropagation();
      if (alvo.classList.contains('off')) return;
      fechar();
      Promise.resolve(acoes[alvo.dataset.bs](alvo)).catch((erro) => console.error(erro));
    }, true);
    backstage.addEventListener('change', aoMudar);
  }

  function aoMudar(e) {
    const { opcoes, visualizador, app } = pagina();
    if (!opcoes) return;
    const alvo = e.target;
    if (alvo.name === 'oz') {
      opcoes.zoom = alvo.value;
    } else if (alvo.dataset?.opt) {
      opcoes[alvo.dataset.opt] = alvo.checked;
      if (alvo.dataset.opt === 'texto' && visualizador && app) aplicarTextoSelecionavel(opcoes, app, visualizador);
    } else {
      return;
    }
    gravarOpcoesVisualizador(opcoes);
    obterDocumentos().sincronizarMarcas();
  }

  function infoDocumento(doc) {
    if (!doc) return '';
    const item = (rotulo, valor) => `<div><span class="k">${esc(rotulo)}</span> ${esc(valor)}</div>`;
    const ultima = obterDocumentos().painelAssinaturas?.ultima;
    return '<h2>PDF aberto</h2><div class="bs-info">'
      + item('Arquivo', doc.nome)
      + item('Páginas', String(doc.paginas))
      + item('Tamanho', tamanhoArquivo(doc.bytes?.byteLength ?? 0))
      + (doc.path ? item('Local', doc.path) : '')
      + (comPainel() ? item('Assinaturas', textoAssinaturas(ultima)) : '')
      + '</div>';
  }

  function paginaAssinar(doc) {
    const nome = doc?.nome;
    const linhas = [];
    if (tem('sign')) {
      linhas.push(linha({
        icone: 'pdfSign', nome: 'Assinar documento…', attrs: ' data-bs="sign-go"',
        detalhe: nome ? `Assina “${nome}” e permite escolher onde o carimbo aparece` : 'Escolha o documento e o certificado A1',
      }));
    }
    if (tem('signMany')) {
      linhas.push(linha({
        icone: 'pdfSignMany', nome: 'Assinar vários documentos…', attrs: ' data-bs="sign-many"',
        detalhe: 'Assina uma pasta ou uma lista de arquivos de uma vez, com um só certificado',
      }));
    }
    if (tem('verify')) {
      linhas.push(linha({
        icone: 'pdfVerify', nome: 'Conferir assinaturas…', attrs: ' data-bs="verify-go"',
        detalhe: nome ? `Confere as assinaturas de “${nome}” em detalhe` : 'Escolha um PDF assinado ou um arquivo .p7s',
      }));
    }
    return `<h1>Assinatura digital</h1><div class="bs-list">${linhas.join('')}</div>`
      + '<p class="bs-nota">Certificado A1 (.pfx / .p12) escolhido por você; a senha só fica na memória enquanto o certificado está aberto. '
      + `A conferência é feita neste computador e não substitui o validador oficial do ITI (${esc(VALIDADOR_ITI)}).</p>`;
  }

  function paginaOpcoes() {
    const { opcoes = {} } = pagina();
    const radio = (valor, rotulo) => `<label class="opt"><input type="radio" name="oz" value="${valor}"${opcoes.zoom === valor ? ' checked' : ''}> ${esc(rotulo)}</label>`;
    const caixa = (campo, rotulo, oculta = false) => `<label class="opt"${oculta ? ' hidden' : ''}><input type="checkbox" data-opt="${campo}"${opcoes[campo] ? ' checked' : ''}> ${esc(rotulo)}</label>`;
    return '<h1>Opções</h1><h3>Zoom ao abrir um PDF</h3>'
      + radio('largura', 'Ajustar à largura da janela') + radio('pagina', 'Ajustar à página inteira') + radio('100', '100%')
      + '<h3>Painéis</h3>'
      + caixa('miniaturas', 'Mostrar as miniaturas das páginas ao abrir')
      + caixa('painelSempre', 'Sempre mostrar o painel Assinaturas (por padrão ele aparece só quando o PDF tem assinaturas)', !comPainel())
      + caixa('texto', 'Permitir selecionar e copiar o texto do PDF');
  }

  const paginas = {
    home: (doc) => `<h1>${esc(saudacao())}</h1>${infoDocumento(doc)}`
      + `<div class="bs-tabs"><span class="on">Recentes</span></div><div class="bs-list">${linhasRecentes(recentes(), desktop)}</div>`,
    open: () => '<h1>Abrir</h1><div class="bs-list">'
      + linha({ icone: 'pdfOpen', nome: 'Procurar…', detalhe: 'Abrir um PDF deste computador (também confere arquivos .p7s)', attrs: ' data-bs="browse"' })
      + `</div><h2>Recentes</h2><div class="bs-list">${linhasRecentes(recentes(), desktop)}</div>`,
    saveas: (doc) => '<h1>Salvar como</h1><div class="bs-list">' + linha({
      icone: 'save', nome: 'Salvar uma cópia do PDF…', attrs: ' data-bs="saveas-go"', desligada: !doc,
      detalhe: doc ? `Grava uma cópia de “${doc.nome}” com outro nome ou em outra pasta (o original não é alterado)` : ABRA_PRIMEIRO,
    }) + '</div>',
    print: (doc) => '<h1>Imprimir</h1><div class="bs-list">' + linha({
      icone: 'print', nome: 'Imprimir o PDF…', attrs: ' data-bs="print-go"', desligada: !doc,
      detalhe: doc ? `Abre a janela de impressão de “${doc.nome}”: impressora, páginas, cópias ou “Salvar como PDF”` : ABRA_PRIMEIRO,
    }) + '</div>',
    sign: paginaAssinar,
    options: paginaOpcoes,
    account: () => conta()?.painelConta() ?? '',
  };

  return {
    nomeNav: NOME_NAV,
    /** The navigation; "Assinatura digital" shows once one of its entries exists. */
    get entradas() {
      const comAssinar = ['sign', 'signMany', 'verify'].some(tem);
      return [
        { id: 'home', rotulo: 'Início' },
        { id: 'open', rotulo: 'Abrir' },
        { id: 'saveas', rotulo: 'Salvar como' },
        { id: 'print', rotulo: 'Imprimir' },
        ...(comAssinar ? [{ id: 'sign', rotulo: 'Assinatura digital' }] : []),
        { linha: true },
        { id: 'options', rotulo: 'Opções' },
        { id: 'account', rotulo: 'Conta' },
        { linha: true },
        { id: 'close', rotulo: 'Fechar' },
      ];
    },
    desenhar(id, principal) {
      ligar(principal.closest('.backstage') ?? principal.parentElement);
      const desenho = Object.hasOwn(paginas, id) ? paginas[id] : paginas.home;
      principal.innerHTML = HEROI + desenho(obterDocumentos().atual);
    },
  };
}
