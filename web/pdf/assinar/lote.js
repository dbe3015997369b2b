// The dialog "Assinar vários documentos": a list of files (picked, taken
// from a folder, dropped), a type filter, a certificate, a profile, the
// stamp and its placement, the batch options and the output folder; then
// the run with its progress and cancel button, and the end screen with the
// problem list, the ZIP, the output folder and the two reports.
//
// Every name, relative path and message from the files goes in as text,
// never as markup: a folder may hold any file name.
import { esc } from '../../shared/marcacao.js';
import { camadaModal } from '../../shared/caixas.js';
import { choose as chooseComum } from '../../shared/uiComum.js';
import { isDesktop, saveFile as saveFileComum } from '../../shared/io.js';
import { identificarCertificado } from '../assinatura/certificado.js';
import { calcularLayoutCarimbo, montarEntradaCarimbo } from '../carimbo/carimbo.js';
import { decidirPosicao } from '../carimbo/decisao.js';
import { criarSeletorCertificado, estiloAssinatura } from '../dialogos/seletor-certificado.js';
import { duracaoLegivel, mensagemErro, tamanhoLegivel } from '../dialogos/servicos.js';
import { gravarPreferenciaJson, lerPreferenciaJson } from '../documentos/preferencias.js';
import { assinarLote, SUFIXO_PADRAO } from '../lote/lote.js';
import { adicionarArquivos, adicionarPasta, arquivosSoltos } from '../lote/fontes.js';
import { abrirPastaDeSaida, destinoDoLote } from '../lote/destinos.js';
import { relatorioCsv } from '../lote/relatorios.js';
import { relatorioPdfLote } from '../lote/relatorio-pdf.js';
import { painelCarimbo, painelDestino, painelPerfil } from './paineis.js';

export const CHAVE_LOTE = 'corvalindo.sign.lote';
export const MAXIMO_LINHAS = 500;
// Only the rows around the table box's view are in the page: those above
// and below stand in as empty space of their height.
const LINHAS_NA_JANELA = 40;
const LINHAS_ACIMA = 10;
// A row's height until the first drawn row tells the real one.
const ALTURA_LINHA = 20;
// The shortest time between two drawings of the progress screen, in ms: the
// times on it count whole seconds.
const INTERVALO_PROGRESSO = 1000;

const plural = (n, palavra) => `${n} ${palavra}${n === 1 ? '' : 's'}`;

export const TEXTOS_LOTE = Object.freeze({
  titulo: 'Assinar vários documentos',
  arquivos: 'Arquivos',
  adicionarArquivos: 'Adicionar arquivos…',
  adicionarPasta: 'Adicionar pasta…',
  subpastas: 'incluir subpastas',
  limpar: 'Limpar lista',
  soltar: 'Ou arraste arquivos e pastas para cá',
  soltosSemArquivos: 'Os arquivos arrastados não chegaram ao programa (o sistema passou só os nomes deles). Use “Adicionar arquivos…” ou “Adicionar pasta…”.',
  filtro: 'Só estes tipos (ex.: pdf, docx — vazio = todos)',
  colunas: ['Arquivo', 'Tipo', 'Tamanho', 'Situação'],
  tirar: 'Tirar da lista',
  seraAssinado: 'será assinado',
  naoPdf: 'ignorado: não é PDF',
  mostrando: (n) => `Mostrando ${MAXIMO_LINHAS} de ${n} (todos serão processados).`,
  vazia: 'Nenhum arquivo na lista.',
  opcoes: 'Opções do lote',
  jaAssinado: 'PDF que já tem assinatura:',
  coassinar: 'acrescentar a minha (co-assinar)',
  pular: 'pular',
  sufixo: 'Final do nome dos PDFs assinados (nos .p7s o nome é “arquivo.p7s”)',
  notaOriginais: 'Os originais nunca são alterados nem sobrescritos: se o nome já existir na pasta de saída, entra um número (2), (3)…',
  abrir: 'Abrir certificado',
  assinar: (k) => `Assinar ${plural(k, 'arquivo')}`,
  fechar: 'Fechar',
  assinando: 'Assinando…',
  cancelar: 'Cancelar (para depois do arquivo atual)',
  cancelando: 'Cancelando… (termina o arquivo atual)',
  semPdf: 'Não há PDF na lista para assinar com este perfil.',
  semArquivos: 'Adicione os arquivos que serão assinados.',
  semLocal: 'Marque o local do carimbo no documento de exemplo (ou escolha “Automática”) para assinar o lote.',
  atencao: 'Atenção',
  continuar: 'Continuar',
  cancelarBotao: 'Cancelar',
  semPasta: 'Escolha a pasta onde salvar os documentos assinados.',
  zipFalhou: 'Não consegui montar o arquivo ZIP: ',
  toast: (a) => `${a} documento(s) assinado(s)`,
  concluido: 'Lote concluído',
  cancelado: 'Lote cancelado',
  assinados: 'assinados',
  ignorados: 'ignorados',
  comErro: 'com erro',
  naoProcessados: (n) => `O lote foi cancelado: ${n} arquivo(s) não foram processados. O que já estava assinado foi mantido.`,
  sobreposicao: (n) => `<b>${n} documento(s) com aviso de sobreposição</b> (o carimbo ficou sobre uma área com conteúdo; veja a lista abaixo e o relatório)`,
  semSobreposicao: 'nenhum documento com aviso de sobreposição',
  perfil: 'Perfil: ',
  arquivoSaida: 'Arquivo de saída',
  pastaNova: 'Pasta nova',
  copiados: (n) => `${n} arquivo(s) não assinado(s) copiado(s) para lá, sem alteração.`,
  colunasProblemas: ['Arquivo', 'Resultado'],
  revelar: 'Mostrar o CPF/CNPJ completo nos relatórios (por padrão aparece parcialmente oculto)',
  salvarCsv: 'Salvar relatório (CSV)',
  salvarPdf: 'Salvar relatório (PDF)',
  baixarZip: 'Baixar os assinados (ZIP)',
  abrirPasta: 'Abrir pasta',
  outroLote: 'Assinar outro lote',
  emAndamentoTitulo: 'Lote em andamento',
  emAndamento: '<p>O lote ainda está sendo assinado. Cancelar agora? O que já foi assinado é mantido.</p>',
  cancelarLote: 'Cancelar o lote',
});

