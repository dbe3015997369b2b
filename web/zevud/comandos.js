// The word processor's command table (run by a control's data-cmd) and menu
// table (opened by its data-menu, anchored to it). Every entry acts on the
// active editor. A row whose work belongs to a part not built yet is null:
// its control stays out of the ribbon and its key does nothing.
import { choose, closePopup, dialog, esc, openMenu, openPalette, openPopup, openTableGrid } from '../shared/uiComum.js';
import { montarMenu } from '../shared/popups.js';
import { AutoCorrectDialog } from './autocorrecaoDialogo.js';
import { MARGIN_PRESETS, PAGE_SIZES } from './modelo.js';
import {
  DEFAULT_FONT, FONT_SIZES, STYLE_GALLERY, alignSelection, applyStyle, availableFonts, botaoGaleria, changeCase,
  currentFontSize, pasteFromClipboard, setFontSizePt,
} from './formatacao.js';
import { fontDialog, imageSizeDialog, linkDialog, pageSetupDialog, paragraphDialog } from './dialogosFormatacao.js';
import { criarImagens } from './imagens.js';
import { criarTimbrado } from './timbrado.js';

/** The 67 command names, in table order. */
export const NOMES_COMANDOS = Object.freeze([
  'save', 'undo', 'redo', 'print', 'paste', 'cut', 'copy', 'painter', 'grow', 'shrink', 'clear', 'bold', 'italic',
  'underline', 'strike', 'sub', 'sup', 'highlight', 'fontColor', 'bullets', 'numbering', 'outdent', 'indent', 'pilcrow',
  'alignLeft', 'alignCenter', 'alignRight', 'imgSize', 'alignJustify', 'find', 'replace', 'blankPage', 'pageBreak',
  'image', 'link', 'headerDlg', 'footerDlg', 'hfClose', 'hfImage', 'hfGoHeader', 'hfGoFooter', 'hfVarFirst',
  'hfVarRest', 'saveTpl', 'hr', 'spell', 'autocorrect', 'wordCount', 'viewPrint', 'zoomDlg', 'zoom100', 'zoomWidth',
  'zoomOne', 'zoomTwo', 'zoomMulti', 'paragraphDialog', 'fontDialog', 'pageSetup', 'tblDelete', 'rowAbove', 'rowBelow',
  'colLeft', 'colRight', 'rowDelete', 'colDelete', 'cellMerge', 'cellSplit',
]);

/** The 24 menu names, in table order. */
export const NOMES_MENUS = Object.freeze([
  'paste', 'fontList', 'sizeList', 'caseMenu', 'underlineMenu', 'highlight', 'fontColor', 'bulletsMenu',
  'numberingMenu', 'lineMenu', 'galleryAll', 'selectMenu', 'tableGrid', 'pageNumMenu', 'headerDlg', 'footerDlg',
  'hfPageNum', 'hfTable', 'bgMenu', 'dateMenu', 'symbolGrid', 'marginsMenu', 'orientMenu', 'sizeMenu',
]);

// The editor library's own commands on the selection, by command name.
const DO_EDITOR = Object.freeze({
  undo: 'undo',
  redo: 'redo',
  bold: 'toggleBold',
  italic: 'toggleItalic',
  underline: 'toggleUnderline',
  strike: 'toggleStrike',
  sub: 'toggleSubscript',
  sup: 'toggleSuperscript',
  clear: 'unsetAllMarks',
  bullets: 'toggleBulletList',
  numbering: 'toggleOrderedList',
  alignJustify: ['setTextAlign', 'justify'],
  hr: 'setHorizontalRule',
  tblDelete: 'deleteTable',
  rowAbove: 'addRowBefore',
  rowBelow: 'addRowAfter',
  colLeft: 'addColumnBefore',
  colRight: 'addColumnAfter',
  rowDelete: 'deleteRow',
  colDelete: 'deleteColumn',
  cellMerge: 'mergeCells',
  cellSplit: 'splitCell',
});

/** Line heights of the line menu. */
export const ALTURAS_LINHA = Object.freeze([1, 1.15, 1.5, 2, 2.5, 3]);

