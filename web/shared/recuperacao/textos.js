// Texts of the recovery pages that depend on numbers: dates, ages, sizes,
// the days left before a copy is cleaned up, and the interval choices.
import { RETENCAO_MS } from './motor.js';

const DIA = 86400000;
const MINUTO = 60000;

export const ROTULOS_ORIGEM = Object.freeze({ local: 'Este computador', nuvem: 'Pasta de nuvem', ambos: 'Este computador e nuvem' });

/** Day, month, year, hours and minutes as pt-BR writes them. */
export function textoData(ms) {
  return new Date(ms).toLocaleString('pt-BR', {
    day: '2-digit', month: '2-digit', year: 'numeric', hour: '2-digit', minute: '2-digit',
  });
}

/** How long ago a copy was written. */
export function textoIdade(gravadoEm, agora) {
  const min = Math.max(0, Math.floor((agora - gravadoEm) / MINUTO));
  if (min < 1) return 'agora há pouco';
  if (min < 60) return `há ${min} min`;
  if (min < 24 * 60) return `há ${Math.floor(min / 60)} h`;
  if (min < 48 * 60) return 'há 1 dia';
  return `há ${Math.floor(min / (24 * 60))} dias`;
}

const comVirgula = (v, decimais) => v.toFixed(decimais).replace('.', ',');

/** Size of a copy in B, KB or MB with a decimal comma. */
export function textoTamanho(n) {
  if (n < 1024) return `${n} B`;
  if (n < 1048576) return `${comVirgula(n / 1024, n < 10240 ? 1 : 0)} KB`;
  return `${comVirgula(n / 1048576, n < 10485760 ? 1 : 0)} MB`;
}

/** " · será apagado em n dia(s)" when 14 days or fewer remain of the 90; else the empty text. */
export function avisoPrazo(gravadoEm, agora) {
  const restam = RETENCAO_MS / DIA - Math.floor((agora - gravadoEm) / DIA);
  if (restam > 14) return '';
  const n = Math.max(0, restam);
  return ` · será apagado em ${n} ${n === 1 ? 'dia' : 'dias'}`;
}

export const INTERVALOS = Object.freeze([10, 20, 30, 60, 120, 300]);

/** The interval choices with the current value in its sorted place: [{valor, rotulo}]. */
export function opcoesIntervalo(atual) {
  const valores = INTERVALOS.includes(atual) ? [...INTERVALOS] : [...INTERVALOS, atual].sort((a, b) => a - b);
  return valores.map((valor) => {
    if (valor < 60) return { valor, rotulo: `${valor} segundos` };
    const min = valor / 60;
    return { valor, rotulo: `${min} ${min === 1 ? 'minuto' : 'minutos'}` };
  });
}

/** "“a”, “b”, “c” e mais n" from the names of the offered copies. */
export function listaNomes(nomes) {
  const primeiros = nomes.slice(0, 3).map((n) => `“${n}”`).join(', ');
  return nomes.length > 3 ? `${primeiros} e mais ${nomes.length - 3}` : primeiros;
}

/** Failure text with the message cut to 120 characters. */
export function textoFalha(erro) {
  const msg = String(erro?.message ?? erro ?? '').trim();
  return `Não foi possível concluir: ${msg.slice(0, 120)}`;
}
