// The user's side of autocorrect: the dialog "AutoCorreção" (word options
// and the list of text shortcuts, edited in a working copy stored on OK),
// its small confirmation box, and the backstage page "Opções".
import { camadaModal } from '../shared/caixas.js';
import { esc } from '../shared/uiComum.js';
import { linhaBackstage as linha } from '../shared/bastidores.js';
import { openFile, saveFile } from '../shared/io.js';
import {
  TOTAL_PADRAO, ativarEntrada, carregarAutoCorrecao, excluirEntrada, gravarEntrada, listaEfetiva, normalizarGatilho,
  normalizarSubstituto, restaurarPadrao, salvarAutoCorrecao,
} from './autocorrecao.js';
import { ErroListaAutoCorrecao, FILTRO_LISTA, NOME_EXPORTACAO, TIPO_CONTEUDO, exportarLista, importarLista } from './autocorrecaoArquivos.js';

/** Word options as shown: key, label, hint. */
export const OPCOES_PALAVRA = Object.freeze([
  ['inicioFrase', 'Colocar a primeira letra de cada frase em maiúscula', 'Não altera depois de abreviações como “art.” ou “fls.”.'],
  ['duasMaiusculas', 'Corrigir DUas MAiúsculas SEguidas no início da palavra', 'CApital vira Capital. PJe, DJe e siglas inteiras ficam como estão.'],
  ['ordinais', 'Ordinais: 1o → 1º, 1a → 1ª e n° → nº', 'Só quando o número vem logo antes da letra.'],
  ['travessao', 'Dois hifens (--) por travessão (–)', ''],
  ['aspasCurvas', 'Aspas retas por aspas curvas (“ ” e ‘ ’)', ''],
  ['diasMeses', 'Dias da semana e meses em minúsculas', 'Só “segunda-feira” a “sexta-feira” no meio da frase e “10 de Janeiro”.'],
  ['fracoes', 'Frações: 1/2 → ½, 1/4 → ¼, 3/4 → ¾', 'Desligado por padrão.'],
  ['simbolos', 'Símbolos: (c) → ©, (r) → ®, (tm) → ™', 'Desligado por padrão: “(c)” é usado em alíneas.'],
]);

const NOTA = 'Os gatilhos são sempre em letras minúsculas e valem como palavra inteira: STF digitado em maiúsculas nunca é trocado, '
  + 'e Art. com a 1ª letra maiúscula sai como Artigo. Gatilhos com ponto (art.) trocam ao digitar o ponto; os demais, ao digitar '
  + 'espaço, Enter ou pontuação. Siglas que também são palavras comuns (cc, cp, cf, mp, hc, ms…) levam o prefixo “;” — digite ;cc e espaço.';
export const ERRO_GRAVAR = 'Não foi possível gravar as opções de AutoCorreção: o armazenamento do programa recusou os dados (lista grande demais?). As alterações valem só até fechar o programa.';

const ESTILO = `
.ac-dlg{width:640px;max-width:95vw}
.ac-dlg .db{font-size:13px}
.ac-dlg .db>*{flex-shrink:0}
.ac-dlg h3{font-size:13px;margin:8px 0 4px}
.ac-dlg label.ac-op{display:block;margin:2px 0}
.ac-form{display:grid;grid-template-columns:auto 1fr auto;gap:4px 8px;align-items:start;margin:8px 0}
.ac-form textarea{height:38px;resize:vertical}
.ac-form .ac-bts{display:flex;flex-direction:column;gap:4px}
.ac-busca{width:100%;box-sizing:border-box;margin-bottom:4px}
.ac-tabela{height:200px;overflow:auto;border:1px solid #c8c8c8}
.ac-tabela table{width:100%;border-collapse:collapse}
.ac-tabela td{padding:2px 6px;border-bottom:1px solid #eee;vertical-align:top;cursor:default}
.ac-tabela td.ac-de{white-space:nowrap;font-family:monospace}
.ac-tabela tr.meu td.ac-de{font-weight:bold}
.ac-tabela tr.sel td{background:#cfe3fa}
.ac-tabela.off{opacity:.5}
.ac-vazio{padding:8px;color:#666}
.ac-msg{min-height:18px;margin:6px 0}
.ac-msg.erro{color:#b00020}
.ac-nota{color:#555;font-size:12px}
.ac-dlg .df .ac-esq{margin-right:auto;display:flex;gap:6px}
`;
function garantirEstilo() {
  if (document.getElementById('ac-estilo')) return;
  const el = document.createElement('style');
  el.id = 'ac-estilo';
  el.textContent = ESTILO;
  document.head.append(el);
}

