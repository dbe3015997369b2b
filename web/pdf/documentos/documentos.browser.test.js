// The PDF page in chromium, as built (dist/web): opening from the dialog,
// drops and the host's hand-over, the viewer's drawing and text layer, the
// password prompt, tabs, reading positions, save a copy and print.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { corDaPagina, gerarPdf } from '../testes/pdfSimples.js';
import { servirPaginaPdf } from '../testes/paginaPdfTeste.js';

const A3 = { largura: 841.89, altura: 1190.55 };
const TEXTO_MARCACAO = '<b>negrito</b> & (x)';
const ARQUIVOS = {
  'tres.pdf': gerarPdf([{}, A3, { texto: TEXTO_MARCACAO }], { titulo: 'Tres' }),
  'outro.pdf': gerarPdf(2, { titulo: 'Outro' }),
  'quarto.pdf': gerarPdf(4, { titulo: 'Quarto' }),
  'p300.pdf': gerarPdf(300, { titulo: 'Trezentas' }),
  'ruim.pdf': Buffer.from('isto não é um PDF'),
};

let servidor;
let desktop;
before(async () => {
  const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-protegido-'));
  try {
    writeFileSync(join(pasta, 'aberto.pdf'), ARQUIVOS['tres.pdf']);
    execFileSync('qpdf', ['--encrypt', 'segredo', 'dono', '256', '--', join(pasta, 'aberto.pdf'), join(pasta, 'protegido.pdf')]);
    ARQUIVOS['protegido.pdf'] = readFileSync(join(pasta, 'protegido.pdf'));
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
  servidor = await servirPaginaPdf(ARQUIVOS);
  desktop = await servirPaginaPdf(ARQUIVOS, {
    desktop: {
      disco: { '/d/a.pdf': 'tres.pdf', '/d/b.pdf': 'outro.pdf', '/d/c.pdf': 'quarto.pdf' },
      inicio: { fila: ['/d/a.pdf', '/d/b.pdf'], arquivo: '/d/a.pdf', acao: ' ASSINAR ' },
    },
  });
});
after(async () => {
  await servidor?.fechar();
  await desktop?.fechar();
});

const texto = (p, seletor) => p.evaluate((s) => document.querySelector(s)?.textContent ?? null, seletor);

async function abrirPeloDialogo(p, nome) {
  await p.evaluate((n) => { window.proximo = n; }, nome);
  await p.click('#ribbon [data-cmd=open]');
}

const esperarDesenho = (p, n) => p.waitForSelector(`.pg[data-n="${n}"].ok canvas`, { timeout: 20000 });

async function esperarToast(p, trecho) {
  await p.waitForFunction((t) => {
    const el = document.getElementById('toast');
    return el.classList.contains('show') && el.textContent.includes(t);
  }, trecho, { timeout: 10000 });
  return texto(p, '#toast');
}

// The colour at the centre of page n's picture, in CSS pixels relative to the box.
function corNoCanvas(p, n, fx = 0.5, fy = 0.8) {
  return p.evaluate(([num, x, y]) => {
    const c = document.querySelector(`.pg[data-n="${num}"] canvas`);
    const [r, g, b] = c.getContext('2d').getImageData(Math.floor(c.width * x), Math.floor(c.height * y), 1, 1).data;
    return [r, g, b];
  }, [n, fx, fy]);
}

const perto = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 3);

