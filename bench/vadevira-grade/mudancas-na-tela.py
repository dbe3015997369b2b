#!/usr/bin/python3
# The times the pixels of a rectangle of the X screen ($DISPLAY) change:
#   mudancas-na-tela.py X Y L A QUIETO_MS [resumo]
#   mudancas-na-tela.py - QUIETO_MS [resumo]     (the rectangle on stdin)
# prints "pronto", then reads the rectangle as often as it can and prints
# the wall-clock time (ms since 1970) of every read whose pixels differ
# from the read before; once "fim" comes on stdin and nothing changed for
# QUIETO_MS, prints "fim" and ends. What X damage reports cannot tell: a
# redraw with the same pixels is no change. With "resumo", each time is
# followed by a digest of the pixels read then, the first read's included
# (which look the rectangle took, not only when it changed).
import hashlib
import select
import sys
import time

import gi

gi.require_version('Gdk', '3.0')
from gi.repository import Gdk  # noqa: E402

if sys.argv[1] == '-':
    # The rectangle comes later, "X Y L A" on stdin: the reads can start
    # the moment a window shows, without this process's own start between.
    quieto = int(sys.argv[2])
    resumo = len(sys.argv) > 3 and sys.argv[3] == 'resumo'
    print('pronto', flush=True)
    x, y, largura, altura = (int(v) for v in sys.stdin.readline().split())
else:
    x, y, largura, altura, quieto = (int(v) for v in sys.argv[1:6])
    resumo = len(sys.argv) > 6 and sys.argv[6] == 'resumo'


def mudou(t, pixels):
    if resumo:
        print('%.1f %s' % (t, hashlib.sha1(pixels).hexdigest()[:16]), flush=True)
    else:
        print('%.1f' % t, flush=True)


raiz = Gdk.get_default_root_window()


def ler():
    imagem = Gdk.pixbuf_get_from_window(raiz, x, y, largura, altura)
    return imagem.get_pixels() if imagem is not None else b''


antes = ler()
ultima = time.time() * 1000
fim = False
if sys.argv[1] != '-':
    print('pronto', flush=True)
if resumo:
    mudou(ultima, antes)
while True:
    agora = ler()
    t = time.time() * 1000
    if agora != antes:
        antes = agora
        ultima = t
        mudou(t, agora)
    if not fim and select.select([sys.stdin], [], [], 0)[0]:
        fim = sys.stdin.readline().strip() == 'fim' or fim
    if fim and t - ultima >= quieto:
        print('fim', flush=True)
        break
    time.sleep(0.005)
