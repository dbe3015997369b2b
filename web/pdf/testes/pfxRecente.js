// A PKCS#12 file made by openssl in the test user's home, recorded as the
// certificate used last time: the sign dialogs offer it at once and ask
// only its password ("certa").
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { criarOficina } from '../fixtures/pfx-openssl.js';

/** Writes "Fulano A1.pfx" into `casa` and its recent-certificates record; answers the file's path. */
export function gravarPfxRecente(casa) {
  mkdirSync(join(casa, '.corvalindo'), { recursive: true });
  const oficina = criarOficina();
  const pfx = join(casa, 'Fulano A1.pfx');
  writeFileSync(pfx, oficina.pfx({ senha: 'certa', outros: ['intermediaria', 'raiz'] }));
  oficina.fechar();
  writeFileSync(join(casa, '.corvalindo', 'certificados.json'), `${JSON.stringify({
    versao: 1,
    recentes: [{ caminho: pfx, nome: 'Fulano A1.pfx', titular: 'FULANO DE TAL', validoAte: '2035-06-30T12:00:00.000Z', ultimoUso: '2026-12-01T10:00:00.000Z' }],
    ultima: { tipo: 'arquivo', ref: pfx, em: '2026-12-01T10:00:00.000Z' },
  })}\n`);
  return pfx;
}
