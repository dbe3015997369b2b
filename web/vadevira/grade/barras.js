// The grid's own scroll bars: arrows that repeat while held, a thumb to
// drag, a track that pages towards a click. Methods of GridView.
import { METRICA } from './tema.js';

const PASSO = { v: 60, h: 72 };
const ATRASO_REPETICAO = 350;
const INTERVALO_REPETICAO = 40;
const FRACAO_PAGINA = 0.9;
const THUMB_MIN = 20;

function elemento(doc, classe, pai) {
  const e = doc.createElement('div');
  e.className = classe;
  pai.appendChild(e);
  return e;
}

export const metodosBarras = {
  /** Builds both bars and the corner inside the host. */
  criarBarras() {
    const doc = this.host.ownerDocument;
    this.barras = {};
    for (const [eixo, antes, depois] of [['v', 'up', 'dn'], ['h', 'lf', 'rt']]) {
      const barra = elemento(doc, `sb sb-${eixo}`, this.host);
      const a = elemento(doc, `sba ${antes}`, barra);
      const track = elemento(doc, 'sbtrack', barra);
      const thumb = elemento(doc, 'sbthumb', track);
      const b = elemento(doc, `sba ${depois}`, barra);
      this.barras[eixo] = { barra, track, thumb, pos: 0, tam: 0, trilho: 0, conteudo: 0, vista: 0 };
      this.ligarSeta(a, eixo, -1);
      this.ligarSeta(b, eixo, 1);
      this.ligarTrilho(eixo);
    }
    this.canto = elemento(doc, 'sb-corner', this.host);
  },

  // Scrolls one axis by `d` sheet pixels.
  rolarEixo(eixo, d) {
    if (eixo === 'v') this.scrollTo(this.scrollX, this.scrollY + d);
    else this.scrollTo(this.scrollX + d, this.scrollY);
  },

  ligarSeta(botao, eixo, sentido) {
    const win = this.host.ownerDocument.defaultView;
    this.ouvir(botao, 'mousedown', (e) => {
      if (e.button !== 0) return;
      e.preventDefault();
      e.stopPropagation();
      botao.classList.add('pressed');
      const passo = () => this.rolarEixo(eixo, sentido * PASSO[eixo]);
      passo();
      let repetir = null;
      const espera = win.setTimeout(() => { repetir = win.setInterval(passo, INTERVALO_REPETICAO); }, ATRASO_REPETICAO);
      const soltar = () => {
        win.clearTimeout(espera);
        if (repetir) win.clearInterval(repetir);
        botao.classList.remove('pressed');
        win.removeEventListener('mouseup', soltar, true);
      };
      win.addEventListener('mouseup', soltar, true);
    });
  },

  ligarTrilho(eixo) {
    const b = this.barras[eixo];
    const win = this.host.ownerDocument.defaultView;
    const v = eixo === 'v';
    this.ouvir(b.thumb, 'mousedown', (e) => {
      if (e.button !== 0) return;
      e.preventDefault();
      e.stopPropagation();
      const inicio = v ? e.clientY : e.clientX;
      const scroll0 = v ? this.scrollY : this.scrollX;
      b.thumb.classList.add('dragging');
      const mover = (ev) => {
        const folga = b.trilho - b.tam;
        if (folga <= 0 || b.conteudo <= b.vista) return;
        const fracao = ((v ? ev.clientY : ev.clientX) - inicio) / folga;
        const alvo = scroll0 + fracao * (b.conteudo - b.vista);
        if (v) this.scrollTo(this.scrollX, alvo);
        else this.scrollTo(alvo, this.scrollY);
      };
      const soltar = () => {
        b.thumb.classList.remove('dragging');
        win.removeEventListener('mousemove', mover, true);
        win.removeEventListener('mouseup', soltar, true);
      };
      win.addEventListener('mousemove', mover, true);
      win.addEventListener('mouseup', soltar, true);
    });
    this.ouvir(b.track, 'mousedown', (e) => {
      if (e.button !== 0 || e.target !== b.track) return;
      e.preventDefault();
      e.stopPropagation();
      const caixa = b.track.getBoundingClientRect();
      const p = v ? e.clientY - caixa.top : e.clientX - caixa.left;
      this.rolarEixo(eixo, (p < b.pos ? -1 : 1) * FRACAO_PAGINA * b.vista);
    });
  },

  /** Sizes and places both thumbs from the scroll position and the extent. */
  updateScrollbars() {
    if (!this.barras) return;
    const ext = this.extent();
    const z = this.zoom;
    const t = METRICA.barra;
    const dados = {
      v: { conteudo: ext.y - this.frozenH, vista: (this.h - this.hdrHeight() - t) / z, scroll: this.scrollY, trilho: this.h - 3 * t },
      h: { conteudo: ext.x - this.frozenW, vista: (this.w - this.hdrW - t) / z, scroll: this.scrollX, trilho: this.w - 3 * t },
    };
    for (const eixo of ['v', 'h']) {
      const b = this.barras[eixo];
      const d = dados[eixo];
      const trilho = Math.max(0, d.trilho);
      const tam = Math.min(trilho, Math.max(THUMB_MIN, Math.min(trilho, (d.vista / d.conteudo) * trilho)));
      const pos = d.conteudo > d.vista ? Math.min(trilho - tam, (d.scroll / (d.conteudo - d.vista)) * (trilho - tam)) : 0;
      Object.assign(b, { pos, tam, trilho, conteudo: d.conteudo, vista: d.vista });
      const prop = eixo === 'v' ? ['top', 'height'] : ['left', 'width'];
      b.thumb.style[prop[0]] = `${Math.max(0, pos)}px`;
      b.thumb.style[prop[1]] = `${tam}px`;
    }
  },
};
