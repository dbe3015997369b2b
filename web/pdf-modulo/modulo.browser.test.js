// The tools module in chromium, loaded as a page loads it: the dialog's file
// rules and messages, file names shown as text, the card grid, the vendor
// folder settings and a library that fails to load.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { abrirNavegador, abrirPagina, servirWeb } from '../../tests/harness/navegador.js';
import { PDFLib, pdfDeLarguras } from './testes/apoio.js';

const pagina = (cabeca) => ({ corpo: `<!doctype html><meta charset="utf-8"><link rel="stylesheet" href="/pdf-modulo/corvalindo-pdf.css">${cabeca}<div id="grade"></div>` });
const SCRIPT = '/pdf-modulo/corvalindo-pdf.js';

let servidor;
let navegador;
let pdfs;
before(async () => {
  pdfs = {
    a: Buffer.from(await pdfDeLarguras([101, 102])),
    b: Buffer.from(await pdfDeLarguras([201])),
    c: Buffer.from(await pdfDeLarguras([301, 302, 303])),
  };
  servidor = await servirWeb({
    extras: {
      '/crvl.html': pagina(`<script src="${SCRIPT}" data-crvl-vendor="/pdf-modulo/vendor"></script>`),
      '/config.html': pagina(`<script>window.CORVALINDO_PDF = { vendor: '/pdf-modulo/vendor' };</script><script src="${SCRIPT}" data-crvl-vendor="/nada/"></script>`),
      '/pdfvendor.html': pagina(`<script src="${SCRIPT}" data-pdf-vendor="/pdf-modulo/vendor/"></script>`),
      '/ausente.html': pagina(`<script src="${SCRIPT}" data-crvl-vendor="/nada/"></script>`),
      '/vazia.html': pagina(`<script src="${SCRIPT}" data-crvl-vendor="/vazio/"></script>`),
      '/vazio/pdf-lib.min.js': { tipo: 'text/javascript', corpo: '// nada aqui' },
    },
  });
  navegador = await abrirNavegador();
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

const abrir = async (nome) => {
  const p = await abrirPagina(navegador, `${servidor.url}/${nome}`);
  await p.waitForFunction(() => window.CorvalindoPdf);
  return p;
};
const msg = (p) => p.evaluate(() => { const m = document.querySelector('.crvl-msg'); return [m.textContent, m.className]; });
const nomes = (p) => p.evaluate(() => [...document.querySelectorAll('.crvl-lista .crvl-nome')].map((e) => e.textContent));
const escolher = (p, arquivos) => p.setInputFiles('.crvl-dlg input[type=file]', arquivos);
const pdf = (name, buffer) => ({ name, mimeType: 'application/pdf', buffer });
const rodar = async (p) => {
  await p.click('.crvl-btn-run');
  await p.waitForFunction(() => !document.querySelector('.crvl-btn-run').disabled && !document.querySelector('.crvl-msg').textContent.startsWith('Processando'));
};

test('diálogo: tipos, 150 MB, máximo, um arquivo só, campos obrigatórios, mínimo e botão depois de uma falha', async () => {
  const p = await abrir('crvl.html');
  await p.evaluate(() => window.CorvalindoPdf.abrir('juntar'));
  assert.equal(await p.textContent('.crvl-dlg-t'), 'Juntar PDF');
  assert.equal(await p.evaluate(() => document.querySelector('.crvl-dlg').open), true);
  await p.click('.crvl-btn-run');
  assert.deepEqual(await msg(p), ['Escolha pelo menos 2 arquivos.', 'crvl-msg er']);

  await escolher(p, [pdf('a.pdf', pdfs.a), { name: 'nota.txt', mimeType: 'text/plain', buffer: Buffer.from('x') }, pdf('B.PDF', pdfs.b)]);
  assert.deepEqual(await msg(p), ['Não aceitei: nota.txt.', 'crvl-msg er']);
  assert.deepEqual(await nomes(p), ['a.pdf', 'B.PDF']);
  // A 200 MB file dropped on the zone; the page behind the dialog sees no drop.
  await p.evaluate(() => {
    window.soltosNaPagina = 0;
    window.addEventListener('drop', () => { window.soltosNaPagina++; });
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(200 * 1048576)], 'enorme.pdf', { type: 'application/pdf' }));
    document.querySelector('.crvl-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  });
  assert.deepEqual(await msg(p), ['Não aceitei: enorme.pdf (maior que 150 MB).', 'crvl-msg er']);
  assert.equal(await p.evaluate(() => window.soltosNaPagina), 0);
  assert.deepEqual(await nomes(p), ['a.pdf', 'B.PDF']);

  // Reordered with ↓ and ↑; then run: a failure leaves the button usable.
  await p.click('[aria-label="Descer a.pdf"]');
  assert.deepEqual(await nomes(p), ['B.PDF', 'a.pdf']);
  assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('.crvl-lista li')].map((li) => [...li.querySelectorAll('button')].map((b) => b.disabled))), [[true, false, false], [false, true, false]]);
  await escolher(p, [pdf('quebrado.pdf', Buffer.from('%PDF-1.4 lixo'))]);
  await rodar(p);
  assert.deepEqual(await msg(p), ['Não consegui ler "quebrado.pdf". Ele é um PDF válido?', 'crvl-msg er']);
  assert.equal(await p.isEnabled('.crvl-btn-run'), true);
  await p.click('[aria-label="Remover quebrado.pdf"]');
  await p.click('[aria-label="Subir a.pdf"]');
  await rodar(p);
  assert.deepEqual(await msg(p), ['Pronto! Baixe o resultado abaixo.', 'crvl-msg ok']);
  const link = await p.evaluate(async () => {
    const a = document.querySelector('.crvl-resultados a');
    const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
    return { texto: a.textContent, download: a.download, classe: a.className, bytes: [...bytes] };
  });
  assert.match(link.texto, /^Baixar documento-juntado\.pdf \(\d+ KB\)$/);
  assert.deepEqual([link.download, link.classe], ['documento-juntado.pdf', 'crvl-btn crvl-btn-ok']);
  const junto = await PDFLib.PDFDocument.load(Uint8Array.from(link.bytes));
  assert.deepEqual(junto.getPages().map((pg) => pg.getWidth()), [101, 102, 201]);

  // At most two files for the interleaving; one file replaces the other in a one-file tool.
  await p.evaluate(() => window.CorvalindoPdf.abrir('intercalar'));
  assert.deepEqual(await nomes(p), [], 'abrir esvazia a lista');
  await escolher(p, [pdf('a.pdf', pdfs.a), pdf('b.pdf', pdfs.b), pdf('c.pdf', pdfs.c)]);
  assert.deepEqual(await msg(p), ['Não aceitei: c.pdf (no máximo 2 arquivos).', 'crvl-msg er']);
  await p.evaluate(() => window.CorvalindoPdf.abrir('extrair'));
  await p.click('.crvl-btn-run');
  assert.deepEqual(await msg(p), ['Escolha um arquivo.', 'crvl-msg er']);
  await escolher(p, [pdf('a.pdf', pdfs.a)]);
  assert.equal(await p.isVisible('.crvl-drop'), false, 'com o arquivo escolhido a área some');
  await escolher(p, [pdf('c.pdf', pdfs.c)]);
  assert.deepEqual(await nomes(p), ['c.pdf']);
  await p.click('.crvl-btn-run');
  assert.deepEqual(await msg(p), ['Preencha: Páginas a manter.', 'crvl-msg er']);
  await p.fill('#crvl-op-paginas', ' 3,1 ');
  await rodar(p);
  assert.equal(await p.textContent('.crvl-resultados a'), await p.evaluate(() => `Baixar c-extraido.pdf (${document.querySelector('.crvl-resultados a').textContent.match(/\((.*)\)/)[1]})`));

  // Escape and the backdrop close it.
  await p.keyboard.press('Escape');
  assert.equal(await p.evaluate(() => document.querySelector('.crvl-dlg').open), false);
  assert.deepEqual(p.erros, []);
  await p.close();
});

