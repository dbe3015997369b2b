// The PDF program's frame in chromium, as built (dist/web): every shown
// ribbon control, check box and status-bar control on an open document, the
// keyboard, the page box, the backstage pages and the command search; the
// controls of parts still to come stay hidden and out of the search.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { gerarPdf } from '../testes/pdfSimples.js';
import { servirPaginaPdf } from '../testes/paginaPdfTeste.js';

const ARQUIVOS = {
  'seis.pdf': gerarPdf(6, { titulo: 'Seis' }),
  'dois.pdf': gerarPdf(2, { titulo: 'Dois' }),
};

let servidor;
before(async () => { servidor = await servirPaginaPdf(ARQUIVOS); });
after(async () => { await servidor?.fechar(); });

const texto = (p, seletor) => p.evaluate((s) => document.querySelector(s)?.textContent ?? null, seletor);
const esperarDesenho = (p, n) => p.waitForSelector(`.pg[data-n="${n}"].ok canvas`, { timeout: 20000 });
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function abrirDocumento(p, nome = 'seis.pdf') {
  await p.evaluate((n) => { window.proximo = n; }, nome);
  await p.click('#ribbon [data-cmd=open]');
  await p.waitForFunction((n) => document.title.startsWith(n), nome);
  await esperarDesenho(p, 1);
}

async function comDocumento(fn, { contexto, nomes = ['seis.pdf'] } = {}) {
  const p = await servidor.abrir({ contexto });
  try {
    for (const nome of nomes) await abrirDocumento(p, nome);
    await fn(p);
    assert.deepEqual(p.erros, []);
  } finally {
    await p.contexto.close();
  }
}

const estado = (p) => p.evaluate(() => ({
  pagina: document.getElementById('stPag').textContent,
  caixa: document.getElementById('pgInput').value,
  de: document.getElementById('pgDe').textContent,
  zoom: document.getElementById('zPct').textContent,
  faixa: document.getElementById('zRange').value,
  abas: document.querySelectorAll('#docTabs .dt').length,
  titulo: document.title.split(' - ')[0],
  gravados: window.gravados.length,
  impressoes: window.impressoes,
  rolagem: Math.round(document.getElementById('stage').scrollTop),
  busca: document.querySelector('.busca-pdf.aberta') != null && document.activeElement?.getAttribute('aria-label') === 'Buscar no PDF',
  altura: document.getElementById('stage').clientHeight,
  assinar: document.querySelector('.sg-dialog .sg-doc-nome')?.textContent ?? null,
  conferir: document.querySelector('.sg-conferir [data-campo=arquivo]')?.textContent ?? null,
  lote: document.querySelector('.sg-lote .dh .t')?.textContent ?? null,
  painel: document.getElementById('sigpane').classList.contains('open'),
  ferramenta: document.querySelector('#ribbon [data-panel=anot] .on')?.dataset.cmd ?? null,
  anotacoes: document.getElementById('anotInfo').textContent,
  mensagem: document.querySelector('.overlay .msgbox .dh .t')?.textContent ?? null,
}));
// Waits until the state answers the predicate. Printing prepares every page
// first, which takes seconds on a loaded machine.
async function esperarEstado(p, pred, rotulo) {
  const limite = Date.now() + 30000;
  let e;
  do {
    e = await estado(p);
    if (pred(e)) return e;
    await pausa(50);
  } while (Date.now() < limite);
  assert.fail(`${rotulo}: ${JSON.stringify(e)}`);
}

const fecharAssinar = (p) => p.click('.sg-dialog .df button:not(.ok)');

// One note on page 3, from the Anotar tab.
async function comNota(p) {
  await p.click('#tabs [data-tab=anot]');
  await p.click('#ribbon [data-cmd=anotNota]');
  const caixa = await p.locator('.pg[data-n="3"]').boundingBox();
  await p.mouse.click(caixa.x + 60, caixa.y + 200);
  await p.waitForSelector('.overlay .dialog input');
  await p.keyboard.type('nota');
  await p.keyboard.press('Enter');
  await p.waitForSelector('.anot .nota');
  await p.click('#ribbon [data-cmd=anotNota]');
}

