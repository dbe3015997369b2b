// The word processor's periodic recovery copy inside the real web view (test
// build of the host under Xvfb): the 313-page table (7,501 rows) and the
// 300-chapter petition, read from their DOCX by the program's reader,
// copied by the recovery engine into the
// desktop's folder store, as the program copies it; the longest task of the
// page meanwhile (the longest gap between the turns of a message loop), the
// copy's time, and the median of the repetitions. The engine takes the
// document through `textoSnapshot` when it offers one, else through
// `obterSnapshot`, so an older version of the engine measures the same way.
//   xvfb-run -a node bench/recuperacao/host.js [repetições]
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { RAIZ } from '../../tests/host/programa.js';
import { docxLongo, docxSoTabela } from '../../web/zevud/testes/docxLongo.js';

const REPETICOES = Number(process.argv[2] ?? 5);
const carga = () => loadavg().map((x) => x.toFixed(1)).join(' ');

const entrada = (arquivo) => `
import { getSchema } from '@tiptap/core';
import { editorExtensions, pageBreak } from './web/zevud/esquema.js';
import { importDocx } from './web/zevud/leitorDocx.js';
import * as rascunho from './web/zevud/rascunho.js';
import { hospedeiro } from './web/shared/io.js';
import { criarFsNativo } from './web/shared/recuperacao/sistema.js';
import { ArmazemArquivos } from './web/shared/recuperacao/armazens.js';
import { ControladorRecuperacao } from './web/shared/recuperacao/motor.js';
const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
try {
  const f = criarFsNativo(await hospedeiro());
  const pasta = await f.pastaLocalDoProduto('zevud');
  const loja = new ArmazemArquivos(f.sistemaNativo, pasta, 'local', { produto: 'zevud' });
  const lido = await importDocx(await (await fetch('${arquivo}')).arrayBuffer());
  const doc = getSchema(editorExtensions({ extras: [pageBreak] })).nodeFromJSON(lido.doc);
  const { page, hf } = lido;
  const maiores = [];
  const tempos = [];
  let caracteres = 0;
  for (let i = 0; i < ${REPETICOES}; i++) {
    const ctl = new ControladorRecuperacao({
      produto: 'zevud',
      obterSnapshot: () => ({ doc: doc.toJSON(), page, hf }),
      // As the word processor offers it, where this version has it.
      textoSnapshot: rascunho.partesDoDocumento ? () => (ceder) => rascunho.partesDoDocumento({ doc, page, hf }, { ceder }) : undefined,
      alterado: () => true,
      temConteudo: () => true,
      local: () => loja,
      config: () => ({}),
    });
    await new Promise((ok) => setTimeout(ok, 1000));
    const canal = new MessageChannel();
    let ultimo = performance.now();
    let maior = 0;
    let ligado = true;
    canal.port1.onmessage = () => {
      const agora = performance.now();
      maior = Math.max(maior, agora - ultimo);
      ultimo = agora;
      if (ligado) canal.port2.postMessage(0);
    };
    canal.port2.postMessage(0);
    const t = performance.now();
    ctl.gravarAgora(false);
    await ctl.ocioso();
    tempos.push(performance.now() - t);
    ligado = false;
    maiores.push(maior);
    // Checked once, after the last: the check's garbage would weigh on the next.
    if (i === ${REPETICOES} - 1) {
      const texto = await loja.ler(ctl.id);
      if (texto !== JSON.stringify({ doc: doc.toJSON(), page, hf })) throw new Error('a cópia gravada não é o JSON do documento');
      caracteres = texto.length;
    }
    await loja.remover(ctl.id);
  }
  console.info('resultado: ' + JSON.stringify({ caracteres, maior: mediana(maiores), maiores, copia: mediana(tempos) }));
} catch (e) {
  console.info('resultado: ' + JSON.stringify({ erro: String(e && e.stack || e) }));
}
`;

const modelo = readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'));
const documentos = [
  ['tabela de 313 páginas (7.501 linhas)', 'tabela.docx', await docxSoTabela(modelo, 7501)],
  ['petição de 300 capítulos', 'peticao.docx', await docxLongo(modelo, 300)],
];
for (const [rotulo, nome, bytes] of documentos) {
  const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-bench-recuperacao-'));
  try {
    const arquivo = join(raiz, nome);
    writeFileSync(arquivo, bytes);
    console.log(`carga antes: ${carga()}`);
    const r = await resultadoDePagina(raiz, entrada(nome), { ms: 900000, identificador: 'quorvane.zevud', arquivos: [arquivo] });
    if (r.erro) throw new Error(r.erro);
    console.log(`${rotulo}, cópia de ${(r.caracteres / 1048576).toFixed(1)} M caracteres na pasta local: tarefa mais longa ${r.maior.toFixed(0)} ms `
      + `(mediana de ${REPETICOES}, a menor ${Math.min(...r.maiores).toFixed(0)} ms; cada uma: ${r.maiores.map((x) => x.toFixed(0)).join(', ')}), `
      + `cópia em ${r.copia.toFixed(0)} ms; carga ${carga()}`);
  } finally {
    rmSync(raiz, { recursive: true, force: true });
  }
}
