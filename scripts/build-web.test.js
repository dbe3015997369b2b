// The built entry pages: each preloads the chunks its program imports
// before it starts, and none of those it loads only on demand.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PAGINAS, comPreCargas, construir } from './build-web.js';

// Chunks named by static and by dynamic imports in a built script's text.
function importados(arquivo) {
  const texto = readFileSync(arquivo, 'utf8');
  const estaticos = [...texto.matchAll(/(?:^|[;}\s])(?:import|from)\s*"\.\/([^"]+\.js)"/g)].map((m) => m[1]);
  const dinamicos = [...texto.matchAll(/import\("\.\/([^"]+\.js)"\)/g)].map((m) => m[1]);
  return { estaticos, dinamicos };
}

test('cada página pré-carrega exatamente os módulos que seu programa importa antes de começar', async () => {
  const destino = mkdtempSync(join(tmpdir(), 'build-web-'));
  try {
    await construir({ destino });
    for (const { pagina } of PAGINAS) {
      const html = readFileSync(join(destino, pagina), 'utf8');
      const entrada = pagina.replace(/\.html$/, '.js');
      // What the scripts themselves say, followed from the entry.
      const esperados = new Set();
      const sobDemanda = new Set();
      const pendentes = [entrada];
      while (pendentes.length) {
        const { estaticos, dinamicos } = importados(join(destino, 'js', pendentes.pop()));
        for (const d of dinamicos) sobDemanda.add(d);
        for (const e of estaticos) if (!esperados.has(e)) { esperados.add(e); pendentes.push(e); }
      }
      const preCarregados = [...html.matchAll(/<link rel="modulepreload" href="js\/([^"]+)">/g)].map((m) => m[1]);
      assert.deepEqual(preCarregados.sort(), [...esperados].sort(), pagina);
      // Preloads come before the program's script, which stays the only script.
      assert.ok(html.lastIndexOf('modulepreload') < html.indexOf(`<script type="module" src="js/${entrada}">`), pagina);
      assert.equal(html.match(/<script/g).length, 1, pagina);
      const soDinamicos = [...sobDemanda].filter((d) => !esperados.has(d));
      assert.ok(soDinamicos.length > 0, `${pagina}: nenhum módulo sob demanda`);
      for (const d of soDinamicos) assert.ok(!html.includes(d), `${pagina} pré-carrega ${d}, carregado sob demanda`);
    }
  } finally {
    rmSync(destino, { recursive: true, force: true });
  }
});

test('página sem o script esperado fica como está', () => {
  const html = '<head><script type="module" src="js/outro.js"></script></head>';
  assert.equal(comPreCargas(html, 'js/index.js', ['js/comum-A.js']), html);
  assert.equal(comPreCargas('<script type="module" src="js/index.js"></script>', 'js/index.js', []),
    '<script type="module" src="js/index.js"></script>');
});
