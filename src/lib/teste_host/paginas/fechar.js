// A page that holds the window's close ("fechar.html?segura"), lets it go
// ("fechar.html"), through the shared listener of hospedeiro.js, or does not
// listen ("fechar.html?sem-ouvinte").
// Console lines for fechamento.host.test.js: "pronto: fechar" once it
// listens, "pedido-fechamento: <n>" for each request it takes.
import { aoPedirFechamento } from './hospedeiro.js';

const segura = location.search === '?segura';
let pedidos = 0;
if (location.search !== '?sem-ouvinte') await aoPedirFechamento(({ segurar }) => {
  pedidos += 1;
  console.info(`pedido-fechamento: ${pedidos}`);
  if (segura) segurar();
});
console.info('pronto: fechar');
