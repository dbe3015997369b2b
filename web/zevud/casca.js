// The word processor's window content inside the application frame: the
// quick-access bar, the ribbon panels with every control, the work area and
// the status bar, and the icons the word processor adds to the shared
// tables. A control whose command or menu is not in the tables (a part not
// built yet) is left out, and so is a group left empty.
import { esc, icon, largeIcons, smallIcons } from '../shared/uiComum.js';
import { atalhoTecla, comAtalho } from '../shared/moldura.js';
import { marcacaoPainelBusca } from './painelBusca.js';

export const PRODUCT_NAME = 'Corvalindo Zevud';

/** The contextual tabs: the table tab and the header/footer tab. */
export const CONTEXTUAIS = Object.freeze([['table', 'Layout da Tabela'], ['hf', 'Cabeçalho e Rodapé']]);

const A = '#2B579A';
const G = '#444';

/** Adds the word processor's own drawings to the shared icon tables. */
export function adicionarIcones() {
  const pagina = (extra) => `<path d="M7 3h13l6 6v20H7z" fill="#fff" stroke="${G}"/><path d="M20 3v6h6" fill="none" stroke="${G}"/>${extra}`;
  Object.assign(largeIcons, {
    letterhead: pagina(`<rect x="9" y="6" width="10" height="4" fill="${A}"/><rect x="7.5" y="24" width="18" height="4.5" fill="${A}" opacity=".35"/>`),
    bgImage: pagina(`<rect x="7.5" y="9.5" width="18" height="19" fill="${A}" opacity=".15"/><circle cx="20" cy="14" r="2" fill="#F2B800"/><path d="M9 26l5-6 4 4 3-3 4 5z" fill="#3A9A3A"/>`),
    closeHF: pagina(`<path d="M12 13l9 9M21 13l-9 9" stroke="#D13438" stroke-width="2.5"/>`),
    template: pagina(`<path d="M16.5 11l2 4.2 4.5.6-3.3 3.1.8 4.5-4-2.2-4 2.2.8-4.5-3.3-3.1 4.5-.6z" fill="#F2B800" stroke="${G}" stroke-width=".6"/>`),
    hr: `<path d="M4 16h24" stroke="${A}" stroke-width="2.5"/><path d="M7 9h18M7 23h18" stroke="${G}"/>`,
  });
  Object.assign(smallIcons, {
    picture: `<rect x="1.5" y="3" width="13" height="10" fill="#fff" stroke="${G}"/><circle cx="11" cy="6" r="1.3" fill="#F2B800"/><path d="M2 12.5l4-4.5 3 3 2-2 3 3.5z" fill="#3A9A3A"/>`,
    pageNumber: `<path d="M3 1.5h7l3 3v10H3z" fill="#fff" stroke="${G}"/><rect x="6" y="9" width="5" height="4" fill="${A}"/>`,
    letterhead: `<path d="M3 1.5h7l3 3v10H3z" fill="#fff" stroke="${G}"/><rect x="4.5" y="3" width="5" height="2" fill="${A}"/><rect x="3.5" y="12" width="9" height="2" fill="${A}" opacity=".35"/>`,
    table: `<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="${G}"/><path d="M1.5 6.5h13M1.5 10h13M6 2.5v11M10.5 2.5v11" stroke="${G}"/>`,
    spelling: `<text x="1" y="8" font-size="7" font-family="Arial,sans-serif" fill="${G}">abc</text><path d="M4 11l3 3 7-7" fill="none" stroke="#3A9A3A" stroke-width="1.8"/>`,
    readMode: `<path d="M1.5 3.5c2.5-1 4.5-1 6.5.5 2-1.5 4-1.5 6.5-.5v10c-2.5-1-4.5-1-6.5.5-2-1.5-4-1.5-6.5-.5z" fill="#fff" stroke="${G}"/><path d="M8 4v10" stroke="${G}"/>`,
    printLayout: `<path d="M3 1.5h7l3 3v10H3z" fill="#fff" stroke="${G}"/><path d="M5 6h6M5 8.5h6M5 11h6" stroke="${A}"/>`,
  });
}

const CHEVRON = '<span class="chev" aria-hidden="true"></span>';
const iconeS = (nome) => icon(nome, 'S');

