// Screenshots of the X display the host tests run on (Xvfb), through GDK's
// Python bindings: the whole root window saved as PNG.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { dirname } from 'node:path';

const CAPTURA = `
import sys, gi
gi.require_version('Gdk', '3.0')
from gi.repository import Gdk
raiz = Gdk.get_default_root_window()
imagem = Gdk.pixbuf_get_from_window(raiz, 0, 0, raiz.get_width(), raiz.get_height())
imagem.savev(sys.argv[1], 'png', [], [])
`;

/** Saves what the display shows to `caminho` (PNG), making its folder; throws when there is no display. */
export function capturarTela(caminho) {
  mkdirSync(dirname(caminho), { recursive: true });
  // Debian's own interpreter: the bindings are installed for it.
  execFileSync('/usr/bin/python3', ['-c', CAPTURA, caminho], { stdio: ['ignore', 'ignore', 'pipe'] });
}
