// Test and benchmark page of the grid (never bundled into the programs): a
// workbook model shown in a GridView, with hooks that store typed entries
// through the model's typed entry and record every other call. Exposed on
// `window.grade`.
import { GridView } from '../grade/grade.js';
import { BookModel } from '../livro.js';
import { parseEntry } from '../entrada.js';
import { isGeneralFormat } from '../formatos.js';
import { FunctionCatalogue } from '../catalogo.js';

const LARGURA = 1000;
const ALTURA = 560;

// What the editing commands will do on Enter: parse, store, and give the
// cell the format the entry implies when its own is General.
function gravarEntrada(book, sheet, r, c, texto) {
  const lido = parseEntry(texto, { validar: (f) => book.hf.validateFormula(f) });
  if (lido.error) return lido.error;
  book.tx('Digitação', () => {
    book.setContents(sheet, r, c, [[lido.content]]);
    if (lido.fmt && isGeneralFormat(book.styleAt(sheet, r, c).nf ?? 'General')) {
      book.patchStyle(sheet, [{ r1: r, c1: c, r2: r, c2: c }], { nf: lido.fmt });
    }
  });
  return null;
}

/** A demonstration workbook: a small ledger of a law office. */
function exemplo(book, sheet) {
  const linhas = [
    ['Processo', 'Cliente', 'Vara', 'Honorários', 'Pago em', 'Situação'],
    ['0001234-56.2024.8.26.0100', 'Maria Aparecida da Silva', '3ª Vara Cível', 12500.5, 45300, 'Em andamento'],
    ['0004321-11.2023.8.26.0053', 'Construtora Horizonte Ltda.', '1ª Vara da Fazenda', 48000, 45210, 'Encerrado'],
    ['0009876-01.2025.5.02.0011', 'João Batista Pereira', '11ª Vara do Trabalho', 7300.75, null, 'Aguardando perícia'],
    [null, null, 'Total', '=D2+D3+D4', null, null],
  ];
  book.tx('Exemplo', () => book.setContents(sheet, 0, 0, linhas));
  book.tx('Formatar', () => {
    book.patchStyle(sheet, [{ r1: 0, c1: 0, r2: 0, c2: 5 }], { b: true, bg: '#d9ead3', bb: { s: 'medium', c: '#217346' } });
    book.patchStyle(sheet, [{ r1: 1, c1: 3, r2: 4, c2: 3 }], { nf: '"R$"\\ #,##0.00' });
    book.patchStyle(sheet, [{ r1: 1, c1: 4, r2: 3, c2: 4 }], { nf: 'dd/mm/yyyy' });
    book.patchStyle(sheet, [{ r1: 4, c1: 2, r2: 4, c2: 3 }], { b: true, bt: { s: 'thin' } });
  });
  for (const [c, w] of [[0, 190], [1, 200], [2, 150], [3, 110], [4, 90], [5, 130]]) sheet.colW.setSize(c, w);
  sheet.condFormats = [{ range: { r1: 1, c1: 5, r2: 3, c2: 5 }, type: 'eq', a: 'Encerrado', bg: '#fce4d6', fc: '#9c0006' }];
  sheet.filter = { r1: 0, c1: 0, r2: 3, c2: 5, crit: {} };
  book.clearHistory();
}

