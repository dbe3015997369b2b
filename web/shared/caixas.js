// Modal form dialogs and message boxes. Both are promises: a value when
// confirmed, null when cancelled, closed or escaped. Bodies given as markup
// are inserted as they are: callers escape any data they put into them.
import { esc, h } from './marcacao.js';

// Serial for the title ids that label each box; only ever increases.
const serie = { proximo: 1 };

function camada(titulo) {
  const idTitulo = `dlg-titulo-${serie.proximo++}`;
  const el = h(`<div class="overlay">
    <div class="dialog" role="dialog" aria-modal="true" aria-labelledby="${idTitulo}">
      <div class="dh"><span class="t" id="${idTitulo}">${esc(titulo)}</span><button type="button" class="x" title="Fechar" aria-label="Fechar">✕</button></div>
      <div class="db"></div>
      <div class="df"></div>
    </div>
  </div>`);
  return {
    el,
    caixa: el.querySelector('.dialog'),
    corpo: el.querySelector('.db'),
    rodape: el.querySelector('.df'),
    fechar: el.querySelector('.x'),
  };
}

function controle(campo) {
  const tipo = campo.type || 'text';
  const valor = campo.value == null ? '' : String(campo.value);
  if (tipo === 'select') {
    const opcoes = (campo.options ?? []).map((o) => {
      const v = String(o.value ?? '');
      return `<option value="${esc(v)}"${v === valor ? ' selected' : ''}>${esc(o.label ?? v)}</option>`;
    }).join('');
    return `<select data-campo="${esc(campo.id)}">${opcoes}</select>`;
  }
  const extras = [
    campo.placeholder != null ? ` placeholder="${esc(campo.placeholder)}"` : '',
    campo.step != null ? ` step="${esc(campo.step)}"` : '',
  ].join('');
  return `<input type="${esc(tipo)}" data-campo="${esc(campo.id)}" value="${esc(valor)}"${extras}>`;
}

function lerCampos(raiz) {
  const valores = {};
  for (const el of raiz.querySelectorAll('[data-campo]')) {
    valores[el.dataset.campo] = el.type === 'checkbox' ? String(el.checked) : String(el.value ?? '');
  }
  return valores;
}

/**
 * Modal form. `fields` are `CampoDialogo` records {id, label, type, value,
 * placeholder, step, options}; any control inside `html` marked with
 * `data-campo="<id>"` is read the same way. Resolves to {id: text} when
 * confirmed (the confirm button, or Enter outside a button), or null when
 * cancelled (cancel, close button, Escape). Never rejects.
 * @param {{title?: string, html?: string, fields?: object[], ok?: string, cancel?: string|false}} opcoes
 * @returns {Promise<Record<string, string>|null>}
 */
export function dialog({ title = '', html = '', fields = [], ok = 'OK', cancel = 'Cancelar' } = {}) {
  const c = camada(title);
  c.corpo.innerHTML = html || '';
  for (const campo of fields ?? []) {
    c.corpo.append(h(`<label class="fld"><span>${esc(campo.label ?? '')}</span>${controle(campo)}</label>`));
  }
  const botaoOk = h(`<button type="button" class="ok">${esc(ok ?? 'OK')}</button>`);
  c.rodape.append(botaoOk);
  const botaoCancelar = cancel === false ? null : h(`<button type="button" class="cancel">${esc(cancel ?? 'Cancelar')}</button>`);
  if (botaoCancelar) c.rodape.append(botaoCancelar);

  return new Promise((resolver) => {
    const terminar = (confirmado) => {
      const valores = lerCampos(c.el);
      c.el.remove();
      resolver(confirmado ? valores : null);
    };
    botaoOk.addEventListener('click', () => terminar(true));
    botaoCancelar?.addEventListener('click', () => terminar(false));
    c.fechar.addEventListener('click', () => terminar(false));
    c.el.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        terminar(false);
      } else if (e.key === 'Enter' && !e.isComposing) {
        // On a button Enter presses that button; in a text area it is a new line.
        const alvo = e.target;
        if (alvo.closest('button') || alvo.tagName === 'TEXTAREA') return;
        e.preventDefault();
        terminar(true);
      }
    });
    document.body.append(c.el);
    const primeiro = c.el.querySelector('input, select');
    primeiro?.focus();
    const primeiraEntrada = c.el.querySelector('input');
    if (primeiraEntrada && typeof primeiraEntrada.select === 'function') primeiraEntrada.select();
    // Without a field the box itself takes the focus, so Escape still reaches it.
    if (!primeiro) focarCaixa(c.caixa);
  });
}

function focarCaixa(caixa) {
  caixa.tabIndex = -1;
  caixa.focus();
}

/**
 * Message box with one button per entry {id, label, primary}, in order.
 * Resolves to the pressed button's id, or null when closed with the close
 * button or Escape. The first primary button takes the focus. A button
 * without an id is a programming error and throws at once.
 * @param {string} titulo
 * @param {string} corpo markup, inserted unescaped
 * @param {{id: string, label: string, primary?: boolean}[]} botoes
 * @returns {Promise<string|null>}
 */
export function choose(titulo, corpo, botoes = []) {
  for (const b of botoes) {
    if (b == null || b.id == null || String(b.id) === '') {
      throw new TypeError(`choose: botão sem id (${JSON.stringify(b?.label ?? b)})`);
    }
  }
  const c = camada(titulo);
  c.caixa.classList.add('msgbox');
  c.corpo.innerHTML = corpo || '';
  for (const b of botoes) {
    c.rodape.append(h(`<button type="button"${b.primary ? ' class="ok"' : ''} data-escolha="${esc(b.id)}">${esc(b.label ?? b.id)}</button>`));
  }
  return new Promise((resolver) => {
    const terminar = (valor) => {
      c.el.remove();
      resolver(valor);
    };
    c.fechar.addEventListener('click', () => terminar(null));
    c.caixa.addEventListener('click', (e) => {
      const alvo = e.target.closest('[data-escolha]');
      if (alvo && c.caixa.contains(alvo)) terminar(alvo.dataset.escolha);
    });
    c.el.addEventListener('keydown', (e) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      terminar(null);
    });
    document.body.append(c.el);
    const primario = c.rodape.querySelector('.ok');
    primario?.focus();
  });
}
