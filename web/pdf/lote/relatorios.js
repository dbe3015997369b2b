// The signing reports of a run (`ResultadoLote`): the summary rows both
// formats share, the CSV report (UTF-8 with byte-order mark, CR LF, ";"),
// and the result of one signed document turned into a one-item run.
//
// A CSV field that starts with "=", "+", "-", "@", a tab or CR would become a
// formula when the report is opened in a spreadsheet (a file named
// "=HYPERLINK(…).pdf", a holder "@SOMA"): such a field gets a leading
// apostrophe before the quoting.

import { formatarData } from '../dialogos/servicos.js';

const dois = (n) => String(n).padStart(2, '0');
const valida = (d) => d instanceof Date && Number.isFinite(d.getTime());

/** dd/mm/yyyy of a date in local time; "" for a missing or invalid one. */
export function dataRelatorio(d) {
  return valida(d) ? formatarData(d) : '';
}

/** dd/mm/yyyy HH:MM:SS of a date in local time; "" for a missing or invalid one. */
export function dataHoraRelatorio(d) {
  return valida(d) ? `${dataRelatorio(d)} ${dois(d.getHours())}:${dois(d.getMinutes())}:${dois(d.getSeconds())}` : '';
}

/**
 * A duration for the reports: "12,4 s" under a minute, "1 min 5 s" from
 * one minute on (seconds rounded first: 59,96 s is "1 min 0 s").
 */
export function duracaoRelatorio(ms) {
  const m = Number.isFinite(ms) && ms > 0 ? ms : 0;
  const s = Math.round(m / 1000);
  if (s >= 60) return `${Math.floor(s / 60)} min ${s % 60} s`;
  return `${(m / 1000).toFixed(1).replace('.', ',')} s`;
}

const contagem = (n) => (Number.isFinite(n) ? n : 0);

/**
 * The summary rows [label, value] of a run, in report order; "Carimbo
 * sobre conteúdo" only when some item has a stamp position.
 */
export function linhasDeResumo(resultado, { revelarDocumento = false } = {}) {
  const c = resultado.certificado ?? {};
  let certificado = c.titular ?? '';
  if (c.documento) certificado += ` — ${c.documento.rotulo} ${revelarDocumento ? c.documento.valor : c.documento.mascarado}`;
  const linhas = [
    ['Data e hora', dataHoraRelatorio(resultado.fim)],
    ['Certificado', certificado],
    ['Tipo / emissor', `${c.tipo ? `${c.tipo} — ` : ''}${c.emissor ?? ''}`],
    ['Nº de série', c.serieCompleta ?? ''],
    ['Validade', `${dataRelatorio(c.validoDe)} a ${dataRelatorio(c.validoAte)}`],
    ['Tipo de assinatura', resultado.perfil ?? ''],
    ['Resumo (hash)', resultado.hash ?? ''],
    ['Pasta de saída', resultado.destino ?? ''],
  ];
  if (resultado.itens.some((i) => i.posicao)) {
    const n = contagem(resultado.comSobreposicao);
    linhas.push(['Carimbo sobre conteúdo', n > 0
      ? `${n} documento(s) com aviso de sobreposição (veja a coluna “Aviso do carimbo”)`
      : 'nenhum documento com aviso de sobreposição']);
  }
  let texto = `${contagem(resultado.assinados)} assinado(s), ${contagem(resultado.ignorados)} ignorado(s), ${contagem(resultado.erros)} com erro`;
  if (contagem(resultado.naoProcessados) > 0) texto += `, ${resultado.naoProcessados} não processado(s) (lote cancelado)`;
  linhas.push(['Resultado', `${texto} — ${duracaoRelatorio(resultado.duracaoMs)}`]);
  return linhas;
}

/** The stamp warning of an item as the reports write it. */
export function avisoDoCarimbo(item) {
  if (item.sobreposicao === true) return `SOBREPÕE CONTEÚDO${item.avisoPosicao ? `: ${item.avisoPosicao}` : ''}`;
  return item.avisoPosicao ?? '';
}

/**
 * One CSV field: a leading apostrophe before "=", "+", "-", "@", tab or CR;
 * wrapped in double quotes (inner ones doubled) when it holds ";", a double
 * quote, CR or LF.
 */
export function campoCsv(valor) {
  let texto = String(valor ?? '');
  if (/^[=+\-@\t\r]/.test(texto)) texto = `'${texto}`;
  return /[;"\r\n]/.test(texto) ? `"${texto.replace(/"/g, '""')}"` : texto;
}

const COLUNAS = Object.freeze([
  'Arquivo', 'Resultado', 'Mensagem', 'SHA-256 do original', 'SHA-256 do assinado', 'Arquivo de saída',
  'Tamanho original (bytes)', 'Tamanho assinado (bytes)', 'Posição do carimbo', 'Aviso do carimbo',
]);

const inteiro = (n) => (Number.isFinite(n) ? String(Math.round(n)) : '0');

/** The bytes of the CSV report of a run. */
export function relatorioCsv(resultado, opcoes = {}) {
  const linhas = ['Relatório do lote de assinaturas — Corvalindo PDF e Selarium'];
  for (const [rotulo, valor] of linhasDeResumo(resultado, opcoes)) linhas.push(`${campoCsv(rotulo)};${campoCsv(valor)}`);
  linhas.push('', COLUNAS.join(';'));
  for (const i of resultado.itens) {
    linhas.push([
      i.caminhoRelativo || i.nome, i.estado, i.mensagem, i.sha256Original ?? '', i.sha256Assinado ?? '', i.saida ?? '',
      inteiro(i.tamanhoOriginal), i.tamanhoAssinado ? inteiro(i.tamanhoAssinado) : '', i.posicao ?? '', avisoDoCarimbo(i),
    ].map(campoCsv).join(';'));
  }
  const texto = new TextEncoder().encode(linhas.map((l) => `${l}\r\n`).join(''));
  const saida = new Uint8Array(texto.length + 3);
  saida.set([0xef, 0xbb, 0xbf]);
  saida.set(texto, 3);
  return saida;
}

/**
 * A run of one item from the record of one signed document (`RegistroAssinatura`).
 */
export function resultadoDeDocumento(registro) {
  return {
    itens: [{
      nome: registro.nome,
      caminhoRelativo: registro.nome,
      estado: 'assinado',
      mensagem: 'assinado',
      tamanhoOriginal: registro.tamanhoOriginal,
      ms: 0,
      sha256Original: registro.sha256Original,
      sha256Assinado: registro.sha256Assinado,
      saida: registro.saida,
      tamanhoAssinado: registro.tamanhoAssinado,
    }],
    total: 1,
    assinados: 1,
    ignorados: 0,
    erros: 0,
    naoProcessados: 0,
    cancelado: false,
    inicio: registro.quando,
    fim: registro.quando,
    duracaoMs: 0,
    perfil: registro.perfil,
    perfilId: registro.perfilId,
    certificado: registro.certificado,
    destino: registro.destino,
    hash: registro.hash,
    comSobreposicao: 0,
  };
}
