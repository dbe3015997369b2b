// The placement decision in chromium on real pages: the pages "livre" tries,
// the fixed and chosen places with their warnings, the three fallbacks, the
// stamp signed where the decision put it (poppler finds that place white on
// the unsigned page and the stamp drawn there on the signed one, on pages
// turned every way), the analysis worker's life on the page's clock, and a
// page of the largest legal size analysed within the raster budget.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste } from '../../../tests/harness/navegador.js';
import { abrirPfx } from '../assinatura/pfx.js';
import { perfilPorId } from '../assinatura/perfis.js';
import { assinarPdf } from '../assinatura/pades.js';
import { identificarCertificado } from '../assinatura/certificado.js';
import { calcularLayoutCarimbo, montarEntradaCarimbo } from './carimbo.js';
import { caixaExibida, caixaVisivel, paraTopoEsquerda } from './geometria.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';
import { CHEIA, documentoPaginas, linhas, raster72 } from './paginas-de-teste.js';
import { MENSAGENS_DECISAO } from './decisao.js';

const AQUI = dirname(fileURLToPath(import.meta.url));

const ENTRADA = `
import { decidirPosicao } from './decisao.js';
import { abrirParaAnalise, aquecerAnalise } from './analise.js';
import { mapearPagina } from './espaco-livre.js';
const de64 = (d) => Uint8Array.from(atob(d), (c) => c.charCodeAt(0));
// the workers started and ended, and the largest canvas drawn on
const registro = window.registro = { criados: 0, encerrados: 0, maiorCanvas: 0, canvasFalha: false };
const WorkerOriginal = window.Worker;
window.Worker = class extends WorkerOriginal {
  constructor(...a) { super(...a); registro.criados++; }
  terminate() { registro.encerrados++; return super.terminate(); }
};
const contexto = HTMLCanvasElement.prototype.getContext;
HTMLCanvasElement.prototype.getContext = function (...a) {
  if (registro.canvasFalha) return null;
  registro.maiorCanvas = Math.max(registro.maiorCanvas, this.width * this.height);
  return contexto.apply(this, a);
};
const abertos = [];
window.teste = {
  decidir: (d, carimbo, tamanho) => decidirPosicao(de64(d), carimbo, tamanho),
  async abrir(d) { abertos.push(await abrirParaAnalise(de64(d))); return abertos.length - 1; },
  destruir: (i) => abertos[i].destruir(),
  aquecer: () => aquecerAnalise(),
  async grade(d, n) {
    const doc = await abrirParaAnalise(de64(d));
    try {
      const m = await mapearPagina(await doc.pagina(n));
      return { nx: m.nx, ny: m.ny, W: m.larguraPt, H: m.alturaPt };
    } finally {
      await doc.destruir();
    }
  },
};
`;

const TAMANHO = { largura: 300, altura: 95 };
const b64 = (u8) => Buffer.from(u8).toString('base64');
const LIVRE = linhas(5);

let modulo;
let pagina;
const oficina = criarOficina();
let fulano;
before(async () => {
  fulano = await abrirPfx(oficina.pfx({ outros: ['intermediaria', 'raiz'] }), 'segredo');
  modulo = await abrirModuloDeTeste(ENTRADA, AQUI);
  pagina = modulo.pagina;
  // the page's timers run on a clock the worker test moves forward
  await pagina.clock.install();
});
after(async () => {
  await modulo?.fechar();
  oficina.fechar();
});

const decidir = (bytes, carimbo, tamanho = TAMANHO) => pagina.evaluate(([d, c, t]) => window.teste.decidir(d, c, t), [b64(bytes), carimbo, tamanho]);

