import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';
import { RAIZ } from '../../tests/harness/navegador.js';

// The starting frame plus a second group that repeats a label, so the
// search's handling of duplicates can be seen.
const ENTRADA = `
import './estilo.css';
import './moldura.css';
import { mostrarMolduraInicial } from './molduraInicial.js';
import * as ui from './uiComum.js';
import { detectorDeFamilias } from './pilhaFontes.js';
const programa = new URLSearchParams(location.search).get('programa') ?? 'word';
const m = mostrarMolduraInicial(document.getElementById('app'), programa);
const b = m.construtores;
window.cliques = [];
window.paginasBackstage = [];
document.querySelector('.panel[data-panel=insert]').innerHTML =
  b.ribbonGroup('Ilustrações', b.ribbonLarge('picture', 'picture', 'Imagens') + b.ribbonSmall('bold2', 'bold', 'Negrito', { title: 'Negrito (Ctrl+N)' }))
  + b.ribbonGroup('Páginas', b.ribbonLarge('pageBreak', 'pageBreak', 'Quebra de<br>Página'));
document.addEventListener('click', (e) => { const c = e.target.closest('[data-cmd]'); if (c) cliques.push(c.dataset.cmd); }, true);
window.m = m;
window.ui = ui;
window.detector = detectorDeFamilias(document);
window.pronto = true;
`;

let ctx, p;
before(async () => {
  ctx = await abrirPaginaTeste(ENTRADA, { corpo: '<div id="app"></div>' });
  p = ctx.pagina;
  await p.setViewportSize({ width: 1280, height: 760 });
});
after(async () => { await ctx?.fechar(); });

test('esqueleto da página com título, abas, ribbon, status, backstage e toast', async () => {
  const r = await p.evaluate(() => {
    const app = document.getElementById('app');
    return {
      classe: app.className,
      filhos: [...app.children].map((e) => e.id || e.className),
      titulo: document.title,
      doc: document.getElementById('docTitle').textContent,
      estado: document.getElementById('saveState').textContent,
      busca: document.getElementById('cmdSearch').placeholder,
      usuario: [document.getElementById('userName').textContent, document.getElementById('avatar').textContent],
      abas: [...document.querySelectorAll('#tabs .tab')].map((t) => `${t.className}:${t.textContent}`),
      paineis: [...document.querySelectorAll('#ribbon .panel')].map((pn) => pn.dataset.panel + (pn.classList.contains('active') ? '*' : '')),
      alturas: ['.titlebar', '#tabs', '#ribbon', '.statusbar'].map((s) => document.querySelector(s).getBoundingClientRect().height),
    };
  });
  assert.equal(r.classe, 'app-word');
  assert.deepEqual(r.filhos, ['titlebar', 'tabs', 'ribbon', 'workspace', 'statusbar', 'backstage', 'toast']);
  assert.equal(r.titulo, 'Documento1 - Corvalindo Zevud');
  assert.deepEqual([r.doc, r.estado, r.busca], ['Documento1', 'Salvo neste PC', 'Pesquisar (Alt+G)']);
  assert.deepEqual(r.usuario, ['Escritório', 'E']);
  assert.deepEqual(r.abas, ['tab file:Arquivo', 'tab active:Página Inicial', 'tab:Inserir', 'tab:Layout', 'tab:Revisão', 'tab:Exibir',
    'tab ctx hidden:Layout da Tabela', 'tab ctx hidden:Cabeçalho e Rodapé']);
  assert.deepEqual(r.paineis, ['home*', 'insert', 'layout', 'review', 'view', 'tableLayout', 'hf']);
  assert.deepEqual(r.alturas, [32, 30, 98, 22]);
});