test('abre pelo diálogo: título, página 1 desenhada, tamanhos diferentes e texto selecionável que é só texto', async () => {
  const p = await servidor.abrir();
  try {
    assert.equal(await p.title(), 'Documento - Corvalindo PDF e Selarium');
    assert.equal(await p.evaluate(() => document.getElementById('stage').classList.contains('vazio')), true);
    await abrirPeloDialogo(p, 'tres.pdf');
    await esperarDesenho(p, 1);
    assert.equal(await p.title(), 'tres.pdf - Corvalindo PDF e Selarium');
    assert.equal(await texto(p, '#saveState'), `3 páginas · ${Math.round(ARQUIVOS['tres.pdf'].length / 1024)} KB`);
    assert.equal(await texto(p, '#stPag'), 'Página 1 de 3');
    assert.equal(await texto(p, '#stInfo'), 'tres.pdf');
    assert.ok(perto(await corNoCanvas(p, 1), corDaPagina(1)), 'a página 1 não tem a sua cor');
    assert.equal(await p.locator('#thumbs .th').count(), 3);
    assert.equal(await p.locator('#thumbs .th.cur').getAttribute('data-n'), '1');
    assert.equal(await p.evaluate(() => document.activeElement?.id ?? ''), '');

    // Page 2 is A3: once the sizes are read its box is wider than page 1's.
    await p.waitForFunction(() => {
      const [a, b] = [1, 2].map((n) => document.querySelector(`.pg[data-n="${n}"]`).getBoundingClientRect().width);
      return Math.abs(b / a - 841.89 / 595.28) < 0.01;
    });
    await p.click('[data-cmd=last]');
    await esperarDesenho(p, 3);
    await p.waitForSelector('.pg[data-n="3"] .textLayer span');
    const camada = await p.evaluate(() => {
      const c = document.querySelector('.pg[data-n="3"] .textLayer');
      return { texto: [...c.querySelectorAll('span')].map((s) => s.textContent).join(''), elementos: c.querySelectorAll('b').length };
    });
    assert.ok(camada.texto.includes(TEXTO_MARCACAO), camada.texto);
    assert.equal(camada.elementos, 0, 'a camada de texto criou marcação do PDF');
    assert.deepEqual(p.erros, []);
  } finally {
    await p.contexto.close();
  }
});

test('navegação e zoom: botões, limites, Ctrl com a roda e página atual', async () => {
  const p = await servidor.abrir();
  try {
    await abrirPeloDialogo(p, 'quarto.pdf');
    await esperarDesenho(p, 1);
    const pagina = () => texto(p, '#stPag');
    await p.click('[data-cmd=next]');
    await p.waitForFunction(() => document.getElementById('stPag').textContent === 'Página 2 de 4');
    await p.click('[data-cmd=last]');
    await p.click('[data-cmd=next]');
    await p.waitForFunction(() => document.getElementById('stPag').textContent === 'Página 4 de 4');
    assert.equal(await p.inputValue('#pgInput'), '4');
    assert.equal(await texto(p, '#pgDe'), 'de 4');
    await p.click('[data-cmd=first]');
    await p.click('[data-cmd=prev]');
    await p.waitForFunction(() => document.getElementById('stPag').textContent === 'Página 1 de 4');
    assert.equal(await pagina(), 'Página 1 de 4');
    assert.equal(await p.locator('#thumbs .th.cur').getAttribute('data-n'), '1');

    await p.click('#thumbs .th[data-n="3"]');
    await p.waitForFunction(() => document.getElementById('stPag').textContent === 'Página 3 de 4');
    assert.equal(await p.locator('#thumbs .th.cur').getAttribute('data-n'), '3');
    await p.click('[data-cmd=first]');
    await p.click('[data-cmd=zoom100]');
    assert.equal(await texto(p, '#zPct'), '100%');
    const largura = await p.evaluate(() => document.querySelector('.pg[data-n="1"]').style.width);
    assert.equal(largura, '595px');
    await p.click('[data-cmd=zoomIn]');
    assert.equal(await texto(p, '#zPct'), '110%');
    // Ctrl with a small wheel turn steps 0.04; a large one 0.1; without Ctrl only scrolling.
    await p.mouse.move(640, 500);
    await p.keyboard.down('Control');
    await p.mouse.wheel(0, -12);
    await p.waitForFunction(() => document.getElementById('zPct').textContent === '114%');
    await p.mouse.wheel(0, 100);
    await p.waitForFunction(() => document.getElementById('zPct').textContent === '104%');
    await p.keyboard.up('Control');
    await p.mouse.wheel(0, 300);
    await p.waitForFunction(() => document.getElementById('stage').scrollTop > 0);
    assert.equal(await texto(p, '#zPct'), '104%');
    await p.click('[data-cmd=fitPage]');
    // Fit page: the whole of page 1 fits the view.
    const caberia = await p.evaluate(() => {
      const s = document.getElementById('stage');
      return document.querySelector('.pg[data-n="1"]').getBoundingClientRect().height <= s.clientHeight - 24 + 1;
    });
    assert.ok(caberia);
    assert.deepEqual(p.erros, []);
  } finally {
    await p.contexto.close();
  }
});

