// The live side of the ribbon and status bar: the refresh of every stateful
// control from the active editor, the font name and size fields, the spin
// fields of the layout tab, the style gallery's buttons and the format
// painter's second half.
import { marcarAtivos } from '../shared/moldura.js';
import { effectiveLeftIndentCm } from './modelo.js';
import {
  DEFAULT_FONT, DEFAULT_SIZE, alinhamentoImagem, applyStyle, currentStyle, setFontSizePt, STYLE_GALLERY,
} from './formatacao.js';
import { comVirgula, primeiraFamilia } from './comandos.js';

const PASSO_GALERIA = 140;
/** Keys closer together than this are a burst: the ribbon and status bar wait for its end (see `agendar`). */
const RAJADA_FAIXA_MS = 150;
const MAX_TAMANHO = 1639;

/** A spin field's text: the value rounded to two decimals, a decimal comma, a blank and the unit. */
export function textoSpin(valor, unidade) {
  const v = Math.round((Number(valor) || 0) * 100) / 100;
  return `${comVirgula(v)} ${unidade}`;
}

/** The number before the unit (comma or point); 0 when unreadable. */
export function lerSpin(texto) {
  const m = /-?\d+(?:[.,]\d+)?/.exec(String(texto ?? ''));
  return m ? Number(m[0].replace(',', '.')) : 0;
}

/** A typed font size, or null when it is not above 0 and below 1639. */
export function lerTamanho(texto) {
  const n = Number(String(texto ?? '').trim().replace(',', '.'));
  return Number.isFinite(n) && n > 0 && n < MAX_TAMANHO ? n : null;
}

/** Words of a text: its runs of non-blank characters. */
export const contarPalavras = (texto) => (String(texto).match(/\S+/g) ?? []).length;

/** Largest header or footer distance from the page edge, in cm. */
export const MAX_DISTANCIA_CM = 8;

const SPINS = Object.freeze({
  indLeft: { unidade: 'cm', aplicar: (e, v) => e.chain().focus().setIndentCm('left', v).run() },
  indRight: { unidade: 'cm', aplicar: (e, v) => e.chain().focus().setIndentCm('right', v).run() },
  spBefore: { unidade: 'pt', aplicar: (e, v) => e.chain().focus().setSpaceBefore(v).run() },
  spAfter: { unidade: 'pt', aplicar: (e, v) => e.chain().focus().setSpaceAfter(v).run() },
  hfDistH: { unidade: 'cm', max: MAX_DISTANCIA_CM, aplicar: (_e, v, app) => app.cabecalho.setDistance('headerDist', v) },
  hfDistF: { unidade: 'cm', max: MAX_DISTANCIA_CM, aplicar: (_e, v, app) => app.cabecalho.setDistance('footerDist', v) },
});

/** A spin field's value from its text: 0 when unreadable, never below 0 nor above the field's `max`. */
export function valorSpin(texto, max = Infinity) {
  return Math.min(max, Math.max(0, lerSpin(texto)));
}

/**
 * The ribbon's live side for the page's application object `app` inside
 * the frame's root element `raiz`. Returns `refreshRibbon`, its per-frame
 * form `agendar`, and `outros` for the frame's clicks on the page's own
 * attributes.
 */
