// The local draft of the word processor's document: its record written as
// JSON a few blocks at a time, so that keys typed meanwhile are not kept
// waiting, and kept in the page's own database, which takes the draft of a
// document of hundreds of pages (local storage refuses a few megabytes).
import { CHAVE_RASCUNHO } from './arquivos.js';
import { juntarEmPecas, pecasDe } from '../shared/recuperacao/motor.js';
import { faixaDasPecas, gravarPecas, PECA_NAVEGADOR } from '../shared/recuperacao/armazens.js';

/** Work, in ms, a slice of the draft's JSON is held to before the page takes its input. */
const FATIA_MS = 8;
/** Attempts of a write the database aborted (another window of the program writing at the same moment). */
const TENTATIVAS = 3;
const ESPERA_TENTATIVA_MS = 120;
/**
 * A draft longer than this reaches the database in pieces of this many
 * code units, one per task: a long table's draft given in one piece held
 * the page for some 150 ms while the database took it.
 */
export const PECA_RASCUNHO = PECA_NAVEGADOR;

export const BANCO_RASCUNHO = 'corvalindo-zevud';
export const LOJA_RASCUNHO = 'rascunho';
const LOJA = LOJA_RASCUNHO;

const agora = () => performance.now();
/** Gives the page's input its turn: the next slice follows in a task of its own. */
const cederPadrao = () => new Promise((ok) => { setTimeout(ok, 0); });

/** Nodes of at least this size (ProseMirror positions) are written child by child: a long table is one block. */
const NO_GRANDE = 4000;

/**
 * The JSON text of `no` (a ProseMirror node), exactly as
 * JSON.stringify(no.toJSON()) gives it, its parts pushed on `partes`; a
 * large node is written child by child, with `talvezCeder()` awaited
 * between them.
 */
async function noEmPartes(no, partes, talvezCeder) {
  if (no.nodeSize < NO_GRANDE || no.childCount === 0) {
    partes.push(JSON.stringify(no.toJSON()));
    await talvezCeder();
    return;
  }
  // Node.toJSON: type, attrs when there are any, content, marks when there are any.
  const casca = no.copy().toJSON();
  partes.push(`{"type":${JSON.stringify(casca.type)}${casca.attrs ? `,"attrs":${JSON.stringify(casca.attrs)}` : ''},"content":[`);
  for (let i = 0; i < no.childCount; i++) {
    if (i > 0) partes.push(',');
    await noEmPartes(no.child(i), partes, talvezCeder);
  }
  partes.push(`]${casca.marks ? `,"marks":${JSON.stringify(casca.marks)}` : ''}}`);
}

/**
 * The JSON text of the document `{doc, page, hf}` where `doc` is the
 * document node's JSON with the blocks of `resto` (a Fragment, may be
 * null) after its own, as a list of texts that one after another are
 * exactly the text of JSON.stringify({doc, page, hf}). The nodes are
 * turned into text a few at a time (a long table row by row), about
 * FATIA_MS of work each, with `ceder()` awaited between them. The nodes
 * are immutable: what the user types meanwhile is not in this text.
 * `page` and `hf` are read before the first wait.
 */
export async function partesDoDocumento({ doc, resto = null, page, hf }, { ceder = cederPadrao, fatiaMs = FATIA_MS } = {}) {
  const paginaTexto = JSON.stringify(page);
  const hfTexto = JSON.stringify(hf);
  const casca = JSON.stringify(doc.copy().toJSON());
  const blocos = [];
  doc.forEach((no) => blocos.push(no));
  resto?.forEach((no) => blocos.push(no));
  let inicio = agora();
  const talvezCeder = async () => {
    if (agora() - inicio < fatiaMs) return;
    await ceder();
    inicio = agora();
  };
  const partes = ['{"doc":'];
  if (blocos.length > 0) partes.push(casca.slice(0, -1), ',"content":[');
  for (const [i, bloco] of blocos.entries()) {
    if (i > 0) partes.push(',');
    await noEmPartes(bloco, partes, talvezCeder);
  }
  partes.push(blocos.length > 0 ? ']}' : casca, ',"page":', paginaTexto, ',"hf":', hfTexto, '}');
  return partes;
}

/**
 * The JSON text of the draft record `registro` ({rid, title, ref,
 * imported, dirty}) with the document `file`, as a list of pieces of about
 * PECA_RASCUNHO code units that one after another are exactly the text of
 * JSON.stringify({...registro, file: {doc, page, hf}}), built as
 * partesDoDocumento builds the document's: the draft of a long document is
 * never made into one text (joining a long table's took about 100 ms).
 * What the user types meanwhile goes in the next draft, not in this one.
 */
