// Start-up of the four programs: time from exec to the page's first message
// over the channel, 5 runs each, min and median in milliseconds. Needs the
// native build (bash scripts/build-native.sh); starts Xvfb when there is no
// display.
//
//   node bench/startup/inicio.js
import { fileURLToPath } from 'node:url';
import { PROGRAMAS, iniciarPrograma } from '../../tests/host/programa.js';
import { garantirTela, mediana } from './comum.js';

const EXECUCOES = 5;

garantirTela(fileURLToPath(import.meta.url));

console.log(`início até a primeira mensagem da página (${EXECUCOES} execuções)`);
console.log('programa              mín (ms)   mediana (ms)');
for (const { codigo } of PROGRAMAS) {
  const tempos = [];
  for (let i = 0; i < EXECUCOES; i++) {
    const p = iniciarPrograma(codigo);
    const primeira = await p.esperar((e) => e.diag === 'comando', 30000);
    tempos.push(primeira.ms);
    p.encerrar();
    await p.fim;
  }
  const nome = `corvalindo-${codigo}`.padEnd(20);
  console.log(`${nome}  ${Math.min(...tempos).toFixed(0).padStart(8)}   ${mediana(tempos).toFixed(0).padStart(12)}`);
}
