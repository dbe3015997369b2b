#!/usr/bin/python3
# A small GTK window that offers one file to drag (text/uri-list), as a file
# manager does: Xvfb has none, and xdotool cannot drag a file by itself.
# Prints "pronto <x> <y>" (the middle of the window, on the screen) once it
# is shown, and "entregue" once a drop took the file; ends on SIGTERM.
# Debian's python3 with python3-gi and GTK 3 (scripts/setup.sh installs them).
import signal
import sys
from pathlib import Path

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('Gdk', '3.0')
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

if len(sys.argv) != 2:
    sys.exit('uso: arrastar-arquivo.py <arquivo>')
uri = Path(sys.argv[1]).resolve().as_uri()

janela = Gtk.Window(title='Origem do arraste')
janela.set_default_size(220, 120)
janela.move(0, 0)
rotulo = Gtk.EventBox()
rotulo.add(Gtk.Label(label=Path(sys.argv[1]).name))
janela.add(rotulo)
rotulo.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
rotulo.drag_source_add_uri_targets()


def entregar(_w, _ctx, dados, _info, _tempo):
    dados.set_uris([uri])
    print('entregue', flush=True)


rotulo.connect('drag-data-get', entregar)


def mostrado(*_):
    x, y = janela.get_position()
    w, h = janela.get_size()
    print(f'pronto {x + w // 2} {y + h // 2}', flush=True)
    return False


janela.connect('map-event', lambda *_: GLib.timeout_add(200, mostrado))
janela.connect('destroy', Gtk.main_quit)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
janela.show_all()
Gtk.main()
