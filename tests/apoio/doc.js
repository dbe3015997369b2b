// Word 97-2003 documents for the .doc reader's tests, written from a
// description: pieces of text, formatting runs, styles, fonts and any raw
// structure of the table stream, inside a compound file. Test support for Node.
import { construirCfb, concatenar } from './cfb.js';

const INICIO_TEXTO = 1024;

/** The bytes of one property code with its operand bytes. */
export const sp = (codigo, ...operando) => [codigo & 0xff, codigo >> 8, ...operando.flat()];
export const le16 = (v) => [v & 0xff, (v >> 8) & 0xff];
export const le32 = (v) => [v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, (v >>> 24) & 0xff];
const utf16 = (t) => [...t].flatMap((c) => le16(c.charCodeAt(0)));
// push(...x) overflows the stack past some hundred thousand items.
const anexar = (lista, itens) => { for (const x of itens) lista.push(x); return lista; };

/**
 * A style sheet: `estilos` [{tipo 1|2, base (4095 none), papx, chpx}] (byte
 * arrays of codes), `fonte` the default font index.
 */
export function folhaDeEstilos(estilos, fonte = 0) {
  const stshi = new Array(18).fill(0);
  stshi.splice(0, 2, ...le16(estilos.length));
  stshi.splice(2, 2, ...le16(10));
  stshi.splice(12, 2, ...le16(fonte));
  const saida = [...le16(18), ...stshi];
  for (const e of estilos) {
    if (!e) { saida.push(0, 0); continue; }
    const std = [0, 0, ...le16((e.tipo ?? 1) | ((e.base ?? 4095) << 4)), 0, 0, 0, 0, 0, 0];
    std.push(...le16(1), ...utf16('x'), 0, 0);
    const upx = (dados) => {
      std.push(...le16(dados.length), ...dados);
      if (dados.length & 1) std.push(0);
    };
    if ((e.tipo ?? 1) === 1) upx([0, 0, ...(e.papx ?? [])]);
    upx(e.chpx ?? []);
    saida.push(...le16(std.length), ...std);
  }
  return new Uint8Array(saida);
}

/** A font table of the names. */
export function tabelaDeFontes(nomes) {
  const saida = [...le16(nomes.length), 0, 0];
  for (const n of nomes) {
    const reg = new Array(40).fill(0).concat(utf16(n), 0, 0);
    reg[0] = reg.length - 1;
    saida.push(...reg);
  }
  return new Uint8Array(saida);
}

/**
 * A .doc file. `pecas`: [{texto, comprimido}] in CP order. `chpx` and
 * `papx`: [{de, ate, sprms, istd}] in CPs (papx runs end after their
 * paragraph mark). `ccp`: lengths of the stories after the main text
 * {ftn, hdd, edn, txbx, hdrTxbx}; the main text is the rest. `tabelas`:
 * {index: bytes or {bytes, apos}} raw structures of the table stream. `wd`: changes to the
 * FIB {nFib, flags, wIdent, tamanho}. `porPagina`: runs per FKP page.
 * `sepx`: section property bytes. `fluxos`: more streams. Returns the
 * file's bytes.
 */
