// The sources of a batch's file list (`ItemLote`): the file picker, a folder
// walked with or without its sub-folders, and dropped files and folders, on
// the desktop and in a plain browser.
//
// A folder walk follows no link to a folder: a link back to an ancestor
// (common under ~/.wine/dosdevices) would make it endless. Links to files
// are read as files. Deep or huge trees end in a Portuguese error.
import { ErroAssinatura } from '../assinatura/der.js';
import { plataforma, noNavegador } from './plataforma.js';
import { juntarCaminho, nomeBase, extensaoDe } from './nomes.js';

export const LIMITES_PASTA = Object.freeze({ profundidade: 64, arquivos: 100_000 });

const MENSAGENS = Object.freeze({
  profunda: `A pasta tem subpastas demais, uma dentro da outra (mais de ${LIMITES_PASTA.profundidade} níveis).`,
  grande: `A pasta tem arquivos demais para um lote (mais de ${String(LIMITES_PASTA.arquivos).replace(/\B(?=(\d{3})+$)/g, '.')}).`,
});

/** An `ItemLote`, fields in their documented order. */
export function criarItem({ nome, tamanho, caminhoRelativo, ler, path }) {
  const item = { nome, tamanho: Number.isFinite(tamanho) && tamanho >= 0 ? tamanho : 0 };
  if (caminhoRelativo) item.caminhoRelativo = caminhoRelativo;
  item.ler = ler;
  item.ext = extensaoDe(nome);
  if (path) item.path = path;
  return item;
}

const bytesDe = async (arquivo) => new Uint8Array(await noNavegador(() => arquivo.arrayBuffer()));

async function itemDeCaminho(fs, caminho, caminhoRelativo) {
  let tamanho = 0;
  try {
    tamanho = (await fs.stat(caminho)).size;
  } catch { /* the size is shown only; the read tells the real failure */ }
  return criarItem({ nome: nomeBase(caminho), tamanho, caminhoRelativo, ler: () => fs.readFile(caminho), path: caminho });
}

function itemDeArquivo(arquivo, caminhoRelativo) {
  return criarItem({ nome: arquivo.name, tamanho: arquivo.size, caminhoRelativo, ler: () => bytesDe(arquivo) });
}

// Counts files and levels of one walk against the limits.
function contador() {
  let arquivos = 0;
  return {
    nivel(n) {
      if (n > LIMITES_PASTA.profundidade) throw new ErroAssinatura('pasta', MENSAGENS.profunda);
    },
    arquivo() {
      if (++arquivos > LIMITES_PASTA.arquivos) throw new ErroAssinatura('pasta', MENSAGENS.grande);
    },
  };
}

/**
 * The files of a desktop folder as items whose relative paths start below
 * it; sub-folders only when `subpastas`. A folder whose listing fails adds
 * nothing; links to folders and special entries are skipped.
 */
export async function listarPastaLocal(fs, raiz, subpastas) {
  const itens = [];
  const conta = contador();
  const pilha = [[raiz, '', 0]];
  while (pilha.length > 0) {
    const [pasta, relativo, nivel] = pilha.pop();
    conta.nivel(nivel);
    let entradas;
    try {
      entradas = await fs.readDir(pasta);
    } catch {
      continue;
    }
    const subs = [];
    for (const e of [...entradas].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))) {
      const caminho = juntarCaminho(pasta, e.name);
      const rel = relativo ? `${relativo}/${e.name}` : e.name;
      if (e.isDirectory) {
        if (!e.isSymlink && subpastas) subs.push([caminho, rel, nivel + 1]);
      } else if (e.isFile) {
        conta.arquivo();
        itens.push(await itemDeCaminho(fs, caminho, rel));
      }
    }
    // A folder's own files first, then its sub-folders in name order.
    for (const s of subs.reverse()) pilha.push(s);
  }
  return itens;
}

/** The files under a browser directory handle, the same way as `listarPastaLocal`. */
export async function listarPastaNavegador(handle, subpastas) {
  const itens = [];
  const conta = contador();
  const visitar = async (pasta, relativo, nivel) => {
    conta.nivel(nivel);
    let entradas;
    try {
      entradas = [];
      for await (const e of pasta.values()) entradas.push(e);
    } catch {
      return;
    }
    entradas.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const e of entradas) {
      const rel = relativo ? `${relativo}/${e.name}` : e.name;
      if (e.kind === 'file') {
        conta.arquivo();
        let tamanho = 0;
        try { tamanho = (await e.getFile()).size; } catch { /* size unknown */ }
        itens.push(criarItem({ nome: e.name, tamanho, caminhoRelativo: rel, ler: async () => bytesDe(await noNavegador(() => e.getFile())) }));
      } else if (e.kind === 'directory' && subpastas) {
        await visitar(e, rel, nivel + 1);
      }
    }
  };
  await visitar(handle, '', 0);
  return itens;
}

