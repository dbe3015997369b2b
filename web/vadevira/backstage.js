// The spreadsheet's "Arquivo" view: the navigation entries, the pages it
// draws into the frame's backstage and the actions of their rows
// (`data-bs`). It only presents choices; the workbook's files, recovery and
// the program services do the work.
import { esc } from '../shared/marcacao.js';
import { icon } from '../shared/icones.js';
import { ligarAcoesBackstage, linhaBackstage as linha, listaRecentesBackstage, saudacao } from '../shared/bastidores.js';
import { LIMITE_ARQUIVO, mensagemGrandeDemais } from './arquivosLivro.js';
import { MARGINS, PAPER, SheetPrint } from './impressao.js';

/** Navigation entries in order; `linha` is a separator. */
export const ENTRADAS_BACKSTAGE = Object.freeze([
  { id: 'home', rotulo: 'Página Inicial' },
  { id: 'new', rotulo: 'Novo' },
  { id: 'open', rotulo: 'Abrir' },
  { id: 'recover', rotulo: 'Recuperar documentos não salvos' },
  { linha: true },
  { id: 'info', rotulo: 'Informações' },
  { id: 'save', rotulo: 'Salvar' },
  { id: 'saveas', rotulo: 'Salvar como' },
  { id: 'print', rotulo: 'Imprimir' },
  { id: 'export', rotulo: 'Exportar' },
  { id: 'close', rotulo: 'Fechar' },
  { linha: true },
  { id: 'account', rotulo: 'Conta' },
  { id: 'options', rotulo: 'Opções' },
]);

/** The recent list's markup: the rows, or the sentence for an empty list. */
export const listaRecentes = (recentes) => listaRecentesBackstage(recentes, 'Nenhuma pasta de trabalho recente.');

/** The information rows of a workbook: file, sheets and the used area of the current sheet. */
export function linhasInformacao(wb, file, atual) {
  const { rows, cols } = wb.extent(atual);
  return [
    [`${file.name}.${file.ext}`, file.path || 'Ainda não salvo em arquivo'],
    ['Planilhas', `${wb.sheets.length} (${wb.sheets.map((s) => s.name).join(', ')})`],
    ['Área usada na planilha atual', `${rows} linhas × ${cols} colunas`],
  ];
}

/**
 * The description of the Export page's PDF row: on Linux the web view's
 * print dialog is GTK's, whose file printer writes the PDF (`impressoraArquivo`
 * is its label in the dialog).
 */
export const descricaoPdf = (impressoraArquivo = IMPRESSORA_ARQUIVO) => `Abre a impressão — escolha “${impressoraArquivo}” como impressora`;
/** The label of GTK's file printer in its Portuguese (Brazil) translation. */
export const IMPRESSORA_ARQUIVO = 'Imprimir para arquivo';

const opcao = (valor, rotulo, marcada) => `<option value="${esc(valor)}"${marcada ? ' selected' : ''}>${esc(rotulo)}</option>`;

/** The print page's markup for a sheet's print settings `p`. */
export function paginaImpressao(p) {
  const lista = (id, rotulo, opcoes) => `<label>${esc(rotulo)}<select id="${id}">${opcoes.join('')}</select></label>`;
  const caixa = (id, rotulo, marcada) => `<label class="vd-caixa"><input type="checkbox" id="${id}"${marcada ? ' checked' : ''}>${esc(rotulo)}</label>`;
  return '<h1>Imprimir</h1><div class="vd-imprimir"><div class="vd-imp-config">'
    + `<button type="button" class="vd-imp-botao" data-bs="doprint">${icon('print', 'L')}<span>Imprimir</span></button>`
    + lista('vdImpEscopo', 'Imprimir', [opcao('active', 'Planilhas ativas', true), opcao('all', 'Pasta de trabalho inteira', false)])
    + lista('vdImpOrientacao', 'Orientação', [opcao('retrato', 'Orientação Retrato', !p.landscape), opcao('paisagem', 'Orientação Paisagem', Boolean(p.landscape))])
    + lista('vdImpPapel', 'Papel', Object.entries(PAPER).map(([k, x]) => opcao(k, `${x.label} (${x.desc})`, k === (Object.hasOwn(PAPER, p.paper) ? p.paper : 'A4'))))
    + lista('vdImpMargens', 'Margens', Object.entries(MARGINS).map(([k, x]) => opcao(k, `Margens ${x.label.toLowerCase()}`, k === (Object.hasOwn(MARGINS, p.margin) ? p.margin : 'normal'))))
    + caixa('vdImpAjustar', 'Ajustar todas as colunas em uma página', p.fitWidth)
    + caixa('vdImpGrade', 'Imprimir linhas de grade', p.gridlines)
    + '</div><div class="vd-previa" id="vdPrevia"></div></div>';
}

