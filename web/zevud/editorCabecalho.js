// The floating header/footer editor: a small second editor with the body's
// schema, laid exactly over the header or footer of one page, with its tool
// bar. What is typed goes into the header/footer set at once and reaches
// every page 140 ms after typing stops.
import { Editor } from '@tiptap/core';
import { Selection } from '@tiptap/pm/state';
import { esc, icon, openMenu } from '../shared/uiComum.js';
import { isDesktop } from '../shared/io.js';
import { PX_PER_CM, cloneJson, contentWidthPx, isEmptyBlocks } from './modelo.js';
import {
  PassoConjunto, campoDoConjunto, conteudoCampo, headerTable, pageNumberParagraph, passosDoConjunto, removePageNumbers,
} from './edicaoCabecalho.js';
import { acertarTamanhosDesenhados } from './imagens.js';
import { textoSpin } from './faixa.js';

const ESPERA_DEVOLUCAO = 140;
// Quiet after the last scroll event before the bands on screen are told.
const ESPERA_FAIXAS = 200;
const ALTURA_BARRA = 34;
const LARGURA_BARRA = 500;

// Where a mouse-down never closes the edit.
const FORA_DO_FECHAMENTO = '.hf-ed, .hf-bar, .menu, .popup, .overlay, .rm-first-page-header, .rm-page-header, .rm-page-footer';

const SEP = '<span class="hf-sep"></span>';

/** A box on screen as [left, top, width, height] in whole px. */
const caixaNaTela = (r) => [r.left, r.top, r.width, r.height].map(Math.round);

function barraHtml(temImagem) {
  const b = (cmd, conteudo, dica, ativo) => `<button type="button" data-cmd="${cmd}"${ativo ? ` data-active="${ativo}"` : ''} title="${esc(dica)}">${conteudo}</button>`;
  const s = (nome) => icon(nome, 'S');
  return '<span class="hf-label"></span>'
    + b('bold', s('bold'), 'Negrito', 'bold') + b('italic', s('italic'), 'Itálico', 'italic')
    + b('underline', s('underline'), 'Sublinhado', 'underline') + SEP
    + b('alignLeft', s('alignLeft'), 'Alinhar à esquerda', 'alignLeft') + b('alignCenter', s('alignCenter'), 'Centralizar', 'alignCenter')
    + b('alignRight', s('alignRight'), 'Alinhar à direita', 'alignRight') + SEP
    + b('shrink', s('shrink'), 'Reduzir fonte') + b('grow', s('grow'), 'Aumentar fonte') + SEP
    + (temImagem ? b('hfImage', `${s('picture')} Imagem`, 'Inserir imagem (logomarca)') + b('imgSize', 'Tamanho', 'Tamanho da imagem selecionada (largura e altura)') : '')
    + '<button type="button" data-menu="hfPageNum" title="Inserir número de página">Nº de página</button>'
    + '<button type="button" data-menu="hfTable" title="Inserir tabela (por exemplo logomarca à esquerda e endereço à direita)">Tabela</button>' + SEP
    + '<button type="button" class="hf-fechar" data-cmd="hfClose" title="Fechar Cabeçalho e Rodapé (Esc)">Fechar Cabeçalho e Rodapé</button>';
}

/**
 * The header/footer editor over the context `ctx`: principal (the main
 * editor), wrap (the page frame), scroll, hf (the live set), page and zoom
 * (getters), makeExtensions, teclado (view, event), insertImageFile,
 * changed, active (editor or null), state.
 */
