// Test support: whether an element of a dialog is where the user can see it.
// The function runs in the page; tests put its source into their page lines
// (`${aVista}`), so it uses nothing from outside itself.

/**
 * Measures `elemento` against every box that can hide part of it, from its
 * parent up to the dialog (class `dialog`): the box's visible area (inside
 * its borders, without what is scrolled away) must hold the element's whole
 * bounding box, and so must the window. The point at the element's centre
 * must hit the element, not something drawn over it.
 * Answers {visivel, caixa: [left, top, right, bottom] of the element, motivo}.
 */
export function aVista(elemento) {
  const r = elemento.getBoundingClientRect();
  const caixa = [r.left, r.top, r.right, r.bottom].map(Math.round);
  const fora = (motivo) => ({ visivel: false, caixa, motivo });
  if (r.width < 1 || r.height < 1) return fora('sem tamanho');
  const dentro = (a, nome) => (r.left >= a.left - 0.5 && r.top >= a.top - 0.5 && r.right <= a.right + 0.5 && r.bottom <= a.bottom + 0.5
    ? null : `fora de ${nome} ${JSON.stringify([a.left, a.top, a.right, a.bottom].map(Math.round))}`);
  const naJanela = dentro({ left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight }, 'a janela');
  if (naJanela) return fora(naJanela);
  for (let a = elemento.parentElement; a; a = a.parentElement) {
    const estilo = getComputedStyle(a);
    if (a.classList.contains('dialog') || estilo.overflowX !== 'visible' || estilo.overflowY !== 'visible') {
      const b = a.getBoundingClientRect();
      const left = b.left + a.clientLeft;
      const top = b.top + a.clientTop;
      const motivo = dentro({ left, top, right: left + a.clientWidth, bottom: top + a.clientHeight }, `.${[...a.classList].join('.')}`);
      if (motivo) return fora(motivo);
    }
    if (a.classList.contains('dialog')) break;
  }
  const alvo = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  if (!elemento.contains(alvo)) return fora(`coberto por ${alvo ? alvo.tagName + '.' + [...alvo.classList].join('.') : 'nada'}`);
  return { visivel: true, caixa, motivo: '' };
}