// What each shown command does, from an open six-page document at page 3 and 100 %.
const COMANDOS = {
  first: { depois: { pagina: 'Página 1 de 6', caixa: '1' } },
  prev: { depois: { pagina: 'Página 2 de 6', caixa: '2' } },
  next: { depois: { pagina: 'Página 4 de 6', caixa: '4' } },
  last: { depois: { pagina: 'Página 6 de 6', caixa: '6' } },
  zoom100: { antes: (p) => p.click('#ribbon [data-cmd=fitWidth]'), depois: { zoom: '100%', faixa: '100' } },
  zoomIn: { depois: { zoom: '110%', faixa: '110' } },
  zoomOut: { depois: { zoom: '90%', faixa: '90' } },
  fitWidth: { depois: (e) => Number.parseInt(e.zoom, 10) > 100 },
  fitPage: { depois: (e) => Number.parseInt(e.zoom, 10) < 100 },
  open: { antes: (p) => p.evaluate(() => { window.proximo = 'dois.pdf'; }), depois: { abas: 2, titulo: 'dois.pdf' } },
  saveAs: { depois: { gravados: 1 } },
  print: { depois: { impressoes: 1 } },
  closeDoc: { depois: { abas: 0, titulo: 'Documento', pagina: 'Nenhum PDF aberto', de: 'de 0' } },
  // The sign dialog on the open document; without one, from the welcome card.
  sign: { depois: { assinar: 'seis.pdf' }, fim: fecharAssinar },
  signAny: {
    antes: (p) => p.click('#ribbon [data-cmd=closeDoc]'),
    seletor: '#welcome [data-cmd="signAny"]',
    depois: { assinar: 'Nenhum arquivo escolhido', abas: 0 },
    fim: fecharAssinar,
  },
  // The batch dialog; its list starts empty.
  signMany: {
    depois: { lote: 'Assinar vários documentos' },
    fim: async (p) => {
      assert.equal(await texto(p, '.sg-lote .sg-contagem'), 'Nenhum arquivo na lista.');
      await p.click('.sg-lote .df button:not(.ok)');
    },
  },
  // The quick button: the dialog on the open document.
  verify: { depois: { conferir: 'seis.pdf' }, fim: (p) => p.keyboard.press('Escape') },
  // On the Assinar tab, once the unsigned document's check has closed the pane.
  toggleSigPane: {
    antes: async (p) => {
      await p.waitForFunction(() => document.getElementById('stSig').textContent === 'Sem assinaturas');
      await p.click('#tabs [data-tab=sign]');
    },
    depois: { painel: true },
    fim: (p) => p.click('#tabs [data-tab=home]'),
  },
  // The Anotar tab: each tool turns its button on (the same button turns it off again).
  ...Object.fromEntries(['anotMarca', 'anotCaneta', 'anotNota', 'anotBorracha'].map((c) => [c, {
    antes: (p) => p.click('#tabs [data-tab=anot]'),
    depois: { ferramenta: c },
    fim: async (p) => {
      await p.click(`#ribbon [data-cmd=${c}]`);
      await p.click('#tabs [data-tab=home]');
    },
  }])),
  anotDesfazer: { antes: (p) => comNota(p), depois: { anotacoes: 'Nenhuma anotação' }, fim: (p) => p.click('#tabs [data-tab=home]') },
  anotLimpar: {
    antes: (p) => comNota(p),
    depois: { mensagem: 'Apagar anotações' },
    fim: async (p) => {
      await p.click('.overlay [data-escolha=apagar]');
      await p.click('#tabs [data-tab=home]');
    },
  },
  // The copy replaces the document in its tab: the last case on seis.pdf.
  anotSalvar: {
    antes: (p) => comNota(p),
    depois: { gravados: 1, titulo: 'seis (anotado).pdf', anotacoes: 'Nenhuma anotação' },
    fim: (p) => p.click('#tabs [data-tab=home]'),
  },
  // On the Exibir tab; the last case, the others are on Início.
  find: { antes: (p) => p.click('#tabs [data-tab=view]'), depois: { busca: true } },
};

test('cada comando mostrado na faixa e na barra de título faz o seu trabalho; nenhum controle fica escondido', async () => {
  await comDocumento(async (p) => {
    const mostrados = await p.evaluate(() => [...new Set([...document.querySelectorAll('.titlebar [data-cmd], #ribbon [data-cmd], #welcome [data-cmd]')]
      .filter((b) => !b.closest('[hidden]')).map((b) => b.dataset.cmd))].sort());
    assert.deepEqual(mostrados, Object.keys(COMANDOS).sort(), 'um controle mostrado sem caso na tabela, ou um caso sem controle');
    const escondidos = await p.evaluate(() => [...document.querySelectorAll('[data-cmd], [data-menu], [data-chk]')]
      .filter((b) => b.closest('[hidden]')).map((b) => b.dataset.cmd ?? b.dataset.menu ?? b.dataset.chk));
    assert.deepEqual(escondidos, []);
    assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('#tabs .tab')].filter((t) => !t.hidden).map((t) => t.textContent)),
      ['Arquivo', 'Início', 'Assinar', 'Anotar', 'Ferramentas', 'Exibir']);
    assert.equal(await p.isVisible('#stSig'), true);
    assert.equal(await p.isVisible('label.chk:has([data-chk=sigpane])'), false, 'a caixa do painel fica na aba Exibir');

    for (const [comando, caso] of Object.entries(COMANDOS)) {
      await p.evaluate(() => { window.gravados.length = 0; window.impressoes = 0; });
      if ((await estado(p)).abas === 0) await abrirDocumento(p);
      if ((await estado(p)).abas > 1) {
        await p.click('#docTabs .dt.on .x');
        await p.waitForFunction(() => document.querySelectorAll('#docTabs .dt').length === 1 && document.title.startsWith('seis.pdf'));
        await esperarDesenho(p, 1);
      }
      await p.click('#ribbon [data-cmd=zoom100]');
      await p.fill('#pgInput', '3');
      await p.press('#pgInput', 'Enter');
      await caso.antes?.(p);
      // The first control with this command shown in the title bar or on the Início tab.
      await p.locator(caso.seletor ?? `.titlebar [data-cmd="${comando}"]:visible, #ribbon [data-cmd="${comando}"]:visible`).first().click();
      const bate = (e) => (typeof caso.depois === 'function' ? caso.depois(e)
        : Object.entries(caso.depois).every(([k, v]) => e[k] === v));
      await esperarEstado(p, bate, comando);
      await caso.fim?.(p);
    }
  });
});