/** The 55 characters of the symbol grid. */
export const SIMBOLOS = Object.freeze([...'§¶ªº©®™°±×÷½¼¾€£¥¢–—…“”‘’«»•·≤≥≠≈∞µ‰†‡←→↑↓✓✗☐☑№´`^~¿¡ßÿ']);

/** The five texts of the date menu for the moment `agora`, in the "pt-BR" locale. */
export function textosData(agora = new Date()) {
  const f = (opcoes) => agora.toLocaleString('pt-BR', opcoes);
  return [
    agora.toLocaleDateString('pt-BR'),
    f({ day: 'numeric', month: 'long', year: 'numeric' }),
    f({ weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' }),
    f({ day: '2-digit', month: '2-digit', year: 'numeric', hour: '2-digit', minute: '2-digit' }),
    agora.toLocaleTimeString('pt-BR', { hour: '2-digit', minute: '2-digit' }),
  ];
}

/** A number with a decimal comma. */
export const comVirgula = (n) => String(n).replace('.', ',');

/** grow: the first size of the list above `atual`, or atual + 10. */
export function tamanhoMaior(atual) {
  return FONT_SIZES.find((t) => t > atual) ?? atual + 10;
}

/** shrink: the last size of the list below `atual`, or max(1, atual - 1). */
export function tamanhoMenor(atual) {
  return [...FONT_SIZES].reverse().find((t) => t < atual) ?? Math.max(1, atual - 1);
}

// Word's own limits for a table made by the insert form.
const MAX_COLUNAS = 63;
const MAX_LINHAS = 32767;

/** The family a text style names: quotes removed, the first of a list, trimmed. */
export function primeiraFamilia(valor) {
  return String(valor ?? '').split(',')[0].replace(/["']/g, '').trim();
}

/**
 * The command and menu tables over the page's application object `app`
 * (active editor, main page view, lifecycle, toast, view state, colours).
 * @returns {{comandos: Record<string, Function|null>, menus: Record<string, Function|null>}}
 */
export function criarTabelas(app) {
  const ed = () => app.ativo();
  const naSelecao = (nome, ...args) => () => ed().chain().focus()[nome](...args).run();
  const quebra = () => {
    if (app.hfAberto()) {
      app.toast('Não há quebra de página no cabeçalho ou rodapé');
      return;
    }
    ed().chain().focus().insertPageBreak().run();
  };
  const tamanho = (calcular) => () => setFontSizePt(ed(), calcular(currentFontSize(ed())));
  const recuo = (delta) => () => {
    const e = ed();
    if (e.isActive('listItem')) e.chain().focus()[delta < 0 ? 'liftListItem' : 'sinkListItem']('listItem').run();
    else e.chain().focus().changeIndent(delta).run();
  };
  const mudarPagina = (mudar) => {
    mudar(app.vista.page);
    app.vista.applyPageSetup();
    app.ciclo.markChanged();
  };
  const imagens = criarImagens(app);
  const timbrado = criarTimbrado(app);
  const configurarPagina = () => pageSetupDialog(app.vista.page, () => {
    app.vista.applyPageSetup();
    app.ciclo.markChanged();
  });

  const comandos = Object.fromEntries(NOMES_COMANDOS.map((n) => [n, null]));
  for (const [nome, acao] of Object.entries(DO_EDITOR)) {
    comandos[nome] = Array.isArray(acao) ? naSelecao(...acao) : naSelecao(acao);
  }
  Object.assign(comandos, {
    save: () => app.ciclo.saveToFile(false),
    saveTpl: () => app.modelos.saveAsTemplate(),
    print: () => app.vista.printDoc(),
    paste: () => pasteFromClipboard(ed(), { toast: app.toast, mac: app.mac }),
    cut: () => { ed().commands.focus(); document.execCommand('cut'); },
    copy: () => { ed().commands.focus(); document.execCommand('copy'); },
    painter: (el) => {
      if (app.visao.painter) {
        app.visao.painter = null;
        el?.classList.remove('active');
        return;
      }
      const e = ed();
      const estilo = e.getAttributes('textStyle');
      app.visao.painter = {
        fontFamily: estilo.fontFamily ?? null,
        fontSize: estilo.fontSize ?? null,
        color: estilo.color ?? null,
        bold: e.isActive('bold'),
        italic: e.isActive('italic'),
        underline: e.isActive('underline'),
        strike: e.isActive('strike'),
      };
      el?.classList.add('active');
      app.toast('Selecione o texto para aplicar a formatação');
    },
    grow: tamanho(tamanhoMaior),
    shrink: tamanho(tamanhoMenor),
    highlight: () => {
      const e = ed();
      if (e.isActive('highlight')) e.chain().focus().unsetHighlight().run();
      else e.chain().focus().setHighlight({ color: app.cores.realce }).run();
    },
    fontColor: () => ed().chain().focus().setColor(app.cores.fonte).run(),
    outdent: recuo(-1),
    indent: recuo(1),
    pilcrow: (el) => {
      app.visao.showMarks = !app.visao.showMarks;
      document.body.classList.toggle('show-marks', app.visao.showMarks);
      el?.classList.toggle('active', app.visao.showMarks);
    },
    alignLeft: () => alignSelection(ed(), 'left'),
    alignCenter: () => alignSelection(ed(), 'center'),
    alignRight: () => alignSelection(ed(), 'right'),
    blankPage: quebra,
    pageBreak: quebra,
    spell: () => {
      const dom = ed().view.dom;
      const ligado = dom.getAttribute('spellcheck') !== 'false';
      dom.setAttribute('spellcheck', ligado ? 'false' : 'true');
      app.toast(ligado ? 'Verificação ortográfica desativada' : 'Verificação ortográfica ativada');
    },
    find: () => app.busca?.openFindPane(false),
    replace: () => app.busca?.openFindPane(true),
    autocorrect: () => AutoCorrectDialog(() => { if (!app.vista.editor.isDestroyed) app.vista.editor.commands.focus(); }),
    wordCount: () => {
      const c = app.vista.documentCounts();
      const linha = (rotulo, valor) => `<p>${esc(rotulo)}: <b>${esc(valor.toLocaleString('pt-BR'))}</b></p>`;
      return choose('Contagem de Palavras', linha('Páginas', c.pages) + linha('Palavras', c.words)
        + linha('Caracteres (sem espaços)', c.noSpaces) + linha('Caracteres (com espaços)', c.chars)
        + linha('Parágrafos', c.paragraphs), [{ id: 'fechar', label: 'Fechar', primary: true }]);
    },
    viewPrint: () => {},
    fontDialog: () => fontDialog(ed()),
    paragraphDialog: () => paragraphDialog(ed()),
    pageSetup: configurarPagina,
    link: () => linkDialog(ed()),
    image: () => imagens.pickImage(),
    hfImage: () => imagens.pickImage(),
    imgSize: () => imageSizeDialog(ed(), app.toast),
  });
  for (const nome of ['zoomDlg', 'zoom100', 'zoomWidth', 'zoomOne', 'zoomTwo', 'zoomMulti']) {
    comandos[nome] = () => app.zoom.comandos[nome]();
  }

  const lista = (ancora, itens, alturaMaxima, minWidth) => {
    const menu = montarMenu(itens, { minWidth });
    menu.style.maxHeight = `${alturaMaxima}px`;
    menu.style.overflowY = 'auto';
    openPopup(ancora, menu);
    menu.querySelector('.mi.on')?.scrollIntoView({ block: 'nearest' });
  };
  const mudarBarra = (comando, cor) => {
    const barra = document.getElementById(`bar-${comando}`);
    if (barra) barra.style.background = cor;
  };
  const aplicarLista = (tipo, attrs) => {
    const e = ed();
    const ativo = tipo === 'bulletList' ? 'bulletList' : 'orderedList';
    const cadeia = e.chain().focus();
    if (!e.isActive(ativo)) cadeia[tipo === 'bulletList' ? 'toggleBulletList' : 'toggleOrderedList']();
    cadeia.updateAttributes(ativo, attrs).run();
  };
  const inserirTabela = async () => {
    const r = await dialog({
      title: 'Inserir Tabela',
      fields: [
        { id: 'colunas', label: 'Número de colunas:', value: '3' },
        { id: 'linhas', label: 'Número de linhas:', value: '2' },
      ],
    });
    if (!r) return;
    const numero = (t, max) => Math.min(max, Math.max(1, parseInt(t, 10) || 1));
    app.vista.insertTable(numero(r.linhas, MAX_LINHAS), numero(r.colunas, MAX_COLUNAS));
  };

  const menus = Object.fromEntries(NOMES_MENUS.map((n) => [n, null]));
  Object.assign(menus, {
    paste: (ancora) => openMenu(ancora, [
      { label: 'Colar', icon: 'paste', run: () => comandos.paste() },
      { label: 'Colar como Texto Sem Formatação', run: () => pasteFromClipboard(ed(), { toast: app.toast, semFormatacao: true }) },
    ]),
    fontList: (ancora) => {
      const atual = primeiraFamilia(ed().getAttributes('textStyle').fontFamily) || DEFAULT_FONT;
      lista(ancora, availableFonts().map((f) => ({
        label: f,
        checked: f === atual,
        style: `font-family:"${f}";font-size:14px`,
        run: () => ed().chain().focus().setFontFamily(f).run(),
      })), 340, 200);
    },
    sizeList: (ancora) => {
      const atual = currentFontSize(ed());
      lista(ancora, FONT_SIZES.map((t) => ({
        label: comVirgula(t),
        checked: t === atual,
        run: () => setFontSizePt(ed(), t),
      })), 300, 60);
    },
    caseMenu: (ancora) => openMenu(ancora, [
      ['Primeira letra da sentença em maiúscula.', 'sentenceCase'],
      ['minúsculas', 'lowerCase'],
      ['MAIÚSCULAS', 'upperCase'],
      ['Colocar Cada Palavra em Maiúscula', 'capitalizeWords'],
      ['aLTERNAR mAIÚSCULAS/mINÚSCULAS', 'toggleCase'],
    ].map(([label, t]) => ({ label, run: () => changeCase(ed(), t) }))),
    underlineMenu: (ancora) => openMenu(ancora, [
      { label: 'Sublinhado simples', icon: 'underline', run: naSelecao('setUnderline') },
      { label: 'Remover sublinhado', run: naSelecao('unsetUnderline') },
    ]),
    highlight: (ancora) => openPalette(ancora, {
      noneLabel: 'Sem Cor',
      onPick: (cor) => {
        if (!cor) {
          ed().chain().focus().unsetHighlight().run();
          return;
        }
        app.cores.realce = cor;
        mudarBarra('highlight', cor);
        ed().chain().focus().setHighlight({ color: cor }).run();
      },
    }),
    fontColor: (ancora) => openPalette(ancora, {
      autoLabel: 'Automático',
      onPick: (cor) => {
        if (!cor) {
          ed().chain().focus().unsetColor().run();
          return;
        }
        app.cores.fonte = cor;
        mudarBarra('fontColor', cor);
        ed().chain().focus().setColor(cor).run();
      },
    }),
    bulletsMenu: (ancora) => openMenu(ancora, [
      { header: 'Biblioteca de Marcadores' },
      ...[['●  Círculo cheio', 'disc'], ['○  Círculo vazio', 'circle'], ['■  Quadrado', 'square']]
        .map(([label, listStyle]) => ({ label, run: () => aplicarLista('bulletList', { listStyle }) })),
    ]),
    numberingMenu: (ancora) => openMenu(ancora, [
      { header: 'Biblioteca de Numeração' },
      ...[['1.  2.  3.', '1'], ['a)  b)  c)', 'a'], ['A.  B.  C.', 'A'], ['i.  ii.  iii.', 'i'], ['I.  II.  III.', 'I']]
        .map(([label, type]) => ({ label, run: () => aplicarLista('orderedList', { type }) })),
    ]),
    lineMenu: (ancora) => {
      const e = ed();
      const bloco = e.isActive('heading') ? 'heading' : 'paragraph';
      const atual = Number(e.getAttributes(bloco).lineHeight);
      openMenu(ancora, [
        ...ALTURAS_LINHA.map((v) => ({ label: comVirgula(v), checked: v === atual, run: naSelecao('setLineHeight', v) })),
        { sep: true },
        { label: 'Recuo da primeira linha (1,25 cm)', run: naSelecao('toggleFirstLine') },
        { label: 'Adicionar Espaço Antes do Parágrafo', run: naSelecao('setSpaceBefore', 12) },
        { label: 'Remover Espaço Depois do Parágrafo', run: naSelecao('setSpaceAfter', 0) },
      ]);
    },
    galleryAll: (ancora) => {
      const painel = document.createElement('div');
      painel.className = 'menu gal-todas';
      painel.innerHTML = STYLE_GALLERY.map(botaoGaleria).join('');
      painel.addEventListener('mousedown', (e) => {
        const item = e.target.closest('[data-style]');
        e.preventDefault();
        if (!item) return;
        closePopup();
        applyStyle(ed(), item.dataset.style);
        app.refreshRibbon();
      });
      openPopup(ancora.closest('.gallery') ?? ancora, painel, { align: 'right' });
    },
    selectMenu: (ancora) => openMenu(ancora, [{ label: 'Selecionar Tudo', icon: 'select', run: naSelecao('selectAll') }]),
    tableGrid: (ancora) => openTableGrid(ancora, (linhas, colunas) => app.vista.insertTable(linhas, colunas),
      [{ label: 'Inserir Tabela…', run: inserirTabela }]),
    dateMenu: (ancora) => openMenu(ancora, textosData().map((texto) => ({
      label: texto,
      run: () => ed().chain().focus().insertContent(texto).run(),
    }))),
    symbolGrid: (ancora) => {
      const grade = document.createElement('div');
      grade.className = 'menu simbolos';
      grade.innerHTML = SIMBOLOS.map((s) => `<button type="button" class="sim" data-sim="${esc(s)}">${esc(s)}</button>`).join('');
      grade.addEventListener('mousedown', (e) => {
        e.preventDefault();
        const b = e.target.closest('[data-sim]');
        if (!b) return;
        closePopup();
        ed().chain().focus().insertContent(b.dataset.sim).run();
      });
      openPopup(ancora, grade);
    },
    marginsMenu: (ancora) => openMenu(ancora, Object.entries(MARGIN_PRESETS).map(([chave, m]) => ({
      label: m.label,
      icon: 'margins',
      desc: `Superior: ${comVirgula(m.top)} cm  ·  Inferior: ${comVirgula(m.bottom)} cm  ·  Esquerda: ${comVirgula(m.left)} cm  ·  Direita: ${comVirgula(m.right)} cm`,
      checked: app.vista.page.margin === chave,
      run: () => mudarPagina((p) => Object.assign(p, { margin: chave, top: m.top, bottom: m.bottom, left: m.left, right: m.right })),
    })).concat({ sep: true }, { label: 'Margens Personalizadas…', run: configurarPagina }), { minWidth: 330 }),
    orientMenu: (ancora) => openMenu(ancora, [
      { label: 'Retrato', desc: 'Página em pé', icon: 'orientation', paisagem: false },
      { label: 'Paisagem', desc: 'Página deitada', icon: 'orientation', paisagem: true },
    ].map(({ paisagem, ...item }) => ({
      ...item,
      checked: Boolean(app.vista.page.landscape) === paisagem,
      run: () => mudarPagina((p) => { p.landscape = paisagem; }),
    })), { minWidth: 220 }),
    sizeMenu: (ancora) => openMenu(ancora, Object.entries(PAGE_SIZES).map(([chave, s]) => ({
      label: s.label,
      desc: s.desc,
      icon: 'size',
      checked: app.vista.page.size === chave,
      run: () => mudarPagina((p) => { p.size = chave; }),
    })).concat({ sep: true }, { label: 'Mais Tamanhos de Papel…', run: configurarPagina }), { minWidth: 240 }),
    bgMenu: timbrado.menu,
  });
  return { comandos, menus, imagens, timbrado };
}
