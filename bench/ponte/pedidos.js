// The signing bridge under load: status requests with 1 and 16 clients at a
// time, and listing, chain and signing over a real NSS database (the
// certificate store's test PKI). Prints requests per second and latency
// percentiles in milliseconds. Needs the native build (bash
// scripts/build-native.sh); PONTE_SERVIDOR may name another test server.
//
//   node bench/ponte/pedidos.js
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { createHash } from 'node:crypto';

const RAIZ = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const SERVIDOR = process.env.PONTE_SERVIDOR ?? join(RAIZ, 'build', 'src', 'ponte', 'ponte_servidor_teste');
const ORIGEM = process.env.PONTE_ORIGEM ?? 'https://assinador.corvalindo.example';

const pasta = mkdtempSync(join(tmpdir(), 'ponte-bench-'));
if (spawnSync('bash', [join(RAIZ, 'src', 'certstore', 'tests', 'pki.sh'), pasta], { stdio: 'ignore' }).status !== 0) {
  throw new Error('pki.sh falhou');
}
const servidor = spawn(SERVIDOR, [], {
  env: { ...process.env, CORVALINDO_NSSDB: join(pasta, 'nssdb'), SOFTHSM2_CONF: join(pasta, 'softhsm2.conf') },
  stdio: ['pipe', 'pipe', 'inherit'],
});
const porta = await new Promise((ok, falha) => {
  createInterface({ input: servidor.stdout }).on('line', (l) => l.startsWith('porta ') && ok(Number(l.slice(6))));
  servidor.on('exit', (c) => falha(new Error(`servidor saiu com ${c}`)));
});

function pedir(metodo, caminho, corpo, cabecalhos = {}) {
  return new Promise((ok, falha) => {
    const dados = corpo === undefined ? undefined : Buffer.from(JSON.stringify(corpo));
    const r = request(
      {
        host: '127.0.0.1', port: porta, method: metodo, path: `/ponte/${caminho}`, agent: false,
        headers: { Origin: ORIGEM, ...(dados ? { 'Content-Type': 'application/json', 'Content-Length': dados.length } : {}), ...cabecalhos },
      },
      (res) => {
        const partes = [];
        res.on('data', (p) => partes.push(p));
        res.on('end', () => ok({ status: res.statusCode, corpo: Buffer.concat(partes).toString() }));
      },
    );
    r.on('error', falha);
    r.end(dados);
  });
}

const pct = (v, p) => v[Math.min(v.length - 1, Math.floor((p / 100) * v.length))].toFixed(2);

async function medir(nome, total, simultaneos, fazer) {
  const tempos = [];
  let feitos = 0;
  let muitas = 0;
  const inicio = performance.now();
  await Promise.all(
    Array.from({ length: simultaneos }, async () => {
      while (feitos < total) {
        feitos++;
        const t = performance.now();
        const r = await fazer();
        // At the connection limit a client that reconnects at once may meet
        // its previous connection still in service.
        if (r.status === 429) {
          muitas++;
          continue;
        }
        if (r.status !== 200) throw new Error(`${nome}: ${r.status} ${r.corpo}`);
        tempos.push(performance.now() - t);
      }
    }),
  );
  const duracao = (performance.now() - inicio) / 1000;
  tempos.sort((a, b) => a - b);
  console.log(
    `${nome.padEnd(28)} ${String(total).padStart(5)} pedidos, ${String(simultaneos).padStart(2)} por vez: ` +
      `${(tempos.length / duracao).toFixed(0).padStart(6)}/s  p50 ${pct(tempos, 50)}  p95 ${pct(tempos, 95)}  máx ${pct(tempos, 100)} ms` +
      (muitas ? `  (${muitas} com 429)` : ''),
  );
}

try {
  const lista = JSON.parse((await pedir('POST', 'listar', {})).corpo);
  const cert = lista.find((c) => !c.token && !c.vencido);
  // A session allows 200 signatures: a fresh one for every 150.
  const novaSessao = async () => JSON.parse((await pedir('POST', 'sessao', { id: cert.id })).corpo).sessao;
  let sessao = await novaSessao();
  let usadas = 0;
  let renovando = null;
  const sessaoDaVez = async () => {
    while (usadas >= 150) {
      renovando ??= novaSessao().then((s) => { sessao = s; usadas = 0; renovando = null; });
      await renovando;
    }
    usadas++;
    return sessao;
  };
  const resumoB64 = createHash('sha256').update('bench').digest('base64');

  await medir('status', 2000, 1, () => pedir('GET', 'status'));
  await medir('status', 4000, 8, () => pedir('GET', 'status'));
  await medir('status', 4000, 16, () => pedir('GET', 'status'));
  // NSS is opened by the first request above and stays open.
  await medir('listar (NSS)', 100, 1, () => pedir('POST', 'listar', {}));
  await medir('listar (NSS)', 1000, 4, () => pedir('POST', 'listar', {}));
  await medir('cadeia (NSS)', 1000, 4, () => pedir('POST', 'cadeia', { id: cert.id }));
  await medir('assinar SHA-256 (NSS)', 1000, 4, async () =>
    pedir('POST', 'assinar', { id: cert.id, algoritmo: 'SHA-256', resumoB64 }, { 'X-Ponte-Sessao': await sessaoDaVez() }),
  );
} finally {
  servidor.stdin.end();
  servidor.kill();
  rmSync(pasta, { recursive: true, force: true });
}
