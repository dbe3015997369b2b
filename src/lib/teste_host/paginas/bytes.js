// Documents at real size both ways through the fs plugin: the document
// handed on the command line (a ".pdf", so the host queues it) is read whole
// and written back beside it ("copia.bin"), then a part from the middle of
// its buffer appended. Two parts of the buffer of an odd length go to files
// of their own: one from the buffer's start (the whole blocks of a large
// write go past the file cache, the rest through it) and one from an odd
// offset (all through the cache). Reports which transport moved the bytes and the
// times. Console line for bytes.host.test.js: "resultado: <JSON>".
import { fs, invocar } from './hospedeiro.js';

// Odd on purpose: not a whole number of disk blocks.
const PARTE = 9 * 1024 * 1024 + 123;
const r = { extensao: globalThis.__corvalindo_bytes__ !== undefined };
try {
  const [origem] = await invocar('take_pending_files');
  const copia = `${origem.slice(0, origem.lastIndexOf('/'))}/copia.bin`;
  let t = performance.now();
  const lido = await fs.readFile(origem);
  r.lerMs = performance.now() - t;
  r.lidos = lido.length;
  t = performance.now();
  await fs.writeFile(copia, lido);
  r.gravarMs = performance.now() - t;
  await fs.writeFile(copia, lido.subarray(1000, 3000), { append: true });
  for (const [nome, inicio] of [['inicio.bin', 0], ['impar.bin', 1001]]) {
    await fs.writeFile(copia.replace('copia.bin', nome), lido.subarray(inicio, inicio + PARTE));
  }
} catch (e) {
  r.erro = `${e && e.message} ${e && e.stack}`;
}
console.info(`resultado: ${JSON.stringify(r)}`);
