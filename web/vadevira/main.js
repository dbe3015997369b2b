import '../shared/polyfills.js';
import '../shared/estilo.css';
import '../shared/moldura.css';
import '../shared/servicos.css';
import { mostrarMolduraInicial } from '../shared/molduraInicial.js';
import { provarCanal } from '../shared/provaCanal.js';
import { ControladorConta } from '../shared/servicosPrograma.js';

const app = document.getElementById('app');
const moldura = mostrarMolduraInicial(app, 'excel');
const conta = new ControladorConta({ produto: 'vadevira', toast: (texto) => moldura.mostrarToast(texto) });
// The backstage page "Conta" shows the program services.
document.addEventListener('click', (e) => {
  const principal = app.querySelector('#backstage .bs-main');
  if (principal && e.target.closest?.('[data-bs="account"]')) principal.innerHTML = conta.painelConta();
});
provarCanal(app.querySelector('.statusbar .it')).catch((e) => {
  app.dataset.erro = String(e);
  console.error(`canal: ${e}`);
});