export function construirDoc({
  pecas = [{ texto: 'Olá\r', comprimido: true }], chpx = [], papx = [], estilos = null, fontes = ['Times New Roman'],
  ccp = {}, tabelas = {}, wd: fibExtra = {}, porPagina = 60, sepx = null, fluxos = [], dados = null,
  nomeTabela = '1Table', semTabela = false, clx = null, sem = [],
} = {}) {
  const tamFib = fibExtra.tamanho ?? 1024;
  const texto = [];
  const mapa = []; // {cp, fim, fc, passo}
  let cp = 0;
  let fc = INICIO_TEXTO;
  for (const p of pecas) {
    const bytes = p.comprimido ? [...p.texto].map((c) => c.charCodeAt(0) & 0xff) : utf16(p.texto);
    mapa.push({ cp, fim: cp + p.texto.length, fc, passo: p.comprimido ? 1 : 2, comprimido: p.comprimido });
    anexar(texto, bytes);
    cp += p.texto.length;
    fc += bytes.length;
  }
  const fimTexto = fc;
  const fcDe = (c) => {
    for (const m of mapa) if (c >= m.cp && c <= m.fim) return m.fc + (c - m.cp) * m.passo;
    return fimTexto;
  };
  // Runs in stream positions, cut at piece bounds, gaps as runs without properties.
  const emFc = (runs) => {
    const lista = [];
    for (const r of runs) {
      for (const m of mapa) {
        const de = Math.max(r.de, m.cp);
        const ate = Math.min(r.ate, m.fim);
        if (de < ate) lista.push({ de: m.fc + (de - m.cp) * m.passo, ate: m.fc + (ate - m.cp) * m.passo, sprms: r.sprms ?? [], istd: r.istd ?? 0 });
      }
    }
    lista.sort((a, b) => a.de - b.de);
    const cheia = [];
    let pos = INICIO_TEXTO;
    for (const r of lista) {
      if (r.de > pos) cheia.push({ de: pos, ate: r.de, vazio: true });
      cheia.push(r);
      pos = r.ate;
    }
    if (pos < fimTexto) cheia.push({ de: pos, ate: fimTexto, vazio: true });
    return cheia;
  };
  let wdBytes = anexar(new Array(tamFib).fill(0), texto);
  const alinhar = () => { while (wdBytes.length % 512) wdBytes.push(0); };
  const paginas = (runs, tipo) => {
    const bte = { fcs: [], pns: [] };
    for (let i = 0; i < runs.length; i += porPagina) {
      const grupo = runs.slice(i, i + porPagina);
      alinhar();
      const pag = new Array(512).fill(0);
      const crun = grupo.length;
      grupo.forEach((r, k) => pag.splice(k * 4, 4, ...le32(r.de)));
      pag.splice(crun * 4, 4, ...le32(grupo[crun - 1].ate));
      let topo = 511;
      grupo.forEach((r, k) => {
        const ind = tipo === 'chpx' ? 4 * (crun + 1) + k : 4 * (crun + 1) + 13 * k;
        if (r.vazio) return;
        let reg;
        if (tipo === 'chpx') reg = [r.sprms.length, ...r.sprms];
        else {
          const corpo = [...le16(r.istd), ...r.sprms];
          reg = corpo.length & 1 ? [(corpo.length + 1) / 2, ...corpo] : [0, corpo.length / 2, ...corpo];
        }
        topo -= reg.length;
        topo &= ~1;
        pag.splice(topo, reg.length, ...reg);
        pag[ind] = topo / 2;
      });
      pag[511] = crun;
      bte.fcs.push(grupo[0].de);
      bte.pns.push(wdBytes.length / 512);
      anexar(wdBytes, pag);
    }
    if (runs.length) bte.fcs.push(runs[runs.length - 1].ate);
    return new Uint8Array(anexar(bte.fcs.flatMap(le32), bte.pns.flatMap(le32)));
  };
  const estruturas = { ...tabelas };
  if (papx !== null) estruturas[13] ??= paginas(emFc(papx.length ? papx : [{ de: 0, ate: cp }]), 'papx');
  if (chpx !== null) estruturas[12] ??= paginas(emFc(chpx), 'chpx');
  if (sepx) {
    alinhar();
    const pos = wdBytes.length;
    wdBytes.push(...le16(sepx.length), ...sepx);
    estruturas[6] ??= new Uint8Array([...le32(0), ...le32(cp), 0, 0, ...le32(pos), 0, 0, 0, 0, 0, 0]);
  }
  if (!sem.includes('clx')) {
    const pcds = clx ?? (() => {
      const cps = mapa.flatMap((m, i) => (i === 0 ? [m.cp, m.fim] : [m.fim]));
      const pcd = mapa.flatMap((m) => [0, 0, ...le32(m.comprimido ? (m.fc * 2) | 0x40000000 : m.fc), 0, 0]);
      const plc = [...cps.flatMap(le32), ...pcd];
      return new Uint8Array([2, ...le32(plc.length), ...plc]);
    })();
    estruturas[33] ??= pcds;
  }
  if (estilos) estruturas[1] ??= estilos instanceof Uint8Array ? estilos : folhaDeEstilos(estilos);
  if (fontes) estruturas[15] ??= tabelaDeFontes(fontes);

  const tabela = [];
  const pares = new Array(93).fill(0).map(() => [0, 0]);
  // A structure may be {bytes, apos}: `apos` follows it in the stream, outside its size (the LVLs after the PlfLst).
  for (const [i, e] of Object.entries(estruturas)) {
    const bytes = e instanceof Uint8Array ? e : e.bytes;
    pares[i] = [tabela.length, bytes.length];
    anexar(anexar(tabela, bytes), e.apos ?? []);
  }
  const total = cp;
  const comprimentos = [
    total - (ccp.ftn ?? 0) - (ccp.hdd ?? 0) - (ccp.edn ?? 0) - (ccp.txbx ?? 0) - (ccp.hdrTxbx ?? 0) - ((ccp.hdd || ccp.txbx || ccp.hdrTxbx || ccp.ftn || ccp.edn) ? 1 : 0),
    ccp.ftn ?? 0, ccp.hdd ?? 0, 0, 0, ccp.edn ?? 0, ccp.txbx ?? 0, ccp.hdrTxbx ?? 0,
  ];
  const w = new DataView(new Uint8Array(wdBytes).buffer);
  const wdArr = new Uint8Array(w.buffer);
  w.setUint16(0, fibExtra.wIdent ?? 0xa5ec, true);
  w.setUint16(2, fibExtra.nFib ?? 193, true);
  w.setUint16(10, fibExtra.flags ?? (nomeTabela === '1Table' ? 0x0200 : 0), true);
  comprimentos.forEach((v, i) => w.setUint32(76 + i * 4, fibExtra.ccpText !== undefined && i === 0 ? fibExtra.ccpText : v, true));
  w.setUint16(152, 93, true);
  pares.forEach(([f, l], i) => {
    if (154 + i * 8 + 8 > tamFib) return;
    w.setUint32(154 + i * 8, f, true);
    w.setUint32(158 + i * 8, l, true);
  });
  const lista = [{ nome: 'WordDocument', dados: wdArr }];
  if (!semTabela) lista.push({ nome: nomeTabela, dados: new Uint8Array(tabela) });
  if (dados) lista.push({ nome: 'Data', dados });
  lista.push(...fluxos);
  return construirCfb({ fluxos: lista }).bytes;
}

export { concatenar };
