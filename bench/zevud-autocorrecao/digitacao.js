// What autocorrect adds to each keystroke in the word processor: word ends
// typed into a new paragraph on page 90 of the 100-page DOCX (bench/zevud-paginas), with
// autocorrect on (the default list and word options) and off (the list and
// every word option switched off), in alternating runs, in chromium and in
// the real host (build/corvalindo-teste-host, under Xvfb when there is no
// display). Each character goes the way a typed one does: the editor's text
// input handlers, then the insertion when none took it; every 15 words an
// Enter through the key handlers. The layout is forced after each word.
// Prints ms per keystroke, on and off, and their ratio.
//
//   node bench/zevud-autocorrecao/digitacao.js [finais de palavra por estado] [rodadas por estado]
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';
import { iniciarPrograma } from '../../tests/host/programa.js';
import { montarPaginaHost } from '../../tests/host/paginaHost.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const FINAIS = Number(process.argv[2] ?? 20000);
const RODADAS = Number(process.argv[3] ?? 4);
const DOCX = join(AQUI, '..', 'zevud-paginas', 'cem-paginas.docx');

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

// The page's side: `medirDigitacao(bytes, finais, rodadas)` on window.
const MEDIDOR = `
import './web/zevud/testes/paginaTeste.js';
import { TextSelection } from '@tiptap/pm/state';
import { GERAL_PADRAO, configPadrao, salvarAutoCorrecao } from './web/zevud/autocorrecao.js';

const FRASE = 'nos termos do artigo 5º da Constituição o requerente vem à presença de Vossa Excelência expor e requerer o que segue, '
  + 'conforme os documentos juntados aos autos; ainda que o réu alegue o contrário, a prova é clara.';
const PALAVRAS = FRASE.split(' ');
const LIGADA = configPadrao();
const DESLIGADA = { ...configPadrao(), ativo: false, geral: Object.fromEntries(Object.keys(GERAL_PADRAO).map((k) => [k, false])) };

function digitarPalavras(view, n, inicio) {
  let teclas = 0;
  for (let i = 0; i < n; i++) {
    const palavra = PALAVRAS[(inicio + i) % PALAVRAS.length] + ' ';
    for (const ch of palavra) {
      const { from, to } = view.state.selection;
      if (!view.someProp('handleTextInput', (f) => f(view, from, to, ch))) view.dispatch(view.state.tr.insertText(ch, from, to));
      teclas++;
    }
    if ((inicio + i) % 15 === 14) {
      const e = new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', bubbles: true });
      view.someProp('handleKeyDown', (f) => f(view, e));
      teclas++;
    }
    void view.dom.offsetHeight;
  }
  return teclas;
}

window.medirDigitacao = async (bytes, finais, rodadas) => {
  await zevud.medirCarga(bytes);
  await zevud.prepararDigitacao(90);
  const view = zevud.vista().editor.view;
  // Typing goes into an empty paragraph of its own, as a new paragraph is written.
  const pos = view.state.selection.from;
  const tr = view.state.tr.split(pos).split(pos);
  view.dispatch(tr.setSelection(TextSelection.create(tr.doc, pos + 2)));
  await zevud.esperarLayout();
  const inicial = view.state;
  const porRodada = Math.ceil(finais / rodadas);
  const soma = { ligada: { ms: 0, teclas: 0 }, desligada: { ms: 0, teclas: 0 } };
  // Alternating: on, off, off, on, on, off…; the document goes back to its start after each run.
  const ordem = Array.from({ length: rodadas * 2 }, (_, i) => (((i + 1) >> 1) % 2 === 0 ? 'ligada' : 'desligada'));
  for (const estado of ordem) {
    salvarAutoCorrecao(estado === 'ligada' ? LIGADA : DESLIGADA);
    view.updateState(inicial);
    await zevud.esperarLayout();
    const t = performance.now();
    const teclas = digitarPalavras(view, porRodada, 0);
    soma[estado].ms += performance.now() - t;
    soma[estado].teclas += teclas;
  }
  const fim = view.state.selection.from;
  const ultimo = view.state.doc.textBetween(Math.max(0, fim - 300), fim, '\\n');
  view.updateState(inicial);
  return { soma, paginas: zevud.vista().pageCount(), ultimo };
};
window.medidorPronto = true;
`;

async function chromium(bytes) {
  const sessao = await abrirPaginaTeste(MEDIDOR.replaceAll('./web/zevud/', '../zevud/'));
  try {
    await sessao.pagina.waitForFunction(() => window.medidorPronto === true);
    return await sessao.pagina.evaluate(async ([b64, f, r]) => window.medirDigitacao(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)), f, r),
      [bytes.toString('base64'), FINAIS, RODADAS]);
  } finally {
    await sessao.fechar();
  }
}

async function host() {
  const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-bench-ac-'));
  try {
    const paginas = join(raiz, 'paginas');
    mkdirSync(paginas);
    const entrada = `${MEDIDOR}
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
try {
  const bytes = new Uint8Array(await (await fetch('cem-paginas.docx')).arrayBuffer());
  diga(await window.medirDigitacao(bytes, ${FINAIS}, ${RODADAS}));
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}`;
    await montarPaginaHost(paginas, { nome: 'bench', entrada, arquivos: [DOCX] });
    const p = iniciarPrograma('teste-host', {
      ambiente: {
        HOME: join(raiz, 'casa'),
        CORVALINDO_TESTE_ID: 'quorvane.zevud',
        CORVALINDO_TESTE_PAGINAS: paginas,
        CORVALINDO_TESTE_PAGINA: 'bench.html',
      },
    });
    try {
      const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), 1800000);
      const r = JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 'resultado: '.length));
      if (r.falha) throw new Error(r.falha);
      return r;
    } finally {
      p.encerrar();
      await p.fim;
    }
  } finally {
    rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

function imprimir(nome, { soma, paginas, ultimo }) {
  const por = (s) => s.ms / s.teclas;
  const [on, off] = [por(soma.ligada), por(soma.desligada)];
  console.log(`${nome}: ${paginas} páginas, ${FINAIS} finais de palavra por estado em ${RODADAS} rodadas alternadas`);
  console.log(`  autocorreção ligada     ${on.toFixed(3)} ms por tecla (${soma.ligada.teclas} teclas)`);
  console.log(`  autocorreção desligada  ${off.toFixed(3)} ms por tecla (${soma.desligada.teclas} teclas)`);
  console.log(`  razão ligada/desligada  ${(on / off).toFixed(2)}× (meta: até 1,1×)`);
  console.log(`  o digitado na última rodada termina em: …${JSON.stringify(ultimo.slice(-120))}`);
}

const bytes = readFileSync(DOCX);
imprimir('chromium', await chromium(bytes));
let h = null;
try {
  h = await host();
} catch (e) {
  console.log(`host: não medido (${e.message.split('\n')[0]})`);
}
if (h) imprimir('host (WebKitGTK)', h);
