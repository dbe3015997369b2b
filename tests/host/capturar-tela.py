#!/usr/bin/python3
# Writes a PNG of the whole X screen ($DISPLAY) to the path given: the
# screenshots the host tests leave in test-results/. Debian's python3 with
# python3-gi and the GTK 3 introspection data (scripts/setup.sh installs them).
import sys

import gi

gi.require_version('Gdk', '3.0')
from gi.repository import Gdk  # noqa: E402

if len(sys.argv) != 2:
    sys.exit('uso: capturar-tela.py <arquivo.png>')
raiz = Gdk.get_default_root_window()
if raiz is None:
    sys.exit('sem tela: defina DISPLAY')
imagem = Gdk.pixbuf_get_from_window(raiz, 0, 0, raiz.get_width(), raiz.get_height())
if imagem is None:
    sys.exit('não foi possível ler a tela')
imagem.savev(sys.argv[1], 'png', [], [])
