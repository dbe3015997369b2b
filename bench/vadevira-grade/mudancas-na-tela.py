#!/usr/bin/python3
# The times the pixels of a rectangle of the X screen ($DISPLAY) change:
#   mudancas-na-tela.py X Y L A QUIETO_MS
# prints "pronto", then reads the rectangle as often as it can and prints
# the wall-clock time (ms since 1970) of every read whose pixels differ
# from the read before; once "fim" comes on stdin and nothing changed for
# QUIETO_MS, prints "fim" and ends. What X damage reports cannot tell: a
# redraw with the same pixels is no change.
import select
import sys
import time

import gi

gi.require_version('Gdk', '3.0')
from gi.repository import Gdk  # noqa: E402

x, y, largura, altura, quieto = (int(v) for v in sys.argv[1:6])
raiz = Gdk.get_default_root_window()


def ler():
    imagem = Gdk.pixbuf_get_from_window(raiz, x, y, largura, altura)
    return imagem.get_pixels() if imagem is not None else b''


antes = ler()
ultima = time.time() * 1000
fim = False
print('pronto', flush=True)
while True:
    agora = ler()
    t = time.time() * 1000
    if agora != antes:
        antes = agora
        ultima = t
        print('%.1f' % t, flush=True)
    if not fim and select.select([sys.stdin], [], [], 0)[0]:
        fim = sys.stdin.readline().strip() == 'fim' or fim
    if fim and t - ultima >= quieto:
        print('fim', flush=True)
        break
    time.sleep(0.005)