test('nomes de arquivo entram como texto, nunca como marcação', async () => {
  const p = await abrir('crvl.html');
  await p.evaluate(() => window.CorvalindoPdf.abrir('juntar'));
  const nome = '<img src=x onerror="window.invadido=1">.pdf';
  await escolher(p, [pdf(nome, pdfs.a), { name: '<b>x</b>.txt', mimeType: 'text/plain', buffer: Buffer.from('x') }]);
  await p.waitForTimeout(200);
  assert.deepEqual(await nomes(p), [nome]);
  assert.deepEqual(await msg(p), ['Não aceitei: <b>x</b>.txt.', 'crvl-msg er']);
  assert.deepEqual(await p.evaluate(() => [window.invadido ?? null, document.querySelectorAll('.crvl-dlg img, .crvl-dlg b').length]), [null, 0]);
  await p.close();
});

test('grade de cartões: grupos, somente e excluir; um cartão abre a ferramenta', async () => {
  const p = await abrir('crvl.html');
  const grade = (opcoes) => p.evaluate((o) => {
    const el = window.CorvalindoPdf.montarGrade('#grade', o);
    return { classe: el.className, grupos: [...el.querySelectorAll('.crvl-grupo')].map((g) => [g.querySelector('.crvl-grupo-t').textContent, g.style.getPropertyValue('--crvl-cor'), [...g.querySelectorAll('.crvl-card')].map((c) => c.dataset.local)]) };
  }, opcoes);
  const todas = await grade();
  assert.equal(todas.classe, 'crvl-grade');
  assert.deepEqual(todas.grupos.map(([t]) => t), ['Conferir PDF', 'Organizar PDF', 'Editar PDF', 'Converter para e de PDF']);
  assert.deepEqual(todas.grupos.flatMap(([, , s]) => s).length, 26);
  assert.deepEqual((await grade({ grupos: ['editar'], excluir: ['numeros', 'achatar'] })).grupos, [
    ['Editar PDF', '#c79a42', ['numerar-folhas', 'marca-dagua', 'assinatura-imagem', 'tarjar', 'metadados', 'limpar-metadados', 'comprimir']],
  ]);
  assert.deepEqual((await grade({ somente: ['girar', 'tarjar', 'numeros'] })).grupos, [['Organizar PDF', '#0078aa', ['girar']], ['Editar PDF', '#c79a42', ['numeros', 'tarjar']]]);
  assert.equal(await p.evaluate(() => window.CorvalindoPdf.montarGrade('#nao-existe') === undefined), true);
  assert.equal(await p.evaluate(() => window.CorvalindoPdf.abrir('nao-existe') ?? document.querySelector('.crvl-dlg')), null);
  await p.click('.crvl-card[data-local="girar"]');
  assert.equal(await p.textContent('.crvl-dlg-t'), 'Girar PDF');
  assert.deepEqual(await p.evaluate(() => [window.CorvalindoPdf === window.corvalindoPdf, window.CorvalindoPdf.versao, window.CorvalindoPdf.ferramentas.length]), [true, '1.0.0', 26]);
  await p.close();
});

