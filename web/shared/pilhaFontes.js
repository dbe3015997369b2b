// The pages' font stacks name first the families of other systems ("Segoe
// UI" on Windows, the system font on a Mac). Where one is absent the engine
// looks it up again, in vain, for every size and weight the page draws
// before it reaches the family it uses: on Linux most of the first style
// pass of a frame. At start each stack kept in a custom property of the
// root is cut to begin at its first family present; what is drawn stays
// the same, and the failed look-ups are made once per family.

const GENERICAS = new Set(['serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui', 'math', 'emoji', 'fangsong',
  'ui-serif', 'ui-sans-serif', 'ui-monospace', 'ui-rounded']);

// Text whose width differs between a proportional face and monospace.
const AMOSTRA = 'mmmmmmmmmmlli Planilha 0123 WQ';

/**
 * The stack from its first family that `presente` accepts (a generic family
 * always counts); the stack unchanged when that is its first family or when
 * none is accepted.
 * @param {string} pilha  CSS family list, e.g. '"Segoe UI", Arial, sans-serif'
 * @param {(familia: string) => boolean} presente  called with the family as written (quotes kept)
 * @returns {string}
 */
export function podarPilha(pilha, presente) {
  const familias = String(pilha).split(',').map((f) => f.trim()).filter(Boolean);
  const primeira = familias.findIndex((f) => GENERICAS.has(f.toLowerCase()) || presente(f));
  return primeira <= 0 ? pilha : familias.slice(primeira).join(', ');
}

/**
 * Whether a family is installed, measured on a canvas at the interface's
 * size: followed by monospace, it draws the sample at another width than
 * monospace alone only when the engine has it (the families of the stacks
 * are proportional). A font the canvas refuses leaves a 10px serif in place,
 * whose width differs too: a family never counts as absent by mistake.
 * Without a 2D canvas every family counts as present, so that nothing is
 * cut. Each answer is kept.
 * @param {Document} doc
 * @returns {(familia: string) => boolean}
 */
export function detectorDeFamilias(doc) {
  const ctx = doc.createElement('canvas').getContext?.('2d');
  const respostas = new Map();
  let referencia = null;
  const largura = (fonte) => {
    ctx.font = '10px serif';
    ctx.font = fonte;
    return ctx.measureText(AMOSTRA).width;
  };
  return (familia) => {
    if (!ctx) return true;
    referencia ??= largura('12px monospace');
    if (!respostas.has(familia)) respostas.set(familia, largura(`12px ${familia}, monospace`) !== referencia);
    return respostas.get(familia);
  };
}

/**
 * Cuts the stacks held by the root's custom properties `propriedades`
 * (`--ui-font` and the page's own) to their first family present.
 * @param {Document} doc
 * @param {string[]} propriedades
 */
export function podarFontesDaPagina(doc, propriedades) {
  const raiz = doc.documentElement;
  const estilo = doc.defaultView?.getComputedStyle(raiz);
  if (!estilo) return;
  let presente = null;
  for (const nome of propriedades) {
    const pilha = estilo.getPropertyValue(nome).trim();
    if (!pilha) continue;
    presente ??= detectorDeFamilias(doc);
    const podada = podarPilha(pilha, presente);
    if (podada !== pilha) raiz.style.setProperty(nome, podada);
  }
}
