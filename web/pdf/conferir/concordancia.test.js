// What the pane and the dialog show against the outside tools on the same
// files: for every signature of every file made for the verification
// screens (and the crafted files of the engine's tests), the situation is
// "invalida" exactly when pdfsig says the signature is not valid and when
// `openssl cms -verify` refuses the CMS over the signed ranges.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { concat } from '../assinatura/der.js';
import { conferirArquivo } from '../assinatura/conferencia.js';
import { classeSituacao } from './conferir.js';
import { criarBancada } from '../fixtures/pades-ferramentas.js';
import { gerarAssinados } from '../testes/assinados.js';

const FORJADOS = new URL('../fixtures/forjados/', import.meta.url);

// `openssl cms -verify` of a CMS over `conteudo`, the signature only: the
// chain's trust is not what "invalida" says (an unknown root is "atencao").
function openssl(cms, conteudo) {
  const r = spawnSync('openssl', ['cms', '-verify', '-inform', 'DER', '-in', bancada.arquivo('a.p7s', cms),
    '-content', bancada.arquivo('conteudo.bin', conteudo), '-binary', '-noverify', '-out', '/dev/null']);
  return r.status === 0;
}

let bancada;
let arquivos;
before(async () => {
  bancada = criarBancada();
  arquivos = await gerarAssinados();
  for (const nome of readdirSync(FORJADOS)) {
    if (nome.endsWith('.pdf')) arquivos[`forjados/${nome}`] = readFileSync(new URL(nome, FORJADOS));
  }
});
after(() => bancada?.fechar());

test('PDFs: a situação de cada assinatura concorda com o pdfsig e com o openssl sobre as faixas assinadas', async () => {
  const vistos = [];
  for (const [nome, bytes] of Object.entries(arquivos)) {
    if (!nome.endsWith('.pdf')) continue;
    const u8 = new Uint8Array(bytes);
    const conf = await conferirArquivo(nome, u8);
    // pdfsig also lists signature fields that hold no signature (no ranges): those have no verdict here.
    const assinadas = bancada.pdfsig(u8).assinaturas.filter((s) => s.faixas.length > 0);
    assert.equal(conf.assinaturas.length, assinadas.length, `${nome}: número de assinaturas`);
    conf.assinaturas.forEach((r, i) => {
      const sig = assinadas[i];
      const nossa = classeSituacao(r.situacao) !== 'invalida';
      const conteudo = concat(...sig.faixas.map(([a, b]) => u8.subarray(a, b)));
      const aceita = sig.cms ? openssl(sig.cms, conteudo) : false;
      const chave = `${nome}#${i + 1}`;
      vistos.push(chave);
      assert.equal(nossa, sig.valida, `${chave}: nós ${r.situacao} (${r.detalhe}), pdfsig ${sig.valida}`);
      assert.equal(nossa, aceita, `${chave}: nós ${r.situacao} (${r.detalhe}), openssl ${aceita}`);
    });
  }
  for (const chave of ['duas-uma-ruim.pdf#1', 'duas-uma-ruim.pdf#2', 'adulterado.pdf#1', 'hostil.pdf#1', 'forjados/raiz-clonada.pdf#1']) {
    assert.ok(vistos.includes(chave), `${chave} não foi conferido`);
  }
});

test('.p7s: a situação concorda com o openssl cms -verify (destacado com o documento, anexado sozinho)', async () => {
  for (const [nome, bytes] of Object.entries(arquivos)) {
    if (!nome.endsWith('.p7s')) continue;
    const conf = await conferirArquivo(nome, new Uint8Array(bytes), arquivos['contrato.txt']);
    const anexado = conf.assinaturas.every((r) => r.integridade !== 'sem-documento');
    for (const r of conf.assinaturas) {
      const ok = openssl(bytes, arquivos['contrato.txt']);
      assert.equal(classeSituacao(r.situacao) !== 'invalida', ok, `${nome} (${anexado ? 'anexado' : 'destacado'}): ${r.situacao}`);
    }
  }
});
