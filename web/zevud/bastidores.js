// The "Arquivo" view of the word processor: the navigation entries, the
// pages it draws into the frame's backstage, the actions of its buttons and
// rows (`data-bs`), and the hand-off to the signer. It only presents
// choices: the lifecycle, printing, recovery and the program services do
// the work.
import { esc } from '../shared/uiComum.js';
import { ligarAcoesBackstage, linhaBackstage as linha, listaRecentesBackstage, saudacao } from '../shared/bastidores.js';
import { readPath } from '../shared/io.js';
import { lerRecentes } from './arquivos.js';
import { AutoCorrectDialog, alternarAutoCorrecao, paginaOpcoes } from './autocorrecaoDialogo.js';
import { criarModelos, paginaNovo } from './modelos.js';

/** Navigation entries in order; `linha` is a separator. */
export const ENTRADAS_BACKSTAGE = Object.freeze([
  { id: 'home', rotulo: 'Página Inicial' },
  { id: 'new', rotulo: 'Novo' },
  { id: 'open', rotulo: 'Abrir' },
  { id: 'recover', rotulo: 'Recuperar documentos não salvos' },
  { linha: true },
  { id: 'save', rotulo: 'Salvar' },
  { id: 'saveas', rotulo: 'Salvar como' },
  { id: 'print', rotulo: 'Imprimir' },
  { id: 'export', rotulo: 'Exportar' },
  { id: 'sign', rotulo: 'Assinatura digital' },
  { id: 'close', rotulo: 'Fechar' },
  { linha: true },
  { id: 'account', rotulo: 'Conta' },
  { id: 'options', rotulo: 'Opções' },
]);

const ATRASO_MS = 80;

/** Loads the launcher when first needed and starts the signer with `acao` and no file. */
export async function abrirAssinador(acao) {
  const { abrirSelarium } = await import('../shared/outroPrograma.js');
  return abrirSelarium({ acao });
}

/**
 * The backstage of the page's application object `app` (lifecycle `ciclo`,
 * `vista`, frame `moldura`, program services `conta`, `armazenamento`).
 * Returns the page builder `desenhar(id, main)` for the frame and installs
 * the handler of the actions.
 */
