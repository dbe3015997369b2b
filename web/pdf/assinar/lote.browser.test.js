// The batch dialog in chromium with the real engine, the browser form of the
// certificate section (PKCS#12 files made by openssl) and Chromium's
// origin-private file system as the source and destination folders: the
// list (de-duplication, the type filter, 501 items, singular and plural,
// hostile names shown as text), a whole run into a new folder beside the
// originals checked by pdfsig and qpdf with both reports read back, the
// token warning before the destination, the manual place without a
// rectangle, cancelling after 3 of 10, closing during a run, a ZIP when the
// browser cannot write folders, and a run failing as a whole.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import JSZip from 'jszip';
import { abrirModuloDeTeste } from '../../../tests/harness/navegador.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';
import { criarBancada, documento } from '../fixtures/pades-ferramentas.js';
import { documentoPaginas, linhas as linhasDeTexto, raster72 } from '../carimbo/paginas-de-teste.js';
import { aVista } from '../testes/aVista.js';

const AQUI = dirname(fileURLToPath(import.meta.url));

const ENTRADA = `
import { abrirLote } from './lote.js';
import { abrirPfx } from '../assinatura/pfx.js';

const de64 = (d) => Uint8Array.from(atob(d), (c) => c.charCodeAt(0));
const para64 = (u8) => { let s = ''; for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode(...u8.subarray(i, i + 0x8000)); return btoa(s); };
const seletorPasta = window.showDirectoryPicker;
window.proximos = [];
let seletorArquivos;
window.salvos = [];
window.showOpenFilePicker = async () => {
  const lista = [].concat(window.proximos.shift());
  return lista.map(({ name, dados }) => ({ name, getFile: async () => new File([de64(dados)], name) }));
};
seletorArquivos = window.showOpenFilePicker;
window.showSaveFilePicker = async ({ suggestedName }) => ({
  name: suggestedName,
  createWritable: async () => ({
    write: async (blob) => { window.salvos.push({ name: suggestedName, dados: para64(new Uint8Array(await blob.arrayBuffer())) }); },
    close: async () => {}, abort: async () => {},
  }),
});
async function esvaziar(pasta) {
  for await (const nome of pasta.keys()) await pasta.removeEntry(nome, { recursive: true });
}
window.teste = {
  async limpar() {
    localStorage.clear();
    document.querySelectorAll('.overlay').forEach((o) => o.remove());
    Object.assign(window, { salvos: [], proximos: [], toasts: [], bloqueio: null, soltarBloqueio: null });
    const raiz = await navigator.storage.getDirectory();
    await esvaziar(raiz);
    window.showDirectoryPicker = seletorPasta;
    window.showOpenFilePicker = seletorArquivos;
    window.quebrado = false;
  },
  // A folder of the private file system: {caminho: base64}.
  async montar(nome, arquivos) {
    const raiz = await navigator.storage.getDirectory();
    let pasta = await raiz.getDirectoryHandle(nome, { create: true });
    for (const [caminho, dados] of Object.entries(arquivos)) {
      const partes = caminho.split('/');
      let p = pasta;
      for (const parte of partes.slice(0, -1)) p = await p.getDirectoryHandle(parte, { create: true });
      const w = await (await p.getFileHandle(partes.at(-1), { create: true })).createWritable();
      await w.write(de64(dados));
      await w.close();
    }
    window.showDirectoryPicker = async () => pasta;
  },
  async lerPasta(caminho) {
    let p = await navigator.storage.getDirectory();
    for (const parte of caminho.split('/')) p = await p.getDirectoryHandle(parte);
    const saida = {};
    const visitar = async (h, prefixo) => {
      for await (const [nome, filho] of h.entries()) {
        if (filho.kind === 'directory') await visitar(filho, prefixo + nome + '/');
        else saida[prefixo + nome] = para64(new Uint8Array(await (await filho.getFile()).arrayBuffer()));
      }
    };
    await visitar(p, '');
    return saida;
  },
  semPastas() { delete window.showDirectoryPicker; },
  abrir({ token = false, falhar = false } = {}) {
    return abrirLote({
      toast: (t) => window.toasts.push(t),
      servicos: {
        desktop: false,
        ...(falhar ? { assinarLote: async () => { throw new Error('memória esgotada'); } } : {}),
        seletor: {
          abrirPfx: async (b, s) => {
            const a = await abrirPfx(b, s);
            if (token) a.avisoLote = 'O seu token pode pedir o PIN a cada assinatura; num lote grande isso será repetido.';
            return a;
          },
        },
      },
    });
  },
  // Items dropped as plain files (no entries), as a drop event carries them.
  soltar(arquivos) {
    const dt = new DataTransfer();
    for (const { name, dados } of arquivos) dt.items.add(new File([de64(dados)], name));
    const caixa = document.querySelector('.sg-lote');
    caixa.dispatchEvent(new DragEvent('dragenter', { dataTransfer: dt, bubbles: true, cancelable: true }));
    const sobre = document.querySelector('.sg-solta').classList.contains('sobre');
    caixa.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    return sobre && !document.querySelector('.sg-solta').classList.contains('sobre');
  },
  linhas: () => [...document.querySelectorAll('.sg-arquivos tbody tr')].map((tr) => [...tr.querySelectorAll('td')].slice(0, 4).map((td) => td.textContent)),
  estado: () => ({
    contagem: document.querySelector('.sg-contagem').textContent,
    mostrando: document.querySelector('.sg-mostrando').hidden ? '' : document.querySelector('.sg-mostrando').textContent,
    principal: document.querySelector('.sg-lote .df .ok').textContent,
    msg: document.querySelector('.sg-lote .sg-msg').innerText,
  }),
  fim: () => ({
    titulo: document.querySelector('.sg-fim-titulo')?.textContent ?? '',
    texto: document.querySelector('.sg-fim')?.innerText ?? '',
    problemas: [...document.querySelectorAll('.sg-problemas tbody tr')].map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent)),
    botoes: [...document.querySelectorAll('.sg-botoes-fim button')].map((b) => b.textContent),
  }),
};
`;

