// The quick look at a PDF before signing it: page count, whether a
// signature field already holds a signature, and the strictest DocMDP
// permission in force (certification signatures).

import { ErroAssinatura } from './der.js';
import { LeitorPdf, DicionarioPdf, NomePdf, RefPdf } from '../leitor-pdf/index.js';

const MENSAGENS = Object.freeze({
  naoPdf: 'O arquivo não é um PDF.',
  corrompido: 'PDF corrompido ou em formato que não consegui ler.',
  docMdp: 'Este PDF foi assinado com certificação que proíbe qualquer alteração (DocMDP nível 1): não dá para acrescentar assinatura.',
});

// Levels of fields below the top-level ones that are still visited.
const PROFUNDIDADE_CAMPOS = 8;

/**
 * The DocMDP permission (1, 2 or 3) that one signature dictionary (or a
 * reference to it) sets, 0 when it sets none. A DocMDP reference without a
 * /P counts as 2.
 */
export function nivelDocMdp(leitor, assinatura) {
  const dic = leitor.resolver(assinatura);
  if (!(dic instanceof DicionarioPdf)) return 0;
  const referencias = leitor.resolver(dic.get('Reference'));
  if (!Array.isArray(referencias)) return 0;
  for (const item of referencias) {
    const ref = leitor.resolver(item);
    if (!(ref instanceof DicionarioPdf)) continue;
    const metodo = leitor.resolver(ref.get('TransformMethod'));
    if (!(metodo instanceof NomePdf) || metodo.n !== 'DocMDP') continue;
    const parametros = leitor.resolver(ref.get('TransformParams'));
    const p = parametros instanceof DicionarioPdf ? leitor.resolver(parametros.get('P')) : undefined;
    return typeof p === 'number' && Number.isFinite(p) ? p : 2;
  }
  return 0;
}

// The smaller of two non-zero levels; a non-zero level wins over 0.
function combinar(atual, nivel) {
  if (!nivel) return atual;
  return atual ? Math.min(atual, nivel) : nivel;
}

const ehNome = (v, n) => v instanceof NomePdf && v.n === n;

/**
 * {jaAssinado, docMdp} of a document: /Perms /DocMDP of the catalog and
 * every signature field of the form down to eight levels below the top.
 * Each referenced node is visited once, so shared /Kids cannot multiply the
 * walk. Reader failures pass through.
 */
export function estadoAssinaturas(leitor) {
  let docMdp = 0;
  let jaAssinado = false;
  const raiz = leitor.raiz;
  const perms = leitor.resolver(raiz.get('Perms'));
  if (perms instanceof DicionarioPdf) {
    const certificacao = leitor.resolver(perms.get('DocMDP'));
    if (certificacao instanceof DicionarioPdf) docMdp = combinar(docMdp, nivelDocMdp(leitor, certificacao) || 2);
  }
  const form = leitor.resolver(raiz.get('AcroForm'));
  const campos = form instanceof DicionarioPdf ? leitor.resolver(form.get('Fields')) : undefined;
  if (!Array.isArray(campos)) return { jaAssinado, docMdp };
  const vistos = new Set();
  const pilha = campos.map((c) => [c, 0]);
  while (pilha.length > 0) {
    const [item, nivel] = pilha.pop();
    if (item instanceof RefPdf) {
      if (vistos.has(item.num)) continue;
      vistos.add(item.num);
    }
    const no = leitor.resolver(item);
    if (!(no instanceof DicionarioPdf)) continue;
    const valor = leitor.resolver(no.get('V'));
    if (ehNome(leitor.resolver(no.get('FT')), 'Sig') && valor instanceof DicionarioPdf) {
      jaAssinado = true;
      docMdp = combinar(docMdp, nivelDocMdp(leitor, valor));
    }
    const filhos = leitor.resolver(no.get('Kids'));
    if (nivel < PROFUNDIDADE_CAMPOS && Array.isArray(filhos)) for (const f of filhos) pilha.push([f, nivel + 1]);
  }
  return { jaAssinado, docMdp };
}

/** The refusal of a document certified against any change. */
export function erroDocMdp() {
  return new ErroAssinatura('docmdp', MENSAGENS.docMdp);
}

/**
 * {paginas, jaAssinado, docMdp} of a PDF file. Fails with `ErroAssinatura`
 * "pdf" (unreadable) or "pdf-criptografado".
 */
export function inspecionarPdf(bytes) {
  let leitor;
  try {
    leitor = new LeitorPdf(bytes);
  } catch (e) {
    if (e?.code === 'pdf-criptografado') throw e;
    if (e instanceof ErroAssinatura) {
      if (e.message === MENSAGENS.naoPdf) throw new ErroAssinatura('pdf', MENSAGENS.naoPdf);
      throw new ErroAssinatura('pdf', `PDF corrompido ou em formato que não consegui ler: ${e.message}`);
    }
    throw new ErroAssinatura('pdf', MENSAGENS.corrompido);
  }
  try {
    const paginas = leitor.totalPaginas();
    return { paginas, ...estadoAssinaturas(leitor) };
  } catch (e) {
    if (e?.code === 'pdf-criptografado') throw e;
    throw new ErroAssinatura('pdf', MENSAGENS.corrompido);
  }
}
