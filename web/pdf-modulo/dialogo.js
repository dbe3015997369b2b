// The one dialog every tool runs in: files (picker or drop, order, limits),
// the tool's options, the run with its message line, and the results as
// download links or reports. Texts from files are always set as text.
import { ErroFerramenta, MAX_BYTES, MAX_MB, tamanho } from './nucleo.js';

const SEM_MENSAGEM = 'Não foi possível concluir. Tente de novo.';

/** Whether the file matches one entry of `aceita` (extensions, MIME types, MIME families). */
export function aceitaArquivo(aceita, arquivo) {
  const nome = String(arquivo.name ?? '').toLowerCase();
  const tipo = String(arquivo.type ?? '').toLowerCase();
  return String(aceita ?? '').split(',').map((e) => e.trim().toLowerCase()).filter(Boolean).some((e) => {
    if (e.startsWith('.')) return nome.endsWith(e);
    if (e.endsWith('/*')) return tipo.startsWith(e.slice(0, -1));
    return tipo === e;
  });
}

/**
 * Adds `novos` to the list `lista` under the tool's rules: answers the new
 * list and the refused entries ("{nome}", "{nome} (maior que 150 MB)",
 * "{nome} (no máximo {max} arquivos)").
 */
export function adicionarArquivos(ferramenta, lista, novos) {
  let saida = [...lista];
  const recusados = [];
  for (const arquivo of novos) {
    if (!aceitaArquivo(ferramenta.aceita, arquivo)) {
      recusados.push(arquivo.name);
    } else if (arquivo.size > MAX_BYTES) {
      recusados.push(`${arquivo.name} (maior que ${MAX_MB} MB)`);
    } else if (!ferramenta.multi) {
      saida = [arquivo];
    } else if (ferramenta.max && saida.length >= ferramenta.max) {
      recusados.push(`${arquivo.name} (no máximo ${ferramenta.max} arquivos)`);
    } else {
      saida.push(arquivo);
    }
  }
  return { lista: saida, recusados };
}

function criar(doc, tag, props = {}, ...filhos) {
  const el = doc.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === 'texto') el.textContent = v;
    else if (k === 'classe') el.className = v;
    else el.setAttribute(k, v);
  }
  el.append(...filhos);
  return el;
}

/**
 * Builds the dialog into `doc` once; answers {abrir, elemento}.
 * `aoFicarLivre` is called once the dialog is closed and no run is going.
 */
