import { iniciarPagina } from '../shared/paginaInicial.js';
import { criarEditorPaginado } from './editorPaginado.js';

const { app } = iniciarPagina('word', 'zevud');
// Until the word processor's own frame is built, the page view sits in the
// starting frame's work area with an empty document.
app.querySelector('.workspace').innerHTML = '<div id="docCol"><div id="scroll">'
  + '<div id="sizer" style="width:max-content;margin:16px auto"><div id="pageWrap"><div id="editor"></div></div></div>'
  + '</div></div>';
criarEditorPaginado(document.getElementById('editor'));