test('"livre" tries the last ten pages from the end; the first free one wins, else the last page', async () => {
  const doc = (total, livres) => documentoPaginas(Array.from({ length: total }, (_, i) => (livres.includes(i + 1) ? LIVRE : CHEIA)));
  const casos = [ // [name, document, auto page, expected page, free]
    ['3 pages, only page 1 free', doc(3, [1]), 'livre', 1, true],
    ['3 pages, pages 1 and 2 free: tried from the end', doc(3, [1, 2]), 'livre', 2, true],
    ['3 pages, none free: the last wins the tie', doc(3, []), 'livre', 3, false],
    ['25 pages, page 16 free', doc(25, [16]), 'livre', 16, true],
    ['25 pages, page 15 free is beyond the ten tried', doc(25, [15]), 'livre', 25, false],
    ['last page only', doc(3, [1]), 'ultima', 3, false],
  ];
  for (const [nome, bytes, autoPagina, esperada, livre] of casos) {
    const d = await decidir(bytes, { modo: 'detalhado', lugar: 'auto', autoPagina }, TAMANHO);
    assert.equal(d.pagina, esperada, nome);
    assert.equal(d.analisou, true, nome);
    assert.equal(d.sobreposto, !livre, nome);
    assert.deepEqual(d.carimbo.retangulo, d.retangulo, nome);
    assert.equal(d.carimbo.pagina, esperada, nome);
    if (livre) {
      assert.equal(d.descricao, `Automática: página ${esperada}${esperada === 3 || esperada === 25 ? ' (última)' : ''}, canto inferior direito`, nome);
      assert.equal(d.aviso, undefined, nome);
      // the blank page's bottom-right corner, 15 pt from both edges
      assert.deepEqual([d.retangulo.esquerda, d.retangulo.topo], [595 - 315, 110], nome);
    } else {
      assert.match(d.descricao, /, trecho com menos conteúdo$/, nome);
      assert.equal(d.aviso, MENSAGENS_DECISAO.semEspaco, nome);
      assert.equal(d.fracao, 1, nome);
    }
    assert.ok(Number.isFinite(d.ms) && d.ms >= 0, nome);
  }
});

test('a fixed page out of the document goes to the last page; covering content is warned with its share', async () => {
  const bytes = documentoPaginas([LIVRE, LIVRE, CHEIA]);
  for (const [pedida, esperada] of [[0, 3], [-1, 3], [4, 3], [2, 2], [1.5, 3], [undefined, 3]]) {
    const d = await decidir(bytes, { modo: 'detalhado', lugar: 'fixo', pagina: pedida, posicao: 'inferior-esquerda', retangulo: { pagina: 1, esquerda: 0, topo: 0, largura: 300 } });
    assert.equal(d.pagina, esperada, `page ${pedida}`);
    assert.equal(d.carimbo.pagina, esperada);
    assert.equal('retangulo' in d.carimbo, false, 'the signer applies the anchored rule itself');
    assert.deepEqual([d.retangulo.esquerda, d.retangulo.topo], [36, 131]);
    const ultima = esperada === 3 ? ' (última)' : '';
    assert.equal(d.descricao, `Fixa: página ${esperada}${ultima}, canto inferior esquerdo`);
    assert.equal(d.sobreposto, esperada === 3);
    assert.equal(d.aviso, esperada === 3 ? 'Neste local o carimbo cobre parte do conteúdo da página (cerca de 100% da área dele).' : undefined);
  }
});

test('a chosen place: moved to the last page, carried proportionally to another page size, checked for content', async () => {
  const a4 = [0, 0, 595, 842];
  const doisA4 = documentoPaginas([LIVRE, LIVRE]);
  const carta = documentoPaginas([LIVRE, LIVRE], { midia: [0, 0, 612, 792] });
  const R = { pagina: 3, esquerda: 200, topo: 300, largura: 300, referencia: a4 };
  const casos = [ // [name, document, rectangle, page, converted, warning]
    ['page 3 of the sample on a 2-page document', doisA4, R, 2, false, MENSAGENS_DECISAO.poucasPaginas(2)],
    ['the sample\'s last page', doisA4, { ...R, ultima: true }, 2, false, undefined],
    ['page 1 of an A4 sample on Letter', carta, { ...R, pagina: 1 }, 1, true, MENSAGENS_DECISAO.convertido],
    ['page 3 on Letter', carta, R, 2, true, `${MENSAGENS_DECISAO.convertido} ${MENSAGENS_DECISAO.poucasPaginas(2)}`],
    ['over the text at the top', doisA4, { pagina: 1, esquerda: 50, topo: 800, largura: 300 }, 1, false,
      /^O carimbo cobre parte do conteúdo da página \(cerca de \d+% da área dele\)\.$/],
  ];
  for (const [nome, bytes, retangulo, p, escalado, aviso] of casos) {
    const d = await decidir(bytes, { modo: 'detalhado', lugar: 'manual', retangulo }, TAMANHO);
    assert.equal(d.pagina, p, nome);
    assert.equal(d.escalado, escalado, nome);
    if (aviso instanceof RegExp) assert.match(d.aviso, aviso, nome);
    else assert.equal(d.aviso, aviso, nome);
    assert.equal(d.descricao, `Escolhido: página ${p}${p === 2 ? ' (última)' : ''}${escalado ? ', convertido proporcionalmente' : ''}`, nome);
    assert.deepEqual(Object.keys(d.carimbo.retangulo).sort(), ['esquerda', 'largura', 'pagina', 'topo'], nome);
    if (!escalado && !(aviso instanceof RegExp)) assert.deepEqual([d.retangulo.esquerda, d.retangulo.topo], [200, 300], nome);
  }
  // the centre keeps its relative place on Letter: (200 + 150) / 595 of 612 and (300 − 47.5) / 842 of 792
  const d = await decidir(carta, { modo: 'detalhado', lugar: 'manual', retangulo: { ...R, pagina: 1 } }, TAMANHO);
  assert.deepEqual([d.retangulo.esquerda, d.retangulo.topo], [210, 285.01]);
});

