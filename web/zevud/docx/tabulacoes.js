// Header and footer paragraphs laid out with tab stops (left text, centred
// title, page number on the right) become a borderless one-row table, which
// the page view lays out without the tab stops.

const TIPOS_ALINHAMENTO = { center: 'center', right: 'right', end: 'right' };

/**
 * In a header or footer, a paragraph with tab stops whose tab-separated
 * pieces are not all left-aligned becomes a borderless one-row table.
 */
export function dividirPorTabulacoes(no, resolvido, ctx) {
  const paradas = new Map();
  for (const t of resolvido.tabs ?? []) {
    if (t.type === 'clear') paradas.delete(t.pos);
    else paradas.set(t.pos, t.type);
  }
  if (paradas.size === 0) return null;
  const ordenadas = [...paradas.entries()].sort((a, b) => a[0] - b[0]).filter(([, tipo]) => tipo !== 'bar');
  const pecas = [[]];
  for (const n of no.content ?? []) {
    if (n.type !== 'text' || !n.text.includes('\t')) {
      pecas[pecas.length - 1].push(n);
      continue;
    }
    n.text.split('\t').forEach((parte, i) => {
      if (i > 0) pecas.push([]);
      if (parte !== '') pecas[pecas.length - 1].push({ ...n, text: parte });
    });
  }
  if (pecas.length < 2) return null;
  const alinhamentos = pecas.map((_, i) => (i === 0 ? 'left' : TIPOS_ALINHAMENTO[ordenadas[i - 1]?.[1]] ?? 'left'));
  if (alinhamentos.every((a) => a === 'left')) return null;
  const larguras = largurasDasPecas(alinhamentos, ordenadas, ctx.contentPx);
  const { indentLeftCm, indentRightCm, indentFirstCm, textAlign, ...base } = no.attrs;
  const celulas = pecas.map((conteudo, i) => {
    const attrs = { ...base };
    if (alinhamentos[i] !== 'left') attrs.textAlign = alinhamentos[i];
    const paragrafo = { type: no.type, attrs };
    if (conteudo.length > 0) paragrafo.content = conteudo;
    return {
      type: 'tableCell',
      attrs: { colspan: 1, rowspan: 1, colwidth: [larguras[i]], shade: null, valign: null },
      content: [paragrafo],
    };
  });
  return { type: 'table', attrs: { borders: 'none' }, content: [{ type: 'tableRow', content: celulas }] };
}

function largurasDasPecas(alinhamentos, paradas, contentPx) {
  const n = alinhamentos.length;
  const s1 = paradas[0]?.[0] ?? 0;
  const s2 = paradas[1]?.[0] ?? 0;
  let larguras;
  if (n === 3 && alinhamentos[1] === 'center' && alinhamentos[2] === 'right' && s1 > 0 && s1 < s2) {
    const c = s1 / 15;
    const r = Math.min(s2 / 15, contentPx);
    const d = Math.min(c, r - c) / 3;
    larguras = [c - d, 2 * d, r - c - d];
  } else {
    const ultima = paradas[n - 2]?.[0] ?? 0;
    const w = alinhamentos[n - 1] === 'right' && ultima > 0 ? Math.min(ultima / 15, contentPx) : contentPx;
    larguras = alinhamentos.map(() => w / n);
  }
  return larguras.map((v) => Math.max(20, Math.round(v)));
}
