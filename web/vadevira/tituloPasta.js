// The workbook's name in the title bar: a click renames the workbook (not
// the file on disk, which keeps its name until it is saved again).
import { dialog } from '../shared/caixas.js';

/** The name a typed text gives the workbook: trimmed, without the characters file names cannot hold; "" when none is left. */
export function nomeDaPasta(texto) {
  return String(texto ?? '').replace(/[\\/:*?"<>|]/g, '').trim();
}

/** Makes the document title in `raiz` rename the workbook of `app`. */
export function montarTituloPasta(app, raiz) {
  const titulo = raiz.querySelector('#docTitle');
  titulo.style.cursor = 'pointer';
  titulo.addEventListener('click', async () => {
    const r = await dialog({ title: 'Nome da pasta de trabalho', fields: [{ id: 'nome', label: 'Nome:', value: app.file.name }] });
    const nome = nomeDaPasta(r?.nome);
    if (nome) {
      app.file.name = nome;
      app.atualizarTitulo();
    }
    app.grid.focus();
  });
}
