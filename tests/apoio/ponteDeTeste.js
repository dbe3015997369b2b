// Test support: the signing bridge's test server over a real NSS database
// with a SoftHSM2 token, both made by the certificate store's pki.sh in a
// temporary folder. The server allows every consent and prints its text.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';

const RAIZ = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

/**
 * Starts the server; resolves when it listens. `pasta` holds the database
 * (nssdb, softhsm2.conf, assinante.der…), `consentimentos` collects the
 * consent texts it printed, `encerrar()` stops it and removes the folder.
 */
export async function iniciarPonteDeTeste({
  servidor = join(RAIZ, 'build', 'src', 'ponte', 'ponte_servidor_teste'),
  pki = join(RAIZ, 'src', 'certstore', 'tests', 'pki.sh'),
} = {}) {
  const pasta = mkdtempSync(join(tmpdir(), 'ponte-pki-'));
  const gerado = spawnSync('bash', [pki, pasta], { stdio: 'ignore' });
  if (gerado.status !== 0) {
    rmSync(pasta, { recursive: true, force: true });
    throw new Error(`pki.sh falhou (${gerado.status})`);
  }
  const processo = spawn(servidor, [], {
    env: { ...process.env, CORVALINDO_NSSDB: join(pasta, 'nssdb'), SOFTHSM2_CONF: join(pasta, 'softhsm2.conf') },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const consentimentos = [];
  const encerrar = () => {
    processo.stdin.end();
    processo.kill();
    rmSync(pasta, { recursive: true, force: true });
  };
  const linhas = createInterface({ input: processo.stdout });
  try {
    const porta = await new Promise((ok, falha) => {
      linhas.on('line', (linha) => {
        if (linha.startsWith('porta ')) ok(Number(linha.slice(6)));
        else if (linha.startsWith('{')) consentimentos.push(JSON.parse(linha).consentimento);
        else falha(new Error(`a ponte não abriu (portas ocupadas?): ${linha}`));
      });
      processo.on('error', falha);
      processo.on('exit', (codigo) => falha(new Error(`o servidor da ponte saiu com ${codigo}`)));
    });
    return { porta, pasta, consentimentos, encerrar };
  } catch (erro) {
    encerrar();
    throw erro;
  }
}
