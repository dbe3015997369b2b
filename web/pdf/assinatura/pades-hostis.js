// Test support: crafted PDF files and stamp options that once made the signer
// write a broken update, throw an English error or walk without end, each
// with what signing it must give. Run by the Node tests and, bundled into a
// page, inside the real web view, whose stack and cryptography differ.

import { deLatin1, latin1 } from './der.js';
import { perfilPorId } from './perfis.js';
import { assinarPdf } from './pades.js';
import { LeitorPdf, CadeiaPdf, DicionarioPdf } from '../leitor-pdf/index.js';
import { documento } from '../fixtures/pdfs-de-teste.js';

const AGORA = new Date('2026-12-14T15:30:00Z');
const CAMPOS = 20000;
const NIVEIS = 20000;
// a number past the largest double: the reader gives Infinity for it
const ENORME = `1${'0'.repeat(400)}`;
const LONGE = `1${'0'.repeat(306)}`;

const comTrailer = (bytes, de, para) => deLatin1(latin1(bytes).replace(de, para));
const trailerCom = (extra) => comTrailer(documento(), '/Root 1 0 R', `/Root 1 0 R${extra}`);
const comSize = (valor) => comTrailer(documento(), /\/Size \d+/, `/Size ${valor}`);

function camposNumerados() {
  const campos = Array.from({ length: CAMPOS }, (_, i) => `<</T(Assinatura${i + 1})/FT/Tx>>`).join('');
  return documento({ catalogo: `/AcroForm<</Fields[${campos}]>>` });
}

// fields nested through /Kids far below the levels any walk visits
function camposAninhados() {
  const extras = { 20: '<</Fields[30 0 R]>>' };
  for (let i = 0; i < NIVEIS; i++) extras[30 + i] = `<</T(n${i})/Kids[${31 + i} 0 R]>>`;
  extras[30 + NIVEIS] = '<</FT/Sig/V<</Type/Sig/Reference[<</TransformMethod/DocMDP/TransformParams<</P 1>>>>]>>>>';
  return documento({ catalogo: '/AcroForm 20 0 R', extras });
}

function certificadoNivel1() {
  return documento({
    catalogo: '/AcroForm<</Fields[21 0 R]/SigFlags 3>>/Perms<</DocMDP 22 0 R>>',
    extras: {
      21: '<</FT/Sig/T(Certificacao)/V 22 0 R/Type/Annot/Subtype/Widget/Rect[0 0 0 0]/P 6 0 R>>',
      22: '<</Type/Sig/Reference[<</Type/SigRef/TransformMethod/DocMDP/TransformParams<</P 1/V/1.2>>>>]/Contents<00>/ByteRange[0 1 2 3]>>',
    },
  });
}

const falha = (codigo, erro) => ({ erro, codigo, tipo: 'ErroAssinatura' });
const paginaInvalida = falha('pdf', 'As medidas da página 1 deste PDF são inválidas: não dá para pôr o carimbo nela.');
// the default stamp, bottom right of an A4 page
const CANTO = [259, 36, 559, 131];

/**
 * Each case: `arquivo` () → bytes, `perfil` (id), `opcoes` (of assinarPdf
 * besides the date) and `esperado`: the read-back summary of the signed
 * file (see `assinarCaso`) or the error as plain data.
 */