async function juntarDois(p) {
  await p.evaluate(() => window.CorvalindoPdf.abrir('juntar'));
  await escolher(p, [pdf('a.pdf', pdfs.a), pdf('b.pdf', pdfs.b)]);
  await rodar(p);
  return msg(p);
}

test('pasta vendor: CORVALINDO_PDF.vendor, data-crvl-vendor e data-pdf-vendor', async () => {
  for (const nome of ['crvl.html', 'config.html', 'pdfvendor.html']) {
    const p = await abrir(nome);
    assert.deepEqual(await juntarDois(p), ['Pronto! Baixe o resultado abaixo.', 'crvl-msg ok'], nome);
    assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('script[src$="pdf-lib.min.js"]')].map((s) => s.getAttribute('src'))), ['/pdf-modulo/vendor/pdf-lib.min.js'], nome);
    await p.close();
  }
});

test('biblioteca que não carrega: a falha vale para as próximas execuções até recarregar', async () => {
  for (const [nome, esperado] of [['ausente.html', 'não foi possível carregar pdf-lib'], ['vazia.html', 'biblioteca pdf-lib']]) {
    const p = await abrir(nome);
    assert.deepEqual(await juntarDois(p), [esperado, 'crvl-msg er'], nome);
    await rodar(p);
    assert.deepEqual(await msg(p), [esperado, 'crvl-msg er']);
    assert.equal(await p.evaluate(() => document.querySelectorAll('script[src$="pdf-lib.min.js"]').length), 1, 'uma tentativa só');
    await p.close();
  }
});

