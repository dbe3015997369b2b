// assinar/: the dialogs that sign one document and many, and the option panels both share.
//
// The three option sections of the sign dialogs: the signature profile, the
// visible stamp (what it shows, its size and where it goes) and where the
// signed files are written. Each exists for one document and for a batch
// (`lote`), remembers its choices in the page's storage and tells the
// dialog about changes.
import { esc, h } from '../../shared/marcacao.js';
import { PERFIS } from '../assinatura/perfis.js';
import { camposPadraoCarimbo, tamanhosCarimbo, HOST_VALIDADOR_ITI } from '../carimbo/carimbo.js';
import { criarPrevia } from '../carimbo/carimbo-previa.js';
import { aquecerAnalise } from '../carimbo/analise.js';
import { gravarPreferencia, lerPreferencia, lerPreferenciaJson, gravarPreferenciaJson } from '../documentos/preferencias.js';
import { escolherPastaMae, podeGravarPastas } from '../lote/destinos.js';
import {
  expandirModelos, limparNomeDePasta, modeloDoNome, nomeDoModelo, nomePastaSalva, PASTA_PADRAO,
} from '../lote/nomes.js';

export const CHAVES = Object.freeze({
  perfil: 'corvalindo.sign.perfil',
  carimbo: 'corvalindo.sign.carimbo2',
  lugar: 'corvalindo.sign.lugar',
  lugarLote: 'corvalindo.sign.lugar.lote',
  destino: 'corvalindo.sign.destino',
  destinoLote: 'corvalindo.sign.destino.lote',
});

/** The stamp's line switches (key, label), in display order. */
export const CAMPOS_CARIMBO = Object.freeze([
  ['titular', 'Nome do titular'],
  ['documento', 'CPF / CNPJ (e responsável)'],
  ['certificado', 'Tipo e emissor do certificado'],
  ['serie', 'Nº de série'],
  ['validade', 'Validade'],
  ['oab', 'OAB (quando o certificado traz)'],
  ['tipo', 'Tipo de assinatura (nome do perfil)'],
  ['algoritmo', 'Algoritmo (SHA-256 com RSA…)'],
  ['data', 'Data e hora'],
  ['validar', `“Confira em ${HOST_VALIDADOR_ITI}”`],
  ['marca', '“Corvalindo PDF e Selarium”'],
].map((c) => Object.freeze(c)));

/** The lines the summarised stamp shows. */
export const camposResumido = Object.freeze(['titular', 'documento', 'tipo', 'data', 'marca']);

export const POSICOES = Object.freeze([
  ['inferior-direita', 'Inferior direita'],
  ['inferior-esquerda', 'Inferior esquerda'],
  ['inferior-centro', 'Inferior centro'],
  ['superior-direita', 'Superior direita'],
  ['superior-esquerda', 'Superior esquerda'],
  ['superior-centro', 'Superior centro'],
  ['centro', 'Centro da página'],
].map((c) => Object.freeze(c)));