const FILTRO_CSV = Object.freeze([Object.freeze({ name: 'Planilha CSV', ext: Object.freeze(['csv']) })]);
const FILTRO_PDF = Object.freeze([Object.freeze({ name: 'Documento PDF', ext: Object.freeze(['pdf']) })]);
const FILTRO_ZIP = Object.freeze([Object.freeze({ name: 'Arquivo ZIP', ext: Object.freeze(['zip']) })]);

const CSS_LOTE = `
.sg-dialog.sg-lote{width:680px}
.sg-lote .sg-solta{border:1px dashed #b9b9b9;border-radius:4px;padding:8px;text-align:center;color:#666;font-size:12px;margin:6px 0}
.sg-lote .sg-solta.sobre{border-color:#26619c;background:#e6effa;color:#26619c}
.sg-lote .sg-tabela{max-height:220px;overflow:auto;border:1px solid #e2e2e2;margin:6px 0}
.sg-lote table{width:100%;border-collapse:collapse;font-size:12px;table-layout:fixed}
.sg-lote th{position:sticky;top:0;background:#f3f3f3;text-align:left;font-weight:600;padding:2px 4px}
.sg-lote td{padding:2px 4px;border-top:1px solid #eee;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.sg-lote tr.sg-pulado td{color:#8a6d00}
.sg-lote tr.sg-falhou td{color:#c62828}
.sg-lote .sg-barra{height:12px;background:#eee;border-radius:6px;overflow:hidden;margin:6px 0}
.sg-lote .sg-barra>div{height:100%;width:0;background:#26619c}
.sg-lote .sg-contadores{display:flex;gap:16px;margin:8px 0}
.sg-lote .sg-contadores b{font-size:20px;display:block}
.sg-lote .sg-verde b{color:#1e7832}.sg-lote .sg-ambar b{color:#b07a00}.sg-lote .sg-vermelho b{color:#aa1e1e}
.sg-lote .sg-aviso-carimbo{background:#fff4d6;border:1px solid #e8c96a;border-radius:4px;padding:6px 8px;margin:4px 0}
.sg-lote .sg-botoes-fim{display:flex;flex-wrap:wrap;gap:6px;margin-top:8px}
`;

function instalarEstiloLote(doc = document) {
  if (doc.getElementById('sgLoteEstilo')) return;
  const estilo = doc.createElement('style');
  estilo.id = 'sgLoteEstilo';
  estilo.textContent = CSS_LOTE;
  doc.head.append(estilo);
}

/** `PreferenciasLote`; anything unreadable counts as an empty object. */
export function lerPreferenciasLote() {
  const v = lerPreferenciaJson(CHAVE_LOTE);
  return v && typeof v === 'object' && !Array.isArray(v) ? v : {};
}

/** The extensions of a type filter ("*.PDF; docx" → ["pdf", "docx"]); [] means all. */
export function tiposDoFiltro(texto) {
  return String(texto ?? '').split(/[\s,;]+/)
    .map((p) => p.replace(/^\*?\./, '').toLowerCase())
    .filter(Boolean);
}

// Each item's extension, read once: the list is filtered and counted again at every change.
const extensoes = new WeakMap();
function extensaoDoItem(item) {
  let ext = extensoes.get(item);
  if (ext === undefined) {
    ext = String(item.ext ?? (/\.([^./\\]*)$/.exec(item.nome)?.[1] ?? '')).toLowerCase();
    extensoes.set(item, ext);
  }
  return ext;
}

/** The items that pass the filter. */
export function filtrarItens(itens, tipos) {
  if (tipos.length === 0) return itens.slice();
  const conjunto = new Set(tipos);
  return itens.filter((i) => conjunto.has(extensaoDoItem(i)));
}

/** Whether an item will be signed under `perfil`. */
export const seraAssinado = (perfil, item) => perfil.tipo !== 'pdf' || extensaoDoItem(item) === 'pdf';

/** The key that tells two list items apart. */
export const chaveItem = (item) => `${item.caminhoRelativo ?? ''}|${item.nome}|${item.tamanho}`;