const b64 = (u8) => Buffer.from(u8).toString('base64');
const de64 = (t) => new Uint8Array(Buffer.from(t, 'base64'));

const oficina = criarOficina();
const bancada = criarBancada();
let modulo;
let p;
let fulano;
let pdf;
const naoAchados = [];
before(async () => {
  fulano = b64(oficina.pfx({ outros: ['intermediaria', 'raiz'] }));
  pdf = b64(documento());
  modulo = await abrirModuloDeTeste(ENTRADA, AQUI);
  p = modulo.pagina;
  p.on('response', (r) => { if (r.status() >= 400) naoAchados.push(r.url()); });
});
after(async () => {
  await modulo?.fechar();
  oficina.fechar();
  bancada.fechar();
});

const estado = () => p.evaluate(() => window.teste.estado());
const linhas = () => p.evaluate(() => window.teste.linhas());

async function caixa(titulo) {
  await p.waitForFunction((t) => [...document.querySelectorAll('.dialog.msgbox .dh .t')].some((e) => e.textContent === t), titulo);
  return p.evaluate((t) => {
    const d = [...document.querySelectorAll('.dialog.msgbox')].find((e) => e.querySelector('.dh .t').textContent === t);
    return { corpo: d.querySelector('.db').innerText, botoes: [...d.querySelectorAll('[data-escolha]')].map((b) => b.textContent) };
  }, titulo);
}
const apertar = (rotulo) => p.click(`.dialog.msgbox [data-escolha]:text-is("${rotulo}")`);

async function abrirCertificado() {
  await p.evaluate((d) => window.proximos.push({ name: 'fulano.pfx', dados: d }), fulano);
  await p.click('.sg-cp .sg-escolher');
  await p.waitForFunction(() => document.querySelector('.sg-cp .sg-arq').textContent === 'fulano.pfx');
  await p.fill('.sg-senha', 'segredo');
  await p.focus('.sg-senha');
  await p.keyboard.press('Enter');
  await p.waitForFunction(() => document.querySelector('.sg-lote .df .ok').textContent.startsWith('Assinar'));
}

async function adicionarPasta(nome, arquivos) {
  await p.evaluate(([n, a]) => window.teste.montar(n, a), [nome, arquivos]);
  await p.click('.sg-add-pasta');
}

const fimVisivel = () => p.waitForFunction(() => !document.querySelector('.sg-fim').hidden || !document.querySelector('.sg-config').hidden && document.querySelector('.sg-lote .sg-msg .sg-erro'));

