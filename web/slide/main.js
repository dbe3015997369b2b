import '../shared/polyfills.js';
import '../shared/estilo.css';
import '../shared/moldura.css';
import { mostrarMolduraInicial } from '../shared/molduraInicial.js';
import { provarCanal } from '../shared/provaCanal.js';

const app = document.getElementById('app');
mostrarMolduraInicial(app, 'ppt');
provarCanal(app.querySelector('.statusbar .it')).catch((e) => {
  app.dataset.erro = String(e);
  console.error(`canal: ${e}`);
});