test('PDF protegido: pede a senha, errada pede de novo, certa abre; cancelar mantém o documento anterior', async () => {
  const p = await servidor.abrir();
  try {
    await abrirPeloDialogo(p, 'outro.pdf');
    await esperarDesenho(p, 1);
    await abrirPeloDialogo(p, 'protegido.pdf');
    await p.waitForSelector('.overlay .senha-dialog #pdfSenha');
    assert.equal(await p.evaluate(() => document.activeElement.id), 'pdfSenha');
    assert.equal(await p.getAttribute('#pdfSenha', 'type'), 'password');
    assert.equal(await p.getAttribute('.senha-dialog', 'aria-label'), 'PDF protegido por senha');
    assert.match(await texto(p, '.senha-dialog .db'), /Este PDF é protegido por senha\. Digite a senha para abri-lo\./);
    assert.equal(await p.evaluate(() => getComputedStyle(document.querySelector('.senha-dialog').parentElement).zIndex), '2500');
    await p.keyboard.type('errada');
    await p.keyboard.press('Enter');
    await p.waitForFunction(() => document.querySelector('.senha-dialog .senha-incorreta')?.textContent === 'Senha incorreta.');
    assert.equal(await p.inputValue('#pdfSenha'), '');
    await p.keyboard.type('segredo');
    await p.click('.senha-dialog .ok');
    await p.waitForFunction(() => document.title === 'protegido.pdf - Corvalindo PDF e Selarium');
    await esperarDesenho(p, 1);
    assert.equal(await p.locator('#pdfSenha').count(), 0);
    assert.equal(await p.locator('#docTabs .dt').count(), 2);

    // Cancelling a second protected file leaves the one shown and no new tab.
    await p.evaluate(async () => {
      const bytes = await (await fetch('protegido.pdf')).arrayBuffer();
      window.showOpenFilePicker = async () => [{ kind: 'file', name: 'copia-protegida.pdf', getFile: async () => new File([bytes], 'copia-protegida.pdf') }];
    });
    await p.click('#ribbon [data-cmd=open]');
    await p.waitForSelector('#pdfSenha');
    await p.keyboard.press('Escape');
    assert.equal(await esperarToast(p, 'Abertura cancelada'), 'Abertura cancelada');
    assert.equal(await p.title(), 'protegido.pdf - Corvalindo PDF e Selarium');
    assert.equal(await p.locator('#docTabs .dt').count(), 2);
    assert.equal(await p.locator('#busy.on').count(), 0);
    // The password reached no storage.
    const guardado = await p.evaluate(() => JSON.stringify({ ...localStorage }));
    assert.ok(!guardado.includes('segredo'), guardado);
  } finally {
    await p.contexto.close();
  }
});

