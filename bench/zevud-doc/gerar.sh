#!/usr/bin/env bash
# Makes the benchmark's documents: trinta-paginas.docx (gerar-docx.js) and
# LibreOffice's Word 97 export of it and of ../zevud-paginas/cem-paginas.docx.
# Not run in CI: run it by hand (needs libreoffice-writer), commit the files.
set -euo pipefail
aqui="$(cd "$(dirname "$0")" && pwd)"
temp="$(mktemp -d)"
trap 'rm -rf "$temp"' EXIT
node "$aqui/gerar-docx.js" "$aqui/trinta-paginas.docx"
soffice --headless "-env:UserInstallation=file://$temp/perfil" --convert-to 'doc:MS Word 97' --outdir "$aqui" \
  "$aqui/trinta-paginas.docx" "$aqui/../zevud-paginas/cem-paginas.docx" >/dev/null
ls -l "$aqui"
