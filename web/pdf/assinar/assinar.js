// The dialog "Assinar documento": one document (the PDF open in the viewer,
// or any file picked here), a certificate, a profile, an optional stamp and
// where the result goes. It checks the certificate's validity and that the
// stamp does not cover the page's content, signs, saves, optionally writes
// the one-document report of a .p7s, and offers to verify the result.
import { esc } from '../../shared/marcacao.js';
import { camadaModal } from '../../shared/caixas.js';
import { choose as chooseComum } from '../../shared/uiComum.js';
import { isDesktop, openFile as openFileComum, saveFile as saveFileComum, tamanhoArquivo } from '../../shared/io.js';
import { hex } from '../assinatura/der.js';
import { resumir } from '../assinatura/cms.js';
import { identificarCertificado } from '../assinatura/certificado.js';
import { assinarComPerfil, nomeSaida } from '../assinatura/perfis.js';
import { conferirArquivo } from '../assinatura/conferencia.js';
import { calcularLayoutCarimbo, montarEntradaCarimbo } from '../carimbo/carimbo.js';
import { decidirPosicao } from '../carimbo/decisao.js';
import { criarSeletorCertificado, estiloAssinatura } from '../dialogos/seletor-certificado.js';
import { detalhesErro, formatarData, mensagemErro } from '../dialogos/servicos.js';
import { abrirPastaDeSaida, destinoDoDocumento } from '../lote/destinos.js';
import { nomeLivre } from '../lote/lote.js';
import { juntarCaminho, pastaPai } from '../lote/nomes.js';
import { resultadoDeDocumento } from '../lote/relatorios.js';
import { relatorioPdfDocumento } from '../lote/relatorio-pdf.js';
import { mostrarConferencia as mostrarConferenciaPadrao } from '../conferir/conferir.js';
import { painelCarimbo, painelDestino, painelPerfil } from './paineis.js';

export const TEXTOS_ASSINAR = Object.freeze({
  titulo: 'Assinar documento',
  documento: 'Documento',
  nenhum: 'Nenhum arquivo escolhido',
  escolher: 'Escolher…',
  relatorio: 'Gerar também o “Relatório de assinatura” em PDF (marca Corvalindo, dados do certificado e SHA-256 do arquivo assinado)',
  abrir: 'Abrir certificado',
  assinarSalvar: 'Assinar e salvar…',
  fechar: 'Fechar',
  semDocumento: 'Escolha o documento que será assinado.',
  vencidoTitulo: 'Certificado vencido',
  vencido: (data) => `O certificado venceu em <b>${esc(data)}</b>. Documentos assinados com ele não serão aceitos pelos tribunais. Assinar mesmo assim?`,
  assinarMesmo: 'Assinar mesmo assim',
  cancelar: 'Cancelar',
  semPastaMae: 'Nada foi assinado: você não escolheu a pasta onde criar a pasta nova.',
  assinando: 'Assinando…',
  detalhes: 'Detalhes técnicos (para o suporte)',
  prontaTitulo: 'Assinatura pronta',
  pronta: (nome, tamanho) => `O documento foi assinado: <b>${esc(nome)}</b> (${esc(tamanho)}).`,
  salvarComo: 'Salvar como…',
  relatorioFalhou: 'A assinatura foi salva, mas o relatório não: ',
  assinadoTitulo: 'Documento assinado',
  conferir: 'Conferir a assinatura',
  abrirPasta: 'Abrir pasta',
  semLocal: 'Escolha o local do carimbo na página (ou marque “Automática”) para assinar.',
  procurando: 'Procurando espaço livre na página…',
  conferindo: 'Conferindo se o carimbo cobre algum conteúdo…',
  cobreTitulo: 'O carimbo vai cobrir conteúdo',
  outroLugar: 'Escolher outro lugar',
  notaSaida: (nome, tamanho) => `Será criado: ${nome} (${tamanho})`,
});