export async function pecasDoRascunho(registro, arquivo, opcoes = {}) {
  const cabeca = JSON.stringify(registro);
  const partes = await partesDoDocumento(arquivo, opcoes);
  partes.unshift(cabeca === '{}' ? '{"file":' : `${cabeca.slice(0, -1)},"file":`);
  partes.push('}');
  return juntarEmPecas(partes, opcoes.ceder ?? cederPadrao, PECA_RASCUNHO);
}

/** The text of pecasDoRascunho in one piece. */
export async function textoDoRascunho(registro, arquivo, opcoes = {}) {
  return (await pecasDoRascunho(registro, arquivo, opcoes)).join('');
}

const esperar = (ms) => new Promise((ok) => { setTimeout(ok, ms); });

/**
 * Where the draft lives: the record "editor.doc.draft" of the database
 * "corvalindo-zevud" (`idb`), as the JSON text of its record, a long one
 * in pieces of PECA_RASCUNHO code units (the first under the key, the
 * others under "editor.doc.draft:000001" and on). A draft that
 * an earlier version left in local storage (`local`) under the same key is
 * read while the database has none, and removed once the database holds
 * one. Without a database (a browser that offers none) the draft goes in
 * local storage.
 * Answers {ler() -> text or null, gravar(texto)}, `texto` a text or a list
 * of texts one after another; gravar throws when the draft could not be
 * stored.
 */
export function armazemRascunho({ idb = globalThis.indexedDB ?? null, local = null, faixa = globalThis.IDBKeyRange } = {}) {
  let banco = null;

  function abrir() {
    banco ??= new Promise((ok, falha) => {
      const pedido = idb.open(BANCO_RASCUNHO, 1);
      pedido.onupgradeneeded = () => {
        if (!pedido.result.objectStoreNames.contains(LOJA)) pedido.result.createObjectStore(LOJA);
      };
      pedido.onsuccess = () => {
        const b = pedido.result;
        // Another version of the page asking for the database gets it.
        b.onversionchange = () => {
          b.close();
          banco = null;
        };
        ok(b);
      };
      pedido.onerror = () => falha(pedido.error ?? new Error('O banco de dados do rascunho não abriu.'));
      pedido.onblocked = () => falha(new Error('O banco de dados do rascunho está em uso.'));
    }).catch((e) => {
      banco = null;
      throw e;
    });
    return banco;
  }

  async function transacao(modo, fazer) {
    const b = await abrir();
    return new Promise((ok, falha) => {
      let tx;
      let pedido;
      try {
        tx = b.transaction(LOJA, modo);
        pedido = fazer(tx.objectStore(LOJA));
      } catch (e) {
        // A connection the browser closed is opened again next time.
        banco = null;
        falha(e);
        return;
      }
      tx.oncomplete = () => ok(pedido?.result);
      tx.onerror = () => falha(tx.error ?? new Error('O rascunho não foi gravado.'));
      tx.onabort = () => falha(tx.error ?? new Error('O rascunho não foi gravado.'));
    });
  }

  const chavesDasPecas = () => faixaDasPecas(faixa, CHAVE_RASCUNHO);

  function lerLocal() {
    try { return local?.getItem(CHAVE_RASCUNHO) ?? null; } catch { return null; }
  }

  return {
    async ler() {
      if (!idb) return lerLocal();
      try {
        const lidas = [];
        await transacao('readonly', (loja) => {
          const primeira = loja.get(CHAVE_RASCUNHO);
          const resto = loja.getAll(chavesDasPecas());
          primeira.onsuccess = () => { lidas[0] = primeira.result; };
          resto.onsuccess = () => { lidas[1] = resto.result; };
          return resto;
        });
        const [primeira, resto = []] = lidas;
        if (typeof primeira === 'string') return resto.length === 0 ? primeira : primeira + resto.join('');
      } catch { /* the older place may still hold one */ }
      return lerLocal();
    },
    async gravar(texto) {
      if (!idb) {
        local.setItem(CHAVE_RASCUNHO, typeof texto === 'string' ? texto : texto.join(''));
        return;
      }
      const pecas = pecasDe(texto, PECA_RASCUNHO);
      for (let tentativa = 1; ; tentativa++) {
        try {
          await transacao('readwrite', (loja) => gravarPecas(loja, faixa, CHAVE_RASCUNHO, pecas));
          break;
        } catch (e) {
          if (tentativa >= TENTATIVAS) throw e;
          await esperar(ESPERA_TENTATIVA_MS * tentativa);
        }
      }
      try { local?.removeItem(CHAVE_RASCUNHO); } catch { /* nothing there */ }
    },
  };
}
