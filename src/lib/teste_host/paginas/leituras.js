// Reads that must neither freeze nor flood the host: every document handed
// on the command line (a FIFO, links to /dev/zero, a file past the limit, a
// plain one) read as bytes and as text, /dev/zero itself, writes to the
// FIFO, and a shared
// setting written where the shared folder is a file. While the reads run,
// the page keeps asking the host for its version. Console line for
// leituras.host.test.js: "resultado: <JSON>".
import { fs, invocar } from './hospedeiro.js';

const tentar = async (f) => {
  try {
    const v = await f();
    return { ok: v instanceof Uint8Array ? v.length : v };
  } catch (e) {
    return { erro: e.message };
  }
};

const r = { leituras: {} };
const caminhos = [...(await invocar('take_pending_files')), '/dev/zero'];
let lendo = true;
let respostas = 0;
const pulso = (async () => {
  while (lendo) {
    await invocar('plugin:app|version');
    respostas += 1;
    await new Promise((ok) => setTimeout(ok, 20));
  }
})();
for (const c of caminhos) {
  const nome = c.slice(c.lastIndexOf('/') + 1);
  r.leituras[nome] = {
    bytes: await tentar(() => fs.readFile(c)),
    texto: await tentar(() => fs.readTextFile(c)),
  };
}
// Writes to the FIFO, whole and appended, small and large (the large ones
// move as bytes): an open for writing would wait for a reader.
r.gravacoes = {};
const fifo = caminhos.find((c) => c.endsWith('/canal.pdf'));
const grande = 'x'.repeat(100 * 1024);
for (const append of [false, true]) {
  r.gravacoes[append ? 'anexar' : 'substituir'] = {
    texto: await tentar(() => fs.writeTextFile(fifo, 'ação', { append })),
    textoGrande: await tentar(() => fs.writeTextFile(fifo, grande, { append })),
    bytes: await tentar(() => fs.writeFile(fifo, new Uint8Array([1, 2, 3]), { append })),
  };
}
lendo = false;
await pulso;
r.respondeuDuranteAsLeituras = respostas > 0;
r.compartilhado = await tentar(() => invocar('gravar_compartilhado', { nome: 'certificados.json', texto: '[]\n' }));
console.info(`resultado: ${JSON.stringify(r)}`);