function pdftotext(bytes, nome) {
  const caminho = join(bancada.pasta, nome);
  writeFileSync(caminho, bytes);
  const r = spawnSync('pdftotext', ['-layout', caminho, '-'], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return r.stdout;
}

test('the list: de-duplication, the type filter, counts in singular and plural, hostile names as text', async () => {
  await p.evaluate(() => window.teste.limpar());
  await p.evaluate(() => localStorage.setItem('corvalindo.sign.perfil', 'pdf-pades'));
  await p.evaluate(() => window.teste.abrir());
  assert.deepEqual(await estado(), { contagem: 'Nenhum arquivo na lista.', mostrando: '', principal: 'Abrir certificado', msg: '' });
  const arquivos = { 'a.pdf': pdf, 'sub/a.pdf': pdf, 'b.docx': 'AQID', 'c.txt': 'AQ==', '<img src=x onerror="window.xss=1">.pdf': pdf };
  await adicionarPasta('Processos', arquivos);
  await p.waitForFunction(() => document.querySelectorAll('.sg-arquivos tbody tr').length === 5);
  // the same folder again adds nothing
  await p.click('.sg-add-pasta');
  await p.waitForTimeout(200);
  assert.equal((await linhas()).length, 5);
  const l = await linhas();
  assert.ok(l.some(([n]) => n === '<img src=x onerror="window.xss=1">.pdf'));
  assert.equal(await p.evaluate(() => window.xss ?? null), null);
  assert.equal(await p.evaluate(() => document.querySelectorAll('.sg-lote img').length), 0);
  assert.deepEqual(l.find(([n]) => n === 'b.docx'), ['b.docx', 'DOCX', '1 KB', 'ignorado: não é PDF']);
  assert.deepEqual(l.find(([n]) => n === 'sub/a.pdf').slice(1, 4), ['PDF', l.find(([n]) => n === 'sub/a.pdf')[2], 'será assinado']);
  let e = await estado();
  assert.match(e.contagem, /^5 arquivos \(\d+ KB\): 3 para assinar, 2 ignorados \(não é PDF\)\.$/);

  await p.fill('.sg-filtro', '*.PDF; docx');
  assert.deepEqual((await linhas()).map(([n]) => n).sort(), ['<img src=x onerror="window.xss=1">.pdf', 'a.pdf', 'b.docx', 'sub/a.pdf']);
  assert.match((await estado()).contagem, /^4 arquivos \(.*\): 3 para assinar, 1 ignorado \(não é PDF\)\.$/);
  await p.fill('.sg-filtro', '.txt');
  e = await estado();
  assert.match(e.contagem, /^1 arquivo \(1 KB\): 0 para assinar, 1 ignorado \(não é PDF\)\.$/);

  // a file dropped on the dialog joins the list; a second drop of it adds nothing
  await p.fill('.sg-filtro', 'pdf');
  await p.click('.sg-limpar');
  assert.equal(await p.evaluate((d) => window.teste.soltar([{ name: 'solto.pdf', dados: d }]), pdf), true);
  await p.waitForFunction(() => document.querySelectorAll('.sg-arquivos tbody tr').length === 1);
  await p.evaluate((d) => window.teste.soltar([{ name: 'solto.pdf', dados: d }]), pdf);
  await p.waitForTimeout(100);
  await abrirCertificado();
  e = await estado();
  assert.equal(e.principal, 'Assinar 1 arquivo');
  assert.match(e.contagem, /^1 arquivo \(\d+ KB\): 1 para assinar\.$/);
  // a row's ✕ takes it out
  await p.click('.sg-arquivos tbody .sg-x');
  assert.deepEqual(await estado(), { contagem: 'Nenhum arquivo na lista.', mostrando: '', principal: 'Assinar 0 arquivos', msg: '' });
  await p.click('.sg-lote .df .ok');
  assert.equal((await estado()).msg, 'Não há PDF na lista para assinar com este perfil.');

  // Messages show while the body is scrolled to its top, far from the end
  // of its content: files dropped as addresses only (what the desktop's web
  // view hands over) on the drop zone, then the main button's error.
  await p.evaluate(() => {
    document.querySelector('.sg-lote .sg-corpo').scrollTop = 0;
    const dt = new DataTransfer();
    dt.setData('text/uri-list', 'file:///home/fulano/Processo%200005/acordo.pdf');
    document.querySelector('.sg-solta').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  });
  await p.waitForFunction(() => document.querySelector('.sg-lote .sg-msg').textContent.startsWith('Os arquivos arrastados'));
  assert.equal((await estado()).msg, 'Os arquivos arrastados não chegaram ao programa (o sistema passou só os nomes deles). Use “Adicionar arquivos…” ou “Adicionar pasta…”.');
  assert.ok(await p.evaluate(() => document.querySelector('.sg-lote .sg-corpo').scrollHeight > document.querySelector('.sg-lote .sg-corpo').clientHeight + 100), 'the body is taller than its view');
  let vista = await p.$eval('.sg-lote .sg-msg > div', aVista);
  assert.ok(vista.visivel, JSON.stringify(vista));
  await p.evaluate(() => { document.querySelector('.sg-lote .sg-corpo').scrollTop = 0; });
  await p.click('.sg-lote .df .ok');
  await p.waitForFunction(() => document.querySelector('.sg-lote .sg-msg').textContent.startsWith('Não há PDF'));
  vista = await p.$eval('.sg-lote .sg-msg > div', aVista);
  assert.ok(vista.visivel, JSON.stringify(vista));
});

test('the drop zone is lit only while a drag is over the dialog, however the drag ends', async () => {
  await p.evaluate(() => window.teste.limpar());
  await p.evaluate(() => window.teste.abrir());
  await adicionarPasta('Drag', { 'a.pdf': pdf, 'b.pdf': pdf });
  await p.waitForFunction(() => document.querySelectorAll('.sg-arquivos tbody tr').length === 2);
  // Each way starts with a drag entering the drop zone at its centre; the
  // answer is whether the zone is still lit afterwards.
  const maneiras = [
    ['moving on to the list inside the dialog', 'dentro', true],
    ['a leave to a point beside the dialog, over the veil', 'veu', false],
    ['a leave out of the window (no point)', 'janela', false],
    ['the row under the drag redrawn, then a leave out of the window', 'linhaRedesenhada', false],
    ['let go over another window: the pointer comes back with no drag', 'ponteiro', false],
    ['the window loses the focus', 'foco', false],
    ['a drag ended elsewhere in the page', 'fimNoutroLugar', false],
    ['a drop on the dialog', 'soltura', false],
  ];
  for (const [rotulo, maneira, aceso] of maneiras) {
    const r = await p.evaluate((m) => {
      const caixa = document.querySelector('.sg-lote');
      const zona = document.querySelector('.sg-solta');
      const centro = (e) => { const b = e.getBoundingClientRect(); return { clientX: Math.round(b.left + b.width / 2), clientY: Math.round(b.top + b.height / 2) }; };
      const arrasto = (alvo, tipo, ponto) => alvo.dispatchEvent(new DragEvent(tipo, { dataTransfer: new DataTransfer(), bubbles: true, cancelable: true, ...ponto }));
      arrasto(zona, 'dragenter', centro(zona));
      arrasto(zona, 'dragover', centro(zona));
      const entrou = zona.classList.contains('sobre');
      const linha = document.querySelector('.sg-arquivos tbody tr td');
      const b = caixa.getBoundingClientRect();
      ({
        dentro() { arrasto(linha, 'dragenter', centro(linha)); arrasto(zona, 'dragleave', centro(linha)); arrasto(linha, 'dragover', centro(linha)); },
        veu() { arrasto(zona, 'dragleave', { clientX: Math.max(0, Math.round(b.left) - 20), clientY: centro(zona).clientY }); },
        janela() { arrasto(zona, 'dragleave', { clientX: 0, clientY: 0 }); },
        linhaRedesenhada() {
          arrasto(linha, 'dragenter', centro(linha));
          arrasto(zona, 'dragleave', centro(linha));
          const tr = linha.parentElement;
          tr.replaceWith(tr.cloneNode(true));
          arrasto(zona, 'dragenter', centro(zona));
          arrasto(zona, 'dragleave', { clientX: 0, clientY: 0 });
        },
        ponteiro() { document.body.dispatchEvent(new PointerEvent('pointermove', { bubbles: true, ...centro(zona) })); },
        foco() { window.dispatchEvent(new FocusEvent('blur')); },
        fimNoutroLugar() { document.body.dispatchEvent(new DragEvent('dragend', { bubbles: true })); },
        soltura() { arrasto(zona, 'drop', centro(zona)); },
      })[m]();
      return { entrou, aceso: zona.classList.contains('sobre') };
    }, maneira);
    assert.deepEqual(r, { entrou: true, aceso }, rotulo);
  }
  await p.click('.sg-lote .dh .x');
  await p.waitForFunction(() => !document.querySelector('.sg-lote'));
});

// The stamp differs from the page before signing in a box of its own size, where the page was blank.
function carimboEmEspacoLivre(antes, depois, rotulo) {
  let x0 = Infinity; let y0 = Infinity; let x1 = -1; let y1 = -1;
  for (let y = 0; y < antes.altura; y++) {
    for (let x = 0; x < antes.largura; x++) {
      if (Math.abs(antes.cinza[y * antes.largura + x] - depois.cinza[y * depois.largura + x]) > 40) {
        x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
      }
    }
  }
  assert.ok(x1 - x0 > 100 && y1 - y0 > 40, `${rotulo}: a stamp is drawn (${x0},${y0})-(${x1},${y1})`);
  let manchados = 0;
  for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) if (antes.cinza[y * antes.largura + x] < 250) manchados++;
  assert.equal(manchados, 0, `${rotulo}: the stamp covers no content`);
}