export function criarEditorCabecalho(ctx) {
  const doc = ctx.wrap.ownerDocument;
  const s = { aberto: null, relogio: null };
  const dom = ctx.principal.view.dom;

  function label() {
    if (!s.aberto) return '';
    const base = s.aberto.kind === 'header' ? 'Cabeçalho' : 'Rodapé';
    if (!ctx.hf.diffFirst) return base;
    return `${base} — ${s.aberto.variant === 'first' ? 'Primeira Página' : 'Demais Páginas'}`;
  }

  function refreshLabel() {
    const el = s.aberto?.bar.querySelector('.hf-label');
    if (el) el.textContent = label();
  }

  const blocos = (ed) => {
    const lista = ed.getJSON().content ?? [];
    return isEmptyBlocks(lista) ? [] : lista;
  };

  /**
   * The header or footer bands of the page view, in page order. The first
   * page's header comes after the page breaks in the document's order: it
   * is taken first.
   */
  function bandas(kind) {
    if (kind === 'header') return [...dom.querySelectorAll('.rm-first-page-header'), ...dom.querySelectorAll('.rm-page-break .rm-page-header')];
    return [...dom.querySelectorAll('[data-rm-pagination] > .rm-page-break')]
      .map((quebra) => quebra.querySelector('.rm-page-footer')).filter(Boolean);
  }

  /** The displayed header or footer of band `indice` of `kind`, preferring the variant's; null when there is none. */
  function naBanda(kind, variant, indice) {
    const banda = bandas(kind)[indice];
    if (!banda) return null;
    const visiveis = [...banda.querySelectorAll('.hf-root')].filter((el) => el.getClientRects().length > 0);
    const classe = variant === 'first' ? 'hf-v-first' : 'hf-v-rest';
    return visiveis.find((el) => el.classList.contains(classe)) ?? visiveis[0] ?? null;
  }

  /**
   * The page element the edit covers, or null: the band it was opened on
   * (`indice`, a double click on a later page) while it is shown, else the
   * first page showing that variant.
   */
  function alvo(kind, variant, indice = null) {
    if (indice !== null) {
      const el = naBanda(kind, variant, indice);
      if (el) return el;
    }
    const primeira = variant === 'first' || !ctx.hf.diffFirst;
    let candidatos;
    if (kind === 'header') {
      candidatos = primeira
        ? dom.querySelectorAll('.rm-first-page-header .hf-root')
        : dom.querySelectorAll('.rm-page-break .rm-page-header .hf-root');
    } else {
      const quebra = dom.querySelectorAll('[data-rm-pagination] > .rm-page-break')[primeira ? 0 : 1];
      candidatos = quebra ? quebra.querySelectorAll('.rm-page-footer .hf-root') : [];
    }
    const visiveis = [...candidatos].filter((el) => el.getClientRects().length > 0);
    const classe = variant === 'first' ? 'hf-v-first' : 'hf-v-rest';
    return (ctx.hf.diffFirst && visiveis.find((el) => el.classList.contains(classe))) || visiveis[0] || candidatos[0] || null;
  }

  function posicionarBarra() {
    const a = s.aberto;
    if (!a) return;
    const quadro = a.host.getBoundingClientRect();
    const area = ctx.scroll.getBoundingClientRect();
    const altura = a.bar.offsetHeight || ALTURA_BARRA;
    const largura = a.bar.offsetWidth || LARGURA_BARRA;
    let topo = a.kind === 'header' ? quadro.bottom + 8 : quadro.top - altura - 8;
    topo = Math.max(area.top + 4, Math.min(area.bottom - altura - 4, topo));
    const esquerda = Math.max(area.left + 4, Math.min(area.right - 22 - largura, quadro.left));
    a.bar.style.top = `${Math.round(topo)}px`;
    a.bar.style.left = `${Math.round(esquerda)}px`;
  }

  function reposition() {
    const a = s.aberto;
    if (!a) return;
    const z = ctx.zoom() / 100;
    const page = ctx.page();
    const el = alvo(a.kind, a.variant, a.indice);
    if (el) {
      const r = el.getBoundingClientRect();
      const base = dom.getBoundingClientRect();
      a.host.style.left = `${(r.left - base.left) / z}px`;
      a.host.style.top = `${(r.top - base.top) / z}px`;
      a.host.style.minHeight = `${Math.max(22, r.height / z)}px`;
    } else {
      a.host.style.left = `${Math.round(page.left * PX_PER_CM)}px`;
      a.host.style.top = a.kind === 'header'
        ? `${Math.round(ctx.hf.headerDist * PX_PER_CM)}px`
        : `${(dom.offsetHeight || 1123) - Math.round(ctx.hf.footerDist * PX_PER_CM) - 40}px`;
      a.host.style.minHeight = '22px';
    }
    a.host.style.width = `${contentWidthPx(page)}px`;
    posicionarBarra();
  }

  const duasVezes = () => requestAnimationFrame(() => { reposition(); requestAnimationFrame(reposition); });

  // Only an edit changes the document: opening and closing leave it as it was.
  function devolver() {
    const a = s.aberto;
    if (!a?.editado) return;
    ctx.hf[campoDoConjunto(a.kind, a.variant)] = blocos(a.ed);
    ctx.changed();
    duasVezes();
  }

  /** Opens an edit of `kind` on `variant`; `indice`, the band of a double click, is the page it covers. */
  function open(kind, variant = 'rest', indice = null) {
    const v = ctx.hf.diffFirst ? variant : 'rest';
    if (s.aberto) {
      if (s.aberto.kind === kind && s.aberto.variant === v) {
        if (indice !== null && indice !== s.aberto.indice) {
          s.aberto.indice = indice;
          reposition();
        }
        s.aberto.ed.view.focus();
        return;
      }
      close();
    }
    const host = doc.createElement('div');
    host.className = `hf-ed ${kind}`;
    const box = doc.createElement('div');
    box.className = 'hf-ed-box';
    host.append(box);
    ctx.wrap.append(host);
    const bar = doc.createElement('div');
    bar.className = 'hf-bar';
    bar.innerHTML = barraHtml(Boolean(ctx.insertImageFile));
    // Inside the page's frame, whose click dispatch runs the bar's commands.
    (ctx.wrap.closest('#app') ?? doc.body).append(bar);
    const lista = ctx.hf[campoDoConjunto(kind, v)];
    const imagem = (transferencia) => {
      const arquivo = [...(transferencia?.files ?? [])].find((f) => f.type.startsWith('image/'));
      if (!arquivo || !ctx.insertImageFile) return false;
      ctx.insertImageFile(arquivo);
      return true;
    };
    const ed = new Editor({
      element: { mount: box },
      extensions: ctx.makeExtensions(),
      content: { type: 'doc', content: isEmptyBlocks(lista) ? [{ type: 'paragraph' }] : cloneJson(lista) },
      editorProps: {
        attributes: { spellcheck: 'true', lang: 'pt-BR' },
        handleKeyDown: (view, evento) => {
          if (evento.key === 'Escape') {
            evento.preventDefault();
            close();
            return true;
          }
          return ctx.teclado(view, evento);
        },
        handlePaste: (_view, evento) => imagem(evento.clipboardData),
        handleDrop: (_view, evento) => imagem(evento.dataTransfer),
      },
    });
    const aberto = { kind, variant: v, indice, ed, host, box, bar, editado: false };
    s.aberto = aberto;
    ed.on('update', () => {
      aberto.editado = true;
      acertarTamanhosDesenhados(ed);
      ctx.hf[campoDoConjunto(kind, v)] = blocos(ed);
      clearTimeout(s.relogio);
      s.relogio = setTimeout(() => {
        s.relogio = null;
        devolver();
      }, ESPERA_DEVOLUCAO);
    });
    doc.body.classList.add('hf-editing');
    ctx.active(ed);
    refreshLabel();
    reposition();
    duasVezes();
    // The caret at the end, then the focus: focusing a new editor from inside
    // one of its own commands lets WebKit's focus handling apply a change
    // first, and the command's own change then no longer fits the document.
    ed.view.dispatch(ed.state.tr.setSelection(Selection.atEnd(ed.state.doc)));
    ed.view.focus();
    ctx.state();
    // A console line the host prints in its diagnostic mode only: the band
    // covered (its index among that kind's, when opened on one), the view's
    // scroll and the frame's box on screen.
    const quadro = host.getBoundingClientRect();
    console.info(`zevud: cabecalho ${JSON.stringify({
      parte: kind, variante: v, texto: ed.getText(), indice, rolagem: Math.round(ctx.scroll.scrollTop), caixa: caixaNaTela(quadro),
    })}`);
  }

  function close() {
    const a = s.aberto;
    if (!a) return;
    devolver();
    s.aberto = null;
    clearTimeout(s.relogio);
    s.relogio = null;
    ctx.active(null);
    a.ed.destroy();
    a.host.remove();
    a.bar.remove();
    doc.body.classList.remove('hf-editing');
    if (a.editado) ctx.changed();
    ctx.state();
    // WebKitGTK brings the body's caret into view when the body takes the
    // focus back: the view stays where the edit was.
    const rolagem = ctx.scroll.scrollTop;
    ctx.principal.view.focus();
    const manter = () => { if (!s.aberto) ctx.scroll.scrollTop = rolagem; };
    manter();
    requestAnimationFrame(manter);
  }

  function setVariant(variant) {
    const a = s.aberto;
    if (!a || !ctx.hf.diffFirst || a.variant === variant) return;
    const { kind } = a;
    close();
    open(kind, variant);
  }

  const BANDA = '.rm-first-page-header, .rm-page-header, .rm-page-footer';
  const bandaDe = (e) => {
    const area = e.target instanceof Element ? e.target.closest(BANDA) : null;
    return area && dom.contains(area) ? area : null;
  };
  // A mouse-down on a page's header or footer belongs to the double click:
  // the editor would read it as a click into the body beside the band and
  // move the caret (and the view) there, and the next key would replace text.
  ctx.wrap.addEventListener('mousedown', (e) => {
    if (!bandaDe(e)) return;
    e.preventDefault();
    e.stopPropagation();
  }, true);
  // A double click on a page's header or footer opens it over that page, before the editor sees the click.
  ctx.wrap.addEventListener('dblclick', (e) => {
    const area = bandaDe(e);
    if (!area) return;
    e.preventDefault();
    e.stopPropagation();
    const kind = area.classList.contains('rm-page-footer') ? 'footer' : 'header';
    const indice = bandas(kind).indexOf(area);
    const primeira = indice === 0;
    open(kind, ctx.hf.diffFirst && primeira ? 'first' : 'rest', indice < 0 ? null : indice);
  }, true);
  // A mouse-down in the document, away from the edit, closes it.
  doc.addEventListener('mousedown', (e) => {
    if (!s.aberto || !(e.target instanceof Element)) return;
    if (e.target.closest(FORA_DO_FECHAMENTO)) return;
    if (dom.contains(e.target) || ctx.scroll.contains(e.target)) close();
  }, true);
  doc.defaultView.addEventListener('resize', reposition);
  ctx.scroll.addEventListener('scroll', posicionarBarra, { passive: true });
  // In the desktop program, once a scroll stops: a console line the host
  // prints in its diagnostic mode only, with the scroll and the header and
  // footer bands then on screen.
  if (isDesktop) {
    let espera = 0;
    ctx.scroll.addEventListener('scroll', () => {
      clearTimeout(espera);
      espera = setTimeout(linhaDasFaixas, ESPERA_FAIXAS);
    }, { passive: true });
  }
  function linhaDasFaixas() {
    const area = ctx.scroll.getBoundingClientRect();
    const faixas = [];
    for (const kind of ['header', 'footer']) {
      bandas(kind).forEach((banda, indice) => {
        const r = naBanda(kind, 'rest', indice)?.getBoundingClientRect();
        if (r && r.height > 0 && r.top >= area.top && r.bottom <= area.bottom) faixas.push({ parte: kind, indice, caixa: caixaNaTela(r) });
      });
    }
    console.info(`zevud: faixas ${JSON.stringify({ rolagem: Math.round(ctx.scroll.scrollTop), faixas })}`);
  }

  return {
    open,
    close,
    setVariant,
    isOpen: () => Boolean(s.aberto),
    current: () => (s.aberto ? { kind: s.aberto.kind, variant: s.aberto.variant, ed: s.aberto.ed } : null),
    reposition,
    label,
    refreshLabel,
  };
}

