// Start-up of the word processor on the screen, beside LibreOffice Writer
// on the same file in the same run, alternating, both timed the same way
// (bench/zevud-paginas/tela.js): from exec, "editável" is a key typed on
// the document's first line visible on the screen, "todas as páginas" the
// status bar's page count final (its last change before 3 s still); keys
// typed on the first screen right after it is editable (while ours still
// lays the rest out) and on a page in the middle, found by its text once
// every page is laid out, are timed from the X event to the changed
// pixels. The documents (web/zevud/testes/docxLongo.js): "peticao", 300
// one-page chapters after 299 page breaks (keys on page 150); "figuras",
// the same with a picture on every page; "tabela", a document that is one
// table of 7,501 rows, about 313 pages (keys on row 3,600, page 150); "cem",
// the 100-page DOCX of bench/zevud-paginas. Writer runs with a profile
// that exists, as every user's does: one unmeasured start that opens the
// first document and quits writes it. Writer's column is left out when
// soffice or xdotool is missing, or it has no window (localizarWriter,
// comum.js). Medians in milliseconds (keys: median and p95), ratio of the
// medians, and the machine's load over each line's rounds: LibreOffice
// slows far more than our programs under load, so the ratios hold on a
// quiet machine only. Needs the native build (bash
// scripts/build-native.sh); starts Xvfb when there is no display.
//
//   node bench/startup/zevud.js [rodadas] [documentos] [teclas]
//   (documentos: vazio,cem,peticao,figuras,tabela; padrão: vazio,peticao,tabela; teclas por medida, padrão 15)
import { fileURLToPath } from 'node:url';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { RAIZ, iniciarPrograma } from '../../tests/host/programa.js';
import { docxLongo, docxSoTabela } from '../../web/zevud/testes/docxLongo.js';
import { garantirTela, localizarWriter, prepararWriter } from './comum.js';
import { abrirTela, carga, resumo, rodadaNaTela } from '../zevud-paginas/tela.js';

const RODADAS = Number(process.argv[2] ?? 3);
const PEDIDOS = (process.argv[3] ?? 'vazio,peticao,tabela').split(',');
const TECLAS = Number(process.argv[4] ?? 15);

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-partida-'));
const perfil = join(pasta, 'perfil-writer');
process.on('exit', () => rmSync(pasta, { recursive: true, force: true }));
const MODELO = readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'));
// Both programs open copies in the run's own folder: Writer leaves its lock
// file beside the document it opens. The text found for the keys in the
// middle is the same in both.
const DOCUMENTOS = {
  cem: ['DOCX de 100 páginas', 'cem-paginas.docx', () => readFileSync(join(RAIZ, 'bench', 'zevud-paginas', 'cem-paginas.docx')), null],
  peticao: ['petição de 300 páginas', 'peticao-300.docx', () => docxLongo(MODELO, 300), 'tulo 150'],
  figuras: ['petição, figura por página', 'peticao-figuras-300.docx', () => docxLongo(MODELO, 300, { figuras: true }), 'tulo 150'],
  tabela: ['tabela de 313 páginas', 'tabela-313.docx', () => docxSoTabela(MODELO, 7501), 'Linha 3600'],
};
const casos = [];
for (const pedido of PEDIDOS) {
  if (pedido === 'vazio') {
    casos.push({ nome: 'documento vazio', arquivo: null, busca: null });
    continue;
  }
  const doc = DOCUMENTOS[pedido];
  if (!doc) {
    console.error(`documento desconhecido: ${pedido} (vazio, ${Object.keys(DOCUMENTOS).join(', ')})`);
    process.exit(2);
  }
  const arquivo = join(pasta, doc[1]);
  writeFileSync(arquivo, await doc[2]());
  casos.push({ nome: doc[0], arquivo, busca: doc[3] });
}

const { soffice, motivo } = localizarWriter();
let temWriter = Boolean(soffice);

/** Our program on `arquivo`, for rodadaNaTela. */
function nossa(arquivo) {
  return async () => {
    const inicio = Date.now();
    const p = iniciarPrograma('zevud', { argumentos: arquivo ? [arquivo] : [] });
    return {
      inicio,
      busca: ['--pid', String(p.processo.pid)],
      async encerrar() {
        p.encerrar('SIGKILL');
        await p.fim;
      },
    };
  };
}

/** Writer on `arquivo` (an empty document when null), with the profile made before, for rodadaNaTela. */
function doWriter(arquivo) {
  return async () => {
    const inicio = Date.now();
    const filho = spawn(soffice, ['--norestore', '--nologo', `-env:UserInstallation=file://${perfil}`, arquivo ?? 'private:factory/swriter'],
      { stdio: 'ignore', detached: true });
    return {
      inicio,
      busca: arquivo ? ['--name', basename(arquivo).replace(/\.[^.]+$/, '')] : ['--class', 'libreoffice-writer'],
      async encerrar() {
        // soffice starts soffice.bin in its own process group.
        try { process.kill(-filho.pid, 'SIGKILL'); } catch { /* gone */ }
        await new Promise((ok) => setTimeout(ok, 1000));
      },
    };
  };
}

