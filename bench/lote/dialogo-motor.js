// A batch of N PDFs of about 1 MB each signed in the real program (the PDF
// page in the test build of the host, WebKitGTK, under Xvfb) twice over the
// same files: by the engine alone (`assinarLote` into a folder, nothing
// drawn) and from the dialog "Assinar vários documentos" (the folder added,
// the recent certificate opened, the main button pressed, the progress
// screen drawn at every file, until the end screen shows). Same profile
// (PAdES, no stamp), same key, an existing folder as the destination. The
// rounds alternate engine and dialog; prints ms per file of each run, the
// medians and the dialog's time over the engine's.
//
// Run: node bench/lote/dialogo-motor.js [files] [MB] [rounds]
// (needs the native build; starts xvfb-run when there is no display)
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { mediana } from '../medida.js';
import { pdfDigitalizado } from './pdfs.js';
import { gravarPfxRecente } from '../../web/pdf/testes/pfxRecente.js';
import { encerrar, pilotar } from '../../web/pdf/testes/pilotoLivre.js';

const argumentos = process.argv.slice(2);
const ARQUIVOS = Number(argumentos[0] ?? 200);
const MB = Number(argumentos[1] ?? 1);
const RODADAS = Number(argumentos[2] ?? 2);

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...argumentos], { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

// Page lines: the runs, in the order given, each into its own folder.
const PASSOS = (c) => `
import { fs } from './shared/hospedeiro.js';
import { abrirPfx } from './pdf/assinatura/pfx.js';
import { perfilPorId } from './pdf/assinatura/perfis.js';
import { assinarLote } from './pdf/lote/lote.js';
import { listarPastaLocal } from './pdf/lote/fontes.js';
import { destinoPastaLocal } from './pdf/lote/destinos.js';
import { plataforma } from './pdf/lote/plataforma.js';
import { abrirLote } from './pdf/assinar/lote.js';
const c = ${JSON.stringify(c)};
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
const ate = async (pred, nome, ms = 600000) => {
  const t0 = Date.now();
  while (!pred()) {
    if (Date.now() - t0 > ms) throw new Error('tempo esgotado esperando ' + nome);
    await pausa(5);
  }
};
localStorage.setItem('corvalindo.sign.perfil', 'pdf-pades');
localStorage.setItem('corvalindo.sign.carimbo2', JSON.stringify({ ativo: false }));
localStorage.setItem('corvalindo.sign.destino.lote', JSON.stringify({ modo: 'existente' }));
localStorage.setItem('corvalindo.sign.lote', JSON.stringify({ subpastas: false, filtro: '', ja: 'coassinar' }));
const lote = (s) => document.querySelector('.sg-lote ' + s);

async function motor(saida) {
  const assinador = await abrirPfx(await fs.readFile(c.pfx), 'certa');
  const itens = await listarPastaLocal(fs, c.entrada, false);
  const t0 = performance.now();
  const r = await assinarLote(itens, { perfil: perfilPorId('pdf-pades'), assinador, sufixo: '_assinado', jaAssinados: 'coassinar' }, {}, destinoPastaLocal(saida));
  const ms = performance.now() - t0;
  assinador.liberar?.();
  if (r.assinados !== itens.length) throw new Error('motor: ' + r.erros + ' erros (' + r.itens.find((i) => i.estado === 'erro')?.mensagem + ')');
  return ms;
}

async function dialogo(saida) {
  // The system's folder dialog answers the input folder, then the output folder.
  const pastas = [c.entrada, saida];
  const ambiente = { ...(await plataforma()), dialogo: { pasta: async () => pastas.shift() } };
  const { fechar } = await abrirLote({ servicos: { ambiente } });
  lote('.sg-add-pasta').click();
  await ate(() => lote('.sg-contagem').textContent.startsWith(c.arquivos + ' arquivos'), 'a lista');
  await ate(() => document.querySelector('.sg-lote .sg-sel-txt')?.textContent.endsWith('Fulano A1.pfx'), 'o certificado recente');
  const senha = document.querySelector('.sg-lote .sg-senha');
  senha.value = 'certa';
  senha.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
  await ate(() => document.querySelector('.sg-lote .df .ok').textContent === 'Assinar ' + c.arquivos + ' arquivos', 'o certificado aberto');
  await pausa(500);
  const t0 = performance.now();
  document.querySelector('.sg-lote .df .ok').click();
  await ate(() => !lote('.sg-fim').hidden, 'o fim do lote');
  const ms = performance.now() - t0;
  const assinados = lote('.sg-contadores .sg-verde b').textContent;
  if (assinados !== String(c.arquivos)) throw new Error('diálogo: ' + assinados + ' assinados; ' + lote('.sg-fim').innerText.slice(0, 400));
  await fechar();
  return ms;
}

try {
  await ate(() => document.querySelector('.wl-btn[data-cmd=signMany]')?.checkVisibility(), 'a página pronta', 120000);
  const tempos = { motor: [], dialogo: [] };
  for (const [i, qual] of c.ordem.entries()) {
    await pausa(1000);
    const ms = await (qual === 'motor' ? motor : dialogo)(c.saida + '/' + i);
    tempos[qual].push(ms);
    console.info('rodada: ' + JSON.stringify({ qual, ms }));
  }
  console.info('resultado: ' + JSON.stringify(tempos));
} catch (e) {
  console.info('resultado: ' + JSON.stringify({ falha: String(e?.stack ?? e) }));
}
`;

const pasta = mkdtempSync(join(tmpdir(), 'bench-lote-dialogo-motor-'));
try {
  const trabalho = join(pasta, 'trabalho');
  const entrada = join(pasta, 'entrada');
  const saida = join(pasta, 'saida');
  const casa = join(pasta, 'casa');
  mkdirSync(trabalho);
  mkdirSync(entrada);
  const pfx = gravarPfxRecente(casa);
  for (let i = 0; i < ARQUIVOS; i++) writeFileSync(join(entrada, `processo-${String(i + 1).padStart(4, '0')}.pdf`), pdfDigitalizado(MB * 1024 * 1024, 20261215 + i));
  // Every input read once here, so no run pays for the first read from disk.
  for (const nome of readdirSync(entrada)) readFileSync(join(entrada, nome));
  // Alternate, so neither side always runs first: motor, diálogo, diálogo, motor, …
  const ordem = [];
  for (let r = 0; r < RODADAS; r++) ordem.push(...(r % 2 === 0 ? ['motor', 'dialogo'] : ['dialogo', 'motor']));
  ordem.forEach((_, i) => mkdirSync(join(saida, String(i)), { recursive: true }));
  const carga = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  const cargaAntes = carga();
  const p = await pilotar(pasta, trabalho, 'bench', { passos: PASSOS({ entrada, saida, pfx, arquivos: ARQUIVOS, ordem }) });
  let r;
  try {
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), 4 * 3_600_000);
    r = JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 11));
  } finally {
    await encerrar(p);
  }
  if (r.falha) throw new Error(r.falha);
  const porArquivo = (v) => v.map((ms) => (ms / ARQUIVOS).toFixed(1)).join(', ');
  const m = mediana(r.motor);
  const d = mediana(r.dialogo);
  console.log(`Lote de ${ARQUIVOS} PDFs de ${MB} MB no programa real (WebKitGTK), PAdES sem carimbo, chave PKCS#12, numa pasta existente (carga ${cargaAntes} → ${carga()}):`);
  console.log(`  motor sozinho:         ${porArquivo(r.motor)} ms/arquivo (mediana ${(m / 1000).toFixed(1)} s no total)`);
  console.log(`  pelo diálogo:          ${porArquivo(r.dialogo)} ms/arquivo (mediana ${(d / 1000).toFixed(1)} s no total)`);
  console.log(`  diálogo / motor:       ${(d / m).toFixed(3)}× (meta ≤ 1,05×)`);
} finally {
  rmSync(pasta, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
