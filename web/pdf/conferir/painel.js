// The signature pane: the column at the right of the open PDF. Each opened
// document is verified here (offline) and shown as one compact card per
// signature; the whole detail opens in the result box. A check overtaken
// by a newer one, or by closing the document, changes nothing.
import { esc, icon } from '../../shared/uiComum.js';
import { ErroAssinatura } from '../assinatura/der.js';
import { conferirArquivo } from '../assinatura/conferencia.js';
import { VALIDADOR_ITI_HOST, classeSituacao, comoBytes, documentoDoTitular, mostrarConferencia } from './conferir.js';

export const TEXTOS_PAINEL = Object.freeze({
  vazio: 'Abra um PDF para ver as assinaturas dele aqui.',
  conferindo: 'Conferindo as assinaturas…',
  falha: 'Não foi possível conferir as assinaturas deste arquivo.',
  semAssinatura: 'Este PDF não tem assinatura digital.',
  detalhes: 'Ver detalhes completos…',
  acrescentar: 'Acrescentar minha assinatura…',
  assinar: 'Assinar este PDF…',
  nota: 'Conferência feita neste computador, sem internet: não consulta revogação e não substitui o validador oficial do ITI'
    + ` (${VALIDADOR_ITI_HOST}).`,
});

const PAUSA_PAINEL_MS = 30;
const TAG_CARTAO = Object.freeze({ ok: 'Íntegra', atencao: 'Íntegra, com observações', invalida: 'Inválida' });
const SELOS = Object.freeze({ 'icp-brasil': 'ICP-Brasil', govbr: 'gov.br (assinatura avançada, não é ICP-Brasil)' });
const FORMATO_DATA = new Intl.DateTimeFormat('pt-BR', { day: '2-digit', month: '2-digit', year: 'numeric', hour: '2-digit', minute: '2-digit' });

/** A declared signing time as "dd/mm/aaaa hh:mm" in the platform's pt-BR form, or "não informada". */
export function dataCartao(valor) {
  const d = valor instanceof Date ? valor : valor == null || valor === '' ? null : new Date(valor);
  return d && Number.isFinite(d.getTime()) ? FORMATO_DATA.format(d) : 'não informada';
}

/** {total, invalidas} of a verified file. */
export function resumoConferencia(conf) {
  const assinaturas = conf?.assinaturas ?? [];
  return { total: assinaturas.length, invalidas: assinaturas.filter((r) => r.situacao === 'invalida').length };
}

const pausa = (ms) => new Promise((ok) => { setTimeout(ok, ms); });

/**
 * The pane on the side column `el`. `opcoes.aoAssinar()` is run by its sign
 * buttons (shown only when given); `opcoes.aoMudar(resumo)` after every
 * change of state, with null or {total, invalidas}. `opcoes.esperar()`,
 * when given, is awaited before the engine starts (the page lets its first
 * drawing go first: the engine holds the page's thread for a large file).
 * `opcoes.conferirArquivo` replaces the verification engine (tests).
 */
export class PainelAssinaturas {
  constructor(el, opcoes = {}) {
    this.el = el;
    this.o = opcoes;
    this.estado = { t: 'vazio' };
    this.reveladas = new Set();
    this.nome = '';
    this.seq = 0;
    this.ultima = null;
    this.conferirArquivo = opcoes.conferirArquivo ?? conferirArquivo;
    el.addEventListener('click', (e) => this.#clique(e));
    this.desenhar();
  }

  #clique(e) {
    const alvo = e.target.closest('[data-olho], [data-sp]');
    if (!alvo || !this.el.contains(alvo)) return;
    if (alvo.dataset.olho != null) {
      const i = Number(alvo.dataset.olho);
      if (this.reveladas.has(i)) this.reveladas.delete(i);
      else this.reveladas.add(i);
      this.desenhar();
    } else if (alvo.dataset.sp === 'detalhes') {
      if (this.estado.t === 'ok') mostrarConferencia(this.nome, this.estado.conf);
    } else if (alvo.dataset.sp === 'assinar') {
      this.o.aoAssinar?.();
    }
  }

