// Start-up of the four programs next to LibreOffice Writer's, alternating in
// each round: time from exec to the page's first message over the channel
// (the word processor and the spreadsheet also to their editable empty
// document), and from exec to Writer's window mapped (a profile of its own,
// warmed by one start not counted). Min and median in milliseconds and each
// program's ratio to Writer. Needs the native build (bash
// scripts/build-native.sh) and xdotool; starts Xvfb when there is no display.
//
//   node bench/startup/inicio.js [rodadas]
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PROGRAMAS, iniciarPrograma } from '../../tests/host/programa.js';
import { garantirTela, mediana } from './comum.js';

const RODADAS = Number(process.argv[2] ?? 5);

garantirTela(fileURLToPath(import.meta.url));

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
const temWriter = spawnSync('sh', ['-c', 'command -v soffice && command -v xdotool']).status === 0;

// Exec to Writer's first visible window.
async function writer() {
  const inicio = process.hrtime.bigint();
  const filho = spawn('soffice', ['--writer', '--norestore', '--nologo', `-env:UserInstallation=file://${perfil}`],
    { stdio: 'ignore', detached: true });
  try {
    const r = spawnSync('xdotool', ['search', '--sync', '--onlyvisible', '--class', 'libreoffice-writer'], { timeout: 60000 });
    if (r.status !== 0) throw new Error('a janela do Writer não apareceu');
    return Number(process.hrtime.bigint() - inicio) / 1e6;
  } finally {
    try { process.kill(-filho.pid, 'SIGKILL'); } catch { /* gone */ }
    await new Promise((ok) => { if (filho.exitCode !== null || filho.signalCode) ok(); else filho.once('exit', ok); });
  }
}

const tempos = { writer: [] };
for (const { codigo } of PROGRAMAS) tempos[codigo] = { primeira: [], pronto: [] };
try {
  if (temWriter) await writer();
  for (let i = 0; i < RODADAS; i++) {
    for (const { codigo } of PROGRAMAS) {
      const r = await programa(codigo);
      tempos[codigo].primeira.push(r.primeira);
      if (r.pronto !== null) tempos[codigo].pronto.push(r.pronto);
    }
    if (temWriter) tempos.writer.push(await writer());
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
if (temWriter) console.log(`${'LibreOffice Writer'.padEnd(32)} janela mapeada    ${fmt(tempos.writer)} ${fmtMed(tempos.writer)}`);
else console.log('LibreOffice Writer ou xdotool ausente: sem comparação');