test('a pilha de fontes da interface começa na primeira família instalada e desenha o mesmo texto', async () => {
  const r = await p.evaluate(() => {
    const original = '"Segoe UI", -apple-system, "SF Pro Text", "Helvetica Neue", Arial, sans-serif';
    const podada = getComputedStyle(document.documentElement).getPropertyValue('--ui-font').trim();
    const largura = (pilha, peso) => {
      const s = document.createElement('span');
      s.style.font = `${peso} 12px ${pilha}`;
      s.textContent = 'Página Inicial · Área de Transferência · Ωß€ 0123';
      document.body.append(s);
      const w = s.getBoundingClientRect().width;
      s.remove();
      return w;
    };
    return {
      original,
      podada,
      primeira: window.detector(podada.split(',')[0].trim()),
      larguras: ['400', '700'].map((peso) => [largura(original, peso), largura(podada, peso)]),
      sumida: window.detector('"Família Que Não Existe"'),
    };
  });
  assert.ok(r.original.endsWith(r.podada), r.podada);
  assert.equal(r.primeira, true);
  for (const [antes, depois] of r.larguras) assert.equal(depois, antes);
  assert.equal(r.sumida, false);
});

test('clique despacha menu antes do comando, atualiza estados e mantém o foco do documento', async () => {
  await p.evaluate(() => {
    const ws = document.querySelector('.workspace');
    ws.innerHTML = '<textarea id="doc">texto</textarea>';
    document.getElementById('doc').focus();
  });
  await p.click('[data-cmd=bold]');
  assert.equal(await p.evaluate(() => document.querySelector('[data-cmd=bold]').classList.contains('active')), true);
  assert.equal(await p.evaluate(() => document.activeElement.id), 'doc');
  await p.click('.btn.lg[data-cmd=paste]');
  assert.equal(await p.locator('.popup.menu').count(), 1, 'o botão com menu abre o menu');
  assert.equal(await p.evaluate(() => document.querySelector('.btn.lg[data-cmd=paste]').classList.contains('open')), true);
  await p.click('.popup .mi:has-text("Manter Somente Texto")');
  await p.waitForSelector('#toast.show');
  assert.equal(await p.textContent('#toast'), 'Colado somente o texto.');
  assert.equal(await p.evaluate(() => document.activeElement.id), 'doc');
});

test('abas, contextuais e recolher a ribbon', async () => {
  await p.click('#tabs .tab[data-tab=insert]');
  const ativa = () => p.evaluate(() => [document.querySelector('.tab.active')?.dataset.tab, document.querySelector('.panel.active')?.dataset.panel]);
  assert.deepEqual(await ativa(), ['insert', 'insert']);

  await p.evaluate(() => m.mostrarContextual('tableLayout', true));
  await p.click('#tabs .tab[data-tab=tableLayout]');
  assert.deepEqual(await ativa(), ['tableLayout', 'tableLayout']);
  await p.evaluate(() => m.mostrarContextual('tableLayout', false));
  assert.deepEqual(await ativa(), ['home', 'home'], 'sair do contexto volta para a Página Inicial');

  await p.evaluate(() => { cliques.length = 0; });
  await p.dblclick('[data-cmd=italic]');
  assert.deepEqual(await p.evaluate(() => cliques), ['italic', 'italic']);
  const recolhida = () => p.evaluate(() => document.getElementById('ribbon').classList.contains('collapsed'));
  assert.equal(await recolhida(), false, 'clique duplo num botão não recolhe');
  const caixa = await p.locator('#ribbon').boundingBox();
  await p.mouse.dblclick(caixa.x + caixa.width - 20, caixa.y + 50);
  assert.equal(await recolhida(), true);
  assert.equal((await p.locator('#ribbon').boundingBox()).height, 0);
  await p.dblclick('#tabs .tab[data-tab=home]');
  assert.equal(await recolhida(), false, 'clique duplo na fileira de abas expande');
});

test('backstage: Arquivo abre na página inicial, entradas, Voltar e Escape', async () => {
  await p.evaluate(() => {
    // The page's hooks are options of the frame; spy on the drawing through the DOM.
    new MutationObserver(() => {
      const sel = document.querySelector('#backstage .it.sel');
      if (sel) paginasBackstage.push(sel.dataset.bs);
    }).observe(document.getElementById('backstage'), { childList: true });
  });
  await p.click('#tabs .tab.file');
  const estado = () => p.evaluate(() => ({
    aberto: document.getElementById('backstage').classList.contains('open'),
    titulo: document.querySelector('#backstage .bs-main h1')?.textContent ?? null,
    nav: [...document.querySelectorAll('#backstage .bs-nav > *')].map((e) => e.className.split(' ')[0]),
  }));
  let r = await estado();
  assert.equal(r.aberto, true);
  assert.equal(r.titulo, 'Página Inicial');
  assert.deepEqual(r.nav, ['appname', 'back', 'it', 'it', 'line', 'it', 'sp', 'bs-contatos', 'bs-lift']);
  await p.click('#backstage .it[data-bs=info]');
  assert.equal((await estado()).titulo, 'Informações');
  await p.click('#backstage .back');
  assert.equal((await estado()).aberto, false);
  await p.click('#tabs .tab.file');
  await p.keyboard.press('Escape');
  assert.equal((await estado()).aberto, false);
  assert.deepEqual(await p.evaluate(() => paginasBackstage), ['home', 'info', 'home']);
});