export const TEXTOS_PAINEIS = Object.freeze({
  tituloPerfil: 'Tipo de assinatura (perfil)',
  aConfirmar: ' — compatível (a confirmar no sistema)',
  soPdf: ' (só para PDF)',
  naoCoassina: ' (não serve para acrescentar assinatura em .p7s)',
  tituloCarimbo: 'Carimbo visual (opcional, só em PDF)',
  ativo: 'Mostrar a assinatura na página (carimbo com a logo do Corvalindo)',
  detalhado: 'Detalhado (padrão)',
  resumido: 'Resumido (nome, CPF/CNPJ e data)',
  onde: 'Onde colocar a assinatura',
  lugar: {
    unico: { auto: 'Automática: onde houver espaço livre (evita cobrir o conteúdo)', fixo: 'Posição fixa', manual: 'Escolher o local na página', botao: 'Posicionar na página…' },
    lote: { auto: 'Automática (evitar sobrepor conteúdo)', fixo: 'Sempre no mesmo lugar (posição fixa)', manual: 'Escolher o local num documento de exemplo…', botao: 'Escolher o local num documento de exemplo…' },
  },
  pagina: 'Página',
  ultima: 'Na última página',
  livre: 'Na última página que tiver espaço livre (testa até 10, de trás para a frente)',
  paginaFixa: 'Página (0 = última)',
  posicao: 'Posição',
  largura: 'Largura (pt, vazio = padrão)',
  altura: 'Altura (pt, vazio = automática)',
  borda: 'Borda fina cinza',
  textoLivre: 'Texto livre (vazio = linhas automáticas acima)',
  semLocalLote: 'Nenhum local escolhido ainda: clique no botão e marque o local sobre o primeiro PDF da lista.',
  semLocal: 'Nenhum local escolhido ainda: clique no botão e marque o local sobre a página.',
  semDocumentoLote: 'Adicione primeiro um PDF à lista: o local é marcado sobre o primeiro dele.',
  semDocumento: 'Escolha primeiro o PDF que será assinado.',
  dicaLivre: 'Com “Texto livre” preenchido, as linhas automáticas não são usadas. Apague o texto livre para escolhê-las.',
  dicaResumido: 'Não aparece no modo Resumido. Escolha “Detalhado” para incluir esta linha.',
  dicaOab: 'Este certificado não traz o número da OAB: a linha não aparece.',
  dicaDocumento: 'Este certificado não traz CPF nem CNPJ: a linha não aparece.',
  tituloSalvar: 'Salvar em',
  tituloSaida: 'Pasta de saída',
  ondeSalvar: 'Onde salvar o documento assinado',
  ondeSalvarLote: 'Onde salvar os assinados',
  modos: {
    unico: [['perguntar', 'Perguntar onde salvar'], ['ao-lado', 'Ao lado do original'], ['pasta-nova', 'Numa pasta nova…']],
    lote: [['originais', 'Pasta nova dentro da pasta dos originais'], ['outro', 'Pasta nova em outro lugar…'], ['existente', 'Perguntar uma pasta existente']],
  },
  pastaMae: 'Pasta-mãe:',
  escolherPasta: 'Escolher…',
  tituloPastaMae: 'Escolha a pasta onde criar a pasta nova',
  nomePasta: 'Nome da pasta nova',
  notaNome: 'Escolha um nome da lista ou digite o seu. Se a pasta já existir, ela é reaproveitada: nada é apagado nem sobrescrito (nomes repetidos ganham “ (2)”, “ (3)”…).',
  copiar: 'Copiar também para a pasta nova os arquivos que não foram assinados (ignorados ou com erro), sem alterá-los',
  paiLote: '(será pedida ao assinar)',
  paiOriginal: (pasta) => `${pasta} (a pasta do original)`,
  paiSemOriginal: '(a pasta do original; sem ela, será pedida ao assinar)',
  notaExistente: 'Os assinados vão direto para a pasta que você escolher na hora de assinar.',
  notaZip: 'Neste navegador não dá para gravar em pastas: o nome da pasta vira o nome do arquivo ZIP (e a pasta dentro dele).',
  notaOriginais: 'A pasta nova é criada dentro da pasta dos originais (ou ao lado do primeiro arquivo da lista).',
  notaPerguntar: 'Abre a janela “Salvar como” depois de assinar.',
  notaAoLado: 'Grava na mesma pasta do original, sem abrir o “Salvar como”; se o nome já existir, entra um número.',
});

/** The id of the panels' own style element (the placement box and the greyed lines). */
export const sgPainelEstilo = 'sgPainelEstilo';

const CSS_PAINEIS = `
.sg-dialog .db label.sg-ck{flex-direction:row;align-items:center;gap:6px;color:inherit}
.sg-onde{display:flex;flex-direction:column;gap:4px;border:1px solid #d6d6d6;border-radius:4px;padding:6px 8px;margin:6px 0}
.sg-onde .sg-onde-tit{font-weight:600;font-size:12px}
.sg-onde .sg-sub{margin-left:22px;display:flex;flex-direction:column;gap:3px}
.sg-onde .sg-sub[hidden]{display:none}
.sg-dialog .db .sg-campos label.sg-ck.desligada,.sg-campos label.desligada{color:#9a9a9a}
.sg-tamanhos{display:grid;grid-template-columns:1fr 1fr;gap:6px 10px;margin:6px 0}
.sg-carimbo-opcoes{transition:opacity .1s}
.sg-local-txt{font-size:11px;color:#555}
`;

