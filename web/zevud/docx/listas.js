// Numbering of WordprocessingML (numbering.xml) mapped onto the list
// numbering engine, and the grouping of list items into nested lists.
import { atributo, filho, filhos, valorDe, inteiro } from './xml.js';
import { lerPPr, lerRPr } from './propriedades.js';
import { ListNumbering, codigoFormato } from '../numeracao.js';
import { textoDaFonte } from './simbolos.js';

const FORMATOS_SIMPLES = new Set(['decimal', 'lowerLetter', 'upperLetter', 'lowerRoman', 'upperRoman']);

function lerNivel(lvl, tema) {
  const legal = filho(lvl, 'isLgl');
  const legalVal = legal ? atributo(legal, 'val') : null;
  const sufixo = valorDe(lvl, 'suff');
  return {
    fmt: valorDe(lvl, 'numFmt') ?? 'decimal',
    text: valorDe(lvl, 'lvlText') ?? '',
    start: inteiro(valorDe(lvl, 'start')) ?? 1,
    legal: Boolean(legal) && !(legalVal === '0' || legalVal === 'false' || legalVal === 'off'),
    semReinicio: valorDe(lvl, 'lvlRestart') === '0',
    depois: sufixo === 'space' || sufixo === 'nothing' ? sufixo : 'tab',
    estilo: valorDe(lvl, 'pStyle'),
    p: lerPPr(filho(lvl, 'pPr')),
    r: lerRPr(filho(lvl, 'rPr'), tema),
  };
}

function niveisDe(el, tema) {
  const niveis = [];
  for (const lvl of filhos(el, 'lvl')) {
    const i = inteiro(atributo(lvl, 'ilvl'));
    if (i !== null && i >= 0 && i < 9) niveis[i] = lerNivel(lvl, tema);
  }
  return niveis;
}

/**
 * Numbering model of numbering.xml: {abs: abstract id -> levels,
 * nums: numbering id -> abstract id (in file order), trocas: numbering id -> overrides}.
 */
export function lerNumeracao(doc, tema) {
  const abs = new Map();
  const nums = new Map();
  const trocas = new Map();
  if (!doc) return { abs, nums, trocas };
  const raiz = doc.documentElement;
  const links = new Map();
  const vinculos = [];
  for (const a of filhos(raiz, 'abstractNum')) {
    const id = atributo(a, 'abstractNumId');
    if (id === null) continue;
    abs.set(id, niveisDe(a, tema));
    const link = valorDe(a, 'styleLink');
    if (link) links.set(link, id);
    const usaEstilo = valorDe(a, 'numStyleLink');
    if (usaEstilo) vinculos.push([id, usaEstilo]);
  }
  for (const [id, nome] of vinculos) {
    if (abs.get(id).filter(Boolean).length > 0) continue;
    const origem = links.get(nome);
    if (origem !== undefined) abs.set(id, abs.get(origem));
  }
  for (const n of filhos(raiz, 'num')) {
    const id = atributo(n, 'numId');
    const absId = valorDe(n, 'abstractNumId');
    if (id === null || absId === null) continue;
    nums.set(id, absId);
    trocas.set(id, filhos(n, 'lvlOverride').map((o) => {
      const lvl = filho(o, 'lvl');
      return {
        nivel: inteiro(atributo(o, 'ilvl')) ?? 0,
        inicio: inteiro(valorDe(o, 'startOverride')),
        definicao: lvl ? lerNivel(lvl, tema) : null,
      };
    }));
  }
  return { abs, nums, trocas };
}

/** Level definition of the numbering engine from a numbering.xml level record. */
function definicaoDe(nivel) {
  if (!nivel) return null;
  const bullet = nivel.fmt === 'bullet';
  return {
    inicio: nivel.start,
    formato: codigoFormato(nivel.fmt),
    legal: nivel.legal,
    semReinicio: nivel.semReinicio,
    depois: nivel.depois === 'space' ? 1 : nivel.depois === 'nothing' ? 2 : 0,
    texto: bullet ? nivel.text : nivel.text.replace(/%([1-9])/g, (_, d) => String.fromCharCode(Number(d) - 1)),
    papx: [],
    chpx: [],
    registro: nivel,
  };
}

/**
 * A numbering engine over the model plus `usoDe`, which maps a numbering
 * id to its 1-based use (or null).
 */
