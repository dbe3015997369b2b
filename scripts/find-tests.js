// Finds test files by suffix under the source folders (never node_modules).
import { readdirSync } from 'node:fs';
import { join } from 'node:path';

const PASTAS = ['web', 'tests', 'scripts', 'src', 'bench'];

export function acharTestes(raiz, sufixo, excluir = []) {
  const saida = [];
  const andar = (pasta) => {
    let itens;
    try { itens = readdirSync(pasta, { withFileTypes: true }); } catch { return; }
    for (const e of itens) {
      if (e.name === 'node_modules' || e.name.startsWith('.')) continue;
      const p = join(pasta, e.name);
      if (e.isDirectory()) andar(p);
      else if (e.name.endsWith(sufixo) && !excluir.some((x) => e.name.endsWith(x))) saida.push(p);
    }
  };
  for (const p of PASTAS) andar(join(raiz, p));
  return saida.sort();
}