test('abas: o mesmo arquivo não abre duas vezes, fechar ativa a vizinha e o último volta ao início', async () => {
  const p = await servidor.abrir();
  try {
    for (const nome of ['tres.pdf', 'outro.pdf', 'quarto.pdf']) {
      await abrirPeloDialogo(p, nome);
      await p.waitForFunction((n) => document.title.startsWith(n), nome);
    }
    const abas = () => p.evaluate(() => [...document.querySelectorAll('#docTabs .dt')].map((d) => `${d.querySelector('.n').textContent}${d.classList.contains('on') ? '*' : ''}`));
    assert.deepEqual(await abas(), ['tres.pdf', 'outro.pdf', 'quarto.pdf*']);
    // Same name and size in a browser: the same document.
    await abrirPeloDialogo(p, 'outro.pdf');
    await p.waitForFunction(() => document.title.startsWith('outro.pdf'));
    assert.deepEqual(await abas(), ['tres.pdf', 'outro.pdf*', 'quarto.pdf']);
    await abrirPeloDialogo(p, 'outro.pdf');
    await esperarToast(p, 'Este PDF já está aberto');
    assert.equal(await p.getAttribute('#docTabs .dt.on', 'title'), 'outro.pdf');
    // A tab keeps its page: leave outro at page 2, come back.
    await p.click('[data-cmd=last]');
    await p.waitForFunction(() => document.getElementById('stPag').textContent === 'Página 2 de 2');
    await p.click('#docTabs .dt[data-aba="1"]');
    await p.waitForFunction(() => document.title.startsWith('tres.pdf'));
    await p.click('#docTabs .dt[data-aba="2"]');
    await p.waitForFunction(() => document.getElementById('stPag').textContent === 'Página 2 de 2');
    // Closing the middle, active tab activates the third.
    await p.click('#docTabs .dt[data-aba="2"] .x');
    await p.waitForFunction(() => document.title.startsWith('quarto.pdf'));
    assert.deepEqual(await abas(), ['tres.pdf', 'quarto.pdf*']);
    await p.click('#ribbon [data-cmd=closeDoc]');
    await p.waitForFunction(() => document.title.startsWith('tres.pdf'));
    await p.click('#docTabs .dt .x');
    await p.waitForFunction(() => document.title === 'Documento - Corvalindo PDF e Selarium');
    assert.equal(await p.evaluate(() => document.getElementById('docTabs').hidden), true);
    assert.equal(await p.evaluate(() => document.getElementById('stage').classList.contains('vazio')), true);
    assert.equal(await texto(p, '#stPag'), 'Nenhum PDF aberto');
    assert.equal(await texto(p, '#saveState'), 'Nenhum PDF aberto');
    assert.equal(await p.inputValue('#pgInput'), '1');
    assert.equal(await texto(p, '#pgDe'), 'de 0');
    assert.equal(await p.locator('.pg').count(), 0);
    assert.deepEqual(p.erros, []);
  } finally {
    await p.contexto.close();
  }
});

test('arquivo que não é PDF: caixa com a mensagem e o nome; o documento aberto continua', async () => {
  const p = await servidor.abrir();
  try {
    await abrirPeloDialogo(p, 'tres.pdf');
    await esperarDesenho(p, 1);
    await abrirPeloDialogo(p, 'ruim.pdf');
    await p.waitForSelector('.overlay .msgbox');
    assert.equal(await texto(p, '.overlay .msgbox .dh .t'), 'Não foi possível abrir o PDF');
    const corpo = await texto(p, '.overlay .msgbox .db');
    assert.match(corpo, /Este arquivo não é um PDF válido ou está corrompido\./);
    assert.match(corpo, /Arquivo: ruim\.pdf/);
    await p.click('.overlay .msgbox .ok');
    await esperarDesenho(p, 1);
    assert.equal(await p.title(), 'tres.pdf - Corvalindo PDF e Selarium');
    assert.equal(await p.locator('#docTabs .dt').count(), 1);
    assert.equal(await p.locator('#busy.on').count(), 0);
  } finally {
    await p.contexto.close();
  }
});

test('soltar arquivos: o primeiro PDF abre, vários PDFs avisam, outro tipo é recusado', async () => {
  const p = await servidor.abrir();
  const soltar = (nomes) => p.evaluate(async (lista) => {
    const dt = new DataTransfer();
    for (const nome of lista) {
      const bytes = nome.endsWith('.pdf') ? await (await fetch(nome)).arrayBuffer() : new Uint8Array([0x50, 0x4b, 3, 4]);
      dt.items.add(new File([bytes], nome));
    }
    document.getElementById('stage').dispatchEvent(new DragEvent('dragenter', { bubbles: true, dataTransfer: dt }));
    const arrastando = document.getElementById('app').classList.contains('arrastando');
    document.getElementById('stage').dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dt }));
    return arrastando;
  }, nomes);
  try {
    assert.equal(await soltar(['carta.docx']), true);
    await esperarToast(p, 'Este programa abre arquivos PDF (e confere assinaturas .p7s).');
    assert.equal(await p.evaluate(() => document.getElementById('app').classList.contains('arrastando')), false);
    await soltar(['carta.docx', 'outro.pdf', 'tres.pdf']);
    await esperarToast(p, 'Foram soltos vários PDFs: abri o primeiro.');
    await p.waitForFunction(() => document.title.startsWith('outro.pdf'));
    assert.equal(await p.locator('#docTabs .dt').count(), 1);
  } finally {
    await p.contexto.close();
  }
});

