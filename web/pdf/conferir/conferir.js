// conferir/: what the verification engine found, shown to the user: the
// dialog "Conferir assinaturas" (a signed PDF, or a .p7s/.p7m with its
// original document), the box with every detail of one file, and the
// markup both share. Every text here comes from certificates and files, so
// all of it is escaped; CPF and CNPJ are shown masked unless asked.
import { choose, esc } from '../../shared/uiComum.js';
import { camadaModal } from '../../shared/caixas.js';
import { isDesktop, openFile } from '../../shared/io.js';
import { formatarCnpj, formatarCpf, mascararCnpj, mascararCpf, nomeDoEmissor } from '../assinatura/certificado.js';
import { conferirArquivo } from '../assinatura/conferencia.js';
import { estiloAssinatura } from '../dialogos/estilo.js';
import { formatarData, formatarDataHora, mensagemErro } from '../dialogos/servicos.js';

/** Host of the official signature validator, named in the offline notes. */
export const VALIDADOR_ITI_HOST = 'validar.iti.gov.br';

export const TEXTOS = Object.freeze({
  titulo: 'Conferir assinaturas',
  nenhumArquivo: 'Nenhum arquivo escolhido',
  documentoOriginal: 'Documento original (só para .p7s destacado)',
  notaArquivo: 'PDF assinado, ou arquivo de assinatura .p7s / .p7m.',
  revelar: 'Mostrar o CPF/CNPJ completo (por padrão aparece parcialmente oculto)',
  conferindo: 'Conferindo…',
  escolha: 'Escolha o arquivo para conferir',
  notaOffline: 'Esta conferência é feita neste computador, sem internet: confere a integridade do documento, a assinatura e a cadeia '
    + 'que vem no arquivo. Não consulta revogação do certificado nem a lista oficial de raízes, e NÃO substitui o validador oficial do ITI'
    + ` (${VALIDADOR_ITI_HOST}).`,
});

const FILTRO_ASSINADO = Object.freeze([{ name: 'PDF assinado ou assinatura (.pdf, .p7s, .p7m)', ext: ['pdf', 'p7s', 'p7m'] }]);
// Any file: the desktop's dialog takes "*"; a browser picker takes no type list at all.
const FILTRO_ORIGINAL = Object.freeze([{ name: 'Documento original', ext: ['*'] }]);
const PAUSA_DIALOGO_MS = 20;

// What the two boxes add to the signing dialogs' style sheet.
const ID_ESTILO_CONFERIR = 'sgEstiloConferir';
const CSS_CONFERIR = `
.overlay .dialog.sg-conferir,.overlay .dialog.sg-caixa-conf{width:600px;max-width:96vw}
.sg-conferir .db label.sg-ck{flex-direction:row;color:inherit}
.sg-conferir [hidden]{display:none}
.sg-conf .sg-res{margin:0}
.sg-res .sg-doc{margin:2px 0}
.sg-res dd{overflow-wrap:anywhere}
`;

function estiloConferir() {
  estiloAssinatura();
  if (document.getElementById(ID_ESTILO_CONFERIR)) return;
  const estilo = document.createElement('style');
  estilo.id = ID_ESTILO_CONFERIR;
  estilo.textContent = CSS_CONFERIR;
  document.head.append(estilo);
}

const TAG_RESULTADO = Object.freeze({ ok: 'Assinatura íntegra', atencao: 'Íntegra, com observações', invalida: 'Assinatura inválida' });
const SITUACOES = new Set(['ok', 'atencao', 'invalida']);

/** The result's situation as a class name: one of the three, "invalida" for anything else. */
export const classeSituacao = (situacao) => (SITUACOES.has(situacao) ? situacao : 'invalida');

/**
 * The CPF or CNPJ of a result as shown: {rotulo, valor} in full or masked;
 * null when it has neither. The CPF wins when both are there.
 */
export function documentoDoTitular(resultado, revelar = false) {
  const cpf = resultado?.cpf;
  if (typeof cpf === 'string' && /^\d{11}$/.test(cpf)) return { rotulo: 'CPF', valor: revelar ? formatarCpf(cpf) : mascararCpf(cpf) };
  const cnpj = resultado?.cnpj;
  if (typeof cnpj === 'string' && /^\d{14}$/.test(cnpj)) return { rotulo: 'CNPJ', valor: revelar ? formatarCnpj(cnpj) : mascararCnpj(cnpj) };
  return null;
}

// A Date, a time text or milliseconds as a Date; null when it names no moment.
function comoData(valor) {
  if (valor == null || valor === '') return null;
  const d = valor instanceof Date ? valor : new Date(valor);
  return Number.isFinite(d.getTime()) ? d : null;
}

const linhaDl = (rotulo, valor) => `<dt>${esc(rotulo)}</dt><dd>${esc(valor)}</dd>`;

function tipoCertificado(r) {
  let texto = r.tipoDescricao || (r.icpBrasil ? 'ICP-Brasil' : 'Não identificado');
  if (r.icpBrasil && r.cadeia?.raizIcp) texto += ' (cadeia termina na raiz ICP-Brasil)';
  return texto;
}

