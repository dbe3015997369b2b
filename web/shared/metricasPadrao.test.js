import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { DESTINO, textoModulo } from '../../scripts/gerar-metricas-pdf.js';
import { LARGURAS_PADRAO } from './metricasPadrao.js';

test('as tabelas guardadas são as que o gerador produz das métricas da Adobe', () => {
  assert.equal(readFileSync(DESTINO, 'utf8'), textoModulo(),
    'rode node scripts/gerar-metricas-pdf.js para atualizar web/shared/metricasPadrao.js');
});

test('cada tabela tem 224 larguras e 350 nos códigos sem glifo', () => {
  for (const [fonte, tabela] of Object.entries(LARGURAS_PADRAO)) {
    assert.equal(tabela.length, 224, fonte);
    for (const codigo of [127, 129, 141, 143, 144, 157]) assert.equal(tabela[codigo - 32], 350, `${fonte} ${codigo}`);
    // 160 is the no-break space and 173 the soft hyphen: same glyphs as 32 and 45.
    assert.equal(tabela[160 - 32], tabela[0], fonte);
    assert.equal(tabela[173 - 32], tabela[45 - 32], fonte);
  }
});