/** The count line under the table. */
export function linhaContagem(itens, perfil) {
  if (itens.length === 0) return TEXTOS_LOTE.vazia;
  const total = itens.reduce((s, i) => s + (Number(i.tamanho) || 0), 0);
  const k = itens.filter((i) => seraAssinado(perfil, i)).length;
  let texto = `${plural(itens.length, 'arquivo')} (${tamanhoLegivel(total)}): ${k} para assinar`;
  const m = itens.length - k;
  if (perfil.tipo === 'pdf' && m > 0) texto += `, ${plural(m, 'ignorado')} (não é PDF)`;
  return `${texto}.`;
}

/** The kind of list the profile section is told about. */
export function tipoDaLista(itens) {
  if (itens.length === 0) return 'nenhum';
  return itens.every((i) => extensaoDoItem(i) === 'pdf') ? 'pdf' : 'misto';
}

/** The report's file name for a run that ended at `fim`. */
export function nomeRelatorioLote(fim, ext) {
  const d = fim instanceof Date && Number.isFinite(fim.getTime()) ? fim : new Date();
  const dd = (n) => String(n).padStart(2, '0');
  return `Relatorio_do_lote_${d.getFullYear()}-${dd(d.getMonth() + 1)}-${dd(d.getDate())}_${dd(d.getHours())}h${dd(d.getMinutes())}.${ext}`;
}

/** The progress texts of a `ProgressoLote`: {largura, contador, atual, tempo}. */
export function textosProgresso(p) {
  const total = Math.max(0, Number(p.total) || 0);
  const concluidos = Math.max(0, Number(p.concluidos) || 0);
  const restam = concluidos < total;
  let tempo = `${p.assinados ?? 0} assinado(s), ${p.ignorados ?? 0} ignorado(s), ${p.erros ?? 0} com erro — decorrido ${duracaoLegivel(p.decorridoMs)}`;
  if (Number(p.restanteMs) > 0) tempo += `, faltam cerca de ${duracaoLegivel(p.restanteMs)}`;
  return {
    largura: `${Math.round((concluidos / Math.max(1, total)) * 100)}%`,
    contador: `${restam ? concluidos + 1 : total} de ${total}`,
    atual: p.nomeAtual && restam ? `Arquivo atual: ${p.nomeAtual}` : '',
    tempo,
  };
}

function servicosPadrao() {
  return {
    desktop: isDesktop,
    choose: chooseComum,
    saveFile: saveFileComum,
    assinarLote,
    ambiente: undefined,
    seletor: undefined,
    agora: () => new Date(),
  };
}

const el = (tag, classe, texto) => {
  const e = document.createElement(tag);
  if (classe) e.className = classe;
  if (texto != null) e.textContent = texto;
  return e;
};

/**
 * Shows "Assinar vários documentos"; settles once it is on screen.
 * `opcoes`: toast(texto); `servicos` overrides what the dialog calls (tests).
 */