export function criarFaixa(app, raiz) {
  const $ = (id) => raiz.querySelector(`#${id}`);
  const contagem = { doc: null, palavras: 0 };
  const focado = (el) => el && el.ownerDocument.activeElement === el;

  function blocoAtual(e) {
    return e.isActive('heading') ? e.getAttributes('heading') : e.getAttributes('paragraph');
  }

  function alinhamento(e) {
    const imagem = alinhamentoImagem(e);
    if (imagem) return imagem;
    return ['center', 'right', 'justify'].find((a) => e.isActive({ textAlign: a })) ?? 'left';
  }

  function refreshRibbon() {
    const e = app.ativo();
    if (!e || e.isDestroyed) return;
    const a = alinhamento(e);
    marcarAtivos(raiz, {
      bold: e.isActive('bold'),
      italic: e.isActive('italic'),
      underline: e.isActive('underline'),
      strike: e.isActive('strike'),
      sub: e.isActive('subscript'),
      sup: e.isActive('superscript'),
      bullets: e.isActive('bulletList'),
      numbering: e.isActive('orderedList'),
      alignLeft: a === 'left',
      alignCenter: a === 'center',
      alignRight: a === 'right',
      alignJustify: a === 'justify',
      spell: e.view.dom.getAttribute('spellcheck') !== 'false',
      always: true,
    });

    const estilo = e.getAttributes('textStyle');
    const bloco = blocoAtual(e);
    const nome = $('fontName');
    if (nome && !focado(nome)) {
      nome.value = primeiraFamilia(estilo.fontFamily) || primeiraFamilia(bloco.markFont) || `${DEFAULT_FONT} (Corpo)`;
    }
    const tamanho = $('fontSize');
    if (tamanho && !focado(tamanho)) {
      const n = parseFloat(estilo.fontSize);
      tamanho.value = comVirgula(Number.isFinite(n) && n > 0 ? n : (bloco.markSize ?? DEFAULT_SIZE));
    }
    const valores = {
      indLeft: effectiveLeftIndentCm(bloco),
      indRight: bloco.indentRightCm ?? 0,
      spBefore: bloco.spaceBefore ?? 0,
      spAfter: bloco.spaceAfter ?? 8,
    };
    for (const [id, v] of Object.entries(valores)) {
      const campo = $(id);
      if (campo && !focado(campo)) campo.value = textoSpin(v, SPINS[id].unidade);
    }

    const marca = e.getAttributes('charStyle').name;
    const atual = currentStyle(e);
    for (const item of raiz.querySelectorAll('#galleryItems [data-style]')) {
      const entrada = STYLE_GALLERY.find((x) => x.id === item.dataset.style);
      item.classList.toggle('active', entrada?.kind === 'c' ? marca === entrada.id : item.dataset.style === atual);
    }

    app.moldura.mostrarContextual('table', e.isActive('table'));

    // Counts and page status always come from the main editor.
    const principal = app.vista.editor;
    if (contagem.doc !== principal.state.doc) {
      contagem.doc = principal.state.doc;
      contagem.palavras = app.vista.documentCounts().words;
    }
    const { from, to, empty } = principal.state.selection;
    const palavras = $('stWords');
    if (palavras) {
      palavras.textContent = empty
        ? `${contagem.palavras} palavras`
        : `${contarPalavras(principal.state.doc.textBetween(from, to, ' ', ' '))} de ${contagem.palavras} palavras`;
    }
    const pagina = $('stPage');
    // While the pages are still being laid out, the count so far and a
    // note saying so, with the share of the document laid out until then.
    if (pagina) {
      const parte = app.vista.progressoPaginacao?.() ?? 1;
      const nota = parte < 1 ? ` (paginando… ${Math.floor(parte * 100)} %)` : ' (paginando…)';
      pagina.textContent = `Página ${app.vista.currentPage()} de ${app.vista.pageCount()}${app.vista.paginado() ? '' : nota}`;
    }

    app.busca?.refreshFindInfo();
    if (app.regua && !app.regua.isDragging()) app.regua.update();

    for (const [cmd, pode] of [['undo', e.can().undo()], ['redo', e.can().redo()]]) {
      for (const b of raiz.querySelectorAll(`.qbtn[data-cmd="${cmd}"]`)) b.disabled = !pode;
    }
  }

  const quadro = { pedido: 0, relogio: 0, rajada: 0 };
  function refrescarAgora() {
    cancelAnimationFrame(quadro.pedido);
    clearTimeout(quadro.relogio);
    clearTimeout(quadro.rajada);
    quadro.pedido = 0;
    quadro.relogio = 0;
    quadro.rajada = 0;
    refreshRibbon();
  }
  /**
   * refreshRibbon once however often asked: after the next frame is drawn
   * (the frame shows the edit first, the ribbon and status bar follow in
   * the next); for `transacao` typing (the document changed, the caret
   * alone), once the keys pause RAJADA_FAIXA_MS, as the spreadsheet tells
   * its bars: a burst of keys does not read the caret's page and counts on
   * every key. A notice without a transaction (the pages being laid out
   * again after a key) waits for the burst's end as well.
   */
  function agendar(transacao = null) {
    if (quadro.pedido || quadro.relogio) return;
    if (transacao?.docChanged && transacao.selection.empty) {
      clearTimeout(quadro.rajada);
      quadro.rajada = setTimeout(refrescarAgora, RAJADA_FAIXA_MS);
      return;
    }
    if (!transacao && quadro.rajada) return;
    quadro.pedido = requestAnimationFrame(() => {
      quadro.pedido = 0;
      quadro.relogio = setTimeout(refrescarAgora, 0);
    });
  }

  function applySpinField(id) {
    const campo = $(id);
    const spin = SPINS[id];
    if (!campo || !spin) return;
    const v = valorSpin(campo.value, spin.max);
    campo.value = textoSpin(v, spin.unidade);
    spin.aplicar(app.ativo(), v, app);
  }

  function ligarCampos() {
    const nome = $('fontName');
    const tamanho = $('fontSize');
    for (const campo of [nome, tamanho]) {
      campo?.addEventListener('focus', () => campo.select());
      campo?.addEventListener('keydown', (ev) => {
        if (ev.key === 'Escape') {
          ev.preventDefault();
          refreshRibbon();
          app.ativo().commands.focus();
        } else if (ev.key === 'Enter') {
          ev.preventDefault();
          if (campo === nome) {
            const familia = campo.value.trim();
            if (familia) app.ativo().chain().focus().setFontFamily(familia).run();
          } else {
            const pt = lerTamanho(campo.value);
            if (pt !== null) setFontSizePt(app.ativo(), pt);
          }
          app.ativo().commands.focus();
          refreshRibbon();
        }
      });
    }
    for (const id of Object.keys(SPINS)) {
      const campo = $(id);
      campo?.addEventListener('change', () => applySpinField(id));
      campo?.addEventListener('keydown', (ev) => {
        if (ev.key !== 'Enter') return;
        ev.preventDefault();
        applySpinField(id);
        app.ativo().commands.focus();
      });
    }
    // The format painter applies on the next mouse-up over a selection.
    app.vista.editor.view.dom.addEventListener('mouseup', () => setTimeout(aplicarPincel, 0));
  }

  function aplicarPincel() {
    const p = app.visao.painter;
    const e = app.vista.editor;
    if (!p) return;
    // The selection the mouse just made may not have reached the editor yet
    // (its selection event comes later on a busy machine): read it now.
    e.view.domObserver.flush();
    if (e.state.selection.empty) return;
    const cadeia = e.chain().focus();
    if (p.fontFamily) cadeia.setFontFamily(p.fontFamily);
    if (p.fontSize) cadeia.setFontSize(p.fontSize);
    if (p.color) cadeia.setColor(p.color);
    for (const marca of ['bold', 'italic', 'underline', 'strike']) if (p[marca]) cadeia.setMark(marca);
    cadeia.run();
    app.visao.painter = null;
    for (const b of raiz.querySelectorAll('[data-cmd="painter"]')) b.classList.remove('active');
    refreshRibbon();
  }

  /** Clicks on the gallery and the spin arrows (the frame hands over what it does not know). */
  function outros(ev) {
    const alvo = ev.target instanceof Element ? ev.target : null;
    if (!alvo) return;
    const estilo = alvo.closest('#galleryItems [data-style]');
    if (estilo) {
      applyStyle(app.ativo(), estilo.dataset.style);
      refreshRibbon();
      return;
    }
    const rolar = alvo.closest('[data-gal]');
    if (rolar) {
      $('galleryItems')?.scrollBy({ top: Number(rolar.dataset.gal) * PASSO_GALERIA, behavior: 'smooth' });
      return;
    }
    const seta = alvo.closest('[data-spin]');
    if (seta) {
      const campo = $(seta.dataset.spin);
      if (!campo) return;
      const passo = Number(campo.dataset.step) || 1;
      const v = Math.max(0, lerSpin(campo.value) + Number(seta.dataset.dir) * passo);
      campo.value = textoSpin(v, campo.dataset.unit);
      applySpinField(seta.dataset.spin);
    }
  }

  return { refreshRibbon, agendar, applySpinField, ligarCampos, outros };
}