export function criarContador(num) {
  const listas = new Map();
  const idLista = new Map();
  const usos = [];
  const usoDe = new Map();
  for (const [numId, absId] of num.nums) {
    const niveis = num.abs.get(absId);
    if (!niveis) continue;
    if (!idLista.has(absId)) {
      const id = idLista.size + 1;
      idLista.set(absId, id);
      listas.set(id, { id, niveis: niveis.map(definicaoDe) });
    }
    usos.push({
      lista: idLista.get(absId),
      trocas: (num.trocas.get(numId) ?? []).map((t) => ({ nivel: t.nivel, inicio: t.inicio, definicao: definicaoDe(t.definicao) })),
    });
    usoDe.set(numId, usos.length);
  }
  const motor = new ListNumbering({ listas, usos });
  return {
    usoDe: (numId) => usoDe.get(numId) ?? null,
    proximo: (numId, nivel) => {
      const uso = usoDe.get(numId);
      return uso ? motor.proximo(uso, nivel) : null;
    },
    nivelDe: (numId, nivel) => {
      const uso = usoDe.get(numId);
      return uso ? motor.nivelDe(uso, nivel) : null;
    },
  };
}

/**
 * Level index of a numbered paragraph: w:ilvl, else the level whose
 * w:pStyle is a style of the paragraph's chain (the leaf first), else 0.
 */
export function nivelDoParagrafo(num, numId, ilvl, cadeia) {
  if (ilvl !== undefined && ilvl !== null) return Math.min(8, Math.max(0, ilvl));
  const niveis = num.abs.get(num.nums.get(numId)) ?? [];
  for (let i = cadeia.length - 1; i >= 0; i--) {
    const k = niveis.findIndex((n) => n && n.estilo === cadeia[i].id);
    if (k >= 0) return k;
  }
  return 0;
}

/**
 * True when the level shows no label at all: format "none" with an empty
 * level text, or one holding only its own number (which "none" writes as
 * nothing). LibreOffice writes such levels for every heading.
 */
export function semRotulo(registro, indice) {
  return registro?.fmt === 'none' && registro.text.replaceAll(`%${indice + 1}`, '') === '';
}

/** True when the level is a bullet, shows no label, or is a one-number level like "%1." in a plain format. */
export function nivelSimples(registro, indice) {
  if (!registro) return true;
  if (registro.fmt === 'bullet' || semRotulo(registro, indice)) return true;
  return FORMATOS_SIMPLES.has(registro.fmt) && registro.text === `%${indice + 1}.` && !registro.legal;
}

const TIPOS = Object.freeze({ decimal: '1', lowerLetter: 'a', upperLetter: 'A', lowerRoman: 'i', upperRoman: 'I' });

const CIRCULOS = new Set(['o', 'ο', '◦', '○', '⚬', '❍']);
const QUADRADOS = new Set(['▪', '■', '□', '▫', '◻', '◼', '☐']);

/**
 * Kind of list item for a level record: {ordenada, tipo, estilo}. A
 * bullet in a symbol font is read through that font first, so that
 * Wingdings' small square stays a square.
 */
export function tipoDoItem(registro) {
  const fmt = registro?.fmt ?? 'bullet';
  if (fmt === 'bullet' || fmt === 'none') {
    const marcador = registro?.text ?? '•';
    const texto = textoDaFonte(marcador, registro?.r?.font).texto.trim();
    const estilo = CIRCULOS.has(texto) ? 'circle' : QUADRADOS.has(texto) || marcador === '\uf0a7' ? 'square' : null;
    return { ordenada: false, tipo: null, estilo };
  }
  return { ordenada: true, tipo: TIPOS[fmt] ?? '1', estilo: null };
}

/**
 * Groups list items into nested lists. Items are {no, lista: {numId,
 * nivel, ordenada, tipo, estilo, valor}}; other entries are {no}.
 * Returns the editor blocks.
 */
export function agruparListas(entradas) {
  const saida = [];
  const abertas = []; // innermost last: {no, nivel, numId, ordenada, esperado}
  for (const e of entradas) {
    const item = e.lista;
    if (!item) {
      abertas.length = 0;
      saida.push(e.no);
      continue;
    }
    while (abertas.length > 0) {
      const topo = abertas[abertas.length - 1];
      const fechar = topo.nivel > item.nivel || (topo.nivel === item.nivel
        && (topo.numId !== item.numId || topo.ordenada !== item.ordenada || (item.ordenada && topo.esperado !== item.valor)));
      if (!fechar) break;
      abertas.pop();
    }
    const topo = abertas[abertas.length - 1];
    if (!topo || topo.nivel < item.nivel) {
      const lista = item.ordenada
        ? { type: 'orderedList', attrs: { start: item.valor, type: item.tipo }, content: [] }
        : { type: 'bulletList', attrs: { listStyle: item.estilo }, content: [] };
      if (topo) {
        const ultimo = topo.no.content[topo.no.content.length - 1];
        ultimo.content.push(lista);
      } else {
        saida.push(lista);
      }
      abertas.push({ no: lista, nivel: item.nivel, numId: item.numId, ordenada: item.ordenada, esperado: item.valor });
    }
    const atual = abertas[abertas.length - 1];
    atual.no.content.push({ type: 'listItem', content: [e.no] });
    atual.esperado = item.valor + 1;
  }
  return saida;
}
