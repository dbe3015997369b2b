// Pieces every program's "Arquivo" view draws: the greeting of its start
// page, the time of a recent entry and the row of a list of choices.
import { esc } from './marcacao.js';
import { icon } from './icones.js';

/** The text shown for a recent entry's time: day, abbreviated month, hours and minutes. */
export function textoQuando(ms) {
  const d = new Date(ms);
  if (!Number.isFinite(d.getTime())) return '';
  const dia = d.toLocaleDateString('pt-BR', { day: 'numeric', month: 'short' }).replace('.', '');
  const hora = d.toLocaleTimeString('pt-BR', { hour: '2-digit', minute: '2-digit' });
  return `${dia}, ${hora}`;
}

/** Greeting of the backstage's start page by the local hour. */
export function saudacao(agora = new Date()) {
  const h = agora.getHours();
  if (h < 12) return 'Bom dia';
  if (h < 18) return 'Boa tarde';
  return 'Boa noite';
}

/**
 * A row of a backstage list: `acao` goes into data-bs; `ic` names a small
 * icon (or a large one with `grande`); `data` adds attributes, `extra` markup
 * at the right.
 */
export function linhaBackstage(acao, nome, descricao, { ic = 'doc', grande = false, data = '', extra = '' } = {}) {
  return `<div class="rowi" data-bs="${esc(acao)}"${data}>`
    + `<span class="ic">${icon(ic, grande ? 'L' : 'S')}</span><div class="tx"><div class="nm">${esc(nome)}</div>`
    + `${descricao ? `<div class="pt">${esc(descricao)}</div>` : ''}</div>${extra}</div>`;
}

/** A recent list's markup (entries {title, path, at}): the rows, or `vazio` as a sentence. */
export function listaRecentesBackstage(recentes, vazio) {
  if (!recentes.length) return `<p class="bs-vazio">${esc(vazio)}</p>`;
  return `<div class="bs-list">${recentes.map((r, i) => linhaBackstage('recent', r.title, r.path || 'Neste computador', {
    data: ` data-i="${i}"`, extra: `<span class="dt">${esc(textoQuando(r.at))}</span>`,
  })).join('')}</div>`;
}

/**
 * Runs the backstage rows' actions (`acoes`: data-bs name → function of the
 * row) before the frame's own handler, which would draw a page of that name.
 */
export function ligarAcoesBackstage(acoes, doc = document) {
  doc.addEventListener('click', (e) => {
    const alvo = e.target instanceof Element ? e.target.closest('#backstage [data-bs]') : null;
    if (!alvo || !Object.hasOwn(acoes, alvo.dataset.bs)) return;
    e.stopPropagation();
    e.preventDefault();
    Promise.resolve(acoes[alvo.dataset.bs](alvo)).catch((erro) => console.error(erro));
  }, true);
}