export async function abrirLote(opcoes = {}) {
  const s = { ...servicosPadrao(), ...opcoes.servicos };
  const T = TEXTOS_LOTE;
  estiloAssinatura();
  instalarEstiloLote();
  const prefs = lerPreferenciasLote();

  let itens = [];
  let pasta = null;
  let destinoAtual = null;
  let rodando = false;
  let cancelar = false;
  let ocupado = false;
  let aberto = true;

  const camada = camadaModal({ titulo: T.titulo, rotulo: T.titulo, classeCaixa: 'sg-dialog sg-lote', aoEscapar: () => fechar() });
  const { corpo, rodape, caixa } = camada;
  corpo.classList.add('sg-corpo');

  // ---- configuration screen ----
  const telaConfig = el('div', 'sg-tela sg-config');
  const secaoArquivos = el('section', 'sg-secao sg-arquivos');
  secaoArquivos.innerHTML = `<h4>${esc(T.arquivos)}</h4>
<div class="sg-lin"><button type="button" class="sg-b sg-add-arquivos">${esc(T.adicionarArquivos)}</button><button type="button" class="sg-b sg-add-pasta">${esc(T.adicionarPasta)}</button>
<label class="sg-ck"><input type="checkbox" class="sg-subpastas"${prefs.subpastas === false ? '' : ' checked'}> ${esc(T.subpastas)}</label>
<button type="button" class="sg-b sg-limpar">${esc(T.limpar)}</button></div>
<div class="sg-solta">${esc(T.soltar)}</div>
<label><span class="nota">${esc(T.filtro)}</span><input type="text" class="sg-filtro" placeholder="pdf" spellcheck="false"></label>
<div class="sg-tabela"><div class="sg-janela"><table><colgroup><col style="width:52%"><col style="width:10%"><col style="width:12%"><col style="width:22%"><col style="width:4%"></colgroup>
<thead><tr aria-rowindex="1">${T.colunas.map((c) => `<th>${esc(c)}</th>`).join('')}<th></th></tr></thead><tbody></tbody></table></div></div>
<div class="nota sg-mostrando" hidden></div>
<div class="sg-contagem"></div>`;
  const q = (seletorCss) => secaoArquivos.querySelector(seletorCss);
  const caixaSubpastas = q('.sg-subpastas');
  const campoFiltro = q('.sg-filtro');
  campoFiltro.value = typeof prefs.filtro === 'string' ? prefs.filtro : '';
  const zona = q('.sg-solta');
  const caixaTabela = q('.sg-tabela');
  const janelaTabela = q('.sg-janela');
  const tabelaArquivos = q('table');
  const corpoTabela = q('tbody');
  const notaMostrando = q('.sg-mostrando');
  const contagem = q('.sg-contagem');

  const msg = el('div', 'sg-msg');
  function mensagem(tipo, texto) {
    msg.replaceChildren();
    if (!texto) return;
    msg.append(el('div', tipo === 'erro' ? 'sg-erro' : 'nota', texto));
  }

  const principal = el('button', 'ok', T.abrir);
  principal.type = 'button';
  const botaoFechar = el('button', '', T.fechar);
  botaoFechar.type = 'button';
  rodape.append(principal, botaoFechar);

  let carimbo = null;
  const seletor = criarSeletorCertificado(() => {
    atualizarPrincipal();
    carimbo?.atualizarPrevia();
  }, mensagem, { desktop: s.desktop, ...(s.seletor ? { servicos: s.seletor } : {}) });
  const perfil = painelPerfil();
  const identidade = () => {
    const a = seletor.assinador();
    return a ? identificarCertificado(a.certificado) : null;
  };
  const dadosPerfil = () => {
    const p = perfil.perfil();
    return { nomeCompleto: p.nomeCompleto, nomeCarimbo: p.nomeCarimbo, hash: p.cms.hash };
  };
  carimbo = painelCarimbo({
    lote: true,
    perfil: dadosPerfil,
    info: identidade,
    documento: async () => {
      const primeiro = filtrados().find((i) => extensaoDoItem(i) === 'pdf');
      if (!primeiro) return null;
      try {
        return { nome: primeiro.nome, bytes: await primeiro.ler() };
      } catch {
        return null;
      }
    },
    aviso: (texto) => mensagem('info', texto),
  });

  const secaoOpcoes = el('section', 'sg-secao sg-opcoes-lote');
  const grupo = `sgJa${Math.random().toString(36).slice(2, 8)}`;
  const pular = prefs.ja === 'pular';
  secaoOpcoes.innerHTML = `<h4>${esc(T.opcoes)}</h4>
<div class="sg-lin"><span>${esc(T.jaAssinado)}</span>
<label class="sg-ck"><input type="radio" name="${grupo}" value="coassinar"${pular ? '' : ' checked'}> ${esc(T.coassinar)}</label>
<label class="sg-ck"><input type="radio" name="${grupo}" value="pular"${pular ? ' checked' : ''}> ${esc(T.pular)}</label></div>
<label><span class="nota">${esc(T.sufixo)}</span><input type="text" class="sg-sufixo" spellcheck="false"></label>
<div class="nota">${esc(T.notaOriginais)}</div>`;
  const campoSufixo = secaoOpcoes.querySelector('.sg-sufixo');
  campoSufixo.value = typeof prefs.sufixo === 'string' ? prefs.sufixo : SUFIXO_PADRAO;
  const jaAssinados = () => (secaoOpcoes.querySelector(`input[name="${grupo}"]:checked`)?.value === 'pular' ? 'pular' : 'coassinar');

  const destino = painelDestino({ lote: true, agora: s.agora, ambiente: s.ambiente });
  telaConfig.append(secaoArquivos, seletor.el, perfil.el, carimbo.el, secaoOpcoes, destino.el);

  // ---- progress screen ----
  const telaProgresso = el('div', 'sg-tela sg-progresso');
  telaProgresso.hidden = true;
  const secaoProgresso = el('section', 'sg-secao');
  secaoProgresso.append(el('h4', '', T.assinando));
  const barra = el('div', 'sg-barra');
  const barraCheia = el('div');
  barra.append(barraCheia);
  const linhaContador = el('div', 'sg-contador');
  linhaContador.style.fontWeight = 'bold';
  const linhaAtual = el('div', 'sg-atual');
  const linhaTempo = el('div', 'nota sg-tempo');
  const botaoCancelar = el('button', 'sg-b sg-cancelar', T.cancelar);
  botaoCancelar.type = 'button';
  secaoProgresso.append(barra, linhaContador, linhaAtual, linhaTempo, botaoCancelar);
  telaProgresso.append(secaoProgresso);

  // ---- end screen ----
  const telaFim = el('div', 'sg-tela sg-fim');
  telaFim.hidden = true;

  // The message area stands between the scrolled body and the buttons, so
  // a message shows wherever the body is scrolled: a drop at the top of the
  // list, a press of the main button, a certificate's answer.
  corpo.append(telaConfig, telaProgresso, telaFim);
  caixa.insertBefore(msg, rodape);

  function tela(qual) {
    telaConfig.hidden = qual !== 'config';
    telaProgresso.hidden = qual !== 'progresso';
    telaFim.hidden = qual !== 'fim';
    principal.hidden = qual !== 'config';
  }

  const filtrados = () => filtrarItens(itens, tiposDoFiltro(campoFiltro.value));
  const paraAssinar = () => filtrados().filter((i) => seraAssinado(perfil.perfil(), i));

  function atualizarPrincipal() {
    principal.textContent = seletor.assinador() ? T.assinar(paraAssinar().length) : T.abrir;
  }

  // Table rows are built once per item and state, from one template, and
  // kept: a filter change only puts the kept rows back in order. The "✕"
  // buttons answer through one listener on the table body.
  const modeloLinha = document.createElement('tr');
  modeloLinha.innerHTML = `<td></td><td></td><td></td><td></td><td><button type="button" class="sg-x" title="${esc(T.tirar)}" aria-label="${esc(T.tirar)}">✕</button></td>`;
  const linhasFeitas = new WeakMap();
  const itemDaLinha = new WeakMap();
  let mostradas = [];

  function linhaDe(item, assina) {
    const feita = linhasFeitas.get(item);
    if (feita && feita.assina === assina) return feita.tr;
    const tr = modeloLinha.cloneNode(true);
    if (!assina) tr.className = 'sg-pulado';
    const [tdNome, tdTipo, tdTamanho, tdSituacao] = tr.cells;
    const nome = item.caminhoRelativo || item.nome;
    tdNome.textContent = nome;
    tdNome.title = nome;
    const ext = extensaoDoItem(item);
    tdTipo.textContent = ext ? ext.toUpperCase() : '—';
    tdTamanho.textContent = tamanhoLegivel(item.tamanho);
    tdSituacao.textContent = assina ? T.seraAssinado : T.naoPdf;
    linhasFeitas.set(item, { tr, assina });
    itemDaLinha.set(tr, item);
    return tr;
  }

  corpoTabela.addEventListener('click', (e) => {
    const x = e.target.closest?.('.sg-x');
    const item = x && corpoTabela.contains(x) ? itemDaLinha.get(x.closest('tr')) : undefined;
    if (!item) return;
    itens = itens.filter((i) => i !== item);
    mudouLista();
  });

  // The table holds only a window of rows around what its box shows; the
  // rows above and below it are padding of their height, so the scroll bar
  // and the rows' places are those of the whole list. A list or filter
  // change lays out a few dozen rows whatever the list's length; scrolling
  // moves the window. The table tells its full row count (aria-rowcount)
  // and each row its place (aria-rowindex).
  let alturaLinha = 0;
  let janela = { de: -1, ate: -1 };
  let redesenhoPedido = false;

  function desenharJanela(forcar) {
    const n = mostradas.length;
    const h = alturaLinha || ALTURA_LINHA;
    const de = Math.max(0, Math.min(Math.floor(caixaTabela.scrollTop / h) - LINHAS_ACIMA, n - LINHAS_NA_JANELA));
    const ate = Math.min(n, de + LINHAS_NA_JANELA);
    if (forcar || de !== janela.de || ate !== janela.ate) {
      const linhas = [];
      for (let i = de; i < ate; i++) {
        const tr = linhaDe(mostradas[i].item, mostradas[i].assina);
        tr.setAttribute('aria-rowindex', String(i + 2));
        linhas.push(tr);
      }
      corpoTabela.replaceChildren(...linhas);
      janela = { de, ate };
    }
    if (!alturaLinha && ate > de && !telaConfig.hidden) {
      const primeira = corpoTabela.rows[0].getBoundingClientRect();
      const ultima = corpoTabela.rows[ate - de - 1].getBoundingClientRect();
      if (ultima.bottom > primeira.top) alturaLinha = (ultima.bottom - primeira.top) / (ate - de);
    }
    const altura = alturaLinha || ALTURA_LINHA;
    janelaTabela.style.paddingTop = `${de * altura}px`;
    janelaTabela.style.paddingBottom = `${(n - ate) * altura}px`;
  }

  caixaTabela.addEventListener('scroll', () => {
    if (redesenhoPedido) return;
    redesenhoPedido = true;
    requestAnimationFrame(() => {
      redesenhoPedido = false;
      desenharJanela(false);
    });
  });

  function desenhar() {
    const p = perfil.perfil();
    const lista = filtrados();
    const mostrar = lista.slice(0, MAXIMO_LINHAS);
    const assina = mostrar.map((item) => seraAssinado(p, item));
    const igual = mostrar.length === mostradas.length
      && mostrar.every((item, i) => item === mostradas[i].item && assina[i] === mostradas[i].assina);
    if (!igual) {
      mostradas = mostrar.map((item, i) => ({ item, assina: assina[i] }));
      tabelaArquivos.setAttribute('aria-rowcount', String(mostradas.length + 1));
      desenharJanela(true);
    }
    notaMostrando.hidden = lista.length <= MAXIMO_LINHAS;
    notaMostrando.textContent = lista.length > MAXIMO_LINHAS ? T.mostrando(lista.length) : '';
    contagem.textContent = linhaContagem(lista, p);
    principal.textContent = seletor.assinador() ? T.assinar(lista.filter((i) => seraAssinado(p, i)).length) : T.abrir;
  }

  function mudouLista() {
    perfil.filtrar(tipoDaLista(itens));
    desenhar();
  }

  function juntar(novos) {
    const chaves = new Set(itens.map(chaveItem));
    for (const n of novos) {
      const k = chaveItem(n);
      if (chaves.has(k)) continue;
      chaves.add(k);
      itens.push(n);
    }
    mudouLista();
  }

  async function adicionar(fonte) {
    if (rodando) return;
    try {
      await fonte();
    } catch (e) {
      if (aberto) mensagem('erro', mensagemErro(e));
    }
  }

  q('.sg-add-arquivos').addEventListener('click', () => adicionar(async () => {
    const novos = await adicionarArquivos(s.ambiente);
    if (aberto && novos.length) juntar(novos);
  }));
  q('.sg-add-pasta').addEventListener('click', () => adicionar(async () => {
    const escolhida = await adicionarPasta(caixaSubpastas.checked, s.ambiente);
    if (!aberto || !escolhida) return;
    pasta = escolhida;
    juntar(escolhida.arquivos);
  }));
  q('.sg-limpar').addEventListener('click', () => {
    itens = [];
    pasta = null;
    mudouLista();
  });
  campoFiltro.addEventListener('input', desenhar);

  // Drops anywhere on the dialog join the list. The drop zone is lit while
  // a drag is over the dialog. Moving between the dialog's parts sends a
  // leave for each; only a leave to a point outside the dialog ends it.
  // A drag can also end where the dialog never hears of it (let go over
  // another window, cancelled by the system, the rows under it redrawn):
  // pointer events do not reach the page during a drag, so any of them,
  // the window losing focus or a drop or drag end elsewhere ends it too.
  const apagarZona = () => zona.classList.remove('sobre');
  caixa.addEventListener('dragenter', (e) => {
    e.preventDefault();
    zona.classList.add('sobre');
  });
  caixa.addEventListener('dragover', (e) => {
    e.preventDefault();
    zona.classList.add('sobre');
  });
  caixa.addEventListener('dragleave', (e) => {
    const r = caixa.getBoundingClientRect();
    const foraDaJanela = e.clientX === 0 && e.clientY === 0;
    if (foraDaJanela || e.clientX < r.left || e.clientX >= r.right || e.clientY < r.top || e.clientY >= r.bottom) apagarZona();
  });
  const docCaixa = caixa.ownerDocument;
  const janelaCaixa = docCaixa.defaultView;
  const fimDeArrasto = ['pointermove', 'pointerdown', 'pointerup', 'drop', 'dragend'];
  for (const tipo of fimDeArrasto) docCaixa.addEventListener(tipo, apagarZona, true);
  janelaCaixa.addEventListener('blur', apagarZona);
  const soltarFimDeArrasto = () => {
    for (const tipo of fimDeArrasto) docCaixa.removeEventListener(tipo, apagarZona, true);
    janelaCaixa.removeEventListener('blur', apagarZona);
  };
  caixa.addEventListener('drop', (e) => {
    e.preventDefault();
    apagarZona();
    if (rodando || telaConfig.hidden) return;
    // `arquivosSoltos` takes the entries before its first wait.
    const soltos = arquivosSoltos(e.dataTransfer, caixaSubpastas.checked);
    // The desktop's web view hands a page only the names of files dragged
    // from the file manager (a list of addresses), never the files: say so
    // instead of leaving the list as it was without a word.
    const soNomes = [...(e.dataTransfer?.types ?? [])].includes('text/uri-list')
      && (e.dataTransfer.files?.length ?? 0) === 0 && ![...(e.dataTransfer.items ?? [])].some((i) => i.kind === 'file');
    adicionar(async () => {
      const novos = await soltos;
      if (!aberto) return;
      if (novos.length) juntar(novos);
      else if (soNomes) mensagem('info', T.soltosSemArquivos);
    });
  });

  function aoMudarPerfil() {
    const p = perfil.perfil();
    carimbo.mostrar(p.tipo === 'pdf' && p.aceitaCarimbo === true);
    carimbo.atualizarPrevia();
    desenhar();
  }
  perfil.onMudou(aoMudarPerfil);

  // ---- closing ----
  async function fechar() {
    if (!aberto) return;
    if (rodando) {
      const r = await s.choose(T.emAndamentoTitulo, T.emAndamento,
        [{ id: 'sim', label: T.cancelarLote }, { id: 'continuar', label: T.continuar, primary: true }]);
      if (r === 'sim' && rodando) pedirCancelamento();
      return;
    }
    aberto = false;
    soltarFimDeArrasto();
    seletor.liberar();
    camada.remover();
  }
  camada.fechar.addEventListener('click', fechar);
  botaoFechar.addEventListener('click', fechar);

  function pedirCancelamento() {
    cancelar = true;
    botaoCancelar.textContent = T.cancelando;
    botaoCancelar.disabled = true;
  }
  botaoCancelar.addEventListener('click', pedirCancelamento);

  // ---- the main button ----
  async function acaoPrincipal() {
    if (ocupado || rodando || !aberto) return;
    ocupado = true;
    principal.disabled = true;
    try {
      if (!seletor.assinador()) {
        await seletor.abrir();
        atualizarPrincipal();
      } else {
        await iniciar();
      }
    } finally {
      ocupado = false;
      principal.disabled = false;
    }
  }
  principal.addEventListener('click', acaoPrincipal);
  caixa.addEventListener('sg-enter', () => {
    if (document.activeElement?.disabled) return;
    acaoPrincipal();
  });

  // Progress is drawn at most once per INTERVALO_PROGRESSO, the latest
  // state first and a later one when it waits: each drawing costs the web
  // view a frame, which the run would otherwise pay twice per file.
  let progressoPendente = null;
  let ultimoDesenho = -Infinity;
  let relogioProgresso = 0;
  function desenharProgresso() {
    clearTimeout(relogioProgresso);
    relogioProgresso = 0;
    if (!progressoPendente) return;
    const t = textosProgresso(progressoPendente);
    progressoPendente = null;
    ultimoDesenho = performance.now();
    barraCheia.style.width = t.largura;
    linhaContador.textContent = t.contador;
    linhaAtual.textContent = t.atual;
    linhaTempo.textContent = t.tempo;
  }
  function mostrarProgresso(p) {
    progressoPendente = p;
    const falta = ultimoDesenho + INTERVALO_PROGRESSO - performance.now();
    if (falta <= 0) desenharProgresso();
    else if (!relogioProgresso) relogioProgresso = setTimeout(desenharProgresso, falta);
  }
  function pararProgresso() {
    clearTimeout(relogioProgresso);
    relogioProgresso = 0;
    progressoPendente = null;
    ultimoDesenho = -Infinity;
  }

  async function iniciar() {
    const assinador = seletor.assinador();
    if (!assinador) return;
    const p = perfil.perfil();
    const lista = filtrados();
    if (!lista.some((i) => seraAssinado(p, i))) {
      mensagem('erro', p.tipo === 'pdf' ? T.semPdf : T.semArquivos);
      return;
    }
    const aceita = p.tipo === 'pdf' && p.aceitaCarimbo === true;
    if (aceita && carimbo.opcoes() && carimbo.faltaEscolher()) {
      mensagem('info', '');
      // Without a sample the section itself says why (a note); otherwise
      // a placement dialog closed without a rectangle stops here.
      if (!(await carimbo.escolherLocal()) || carimbo.faltaEscolher()) {
        if (!msg.querySelector('.nota')) mensagem('erro', T.semLocal);
        return;
      }
    }
    if (assinador.avisoLote) {
      const r = await s.choose(T.atencao, `<p>${esc(assinador.avisoLote)}</p>`,
        [{ id: 'sim', label: T.continuar, primary: true }, { id: 'nao', label: T.cancelarBotao }]);
      if (r !== 'sim') return;
    }
    const escolha = destino.escolha(s.agora());
    let r;
    try {
      r = await destinoDoLote(escolha, { pasta, itens: lista }, s.ambiente);
    } catch (e) {
      mensagem('erro', mensagemErro(e));
      return;
    }
    if (!aberto) return;
    if (!r.destino) {
      mensagem('erro', r.aviso ?? T.semPasta);
      return;
    }
    destino.salvar();
    gravarPreferenciaJson(CHAVE_LOTE, {
      subpastas: caixaSubpastas.checked, filtro: campoFiltro.value, ja: jaAssinados(), sufixo: campoSufixo.value,
    });
    mensagem('info', r.aviso ?? '');
    destinoAtual = r.destino;

    const opcoesCarimbo = aceita ? carimbo.opcoes() : null;
    const identidadeAssinante = identificarCertificado(assinador.certificado);
    const perfilCarimbo = dadosPerfil();
    const prepararCarimbo = async ({ bytes, carimbo: op }) => {
      const layout = calcularLayoutCarimbo(montarEntradaCarimbo(op, identidadeAssinante, perfilCarimbo, s.agora()));
      const d = await decidirPosicao(bytes, op, { largura: layout.largura, altura: layout.altura });
      return { carimbo: d.carimbo, posicao: d.descricao, sobreposto: d.sobreposto, aviso: d.aviso };
    };

    cancelar = false;
    botaoCancelar.textContent = T.cancelar;
    botaoCancelar.disabled = false;
    pararProgresso();
    mostrarProgresso({ total: lista.length, concluidos: 0, assinados: 0, ignorados: 0, erros: 0, decorridoMs: 0, restanteMs: 0 });
    tela('progresso');
    rodando = true;
    let resultado;
    try {
      resultado = await s.assinarLote(lista, {
        perfil: p,
        assinador,
        carimbo: opcoesCarimbo ?? undefined,
        prepararCarimbo: opcoesCarimbo ? prepararCarimbo : undefined,
        copiarNaoAssinados: escolha.copiar,
        sufixo: campoSufixo.value,
        jaAssinados: jaAssinados(),
      }, { onProgresso: mostrarProgresso, cancelar: () => cancelar }, destinoAtual);
    } catch (e) {
      rodando = false;
      pararProgresso();
      tela('config');
      mensagem('erro', mensagemErro(e));
      return;
    }
    rodando = false;
    pararProgresso();
    seletor.reiniciar();
    let zip = null;
    let erroZip = '';
    if (destinoAtual.tipo === 'zip' && resultado.assinados > 0) {
      try {
        zip = await destinoAtual.finalizarZip();
      } catch (e) {
        erroZip = T.zipFalhou + mensagemErro(e);
      }
    }
    mostrarFim(resultado, p, destinoAtual, zip);
    mensagem(erroZip ? 'erro' : 'info', erroZip);
    opcoes.toast?.(T.toast(resultado.assinados));
    if (!aberto) camada.remover();
  }

  function mostrarFim(resultado, p, alvo, zip) {
    telaFim.replaceChildren();
    const secao = el('section', 'sg-secao');
    secao.append(el('h4', 'sg-fim-titulo', `${resultado.cancelado ? T.cancelado : T.concluido} em ${duracaoLegivel(resultado.duracaoMs)}`));
    const contadores = el('div', 'sg-contadores');
    for (const [classe, n, rotulo] of [['sg-verde', resultado.assinados, T.assinados], ['sg-ambar', resultado.ignorados, T.ignorados], ['sg-vermelho', resultado.erros, T.comErro]]) {
      const c = el('div', classe);
      c.append(el('b', '', String(n)), el('span', '', rotulo));
      contadores.append(c);
    }
    secao.append(contadores);
    if (resultado.cancelado) secao.append(el('p', 'sg-fim-cancelado', T.naoProcessados(resultado.naoProcessados)));
    if (resultado.itens.some((i) => i.posicao)) {
      const linha = el('div', resultado.comSobreposicao > 0 ? 'sg-aviso-carimbo' : 'nota');
      linha.innerHTML = `Carimbo: ${resultado.comSobreposicao > 0 ? T.sobreposicao(Number(resultado.comSobreposicao)) : esc(T.semSobreposicao)}.`;
      secao.append(linha);
    }
    secao.append(el('div', 'sg-fim-perfil', T.perfil + p.nomeCompleto));
    const saida = el('div', 'sg-fim-saida', `${alvo.tipo === 'zip' ? T.arquivoSaida : T.pastaNova}: ${alvo.path ?? alvo.descricao}`);
    saida.style.wordBreak = 'break-all';
    secao.append(saida);
    const copiados = resultado.itens.filter((i) => i.copiado).length;
    if (copiados > 0) secao.append(el('div', 'nota', T.copiados(copiados)));

    const problemas = resultado.itens.filter((i) => i.estado !== 'assinado' || i.sobreposicao === true);
    if (problemas.length) {
      const caixaTabela = el('div', 'sg-tabela sg-problemas');
      const tabela = el('table');
      tabela.innerHTML = `<colgroup><col style="width:45%"><col style="width:55%"></colgroup><thead><tr>${T.colunasProblemas.map((c) => `<th>${esc(c)}</th>`).join('')}</tr></thead>`;
      const tb = el('tbody');
      for (const i of problemas.slice(0, MAXIMO_LINHAS)) {
        const tr = el('tr', i.estado === 'erro' ? 'sg-falhou' : 'sg-pulado');
        const texto = i.estado === 'assinado' ? `assinado — carimbo: ${i.posicao}. ${i.avisoPosicao ?? ''}`.trim() : i.mensagem;
        const tdNome = el('td', '', i.caminhoRelativo || i.nome);
        tdNome.title = tdNome.textContent;
        const tdTexto = el('td', '', texto);
        tdTexto.title = texto;
        tr.append(tdNome, tdTexto);
        tb.append(tr);
      }
      tabela.append(tb);
      caixaTabela.append(tabela);
      secao.append(caixaTabela);
    }
    const rotuloRevelar = el('label', 'sg-ck');
    const revelar = document.createElement('input');
    revelar.type = 'checkbox';
    revelar.className = 'sg-revelar';
    rotuloRevelar.append(revelar, ` ${T.revelar}`);
    secao.append(rotuloRevelar);

    const botoes = el('div', 'sg-botoes-fim');
    const botao = (texto, classe, acao) => {
      const b = el('button', `sg-b ${classe}`, texto);
      b.type = 'button';
      b.addEventListener('click', async () => {
        try {
          await acao();
        } catch (e) {
          mensagem('erro', mensagemErro(e));
        }
      });
      botoes.append(b);
    };
    botao(T.salvarCsv, 'sg-salvar-csv', () => s.saveFile(new Blob([relatorioCsv(resultado, { revelarDocumento: revelar.checked })], { type: 'text/csv' }),
      nomeRelatorioLote(resultado.fim, 'csv'), FILTRO_CSV, null));
    botao(T.salvarPdf, 'sg-salvar-pdf', () => s.saveFile(relatorioPdfLote(resultado, { revelarDocumento: revelar.checked }),
      nomeRelatorioLote(resultado.fim, 'pdf'), FILTRO_PDF, null));
    if (zip) {
      botao(T.baixarZip, 'sg-baixar-zip', () => s.saveFile(zip, alvo.nomeZip || 'Assinados.zip', FILTRO_ZIP, null));
    }
    if (alvo.path) botao(T.abrirPasta, 'sg-abrir-pasta', () => abrirPastaDeSaida(alvo.path, s.ambiente));
    botao(T.outroLote, 'sg-outro-lote', () => {
      itens = [];
      pasta = null;
      destinoAtual = null;
      mensagem('info', '');
      tela('config');
      mudouLista();
    });
    secao.append(botoes);
    telaFim.append(secao);
    tela('fim');
  }

  perfil.filtrar('nenhum');
  aoMudarPerfil();
  tela('config');
  camada.mostrar(q('.sg-add-arquivos'));
  return { el: camada.el, fechar };
}
