// The Format Cells dialog: five pages (number, alignment, font, border,
// fill) over the active cell's style. OK applies to the whole selection
// only the style keys the user touched, as one undo step, then merges or
// unmerges when the merge box was changed.
//
// The top level holds the pure rules (a format code to the number page's
// state and back, the patch of the touched keys), tested in Node;
// `criarFormatarCelulas(app, A, modal)` binds the dialog to the page.
import { esc, h } from '../shared/marcacao.js';
import { closePopup, openPalette } from '../shared/popups.js';
import { ACCOUNTING_FORMAT, NUMBER_FORMATS, formatFromDisplay, formatToDisplay, formatValue, isDateFormat } from './formatos.js';

/** Pages in order: key → label. */
export const PAGINAS = Object.freeze([['num', 'Número'], ['ali', 'Alinhamento'], ['fnt', 'Fonte'], ['bor', 'Borda'], ['fil', 'Preenchimento']]);

/** Number categories in list order: key → label. */
export const CATEGORIAS = Object.freeze([
  ['geral', 'Geral'], ['numero', 'Número'], ['moeda', 'Moeda'], ['contabil', 'Contábil'], ['data', 'Data'], ['hora', 'Hora'],
  ['porc', 'Porcentagem'], ['fracao', 'Fração'], ['cient', 'Científico'], ['texto', 'Texto'], ['esp', 'Especial'], ['pers', 'Personalizado'],
]);

/** The codes of the categories chosen from a list, with the labels shown. */
export const TIPOS = Object.freeze({
  data: [
    ['dd/mm/yyyy', '14/03/2012'], ['d/m/yyyy', '14/3/2012'], ['dd/mm/yy', '14/03/12'], ['d-mmm-yy', '14-mar-12'],
    ['d "de" mmmm "de" yyyy', '14 de março de 2012'], ['dddd, d "de" mmmm "de" yyyy', 'quarta-feira, 14 de março de 2012'],
    ['mmmm-yy', 'março-12'], ['mmm/yy', 'mar/12'], ['dd/mm/yyyy hh:mm', '14/03/2012 13:30'],
  ],
  hora: [['hh:mm', '13:30'], ['hh:mm:ss', '13:30:55'], ['h:mm AM/PM', '1:30 PM'], ['h:mm:ss AM/PM', '1:30:55 PM'], ['[h]:mm:ss', '37:30:55']],
  fracao: [
    ['# ?/?', 'Até um dígito (1/4)'], ['# ??/??', 'Até dois dígitos (21/35)'], ['# ???/???', 'Até três dígitos (312/943)'],
    ['# ?/2', 'Em meios (1/2)'], ['# ?/4', 'Em quartos (2/4)'], ['# ?/8', 'Em oitavos (4/8)'], ['# ?/16', 'Em dezesseis avos (8/16)'],
  ],
  esp: [
    ['000"."000"."000"-"00', 'CPF'], ['00"."000"."000"/"0000"-"00', 'CNPJ'], ['00000"-"000', 'CEP'],
    ['"("00")" 00000"-"0000', 'Telefone com DDD'], ['0000000', 'Número com zeros (7 dígitos)'],
  ],
});

/** The font names the font field suggests. */
export const FONTES_SUGERIDAS = Object.freeze([
  'Arial', 'Arial Narrow', 'Bookman Old Style', 'Calibri', 'Cambria', 'Candara', 'Century Gothic', 'Comic Sans MS', 'Consolas',
  'Courier New', 'Garamond', 'Georgia', 'Helvetica', 'Impact', 'Palatino Linotype', 'Segoe UI', 'Tahoma', 'Times New Roman',
  'Trebuchet MS', 'Verdana',
]);

export const HORIZONTAIS = Object.freeze([
  ['', 'Geral'], ['left', 'Esquerda (recuo)'], ['center', 'Centro'], ['right', 'Direita (recuo)'], ['justify', 'Justificar'], ['centerAcross', 'Centralizar na seleção'],
]);
export const VERTICAIS = Object.freeze([['top', 'Superior'], ['middle', 'Centro'], ['bottom', 'Inferior']]);
export const ESTILOS_FONTE = Object.freeze([['n', 'Normal'], ['i', 'Itálico'], ['b', 'Negrito'], ['bi', 'Negrito Itálico']]);
export const TRACOS = Object.freeze([
  ['thin', 'Fina'], ['medium', 'Média'], ['thick', 'Grossa'], ['dashed', 'Tracejada'], ['dotted', 'Pontilhada'], ['double', 'Dupla'], ['hair', 'Muito fina'],
]);
/** The sides of the border cross: key → label. */
export const LADOS = Object.freeze([['bt', 'Superior'], ['bl', 'Esquerda'], ['br', 'Direita'], ['bb', 'Inferior']]);