test('menu de zoom, caixa de página e zoom da barra de status', async () => {
  await comDocumento(async (p) => {
    // The menu ticks the fixed scale in use and sets the one chosen.
    await p.click('#ribbon [data-cmd=zoom100]');
    await p.click('#ribbon [data-panel=home] [data-menu=zoomMenu]');
    const itens = () => p.evaluate(() => [...document.querySelectorAll('.popup .mi')].map((m) => m.textContent + (m.classList.contains('on') ? '*' : '')));
    assert.deepEqual(await itens(), ['50%', '75%', '✓100%*', '125%', '150%', '200%', '300%', 'Ajustar à largura', 'Ajustar à página']);
    await p.locator('.popup .mi', { hasText: '200%' }).dispatchEvent('mousedown', { button: 0 });
    await p.waitForFunction(() => document.getElementById('zPct').textContent === '200%');
    await p.click('#ribbon [data-cmd=fitPage]');
    await p.click('#ribbon [data-panel=home] [data-menu=zoomMenu]');
    assert.equal((await itens()).filter((t) => t.endsWith('*')).at(-1), '✓Ajustar à página*');
    await p.keyboard.press('Escape');

    // The page box: whole numbers of 1 or more go to that page (kept within the document); anything else puts the page back.
    const casos = [['4', 'Página 4 de 6', '4'], ['0', 'Página 4 de 6', '4'], ['-2', 'Página 4 de 6', '4'], ['abc', 'Página 4 de 6', '4'],
      ['9999', 'Página 6 de 6', '6'], [' 2', 'Página 2 de 6', '2']];
    for (const [digitado, pagina, caixa] of casos) {
      await p.click('#pgInput');
      assert.equal(await p.evaluate(() => { const c = document.getElementById('pgInput'); return c.selectionStart === 0 && c.selectionEnd === c.value.length; }), true,
        'entrar na caixa seleciona o número');
      await p.keyboard.type(digitado);
      await p.keyboard.press('Enter');
      assert.deepEqual([await texto(p, '#stPag'), await p.inputValue('#pgInput'), await p.evaluate(() => document.activeElement.id)], [pagina, caixa, ''], digitado);
    }
    await p.click('#pgInput');
    await p.keyboard.type('5');
    await p.keyboard.press('Escape');
    assert.deepEqual([await p.inputValue('#pgInput'), await texto(p, '#stPag'), await p.evaluate(() => document.activeElement.id)], ['2', 'Página 2 de 6', '']);
    // Keys typed in the box stay there: End does not go to the last page.
    await p.click('#pgInput');
    await p.keyboard.press('End');
    assert.equal(await texto(p, '#stPag'), 'Página 2 de 6');
    await p.keyboard.press('Escape');

    // Status bar: the slider is a fixed scale; − and + step; the last button fits the width.
    await p.locator('#zRange').fill('300');
    await p.waitForFunction(() => document.getElementById('zPct').textContent === '300%');
    await p.click('#zMinus');
    await p.waitForFunction(() => document.getElementById('zPct').textContent === '290%');
    await p.click('#zPlus');
    await p.click('#zPlus');
    await p.waitForFunction(() => document.getElementById('zPct').textContent === '310%');
    assert.equal(await p.inputValue('#zRange'), '300', 'o controle deslizante fica no seu limite');
    await p.click('#zFit');
    await p.click('#ribbon [data-cmd=fitWidth]');
    const largura = await texto(p, '#zPct');
    await p.click('#ribbon [data-cmd=zoom100]');
    await p.click('#zFit');
    await p.waitForFunction((z) => document.getElementById('zPct').textContent === z, largura);
  });
});