const PRESETS_NUMERO = Object.freeze([
  ['Rodapé — à direita (Página 1)', 'footer', 'right', false],
  ['Rodapé — centralizado (Página 1)', 'footer', 'center', false],
  ['Rodapé — à esquerda (Página 1)', 'footer', 'left', false],
  ['Rodapé — à direita (Página 1 de 5)', 'footer', 'right', true],
  ['Rodapé — centralizado (Página 1 de 5)', 'footer', 'center', true],
  ['Cabeçalho — à direita (Página 1)', 'header', 'right', false],
]);

/**
 * The header/footer commands and menus over the page's application object
 * (its `hf` editor, `vista`, `ciclo`, `ativo`, `toast`), and the page
 * operations behind them.
 */
export function tabelasCabecalho(app) {
  const conjunto = () => app.vista.hf;
  const aplicar = () => {
    app.vista.applyHeaderFooter();
    app.ciclo.markChanged();
  };
  const caretVariant = () => (conjunto().diffFirst && app.vista.currentPage() === 1 ? 'first' : 'rest');
  const openHeaderFooter = (kind, variant) => app.hf.open(kind, variant ?? caretVariant());
  function removeHeaderFooter(kind) {
    app.hf.close();
    const hf = conjunto();
    hf[campoDoConjunto(kind, 'rest')] = [];
    hf[campoDoConjunto(kind, 'first')] = [];
    aplicar();
    app.toast(kind === 'header' ? 'Cabeçalho removido' : 'Rodapé removido');
  }
  function addPageNumbers(kind, align, withTotal) {
    app.hf.close();
    const hf = conjunto();
    removePageNumbers(hf);
    for (const variant of ['rest', 'first']) {
      const campo = campoDoConjunto(kind, variant);
      hf[campo] = [...(hf[campo] ?? []), pageNumberParagraph(align, withTotal)];
    }
    aplicar();
  }
  function setDiffFirst(on) {
    const hf = conjunto();
    const atual = app.hf.current();
    hf.diffFirst = Boolean(on);
    if (!on && atual?.variant === 'first') {
      app.hf.close();
      app.vista.applyHeaderFooter();
      app.hf.open(atual.kind, 'rest');
    } else {
      app.vista.applyHeaderFooter();
      app.hf.refreshLabel();
    }
    app.ciclo.markChanged();
    refreshHeaderFooterControls();
  }
  function refreshHeaderFooterControls() {
    const raiz = document;
    const hf = conjunto();
    const caixa = raiz.querySelector('[data-chk="hfFirst"]');
    if (caixa) caixa.checked = Boolean(hf.diffFirst);
    raiz.querySelector('.hf-nav')?.closest('.group')?.classList.toggle('hidden', !hf.diffFirst);
    const variante = app.hf.current()?.variant;
    for (const [cmd, v] of [['hfVarFirst', 'first'], ['hfVarRest', 'rest']]) {
      for (const b of raiz.querySelectorAll(`[data-cmd="${cmd}"]`)) b.classList.toggle('active', variante === v);
    }
    for (const [id, campo] of [['hfDistH', 'headerDist'], ['hfDistF', 'footerDist']]) {
      const el = raiz.getElementById(id);
      if (el && raiz.activeElement !== el) el.value = textoSpin(hf[campo], 'cm');
    }
  }
  /** Sets the header's (`headerDist`) or footer's (`footerDist`) distance from the page edge, in cm, as one undo step of the active editor. */
  function setDistance(campo, cm) {
    const de = conjunto()[campo];
    if (de === cm) return;
    const e = app.ativo();
    e.view.dispatch(e.state.tr.step(new PassoConjunto(campo, de, cm)));
  }
  /** Applies the distance steps of an editor's transaction, made, undone or redone: the pages laid out again, the open editor moved with them. */
  function seguirPassos(tr) {
    const passos = passosDoConjunto(tr);
    if (!passos.length) return;
    for (const passo of passos) conjunto()[passo.campo] = passo.para;
    aplicar();
    app.hf.reposition();
    refreshHeaderFooterControls();
  }
  const noCursor = (conteudo) => app.ativo().chain().focus().insertContent(conteudo).run();

  const comandos = {
    headerDlg: () => openHeaderFooter('header'),
    footerDlg: () => openHeaderFooter('footer'),
    hfClose: () => app.hf.close(),
    hfGoHeader: () => openHeaderFooter('header', app.hf.current()?.variant),
    hfGoFooter: () => openHeaderFooter('footer', app.hf.current()?.variant),
    hfVarFirst: () => app.hf.setVariant('first'),
    hfVarRest: () => app.hf.setVariant('rest'),
  };
  const menus = {
    headerDlg: (ancora) => openMenu(ancora, [
      { label: 'Editar Cabeçalho', run: () => openHeaderFooter('header') },
      { label: 'Remover Cabeçalho', run: () => removeHeaderFooter('header') },
    ]),
    footerDlg: (ancora) => openMenu(ancora, [
      { label: 'Editar Rodapé', run: () => openHeaderFooter('footer') },
      { label: 'Remover Rodapé', run: () => removeHeaderFooter('footer') },
    ]),
    pageNumMenu: (ancora) => openMenu(ancora, [
      { header: 'Número de Página' },
      ...PRESETS_NUMERO.map(([label, kind, align, total]) => ({ label, run: () => addPageNumbers(kind, align, total) })),
      { sep: true },
      {
        label: 'Remover Números de Página',
        run: () => {
          app.hf.close();
          removePageNumbers(conjunto());
          aplicar();
        },
      },
    ]),
    hfPageNum: (ancora) => openMenu(ancora, [
      { header: 'Inserir no ponto do cursor' },
      ...[['Página 1', 'pageOfTotal', false], ['Página 1 de 5', 'pageOfTotal', true], ['Somente o número da página', 'number'], ['Total de páginas', 'total']]
        .map(([label, forma, total]) => ({ label, run: () => noCursor(conteudoCampo(forma === 'pageOfTotal' && !total ? 'page' : forma)) })),
    ]),
    hfTable: (ancora) => openMenu(ancora, [
      { header: 'Tabela sem bordas' },
      { label: 'Duas colunas (logomarca | endereço)', run: () => noCursor(headerTable(2, contentWidthPx(app.vista.page))) },
      { label: 'Três colunas (esquerda | centro | direita)', run: () => noCursor(headerTable(3, contentWidthPx(app.vista.page))) },
    ]),
  };
  return {
    comandos, menus, setDiffFirst, setDistance, seguirPassos, refreshHeaderFooterControls, caretVariant, removeHeaderFooter, addPageNumbers,
  };
}
