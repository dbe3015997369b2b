// Documents at real size both ways through the fs plugin: the document
// handed on the command line (a ".pdf", so the host queues it) is read whole
// and written back beside it ("copia.bin"), then a part from the middle of
// its buffer appended. Reports which transport moved the bytes and the
// times. Console line for bytes.host.test.js: "resultado: <JSON>".
import { fs, invocar } from './hospedeiro.js';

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
} catch (e) {
  r.erro = `${e && e.message} ${e && e.stack}`;
}
console.info(`resultado: ${JSON.stringify(r)}`);
