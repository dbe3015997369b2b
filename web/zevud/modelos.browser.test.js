// "Meus modelos" in chromium: the desktop store over a fake home folder
// behind the scripted host, the browser's IndexedDB store and its error
// texts, and the schematic thumbnail read back pixel by pixel.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste } from '../../tests/harness/navegador.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const VERMELHO = `data:image/png;base64,${readFileSync(join(AQUI, 'testes', 'fixtures', 'timbre.png')).toString('base64')}`;
const PASTA = '/home/ana/.corvalindo/modelos';

let aberto, pagina;

before(async () => {
  aberto = await abrirModuloDeTeste(`
    import { instalarDiscoFalso } from './testes/discoFalso.js';
    import * as M from './modelos.js';
    instalarDiscoFalso();
    window.M = M;
    window.bytes = (t) => new TextEncoder().encode(t);
    window.texto = (b) => new TextDecoder().decode(b);
    window.limpar = () => { for (const k of [...window.disco.keys()]) window.disco.delete(k); for (const k of Object.keys(window.falhasFs)) delete window.falhasFs[k]; window.chamadas.length = 0; };
  `, AQUI);
  ({ pagina } = aberto);
});

after(async () => aberto?.fechar());

test('desktop: lista em ordem brasileira, marca o padrão, sem .png mostra o ícone, e os arquivos ficam em ~/.corvalindo/modelos', async () => {
  const r = await pagina.evaluate(async ({ png }) => {
    limpar();
    const a = M.armazemDesktop();
    for (const nome of ['Zebra', 'Ábaco', 'abacate']) await a.saveTemplate(nome, bytes(`docx ${nome}`), png);
    await a.setDefaultTemplate('Ábaco');
    const antes = await a.listTemplates();
    disco.delete('/home/ana/.corvalindo/modelos/Zebra.png');
    // An unreadable thumbnail only leaves that thumbnail out.
    disco.set('/home/ana/.corvalindo/modelos/abacate.png', { erro: 'Permissão negada (os error 13)' });
    const depois = await a.listTemplates();
    return {
      arquivos: [...disco.keys()].sort(),
      padrao: texto(disco.get('/home/ana/.corvalindo/modelos/padrao.txt')),
      antes: antes.map((m) => [m.name, m.isDefault, m.thumb === png]),
      depois: depois.map((m) => [m.name, m.isDefault, m.thumb]),
      lido: texto(await a.readTemplate('Ábaco')),
      existe: [await a.templateExists('ÁBACO'), await a.templateExists('Abaco'), await a.templateExists('Zebra ')],
    };
  }, { png: VERMELHO });
  assert.deepEqual(r.arquivos, ['Zebra.docx', 'abacate.docx', 'abacate.png', 'padrao.txt', 'Ábaco.docx', 'Ábaco.png'].map((n) => `${PASTA}/${n}`).sort());
  assert.equal(r.padrao, 'Ábaco\n');
  assert.deepEqual(r.antes, [['abacate', false, true], ['Ábaco', true, true], ['Zebra', false, true]]);
  assert.deepEqual(r.depois, [['abacate', false, null], ['Ábaco', true, VERMELHO], ['Zebra', false, null]]);
  assert.equal(r.lido, 'docx Ábaco');
  assert.deepEqual(r.existe, [true, false, true]);
});

test('desktop: substituir um modelo cujo nome só difere na caixa deixa um só, e o padrão segue o nome novo', async () => {
  const r = await pagina.evaluate(async () => {
    limpar();
    const a = M.armazemDesktop();
    await a.saveTemplate('Papel timbrado', bytes('antigo'), '');
    await a.setDefaultTemplate('Papel timbrado');
    const achado = await a.acharModelo('papel timbrado');
    await a.saveTemplate('papel timbrado', bytes('novo'), '', { substitui: achado });
    return {
      achado,
      lista: (await a.listTemplates()).map((m) => [m.name, m.isDefault]),
      conteudo: texto(await a.readTemplate('papel timbrado')),
      arquivos: [...disco.keys()].sort(),
    };
  });
  assert.equal(r.achado, 'Papel timbrado');
  assert.deepEqual(r.lista, [['papel timbrado', true]]);
  assert.equal(r.conteudo, 'novo');
  assert.deepEqual(r.arquivos, [`${PASTA}/padrao.txt`, `${PASTA}/papel timbrado.docx`]);
});

