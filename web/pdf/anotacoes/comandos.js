// The Anotar tab's commands over the annotation layer: the tools, the count
// label, clearing, the colour menu, the note prompt and "Aplicar e salvar
// cópia…", which writes the annotated copy and opens it in place of the
// document shown.
import { dialog, esc, openMenu } from '../../shared/uiComum.js';
import { coresAnotacao } from './anotacoes.js';
import { ErroCopiaAnotada, MENSAGENS_COPIA, temAssinatura } from './copia.js';

export const TEXTOS_ANOTAR = Object.freeze({
  abraPrimeiro: 'Abra um PDF primeiro',
  semMarcas: 'Ainda não há anotações. Use o marca-texto, a caneta ou a nota.',
  gravando: 'Gravando as anotações…',
  falha: 'Não foi possível gravar as anotações',
  cancelado: 'Cópia não salva; as anotações continuam na tela',
  salva: 'Cópia anotada salva e aberta',
  nenhuma: 'Nenhuma anotação',
});

const DICAS = Object.freeze({
  marca: 'Marca-texto: selecione o texto com o mouse',
  caneta: 'Caneta: arraste sobre a página para desenhar',
  nota: 'Nota: clique no lugar da página onde quer a nota',
  borracha: 'Borracha: clique numa anotação para apagar',
});
const COMANDO_DA_FERRAMENTA = Object.freeze({ marca: 'anotMarca', caneta: 'anotCaneta', nota: 'anotNota', borracha: 'anotBorracha' });
const FILTRO_PDF = Object.freeze([{ name: 'Documento PDF', ext: ['pdf'] }]);
const BOTAO_OK = Object.freeze([{ id: 'ok', label: 'OK', primary: true }]);

/** The count label's text. */
export const textoContagem = (n) => (n > 0 ? `${n} anotação(ões) não salva(s)` : TEXTOS_ANOTAR.nenhuma);

/** The suggested name of the annotated copy: "Contrato.PDF" → "Contrato (anotado).pdf". */
export const nomeAnotado = (nome) => `${String(nome ?? '').replace(/\.pdf$/i, '')} (anotado).pdf`;

/** The note prompt: the form "Nota" with one field; the text, or null when cancelled. */
export async function pedirTexto(titulo, texto = '') {
  const r = await dialog({ title: titulo, fields: [{ id: 'texto', label: 'Texto da nota', value: texto ?? '' }], ok: 'Salvar' });
  return r ? r.texto : null;
}

/**
 * The failure box's body: our sentence, and the library's own text only
 * under a closed "Detalhes técnicos" block.
 */
export function corpoDaFalha(e) {
  const nosso = e instanceof ErroCopiaAnotada;
  const frase = nosso ? e.message : MENSAGENS_COPIA.gravacao;
  const detalhe = nosso ? e.detalhe : String(e?.message ?? e ?? '');
  return `<p>${esc(frase)}</p>${detalhe ? `<details class="detalhes-falha"><summary>Detalhes técnicos</summary><pre>${esc(detalhe)}</pre></details>` : ''}`;
}

const paraUmQuadro = (janela) => new Promise((ok) => janela.requestAnimationFrame(() => janela.setTimeout(ok, 0)));

/**
 * The commands and drop-down of the Anotar tab. `partes`: the layer
 * `anotacoes`, the page's `documentos`, the `shell` ({toast,
 * mostrarOcupado, el}), `choose` and `saveFile`.
 * @returns {{cmds: object, menusSuspensos: object, alternarFerramenta: Function,
 *   apagarAnotacoes: Function, salvarCopiaAnotada: Function, temAssinatura: Function}}
 */
