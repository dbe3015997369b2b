// The certificate section in a plain browser: a certificate file opened
// with its password in the page, or a certificate of this computer reached
// through the PDF program's local bridge (the installed program signs, the
// document never leaves the page).
import { esc, h } from '../../shared/marcacao.js';
import { formatarData, mensagemErro } from './servicos.js';
import { painelCertificado } from './resumo-certificado.js';
import { TITULO_SECAO, abrirComSenha, apagarArquivo, ligarSenha, limparSenha, marcacaoSenha, pedirArquivoPfx } from './partes-seletor.js';
import { semDocumento } from './seletor-desktop.js';

export const TEXTOS_NAVEGADOR = Object.freeze({
  modoPfx: 'Arquivo do certificado (.pfx / .p12) — A1',
  modoPonte: 'Certificado do computador — A3 (token/cartão) ou instalado',
  nenhum: 'Nenhum certificado escolhido',
  escolher: 'Escolher…',
  procurar: '↻ Procurar',
  dicaProcurar: 'Procurar de novo (por exemplo, depois de plugar o token ou de abrir o programa)',
  procurando: 'Procurando o programa instalado…',
  semPonte: 'Programa instalado não encontrado',
  ajudaSemPonte:
    'Para usar certificado A3 (token/cartão) ou instalado no computador, abra o programa “Corvalindo PDF e Selarium” neste computador e deixe-o aberto; depois clique em “Procurar”. O navegador não enxerga o token: o programa instalado faz a assinatura com o PIN pedido pelo programa instalado, e o documento não sai daqui.',
  falhaLista: 'Não foi possível listar os certificados',
  vazia: 'Nenhum certificado encontrado',
  ajudaVazia:
    'O programa não achou certificado com chave privada neste computador. Se o seu é um token/cartão, plugue-o, espere o driver reconhecer e clique em “Procurar”.',
  escolha: 'Escolha o certificado…',
  ajudaLista:
    'A primeira assinatura pede a sua permissão numa janela do programa instalado (vale 10 minutos). Se o certificado for token/cartão, o PIN é pedido pelo programa instalado.',
  semArquivo: 'Escolha o arquivo do certificado (.pfx ou .p12).',
  semPonteEscolhida: 'Escolha o certificado do computador na lista (e abra o programa instalado, se ainda não abriu).',
});

let secoes = 0;

/** The label of a bridge certificate in the list box. */
export function rotuloCertificadoPonte(c) {
  const data = formatarData(c.valido_ate);
  return (semDocumento(c.titular) || c.serie)
    + (data ? ` — válido até ${data}` : '')
    + (c.token ? ' · token/cartão' : '')
    + (c.vencido ? ' · VENCIDO' : '');
}

/**
 * The browser section. `servicos` carries what it calls: openFile,
 * abrirPfx, acharPonte, ClientePonte, lerInstalados, abrirInstalado.
 */