export function criarBastidores(app) {
  const paginas = {
    home: () => `<h1>${esc(saudacao())}</h1><button type="button" class="accent-btn" data-bs="newdoc">Novo documento em branco</button>`
      + `<div class="bs-tabs"><span class="on">Recente</span></div>${listaRecentesBackstage(lerRecentes(app.armazenamento), 'Nenhum documento recente.')}`,
    new: () => paginaNovo(),
    open: () => `<h1>Abrir</h1><div class="bs-list">${linha('browse', 'Procurar…',
      'Abrir um documento do Word (.docx, .doc ou .dotx), um PDF para editar ou um texto simples (.txt)', { ic: 'search' })}</div>`,
    saveas: () => `<h1>Salvar como</h1><div class="bs-list">${linha('saveas-go', 'Documento do Word (*.docx)',
      'Grava uma cópia que abre normalmente no Word', { ic: 'save' })}${linha('pdf', 'PDF (*.pdf)',
      'Abre a caixa “Exportar como PDF”: texto pesquisável, com opção de tamanho reduzido', { ic: 'doc' })}${linha('saveas-tpl',
      'Modelo (papel timbrado)…', 'Guarda o texto, a página, o cabeçalho, o rodapé e a imagem de fundo em “Meus modelos”',
      { ic: 'letterhead' })}</div>`,
    export: () => `<h1>Exportar</h1><div class="bs-list">${linha('pdf', 'Criar documento PDF',
      'PDF com texto pesquisável; há opção de tamanho reduzido para protocolo no tribunal', { ic: 'doc' })}${linha('pdf-sign',
      'Criar PDF e assinar…', 'Cria o PDF e, depois de salvo, abre o Selarium com ele pronto para assinar (PJe, Projudi, TJRJ, SERPRO, Adobe…)',
      { ic: 'doc' })}${linha('saveas-go', 'Salvar como documento do Word (*.docx)', '', { ic: 'save' })}</div>`,
    sign: () => '<h1>Assinatura digital</h1><div class="bs-list">'
      + linha('sign-go', 'Assinar documento…', 'Abre o Corvalindo PDF e Selarium para assinar um PDF (ou outro arquivo) com certificado A1: PJeOffice, Projudi TJGO, TJRJ, SERPRO, Adobe, PAdES', { ic: 'note' })
      + linha('lote-go', 'Assinar vários documentos…', 'Abre o Selarium para assinar de uma vez uma lista de arquivos ou uma pasta inteira, com um só certificado e uma só senha; gera relatório do lote', { ic: 'note' })
      + linha('verify-go', 'Conferir assinaturas…', 'Abre o Selarium para mostrar quem assinou um PDF ou arquivo .p7s e se o documento continua íntegro', { ic: 'note' })
      + '</div>',
    recover: () => '',
    account: () => app.conta.painelConta(),
    options: () => paginaOpcoes(),
  };

  app.modelos = criarModelos(app);

  function desenhar(id, main) {
    main.innerHTML = Object.hasOwn(paginas, id) ? paginas[id]() : '';
    // The grid fills once the backstage is shown with this page.
    if (id === 'new') setTimeout(() => app.modelos.renderMyTemplates(), 0);
    if (app.desktop) linhaDosBastidores(id);
  }

  // One console line per page drawn, with where its entries and rows are:
  // the host prints it in its diagnostic mode only.
  function linhaDosBastidores(pagina) {
    requestAnimationFrame(() => {
      const alvos = {};
      for (const el of document.querySelectorAll('#backstage [data-bs]')) {
        const r = el.getBoundingClientRect();
        const chave = el.classList.contains('it') ? `nav:${el.dataset.bs}` : el.dataset.bs;
        if (r.width && !alvos[chave]) alvos[chave] = [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
      }
      console.info(`zevud: bastidores ${JSON.stringify({ pagina, alvos })}`);
    });
  }

  const fechar = () => app.fecharBackstage();
  const depois = (fn) => { fechar(); setTimeout(fn, ATRASO_MS); };

  async function abrirRecente(indice) {
    const entrada = lerRecentes(app.armazenamento)[indice];
    const ref = entrada?.path ? await readPath(entrada.path) : null;
    if (!ref) {
      fechar();
      app.moldura.mostrarToast('Use “Abrir” para localizar o arquivo');
      return;
    }
    await app.ciclo.openDocument(ref);
  }

  const acoes = {
    newdoc: () => app.ciclo.newDocument(),
    close: () => app.ciclo.newDocument(),
    browse: () => app.ciclo.openDocument(),
    fromfile: () => app.modelos.newFromFile(),
    tpl: (el) => app.modelos.newFromTemplate(el.dataset.name),
    tplmenu: (el) => app.modelos.templateMenu(el, el.dataset.name),
    'saveas-tpl': () => { fechar(); return app.modelos.saveAsTemplate(); },
    recent: (el) => abrirRecente(Number(el.dataset.i)),
    save: () => { fechar(); return app.ciclo.saveToFile(false); },
    'saveas-go': () => { fechar(); return app.ciclo.saveToFile(true); },
    print: () => depois(() => app.vista.printDoc()),
    pdf: () => depois(() => app.exportPdfDoc(false)),
    'pdf-sign': () => depois(() => app.exportPdfDoc(true)),
    'sign-go': () => depois(() => abrirAssinador('assinar')),
    'lote-go': () => depois(() => abrirAssinador('lote')),
    'verify-go': () => depois(() => abrirAssinador('conferir')),
    'ac-open': () => AutoCorrectDialog(() => {
      if (app.moldura.backstageAberto()) app.moldura.abrirBackstage('options');
    }),
    'ac-toggle': () => {
      if (!alternarAutoCorrecao()) {
        app.moldura.mostrarToast('Não foi possível gravar a opção; ela vale só até fechar o programa');
      }
      const main = document.querySelector('#backstage .bs-main');
      if (main) desenhar('options', main);
    },
  };

  ligarAcoesBackstage(acoes);

  // A right click on a template tile opens its menu.
  document.addEventListener('contextmenu', (e) => {
    const tile = e.target instanceof Element ? e.target.closest('#backstage .tpl[data-name]') : null;
    if (!tile) return;
    e.preventDefault();
    app.modelos.templateMenu(tile, tile.dataset.name);
  });

  return { desenhar, acoes };
}
