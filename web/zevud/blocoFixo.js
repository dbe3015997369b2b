// The paragraph holding the caret, held at the height it is laid out at.
// Any change inside a top-level block makes WebKit lay the whole editor out
// again: every block of a long document is walked, every float pair of the
// page grid placed anew and every block beside a float laid out again, for
// a key that changed one line. A block of fixed size whose content is laid
// out on its own (paginas.css) is where such a layout stops, so a key typed
// in it lays out that paragraph alone. Only a paragraph drawn as a flow root
// clear of every band (`hf-raiz`, layoutPagina.js) is held: nothing beside
// it but the zero-wide float of its page's body, so its width and place do
// not follow its lines. Its text is checked after every update: once its
// lines end elsewhere (a line more or less, a taller letter) it is let go
// at once, before the frame, and laid out with the editor, and held again
// at its new height right after that frame is drawn.
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { fatorZoom } from './decoracoesDeBlocos.js';

/** Class of the held paragraph; its height in `--hf-altura`. */
export const CLASSE_BLOCO_FIXO = 'hf-fixo';
const PROPRIEDADE_ALTURA = '--hf-altura';
/** ms without an update before the caret's paragraph is held. */
const PAUSA_FIXAR_MS = 250;
/** Difference, in layout px, under which the text's end stands where it stood. */
const TOLERANCIA_PX = 0.01;

const chaveBlocoFixo = new PluginKey('hfFixo');

/** The element of the top-level paragraph holding the selection's head, when it may be held. */
function paragrafoFixavel(view) {
  const { $head } = view.state.selection;
  if ($head.depth < 1) return null;
  const el = view.nodeDOM($head.before(1));
  if (!(el instanceof HTMLElement) || el.parentNode !== view.dom) return null;
  if (!el.classList.contains('hf-raiz') || el.classList.contains('hf-adiado') || el.getClientRects().length === 0) return null;
  return el;
}

/**
 * Where the text of `el` ends, in layout px below its top (the lowest of
 * its boxes), or null when it holds none.
 */
export function fimDoTexto(el) {
  const faixa = el.ownerDocument.createRange();
  faixa.selectNodeContents(el);
  let fim = -Infinity;
  for (const caixa of faixa.getClientRects()) if (caixa.height > 0 || caixa.width > 0) fim = Math.max(fim, caixa.bottom);
  if (!Number.isFinite(fim)) return null;
  return (fim - el.getBoundingClientRect().top) / fatorZoom(el.parentElement ?? el);
}

/** The extension that holds the caret's paragraph (main editor only). */
export const blocoFixo = Extension.create({
  name: 'hfFixo',
  addProseMirrorPlugins() {
    return [new Plugin({
      key: chaveBlocoFixo,
      view: (view) => {
        const s = { fixo: null, relogio: null, quadro: 0 };
        // Classes and styles written outside the editor view's watch, which
        // would otherwise read the paragraph back from the page.
        const semVigia = (fn) => {
          view.domObserver.stop();
          try {
            fn();
          } finally {
            view.domObserver.start();
          }
        };
        function soltar() {
          const f = s.fixo;
          s.fixo = null;
          if (!f) return;
          semVigia(() => {
            f.el.classList.remove(CLASSE_BLOCO_FIXO);
            f.el.style.removeProperty(PROPRIEDADE_ALTURA);
          });
        }
        function fixar() {
          if (view.isDestroyed) return;
          const el = paragrafoFixavel(view);
          if (el && s.fixo?.el === el) return;
          soltar();
          if (!el) return;
          const altura = el.getBoundingClientRect().height / fatorZoom(view.dom);
          const fim = fimDoTexto(el);
          if (!(altura > 0) || fim === null) return;
          semVigia(() => {
            el.style.setProperty(PROPRIEDADE_ALTURA, `${altura}px`);
            el.classList.add(CLASSE_BLOCO_FIXO);
          });
          s.fixo = { el, fim };
        }
        function agendar(logo) {
          clearTimeout(s.relogio);
          s.relogio = null;
          if (logo) {
            if (s.quadro) return;
            s.quadro = requestAnimationFrame(() => {
              s.quadro = 0;
              s.relogio = setTimeout(fixar, 0);
            });
            return;
          }
          if (s.quadro) return;
          s.relogio = setTimeout(fixar, PAUSA_FIXAR_MS);
        }
        /**
         * Lets the held paragraph go when it can no longer be held where it
         * stands, or when its text ends elsewhere than when it was held:
         * its height then is no longer the one its text takes. True when it
         * was let go.
         */
        function conferir() {
          const f = s.fixo;
          if (!f) return false;
          const { el } = f;
          if (el.isConnected && el.parentNode === view.dom && el.classList.contains('hf-raiz') && !el.classList.contains('hf-adiado')) {
            const fim = fimDoTexto(el);
            if (fim !== null && Math.abs(fim - f.fim) < TOLERANCIA_PX) return false;
          }
          soltar();
          return true;
        }
        // A new width of the text column lays the paragraph's lines out anew.
        let largura = null;
        const observador = new ResizeObserver((entradas) => {
          const l = entradas[entradas.length - 1].contentRect.width;
          if (largura !== null && l !== largura && !view.isDestroyed) {
            soltar();
            agendar(false);
          }
          largura = l;
        });
        observador.observe(view.dom);
        return {
          update: (v, anterior) => {
            // Before the frame is drawn, and before the page view reads
            // where the paragraph ends (layoutPagina.js). A paragraph let
            // go, or typed in while another is held (or none), is held
            // right after the frame that shows the key: held only once the
            // keys pause, none of a quick typist's keys would find it held.
            const solto = conferir();
            const { $head } = v.state.selection;
            const digitado = v.state.doc !== anterior.doc && $head.depth >= 1 && s.fixo?.el !== v.nodeDOM($head.before(1));
            agendar(solto || digitado);
          },
          // The editor's watch is stopped for good by then: started again
          // around a last write, it would follow a view that is gone.
          destroy: () => {
            clearTimeout(s.relogio);
            cancelAnimationFrame(s.quadro);
            observador.disconnect();
            s.fixo = null;
          },
        };
      },
    })];
  },
});
