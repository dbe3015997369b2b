// The large workbook the spreadsheet's benchmarks time, made as real ones
// are: livroReal.py (openpyxl, shared strings, two formulas a row, styles),
// re-saved by Calc where LibreOffice has its spreadsheet part.
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const AQUI = dirname(fileURLToPath(import.meta.url));

/** Whether LibreOffice has Calc (some installs carry Writer alone). */
export const temCalc = () => spawnSync('sh', ['-c', 'command -v soffice']).status === 0
  && existsSync('/usr/lib/libreoffice/share/registry/calc.xcd');

/**
 * Writes the workbook to `destino`, made in the folder `pasta`; a workbook
 * named (`dado`) is taken as it is (the re-save by Calc takes minutes on a
 * busy machine). Answers where it came from, or null without openpyxl.
 */
export function prepararLivroReal(pasta, destino, dado = null, linhas = 20000) {
  if (dado) {
    copyFileSync(dado, destino);
    return dado;
  }
  const bruto = join(pasta, 'openpyxl.xlsx');
  const r = spawnSync('/usr/bin/python3', [join(AQUI, 'livroReal.py'), bruto, String(linhas)], { stdio: 'ignore', timeout: 600000 });
  if (r.status !== 0) return null;
  if (temCalc()) {
    const saida = join(pasta, 'calc');
    spawnSync('soffice', ['--headless', '--norestore', `-env:UserInstallation=file://${join(pasta, 'perfil-conversao')}`, '--convert-to', 'xlsx', '--outdir', saida, bruto], { stdio: 'ignore', timeout: 600000 });
    if (existsSync(join(saida, 'openpyxl.xlsx'))) {
      copyFileSync(join(saida, 'openpyxl.xlsx'), destino);
      return 'openpyxl, salvo de novo pelo Calc';
    }
  }
  copyFileSync(bruto, destino);
  return 'openpyxl';
}
