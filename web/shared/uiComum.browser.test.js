import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';

const ENTRADA = `
import * as ui from './uiComum.js';
import * as caixas from './caixas.js';
import './estilo.css';
window.ui = ui;
window.caixas = caixas;
window.registro = [];
window.pronto = true;
`;

let ctx, p;
before(async () => {
  ctx = await abrirPaginaTeste(ENTRADA, {
    corpo: '<textarea id="doc"></textarea><button id="ancora" style="position:fixed">Menu</button><button id="outra" style="position:fixed;left:300px;top:300px">Outra</button>',
  });
  p = ctx.pagina;
  await p.setViewportSize({ width: 800, height: 600 });
});
after(async () => { await ctx?.fechar(); });

// Puts the anchor at (x, y) with the given size and opens a fixed-size pop-up there.
async function abrirEm({ x, y, w = 60, hgt = 24, pw = 200, ph = 100, align }) {
  return p.evaluate(({ x, y, w, hgt, pw, ph, align }) => {
    const a = document.getElementById('ancora');
    Object.assign(a.style, { left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${hgt}px`, padding: '0', border: '0' });
    const el = ui.h(`<div style="width:${pw}px;height:${ph}px;padding:0;border:0;box-sizing:border-box"></div>`);
    el.style.cssText = `width:${pw}px;height:${ph}px;padding:0;border:0;box-sizing:border-box`;
    ui.openPopup(a, el, align ? { align } : {});
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, aberta: a.classList.contains('open') };
  }, { x, y, w, hgt, pw, ph, align });
}

test('esc e h', async () => {
  const r = await p.evaluate(() => ({
    esc: ui.esc(`<a href="x">Tom & 'Jerry'</a>`),
    vazio: ui.h('  texto sem elemento  '),
    primeiro: ui.h('  <b>um</b><i>dois</i> ').outerHTML,
    solto: ui.h('<p>x</p>').isConnected,
  }));
  assert.equal(r.esc, `&lt;a href=&quot;x&quot;&gt;Tom &amp; 'Jerry'&lt;/a&gt;`);
  assert.equal(r.vazio, null);
  assert.equal(r.primeiro, '<b>um</b>');
  assert.equal(r.solto, false);
});

test('posição do pop-up perto das bordas da janela (800 x 600)', async () => {
  const casos = [
    ['longe das bordas, alinhado à esquerda', { x: 100, y: 100 }, { left: 100, top: 123 }],
    ['alinhado à direita', { x: 300, y: 100, align: 'right' }, { left: 160, top: 123 }],
    ['perto da borda direita fica a 4 px dela', { x: 700, y: 100 }, { left: 596, top: 123 }],
    ['perto da borda esquerda, alinhado à direita', { x: 0, y: 100, align: 'right' }, { left: 4, top: 123 }],
    ['perto do fundo abre acima da âncora', { x: 100, y: 520 }, { left: 100, top: 421 }],
    ['mais alto que o espaço acima e abaixo começa a 4 px do topo', { x: 100, y: 250, ph: 500 }, { left: 100, top: 4 }],
    ['mais largo que a janela: 4 px vence', { x: 100, y: 100, pw: 900 }, { left: 4, top: 123 }],
  ];
  for (const [nome, entrada, esperado] of casos) {
    const r = await abrirEm(entrada);
    assert.deepEqual({ left: r.left, top: r.top }, esperado, nome);
    assert.equal(r.aberta, true, nome);
  }
  await p.evaluate(() => ui.closePopup());
});

test('um pop-up por vez; Escape fecha e chega aos outros ouvintes; pressão fora fecha, na âncora não', async () => {
  const r = await p.evaluate(() => {
    const a = document.getElementById('ancora');
    const b = document.getElementById('outra');
    const p1 = ui.h('<div>um</div>');
    const p2 = ui.h('<div>dois</div>');
    ui.openPopup(a, p1);
    ui.openPopup(b, p2);
    const depoisDoSegundo = { p1: p1.isConnected, aOpen: a.classList.contains('open'), bOpen: b.classList.contains('open') };
    let viuEscape = false;
    document.addEventListener('keydown', (e) => { if (e.key === 'Escape') viuEscape = true; }, { once: true });
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    const depoisEscape = { p2: p2.isConnected, bOpen: b.classList.contains('open'), viuEscape };
    const p3 = ui.h('<div>três</div>');
    ui.openPopup(a, p3);
    a.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    const naAncora = p3.isConnected;
    document.getElementById('doc').dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    return { depoisDoSegundo, depoisEscape, naAncora, fora: p3.isConnected, fechouNada: (ui.closePopup(), true) };
  });
  assert.deepEqual(r.depoisDoSegundo, { p1: false, aOpen: false, bOpen: true });
  assert.deepEqual(r.depoisEscape, { p2: false, bOpen: false, viuEscape: true });
  assert.equal(r.naAncora, true);
  assert.equal(r.fora, false);
  assert.equal(r.fechouNada, true);
});

test('linhas do menu: ícone grande, ícone pequeno, marca, desabilitada, separador e título', async () => {
  await p.focus('#doc');
  const linhas = await p.evaluate(() => {
    ui.openMenu(document.getElementById('ancora'), [
      { header: 'Colar <opções>' },
      { label: 'Grande', desc: 'Com descrição', icon: 'paste', run: () => registro.push('grande') },
      { label: 'Pequena', icon: 'copy', sub: 'Ctrl+C', run: () => registro.push('pequena') },
      { label: 'Marcada', checked: true },
      { sep: true },
      { label: 'Desligada', disabled: true, run: () => registro.push('desligada') },
      { label: 'Estilo', style: 'color: rgb(255, 0, 0)' },
    ], { minWidth: 250 });
    const menu = document.querySelector('.popup.menu');
    return {
      minWidth: menu.style.minWidth,
      itens: [...menu.children].map((el) => ({
        classe: el.className,
        icone: el.querySelector('svg')?.getAttribute('class') ?? null,
        ck: el.querySelector('.ck')?.textContent ?? null,
        sub: el.querySelector('.sub')?.textContent ?? null,
        texto: el.querySelector('.tx')?.textContent ?? el.textContent,
        cor: getComputedStyle(el).color,
      })),
    };
  });
  assert.equal(linhas.minWidth, '250px');
  assert.deepEqual(linhas.itens.map((i) => [i.classe, i.icone, i.ck, i.sub, i.texto]), [
    ['mh', null, null, null, 'Colar <opções>'],
    ['mi big', 'ico ico-L', null, null, 'GrandeCom descrição'],
    ['mi', 'ico ico-S', '', 'Ctrl+C', 'Pequena'],
    ['mi on', null, '✓', null, 'Marcada'],
    ['msep', null, null, null, ''],
    ['mi disabled', null, '', null, 'Desligada'],
    ['mi', null, '', null, 'Estilo'],
  ]);
  assert.equal(linhas.itens[6].cor, 'rgb(255, 0, 0)');

  // A disabled row neither runs nor closes the menu; an enabled one does both
  // and the document keeps its focus.
  await p.click('.popup .mi.disabled');
  assert.equal(await p.locator('.popup.menu').count(), 1);
  await p.click('.popup .mi:has-text("Pequena")');
  assert.equal(await p.locator('.popup').count(), 0);
  assert.deepEqual(await p.evaluate(() => registro.splice(0)), ['pequena']);
  assert.equal(await p.evaluate(() => document.activeElement.id), 'doc');
  assert.equal(await p.evaluate(() => document.getElementById('ancora').classList.contains('open')), false);
});

test('paleta: cores do tema, variantes calculadas e entrada automática', async () => {
  const r = await p.evaluate(() => {
    ui.openPalette(document.getElementById('ancora'), {
      autoLabel: 'Automático', onPick: (c) => registro.push(c), extra: [{ label: 'Mais Cores...', run: () => registro.push('mais') }],
    });
    const linhas = [...document.querySelectorAll('.palette .sws')].map((l) => [...l.children].map((s) => s.title));
    return { linhas, legendas: [...document.querySelectorAll('.palette .ph')].map((e) => e.textContent) };
  });
  assert.deepEqual(r.legendas, ['Cores do Tema', 'Cores Padrão']);
  assert.equal(r.linhas.length, 7);
  assert.ok(r.linhas.every((l) => l.length === 10));
  assert.deepEqual(r.linhas[0], ['#FFFFFF', '#000000', '#E7E6E6', '#44546A', '#5B9BD5', '#ED7D31', '#A5A5A5', '#FFC000', '#4472C4', '#70AD47']);
  // First variant row: fixed greys, then each theme colour lightened by 0.8.
  assert.deepEqual(r.linhas[1], ['#F2F2F2', '#7F7F7F', '#fafafa', '#dadde1', '#deebf7', '#fbe5d6', '#ededed', '#fff2cc', '#dae3f3', '#e2efda']);
  // Last variant row: darkened by half, rounding halves up.
  assert.deepEqual(r.linhas[5].slice(0, 6), ['#808080', '#0D0D0D', '#747373', '#222a35', '#2e4e6b', '#773f19']);
  assert.equal(r.linhas[6][9], '#7030A0');

  await p.click('.palette .sws >> nth=2 >> .sw >> nth=4');
  await p.evaluate(() => ui.openPalette(document.getElementById('ancora'), { noneLabel: 'Sem Cor', onPick: (c) => registro.push(c) }));
  await p.click('.palette .mi.auto');
  assert.deepEqual(await p.evaluate(() => registro.splice(0)), ['#bdd7ee', null]);
  assert.equal(await p.locator('.popup').count(), 0);
});

test('seletor de tabela: legenda colunas x linhas e escolha linhas primeiro', async () => {
  await p.evaluate(() => ui.openTableGrid(document.getElementById('ancora'), (r, c) => registro.push([r, c]), [{ label: 'Inserir Tabela...', run: () => registro.push('dialogo') }]));
  assert.equal(await p.locator('.tablegrid .cel').count(), 80);
  await p.hover('.tablegrid .cel[data-r="3"][data-c="5"]');
  assert.equal(await p.textContent('.tablegrid .ph'), '5x3 Tabela');
  assert.equal(await p.locator('.tablegrid .cel.on').count(), 15);
  await p.mouse.move(5, 590);
  assert.equal(await p.textContent('.tablegrid .ph'), '5x3 Tabela');
  await p.click('.tablegrid .cel[data-r="3"][data-c="5"]');
  await p.evaluate(() => ui.openTableGrid(document.getElementById('ancora'), () => {}, [{ label: 'Inserir Tabela...', run: () => registro.push('dialogo') }]));
  await p.click('.tablegrid .mi');
  assert.deepEqual(await p.evaluate(() => registro.splice(0)), [[3, 5], 'dialogo']);
});

// Opens a dialog, runs `acao` with playwright, and returns what it resolved to.
async function comDialogo(opcoes, acao) {
  await p.evaluate((o) => { window.resultado = undefined; ui.dialog(o).then((v) => { window.resultado = v; }); }, opcoes);
  await acao();
  await p.waitForFunction(() => window.resultado !== undefined);
  assert.equal(await p.locator('.overlay').count(), 0, 'a camada sai da página');
  return p.evaluate(() => window.resultado);
}

const CAMPOS = [
  { id: 'nome', label: 'Nome', value: 'Petição <inicial>' },
  { id: 'copias', label: 'Cópias', type: 'number', value: 2, step: 1 },
  { id: 'papel', label: 'Papel', type: 'select', value: 'A4', options: [{ value: 'Carta', label: 'Carta' }, { value: 'A4', label: 'A4' }] },
];

test('dialog: teclas, botões e valores como texto', async () => {
  const casos = [
    ['Enter num campo confirma', async () => { await p.keyboard.type('Contestação'); await p.keyboard.press('Enter'); },
      { nome: 'Contestação', copias: '2', papel: 'A4', extra: 'x' }],
    ['número é lido como texto', async () => { await p.fill('[data-campo=copias]', '12'); await p.click('.dialog .ok'); },
      { nome: 'Petição <inicial>', copias: '12', papel: 'A4', extra: 'x' }],
    ['Enter no botão cancelar cancela', async () => { await p.focus('.dialog .cancel'); await p.keyboard.press('Enter'); }, null],
    ['Escape cancela', async () => { await p.keyboard.press('Escape'); }, null],
    ['botão fechar cancela', async () => { await p.click('.dialog .x'); }, null],
    ['clique no véu não faz nada', async () => { await p.mouse.click(5, 5); await p.click('.dialog .ok'); },
      { nome: 'Petição <inicial>', copias: '2', papel: 'A4', extra: 'x' }],
  ];
  for (const [nome, acao, esperado] of casos) {
    const valor = await comDialogo({ title: 'Imprimir', html: '<input data-campo="extra" value="x">', fields: CAMPOS }, async () => {
      // The first input has the focus and its text selected.
      assert.equal(await p.evaluate(() => document.activeElement.dataset.campo), 'extra', nome);
      await p.focus('[data-campo=nome]');
      await p.evaluate(() => document.activeElement.select());
      await acao();
    });
    assert.deepEqual(valor, esperado, nome);
  }
});

test('dialog sem cancelar: rótulos padrão, sem botão cancelar, Escape ainda devolve null', async () => {
  const valor = await comDialogo({ title: 'Aviso <teste>', fields: [{ id: 'a', label: 'A', value: 'um' }], cancel: false }, async () => {
    const r = await p.evaluate(() => ({
      botoes: [...document.querySelectorAll('.dialog .df button')].map((b) => b.textContent),
      titulo: document.querySelector('.dialog .dh .t').textContent,
      rotulo: document.querySelector('.dialog').getAttribute('aria-labelledby') === document.querySelector('.dialog .dh .t').id,
      selecionado: getSelection().toString() || document.activeElement.value.slice(document.activeElement.selectionStart, document.activeElement.selectionEnd),
    }));
    assert.deepEqual(r, { botoes: ['OK'], titulo: 'Aviso <teste>', rotulo: true, selecionado: 'um' });
    await p.keyboard.press('Escape');
  });
  assert.equal(valor, null);
});

test('dialogs empilham: cada chamada tem sua camada', async () => {
  await p.evaluate(() => { window.r1 = ui.dialog({ title: 'Um' }); window.r2 = ui.dialog({ title: 'Dois', ok: 'Feito' }); });
  assert.equal(await p.locator('.overlay').count(), 2);
  await p.click('.overlay >> nth=1 >> .ok');
  await p.click('.overlay >> .ok');
  assert.deepEqual(await p.evaluate(async () => [await r1, await r2]), [{}, {}]);
});

async function comEscolha(args, acao) {
  await p.evaluate((a) => { window.resultado = undefined; ui.choose(...a).then((v) => { window.resultado = v; }); }, args);
  await acao();
  await p.waitForFunction(() => window.resultado !== undefined);
  assert.equal(await p.locator('.overlay').count(), 0);
  return p.evaluate(() => window.resultado);
}

test('choose: foco no primário, teclas, fechar, véu', async () => {
  const BOTOES = [{ id: 'salvar', label: 'Salvar', primary: true }, { id: 'nao', label: 'Não Salvar' }, { id: 'cancelar', label: 'Cancelar' }];
  const casos = [
    ['Enter pressiona o primário', BOTOES, async () => {
      assert.equal(await p.evaluate(() => document.activeElement.textContent), 'Salvar');
      await p.keyboard.press('Enter');
    }, 'salvar'],
    ['clique num botão devolve o id', BOTOES, () => p.click('.dialog .df button:has-text("Não Salvar")'), 'nao'],
    ['elemento do corpo com id de botão', BOTOES, () => p.click('#link-corpo'), 'ajuda'],
    ['Escape devolve null', BOTOES, () => p.keyboard.press('Escape'), null],
    ['fechar devolve null', BOTOES, () => p.click('.dialog .x'), null],
    ['sem primário nenhum botão recebe o foco, a caixa sim; o véu não responde', [{ id: 'a', label: 'A' }, { id: 'b', label: 'B' }], async () => {
      assert.equal(await p.evaluate(() => document.activeElement.getAttribute('role')), 'dialog');
      await p.mouse.click(5, 5);
      assert.equal(await p.locator('.overlay').count(), 1);
      await p.click('.dialog .df button:has-text("B")');
    }, 'b'],
  ];
  for (const [nome, botoes, acao, esperado] of casos) {
    const valor = await comEscolha(['Salvar alterações?', '<p>O documento <b>mudou</b>. <a id="link-corpo" data-escolha="ajuda">Ajuda</a></p>', botoes], acao);
    assert.equal(valor, esperado, nome);
  }
});

test('camadas: o foco fica na caixa do topo, Escape fecha só ela e o foco volta', async () => {
  await p.focus('#doc');
  await p.evaluate(() => {
    window.r1 = ui.dialog({ title: 'Baixo', fields: [{ id: 'a', label: 'A' }, { id: 'b', label: 'B' }] });
    window.r2 = ui.choose('Topo', '<p>Texto</p>', [{ id: 's', label: 'Sim', primary: true }, { id: 'n', label: 'Não' }]);
  });
  const onde = () => p.evaluate(() => {
    const a = document.activeElement;
    const camada = a.closest('.overlay');
    return camada ? `${camada.querySelector('.dh .t').textContent}:${a.getAttribute('role') ?? (a.textContent || a.dataset.campo)}` : a.id;
  });
  const volta = async (tecla, n) => {
    const vistos = [];
    for (let i = 0; i < n; i++) {
      await p.keyboard.press(tecla);
      vistos.push(await onde());
    }
    return vistos;
  };
  assert.equal(await onde(), 'Topo:Sim');
  assert.deepEqual(await volta('Tab', 3), ['Topo:Não', 'Topo:✕', 'Topo:Sim'], 'Tab dá a volta dentro da caixa do topo');
  assert.deepEqual(await volta('Shift+Tab', 2), ['Topo:✕', 'Topo:Não']);
  // Focus sent behind the layers comes back into the top one.
  await p.evaluate(() => document.getElementById('doc').focus());
  assert.match(await onde(), /^Topo:/);
  await p.keyboard.press('Escape');
  assert.equal(await p.evaluate(() => r2), null);
  assert.equal(await p.locator('.overlay').count(), 1, 'a caixa de baixo continua');
  assert.equal(await onde(), 'Baixo:a', 'o foco volta para onde estava na caixa de baixo');
  assert.deepEqual(await volta('Tab', 4), ['Baixo:b', 'Baixo:OK', 'Baixo:Cancelar', 'Baixo:✕']);
  await p.keyboard.press('Escape');
  assert.equal(await p.evaluate(() => r1), null);
  assert.equal(await onde(), 'doc', 'sem camadas, o foco volta ao documento');
  assert.equal(await p.evaluate(() => caixas.modalAberto()), false);

  // A box with nothing to focus holds the focus itself; its Escape is its own.
  await p.evaluate(() => {
    window.fechou = 0;
    window.c = caixas.camadaModal({ titulo: 'Aguarde', botaoFechar: false, aoEscapar: () => { fechou++; } });
    c.corpo.textContent = 'Trabalhando…';
    c.mostrar();
  });
  assert.equal(await onde(), 'Aguarde:dialog');
  assert.deepEqual(await volta('Tab', 2), ['Aguarde:dialog', 'Aguarde:dialog']);
  await p.keyboard.press('Escape');
  assert.deepEqual(await p.evaluate(() => [fechou, caixas.modalAberto()]), [1, true]);
  await p.evaluate(() => c.remover());
  assert.equal(await onde(), 'doc');
});

test('texto editável: fechar a caixa devolve o cursor e a seleção ao ponto onde estavam', async () => {
  await p.evaluate(() => {
    const ed = document.createElement('div');
    ed.id = 'editavel';
    ed.contentEditable = 'true';
    document.body.append(ed);
  });
  // [name, selection (anchor, focus offsets in "Um dois três"), how the box closes, text after typing "X"]
  const casos = [
    ['cursor no meio, Escape', [3, 3], () => p.keyboard.press('Escape'), 'Um Xdois três'],
    ['cursor no meio, OK', [3, 3], () => p.click('.overlay .dialog button.ok'), 'Um Xdois três'],
    ['palavra selecionada para trás, ✕', [7, 3], () => p.click('.overlay .dialog .x'), 'Um X três'],
  ];
  for (const [nome, [ancora, foco], fechar, esperado] of casos) {
    await p.evaluate(([a, f]) => {
      const ed = document.getElementById('editavel');
      ed.textContent = 'Um dois três';
      ed.focus();
      getSelection().setBaseAndExtent(ed.firstChild, a, ed.firstChild, f);
      window.r = ui.dialog({ title: 'Caixa', fields: [{ id: 'a', label: 'A', value: 'abc' }] });
    }, [ancora, foco]);
    await p.waitForSelector('.overlay .dialog input');
    await fechar();
    await p.keyboard.type('X');
    assert.equal(await p.evaluate(() => document.getElementById('editavel').textContent), esperado, nome);
  }
  await p.evaluate(() => document.getElementById('editavel').remove());
});

test('choose recusa botão sem id em vez de uma promessa que nunca se resolve', async () => {
  const erro = await p.evaluate(() => {
    try { ui.choose('T', '', [{ id: 'ok', label: 'OK' }, { label: 'Sem id' }]); return null; } catch (e) { return e.name; }
  });
  assert.equal(erro, 'TypeError');
  assert.equal(await p.locator('.overlay').count(), 0);
});

test('icon, tabelas e fontes instaladas', async () => {
  const r = await p.evaluate(() => {
    ui.smallIcons.meu = '<circle cx="8" cy="8" r="4"/>';
    return {
      grande: ui.icon('paste', 'L').startsWith('<svg class="ico ico-L" viewBox="0 0 32 32"'),
      pequeno: ui.icon('meu', 'S'),
      ausente: ui.icon('naoExiste', 'S'),
      soNoGrande: ui.icon('table', 'S'),
      oculto: ui.h(ui.icon('bold', 'S')).getAttribute('aria-hidden'),
      contagem: [Object.keys(ui.largeIcons).length, Object.keys(ui.smallIcons).length - 1],
      liberation: ui.isFontInstalled('Liberation Sans'),
      inexistente: ui.isFontInstalled('Fonte Que Não Existe 123'),
      espaco: Object.keys(ui.uiComum).sort(),
      logo: ui.logoPrograma === ui.urlLogo,
    };
  });
  assert.equal(r.grande, true);
  assert.equal(r.pequeno, '<svg class="ico ico-S" viewBox="0 0 16 16" width="16" height="16" aria-hidden="true" focusable="false"><circle cx="8" cy="8" r="4"/></svg>');
  assert.equal(r.ausente, '');
  assert.equal(r.soNoGrande, '');
  assert.equal(r.oculto, 'true');
  assert.deepEqual(r.contagem, [31, 42]);
  assert.equal(r.liberation, true);
  assert.equal(r.inexistente, false);
  assert.deepEqual(r.espaco, ['closePopup', 'dialog', 'esc', 'h', 'isFontInstalled', 'openMenu', 'openPalette', 'openPopup', 'openTableGrid']);
  assert.equal(r.logo, true);
  const logo = await p.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    return img.naturalWidth;
  }, await p.evaluate(() => ui.logoPrograma));
  assert.ok(logo > 0);
});

test('as fontes substitutas carregam pelos nomes usuais', async () => {
  const r = await p.evaluate(async () => {
    const familias = ['Calibri', 'Calibri Light', 'Aptos', 'Cambria', 'Arial', 'Times New Roman', 'Courier New'];
    const saida = {};
    for (const f of familias) {
      const faces = await Promise.all(['400 normal', '700 normal', '400 italic', '700 italic'].map((v) => {
        const [peso, estilo] = v.split(' ');
        return document.fonts.load(`${estilo} ${peso} 16px "${f}"`);
      }));
      saida[f] = faces.map((l) => l.length);
    }
    return saida;
  });
  for (const [familia, faces] of Object.entries(r)) assert.deepEqual(faces, [1, 1, 1, 1], familia);
  assert.deepEqual(ctx.pagina.erros, []);
});