function criarTeste(raiz) {
  const estado = { grid: null, book: null, sheet: null, chamadas: [], recusas: [] };

  /** A new workbook in a new grid; `demo` fills the demonstration ledger. */
  function montar({ demo = false, largura = LARGURA, altura = ALTURA } = {}) {
    estado.grid?.destroy();
    raiz.innerHTML = '';
    raiz.style.width = `${largura}px`;
    raiz.style.height = `${altura}px`;
    const book = new BookModel();
    const sheet = book.addSheet();
    if (demo) exemplo(book, sheet);
    estado.chamadas = [];
    estado.recusas = [];
    const registrar = (nome) => (...args) => {
      estado.chamadas.push([nome, ...args.map((a) => (a instanceof Event ? a.type : a?.id !== undefined && a?.colW ? a.name : a))]);
    };
    const grid = new GridView(raiz, book, {
      commit(folha, r, c, texto) {
        const erro = gravarEntrada(book, folha, r, c, texto);
        if (erro) {
          estado.recusas.push(erro);
          return false;
        }
        return true;
      },
      clearSelection() {
        book.tx('Limpar', () => { for (const g of grid.sel.ranges) book.clearContents(grid.sheet, g); });
      },
      copy(evento, cortar) {
        grid.marching = { sheetId: grid.sheet.id, rect: grid.sel.ranges.map((g) => ({ ...g })) };
        registrar(cortar ? 'cut' : 'copy')();
      },
      fill: registrar('fill'),
      moveRange: registrar('moveRange'),
      autofit: registrar('autofit'),
      resized(axis, indices, tamanho) {
        registrar('resized')(axis, indices, tamanho);
        book.tx('Largura', () => {
          for (const i of indices) (axis === 'col' ? grid.sheet.colW : grid.sheet.rowH).setSize(i, tamanho);
        });
      },
      contextMenu: registrar('contextMenu'),
      filterButton: registrar('filterButton'),
      validationButton: registrar('validationButton'),
      zoomChanged: registrar('zoomChanged'),
    }, { catalogue: book.catalogue.length ? book.catalogue : FunctionCatalogue });
    book.onChange = () => grid.invalidate();
    Object.assign(estado, { grid, book, sheet });
    grid.focus();
    return grid;
  }

  /** Resolves after the next two animation frames (every pending paint done). */
  // Two animation frames, and more while a frame waits for a burst of keys.
  const quadros = async () => {
    do await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => ok())));
    while (estado.grid?.quadroAdiado);
  };

  /** RGBA of the base canvas at a host-relative CSS point. */
  function pixel(x, y, camada = 'base') {
    const g = estado.grid;
    const canvas = camada === 'base' ? g.base : g.over;
    const d = canvas.getContext('2d').getImageData(Math.floor(x * g.dpr), Math.floor(y * g.dpr), 1, 1).data;
    return [d[0], d[1], d[2], d[3]];
  }

  /** Page coordinates of a host-relative point. */
  function naPagina(x, y) {
    const b = raiz.getBoundingClientRect();
    return { x: b.left + x, y: b.top + y };
  }

  /** The texts a full paint draws on each canvas: [{texto, x, y, camada}]. */
  function textosDesenhados() {
    const g = estado.grid;
    const out = [];
    const originais = [];
    for (const [camada, ctx] of [['base', g.ctxBase], ['over', g.ctxOver]]) {
      const fillText = ctx.fillText;
      originais.push([ctx, fillText]);
      ctx.fillText = function (texto, x, y) {
        out.push({ texto, x, y, camada, font: this.font, cor: this.fillStyle });
        return fillText.call(this, texto, x, y);
      };
    }
    g.pinturaCompleta = true;
    try { g.flush(); } finally { for (const [ctx] of originais) delete ctx.fillText; }
    return out;
  }

  return { estado, montar, quadros, pixel, naPagina, gravarEntrada, textosDesenhados };
}

const raiz = document.createElement('div');
raiz.id = 'gridHost';
raiz.style.margin = '8px';
document.body.style.margin = '0';
document.getElementById('app')?.appendChild(raiz) ?? document.body.appendChild(raiz);
window.grade = criarTeste(raiz);
window.grade.montar({ demo: true });
const fontes = document.fonts?.ready ?? Promise.resolve();
Promise.all([fontes, document.fonts?.load?.('15px Calibri') ?? null]).then(() => {
  window.grade.estado.grid.flush();
  window.grade.estado.grid.focus();
  window.pronto = true;
});