const FILTRO_DOCUMENTOS = Object.freeze([Object.freeze({
  name: 'Documentos', ext: Object.freeze(['pdf', 'docx', 'xlsx', 'pptx', 'odt', 'txt', 'p7s', 'p7m', 'jpg', 'jpeg', 'png', 'zip']),
})]);
const FILTRO_PDF = Object.freeze([Object.freeze({ name: 'Documento PDF', ext: Object.freeze(['pdf']) })]);
const FILTRO_P7S = Object.freeze([Object.freeze({ name: 'Assinatura digital (.p7s)', ext: Object.freeze(['p7s']) })]);
const PASSES_LOCAL = 8;
const PERFIL_PADRAO_CARIMBO = Object.freeze({ nomeCompleto: 'Assinatura digital', nomeCarimbo: 'Assinatura digital', hash: 'SHA-256' });

/** The document kind that filters the profiles: "nenhum", "pdf", "p7" or "outro". */
export function tipoDocumento(nome) {
  if (nome == null) return 'nenhum';
  if (/\.pdf$/i.test(nome)) return 'pdf';
  if (/\.p7[sm]$/i.test(nome)) return 'p7';
  return 'outro';
}

/** The name of the one-document report of a signed file named `nome`. */
export const nomeRelatorio = (nome) => `${String(nome).replace(/\.p7s$/i, '')}_relatorio_assinatura.pdf`;

const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
const comoBytes = (dados) => (dados instanceof Uint8Array ? dados : ArrayBuffer.isView(dados)
  ? new Uint8Array(dados.buffer, dados.byteOffset, dados.byteLength) : new Uint8Array(dados));
const sha256 = async (bytes) => hex(await resumir('SHA-256', bytes)).toLowerCase();

function dadosPerfil(perfil) {
  return perfil ? { nomeCompleto: perfil.nomeCompleto, nomeCarimbo: perfil.nomeCarimbo, hash: perfil.cms.hash } : PERFIL_PADRAO_CARIMBO;
}

/** The real services of the dialog; tests replace some of them. */
function servicosPadrao() {
  return {
    desktop: isDesktop,
    choose: chooseComum,
    openFile: openFileComum,
    saveFile: saveFileComum,
    mostrarConferencia: mostrarConferenciaPadrao,
    ambiente: undefined,
    seletor: undefined,
    agora: () => new Date(),
  };
}

/**
 * Shows "Assinar documento" and returns once it is on screen. `opcoes`:
 * arquivo {nome, bytes, path} (fixed document, no "Escolher…"), posicionar
 * (the stamp placement on the viewer), toast(texto), aoAssinar(resultado);
 * `servicos` overrides what the dialog calls (test pages).
 */