test('posição de leitura: volta à página e ao zoom onde o documento ficou', async () => {
  const contexto = await servidor.navegador.newContext({ viewport: { width: 1280, height: 820 } });
  try {
    const p = await servidor.abrir({ contexto });
    await abrirPeloDialogo(p, 'quarto.pdf');
    await esperarDesenho(p, 1);
    await p.click('[data-cmd=fitPage]');
    await p.click('[data-cmd=next]');
    await p.click('[data-cmd=next]');
    await p.waitForFunction(() => document.getElementById('stPag').textContent === 'Página 3 de 4');
    await p.waitForFunction(() => (localStorage.getItem('crvl.pdf.posicao') ?? '').includes('"p":3'));
    assert.deepEqual(JSON.parse(await p.evaluate(() => localStorage.getItem('crvl.pdf.posicao'))),
      { [`quarto.pdf|${ARQUIVOS['quarto.pdf'].length}`]: { p: 3, z: 'pagina' } });
    await p.close();

    const q = await servidor.abrir({ contexto });
    await abrirPeloDialogo(q, 'quarto.pdf');
    assert.equal(await esperarToast(q, 'Voltei à página'), 'Voltei à página 3, onde você parou');
    assert.equal(await texto(q, '#stPag'), 'Página 3 de 4');
    await q.click('#ribbon [data-cmd=closeDoc]');
    await q.waitForFunction(() => !document.getElementById('toast').classList.contains('show'), null, { timeout: 30000 });
    // A document left at page 1 gives no notice.
    await abrirPeloDialogo(q, 'outro.pdf');
    await esperarDesenho(q, 1);
    await q.waitForTimeout(400);
    assert.equal(await q.evaluate(() => document.getElementById('toast').classList.contains('show')), false);
    await q.close();
  } finally {
    await contexto.close();
  }
});

