// The PDF program's bridge end to end: a page of the allowed origin in
// chromium lists the certificates of a real NSS database (the certificate
// store's test PKI), asks for a session, the user answers the program's
// consent dialog (keys pressed by xdotool under Xvfb), and the signature it
// gets verifies with the certificate's public key.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawnSync } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { verify, X509Certificate } from 'node:crypto';
import { iniciarPrograma, RAIZ, removerPasta } from '../../../tests/host/programa.js';
import { abrirNavegador } from '../../../tests/harness/navegador.js';

const executar = promisify(execFile);
const ORIGEM = process.env.PONTE_ORIGEM ?? 'https://assinador.corvalindo.example';
const PORTAS = [47631, 47632, 47633, 47634, 47635];
const TITULO = '^Corvalindo — permitir o uso do certificado digital$';
const DADOS = 'Petição inicial, versão final.';

let pasta;
let programa;
let porta;
let navegador;
let pagina;

// The ids listed by the bridge on port `p`, or nothing.
async function idsListados(p) {
  try {
    const r = await fetch(`http://127.0.0.1:${p}/ponte/listar`, {
      method: 'POST',
      headers: { Origin: ORIGEM },
      signal: AbortSignal.timeout(2000),
    });
    return (await r.json()).map((c) => c.id);
  } catch {
    return [];
  }
}

before(async () => {
  pasta = mkdtempSync(join(tmpdir(), 'ponte-host-'));
  const pki = spawnSync('bash', [join(RAIZ, 'src', 'certstore', 'tests', 'pki.sh'), pasta], { stdio: 'ignore' });
  assert.equal(pki.status, 0, 'pki.sh falhou');
  // Other tests may run the PDF program at the same time: this program's
  // bridge is the one that lists this database's fresh certificate.
  const nosso = new X509Certificate(readFileSync(join(pasta, 'assinante.der'))).fingerprint.replaceAll(':', '').toLowerCase();
  const runtime = join(pasta, 'runtime');
  mkdirSync(runtime, { mode: 0o700 });
  programa = iniciarPrograma('pdf', {
    ambiente: {
      CORVALINDO_NSSDB: join(pasta, 'nssdb'),
      SOFTHSM2_CONF: join(pasta, 'softhsm2.conf'),
      // A runtime folder of its own, so a PDF program of another test does
      // not take this start as its second one.
      XDG_RUNTIME_DIR: runtime,
    },
  });
  const prazo = Date.now() + 30000;
  while (!porta && Date.now() < prazo) {
    for (const p of PORTAS) {
      if (!porta && (await idsListados(p)).includes(nosso)) porta = p;
    }
    if (!porta) await new Promise((ok) => setTimeout(ok, 200));
  }
  assert.ok(porta, 'a ponte do programa não respondeu');

  navegador = await abrirNavegador();
  const contexto = await navegador.newContext();
  await contexto.grantPermissions(['local-network-access'], { origin: ORIGEM });
  pagina = await contexto.newPage();
  await pagina.route(`${ORIGEM}/**`, (rota) =>
    rota.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: '<!doctype html><title>p</title>' }),
  );
  await pagina.goto(`${ORIGEM}/assinar.html`);
});

after(async () => {
  await navegador?.close();
  if (programa) {
    programa.encerrar();
    const parado = await Promise.race([programa.fim, new Promise((ok) => setTimeout(ok, 10000))]);
    if (!parado) {
      programa.encerrar('SIGKILL');
      await programa.fim;
    }
  }
  if (pasta) removerPasta(pasta);
});

// POST from the page; the answer is kept in the page under `nome`.
function pedirNaPagina(nome, caminho, corpo, cabecalhos = {}) {
  return pagina.evaluate(
    ({ nome, url, corpo, cabecalhos }) => {
      window[nome] = fetch(url, {
        method: 'POST',
        cache: 'no-store',
        headers: { 'Content-Type': 'application/json', ...cabecalhos },
        body: JSON.stringify(corpo),
      }).then(async (r) => ({ status: r.status, corpo: await r.json() }));
    },
    { nome, url: `http://127.0.0.1:${porta}/ponte/${caminho}`, corpo, cabecalhos },
  );
}

const resposta = (nome) => pagina.evaluate((nome) => window[nome], nome);

