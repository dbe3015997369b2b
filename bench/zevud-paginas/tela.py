#!/usr/bin/python3
# The screen side of the on-screen benchmarks (tela.js), on the X screen of
# $DISPLAY: keys sent as X events (XTest) and the screen read back, the
# same way for every program measured. Commands from stdin, one a line,
# each answered with one line; times are wall-clock ms since 1970:
#   tecla X Y L A KEYSYM LIMITE
#     keeps the rectangle X Y L A as it is, sends the key KEYSYM (press and
#     release) and prints "ENVIO MUDANCA": when the key was sent and when
#     the rectangle first showed a change the size of a line of text (rows
#     that changed in at least 5 columns, 60 rows at most: a blinking
#     caret is a column or two, a page drawn anew far taller); "nada ENVIO"
#     when none came within LIMITE ms, or "junto ENVIO T" when none came
#     but a larger change did, the last at T: the key was drawn in the
#     same frame as more of the page (a slice laid out, the page grid
#     moved), which hides it from the line-sized change looked for;
#   estavel X Y L A MS LIMITE
#     waits until the rectangle has not changed (beyond a column or two)
#     for MS ms and prints when it last changed, or "limite T" after LIMITE
#     ms with T its last change.
import ctypes
import sys
import time

import gi

gi.require_version('Gdk', '3.0')
from gi.repository import Gdk  # noqa: E402

x11 = ctypes.CDLL('libX11.so.6')
xtst = ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
tela = x11.XOpenDisplay(None)
raiz = Gdk.get_default_root_window()

agora = lambda: time.time() * 1000  # noqa: E731


def captura(x, y, largura, altura):
    imagem = Gdk.pixbuf_get_from_window(raiz, x, y, largura, altura)
    if imagem is None:
        return None
    return imagem.get_pixels(), imagem.get_rowstride(), imagem.get_n_channels()


def mudancas(a, b, largura, altura):
    """Rows that differ, as (rows changed in more than 2 columns, most columns changed in a row)."""
    if a is None or b is None:
        return 0, 0
    dados, passo, n = a
    antes = b[0]
    linhas = 0
    maximo = 0
    for y in range(altura):
        i = y * passo
        if dados[i:i + largura * n] == antes[i:i + largura * n]:
            continue
        colunas = sum(1 for c in range(largura) if dados[i + c * n:i + c * n + 3] != antes[i + c * n:i + c * n + 3])
        if colunas > 2:
            linhas += 1
            maximo = max(maximo, colunas)
    return linhas, maximo


def tecla(nome):
    codigo = x11.XKeysymToKeycode(tela, x11.XStringToKeysym(nome.encode()))
    xtst.XTestFakeKeyEvent(tela, codigo, 1, 0)
    xtst.XTestFakeKeyEvent(tela, codigo, 0, 0)
    x11.XFlush(tela)


for linha in sys.stdin:
    partes = linha.split()
    if not partes:
        continue
    if partes[0] == 'tecla':
        x, y, largura, altura = (int(v) for v in partes[1:5])
        base = captura(x, y, largura, altura)
        envio = agora()
        tecla(partes[5])
        limite = envio + float(partes[6])
        resposta = 'nada %.1f' % envio
        while agora() < limite:
            linhas, colunas = mudancas(captura(x, y, largura, altura), base, largura, altura)
            if linhas and colunas >= 5 and linhas <= 60:
                resposta = '%.1f %.1f' % (envio, agora())
                break
            if linhas > 60:
                # Something else was drawn meanwhile: what the key changes is looked for from here.
                resposta = 'junto %.1f %.1f' % (envio, agora())
                base = captura(x, y, largura, altura)
        print(resposta, flush=True)
    elif partes[0] == 'estavel':
        x, y, largura, altura = (int(v) for v in partes[1:5])
        calma, limite = float(partes[5]), agora() + float(partes[6])
        anterior = captura(x, y, largura, altura)
        ultima = agora()
        while agora() - ultima < calma and agora() < limite:
            time.sleep(0.02)
            atual = captura(x, y, largura, altura)
            if mudancas(atual, anterior, largura, altura)[0]:
                ultima = agora()
                anterior = atual
        print(('%.1f' if agora() - ultima >= calma else 'limite %.1f') % ultima, flush=True)
