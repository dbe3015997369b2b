// Memory of each program as the system counts it: the PSS (proportional set
// size: shared pages split between the processes that map them) of the host
// and its WebKit helper processes, 4 s after start with the entry page
// loaded, one program at a time and then with all four open together.
// Needs the native build (bash scripts/build-native.sh) and a display
// (run under xvfb-run).
//
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/memoria/pss.js
import { setTimeout as esperar } from 'node:timers/promises';
import { PROGRAMAS, iniciarPrograma } from '../../tests/host/programa.js';
import { medir } from './processos.js';

const ESPERA_MS = 4000;

const mb = (kib) => (kib / 1024).toFixed(1).padStart(6);
const linha = (codigo, { total, partes }) =>
  `${codigo.padEnd(9)} ${mb(total)} MB  (${partes.map((x) => `${x.nome} ${mb(x.kib).trim()}`).join(', ')})`;

async function abrir(codigo) {
  const p = iniciarPrograma(codigo);
  await p.esperar((e) => e.diag === 'pagina', 30000);
  return p;
}

console.log(`PSS por programa, ${ESPERA_MS / 1000} s depois da página de entrada carregada, um de cada vez:`);
for (const { codigo } of PROGRAMAS) {
  const p = await abrir(codigo);
  await esperar(ESPERA_MS);
  console.log(linha(codigo, medir(p)));
  p.encerrar();
  await p.fim;
}

console.log('Os quatro abertos ao mesmo tempo:');
const abertos = [];
for (const { codigo } of PROGRAMAS) abertos.push([codigo, await abrir(codigo)]);
await esperar(ESPERA_MS);
let soma = 0;
for (const [codigo, p] of abertos) {
  const m = medir(p);
  soma += m.total;
  console.log(linha(codigo, m));
}
console.log(`${'soma'.padEnd(9)} ${mb(soma)} MB`);
for (const [, p] of abertos) p.encerrar();
await Promise.all(abertos.map(([, p]) => p.fim));