// Asynchronous on purpose: while a test waits for the dialog, playwright
// still has to pass the page's requests on from this process.
async function xdotool(...argumentos) {
  const { stdout } = await executar('xdotool', argumentos, { encoding: 'utf8', timeout: 20000 });
  return stdout.trim();
}

// xdotool walks the whole window tree; a window that closes during the walk
// (the previous test's dialog) fails the search with BadWindow, so the
// search is asked again until the dialog shows up.
async function procurarJanela(titulo) {
  const limite = Date.now() + 20000;
  for (;;) {
    try {
      return (await xdotool('search', '--sync', '--name', titulo)).split('\n')[0];
    } catch (erro) {
      if (!/BadWindow/.test(String(erro.stderr ?? erro.message)) || Date.now() > limite) throw erro;
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}

// Waits for the consent dialog, gives it the keyboard and presses the keys.
async function responderDialogo(...teclas) {
  const janela = await procurarJanela(TITULO);
  await xdotool('windowfocus', '--sync', janela);
  for (const tecla of teclas) await xdotool('key', tecla);
}

async function certificado() {
  await pedirNaPagina('lista', 'listar', {});
  const lista = await resposta('lista');
  assert.equal(lista.status, 200);
  return lista.corpo.find((c) => !c.token && !c.vencido);
}

test('Enter no diálogo nega: o foco começa em "Negar"', async () => {
  const c = await certificado();
  await pedirNaPagina('negada', 'sessao', { id: c.id });
  await responderDialogo('Return');
  assert.deepEqual(await resposta('negada'), { status: 403, corpo: { erro: 'Você negou o uso do certificado.' } });
});

test('depois de "Permitir", a página recebe uma assinatura que confere', async () => {
  const c = await certificado();
  await pedirNaPagina('sessao', 'sessao', { id: c.id });
  await responderDialogo('Left', 'Return');
  const sessao = await resposta('sessao');
  assert.equal(sessao.status, 200, JSON.stringify(sessao));
  assert.equal(sessao.corpo.expira_s, 600);

  const resumoB64 = await pagina.evaluate(async (dados) => {
    const d = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(dados)));
    return btoa(String.fromCharCode(...d));
  }, DADOS);
  await pedirNaPagina('assinatura', 'assinar', { id: c.id, algoritmo: 'SHA-256', resumoB64 }, {
    'X-Ponte-Sessao': sessao.corpo.sessao,
  });
  const assinatura = await resposta('assinatura');
  assert.equal(assinatura.status, 200, JSON.stringify(assinatura));
  const x509 = new X509Certificate(Buffer.from(c.der_b64, 'base64'));
  assert.ok(verify('sha256', Buffer.from(DADOS), x509.publicKey, Buffer.from(assinatura.corpo.assinaturaB64, 'base64')));
});

// Last: it ends the program. A token's signature waits on the PIN prompt;
// SIGTERM then cancels the prompt and the process is gone within 5 s.
test('SIGTERM com o PIN do token sendo pedido encerra o programa em até 5 s', async () => {
  await pedirNaPagina('lista', 'listar', {});
  const c = (await resposta('lista')).corpo.find((x) => x.token && !x.vencido);
  assert.ok(c, 'o certificado do token não foi listado');
  await pedirNaPagina('sessaoToken', 'sessao', { id: c.id });
  await responderDialogo('Left', 'Return');
  const sessao = await resposta('sessaoToken');
  assert.equal(sessao.status, 200, JSON.stringify(sessao));
  const resumoB64 = Buffer.alloc(32, 7).toString('base64');
  await pedirNaPagina('comPin', 'assinar', { id: c.id, algoritmo: 'SHA-256', resumoB64 }, { 'X-Ponte-Sessao': sessao.corpo.sessao });
  await procurarJanela('^PIN do certificado$');
  const inicio = Date.now();
  programa.encerrar();
  const fim = await Promise.race([programa.fim, new Promise((ok) => setTimeout(() => ok(null), 5000))]);
  assert.ok(fim, `o programa ainda rodava ${Date.now() - inicio} ms depois do SIGTERM`);
  // the waiting request ends as a cancelled PIN, or with the connection when the process went first
  const r = await pagina.evaluate((n) => window[n].then((x) => x, (e) => ({ falhou: String(e) })), 'comPin');
  assert.ok(r.falhou || /cancelada/.test(r.corpo?.erro), JSON.stringify(r));
});
