// Compound files for the .doc reader's tests, written from a description
// so that a test can make any sector size, mini stream, DIFAT chain or
// broken table it needs. Test support for Node.

const FIM = 0xfffffffe;
const LIVRE = 0xffffffff;
const FAT_SETOR = 0xfffffffd;
const DIFAT_SETOR = 0xfffffffc;
const SEM = 0xffffffff;
const MINI = 64;

/**
 * Builds a compound file. `fluxos`: [{nome, dados (Uint8Array), tipo (2
 * stream, default; 1 storage)}], all children of the root. `setor`: 512 or
 * 4096. `corte`: the mini-stream cutoff. `pular`: free sectors before the
 * data (to put data past what 109 FAT sectors cover). Returns {bytes,
 * info}: info gives where the tables are, for tests that break them.
 */
export function construirCfb({ setor = 512, fluxos = [], corte = 4096, pular = 0 } = {}) {
  const porSetor = setor / 4;
  const setores = []; // Uint8Array(setor) or null (free, zeros)
  const fat = [];
  const alocar = (bytes, valorFat = null) => {
    const n = Math.max(1, Math.ceil(bytes.length / setor));
    const inicio = setores.length;
    for (let i = 0; i < n; i++) {
      const s = new Uint8Array(setor);
      s.set(bytes.subarray(i * setor, Math.min(bytes.length, (i + 1) * setor)));
      setores.push(s);
      fat.push(valorFat ?? (i < n - 1 ? inicio + i + 1 : FIM));
    }
    return inicio;
  };
  for (let i = 0; i < pular; i++) { setores.push(null); fat.push(LIVRE); }

  const info = { inicio: {}, setor };
  // Small streams go to the mini stream, 64-byte mini sectors chained in the mini FAT.
  const miniFat = [];
  const pedacos = [];
  for (const f of fluxos) {
    if ((f.tipo ?? 2) !== 2) continue;
    if (f.dados.length >= corte) {
      f.inicio = f.dados.length ? alocar(f.dados) : FIM;
    } else if (f.dados.length === 0) {
      f.inicio = FIM;
    } else {
      const n = Math.ceil(f.dados.length / MINI);
      f.inicio = miniFat.length;
      for (let i = 0; i < n; i++) miniFat.push(i < n - 1 ? f.inicio + i + 1 : FIM);
      const p = new Uint8Array(n * MINI);
      p.set(f.dados);
      pedacos.push(p);
    }
    info.inicio[f.nome] = f.inicio;
  }
  const miniFluxo = concatenar(pedacos);
  const raizInicio = miniFluxo.length ? alocar(miniFluxo) : FIM;
  const miniFatBytes = new Uint8Array(Math.max(1, Math.ceil(miniFat.length * 4 / setor)) * setor).fill(0xff);
  const mdv = new DataView(miniFatBytes.buffer);
  miniFat.forEach((v, i) => mdv.setUint32(i * 4, v, true));
  info.miniFat = miniFat.length ? alocar(miniFatBytes) : FIM;
  info.miniFatSetores = miniFat.length ? miniFatBytes.length / setor : 0;

  // Directory: the root, then each entry as the right sibling of the one before.
  const entradas = [{ nome: 'Root Entry', tipo: 5, inicio: raizInicio, tamanho: miniFluxo.length }];
  for (const f of fluxos) entradas.push({ nome: f.nome, tipo: f.tipo ?? 2, inicio: f.inicio ?? 0, tamanho: f.dados?.length ?? 0 });
  const dir = new Uint8Array(Math.ceil(entradas.length * 128 / setor) * setor);
  const ddv = new DataView(dir.buffer);
  for (let i = 0; i < dir.length / 128; i++) {
    const b = i * 128;
    ddv.setUint32(b + 68, SEM, true);
    ddv.setUint32(b + 72, SEM, true);
    ddv.setUint32(b + 76, SEM, true);
  }
  entradas.forEach((e, i) => {
    const b = i * 128;
    for (let k = 0; k < e.nome.length; k++) ddv.setUint16(b + k * 2, e.nome.charCodeAt(k), true);
    ddv.setUint16(b + 64, (e.nome.length + 1) * 2, true);
    dir[b + 66] = e.tipo;
    dir[b + 67] = 1;
    if (i === 0 && entradas.length > 1) ddv.setUint32(b + 76, 1, true);
    if (i >= 1 && i + 1 < entradas.length) ddv.setUint32(b + 72, i + 1, true);
    ddv.setUint32(b + 116, e.inicio, true);
    ddv.setUint32(b + 120, e.tamanho, true);
  });
  info.diretorio = alocar(dir);

  // FAT and DIFAT sectors: enough to cover every sector, themselves included.
  const base = setores.length;
  let nFat = 1;
  let nDifat = 0;
  for (;;) {
    const total = base + nFat + nDifat;
    const f = Math.ceil(total / porSetor);
    const d = f > 109 ? Math.ceil((f - 109) / (porSetor - 1)) : 0;
    if (f === nFat && d === nDifat) break;
    nFat = Math.max(nFat, f);
    nDifat = d;
  }
  const fatSetores = [];
  for (let i = 0; i < nFat; i++) { fatSetores.push(setores.length); setores.push(new Uint8Array(setor)); fat.push(FAT_SETOR); }
  const difatSetores = [];
  for (let i = 0; i < nDifat; i++) { difatSetores.push(setores.length); setores.push(new Uint8Array(setor)); fat.push(DIFAT_SETOR); }
  while (fat.length < nFat * porSetor) fat.push(LIVRE);
  fatSetores.forEach((s, k) => {
    const dv = new DataView(setores[s].buffer);
    for (let i = 0; i < porSetor; i++) dv.setUint32(i * 4, fat[k * porSetor + i], true);
  });
  const resto = fatSetores.slice(109);
  difatSetores.forEach((s, k) => {
    const dv = new DataView(setores[s].buffer);
    for (let i = 0; i < porSetor - 1; i++) dv.setUint32(i * 4, resto[k * (porSetor - 1) + i] ?? LIVRE, true);
    dv.setUint32(setor - 4, difatSetores[k + 1] ?? FIM, true);
  });
  Object.assign(info, { fatSetores, difatSetores, raiz: raizInicio });

  const cab = new Uint8Array(setor);
  const hdv = new DataView(cab.buffer);
  cab.set([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]);
  hdv.setUint16(24, 0x3e, true);
  hdv.setUint16(26, setor === 4096 ? 4 : 3, true);
  hdv.setUint16(28, 0xfffe, true);
  hdv.setUint16(30, setor === 4096 ? 12 : 9, true);
  hdv.setUint16(32, 6, true);
  hdv.setUint32(44, nFat, true);
  hdv.setUint32(48, info.diretorio, true);
  hdv.setUint32(56, corte, true);
  hdv.setUint32(60, info.miniFat, true);
  hdv.setUint32(64, info.miniFatSetores, true);
  hdv.setUint32(68, difatSetores[0] ?? FIM, true);
  hdv.setUint32(72, nDifat, true);
  for (let i = 0; i < 109; i++) hdv.setUint32(76 + i * 4, fatSetores[i] ?? LIVRE, true);

  const bytes = concatenar([cab, ...setores.map((s) => s ?? new Uint8Array(setor))]);
  return { bytes, info };
}

/** Writes a FAT entry of a file made by construirCfb. */
export function definirFat(bytes, info, n, valor) {
  const porSetor = info.setor / 4;
  const setor = info.fatSetores[Math.floor(n / porSetor)];
  new DataView(bytes.buffer, bytes.byteOffset).setUint32((setor + 1) * info.setor + (n % porSetor) * 4, valor, true);
}

/** Offset in the file of sector n. */
export const posSetor = (info, n) => (n + 1) * info.setor;

export function concatenar(partes) {
  const total = partes.reduce((s, p) => s + p.length, 0);
  const saida = new Uint8Array(total);
  let pos = 0;
  for (const p of partes) { saida.set(p, pos); pos += p.length; }
  return saida;
}
