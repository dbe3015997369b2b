// A starting frame for an entry page whose editor is not mounted yet: the
// title bar, tabs, a "Página Inicial" panel built from the shared controls,
// the status bar and the backstage, with working menus, dialogs and toast.
import { choose, dialog, esc, openMenu, openPalette, openTableGrid } from './uiComum.js';
import { comAtalho, atalhoTecla, montarMoldura, PROGRAMAS } from './moldura.js';

/**
 * Builds the starting frame of `programa` ('word', 'excel', 'ppt', 'pdf')
 * into `raiz` and returns the frame's operations.
 */
export function mostrarMolduraInicial(raiz, programa) {
  const perfil = PROGRAMAS[programa];
  const moldura = { atual: null };
  const toast = (texto) => moldura.atual.mostrarToast(texto);
  const estados = { bold: false, italic: false };

  const comandos = {
    paste: () => toast('Nada para colar.'),
    bold: () => { estados.bold = !estados.bold; },
    italic: () => { estados.italic = !estados.italic; },
    fontColor: () => toast('Cor da fonte aplicada.'),
    table: () => {},
    save: () => toast('Salvo.'),
    print: () => toast('Nada para imprimir.'),
    undo: () => toast('Nada para desfazer.'),
    redo: () => toast('Nada para refazer.'),
    find: async () => {
      const r = await dialog({ title: 'Localizar', fields: [{ id: 'texto', label: 'Localizar:', placeholder: 'Texto a procurar' }], ok: 'Localizar' });
      if (r) toast(r.texto ? `Nada encontrado para “${r.texto}”.` : 'Digite um texto para procurar.');
    },
    about: () => choose(perfil.produto, `<p>${esc(perfil.produto)} está pronto para uso.</p>`, [{ id: 'ok', label: 'OK', primary: true }]),
  };
  const menus = {
    paste: (ancora) => openMenu(ancora, [
      { header: 'Opções de Colagem' },
      { label: 'Manter Formatação Original', icon: 'paste', run: () => toast('Colado com a formatação original.') },
      { label: 'Manter Somente Texto', run: () => toast('Colado somente o texto.') },
      { sep: true },
      { label: 'Colar Especial...', sub: atalhoTecla('Alt+V', '⌃⌘V'), run: () => comandos.find() },
    ]),
    fontColor: (ancora) => openPalette(ancora, { autoLabel: 'Automático', onPick: (cor) => toast(cor ? `Cor ${cor}` : 'Cor automática') }),
    table: (ancora) => openTableGrid(ancora, (l, c) => toast(`Tabela de ${l} × ${c}`)),
  };

  const montar = (b) => {
    const t = (tecla, mac) => atalhoTecla(tecla, mac);
    return [
      b.ribbonGroup('Área de Transferência', b.ribbonLarge('paste', 'paste', 'Colar', { menu: true, title: comAtalho('Colar', t('V', '⌘V')) })
        + `<div class="col">${b.ribbonSmall('cut', 'cut', 'Recortar')}${b.ribbonSmall('copy', 'copy', 'Copiar')}</div>`, 'pasteSpecial'),
      b.ribbonGroup('Fonte', `<div class="grid2"><div class="row">${b.ribbonIcon('bold', 'bold', comAtalho('Negrito', t('N', '⌘B')), { active: 'bold' })}`
        + `${b.ribbonIcon('italic', 'italic', comAtalho('Itálico', t('I', '⌘I')), { active: 'italic' })}`
        + `${b.ribbonColorSplit('fontColor', 'fontColor', 'Cor da Fonte', '#C00000')}</div></div>`),
      b.ribbonGroup('Inserir', b.ribbonLarge('table', 'table', 'Tabela', { menu: true })),
      b.ribbonGroup('Editando', `<div class="col">${b.ribbonSmall('find', 'findS', 'Localizar', { title: comAtalho('Localizar', t('L', '⌘F')) })}`
        + `${b.ribbonSmall('about', 'star', 'Sobre')}</div>`),
    ].join('');
  };

  const instancia = montarMoldura(raiz, {
    programa,
    paineis: {},
    comandos,
    menus,
    trabalho: '<div class="workspace"></div>',
    status: '<span class="it">Pronto</span><span class="grow"></span>'
      + '<div class="zoom"><button type="button" class="zb" title="Reduzir">−</button><input type="range" min="10" max="500" value="100" aria-label="Zoom"><button type="button" class="zb" title="Ampliar">+</button><span class="pct">100%</span></div>',
    atualizarEstados: () => {
      for (const el of raiz.querySelectorAll('[data-active]')) el.classList.toggle('active', Boolean(estados[el.dataset.active]));
    },
    backstage: {
      entradas: [{ id: 'home', rotulo: 'Página Inicial' }, { id: 'info', rotulo: 'Informações' }, { linha: true }, { id: 'account', rotulo: 'Conta' }],
      desenhar: (id, main) => {
        const titulos = { home: 'Página Inicial', info: 'Informações', account: 'Conta' };
        main.innerHTML = `<h1>${esc(titulos[id] ?? '')}</h1>`;
      },
    },
  });
  moldura.atual = instancia;
  const primeiraAba = (instancia.raiz.querySelector('.panel'));
  primeiraAba.innerHTML = montar(instancia.construtores);
  return instancia;
}
