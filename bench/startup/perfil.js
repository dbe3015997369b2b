// Where a program's start goes, in WebKitGTK: the front end built again
// with a performance mark before and after each bundled script's own
// evaluation (scripts/build-web.js, `marcas`), run in the test build of the
// host as the program (its real start-up and commands, these pages in place
// of the embedded ones). Per program, in milliseconds since exec: the page's
// time origin, the entry page received, the first script evaluated to the
// last (WebKit times no fetch on the program's own scheme), DOMContentLoaded,
// load, the first channel command and, where the page says it, the
// editable empty document; then the scripts that took longest to evaluate.
// Needs build/corvalindo-teste-host (bash scripts/build-native.sh); starts
// Xvfb when there is no display.
//
//   node bench/startup/perfil.js [rodadas] [programa…]
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { construir } from '../../scripts/build-web.js';
import { PROGRAMAS, RAIZ, iniciarPrograma } from '../../tests/host/programa.js';
import { garantirTela, mediana } from './comum.js';

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));

const RODADAS = Number(process.argv[2] ?? 3);
const pedidos = process.argv.slice(3);
const escolhidos = PROGRAMAS.filter((p) => !pedidos.length || pedidos.includes(p.codigo));

// Printed by the page once its start is over: its navigation times and
// every mark.
const RELATOR = `const imprimir = () => console.log('perfil: ' + JSON.stringify({
  origem: performance.timeOrigin,
  navegacao: performance.getEntriesByType('navigation').map((e) => e.toJSON()),
  marcas: performance.getEntriesByType('mark').map((e) => [e.name, e.startTime]),
}));
const log = console.log;
console.log = function (...a) {
  if (typeof a[0] === 'string' && /: pronto/.test(a[0])) performance.mark('pronto');
  return log.apply(this, a);
};
addEventListener('load', () => setTimeout(imprimir, 6000));
`;

const pasta = mkdtempSync(join(tmpdir(), 'bench-perfil-'));
process.on('exit', () => rmSync(pasta, { recursive: true, force: true }));
const web = join(pasta, 'web');
const { metafile } = await construir({ destino: web, marcas: true });
// What each bundled script holds most of (package or source folder), to name it.
const conteudo = new Map(Object.entries(metafile.outputs).map(([saida, { inputs }]) => {
  const partes = {};
  for (const [entrada, { bytesInOutput }] of Object.entries(inputs)) {
    const nome = entrada.match(/node_modules\/((@[^/]+\/)?[^/]+)/)?.[1] ?? entrada.split('/').slice(0, 3).join('/');
    partes[nome] = (partes[nome] ?? 0) + bytesInOutput;
  }
  const principais = Object.entries(partes).sort((a, b) => b[1] - a[1]).slice(0, 2).map(([n]) => n);
  return [saida.slice(saida.lastIndexOf('/') + 1), principais.join('+')];
}));
writeFileSync(join(web, 'js', 'perfil-relator.js'), RELATOR);
for (const { pagina } of escolhidos) {
  const html = readFileSync(join(web, pagina), 'utf8');
  // Ahead of the program's own module: it runs first among them.
  writeFileSync(join(web, pagina), html.replace('<script type="module"', '<script type="module" src="js/perfil-relator.js"></script>\n<script type="module"'));
}

async function umaPartida({ codigo, pagina }) {
  const execEpoca = Date.now();
  const p = iniciarPrograma('teste-host', {
    ambiente: {
      CORVALINDO_TESTE_ID: `quorvane.${codigo}`,
      CORVALINDO_TESTE_PAGINAS: web,
      CORVALINDO_TESTE_PAGINA: pagina,
      CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
    },
  });
  try {
    const linha = await p.esperar((e) => typeof e.texto === 'string' && e.texto.includes('perfil: '), 120000);
    const r = JSON.parse(linha.texto.slice(linha.texto.indexOf('perfil: ') + 'perfil: '.length));
    const desvio = r.origem - execEpoca;
    const t = (x) => (x == null ? null : x + desvio);
    const nav = r.navegacao[0] ?? {};
    const inicios = new Map(r.marcas.filter(([n]) => n.startsWith('i ')).map(([n, v]) => [n.slice(2), v]));
    const avaliacoes = r.marcas.filter(([n]) => n.startsWith('f ')).map(([n, v]) => {
      const url = n.slice(2);
      return { nome: url.slice(url.lastIndexOf('/') + 1), inicio: inicios.get(url), ms: v - inicios.get(url) };
    });
    const primeiroComando = p.eventos.find((e) => e.diag === 'comando');
    const pronto = r.marcas.find(([n]) => n === 'pronto');
    return {
      origem: desvio,
      html: t(nav.responseEnd),
      avalIni: avaliacoes.length ? t(Math.min(...avaliacoes.map((x) => x.inicio))) : null,
      avalFim: avaliacoes.length ? t(Math.max(...avaliacoes.map((x) => x.inicio + x.ms))) : null,
      avalSoma: avaliacoes.reduce((s, x) => s + x.ms, 0),
      dcl: t(nav.domContentLoadedEventStart),
      load: t(nav.loadEventStart),
      comando: primeiroComando?.ms ?? null,
      pronto: pronto ? t(pronto[1]) : null,
      marcasSoltas: r.marcas.filter(([n]) => !/^[if] /.test(n) && n !== 'pronto').map(([n, v]) => [n, Math.round(t(v))]),
      avaliacoes,
    };
  } finally {
    p.encerrar();
    await p.fim;
  }
}

const COLUNAS = [
  ['origem', 'origem da página'], ['html', 'página recebida'],
  ['avalIni', '1º script avaliado'], ['avalFim', 'último script avaliado'], ['avalSoma', 'soma das avaliações'],
  ['dcl', 'DOMContentLoaded'], ['load', 'load'], ['comando', '1º comando no canal'], ['pronto', 'documento editável'],
];
for (const programa of escolhidos) {
  const rodadas = [];
  for (let i = 0; i < RODADAS; i++) rodadas.push(await umaPartida(programa));
  console.log(`\ncorvalindo-${programa.codigo} (${RODADAS} partidas): ms desde o exec, mediana (mín)`);
  for (const [chave, rotulo] of COLUNAS) {
    const v = rodadas.map((r) => r[chave]).filter((x) => x != null);
    if (v.length) console.log(`  ${rotulo.padEnd(26)} ${mediana(v).toFixed(0).padStart(7)} (${Math.min(...v).toFixed(0)})`);
  }
  const porScript = new Map();
  for (const r of rodadas) for (const a of r.avaliacoes) porScript.set(a.nome, [...(porScript.get(a.nome) ?? []), a.ms]);
  const maiores = [...porScript].map(([nome, v]) => [nome, mediana(v)]).sort((a, b) => b[1] - a[1]).slice(0, 8);
  // Marks a page sets itself while it is studied (performance.mark in its code).
  for (const r of rodadas) if (r.marcasSoltas.length) console.log(`  marcas da página: ${r.marcasSoltas.map(([n, v]) => `${n} ${v}`).join(', ')}`);
  console.log('  avaliação mais longa (mediana, ms):');
  for (const [n, v] of maiores) console.log(`    ${v.toFixed(0).padStart(5)}  ${n} (${conteudo.get(n) ?? '?'})`);
}