/** Contrast ratio of two sRGB colours [r, g, b] (0–255). */
function contraste(a, b) {
  const lum = (c) => {
    const [r, g, bl] = c.map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [lum(a), lum(b)].sort((m, n) => n - m);
  return (x + 0.05) / (y + 0.05);
}

test('opções Sim/Não do diálogo legíveis no claro e nos modos escuros: contraste de pelo menos 4,5', async () => {
  const casos = [
    ['claro', {}, null],
    ['data-crvl-tema="escuro"', {}, ['data-crvl-tema', 'escuro']],
    ['data-theme="dark"', {}, ['data-theme', 'dark']],
    ['sistema escuro', { colorScheme: 'dark' }, null],
    // A host page's own dark colours, set on its body as the PDF program's shell does.
    ['cores da página hospedeira', {}, null, { '--crvl-bg': '#2b2d30', '--crvl-bg2': '#1f2023', '--crvl-fg': '#e8eaed', '--crvl-fg2': '#b0b3b8', '--crvl-linha': '#4a4d52' }],
  ];
  for (const [rotulo, midia, atributo, cores] of casos) {
    const p = await abrir('crvl.html');
    await p.emulateMedia(midia);
    if (atributo) await p.evaluate(([k, v]) => document.documentElement.setAttribute(k, v), atributo);
    if (cores) await p.evaluate((c) => { for (const [k, v] of Object.entries(c)) document.body.style.setProperty(k, v); }, cores);
    await p.evaluate(() => window.CorvalindoPdf.abrir('tarjar'));
    for (const id of ['cpf', 'cnpj']) {
      const campo = p.locator(`#crvl-op-${id}`);
      const png = (await campo.screenshot()).toString('base64');
      // The picture of the closed control: its most common colour is the
      // ground, the text is the pixel farthest from it.
      const cores = await p.evaluate(async (b64) => {
        const img = new Image();
        img.src = `data:image/png;base64,${b64}`;
        await img.decode();
        const tela = document.createElement('canvas');
        tela.width = img.width;
        tela.height = img.height;
        const ctx = tela.getContext('2d');
        ctx.drawImage(img, 0, 0);
        const { data } = ctx.getImageData(4, 4, img.width - 8, img.height - 8);
        const contagem = new Map();
        for (let i = 0; i < data.length; i += 4) {
          const k = `${data[i]},${data[i + 1]},${data[i + 2]}`;
          contagem.set(k, (contagem.get(k) ?? 0) + 1);
        }
        return [...contagem].sort((a, b) => b[1] - a[1]).map(([k]) => k.split(',').map(Number));
      }, png);
      const fundo = cores[0];
      const texto = Math.max(...cores.map((c) => contraste(c, fundo)));
      assert.ok(texto >= 4.5, `${rotulo}, ${id}: contraste ${texto.toFixed(2)} do texto sobre ${fundo}`);
      // The list that opens: each option's own text and ground.
      const opcoes = await p.evaluate((sel) => [...document.querySelectorAll(`${sel} option`)].map((o) => {
        const cs = getComputedStyle(o);
        return [o.textContent, cs.color, cs.backgroundColor];
      }), `#crvl-op-${id}`);
      for (const [nome, cor, chao] of opcoes) {
        const rgb = (s) => s.match(/[\d.]+/g).map(Number);
        assert.ok(rgb(chao)[3] !== 0 && chao !== 'transparent', `${rotulo}, ${nome}: opção sem fundo próprio (${chao})`);
        assert.ok(contraste(rgb(cor).slice(0, 3), rgb(chao).slice(0, 3)) >= 4.5, `${rotulo}, ${nome}: ${cor} sobre ${chao}`);
      }
    }
    await p.screenshot({ path: `test-results/pdf-ferramentas-opcoes-${rotulo.replace(/\W+/g, '-')}.png` });
    await p.close();
  }
});
