// Where signed files go (`DestinoLote`): a desktop folder, a browser folder
// or a ZIP file built in memory; the choice of the destination for a batch
// and for one signed document; opening the output folder.
//
// A destination: {tipo, path?, descricao, existe(nome), reservar(nome),
// gravar(nome, bytes)} and, for a ZIP, {nomeZip, finalizarZip()}. `nome` is
// a relative path with "/" between components; `gravar` creates missing
// sub-folders and never replaces a file that exists. `reservar` (synchronous)
// claims a free name for one writer, so two runs into the same destination
// never pick the same name.
import { ErroAssinatura } from '../assinatura/der.js';
import { isDesktop } from '../../shared/io.js';
import { plataforma, noNavegador } from './plataforma.js';
import { juntarCaminho, pastaPai, nomeBase, PASTA_PADRAO } from './nomes.js';

const MENSAGENS = Object.freeze({
  jaExiste: (nome) => `O arquivo “${nome}” já existe na pasta de destino e não será substituído.`,
  zip: 'Não foi possível montar o arquivo ZIP na memória.',
  carregarZip: 'Não foi possível carregar a parte do programa que monta arquivos ZIP. Recarregue a página e tente de novo.',
  tituloPastaMae: 'Escolha a pasta onde criar a pasta nova',
  tituloExistente: 'Pasta onde salvar os documentos assinados',
  ladoOriginais: (motivo) => `Não consegui criar a pasta ao lado dos originais (${motivo}). Escolha outra pasta-mãe.`,
  semOriginais: 'Não sei a pasta dos originais: escolha onde criar a pasta nova.',
  soZip: 'Este navegador não grava em pastas: os documentos saem num arquivo ZIP.',
  criarPasta: (nome, motivo) => `Não consegui criar a pasta “${nome}”: ${motivo}`,
  semOriginal: 'Não sei onde está o arquivo original: escolha onde salvar.',
  navegadorSemPastas: 'Este navegador não deixa criar pastas: escolha onde salvar.',
  criarPastaDocumento: (nome, motivo) => `Não consegui criar a pasta “${nome}”: ${motivo}. Escolha onde salvar.`,
});

const motivo = (e) => (e && typeof e.message === 'string' ? e.message : String(e));

// The names a destination has handed out or written, for `existe` and `reservar`.
function reservas() {
  const nomes = new Set();
  return {
    tem: (nome) => nomes.has(nome),
    reservar(nome) {
      if (nomes.has(nome)) return false;
      nomes.add(nome);
      return true;
    },
  };
}

function separarPasta(nome) {
  const p = nome.lastIndexOf('/');
  return p < 0 ? ['', nome] : [nome.slice(0, p), nome.slice(p + 1)];
}

/** A desktop folder as a destination; `descricao` is its path. */
export function destinoPastaLocal(caminho, ambiente) {
  const reservados = reservas();
  return {
    tipo: 'pasta',
    path: caminho,
    descricao: caminho,
    async existe(nome) {
      if (reservados.tem(nome)) return true;
      const { fs } = await plataforma(ambiente);
      return fs.exists(juntarCaminho(caminho, nome));
    },
    reservar: reservados.reservar,
    async gravar(nome, bytes) {
      const { fs } = await plataforma(ambiente);
      const [pasta] = separarPasta(nome);
      if (pasta) await fs.mkdir(juntarCaminho(caminho, pasta), { recursive: true });
      const alvo = juntarCaminho(caminho, nome);
      // Another program may have written the name since it was found free.
      if (await fs.exists(alvo)) throw new ErroAssinatura('destino', MENSAGENS.jaExiste(nome));
      await fs.writeFile(alvo, bytes);
      reservados.reservar(nome);
    },
  };
}

async function pastaNoNavegador(raiz, partes, criar) {
  let pasta = raiz;
  for (const parte of partes) pasta = await pasta.getDirectoryHandle(parte, { create: criar });
  return pasta;
}

