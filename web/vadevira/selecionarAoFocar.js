// A box whose whole text is selected when it takes the focus, so that what
// is typed replaces it. WebKit places the caret where the mouse was pressed
// after the focus handler selected the text, and a release that ends the
// press collapses the selection again: a press that gave the box its focus
// selects once more on its release, and that release places no caret.
export function selecionarAoFocar(el) {
  let focadaPelaPressao = false;
  el.addEventListener('mousedown', () => { focadaPelaPressao = document.activeElement !== el; });
  el.addEventListener('focus', () => el.select());
  el.addEventListener('mouseup', (e) => {
    if (!focadaPelaPressao) return;
    focadaPelaPressao = false;
    e.preventDefault();
    el.select();
  });
}