test('salvar cópia grava os mesmos bytes; imprimir monta uma folha por página no tamanho dela', async () => {
  const p = await servidor.abrir();
  try {
    await p.click('#ribbon [data-cmd=saveAs]');
    assert.equal(await esperarToast(p, 'Abra um PDF'), 'Abra um PDF primeiro');
    await abrirPeloDialogo(p, 'tres.pdf');
    await esperarDesenho(p, 1);
    await p.click('#ribbon [data-cmd=saveAs]');
    await esperarToast(p, 'Cópia salva');
    const [gravado] = await p.evaluate(() => window.gravados);
    assert.equal(gravado.nome, 'tres (cópia).pdf');
    assert.deepEqual(Buffer.from(gravado.bytes), ARQUIVOS['tres.pdf']);
    await p.evaluate(() => { window.salvarCancela = true; });
    await p.click('#ribbon [data-cmd=saveAs]');
    await p.waitForTimeout(300);
    assert.equal(await p.evaluate(() => window.gravados.length), 1);

    await p.click('#ribbon [data-cmd=print]');
    await p.waitForFunction(() => window.impressoes === 1, null, { timeout: 20000 });
    // Each sheet is its page's size in points, one pixel short in height (the style reads back in pixels).
    const folhas = await p.evaluate(() => [...document.querySelectorAll('#printRoot .folha')].map((f) => ({
      classe: f.className, largura: f.style.width, altura: Math.round(parseFloat(f.style.height.replace('calc(', '')) * 100), alt: f.querySelector('img').alt,
    })));
    const altura = (pt) => Math.round((pt * 4 / 3 - 1) * 100);
    assert.deepEqual(folhas, [
      { classe: 'folha folha0', largura: '595.28pt', altura: altura(841.89), alt: 'Página 1' },
      { classe: 'folha folha1', largura: '841.89pt', altura: altura(1190.55), alt: 'Página 2' },
      { classe: 'folha folha0', largura: '595.28pt', altura: altura(841.89), alt: 'Página 3' },
    ]);
    assert.match(await texto(p, '#printStyle'), /@page folha1 \{ size: 841\.89pt 1190\.55pt; margin: 0; \}/);
    assert.equal(await p.locator('.impressao-progresso').count(), 0);
    await p.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    assert.equal(await p.locator('#printRoot, #printStyle').count(), 0);

    // A failure while the pictures are prepared: a box in Portuguese, nothing left behind, and the next print works.
    await p.evaluate(() => {
      window.criarUrl = URL.createObjectURL;
      URL.createObjectURL = () => { throw new TypeError('Failed to execute createObjectURL'); };
    });
    await p.click('#ribbon [data-cmd=print]');
    await p.waitForSelector('.overlay .msgbox');
    assert.equal(await texto(p, '.overlay .msgbox .dh .t'), 'Não foi possível imprimir');
    assert.equal(await texto(p, '.overlay .msgbox .db'), 'Não foi possível preparar a página 1 de 3 para a impressão.');
    assert.equal(await p.locator('#printRoot, #printStyle, .impressao-progresso').count(), 0);
    await p.click('.overlay .msgbox [data-escolha=ok]');
    await p.evaluate(() => { URL.createObjectURL = window.criarUrl; });
    await p.click('#ribbon [data-cmd=print]');
    await p.waitForFunction(() => window.impressoes === 2, null, { timeout: 20000 });
    assert.deepEqual(p.erros, []);
  } finally {
    await p.contexto.close();
  }
});

test('abrir outro PDF enquanto as miniaturas do primeiro são desenhadas não deixa miniatura em branco', async () => {
  const p = await servidor.abrir();
  try {
    await abrirPeloDialogo(p, 'p300.pdf');
    await p.waitForSelector('#thumbs .th');
    await abrirPeloDialogo(p, 'quarto.pdf');
    await p.waitForFunction(() => document.title.startsWith('quarto.pdf'));
    await p.waitForFunction(() => document.querySelectorAll('#thumbs .th').length === 4
      && document.querySelectorAll('#thumbs .th .tf canvas').length === 4, null, { timeout: 20000 });
  } finally {
    await p.contexto.close();
  }
});

test('300 páginas: ao rolar só as páginas perto da vista têm desenho', async () => {
  const p = await servidor.abrir();
  try {
    await abrirPeloDialogo(p, 'p300.pdf');
    await esperarDesenho(p, 1);
    await p.click('[data-cmd=fitPage]');
    const desenhadas = () => p.evaluate(() => [...document.querySelectorAll('.pg canvas')].map((c) => Number(c.parentElement.dataset.n)));
    const maximo = { n: 0 };
    for (let passo = 1; passo <= 20; passo++) {
      await p.evaluate((k) => { const s = document.getElementById('stage'); s.scrollTop = k * s.scrollHeight / 40; }, passo);
      await p.waitForTimeout(120);
      maximo.n = Math.max(maximo.n, (await desenhadas()).length);
    }
    await p.waitForFunction(() => {
      const n = Number(document.getElementById('stPag').textContent.match(/Página (\d+)/)[1]);
      return document.querySelector(`.pg[data-n="${n}"].ok`);
    }, null, { timeout: 20000 });
    const atual = Number((await texto(p, '#stPag')).match(/Página (\d+) de 300/)[1]);
    assert.ok(atual > 140 && atual < 160, `página atual ${atual}`);
    const agora = await desenhadas();
    assert.ok(agora.includes(atual));
    assert.ok(agora.every((n) => Math.abs(n - atual) <= 6), `desenhadas longe da vista: ${agora}`);
    assert.ok(maximo.n <= 12, `até ${maximo.n} páginas desenhadas ao mesmo tempo`);
    assert.equal(await p.locator('.pg').count(), 300);
    // The thumbnails are drawn only near the pane's view.
    assert.ok(await p.locator('#thumbs .tf canvas').count() < 30);
    assert.deepEqual(p.erros, []);
  } finally {
    await p.contexto.close();
  }
});

