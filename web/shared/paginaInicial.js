// Start of every entry page until its editor mounts a frame of its own:
// the starting frame, the program-services controller with its account page,
// and the proof that the page reaches its host.
import './polyfills.js';
import './estilo.css';
import './moldura.css';
import './servicos.css';
import { mostrarMolduraInicial } from './molduraInicial.js';
import { provarCanal } from './provaCanal.js';
import { ControladorConta } from './servicosPrograma.js';

/**
 * `programa` is the frame's flavour ("word", "excel", "ppt", "pdf"),
 * `produto` the product code ("zevud", "vadevira", "slide", "pdf").
 */
export function iniciarPagina(programa, produto) {
  const app = document.getElementById('app');
  const moldura = mostrarMolduraInicial(app, programa);
  const conta = new ControladorConta({ produto, toast: (texto) => moldura.mostrarToast(texto) });
  // The backstage page "Conta" shows the program services.
  document.addEventListener('click', (e) => {
    const principal = app.querySelector('#backstage .bs-main');
    if (principal && e.target.closest?.('[data-bs="account"]')) principal.innerHTML = conta.painelConta();
  });
  provarCanal(app.querySelector('.statusbar .it')).catch((e) => {
    app.dataset.erro = String(e);
    console.error(`canal: ${e}`);
  });
  return { app, moldura, conta };
}
