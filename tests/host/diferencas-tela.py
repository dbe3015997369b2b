#!/usr/bin/python3
# Where the X screen ($DISPLAY) changed inside a rectangle, kept open for a
# test to ask many times without starting Python each time:
#   diferencas-tela.py X Y L A
# reads commands from stdin, one a line: "base" keeps the rectangle as it
# is now and prints "ok"; "olhar [arquivo.png]" prints the rows of the
# rectangle that differ from the base as bands "topo altura colunas" apart
# by ";", each band a run of differing rows with the most columns that
# differ in one of them ("nada" when none), and writes the whole screen
# to arquivo.png when one is named. Debian's python3 with python3-gi (scripts/setup.sh).
import sys

import gi

gi.require_version('Gdk', '3.0')
from gi.repository import Gdk  # noqa: E402

x, y, largura, altura = (int(v) for v in sys.argv[1:5])
raiz = Gdk.get_default_root_window()


def captura():
    imagem = Gdk.pixbuf_get_from_window(raiz, x, y, largura, altura)
    return imagem.get_pixels(), imagem.get_rowstride(), imagem.get_n_channels()


base = None
for linha in sys.stdin:
    partes = linha.split()
    if not partes:
        continue
    if partes[0] == 'base':
        base = captura()
        print('ok', flush=True)
        continue
    if partes[0] != 'olhar' or base is None:
        continue
    agora = captura()
    if len(partes) > 1:
        tela = Gdk.pixbuf_get_from_window(raiz, 0, 0, raiz.get_width(), raiz.get_height())
        tela.savev(partes[1], 'png', [], [])
    dados, passo, n = agora
    antes = base[0]
    faixas = []
    atual = None
    for linha_y in range(altura):
        i = linha_y * passo
        a = dados[i:i + largura * n]
        b = antes[i:i + largura * n]
        colunas = 0 if a == b else sum(1 for c in range(largura) if a[c * n:c * n + 3] != b[c * n:c * n + 3])
        if colunas:
            if atual is None:
                atual = [linha_y, 0, 0]
            atual[1] += 1
            atual[2] = max(atual[2], colunas)
        elif atual is not None:
            faixas.append(atual)
            atual = None
    if atual is not None:
        faixas.append(atual)
    print('; '.join('%d %d %d' % tuple(f) for f in faixas) if faixas else 'nada', flush=True)