  #mudou(resumo) {
    this.o.aoMudar?.(resumo);
  }

  /** Empties the pane; a check still running is dropped. */
  limpar() {
    this.seq++;
    this.estado = { t: 'vazio' };
    this.ultima = null;
    this.reveladas.clear();
    this.desenhar();
    this.#mudou(null);
  }

  /** Verifies a file and shows its cards; an overtaken check changes nothing. */
  async conferir(nome, bytes) {
    const seq = ++this.seq;
    this.nome = String(nome ?? '');
    this.reveladas.clear();
    this.estado = { t: 'conferindo' };
    this.desenhar();
    await pausa(PAUSA_PAINEL_MS);
    if (seq !== this.seq) return;
    try {
      await this.o.esperar?.();
    } catch {
      // Nothing to wait for after all: verify now.
    }
    if (seq !== this.seq) return;
    let conf;
    try {
      conf = await this.conferirArquivo(this.nome, comoBytes(bytes));
    } catch (e) {
      if (seq !== this.seq) return;
      // The engine's refusals are sentences for the user; anything else is not.
      const msg = e instanceof ErroAssinatura && e.message ? e.message : TEXTOS_PAINEL.falha;
      this.estado = { t: 'erro', msg };
      this.ultima = null;
      this.desenhar();
      this.#mudou(null);
      return;
    }
    if (seq !== this.seq) return;
    this.estado = { t: 'ok', conf };
    this.ultima = conf;
    this.desenhar();
    this.#mudou(resumoConferencia(conf));
  }

  #botaoAssinar(texto) {
    // Signing is offered only where the page can sign.
    if (typeof this.o.aoAssinar !== 'function') return '';
    return `<button type="button" class="sp-b" data-sp="assinar">${icon('pdfSign', 'S')}<span>${esc(texto)}</span></button>`;
  }

  /** Markup of one signature's card. */
  cartao(resultado, indice) {
    const r = resultado ?? {};
    const situacao = classeSituacao(r.situacao);
    const revelado = this.reveladas.has(indice);
    const documento = documentoDoTitular(r, revelado);
    const linha = (rotulo, valor) => `<div class="sp-lin"><span class="k">${esc(rotulo)}</span> <span class="v">${valor}</span></div>`;
    let doc = '';
    if (documento) {
      const dica = `${revelado ? 'Ocultar' : 'Mostrar'} o ${documento.rotulo} completo`;
      doc = `<div class="sp-lin sp-docto"><span class="k">${esc(documento.rotulo)}</span> <span class="v">${esc(documento.valor)}</span>`
        + `<button type="button" class="sp-olho" data-olho="${indice}" title="${esc(dica)}" aria-label="${esc(dica)}">${icon(revelado ? 'eyeOff' : 'eye', 'S')}</button></div>`;
    }
    const tipoSelo = Object.hasOwn(SELOS, r.emissorTipo) ? r.emissorTipo : 'outro';
    const selo = `<span class="sp-selo ${tipoSelo}">${esc(SELOS[tipoSelo] ?? 'Outro emissor')}</span>`;
    const avisos = r.avisos?.length ? `<ul class="sp-avisos">${r.avisos.map((a) => `<li>${esc(a)}</li>`).join('')}</ul>` : '';
    return `<div class="sp-card ${situacao}">`
      + `<div class="sp-tit"><span class="sp-dot"></span><b>${esc(r.nome ?? '')}</b></div>`
      + `<span class="sp-tag">${esc(TAG_CARTAO[situacao])}</span>`
      + doc
      + linha('Certificado', selo)
      + linha('Tipo de assinatura', esc(r.tipoAssinatura || r.formato || ''))
      + linha('Data', esc(dataCartao(r.dataDeclarada)))
      + linha('Integridade', esc(r.detalhe ?? ''))
      + avisos
      + '</div>';
  }

  #corpo() {
    const e = this.estado;
    if (e.t === 'conferindo') return `<p class="sp-msg">${esc(TEXTOS_PAINEL.conferindo)}</p>`;
    if (e.t === 'erro') return `<p class="sp-msg sp-erro">${esc(e.msg)}</p>`;
    if (e.t !== 'ok') return `<p class="sp-msg">${esc(TEXTOS_PAINEL.vazio)}</p>`;
    const assinaturas = e.conf?.assinaturas ?? [];
    if (!assinaturas.length) return `<p class="sp-msg">${esc(TEXTOS_PAINEL.semAssinatura)}</p>${this.#botaoAssinar(TEXTOS_PAINEL.assinar)}`;
    const n = assinaturas.length;
    return `<p class="sp-total">${n} assinatura${n === 1 ? '' : 's'} neste PDF.</p>`
      + assinaturas.map((r, i) => this.cartao(r, i)).join('')
      + `<div class="sp-acoes"><button type="button" class="sp-b" data-sp="detalhes">${esc(TEXTOS_PAINEL.detalhes)}</button>`
      + `${this.#botaoAssinar(TEXTOS_PAINEL.acrescentar)}</div>`
      + `<p class="sp-nota">${esc(TEXTOS_PAINEL.nota)}</p>`;
  }

  /** Draws the whole pane from its state. */
  desenhar() {
    this.el.innerHTML = '<div class="sp-cab"><b>Assinaturas</b>'
      + '<button type="button" class="sp-x" title="Fechar" aria-label="Fechar" data-fechar-painel>✕</button></div>'
      + `<div class="sp-corpo">${this.#corpo()}</div>`;
  }
}