test('desktop: excluir o padrão limpa o padrão; um padrão que não se lê é nenhum', async () => {
  const r = await pagina.evaluate(async ({ png }) => {
    limpar();
    const a = M.armazemDesktop();
    await a.saveTemplate('Contrato', bytes('c'), png);
    await a.setDefaultTemplate('Contrato');
    await a.deleteTemplate('Contrato');
    const apagado = { padrao: await a.getDefaultTemplate(), arquivos: [...disco.keys()] };
    // A default whose .docx is gone or unreadable reads as nothing.
    await a.saveTemplate('Outro', bytes('o'), '');
    await a.setDefaultTemplate('Outro');
    disco.set('/home/ana/.corvalindo/modelos/Outro.docx', { erro: 'Erro de entrada/saída (os error 5)' });
    return { apagado, ilegivel: await a.readTemplate('Outro') };
  }, { png: VERMELHO });
  assert.deepEqual(r.apagado, { padrao: null, arquivos: [] });
  assert.equal(r.ilegivel, null);
});

test('desktop: nomes hostis e arquivos fora do limite não saem da pasta nem derrubam a lista', async () => {
  const r = await pagina.evaluate(async () => {
    limpar();
    const a = M.armazemDesktop();
    const salvo = await a.saveTemplate('../../.bashrc', bytes('x'), '');
    const vazio = await a.saveTemplate('  ..  ', bytes('x'), '').then(() => 'gravou', (e) => e.message);
    // A default pointing outside the folder, and a huge file, are ignored.
    disco.set('/home/ana/.corvalindo/modelos/padrao.txt', bytes('../../segredo\n'));
    const padrao = await a.getDefaultTemplate();
    disco.set('/home/ana/.corvalindo/modelos/Enorme.docx', { byteLength: 300 * 1024 * 1024 });
    const enorme = await a.readTemplate('Enorme');
    const fora = await a.readTemplate('../../segredo');
    const lista = (await a.listTemplates()).map((m) => m.name);
    const caminhos = chamadas.filter((c) => c.args.path).map((c) => c.args.path);
    falhasFs.read_dir = 'Permissão negada (os error 13)';
    const semPasta = await a.listTemplates();
    return { salvo, vazio, padrao, enorme, fora, lista, semPasta, foraDaPasta: caminhos.filter((p) => !p.startsWith('/home/ana/.corvalindo')) };
  });
  assert.equal(r.salvo, '.. .. .bashrc');
  assert.equal(r.vazio, 'Dê um nome ao modelo.');
  assert.equal(r.padrao, null);
  assert.equal(r.enorme, null);
  assert.equal(r.fora, null);
  assert.deepEqual(r.lista, ['.. .. .bashrc', 'Enorme']);
  assert.deepEqual(r.semPasta, []);
  assert.deepEqual(r.foraDaPasta, []);
});

