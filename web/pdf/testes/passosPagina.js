// Test support for the sign dialogs in the real program: page lines that
// wait, report a named step and hold until the test writes its go-ahead
// file (so a screenshot or a system dialog can be dealt with meanwhile),
// and the test's side of those steps.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

/**
 * Page lines shared by the runs: `ate(pred, nome)`, `passo(nome, dados)`,
 * `q(seletor)` inside the sign dialog, `caixa(titulo)` and
 * `apertar(titulo, rotulo)` on the message boxes, `escolherCertificado(pred,
 * nome)` in the certificate list. The go-ahead files are written in
 * `casa`, named after the run `execucao` (a file holds several runs);
 * `hospedeiro` is the import path of the host module from the page's entry.
 */
export const apoioPagina = (casa, execucao, hospedeiro = '../shared/hospedeiro.js') => `
import { fs } from '${hospedeiro}';
const SINAL = ${JSON.stringify(join(casa, `sinal-${execucao}-`))};
const ate = async (pred, nome, ms = 90000) => {
  const t0 = Date.now();
  while (!(await pred())) {
    if (Date.now() - t0 > ms) { console.info('falha: ' + JSON.stringify('tempo esgotado esperando ' + nome)); throw new Error(nome); }
    await new Promise((ok) => setTimeout(ok, 50));
  }
};
const passo = async (nome, dados = null) => {
  console.info('passo: ' + JSON.stringify({ nome, dados }));
  await ate(() => fs.exists(SINAL + nome), 'o sinal ' + nome, 180000);
};
const q = (s) => document.querySelector('.sg-dialog ' + s);
const caixa = (titulo) => [...document.querySelectorAll('.dialog.msgbox')].find((d) => d.querySelector('.dh .t').textContent === titulo);
const apertar = (titulo, rotulo) => [...caixa(titulo).querySelectorAll('[data-escolha]')].find((b) => b.textContent === rotulo).click();
const itensCertificado = () => [...document.querySelectorAll('.sg-dialog .sg-menu [data-i]')];
const escolherCertificado = async (pred, nome) => {
  if (q('.sg-menu').hidden) q('.sg-sel').click();
  await ate(() => !q('.sg-menu').textContent.includes('Procurando certificados') && itensCertificado().some(pred), nome);
  itensCertificado().find(pred).click();
};
const certificadoChamado = (tipo, titular) => (x) => x.dataset.tipo === tipo && x.querySelector('b')?.textContent === titular;
`;

/**
 * The test's side of the run `execucao`: `sinal(nome)` lets the page go on,
 * `passo(p, nome)` waits for the page's step and gives its data.
 */
export function passosDoTeste(casa, execucao) {
  const vistos = new Set();
  return {
    sinal: (nome) => writeFileSync(join(casa, `sinal-${execucao}-${nome}`), ''),
    async passo(p, nome, ms = 180000) {
      // A page that gave up says why at once ("falha: …").
      const e = await p.esperar((x) => typeof x.texto === 'string' && !vistos.has(x) && (x.texto.includes('passo: ') || x.texto.includes('falha: ')), ms);
      vistos.add(e);
      assert.ok(!e.texto.includes('falha: ') || e.texto.includes('passo: '), `a página parou antes de "${nome}": ${e.texto}`);
      const linha = JSON.parse(e.texto.slice(e.texto.indexOf('passo: ') + 7));
      assert.equal(linha.nome, nome, JSON.stringify(linha));
      return linha.dados;
    },
  };
}
