// The recovery copy's write to the desktop's folder inside the real web view
// (test build of the host under Xvfb): a copy of about 12 million
// characters, the size of the 313-page table's, written by the folder store
// as the word processor's periodic copy writes it; the longest task of the
// page meanwhile (the longest gap between the turns of a message loop),
// the write's time, and the median of the repetitions.
//   xvfb-run -a node bench/recuperacao/host.js [repetições]
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';

const REPETICOES = Number(process.argv[2] ?? 5);
const carga = () => loadavg().map((x) => x.toFixed(1)).join(' ');

const ENTRADA = `
import { hospedeiro } from './web/shared/io.js';
import { criarFsNativo } from './web/shared/recuperacao/sistema.js';
import { ArmazemArquivos } from './web/shared/recuperacao/armazens.js';
import { novoIdRecuperacao } from './web/shared/recuperacao/motor.js';
const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
try {
  const f = criarFsNativo(await hospedeiro());
  const pasta = await f.pastaLocalDoProduto('zevud');
  const loja = new ArmazemArquivos(f.sistemaNativo, pasta, 'local', { produto: 'zevud' });
  // Rows as the word processor's table writes them, three cells each.
  const celula = (t, w) => ({ type: 'tableCell', attrs: { colspan: 1, rowspan: 1, colwidth: [w], fundo: null, bordas: { top: '1px solid #000', left: '1px solid #000', bottom: '1px solid #000', right: '1px solid #000' } },
    content: [{ type: 'paragraph', attrs: { textAlign: 'left', indent: 0, spaceBefore: 0, spaceAfter: 7, lineHeight: 1.15, estilo: 'Standard' }, content: [{ type: 'text', text: t, marks: [{ type: 'textStyle', attrs: { fontFamily: 'Liberation Serif', fontSize: '12pt', color: null } }] }] }] });
  const linhas = Array.from({ length: 7501 }, (_, i) => ({ type: 'tableRow', content: [celula('Linha ' + (i + 1), 133), celula('ação cível comarca autor réu cobrança contrato prazo', 333), celula('R$ ' + (i + 1) + ',00', 133)] }));
  const texto = JSON.stringify({ doc: { type: 'doc', content: [{ type: 'table', content: linhas }] }, page: {}, hf: {} });
  const maiores = [];
  const tempos = [];
  for (let i = 0; i < ${REPETICOES}; i++) {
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
    const id = novoIdRecuperacao(Date.now());
    await loja.gravar({ v: 1, id, produto: 'zevud', nome: 'Tabela', criadoEm: Date.now(), gravadoEm: Date.now(), tamanho: texto.length, versao: '' }, texto);
    tempos.push(performance.now() - t);
    ligado = false;
    maiores.push(maior);
    const volta = await loja.ler(id);
    if (volta !== texto) throw new Error('a cópia lida não é a gravada');
    await loja.remover(id);
  }
  console.info('resultado: ' + JSON.stringify({ caracteres: texto.length, maior: mediana(maiores), maiores, gravar: mediana(tempos) }));
} catch (e) {
  console.info('resultado: ' + JSON.stringify({ erro: String(e && e.stack || e) }));
}
`;

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-bench-recuperacao-'));
try {
  console.log(`carga antes: ${carga()}`);
  const r = await resultadoDePagina(raiz, ENTRADA, { ms: 600000, identificador: 'quorvane.zevud' });
  if (r.erro) throw new Error(r.erro);
  console.log(`cópia de ${(r.caracteres / 1048576).toFixed(1)} M caracteres na pasta local: tarefa mais longa ${r.maior.toFixed(0)} ms `
    + `(mediana de ${REPETICOES}; cada uma: ${r.maiores.map((x) => x.toFixed(0)).join(', ')}), gravação em ${r.gravar.toFixed(0)} ms; carga ${carga()}`);
} finally {
  rmSync(raiz, { recursive: true, force: true });
}