test('navegador: IndexedDB guarda, lista, lê e exclui; o padrão fica no armazenamento local', async () => {
  const r = await pagina.evaluate(async ({ png }) => {
    localStorage.clear();
    await new Promise((ok) => { const q = indexedDB.deleteDatabase('corvalindo-modelos'); q.onsuccess = q.onerror = ok; });
    const a = M.armazemNavegador();
    for (const nome of ['Zebra', 'Ábaco', 'abacate']) await a.saveTemplate(nome, new Blob([`docx ${nome}`]), nome === 'Zebra' ? '' : png);
    await a.setDefaultTemplate('Zebra');
    const lista = (await a.listTemplates()).map((m) => [m.name, m.isDefault, m.thumb === png]);
    const lido = texto(await a.readTemplate('abacate'));
    const chave = localStorage.getItem('crvl.modelo.padrao');
    await a.saveTemplate('zebra', bytes('nova'), '', { substitui: await a.acharModelo('zebra') });
    const trocado = (await a.listTemplates()).map((m) => [m.name, m.isDefault]);
    await a.deleteTemplate('zebra');
    return { lista, lido, chave, trocado, depois: (await a.listTemplates()).map((m) => m.name), padrao: await a.getDefaultTemplate(), nada: await a.readTemplate('zebra') };
  }, { png: VERMELHO });
  assert.deepEqual(r.lista, [['abacate', false, true], ['Ábaco', false, true], ['Zebra', true, false]]);
  assert.equal(r.lido, 'docx abacate');
  assert.equal(r.chave, 'Zebra');
  assert.deepEqual(r.trocado, [['abacate', false], ['Ábaco', false], ['zebra', true]]);
  assert.deepEqual(r.depois, ['abacate', 'Ábaco']);
  assert.equal(r.padrao, null);
  assert.equal(r.nada, null);
});

test('navegador: sem IndexedDB, falha ao abrir e transação abortada dão os textos em português', async () => {
  const r = await pagina.evaluate(async () => {
    const erro = (p) => p.then(() => 'ok', (e) => e.message);
    const semBanco = M.armazemNavegador({ idb: null });
    const naoAbre = M.armazemNavegador({
      idb: { open() { const q = {}; setTimeout(() => q.onerror?.(new Event('error'))); return q; } },
    });
    // A real database whose every transaction is aborted as soon as it starts.
    const abortada = M.armazemNavegador({
      idb: {
        open(...a) {
          const q = indexedDB.open(...a);
          q.addEventListener('success', () => {
            const db = q.result;
            const original = db.transaction.bind(db);
            db.transaction = (...b) => { const tx = original(...b); queueMicrotask(() => tx.abort()); return tx; };
          });
          return q;
        },
      },
    });
    return {
      semBanco: [await erro(semBanco.saveTemplate('A', bytes('a'), '')), await semBanco.listTemplates(), await semBanco.readTemplate('A')],
      naoAbre: [await erro(naoAbre.saveTemplate('A', bytes('a'), '')), await erro(naoAbre.deleteTemplate('A')), await naoAbre.listTemplates()],
      abortada: [await erro(abortada.saveTemplate('A', bytes('a'), '')), await abortada.listTemplates(), await abortada.readTemplate('abacate')],
    };
  });
  assert.deepEqual(r.semBanco, ['Este navegador não permite guardar modelos.', [], null]);
  assert.deepEqual(r.naoAbre, ['Não foi possível abrir o armazenamento de modelos.', 'Não foi possível abrir o armazenamento de modelos.', []]);
  assert.deepEqual(r.abortada, ['Erro ao acessar os modelos.', [], null]);
});

// Reads a thumbnail back: its size and, per row, the runs of one colour.
async function miniatura(snap) {
  return pagina.evaluate(async (s) => {
    const url = await M.templateThumbnail(s);
    if (!url) return { url };
    const img = new Image();
    img.src = url;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const dados = g.getImageData(0, 0, c.width, c.height).data;
    const cor = (x, y) => { const i = (y * c.width + x) * 4; return `#${[0, 1, 2].map((k) => dados[i + k].toString(16).padStart(2, '0')).join('')}`; };
    // For a colour: the rows holding it and, per row, its first and last x.
    const faixas = (alvo) => {
      const linhas = [];
      for (let y = 0; y < c.height; y++) {
        let a = -1, b = -1;
        for (let x = 0; x < c.width; x++) if (cor(x, y) === alvo) { if (a < 0) a = x; b = x; }
        if (a >= 0) linhas.push([y, a, b]);
      }
      return linhas;
    };
    return { url: url.slice(0, 22), w: c.width, h: c.height, centro: cor(75, 106), canto: cor(0, 0), corpo: faixas('#cfcfcf'), cabecalho: faixas('#9a9a9a') };
  }, snap);
}

