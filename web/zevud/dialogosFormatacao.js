// The formatting dialogs of the word processor: Font, Paragraph, Page Setup,
// hyperlink and picture size. Each reads the active editor, and on OK
// changes it in one chained command (one undo step); Cancel changes nothing.
// Numbers are typed with a decimal comma and read with `parseNumber`; the
// fields are text fields, since a number field drops the comma.
import { NodeSelection } from '@tiptap/pm/state';
import { isDesktop } from '../shared/io.js';
import { dialog as dialogoComum, esc } from '../shared/uiComum.js';
import { PAGE_SIZES, PX_PER_CM, pageSizePx } from './modelo.js';
import { DEFAULT_FONT, availableFonts, currentFontSize } from './formatacao.js';
import { passoProprio } from './imagens.js';

// One console line when a dialog opens (its title and fields) and one when
// it is answered: the host prints them in its diagnostic mode only.
const diag = (evento, dados) => {
  if (isDesktop) console.info(`zevud: ${evento} ${JSON.stringify(dados)}`);
};

function dialog(opcoes) {
  const pendente = dialogoComum(opcoes);
  diag('dialogo', { titulo: opcoes.title, campos: Object.fromEntries(opcoes.fields.map((c) => [c.id, c.value ?? ''])) });
  return pendente;
}

const respondido = (titulo, feito) => {
  diag('dialogo-fim', { titulo, feito: Boolean(feito) });
  return feito;
};

/** A length in cm for a dialog: rounded to two decimals, with a decimal comma. */
export function formatCm(valor) {
  const n = Math.round(Number(valor) * 100) / 100;
  if (!Number.isFinite(n) || n === 0) return '0';
  return String(n).replace('.', ',');
}

/**
 * A typed number: "," is the decimal mark (dots before it separate
 * thousands), anything but digits, "." and "-" is dropped, and what cannot
 * be read counts as 0.
 */
export function parseNumber(texto) {
  let t = String(texto ?? '');
  if (t.includes(',')) {
    const i = t.indexOf(',');
    t = `${t.slice(0, i).replace(/\./g, '')}.${t.slice(i + 1)}`;
  }
  const n = parseFloat(t.replace(/[^0-9.-]/g, ''));
  return Number.isFinite(n) ? n : 0;
}

const mensagemNoDialogo = (camada) => {
  const el = document.createElement('p');
  el.className = 'dlg-erro';
  el.setAttribute('role', 'alert');
  el.hidden = true;
  el.style.cssText = 'color:#a4262c;margin:8px 0 0;max-width:360px';
  camada.corpo.append(el);
  return (texto) => {
    el.textContent = texto ?? '';
    el.hidden = !texto;
  };
};

// ---------------------------------------------------------------- Font

export const ESTILOS_FONTE = Object.freeze(['Normal', 'Itálico', 'Negrito', 'Negrito Itálico']);
export const EFEITOS = Object.freeze([
  { value: 'none', label: '(nenhum)' },
  { value: 'strike', label: 'Tachado' },
  { value: 'superscript', label: 'Sobrescrito' },
  { value: 'subscript', label: 'Subscrito' },
]);

