// Reader of the compound-file container of Office 97-2003 files: a small
// file system of sectors chained through allocation tables. Lists the
// streams right below the root storage; each is read only when asked for.
// Every chain walk is bounded by the file's sector count, so a loop or a
// number past the end ends the walk instead of the page.
import { ErroDoc } from './erros.js';

const ASSINATURA = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];
const MENOR_ARQUIVO = 512;
const FIM_CADEIA = 0xfffffffa; // this value and the ones above end a chain
const LIVRE = 0xffffffff;
const ENTRADA = 128;
const ENTRADAS_DIFAT_CABECALHO = 109;
const SETOR_MINI = 64;

const TIPO_ARMAZENAMENTO = 1;
const TIPO_FLUXO = 2;

/** Whether the bytes begin with the compound-file signature. */
export function ehArquivoComposto(dados) {
  const b = paraBytes(dados);
  return b.length >= 8 && ASSINATURA.every((v, i) => b[i] === v);
}

export function paraBytes(dados) {
  if (dados instanceof Uint8Array) return dados;
  if (ArrayBuffer.isView(dados)) return new Uint8Array(dados.buffer, dados.byteOffset, dados.byteLength);
  if (dados instanceof ArrayBuffer) return new Uint8Array(dados);
  return new Uint8Array(0);
}

const danificado = () => new ErroDoc('danificado');

/**
 * The streams and storages directly below the root storage of a compound
 * file: a Map from name to a function returning that stream's bytes
 * (storages read as empty). Throws ErroDoc "danificado" when the bytes are
 * no compound file or its header or directory cannot be used.
 */