function validade(r) {
  const de = comoData(r.validoDe);
  if (!de || de.getTime() === 0) return '—';
  return `${formatarData(de)} a ${formatarData(r.validoAte)}`;
}

function cadeiaTexto(cadeia) {
  const nomes = (cadeia?.nomes ?? []).filter((n) => n != null && n !== '');
  if (!nomes.length) return '—';
  return nomes.join(' → ') + (cadeia.completa ? '' : ' (incompleta)');
}

const listaAvisos = (avisos) => (avisos?.length ? `<ul>${avisos.map((a) => `<li>${esc(a)}</li>`).join('')}</ul>` : '');

/**
 * Markup of one result (index `indice` among `total`): the situation box
 * with the title, the holder's document, the details and the warnings and
 * notes. `revelar` shows the CPF/CNPJ in full.
 */
export function htmlResultado(resultado, indice, total, revelar = false) {
  const r = resultado ?? {};
  const situacao = classeSituacao(r.situacao);
  const prefixo = total > 1 ? `Assinatura ${indice + 1}: ` : '';
  const documento = documentoDoTitular(r, revelar);
  const emissor = r.emissor ? nomeDoEmissor(String(r.emissor)) : '';
  const data = comoData(r.dataDeclarada);
  // The engine's own format text already names some subfilters ("PDF padrão
  // Adobe (adbe.pkcs7.detached)"); name it once.
  const nomeFormato = r.formato ?? '';
  const formato = nomeFormato + (r.subFiltro && !nomeFormato.includes(`(${r.subFiltro})`) ? ` (${r.subFiltro})` : '');
  const linhas = [
    linhaDl('Situação', r.detalhe ?? ''),
    linhaDl('Tipo de assinatura', r.tipoAssinatura || r.formato || ''),
    linhaDl('Tipo do certificado', tipoCertificado(r)),
    linhaDl('Emitido por', emissor || '—'),
    linhaDl('Nº de série', r.serie || '—'),
    linhaDl('Validade', validade(r)),
    linhaDl('Data declarada', data ? formatarDataHora(data) : 'não informada'),
    linhaDl('Resumo / assinatura', `${r.algoritmoResumo ?? ''} / ${r.algoritmoAssinatura ?? ''}`),
    linhaDl('Formato', formato),
    linhaDl('Cadeia', cadeiaTexto(r.cadeia)),
  ];
  if (r.politica) linhas.push(linhaDl('Política', r.politica));
  const notas = r.notas?.length
    ? `<div class="nota" style="margin-top:4px">${r.notas.map((n) => esc(n)).join('<br>')}</div>` : '';
  return `<div class="sg-res ${situacao}">`
    + `<div class="tit"><span>${esc(prefixo)}${esc(r.nome ?? '')}</span><span class="tag ${situacao}">${esc(TAG_RESULTADO[situacao])}</span></div>`
    + (documento ? `<div class="sg-doc">${esc(documento.rotulo)} ${esc(documento.valor)}</div>` : '')
    + `<dl>${linhas.join('')}</dl>`
    + listaAvisos(r.avisos)
    + notas
    + '</div>';
}

/** Markup of a whole verified file: every result, the file's warnings and the offline note. */
export function htmlConferencia(conf, revelar = false) {
  const assinaturas = conf?.assinaturas ?? [];
  return assinaturas.map((r, i) => htmlResultado(r, i, assinaturas.length, revelar)).join('')
    + (conf?.avisos ?? []).map((a) => `<div class="sg-aviso">${esc(a)}</div>`).join('')
    + `<div class="nota" style="margin-top:6px">${esc(TEXTOS.notaOffline)}</div>`;
}

/** The box "Conferência: <nome>" with every result (documents always masked); answers when it closes. */
export async function mostrarConferencia(nome, conf) {
  estiloConferir();
  await choose(`Conferência: ${nome ?? ''}`,
    `<div class="sg-conf" style="max-height:62vh;overflow:auto;display:flex;flex-direction:column;gap:6px">${htmlConferencia(conf, false)}</div>`,
    [{ id: 'ok', label: 'Fechar', primary: true }],
    { classeCaixa: 'sg-caixa-conf' });
}

/** The bytes as a Uint8Array (the engine reads views). */
export const comoBytes = (bytes) => (bytes instanceof Uint8Array ? bytes : ArrayBuffer.isView(bytes)
  ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  : new Uint8Array(bytes ?? []));

const pausa = (ms) => new Promise((ok) => { setTimeout(ok, ms); });

/** True when a verified file is a .p7s whose signatures still wait for the signed document. */
export const faltaDocumento = (conf) => conf?.tipo === 'p7s' && (conf.assinaturas ?? []).some((r) => r.integridade === 'sem-documento');