/**
 * The markup of every part of the shell. `tem(nome)` says whether a command
 * or menu exists; `plataforma` only matters to tests of the Mac forms.
 * @returns {{qat: string, paineis: Record<string, string>, trabalho: string, status: string}}
 */
export function montarCasca(b, { temComando, temMenu, plataforma } = {}) {
  const t = (tecla, mac) => atalhoTecla(tecla, mac, plataforma);
  const c = (nome, html) => (temComando(nome) ? html : '');
  const m = (nome, html) => (temMenu(nome) ? html : '');
  const grupo = (legenda, partes, launcher) => {
    const corpo = partes.join('');
    if (!corpo.replace(/<\/?div[^>]*>/g, '').trim()) return '';
    // A launcher whose dialog is not built yet is left out rather than shown inert.
    const canto = typeof launcher === 'string' ? (temComando(launcher) ? launcher : undefined) : launcher;
    return b.ribbonGroup(legenda, corpo, canto);
  };
  const icone = (cmd, ic, dica, ativo) => c(cmd, b.ribbonIcon(cmd, ic, dica, ativo ? { active: ativo } : {}));
  const menuIcone = (menu, ic, dica) => m(menu, `<button type="button" class="btn fixed" data-menu="${esc(menu)}" title="${esc(dica)}">${iconeS(ic)}${CHEVRON}</button>`);
  const dividido = (cmd, menu, ic, dica, dicaMenu, ativo) => {
    if (!temComando(cmd)) return '';
    const estado = ativo ? ` data-active="${esc(ativo)}"` : '';
    const seta = temMenu(menu) ? `<button type="button" class="btn arrow" data-menu="${esc(menu)}" title="${esc(dicaMenu)}">${CHEVRON}</button>` : '';
    return `<div class="split"><button type="button" class="btn fixed" data-cmd="${esc(cmd)}"${estado} title="${esc(dica)}">${iconeS(ic)}</button>${seta}</div>`;
  };
  const grande = (cmd, ic, rotulo, opcoes = {}) => (opcoes.menu ? m(cmd, b.ribbonLarge(cmd, ic, rotulo, opcoes)) : c(cmd, b.ribbonLarge(cmd, ic, rotulo, opcoes)));
  const pequeno = (cmd, ic, rotulo, opcoes = {}) => (opcoes.menu ? m(cmd, b.ribbonSmall(cmd, ic, rotulo, opcoes)) : c(cmd, b.ribbonSmall(cmd, ic, rotulo, opcoes)));
  const cor = (cmd, ic, dica, barra) => c(cmd, temMenu(cmd)
    ? b.ribbonColorSplit(cmd, ic, dica, barra)
    : b.ribbonIcon(cmd, ic, dica));
  const combo = (id, menu, largura, dica) => `<div class="combo" style="width:${largura}px"><input type="text" id="${id}" spellcheck="false" autocomplete="off" aria-label="${esc(dica)}" title="${esc(dica)}">`
    + `${m(menu, `<button type="button" class="drop" data-menu="${esc(menu)}" title="${esc(dica)}">${CHEVRON}</button>`)}</div>`;

  const home = [
    grupo('Área de Transferência', [
      grande('paste', 'paste', 'Colar', { menu: true, title: comAtalho('Colar', t('V', '⌘V')) }),
      '<div class="col">', pequeno('cut', 'cut', 'Recortar', { title: comAtalho('Recortar', t('X', '⌘X')) }),
      pequeno('copy', 'copy', 'Copiar', { title: comAtalho('Copiar', t('C', '⌘C')) }),
      pequeno('painter', 'painter', 'Pincel de Formatação'), '</div>',
    ], true),
    grupo('Fonte', [
      '<div class="grid2"><div class="row">',
      combo('fontName', 'fontList', 130, 'Fonte'), combo('fontSize', 'sizeList', 52, 'Tamanho da Fonte'),
      icone('grow', 'grow', comAtalho('Aumentar Fonte', t('>', '⌘⇧>'))),
      icone('shrink', 'shrink', comAtalho('Reduzir Fonte', t('<', '⌘⇧<'))),
      menuIcone('caseMenu', 'aa', 'Maiúsculas e Minúsculas'),
      icone('clear', 'clear', 'Limpar Toda a Formatação'),
      '</div><div class="row">',
      icone('bold', 'bold', comAtalho('Negrito', t('N', '⌘B')), 'bold'),
      icone('italic', 'italic', comAtalho('Itálico', t('I', '⌘I')), 'italic'),
      dividido('underline', 'underlineMenu', 'underline', comAtalho('Sublinhado', t('S', '⌘U')), 'Estilos de sublinhado', 'underline'),
      icone('strike', 'strike', 'Tachado', 'strike'),
      icone('sub', 'sub', comAtalho('Subscrito', 'Ctrl+='), 'sub'),
      icone('sup', 'sup', comAtalho('Sobrescrito', 'Ctrl+Shift++'), 'sup'),
      cor('highlight', 'highlight', 'Cor do Realce do Texto', '#ffff00'),
      cor('fontColor', 'fontColor', 'Cor da Fonte', '#ff0000'),
      '</div></div>',
    ], 'fontDialog'),
    grupo('Parágrafo', [
      '<div class="grid2"><div class="row">',
      dividido('bullets', 'bulletsMenu', 'bullets', 'Marcadores', 'Marcadores', 'bullets'),
      dividido('numbering', 'numberingMenu', 'numbering', 'Numeração', 'Numeração', 'numbering'),
      icone('outdent', 'outdent', 'Diminuir Recuo'),
      icone('indent', 'indent', 'Aumentar Recuo'),
      icone('pilcrow', 'pilcrow', comAtalho('Mostrar Tudo', t('*', '⌘8'))),
      '</div><div class="row">',
      icone('alignLeft', 'alignLeft', comAtalho('Alinhar à Esquerda', t('Q', '⌘L')), 'alignLeft'),
      icone('alignCenter', 'alignCenter', comAtalho('Centralizar', t('E', '⌘E')), 'alignCenter'),
      icone('alignRight', 'alignRight', comAtalho('Alinhar à Direita', t('G', '⌘R')), 'alignRight'),
      icone('alignJustify', 'alignJustify', comAtalho('Justificar', t('J', '⌘J')), 'alignJustify'),
      menuIcone('lineMenu', 'lineSpacing', 'Espaçamento de Linha e de Parágrafo'),
      '</div></div>',
    ], 'paragraphDialog'),
    grupo('Estilos', [
      '<div class="gallery"><div class="gal-items" id="galleryItems"></div><div class="gal-scroll">',
      '<button type="button" class="gal-b" data-gal="-1" title="Acima" aria-label="Acima">▲</button>',
      '<button type="button" class="gal-b" data-gal="1" title="Abaixo" aria-label="Abaixo">▼</button>',
      m('galleryAll', `<button type="button" class="gal-b" data-menu="galleryAll" title="Mais estilos" aria-label="Mais estilos">${CHEVRON}</button>`),
      '</div></div>',
    ], true),
    grupo('Edição', [
      '<div class="col">',
      pequeno('find', 'findS', 'Localizar', { title: comAtalho('Localizar', t('L', '⌘F')) }),
      pequeno('replace', 'replaceS', 'Substituir', { title: comAtalho('Substituir', t('U', '⌘H')) }),
      pequeno('selectMenu', 'select', 'Selecionar', { menu: true }),
      '</div>',
    ]),
  ];

  const insert = [
    grupo('Páginas', [
      grande('blankPage', 'blankPage', 'Página em<br>Branco'),
      grande('pageBreak', 'pageBreak', 'Quebra<br>de Página', { title: comAtalho('Quebra de Página', t('Enter', '⌘↩')) }),
    ]),
    grupo('Tabelas', [grande('tableGrid', 'table', 'Tabela', { menu: true })]),
    grupo('Ilustrações', [grande('image', 'picture', 'Imagens')]),
    grupo('Links', [grande('link', 'link', 'Link', { title: comAtalho('Link', t('K', '⌘K')) })]),
    grupo('Cabeçalho e Rodapé', [
      grande('headerDlg', 'header', 'Cabeçalho', { menu: true }),
      grande('footerDlg', 'footer', 'Rodapé', { menu: true }),
      grande('pageNumMenu', 'pageNumber', 'Número de<br>Página', { menu: true }),
    ]),
    grupo('Texto', [grande('dateMenu', 'dateTime', 'Data e Hora', { menu: true }), grande('hr', 'hr', 'Linha<br>Horizontal')]),
    grupo('Símbolos', [grande('symbolGrid', 'symbol', 'Símbolo', { menu: true })]),
  ];

  const layout = [
    grupo('Papel Timbrado', [
      grande('bgMenu', 'bgImage', 'Imagem de<br>Fundo', { menu: true, title: 'Plano de Fundo da Página (papel timbrado)' }),
      c('headerDlg', b.ribbonLarge('headerDlg', 'letterhead', 'Cabeçalho e<br>Rodapé', { title: 'Editar o cabeçalho (duplo clique na área do cabeçalho da página)' })),
      grande('saveTpl', 'template', 'Salvar como<br>Modelo', { title: 'Guarda este documento em Meus modelos' }),
    ]),
    grupo('Configurar Página', [
      grande('marginsMenu', 'margins', 'Margens', { menu: true }),
      grande('orientMenu', 'orientation', 'Orientação', { menu: true }),
      grande('sizeMenu', 'size', 'Tamanho', { menu: true }),
    ], 'pageSetup'),
    grupo('Parágrafo', [
      '<div class="col spins"><div class="spin-h">Recuar</div>',
      `<label class="spin-l"><span>À Esquerda:</span>${b.ribbonSpin('indLeft', '0 cm', 'cm', 0.25)}</label>`,
      `<label class="spin-l"><span>À Direita:</span>${b.ribbonSpin('indRight', '0 cm', 'cm', 0.25)}</label>`,
      '</div><div class="col spins"><div class="spin-h">Espaçamento</div>',
      `<label class="spin-l"><span>Antes:</span>${b.ribbonSpin('spBefore', '0 pt', 'pt', 6)}</label>`,
      `<label class="spin-l"><span>Depois:</span>${b.ribbonSpin('spAfter', '8 pt', 'pt', 6)}</label>`,
      '</div>',
    ], 'paragraphDialog'),
  ];

  const review = [
    grupo('Revisão de Texto', [
      c('spell', b.ribbonLarge('spell', 'spelling', 'Ortografia<br>e Gramática', { attrs: 'data-active="spell"' })),
      grande('wordCount', 'wordCount', 'Contagem<br>de Palavras'),
      grande('autocorrect', 'autocorrect', 'Opções de<br>AutoCorreção'),
    ]),
  ];

  const view = [
    grupo('Modos de Exibição', [c('viewPrint', b.ribbonLarge('viewPrint', 'printLayout', 'Layout de<br>Impressão', { attrs: 'data-active="always"' }))]),
    grupo('Mostrar', ['<div class="col">', b.ribbonCheck('ruler', 'Régua'), temComando('find') ? b.ribbonCheck('navPane', 'Painel de Navegação') : '', '</div>']),
    grupo('Zoom', [
      grande('zoomDlg', 'zoom', 'Zoom'),
      grande('zoom100', 'zoom100', '100%'),
      '<div class="col">',
      pequeno('zoomOne', 'doc', 'Uma Página'),
      pequeno('zoomWidth', 'doc', 'Largura da Página'),
      pequeno('zoomTwo', 'doc', 'Duas Páginas', { title: 'Duas páginas lado a lado na mesma tela' }),
      pequeno('zoomMulti', 'doc', 'Várias Páginas…', { title: 'Escolher quantas páginas aparecem lado a lado' }),
      '</div>',
    ]),
  ];

  const table = [
    grupo('Tabela', [grande('tblDelete', 'delete', 'Excluir<br>Tabela')]),
    grupo('Linhas e Colunas', [
      grande('rowAbove', 'rowAbove', 'Inserir<br>Acima'),
      grande('rowBelow', 'rowBelow', 'Inserir<br>Abaixo'),
      grande('colLeft', 'colLeft', 'Inserir à<br>Esquerda'),
      grande('colRight', 'colRight', 'Inserir à<br>Direita'),
    ]),
    grupo('Excluir', ['<div class="col">', pequeno('rowDelete', 'table', 'Excluir Linha'), pequeno('colDelete', 'table', 'Excluir Coluna'), '</div>']),
    grupo('Mesclar', [grande('cellMerge', 'merge', 'Mesclar<br>Células'), grande('cellSplit', 'split', 'Dividir<br>Células')]),
  ];

  const hf = [
    grupo('Cabeçalho e Rodapé', [grande('hfGoHeader', 'header', 'Ir para<br>Cabeçalho'), grande('hfGoFooter', 'footer', 'Ir para<br>Rodapé')]),
    grupo('Inserir', [
      grande('hfPageNum', 'pageNumber', 'Nº de Página', { menu: true, title: 'Inserir número de página' }),
      grande('hfImage', 'picture', 'Imagem<br>(logomarca)'),
      grande('imgSize', 'picture', 'Tamanho da<br>Imagem', { title: 'Tamanho da imagem selecionada' }),
      grande('hfTable', 'table', 'Tabela', { menu: true }),
    ]),
    grupo('Navegação', ['<div class="col hf-nav">', pequeno('hfVarFirst', 'header', 'Primeira Página'), pequeno('hfVarRest', 'header', 'Demais Páginas'), '</div>']),
    grupo('Opções', ['<div class="col">', b.ribbonCheck('hfFirst', 'Primeira Página Diferente'), '</div>']),
    grupo('Posição', [
      '<div class="col spins hf-dist">',
      `<label class="spin-l"><span>Cabeçalho da parte superior:</span>${b.ribbonSpin('hfDistH', '1,25 cm', 'cm', 0.25)}</label>`,
      `<label class="spin-l"><span>Rodapé da parte inferior:</span>${b.ribbonSpin('hfDistF', '1,25 cm', 'cm', 0.25)}</label>`,
      '</div>',
    ]),
    grupo('Fechar', [grande('hfClose', 'closeHF', 'Fechar Cabeçalho<br>e Rodapé')]),
  ];

  const qbtn = (cmd, ic, dica) => c(cmd, `<button type="button" class="qbtn" data-cmd="${esc(cmd)}" title="${esc(dica)}">${iconeS(ic)}</button>`);
  const qat = '<label class="autosave" title="Salvamento Automático"><span class="autosave-t">Salvamento Automático</span>'
    + '<button type="button" class="switch on" id="autosaveToggle" data-cmd="autosave" role="switch" aria-checked="true" aria-label="Salvamento Automático"><i></i></button></label>'
    + qbtn('save', 'save', comAtalho('Salvar', t('B', '⌘S')))
    + qbtn('print', 'print', comAtalho('Imprimir', t('P', '⌘P')))
    + qbtn('undo', 'undo', comAtalho('Desfazer', t('Z', '⌘Z')))
    + qbtn('redo', 'redo', comAtalho('Refazer', t('R', '⌘⇧Z')));

  const trabalho = `<div class="workspace zv-work">${temComando('find') ? marcacaoPainelBusca() : ''}<div id="docCol"><div id="scroll"><div id="sizer"><div id="pageWrap"><div id="editor"></div></div></div></div></div></div>`;

  const status = '<span class="it" id="stPage">Página 1 de 1</span><span class="it" id="stWords">0 palavras</span>'
    + `<span class="it" title="Verificação ortográfica">${iconeS('spelling')}</span>`
    + '<button type="button" class="it">Português (Brasil)</button><span class="grow"></span>'
    + (temComando('find') ? '<button type="button" class="it" id="stFind" data-cmd="find" title="Localizar (Ctrl+L)">Localizar</button>' : '')
    + `<div class="views"><button type="button" title="Modo de Leitura">${iconeS('readMode')}</button>`
    + `<button type="button" class="active" title="Layout de Impressão">${iconeS('printLayout')}</button>`
    + `<button type="button" id="stMulti" title="Duas páginas lado a lado (clique de novo para voltar)">${iconeS('printLayout')}${iconeS('printLayout')}</button></div>`
    + '<div class="zoom"><button type="button" class="zb" id="zMinus" title="Diminuir zoom">−</button>'
    + '<input type="range" id="zRange" min="10" max="500" value="100" step="1" aria-label="Zoom">'
    + '<button type="button" class="zb" id="zPlus" title="Aumentar zoom">+</button><span class="pct" id="zPct">100%</span></div>';

  return {
    qat,
    paineis: { home: home.join(''), insert: insert.join(''), layout: layout.join(''), review: review.join(''), view: view.join(''), table: table.join(''), hf: hf.join('') },
    trabalho,
    status,
  };
}