test('a run of 20 PDFs into a new folder beside the originals: valid, stamps on free space, both reports', async () => {
  await p.evaluate(() => window.teste.limpar());
  await p.evaluate(() => {
    localStorage.setItem('corvalindo.sign.perfil', 'pdf-pades');
    localStorage.setItem('corvalindo.sign.carimbo2', JSON.stringify({ ativo: true }));
    localStorage.setItem('corvalindo.sign.destino.lote', JSON.stringify({ modo: 'originais', nome: 'Assinados' }));
  });
  await p.evaluate(() => window.teste.abrir());
  // text over the top half and a block in the bottom-right corner
  const cheio = documentoPaginas([`${linhasDeTexto(25)} 0 g 380 30 200 180 re f`]);
  const antes = raster72(cheio);
  const arquivos = { 'nota.txt': 'AQID' };
  for (let i = 1; i <= 19; i++) arquivos[`p${i}.pdf`] = b64(cheio);
  arquivos['fundo/p20.pdf'] = b64(cheio);
  arquivos['<b>x</b>.pdf'] = b64(new TextEncoder().encode('não é um PDF'));
  await adicionarPasta('Originais', arquivos);
  await p.waitForFunction(() => document.querySelectorAll('.sg-arquivos tbody tr').length === 22);
  await abrirCertificado();
  assert.equal((await estado()).principal, 'Assinar 21 arquivos');
  await p.click('.sg-lote .df .ok');
  await fimVisivel();
  const fim = await p.evaluate(() => window.teste.fim());
  assert.match(fim.titulo, /^Lote concluído em \d+ s$/);
  assert.match(fim.texto, /20\s*assinados\s*1\s*ignorados\s*1\s*com erro/);
  assert.match(fim.texto, /Carimbo: nenhum documento com aviso de sobreposição\./);
  assert.match(fim.texto, /Pasta nova: Originais\/Assinados/);
  assert.deepEqual(fim.problemas.map(([n]) => n).sort(), ['<b>x</b>.pdf', 'nota.txt']);
  assert.equal(fim.problemas.find(([n]) => n === 'nota.txt')[1], 'ignorado: não é PDF');
  assert.equal(await p.evaluate(() => document.querySelectorAll('.sg-problemas b').length), 0);
  assert.deepEqual(fim.botoes, ['Salvar relatório (CSV)', 'Salvar relatório (PDF)', 'Assinar outro lote']);
  assert.deepEqual(await p.evaluate(() => window.toasts), ['20 documento(s) assinado(s)']);

  const saida = await p.evaluate(() => window.teste.lerPasta('Originais/Assinados'));
  assert.deepEqual(Object.keys(saida).sort(), ['fundo/p20_assinado.pdf', ...Array.from({ length: 19 }, (_, i) => `p${i + 1}_assinado.pdf`)].sort());
  for (const [nome, dados] of Object.entries(saida)) {
    const bytes = de64(dados);
    const sig = bancada.pdfsig(bytes, { dump: false });
    assert.ok(sig.assinaturas.length === 1 && sig.assinaturas[0].valida && sig.assinaturas[0].total, `${nome}: ${sig.texto}`);
    assert.ok(bancada.qpdf(bytes).ok, nome);
    carimboEmEspacoLivre(antes, raster72(bytes), nome);
  }
  // the originals are untouched
  const originais = await p.evaluate(() => window.teste.lerPasta('Originais'));
  assert.equal(originais['p1.pdf'], b64(cheio));

  await p.click('.sg-salvar-csv');
  await p.click('.sg-salvar-pdf');
  await p.waitForFunction(() => window.salvos.length === 2);
  const [csv, rel] = await p.evaluate(() => window.salvos);
  assert.match(csv.name, /^Relatorio_do_lote_\d{4}-\d\d-\d\d_\d\dh\d\d\.csv$/);
  assert.match(rel.name, /^Relatorio_do_lote_\d{4}-\d\d-\d\d_\d\dh\d\d\.pdf$/);
  const textoCsv = Buffer.from(de64(csv.dados)).toString('utf8');
  assert.ok(textoCsv.startsWith('\uFEFFRelatório do lote de assinaturas'));
  assert.match(textoCsv, /Resultado;20 assinado\(s\), 1 ignorado\(s\), 1 com erro — /);
  assert.match(textoCsv, /\r\nfundo\/p20\.pdf;assinado;assinado;/);
  const textoPdf = pdftotext(de64(rel.dados), 'relatorio.pdf');
  assert.match(textoPdf, /Relatório do lote de assinaturas/);
  assert.match(textoPdf, /20 assinado\(s\), 1 ignorado\(s\), 1 com erro/);

  // "Assinar outro lote" empties the list; the certificate section was reset after the run
  await p.click('.sg-outro-lote');
  assert.deepEqual(await estado(), { contagem: 'Nenhum arquivo na lista.', mostrando: '', principal: 'Abrir certificado', msg: '' });
  assert.deepEqual(await p.evaluate(() => JSON.parse(localStorage.getItem('corvalindo.sign.lote'))), { subpastas: true, filtro: '', ja: 'coassinar', sufixo: '_assinado' });
});

