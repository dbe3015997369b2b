import { test } from 'node:test';
import assert from 'node:assert/strict';
import { atalhoTecla, comAtalho, construtoresRibbon, ehMac } from './ribbon.js';

// The opening tag of the first element with `classe` in the markup.
const tag = (html, classe) => html.match(new RegExp(`<[a-z]+ [^>]*class="${classe}"[^>]*>`))?.[0] ?? null;
const attrs = (t) => Object.fromEntries([...(t ?? '').matchAll(/([\w-]+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));

test('botão com menu: data-cmd e data-menu conforme o programa', () => {
  const casos = [
    ['word', { 'data-cmd': 'paste', 'data-menu': 'paste' }],
    ['excel', { 'data-cmd': 'paste', 'data-menu': 'paste' }],
    ['ppt', { 'data-menu': 'paste' }],
    ['pdf', { 'data-menu': 'paste' }],
  ];
  for (const [programa, esperado] of casos) {
    const { ribbonLarge, ribbonSmall } = construtoresRibbon(programa);
    for (const html of [ribbonLarge('paste', 'paste', 'Colar', { menu: true }), ribbonSmall('paste', 'copy', 'Colar', { menu: true })]) {
      const a = attrs(tag(html, 'btn (lg|sm)'));
      assert.deepEqual({ 'data-cmd': a['data-cmd'], 'data-menu': a['data-menu'] }, { 'data-cmd': undefined, ...esperado }, programa);
      assert.ok(html.includes('class="chev"'), `${programa}: chevron`);
    }
  }
});

test('dicas, rótulos e atributos extras dos botões', () => {
  const { ribbonLarge, ribbonSmall, ribbonIcon, ribbonCheck } = construtoresRibbon('word');
  const casos = [
    ['dica do rótulo sem quebras', ribbonLarge('pageBreak', 'pageBreak', 'Quebra de<br>Página'), 'btn lg', { title: 'Quebra de Página', 'data-cmd': 'pageBreak' }],
    ['dica escapada', ribbonSmall('x', 'bold', 'X', { title: 'Aspas "duplas" & <b>' }), 'btn sm', { title: 'Aspas &quot;duplas&quot; &amp; &lt;b&gt;' }],
    ['atributos extras', ribbonLarge('x', 'table', 'X', { attrs: 'data-x="1"' }), 'btn lg', { 'data-x': '1' }],
    ['ícone com estado', ribbonIcon('bold', 'bold', 'Negrito (Ctrl+N)', { active: 'bold' }), 'btn fixed', { 'data-active': 'bold', title: 'Negrito (Ctrl+N)' }],
    ['caixa de seleção', ribbonCheck('ruler', 'Régua'), 'chk', { title: 'Régua' }],
  ];
  for (const [nome, html, classe, esperado] of casos) {
    const a = attrs(tag(html, classe));
    for (const [k, v] of Object.entries(esperado)) assert.equal(a[k], v, `${nome}: ${k}`);
  }
  assert.ok(ribbonLarge('pageBreak', 'pageBreak', 'Quebra de<br>Página').includes('<span class="lbl">Quebra de<br>Página</span>'));
  assert.ok(ribbonLarge('x', 'naoExiste', 'Só rótulo').includes('<span class="lbl">Só rótulo</span>'));
  assert.ok(ribbonCheck('ruler', 'Régua').includes('data-chk="ruler"'));
});

test('ícone com menu só nas apresentações; divisões e giro', () => {
  assert.equal(attrs(tag(construtoresRibbon('ppt').ribbonIcon('shape', 'star', 'Forma', { menu: true }), 'btn fixed'))['data-menu'], 'shape');
  assert.equal(attrs(tag(construtoresRibbon('word').ribbonIcon('shape', 'star', 'Forma', { menu: true }), 'btn fixed'))['data-menu'], undefined);

  const { ribbonSplit, ribbonColorSplit, ribbonSpin, ribbonBigSplit } = construtoresRibbon('word');
  assert.deepEqual(attrs(tag(ribbonSplit('bullets', 'bullets', 'Marcadores', 'bulletList'), 'btn fixed')),
    { type: 'button', class: 'btn fixed', 'data-cmd': 'bulletList', 'data-active': 'bulletList', title: 'Marcadores' });
  assert.deepEqual(attrs(tag(ribbonSplit('borders', 'borders', 'Bordas'), 'btn fixed')),
    { type: 'button', class: 'btn fixed', 'data-cmd': 'borders', title: 'Bordas' });
  assert.equal(attrs(tag(ribbonSplit('borders', 'borders', 'Bordas'), 'btn arrow'))['data-menu'], 'borders');

  const cor = ribbonColorSplit('fontColor', 'fontColor', 'Cor da Fonte', '#C00000');
  assert.deepEqual(attrs(tag(cor, 'bar')), { class: 'bar', id: 'bar-fontColor', style: 'background:#C00000' });
  assert.equal(tag(ribbonColorSplit('fontColor', 'fontColor', 'Cor da Fonte'), 'bar'), null, 'sem cor, sem barra');
  assert.equal(attrs(tag(cor, 'btn arrow'))['data-menu'], 'fontColor');

  const giro = ribbonSpin('spBefore', '6 pt', 'pt', 6);
  assert.deepEqual(attrs(giro.match(/<input[^>]*>/)[0]), { type: 'text', id: 'spBefore', value: '6 pt', 'data-unit': 'pt', 'data-step': '6', spellcheck: 'false' });
  assert.deepEqual([...giro.matchAll(/data-spin="(\w+)" data-dir="(-?1)"/g)].map((m) => [m[1], m[2]]), [['spBefore', '1'], ['spBefore', '-1']]);

  assert.ok(ribbonBigSplit('paste', 'pasteMenu', 'paste', 'Colar', 'Colar').startsWith('<div class="bigsplit">'));
  assert.ok(construtoresRibbon('ppt').ribbonBigSplit('newSlide', 'layouts', 'blankPage', 'Novo Slide', 'Novo Slide').startsWith('<div class="lgsplit">'));
});

test('lançador do grupo por programa', () => {
  const casos = [
    ['word', 'fontDialog', '<button type="button" class="launcher" data-cmd="fontDialog" title="Caixa de Diálogo"></button>'],
    ['word', true, '<span class="launcher"></span>'],
    ['excel', 'fontDialog', '<button type="button" class="launcher" data-cmd="fontDialog"></button>'],
    ['ppt', 'fontDialog', '<button type="button" class="launcher" data-cmd="fontDialog" title="Caixa de Diálogo"></button>'],
    ['pdf', 'fontDialog', ''],
    ['word', undefined, ''],
  ];
  for (const [programa, launcher, esperado] of casos) {
    const html = construtoresRibbon(programa).ribbonGroup('Fonte', '<i></i>', launcher);
    assert.equal(html, `<div class="group"><div class="group-body"><i></i></div><div class="group-label">Fonte${esperado}</div></div>`, `${programa} ${launcher}`);
  }
  assert.throws(() => construtoresRibbon('xls'), RangeError);
});

test('textos de atalho', () => {
  const casos = [
    [comAtalho('Negrito', 'Ctrl+N'), 'Negrito (Ctrl+N)'],
    [comAtalho('Negrito', ''), 'Negrito'],
    [atalhoTecla('N', '⌘B', 'Linux x86_64'), 'Ctrl+N'],
    [atalhoTecla('N', '⌘B', 'Win32'), 'Ctrl+N'],
    [atalhoTecla('N', '⌘B', 'MacIntel'), '⌘B'],
    [atalhoTecla('N', '⌘B', 'iPad'), '⌘B'],
    [ehMac('iPhone'), true],
  ];
  for (const [obtido, esperado] of casos) assert.equal(obtido, esperado);
});
