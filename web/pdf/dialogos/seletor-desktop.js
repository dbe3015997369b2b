// The certificate section inside the desktop host: one drop-down that mixes
// the certificate files used lately, the certificates installed in the
// system (the NSS database and the PKCS#11 tokens the host lists) and a file
// search, with the password field and the summary under it.
//
// Every wait (file reads, existence tests, host commands, key derivation)
// interleaves with the user's clicks: `geracao` rises at every change of the
// choice, and a result that returns under an older number, or after
// `liberar`, is dropped (a signer obtained too late is released at once).
import { esc, h } from '../../shared/marcacao.js';
import { formatarData, mensagemErro } from './servicos.js';
import { painelCertificado } from './resumo-certificado.js';
import {
  atualizarRecentes, carregarRecentes, chaveCaminho, marcarAusentes, nomeDoCaminho,
  registrarArquivoUsado, registrarInstaladoUsado, removerRecente, sugerirCertificado,
} from './recentes-certificados.js';
import {
  ICONES, TITULO_SECAO, abrirComSenha, apagarArquivo, avisoPin, ligarSenha, limparSenha, marcacaoSenha, pedirArquivoPfx, pedirSeguir,
} from './partes-seletor.js';

export const TEXTOS_DESKTOP = Object.freeze({
  escolha: 'Escolha o certificado…',
  atualizar: '↻ Atualizar lista',
  dicaAtualizar: 'Procurar de novo os certificados instalados (por exemplo, depois de plugar o token)',
  recentes: 'Usados recentemente',
  instalados: 'Instalados neste computador (A1/A3)',
  procurando: 'Procurando certificados instalados…',
  naoSuportado: 'Este sistema não oferece certificados instalados.',
  nenhum: 'Nenhum certificado com chave privada encontrado. Se o seu é um token, conecte-o e clique em “Atualizar lista”.',
  procurar: 'Procurar arquivo .pfx…',
  remover: 'Remover da lista',
  semEscolha: 'Escolha o certificado na lista (ou use “Procurar arquivo .pfx…”).',
  sumiu: 'O certificado escolhido não está mais disponível (o token foi desconectado?). Conecte-o e clique em “Atualizar lista”, ou escolha outro.',
  falhaLista: 'Não foi possível ler os certificados instalados: ',
  nenhumInstalado: 'Nenhum certificado instalado encontrado.',
});

const naoEncontrado = (nome) =>
  `O arquivo “${nome}” não foi encontrado (foi movido ou apagado). Escolha outro certificado ou use “Procurar arquivo .pfx…”.`;

/** The holder's name without a final ":" and 11 to 14 digits (the CPF/CNPJ suffix). */
export const semDocumento = (titular) => String(titular ?? '').replace(/:\d{11,14}$/, '');

const vencida = (tempo, agora) => tempo !== '' && Number.isFinite(Date.parse(tempo)) && Date.parse(tempo) < agora.getTime();

/**
 * The desktop section. `servicos` carries what it calls: chamar,
 * lerInstalados, abrirInstalado, abrirPfx, openFile, readPath, existe,
 * armazens (the recents' stores), agora, plataforma.
 */