/** A browser directory handle (read-write) as a destination. */
export function destinoPastaNavegador(handle, descricao) {
  const reservados = reservas();
  const existeNaPasta = async (nome) => {
    try {
      const partes = nome.split('/');
      const arquivo = partes.pop();
      await (await pastaNoNavegador(handle, partes, false)).getFileHandle(arquivo);
      return true;
    } catch {
      return false;
    }
  };
  return {
    tipo: 'pasta',
    descricao,
    async existe(nome) {
      return reservados.tem(nome) || existeNaPasta(nome);
    },
    reservar: reservados.reservar,
    async gravar(nome, bytes) {
      if (await existeNaPasta(nome)) throw new ErroAssinatura('destino', MENSAGENS.jaExiste(nome));
      await noNavegador(async () => {
        const partes = nome.split('/');
        const arquivo = partes.pop();
        const pasta = await pastaNoNavegador(handle, partes, true);
        const escrita = await (await pasta.getFileHandle(arquivo, { create: true })).createWritable();
        try {
          await escrita.write(bytes);
        } catch (e) {
          await escrita.abort().catch(() => {});
          throw e;
        }
        await escrita.close();
      });
      reservados.reservar(nome);
    },
  };
}

/**
 * A ZIP file built in memory: entries under "<nome>/" (no folder when
 * `nome` is empty), stored without compression; `finalizarZip()` gives the
 * whole archive. The ZIP library is loaded on first use.
 */
export function destinoZip(nome) {
  const pasta = nome || PASTA_PADRAO;
  const prefixo = nome ? `${nome}/` : '';
  const reservados = reservas();
  const escritos = new Set();
  let zip = null;
  const abrir = async () => {
    if (!zip) {
      let JSZip;
      try {
        ({ default: JSZip } = await import('jszip'));
      } catch {
        throw new ErroAssinatura('zip', MENSAGENS.carregarZip);
      }
      zip ??= new JSZip();
    }
    return zip;
  };
  return {
    tipo: 'zip',
    descricao: `${pasta}.zip (baixado ao final)`,
    nomeZip: `${pasta}.zip`,
    async existe(nome) {
      return escritos.has(nome) || reservados.tem(nome);
    },
    reservar: reservados.reservar,
    async gravar(nome, bytes) {
      if (escritos.has(nome)) throw new ErroAssinatura('destino', MENSAGENS.jaExiste(nome));
      (await abrir()).file(prefixo + nome, bytes, { binary: true, compression: 'STORE' });
      escritos.add(nome);
      reservados.reservar(nome);
    },
    async finalizarZip() {
      try {
        return await (await abrir()).generateAsync({ type: 'uint8array', compression: 'STORE' });
      } catch {
        throw new ErroAssinatura('zip', MENSAGENS.zip);
      }
    },
  };
}

/**
 * Whether signed files can go into folders here: the desktop, or a browser
 * with a directory picker. Synchronous: the section that offers the choice
 * redraws with it.
 */
export function podeGravarPastas(ambiente) {
  const p = ambiente ?? { desktop: isDesktop, janela: globalThis };
  return p.desktop === true || typeof p.janela?.showDirectoryPicker === 'function';
}

/**
 * Asks for a parent folder: {path, nome} on the desktop, {handle, nome} in
 * a browser with a directory picker; null when cancelled, failing or
 * impossible.
 */
export async function escolherPastaMae(titulo = MENSAGENS.tituloPastaMae, ambiente) {
  const p = await plataforma(ambiente);
  try {
    if (p.desktop) {
      const caminho = await p.dialogo.pasta({ titulo });
      return typeof caminho === 'string' && caminho ? { path: caminho, nome: nomeBase(caminho) } : null;
    }
    if (typeof p.janela?.showDirectoryPicker !== 'function') return null;
    const handle = await p.janela.showDirectoryPicker({ mode: 'readwrite' });
    return { handle, nome: handle.name };
  } catch {
    return null;
  }
}

/**
 * The folder `nome` inside `pai` (made with its parents, an existing one
 * reused) as a destination. Failures reach the caller in Portuguese.
 */
export async function criarPastaNova(pai, nome, ambiente) {
  if (pai.path) {
    const { fs } = await plataforma(ambiente);
    const caminho = juntarCaminho(pai.path, nome);
    await fs.mkdir(caminho, { recursive: true });
    return destinoPastaLocal(caminho, ambiente);
  }
  const pasta = await noNavegador(() => pai.handle.getDirectoryHandle(nome, { create: true }));
  return destinoPastaNavegador(pasta, `${pai.nome}/${nome}`);
}

/**
 * An existing folder the user picks now; in a browser without a directory
 * picker a ZIP named `nome`. Null when the choice is cancelled.
 */
