// Format Cells and the conditional-format rules in the real program under
// Xvfb, by keys and mouse: Ctrl+1 on a CPF cell, "Moeda" with 2 decimals,
// right and wrapped, Cambria 12 bold red, medium top and bottom sides in a
// colour picked by keys in the chooser, a light fill; the title merged
// from the "Alinhamento" launcher; rules of the six kinds from "Formatação
// Condicional", one cleared by a selection touching its corner. Ctrl+B
// saves and openpyxl reads the formats, the merge and the rules back.
// Screenshots of each page go to test-results/.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { iniciarPrograma, linhaDaPagina, removerPasta } from '../../tests/host/programa.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from '../../tests/host/xdotool.js';
import { capturarTela } from '../../tests/host/captura.js';
import { comoPadrao, python } from './testes/programaPadrao.js';
import { semFormaEscrita } from './testes/segundoJuiz.js';
import { TIPOS_REGRA } from './regrasCondicionais.js';

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-vadevira-formatar-'));
after(() => removerPasta(raiz));
/** The workbook the road saves. */
const arquivo = join(raiz, 'honorarios.xlsx');
const temLibreOffice = spawnSync('sh', ['-c', 'command -v soffice'], { stdio: 'ignore' }).status === 0;

// The window's layout at its default size (1280 × 820): the name box at
// the left of the formula bar, the dialog centred,
// the palettes open under their buttons.
const CAIXA_DE_NOME = ['60', '173'];
const LANCADOR_ALINHAMENTO = ['637', '150'];
const BOTAO_COR_FONTE = ['420', '397'];
const VERMELHO_PADRAO = ['411', '603'];
const TOM_CLARO = ['465', '402'];
const MENU_CONDICIONAL = ['843', '104'];
const ITEM_REGRA = { gt: 176, lt: 202, between: 228, eq: 254, contains: 280, dup: 306 };
const LIMPAR_SELECIONADAS = ['960', '341'];

// A window of the program other than `janela` (a chooser it opened), once shown.
async function outraJanela(p, janela) {
  for (let i = 0; i < 50; i++) {
    await esperarMs(200);
    const ids = (await xdotool('search', '--onlyvisible', '--pid', String(p.processo.pid)).catch(() => '')).split('\n');
    const outra = ids.find((id) => id && id !== janela);
    if (outra) return outra;
  }
  throw new Error('o seletor de cor não abriu');
}

