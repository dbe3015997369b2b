// Verification in the test build of the host under Xvfb, on the PDF page as
// built (dist/web): a signed PDF and a tampered one given on the command
// line (pane, cards and status-bar chip, with screenshots), a .p7s with the
// action "conferir" (the dialog), and the word processor's backstage row
// "Conferir assinaturas…", which starts the real corvalindo-pdf with the
// action: its window comes up with the dialog open. The page reports its
// state on console lines; screenshots stay in test-results/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { encerrar, pilotar as pilotarEm } from '../testes/pilotoLivre.js';
import { esperarEstado, observarEstado } from '../testes/programaPilotado.js';
import { contarCores, esperarTela } from '../testes/tela.js';
import { gerarAssinados } from '../testes/assinados.js';
import { pdfPeloProcessador } from '../testes/processador.js';
import { removerPasta } from '../../../tests/host/programa.js';

const PRODUTO = 'Corvalindo PDF e Selarium';
// Tag colours of the pane's cards: "atencao" (the program does not know the test root) and "invalida".
const AMARELO_TAG = [0xb7, 0x89, 0x00];
const VERMELHO_TAG = [0xc6, 0x28, 0x28];

const ESTADO_PDF = `({
  titulo: document.title,
  pagina1: document.querySelector('.pg[data-n="1"].ok canvas') != null,
  chip: document.getElementById('stSig')?.textContent,
  ruim: document.getElementById('stSig')?.classList.contains('ruim'),
  painel: document.getElementById('sigpane')?.classList.contains('open'),
  cartoes: [...document.querySelectorAll('#sigpane .sp-card')].map((c) => c.className),
  total: document.querySelector('#sigpane .sp-total')?.textContent ?? null,
  dialogos: [...document.querySelectorAll('.sg-conferir [data-campo=arquivo]')].map((c) => c.textContent),
  resultados: [...document.querySelectorAll('.sg-conferir .sg-res')].map((r) => r.className),
  linhaOriginal: document.querySelector('.sg-conferir [data-linha=documento]')?.checkVisibility() === true,
})`;

let pasta;
let trabalho;
before(async () => {
  pasta = mkdtempSync(join(tmpdir(), 'corvalindo-conferir-'));
  trabalho = join(pasta, 'trabalho');
  mkdirSync(trabalho);
  const arquivos = await gerarAssinados();
  for (const nome of ['assinado.pdf', 'adulterado.pdf', 'destacado.p7s', 'contrato.txt']) writeFileSync(join(trabalho, nome), arquivos[nome]);
});
after(() => removerPasta(pasta));

const pilotar = (nome, opcoes) => pilotarEm(pasta, trabalho, nome, opcoes);

const naTela = (cor, n) => (imagem) => contarCores(imagem, [cor], 10)[0] > n;

test('um PDF assinado na linha de comando: página 1, o indicador e o painel com o cartão', { timeout: 120000 }, async () => {
  const p = await pilotar('assinado', { passos: observarEstado(ESTADO_PDF), argumentos: ['assinado.pdf'] });
  try {
    const e = await esperarEstado(p, (s) => s.pagina1 && s.cartoes.length === 1, 'cartão do assinado.pdf', 60000);
    assert.equal(e.titulo, `assinado.pdf - ${PRODUTO}`);
    assert.deepEqual([e.chip, e.ruim, e.painel, e.total, e.cartoes], ['1 assinatura conferida', false, true, '1 assinatura neste PDF.', ['sp-card atencao']]);
    await esperarTela('pdf-painel-assinaturas.png', naTela(AMARELO_TAG, 150));
  } finally {
    await encerrar(p);
  }
});

test('uma cópia adulterada: cartão vermelho e "1 assinatura: 1 com problema"', { timeout: 120000 }, async () => {
  const p = await pilotar('adulterado', { passos: observarEstado(ESTADO_PDF), argumentos: ['adulterado.pdf'] });
  try {
    const e = await esperarEstado(p, (s) => s.pagina1 && s.cartoes.length === 1, 'cartão do adulterado.pdf', 60000);
    assert.deepEqual([e.chip, e.ruim, e.painel, e.cartoes], ['1 assinatura: 1 com problema', true, true, ['sp-card invalida']]);
    await esperarTela('pdf-painel-invalida.png', naTela(VERMELHO_TAG, 150));
  } finally {
    await encerrar(p);
  }
});

test('um .p7s com --acao=conferir abre o diálogo nele, sem aba, pedindo o documento original', { timeout: 120000 }, async () => {
  const p = await pilotar('p7s', { passos: observarEstado(ESTADO_PDF), argumentos: ['destacado.p7s', 'contrato.txt', '--acao=conferir'] });
  try {
    const e = await esperarEstado(p, (s) => s.resultados.length === 1, 'resultado do .p7s', 60000);
    assert.deepEqual([e.dialogos, e.resultados, e.linhaOriginal, e.titulo], [['destacado.p7s'], ['sg-res atencao'], true, `Documento - ${PRODUTO}`]);
    // The action came after the file and left the one dialog.
    await p.esperar((x) => x.diag === 'comando' && x.comando === 'take_pending_acao', 20000);
    await new Promise((ok) => { setTimeout(ok, 500); });
    assert.deepEqual((await esperarEstado(p, () => true, 'estado')).dialogos, ['destacado.p7s']);
    await esperarTela('pdf-conferir-dialogo.png', naTela(AMARELO_TAG, 100));
  } finally {
    await encerrar(p);
  }
});

test('no processador de texto, Arquivo › Assinatura digital › "Conferir assinaturas…" abre o corvalindo-pdf com o diálogo', { timeout: 120000 }, async () => {
  await pdfPeloProcessador(pasta, trabalho, {
    linha: 'verify-go',
    rotulo: 'Conferir assinaturas…',
    // The dialog's white box over the welcome card, which the dialog's veil greys.
    comJanela: () => esperarTela('pdf-conferir-do-processador.png', (imagem) => contarCores(imagem, [[255, 255, 255]], 0)[0] > 100000, 20000),
  });
});
