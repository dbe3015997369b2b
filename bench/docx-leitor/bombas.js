// The DOCX reader against its bombs (an entity bomb, 100 MB packed into a
// few hundred kB, a 100 MB picture, deep nesting, thousands of parts):
// time to the refusal and peak memory. In Node each bomb runs in a fresh
// process (peak resident memory of the whole process, and its growth over
// a process that read a one-paragraph document); in the real web view
// (when the native build exists) each runs in a window of its own, and the
// page process's peak is printed next to that of a page that read nothing.
//
//   node bench/docx-leitor/bombas.js
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { bombas, pacote } from '../../web/zevud/fixtures/hostis.js';
import { BUILD } from '../../tests/host/programa.js';

const aqui = fileURLToPath(import.meta.url);
const MB = (kb) => `${Math.round(kb / 1024)} MB`;

// Child: read the file argv[3] and print {ms, code, picoKb}.
if (process.argv[2] === '--filho') {
  const { DOMParser } = await import('@xmldom/xmldom');
  const { importDocx } = await import('../../web/zevud/leitorDocx.js');
  const dados = new Uint8Array(readFileSync(process.argv[3]));
  const t0 = performance.now();
  let code = 'abriu';
  try {
    await importDocx(dados, { DOMParser });
  } catch (e) {
    code = e.code ?? e.name;
  }
  const ms = Math.round(performance.now() - t0);
  // VmHWM, not getrusage: Linux carries ru_maxrss over from the parent through fork and exec.
  const picoKb = Number(/^VmHWM:\s+(\d+)/m.exec(readFileSync('/proc/self/status', 'utf8'))[1]);
  console.log(JSON.stringify({ ms, code, picoKb }));
  process.exit(0);
}

const filho = (arquivo) => JSON.parse(spawnSync(process.execPath, [aqui, '--filho', arquivo], { encoding: 'utf8' }).stdout);
const lista = bombas();

if (process.argv[2] === '--janela') {
  await medirNaJanela();
} else {
  const pasta = mkdtempSync(join(tmpdir(), 'bench-docx-'));
  try {
    // The baseline: a process that read a one-paragraph document.
    writeFileSync(join(pasta, 'base.docx'), pacote());
    const base = filho(join(pasta, 'base.docx'));
    console.log(`Node ${process.version} (@xmldom/xmldom), um processo por bomba; processo que leu um documento de um parágrafo: ${MB(base.picoKb)}`);
    console.log('bomba\tbytes\tms\tpico\tacima da base\trecusa');
    for (const [i, b] of lista.entries()) {
      const arquivo = join(pasta, `bomba${i}.docx`);
      writeFileSync(arquivo, b.dados);
      const r = filho(arquivo);
      console.log(`${b.nome}\t${b.dados.length}\t${r.ms}\t${MB(r.picoKb)}\t${MB(r.picoKb - base.picoKb)}\t${r.code}`);
    }
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
  if (!existsSync(join(BUILD, 'corvalindo-teste-host'))) {
    console.log('\n(sem build/corvalindo-teste-host: rode bash scripts/build-native.sh para medir no web view)');
  } else if (process.env.DISPLAY) {
    await medirNaJanela();
  } else {
    const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, aqui, '--janela'], { stdio: 'inherit' });
    process.exitCode = r.status ?? 1;
  }
}

async function medirNaJanela() {
  const { lerNaJanela } = await import('../../tests/host/docxNaJanela.js');
  const vazia = await lerNaJanela([]);
  console.log(`\nweb view (WebKitGTK), uma janela por bomba; processo da página que não leu nada: ${MB(vazia.picoKb)}`);
  console.log('bomba\tms\tpico da página\tacima da página vazia\trecusa\tpáginas perdidas');
  for (const b of lista) {
    const janela = await lerNaJanela([{ arquivo: b.dados }]);
    const [r] = janela.resultados;
    const perdidas = janela.eventos.filter((e) => e.diag === 'pagina-perdida').length;
    console.log(`${b.nome}\t${r.ms}\t${MB(janela.picoKb)}\t${MB(janela.picoKb - vazia.picoKb)}\t${r.ok ? 'abriu' : r.code}\t${perdidas}`);
  }
}