test('501 filtered items: 500 rows, the note, and all 501 processed', async () => {
  await p.evaluate(() => window.teste.limpar());
  await p.evaluate(() => {
    localStorage.setItem('corvalindo.sign.perfil', 'pdf-pades');
    localStorage.setItem('corvalindo.sign.lote', JSON.stringify({ filtro: 'docx pdf' }));
    localStorage.setItem('corvalindo.sign.carimbo2', JSON.stringify({ ativo: false }));
  });
  await p.evaluate(() => window.teste.abrir());
  const arquivos = { 'um.pdf': pdf, 'fora.txt': 'AQ==' };
  for (let i = 0; i < 500; i++) arquivos[`d${i}.docx`] = 'AQ==';
  await adicionarPasta('Muitos', arquivos);
  await p.waitForFunction(() => document.querySelector('.sg-arquivos table').getAttribute('aria-rowcount') === '501');
  // Only the rows around the box's view are in the page, each where it would be in the whole table.
  assert.ok((await linhas()).length < 100);
  const noTopo = (linha) => p.evaluate(async (n) => {
    const caixa = document.querySelector('.sg-arquivos .sg-tabela');
    const altura = document.querySelector('.sg-arquivos tbody tr').getBoundingClientRect().height;
    caixa.scrollTop = n * altura;
    await new Promise((ok) => { requestAnimationFrame(() => requestAnimationFrame(ok)); });
    const r = caixa.getBoundingClientRect();
    const cabecalho = caixa.querySelector('thead').getBoundingClientRect().height;
    const tr = document.elementFromPoint(r.left + 40, r.top + cabecalho + altura / 2).closest('tr');
    return [Number(tr.getAttribute('aria-rowindex')), tr.cells[0].textContent];
  }, linha);
  const [meio] = await noTopo(250);
  assert.ok(Math.abs(meio - 252) <= 1, `row ${meio} at the top after scrolling 250 rows`);
  // At the end: the 500th item (the file names in order, so "d99.docx"), and not the 501st.
  await noTopo(600);
  const fim = (await p.evaluate(() => [...document.querySelectorAll('.sg-arquivos tbody tr')].map((tr) => [tr.getAttribute('aria-rowindex'), tr.cells[0].textContent]))).at(-1);
  assert.deepEqual(fim, ['501', 'd99.docx']);
  const e = await estado();
  assert.equal(e.mostrando, 'Mostrando 500 de 501 (todos serão processados).');
  assert.match(e.contagem, /^501 arquivos \(.*\): 1 para assinar, 500 ignorados \(não é PDF\)\.$/);
  await abrirCertificado();
  assert.equal((await estado()).principal, 'Assinar 1 arquivo');
  await p.click('.sg-lote .df .ok');
  await p.waitForFunction(() => !document.querySelector('.sg-fim').hidden, null, { timeout: 120_000 });
  const fimDoLote = await p.evaluate(() => window.teste.fim());
  assert.match(fimDoLote.texto, /1\s*assinados\s*500\s*ignorados\s*0\s*com erro/);
  assert.equal(fimDoLote.problemas.length, 500);
  assert.deepEqual(Object.keys(await p.evaluate(() => window.teste.lerPasta('Muitos/Assinados'))), ['um_assinado.pdf']);
});

