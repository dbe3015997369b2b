// Start-up of the four programs next to LibreOffice Writer's, alternating in
// each round: time from exec to the page's first message over the channel
// (the word processor and the spreadsheet also to their editable empty
// document), and from exec to Writer's window mapped (a profile of its own,
// warmed by one start not counted; a LibreOffice with a window, see
// localizarWriter in comum.js). Min and median in milliseconds and each
// program's ratio to Writer. Needs the native build (bash
// scripts/build-native.sh) and xdotool; starts Xvfb when there is no display.
//
//   node bench/startup/inicio.js [rodadas]   (or CORVALINDO_RODADAS=<n>)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PROGRAMAS, iniciarPrograma } from '../../tests/host/programa.js';
import { garantirTela, localizarWriter, mediana, partidaDoWriter } from './comum.js';

const RODADAS = Number(process.argv[2] ?? process.env.CORVALINDO_RODADAS ?? 5);

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));

// The page's own line once its empty document takes typing.
const PRONTO = { zevud: 'zevud: pronto', vadevira: 'vadevira: pronto' };

async function programa(codigo) {
  const p = iniciarPrograma(codigo);
  try {
    const primeira = (await p.esperar((e) => e.diag === 'comando', 60000)).ms;
    const marca = PRONTO[codigo];
    const pronto = marca ? (await p.esperar((e) => typeof e.texto === 'string' && e.texto.includes(marca), 60000)).ms : null;
    return { primeira, pronto };
  } finally {
    p.encerrar();
    await p.fim;
  }
}

const perfil = mkdtempSync(join(tmpdir(), 'bench-writer-'));
const { soffice, motivo } = localizarWriter();
const writer = () => partidaDoWriter(soffice, perfil, null, 60000);
let temWriter = Boolean(soffice);

const tempos = { writer: [] };
for (const { codigo } of PROGRAMAS) tempos[codigo] = { primeira: [], pronto: [] };
try {
  if (temWriter && (await writer()) === null) temWriter = false;
  for (let i = 0; i < RODADAS; i++) {
    for (const { codigo } of PROGRAMAS) {
      const r = await programa(codigo);
      tempos[codigo].primeira.push(r.primeira);
      if (r.pronto !== null) tempos[codigo].pronto.push(r.pronto);
    }
    const w = temWriter ? await writer() : null;
    if (w !== null) tempos.writer.push(w);
  }
} finally {
  rmSync(perfil, { recursive: true, force: true });
}

const fmt = (v) => (v.length ? Math.min(...v).toFixed(0) : '—').padStart(8);
const fmtMed = (v) => (v.length ? mediana(v).toFixed(0) : '—').padStart(8);
const razao = (v) => (v.length && tempos.writer.length ? `${(mediana(v) / mediana(tempos.writer)).toFixed(2)}×` : '—').padStart(8);
console.log(`início (${RODADAS} rodadas alternadas), ms; razão = mediana / mediana do Writer`);
console.log('programa                         marco                 mín  mediana    razão');
for (const { codigo } of PROGRAMAS) {
  const nome = `corvalindo-${codigo}`.padEnd(32);
  console.log(`${nome} primeira mensagem ${fmt(tempos[codigo].primeira)} ${fmtMed(tempos[codigo].primeira)} ${razao(tempos[codigo].primeira)}`);
  if (tempos[codigo].pronto.length)
    console.log(`${nome} documento editável${fmt(tempos[codigo].pronto)} ${fmtMed(tempos[codigo].pronto)} ${razao(tempos[codigo].pronto)}`);
}
if (tempos.writer.length) console.log(`${'LibreOffice Writer'.padEnd(32)} janela mapeada    ${fmt(tempos.writer)} ${fmtMed(tempos.writer)}`);
else console.log(`LibreOffice Writer sem comparação: ${motivo ?? 'sua janela não veio em 60 s'}`);