export function comandosAnotacao({ anotacoes, documentos, shell, choose, saveFile }) {
  const toast = (t) => shell.toast(t);
  const painel = () => shell.el.ribbon.querySelector('[data-panel="anot"]');

  function marcarBotoes(ferramenta) {
    const comando = COMANDO_DA_FERRAMENTA[ferramenta];
    for (const b of painel()?.querySelectorAll('[data-cmd^="anot"]') ?? []) b.classList.toggle('on', b.dataset.cmd === comando);
  }

  function alternarFerramenta(ferramenta) {
    if (!documentos.atual) {
      toast(TEXTOS_ANOTAR.abraPrimeiro);
      return;
    }
    const nova = anotacoes.ferramenta === ferramenta ? 'nenhuma' : ferramenta;
    anotacoes.definir(nova);
    marcarBotoes(nova);
    if (DICAS[nova]) toast(DICAS[nova]);
  }

  async function apagarAnotacoes() {
    const n = anotacoes.quantas;
    if (!n) return;
    const r = await choose('Apagar anotações', `<p>Apagar as ${n} anotações que ainda não foram salvas?</p>`,
      [{ id: 'apagar', label: 'Apagar tudo', primary: true }, { id: 'cancelar', label: 'Cancelar' }]);
    if (r === 'apagar') anotacoes.limpar();
  }

  async function salvarCopiaAnotada() {
    const atual = documentos.atual;
    if (!atual) {
      toast(TEXTOS_ANOTAR.abraPrimeiro);
      return;
    }
    if (!anotacoes.quantas) {
      toast(TEXTOS_ANOTAR.semMarcas);
      return;
    }
    if (temAssinatura(atual.bytes)) {
      const r = await choose('Este PDF tem assinatura digital',
        '<p>Gravar anotações <b>invalida a assinatura</b> desta cópia. O arquivo original continua intacto.</p>'
        + '<p>Se a ideia é assinar depois, anote primeiro e assine a cópia anotada.</p>',
        [{ id: 'salvar', label: 'Salvar mesmo assim', primary: true }, { id: 'cancelar', label: 'Cancelar' }]);
      if (r !== 'salvar') return;
    }
    shell.mostrarOcupado(true, TEXTOS_ANOTAR.gravando);
    let copia;
    try {
      // The busy overlay is drawn before the copy takes the page's thread.
      await paraUmQuadro(shell.el.app.ownerDocument.defaultView);
      copia = await anotacoes.gerarPdf(atual.bytes);
    } catch (e) {
      shell.mostrarOcupado(false);
      await choose(TEXTOS_ANOTAR.falha, corpoDaFalha(e), BOTAO_OK);
      return;
    }
    shell.mostrarOcupado(false);
    const sugerido = nomeAnotado(atual.nome);
    let ref;
    try {
      ref = await saveFile(copia, sugerido, FILTRO_PDF, null);
    } catch (e) {
      await choose(TEXTOS_ANOTAR.falha, `<p>${esc(`Não foi possível salvar a cópia anotada: ${e?.message ?? e}`)}</p>`, BOTAO_OK);
      return;
    }
    if (!ref) {
      toast(TEXTOS_ANOTAR.cancelado);
      return;
    }
    anotacoes.definir('nenhuma');
    marcarBotoes('nenhuma');
    anotacoes.limpar();
    const aberto = await documentos.carregar(copia, ref.name || sugerido, ref.path);
    if (!aberto) return;
    const aba = documentos.ativa;
    if (aba) {
      aba.doc = documentos.atual;
      aba.pagina = 1;
      aba.anot = [];
      documentos.desenharAbas();
    }
    toast(TEXTOS_ANOTAR.salva);
  }

  const menusSuspensos = {
    anotCor: (botao) => openMenu(botao, coresAnotacao.map((c) => ({
      label: c.rotulo,
      checked: anotacoes.cor === c.cor,
      run: () => { anotacoes.cor = c.cor; },
    })), { minWidth: 140 }),
  };

  anotacoes.onMudou = () => {
    if (shell.el.anotInfo) shell.el.anotInfo.textContent = textoContagem(anotacoes.quantas);
  };
  anotacoes.onMudou();

  const cmds = {
    anotMarca: () => alternarFerramenta('marca'),
    anotCaneta: () => alternarFerramenta('caneta'),
    anotNota: () => alternarFerramenta('nota'),
    anotBorracha: () => alternarFerramenta('borracha'),
    anotDesfazer: () => anotacoes.desfazer(),
    anotLimpar: () => apagarAnotacoes(),
    anotSalvar: () => salvarCopiaAnotada(),
  };
  return { cmds, menusSuspensos, alternarFerramenta, apagarAnotacoes, salvarCopiaAnotada, temAssinatura };
}
