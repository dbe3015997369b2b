// Small services the signing dialogs, the viewer and the document handling
// share: the texts of dates, sizes and durations, the user text and the
// technical text of an error, and the file-type filter of certificate files.
import { ErroAssinatura } from '../assinatura/der.js';
import { tamanhoArquivo } from '../../shared/io.js';

export { lerPreferencia, gravarPreferencia } from '../documentos/preferencias.js';

/** The picker filter of certificate files. */
export const FILTRO_PFX = Object.freeze([Object.freeze({ name: 'Certificado digital A1 (.pfx, .p12)', ext: Object.freeze(['pfx', 'p12']) })]);

const dois = (n) => String(n).padStart(2, '0');

// A date, a time text or a number of milliseconds as a Date; null when it does not name a moment.
function comoData(valor) {
  if (valor == null || valor === '') return null;
  const d = valor instanceof Date ? valor : new Date(valor);
  return Number.isFinite(d.getTime()) ? d : null;
}

/** dd/mm/yyyy in local time; '' for anything that is not a date. */
export function formatarData(data) {
  const d = comoData(data);
  return d ? `${dois(d.getDate())}/${dois(d.getMonth() + 1)}/${d.getFullYear()}` : '';
}

/** Date and time as the platform writes them for pt-BR; '' for anything that is not a date. */
export function formatarDataHora(data) {
  const d = comoData(data);
  return d ? d.toLocaleString('pt-BR') : '';
}

/** "12 KB" (never below 1 KB) under 1 MiB, else "3,5 MB". */
export const tamanhoLegivel = tamanhoArquivo;

/** "59 s", "1 min 0 s", "1 h 0 min". */
export function duracaoLegivel(ms) {
  const n = Number(ms);
  const s = Math.max(0, Math.round(Number.isFinite(n) ? n / 1000 : 0));
  if (s >= 3600) return `${Math.floor(s / 3600)} h ${Math.floor((s % 3600) / 60)} min`;
  if (s >= 60) return `${Math.floor(s / 60)} min ${s % 60} s`;
  return `${s} s`;
}

const textoDoErro = (erro) => {
  if (erro != null && typeof erro === 'object' && erro.message != null && erro.message !== '') return String(erro.message);
  return String(erro);
};

/** The text an error shows to the user. */
export function mensagemErro(erro) {
  if (erro instanceof ErroAssinatura) return erro.message;
  const texto = textoDoErro(erro);
  if (/subtle|crypto/i.test(texto)) return 'Este computador não oferece a criptografia necessária (WebCrypto).';
  return `Não foi possível concluir: ${texto}`;
}

/** The technical text of an error for a report: step, name [code]: message, five lines of trace. */
export function detalhesErro(erro, etapa) {
  const partes = [];
  if (etapa) partes.push(`Etapa: ${etapa}`);
  const objeto = erro != null && typeof erro === 'object';
  const nome = objeto && erro.name ? String(erro.name) : 'Erro';
  const codigo = objeto && erro.code != null && erro.code !== '' ? ` [${erro.code}]` : '';
  partes.push(`${nome}${codigo}: ${textoDoErro(erro)}`);
  if (objeto && typeof erro.stack === 'string' && erro.stack) partes.push(erro.stack.split('\n').slice(0, 5).join('\n'));
  return partes.join('\n');
}