const A4 = { size: 'a4', landscape: false, top: 2.54, bottom: 2.54, left: 2.54, right: 2.54 };
const p = (texto) => ({ type: 'paragraph', content: texto ? [{ type: 'text', text: texto }] : [] });
// Bars are 2 px high: consecutive rows of one bar count once.
const barras = (linhas) => linhas.filter(([y], i) => i === 0 || linhas[i - 1][0] !== y - 1);
// The text column of an A4 page with 2.54 cm margins, scaled into 150 x 212.
const ESCALA = 212 / 1122.5;
const X0 = 2.54 * 37.795 * ESCALA;
const COLUNA = 602 * ESCALA;
const cabecalhoEmTabela = (estreita, larga) => [{
  type: 'table',
  content: [{
    type: 'tableRow',
    content: [
      { type: 'tableCell', attrs: { colwidth: [100] }, content: [p(estreita)] },
      { type: 'tableCell', attrs: { colwidth: [300] }, content: [p(larga)] },
    ],
  }],
}];
const perto = (a, b) => Math.abs(a - b) <= 1.5;

test('miniatura: o timbrado cabe em 150 × 212, o corpo tem no máximo 15 barras, a célula estreita do cabeçalho fica em seu quarto', async () => {
  const quarenta = Array.from({ length: 40 }, (_, i) => p(`Parágrafo ${i} `.repeat(30)));
  const m = await miniatura({
    doc: { type: 'doc', content: quarenta },
    page: A4,
    hf: {
      header: cabecalhoEmTabela('x'.repeat(400), ''),
      footer: [], firstHeader: [], firstFooter: [], diffFirst: false, headerDist: 1.25, footerDist: 1.25,
      bg: [{ src: VERMELHO, fit: 'fill', pages: 'all' }],
    },
  });
  assert.equal(m.url, 'data:image/png;base64,');
  assert.deepEqual([m.w, m.h], [150, 212]);
  // The letterhead picture fills the page, under everything else; the frame is grey.
  assert.equal(m.centro, '#c81e1e');
  assert.equal(m.canto, '#c9c9c9');
  assert.equal(barras(m.corpo).length, 15);
  // Every body bar stays in the text column.
  assert.ok(m.corpo.every(([, a, b]) => perto(a, X0) && b <= X0 + COLUNA + 1), JSON.stringify(m.corpo.slice(0, 3)));
  assert.equal(barras(m.cabecalho).length, 1);
  const [, a, b] = m.cabecalho[0];
  assert.ok(perto(a, X0) && perto(b + 1, X0 + COLUNA / 4), JSON.stringify(m.cabecalho[0]));
});

test('miniatura: a célula larga ocupa os três quartos restantes; o rodapé termina na sua distância; uma falha dá texto vazio', async () => {
  const m = await miniatura({
    doc: { type: 'doc', content: [p('')] },
    page: A4,
    hf: { header: cabecalhoEmTabela('', 'z'.repeat(400)), footer: [p('Rua do Ouvidor, 50')], footerDist: 1.25, bg: [] },
  });
  const [, a, b] = m.cabecalho[0];
  assert.ok(perto(a, X0 + COLUNA / 4) && perto(b + 1, X0 + COLUNA), JSON.stringify(m.cabecalho[0]));
  // The footer's one block is 4 px tall and ends 1.25 cm above the bottom.
  const rodape = m.cabecalho[m.cabecalho.length - 1];
  assert.ok(perto(rodape[0] + 3, 212 - 1.25 * 37.795 * ESCALA), JSON.stringify(rodape));
  assert.equal(m.corpo.length, 0);
  const falhou = await pagina.evaluate(() => M.templateThumbnail({ get page() { throw new Error('sem página'); } }));
  assert.equal(falhou, '');
});