/** The value the samples show when the active cell holds no number. */
export const AMOSTRA_PADRAO = 1234.5678;
export const NOTA_TEXTO = 'As células de formato Texto são tratadas como texto mesmo quando um número está na célula.';
export const NOTA_GERAL = 'As células de formato Geral não têm um formato de número específico.';

const SIMBOLOS = Object.freeze([['R$', 'R$'], ['$', '$'], ['€', '€'], ['', 'Nenhum']]);
const CODIGOS_ESPECIAIS = new Set(TIPOS.esp.map(([codigo]) => codigo));
const RE_NUMERO = /^#?,?#*0(?:\.0+)?$/;
const RE_ESPECIAL = /^0+(?:"[^"]*"|[.\-0/])*$/;
const semAspas = (codigo) => codigo.replace(/"[^"]*"/g, '');

/** The category a format code opens on; no code counts as "General". */
export function categoriaDoCodigo(codigo) {
  const c = String(codigo ?? 'General');
  if (c.toLowerCase() === 'general') return 'geral';
  if (c === '@') return 'texto';
  if (c === ACCOUNTING_FORMAT || c.includes('_(')) return 'contabil';
  if (c.includes('R$') || c.includes('[$')) return 'moeda';
  if (c.includes('E+')) return 'cient';
  if (c.includes('?/')) return 'fracao';
  const data = isDateFormat(c);
  if (c.includes('%') && !data) return 'porc';
  if (data) {
    const s = semAspas(c);
    return /[dmy]/.test(s) && /[dy]/i.test(s) ? 'data' : 'hora';
  }
  if (RE_NUMERO.test(c)) return 'numero';
  // The telephone code opens on its own row too, though it starts with a quoted text.
  if (RE_ESPECIAL.test(c) || CODIGOS_ESPECIAIS.has(c)) return 'esp';
  return 'pers';
}

/** The number page's state for a format code. */
export function estadoNumerico(codigo) {
  const c = String(codigo ?? 'General');
  const cat = categoriaDoCodigo(c);
  const m = /\.(0+)/.exec(c);
  let simbolo = '';
  if (c.includes('R$')) simbolo = 'R$';
  else if (c.includes('$')) simbolo = '$';
  else if (c.includes('€')) simbolo = '€';
  return {
    cat,
    dec: m ? Math.min(m[1].length, 30) : (['moeda', 'contabil', 'cient'].includes(cat) ? 2 : 0),
    mil: c.includes('#,##'),
    simbolo,
    tipo: c,
    pers: c,
    inicial: c,
  };
}

const parteDecimal = (dec) => (dec > 0 ? `.${'0'.repeat(dec)}` : '');

/** The format code the number page's state builds. */
export function codigoDoEstado(st) {
  const d = parteDecimal(st.dec);
  switch (st.cat) {
    case 'geral': return 'General';
    case 'texto': return '@';
    case 'pers': return st.pers;
    case 'data': case 'hora': case 'fracao': case 'esp': return st.tipo;
    case 'numero': return `${st.mil ? '#,##0' : '0'}${d}`;
    case 'moeda': return `${st.simbolo ? `"${st.simbolo}"\\ ` : ''}#,##0${d}`;
    case 'contabil': {
      const s = st.simbolo ? `"${st.simbolo}"* ` : '* ';
      return `_(${s}#,##0${d}_);_(${s}\\(#,##0${d}\\);_(${s}"-"??_);_(@_)`;
    }
    case 'porc': return `0${d}%`;
    case 'cient': return `0${d}E+00`;
    default: return 'General';
  }
}

/** The state after choosing a category. */
export function trocarCategoria(st, cat) {
  const novo = { ...st, cat };
  if (TIPOS[cat]) novo.tipo = TIPOS[cat][0][0];
  if (cat === 'moeda' || cat === 'contabil') {
    if (!novo.simbolo) novo.simbolo = 'R$';
    if (novo.dec === 0) novo.dec = 2;
  }
  if (cat === 'numero' && novo.dec > 10) novo.dec = 2;
  if (cat === 'pers') novo.pers = st.inicial;
  return novo;
}