export class CompoundFileReader extends Map {
  constructor(dados) {
    super();
    const bytes = paraBytes(dados);
    if (bytes.length < MENOR_ARQUIVO || !ehArquivoComposto(bytes)) throw danificado();
    const dv = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const u16 = (p) => dv.getUint16(p, true);
    const u32 = (p) => dv.getUint32(p, true);
    const deslocSetor = u16(30);
    const deslocMini = u16(32);
    if (deslocSetor !== 9 && deslocSetor !== 12) throw danificado();
    if (deslocMini !== 6) throw danificado();
    const tamSetor = 2 ** deslocSetor;
    const porSetor = tamSetor / 4;
    const setores = Math.ceil(bytes.length / tamSetor);
    const dentro = (n) => n < setores;
    const inicioSetor = (n) => (n + 1) * tamSetor;

    // DIFAT: 109 entries in the header, then a chain of DIFAT sectors.
    const difat = [];
    for (let i = 0; i < ENTRADAS_DIFAT_CABECALHO; i++) difat.push(u32(76 + i * 4));
    let s = u32(68);
    for (let passos = 0; s < FIM_CADEIA && dentro(s) && passos < setores && difat.length < setores + ENTRADAS_DIFAT_CABECALHO; passos++) {
      const base = inicioSetor(s);
      if (base + tamSetor > bytes.length) break;
      for (let i = 0; i < porSetor - 1; i++) difat.push(u32(base + i * 4));
      s = u32(base + tamSetor - 4);
    }

    // FAT: the first n DIFAT entries; a sector past the end of the file reads as free entries.
    // A FAT never has more sectors than the file.
    const setoresFat = Math.min(u32(44), difat.length, setores);
    const fat = new Uint32Array(setoresFat * porSetor).fill(LIVRE);
    let nFat = 0;
    for (let i = 0; i < setoresFat; i++) {
      const setor = difat[i];
      if (!dentro(setor)) continue;
      const base = inicioSetor(setor);
      for (let k = 0; k < porSetor; k++) {
        const p = base + k * 4;
        fat[nFat + k] = p + 4 <= bytes.length ? u32(p) : LIVRE;
      }
      nFat += porSetor;
    }
    const tabelaFat = fat.subarray(0, nFat);

    const cadeia = (inicio, tabela, limite) => {
      const lista = [];
      for (let n = inicio; n < FIM_CADEIA && n < tabela.length && lista.length <= limite; n = tabela[n]) lista.push(n);
      return lista;
    };
    const lerCadeia = (inicio, tamanho) => {
      const lista = cadeia(inicio, tabelaFat, setores + 1);
      const total = Math.min(tamanho, lista.length * tamSetor, bytes.length);
      const saida = new Uint8Array(total);
      let pos = 0;
      // Sectors that follow each other in the file are copied at once.
      for (let i = 0; i < lista.length && pos < total;) {
        let j = i + 1;
        while (j < lista.length && lista[j] === lista[j - 1] + 1) j++;
        const de = inicioSetor(lista[i]);
        if (de >= bytes.length) break;
        const pedaco = bytes.subarray(de, Math.min(de + (j - i) * tamSetor, bytes.length, de + total - pos));
        saida.set(pedaco, pos);
        pos += pedaco.length;
        if (pedaco.length < (j - i) * tamSetor) break;
        i = j;
      }
      return pos === total ? saida : saida.subarray(0, pos);
    };

    // Directory.
    const dir = lerCadeia(u32(48), Infinity);
    const nEntradas = Math.floor(dir.length / ENTRADA);
    if (nEntradas < 1) throw danificado();
    const ddv = new DataView(dir.buffer, dir.byteOffset, dir.byteLength);
    const entrada = (i) => {
      const b = i * ENTRADA;
      const compr = Math.min(ddv.getUint16(b + 64, true), 64);
      let nome = '';
      for (let k = 0; k + 2 <= compr - 2; k += 2) nome += String.fromCharCode(ddv.getUint16(b + k, true));
      return {
        nome,
        tipo: dir[b + 66],
        esquerda: ddv.getUint32(b + 68, true),
        direita: ddv.getUint32(b + 72, true),
        filho: ddv.getUint32(b + 76, true),
        inicio: ddv.getUint32(b + 116, true),
        tamanho: ddv.getUint32(b + 120, true),
      };
    };
    const raiz = entrada(0);
    if (raiz.tipo !== 5) throw danificado();

    const corte = u32(56);
    let mini = null; // {fluxo, tabela}, read with the first small stream
    const lerMini = () => {
      if (!mini) {
        const fluxo = lerCadeia(raiz.inicio, raiz.tamanho);
        const tabelaBytes = lerCadeia(u32(60), u32(64) * tamSetor);
        const tabela = new Uint32Array(Math.floor(tabelaBytes.length / 4));
        const tdv = new DataView(tabelaBytes.buffer, tabelaBytes.byteOffset, tabelaBytes.byteLength);
        for (let i = 0; i < tabela.length; i++) tabela[i] = tdv.getUint32(i * 4, true);
        mini = { fluxo, tabela };
      }
      return mini;
    };
    const lerPequeno = (inicio, tamanho) => {
      const { fluxo, tabela } = lerMini();
      const lista = cadeia(inicio, tabela, Math.ceil(fluxo.length / SETOR_MINI) + 1);
      const total = Math.min(tamanho, lista.length * SETOR_MINI);
      const saida = new Uint8Array(total);
      let pos = 0;
      for (const n of lista) {
        if (pos >= total) break;
        const de = n * SETOR_MINI;
        if (de >= fluxo.length) break;
        const pedaco = fluxo.subarray(de, Math.min(de + SETOR_MINI, fluxo.length, de + total - pos));
        saida.set(pedaco, pos);
        pos += pedaco.length;
      }
      return pos === total ? saida : saida.subarray(0, pos);
    };

    // The root's children: a tree of siblings, walked without recursion, each entry once.
    const vistos = new Set();
    const pilha = [raiz.filho];
    while (pilha.length) {
      const i = pilha.pop();
      if (i >= nEntradas || vistos.has(i)) continue;
      vistos.add(i);
      const e = entrada(i);
      pilha.push(e.direita, e.esquerda);
      if (e.tipo === TIPO_FLUXO) {
        let lido = null;
        const ler = () => {
          lido ??= e.tamanho < corte ? lerPequeno(e.inicio, e.tamanho) : lerCadeia(e.inicio, e.tamanho);
          return lido;
        };
        if (!this.has(e.nome)) this.set(e.nome, ler);
      } else if (e.tipo === TIPO_ARMAZENAMENTO) {
        if (!this.has(e.nome)) this.set(e.nome, () => new Uint8Array(0));
      }
    }
  }
}
