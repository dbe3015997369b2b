#!/usr/bin/env bash
# Runs every test of the suite: web logic, pages in chromium, native unit
# tests, and the four programs under Xvfb. Installs what it needs first.
set -uo pipefail
cd "$(dirname "$0")/.."

echo "== núcleos: $(nproc) em uso, de $(nproc --all) da máquina"
inicio_geral=$SECONDS

bash scripts/setup.sh || exit 1

falhas=()
etapa() {
  local nome=$1; shift
  echo "== $nome"
  local inicio=$SECONDS
  if ! "$@"; then falhas+=("$nome"); fi
  echo "== $nome: $((SECONDS - inicio)) s"
}

etapa "build web" npm run -s build:web

# The native build needs only dist/web: it compiles beside the logic and page
# tests, at a lower priority, filling the time they spend waiting on pages.
nativo=""
if [ -f CMakeLists.txt ]; then
  nativo=$(mktemp -d)
  ( inicio=$SECONDS
    CORVALINDO_SEM_DEPURACAO=1 nice -n 10 bash scripts/build-native.sh > "$nativo/log" 2>&1
    echo $? > "$nativo/status"
    echo $((SECONDS - inicio)) > "$nativo/segundos" ) &
  echo "== build nativo: começou ao lado dos testes (registro em $nativo/log)"
fi

etapa "testes de lógica (node)" node scripts/run-node-tests.js
etapa "testes de página (chromium)" node scripts/run-node-tests.js .browser.test.js

if [ -n "$nativo" ]; then
  echo "== build nativo: esperando"
  espera=$SECONDS
  wait
  echo "== build nativo: $(cat "$nativo/segundos") s ($((SECONDS - espera)) s de espera depois dos testes)"
  if [ "$(cat "$nativo/status")" != 0 ]; then
    tail -n 80 "$nativo/log"
    falhas+=("build nativo")
  fi
  rm -rf "$nativo"
  etapa "testes nativos (ctest)" ctest --test-dir build --output-on-failure -j "$(nproc)"
  # Each host file gets an Xvfb display of its own from the runner.
  etapa "testes do programa (Xvfb)" node scripts/run-node-tests.js .host.test.js
fi

echo "== tudo: $((SECONDS - inicio_geral)) s"
if [ ${#falhas[@]} -gt 0 ]; then
  echo "falharam: ${falhas[*]}"
  exit 1
fi
echo "todas as etapas passaram"