test('caixas do Exibir: miniaturas, texto selecionável e os dois modos escuros, guardados nas opções', async () => {
  await comDocumento(async (p) => {
    await p.click('#tabs [data-tab=view]');
    const opcoes = () => p.evaluate(() => JSON.parse(localStorage.getItem('crvl.pdf.opcoes') ?? '{}'));
    const marcadas = () => p.evaluate(() => Object.fromEntries([...document.querySelectorAll('[data-chk]')].map((c) => [c.dataset.chk, c.checked])));
    assert.deepEqual(await marcadas(), { thumbs: true, marc: false, sigpane: false, texto: true, escuro: false, suave: false });

    await p.click('label.chk:has([data-chk=thumbs])');
    assert.equal(await p.isVisible('#thumbs'), false);
    assert.equal((await opcoes()).miniaturas, false);

    // Marcadores: the pane at the left with the document's outline (none here), and hidden again.
    await p.click('label.chk:has([data-chk=marc])');
    await p.waitForSelector('#marcpane .marc-aviso');
    assert.equal(await p.innerText('#marcpane'), 'Este PDF não tem marcadores. Para criar, use Ferramentas > Marcadores e índice.');
    await p.click('label.chk:has([data-chk=marc])');
    assert.equal(await p.isVisible('#marcpane'), false);

    await p.click('label.chk:has([data-chk=texto])');
    assert.equal(await p.evaluate(() => document.getElementById('app').classList.contains('no-texto')), true);
    assert.equal(await p.isVisible('.pg[data-n="1"] .textLayer'), false);
    assert.equal((await opcoes()).texto, false);

    const modos = () => p.evaluate(() => ['app', 'body'].map((s) => (s === 'app' ? document.getElementById('app') : document.body))
      .map((el) => ['escuro', 'suave'].filter((c) => el.classList.contains(c)).join('+')));
    await p.click('label.chk:has([data-chk=escuro])');
    assert.deepEqual(await modos(), ['escuro', 'escuro']);
    assert.equal(await p.evaluate(() => getComputedStyle(document.querySelector('.pg[data-n="1"] canvas')).filter), 'invert(1) hue-rotate(180deg)');
    // Soft dark turns the plain one off; both stored options follow.
    await p.click('label.chk:has([data-chk=suave])');
    assert.deepEqual(await modos(), ['escuro+suave', 'escuro+suave']);
    assert.deepEqual(await marcadas(), { thumbs: false, marc: false, sigpane: false, texto: false, escuro: false, suave: true });
    assert.deepEqual(await opcoes(), { zoom: 'largura', miniaturas: false, painelSempre: false, texto: false, escuro: false, suave: true });
    await p.click('label.chk:has([data-chk=suave])');
    assert.deepEqual(await modos(), ['', '']);
    assert.equal((await opcoes()).suave, false);
  });
});

test('opções guardadas com os dois modos escuros mostram só o escuro; zoom "100" abre a 100 %', async () => {
  const ctx = await servidor.navegador.newContext({ viewport: { width: 1280, height: 820 } });
  await ctx.addInitScript(() => {
    if (!localStorage.getItem('crvl.pdf.opcoes')) {
      localStorage.setItem('crvl.pdf.opcoes', JSON.stringify({ zoom: '100', escuro: true, suave: true, miniaturas: false }));
    }
  });
  await comDocumento(async (p) => {
    assert.deepEqual(await p.evaluate(() => [document.getElementById('app').className.includes('suave'), document.body.classList.contains('escuro')]), [false, true]);
    assert.equal(await texto(p, '#zPct'), '100%');
    assert.equal(await p.isVisible('#thumbs'), false);
    await p.click('#tabs [data-tab=view]');
    assert.deepEqual(await p.evaluate(() => ['escuro', 'suave', 'thumbs'].map((n) => document.querySelector(`[data-chk=${n}]`).checked)), [true, false, false]);
  }, { contexto: ctx });
});

