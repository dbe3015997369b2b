import { provarCanal } from '../shared/provaCanal.js';

const app = document.getElementById('app');
app.textContent = 'Corvalindo Vadevira';
provarCanal(app).catch((e) => {
  app.dataset.erro = String(e);
  console.error(`canal: ${e}`);
});
