// Dialogs of the PDF export: the options dialog with its remembered choices,
// the progress box, and the message box in the same style. They sit above
// every other layer of the page (2400), below the toast.
import { esc } from './marcacao.js';
import { camadaModal, choose as chooseComum, dialog } from './caixas.js';

/** Local-storage key of the remembered export choices. */
export const CHAVE_OPCOES = 'corvalindo.pdf.opcoes';
const ID_ESTILO = 'pdf-dialogos-estilo';

const ESTILO = `
.overlay.pdf-overlay { z-index: 2400; }
.overlay .dialog.pdf-dialog { width: 480px; max-width: 94vw; box-sizing: border-box; }
.overlay .dialog.pdf-progresso { width: 420px; min-width: 0; max-width: 94vw; }
.pdf-dialog .db fieldset { border: 1px solid var(--ribbon-line, #d6d6d6); margin: 0; padding: 6px 12px 10px; display: flex; flex-direction: column; gap: 6px; }
.pdf-dialog .db legend { color: var(--accent, #2b579a); font-weight: 600; padding: 0 4px; }
.pdf-dialog .db label.pdf-opcao { flex-direction: row; align-items: flex-start; gap: 6px; color: var(--text, #262626); }
.pdf-dialog .db label.pdf-opcao input { margin: 2px 0 0; }
.pdf-dialog .db label.pdf-opcao.pdf-desligada { opacity: .45; }
.pdf-dialog .db .pdf-nota { display: block; color: var(--label, #444); font-size: 11px; }
.pdf-dialog .db .pdf-intervalo { display: flex; align-items: center; gap: 6px; }
.pdf-dialog .db .pdf-intervalo input[type=number] { width: 64px; }
.pdf-dialog .db .pdf-limite { display: flex; align-items: center; gap: 6px; flex-wrap: wrap; }
.pdf-dialog .db .pdf-limite input[inputmode=decimal] { width: 72px; }
.pdf-dialog .db .pdf-limite input[aria-invalid=true] { border-color: #c50f1f; }
.pdf-dialog .db .pdf-erro { flex-basis: 100%; color: #8a1f27; font-size: 11px; }
.pdf-dialog .db .pdf-recuo { margin-left: 20px; }
.pdf-dialog .pdf-aviso { color: #5c4a00; background: #fff4ce; border: 1px solid #e8d9a0; padding: 6px 10px; }
.pdf-progresso .pdf-barra { height: 10px; box-sizing: border-box; background: var(--ribbon-bg, #f3f3f3); border: 1px solid var(--ribbon-line, #d6d6d6); }
.pdf-progresso .pdf-barra > div { height: 100%; width: 2%; background: var(--accent, #2b579a); }
`;

function instalarEstilo() {
  if (document.getElementById(ID_ESTILO)) return;
  const estilo = document.createElement('style');
  estilo.id = ID_ESTILO;
  estilo.textContent = ESTILO;
  document.head.append(estilo);
}

// The module's layer and box, on top of the shared look.
const ESTILO_MODULO = Object.freeze({ classeCamada: 'pdf-overlay', classeCaixa: 'pdf-dialog' });

/**
 * Message box as in the shared `choose`, drawn in this module's style (the
 * 480-pixel box at the 2400 layer). Resolves to the pressed button's id, or
 * null when closed.
 * @param {string} titulo
 * @param {string} corpo markup, inserted unescaped
 * @param {{id: string, label: string, primary?: boolean}[]} botoes
 * @returns {Promise<string|null>}
 */
export function choose(titulo, corpo, botoes) {
  instalarEstilo();
  return chooseComum(titulo, corpo, botoes, ESTILO_MODULO);
}

const QUALIDADES = ['padrao', 'reduzido'];

/**
 * The remembered choices {qualidade, cinza, limiteMB}, each only when it is
 * valid; {} when nothing usable is stored.
 */
export function lerOpcoesLembradas(armazenamento = globalThis.localStorage) {
  let salvo;
  try {
    salvo = JSON.parse(armazenamento?.getItem(CHAVE_OPCOES) ?? 'null');
  } catch {
    return {};
  }
  if (!salvo || typeof salvo !== 'object') return {};
  const opcoes = {};
  if (QUALIDADES.includes(salvo.qualidade)) opcoes.qualidade = salvo.qualidade;
  if (typeof salvo.cinza === 'boolean') opcoes.cinza = salvo.cinza;
  if (Number.isFinite(salvo.limiteMB) && salvo.limiteMB >= 0) opcoes.limiteMB = salvo.limiteMB;
  return opcoes;
}

function lembrarOpcoes(opcoes, armazenamento = globalThis.localStorage) {
  try {
    armazenamento?.setItem(CHAVE_OPCOES, JSON.stringify(opcoes));
  } catch {
    // Storage full or refused: the choice is simply not remembered.
  }
}

