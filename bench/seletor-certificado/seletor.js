// The desktop certificate section in the real test host, over an NSS
// database with 20 software signing certificates and a SoftHSM2 token:
// the time from creating the section to the installed list drawn, and the
// time to open the recent .pfx (made with -iter 10000) with its password,
// each beside the command-line tools on the same database, token and file
// (certutil -L -h all, openssl pkcs12 -info -noout). Prints medians in ms.
// Needs the native build (bash scripts/build-native.sh) and a display
// (xvfb-run -a node bench/seletor-certificado/seletor.js).
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { RAIZ } from '../../tests/harness/navegador.js';
import { montarPaginaHost } from '../../tests/host/paginaHost.js';
import { iniciarPrograma, linhaDaPagina } from '../../tests/host/programa.js';
import { medir } from '../medida.js';

const VEZES = 5;
const SENHA = 'bench';
const pasta = mkdtempSync(join(tmpdir(), 'seletor-bench-'));
const pki = join(pasta, 'pki');
const casa = join(pasta, 'casa');
const db = `sql:${join(pki, 'nssdb')}`;
const k = (nome) => join(pki, nome);

try {
  execFileSync('bash', [join(RAIZ, 'src', 'certstore', 'tests', 'pki.sh'), pki], { stdio: 'ignore' });
  // pki.sh leaves two software signing certificates (one expired): 18 more make 20.
  for (let i = 1; i <= 18; i++) {
    execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', k(`b${i}.key`), '-subj', `/CN=PESSOA ${i}:${String(i).padStart(11, '0')}`,
      '-days', '3650', '-addext', 'basicConstraints=critical,CA:FALSE', '-addext', 'keyUsage=critical,digitalSignature,nonRepudiation', '-out', k(`b${i}.pem`)], { stdio: 'ignore' });
    execFileSync('openssl', ['pkcs12', '-export', '-in', k(`b${i}.pem`), '-inkey', k(`b${i}.key`), '-name', `b${i}`, '-passout', 'pass:', '-out', k(`b${i}.p12`)]);
    execFileSync('pk12util', ['-i', k(`b${i}.p12`), '-d', db, '-W', '', '-K', ''], { stdio: 'ignore' });
  }
  mkdirSync(join(casa, '.corvalindo'), { recursive: true });
  const pfx = join(casa, 'assinante.pfx');
  execFileSync('openssl', ['pkcs12', '-export', '-iter', '10000', '-in', k('assinante.pem'), '-inkey', k('assinante.key'), '-certfile', k('intermediaria.pem'),
    '-passout', `pass:${SENHA}`, '-out', pfx]);
  const agora = new Date().toISOString();
  writeFileSync(join(casa, '.corvalindo', 'certificados.json'), `${JSON.stringify({
    versao: 1,
    recentes: [{ caminho: pfx, nome: 'assinante.pfx', titular: 'FULANO DE TAL', validoAte: '', ultimoUso: agora }],
    ultima: { tipo: 'arquivo', ref: pfx, em: agora },
  })}\n`);
  const ambiente = { CORVALINDO_NSSDB: join(pki, 'nssdb'), SOFTHSM2_CONF: join(pki, 'softhsm2.conf') };

  const entrada = `
import { criarSeletorCertificado, estiloAssinatura } from './web/pdf/dialogos/seletor-certificado.js';
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
const quadro = () => new Promise((ok) => requestAnimationFrame(() => ok()));
const saida = { lista: [], pfx: [], instalados: 0 };
try {
  estiloAssinatura();
  for (let i = 0; i < ${VEZES}; i++) {
    const t0 = performance.now();
    const secao = criarSeletorCertificado(() => {}, () => {});
    document.body.append(secao.el);
    secao.el.querySelector('.sg-sel').click();
    const menu = secao.el.querySelector('.sg-menu');
    while (!menu.querySelector('[data-tipo="instalado"]') || menu.textContent.includes('Procurando certificados')) await pausa(1);
    await quadro();
    saida.lista.push(performance.now() - t0);
    saida.instalados = menu.querySelectorAll('[data-tipo="instalado"],[data-tipo="token"]').length;
    secao.el.querySelector('.sg-senha').value = ${JSON.stringify(SENHA)};
    const t1 = performance.now();
    if (!(await secao.abrir())) throw new Error('o .pfx não abriu');
    saida.pfx.push(performance.now() - t1);
    secao.liberar();
    secao.el.remove();
  }
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;
  const paginas = join(pasta, 'paginas');
  mkdirSync(paginas);
  await montarPaginaHost(paginas, { nome: 'pagina', entrada });
  const execucao = join(pasta, 'execucao');
  mkdirSync(execucao, { mode: 0o700 });
  const p = iniciarPrograma('teste-host', {
    ambiente: {
      ...ambiente, HOME: casa, XDG_RUNTIME_DIR: execucao, CORVALINDO_TESTE_ID: 'quorvane.pdf',
      CORVALINDO_TESTE_PAGINAS: paginas, CORVALINDO_TESTE_PAGINA: 'pagina.html', CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
    },
  });
  let r;
  try {
    r = await linhaDaPagina(p, 'resultado: ', { ms: 300000 });
  } finally {
    p.encerrar();
    await p.fim;
  }
  if (r.falha) throw new Error(r.falha);
  const env = { ...process.env, ...ambiente };
  const certutil = await medir(() => execFileSync('certutil', ['-L', '-h', 'all', '-d', db], { env, stdio: ['ignore', 'ignore', 'ignore'] }), VEZES);
  const openssl = await medir(() => execFileSync('openssl', ['pkcs12', '-info', '-noout', '-in', pfx, '-passin', `pass:${SENHA}`], { stdio: ['ignore', 'ignore', 'ignore'] }), VEZES);
  const med = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
  const lista = med(r.lista);
  const aberto = med(r.pfx);
  console.log(`certificados instalados na lista: ${r.instalados}`);
  console.log(`lista desenhada: ${lista.toFixed(1)} ms   certutil -L -h all: ${certutil.toFixed(1)} ms   razão ${(lista / certutil).toFixed(2)} (meta ≤ 3)`);
  console.log(`.pfx aberto: ${aberto.toFixed(1)} ms   openssl pkcs12 -info -noout: ${openssl.toFixed(1)} ms   razão ${(aberto / openssl).toFixed(2)} (meta ≤ 2)`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
