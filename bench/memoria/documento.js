// Memory with a long document open: the PSS of the word processor and its
// WebKit helper processes with the 100-page DOCX laid out to its last page,
// beside LibreOffice Writer's processes with the same file on screen, in the
// same run, alternating. Both are measured a few seconds after the document
// is ready, when the figure has stopped climbing. Writer's column needs a
// LibreOffice with a window (bench/startup/writer-com-janela.sh,
// CORVALINDO_SOFFICE) and xdotool. Needs the native build; starts Xvfb when
// there is no display.
//
//   node bench/memoria/documento.js [rodadas]
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperar } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { RAIZ, iniciarPrograma, linhaDaPagina } from '../../tests/host/programa.js';
import { garantirTela, localizarWriter, mediana, partidaDoWriter } from '../startup/comum.js';
import { medir, medirArvore } from './processos.js';

const RODADAS = Number(process.argv[2] ?? 3);
const ASSENTAR_MS = 5000;

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-memoria-'));
process.on('exit', () => rmSync(pasta, { recursive: true, force: true }));
// Writer leaves its lock file beside the document it opens: both open a copy.
const arquivo = join(pasta, 'cem-paginas.docx');
copyFileSync(join(RAIZ, 'bench', 'zevud-paginas', 'cem-paginas.docx'), arquivo);

const mb = (kib) => (kib / 1024).toFixed(0);
const carga = () => loadavg().map((x) => x.toFixed(1)).join(' ');

async function nosso() {
  const p = iniciarPrograma('zevud', { argumentos: [arquivo] });
  try {
    await linhaDaPagina(p, 'zevud: paginado', { ms: 180000 });
    await esperar(ASSENTAR_MS);
    return medir(p);
  } finally {
    p.encerrar();
    await p.fim;
  }
}

async function doWriter(soffice, perfil) {
  let medida = null;
  const tempo = await partidaDoWriter(soffice, perfil, arquivo, 120000, async (pid) => {
    await esperar(ASSENTAR_MS);
    medida = medirArvore(pid);
  });
  return tempo === null ? null : medida;
}

const { soffice, motivo } = localizarWriter();
const perfil = join(pasta, 'perfil-writer');
// Writer's first start makes its profile: not counted.
let temWriter = Boolean(soffice) && (await partidaDoWriter(soffice, perfil, null)) !== null;
console.log(`PSS com o DOCX de 100 páginas aberto e paginado, ${ASSENTAR_MS / 1000} s depois (carga ${carga()})`);
if (!temWriter) console.log(`sem a coluna do Writer: ${motivo ?? 'a janela do LibreOffice Writer não apareceu em 120 s'}`);
const nossos = [];
const deles = [];
for (let i = 0; i < RODADAS; i++) {
  const m = await nosso();
  nossos.push(m.total);
  console.log(`corvalindo-zevud ${mb(m.total).padStart(5)} MB  (${m.partes.map((x) => `${x.nome} ${mb(x.kib)}`).join(', ')})`);
  if (!temWriter) continue;
  const w = await doWriter(soffice, perfil);
  if (!w) continue;
  deles.push(w.total);
  console.log(`Writer           ${mb(w.total).padStart(5)} MB  (${w.partes.map((x) => `${x.nome} ${mb(x.kib)}`).join(', ')})`);
}
const linha = `mediana: corvalindo-zevud ${mb(mediana(nossos))} MB`;
console.log(deles.length
  ? `${linha}, Writer ${mb(mediana(deles))} MB, razão ${(mediana(nossos) / mediana(deles)).toFixed(2)}× (carga ${carga()})`
  : `${linha} (carga ${carga()})`);