/**
 * A number typed in a dialog field: decimal comma or point, clamped to
 * [min, max]; whole numbers unless `fracao`. Not a number counts as `padrao`.
 */
export function numeroDoCampo(texto, min, max, { fracao = false, padrao = min } = {}) {
  const t = String(texto ?? '').trim().replace(',', '.');
  let n = t === '' ? NaN : Number(t);
  if (!Number.isFinite(n)) n = padrao;
  if (!fracao) n = Math.round(n);
  return Math.min(max, Math.max(min, n));
}

/** A number as the fields show it: decimal comma. */
export const numeroComVirgula = (n) => String(n).replace('.', ',');

/** The text a format code renders for the sample, or "" when the code cannot be read. */
export function textoAmostra(valor, codigo) {
  try {
    return formatValue(valor, codigo).text;
  } catch {
    return '';
  }
}

/**
 * The dialog's state at opening from the active style `estilo`, the active
 * cell's value and whether it lies in a merge.
 */
export function estadoInicial(estilo, valor, mesclada) {
  const st = estilo ?? {};
  const lado = (k) => (st[k] ? { ...st[k] } : null);
  return {
    amostra: typeof valor === 'number' && Number.isFinite(valor) ? valor : AMOSTRA_PADRAO,
    tocadas: new Set(),
    mesclaMudou: false,
    mesclar: Boolean(mesclada),
    num: estadoNumerico(st.nf ?? 'General'),
    ha: st.ha ?? '',
    va: st.va ?? 'bottom',
    ind: st.ind ?? 0,
    wrap: Boolean(st.wrap),
    fn: st.fn ?? 'Calibri',
    estiloFonte: `${st.b ? 'b' : ''}${st.i ? 'i' : ''}` || 'n',
    fs: st.fs ?? 11,
    u: st.u ? 'Simples' : 'Nenhum',
    st: Boolean(st.st),
    fc: st.fc ?? null,
    bg: st.bg ?? null,
    lados: { bt: lado('bt'), bb: lado('bb'), bl: lado('bl'), br: lado('br') },
    traco: 'thin',
    corBorda: '#000000',
  };
}

/** The patch OK applies: the touched keys only, defaults as removals. */
export function patchDoDialogo(e) {
  const p = {};
  const t = e.tocadas;
  if (t.has('nf')) {
    const codigo = codigoDoEstado(e.num);
    p.nf = codigo === 'General' ? null : codigo;
  }
  if (t.has('ha')) p.ha = e.ha && e.ha !== 'Geral' ? e.ha : null;
  if (t.has('va')) p.va = e.va === 'bottom' ? null : e.va;
  if (t.has('ind')) p.ind = e.ind ? e.ind : null;
  if (t.has('wrap')) p.wrap = e.wrap ? true : null;
  if (t.has('fn')) {
    const nome = String(e.fn ?? '').trim();
    p.fn = nome && nome !== 'Calibri' ? nome : null;
  }
  if (t.has('b')) p.b = e.estiloFonte.includes('b') ? true : null;
  if (t.has('i')) p.i = e.estiloFonte.includes('i') ? true : null;
  if (t.has('fs')) p.fs = e.fs === 11 ? null : e.fs;
  if (t.has('u')) p.u = e.u === 'Simples' ? true : null;
  if (t.has('st')) p.st = e.st ? true : null;
  if (t.has('fc')) p.fc = e.fc ?? null;
  if (t.has('bg')) p.bg = e.bg ?? null;
  for (const [k] of LADOS) if (t.has(k)) p[k] = e.lados[k] ? { ...e.lados[k] } : null;
  return p;
}

/** A side button pressed: removes the side when set, else sets it to the chosen line. */
export function alternarLado(e, k) {
  e.lados[k] = e.lados[k] ? null : { s: e.traco, c: e.corBorda };
  e.tocadas.add(k);
}

/** "Nenhuma" (none), "Contorno" and "Todas": all four sides, cleared or set to the chosen line. */
export function predefinirLados(e, tipo) {
  for (const [k] of LADOS) {
    e.lados[k] = tipo === 'none' ? null : { s: e.traco, c: e.corBorda };
    e.tocadas.add(k);
  }
}

// ---------------------------------------------------------------------------
// The dialog on the page.