test('what cannot be read or analysed falls back to the last page\'s bottom-right corner', async () => {
  const cripto = readFileSync(join(AQUI, '..', 'fixtures', 'pdf', 'arvore-cripto.pdf'));
  const bom = documentoPaginas([LIVRE, LIVRE]);
  const casos = [ // [name, bytes, warning, page]
    ['not a PDF', Buffer.from('isto não é um PDF'), MENSAGENS_DECISAO.estrutura, -1],
    ['encrypted', cripto, MENSAGENS_DECISAO.estrutura, -1],
    ['no canvas for the analysis', bom, MENSAGENS_DECISAO.falha('a página não pôde ser lida nem desenhada'), 2],
  ];
  for (const [nome, bytes, aviso, p] of casos) {
    await pagina.evaluate((falha) => { window.registro.canvasFalha = falha; }, nome.startsWith('no canvas'));
    const d = await decidir(bytes, { modo: 'detalhado', lugar: 'auto', autoPagina: 'livre', retangulo: { pagina: 1, esquerda: 1, topo: 1, largura: 300 } });
    assert.equal(d.aviso, aviso, nome);
    assert.equal(d.analisou, false, nome);
    assert.equal(d.descricao, 'Padrão: última página, canto inferior direito', nome);
    assert.equal(d.pagina, p, nome);
    assert.deepEqual([d.carimbo.pagina, d.carimbo.posicao, 'retangulo' in d.carimbo], [-1, 'inferior-direita', false], nome);
  }
  await pagina.evaluate(() => { window.registro.canvasFalha = false; });
});

test('the stamp is signed where the decision put it, on free space, on pages turned every way', async () => {
  const perfil = perfilPorId('pdf-pades');
  const agora = new Date('2026-12-14T15:30:00Z');
  const opcoes = { modo: 'detalhado', lugar: 'auto' };
  const layout = calcularLayoutCarimbo(montarEntradaCarimbo(opcoes, identificarCertificado(fulano.certificado),
    { nomeCompleto: perfil.nomeCompleto, nomeCarimbo: perfil.nomeCarimbo, hash: perfil.cms.hash }, agora));
  const tamanho = { largura: layout.largura, altura: layout.altura };
  // text over the top half and a block in the unturned page's bottom-right corner
  const conteudo = `${linhas(25)} 0 g 380 30 200 180 re f`;
  for (const giro of [0, 90, 180, 270]) {
    const bytes = documentoPaginas([conteudo], { dicionario: () => `/Rotate ${giro}` });
    const d = await decidir(bytes, opcoes, tamanho);
    assert.equal(d.analisou, true, `${giro}°`);
    assert.equal(d.sobreposto, false, `${giro}°`);
    const assinado = await assinarPdf(bytes, perfil, fulano, { agora, carimbo: d.carimbo });

    const caixa = caixaExibida(caixaVisivel([0, 0, 595, 842]), giro);
    const { x, y } = paraTopoEsquerda(caixa, d.retangulo.esquerda, d.retangulo.topo);
    const antes = raster72(bytes);
    const depois = raster72(assinado);
    assert.deepEqual([antes.largura, antes.altura], [caixa[2] - caixa[0], caixa[3] - caixa[1]], `${giro}°: the page as displayed`);
    let escuros = 0;
    let manchados = 0;
    for (let py = Math.ceil(y + 1); py < y + tamanho.altura - 1; py++) {
      for (let px = Math.ceil(x + 1); px < x + tamanho.largura - 1; px++) {
        if (antes.cinza[py * antes.largura + px] < 250) manchados++;
        if (depois.cinza[py * depois.largura + px] < 128) escuros++;
      }
    }
    assert.equal(manchados, 0, `${giro}°: the unsigned page is white under the stamp`);
    assert.ok(escuros > 500, `${giro}°: the stamp is drawn there (${escuros} dark pixels)`);
    // and nowhere else: outside the stamp's rectangle the signed page is the unsigned one
    let fora = 0;
    for (let py = 0; py < antes.altura; py++) {
      for (let px = 0; px < antes.largura; px++) {
        const dentro = px >= x - 2 && px <= x + tamanho.largura + 2 && py >= y - 2 && py <= y + tamanho.altura + 2;
        if (!dentro && Math.abs(antes.cinza[py * antes.largura + px] - depois.cinza[py * depois.largura + px]) > 40) fora++;
      }
    }
    assert.equal(fora, 0, `${giro}°: nothing drawn outside the rectangle`);
  }
});