/** The family of a font value: quotes removed, the first of a list. */
const familia = (valor) => String(valor ?? '').split(',')[0].replace(/["']/g, '').trim();

/** The fields of the Font dialog for the selection of `editor`. */
export function camposFonte(editor, fontes = availableFonts()) {
  const estilo = editor.getAttributes('textStyle');
  const atual = familia(estilo.fontFamily) || familia(editor.getAttributes('paragraph').markFont) || DEFAULT_FONT;
  const lista = fontes.includes(atual) ? fontes : [atual, ...fontes];
  const negrito = editor.isActive('bold');
  const italico = editor.isActive('italic');
  const cor = /^#[0-9a-f]{6}$/i.test(estilo.color ?? '') ? estilo.color.toLowerCase() : '#000000';
  const efeito = EFEITOS.slice(1).find((e) => editor.isActive(e.value))?.value ?? 'none';
  return [
    { id: 'fonte', label: 'Fonte:', type: 'select', value: atual, options: lista.map((f) => ({ value: f, label: f })) },
    {
      id: 'estilo', label: 'Estilo da fonte:', type: 'select',
      value: ESTILOS_FONTE[(negrito ? 2 : 0) + (italico ? 1 : 0)], options: ESTILOS_FONTE.map((e) => ({ value: e })),
    },
    { id: 'tamanho', label: 'Tamanho:', value: String(currentFontSize(editor)).replace('.', ',') },
    { id: 'cor', label: 'Cor da fonte:', type: 'color', value: cor },
    {
      id: 'sublinhado', label: 'Sublinhado:', type: 'select', value: editor.isActive('underline') ? 'single' : 'none',
      options: [{ value: 'none', label: '(nenhum)' }, { value: 'single', label: 'Simples' }],
    },
    { id: 'efeito', label: 'Efeitos:', type: 'select', value: efeito, options: EFEITOS },
  ];
}

/** Applies the Font dialog's answer `r` to the selection in one command. */
export function aplicarFonte(editor, r) {
  const cadeia = editor.chain().focus().command(passoProprio).setFontFamily(r.fonte);
  const tamanho = parseNumber(r.tamanho);
  if (tamanho > 0) cadeia.setFontSize(`${tamanho}pt`);
  if (/^#[0-9a-f]{6}$/i.test(r.cor ?? '')) cadeia.setColor(r.cor);
  const estilo = ESTILOS_FONTE.indexOf(r.estilo);
  cadeia[estilo >= 2 ? 'setBold' : 'unsetBold']();
  cadeia[estilo % 2 === 1 ? 'setItalic' : 'unsetItalic']();
  cadeia[r.sublinhado === 'single' ? 'setUnderline' : 'unsetUnderline']();
  // The three effects are exclusive: all cleared, then the chosen one set.
  cadeia.unsetStrike().unsetSuperscript().unsetSubscript();
  if (r.efeito === 'strike') cadeia.setStrike();
  else if (r.efeito === 'superscript') cadeia.setSuperscript();
  else if (r.efeito === 'subscript') cadeia.setSubscript();
  return cadeia.run();
}

/** The Font dialog over the active editor. */
export async function fontDialog(editor) {
  const r = await dialog({ title: 'Fonte', fields: camposFonte(editor) });
  if (!r || editor.isDestroyed) return respondido('Fonte', false);
  return respondido('Fonte', aplicarFonte(editor, r));
}

// ---------------------------------------------------------------- Paragraph

const CM_POR_NIVEL = 1.25;
export const ALINHAMENTOS = Object.freeze([
  { value: 'left', label: 'Esquerdo' },
  { value: 'center', label: 'Centralizado' },
  { value: 'right', label: 'Direito' },
  { value: 'justify', label: 'Justificado' },
]);
const ESPACAMENTOS = [[1, 'Simples'], [1.08], [1.15], [1.5, '1,5 linhas'], [2, 'Duplo'], [2.5], [3]];
const comVirgula = (n) => String(n).replace('.', ',');

/** The line spacing choices, with `atual` added at the end when it is not one of them. */
export function opcoesEntreLinhas(atual) {
  const opcoes = ESPACAMENTOS.map(([v, rotulo]) => ({ value: String(v), label: rotulo ?? `Múltiplos ${comVirgula(v)}` }));
  if (!ESPACAMENTOS.some(([v]) => v === atual)) opcoes.push({ value: String(atual), label: comVirgula(atual) });
  return opcoes;
}

const numeroOu = (v, padrao) => {
  const n = Number(v);
  return v != null && v !== '' && Number.isFinite(n) ? n : padrao;
};

/** The Paragraph dialog's fields for the attributes `a` of a paragraph or heading. */
export function camposParagrafo(a) {
  const esquerda = a.indentLeftCm != null ? numeroOu(a.indentLeftCm, 0) : (numeroOu(a.indent, 0) * CM_POR_NIVEL);
  const primeira = numeroOu(a.indentFirstCm, 0);
  let especial = 'none';
  if (primeira > 0) especial = 'first';
  else if (primeira < 0) especial = 'hanging';
  const linhas = numeroOu(a.lineHeight, 1.08);
  const alinhamento = ALINHAMENTOS.some((o) => o.value === a.textAlign) ? a.textAlign : 'left';
  return [
    { id: 'alinhamento', label: 'Alinhamento:', type: 'select', value: alinhamento, options: ALINHAMENTOS },
    { id: 'esquerda', label: 'Recuo à esquerda (cm):', value: formatCm(esquerda) },
    { id: 'direita', label: 'Recuo à direita (cm):', value: formatCm(numeroOu(a.indentRightCm, 0)) },
    {
      id: 'especial', label: 'Especial:', type: 'select', value: especial,
      options: [{ value: 'none', label: '(nenhum)' }, { value: 'first', label: 'Primeira linha' }, { value: 'hanging', label: 'Deslocamento' }],
    },
    { id: 'por', label: 'Por (cm):', value: formatCm(primeira === 0 ? CM_POR_NIVEL : Math.abs(primeira)) },
    { id: 'antes', label: 'Espaçamento antes (pt):', value: comVirgula(numeroOu(a.spaceBefore, 0)) },
    { id: 'depois', label: 'Espaçamento depois (pt):', value: comVirgula(numeroOu(a.spaceAfter, 8)) },
    { id: 'linhas', label: 'Entre linhas:', type: 'select', value: String(linhas), options: opcoesEntreLinhas(linhas) },
  ];
}

const blocoAtual = (editor) => (editor.isActive('heading') ? 'heading' : 'paragraph');

/** Applies the Paragraph dialog's answer `r` to the paragraphs of the selection in one command. */
export function aplicarParagrafo(editor, r) {
  const por = Math.abs(parseNumber(r.por));
  let primeira = null;
  if (r.especial === 'first') primeira = por;
  else if (r.especial === 'hanging') primeira = -por;
  const linhas = Number(r.linhas);
  // A command that finds its value already set says false: whether the block changed is read from the document.
  const antes = editor.state.doc;
  editor.chain().focus().command(passoProprio)
    .setTextAlign(ALINHAMENTOS.some((o) => o.value === r.alinhamento) ? r.alinhamento : 'left')
    .setIndentCm('left', parseNumber(r.esquerda))
    .setIndentCm('right', parseNumber(r.direita))
    .setIndentCm('first', primeira)
    .setSpaceBefore(parseNumber(r.antes))
    .setSpaceAfter(parseNumber(r.depois))
    .setLineHeight(Number.isFinite(linhas) && linhas > 0 ? linhas : 1.08)
    .run();
  return editor.state.doc !== antes;
}

/** The Paragraph dialog over the block at the selection of the active editor. */
export async function paragraphDialog(editor) {
  const r = await dialog({ title: 'Parágrafo', fields: camposParagrafo(editor.getAttributes(blocoAtual(editor))) });
  if (!r || editor.isDestroyed) return respondido('Parágrafo', false);
  return respondido('Parágrafo', aplicarParagrafo(editor, r));
}

// ---------------------------------------------------------------- Page Setup

/** The Page Setup dialog's fields for the page setup `page`. */
export function camposPagina(page) {
  const retrato = pageSizePx({ ...page, landscape: false });
  return [
    { id: 'top', label: 'Margem superior (cm):', value: formatCm(page.top) },
    { id: 'bottom', label: 'Margem inferior (cm):', value: formatCm(page.bottom) },
    { id: 'left', label: 'Margem esquerda (cm):', value: formatCm(page.left) },
    { id: 'right', label: 'Margem direita (cm):', value: formatCm(page.right) },
    {
      id: 'orientacao', label: 'Orientação:', type: 'select', value: page.landscape ? 'paisagem' : 'retrato',
      options: [{ value: 'retrato', label: 'Retrato' }, { value: 'paisagem', label: 'Paisagem' }],
    },
    {
      id: 'tamanho', label: 'Tamanho do papel:', type: 'select', value: page.size,
      options: [
        ...Object.entries(PAGE_SIZES).map(([chave, s]) => ({ value: chave, label: `${s.label} (${s.desc})` })),
        { value: 'custom', label: 'Personalizado' },
      ],
    },
    { id: 'largura', label: 'Largura personalizada (cm):', value: formatCm(retrato.w / PX_PER_CM) },
    { id: 'altura', label: 'Altura personalizada (cm):', value: formatCm(retrato.h / PX_PER_CM) },
  ];
}

/** A paper side in cm as the size lists write it (one decimal). */
const cmDoPapel = (px) => formatCm(Math.round((px / PX_PER_CM) * 10) / 10);

/**
 * The page setup the dialog's answer `r` makes of `page`: {page} or, when
 * the paper or the margins leave no text area, {erro} with the reason.
 */
export function paginaDoDialogo(page, r) {
  const novo = {
    ...page,
    margin: 'custom',
    top: Math.max(0, parseNumber(r.top)),
    bottom: Math.max(0, parseNumber(r.bottom)),
    left: Math.max(0, parseNumber(r.left)),
    right: Math.max(0, parseNumber(r.right)),
    landscape: r.orientacao === 'paisagem',
    size: r.tamanho === 'custom' || Object.hasOwn(PAGE_SIZES, r.tamanho) ? r.tamanho : page.size,
  };
  if (novo.size === 'custom') {
    novo.customW = Math.round(parseNumber(r.largura) * PX_PER_CM);
    novo.customH = Math.round(parseNumber(r.altura) * PX_PER_CM);
    if (!(novo.customW > 0 && novo.customH > 0)) {
      return { erro: 'A largura e a altura do papel personalizado precisam ser maiores que zero.' };
    }
  }
  const { w, h } = pageSizePx(novo);
  // A column narrower than one pixel is no text area either.
  if (w - (novo.left + novo.right) * PX_PER_CM < 1) {
    return { erro: `As margens esquerda e direita somam ${formatCm(novo.left + novo.right)} cm e não deixam espaço para o texto numa página de ${cmDoPapel(w)} cm de largura.` };
  }
  if (h - (novo.top + novo.bottom) * PX_PER_CM < 1) {
    return { erro: `As margens superior e inferior somam ${formatCm(novo.top + novo.bottom)} cm e não deixam espaço para o texto numa página de ${cmDoPapel(h)} cm de altura.` };
  }
  return { page: novo };
}

/**
 * The Page Setup dialog over the live page setup `page`; on OK `aplicar()`
 * lays the pages out again. Margins that leave no text area keep the
 * dialog open with the reason.
 */
export async function pageSetupDialog(page, aplicar) {
  let mostrar = () => {};
  let valido = null;
  const r = await dialog({
    title: 'Configurar Página',
    fields: camposPagina(page),
    preparar: (camada) => {
      mostrar = mensagemNoDialogo(camada);
      const ler = () => Object.fromEntries([...camada.el.querySelectorAll('[data-campo]')].map((el) => [el.dataset.campo, el.value]));
      camada.ler = ler;
      camada.el.addEventListener('input', () => mostrar(''));
      valido = () => {
        const resultado = paginaDoDialogo(page, ler());
        mostrar(resultado.erro ?? '');
        return !resultado.erro;
      };
    },
    podeConfirmar: () => valido(),
  });
  if (!r) return respondido('Configurar Página', false);
  const { page: novo } = paginaDoDialogo(page, r);
  if (!novo) return respondido('Configurar Página', false);
  if (novo.size !== 'custom') {
    delete novo.customW;
    delete novo.customH;
  }
  for (const chave of Object.keys(page)) if (!Object.hasOwn(novo, chave)) delete page[chave];
  Object.assign(page, novo);
  aplicar();
  return respondido('Configurar Página', true);
}

// ---------------------------------------------------------------- Hyperlink

/** Whether the link extension's own check takes the address (its set command refuses the others). */
export function enderecoPermitido(editor, endereco) {
  return editor.can().setLink({ href: endereco });
}

export const TEXTO_ENDERECO_RECUSADO = 'Este endereço não é permitido num hiperlink. Use um endereço da web (https://…), de e-mail (mailto:…) ou de telefone (tel:…).';

/** Applies the link dialog's answer to the selection in one command; false when the address is refused. */
export function aplicarLink(editor, { texto, endereco }) {
  const href = String(endereco ?? '').trim();
  const cadeia = editor.chain().focus().command(passoProprio);
  if (!href) return cadeia.extendMarkRange('link').unsetLink().run();
  if (!enderecoPermitido(editor, href)) return false;
  if (editor.state.selection.empty) {
    const rotulo = String(texto ?? '') || href;
    return cadeia.insertContent({ type: 'text', text: rotulo, marks: [{ type: 'link', attrs: { href } }] }).run();
  }
  return cadeia.setLink({ href }).run();
}

/** The hyperlink dialog over the selection of the active editor. */
export async function linkDialog(editor) {
  const { from, to } = editor.state.selection;
  let mostrar = () => {};
  let ler = () => ({});
  const r = await dialog({
    title: 'Inserir Hiperlink',
    fields: [
      { id: 'texto', label: 'Texto a ser exibido:', value: editor.state.doc.textBetween(from, to, ' ') },
      { id: 'endereco', label: 'Endereço:', value: editor.getAttributes('link').href || 'https://', placeholder: 'https://' },
    ],
    preparar: (camada) => {
      mostrar = mensagemNoDialogo(camada);
      ler = () => camada.el.querySelector('[data-campo="endereco"]').value.trim();
      camada.el.addEventListener('input', () => mostrar(''));
    },
    podeConfirmar: () => {
      const endereco = ler();
      const ok = !endereco || enderecoPermitido(editor, endereco);
      mostrar(ok ? '' : TEXTO_ENDERECO_RECUSADO);
      return ok;
    },
  });
  if (!r || editor.isDestroyed) return respondido('Inserir Hiperlink', false);
  return respondido('Inserir Hiperlink', aplicarLink(editor, r));
}

// ---------------------------------------------------------------- Picture size

/** Smallest side of a picture in px. */
export const MENOR_LADO_IMAGEM = 8;

/**
 * The new size of a picture of `atual` {w, h} px from the typed cm: a
 * side differing by more than one px counts as changed; when only one
 * changed the other follows the proportions. Null when a side ends below
 * 8 px or nothing changed.
 */
export function novoTamanhoImagem(atual, larguraCm, alturaCm) {
  let w = parseNumber(larguraCm) * PX_PER_CM;
  let h = parseNumber(alturaCm) * PX_PER_CM;
  const mudouW = Math.abs(w - atual.w) > 1;
  const mudouH = Math.abs(h - atual.h) > 1;
  if (!mudouW && !mudouH) return null;
  if (mudouW && !mudouH) h = (w * atual.h) / atual.w;
  else if (mudouH && !mudouW) w = (h * atual.w) / atual.h;
  if (!(w >= MENOR_LADO_IMAGEM && h >= MENOR_LADO_IMAGEM)) return null;
  return { w: Math.round(w), h: Math.round(h) };
}

/** The picture node selected in `editor` with its size in px, or null. */
export function imagemSelecionada(editor) {
  const { selection } = editor.state;
  if (!(selection instanceof NodeSelection) || selection.node.type.name !== 'image') return null;
  const { attrs } = selection.node;
  let w = Number(attrs.width);
  let h = Number(attrs.height);
  if (!(w > 0 && h > 0)) {
    const dom = editor.view.nodeDOM(selection.from);
    const img = dom?.tagName === 'IMG' ? dom : dom?.querySelector?.('img');
    const natural = img ? { w: img.naturalWidth, h: img.naturalHeight } : { w: 0, h: 0 };
    if (!(w > 0)) w = img?.offsetWidth || natural.w;
    if (!(h > 0)) h = img?.offsetHeight || (natural.w ? (w * natural.h) / natural.w : 0);
  }
  return w > 0 && h > 0 ? { pos: selection.from, w, h } : null;
}

/** The picture size dialog over the selected picture; without one the toast says how to choose it. */
export async function imageSizeDialog(editor, toast) {
  const imagem = imagemSelecionada(editor);
  if (!imagem) {
    toast?.('Clique na imagem para escolher o tamanho');
    return false;
  }
  const r = await dialog({
    title: 'Tamanho da imagem',
    html: `<p style="max-width:320px;margin:0 0 8px">${esc('Se você mudar só um dos valores, o outro acompanha para a imagem não ficar deformada.')}</p>`,
    fields: [
      { id: 'largura', label: 'Largura (cm):', value: formatCm(imagem.w / PX_PER_CM) },
      { id: 'altura', label: 'Altura (cm):', value: formatCm(imagem.h / PX_PER_CM) },
    ],
  });
  if (!r || editor.isDestroyed) return respondido('Tamanho da imagem', false);
  const novo = novoTamanhoImagem(imagem, r.largura, r.altura);
  if (!novo) return respondido('Tamanho da imagem', false);
  const feito = editor.chain().focus().command(passoProprio).setNodeSelection(imagem.pos).updateAttributes('image', { width: novo.w, height: novo.h }).run();
  // The resizable picture view keeps the size it was drawn with when only
  // its attributes change: it is given the new one.
  const dom = editor.view.nodeDOM(imagem.pos);
  const img = dom?.tagName === 'IMG' ? dom : dom?.querySelector?.('img');
  if (feito && img) {
    img.style.width = `${novo.w}px`;
    img.style.height = `${novo.h}px`;
  }
  return respondido('Tamanho da imagem', feito);
}
