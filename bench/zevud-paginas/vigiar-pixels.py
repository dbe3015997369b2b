#!/usr/bin/python3
# The screen side of "from the key to the pixels" (perfil.js), on the X
# screen of $DISPLAY:
#   vigiar-pixels.py achar R G B
#     prints "X Y", the top left of the first 8x8 square of that colour
#     (the page marks where its origin lies on the screen);
#   vigiar-pixels.py vigiar X Y L A
#     for every line "vai" read from stdin: keeps the square X Y L A as it
#     is, prints "pronto", and prints the wall-clock time (ms since 1970)
#     of the first change in it, or "nada" after 60 s.
import sys
import time

import gi

gi.require_version('Gdk', '3.0')
from gi.repository import Gdk  # noqa: E402

raiz = Gdk.get_default_root_window()


def captura(x, y, largura, altura):
    imagem = Gdk.pixbuf_get_from_window(raiz, x, y, largura, altura)
    return None if imagem is None else imagem.get_pixels()


if sys.argv[1] == 'achar':
    r, g, b = (int(v) for v in sys.argv[2:5])
    largura, altura = raiz.get_width(), raiz.get_height()
    imagem = Gdk.pixbuf_get_from_window(raiz, 0, 0, largura, altura)
    dados, n, passo = imagem.get_pixels(), imagem.get_n_channels(), imagem.get_rowstride()

    def cor(x, y):
        i = y * passo + x * n
        return abs(dados[i] - r) <= 4 and abs(dados[i + 1] - g) <= 4 and abs(dados[i + 2] - b) <= 4

    for y in range(altura - 8):
        for x in range(largura - 8):
            if cor(x, y) and cor(x + 7, y) and cor(x, y + 7) and cor(x + 7, y + 7):
                print(x, y, flush=True)
                sys.exit(0)
    sys.exit(1)

x, y, largura, altura = (int(v) for v in sys.argv[2:6])
for linha in sys.stdin:
    if linha.strip() != 'vai':
        continue
    antes = captura(x, y, largura, altura)
    print('pronto', flush=True)
    limite = time.time() + 60
    resultado = 'nada'
    while time.time() < limite:
        agora = captura(x, y, largura, altura)
        if agora is not None and agora != antes:
            resultado = str(time.time() * 1000)
            break
    print(resultado, flush=True)
