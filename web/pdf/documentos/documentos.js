// documentos/: open documents and what the page keeps of them (files, reading positions, recents, settings, pending work, passwords).
//
// The document side of the PDF page: the current document and the tabs,
// opening from every entry (dialog, drop, recent, handed-over path), the
// password prompt, reading positions, saving a copy, printing, closing and
// the command table the frame's buttons run. One document is in the viewer
// at a time; each tab keeps its bytes, and switching reloads them.
import { esc } from '../../shared/uiComum.js';
import { tamanhoArquivo } from '../../shared/io.js';
import { SenhaCancelada, ErroAbrirPdf } from '../visualizador/visualizador.js';
import { escolherSolto, nomeCopia, tamanhoBytes, tipoArquivo } from './arquivos.js';
import { chavePosicao, gravarPosicao, lembrarRecente, lerPosicao, lerRecentes } from './posicoes.js';
import { textoAtalho } from '../casca/shell.js';

export const TEXTOS = Object.freeze({
  abrindo: 'Abrindo o PDF…',
  cancelada: 'Abertura cancelada',
  falhaAbrir: 'Não foi possível abrir o PDF',
  jaAberto: 'Este PDF já está aberto',
  abraPrimeiro: 'Abra um PDF primeiro',
  copiaSalva: 'Cópia salva',
  falhaCopia: 'Não foi possível salvar a cópia',
  falhaImprimir: 'Não foi possível imprimir',
  recusa: 'Este programa abre arquivos PDF (e confere assinaturas .p7s). Para assinar outros tipos de arquivo, use “Assinar documentos…”.',
  loteFalhou: 'Não consegui abrir a janela “Assinar vários documentos”. Recarregue a página e tente de novo.',
  variosSoltos: 'Foram soltos vários PDFs: abri o primeiro. Para assinar vários de uma vez, use “Assinar vários…”.',
  nenhum: 'Nenhum PDF aberto',
});

const FILTRO_ABRIR = Object.freeze([{ name: 'PDF (.pdf)', ext: ['pdf'] }]);
const FILTRO_ABRIR_COM_ASSINATURAS = Object.freeze([{ name: 'PDF e assinaturas (.pdf, .p7s, .p7m)', ext: ['pdf', 'p7s', 'p7m'] }]);
const FILTRO_COPIA = Object.freeze([{ name: 'Documento PDF', ext: ['pdf'] }]);
const ATRASO_POSICAO_MS = 700;
const ATRASO_RESTAURAR_MS = 250;
const ATRASO_PAGINA_ABA_MS = 200;
const BOTAO_OK = Object.freeze([{ id: 'ok', label: 'OK', primary: true }]);

// What later parts of the program plug in; until they exist these do nothing.
const SEM_ANOTACOES = Object.freeze({ quantas: 0, lista: Object.freeze([]), restaurar() {}, reiniciar() {} });
const SEM_BUSCA = Object.freeze({ reiniciar() {}, fechar() {} });
const SEM_MARCADORES = Object.freeze({ reiniciar() {}, aberto: false });
const SEM_PAINEL = Object.freeze({ disponivel: false, limpar() {} });

function detalhe(e) {
  if (e != null && typeof e.message === 'string') return e.message;
  return String(e);
}

/**
 * The page's documents. `servicos` holds what the page offers around it:
 * viewer, shell ({toast, mostrarOcupado, el, moldura}), impressao
 * ({imprimirPdf, limparImpressao}), opcoes (the viewer options), io
 * ({openFile, readPath, saveFile}), choose, pedirSenha, and the optional
 * later parts anotacoes, busca, marcadores, painelAssinaturas and acoes
 * ({assinar, lote, conferir}), abrirConferir.
 */
