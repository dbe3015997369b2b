// The spreadsheet's dialogs in the real program under Xvfb, by keys and
// mouse: F5 to a defined name, Ctrl+L across two sheets with "Localizar
// Tudo", Ctrl+U replacing all, "Validação de Dados" and "Classificar" from
// the command search, "Inserir Função" with Shift+F3, a custom filter from a
// filter button's pop-up by mouse, Ctrl+K; Ctrl+B saves and openpyxl reads
// the replaced values, the link formula, the rows the filter hides and the
// list validation back. Screenshots of each dialog go to test-results/.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { iniciarPrograma, linhaDaPagina, removerPasta } from '../../tests/host/programa.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from '../../tests/host/xdotool.js';
import { capturarTela } from '../../tests/host/captura.js';
import { comoPadrao, python } from './testes/programaPadrao.js';

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-vadevira-dialogos-'));
after(() => removerPasta(raiz));

// The window's layout at its default size: cells of 64 × 20 pixels after a
// 32-pixel row header, row 1 at y = 208; the filter pop-up of column B
// hangs under its button with 26-pixel rows.
const celula = (r, c) => [String(64 + 64 * c), String(218 + 20 * r)];
const BOTAO_FILTRO_B = ['151', '219'];
const FILTROS_DE_TEXTO = ['200', '332'];

test('F5 a um nome, Ctrl+L em duas planilhas, Ctrl+U, validação, filtro personalizado pelo mouse, Ctrl+K, Ctrl+B e openpyxl', { timeout: 300000 }, async () => {
  const arquivo = join(raiz, 'clientes.xlsx');
  python(`import sys, openpyxl
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Planilha1'
for linha in [['Cliente', 'Cidade', 'Valor', 'Pago'], ['Silva', 'Recife', 10], ['Souza', 'Olinda', 20], ['Lima', 'Recife', 30]]:
    ws.append(linha)
wb.create_sheet('Planilha2')['B3'] = 'Recife antigo'
nome = DefinedName('Total', attr_text='Planilha1!$C$2:$C$4')
if hasattr(wb.defined_names, 'append'):
    wb.defined_names.append(nome)
else:
    wb.defined_names['Total'] = nome
wb.save(sys.argv[1])`, arquivo);
  const p = iniciarPrograma('vadevira', { argumentos: [arquivo], pasta: raiz, ambiente: { HOME: join(raiz, 'casa'), ...comoPadrao(raiz) } });
  const vistas = new Set();
  const linha = (marca) => linhaDaPagina(p, `vadevira: ${marca} `, { vistas });
  let salvo;
  try {
    await linha('aberto');
    const janela = await janelaDe(p);
    const clicar = async ([x, y]) => { await xdotool('mousemove', '--window', janela, x, y, 'click', '1'); await esperarMs(400); };
    const buscarComando = async (texto, descer = 0) => {
      await teclas('alt+g');
      await digitar(texto);
      await esperarMs(300);
      for (let i = 0; i < descer; i++) await teclas('Down');
      await teclas('Return');
      await esperarMs(800);
    };

    // F5 to the name: C2:C4 selected with C2 active; typing goes there.
    await teclas('F5');
    await esperarMs(400);
    await digitar('Total');
    await teclas('Return');
    await esperarMs(400);
    await digitar('99');
    await teclas('Return');
    await esperarMs(400);

    // Ctrl+L over the workbook from one cell (a larger selection limits the search to it):
    // "Localizar Tudo" lists both sheets' hits.
    await clicar(celula(6, 6));
    await teclas('ctrl+l');
    await esperarMs(500);
    await digitar('recife');
    await teclas('Tab', 'Down', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Return');
    await esperarMs(800);
    capturarTela('vadevira-dialogos-localizar-tudo.png');
    await teclas('Escape');
    await esperarMs(300);

    // Ctrl+U on this sheet: the stored query, a replacement, "Substituir Tudo".
    await teclas('ctrl+u');
    await esperarMs(500);
    await teclas('Tab');
    await digitar('Recife/PE');
    await teclas('Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Return');
    await esperarMs(800);
    capturarTela('vadevira-dialogos-substituir.png');
    await teclas('Escape');
    await esperarMs(300);

    // A list validation on D2:D4 from the command search.
    await clicar(celula(1, 3));
    await teclas('shift+Down', 'shift+Down');
    await buscarComando('validacao');
    await digitar('Sim;Não');
    await teclas('shift+Tab', 'Down');
    await esperarMs(300);
    capturarTela('vadevira-dialogos-validacao.png');
    await teclas('Return');
    await esperarMs(500);

    // "Classificar" (the Dados tab's button, fourth in the search) and "Inserir Função", both shown and left.
    await clicar(celula(1, 0));
    await buscarComando('classificar', 3);
    capturarTela('vadevira-dialogos-classificar.png');
    await teclas('Escape');
    await esperarMs(300);
    await clicar(celula(8, 6));
    await teclas('shift+F3');
    await esperarMs(600);
    await digitar('procv');
    await esperarMs(300);
    capturarTela('vadevira-dialogos-inserir-funcao.png');
    await teclas('Return');
    await esperarMs(400);
    await teclas('Escape');
    await esperarMs(300);

    // Ctrl+K on E1: the text and the address.
    await clicar(celula(0, 4));
    await teclas('ctrl+k');
    await esperarMs(500);
    await digitar('Tribunal');
    await teclas('Tab', 'ctrl+a');
    await digitar('https://www.tjpe.jus.br/');
    await teclas('Return');
    await esperarMs(500);

    // The filter of column B by mouse: its pop-up, "Filtros de Texto/Número…", "contém" Olinda.
    await clicar(celula(0, 0));
    await teclas('ctrl+shift+l');
    await esperarMs(1500);
    await clicar(BOTAO_FILTRO_B);
    await esperarMs(400);
    capturarTela('vadevira-dialogos-filtro-popup.png');
    await clicar(FILTROS_DE_TEXTO);
    await esperarMs(500);
    await digitar('Olinda');
    capturarTela('vadevira-dialogos-filtro-personalizado.png');
    await teclas('Return');
    await esperarMs(600);
    capturarTela('vadevira-dialogos-filtrado.png');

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
print(json.dumps({
  'valores': [[c.value for c in r] for r in ws.iter_rows(min_row=1, max_row=4, max_col=5)],
  'outra': wb['Planilha2']['B3'].value,
  'ocultas': [r for r in range(1, 6) if ws.row_dimensions[r].hidden],
  'link': [ws['E1'].font.u, (ws['E1'].font.color.rgb if ws['E1'].font.color is not None else None)],
  'validacoes': [[v.type, str(v.sqref), v.formula1] for v in ws.data_validations.dataValidation],
}))`, arquivo));
  assert.deepEqual(lido.valores, [
    ['Cliente', 'Cidade', 'Valor', 'Pago', '=HYPERLINK("https://www.tjpe.jus.br/","Tribunal")'],
    ['Silva', 'Recife/PE', 99, null, null], ['Souza', 'Olinda', 20, null, null], ['Lima', 'Recife/PE', 30, null, null],
  ]);
  assert.equal(lido.outra, 'Recife antigo');
  assert.deepEqual(lido.ocultas, [2, 4]);
  assert.equal(lido.link[0], 'single');
  assert.match(String(lido.link[1]), /0563C1$/i);
  assert.equal(lido.validacoes.length, 1);
  assert.deepEqual(lido.validacoes[0].slice(0, 2), ['list', 'D2:D4']);
  assert.match(lido.validacoes[0][2], /Sim.*Não/);
});