export function abrirAssinar(opcoes = {}) {
  const s = { ...servicosPadrao(), ...opcoes.servicos };
  const T = TEXTOS_ASSINAR;
  estiloAssinatura();
  let documento = opcoes.arquivo
    ? { nome: String(opcoes.arquivo.nome), bytes: comoBytes(opcoes.arquivo.bytes), path: opcoes.arquivo.path || undefined }
    : null;
  let aberto = true;
  let ocupado = false;

  const camada = camadaModal({ titulo: T.titulo, rotulo: T.titulo, classeCaixa: 'sg-dialog sg-assinar', aoEscapar: () => fechar() });
  const { corpo, rodape, caixa } = camada;
  corpo.classList.add('sg-corpo');
  corpo.innerHTML = `<section class="sg-secao sg-documento"><h4>${esc(T.documento)}</h4>
<div class="sg-lin"><span class="sg-arq sg-doc-nome"></span>${opcoes.arquivo ? '' : `<button type="button" class="sg-b sg-doc-escolher">${esc(T.escolher)}</button>`}</div>
<div class="nota sg-doc-nota"></div></section>`;
  const nomeDoc = corpo.querySelector('.sg-doc-nome');
  const notaDoc = corpo.querySelector('.sg-doc-nota');
  const msg = document.createElement('div');
  msg.className = 'sg-msg';

  function mensagem(tipo, texto) {
    msg.replaceChildren();
    if (!texto) return;
    const el = document.createElement('div');
    el.className = tipo === 'erro' ? 'sg-erro' : 'nota';
    el.textContent = texto;
    msg.append(el);
  }

  const principal = document.createElement('button');
  principal.type = 'button';
  principal.className = 'ok';
  principal.textContent = T.abrir;
  const botaoFechar = document.createElement('button');
  botaoFechar.type = 'button';
  botaoFechar.textContent = T.fechar;
  rodape.append(principal, botaoFechar);

  let carimbo = null;
  const seletor = criarSeletorCertificado(() => {
    principal.textContent = seletor?.assinador() ? T.assinarSalvar : T.abrir;
    carimbo?.atualizarPrevia();
  }, mensagem, { desktop: s.desktop, ...(s.seletor ? { servicos: s.seletor } : {}) });
  const perfil = painelPerfil();
  const identidade = () => {
    const a = seletor.assinador();
    return a ? identificarCertificado(a.certificado) : null;
  };
  carimbo = painelCarimbo({
    posicionar: opcoes.posicionar,
    perfil: () => dadosPerfil(perfil.perfil()),
    info: identidade,
    documento: async () => (documento && tipoDocumento(documento.nome) === 'pdf' ? { bytes: documento.bytes, nome: documento.nome } : null),
    aviso: (texto) => mensagem('info', texto),
  });
  const destino = painelDestino({ agora: s.agora, ambiente: s.ambiente });
  const rotuloRelatorio = document.createElement('label');
  rotuloRelatorio.className = 'sg-ck sg-relatorio';
  rotuloRelatorio.hidden = true;
  rotuloRelatorio.innerHTML = `<input type="checkbox"> ${esc(T.relatorio)}`;
  const caixaRelatorio = rotuloRelatorio.querySelector('input');
  // The message area stands between the scrolled body and the buttons, so
  // a message shows wherever the body is scrolled: the certificate's
  // answer, the stamp's check, a failure with its details.
  corpo.append(seletor.el, perfil.el, carimbo.el, destino.el, rotuloRelatorio);
  caixa.insertBefore(msg, rodape);

  function aoMudarPerfil() {
    const p = perfil.perfil();
    carimbo.mostrar(p.tipo === 'pdf' && p.aceitaCarimbo === true);
    carimbo.atualizarPrevia();
    rotuloRelatorio.hidden = p.tipo !== 'p7s';
    notaDoc.textContent = documento ? T.notaSaida(nomeSaida(p, documento.nome), tamanhoArquivo(documento.bytes.byteLength)) : '';
  }
  function aoMudarDocumento() {
    nomeDoc.textContent = documento ? documento.nome : T.nenhum;
    nomeDoc.title = documento ? documento.path || documento.nome : '';
    perfil.filtrar(tipoDocumento(documento?.nome));
  }
  perfil.onMudou(aoMudarPerfil);
  destino.pastaDoOriginal(documento?.path ? pastaPai(documento.path) : null);

  corpo.querySelector('.sg-doc-escolher')?.addEventListener('click', async () => {
    let ref;
    try {
      ref = await s.openFile(FILTRO_DOCUMENTOS);
    } catch (e) {
      if (aberto) mensagem('erro', mensagemErro(e));
      return;
    }
    if (!ref || !aberto) return;
    documento = { nome: ref.name, bytes: comoBytes(ref.data), path: ref.path || undefined };
    destino.pastaDoOriginal(documento.path ? pastaPai(documento.path) : null);
    mensagem('info', '');
    aoMudarDocumento();
  });

  function fechar() {
    if (!aberto) return;
    aberto = false;
    seletor.liberar();
    camada.remover();
  }
  camada.fechar.addEventListener('click', fechar);
  botaoFechar.addEventListener('click', fechar);

  async function acaoPrincipal() {
    if (ocupado || !aberto) return;
    ocupado = true;
    principal.disabled = true;
    try {
      if (!seletor.assinador()) await seletor.abrir();
      else await assinar();
    } finally {
      ocupado = false;
      principal.disabled = false;
    }
  }
  principal.addEventListener('click', acaoPrincipal);
  // A second Enter that reaches the password field after the certificate
  // opened (the field is then disabled but may still hold the focus) must
  // not start signing: that takes a press of its own.
  caixa.addEventListener('sg-enter', () => {
    if (document.activeElement?.disabled) return;
    acaoPrincipal();
  });

  // The stamp options once the place is checked against the page's content; null stops signing.
  async function conferirLocal(inicial, p, assinador) {
    let op = inicial;
    for (let passe = 0; passe < PASSES_LOCAL; passe++) {
      if (carimbo.lugar() === 'manual' && carimbo.faltaEscolher()) {
        if (!(await carimbo.escolherLocal())) {
          mensagem('info', T.semLocal);
          return null;
        }
        op = carimbo.opcoes();
      }
      const layout = calcularLayoutCarimbo(montarEntradaCarimbo(op, identificarCertificado(assinador.certificado), dadosPerfil(p), s.agora()));
      mensagem('info', op.lugar === 'auto' ? T.procurando : T.conferindo);
      await pausa(20);
      const decisao = await decidirPosicao(documento.bytes, op, { largura: layout.largura, altura: layout.altura });
      mensagem('info', '');
      if (!decisao.aviso) return decisao.carimbo;
      if (!decisao.analisou || !decisao.sobreposto) {
        mensagem('info', decisao.aviso);
        return decisao.carimbo;
      }
      const resposta = await s.choose(T.cobreTitulo,
        `<p>${esc(decisao.aviso)}</p><p style="color:#666">${esc(decisao.descricao)}.</p>`,
        [{ id: 'mesmo', label: T.assinarMesmo }, { id: 'outro', label: T.outroLugar, primary: true }]);
      if (resposta === 'mesmo') return decisao.carimbo;
      if (resposta !== 'outro') return null;
      if (!(await carimbo.escolherLocal(decisao.retangulo))) return null;
      op = carimbo.opcoes();
    }
    return null;
  }

  // Writes `bytes` named `nome` into the destination (a free name) or through the save dialog; null when cancelled.
  async function gravar(alvo, nome, bytes, mime, filtro) {
    if (alvo) {
      const livre = await nomeLivre(alvo, nome);
      await alvo.gravar(livre, bytes);
      const ref = { name: livre };
      if (alvo.path) ref.path = juntarCaminho(alvo.path, livre);
      return ref;
    }
    return s.saveFile(bytes, nome, filtro, null);
  }

  async function assinar() {
    if (!documento) {
      mensagem('erro', T.semDocumento);
      return;
    }
    const doc = documento;
    const p = perfil.perfil();
    const assinador = seletor.assinador();
    const agora = s.agora();
    if (assinador.certificado.notAfter.getTime() < agora.getTime()) {
      const r = await s.choose(T.vencidoTitulo, `<p>${T.vencido(formatarData(assinador.certificado.notAfter))}</p>`,
        [{ id: 'assinar', label: T.assinarMesmo }, { id: 'cancelar', label: T.cancelar, primary: true }]);
      if (r !== 'assinar') return;
    }
    let opcoesCarimbo = null;
    if (p.aceitaCarimbo === true) {
      opcoesCarimbo = carimbo.opcoes();
      if (opcoesCarimbo && tipoDocumento(doc.nome) === 'pdf') {
        opcoesCarimbo = await conferirLocal(opcoesCarimbo, p, assinador);
        if (!opcoesCarimbo) return;
      }
    }
    const escolha = destino.escolha(s.agora());
    let alvo = null;
    if (escolha.modo !== 'perguntar') {
      const r = await destinoDoDocumento(escolha, { path: doc.path }, s.ambiente);
      if (r.cancelou) {
        mensagem('info', T.semPastaMae);
        return;
      }
      alvo = r.destino ?? null;
    }
    destino.salvar();
    mensagem('info', T.assinando);
    principal.disabled = true;
    await pausa(30);

    let resultado;
    try {
      resultado = await assinarComPerfil(p, { nome: doc.nome, bytes: doc.bytes }, assinador, { carimbo: opcoesCarimbo ?? undefined });
    } catch (e) {
      mensagem('erro', mensagemErro(e));
      const detalhes = document.createElement('details');
      detalhes.innerHTML = `<summary>${esc(T.detalhes)}</summary><pre style="font-size:11px;white-space:pre-wrap;word-break:break-word;margin:4px 0 0"></pre>`;
      detalhes.querySelector('pre').textContent = detalhesErro(e, `assinar com o perfil ${p.id}`);
      msg.append(detalhes);
      principal.disabled = false;
      return;
    }
    mensagem('info', '');
    principal.disabled = false;
    const tamanhoAssinado = tamanhoArquivo(resultado.bytes.byteLength);
    if (!s.desktop && !alvo) {
      const r = await s.choose(T.prontaTitulo, `<p>${T.pronta(resultado.nome, tamanhoAssinado)}</p>`,
        [{ id: 'salvar', label: T.salvarComo, primary: true }, { id: 'cancelar', label: T.cancelar }]);
      if (r !== 'salvar') return;
    }

    let ref;
    try {
      ref = await gravar(alvo, resultado.nome, resultado.bytes, resultado.mime, /\.pdf$/i.test(resultado.nome) ? FILTRO_PDF : FILTRO_P7S);
    } catch (e) {
      mensagem('erro', mensagemErro(e));
      return;
    }
    if (!ref) return;

    if (p.tipo === 'p7s' && caixaRelatorio.checked) {
      try {
        const registro = {
          nome: doc.nome,
          tamanhoOriginal: doc.bytes.byteLength,
          sha256Original: await sha256(doc.bytes),
          sha256Assinado: await sha256(resultado.bytes),
          saida: ref.path ?? ref.name,
          tamanhoAssinado: resultado.bytes.byteLength,
          perfil: p.rotulo,
          perfilId: p.id,
          hash: p.cms.hash,
          certificado: identificarCertificado(assinador.certificado),
          destino: ref.path ? pastaPai(ref.path) ?? ref.path : 'neste computador',
          quando: s.agora(),
        };
        const bytes = relatorioPdfDocumento(resultadoDeDocumento(registro));
        await gravar(alvo, nomeRelatorio(resultado.nome), bytes, 'application/pdf', FILTRO_PDF);
      } catch (e) {
        mensagem('erro', T.relatorioFalhou + mensagemErro(e));
      }
    }

    const titular = identificarCertificado(assinador.certificado).titular;
    const local = ref.path ?? (alvo && !alvo.path ? `${alvo.descricao} / ${ref.name}` : ref.name);
    const corpoSucesso = `<p><b>Pronto.</b> Assinado por ${esc(titular)} com o perfil “${esc(p.rotulo)}”.</p>`
      + `<p style="color:#666;word-break:break-all">${esc(local)}</p>`;
    const botoes = [{ id: 'conferir', label: T.conferir, primary: true }];
    if (s.desktop && ref.path) botoes.push({ id: 'pasta', label: T.abrirPasta });
    botoes.push({ id: 'fechar', label: T.fechar });
    let escolhaSucesso;
    for (;;) {
      escolhaSucesso = await s.choose(T.assinadoTitulo, corpoSucesso, botoes);
      if (escolhaSucesso !== 'pasta') break;
      await abrirPastaDeSaida(pastaPai(ref.path) ?? ref.path, s.ambiente);
    }
    if (escolhaSucesso === 'conferir') {
      const destacado = p.tipo === 'p7s' && p.cms.anexado !== true ? doc.bytes : undefined;
      try {
        const conferencia = await conferirArquivo(resultado.nome, resultado.bytes, destacado);
        await s.mostrarConferencia(resultado.nome, conferencia);
      } catch (e) {
        mensagem('erro', mensagemErro(e));
      }
    }
    opcoes.toast?.(T.assinadoTitulo);
    if (typeof opcoes.aoAssinar === 'function') {
      fechar();
      await opcoes.aoAssinar({ nome: resultado.nome, bytes: resultado.bytes, mime: resultado.mime, ref, perfilId: p.id });
    }
  }

  aoMudarDocumento();
  camada.mostrar(corpo.querySelector('.sg-doc-escolher') ?? principal);
  return { el: camada.el, fechar };
}