/**
 * The dialog's own small confirmation box: resolves true for the OK button,
 * false for "Cancelar", "✕" or Escape. The OK button has the focus.
 */
export function confirmarAc(titulo, texto, rotuloOk) {
  const c = camadaModal({ titulo, classeCaixa: 'msgbox ac-conf' });
  c.corpo.innerHTML = `<p>${esc(texto)}</p>`;
  c.rodape.innerHTML = `<button type="button" class="ok">${esc(rotuloOk)}</button><button type="button" class="cancel">Cancelar</button>`;
  return new Promise((resolver) => {
    const terminar = (sim) => { c.remover(); resolver(sim); };
    c.rodape.querySelector('.ok').addEventListener('click', () => terminar(true));
    c.rodape.querySelector('.cancel').addEventListener('click', () => terminar(false));
    c.fechar.addEventListener('click', () => terminar(false));
    c.aoEscapar = () => terminar(false);
    c.mostrar(c.rodape.querySelector('.ok'));
  });
}

const curto = (de) => /^\p{L}{1,3}$/u.test(de);
const mostrarPor = (por) => por.replace(/\n/g, ' ¶ ');

let aberto = null;

/** Opens the dialog unless one is open; `onClose` runs whenever it closes. */
export function AutoCorrectDialog(onClose) {
  if (aberto) return aberto;
  garantirEstilo();
  const estado = { config: carregarAutoCorrecao(), sel: null, busca: '', msg: '', erro: false };
  const c = camadaModal({ titulo: 'AutoCorreção', classeCaixa: 'ac-dlg' });
  const corpo = c.corpo;

  function linhas() {
    const termo = estado.busca.trim().toLowerCase();
    const lista = listaEfetiva(estado.config);
    const vistas = termo ? lista.filter((e) => e.de.includes(termo) || e.por.toLowerCase().includes(termo)) : lista;
    return { lista, vistas };
  }

  function desenhar({ manterCampos = true } = {}) {
    const de = manterCampos ? corpo.querySelector('.ac-de-in')?.value ?? '' : '';
    const por = manterCampos ? corpo.querySelector('.ac-por-in')?.value ?? '' : '';
    const focado = corpo.contains(document.activeElement) ? document.activeElement.dataset.ac : null;
    const cfg = estado.config;
    const { lista, vistas } = linhas();
    const nPadrao = cfg.usarPadrao ? lista.filter((e) => e.padrao).length : 0;
    const existe = lista.some((e) => e.de === normalizarGatilho(de) && normalizarGatilho(de));
    const selNaLista = estado.sel != null && lista.some((e) => e.de === estado.sel);
    const opcoes = OPCOES_PALAVRA.map(([k, rotulo, dica]) => `<label class="ac-op"${dica ? ` title="${esc(dica)}"` : ''}>`
      + `<input type="checkbox" data-ac="geral" data-k="${k}"${cfg.geral[k] ? ' checked' : ''}> ${esc(rotulo)}</label>`).join('');
    const corpoTabela = vistas.length
      ? `<table>${vistas.map((e) => `<tr data-de="${esc(e.de)}" class="${e.padrao ? '' : 'meu'}${e.de === estado.sel ? ' sel' : ''}">`
        + `<td><input type="checkbox" data-ac="linha" title="Ligar ou desligar este atalho"${e.ativo ? ' checked' : ''}></td>`
        + `<td class="ac-de">${esc(e.de)}</td><td>${esc(mostrarPor(e.por))}</td></tr>`).join('')}</table>`
      : `<div class="ac-vazio">${lista.length ? 'Nenhum atalho encontrado.' : 'Nenhum atalho. Preencha “Substituir” e “Por” e clique em Adicionar.'}</div>`;
    corpo.innerHTML = `<h3>Correções ao digitar</h3>${opcoes}
      <h3>Atalhos de texto</h3>
      <label class="ac-op"><input type="checkbox" data-ac="ativo"${cfg.ativo ? ' checked' : ''}> Substituir texto ao digitar</label>
      <label class="ac-op"><input type="checkbox" data-ac="usarPadrao"${cfg.usarPadrao ? ' checked' : ''}> Usar a lista padrão jurídica (${nPadrao} atalhos de ${TOTAL_PADRAO})</label>
      <div class="ac-form">
        <span>Substituir:</span><input type="text" class="ac-de-in" data-ac="de" placeholder="ex.: art." value="${esc(de)}">
        <div class="ac-bts"><button type="button" data-ac="adicionar">${existe ? 'Atualizar' : 'Adicionar'}</button>
        <button type="button" data-ac="excluir"${selNaLista ? '' : ' disabled'}>Excluir</button></div>
        <span>Por:</span><textarea class="ac-por-in" data-ac="por" rows="2" placeholder="ex.: artigo (Enter cria novo parágrafo)">${esc(por)}</textarea><span></span>
      </div>
      <input type="search" class="ac-busca" data-ac="busca" placeholder="Procurar atalho…" value="${esc(estado.busca)}">
      <div class="ac-tabela${cfg.ativo ? '' : ' off'}">${corpoTabela}</div>
      <div class="ac-msg${estado.erro ? ' erro' : ''}">${esc(estado.msg)}</div>
      <div class="ac-nota">${esc(NOTA)}</div>`;
    if (focado) {
      const el = corpo.querySelector(`[data-ac="${focado}"]`);
      if (el && el.type !== 'checkbox') {
        el.focus({ preventScroll: true });
        if (typeof el.value === 'string' && el.setSelectionRange) el.setSelectionRange(el.value.length, el.value.length);
      }
    }
    corpo.querySelector('tr.sel')?.scrollIntoView({ block: 'nearest' });
  }

  const mensagem = (msg, erro = false) => { estado.msg = msg; estado.erro = erro; };

  function adicionar() {
    const de = normalizarGatilho(corpo.querySelector('.ac-de-in').value);
    const bruto = corpo.querySelector('.ac-de-in').value.replace(/\s+/g, ' ').trim();
    const por = corpo.querySelector('.ac-por-in').value;
    if (!bruto) mensagem('Digite o texto a substituir (o gatilho).', true);
    else if (!de) mensagem('O gatilho pode ter no máximo 60 caracteres.', true);
    else if (!normalizarSubstituto(por).trim()) mensagem('Digite o texto que vai no lugar.', true);
    else {
      estado.config = gravarEntrada(estado.config, de, por);
      estado.sel = de;
      corpo.querySelector('.ac-de-in').value = de;
      mensagem(`Atalho “${de}” salvo.${curto(de) ? ` Atenção: gatilhos curtos podem trocar palavras sem querer; use o prefixo “;” (ex.: ;${de}).` : ''}`);
    }
    desenhar();
  }

  function limparCampos() {
    estado.sel = null;
    corpo.querySelector('.ac-de-in').value = '';
    corpo.querySelector('.ac-por-in').value = '';
  }

  async function exportar() {
    try {
      const blob = new Blob([exportarLista(estado.config)], { type: TIPO_CONTEUDO });
      const r = await saveFile(blob, NOME_EXPORTACAO, FILTRO_LISTA);
      if (r) mensagem(`Lista exportada para “${r.name}”.`);
    } catch {
      mensagem('Não foi possível salvar o arquivo.', true);
    }
    desenhar();
  }

  async function importar() {
    try {
      const ref = await openFile(FILTRO_LISTA);
      if (!ref) return;
      const texto = new TextDecoder('utf-8').decode(ref.data);
      estado.config = importarLista(texto, estado.config);
      limparCampos();
      mensagem(`Lista “${ref.name}” importada. Clique em OK para aplicar.`);
    } catch (e) {
      mensagem(e instanceof ErroListaAutoCorrecao ? e.message : 'Não foi possível importar o arquivo.', true);
    }
    desenhar();
  }

  async function restaurar() {
    const sim = await confirmarAc('Restaurar padrão', 'Voltar a lista de atalhos ao padrão do programa? Os atalhos que você criou ou alterou serão apagados. As caixas de correção acima não mudam.', 'Restaurar');
    if (!sim) return;
    estado.config = restaurarPadrao(estado.config);
    limparCampos();
    mensagem('Lista padrão restaurada. Clique em OK para aplicar.');
    desenhar();
  }

  const promessa = new Promise((resolver) => {
    const fechar = (gravar) => {
      if (gravar && !salvarAutoCorrecao(estado.config)) {
        mensagem(ERRO_GRAVAR, true);
        desenhar();
        return;
      }
      c.remover();
      aberto = null;
      // One console line per close: the host prints it in its diagnostic mode only.
      console.info(`zevud: autocorrecao ${JSON.stringify({ gravado: gravar, ativo: estado.config.ativo, extras: estado.config.extras.map((e) => e.de) })}`);
      resolver(gravar);
      onClose?.();
    };
    c.rodape.innerHTML = '<div class="ac-esq"><button type="button" data-ac="exportar">Exportar…</button>'
      + '<button type="button" data-ac="importar">Importar…</button><button type="button" data-ac="restaurar">Restaurar padrão</button></div>'
      + '<button type="button" class="ok" data-ac="ok">OK</button><button type="button" class="cancel" data-ac="cancelar">Cancelar</button>';
    c.fechar.addEventListener('click', () => fechar(false));
    c.aoEscapar = () => fechar(false);
    c.caixa.addEventListener('click', (e) => {
      const alvo = e.target.closest('[data-ac]');
      const acao = alvo?.dataset.ac;
      if (acao === 'ok') fechar(true);
      else if (acao === 'cancelar') fechar(false);
      else if (acao === 'adicionar') adicionar();
      else if (acao === 'excluir' && estado.sel != null) {
        estado.config = excluirEntrada(estado.config, estado.sel);
        limparCampos();
        mensagem('Atalho excluído.');
        desenhar();
      } else if (acao === 'exportar') exportar();
      else if (acao === 'importar') importar();
      else if (acao === 'restaurar') restaurar();
      else if (!acao || acao === 'de' || acao === 'por' || acao === 'busca') {
        const tr = e.target.closest('tr[data-de]');
        if (!tr) return;
        const item = listaEfetiva(estado.config).find((x) => x.de === tr.dataset.de);
        if (!item) return;
        estado.sel = item.de;
        corpo.querySelector('.ac-de-in').value = item.de;
        corpo.querySelector('.ac-por-in').value = item.por;
        mensagem('');
        desenhar();
      }
    });
    c.caixa.addEventListener('change', (e) => {
      const alvo = e.target;
      const acao = alvo.dataset?.ac;
      const cfg = estado.config;
      if (acao === 'geral') estado.config = { ...cfg, geral: { ...cfg.geral, [alvo.dataset.k]: alvo.checked } };
      else if (acao === 'ativo' || acao === 'usarPadrao') estado.config = { ...cfg, [acao]: alvo.checked };
      else if (acao === 'linha') estado.config = ativarEntrada(cfg, alvo.closest('tr').dataset.de, alvo.checked);
      else return;
      desenhar();
    });
    c.caixa.addEventListener('input', (e) => {
      const acao = e.target.dataset?.ac;
      if (acao === 'busca') {
        estado.busca = e.target.value;
        desenhar();
      } else if (acao === 'de') {
        const existe = listaEfetiva(estado.config).some((x) => x.de === normalizarGatilho(e.target.value) && x.de);
        corpo.querySelector('[data-ac="adicionar"]').textContent = existe ? 'Atualizar' : 'Adicionar';
      }
    });
    // Keys typed here stay here: Enter in the trigger field and Ctrl+Enter in
    // the replacement add the entry; nothing reaches the editor or the page's keys.
    c.el.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') return;
      e.stopPropagation();
      const acao = e.target.dataset?.ac;
      if (e.key === 'Enter' && !e.isComposing && ((acao === 'de' && !e.ctrlKey) || (acao === 'por' && e.ctrlKey))) {
        e.preventDefault();
        adicionar();
      }
    });
  });
  desenhar();
  c.mostrar(corpo.querySelector('.ac-de-in'));
  aberto = promessa;
  return promessa;
}

/** Switches "Substituir texto ao digitar" and stores it at once; false when the storage refused it. */
export function alternarAutoCorrecao() {
  const c = carregarAutoCorrecao();
  return salvarAutoCorrecao({ ...c, ativo: !c.ativo });
}

/** Markup of the backstage page "Opções". */
export function paginaOpcoes() {
  const ativo = carregarAutoCorrecao().ativo;
  return '<h1>Opções</h1><div class="bs-tabs"><span class="on">Revisão</span></div>'
    + `<p class="bs-intro">${esc('Altere a maneira como o Corvalindo Zevud corrige e formata o texto enquanto você digita. Tudo já vem ligado: você não precisa mudar nada.')}</p>`
    + `<div class="bs-list">${linha('ac-open', 'Opções de AutoCorreção…', 'Atalhos de texto (art. → artigo, stf → Supremo Tribunal Federal), aspas curvas, maiúsculas e outras correções', { ic: 'autocorrect' })}`
    + `${linha('ac-toggle', 'Substituir texto ao digitar', 'Clique para ligar ou desligar os atalhos de texto', { ic: 'autocorrect', extra: `<span class="dt ac-estado">${ativo ? 'Ativado' : 'Desativado'}</span>` })}</div>`;
}