test('no programa: a fila, o arquivo pendente e a ação da primeira partida; a segunda partida abre outra aba', async () => {
  const p = await desktop.abrir();
  try {
    await p.waitForFunction(() => document.querySelectorAll('#docTabs .dt').length === 2, null, { timeout: 20000 });
    await p.waitForFunction(() => document.title.startsWith('b.pdf'));
    // The first start's action " ASSINAR " opened the sign dialog on the document shown, after the files.
    await p.waitForSelector('.sg-dialog');
    assert.equal(await texto(p, '.sg-dialog .sg-doc-nome'), 'b.pdf');
    await p.click('.sg-dialog .df button:not(.ok)');
    const abas = () => p.evaluate(() => [...document.querySelectorAll('#docTabs .dt')].map((d) => d.title));
    assert.deepEqual(await abas(), ['/d/a.pdf', '/d/b.pdf']);
    const chamadas = await p.evaluate(() => window.chamadas.map((c) => c.cmd).filter((c) => c.startsWith('take_')));
    assert.deepEqual(chamadas, ['take_pending_files', 'take_pending_file', 'take_pending_acao']);

    await p.evaluate(() => window.pendentes({ fila: ['/d/c.pdf', '/d/falta.pdf'], acao: 'imprimir' }, true));
    await p.waitForFunction(() => document.title.startsWith('c.pdf'));
    assert.match(await esperarToast(p, 'não pôde ser lido'), /O arquivo “falta\.pdf” não pôde ser lido\.[^]*Caminho: \/d\/falta\.pdf/);
    assert.deepEqual(await abas(), ['/d/a.pdf', '/d/b.pdf', '/d/c.pdf']);
    // The same path again activates its tab.
    await p.evaluate(() => window.pendentes({ fila: ['/d/a.pdf'] }, true));
    await p.waitForFunction(() => document.title.startsWith('a.pdf'));
    assert.equal(await p.locator('#docTabs .dt').count(), 3);
    // A later start with the action "lote" opens the batch dialog in this window.
    await p.evaluate(() => window.pendentes({ acao: 'lote' }, true));
    await p.waitForSelector('.sg-lote');
    assert.equal(await texto(p, '.sg-lote .dh .t'), 'Assinar vários documentos');
    await p.click('.sg-lote .df button:not(.ok)');
    const recentes = JSON.parse(await p.evaluate(() => localStorage.getItem('crvl.pdf.recentes')));
    assert.deepEqual(recentes.map((r) => [r.title, r.path]), [['a.pdf', '/d/a.pdf'], ['c.pdf', '/d/c.pdf'], ['b.pdf', '/d/b.pdf']]);
    assert.equal(await p.evaluate(() => localStorage.getItem('corvalindo.sign.perfil')), 'pdf-adobe');
    // A file chosen in the native dialog that cannot be read.
    await p.evaluate(() => { window.roteiro['plugin:dialog|open'] = '/d/sumiu.pdf'; });
    await p.click('#ribbon [data-cmd=open]');
    await p.waitForSelector('.overlay .msgbox');
    assert.match(await texto(p, '.overlay .msgbox .db'), /^Não foi possível ler o arquivo: .*sumiu\.pdf/);
    assert.equal(await p.title(), 'a.pdf - Corvalindo PDF e Selarium');
  } finally {
    await p.contexto.close();
  }
});

