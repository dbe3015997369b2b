// The browser PDF tools module: a script any page may load. It reads its
// vendor folder, answers every click on an element with data-local by
// opening that tool, and sets the global `CorvalindoPdf`.
import { VERSAO, acharVendor, definirVendor } from './nucleo.js';
import { CATALOGO, FERRAMENTAS, marcacaoGrade } from './catalogo.js';
import { criarDialogo } from './dialogo.js';
import { FERRAMENTAS_PAGINAS } from './ferramentas-paginas.js';
import { FERRAMENTAS_ANALISE, liberarPdfJs } from './ferramentas-analise.js';
import { FERRAMENTAS_CONVERSAO } from './ferramentas-conversao.js';

const TODAS = { ...FERRAMENTAS_PAGINAS, ...FERRAMENTAS_ANALISE, ...FERRAMENTAS_CONVERSAO };

/** The tool table: slug → tool, in catalogue order of the slugs list. */
export const mapa = Object.freeze(Object.fromEntries(FERRAMENTAS.filter((s) => Object.hasOwn(TODAS, s)).map((s) => [s, TODAS[s]])));

/** Installs the module in the page (`janela`) once; answers its global object. */
export function instalar(janela = globalThis) {
  if (janela.CorvalindoPdf) return janela.CorvalindoPdf;
  const doc = janela.document;
  definirVendor(acharVendor(doc, janela));
  let dialogo = null;
  const abrir = (slug) => {
    if (!Object.hasOwn(mapa, slug)) return;
    dialogo ??= criarDialogo(doc, mapa, { aoFicarLivre: liberarPdfJs });
    dialogo.abrir(slug);
  };
  doc.addEventListener('click', (e) => {
    const alvo = e.target instanceof janela.Element ? e.target.closest('[data-local]') : null;
    if (!alvo) return;
    e.preventDefault();
    abrir(alvo.getAttribute('data-local'));
  });
  const montarGrade = (alvo, opcoes) => {
    const el = typeof alvo === 'string' ? doc.querySelector(alvo) : alvo;
    if (!el) return undefined;
    el.classList.add('crvl-grade');
    el.innerHTML = marcacaoGrade(mapa, opcoes ?? {});
    return el;
  };
  const modulo = Object.freeze({ versao: VERSAO, abrir, ferramentas: FERRAMENTAS, mapa, catalogo: CATALOGO, montarGrade });
  janela.CorvalindoPdf = modulo;
  janela.corvalindoPdf = modulo;
  return modulo;
}

if (typeof window !== 'undefined' && typeof document !== 'undefined') instalar(window);
