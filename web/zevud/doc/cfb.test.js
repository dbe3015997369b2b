// The compound-file container and the refusals of the .doc converter, with
// files written by the tests' own builder: sector sizes, the mini stream,
// the DIFAT chain, every refusal sentence, and hostile tables that must
// end (a hang fails through the test runner's timeout).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { construirCfb, definirFat, posSetor } from '../../../tests/apoio/cfb.js';
import { construirDoc, le16, le32 } from '../../../tests/apoio/doc.js';
import { zip } from '../../../tests/apoio/zip.js';
import { CompoundFileReader, ehArquivoComposto } from './cfb.js';
import { importWordBinary, ErroDoc, MENSAGENS_DOC } from './importar.js';

const dados = (n, semente) => new Uint8Array(n).map((_, i) => (i * 31 + semente) & 0xff);
const igual = (a, b) => a.length === b.length && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

test('setores de 512 e 4096; fluxo logo abaixo e no corte do mini fluxo; pasta lista vazia', () => {
  for (const setor of [512, 4096]) {
    const fluxos = [
      { nome: 'Abaixo', dados: dados(4095, 1) },
      { nome: 'NoCorte', dados: dados(4096, 2) },
      { nome: 'Pequeno', dados: dados(70, 3) },
      { nome: 'Vazio', dados: new Uint8Array(0) },
      { nome: 'Pasta', tipo: 1 },
    ];
    const { bytes } = construirCfb({ setor, fluxos });
    const cf = new CompoundFileReader(bytes);
    assert.deepEqual([...cf.keys()].sort(), ['Abaixo', 'NoCorte', 'Pasta', 'Pequeno', 'Vazio'], `setor ${setor}`);
    for (const f of fluxos.filter((x) => x.dados)) assert.ok(igual(cf.get(f.nome)(), f.dados), `${f.nome} em ${setor}`);
    assert.equal(cf.get('Pasta')().length, 0);
  }
  assert.equal(ehArquivoComposto(new Uint8Array([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1])), true);
  assert.equal(ehArquivoComposto(new Uint8Array([0x50, 0x4b, 3, 4])), false);
});

test('FAT além das 109 entradas do cabeçalho, pela cadeia DIFAT', () => {
  // 14100 free sectors first: the stream lies where only the 110th FAT sector reaches.
  const original = dados(5000, 9);
  const { bytes, info } = construirCfb({ fluxos: [{ nome: 'Longe', dados: original }], pular: 14100 });
  assert.ok(info.fatSetores.length > 109 && info.difatSetores.length === 1);
  assert.ok(igual(new CompoundFileReader(bytes).get('Longe')(), original));
});

// Changes the bytes of a small valid .doc, then converts them.
const docBase = () => construirDoc({ pecas: [{ texto: 'Texto do contrato\r', comprimido: true }] });
const u8 = (...partes) => new Uint8Array(partes.flat());

test('cada recusa tem a sua frase, exata', async () => {
  const M = MENSAGENS_DOC;
  const comFluxos = (fluxos) => construirCfb({ fluxos }).bytes;
  const fib = (tamanho, mudar) => {
    const wd = new Uint8Array(tamanho);
    const dv = new DataView(wd.buffer);
    dv.setUint16(0, 0xa5ec, true);
    dv.setUint16(2, 193, true);
    mudar?.(dv);
    return comFluxos([{ nome: 'WordDocument', dados: wd }, { nome: '0Table', dados: new Uint8Array(600) }]);
  };
  const cabecalho = (pos, valor) => {
    const b = docBase();
    new DataView(b.buffer).setUint16(pos, valor, true);
    return b;
  };
  // A piece table of `n` pieces of `passo` characters each at the same bytes of the text (compressed, at 1024).
  const pecasRepetidas = (n, passo, cps = Array.from({ length: n + 1 }, (_, i) => i * passo)) => {
    const pcds = Array.from({ length: n }, () => [0, 0, ...le32(0x40000000 | 2048), 0, 0]);
    const plc = u8(cps.flatMap(le32), pcds.flat());
    return construirDoc({ clx: u8(2, le32(plc.length), [...plc]), wd: { ccpText: cps[n] } });
  };
  const semRaiz = () => {
    const { bytes, info } = construirCfb({ fluxos: [{ nome: 'WordDocument', dados: dados(600, 1) }] });
    bytes[posSetor(info, info.diretorio) + 66] = 0;
    return bytes;
  };
  const casos = [
    ['não é arquivo composto (um .docx)', zip({ 'word/document.xml': '<w:document/>' }), M.danificado],
    ['menos de 512 bytes', docBase().subarray(0, 511), M.danificado],
    ['deslocamento de setor 10', cabecalho(30, 10), M.danificado],
    ['mini setor de deslocamento 7', cabecalho(32, 7), M.danificado],
    ['sem raiz', semRaiz(), M.danificado],
    ['EncryptedPackage (um .docx com senha)', comFluxos([{ nome: 'EncryptionInfo', dados: dados(200, 1) }, { nome: 'EncryptedPackage', dados: dados(5000, 2) }]), M.senha],
    ['sem WordDocument (uma planilha)', comFluxos([{ nome: 'Workbook', dados: dados(5000, 3) }]), M.naoWord],
    ['wIdent errado', fib(1024, (dv) => dv.setUint16(0, 0xa5dc, true)), M.danificado],
    ['FIB com menos de 426 bytes', fib(425), M.danificado],
    ['fEncrypted', construirDoc({ wd: { flags: 0x0300 } }), M.senha],
    ['nFib 191 (Word 6 ou 95)', construirDoc({ wd: { nFib: 191 } }), M.anterior97],
    ['sem 1Table', construirDoc({ semTabela: true }), M.danificado],
    ['tabela pedida é 0Table, só há 1Table', construirDoc({ wd: { flags: 0 } }), M.danificado],
    ['sem Pcdt depois de um Prc', construirDoc({ clx: u8(1, le16(2), 0x11, 0x22) }), M.danificado],
    ['sem tabela de peças', construirDoc({ sem: ['clx'] }), M.danificado],
    ['peça além do fluxo', construirDoc({ clx: u8(2, le32(16), le32(0), le32(5), 0, 0, le32(0x00ffff00), 0, 0) }), M.danificado],
    ['5.000 peças sobre o mesmo trecho do texto', pecasRepetidas(5000, 4), M.danificado],
    ['peças cujos CPs voltam para trás', pecasRepetidas(3, 2, [0, 4, 2, 6]), M.danificado],
    ['texto principal vazio', construirDoc({ wd: { ccpText: 0 } }), M.semTexto],
  ];
  for (const [nome, bytes, mensagem] of casos) {
    await assert.rejects(importWordBinary(bytes), (e) => {
      assert.ok(e instanceof ErroDoc, `${nome}: ${e}`);
      assert.equal(e.message, mensagem, nome);
      return true;
    }, nome);
  }
});