test('a token: the warning comes before the destination; refusing it asks nothing more', async () => {
  await p.evaluate(() => window.teste.limpar());
  await p.evaluate(() => localStorage.setItem('corvalindo.sign.destino.lote', JSON.stringify({ modo: 'outro', nome: 'Saida' })));
  await p.evaluate(() => window.teste.abrir({ token: true }));
  await adicionarPasta('T', { 'a.pdf': pdf });
  await p.waitForFunction(() => document.querySelectorAll('.sg-arquivos tbody tr').length === 1);
  await abrirCertificado();
  await p.evaluate(() => {
    window.pedidosPasta = 0;
    const original = window.showDirectoryPicker;
    window.showDirectoryPicker = async (...a) => { window.pedidosPasta++; return original(...a); };
  });
  await p.click('.sg-lote .df .ok');
  const c = await caixa('Atenção');
  assert.match(c.corpo, /pedir o PIN a cada assinatura/);
  assert.deepEqual(c.botoes, ['Continuar', 'Cancelar']);
  assert.equal(await p.evaluate(() => window.pedidosPasta), 0);
  await apertar('Cancelar');
  await p.waitForTimeout(100);
  assert.equal(await p.evaluate(() => window.pedidosPasta), 0);
  assert.equal(await p.evaluate(() => document.querySelector('.sg-config').hidden), false);
});