export function criarDialogo(doc, mapa, { aoFicarLivre } = {}) {
  const c = (...a) => criar(doc, ...a);
  const titulo = c('h2', { classe: 'crvl-dlg-t', id: 'crvl-dlg-t' });
  const desc = c('p', { classe: 'crvl-dlg-desc' });
  const nota = c('p', { classe: 'crvl-dlg-nota' });
  const seletor = c('input', { type: 'file', hidden: '' });
  const escolher = c('button', { type: 'button', classe: 'crvl-btn crvl-btn-sec crvl-btn-sm', texto: 'Escolher arquivo' });
  const zona = c('div', { classe: 'crvl-drop', tabindex: '0', role: 'button' },
    c('span', { texto: 'Arraste os arquivos para cá' }), c('span', { classe: 'crvl-ou', texto: 'ou' }), escolher, seletor);
  const lista = c('ul', { classe: 'crvl-lista' });
  const campos = c('div', { classe: 'crvl-opcoes' });
  const msg = c('p', { classe: 'crvl-msg', role: 'status', 'aria-live': 'polite' });
  const executar = c('button', { type: 'button', classe: 'crvl-btn crvl-btn-run' });
  const resultados = c('div', { classe: 'crvl-resultados' });
  const fechar = c('button', { type: 'button', classe: 'crvl-fechar', 'aria-label': 'Fechar', texto: '×' });
  const caixa = c('div', { classe: 'crvl-dlg-caixa' }, fechar, titulo, desc, nota, zona, lista, campos, msg, executar, resultados,
    c('p', { classe: 'crvl-privado', texto: 'Seus arquivos não saem do seu computador: tudo é feito aqui no navegador.' }));
  const dialogo = c('dialog', { classe: 'crvl-dlg', 'aria-labelledby': 'crvl-dlg-t' }, caixa);
  doc.body.append(dialogo);

  let ferramenta = null;
  let arquivos = [];
  let enderecos = [];
  let geracao = 0;
  let rodando = false;

  const mensagem = (texto, tipo) => {
    msg.textContent = texto;
    msg.className = `crvl-msg${tipo ? ` ${tipo}` : ''}`;
  };
  const limparResultados = () => {
    for (const u of enderecos) URL.revokeObjectURL(u);
    enderecos = [];
    resultados.replaceChildren();
  };

  function desenharLista() {
    const ordena = ferramenta.ordena && arquivos.length >= 2;
    lista.replaceChildren(...arquivos.map((arquivo, i) => {
      const botao = (texto, rotulo, acao, desligado) => {
        const b = c('button', { type: 'button', classe: 'crvl-btn crvl-btn-sm crvl-btn-lista', 'aria-label': `${rotulo} ${arquivo.name}`, texto });
        b.disabled = Boolean(desligado);
        b.addEventListener('click', acao);
        return b;
      };
      const mover = (d) => () => {
        [arquivos[i], arquivos[i + d]] = [arquivos[i + d], arquivos[i]];
        desenharLista();
      };
      const botoes = ordena ? [botao('↑', 'Subir', mover(-1), i === 0), botao('↓', 'Descer', mover(1), i === arquivos.length - 1)] : [];
      botoes.push(botao('✕', 'Remover', () => {
        arquivos.splice(i, 1);
        desenharLista();
      }));
      return c('li', {}, c('span', { classe: 'crvl-nome', texto: arquivo.name }), c('span', { classe: 'crvl-tam', texto: tamanho(arquivo.size) }), ...botoes);
    }));
    zona.hidden = !ferramenta.multi && arquivos.length > 0;
  }

  function adicionar(novos) {
    if (!ferramenta) return;
    const r = adicionarArquivos(ferramenta, arquivos, [...novos]);
    arquivos = r.lista;
    if (r.recusados.length) mensagem(`Não aceitei: ${r.recusados.join(', ')}.`, 'er');
    else mensagem('');
    limparResultados();
    desenharLista();
  }

  function desenharOpcoes() {
    campos.replaceChildren(...(ferramenta.opcoes ?? []).map((o) => {
      const id = `crvl-op-${o.k}`;
      let campo;
      if (o.tipo === 'select') {
        campo = c('select', { id });
        for (const [valor, texto] of o.opcoes ?? []) campo.append(c('option', { value: valor, texto }));
        if (o.valor != null) campo.value = o.valor;
      } else if (o.tipo === 'area') {
        campo = c('textarea', { id, rows: '5' });
        campo.value = o.valor ?? '';
      } else {
        campo = c('input', { id, type: 'text', autocomplete: 'off' });
        campo.value = o.valor ?? '';
      }
      if (o.ph) campo.placeholder = o.ph;
      campo.dataset.k = o.k;
      const bloco = c('div', { classe: 'crvl-campo' }, c('label', { for: id, texto: o.rotulo }), campo);
      if (o.dica) bloco.append(c('small', { classe: 'crvl-dica', texto: o.dica }));
      return bloco;
    }));
  }

  function mostrarResultado(r) {
    if (r && r.blob) {
      const endereco = URL.createObjectURL(r.blob);
      enderecos.push(endereco);
      const a = c('a', { classe: 'crvl-btn crvl-btn-ok', href: endereco, download: r.nome, texto: `Baixar ${r.nome} (${tamanho(r.blob.size)})` });
      return a;
    }
    const bloco = c('div', { classe: 'crvl-rel-bloco' });
    bloco.append(c('ul', { classe: 'crvl-rel' }, ...(r?.relatorio ?? []).map((l) => c('li', { classe: l.tipo, texto: l.txt }))));
    const links = r?.links ?? [];
    if (links.length) {
      bloco.append(c('div', { classe: 'crvl-rel-links' }, ...links.map((l) => (l.local
        ? c('button', { type: 'button', classe: 'crvl-btn crvl-btn-sec crvl-btn-sm', 'data-local': l.local, texto: l.txt })
        : c('a', { classe: 'crvl-btn crvl-btn-sec crvl-btn-sm', href: l.href, target: '_blank', rel: 'noopener noreferrer', texto: l.txt })))));
    }
    return bloco;
  }

  async function rodar() {
    if (!ferramenta || executar.disabled) return;
    const valores = {};
    let faltando = null;
    for (const o of ferramenta.opcoes ?? []) {
      const campo = campos.querySelector(`[data-k="${CSS.escape(o.k)}"]`);
      valores[o.k] = String(campo?.value ?? '').trim();
      if (o.req && !valores[o.k] && faltando == null) faltando = o.rotulo;
    }
    const min = ferramenta.min ?? 1;
    if (arquivos.length < min) {
      mensagem(min > 1 ? `Escolha pelo menos ${min} arquivos.` : 'Escolha um arquivo.', 'er');
      return;
    }
    if (faltando != null) {
      mensagem(`Preencha: ${faltando}.`, 'er');
      return;
    }
    const minha = ++geracao;
    const atual = ferramenta;
    executar.disabled = true;
    rodando = true;
    limparResultados();
    mensagem('Processando… ');
    const progresso = (texto) => { if (minha === geracao) mensagem(`Processando… ${texto}`); };
    try {
      const saida = (await atual.run([...arquivos], valores, progresso)) ?? [];
      if (minha !== geracao) return;
      if (!saida.length) mensagem('Pronto. Siga a janela que abriu.', 'ok');
      else if (saida.some((r) => r && r.blob)) mensagem('Pronto! Baixe o resultado abaixo.', 'ok');
      else mensagem('Pronto. Veja o resultado abaixo.', 'ok');
      resultados.replaceChildren(...saida.map(mostrarResultado));
    } catch (erro) {
      if (minha !== geracao) return;
      mensagem(erro instanceof ErroFerramenta && erro.message ? erro.message : SEM_MENSAGEM, 'er');
    } finally {
      rodando = false;
      if (minha === geracao) executar.disabled = false;
      soltarSeFechado();
    }
  }

  function abrir(slug) {
    if (!Object.hasOwn(mapa, slug)) return;
    ferramenta = mapa[slug];
    // A run still going for the previous choice no longer writes here.
    geracao++;
    arquivos = [];
    titulo.textContent = ferramenta.titulo;
    desc.textContent = ferramenta.desc;
    nota.textContent = ferramenta.nota ?? '';
    nota.hidden = !ferramenta.nota;
    seletor.accept = ferramenta.aceita ?? '';
    seletor.multiple = Boolean(ferramenta.multi);
    executar.textContent = ferramenta.botao ?? 'Executar';
    executar.disabled = false;
    limparResultados();
    mensagem('');
    desenharOpcoes();
    desenharLista();
    if (!dialogo.open) dialogo.showModal();
    // What the tool needs for its run (a reader's worker) starts while the files are chosen.
    ferramenta.preparar?.();
  }

  // Once the dialog is closed and no run is going, what the runs kept goes:
  // the results, the chosen files, and what the tools hold (a reader's worker).
  function soltarSeFechado() {
    if (dialogo.open || rodando) return;
    limparResultados();
    arquivos = [];
    aoFicarLivre?.();
  }

  // ---- Events ----
  dialogo.addEventListener('close', soltarSeFechado);
  fechar.addEventListener('click', () => dialogo.close());
  // A click on the backdrop lands on the dialog element itself, outside its box.
  dialogo.addEventListener('click', (e) => { if (e.target === dialogo) dialogo.close(); });
  escolher.addEventListener('click', () => seletor.click());
  zona.addEventListener('keydown', (e) => {
    if (e.target !== zona || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    seletor.click();
  });
  seletor.addEventListener('change', () => {
    adicionar(seletor.files ?? []);
    seletor.value = '';
  });
  zona.addEventListener('dragover', (e) => {
    e.preventDefault();
    zona.classList.add('on');
  });
  zona.addEventListener('dragleave', () => zona.classList.remove('on'));
  zona.addEventListener('drop', (e) => {
    e.preventDefault();
    zona.classList.remove('on');
    adicionar(e.dataTransfer?.files ?? []);
  });
  executar.addEventListener('click', rodar);
  // Files dragged over the dialog are the dialog's: the page behind (which may open dropped files) never sees them.
  for (const tipo of ['dragenter', 'dragover', 'dragleave', 'drop']) {
    dialogo.addEventListener(tipo, (e) => {
      if (tipo === 'dragover' || tipo === 'drop') e.preventDefault();
      e.stopPropagation();
    });
  }

  return { abrir, elemento: dialogo, adicionar };
}