test('teclado: atalhos com documento, Ctrl+P em qualquer lugar, nada com caixa de diálogo ou backstage', async () => {
  await comDocumento(async (p) => {
    const esperar = (pred, rotulo) => esperarEstado(p, pred, rotulo);
    await p.click('#ribbon [data-cmd=zoom100]');
    await p.focus('#stage');
    // Each key with what it changes, judged against the state before it.
    const rolou = (fator) => (e, a) => Math.abs(e.rolagem - a.rolagem - fator * a.altura) <= 1;
    const teclas = [
      ['Control+=', (e) => e.zoom === '110%'],
      ['Control+-', (e) => e.zoom === '100%'],
      ['Control+Shift+_', (e) => e.zoom === '90%'],
      ['Control+0', (e) => Number.parseInt(e.zoom, 10) > 100],
      ['End', (e) => e.pagina === 'Página 6 de 6'],
      ['Home', (e) => e.pagina === 'Página 1 de 6'],
      ['PageDown', rolou(0.9)],
      ['Space', rolou(0.9)],
      ['Shift+Space', rolou(-0.9)],
      ['PageUp', rolou(-0.9)],
      ['Control+b', (e) => e.gravados === 1],
      ['Control+p', (e) => e.impressoes === 1],
      ['Control+Shift+P', (e) => e.impressoes === 2],
      ['Control+a', (e) => e.abas === 2 && e.titulo === 'dois.pdf'],
      ['Control+Tab', (e) => e.titulo === 'seis.pdf'],
      ['Control+Shift+Tab', (e) => e.titulo === 'dois.pdf'],
      ['Control+w', (e) => e.abas === 1 && e.titulo === 'seis.pdf'],
    ];
    await p.evaluate(() => { window.proximo = 'dois.pdf'; });
    for (const [tecla, pred] of teclas) {
      const antes = await estado(p);
      await p.keyboard.press(tecla);
      await esperar((e) => pred(e, antes), tecla);
      if (tecla === 'Control+a') await esperarDesenho(p, 1);
    }
    // Caps Lock on: the letters arrive upper case and still work.
    await p.evaluate(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'B', ctrlKey: true, bubbles: true, cancelable: true })));
    await esperar((e) => e.gravados === 2, 'Ctrl+B maiúsculo');

    // Ctrl+F opens the find bar with its field focused, instead of the browser's own search; Escape closes it.
    const ctrlF = await p.evaluate(() => !document.dispatchEvent(new KeyboardEvent('keydown', { key: 'f', ctrlKey: true, bubbles: true, cancelable: true })));
    assert.equal(ctrlF, true, 'Ctrl+F não teve o padrão impedido');
    await esperar((e) => e.busca, 'Ctrl+F');
    await p.keyboard.press('Escape');
    assert.equal(await p.isVisible('.busca-pdf'), false);

    // Inside the search field: Ctrl+A selects its text, Ctrl+P still prints.
    await p.click('#cmdSearch');
    await p.keyboard.type('abc');
    await p.keyboard.press('Control+a');
    assert.deepEqual(await p.evaluate(() => { const c = document.getElementById('cmdSearch'); return [c.selectionStart, c.selectionEnd]; }), [0, 3]);
    await p.keyboard.press('Control+p');
    await esperar((e) => e.impressoes === 3, 'Ctrl+P no campo de busca');
    await p.keyboard.press('Escape');

    // With the backstage open only Escape and Ctrl+P act; Ctrl+P closes it and prints.
    const antesDoBackstage = await estado(p);
    await p.click('#tabs [data-tab=file]');
    await p.keyboard.press('End');
    await p.keyboard.press('Control+w');
    await pausa(200);
    const noBackstage = await estado(p);
    assert.deepEqual([noBackstage.pagina, noBackstage.abas], [antesDoBackstage.pagina, 1]);
    await p.keyboard.press('Escape');
    assert.equal(await p.evaluate(() => document.getElementById('backstage').classList.contains('open')), false);
    await p.click('#tabs [data-tab=file]');
    await p.keyboard.press('Control+p');
    await esperar((e) => e.impressoes === 4, 'Ctrl+P com o backstage aberto');
    assert.equal(await p.evaluate(() => document.getElementById('backstage').classList.contains('open')), false);

    // With a dialog overlay up no key acts and Ctrl+P is swallowed.
    await p.evaluate(() => {
      const o = document.createElement('div');
      o.className = 'overlay';
      o.id = 'veu';
      o.innerHTML = '<div class="dialog"><input id="campoVeu"></div>';
      document.body.append(o);
    });
    await p.focus('#campoVeu');
    const impedido = await p.evaluate(() => !document.getElementById('campoVeu').dispatchEvent(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true, cancelable: true })));
    assert.equal(impedido, true, 'Ctrl+P sob a caixa chegou ao navegador');
    await p.evaluate(() => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'End', bubbles: true, cancelable: true })));
    await pausa(200);
    assert.deepEqual([(await estado(p)).impressoes, (await estado(p)).pagina], [4, antesDoBackstage.pagina]);
    await p.evaluate(() => document.getElementById('veu').remove());

    // Without a document the navigation keys do nothing.
    await p.focus('#stage');
    await p.keyboard.press('Control+w');
    await esperar((e) => e.abas === 0, 'Ctrl+W fecha o último');
    const semDocumento = await p.evaluate(() => !document.body.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', bubbles: true, cancelable: true })));
    assert.equal(semDocumento, false, 'Espaço sem documento teve o padrão impedido');
  }, { nomes: ['seis.pdf'] });
});