const CSS_TRACO = { thin: '1px solid', medium: '2px solid', thick: '3px solid', dashed: '1px dashed', dotted: '1px dotted', double: '3px double', hair: '1px dotted' };

const opcoes = (lista, atual) => lista.map(([v, rotulo]) => `<option value="${esc(v)}"${v === atual ? ' selected' : ''}>${esc(rotulo)}</option>`).join('');
const listaCaixa = (cls, itens, atual) => `<div class="vd-fc-lista ${cls}" role="listbox" tabindex="0">${itens.map(([v, rotulo]) => `<div class="vd-fc-item${v === atual ? ' sel' : ''}" role="option" data-v="${esc(v)}" aria-selected="${v === atual}">${esc(rotulo)}</div>`).join('')}</div>`;
const campo = (nome, valor, largura = 64) => `<input type="text" inputmode="decimal" data-campo="${nome}" value="${esc(valor)}" style="width:${largura}px">`;
const caixa = (nome, ligada, rotulo) => `<label class="vd-check"><input type="checkbox" data-campo="${nome}"${ligada ? ' checked' : ''}>${esc(rotulo)}</label>`;
const grupo = (legenda, conteudo) => `<fieldset class="vd-grupo"><legend>${esc(legenda)}</legend>${conteudo}</fieldset>`;
const amostraCor = (cor, vazia) => `<span class="vd-fc-sw" style="background:${esc(cor ?? vazia)}"></span>`;

/** The markup of one page for the state `e`. */
export function marcacaoPagina(pagina, e) {
  switch (pagina) {
    case 'num': return paginaNumero(e);
    case 'ali': return paginaAlinhamento(e);
    case 'fnt': return paginaFonte(e);
    case 'bor': return paginaBorda(e);
    default: return paginaPreenchimento(e);
  }
}

function paginaNumero(e) {
  const n = e.num;
  const codigo = codigoDoEstado(n);
  let extra = '';
  const decimais = `<label class="vd-fc-linha">Casas decimais: ${campo('dec', n.dec, 48)}</label>`;
  if (n.cat === 'numero') extra = decimais + caixa('mil', n.mil, ' Usar separador de 1000 (.)');
  else if (n.cat === 'moeda' || n.cat === 'contabil') extra = decimais + `<label class="vd-fc-linha">Símbolo: <select data-campo="simbolo">${opcoes(SIMBOLOS, n.simbolo)}</select></label>`;
  else if (n.cat === 'porc' || n.cat === 'cient') extra = decimais;
  else if (TIPOS[n.cat]) extra = `<div>Tipo:</div>${listaCaixa('vd-fc-tipos', TIPOS[n.cat], n.tipo)}`;
  else if (n.cat === 'pers') {
    extra = `<div>Tipo:</div><input type="text" data-campo="pers" value="${esc(formatToDisplay(n.pers))}">`
      + listaCaixa('vd-fc-tipos', NUMBER_FORMATS.map((f) => [f.code, formatToDisplay(f.code)]), n.pers);
  } else if (n.cat === 'texto') extra = `<p class="vd-nota">${esc(NOTA_TEXTO)}</p>`;
  else extra = `<p class="vd-nota">${esc(NOTA_GERAL)}</p>`;
  return `<div class="vd-fc-num">${listaCaixa('vd-fc-cats', CATEGORIAS, n.cat)}<div class="vd-fc-lado">`
    + grupo('Exemplo', `<div class="vd-fc-exemplo">${esc(textoAmostra(e.amostra, codigo)) || '&nbsp;'}</div>`)
    + extra + '</div></div>';
}

function paginaAlinhamento(e) {
  return grupo('Alinhamento do texto',
    `<label class="vd-fc-linha">Horizontal: <select data-campo="ha">${opcoes(HORIZONTAIS, e.ha)}</select></label>`
    + `<label class="vd-fc-linha">Vertical: <select data-campo="va">${opcoes(VERTICAIS, e.va)}</select></label>`
    + `<label class="vd-fc-linha">Recuo: ${campo('ind', e.ind, 48)}</label>`)
    + grupo('Controle de texto', caixa('wrap', e.wrap, ' Quebrar texto automaticamente') + caixa('mesclar', e.mesclar, ' Mesclar células'));
}

