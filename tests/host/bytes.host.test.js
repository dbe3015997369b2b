// Documents at real size between file and page, in the real host under Xvfb
// (build/corvalindo-teste-host, page bytes.html): a 200 MB file read into
// the page, written back and a part of it appended, and two odd-sized parts
// (from the buffer's start and from an odd offset) written apart, arrive byte for byte
// (SHA-256 of both sides) through the host's extension in the page's
// process; the same with 20 MB through the scheme the pages fall back to
// without it (at its speed, 200 MB would take minutes).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, randomFillSync } from 'node:crypto';
import { createReadStream, mkdtempSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { iniciarPrograma, linhaEFim, RAIZ, removerPasta } from './programa.js';

async function sha256DoArquivo(caminho) {
  const h = createHash('sha256');
  for await (const pedaco of createReadStream(caminho, { highWaterMark: 8 << 20 })) h.update(pedaco);
  return h.digest('hex');
}

for (const [transporte, mb, ambiente, extensao] of [
  ['extensão no processo da página', 200, {}, true],
  ['esquema do programa (sem a extensão)', 20, { CORVALINDO_SEM_EXTENSAO: '1' }, false],
]) {
  test(`${mb} MB da página ao arquivo e de volta, bytes iguais: ${transporte}`, { timeout: 300000 }, async () => {
    const TAMANHO = mb * 1024 * 1024;
    const origem = randomFillSync(Buffer.alloc(TAMANHO));
    const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bytes-'));
    try {
      writeFileSync(join(pasta, 'origem.pdf'), origem);
      const p = iniciarPrograma('teste-host', {
        argumentos: [join(pasta, 'origem.pdf')],
        ambiente: {
          CORVALINDO_TESTE_PAGINA: 'bytes.html',
          CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
          ...ambiente,
        },
      });
      const { linha: r, fim } = await linhaEFim(p, 'resultado: ', { ms: 240000 });
      assert.equal(r.erro, undefined, r.erro);
      assert.deepEqual(fim, { codigo: 0, sinal: null });
      assert.equal(r.extensao, extensao);
      assert.equal(r.lidos, TAMANHO);
      assert.equal(statSync(join(pasta, 'copia.bin')).size, TAMANHO + 2000);
      const esperado = createHash('sha256').update(origem).update(origem.subarray(1000, 3000)).digest('hex');
      assert.equal(await sha256DoArquivo(join(pasta, 'copia.bin')), esperado);
      const PARTE = 9 * 1024 * 1024 + 123;
      for (const [nome, inicio] of [['inicio.bin', 0], ['impar.bin', 1001]]) {
        const parte = createHash('sha256').update(origem.subarray(inicio, inicio + PARTE)).digest('hex');
        assert.equal(await sha256DoArquivo(join(pasta, nome)), parte, nome);
      }
    } finally {
      removerPasta(pasta);
    }
  });
}
