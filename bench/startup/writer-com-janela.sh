#!/usr/bin/env bash
# The start-up benchmarks compare with LibreOffice Writer's window. Debian's
# "-nogui" LibreOffice (enough for conversions) has no window system
# plug-in, so Writer never maps a window. This unpacks the same version's
# packages with a window (core, writer, calc) over a copy of the installed
# LibreOffice in a folder of its own, touching nothing of the system's, and
# prints the soffice to name in CORVALINDO_SOFFICE.
#
#   bash bench/startup/writer-com-janela.sh [pasta]   (default: /tmp/corvalindo-writer-com-janela)
set -euo pipefail
destino=${1:-/tmp/corvalindo-writer-com-janela}
instalado=/usr/lib/libreoffice
[ -x "$instalado/program/soffice.bin" ] || { echo "LibreOffice não está instalado em $instalado" >&2; exit 1; }

rm -rf "$destino"
mkdir -p "$destino/pacotes" "$destino/extraido"
cp -a "$instalado" "$destino/libreoffice"
# Relative links of the copy that now point nowhere: to what they meant.
( cd "$destino/libreoffice" && find . -xtype l | while read -r l; do
    alvo=$(readlink -f "$instalado/${l#./}") && ln -sfn "$alvo" "$l"
  done )
# The installed version, so the unpacked libraries match the copied ones.
versao=$(dpkg-query -W -f='${Version}' libreoffice-core-nogui 2>/dev/null || dpkg-query -W -f='${Version}' libreoffice-core)
( cd "$destino/pacotes" && apt-get download "libreoffice-core=$versao" "libreoffice-writer=$versao" "libreoffice-calc=$versao" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true )
for p in "$destino"/pacotes/*.deb; do dpkg -x "$p" "$destino/extraido"; done
cp -a "$destino/extraido/usr/lib/libreoffice/." "$destino/libreoffice/"
# The installed files name their folder; the copy finds its own.
sed -i "s#file://$instalado#\${ORIGIN}/..#" "$destino/libreoffice/program/fundamentalrc"
rm -rf "$destino/pacotes" "$destino/extraido"
ls "$destino/libreoffice/program" | grep -q '^libvclplug_' || { echo "os pacotes não trouxeram interface gráfica" >&2; exit 1; }
echo "CORVALINDO_SOFFICE=$destino/libreoffice/program/soffice"