/** Installs the panels' own style once (style element #sgPainelEstilo). */
export function instalarEstiloPaineis(doc = document) {
  if (doc.getElementById(sgPainelEstilo)) return;
  const estilo = doc.createElement('style');
  estilo.id = sgPainelEstilo;
  estilo.textContent = CSS_PAINEIS;
  doc.head.append(estilo);
}

const objeto = (v) => (v != null && typeof v === 'object' && !Array.isArray(v) ? v : {});
let serie = 0;

// ---- Profile panel ----

// The reason a profile cannot sign a document of this kind, or ''.
function motivoPerfil(perfil, tipo) {
  if ((tipo === 'p7' || tipo === 'outro') && perfil.tipo === 'pdf') return TEXTOS_PAINEIS.soPdf;
  if (tipo === 'p7' && perfil.tipo === 'p7s' && perfil.coassinaP7s !== true) return TEXTOS_PAINEIS.naoCoassina;
  return '';
}

/**
 * The profile section: {el, perfil(), filtrar(tipo), onMudou(fn)}; `tipo`
 * is the document kind ("nenhum", "pdf", "p7", "outro").
 */
export function painelPerfil() {
  instalarEstiloPaineis();
  const el = h(`<section class="sg-secao sg-perfil">
<h4>${esc(TEXTOS_PAINEIS.tituloPerfil)}</h4>
<select class="sg-perfil-lista" aria-label="${esc(TEXTOS_PAINEIS.tituloPerfil)}"></select>
<div class="nota sg-perfil-ajuda"></div>
<div class="sg-aviso sg-perfil-aviso" hidden></div>
</section>`);
  const lista = el.querySelector('select');
  const ajuda = el.querySelector('.sg-perfil-ajuda');
  const aviso = el.querySelector('.sg-perfil-aviso');
  const ouvintes = [];
  let tipoAtual = 'nenhum';

  const selecionado = () => PERFIS.find((p) => p.id === lista.value) ?? PERFIS[0];
  const avisar = () => {
    const p = selecionado();
    ajuda.textContent = p.ajuda ?? '';
    aviso.textContent = p.aviso ?? '';
    aviso.hidden = !p.aviso;
    for (const fn of ouvintes) fn(p);
  };

  function filtrar(tipo) {
    tipoAtual = tipo ?? 'nenhum';
    const desejado = lista.value || lerPreferencia(CHAVES.perfil) || null;
    lista.innerHTML = PERFIS.map((p) => {
      const motivo = motivoPerfil(p, tipoAtual);
      const texto = p.rotulo + (p.confirmado === false ? TEXTOS_PAINEIS.aConfirmar : '') + motivo;
      return `<option value="${esc(p.id)}"${motivo ? ' disabled' : ''}>${esc(texto)}</option>`;
    }).join('');
    const habilitados = [...lista.options].filter((o) => !o.disabled);
    const alvo = habilitados.find((o) => o.value === desejado) ?? habilitados[0] ?? lista.options[0];
    lista.value = alvo.value;
    avisar();
  }

  lista.addEventListener('change', () => {
    gravarPreferencia(CHAVES.perfil, lista.value);
    avisar();
  });
  filtrar('nenhum');
  return {
    el,
    perfil: selecionado,
    filtrar,
    tipo: () => tipoAtual,
    onMudou(fn) { ouvintes.push(fn); },
  };
}

// ---- Stamp panel ----

const arredondar = (n) => Math.round(n);

/** The text of a chosen location. */
export function textoLocal(local) {
  let texto = `Local escolhido: página ${local.pagina}`;
  if (local.ultima) texto += ' (a última de cada documento)';
  texto += `, ${arredondar(local.largura)} pt de largura`;
  texto += local.altura != null ? ` por ${arredondar(local.altura)} pt de altura` : ' (altura automática)';
  return `${texto}.`;
}

