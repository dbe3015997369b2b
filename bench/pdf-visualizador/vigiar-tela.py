#!/usr/bin/python3
# Watches a small square of the X screen ($DISPLAY) until most of it has the
# given colour, then prints the wall-clock time in milliseconds since 1970.
# Used by the viewer benchmark to see the moment a page is on screen.
#   vigiar-tela.py X Y R G B [LIMITE_S]
import sys
import time

import gi

gi.require_version('Gdk', '3.0')
from gi.repository import Gdk  # noqa: E402

x, y, r, g, b = (int(v) for v in sys.argv[1:6])
limite = time.time() + (float(sys.argv[6]) if len(sys.argv) > 6 else 30)
LADO = 16
raiz = Gdk.get_default_root_window()
while time.time() < limite:
    imagem = Gdk.pixbuf_get_from_window(raiz, x, y, LADO, LADO)
    if imagem is not None:
        dados = imagem.get_pixels()
        n = imagem.get_n_channels()
        iguais = sum(1 for i in range(0, len(dados) - n + 1, n)
                     if abs(dados[i] - r) <= 6 and abs(dados[i + 1] - g) <= 6 and abs(dados[i + 2] - b) <= 6)
        if iguais * 2 > LADO * LADO:
            print(int(time.time() * 1000), flush=True)
            sys.exit(0)
    time.sleep(0.01)
sys.exit(1)
