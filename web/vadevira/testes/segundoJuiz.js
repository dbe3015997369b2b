// What openpyxl reads of a workbook (fixtures/ler-formatar-celulas.py)
// without the differences of written form between our writer and
// LibreOffice's: a number format as the texts it shows, a black font
// colour as the automatic one, an empty rule text as none.
import { textoAmostra } from '../dialogoFormatarCelulas.js';

const AMOSTRAS = [1234.5, -0.25, 0];

export function semFormaEscrita(leitura) {
  const celulas = {};
  for (const [ref, { nf, fonte, ...resto }] of Object.entries(leitura.celulas)) {
    const [nome, tamanho, negrito, cor] = fonte;
    celulas[ref] = {
      ...resto,
      mostra: AMOSTRAS.map((v) => textoAmostra(v, nf)),
      fonte: [nome, tamanho, negrito, cor === 'FF000000' ? null : cor],
    };
  }
  return { ...leitura, celulas, regras: leitura.regras.map((r) => ({ ...r, texto: r.texto || null })) };
}