/** The look of the font preview for the state `e` (CSS declarations). */
export function estiloVisualizacao(e) {
  const linhas = [e.u === 'Simples' ? 'underline' : '', e.st ? 'line-through' : ''].filter(Boolean).join(' ') || 'none';
  return [
    `font-family:"${String(e.fn).replace(/["\\<>;]/g, '')}"`, `font-weight:${e.estiloFonte.includes('b') ? 700 : 400}`,
    `font-style:${e.estiloFonte.includes('i') ? 'italic' : 'normal'}`, `font-size:${Math.min(e.fs, 28)}px`,
    `color:${e.fc ?? '#000000'}`, `text-decoration:${linhas}`,
  ].join(';');
}

function paginaFonte(e) {
  return '<div class="vd-fc-fonte">'
    + `<label>Fonte: <input type="text" data-campo="fn" list="vd-fc-fontes" value="${esc(e.fn)}"></label>`
    + `<datalist id="vd-fc-fontes">${FONTES_SUGERIDAS.map((f) => `<option value="${esc(f)}">`).join('')}</datalist>`
    + `<label>Estilo da fonte: <select data-campo="estiloFonte">${opcoes(ESTILOS_FONTE, e.estiloFonte)}</select></label>`
    + `<label>Tamanho: ${campo('fs', numeroComVirgula(e.fs), 56)}</label>`
    + `<label>Sublinhado: <select data-campo="u">${opcoes([['Nenhum', 'Nenhum'], ['Simples', 'Simples']], e.u)}</select></label>`
    + `<label>Cor: <button type="button" class="vd-fc-cor" data-acao="corFonte">${amostraCor(e.fc, '#000000')}</button></label>`
    + '</div>'
    + caixa('st', e.st, ' Tachado')
    + grupo('Visualização', `<div class="vd-fc-visual"><span style="${esc(estiloVisualizacao(e))}">AaBbCcYyZz</span></div>`);
}

function paginaBorda(e) {
  const lado = (k, rotulo) => {
    const l = e.lados[k];
    const borda = l ? `border-${{ bt: 'top', bb: 'bottom', bl: 'left', br: 'right' }[k]}:${CSS_TRACO[l.s] ?? '1px solid'} ${esc(l.c ?? '#000000')};` : '';
    return `<button type="button" class="vd-fc-lado-b${l ? ' on' : ''}" data-lado="${k}" style="${l ? 'background:#cfe6d8;' : ''}${borda}">${esc(rotulo)}</button>`;
  };
  const rotulos = Object.fromEntries(LADOS);
  return `<div class="vd-fc-borda"><label class="vd-fc-linha">Estilo: <select data-campo="traco">${opcoes(TRACOS, e.traco)}</select></label>`
    + `<label class="vd-fc-linha">Cor: <input type="color" data-campo="corBorda" value="${esc(e.corBorda)}"></label></div>`
    + grupo('Bordas (clique para ligar/desligar)', `<div class="vd-fc-cruz"><div>${lado('bt', rotulos.bt)}</div>`
      + `<div>${lado('bl', rotulos.bl)}${lado('br', rotulos.br)}</div><div>${lado('bb', rotulos.bb)}</div></div>`)
    + '<div class="vd-fc-predef"><button type="button" data-predef="none">Nenhuma</button>'
    + '<button type="button" data-predef="outline">Contorno</button><button type="button" data-predef="all">Todas</button></div>';
}

function paginaPreenchimento(e) {
  return '<div class="vd-fc-linha">Cor do plano de fundo:</div>'
    + `<div class="vd-fc-linha"><button type="button" class="vd-fc-cor" data-acao="corFundo">${amostraCor(e.bg, '#ffffff')} Escolher… </button>`
    + '<button type="button" data-acao="semCor">Sem Cor</button></div>';
}

/**
 * The dialog bound to the page's application object `app` (workbook, grid),
 * its editing commands `A` (activeStyle, applyStyle, mergeCells) and the
 * modal frame `modal`.
 */