console.log('corvalindo-zevud na tela: do início ao documento editável (uma tecla visível) e à contagem de páginas final na barra de estado, '
  + 'teclas na primeira tela e numa página do meio (do evento X aos pixels), ao lado do LibreOffice Writer (perfil já existente), rodadas alternadas');
console.log(`carga da máquina no início: ${carga()} (compare em máquina calma, carga abaixo de 2)`);
if (temWriter) {
  // The unmeasured start that leaves Writer's profile as a user's is.
  if (!(await prepararWriter(soffice, perfil, casos.find((c) => c.arquivo)?.arquivo))) {
    temWriter = false;
    console.log(`a janela do LibreOffice Writer não apareceu em duas partidas (carga ${carga()}): sem a coluna do Writer`);
  }
}
const tela = abrirTela();
const resultados = casos.map(() => ({ nossos: [], deles: [] }));
for (let i = 0; i < RODADAS; i++) {
  for (const [k, caso] of casos.entries()) {
    const opcoes = { teclasPrimeira: caso.arquivo ? TECLAS : 0, pagina: caso.busca ? { texto: caso.busca, teclas: TECLAS } : null };
    const m = await rodadaNaTela(tela, nossa(caso.arquivo), opcoes);
    if (m) resultados[k].nossos.push(m);
    console.log(`  rodada ${i + 1}, ${caso.nome}, nosso: ${m ? `editável ${m.editavel.toFixed(0)} ms, todas ${m.todas.toFixed(0)} ms, carga ${m.carga}` : 'sem medida'}`);
    if (m) {
      // Each key in the order typed: a slow key is told apart from a slow round,
      // and on the page in the middle the first after the caret came there.
      const lista = (v) => v.map((x) => (x === null ? '—' : Math.round(x))).join(' ');
      if (m.primeiraTela.length) console.log(`    teclas na primeira tela: ${lista(m.primeiraTela)}`);
      if (m.pagina.length) console.log(`    teclas na página do meio: ${lista(m.pagina)}`);
    }
    if (temWriter) {
      const w = await rodadaNaTela(tela, doWriter(caso.arquivo), opcoes);
      if (w) resultados[k].deles.push(w);
      console.log(`  rodada ${i + 1}, ${caso.nome}, Writer: ${w ? `editável ${w.editavel.toFixed(0)} ms, todas ${w.todas.toFixed(0)} ms, carga ${w.carga}` : 'sem medida'}`);
    }
  }
}
tela.fechar();

const fmt = (v) => (v === null || v === undefined ? '—' : Number.isFinite(v) ? v.toFixed(0) : '∞');
console.log(`${'documento'.padEnd(28)} ${'medida'.padEnd(30)} n   nosso (ms)   Writer (ms)   razão   carga`);
for (const [k, caso] of casos.entries()) {
  const { nossos, deles } = resultados[k];
  const cargas = [...nossos, ...deles].map((m) => m.carga).join(', ');
  const linha = (rotulo, nosso, deles2) => {
    const razao = nosso !== null && deles2 ? `${(nosso / deles2).toFixed(2)}×` : '—';
    console.log(`${caso.nome.padEnd(28)} ${rotulo.padEnd(30)} ${String(nossos.length).padStart(1)}   ${fmt(nosso).padStart(10)}   ${fmt(deles2).padStart(11)}   ${razao.padStart(6)}   ${cargas}`);
  };
  const med = (lista, campo) => (lista.length ? resumo(lista.map((m) => m[campo])).mediana : null);
  linha('editável (mediana)', med(nossos, 'editavel'), med(deles, 'editavel'));
  if (caso.arquivo) linha('todas as páginas (mediana)', med(nossos, 'todas'), med(deles, 'todas'));
  for (const [rotulo, campo] of [['teclas na primeira tela', 'primeiraTela'], ['teclas na página do meio', 'pagina']]) {
    const a = resumo(nossos.flatMap((m) => m[campo]));
    const b = resumo(deles.flatMap((m) => m[campo]));
    if (a.mediana === null && b.mediana === null) continue;
    linha(`${rotulo} (mediana)`, a.mediana, b.mediana);
    linha(`${rotulo} (p95)`, a.p95, b.p95);
    // Keys drawn in one frame with more of the page are drawn, not lost: they count to that frame.
    const contar = (lista) => `${lista.reduce((n, m) => n + (m[campo].juntos ?? 0), 0)} desenhadas junto com uma mudança maior, `
      + `${lista.flatMap((m) => m[campo]).filter((x) => x === null).length} não vistas em 20 s`;
    console.log(`${''.padEnd(29)}${rotulo}: nosso ${contar(nossos)}${temWriter ? `; Writer ${contar(deles)}` : ''}`);
  }
}
if (!temWriter && motivo) console.log(`sem a coluna do Writer: ${motivo}`);