/**
 * The page range of the "De … até …" choice: rounded, an empty or zero start
 * reads 1 and an empty or zero end the total, both held within 1..total and
 * swapped when the start is after the end.
 * @returns {{de: number, ate: number}}
 */
export function normalizarIntervalo(deTexto, ateTexto, total) {
  const ler = (texto, padrao) => {
    const n = Math.round(Number(String(texto ?? '').trim().replace(',', '.')));
    return Number.isFinite(n) && n !== 0 ? n : padrao;
  };
  const limitar = (n) => Math.min(Math.max(n, 1), Math.max(1, total));
  let de = limitar(ler(deTexto, 1));
  let ate = limitar(ler(ateTexto, total));
  if (de > ate) [de, ate] = [ate, de];
  return { de, ate };
}

// A size in MB as people type it: "1,5" or "1.5", "10", ",5"; nothing else.
const NUMERO_DECIMAL = /^(\d+([.,]\d*)?|[.,]\d+)$/;
export const AVISO_LIMITE = 'Informe um número, por exemplo 1,5.';

/**
 * The size limit in MB from what was typed: a decimal comma or point is
 * accepted and an empty field reads 0 (no limit); null when the text is not
 * a number of at least 0.
 * @returns {number|null}
 */
export function lerLimiteMB(texto) {
  const t = String(texto ?? '').trim();
  if (t === '') return 0;
  if (!NUMERO_DECIMAL.test(t)) return null;
  const n = Number(t.replace(',', '.'));
  return Number.isFinite(n) ? n : null;
}

// The remembered limit written back into the field, with a decimal comma.
const limiteComoTexto = (n) => String(n).replace('.', ',');

const serie = { proximo: 1 };

/**
 * The "Exportar como PDF" dialog.
 * @param {{total: number, atual: number}} paginas page count and current page
 * @param {string} titulo document title, passed through to the result
 * @returns {Promise<{qualidade: string, cinza: boolean, intervalo: object, limiteMB: number, titulo: string, autor: string}|null>}
 *   the chosen `OpcoesPdf`, or null when cancelled
 */
export function dialogoExportarPdf({ total, atual }, titulo = '') {
  instalarEstilo();
  const inicial = { qualidade: 'padrao', cinza: false, limiteMB: 0, ...lerOpcoesLembradas() };
  const nome = `pdf-exportar-${serie.proximo++}`;
  const marcado = (sim) => (sim ? ' checked' : '');
  const html = `<div class="pdf-exportar">
  <fieldset>
    <legend>Qualidade</legend>
    <label class="pdf-opcao"><input type="radio" name="${nome}-q" value="padrao"${marcado(inicial.qualidade === 'padrao')}>
      <span>Padrão (impressão)<span class="pdf-nota">Imagens com a melhor qualidade. Bom para imprimir e arquivar.</span></span></label>
    <label class="pdf-opcao"><input type="radio" name="${nome}-q" value="reduzido"${marcado(inicial.qualidade === 'reduzido')}>
      <span>Reduzido (para protocolo no tribunal)<span class="pdf-nota">Imagens reduzidas (cerca de 120 dpi, JPEG) para o arquivo ficar pequeno.</span></span></label>
    <label class="pdf-opcao pdf-recuo pdf-cinza"><input type="checkbox" name="${nome}-cinza"${marcado(inicial.cinza)}>
      <span>Imagens e cores em escala de cinza<span class="pdf-nota">Deixa o arquivo ainda menor.</span></span></label>
  </fieldset>
  <fieldset>
    <legend>Páginas</legend>
    <label class="pdf-opcao"><input type="radio" name="${nome}-p" value="todas" checked><span>Todas (${esc(total)})</span></label>
    <label class="pdf-opcao"><input type="radio" name="${nome}-p" value="atual"><span>Página atual (${esc(atual)})</span></label>
    <div class="pdf-intervalo"><label class="pdf-opcao"><input type="radio" name="${nome}-p" value="de-ate"><span>De</span></label>
      <input type="number" name="${nome}-de" min="1" max="${esc(total)}" step="1" value="1" aria-label="Da página">
      <span>até</span>
      <input type="number" name="${nome}-ate" min="1" max="${esc(total)}" step="1" value="${esc(total)}" aria-label="Até a página"></div>
  </fieldset>
  <div class="pdf-limite"><label class="pdf-opcao" for="${nome}-limite">Limite de tamanho para o protocolo (MB):</label>
    <input type="text" inputmode="decimal" autocomplete="off" spellcheck="false" id="${nome}-limite" name="${nome}-limite"
      value="${esc(limiteComoTexto(inicial.limiteMB))}" aria-describedby="${nome}-limite-erro">
    <span class="pdf-nota">0 = sem limite</span>
    <span class="pdf-erro" id="${nome}-limite-erro" role="alert" hidden>${esc(AVISO_LIMITE)}</span></div>
  <p class="pdf-nota">O texto fica sempre <b>pesquisável e copiável</b> (texto de verdade no PDF, não imagem da página). O arquivo é gerado neste computador, sem enviar nada pela internet.</p>
</div>`;

  const campos = {};
  const qualidade = () => campos.camada.querySelector(`[name="${nome}-q"]:checked`)?.value ?? 'padrao';
  const modo = () => campos.camada.querySelector(`[name="${nome}-p"]:checked`)?.value ?? 'todas';
  // The limit is checked as it is typed; "Exportar" waits for a valid one.
  const limiteValido = () => lerLimiteMB(campos.limite.value) !== null;
  const conferirLimite = () => {
    const valido = limiteValido();
    campos.limite.setAttribute('aria-invalid', String(!valido));
    campos.erro.hidden = valido;
    campos.exportar.disabled = !valido;
    return valido;
  };

  const preparar = ({ el, rodape }) => {
    const campo = (sufixo) => el.querySelector(`[name="${nome}-${sufixo}"]`);
    Object.assign(campos, {
      camada: el, cinza: campo('cinza'), de: campo('de'), ate: campo('ate'), limite: campo('limite'),
      erro: el.querySelector('.pdf-erro'), exportar: rodape.querySelector('.ok'),
    });
    const atualizarCinza = () => {
      const reduzido = qualidade() === 'reduzido';
      campos.cinza.disabled = !reduzido;
      campos.cinza.closest('label').classList.toggle('pdf-desligada', !reduzido);
    };
    for (const r of el.querySelectorAll(`[name="${nome}-q"]`)) r.addEventListener('change', atualizarCinza);
    atualizarCinza();
    const escolherIntervalo = () => { el.querySelector(`[name="${nome}-p"][value="de-ate"]`).checked = true; };
    for (const n of [campos.de, campos.ate]) n.addEventListener('input', escolherIntervalo);
    campos.limite.addEventListener('input', conferirLimite);
    conferirLimite();
  };

  const resposta = dialog({
    title: 'Exportar como PDF', html, ok: 'Exportar', cancel: 'Cancelar', ...ESTILO_MODULO,
    preparar, focarOk: true,
    podeConfirmar: () => {
      if (conferirLimite()) return true;
      campos.limite.focus();
      return false;
    },
  });

  return resposta.then((valores) => {
    if (valores === null) return null;
    const q = qualidade();
    const limiteMB = lerLimiteMB(campos.limite.value);
    const { cinza, de, ate } = campos;
    lembrarOpcoes({ qualidade: q, cinza: cinza.checked, limiteMB });
    const m = modo();
    const intervalo = m === 'de-ate' ? { modo: m, ...normalizarIntervalo(de.value, ate.value, total) } : { modo: m };
    return { qualidade: q, cinza: q === 'reduzido' && cinza.checked, intervalo, limiteMB, titulo: titulo ?? '', autor: '' };
  });
}