test('backstage: as páginas mostram o documento, salvar e imprimir só com documento, opções guardadas, Fechar fecha', async () => {
  const p = await servidor.abrir();
  try {
    const aberto = () => p.evaluate(() => document.getElementById('backstage').classList.contains('open'));
    const nav = () => p.evaluate(() => [...document.querySelectorAll('#backstage .bs-nav .it, #backstage .bs-nav .line')]
      .map((e) => (e.classList.contains('line') ? '—' : e.textContent + (e.classList.contains('sel') ? '*' : ''))));
    await p.click('#tabs [data-tab=file]');
    assert.deepEqual(await nav(), ['Início*', 'Abrir', 'Salvar como', 'Imprimir', 'Assinatura digital', '—', 'Opções', 'Conta', '—', 'Fechar']);
    assert.match(await texto(p, '#backstage .bs-main .bs-hero'), /^Corvalindo PDF e SelariumLer, conferir e assinar PDFs com certificado digital A1$/);
    assert.match(await texto(p, '#backstage .bs-main h1'), /^Bo(m dia|a tarde|a noite)$/);
    assert.equal(await p.locator('#backstage .bs-info').count(), 0);

    // Without a document, saving and printing are off and do nothing.
    for (const [pagina, linha, nome] of [['saveas', 'saveas-go', 'Salvar uma cópia do PDF…'], ['print', 'print-go', 'Imprimir o PDF…']]) {
      await p.click(`#backstage .bs-nav [data-bs=${pagina}]`);
      const r = p.locator(`#backstage [data-bs=${linha}]`);
      assert.deepEqual(await r.evaluate((el) => [el.classList.contains('off'), el.querySelector('.nm').textContent, el.querySelector('.pt').textContent]),
        [true, nome, 'Abra um PDF primeiro']);
      await r.click({ force: true });
      assert.equal(await aberto(), true);
    }
    // Assinatura digital without a document: verifying opens the dialog empty.
    await p.click('#backstage .bs-nav [data-bs=sign]');
    assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('#backstage .rowi')].map((r) => r.innerText.replace(/\n/g, '|'))),
      ['Assinar documento…|Escolha o documento e o certificado A1',
        'Assinar vários documentos…|Assina uma pasta ou uma lista de arquivos de uma vez, com um só certificado',
        'Conferir assinaturas…|Escolha um PDF assinado ou um arquivo .p7s']);
    await p.click('#backstage [data-bs=sign-many]');
    await p.waitForSelector('.sg-lote');
    assert.equal(await aberto(), false);
    await p.click('.sg-lote .df button:not(.ok)');
    await p.click('#tabs [data-tab=file]');
    await p.click('#backstage .bs-nav [data-bs=sign]');
    assert.match(await texto(p, '#backstage .bs-nota'), /não substitui o validador oficial do ITI \(https:\/\/validar\.iti\.gov\.br\)\.$/);
    await p.click('#backstage [data-bs=verify-go]');
    await p.waitForSelector('.sg-conferir');
    assert.equal(await aberto(), false);
    assert.equal(await texto(p, '.sg-conferir [data-campo=arquivo]'), 'Nenhum arquivo escolhido');
    await p.keyboard.press('Escape');
    await p.click('#tabs [data-tab=file]');
    await p.keyboard.press('Escape');

    // Signing without a document: the row says what it will ask, and opens the dialog without one.
    await p.click('#tabs [data-tab=file]');
    await p.click('#backstage .bs-nav [data-bs=sign]');
    assert.deepEqual(await p.locator('#backstage [data-bs=sign-go]').evaluate((el) => [el.querySelector('.nm').textContent, el.querySelector('.pt').textContent]),
      ['Assinar documento…', 'Escolha o documento e o certificado A1']);
    await p.click('#backstage [data-bs=sign-go]');
    await p.waitForSelector('.sg-dialog');
    assert.equal(await aberto(), false);
    assert.equal(await texto(p, '.sg-dialog .sg-doc-nome'), 'Nenhum arquivo escolhido');
    await p.click('.sg-dialog .df button:not(.ok)');

    await p.evaluate(() => { window.proximo = 'seis.pdf'; });
    await p.click('#ribbon [data-cmd=open]');
    await esperarDesenho(p, 1);
    await p.waitForFunction(() => document.getElementById('stSig').textContent === 'Sem assinaturas');
    await p.click('#tabs [data-tab=file]');
    assert.equal(await texto(p, '#backstage .bs-info'), `Arquivo seis.pdfPáginas 6Tamanho ${Math.round(ARQUIVOS['seis.pdf'].length / 1024)} KBAssinaturas nenhuma`);
    await p.click('#backstage .bs-nav [data-bs=sign]');
    assert.equal(await texto(p, '#backstage [data-bs=verify-go] .pt'), 'Confere as assinaturas de “seis.pdf” em detalhe');
    await p.click('#backstage [data-bs=verify-go]');
    await p.waitForSelector('.sg-conferir .sg-aviso');
    assert.equal(await texto(p, '.sg-conferir .sg-aviso'), 'Este PDF não tem nenhuma assinatura digital.');
    await p.keyboard.press('Escape');
    await p.click('#tabs [data-tab=file]');
    await p.click('#backstage .bs-nav [data-bs=saveas]');
    assert.equal(await texto(p, '#backstage [data-bs=saveas-go] .pt'),
      'Grava uma cópia de “seis.pdf” com outro nome ou em outra pasta (o original não é alterado)');
    await p.click('#backstage [data-bs=saveas-go]');
    await p.waitForFunction(() => window.gravados.length === 1);
    assert.equal(await p.evaluate(() => window.gravados[0].nome), 'seis (cópia).pdf');
    assert.equal(await aberto(), false);
    await p.click('#tabs [data-tab=file]');
    await p.click('#backstage .bs-nav [data-bs=print]');
    assert.equal(await texto(p, '#backstage [data-bs=print-go] .pt'),
      'Abre a janela de impressão de “seis.pdf”: impressora, páginas, cópias ou “Salvar como PDF”');
    await p.click('#backstage [data-bs=print-go]');
    await p.waitForFunction(() => window.impressoes === 1);
    await p.click('#tabs [data-tab=file]');
    await p.click('#backstage .bs-nav [data-bs=sign]');
    assert.equal(await texto(p, '#backstage [data-bs=sign-go] .pt'), 'Assina “seis.pdf” e permite escolher onde o carimbo aparece');
    await p.click('#backstage [data-bs=sign-go]');
    await p.waitForSelector('.sg-dialog');
    assert.equal(await texto(p, '.sg-dialog .sg-doc-nome'), 'seis.pdf');
    assert.equal(await p.locator('.sg-dialog .sg-doc-escolher').count(), 0);
    await p.click('.sg-dialog .df button:not(.ok)');

    // Options: the zoom radio and the boxes are stored; selectable text follows at once.
    await p.click('#tabs [data-tab=file]');
    await p.click('#backstage .bs-nav [data-bs=options]');
    const escolhas = () => p.evaluate(() => [...document.querySelectorAll('#backstage .opt:not([hidden]) input')]
      .map((i) => `${i.value === 'on' ? i.dataset.opt : i.value}:${i.checked ? 1 : 0}`));
    assert.deepEqual(await escolhas(), ['largura:1', 'pagina:0', '100:0', 'miniaturas:1', 'painelSempre:0', 'texto:1']);
    assert.equal(await texto(p, '#backstage .opt:has([data-opt=painelSempre])'),
      ' Sempre mostrar o painel Assinaturas (por padrão ele aparece só quando o PDF tem assinaturas)');
    await p.click('#backstage .opt:has(input[value="100"])');
    await p.click('#backstage .opt:has([data-opt=miniaturas])');
    await p.click('#backstage .opt:has([data-opt=painelSempre])');
    await p.click('#backstage .opt:has([data-opt=texto])');
    assert.equal(await p.evaluate(() => document.getElementById('app').classList.contains('no-texto')), true);
    assert.deepEqual(JSON.parse(await p.evaluate(() => localStorage.getItem('crvl.pdf.opcoes'))),
      { zoom: '100', miniaturas: false, painelSempre: true, texto: false, escuro: false, suave: false });
    await p.click('#backstage .bs-nav [data-bs=home]');
    await p.click('#backstage .bs-nav [data-bs=options]');
    assert.deepEqual(await escolhas(), ['largura:0', 'pagina:0', '100:1', 'miniaturas:0', 'painelSempre:1', 'texto:0']);
    await p.click('#backstage .back');
    await p.click('#tabs [data-tab=view]');
    assert.equal(await p.evaluate(() => document.querySelector('[data-chk=texto]').checked), false, 'a caixa do Exibir acompanha a opção');

    // Conta: the program services' page.
    await p.click('#tabs [data-tab=file]');
    await p.click('#backstage .bs-nav [data-bs=account]');
    assert.match(await texto(p, '#backstage .bs-main'), /Avisos legais de terceiros/);

    // Fechar: closes the backstage and the document.
    await p.click('#backstage .bs-nav [data-bs=close]');
    assert.equal(await aberto(), false);
    await p.waitForFunction(() => document.getElementById('stPag').textContent === 'Nenhum PDF aberto');
    assert.equal(await p.locator('#docTabs .dt').count(), 0);
    assert.deepEqual(p.erros, []);
  } finally {
    await p.contexto.close();
  }
});