test('Arquivo: os PDFs recentes abrem do Início e do Abrir; um que sumiu avisa e continua na lista', async () => {
  const p = await desktop.abrir();
  try {
    await p.waitForFunction(() => document.querySelectorAll('#docTabs .dt').length === 2, null, { timeout: 20000 });
    await p.waitForFunction(() => document.title.startsWith('b.pdf'));
    // The first start's action " ASSINAR " opened the sign dialog on the document shown, after the files.
    await p.waitForSelector('.sg-dialog');
    assert.equal(await texto(p, '.sg-dialog .sg-doc-nome'), 'b.pdf');
    await p.click('.sg-dialog .df button:not(.ok)');
    const recentes = () => p.evaluate(() => [...document.querySelectorAll('#backstage .bs-main [data-bs=recent]')]
      .map((r) => [r.querySelector('.nm').textContent, r.querySelector('.pt').textContent]));

    await p.click('.tab[data-tab=file]');
    assert.match(await texto(p, '#backstage .bs-main .bs-info'), /Arquivo b\.pdf.*Páginas 2.*Local \/d\/b\.pdf/);
    assert.deepEqual(await recentes(), [['b.pdf', '/d/b.pdf'], ['a.pdf', '/d/a.pdf']]);

    // A recent file that is gone: the notice, nothing else changes, the entry stays.
    const bytesA = await p.evaluate(() => { const b = window.disco.get('/d/a.pdf'); window.disco.delete('/d/a.pdf'); return [...b]; });
    await p.click('#backstage [data-bs=recent][data-i="1"]');
    assert.equal(await p.evaluate(() => document.getElementById('backstage').classList.contains('open')), false);
    assert.equal(await esperarToast(p, 'mudou de lugar'), 'Não foi possível abrir a.pdf: o arquivo mudou de lugar ou foi apagado.');
    assert.equal(await p.title(), 'b.pdf - Corvalindo PDF e Selarium');

    // Back on disk, after its tab was closed: the Abrir page opens it as a new tab.
    await p.evaluate((b) => window.disco.set('/d/a.pdf', new Uint8Array(b)), bytesA);
    await p.click('#docTabs [data-fechar-aba="1"]');
    await p.waitForFunction(() => document.querySelectorAll('#docTabs .dt').length === 1);
    await p.click('.tab[data-tab=file]');
    await p.click('#backstage [data-bs=open]');
    assert.equal(await texto(p, '#backstage .bs-main h1'), 'Abrir');
    assert.deepEqual(await recentes(), [['b.pdf', '/d/b.pdf'], ['a.pdf', '/d/a.pdf']]);
    await p.click('#backstage [data-bs=recent][data-i="1"]');
    await p.waitForFunction(() => document.title.startsWith('a.pdf'));
    assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('#docTabs .dt')].map((d) => d.title)), ['/d/b.pdf', '/d/a.pdf']);
    await esperarDesenho(p, 1);

    // "Procurar…" closes the backstage and asks the native dialog.
    await p.evaluate(() => { window.roteiro['plugin:dialog|open'] = null; });
    await p.click('.tab[data-tab=file]');
    await p.click('#backstage [data-bs=open]');
    await p.click('#backstage [data-bs=browse]');
    await p.waitForFunction(() => window.chamadas.some((c) => c.cmd === 'plugin:dialog|open'));
    assert.equal(await p.evaluate(() => document.getElementById('backstage').classList.contains('open')), false);
  } finally {
    await p.contexto.close();
  }
});

test('Arquivo no navegador: sem caminhos não há recentes, e a página diz onde eles aparecem', async () => {
  const p = await servidor.abrir();
  try {
    await abrirPeloDialogo(p, 'outro.pdf');
    await esperarDesenho(p, 1);
    await p.click('.tab[data-tab=file]');
    assert.equal(await p.locator('#backstage [data-bs=recent]').count(), 0);
    assert.equal(await texto(p, '#backstage .bs-main .bs-list .pt'), 'Os PDFs recentes aparecem aqui no aplicativo instalado.');
    assert.equal(await p.evaluate(() => localStorage.getItem('crvl.pdf.recentes')), null);
  } finally {
    await p.contexto.close();
  }
});