/**
 * The backstage of the page's application object `app` (workbook `wb`,
 * `file`, `files`, frame `moldura`, `conta`, `desktop`, `impressao`, the
 * printing, made here when absent). Returns `desenhar(id, main)` for the
 * frame and installs the handler of the rows' actions.
 */
export function criarBackstage(app) {
  app.impressao ??= new SheetPrint(app);
  const paginas = {
    home: () => `<h1>${esc(saudacao())}</h1><button type="button" class="accent-btn" data-bs="newblank">Pasta de trabalho em branco</button>`
      + `<div class="bs-tabs"><span class="on">Recentes</span></div>${listaRecentes(app.files.recents())}`,
    new: () => '<h1>Novo</h1><div class="tpl-grid"><div class="tpl" data-bs="newblank" title="Pasta de trabalho em branco">'
      + `<div class="thumb vd-thumb">${icon('newBook', 'L')}</div><div class="tpl-n">Pasta de trabalho em branco</div></div></div>`,
    open: () => `<h1>Abrir</h1><div class="bs-list">${linha('browse', 'Procurar…', 'Abrir arquivos .xlsx ou .csv deste computador', { ic: 'openBook', grande: true })}</div>`
      + `<h2>Recentes</h2>${listaRecentes(app.files.recents())}`,
    recover: () => '',
    options: () => '<h1>Opções</h1>',
    info: () => `<h1>Informações</h1><div class="bs-list">${linhasInformacao(app.wb, app.file, app.grid.sheet)
      .map(([nome, valor]) => `<div class="rowi"><div class="tx"><div class="nm">${esc(nome)}</div><div class="pt">${esc(valor)}</div></div></div>`).join('')}</div>`,
    saveas: () => `<h1>Salvar como</h1><div class="bs-list">${linha('as-xlsx', 'Pasta de Trabalho do Excel (*.xlsx)', 'Formato padrão, compatível com o Microsoft Excel', { ic: 'newBook', grande: true })}`
      + linha('as-csv1', 'CSV (separado por ponto e vírgula) (*.csv)', 'Padrão do Excel em português; UTF-8 com acentos', { ic: 'textCsv', grande: true })
      + `${linha('as-csv2', 'CSV (separado por vírgula) (*.csv)', 'Para sistemas em inglês; salva apenas a planilha atual', { ic: 'textCsv', grande: true })}</div>`,
    export: () => `<h1>Exportar</h1><div class="bs-list">${linha('pdf', 'Criar documento PDF', descricaoPdf(), { ic: 'print', grande: true })}`
      + `${linha('as-csv1', 'Alterar o tipo de arquivo (CSV)', 'Salva a planilha atual como CSV', { ic: 'textCsv', grande: true })}</div>`,
    account: () => app.conta.painelConta(),
    save: () => '<h1>Salvar</h1>',
    close: () => '<h1>Fechar</h1>',
    print: () => paginaImpressao(app.grid.sheet.print),
  };
  // Pages that only run their operation right after opening.
  const imediatas = { save: () => app.files.saveBook(false), close: () => app.files.newBook() };

  const fechar = () => app.moldura.fecharBackstage();
  const fecharE = (fn) => () => { fechar(); app.grid.focus(); return fn(); };

  function desenhar(id, main) {
    main.innerHTML = Object.hasOwn(paginas, id) ? paginas[id]() : '';
    if (id === 'print') ligarPaginaImpressao(main);
    if (Object.hasOwn(imediatas, id)) setTimeout(fecharE(imediatas[id]), 0);
  }

  /**
   * The print page's fields change the current sheet's print settings (not
   * the scope): the workbook is marked changed and the preview redrawn.
   */
  function ligarPaginaImpressao(main) {
    const sheet = app.grid.sheet;
    const previa = main.querySelector('#vdPrevia');
    const redesenhar = () => {
      app.impressao.renderPreview(previa, sheet);
      app.aoDesenharPrevia?.(main);
    };
    const campos = {
      vdImpOrientacao: (el) => { sheet.print.landscape = el.value === 'paisagem'; },
      vdImpPapel: (el) => { sheet.print.paper = el.value; },
      vdImpMargens: (el) => { sheet.print.margin = el.value; },
      vdImpAjustar: (el) => { sheet.print.fitWidth = el.checked; },
      vdImpGrade: (el) => { sheet.print.gridlines = el.checked; },
    };
    for (const [id, guardar] of Object.entries(campos)) {
      main.querySelector(`#${id}`).addEventListener('change', (e) => {
        guardar(e.currentTarget);
        app.wb.markDirty();
        app.files.aoAlterar();
        app.refreshRibbon?.();
        redesenhar();
      });
    }
    redesenhar();
  }

  /** Closes the backstage and prints the print page's scope (the active sheet without one) 80 ms later. */
  function imprimir() {
    const escopo = document.querySelector('#vdImpEscopo')?.value === 'all' ? 'all' : 'active';
    fechar();
    app.grid.focus();
    setTimeout(() => app.impressao.printSheets(escopo), 80);
  }

  async function abrirRecente(indice) {
    const r = app.files.recents()[indice];
    fechar();
    if (r?.path && app.desktop) {
      if (await app.files.confirmDiscard()) await app.files.openPath(r.path);
    } else {
      await app.files.openDialog();
    }
  }

  const acoes = {
    newblank: fecharE(() => app.files.newBook()),
    browse: fecharE(() => app.files.openDialog()),
    recent: (el) => abrirRecente(Number(el.dataset.i)),
    'as-xlsx': fecharE(() => app.files.saveBook(true, 'xlsx')),
    'as-csv1': fecharE(() => app.files.saveBook(true, 'csv;')),
    'as-csv2': fecharE(() => app.files.saveBook(true, 'csv,')),
    pdf: imprimir,
    doprint: imprimir,
  };

  ligarAcoesBackstage(acoes);

  return { desenhar, acoes };
}

/**
 * Files dropped anywhere on the window: the first one opens like a file
 * chosen in "Abrir" (the question about unsaved work first); the web view
 * never opens a dropped file itself.
 */
export function ligarArquivosSoltos(app) {
  window.addEventListener('dragover', (e) => {
    if (e.dataTransfer?.types?.includes('Files')) e.preventDefault();
  });
  window.addEventListener('drop', async (e) => {
    const arquivo = e.dataTransfer?.files?.[0];
    if (!arquivo) return;
    e.preventDefault();
    if (arquivo.size > LIMITE_ARQUIVO) {
      await app.alertBox(mensagemGrandeDemais(arquivo.name));
      return;
    }
    if (!(await app.files.confirmDiscard())) return;
    try {
      await app.files.openOpened({ name: arquivo.name, data: await arquivo.arrayBuffer() });
    } catch {
      await app.alertBox(`Não foi possível ler “${arquivo.name}”. A planilha na tela não foi alterada.`);
    }
  });
}