test('busca de comandos: acha pelo nome em português, sem acento, e roda o controle; sem resultado, Enter só fecha a lista', async () => {
  await comDocumento(async (p) => {
    const linhas = () => p.evaluate(() => [...document.querySelectorAll('#cmdResults .r')]
      .map((r) => `${r.firstChild.textContent}|${r.querySelector('small')?.textContent ?? ''}${r.classList.contains('sel') ? '*' : ''}`));
    const buscar = async (consulta) => {
      await p.keyboard.press('Alt+g');
      assert.equal(await p.evaluate(() => document.activeElement.id), 'cmdSearch');
      await p.fill('#cmdSearch', consulta);
      return linhas();
    };

    // Repeated labels count once: the Início button, not the Exibir one.
    assert.deepEqual(await buscar('ajustar a largura'), ['Ajustar à largura|Zoom*']);
    await p.keyboard.press('Escape');
    assert.deepEqual(await buscar('PAGINA'), ['Primeira página|Páginas*', 'Página anterior|Páginas', 'Próxima página|Páginas',
      'Última página|Páginas', 'Ajustar à página|Zoom', 'Caneta: arraste sobre a página para desenhar|Marcar',
      'Nota: clique na página e escreva|Marcar']);
    await p.keyboard.press('ArrowUp');
    assert.equal((await linhas())[0].endsWith('*'), true, 'a seta para cima para na primeira');
    for (let i = 0; i < 8; i++) await p.keyboard.press('ArrowDown');
    assert.equal((await linhas()).at(-1), 'Nota: clique na página e escreva|Marcar*', 'a seta para baixo para na última');
    for (let i = 0; i < 4; i++) await p.keyboard.press('ArrowUp');
    await p.keyboard.press('Enter');
    await p.waitForFunction(() => document.getElementById('stPag').textContent === 'Página 2 de 6');
    assert.deepEqual(await p.evaluate(() => [document.getElementById('cmdSearch').value, document.activeElement.id,
      document.getElementById('cmdResults').classList.contains('open')]), ['', '', false]);

    // A check box of the Exibir tab: its tab shows, then the box toggles.
    assert.deepEqual(await buscar('miniaturas'), ['Miniaturas|Painéis*']);
    await p.keyboard.press('Enter');
    assert.equal(await p.evaluate(() => document.querySelector('.tab.active').dataset.tab), 'view');
    await p.waitForFunction(() => document.querySelector('[data-chk=thumbs]').checked === false);
    assert.equal(await p.isVisible('#thumbs'), false);

    // A menu opens; a press on a row chooses it.
    await buscar('zoom');
    await p.click('#cmdResults .r >> text=Escolher o zoom');
    await p.waitForSelector('.popup .mi');
    await p.keyboard.press('Escape');

    // The find command and the bookmarks box are offered.
    assert.deepEqual(await buscar('buscar texto'), ['Buscar texto no PDF|Buscar*']);
    await p.keyboard.press('Escape');
    assert.deepEqual(await buscar('marcadores'), ['Marcadores|Painéis*']);
    await p.keyboard.press('Escape');

    // Signing: the Início buttons and the Assinar tab's, whose tooltips differ; the batch runs from the search too.
    assert.deepEqual(await buscar('assinar'), ['Assinar o PDF aberto com o seu certificado A1|Assinatura digital*',
      'Assinar vários documentos de uma vez|Assinatura digital',
      'Assinar o PDF aberto: escolha o certificado, o tipo de assinatura e onde o carimbo aparece|Assinar',
      'Assinar vários arquivos de uma vez|Assinar']);
    await p.keyboard.press('Escape');
    await buscar('varios documentos');
    await p.click('#cmdResults .r >> text=Assinar vários documentos de uma vez');
    await p.waitForSelector('.sg-lote');
    await p.click('.sg-lote .df button:not(.ok)');

    // Verification: the buttons under their tooltips (or names), the pane's box.
    assert.deepEqual(await buscar('conferir'), ['Conferir assinaturas|Assinatura digital*', 'Conferir as assinaturas do PDF aberto|Conferir']);
    await p.keyboard.press('Escape');
    assert.deepEqual(await buscar('painel de assinaturas'), ['Mostrar ou esconder o painel de assinaturas|Conferir*', 'Painel de assinaturas|Painéis']);
    await p.keyboard.press('Enter');
    await p.waitForFunction(() => document.getElementById('sigpane').classList.contains('open'));
    assert.equal(await p.evaluate(() => document.querySelector('.tab.active').dataset.tab), 'sign');

    // The Anotar tab's controls are offered; a query that matches nothing only closes the list on Enter.
    assert.deepEqual(await buscar('anotacoes'), ['Grava as anotações num PDF novo (o original não muda) e abre essa cópia|Salvar*']);
    await p.keyboard.press('Escape');
    assert.deepEqual(await buscar('caneta'), ['Caneta: arraste sobre a página para desenhar|Marcar*', 'Cor do marca-texto e da caneta|Cor']);
    await p.keyboard.press('Escape');
    assert.deepEqual(await buscar('xyzzy'), ['Nenhum comando encontrado|']);
    await p.keyboard.press('Enter');
    assert.equal(await p.evaluate(() => document.getElementById('cmdResults').classList.contains('open')), false);
    await p.keyboard.press('Escape');
  });
});