export class DocumentosPdf {
  constructor(servicos) {
    this.v = servicos.visualizador;
    this.shell = servicos.shell;
    this.el = servicos.shell.el;
    this.impressao = servicos.impressao;
    this.opcoes = servicos.opcoes;
    this.io = servicos.io;
    this.choose = servicos.choose;
    this.pedirSenhaUsuario = servicos.pedirSenha;
    this.anotacoes = servicos.anotacoes ?? SEM_ANOTACOES;
    this.busca = servicos.busca ?? SEM_BUSCA;
    this.marcadores = servicos.marcadores ?? SEM_MARCADORES;
    this.painelAssinaturas = servicos.painelAssinaturas ?? SEM_PAINEL;
    this.abrirConferir = servicos.abrirConferir ?? null;
    this.acoes = { ...(this.abrirConferir ? { conferir: () => this.conferir() } : {}), ...(servicos.acoes ?? {}) };
    this.janela = this.el.app.ownerDocument.defaultView;

    this.abas = [];
    this.ativa = null;
    this.proximoId = 1;
    this.atual = null;
    this.rastrear = false;
    this.relogioPosicao = 0;
    this.arrastos = 0;
    this.abrirAssinar = servicos.abrirAssinar ?? null;
    this.abrirLote = servicos.abrirLote ?? null;
    this.posicionar = servicos.posicionar ?? null;
    if (this.abrirAssinar) this.acoes = { assinar: () => this.assinarDocumento(), ...this.acoes };
    if (this.abrirLote) this.acoes = { lote: () => this.assinarVarios(), ...this.acoes };
    this.cmds = this.#comandos();
    if (this.abrirAssinar) {
      Object.assign(this.cmds, { sign: () => this.assinarDocumento(), signAny: () => this.assinarQualquer() });
    }
    if (this.abrirLote) this.cmds.signMany = () => this.assinarVarios();
  }

  toast(texto) {
    this.shell.toast(texto);
  }

