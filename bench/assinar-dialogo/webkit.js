// The sign dialog in the real web view (WebKitGTK, the test build of the
// host): a 300-page PDF of about 10 MB signed with a PKCS#12 certificate and
// an automatic stamp ("livre"), saved beside the original. Printed: the time
// from the press of "Assinar e salvar…" to the success box, and, on the same
// file in the same page, the placement decision, the signing
// (`assinarComPerfil`) and the writing on their own; what the dialog adds is
// the difference. Needs the native build (bash scripts/build-native.sh) and
// a display (started under xvfb-run when there is none).
//
//   node bench/assinar-dialogo/webkit.js
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { RAIZ } from '../../tests/host/programa.js';
import { documentoPaginas, linhas } from '../../web/pdf/carimbo/paginas-de-teste.js';
import { criarOficina } from '../../web/pdf/fixtures/pfx-openssl.js';

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url)], { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const PAGINAS = 300;
const VEZES = 3;
// Each page: 40 lines of text and a comment of noise that makes the file about 10 MB.
const ruido = (n) => {
  let s = '';
  let x = n * 7919 + 1;
  for (let i = 0; i < 30000; i++) { x = (x * 1103515245 + 12345) % 2147483648; s += String.fromCharCode(48 + (x % 74)); }
  return `%${s}\n`;
};
const conteudos = Array.from({ length: PAGINAS }, (_, i) => `${ruido(i)}${linhas(40)}`);

const pasta = mkdtempSync(join(tmpdir(), 'bench-assinar-dialogo-'));
const oficina = criarOficina();
try {
  const trabalho = join(pasta, 'trabalho');
  mkdirSync(trabalho);
  const documento = join(trabalho, 'processo.pdf');
  writeFileSync(documento, documentoPaginas(conteudos));
  const pfx = join(pasta, 'fulano.pfx');
  writeFileSync(pfx, oficina.pfx({ outros: ['intermediaria', 'raiz'] }));
  const tamanho = statSync(documento).size;

  const ENTRADA = `
import { carregarPdfJs } from './web/shared/pdfjs.js';
import { readPath } from './web/shared/io.js';
import { abrirAssinar } from './web/pdf/assinar/assinar.js';
import { abrirPfx } from './web/pdf/assinatura/pfx.js';
import { assinarComPerfil, perfilPorId } from './web/pdf/assinatura/perfis.js';
import { identificarCertificado } from './web/pdf/assinatura/certificado.js';
import { calcularLayoutCarimbo, montarEntradaCarimbo } from './web/pdf/carimbo/carimbo.js';
import { decidirPosicao } from './web/pdf/carimbo/decisao.js';
import { aquecerAnalise } from './web/pdf/carimbo/analise.js';
import { fs } from './web/shared/hospedeiro.js';
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
const ate = async (pred, ms = 300000) => { const t0 = performance.now(); while (!pred()) { if (performance.now() - t0 > ms) throw new Error("tempo esgotado: " + pred); await pausa(2); } };
const mediana = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const saida = { dialogo: [], decisao: [], assinatura: [], gravacao: [] };
try {
  const lib = await carregarPdfJs();
  lib.GlobalWorkerOptions.workerSrc = new URL('pdf.worker.min.js', document.baseURI).href;
  await aquecerAnalise();
  const doc = await readPath(${JSON.stringify(documento)});
  const pfx = await readPath(${JSON.stringify(pfx)});
  const bytes = new Uint8Array(doc.data);
  const perfil = perfilPorId('pdf-adobe');
  localStorage.setItem('corvalindo.sign.perfil', perfil.id);
  localStorage.setItem('corvalindo.sign.carimbo2', JSON.stringify({ ativo: true }));
  localStorage.setItem('corvalindo.sign.lugar', JSON.stringify({ lugar: 'auto', autoPagina: 'livre' }));
  localStorage.setItem('corvalindo.sign.destino', JSON.stringify({ modo: 'ao-lado', nome: 'Assinados' }));
  for (let vez = 0; vez < ${VEZES}; vez++) {
    // the whole road through the dialog
    abrirAssinar({
      arquivo: { nome: 'processo.pdf', bytes, path: ${JSON.stringify(documento)} },
      servicos: { desktop: false, seletor: { openFile: async () => ({ name: 'fulano.pfx', data: pfx.data.slice(0) }) } },
    });
    const q = (s) => document.querySelector('.sg-dialog ' + s);
    q('.sg-escolher').click();
    await ate(() => q('.sg-cp .sg-arq')?.textContent === 'fulano.pfx');
    q('.sg-senha').value = 'segredo';
    q('.df .ok').click();
    await ate(() => q('.df .ok').textContent === 'Assinar e salvar…' && !q('.df .ok').disabled);
    const t0 = performance.now();
    q('.df .ok').click();
    await ate(() => [...document.querySelectorAll('.dialog.msgbox .dh .t')].some((t) => t.textContent === 'Documento assinado'));
    saida.dialogo.push(performance.now() - t0);
    const caixa = [...document.querySelectorAll('.dialog.msgbox')].find((d) => d.querySelector('.dh .t').textContent === 'Documento assinado');
    saida.saida = caixa.querySelector('.db').innerText.split('\\n').filter(Boolean).at(-1);
    [...caixa.querySelectorAll('[data-escolha]')].find((b) => b.textContent === 'Fechar').click();
    await pausa(50);
    q('.df button:not(.ok)').click();
    await pausa(300);

    // the same work on its own: decision, signing, writing
    const assinador = await abrirPfx(new Uint8Array(pfx.data), 'segredo');
    const carimbo = { lugar: 'auto', autoPagina: 'livre', modo: 'detalhado', pagina: -1, posicao: 'inferior-direita', campos: undefined, borda: true };
    const layout = calcularLayoutCarimbo(montarEntradaCarimbo(carimbo, identificarCertificado(assinador.certificado),
      { nomeCompleto: perfil.nomeCompleto, nomeCarimbo: perfil.nomeCarimbo, hash: perfil.cms.hash }, new Date()));
    let t = performance.now();
    const d = await decidirPosicao(bytes, carimbo, { largura: layout.largura, altura: layout.altura });
    saida.decisao.push(performance.now() - t);
    t = performance.now();
    const r = await assinarComPerfil(perfil, { nome: 'processo.pdf', bytes }, assinador, { carimbo: d.carimbo });
    saida.assinatura.push(performance.now() - t);
    t = performance.now();
    await fs.writeFile(${JSON.stringify(join(trabalho, 'separado'))} + vez + '.pdf', r.bytes);
    saida.gravacao.push(performance.now() - t);
    assinador.liberar();
  }
  for (const k of ['dialogo', 'decisao', 'assinatura', 'gravacao']) saida[k] = mediana(saida[k]);
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;
  const r = await resultadoDePagina(pasta, ENTRADA, { arquivos: [join(RAIZ, 'dist', 'web', 'js', 'pdf.worker.min.js')], ms: 900000 });
  if (r.falha) throw new Error(r.falha);
  const soma = r.decisao + r.assinatura + r.gravacao;
  console.log(`WebKitGTK (página de teste do hospedeiro): ${PAGINAS} páginas, ${(tamanho / 1048576).toFixed(1)} MB, carimbo automático "livre", PKCS#12; mediana de ${VEZES}`);
  console.log(`"Assinar e salvar…" até "Documento assinado": ${r.dialogo.toFixed(0)} ms (salvo em ${r.saida})`);
  console.log(`partes no mesmo arquivo: decisão do lugar ${r.decisao.toFixed(0)} ms, assinatura ${r.assinatura.toFixed(0)} ms, gravação ${r.gravacao.toFixed(0)} ms; soma ${soma.toFixed(0)} ms`);
  console.log(`o diálogo acrescenta ${(r.dialogo - soma).toFixed(0)} ms (meta: no máximo 300 ms)`);
} finally {
  oficina.fechar();
  rmSync(pasta, { recursive: true, force: true });
}