// A number field's value: a finite number, or null when empty or unreadable.
function numeroDoCampo(campo) {
  if (campo.value.trim() === '') return null;
  const n = Number(campo.value);
  return Number.isFinite(n) ? n : null;
}

/**
 * The stamp section. `opcoes`: lote, posicionar(pedido), documento() →
 * {bytes, nome} or null, info() → identity or null, perfil() →
 * {nomeCompleto, nomeCarimbo, hash} or null, aviso(texto).
 */
export function painelCarimbo(opcoes = {}) {
  instalarEstiloPaineis();
  const lote = opcoes.lote === true;
  const T = TEXTOS_PAINEIS;
  const L = lote ? T.lugar.lote : T.lugar.unico;
  const chaveLugar = lote ? CHAVES.lugarLote : CHAVES.lugar;
  const salvo = objeto(lerPreferenciaJson(CHAVES.carimbo));
  const lugarSalvo = objeto(lerPreferenciaJson(chaveLugar));
  const podeManual = typeof opcoes.posicionar === 'function' || typeof opcoes.documento === 'function';
  let lugar = lugarSalvo.lugar === 'fixo' ? 'fixo' : lugarSalvo.lugar === 'manual' && podeManual ? 'manual' : 'auto';
  const camposSalvos = objeto(salvo.campos);
  const campos = {};
  for (const [chave] of CAMPOS_CARIMBO) {
    campos[chave] = typeof camposSalvos[chave] === 'boolean' ? camposSalvos[chave] : camposPadraoCarimbo[chave];
  }
  let local = null;
  const grupo = `sgCarimbo${++serie}`;
  const posicaoSalva = POSICOES.some(([v]) => v === salvo.posicao) ? salvo.posicao : POSICOES[0][0];
  const paginaSalva = Number.isInteger(salvo.pagina) && salvo.pagina >= 0 ? salvo.pagina : 0;
  const tamanhoSalvo = (v) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? String(v) : '');

  const el = h(`<section class="sg-secao sg-carimbo">
<h4>${esc(T.tituloCarimbo)}</h4>
<label class="sg-ck"><input type="checkbox" class="sg-carimbo-ativo"${salvo.ativo === true ? ' checked' : ''}> ${esc(T.ativo)}</label>
<div class="sg-carimbo-opcoes">
<div class="sg-previa-lugar"></div>
<div class="sg-lin">
<label class="sg-ck"><input type="radio" name="${grupo}m" value="detalhado"${salvo.modo === 'resumido' ? '' : ' checked'}> ${esc(T.detalhado)}</label>
<label class="sg-ck"><input type="radio" name="${grupo}m" value="resumido"${salvo.modo === 'resumido' ? ' checked' : ''}> ${esc(T.resumido)}</label>
</div>
<div class="sg-onde" role="group" aria-label="${esc(T.onde)}">
<div class="sg-onde-tit">${esc(T.onde)}</div>
<label class="sg-ck"><input type="radio" name="${grupo}l" value="auto"> ${esc(L.auto)}</label>
<div class="sg-sub" data-sub="auto"><label><span class="nota">${esc(T.pagina)}</span>
<select class="sg-auto-pagina"><option value="ultima">${esc(T.ultima)}</option><option value="livre"${lugarSalvo.autoPagina === 'livre' ? ' selected' : ''}>${esc(T.livre)}</option></select></label></div>
<label class="sg-ck"><input type="radio" name="${grupo}l" value="fixo"> ${esc(L.fixo)}</label>
<div class="sg-sub" data-sub="fixo"><div class="sg-grade">
<label><span class="nota">${esc(T.paginaFixa)}</span><input type="number" class="sg-pagina" min="0" step="1" value="${paginaSalva}"></label>
<label><span class="nota">${esc(T.posicao)}</span><select class="sg-posicao">${POSICOES.map(([v, r]) => `<option value="${v}"${v === posicaoSalva ? ' selected' : ''}>${esc(r)}</option>`).join('')}</select></label>
</div></div>
${podeManual ? `<label class="sg-ck"><input type="radio" name="${grupo}l" value="manual"> ${esc(L.manual)}</label>
<div class="sg-sub" data-sub="manual"><div class="sg-lin"><button type="button" class="sg-b sg-local-botao">${esc(L.botao)}</button></div><div class="sg-local-txt"></div></div>` : ''}
</div>
<div class="sg-tamanhos">
<label><span class="nota">${esc(T.largura)}</span><input type="number" class="sg-largura" min="60" max="560" value="${tamanhoSalvo(salvo.largura)}"></label>
<label><span class="nota">${esc(T.altura)}</span><input type="number" class="sg-altura" min="24" max="400" value="${tamanhoSalvo(salvo.altura)}"></label>
</div>
<div class="sg-campos">${CAMPOS_CARIMBO.map(([chave, rotulo]) => `<label class="sg-ck" data-campo="${chave}"><input type="checkbox" value="${chave}"${campos[chave] ? ' checked' : ''}> ${esc(rotulo)}</label>`).join('')}</div>
<label class="sg-ck"><input type="checkbox" class="sg-borda"${salvo.borda === false ? '' : ' checked'}> ${esc(T.borda)}</label>
<label><span class="nota">${esc(T.textoLivre)}</span><textarea class="sg-texto-livre"></textarea></label>
</div>
</section>`);
  const q = (s) => el.querySelector(s);
  const ativo = q('.sg-carimbo-ativo');
  const area = q('.sg-carimbo-opcoes');
  const autoPagina = q('.sg-auto-pagina');
  const campoPagina = q('.sg-pagina');
  const campoPosicao = q('.sg-posicao');
  const campoLargura = q('.sg-largura');
  const campoAltura = q('.sg-altura');
  const borda = q('.sg-borda');
  const textoLivre = q('.sg-texto-livre');
  const localTxt = q('.sg-local-txt');
  const previa = criarPrevia();
  q('.sg-previa-lugar').append(previa.el);
  const radiosLugar = [...el.querySelectorAll(`input[name="${grupo}l"]`)];
  const modo = () => (el.querySelector(`input[name="${grupo}m"]:checked`)?.value === 'resumido' ? 'resumido' : 'detalhado');
  const caixasCampo = () => [...el.querySelectorAll('.sg-campos input')];
  const marcarLugar = () => { for (const r of radiosLugar) r.checked = r.value === lugar; };
  marcarLugar();

  const info = () => opcoes.info?.() ?? null;
  const perfil = () => opcoes.perfil?.() ?? null;
  const lerCampos = () => Object.fromEntries(caixasCampo().map((c) => [c.value, c.checked]));
  const largura = () => { const n = numeroDoCampo(campoLargura); return n != null && n > 0 ? n : undefined; };
  const altura = () => { const n = numeroDoCampo(campoAltura); return n != null && n > 0 ? n : undefined; };

  const gravarLugar = () => gravarPreferenciaJson(chaveLugar, { lugar, autoPagina: autoPagina.value === 'livre' ? 'livre' : 'ultima' });

  function dicas() {
    const livre = textoLivre.value.trim() !== '';
    const resumido = modo() === 'resumido';
    const identidade = info();
    for (const rotulo of el.querySelectorAll('.sg-campos label')) {
      const chave = rotulo.dataset.campo;
      let dica = '';
      if (livre) dica = TEXTOS_PAINEIS.dicaLivre;
      else if (resumido && !camposResumido.includes(chave)) dica = TEXTOS_PAINEIS.dicaResumido;
      else if (chave === 'oab' && identidade && !identidade.oab) dica = TEXTOS_PAINEIS.dicaOab;
      else if (chave === 'documento' && identidade && !identidade.documento) dica = TEXTOS_PAINEIS.dicaDocumento;
      rotulo.title = dica;
      rotulo.classList.toggle('desligada', dica !== '');
    }
  }

  function desenharPrevia() {
    const o = { modo: modo(), largura: largura(), altura: altura(), campos: lerCampos(), texto: textoLivre.value, borda: borda.checked };
    if (lugar === 'manual' && local) o.retangulo = { largura: local.largura, altura: local.altura };
    previa.atualizar(o, info() ?? undefined, perfil() ?? undefined);
  }

  function atualizar() {
    const ligado = ativo.checked;
    area.style.opacity = ligado ? '1' : '0.5';
    for (const c of area.querySelectorAll('input, select, textarea, button')) c.disabled = !ligado;
    const resumido = modo() === 'resumido';
    for (const c of caixasCampo()) c.disabled = !ligado || (resumido && !camposResumido.includes(c.value));
    for (const sub of el.querySelectorAll('.sg-sub')) sub.hidden = sub.dataset.sub !== lugar;
    const travado = lugar === 'manual' && local != null;
    for (const c of [campoLargura, campoAltura]) {
      c.disabled = !ligado || travado;
      c.closest('label').style.opacity = travado ? '0.5' : '';
    }
    campoLargura.placeholder = String(tamanhosCarimbo[modo()].largura);
    campoAltura.placeholder = resumido ? String(tamanhosCarimbo.resumido.altura) : 'automática';
    if (localTxt) {
      localTxt.textContent = local ? textoLocal(local) : lote ? TEXTOS_PAINEIS.semLocalLote : TEXTOS_PAINEIS.semLocal;
    }
    dicas();
    desenharPrevia();
  }

  let relogio = 0;
  const previaDepois = () => {
    dicas();
    clearTimeout(relogio);
    relogio = setTimeout(desenharPrevia, 60);
  };

  const pedido = () => {
    const p = perfil();
    return {
      modo: modo(),
      campos: lerCampos(),
      tipo: p?.nomeCompleto || 'Assinatura digital',
      tipoCurto: p?.nomeCarimbo || 'Assinatura digital',
      hash: p?.hash || 'SHA-256',
      borda: borda.checked,
      texto: textoLivre.value,
      largura: largura(),
      altura: altura(),
      atual: local,
      info: info(),
    };
  };

  async function escolherLocal(sugerido) {
    const camada = el.closest('.overlay');
    const pedidoLocal = pedido();
    if (sugerido) pedidoLocal.atual = sugerido;
    let resposta = null;
    if (camada) camada.style.display = 'none';
    try {
      if (typeof opcoes.posicionar === 'function') {
        resposta = await opcoes.posicionar(pedidoLocal);
      } else if (typeof opcoes.documento === 'function') {
        const doc = await opcoes.documento();
        if (!doc) {
          opcoes.aviso?.(lote ? TEXTOS_PAINEIS.semDocumentoLote : TEXTOS_PAINEIS.semDocumento);
          return false;
        }
        const { escolherLocalNaPagina } = await import('../carimbo/posicionar.js');
        resposta = await escolherLocalNaPagina({ bytes: doc.bytes, nome: doc.nome, pedido: pedidoLocal, lote });
      }
    } finally {
      if (camada) camada.style.display = '';
    }
    if (resposta === 'limpar') {
      local = null;
      lugar = 'auto';
      marcarLugar();
      gravarLugar();
      atualizar();
      return false;
    }
    if (!resposta || typeof resposta !== 'object') return false;
    local = resposta;
    lugar = 'manual';
    marcarLugar();
    gravarLugar();
    atualizar();
    return true;
  }

  ativo.addEventListener('change', () => {
    if (ativo.checked && lugar !== 'fixo') aquecerAnalise();
    atualizar();
  });
  for (const r of radiosLugar) {
    r.addEventListener('change', () => {
      if (!r.checked) return;
      lugar = r.value;
      gravarLugar();
      if (lugar === 'auto') aquecerAnalise();
      atualizar();
      if (lugar === 'manual' && !local) escolherLocal();
    });
  }
  autoPagina.addEventListener('change', () => { gravarLugar(); atualizar(); });
  q('.sg-local-botao')?.addEventListener('click', async () => { await escolherLocal(); atualizar(); });
  for (const c of [textoLivre, campoLargura, campoAltura]) c.addEventListener('input', previaDepois);
  area.addEventListener('change', (e) => {
    if (e.target === autoPagina || radiosLugar.includes(e.target)) return;
    atualizar();
  });
  atualizar();

  return {
    el,
    opcoes() {
      const m = modo();
      const n = numeroDoCampo(campoPagina);
      const paginaCampo = n == null ? 0 : Math.round(n);
      let pagina = -1;
      if (lugar === 'manual' && local) pagina = local.pagina;
      else if (lugar === 'fixo') pagina = paginaCampo <= 0 ? -1 : paginaCampo;
      const carimbo = {
        pagina,
        posicao: campoPosicao.value,
        modo: m,
        campos: lerCampos(),
        texto: textoLivre.value,
        borda: borda.checked,
        lugar,
        autoPagina: autoPagina.value === 'livre' ? 'livre' : 'ultima',
      };
      if (lugar === 'manual' && local) carimbo.retangulo = { ...local };
      if (largura() !== undefined) carimbo.largura = largura();
      if (altura() !== undefined) carimbo.altura = altura();
      const guardado = {
        ativo: ativo.checked,
        modo: m,
        pagina: Math.max(0, paginaCampo),
        posicao: campoPosicao.value,
        campos: carimbo.campos,
        borda: borda.checked,
      };
      if (largura() !== undefined) guardado.largura = largura();
      if (altura() !== undefined) guardado.altura = altura();
      gravarPreferenciaJson(CHAVES.carimbo, guardado);
      gravarLugar();
      return ativo.checked ? carimbo : null;
    },
    mostrar(visivel) {
      el.hidden = !visivel;
      if (visivel) atualizar();
    },
    lugar: () => lugar,
    faltaEscolher: () => lugar === 'manual' && local == null,
    escolherLocal,
    atualizarPrevia() {
      dicas();
      desenharPrevia();
    },
  };
}

