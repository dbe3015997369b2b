// The pages of the Arquivo tab that exist so far: Início (the open document
// and the recent PDFs), Abrir (the file dialog and the recent PDFs) and
// Conta. A recent PDF is read again from its path when clicked.
import { esc, icon } from '../shared/uiComum.js';
import { tamanhoArquivo } from '../shared/io.js';

const SEM_RECENTES_DESKTOP = 'Nenhum PDF recente.';
const SEM_RECENTES_NAVEGADOR = 'Os PDFs recentes aparecem aqui no aplicativo instalado.';

/** "Bom dia" before noon, "Boa tarde" before 18:00, "Boa noite" after. */
export function saudacao(agora = new Date()) {
  const hora = agora.getHours();
  if (hora < 12) return 'Bom dia';
  return hora < 18 ? 'Boa tarde' : 'Boa noite';
}

const FORMATO_DATA = new Intl.DateTimeFormat('pt-BR', { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });

/** When a recent PDF was opened, as "14 de dez., 09:05"; nothing for a time that is not one. */
export function dataRecente(ms) {
  const data = new Date(ms);
  return Number.isFinite(data.getTime()) ? FORMATO_DATA.format(data) : '';
}

const iconeLinha = (nome) => icon(nome, 'L') || icon(nome, 'S');

function linha({ icone = '', nome = '', detalhe = '', data = '', attrs = '' }) {
  return `<div class="rowi"${attrs}><span class="ic">${icone ? iconeLinha(icone) : ''}</span>`
    + `<div class="tx"><div class="nm">${esc(nome)}</div><div class="pt">${esc(detalhe)}</div></div>`
    + `<span class="dt">${esc(data)}</span></div>`;
}

function linhasRecentes(recentes, desktop) {
  if (!desktop) return linha({ detalhe: SEM_RECENTES_NAVEGADOR });
  if (!recentes.length) return linha({ detalhe: SEM_RECENTES_DESKTOP });
  return recentes.map((r, i) => linha({
    icone: 'doc', nome: r.title, detalhe: r.path, data: dataRecente(r.at), attrs: ` data-bs="recent" data-i="${i}"`,
  })).join('');
}

function infoDocumento(doc) {
  if (!doc) return '';
  const item = (rotulo, valor) => `<div><span class="k">${esc(rotulo)}</span> ${esc(valor)}</div>`;
  return '<h2>PDF aberto</h2><div class="bs-info">'
    + item('Arquivo', doc.nome)
    + item('Páginas', String(doc.paginas))
    + item('Tamanho', tamanhoArquivo(doc.bytes?.byteLength ?? 0))
    + (doc.path ? item('Local', doc.path) : '')
    + '</div>';
}

/**
 * The backstage configuration of the shared frame for the PDF page.
 * `documentos()` answers the page's documents (the current document, the
 * recent list, the opening operations); `fechar` closes the backstage;
 * `conta()` answers the program services' controller (created after the
 * frame).
 * @param {{documentos: () => object, desktop: boolean, fechar: () => void, conta: () => (object|null)}} opcoes
 */
export function backstagePdf({ documentos: obterDocumentos, desktop, fechar, conta }) {
  const recentes = () => (desktop ? obterDocumentos().lerRecentes() : []);

  async function abrirRecente(i) {
    const documentos = obterDocumentos();
    const entrada = documentos.lerRecentes()[i];
    if (!entrada) return;
    const ref = await documentos.io.readPath(entrada.path);
    if (ref) await documentos.abrirArquivo(ref);
    else documentos.toast(`Não foi possível abrir ${entrada.title}: o arquivo mudou de lugar ou foi apagado.`);
  }

  // The rows act here, before the frame's own handler turns every data-bs into a page.
  function aoClicar(e) {
    const alvo = e.target.closest('[data-bs]');
    if (!alvo) return;
    const acao = alvo.dataset.bs;
    if (acao !== 'browse' && acao !== 'recent') return;
    e.stopPropagation();
    fechar();
    if (acao === 'browse') obterDocumentos().cmds.open();
    else abrirRecente(Number(alvo.dataset.i));
  }

  const paginas = {
    home: () => `<h1>${esc(saudacao())}</h1>${infoDocumento(obterDocumentos().atual)}`
      + `<div class="bs-tabs"><span class="on">Recentes</span></div><div class="bs-list">${linhasRecentes(recentes(), desktop)}</div>`,
    open: () => '<h1>Abrir</h1><div class="bs-list">'
      + linha({ icone: 'pdfOpen', nome: 'Procurar…', detalhe: 'Abrir um PDF deste computador', attrs: ' data-bs="browse"' })
      + `</div><h2>Recentes</h2><div class="bs-list">${linhasRecentes(recentes(), desktop)}</div>`,
    account: () => conta()?.painelConta() ?? '',
  };

  return {
    entradas: [{ id: 'home', rotulo: 'Início' }, { id: 'open', rotulo: 'Abrir' }, { linha: true }, { id: 'account', rotulo: 'Conta' }],
    desenhar(id, principal) {
      principal.innerHTML = (paginas[id] ?? paginas.home)();
      principal.addEventListener('click', aoClicar);
    },
  };
}
