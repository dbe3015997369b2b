#!/usr/bin/env bash
# Builds everything and starts one program: zevud, vadevira, slide or pdf.
# Extra arguments go to the program (documents, --acao=...). The build runs
# in the repository; the program starts in the caller's folder, so a
# relative document path names the file the caller means.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
programa=${1:-zevud}; shift || true
case "$programa" in zevud|vadevira|slide|pdf) ;; *) echo "uso: scripts/run.sh zevud|vadevira|slide|pdf [arquivos...]" >&2; exit 2 ;; esac
(
  cd "$raiz"
  bash scripts/setup.sh
  npm run -s build:web
  bash scripts/build-native.sh
  # The four programs' desktop entries and their icons, so the desktop offers
  # them for their document types, with their own icons, and each one can be
  # chosen as the default program.
  build/corvalindo-instalar-entradas "$PWD/build" >/dev/null ||
    echo "aviso: as entradas da área de trabalho não puderam ser instaladas" >&2
)
exe="$raiz/build/corvalindo-$programa"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "sem tela: iniciando sob Xvfb"
  exec xvfb-run -a -s '-screen 0 1600x1000x24' "$exe" "$@"
fi
exec "$exe" "$@"