test('Formatar Células por teclas e mouse, mesclar pelo lançador, regras condicionais, Ctrl+B e openpyxl', { timeout: 300000 }, async () => {
  python(`import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Planilha1'
ws['A1'] = 'Relatório de Honorários'
for i in range(2, 21):
    ws.cell(i, 2, 500 * (i - 1))
    ws.cell(i, 3, 'Parte %d' % (i % 7))
    ws.cell(i, 4, 0.0125 * i)
ws['B2'].number_format = '000"."000"."000"-"00'
wb.save(sys.argv[1])`, arquivo);
  const p = iniciarPrograma('vadevira', { argumentos: [arquivo], pasta: raiz, ambiente: { HOME: join(raiz, 'casa'), ...comoPadrao(raiz) } });
  const vistas = new Set();
  const linha = (marca) => linhaDaPagina(p, `vadevira: ${marca} `, { vistas });
  let salvo;
  try {
    await linha('aberto');
    const janela = await janelaDe(p);
    const clicar = async ([x, y], espera = 400) => { await xdotool('mousemove', '--window', janela, x, y, 'click', '1'); await esperarMs(espera); };
    // The page's next line with `marca` after `acao`: a loaded web view
    // may hand a click to the page before keys typed earlier, so the road
    // goes on only once the page has done what the keys asked.
    const depoisDe = async (marca, acao) => {
      for (const x of p.eventos) if (x.texto?.includes(`vadevira: ${marca} `)) vistas.add(x);
      await acao();
      return linha(marca);
    };
    // Ranges go through the name box, whatever the rows' heights after a format.
    const selecionar = async (faixa) => {
      await clicar(CAIXA_DE_NOME);
      await teclas('ctrl+a');
      const { texto } = await depoisDe('caixaDeNome', async () => {
        await digitar(faixa);
        await teclas('Return');
      });
      assert.equal(texto, faixa);
      await esperarMs(200);
    };
    // A dialog opened by `acao`, and closed by `acao`.
    const dialogo = async (acao, titulo) => {
      assert.deepEqual(await depoisDe('dialogo', acao), { titulo, aberto: true });
      await esperarMs(300);
    };
    const fecharDialogo = async (acao) => {
      assert.equal((await depoisDe('dialogo', acao)).aberto, false);
    };
    const pagina = async (nome) => {
      await teclas('ctrl+Next');
      await esperarMs(400);
      capturarTela(`vadevira-formatar-${nome}.png`);
    };

    // B2:D20 with B2 (a CPF) active: Ctrl+1 opens on "Número", "Especial" and "CPF" marked.
    await selecionar('B2:D20');
    await dialogo(() => teclas('ctrl+1'), 'Formatar Células');
    capturarTela('vadevira-formatar-numero-cpf.png');
    // From "Especial" up to "Moeda"; the decimals typed.
    for (let i = 0; i < 8; i++) await teclas('Up');
    await teclas('Tab', 'ctrl+a');
    await digitar('2');
    await esperarMs(300);
    capturarTela('vadevira-formatar-numero.png');

    // Alinhamento: "Direita (recuo)", then the wrap box.
    await teclas('ctrl+Next');
    await esperarMs(400);
    await digitar('Di');
    await teclas('Tab', 'Tab', 'Tab', 'space');
    await esperarMs(300);
    capturarTela('vadevira-formatar-alinhamento.png');

    // Fonte: Cambria, "Negrito", 12 and red from the palette.
    await teclas('ctrl+Next');
    await esperarMs(400);
    // The font field offers its suggestions in a popup of its own: Tab
    // waits for it, since on a loaded machine the keys after a quick Tab
    // were seen to miss their fields.
    await teclas('ctrl+a');
    await digitar('Cambria');
    await esperarMs(800);
    await teclas('Tab');
    await digitar('Neg');
    await esperarMs(300);
    await teclas('Tab', 'ctrl+a');
    await digitar('12');
    await clicar(BOTAO_COR_FONTE, 600);
    await clicar(VERMELHO_PADRAO);
    capturarTela('vadevira-formatar-fonte.png');

    // Borda by keys: "Média"; Tab to "Cor:" and Space opens the colour
    // chooser, a window of its own that gets the focus as a window manager
    // would give it, where the arrows and Enter pick a colour; Tab goes on
    // to "Superior" and "Inferior" of the cross.
    await teclas('ctrl+Next');
    await esperarMs(400);
    await digitar('M');
    await teclas('Tab', 'space');
    const seletor = await outraJanela(p, janela);
    capturarTela('vadevira-formatar-borda-cor.png');
    await xdotool('windowfocus', '--sync', seletor);
    await teclas('Right', 'Right', 'Right', 'Right', 'Return');
    await esperarMs(600);
    await xdotool('windowfocus', '--sync', janela);
    await teclas('Tab', 'space', 'Tab', 'Tab', 'Tab', 'space');
    await esperarMs(300);
    capturarTela('vadevira-formatar-borda.png');

    // Preenchimento: "Escolher…" by Enter, a light tint by mouse; OK.
    await teclas('ctrl+Next');
    await esperarMs(400);
    await teclas('Return');
    await esperarMs(600);
    await clicar(TOM_CLARO);
    capturarTela('vadevira-formatar-preenchimento.png');
    await fecharDialogo(() => teclas('Tab', 'Tab', 'Return'));

    // The title: A1:D1, the "Alinhamento" launcher, "Centro" and "Mesclar células".
    await selecionar('A1:D1');
    await dialogo(() => clicar(LANCADOR_ALINHAMENTO, 0), 'Formatar Células');
    await digitar('Ce');
    await teclas('Tab', 'Tab', 'Tab', 'Tab', 'space');
    await esperarMs(300);
    capturarTela('vadevira-formatar-mesclar.png');
    await fecharDialogo(() => teclas('Return'));

    // A rule on D2:D20 cleared by a selection that touches only its last cell.
    const regra = async (tipo, faixa, ...valores) => {
      await selecionar(faixa);
      await clicar(MENU_CONDICIONAL, 600);
      await dialogo(() => clicar(['920', String(ITEM_REGRA[tipo])], 0), Object.fromEntries(TIPOS_REGRA)[tipo]);
      for (const [i, v] of valores.entries()) {
        if (i) await teclas('Tab');
        await digitar(v);
      }
      await esperarMs(300);
      if (tipo === 'gt') capturarTela('vadevira-formatar-regra-maior.png');
      await fecharDialogo(() => teclas('Return'));
    };
    await regra('lt', 'D2:D20', '0,1');
    await selecionar('D20:G25');
    await clicar(MENU_CONDICIONAL, 600);
    await clicar(LIMPAR_SELECIONADAS, 600);

    await regra('gt', 'B2:B20', '1000');
    await regra('between', 'B2:B20', '2000', '3000');
    await regra('eq', 'C2:C20', 'Parte 3');
    await regra('contains', 'C2:C20', 'te 5');
    await regra('dup', 'C2:C20');
    await regra('lt', 'D2:D20', '0,05');
    await selecionar('I25');
    capturarTela('vadevira-formatar-regras.png');

    // Ctrl+B saves; the file was not written by us: "Substituir o original".
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    salvo = await linha('salvo');
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
  assert.equal(salvo.sujo, false);

  const lido = JSON.parse(python(`import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['Planilha1']
def cor(c):
    return c.rgb if c is not None and isinstance(c.rgb, str) else None
def celula(ref):
    c = ws[ref]
    return {
        'nf': c.number_format, 'fonte': [c.font.name, c.font.sz, bool(c.font.b), cor(c.font.color)],
        'alinhamento': [c.alignment.horizontal, bool(c.alignment.wrap_text)],
        'fundo': [c.fill.fill_type, cor(c.fill.fgColor)],
        'bordas': [c.border.top.style, c.border.bottom.style, c.border.left.style, c.border.right.style],
        'coresBordas': [cor(c.border.top.color), cor(c.border.bottom.color)],
    }
regras = []
for faixa in ws.conditional_formatting:
    for r in faixa.rules:
        regras.append([str(faixa.sqref), r.type, r.operator, list(r.formula or []), r.text])
print(json.dumps({
    'b2': celula('B2'), 'c10': celula('C10'), 'd20': celula('D20'), 'e10': celula('E10'), 'a1': celula('A1'),
    'mescladas': [str(m) for m in ws.merged_cells.ranges],
    'regras': regras,
}))`, arquivo));
  const formatada = {
    nf: '"R$"\\ #,##0.00', fonte: ['Cambria', 12, true, 'FFFF0000'], alinhamento: ['right', true],
    bordas: ['medium', 'medium', null, null],
  };
  // The border colour picked in the chooser by keys: one colour, not the black the field opened with.
  const [corBorda] = lido.b2.coresBordas;
  assert.match(String(corBorda), /^FF[0-9A-F]{6}$/i);
  assert.notEqual(corBorda.toUpperCase(), 'FF000000');
  for (const ref of ['b2', 'c10', 'd20']) {
    const { fundo, coresBordas, ...resto } = lido[ref];
    assert.deepEqual(resto, formatada, ref);
    assert.deepEqual(coresBordas, [corBorda, corBorda], ref);
    assert.equal(fundo[0], 'solid', ref);
    assert.match(String(fundo[1]), /^(FF)?[0-9A-F]{6}$/i, ref);
    assert.notEqual(String(fundo[1]).slice(-6).toUpperCase(), 'FFFFFF', ref);
  }
  assert.deepEqual(lido.e10.bordas, [null, null, null, null]);
  assert.deepEqual(lido.e10.coresBordas, [null, null]);
  assert.equal(lido.e10.fonte[0], 'Calibri');
  assert.deepEqual(lido.mescladas, ['A1:D1']);
  assert.equal(lido.a1.alinhamento[0], 'center');
  const tipos = lido.regras.map(([faixa, tipo, op]) => [faixa, tipo, op]);
  assert.deepEqual(tipos.sort(), [
    ['B2:B20', 'cellIs', 'between'], ['B2:B20', 'cellIs', 'greaterThan'], ['C2:C20', 'cellIs', 'equal'],
    // The duplicates rule comes back as a duplicate-values rule, not a counting formula.
    ['C2:C20', 'containsText', 'containsText'], ['C2:C20', 'duplicateValues', null], ['D2:D20', 'cellIs', 'lessThan'],
  ].sort());
  const maior = lido.regras.find(([, , op]) => op === 'greaterThan');
  assert.deepEqual(maior[3], ['1000']);
  // The first D rule (0,1) went with the selection that touched its corner.
  const menor = lido.regras.find(([, , op]) => op === 'lessThan');
  // The searched text goes in the rule's own attribute too, where other programs read it.
  assert.equal(lido.regras.find(([, tipo]) => tipo === 'containsText')[4], 'te 5');
  assert.match(menor[3][0], /^0\.05$/);
});

// LibreOffice as a second judge, where it is installed: the file the
// program saved, opened by LibreOffice and saved in its own writing, reads
// as ours does, formats, borders, merge and the six rules.
test('o LibreOffice lê do arquivo salvo pelo programa o que o openpyxl lê', { skip: !temLibreOffice && 'LibreOffice ausente', timeout: 180000 }, () => {
  assert.ok(existsSync(arquivo), 'a estrada não salvou o arquivo');
  const script = new URL('./fixtures/formatar-celulas.sh', import.meta.url).pathname;
  const { nosso, libreoffice } = JSON.parse(execFileSync('bash', [script, arquivo], { encoding: 'utf8', timeout: 150000 }));
  assert.deepEqual(semFormaEscrita(libreoffice), semFormaEscrita(nosso));
  assert.equal(libreoffice.regras.find((r) => r.tipo === 'duplicateValues')?.faixa, 'C2:C20');
});