test('a manual place without a rectangle and without a readable PDF stops with the section\'s text', async () => {
  await p.evaluate(() => window.teste.limpar());
  await p.evaluate(() => {
    localStorage.setItem('corvalindo.sign.perfil', 'pdf-pades');
    localStorage.setItem('corvalindo.sign.carimbo2', JSON.stringify({ ativo: true }));
    localStorage.setItem('corvalindo.sign.lugar.lote', JSON.stringify({ lugar: 'manual' }));
  });
  await p.evaluate(() => window.teste.abrir());
  // the only PDF cannot be read: no sample
  await p.evaluate(() => window.proximos.push([{ name: 'x.pdf', dados: '' }]));
  await p.evaluate(() => {
    const original = window.showOpenFilePicker;
    window.showOpenFilePicker = async () => (await original()).map((h) => ({ name: h.name, getFile: async () => { if (window.quebrado && h.name === 'x.pdf') throw new DOMException('sumiu', 'NotFoundError'); return h.getFile(); } }));
  });
  await p.click('.sg-add-arquivos');
  await p.waitForFunction(() => document.querySelectorAll('.sg-arquivos tbody tr').length === 1);
  await p.evaluate(() => { window.quebrado = true; });
  await abrirCertificado();
  await p.click('.sg-lote .df .ok');
  await p.waitForFunction(() => document.querySelector('.sg-lote .sg-msg').innerText !== '');
  assert.equal((await estado()).msg, 'Adicione primeiro um PDF à lista: o local é marcado sobre o primeiro dele.');
  assert.equal(await p.evaluate(() => document.querySelector('.sg-config').hidden), false);
  await p.evaluate(() => { window.quebrado = false; });
});

test('cancel after 3 of 10 through closing the dialog: 7 not processed on screen and in both reports', async () => {
  await p.evaluate(() => window.teste.limpar());
  await p.evaluate(() => {
    localStorage.setItem('corvalindo.sign.perfil', 'pdf-pades');
    localStorage.setItem('corvalindo.sign.carimbo2', JSON.stringify({ ativo: false }));
  });
  await p.evaluate(() => window.teste.abrir());
  const lista = Array.from({ length: 10 }, (_, i) => ({ name: `f${String(i + 1).padStart(2, '0')}.pdf`, dados: pdf }));
  await p.evaluate((l) => window.proximos.push(l), lista);
  // reading the 4th file waits until the test lets it go
  await p.evaluate(() => {
    const original = window.showOpenFilePicker;
    window.showOpenFilePicker = async () => (await original()).map((h) => {
      let lidas = 0;
      return { name: h.name, getFile: async () => {
        if (h.name === 'f03.pdf' && ++lidas === 2) await new Promise((ok) => { window.soltarBloqueio = ok; });
        return h.getFile();
      } };
    });
  });
  await p.click('.sg-add-arquivos');
  await p.waitForFunction(() => document.querySelectorAll('.sg-arquivos tbody tr').length === 10);
  await adicionarDestinoPrivado();
  await abrirCertificado();
  await p.click('.sg-lote .df .ok');
  await p.waitForFunction(() => typeof window.soltarBloqueio === 'function');
  // The screen shows the file being read once its next drawing is due.
  await p.waitForFunction(() => document.querySelector('.sg-contador').textContent === '3 de 10');
  const progresso = await p.evaluate(() => ({
    contador: document.querySelector('.sg-contador').textContent,
    atual: document.querySelector('.sg-atual').textContent,
    barra: document.querySelector('.sg-barra > div').style.width,
    tempo: document.querySelector('.sg-tempo').textContent,
  }));
  assert.deepEqual([progresso.contador, progresso.atual, progresso.barra], ['3 de 10', 'Arquivo atual: f03.pdf', '20%']);
  assert.match(progresso.tempo, /^2 assinado\(s\), 0 ignorado\(s\), 0 com erro — decorrido \d+ s(, faltam cerca de \d+ s)?$/);
  // closing during the run only asks; "Continuar" changes nothing
  await p.click('.sg-lote .dh .x');
  let c = await caixa('Lote em andamento');
  assert.deepEqual(c.botoes, ['Cancelar o lote', 'Continuar']);
  await apertar('Continuar');
  await p.click('.sg-lote .df button:not(.ok)');
  c = await caixa('Lote em andamento');
  await apertar('Cancelar o lote');
  assert.equal(await p.evaluate(() => document.querySelector('.sg-cancelar').textContent), 'Cancelando… (termina o arquivo atual)');
  assert.equal(await p.evaluate(() => document.querySelector('.sg-lote') != null), true);
  await p.evaluate(() => window.soltarBloqueio());
  await fimVisivel();
  const fim = await p.evaluate(() => window.teste.fim());
  assert.match(fim.titulo, /^Lote cancelado em /);
  assert.match(fim.texto, /O lote foi cancelado: 7 arquivo\(s\) não foram processados\./);
  // the 3rd file was under way when the cancel came: it finished; the 7 after it did not start
  await p.click('.sg-salvar-csv');
  await p.click('.sg-salvar-pdf');
  await p.waitForFunction(() => window.salvos.length === 2);
  const [csv, rel] = await p.evaluate(() => window.salvos);
  assert.match(Buffer.from(de64(csv.dados)).toString('utf8'), /Resultado;3 assinado\(s\), 0 ignorado\(s\), 0 com erro, 7 não processado\(s\) \(lote cancelado\) — /);
  assert.match(pdftotext(de64(rel.dados), 'cancelado.pdf').replace(/\s+/g, ' '), /3 assinado\(s\), 0 ignorado\(s\), 0 com erro, 7 não processado\(s\) \(lote cancelado\)/);
  // closing now closes
  await p.click('.sg-lote .df button:not(.ok)');
  assert.equal(await p.evaluate(() => document.querySelector('.sg-lote')), null);
});

