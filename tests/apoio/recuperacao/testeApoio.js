// Helpers for the recovery tests in Node: a clock whose time only moves when
// the test says so, an in-memory store, and a file-system facade over a real
// temporary folder.
import { mkdir, readdir, readFile, rename, rm, stat, writeFile, appendFile, access } from 'node:fs/promises';
import { gravarEmPartes } from '../../../web/shared/recuperacao/motor.js';

/** Fake clock with the controller's `relogio` operations and `avancar(ms)`. */
export function relogioFalso(inicio = Date.UTC(2026, 11, 1, 12)) {
  let agora = inicio;
  let serie = 1;
  const tarefas = new Map();
  const relogio = {
    agora: () => agora,
    definir(fn, ms) {
      const id = serie++;
      tarefas.set(id, { fn, quando: agora + Math.max(0, ms), cada: 0 });
      return id;
    },
    cancelar(id) { tarefas.delete(id); },
    repetir(fn, ms) {
      const id = serie++;
      tarefas.set(id, { fn, quando: agora + ms, cada: ms });
      return id;
    },
    parar(id) { tarefas.delete(id); },
    pendentes: () => tarefas.size,
    /** Moves time forward, running every timer that falls due in order. */
    async avancar(ms) {
      const alvo = agora + ms;
      for (;;) {
        let prox = null;
        for (const [id, t] of tarefas) if (t.quando <= alvo && (!prox || t.quando < prox[1].quando)) prox = [id, t];
        if (!prox) break;
        const [id, t] = prox;
        agora = t.quando;
        if (t.cada) t.quando += t.cada;
        else tarefas.delete(id);
        t.fn();
        await new Promise((ok) => setImmediate(ok));
      }
      agora = alvo;
    },
  };
  return relogio;
}

/** Store kept in memory; `falhar` makes every operation of that name throw. */
export function armazemMemoria(origem = 'local') {
  const copias = new Map();
  return {
    origem,
    copias,
    falhar: new Set(),
    gravacoes: [],
    descricao: () => `memória (${origem})`,
    checar(op) { if (this.falhar.has(op)) throw new Error(`falha simulada em ${op}`); },
    async listar() {
      this.checar('listar');
      return { metas: [...copias.values()].map((c) => c.meta), invalidos: 0 };
    },
    async gravar(meta, texto) {
      this.checar('gravar');
      this.gravacoes.push({ meta, texto });
      copias.set(meta.id, { meta, texto });
    },
    async ler(id) {
      this.checar('ler');
      return copias.get(id)?.texto ?? null;
    },
    async remover(id) {
      this.checar('remover');
      copias.delete(id);
    },
    async limparSobras() { return 0; },
  };
}

/** A record over a plain variable, like the local-storage records. */
export function registro(inicial) {
  let valor = inicial;
  return { ler: () => structuredClone(valor), gravar: (v) => { valor = structuredClone(v); }, get valor() { return valor; } };
}

/** The engine's file-system facade over Node's fs, as the desktop facade behaves. */
export function fsNode({ peca } = {}) {
  const existe = async (c) => access(c).then(() => true, () => false);
  return {
    existe,
    criarPasta: (c) => mkdir(c, { recursive: true, mode: 0o700 }),
    async listar(c) {
      const ents = await readdir(c, { withFileTypes: true });
      return ents.map((e) => ({ nome: e.name, pasta: e.isDirectory() }));
    },
    lerTexto: (c) => readFile(c, 'utf8'),
    gravarTexto: (c, t) => gravarEmPartes(t, (p) => writeFile(c, p, { mode: 0o600 }), (p) => appendFile(c, p), peca),
    renomear: (de, para) => rename(de, para),
    remover: (c) => rm(c, { recursive: true }),
    modificado: async (c) => (await stat(c)).mtimeMs,
  };
}