  #comandos() {
    const v = this.v;
    return {
      open: () => this.abrirDialogo(),
      saveAs: () => this.salvarCopia(),
      print: () => this.imprimir(),
      closeDoc: () => this.fecharDoc(),
      first: () => v.ir(1),
      last: () => v.ir(v.total),
      prev: () => v.ir(v.atual - 1),
      next: () => v.ir(v.atual + 1),
      fitWidth: () => v.definirZoom('largura'),
      fitPage: () => v.definirZoom('pagina'),
      zoom100: () => v.definirZoom(1),
      zoomIn: () => v.passoZoom(1),
      zoomOut: () => v.passoZoom(-1),
      ...(this.abrirConferir ? { verify: () => this.conferir() } : {}),
      ...(this.painelAssinaturas.disponivel !== false
        ? { toggleSigPane: () => this.mostrarPainelAssinaturas(!this.el.sigpane.classList.contains('open')) } : {}),
    };
  }

  // ---- Opening into the viewer ----

  /**
   * Loads the bytes into the viewer as the current document. Answers true
   * when it is shown; a failure is shown to the user and answers false,
   * leaving the document shown before on screen.
   */
  async carregar(bytes, nome, path, restaurar = true) {
    const rastreava = this.rastrear;
    this.pararRastreio();
    this.shell.mostrarOcupado(true, TEXTOS.abrindo);
    let aberto;
    try {
      aberto = await this.v.abrir(bytes);
    } catch (e) {
      this.shell.mostrarOcupado(false);
      // A failed opening leaves the document shown before on screen, still followed.
      this.rastrear = rastreava && this.atual != null;
      if (e instanceof SenhaCancelada) {
        this.toast(TEXTOS.cancelada);
        return false;
      }
      const mensagem = e instanceof ErroAbrirPdf ? e.message : `Não foi possível abrir o arquivo: ${detalhe(e)}`;
      this.choose(TEXTOS.falhaAbrir,
        `<p>${esc(mensagem)}</p><p style="color:#666">Arquivo: ${esc(nome)}</p>`, BOTAO_OK);
      return false;
    }
    this.atual = { nome, bytes, paginas: aberto.paginas };
    if (path) this.atual.path = path;
    this.shell.mostrarOcupado(false);
    this.impressao.limparImpressao();
    this.atualizarTitulo();
    lembrarRecente(nome, path);
    this.mostrarMiniaturas(this.opcoes.miniaturas);
    this.painelAssinaturas.limpar();
    if (this.opcoes.painelSempre) this.mostrarPainelAssinaturas(true);
    // The check runs beside the drawing of page 1: it is not awaited.
    Promise.resolve(this.painelAssinaturas.conferir?.(nome, bytes)).catch((e) => console.error(e));
    this.v.reajustar();
    this.busca.reiniciar();
    this.marcadores.reiniciar();
    this.anotacoes.reiniciar();
    if (restaurar) this.restaurarPosicao();
    else this.rastrear = true;
    return true;
  }

  /** Opens a document as a new tab, or activates the tab that already holds it. */
  async abrirEmAba(bytes, nome, path) {
    const mesma = this.abas.find((a) => (path
      ? a.doc.path === path
      : a.doc.nome === nome && tamanhoBytes(a.doc.bytes) === tamanhoBytes(bytes)));
    if (mesma) {
      if (mesma === this.ativa) this.toast(TEXTOS.jaAberto);
      else await this.trocarAba(mesma);
      return;
    }
    this.guardarAba();
    const anterior = this.ativa;
    if (!(await this.carregar(bytes, nome, path))) {
      // The viewer keeps the previous document on a failure; it is opened
      // again only if it is gone (a protected one would ask its password again).
      if (anterior && !this.v.aberto) await this.carregarAba(anterior);
      return;
    }
    const aba = { id: this.proximoId++, doc: this.atual, pagina: 1, zoom: this.v.modo, anot: [] };
    this.abas.push(aba);
    this.ativa = aba;
    this.desenharAbas();
  }

  guardarAba() {
    if (!this.ativa) return;
    this.ativa.pagina = this.v.atual;
    this.ativa.zoom = this.v.modo;
    this.ativa.anot = [...(this.anotacoes.lista ?? [])];
  }

  async carregarAba(aba) {
    if (!(await this.carregar(aba.doc.bytes, aba.doc.nome, aba.doc.path, false))) return false;
    aba.doc = this.atual;
    this.ativa = aba;
    if (aba.zoom != null) this.v.definirZoom(aba.zoom);
    if (aba.pagina > 1) this.#depois(ATRASO_PAGINA_ABA_MS, () => this.v.ir(aba.pagina));
    this.anotacoes.restaurar(aba.anot);
    this.desenharAbas();
    return true;
  }

  // Runs `fn` after `ms` unless another document was opened or closed meanwhile.
  #depois(ms, fn) {
    const geracao = this.v.geracao;
    this.janela.setTimeout(() => {
      if (geracao === this.v.geracao) fn();
    }, ms);
  }

  async trocarAba(aba) {
    if (aba === this.ativa) return;
    this.guardarAba();
    if (!(await this.carregarAba(aba))) this.toast(`Não foi possível abrir ${aba.doc.nome}`);
  }

  async proximaAba(passo) {
    const n = this.abas.length;
    if (n < 2 || !this.ativa) return;
    const i = this.abas.indexOf(this.ativa);
    await this.trocarAba(this.abas[(i + passo + n) % n]);
  }

  // ---- Closing ----

  async fecharAba(aba) {
    const marcas = aba === this.ativa ? this.anotacoes.quantas : aba.anot.length;
    if (marcas > 0) {
      const resposta = await this.choose('Anotações não salvas',
        `<p>“${esc(aba.doc.nome)}” tem ${marcas} anotação(ões) que ainda não foram salvas. Fechar descarta essas anotações.</p>`
        + '<p>Para guardá-las, cancele e use <b>Anotar &gt; Aplicar e salvar cópia</b>.</p>',
        [{ id: 'sim', label: 'Fechar mesmo assim', primary: true }, { id: 'nao', label: 'Cancelar' }]);
      if (resposta !== 'sim') return;
    }
    const i = this.abas.indexOf(aba);
    if (i < 0) return;
    this.abas.splice(i, 1);
    if (aba === this.ativa) {
      this.ativa = null;
      const proxima = this.abas[Math.min(i, this.abas.length - 1)];
      // A tab whose bytes no longer open must not leave the closed document on screen.
      if (!proxima || !(await this.carregarAba(proxima))) this.limparDocumento();
    }
    this.desenharAbas();
  }

  /** Marks not yet written to a file, over every tab. */
  marcasNaoSalvas() {
    return this.abas.reduce((n, aba) => n + (aba === this.ativa ? this.anotacoes.quantas : aba.anot.length), 0);
  }

  /** Before the window closes: true when no mark would be lost, or the user chose to discard them. */
  async podeFecharJanela() {
    const marcas = this.marcasNaoSalvas();
    if (!marcas) return true;
    const resposta = await this.choose('Anotações não salvas',
      `<p>Há ${marcas} anotação(ões) que ainda não foram salvas. Fechar o programa descarta essas anotações.</p>`
      + '<p>Para guardá-las, cancele e use <b>Anotar &gt; Aplicar e salvar cópia</b> em cada documento.</p>',
      [{ id: 'sim', label: 'Fechar mesmo assim', primary: true }, { id: 'nao', label: 'Cancelar' }]);
    return resposta === 'sim';
  }

  async fecharDoc() {
    if (this.ativa) await this.fecharAba(this.ativa);
    else this.limparDocumento();
  }

  /** Back to the state of a page without a document. */
  limparDocumento() {
    this.pararRastreio();
    this.impressao.limparImpressao();
    this.v.fechar();
    this.ativa = null;
    this.busca.fechar();
    this.busca.reiniciar();
    this.marcadores.reiniciar();
    this.anotacoes.reiniciar();
    this.atual = null;
    this.painelAssinaturas.limpar();
    this.mostrarPainelAssinaturas(false);
    this.atualizarTitulo();
    this.el.stPag.textContent = TEXTOS.nenhum;
    this.el.pgInput.value = '1';
    this.el.pgDe.textContent = 'de 0';
  }

  // ---- Tab bar ----

  desenharAbas() {
    const barra = this.el.docTabs;
    if (!this.abas.length) {
      barra.hidden = true;
      barra.replaceChildren();
      this.v.reajustar();
      return;
    }
    const fechar = textoAtalho('W', '⌘W');
    const abrir = textoAtalho('A', '⌘O');
    barra.innerHTML = this.abas.map((a) => {
      const nome = esc(a.doc.nome);
      return `<div class="dt${a === this.ativa ? ' on' : ''}" data-aba="${a.id}" title="${esc(a.doc.path || a.doc.nome)}">`
        + `<span class="n">${nome}</span>`
        + `<button type="button" class="x" data-fechar-aba="${a.id}" title="Fechar (${esc(fechar)})" aria-label="Fechar ${nome}">✕</button></div>`;
    }).join('') + `<button type="button" class="dt-add" data-nova-aba title="Abrir outro PDF (${esc(abrir)})" aria-label="Abrir outro PDF">+</button>`;
    barra.hidden = false;
    barra.querySelector('.dt.on')?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    this.v.reajustar();
  }

  #abaPorId(id) {
    return this.abas.find((a) => String(a.id) === String(id));
  }

  /** Clicks on the tab bar: close, "+", switch; a middle click closes. */
  ligarAbas() {
    const barra = this.el.docTabs;
    barra.addEventListener('click', (e) => {
      const fechar = e.target.closest('[data-fechar-aba]');
      if (fechar) {
        const aba = this.#abaPorId(fechar.dataset.fecharAba);
        if (aba) this.fecharAba(aba);
        return;
      }
      if (e.target.closest('[data-nova-aba]')) {
        this.cmds.open();
        return;
      }
      const alvo = e.target.closest('[data-aba]');
      const aba = alvo && this.#abaPorId(alvo.dataset.aba);
      if (aba) this.trocarAba(aba);
    });
    barra.addEventListener('mousedown', (e) => {
      if (e.button === 1 && e.target.closest('[data-aba]')) e.preventDefault();
    });
    barra.addEventListener('auxclick', (e) => {
      if (e.button !== 1) return;
      const alvo = e.target.closest('[data-aba]');
      if (!alvo) return;
      e.preventDefault();
      const aba = this.#abaPorId(alvo.dataset.aba);
      if (aba) this.fecharAba(aba);
    });
    this.el.thumbs.addEventListener('click', (e) => {
      const item = e.target.closest('.th');
      if (item && this.el.thumbs.contains(item)) this.v.ir(Number(item.dataset.n));
    });
  }

  // ---- Files from every entry ----

  /** The file dialog; a chosen file goes to `abrirArquivo`, a cancel does nothing. */
  async abrirDialogo() {
    let ref;
    try {
      ref = await this.io.openFile(this.abrirConferir ? FILTRO_ABRIR_COM_ASSINATURAS : FILTRO_ABRIR);
    } catch (e) {
      // The chosen file could not be read (gone, unreadable, too large).
      this.choose(TEXTOS.falhaAbrir, `<p>${esc(`Não foi possível ler o arquivo: ${detalhe(e)}`)}</p>`, BOTAO_OK);
      return;
    }
    if (ref) await this.abrirArquivo(ref);
  }

  /** Decides between verification, refusal and opening for a file with its bytes. */
  async abrirArquivo(ref) {
    const bytes = ref.data;
    switch (tipoArquivo(ref.name, bytes, { conferir: Boolean(this.abrirConferir) })) {
      case 'conferir':
        await this.abrirConferir({ toast: (t) => this.toast(t), arquivo: { nome: ref.name, bytes } });
        return;
      case 'pdf':
        await this.abrirEmAba(bytes, ref.name, ref.path);
        return;
      default:
        this.toast(TEXTOS.recusa);
    }
  }

  /** Reads a desktop path (a failure shows the shared read-failure text) and opens it. */
  async abrirCaminho(caminho) {
    const ref = await this.io.readPath(caminho, (texto) => this.toast(texto));
    if (ref) await this.abrirArquivo(ref);
  }

  /** Drop listeners on the window: files dropped anywhere open, unless a dialog is up. */
  ligarSoltar() {
    const janela = this.janela;
    const doc = janela.document;
    const comDialogo = () => doc.querySelector('.overlay') != null;
    const temArquivos = (e) => [...(e.dataTransfer?.types ?? [])].includes('Files');
    janela.addEventListener('dragenter', (e) => {
      if (comDialogo() || !temArquivos(e)) return;
      this.arrastos++;
      this.el.app.classList.add('arrastando');
    });
    janela.addEventListener('dragleave', () => {
      this.arrastos = Math.max(0, this.arrastos - 1);
      if (this.arrastos === 0) this.el.app.classList.remove('arrastando');
    });
    janela.addEventListener('dragover', (e) => e.preventDefault());
    janela.addEventListener('drop', async (e) => {
      e.preventDefault();
      this.arrastos = 0;
      this.el.app.classList.remove('arrastando');
      if (comDialogo()) return;
      const { arquivo, varios } = escolherSolto(e.dataTransfer?.files ?? []);
      if (!arquivo) return;
      if (varios) this.toast(TEXTOS.variosSoltos);
      let data;
      try {
        data = await arquivo.arrayBuffer();
      } catch {
        // The browser's reason is in English and says no more than this.
        this.toast(`Não foi possível ler “${arquivo.name}”. Confira se o arquivo ainda existe e tente de novo.`);
        return;
      }
      await this.abrirArquivo({ name: arquivo.name, data });
    });
  }

  // ---- Save a copy, print ----

  /** Writes the open document's bytes, unchanged, where the user chooses. */
  async salvarCopia() {
    if (!this.atual) {
      this.toast(TEXTOS.abraPrimeiro);
      return;
    }
    const { nome, bytes } = this.atual;
    try {
      const ref = await this.io.saveFile(bytes, nomeCopia(nome), FILTRO_COPIA, null);
      if (ref) this.toast(TEXTOS.copiaSalva);
    } catch (e) {
      this.choose(TEXTOS.falhaCopia, `<p>${esc(detalhe(e))}</p>`, BOTAO_OK);
    }
  }

  async imprimir() {
    if (!this.atual || !this.v.doc) {
      this.toast(TEXTOS.abraPrimeiro);
      return;
    }
    try {
      await this.impressao.imprimirPdf(this.v.doc);
    } catch (e) {
      this.choose(TEXTOS.falhaImprimir, `<p>${esc(detalhe(e))}</p>`, BOTAO_OK);
    }
  }

  // ---- Reading positions and recents ----

  #chaveAtual() {
    return this.atual ? chavePosicao(this.atual.nome, tamanhoBytes(this.atual.bytes)) : null;
  }

  #gravarPosicaoAgora() {
    const chave = this.#chaveAtual();
    if (chave) gravarPosicao(chave, { p: this.v.atual, z: this.v.modo });
  }

  /** The viewer's page callback: saves the position 700 ms after the last movement. */
  guardarPosicao() {
    if (!this.rastrear || !this.atual) return;
    this.janela.clearTimeout(this.relogioPosicao);
    this.relogioPosicao = this.janela.setTimeout(() => {
      this.relogioPosicao = 0;
      this.#gravarPosicaoAgora();
    }, ATRASO_POSICAO_MS);
  }

  /**
   * Turns tracking off. A save still pending is written now, while the
   * viewer still shows that document (a later write would store the next
   * document's page under this one's key).
   */
  pararRastreio() {
    this.rastrear = false;
    if (!this.relogioPosicao) return;
    this.janela.clearTimeout(this.relogioPosicao);
    this.relogioPosicao = 0;
    this.#gravarPosicaoAgora();
  }

  restaurarPosicao() {
    const posicao = this.#chaveAtual() ? lerPosicao(this.#chaveAtual()) : null;
    if (posicao?.z != null) this.v.definirZoom(posicao.z);
    const p = posicao?.p;
    if (p > 1 && p <= this.v.total) {
      this.#depois(ATRASO_RESTAURAR_MS, () => {
        this.v.ir(p);
        this.toast(`Voltei à página ${p}, onde você parou`);
      });
    }
    this.rastrear = true;
  }

  lerRecentes() {
    return lerRecentes();
  }

  // ---- Title, panes ----

  atualizarTitulo() {
    const doc = this.atual;
    const nome = doc?.nome || 'Documento';
    const estado = doc
      ? `${doc.paginas} página${doc.paginas === 1 ? '' : 's'} · ${tamanhoArquivo(tamanhoBytes(doc.bytes))}`
      : TEXTOS.nenhum;
    this.shell.moldura.definirTitulo(nome, estado);
    this.el.stInfo.textContent = doc ? doc.nome : '';
    this.el.stage.classList.toggle('vazio', !doc);
    this.el.thumbs.classList.toggle('semdoc', !doc);
  }

  mostrarMiniaturas(mostrar) {
    this.el.thumbs.classList.toggle('fechado', !mostrar);
    this.v.reajustar();
    this.sincronizarMarcas();
  }

  /** The signature pane shows only once the verification part is there to fill it. */
  mostrarPainelAssinaturas(mostrar) {
    this.el.sigpane.classList.toggle('open', Boolean(mostrar) && this.painelAssinaturas.disponivel !== false);
    this.v.reajustar();
    this.sincronizarMarcas();
  }

  sincronizarMarcas() {
    const marcar = (nome, valor) => {
      const caixa = this.el.app.querySelector(`[data-chk="${nome}"]`);
      if (caixa) caixa.checked = Boolean(valor);
    };
    marcar('thumbs', !this.el.thumbs.classList.contains('fechado'));
    marcar('sigpane', this.el.sigpane.classList.contains('open'));
    marcar('texto', this.opcoes.texto);
    marcar('escuro', this.opcoes.escuro);
    marcar('suave', this.opcoes.suave);
    marcar('marc', this.marcadores.aberto);
  }

  /**
   * The status-bar indicator, on every change of the signature pane
   * (`resumo` null, or {total, invalidas}); it also opens the pane on a
   * signed document and closes it on an unsigned one (unless the option
   * keeps it).
   */
  indicadorAssinaturas(resumo) {
    const chip = this.el.stSig;
    chip.classList.remove('ruim', 'sem');
    const s = (n) => (n === 1 ? '' : 's');
    if (!this.atual) {
      chip.textContent = 'Assinaturas';
    } else if (!resumo) {
      chip.textContent = 'Assinaturas: não conferidas';
    } else if (resumo.total === 0) {
      chip.textContent = 'Sem assinaturas';
      chip.classList.add('sem');
    } else if (resumo.invalidas > 0) {
      chip.textContent = `${resumo.total} assinatura${s(resumo.total)}: ${resumo.invalidas} com problema`;
      chip.classList.add('ruim');
    } else {
      chip.textContent = `${resumo.total} assinatura${s(resumo.total)} conferida${s(resumo.total)}`;
    }
    if (resumo && resumo.total > 0 && this.atual) this.mostrarPainelAssinaturas(true);
    else if (resumo && resumo.total === 0 && !this.opcoes.painelSempre) this.mostrarPainelAssinaturas(false);
  }

  /**
   * The verification dialog, on the open document when there is one.
   * Without a document, a verification dialog already open (a .p7s handed
   * over with the action) is kept rather than covered by an empty one.
   */
  async conferir() {
    if (!this.abrirConferir) return;
    if (!this.atual && this.janela.document.querySelector('.sg-conferir')) return;
    const arquivo = this.atual ? { nome: this.atual.nome, bytes: this.atual.bytes } : null;
    await this.abrirConferir({ toast: (t) => this.toast(t), arquivo });
  }

  // ---- Handed-over action ----

  /** "assinar", "lote" or "conferir" (trimmed, any case) runs that entry; anything else does nothing. */
  async executarAcao(acao) {
    const nome = String(acao ?? '').trim().toLowerCase();
    const entrada = Object.hasOwn(this.acoes, nome) ? this.acoes[nome] : null;
    if (typeof entrada === 'function') await entrada();
  }

  /** The password prompt, with the busy overlay out of its way. */
  pedirSenha(incorreta) {
    this.shell.mostrarOcupado(false);
    return this.pedirSenhaUsuario(incorreta);
  }

  // ---- Signing ----

  /** The sign dialog on the open document (with the placement on the viewer), or without one. */
  async assinarDocumento() {
    if (!this.abrirAssinar) return;
    if (!this.atual) {
      await this.assinarQualquer();
      return;
    }
    const { nome, bytes, path } = this.atual;
    await this.abrirAssinar({
      arquivo: { nome, bytes, path },
      toast: (t) => this.toast(t),
      posicionar: this.posicionar ?? undefined,
      aoAssinar: (r) => this.aposAssinar(r),
    });
  }

  /** The sign dialog without a document: the user picks any file in it. */
  async assinarQualquer() {
    if (!this.abrirAssinar) return;
    await this.abrirAssinar({ toast: (t) => this.toast(t), aoAssinar: (r) => this.aposAssinar(r) });
  }

  /** The dialog "Assinar vários documentos" (its module is loaded on first use). */
  async assinarVarios() {
    if (!this.abrirLote) return;
    try {
      await this.abrirLote({ toast: (t) => this.toast(t) });
    } catch (e) {
      this.toast(TEXTOS.loteFalhou);
      console.error(`lote: ${e?.message ?? e}`);
    }
  }

  /** After a signed PDF was saved: offers to open it in a new tab. A .p7s asks nothing. */
  async aposAssinar(resultado) {
    if (resultado?.mime !== 'application/pdf') return;
    const local = resultado.ref?.path || resultado.ref?.name || resultado.nome;
    const resposta = await this.choose('Abrir o PDF assinado?',
      `<p>O PDF assinado foi salvo como <b>${esc(local)}</b>.</p><p>Deseja abri-lo agora para ver as assinaturas?</p>`,
      [{ id: 'sim', label: 'Abrir o PDF assinado', primary: true }, { id: 'nao', label: 'Não' }]);
    if (resposta !== 'sim') return;
    await this.abrirEmAba(resultado.bytes, resultado.ref?.name || resultado.nome, resultado.ref?.path);
  }
}