// A hostile table must end: with a refusal, or with what could be read.
async function termina(bytes, nome) {
  try {
    await importWordBinary(bytes);
  } catch (e) {
    assert.ok(e instanceof ErroDoc, `${nome}: ${e}`);
  }
}

test('tabelas hostis terminam: laços de FAT, mini FAT, DIFAT e diretório, tamanhos além do fim', async () => {
  const grande = { nome: 'WordDocument', dados: dados(9000, 4) };
  const pequeno = { nome: 'Pequeno', dados: dados(300, 5) };

  // FAT: the last sector of a stream points back to its first.
  let { bytes, info } = construirCfb({ fluxos: [grande, pequeno] });
  const ini = info.inicio.WordDocument;
  definirFat(bytes, info, ini + Math.ceil(9000 / 512) - 1, ini);
  let cf = new CompoundFileReader(bytes);
  assert.equal(cf.get('WordDocument')().length, 9000);
  await termina(bytes, 'FAT em laço');

  // Mini FAT: the second mini sector points to the first.
  ({ bytes, info } = construirCfb({ fluxos: [grande, pequeno] }));
  new DataView(bytes.buffer).setUint32(posSetor(info, info.miniFat) + 4, 0, true);
  assert.ok(new CompoundFileReader(bytes).get('Pequeno')().length <= 300);

  // DIFAT: the DIFAT sector names itself as the next one.
  ({ bytes, info } = construirCfb({ fluxos: [grande], pular: 14100 }));
  const difat = info.difatSetores[0];
  new DataView(bytes.buffer).setUint32(posSetor(info, difat) + 508, difat, true);
  assert.equal(new CompoundFileReader(bytes).get('WordDocument')().length, 9000);

  // Directory: siblings that point back to the root and to each other.
  ({ bytes, info } = construirCfb({ fluxos: [grande, pequeno, { nome: 'Outro', dados: dados(10, 6) }] }));
  const dir = new DataView(bytes.buffer, posSetor(info, info.diretorio));
  dir.setUint32(128 * 2 + 72, 1, true);
  dir.setUint32(128 * 2 + 68, 0, true);
  dir.setUint32(128 * 1 + 68, 2, true);
  cf = new CompoundFileReader(bytes);
  assert.deepEqual([...cf.keys()].sort(), ['Pequeno', 'WordDocument']);
  await termina(bytes, 'irmãos em laço');

  // Sizes past the end of the file: a stream, the mini stream, the FAT sector count.
  ({ bytes, info } = construirCfb({ fluxos: [grande, pequeno] }));
  const dv = new DataView(bytes.buffer);
  const d2 = new DataView(bytes.buffer, posSetor(info, info.diretorio));
  d2.setUint32(128 * 1 + 120, 0xfffffff0, true);
  d2.setUint32(120, 0xfffffff0, true);
  dv.setUint32(44, 0xffffffff, true);
  dv.setUint32(64, 0xffffffff, true);
  cf = new CompoundFileReader(bytes);
  assert.ok(cf.get('WordDocument')().length <= bytes.length);
  assert.ok(cf.get('Pequeno')().length <= bytes.length);
  await termina(bytes, 'tamanhos além do fim');

  // A directory chain that loops on itself.
  ({ bytes, info } = construirCfb({ fluxos: [grande] }));
  definirFat(bytes, info, info.diretorio, info.diretorio);
  await termina(bytes, 'diretório em laço');
});