// ---- Destination panel ----

/**
 * The destination section. `opcoes`: lote; agora() (the clock, for tests);
 * ambiente (the platform record of the batch destinations, for tests).
 * Gives {el, modo(), escolha(agora), salvar(), pastaDoOriginal(pasta), onMudou(fn)}.
 */
export function painelDestino(opcoes = {}) {
  instalarEstiloPaineis();
  const lote = opcoes.lote === true;
  const T = TEXTOS_PAINEIS;
  const relogio = typeof opcoes.agora === 'function' ? opcoes.agora : () => new Date();
  const chave = lote ? CHAVES.destinoLote : CHAVES.destino;
  const modos = lote ? T.modos.lote : T.modos.unico;
  const salvo = objeto(lerPreferenciaJson(chave));
  const criado = relogio();
  const inicial = modos.some(([v]) => v === salvo.modo) ? salvo.modo : modos[0][0];
  const nomeInicial = nomePastaSalva(salvo, criado);
  let modelo = modeloDoNome(nomeInicial, criado);
  let pai = null;
  let pastaOriginal = null;
  const ouvintes = [];
  const idLista = `sgModelos${++serie}`;

  const el = h(`<section class="sg-secao sg-destino">
<h4>${esc(lote ? T.tituloSaida : T.tituloSalvar)}</h4>
<label><span class="nota">${esc(lote ? T.ondeSalvarLote : T.ondeSalvar)}</span>
<select class="sg-destino-modo">${modos.map(([v, r]) => `<option value="${v}"${v === inicial ? ' selected' : ''}>${esc(r)}</option>`).join('')}</select></label>
<div class="sg-pasta-nova">
<div class="sg-lin sg-pai"><span class="nota">${esc(T.pastaMae)}</span><span class="sg-arq sg-pai-nome"></span><button type="button" class="sg-b sg-pai-escolher">${esc(T.escolherPasta)}</button></div>
<label><span class="nota">${esc(T.nomePasta)}</span><input type="text" class="sg-nome-pasta" maxlength="80" spellcheck="false" list="${idLista}"></label>
<datalist id="${idLista}">${expandirModelos(criado).map((m) => `<option value="${esc(m.valor)}"></option>`).join('')}</datalist>
<div class="nota">${esc(T.notaNome)}</div>
</div>
${lote ? `<label class="sg-ck"><input type="checkbox" class="sg-copiar"${salvo.copiar === true ? ' checked' : ''}> ${esc(T.copiar)}</label>` : ''}
<div class="nota sg-destino-nota"></div>
</section>`);
  const q = (s) => el.querySelector(s);
  const seletor = q('.sg-destino-modo');
  const bloco = q('.sg-pasta-nova');
  const linhaPai = q('.sg-pai');
  const nomePai = q('.sg-pai-nome');
  const campoNome = q('.sg-nome-pasta');
  const copiar = q('.sg-copiar');
  const nota = q('.sg-destino-nota');
  campoNome.value = nomeInicial;

  const modo = () => seletor.value;
  const mostraPai = () => (lote ? modo() === 'outro' : modo() === 'pasta-nova');

  function textoPai() {
    if (pai) return pai.path ?? pai.nome;
    if (lote) return T.paiLote;
    return pastaOriginal ? T.paiOriginal(pastaOriginal) : T.paiSemOriginal;
  }

  function textoNota() {
    const m = modo();
    if (lote && m === 'existente') return T.notaExistente;
    if (lote && !podeGravarPastas(opcoes.ambiente)) return T.notaZip;
    if (lote && m === 'originais') return T.notaOriginais;
    if (!lote && m === 'perguntar') return T.notaPerguntar;
    if (!lote && m === 'ao-lado') return T.notaAoLado;
    return '';
  }

  function atualizar() {
    bloco.hidden = lote ? modo() === 'existente' : modo() !== 'pasta-nova';
    linhaPai.hidden = !mostraPai();
    nomePai.textContent = textoPai();
    nomePai.title = nomePai.textContent;
    nota.textContent = textoNota();
    for (const fn of ouvintes) fn();
  }

  function salvar() {
    const registro = modelo
      ? { modo: modo(), modelo, copiar: copiar?.checked === true }
      : { modo: modo(), nome: limparNomeDePasta(campoNome.value, PASTA_PADRAO), copiar: copiar?.checked === true };
    gravarPreferenciaJson(chave, registro);
  }

  seletor.addEventListener('change', () => { atualizar(); salvar(); });
  campoNome.addEventListener('input', () => { modelo = modeloDoNome(campoNome.value, criado); });
  campoNome.addEventListener('blur', () => {
    if (modelo) return;
    campoNome.value = limparNomeDePasta(campoNome.value, PASTA_PADRAO);
    modelo = modeloDoNome(campoNome.value, criado);
  });
  campoNome.addEventListener('change', () => {
    modelo = modeloDoNome(campoNome.value, criado);
    salvar();
  });
  copiar?.addEventListener('change', salvar);
  q('.sg-pai-escolher').addEventListener('click', async () => {
    const escolhido = await escolherPastaMae(T.tituloPastaMae, opcoes.ambiente);
    if (!escolhido) return;
    pai = escolhido;
    atualizar();
  });
  atualizar();

  return {
    el,
    modo,
    escolha(agora = relogio()) {
      const nome = modelo ? nomeDoModelo(modelo, agora) : limparNomeDePasta(campoNome.value, PASTA_PADRAO);
      return new EscolhaDestino({ modo: modo(), nome, copiar: copiar?.checked === true, pai: mostraPai() ? pai : null });
    },
    salvar,
    pastaDoOriginal(pasta) {
      pastaOriginal = pasta || null;
      atualizar();
    },
    onMudou(fn) { ouvintes.push(fn); },
  };
}

/** `EscolhaDestino`: what the destination section hands to the destination rules. */
export class EscolhaDestino {
  constructor({ modo, nome = PASTA_PADRAO, copiar = false, pai = null } = {}) {
    this.modo = modo;
    this.nome = nome;
    this.copiar = copiar;
    this.pai = pai;
  }
}