/**
 * The dialog "Conferir assinaturas". `opcoes.arquivo` ({nome, bytes}) is
 * verified at once; without it the dialog opens empty and `opcoes.toast`
 * asks for a file. `opcoes.conferirArquivo` and `opcoes.openFile` replace the
 * engine and the picker (tests). Answers the dialog's element.
 */
export function abrirConferir(opcoes = {}) {
  const conferir = opcoes.conferirArquivo ?? conferirArquivo;
  const escolherArquivo = opcoes.openFile ?? openFile;
  estiloConferir();
  const c = camadaModal({ titulo: TEXTOS.titulo, classeCaixa: 'sg-dialog sg-conferir' });
  c.corpo.classList.add('sg-corpo');
  c.corpo.innerHTML = '<section><h4>Arquivo assinado</h4>'
    + `<div class="sg-lin"><span class="sg-arq" data-campo="arquivo">${esc(TEXTOS.nenhumArquivo)}</span>`
    + '<button type="button" class="sg-b" data-acao="escolher">Escolher…</button></div>'
    + `<div class="nota">${esc(TEXTOS.notaArquivo)}</div>`
    + `<div class="sg-lin" data-linha="documento" hidden><span class="sg-arq" data-campo="documento">${esc(TEXTOS.documentoOriginal)}</span>`
    + '<button type="button" class="sg-b" data-acao="documento">Escolher…</button></div></section>'
    + `<label class="sg-ck"><input type="checkbox" data-campo="revelar"> ${esc(TEXTOS.revelar)}</label>`
    + '<div class="sg-resultados" data-campo="resultados"></div>';
  const botaoFechar = c.rodape.appendChild(document.createElement('button'));
  botaoFechar.type = 'button';
  botaoFechar.textContent = 'Fechar';
  const campo = (nome) => c.corpo.querySelector(`[data-campo="${nome}"]`);
  const linhaDocumento = c.corpo.querySelector('[data-linha="documento"]');
  const resultados = campo('resultados');
  const revelar = campo('revelar');

  const estado = { arquivo: null, documento: null, conf: null, vez: 0, aberto: true };

  const desenharResultado = () => {
    if (estado.conf) resultados.innerHTML = htmlConferencia(estado.conf, revelar.checked);
  };

  async function verificar() {
    // Only the newest check may fill the results: an older, slower one
    // finishing later would show its file's verdict under the new name.
    const vez = ++estado.vez;
    const { arquivo, documento } = estado;
    estado.conf = null;
    resultados.innerHTML = `<div class="nota">${esc(TEXTOS.conferindo)}</div>`;
    await pausa(PAUSA_DIALOGO_MS);
    let conf;
    try {
      conf = await conferir(arquivo.nome, comoBytes(arquivo.bytes), documento ? comoBytes(documento.bytes) : undefined);
    } catch (e) {
      if (vez !== estado.vez) return;
      resultados.innerHTML = `<div class="sg-erro">${esc(mensagemErro(e))}</div>`;
      linhaDocumento.hidden = true;
      return;
    }
    if (vez !== estado.vez) return;
    estado.conf = conf;
    desenharResultado();
    linhaDocumento.hidden = !faltaDocumento(conf);
  }

  function definirArquivo(nome, bytes) {
    estado.arquivo = { nome: String(nome ?? ''), bytes };
    estado.documento = null;
    campo('arquivo').textContent = estado.arquivo.nome;
    campo('documento').textContent = TEXTOS.documentoOriginal;
    return verificar();
  }

  async function escolher(filtros) {
    try {
      return await escolherArquivo(filtros);
    } catch (e) {
      // The chosen file could not be read: say so where the results go.
      const detalhe = e != null && typeof e.message === 'string' ? e.message : String(e);
      resultados.innerHTML = `<div class="sg-erro">${esc(`Não foi possível ler o arquivo: ${detalhe}`)}</div>`;
      return null;
    }
  }

  c.corpo.addEventListener('click', async (e) => {
    const botao = e.target.closest('[data-acao]');
    if (!botao) return;
    if (botao.dataset.acao === 'escolher') {
      const ref = await escolher(FILTRO_ASSINADO);
      if (ref && estado.aberto) await definirArquivo(ref.name, ref.data);
    } else if (botao.dataset.acao === 'documento') {
      if (!estado.arquivo) return;
      const ref = await escolher(isDesktop ? FILTRO_ORIGINAL : []);
      if (!ref || !estado.aberto) return;
      estado.documento = { nome: ref.name, bytes: ref.data };
      campo('documento').textContent = String(ref.name ?? '');
      await verificar();
    }
  });
  revelar.addEventListener('change', desenharResultado);

  const fechar = () => {
    estado.aberto = false;
    estado.vez++;
    c.remover();
  };
  c.fechar.addEventListener('click', fechar);
  botaoFechar.addEventListener('click', fechar);
  c.aoEscapar = fechar;
  c.mostrar();

  if (opcoes.arquivo) {
    definirArquivo(opcoes.arquivo.nome, opcoes.arquivo.bytes);
  } else {
    opcoes.toast?.(TEXTOS.escolha);
  }
  return c.el;
}