test('busca de comandos: Alt+G, acentos, setas, Enter e troca de aba', async () => {
  await p.click('#tabs .tab[data-tab=home]');
  await p.focus('#doc');
  await p.keyboard.press('Alt+g');
  assert.equal(await p.evaluate(() => document.activeElement.id), 'cmdSearch');
  assert.equal(await p.inputValue('#cmdSearch'), '', 'Alt+G não digita g');

  await p.keyboard.type('NEGR');
  const linhas = () => p.evaluate(() => [...document.querySelectorAll('#cmdResults .r')].map((r) => r.textContent + (r.classList.contains('sel') ? '*' : '')));
  assert.deepEqual(await linhas(), ['NegritoFonte*', 'NegritoIlustrações'], 'o processador de texto mantém rótulos repetidos');
  await p.keyboard.press('ArrowDown');
  await p.keyboard.press('ArrowDown');
  assert.deepEqual(await linhas(), ['NegritoFonte', 'NegritoIlustrações*'], 'a seleção para no fim');
  await p.keyboard.press('ArrowUp');
  assert.deepEqual(await linhas(), ['NegritoFonte*', 'NegritoIlustrações']);

  await p.fill('#cmdSearch', 'quebra de pag');
  assert.deepEqual(await linhas(), ['Quebra de PáginaPáginas*']);
  await p.evaluate(() => { cliques.length = 0; });
  await p.keyboard.press('Enter');
  assert.deepEqual(await p.evaluate(() => [document.querySelector('.tab.active').dataset.tab, cliques, document.activeElement.id,
    document.getElementById('cmdSearch').value, document.getElementById('cmdResults').classList.contains('open')]),
  ['insert', ['pageBreak'], '', '', false]);

  await p.focus('#cmdSearch');
  await p.keyboard.type('xyzw');
  assert.deepEqual(await linhas(), ['Nenhum comando encontrado']);
  await p.keyboard.press('Escape');
  assert.equal(await p.inputValue('#cmdSearch'), '');
  assert.equal(await p.evaluate(() => document.getElementById('cmdResults').classList.contains('open')), false);
  assert.notEqual(await p.evaluate(() => document.activeElement.id), 'cmdSearch');

  // A press on a row chooses it.
  await p.focus('#cmdSearch');
  await p.keyboard.type('itál');
  await p.click('#cmdResults .r >> nth=0');
  assert.equal(await p.evaluate(() => document.querySelector('.tab.active').dataset.tab), 'home');
  await p.click('#tabs .tab[data-tab=home]');
});

test('com uma caixa modal aberta a moldura não responde: Alt+G, Escape do backstage, abas e ribbon', async () => {
  await p.click('#tabs .tab[data-tab=home]');
  await p.click('#tabs .tab.file');
  await p.evaluate(() => { cliques.length = 0; window.d = ui.dialog({ title: 'Modal', fields: [{ id: 'a', label: 'A' }] }); });
  const estado = () => p.evaluate(() => ({
    foco: document.activeElement.closest('.overlay') ? 'caixa' : document.activeElement.id,
    backstage: document.getElementById('backstage').classList.contains('open'),
    aba: document.querySelector('.tab.active').dataset.tab,
  }));
  await p.keyboard.press('Alt+g');
  assert.deepEqual(await estado(), { foco: 'caixa', backstage: true, aba: 'home' }, 'Alt+G fica na caixa');
  // Clicks a script sends to the frame behind the veil do nothing either.
  const negrito = () => p.evaluate(() => document.querySelector('[data-cmd=bold]').classList.contains('active'));
  const negritoAntes = await negrito();
  await p.evaluate(() => {
    document.querySelector('#tabs .tab[data-tab=insert]').click();
    document.querySelector('.panel [data-cmd=bold]').click();
  });
  assert.deepEqual(await estado(), { foco: 'caixa', backstage: true, aba: 'home' });
  assert.equal(await negrito(), negritoAntes, 'o comando não rodou');
  await p.keyboard.press('Escape');
  assert.equal(await p.evaluate(async () => d), null, 'Escape fecha só a caixa');
  assert.equal((await estado()).backstage, true, 'o backstage continua aberto');
  await p.keyboard.press('Escape');
  assert.equal((await estado()).backstage, false);
});