export function seletorDesktop(aoMudar, mensagem, servicos) {
  const s = servicos;
  const T = TEXTOS_DESKTOP;
  const el = h(`<div class="sg-cp">
<h4>${esc(TITULO_SECAO)}</h4>
<div class="sg-lin">
<button type="button" class="sg-sel" role="combobox" aria-haspopup="listbox" aria-expanded="false"><span class="sg-ico"></span><span class="sg-sel-txt"></span><span class="sg-seta">▾</span></button>
<button type="button" class="sg-b sg-atualizar" title="${esc(T.dicaAtualizar)}">${esc(T.atualizar)}</button>
</div>
<div class="sg-menu" role="listbox" aria-label="Certificados" hidden></div>
<div class="sg-bloco-senha">${marcacaoSenha()}</div>
<div class="sg-aviso sg-pin" hidden></div>
<div class="sg-painel"></div>
</div>`);
  const botao = el.querySelector('.sg-sel');
  const botaoAtualizar = el.querySelector('.sg-atualizar');
  const menu = el.querySelector('.sg-menu');
  const blocoSenha = el.querySelector('.sg-bloco-senha');
  const senha = el.querySelector('.sg-senha');
  const botaoReiniciar = el.querySelector('.sg-reiniciar');
  const pin = el.querySelector('.sg-pin');
  const painel = el.querySelector('.sg-painel');
  menu.id = `sgMenu${Math.random().toString(36).slice(2, 9)}`;
  botao.setAttribute('aria-controls', menu.id);

  let escolha = null; // {tipo: 'arquivo', caminho, nome} | {tipo: 'instalado', cert}
  let carregado = null; // {nome, bytes, caminho}
  let assinador = null;
  let recentes = [];
  let instalados = [];
  let estadoLista = 'carregando';
  let erroLista = '';
  let diagnostico = '';
  let aberta = false;
  let destaque = -1;
  let vivo = true;
  let geracao = 0;
  let itens = [];

  const soltarAssinador = () => {
    assinador?.liberar();
    assinador = null;
    painel.innerHTML = '';
  };
  const soltarArquivo = () => {
    apagarArquivo(carregado);
    carregado = null;
  };
  const recenteDe = (caminho) => recentes.find((e) => chaveCaminho(e.caminho) === chaveCaminho(caminho));
  const escolhido = (item) => {
    if (!escolha) return false;
    if (item.tipo === 'recente') return escolha.tipo === 'arquivo' && chaveCaminho(escolha.caminho) === chaveCaminho(item.entrada.caminho);
    if (item.tipo === 'instalado') return escolha.tipo === 'instalado' && escolha.cert.id === item.cert.id;
    return false;
  };

  // ------------------------------------------------------------- drawing

  function marcacaoItem(item, i) {
    const agora = s.agora();
    const classes = ['sg-item'];
    if (escolhido(item)) classes.push('sel');
    if (i === destaque) classes.push('dest');
    let icone;
    let tipo = item.tipo;
    let corpo;
    let extra = '';
    if (item.tipo === 'recente') {
      const e = item.entrada;
      icone = ICONES.arquivo;
      if (e.ausente) classes.push('sg-off');
      const selo = vencida(e.validoAte, agora) ? '<span class="sg-selo">vencido</span>' : '';
      const linha = e.ausente
        ? `<small class="sg-ausente">arquivo não encontrado — ${esc(e.caminho)}</small>`
        : `<small>${esc([e.titular ? e.nome : '', e.validoAte ? `válido até ${formatarData(e.validoAte)}` : '', e.ultimoUso ? `usado em ${formatarData(e.ultimoUso)}` : ''].filter(Boolean).join(' · '))}</small>`;
      corpo = `<b>${esc(e.titular || e.nome)}</b>${selo}${linha}`;
      extra = `<button type="button" class="sg-x" tabindex="-1" title="${esc(T.remover)}" aria-label="${esc(T.remover)}">×</button>`;
    } else if (item.tipo === 'instalado') {
      const c = item.cert;
      icone = c.token ? ICONES.token : ICONES.instalado;
      tipo = c.token ? 'token' : 'instalado';
      const selo = c.vencido ? '<span class="sg-selo">vencido</span>' : '';
      const data = formatarData(c.valido_ate);
      const linha = [c.emissor, data ? `válido até ${data}` : '', c.token ? 'token/cartão (A3)' : 'instalado no computador'].filter(Boolean).join(' · ');
      corpo = `<b>${esc(semDocumento(c.titular))}</b>${selo}<small>${esc(linha)}</small>`;
    } else {
      icone = ICONES.arquivo;
      classes.push('sg-procurar');
      corpo = `<b>${esc(T.procurar)}</b>`;
    }
    return `<div class="${classes.join(' ')}" role="option" id="${menu.id}-${i}" data-i="${i}" data-tipo="${tipo}" aria-selected="${escolhido(item)}"><span class="sg-ico">${icone}</span><span class="sg-itxt">${corpo}</span>${extra}</div>`;
  }

  function desenharLista() {
    itens = [];
    const partes = [];
    const item = (x) => {
      partes.push(marcacaoItem(x, itens.length));
      itens.push(x);
    };
    if (recentes.length) {
      partes.push(`<div class="sg-grupo" role="presentation">${esc(T.recentes)}</div>`);
      for (const entrada of recentes) item({ tipo: 'recente', entrada });
    }
    partes.push(`<div class="sg-grupo" role="presentation">${esc(T.instalados)}</div>`);
    if (estadoLista === 'carregando') partes.push(`<div class="sg-vazio">${esc(T.procurando)}</div>`);
    else if (estadoLista === 'naosuportado') partes.push(`<div class="sg-vazio">${esc(T.naoSuportado)}</div>`);
    else if (estadoLista === 'erro') partes.push(`<div class="sg-vazio sg-ausente">${esc(erroLista)}</div>`);
    else if (!instalados.length) {
      partes.push(`<div class="sg-vazio">${esc(T.nenhum)}${diagnostico ? `<small>${esc(diagnostico)}</small>` : ''}</div>`);
    }
    if (estadoLista === 'carregando' || estadoLista === 'ok') for (const cert of instalados) item({ tipo: 'instalado', cert });
    item({ tipo: 'procurar' });
    if (destaque >= itens.length) destaque = itens.length - 1;
    menu.innerHTML = partes.join('');
    if (destaque >= 0) {
      botao.setAttribute('aria-activedescendant', `${menu.id}-${destaque}`);
      menu.querySelector(`[data-i="${destaque}"]`)?.scrollIntoView?.({ block: 'nearest' });
    } else botao.removeAttribute('aria-activedescendant');
  }

  function desenharBotao() {
    let icone = '';
    let texto = T.escolha;
    if (escolha?.tipo === 'instalado') {
      const c = escolha.cert;
      icone = c.token ? ICONES.token : ICONES.instalado;
      texto = `${semDocumento(c.titular)} — válido até ${formatarData(c.valido_ate)}${c.vencido ? ' (VENCIDO)' : ''}`;
    } else if (escolha?.tipo === 'arquivo') {
      icone = ICONES.arquivo;
      const r = escolha.caminho ? recenteDe(escolha.caminho) : undefined;
      texto = r?.titular ? `${r.titular} — ${escolha.nome}` : escolha.nome;
    }
    el.querySelector('.sg-ico').innerHTML = icone;
    el.querySelector('.sg-sel-txt').innerHTML = esc(texto);
    botao.title = texto;
    const instalado = escolha?.tipo === 'instalado';
    blocoSenha.hidden = instalado;
    pin.hidden = !instalado;
    pin.textContent = instalado ? avisoPin(s.plataforma) : '';
  }

  function desenhar() {
    if (!vivo) return;
    desenharBotao();
    menu.hidden = !aberta;
    botao.setAttribute('aria-expanded', String(aberta));
    if (aberta) desenharLista();
  }

  function abrirLista() {
    if (aberta) return;
    aberta = true;
    desenharLista();
    const atual = itens.findIndex(escolhido);
    destaque = atual >= 0 ? atual : 0;
    desenhar();
  }
  function fecharLista() {
    if (!aberta) return;
    aberta = false;
    destaque = -1;
    desenhar();
  }

  // ------------------------------------------------------------- choices

  function novaEscolha(valor) {
    soltarAssinador();
    soltarArquivo();
    geracao++;
    escolha = valor;
    limparSenha(senha, botaoReiniciar);
    mensagem('info', '');
    desenhar();
    aoMudar();
  }

  // Reads a recent file; answers whether it is loaded.
  async function carregarRecente(caminho, nome, focar) {
    const g = geracao;
    let falhou = false;
    const ref = await s.readPath(caminho, () => { falhou = true; });
    if (g !== geracao || !vivo) {
      if (ref?.data) new Uint8Array(ref.data).fill(0);
      return false;
    }
    const entrada = recenteDe(caminho);
    if (!ref || falhou) {
      if (entrada) entrada.ausente = true;
      desenhar();
      mensagem('erro', naoEncontrado(nome));
      return false;
    }
    carregado = { nome, bytes: new Uint8Array(ref.data), caminho };
    if (entrada) entrada.ausente = false;
    mensagem('info', '');
    desenhar();
    if (focar) senha.focus();
    return true;
  }

  function escolherRecente(entrada, focar = true) {
    const nome = entrada.nome || nomeDoCaminho(entrada.caminho);
    novaEscolha({ tipo: 'arquivo', caminho: entrada.caminho, nome });
    return carregarRecente(entrada.caminho, nome, focar);
  }

  async function prepararInstalado(cert, focar) {
    const g = geracao;
    let novo;
    try {
      novo = await s.abrirInstalado(cert, s.chamar);
    } catch (e) {
      if (g === geracao && vivo) mensagem('erro', mensagemErro(e));
      return false;
    }
    if (g !== geracao || !vivo) {
      novo.liberar();
      return false;
    }
    assinador = novo;
    mensagem('info', '');
    painelCertificado(painel, novo, true);
    atualizarRecentes((r) => registrarInstaladoUsado(r, cert.id, s.agora()), s.armazens).catch(() => {});
    aoMudar();
    if (focar) botao.focus();
    return true;
  }

  function escolherInstalado(cert, focar = true) {
    novaEscolha({ tipo: 'instalado', cert });
    return prepararInstalado(cert, focar);
  }

  async function procurarArquivo() {
    const ref = await pedirArquivoPfx(s.openFile, mensagem, () => vivo);
    if (!ref) return;
    novaEscolha({ tipo: 'arquivo', caminho: ref.path ?? '', nome: ref.name });
    carregado = { nome: ref.name, bytes: new Uint8Array(ref.data), caminho: ref.path ?? '' };
    senha.focus();
  }

  // The installed list afresh; answers whether the chosen certificate went away.
  async function listar() {
    estadoLista = 'carregando';
    desenhar();
    let lista = [];
    let estado = 'ok';
    let erro = '';
    try {
      lista = await s.lerInstalados(s.chamar);
    } catch (e) {
      lista = [];
      if (e?.code === 'nao-suportado') estado = 'naosuportado';
      else {
        estado = 'erro';
        erro = T.falhaLista + mensagemErro(e);
      }
    }
    let diag = '';
    if (estado === 'ok' && !lista.length) {
      try {
        const r = await s.chamar('diagnostico_certificados');
        diag = r == null ? '' : String(r);
      } catch {
        diag = '';
      }
    }
    if (!vivo) return false;
    instalados = lista;
    estadoLista = estado;
    erroLista = erro;
    diagnostico = diag;
    let sumiu = false;
    if (estado === 'ok' && escolha?.tipo === 'instalado' && !lista.some((c) => c.id === escolha.cert.id)) {
      soltarAssinador();
      geracao++;
      mensagem('erro', T.sumiu);
      aoMudar();
      sumiu = true;
    }
    desenhar();
    return sumiu;
  }

  async function remarcarAusentes() {
    const marcadas = await marcarAusentes(recentes, s.existe);
    if (vivo) recentes = marcadas;
  }

  async function atualizar() {
    botaoAtualizar.disabled = true;
    try {
      await remarcarAusentes();
      const sumiu = await listar();
      if (!vivo) return;
      if (estadoLista === 'ok' && !sumiu) {
        const n = instalados.length;
        const plural = n === 1 ? '' : 's';
        mensagem('info', n ? `${n} certificado${plural} instalado${plural} encontrado${plural}.` : T.nenhumInstalado);
      }
      abrirLista();
    } finally {
      botaoAtualizar.disabled = false;
    }
  }

  async function remover(entrada) {
    atualizarRecentes((r) => removerRecente(r, entrada.caminho), s.armazens).catch(() => {});
    recentes = recentes.filter((e) => e !== entrada);
    if (escolha?.tipo === 'arquivo' && chaveCaminho(escolha.caminho) === chaveCaminho(entrada.caminho)) {
      soltarAssinador();
      soltarArquivo();
      geracao++;
      escolha = null;
      limparSenha(senha, botaoReiniciar);
      aoMudar();
    }
    desenhar();
  }

  function escolherItem(i) {
    const item = itens[i];
    if (!item) return;
    fecharLista();
    if (item.tipo === 'recente') escolherRecente(item.entrada, true);
    else if (item.tipo === 'instalado') escolherInstalado(item.cert, true);
    else procurarArquivo();
  }

  // ------------------------------------------------------------- events

  botao.addEventListener('click', () => (aberta ? fecharLista() : abrirLista()));
  botaoAtualizar.addEventListener('click', () => { atualizar(); });
  menu.addEventListener('mousedown', (e) => e.preventDefault()); // keep the focus on the select button
  menu.addEventListener('click', (e) => {
    const linha = e.target.closest('[data-i]');
    if (!linha) return;
    const i = Number(linha.dataset.i);
    if (e.target.closest('.sg-x')) {
      destaque = i;
      if (itens[i]?.tipo === 'recente') remover(itens[i].entrada);
      return;
    }
    escolherItem(i);
  });
  const foraDaSecao = (e) => {
    if (aberta && !el.contains(e.target)) fecharLista();
  };
  document.addEventListener('pointerdown', foraDaSecao, true);

  botao.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      if (aberta) escolherItem(destaque);
      else if (assinador) pedirSeguir(el);
      else abrirLista();
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (!aberta) return abrirLista();
      const n = itens.length;
      destaque = e.key === 'ArrowDown' ? (destaque + 1) % n : (destaque - 1 + n) % n;
      desenhar();
    } else if (e.key === 'Escape' && aberta) {
      e.preventDefault();
      e.stopPropagation();
      fecharLista();
    }
  });
  ligarSenha(el, senha, botaoReiniciar, () => {
    soltarAssinador();
    mensagem('info', '');
    aoMudar();
  });

  // ------------------------------------------------------------- start

  (async () => {
    let registro;
    try {
      registro = await carregarRecentes(s.armazens);
      recentes = await marcarAusentes(registro.recentes, s.existe);
    } catch {
      registro = { recentes: [], ultima: null };
    }
    if (!vivo) return;
    desenhar();
    const ausentes = () => new Set(recentes.filter((e) => e.ausente).map((e) => e.caminho));
    const doRegistro = { recentes, ultima: registro.ultima };
    if (!escolha && registro.ultima?.tipo !== 'instalado') {
      const sugestao = sugerirCertificado(doRegistro, ausentes(), []);
      if (sugestao?.tipo === 'arquivo') escolherRecente(recenteDe(sugestao.caminho), true);
    }
    await listar();
    if (!vivo || escolha) return;
    const sugestao = sugerirCertificado(doRegistro, ausentes(), instalados);
    const cert = sugestao?.tipo === 'instalado' ? instalados.find((c) => c.id === sugestao.id) : undefined;
    if (cert) escolherInstalado(cert, false);
  })();

  // ------------------------------------------------------------- section

  return {
    el,
    assinador: () => assinador,
    async abrir() {
      if (assinador) return true;
      if (!escolha) {
        mensagem('erro', T.semEscolha);
        botao.focus();
        return false;
      }
      if (escolha.tipo === 'instalado') {
        geracao++;
        return prepararInstalado(escolha.cert, true);
      }
      if (!carregado && !(await carregarRecente(escolha.caminho, escolha.nome, false))) return false;
      const g = geracao;
      const arquivo = carregado;
      const novo = await abrirComSenha({
        bytes: arquivo.bytes, campo: senha, reiniciar: botaoReiniciar, painel, mensagem, abrirPfx: s.abrirPfx,
        valido: () => vivo && g === geracao && !assinador,
      });
      if (!novo) return false;
      assinador = novo;
      if (arquivo.caminho) {
        const uso = { caminho: arquivo.caminho, nome: arquivo.nome, titular: novo.certificado.nome, validoAte: novo.certificado.notAfter };
        atualizarRecentes((r) => registrarArquivoUsado(r, uso, s.agora()), s.armazens)
          .then((r) => marcarAusentes(r.recentes, s.existe))
          .then((marcadas) => {
            if (!vivo) return;
            recentes = marcadas;
            desenhar();
          })
          .catch(() => {});
      }
      aoMudar();
      return true;
    },
    liberar() {
      vivo = false;
      geracao++;
      aberta = false;
      menu.hidden = true;
      soltarAssinador();
      soltarArquivo();
      senha.value = '';
      document.removeEventListener('pointerdown', foraDaSecao, true);
    },
    reiniciar() {
      soltarAssinador();
      soltarArquivo();
      limparSenha(senha, botaoReiniciar);
      mensagem('info', '');
      if (escolha?.tipo === 'instalado') {
        geracao++;
        prepararInstalado(escolha.cert, false);
      }
      aoMudar();
    },
  };
}