export function criarFormatarCelulas(app, A, modal) {
  const grid = () => app.grid;

  /** Opens on `pagina` ("num", "ali", "fnt", "bor", "fil"); settles once closed and applied. */
  async function formatCellsDialog(pagina = 'num') {
    const g = grid();
    const { r, c } = g.sel.active;
    const valor = app.wb.value(g.sheet, r, c);
    const e = estadoInicial(A.activeStyle(), valor, Boolean(g.sheet.mergeAt(r, c)));
    let atual = PAGINAS.some(([k]) => k === pagina) ? pagina : 'num';
    const corpo = h(`<div class="vd-fc"><div class="vd-fc-abas" role="tablist">${PAGINAS.map(([k, rotulo]) => `<button type="button" role="tab" data-pag="${k}">${esc(rotulo)}</button>`).join('')}</div><div class="vd-fc-pagina"></div></div>`);
    const area = corpo.querySelector('.vd-fc-pagina');

    // A field losing the focus while the page is replaced fires its change
    // event in the middle of the replacement: that one is not redrawn.
    let desenhando = false;
    function desenhar() {
      if (desenhando) return;
      desenhando = true;
      try {
        redesenhar();
      } finally {
        desenhando = false;
      }
    }
    // The control that had the focus keeps it across a redraw.
    const CHAVES_FOCO = ['campo', 'lado', 'predef', 'acao', 'pag'];
    function redesenhar() {
      const ativo = corpo.contains(document.activeElement) ? document.activeElement : null;
      const chave = ativo && CHAVES_FOCO.find((k) => ativo.dataset?.[k] !== undefined);
      for (const b of corpo.querySelectorAll('[data-pag]')) {
        b.classList.toggle('on', b.dataset.pag === atual);
        b.setAttribute('aria-selected', String(b.dataset.pag === atual));
      }
      area.innerHTML = marcacaoPagina(atual, e);
      area.dataset.pagina = atual;
      if (chave) corpo.querySelector(`[data-${chave}="${CSS.escape(ativo.dataset[chave])}"]`)?.focus();
    }
    const amostra = () => {
      const el = area.querySelector('.vd-fc-exemplo');
      if (el) el.textContent = textoAmostra(e.amostra, codigoDoEstado(e.num)) || '\u00a0';
    };
    const visual = () => {
      const el = area.querySelector('.vd-fc-visual span');
      if (el) el.style.cssText = estiloVisualizacao(e);
    };
    const tocarNum = (mudar) => { mudar(); e.tocadas.add('nf'); desenhar(); };
    // The first control of the page takes the focus (the category list on "Número").
    const focarPagina = () => {
      for (const el of area.querySelectorAll('.vd-fc-item.sel')) el.scrollIntoView({ block: 'nearest' });
      area.querySelector('.vd-fc-lista, input, select, button')?.focus();
    };
    const irParaPagina = (k) => { atual = k; desenhar(); focarPagina(); };

    function escolherItem(item) {
      const v = item.dataset.v;
      const lista = item.parentElement.classList[1];
      if (lista === 'vd-fc-cats') tocarNum(() => { e.num = trocarCategoria(e.num, v); });
      else if (e.num.cat === 'pers') tocarNum(() => { e.num.pers = v; });
      else tocarNum(() => { e.num.tipo = v; });
      const nova = area.querySelector(`.${lista}`);
      nova?.focus();
      nova?.querySelector('.vd-fc-item.sel')?.scrollIntoView({ block: 'nearest' });
    }

    // Keys: Ctrl+Page Down and Ctrl+Page Up go through the pages; the arrows move a list's choice.
    corpo.addEventListener('keydown', (ev) => {
      if (ev.ctrlKey && (ev.key === 'PageDown' || ev.key === 'PageUp')) {
        ev.preventDefault();
        const i = PAGINAS.findIndex(([k]) => k === atual);
        irParaPagina(PAGINAS[(i + (ev.key === 'PageDown' ? 1 : PAGINAS.length - 1)) % PAGINAS.length][0]);
        return;
      }
      const lista = ev.target.closest?.('.vd-fc-lista');
      if (!lista || !['ArrowDown', 'ArrowUp', 'Home', 'End'].includes(ev.key)) return;
      ev.preventDefault();
      const itens = [...lista.querySelectorAll('.vd-fc-item')];
      const i = itens.findIndex((x) => x.classList.contains('sel'));
      const alvo = { ArrowDown: Math.min(itens.length - 1, i + 1), ArrowUp: Math.max(0, i - 1), Home: 0, End: itens.length - 1 }[ev.key];
      if (itens[alvo] && alvo !== i) escolherItem(itens[alvo]);
    });

    corpo.addEventListener('click', (ev) => {
      const aba = ev.target.closest('[data-pag]');
      if (aba) { irParaPagina(aba.dataset.pag); return; }
      const item = ev.target.closest('.vd-fc-item');
      if (item) { escolherItem(item); return; }
      const lado = ev.target.closest('[data-lado]');
      if (lado) { alternarLado(e, lado.dataset.lado); desenhar(); return; }
      const predef = ev.target.closest('[data-predef]');
      if (predef) { predefinirLados(e, predef.dataset.predef); desenhar(); return; }
      const acao = ev.target.closest('[data-acao]');
      if (!acao) return;
      if (acao.dataset.acao === 'semCor') {
        e.bg = null;
        e.tocadas.add('bg');
        desenhar();
        return;
      }
      const fonte = acao.dataset.acao === 'corFonte';
      openPalette(acao, {
        ...(fonte ? { autoLabel: 'Automático' } : { noneLabel: 'Sem Preenchimento' }),
        onPick: (cor) => {
          const c2 = cor ? cor.toLowerCase() : null;
          if (fonte) { e.fc = c2; e.tocadas.add('fc'); } else { e.bg = c2; e.tocadas.add('bg'); }
          desenhar();
        },
      });
    });

    // Text fields take effect as they are typed; lists, boxes and selects on change.
    corpo.addEventListener('input', (ev) => {
      const nome = ev.target.dataset?.campo;
      if (nome === 'pers') {
        e.num.pers = formatFromDisplay(ev.target.value);
        e.tocadas.add('nf');
        amostra();
      } else if (nome === 'dec') {
        e.num.dec = numeroDoCampo(ev.target.value, 0, 30, { padrao: 0 });
        e.tocadas.add('nf');
        amostra();
      } else if (nome === 'ind') {
        e.ind = numeroDoCampo(ev.target.value, 0, 15, { padrao: 0 });
        e.tocadas.add('ind');
      } else if (nome === 'fs') {
        e.fs = numeroDoCampo(ev.target.value, 1, 409, { fracao: true, padrao: 11 });
        e.tocadas.add('fs');
        visual();
      } else if (nome === 'fn') {
        e.fn = ev.target.value;
        e.tocadas.add('fn');
        visual();
      }
    });
    corpo.addEventListener('change', (ev) => {
      const el = ev.target;
      const nome = el.dataset?.campo;
      switch (nome) {
        case 'mil': tocarNum(() => { e.num.mil = el.checked; }); break;
        case 'simbolo': tocarNum(() => { e.num.simbolo = el.value; }); break;
        case 'ha': e.ha = el.value; e.tocadas.add('ha'); break;
        case 'va': e.va = el.value; e.tocadas.add('va'); break;
        case 'wrap': e.wrap = el.checked; e.tocadas.add('wrap'); break;
        case 'mesclar': e.mesclar = el.checked; e.mesclaMudou = true; break;
        case 'estiloFonte': e.estiloFonte = el.value; e.tocadas.add('b'); e.tocadas.add('i'); visual(); break;
        case 'u': e.u = el.value; e.tocadas.add('u'); visual(); break;
        case 'st': e.st = el.checked; e.tocadas.add('st'); visual(); break;
        case 'traco': e.traco = el.value; break;
        case 'corBorda': e.corBorda = el.value.toLowerCase(); break;
        default: break;
      }
    });

    // The font field's text when it was last settled: typing there opens its
    // list of suggestions, and the first Escape after typing closes that list
    // and keeps the text; the next one cancels the dialog.
    corpo.addEventListener('focusin', (ev) => { if (ev.target.dataset?.campo === 'fn') ev.target.dataset.assente = ev.target.value; });
    const escaparDaFonte = () => {
      const campo = document.activeElement;
      if (campo?.dataset?.campo !== 'fn' || !corpo.contains(campo) || campo.value === campo.dataset.assente) return true;
      campo.dataset.assente = campo.value;
      const lista = campo.getAttribute('list');
      campo.removeAttribute('list');
      requestAnimationFrame(() => campo.setAttribute('list', lista));
      return false;
    };

    desenhar();
    const aberto = modal({
      title: 'Formatar Células',
      body: corpo,
      width: 560,
      cls: 'dlg-wide',
      depois: () => closePopup(),
      escapar: escaparDaFonte,
    });
    focarPagina();
    const ok = await aberto;
    if (!ok) {
      grid().focus();
      return false;
    }
    const patch = patchDoDialogo(e);
    if (Object.keys(patch).length) A.applyStyle(patch, 'Formatar Células');
    if (e.mesclaMudou) await A.mergeCells(e.mesclar ? 'merge' : 'unmerge');
    app.refreshRibbon?.();
    grid().focus();
    return true;
  }

  return { formatCellsDialog };
}