test('toast: o segundo aviso troca o primeiro e fica o tempo todo', async () => {
  await p.evaluate(() => m.mostrarToast('Primeiro'));
  await p.waitForTimeout(1500);
  await p.evaluate(() => m.mostrarToast('Segundo'));
  await p.waitForTimeout(1200);
  assert.deepEqual(await p.evaluate(() => [document.getElementById('toast').textContent, document.getElementById('toast').classList.contains('show')]),
    ['Segundo', true], 'o prazo do primeiro não apaga o segundo');
  await p.waitForFunction(() => !document.getElementById('toast').classList.contains('show'), null, { timeout: 3000 });
});

test('captura da moldura com menu e diálogo abertos', async () => {
  await p.click('#tabs .tab[data-tab=home]');
  await p.evaluate(() => m.mostrarToast('Documento salvo.'));
  await p.click('.split [data-menu=fontColor]');
  await p.evaluate(() => { window.d = ui.dialog({ title: 'Parágrafo', fields: [{ id: 'antes', label: 'Espaçamento antes (pt)', type: 'number', value: 6 }, { id: 'alinhamento', label: 'Alinhamento', type: 'select', value: 'j', options: [{ value: 'e', label: 'Esquerda' }, { value: 'j', label: 'Justificado' }] }] }); });
  await mkdir(join(RAIZ, 'test-results'), { recursive: true });
  await p.screenshot({ path: join(RAIZ, 'test-results', 'moldura.png') });
  await p.keyboard.press('Escape');
  assert.equal(await p.evaluate(async () => d), null);
  assert.deepEqual(p.erros, []);
});

test('apresentações: rótulo repetido aparece uma vez e o controle é pressionado 30 ms depois', async () => {
  const q = await ctx.navegador.newPage();
  await q.goto(`${ctx.url}/index.html?programa=ppt`);
  await q.waitForFunction(() => window.pronto === true);
  assert.equal(await q.evaluate(() => document.getElementById('app').className), 'app-ppt');
  assert.equal(await q.title(), 'Apresentação1 - Corvalindo Slide');
  assert.equal(await q.evaluate(() => document.querySelector('.btn.lg[data-menu=paste]').hasAttribute('data-cmd')), false,
    'nas apresentações o botão de menu só tem data-menu');
  // Dialogs live outside #app and still take the program's accent.
  assert.equal(await q.evaluate(() => {
    ui.dialog({ title: 'Cor' });
    const cor = getComputedStyle(document.querySelector('.dialog .ok')).borderTopColor;
    document.querySelector('.dialog .ok').click();
    return cor;
  }), 'rgb(183, 71, 42)');
  await q.focus('#cmdSearch');
  await q.keyboard.type('negrito');
  assert.equal(await q.locator('#cmdResults .r').count(), 1);
  // The delay is measured inside the page, so a slow test machine cannot
  // make the click look early or late.
  await q.evaluate(() => {
    window.instantes = {};
    document.addEventListener('keydown', (e) => { if (e.key === 'Enter') instantes.tecla = performance.now(); }, true);
    document.addEventListener('click', () => { instantes.clique ??= performance.now(); }, true);
  });
  await q.keyboard.press('Enter');
  await q.waitForFunction(() => cliques.length === 1);
  assert.deepEqual(await q.evaluate(() => cliques), ['bold']);
  const atraso = await q.evaluate(() => instantes.clique - instantes.tecla);
  assert.ok(atraso >= 25, `o controle foi pressionado ${atraso} ms depois da tecla`);
  await q.close();
});