/**
 * The "Criando o PDF…" progress box, shown at once.
 * `atualizar(fracao, texto)` moves the bar (2 % to 100 %) and, unless the user
 * cancelled, sets the text; `cancelado()` tells whether "Cancelar" was
 * pressed; `fechar()` removes the box.
 * @returns {{atualizar: (fracao: number, texto?: string) => void, cancelado: () => boolean, fechar: () => void}}
 */
export function dialogoProgresso() {
  instalarEstilo();
  const camada = camadaModal({
    titulo: 'Criando o PDF…', classeCamada: ESTILO_MODULO.classeCamada, classeCaixa: `${ESTILO_MODULO.classeCaixa} pdf-progresso`, botaoFechar: false,
  });
  camada.corpo.innerHTML = '<p class="pdf-texto" aria-live="polite">Preparando…</p>'
    + '<div class="pdf-barra" role="progressbar" aria-valuemin="0" aria-valuemax="100" aria-valuenow="2"><div></div></div>';
  camada.rodape.innerHTML = '<button type="button" class="pdf-cancelar">Cancelar</button>';
  const texto = camada.corpo.querySelector('.pdf-texto');
  const barra = camada.corpo.querySelector('.pdf-barra');
  const botao = camada.rodape.querySelector('.pdf-cancelar');
  const estado = { cancelado: false };
  botao.addEventListener('click', () => {
    estado.cancelado = true;
    botao.disabled = true;
    texto.textContent = 'Cancelando…';
    // The disabled button lets the focus go: the box keeps it.
    camada.caixa.focus({ preventScroll: true });
  });
  camada.mostrar(botao);
  return {
    atualizar(fracao, novoTexto) {
      const pct = Math.min(100, Math.max(2, Math.round((Number(fracao) || 0) * 100)));
      barra.firstElementChild.style.width = `${pct}%`;
      barra.setAttribute('aria-valuenow', String(pct));
      if (!estado.cancelado && novoTexto != null) texto.textContent = novoTexto;
    },
    cancelado: () => estado.cancelado,
    fechar: () => camada.remover(),
  };
}
