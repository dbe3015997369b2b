#!/usr/bin/python3
# The screen side of "from the key to the pixels" (perfil.js), on the X
# screen of $DISPLAY:
#   vigiar-pixels.py achar R G B
#     prints "X Y", the top left of the first 8x8 square of that colour
#     (the page marks where its origin lies on the screen);
#   vigiar-pixels.py vigiar X Y L A
#     for every line "vai" read from stdin: keeps the square X Y L A as it
#     is, prints "pronto", and prints the wall-clock time (ms since 1970)
#     of the first change in it, or "nada" after 60 s;
#   vigiar-pixels.py dano
#     prints every rectangle drawn on the screen (X Damage), one a line:
#     "T X Y L A", T the wall-clock time in ms since 1970: what a key made
#     WebKit draw again, whatever its pixels.
import ctypes
import sys
import time

import gi

gi.require_version('Gdk', '3.0')
from gi.repository import Gdk  # noqa: E402


def danos():
    x11 = ctypes.CDLL('libX11.so.6')
    xd = ctypes.CDLL('libXdamage.so.1')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    xd.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    xd.XDamageCreate.restype = ctypes.c_ulong
    xd.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    tela = x11.XOpenDisplay(None)
    evento, erro = ctypes.c_int(), ctypes.c_int()
    if not tela or not xd.XDamageQueryExtension(tela, ctypes.byref(evento), ctypes.byref(erro)):
        sys.exit(1)
    # XDamageReportRawRectangles: one event for each rectangle drawn.
    xd.XDamageCreate(tela, x11.XDefaultRootWindow(tela), 0)
    print('pronto', flush=True)
    # XDamageNotifyEvent on 64 bits: the type first, the area (x, y as
    # shorts, width and height as unsigned shorts) at byte 64.
    ev = ctypes.create_string_buffer(192)
    while True:
        x11.XNextEvent(tela, ev)
        if int.from_bytes(ev.raw[0:4], 'little') != evento.value:
            continue
        x, y, largura, altura = (int.from_bytes(ev.raw[64 + 2 * i:66 + 2 * i], 'little', signed=i < 2) for i in range(4))
        print('%.1f %d %d %d %d' % (time.time() * 1000, x, y, largura, altura), flush=True)


if sys.argv[1] == 'dano':
    danos()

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