// A hidden file input, clicked: its files, or [] when the user cancels.
function escolherPorEntrada(janela, { pasta }) {
  return new Promise((ok) => {
    const doc = janela.document;
    const entrada = doc.createElement('input');
    entrada.type = 'file';
    entrada.multiple = true;
    if (pasta) entrada.webkitdirectory = true;
    entrada.style.display = 'none';
    const terminar = (arquivos) => {
      entrada.remove();
      ok(arquivos);
    };
    entrada.addEventListener('change', () => terminar([...(entrada.files ?? [])]));
    entrada.addEventListener('cancel', () => terminar([]));
    doc.body.append(entrada);
    entrada.click();
  });
}

/** Files the user picks, as items without relative paths; [] when cancelled. */
export async function adicionarArquivos(ambiente) {
  const p = await plataforma(ambiente);
  if (p.desktop) {
    let escolha = null;
    try {
      escolha = await p.dialogo.abrir({ multiplo: true });
    } catch {
      return [];
    }
    const caminhos = escolha == null ? [] : Array.isArray(escolha) ? escolha : [escolha];
    return Promise.all(caminhos.filter((c) => typeof c === 'string' && c).map((c) => itemDeCaminho(p.fs, c)));
  }
  if (typeof p.janela.showOpenFilePicker === 'function') {
    try {
      const handles = await p.janela.showOpenFilePicker({ multiple: true });
      return Promise.all(handles.map(async (h) => {
        const arquivo = await h.getFile();
        return criarItem({ nome: h.name, tamanho: arquivo.size, ler: async () => bytesDe(await noNavegador(() => h.getFile())) });
      }));
    } catch {
      return [];
    }
  }
  return (await escolherPorEntrada(p.janela, { pasta: false })).map((a) => itemDeArquivo(a));
}

/**
 * A folder the user picks (`PastaEscolhida`: {nome, path | handle,
 * arquivos}), with its sub-folders when `subpastas`; null when cancelled.
 */
export async function adicionarPasta(subpastas, ambiente) {
  const p = await plataforma(ambiente);
  if (p.desktop) {
    let caminho = null;
    try {
      caminho = await p.dialogo.pasta({});
    } catch {
      return null;
    }
    if (typeof caminho !== 'string' || !caminho) return null;
    return { nome: nomeBase(caminho), path: caminho, arquivos: await listarPastaLocal(p.fs, caminho, subpastas) };
  }
  if (typeof p.janela.showDirectoryPicker === 'function') {
    let handle;
    try {
      handle = await p.janela.showDirectoryPicker({ mode: 'readwrite' });
    } catch {
      return null;
    }
    return { nome: handle.name, handle, arquivos: await listarPastaNavegador(handle, subpastas) };
  }
  const arquivos = await escolherPorEntrada(p.janela, { pasta: true });
  if (arquivos.length === 0) return null;
  const partes = (a) => (a.webkitRelativePath || a.name).split('/');
  const nome = partes(arquivos[0]).length > 1 ? partes(arquivos[0])[0] : 'pasta';
  return {
    nome,
    arquivos: arquivos
      .filter((a) => subpastas || partes(a).length <= 2)
      .map((a) => itemDeArquivo(a, partes(a).slice(1).join('/'))),
  };
}

// Every entry of a dropped folder: read until an empty batch.
async function lerEntradas(pasta) {
  const leitor = pasta.createReader();
  const todas = [];
  for (;;) {
    const lote = await new Promise((ok, falhar) => leitor.readEntries(ok, falhar));
    if (lote.length === 0) return todas;
    todas.push(...lote);
  }
}

const arquivoDaEntrada = (entrada) => new Promise((ok, falhar) => entrada.file(ok, falhar));

/**
 * Items of a drop (`dados`: the drop's DataTransfer): dropped files without
 * relative paths, dropped folders read whole with paths that start with the
 * folder's name, their sub-folders only when `subpastas`.
 */
export async function arquivosSoltos(dados, subpastas) {
  const lista = [...(dados?.items ?? [])];
  // The entries must be taken before the first wait: the drop data is
  // emptied once the event handler returns.
  const entradas = lista.map((i) => (typeof i.webkitGetAsEntry === 'function' ? i.webkitGetAsEntry() : null));
  if (!entradas.some(Boolean)) return [...(dados?.files ?? [])].map((a) => itemDeArquivo(a));
  const itens = [];
  const conta = contador();
  const visitar = async (pasta, relativo, nivel) => {
    conta.nivel(nivel);
    let filhas;
    try {
      filhas = await lerEntradas(pasta);
    } catch {
      return;
    }
    for (const e of filhas) {
      const rel = `${relativo}/${e.name}`;
      if (e.isFile) {
        conta.arquivo();
        try { itens.push(itemDeArquivo(await arquivoDaEntrada(e), rel)); } catch { /* vanished meanwhile */ }
      } else if (e.isDirectory && subpastas) {
        await visitar(e, rel, nivel + 1);
      }
    }
  };
  for (const e of entradas) {
    if (!e) continue;
    if (e.isFile) {
      try { itens.push(itemDeArquivo(await arquivoDaEntrada(e))); } catch { /* vanished meanwhile */ }
    } else if (e.isDirectory) {
      await visitar(e, e.name, 0);
    }
  }
  return itens;
}