test('one analysis worker serves analyses within 20 s of each other and ends 20 s after the last', async () => {
  const bytes = documentoPaginas([LIVRE]);
  const dados = b64(bytes);
  // the worker left by the earlier tests ends first
  await pagina.clock.fastForward(20_001);
  const inicio = await pagina.evaluate(() => ({ ...window.registro }));
  assert.equal(inicio.criados, inicio.encerrados, 'no worker left from the earlier tests');

  // The page's clock also runs on its own between the calls (a second or
  // more on a busy machine): the checks before the end leave it 2 s.
  await decidir(bytes, { lugar: 'fixo' });
  await pagina.clock.fastForward(18_000);
  await decidir(bytes, { lugar: 'auto' });
  let r = await pagina.evaluate(() => ({ ...window.registro }));
  assert.deepEqual([r.criados - inicio.criados, r.encerrados - inicio.encerrados], [1, 0], 'the second analysis reused the worker');
  await pagina.clock.fastForward(18_000);
  r = await pagina.evaluate(() => ({ ...window.registro }));
  assert.equal(r.encerrados - inicio.encerrados, 0, 'alive 18 s after the last analysis');
  await pagina.clock.fastForward(2_001);
  r = await pagina.evaluate(() => ({ ...window.registro }));
  assert.equal(r.encerrados - inicio.encerrados, 1, 'gone 20 s after the last analysis');

  // a document destroyed twice releases its use once: the other one keeps the worker
  const a = await pagina.evaluate((d) => window.teste.abrir(d), dados);
  const b = await pagina.evaluate((d) => window.teste.abrir(d), dados);
  await pagina.evaluate((i) => Promise.all([window.teste.destruir(i), window.teste.destruir(i)]), a);
  await pagina.clock.fastForward(25_000);
  r = await pagina.evaluate(() => ({ ...window.registro }));
  assert.deepEqual([r.criados - inicio.criados, r.encerrados - inicio.encerrados], [2, 1], 'still open on the other document');
  await pagina.evaluate((i) => window.teste.destruir(i), b);
  await pagina.clock.fastForward(20_001);
  r = await pagina.evaluate(() => ({ ...window.registro }));
  assert.equal(r.encerrados - inicio.encerrados, 2);

  // warming up starts the worker, so the decision after it starts none
  await pagina.evaluate(() => window.teste.aquecer());
  r = await pagina.evaluate(() => ({ ...window.registro }));
  await decidir(bytes, { lugar: 'auto' });
  const depois = await pagina.evaluate(() => ({ ...window.registro }));
  assert.equal(depois.criados, r.criados, 'the decision found the worker started');
  assert.equal(r.criados - inicio.criados, 3);
  await pagina.clock.fastForward(20_001);
});

test('the largest legal page is analysed within 4 million raster pixels; an A0 page keeps 50 dpi', async () => {
  const enorme = documentoPaginas([`${linhas(20)} 0 g 13000 200 1200 800 re f`], { midia: [0, 0, 14400, 14400] });
  await pagina.evaluate(() => { window.registro.maiorCanvas = 0; });
  const d = await decidir(enorme, { modo: 'detalhado', lugar: 'auto' });
  assert.equal(d.analisou, true);
  assert.equal(d.sobreposto, false);
  const maior = await pagina.evaluate(() => window.registro.maiorCanvas);
  assert.ok(maior > 3_000_000 && maior <= 4_000_000, `largest canvas ${maior} pixels`);

  const a0 = documentoPaginas([linhas(20)], { midia: [0, 0, 2384, 3370] });
  const g = await pagina.evaluate((dd) => window.teste.grade(dd, 1), b64(a0));
  assert.deepEqual([g.nx, g.ny], [Math.ceil(2384 * 50 / 72), Math.ceil(3370 * 50 / 72)]);
});
