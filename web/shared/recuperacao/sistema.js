// The recovery engine's view of the desktop shell (file system, home folder,
// folder picker, file manager) and the small records it keeps there.
import { gravarEmPartes, idValido, juntar } from './motor.js';

/**
 * Builds the facade over the page-side host module (`hospedeiro.js`):
 * {sistemaNativo, pastaPessoal, pastaLocalDoProduto, escolherPasta, abrirPastaNoSistema}.
 */
export function criarFsNativo(host) {
  const { fs, caminho, dialogo, opener } = host;
  const sistemaNativo = {
    existe: (c) => fs.exists(c),
    criarPasta: (c) => fs.mkdir(c, { recursive: true }),
    async listar(c) {
      const entradas = await fs.readDir(c);
      return entradas.map((e) => ({ nome: e.name, pasta: Boolean(e.isDirectory) }));
    },
    lerTexto: (c) => fs.readTextFile(c),
    gravarTexto: (c, texto) => gravarEmPartes(
      texto,
      (t) => fs.writeTextFile(c, t),
      (t) => fs.writeTextFile(c, t, { append: true }),
    ),
    renomear: (de, para) => fs.rename(de, para),
    remover: (c) => fs.remove(c),
    async modificado(c) {
      const info = await fs.stat(c);
      return typeof info?.mtime === 'number' && Number.isFinite(info.mtime) ? info.mtime : null;
    },
  };
  let home = null;
  const pastaPessoal = async () => {
    home ??= caminho.pastaPessoal().catch((e) => {
      home = null;
      throw e;
    });
    return home;
  };
  return {
    sistemaNativo,
    pastaPessoal,
    pastaLocalDoProduto: async (produto) => juntar(await pastaPessoal(), '.corvalindo', 'recuperacao', produto),
    escolherPasta: (titulo) => dialogo.pasta({ titulo }),
    abrirPastaNoSistema: (c) => opener.abrirCaminho(c),
  };
}

// A value of the record as its file holds it: a number, or for a heartbeat
// of a window waiting to take another id, the number, a space and that id.
function textoValor(v) {
  if (v !== null && typeof v === 'object') return idValido(v.toma) ? `${v.em} ${v.toma}` : String(v.em);
  return String(v);
}

function lerValor(texto) {
  const [numero, toma, ...resto] = texto.trim().split(/\s+/);
  const em = Number(numero);
  if (numero === '' || !Number.isFinite(em) || resto.length > 0) return null;
  if (toma === undefined) return em;
  return idValido(toma) ? { em, toma } : null;
}

/**
 * A record of ids kept as one small file per id in `pasta` (`<id>.txt`), so
 * that several processes of one program can each change their own entry
 * without overwriting the others'. With `comValor` the record is an object
 * {id: number or {em, toma}} (heartbeats), else a list of ids (pending
 * deletions).
 * Writing changes only the entries that differ from the last read.
 */
export function registroEmPasta(fs, pasta, { comValor }) {
  let lido = new Map();
  const arquivo = (id) => juntar(pasta, `${id}.txt`);
  return {
    async ler() {
      const atual = new Map();
      if (await fs.existe(pasta)) {
        for (const e of await fs.listar(pasta)) {
          const m = /^(.+)\.txt$/.exec(e.nome);
          if (e.pasta || !m || !idValido(m[1])) continue;
          let valor = 0;
          if (comValor) {
            try { valor = lerValor(await fs.lerTexto(arquivo(m[1]))); } catch { continue; }
            if (valor === null) continue;
          }
          atual.set(m[1], valor);
        }
      }
      lido = atual;
      return comValor ? Object.fromEntries(atual) : [...atual.keys()];
    },
    async gravar(valor) {
      const novo = new Map(comValor ? Object.entries(valor ?? {}) : (valor ?? []).map((id) => [id, 0]));
      let criou = false;
      for (const [id, v] of novo) {
        if (!idValido(id) || (lido.has(id) && textoValor(lido.get(id)) === textoValor(v))) continue;
        if (!criou) {
          await fs.criarPasta(pasta);
          criou = true;
        }
        await fs.gravarTexto(arquivo(id), comValor ? textoValor(v) : '');
      }
      for (const id of lido.keys()) {
        if (novo.has(id)) continue;
        try { await fs.remover(arquivo(id)); } catch { /* already gone */ }
      }
      lido = novo;
    },
  };
}

/** A record in local storage under `chave`; a missing or broken value reads as `vazio`. */
export function registroLocal(armazenamento, chave, vazio) {
  return {
    ler() {
      try {
        const texto = armazenamento?.getItem(chave);
        if (texto == null) return structuredClone(vazio);
        const v = JSON.parse(texto);
        return Array.isArray(vazio) === Array.isArray(v) && v && typeof v === 'object' ? v : structuredClone(vazio);
      } catch {
        return structuredClone(vazio);
      }
    },
    gravar(valor) {
      try { armazenamento?.setItem(chave, JSON.stringify(valor)); } catch { /* ignored */ }
    },
  };
}
