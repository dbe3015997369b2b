// Reads that could freeze or flood the host, from a page in the real host
// under Xvfb (build/corvalindo-teste-host, page leituras.html): a FIFO, a
// link to /dev/zero, /dev/zero itself and a file past 1 GiB answer
// Portuguese errors, and so do writes to the FIFO, while the window keeps
// answering; a shared setting
// written where the shared folder's name is taken by a file answers the
// system's error in Portuguese.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, statSync, symlinkSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { iniciarPrograma, linhaEFim, RAIZ, removerPasta } from './programa.js';

test('FIFO (leitura e gravação), /dev/zero e arquivo grande respondem erros e a janela segue respondendo', { timeout: 120000 }, async () => {
  const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-leituras-'));
  try {
    const casa = join(pasta, 'casa');
    mkdirSync(casa);
    writeFileSync(join(casa, '.corvalindo'), 'não é uma pasta');
    execFileSync('mkfifo', [join(pasta, 'canal.pdf')]);
    symlinkSync('/dev/zero', join(pasta, 'zero.pdf'));
    writeFileSync(join(pasta, 'grande.pdf'), '');
    truncateSync(join(pasta, 'grande.pdf'), 2 ** 30 + 1);  // sparse
    writeFileSync(join(pasta, 'comum.pdf'), 'ação\n');
    const nomes = ['canal.pdf', 'zero.pdf', 'grande.pdf', 'comum.pdf'];
    const p = iniciarPrograma('teste-host', {
      argumentos: nomes.map((n) => join(pasta, n)),
      ambiente: {
        HOME: casa,
        CORVALINDO_TESTE_PAGINA: 'leituras.html',
        CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
      },
    });
    const { linha: r, fim } = await linhaEFim(p, 'resultado: ');
    assert.deepEqual(fim, { codigo: 0, sinal: null });

    const naoComum = 'não é um arquivo comum (uma pasta especial, um dispositivo ou um canal)';
    const erro = (caminho, motivo) => ({ erro: `não foi possível ler “${caminho}”: ${motivo}` });
    const esperado = {
      'canal.pdf': erro(join(pasta, 'canal.pdf'), naoComum),
      'zero.pdf': erro(join(pasta, 'zero.pdf'), naoComum),
      'grande.pdf': erro(join(pasta, 'grande.pdf'), 'o arquivo passa do limite de 1 GiB'),
      zero: erro('/dev/zero', naoComum),
    };
    for (const [nome, e] of Object.entries(esperado)) assert.deepEqual(r.leituras[nome], { bytes: e, texto: e }, nome);
    assert.deepEqual(r.leituras['comum.pdf'], { bytes: { ok: 7 }, texto: { ok: 'ação\n' } });
    const gravar = { erro: `não foi possível gravar “${join(pasta, 'canal.pdf')}”: ${naoComum}` };
    for (const modo of ['substituir', 'anexar'])
      assert.deepEqual(r.gravacoes[modo], { texto: gravar, textoGrande: gravar, bytes: gravar }, modo);
    assert.equal(statSync(join(pasta, 'canal.pdf')).isFIFO(), true);
    assert.equal(r.respondeuDuranteAsLeituras, true);
    assert.deepEqual(r.compartilhado, { erro: 'parte do caminho não é uma pasta' });
  } finally {
    removerPasta(pasta);
  }
});
