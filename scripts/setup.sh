#!/usr/bin/env bash
# Installs what building and testing need, once: Debian packages and the npm tree.
# Safe to run again; it does nothing when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

PACOTES=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libbrotli-dev
  libnss3-dev libnss3-tools libgtest-dev googletest
  xvfb xauth xdotool xclip openbox wmctrl x11-utils chromium python3-gi python3-openpyxl
  fonts-liberation fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea
  qpdf poppler-utils mupdf-tools openssl softhsm2 opensc curl ca-certificates
  libxml2-utils unzip imagemagick
  clang libclang-rt-14-dev
)

faltam=()
for p in "${PACOTES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltam+=("$p")
done
if ! command -v node >/dev/null 2>&1; then faltam+=(nodejs npm); fi
if [ ${#faltam[@]} -gt 0 ]; then
  echo "setup: instalando ${faltam[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${faltam[@]}"
fi

# npm ci only when the lockfile changed since the last install.
marca=node_modules/.corvalindo-lock.sha256
soma=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f "$marca" ] || [ "$(cat "$marca")" != "$soma" ]; then
  npm ci --no-audit --no-fund
  echo "$soma" > "$marca"
fi