export function seletorNavegador(aoMudar, mensagem, servicos) {
  const s = servicos;
  const T = TEXTOS_NAVEGADOR;
  const grupo = `sgModo${++secoes}`;
  const el = h(`<div class="sg-cp">
<h4>${esc(TITULO_SECAO)}</h4>
<label class="sg-ck"><input type="radio" name="${grupo}" value="pfx" checked> ${esc(T.modoPfx)}</label>
<label class="sg-ck"><input type="radio" name="${grupo}" value="ponte"> ${esc(T.modoPonte)}</label>
<div class="sg-bloco-pfx">
<div class="sg-lin"><span class="sg-arq">${esc(T.nenhum)}</span><button type="button" class="sg-b sg-escolher">${esc(T.escolher)}</button></div>
${marcacaoSenha()}
</div>
<div class="sg-bloco-ponte" hidden>
<div class="sg-lin"><select class="sg-lista-ponte" aria-label="Certificado do computador" disabled></select>
<button type="button" class="sg-b sg-procurar-ponte" title="${esc(T.dicaProcurar)}">${esc(T.procurar)}</button></div>
<div class="nota sg-ajuda"></div>
</div>
<div class="sg-painel"></div>
</div>`);
  const q = (seletor) => el.querySelector(seletor);
  const rotuloArquivo = q('.sg-arq');
  const senha = q('.sg-senha');
  const botaoReiniciar = q('.sg-reiniciar');
  const lista = q('.sg-lista-ponte');
  const ajuda = q('.sg-ajuda');
  const painel = q('.sg-painel');

  let modo = 'pfx';
  let arquivo = null; // {nome, bytes}
  let assinador = null;
  let chamar = null;
  let certificados = [];
  let busca = 0;
  let escolhaPonte = 0;
  let vivo = true;

  const soltarAssinador = () => {
    assinador?.liberar();
    assinador = null;
    painel.innerHTML = '';
  };
  const soltarArquivo = () => {
    apagarArquivo(arquivo);
    arquivo = null;
    rotuloArquivo.textContent = T.nenhum;
  };
  const entradaUnica = (texto) => {
    lista.innerHTML = `<option value="">${esc(texto)}</option>`;
    lista.disabled = true;
  };

  async function procurarPonte() {
    const g = ++busca;
    escolhaPonte++;
    soltarAssinador();
    chamar = null;
    certificados = [];
    entradaUnica(T.procurando);
    ajuda.textContent = '';
    aoMudar();
    const base = await s.acharPonte();
    if (g !== busca || !vivo) return;
    if (!base) {
      entradaUnica(T.semPonte);
      ajuda.textContent = T.ajudaSemPonte;
      return;
    }
    const chamador = s.ClientePonte(base, { aviso: (texto) => { if (vivo) mensagem('info', texto); } });
    let recebidos;
    try {
      recebidos = await s.lerInstalados(chamador);
    } catch (e) {
      if (g !== busca || !vivo) return;
      entradaUnica(T.falhaLista);
      ajuda.textContent = mensagemErro(e);
      return;
    }
    if (g !== busca || !vivo) return;
    chamar = chamador;
    certificados = recebidos;
    if (!recebidos.length) {
      entradaUnica(T.vazia);
      ajuda.textContent = T.ajudaVazia;
      return;
    }
    lista.innerHTML = `<option value="">${esc(T.escolha)}</option>`
      + recebidos.map((c, i) => `<option value="${i + 1}">${esc(rotuloCertificadoPonte(c))}</option>`).join('');
    lista.disabled = false;
    ajuda.textContent = T.ajudaLista;
  }

  async function escolherNaLista() {
    const g = ++escolhaPonte;
    soltarAssinador();
    const cert = certificados[Number(lista.value) - 1];
    if (!cert || !chamar) return aoMudar();
    let novo;
    try {
      novo = await s.abrirInstalado(cert, chamar);
    } catch (e) {
      if (g === escolhaPonte && vivo) mensagem('erro', mensagemErro(e));
      return undefined;
    }
    if (g !== escolhaPonte || !vivo || modo !== 'ponte') {
      novo.liberar();
      return undefined;
    }
    assinador = novo;
    mensagem('info', '');
    painelCertificado(painel, novo, true);
    return aoMudar();
  }

  function trocarModo(novo) {
    modo = novo;
    escolhaPonte++;
    soltarAssinador();
    q('.sg-bloco-pfx').hidden = modo !== 'pfx';
    q('.sg-bloco-ponte').hidden = modo !== 'ponte';
    mensagem('info', '');
    if (modo === 'ponte') procurarPonte();
    else aoMudar();
  }

  async function escolherArquivo() {
    const ref = await pedirArquivoPfx(s.openFile, mensagem, () => vivo);
    if (!ref) return;
    escolhaPonte++;
    soltarAssinador();
    soltarArquivo();
    arquivo = { nome: ref.name, bytes: new Uint8Array(ref.data) };
    rotuloArquivo.textContent = ref.name;
    rotuloArquivo.title = ref.name;
    limparSenha(senha, botaoReiniciar);
    aoMudar();
    senha.focus();
  }

  for (const radio of el.querySelectorAll(`input[name="${grupo}"]`)) {
    radio.addEventListener('change', () => radio.checked && trocarModo(radio.value));
  }
  q('.sg-escolher').addEventListener('click', () => { escolherArquivo(); });
  q('.sg-procurar-ponte').addEventListener('click', () => { procurarPonte(); });
  lista.addEventListener('change', () => { escolherNaLista(); });
  ligarSenha(el, senha, botaoReiniciar, () => {
    soltarAssinador();
    mensagem('info', '');
    aoMudar();
  });

  return {
    el,
    assinador: () => assinador,
    async abrir() {
      if (assinador) return true;
      if (modo === 'ponte') {
        mensagem('erro', T.semPonteEscolhida);
        return false;
      }
      if (!arquivo) {
        mensagem('erro', T.semArquivo);
        return false;
      }
      const g = escolhaPonte;
      const atual = arquivo;
      const novo = await abrirComSenha({
        bytes: atual.bytes, campo: senha, reiniciar: botaoReiniciar, painel, mensagem, abrirPfx: s.abrirPfx,
        valido: () => vivo && g === escolhaPonte && arquivo === atual && modo === 'pfx' && !assinador,
      });
      if (!novo) return false;
      assinador = novo;
      aoMudar();
      return true;
    },
    liberar() {
      vivo = false;
      busca++;
      escolhaPonte++;
      soltarAssinador();
      soltarArquivo();
      senha.value = '';
    },
    reiniciar() {
      soltarAssinador();
      soltarArquivo();
      limparSenha(senha, botaoReiniciar);
      if (modo === 'ponte') lista.value = '';
      aoMudar();
    },
  };
}