export async function pastaExistente(nome, ambiente) {
  const p = await plataforma(ambiente);
  if (p.desktop) {
    let caminho = null;
    try {
      caminho = await p.dialogo.pasta({ titulo: MENSAGENS.tituloExistente });
    } catch { /* a dialog that fails is a choice not made */ }
    return typeof caminho === 'string' && caminho ? destinoPastaLocal(caminho, ambiente) : null;
  }
  if (typeof p.janela?.showDirectoryPicker !== 'function') return destinoZip(nome);
  try {
    const handle = await p.janela.showDirectoryPicker({ mode: 'readwrite' });
    return destinoPastaNavegador(handle, handle.name);
  } catch {
    return null;
  }
}

// The folder the batch's inputs came from, as a parent: the added folder,
// else on the desktop the folder of the first item with a path.
function pastaDosOriginais(pasta, itens, desktop) {
  if (pasta?.path) return { path: pasta.path, nome: pasta.nome };
  if (pasta?.handle) return { handle: pasta.handle, nome: pasta.nome };
  if (!desktop) return null;
  const caminho = (itens ?? []).find((i) => i.path)?.path;
  const pai = caminho ? pastaPai(caminho) : null;
  return pai ? { path: pai, nome: nomeBase(pai) } : null;
}

/**
 * The destination of a batch for the destination section's choice:
 * {destino, aviso?, cancelou?}; `destino` is null when the user cancelled
 * or the folder could not be made (then `aviso` says why).
 */
export async function destinoDoLote(escolha, { pasta, itens } = {}, ambiente) {
  const p = await plataforma(ambiente);
  if (escolha.modo === 'existente') {
    const destino = await pastaExistente(escolha.nome, p);
    return destino ? { destino } : { destino: null, cancelou: true };
  }
  let aviso;
  const podePastas = podeGravarPastas(p);
  if (escolha.modo === 'originais') {
    const pai = pastaDosOriginais(pasta, itens, p.desktop);
    if (pai) {
      try {
        return { destino: await criarPastaNova(pai, escolha.nome, p) };
      } catch (e) {
        aviso = MENSAGENS.ladoOriginais(motivo(e));
      }
    } else if (podePastas) {
      aviso = MENSAGENS.semOriginais;
    }
  }
  if (!podePastas) return { destino: destinoZip(escolha.nome), aviso: MENSAGENS.soZip };
  const pai = (escolha.modo === 'outro' && escolha.pai) || await escolherPastaMae(MENSAGENS.tituloPastaMae, p);
  if (!pai) return { destino: null, cancelou: true };
  try {
    const destino = await criarPastaNova(pai, escolha.nome, p);
    return aviso ? { destino, aviso } : { destino };
  } catch (e) {
    return { destino: null, aviso: MENSAGENS.criarPasta(escolha.nome, motivo(e)) };
  }
}

/**
 * The destination of one signed document (`path`: its path, when known):
 * {destino, motivo?, cancelou?}; `destino` null means "ask with a save
 * dialog", with `motivo` telling why when the choice could not be followed.
 */
export async function destinoDoDocumento(escolha, { path } = {}, ambiente) {
  const p = await plataforma(ambiente);
  const pastaDoDocumento = p.desktop && path ? pastaPai(path) : null;
  if (escolha.modo === 'ao-lado') {
    return pastaDoDocumento ? { destino: destinoPastaLocal(pastaDoDocumento, p) } : { destino: null, motivo: MENSAGENS.semOriginal };
  }
  if (escolha.modo !== 'pasta-nova') return { destino: null };
  let pai = escolha.pai || (pastaDoDocumento ? { path: pastaDoDocumento, nome: nomeBase(pastaDoDocumento) } : null);
  if (!pai) {
    if (!podeGravarPastas(p)) return { destino: null, motivo: MENSAGENS.navegadorSemPastas };
    pai = await escolherPastaMae(MENSAGENS.tituloPastaMae, p);
    if (!pai) return { destino: null, cancelou: true };
  }
  try {
    return { destino: await criarPastaNova(pai, escolha.nome, p) };
  } catch (e) {
    return { destino: null, motivo: MENSAGENS.criarPastaDocumento(escolha.nome, motivo(e)) };
  }
}

/**
 * Opens the output folder in the desktop's file manager (or, failing that,
 * shows it in its parent): true when one of them worked; false in a browser.
 */
export async function abrirPastaDeSaida(caminho, ambiente) {
  const p = await plataforma(ambiente);
  if (!p.desktop) return false;
  try {
    await p.opener.abrirCaminho(caminho);
    return true;
  } catch { /* try showing it instead */ }
  try {
    await p.opener.mostrarNaPasta(caminho);
    return true;
  } catch {
    return false;
  }
}