async function adicionarDestinoPrivado() {
  await p.evaluate(async () => {
    const raiz = await navigator.storage.getDirectory();
    const pasta = await raiz.getDirectoryHandle('Destino', { create: true });
    window.showDirectoryPicker = async () => pasta;
    localStorage.setItem('corvalindo.sign.destino.lote', JSON.stringify({ modo: 'outro', nome: 'Assinados' }));
  });
  // the section read its mode when the dialog opened: choose it now
  await p.selectOption('.sg-destino-modo', 'outro');
}

test('without folder access the batch goes into a ZIP, downloaded and read back', async () => {
  await p.evaluate(() => window.teste.limpar());
  await p.evaluate(() => {
    localStorage.setItem('corvalindo.sign.perfil', 'pdf-pades');
    localStorage.setItem('corvalindo.sign.carimbo2', JSON.stringify({ ativo: false }));
  });
  await p.evaluate(() => window.teste.semPastas());
  await p.evaluate(() => window.teste.abrir());
  await p.evaluate(([d]) => window.proximos.push([{ name: 'a.pdf', dados: d }, { name: 'b.pdf', dados: d }, { name: 'c.txt', dados: 'AQ==' }]), [pdf]);
  await p.click('.sg-add-arquivos');
  await p.waitForFunction(() => document.querySelectorAll('.sg-arquivos tbody tr').length === 3);
  await abrirCertificado();
  await p.click('.sg-lote .df .ok');
  await fimVisivel();
  const fim = await p.evaluate(() => window.teste.fim());
  assert.match(fim.texto, /Arquivo de saída: Assinados/);
  assert.deepEqual(fim.botoes, ['Salvar relatório (CSV)', 'Salvar relatório (PDF)', 'Baixar os assinados (ZIP)', 'Assinar outro lote']);
  await p.click('.sg-baixar-zip');
  await p.waitForFunction(() => window.salvos.length === 1);
  const [zip] = await p.evaluate(() => window.salvos);
  assert.match(zip.name, /\.zip$/);
  const lido = await JSZip.loadAsync(de64(zip.dados));
  const nomes = Object.keys(lido.files).filter((n) => !lido.files[n].dir).sort();
  assert.equal(nomes.length, 2, nomes.join());
  for (const n of nomes) {
    const sig = bancada.pdfsig(await lido.files[n].async('uint8array'), { dump: false });
    assert.ok(sig.assinaturas[0]?.valida, `${n}: ${sig.texto}`);
  }
});

test('a run that fails as a whole returns to the configuration with its error', async () => {
  await p.evaluate(() => window.teste.limpar());
  await p.evaluate(() => localStorage.setItem('corvalindo.sign.carimbo2', JSON.stringify({ ativo: false })));
  await p.evaluate(() => window.teste.abrir({ falhar: true }));
  await p.evaluate(([d]) => window.proximos.push([{ name: 'a.pdf', dados: d }]), [pdf]);
  await p.click('.sg-add-arquivos');
  await p.waitForFunction(() => document.querySelectorAll('.sg-arquivos tbody tr').length === 1);
  await adicionarDestinoPrivado();
  await abrirCertificado();
  await p.click('.sg-lote .df .ok');
  await p.waitForFunction(() => document.querySelector('.sg-lote .sg-msg .sg-erro'));
  assert.equal((await estado()).msg, 'Não foi possível concluir: memória esgotada');
  assert.deepEqual(await p.evaluate(() => [document.querySelector('.sg-config').hidden, document.querySelector('.sg-progresso').hidden]), [false, true]);
  assert.deepEqual(modulo.pagina.erros, [], naoAchados.join(' '));
});

test('the parent-folder row shows only for a new folder elsewhere', async () => {
  await p.evaluate(() => window.teste.limpar());
  await p.evaluate(() => window.teste.abrir());
  for (const [modo, visivel] of [['originais', false], ['existente', false], ['outro', true], ['originais', false]]) {
    await p.selectOption('.sg-lote .sg-destino-modo', modo);
    assert.equal(await p.evaluate(() => document.querySelector('.sg-lote .sg-pai').checkVisibility()), visivel, modo);
  }
});
