#!/usr/bin/env bash
# Runs every test of the suite: web logic, pages in chromium, native unit
# tests, and the four programs under Xvfb. Installs what it needs first.
set -uo pipefail
cd "$(dirname "$0")/.."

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
etapa "testes de lógica (node)" node scripts/run-node-tests.js
etapa "testes de página (chromium)" node scripts/run-node-tests.js .browser.test.js
if [ -f CMakeLists.txt ]; then
  etapa "build nativo" bash scripts/build-native.sh
  etapa "testes nativos (ctest)" ctest --test-dir build --output-on-failure -j "$(nproc)"
  etapa "testes do programa (Xvfb)" xvfb-run -a -s '-screen 0 1600x1000x24' node scripts/run-node-tests.js .host.test.js
fi

if [ ${#falhas[@]} -gt 0 ]; then
  echo "falharam: ${falhas[*]}"
  exit 1
fi
echo "todas as etapas passaram"
