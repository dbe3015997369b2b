// Steps shared by the spreadsheet's host tests.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// This program as the default for .xlsx in the test's own folders: the
// default-program bar stays away and the grid where the clicks expect it.
export function comoPadrao(pasta) {
  const dados = join(pasta, 'dados');
  const config = join(pasta, 'config');
  mkdirSync(join(dados, 'applications'), { recursive: true });
  mkdirSync(config, { recursive: true });
  const tipo = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';
  writeFileSync(join(dados, 'applications', 'quorvane.vadevira.desktop'),
    `[Desktop Entry]\nType=Application\nName=Corvalindo Vadevira\nExec=true %f\nMimeType=${tipo};\n`);
  writeFileSync(join(config, 'mimeapps.list'), `[Default Applications]\n${tipo}=quorvane.vadevira.desktop\n`);
  return { XDG_DATA_HOME: dados, XDG_CONFIG_HOME: config };
}

/** Runs the Python `codigo` with `arquivo` as its argument; its output, trimmed. */
export const python = (codigo, arquivo) => execFileSync('/usr/bin/python3', ['-c', codigo, arquivo], { encoding: 'utf8' }).trim();