export const CASOS_ASSINATURA_HOSTIS = [
  {
    nome: 'trailer /Size with a fraction',
    arquivo: () => comSize('7.5'),
    esperado: { primeiro: 7, campo: 'Assinatura1', rect: CANTO, sigFlags: 3, campos: 1, anotacoes: 1 },
  },
  {
    nome: 'trailer /Size beyond the largest number',
    arquivo: () => comSize(ENORME),
    esperado: { primeiro: 7, campo: 'Assinatura1', rect: CANTO, sigFlags: 3, campos: 1, anotacoes: 1 },
  },
  {
    nome: 'trailer /Size beyond the format\'s limit of objects',
    arquivo: () => comSize('3000000000'),
    esperado: { primeiro: 7, campo: 'Assinatura1', rect: CANTO, sigFlags: 3, campos: 1, anotacoes: 1 },
  },
  {
    nome: 'a cross-reference entry numbered beyond what readers reach',
    arquivo: () => comTrailer(comSize('7'), 'trailer', '9007199254740990 1\n0000000000 65535 f \ntrailer'),
    esperado: { primeiro: 7, campo: 'Assinatura1', rect: CANTO, sigFlags: 3, campos: 1, anotacoes: 1 },
  },
  {
    nome: '/SigFlags beyond 32 bits, /Fields, /Annots and /Extensions of the wrong kinds',
    arquivo: () => documento({ catalogo: `/AcroForm<</Fields 5/SigFlags ${ENORME}/DR 3>>/Extensions 7/Version/abc`, pagina: '/Annots<</A 1>>' }),
    esperado: { primeiro: 7, campo: 'Assinatura1', rect: CANTO, sigFlags: 3, campos: 1, anotacoes: 1 },
  },
  {
    nome: `${CAMPOS} fields already named Assinatura1 onwards`,
    arquivo: camposNumerados,
    esperado: { primeiro: 7, campo: `Assinatura${CAMPOS + 1}`, rect: CANTO, sigFlags: 3, campos: CAMPOS + 1, anotacoes: 1 },
  },
  {
    nome: `a certified field nested ${NIVEIS} levels down through /Kids`,
    arquivo: camposAninhados,
    esperado: { primeiro: 30 + NIVEIS + 1, campo: 'Assinatura1', rect: CANTO, sigFlags: 3, campos: 2, anotacoes: 1 },
  },
  {
    // the page is rewritten with the signature, and its number cannot be written back
    nome: '/Rotate beyond the largest number',
    arquivo: () => documento({ pagina: `/Rotate ${ENORME}` }),
    esperado: falha('pdf', 'Número inválido para o PDF.'),
  },
  {
    nome: 'page box wider than the largest number',
    arquivo: () => documento({ pagina: `/MediaBox[-${LONGE}0 0 ${LONGE}0 842]` }),
    esperado: paginaInvalida,
  },
  {
    nome: 'page box so far out that the stamp is lost in rounding',
    arquivo: () => documento({ pagina: `/MediaBox[0 0 ${LONGE} ${LONGE}]` }),
    esperado: paginaInvalida,
  },
  {
    nome: 'page box so far out, invisible signature',
    arquivo: () => documento({ pagina: `/MediaBox[0 0 ${LONGE} ${LONGE}]` }),
    opcoes: { carimbo: null },
    esperado: { primeiro: 7, campo: 'Assinatura1', rect: [0, 0, 0, 0], sigFlags: 3, campos: 1, anotacoes: 1 },
  },
  {
    nome: 'stamp options that are no numbers or far off the page',
    arquivo: () => documento({ paginas: 2 }),
    opcoes: { carimbo: { pagina: Infinity, largura: 1e300, altura: -Infinity, retangulo: { pagina: 1, esquerda: -1e300, topo: 1e300, largura: Number.NaN } } },
    esperado: { primeiro: 8, campo: 'Assinatura1', rect: [0, 747, 300, 842], sigFlags: 3, campos: 1, anotacoes: 1 },
  },
  {
    nome: 'certified against any change',
    arquivo: certificadoNivel1,
    esperado: falha('docmdp', 'Este PDF foi assinado com certificação que proíbe qualquer alteração (DocMDP nível 1): não dá para acrescentar assinatura.'),
  },
  {
    nome: 'encrypted',
    arquivo: () => trailerCom('/Encrypt<</Filter/Standard/V 2/R 3>>'),
    esperado: falha('pdf-criptografado', 'Este PDF é protegido por senha/criptografia. Remova a proteção antes de assinar.'),
  },
  {
    nome: 'not a PDF',
    arquivo: () => deLatin1('PK\x03\x04 uma planilha'),
    esperado: falha('pdf', 'O arquivo não é um PDF.'),
  },
];

/**
 * Signs one case and reads the result back: {resumo, bytes}. `resumo` is
 * the error as plain data, or {primeiro (the update's first object number),
 * campo, rect, sigFlags, campos (fields of the form), anotacoes (of the
 * widget's page)}, after checking that the input is kept as the prefix.
 */
export async function assinarCaso(caso, assinador) {
  const entrada = caso.arquivo();
  let saida;
  try {
    saida = await assinarPdf(entrada, perfilPorId(caso.perfil ?? 'pdf-pades'), assinador, { agora: AGORA, carimbo: {}, ...caso.opcoes });
  } catch (e) {
    return { resumo: { erro: e?.message, codigo: e?.code, tipo: e?.name } };
  }
  for (let i = 0; i < entrada.length; i++) if (saida[i] !== entrada[i]) return { resumo: { erro: `byte ${i} of the input changed` } };
  const atualizacao = latin1(saida.subarray(entrada.length));
  if (/NaN|Infinity|e[+-]\d/.test(atualizacao.replace(/stream\n[\s\S]*?\nendstream/g, ''))) return { resumo: { erro: 'a number that is no number was written' } };
  const leitor = new LeitorPdf(saida);
  const form = leitor.resolver(leitor.raiz.get('AcroForm'));
  const campos = leitor.resolver(form.get('Fields'));
  const widget = leitor.resolver(campos[campos.length - 1]);
  const pagina = leitor.resolver(widget.get('P'));
  const nome = leitor.resolver(widget.get('T'));
  return {
    resumo: {
      primeiro: Number(/^\n(\d+) 0 obj\n/.exec(atualizacao)?.[1]),
      campo: nome instanceof CadeiaPdf ? latin1(nome.bytes) : null,
      rect: widget.get('Rect'),
      sigFlags: form.get('SigFlags'),
      campos: campos.length,
      anotacoes: pagina instanceof DicionarioPdf ? leitor.resolver(pagina.get('Annots')).length : null,
    },
    bytes: saida,
  };
}
