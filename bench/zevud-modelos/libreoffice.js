// Checks a template's .docx outside our program: the letterhead document
// written the way "Salvar como modelo" writes it, converted to PDF by
// LibreOffice headless, rendered by pdftoppm; the page must carry the red
// letterhead picture. Optional (LibreOffice is not part of CI).
//   node bench/zevud-modelos/libreoffice.js
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { exportDocx } from '../../web/zevud/escritorDocx.js';
import { defaultHeaderFooter, defaultPageSetup } from '../../web/zevud/modelo.js';
import { RAIZ } from '../../tests/host/programa.js';

const p = (texto) => ({ type: 'paragraph', content: [{ type: 'text', text: texto }] });
const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-modelo-lo-'));
try {
  const png = readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'timbre.png')).toString('base64');
  const hf = { ...defaultHeaderFooter(), header: [p('SILVA & ASSOCIADOS ADVOGADOS')], footer: [p('Rua do Ouvidor, 50')] };
  hf.bg = [{ src: `data:image/png;base64,${png}`, fit: 'fill', pages: 'all' }];
  const { blob } = await exportDocx({ doc: { type: 'doc', content: [p('Texto do papel timbrado')] }, page: defaultPageSetup(), hf }, 'Papel timbrado');
  const docx = join(pasta, 'Papel timbrado.docx');
  writeFileSync(docx, Buffer.from(await blob.arrayBuffer()));
  execFileSync('soffice', [`-env:UserInstallation=file://${join(pasta, 'perfil')}`, '--headless', '--convert-to', 'pdf', '--outdir', pasta, docx], { stdio: 'ignore', timeout: 120000 });
  execFileSync('pdftoppm', ['-r', '20', '-png', '-singlefile', join(pasta, 'Papel timbrado.pdf'), join(pasta, 'pagina')]);
  const cor = execFileSync('convert', [join(pasta, 'pagina.png'), '-format', '%[pixel:p{80,120}]', 'info:'], { encoding: 'utf8' });
  const texto = execFileSync('pdftotext', [join(pasta, 'Papel timbrado.pdf'), '-'], { encoding: 'utf8' });
  console.log(`centro da página: ${cor}; texto: ${JSON.stringify(texto.replace(/\s+/g, ' ').trim())}`);
  if (!/srgb\(200,30,30\)|red|#C81E1E/i.test(cor) || !texto.includes('SILVA')) {
    console.error('o timbrado não está na página do PDF do LibreOffice');
    process.exitCode = 1;
  }
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
