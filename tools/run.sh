#!/usr/bin/env bash
# Installs what is missing, builds Vellora and starts it.
#   tools/run.sh                      build into build/ and start build/app/vellora
#   tools/run.sh --build-only [DIR]   only configure and build, into DIR (default build/)
# The build holds only what the application needs: no tests, no benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."

start=yes
folder=build
if [ "${1:-}" = "--build-only" ]; then
  start=no
  folder=${2:-build}
elif [ $# -gt 0 ]; then
  echo "usage: tools/run.sh [--build-only [FOLDER]]" >&2
  exit 2
fi

tools/install-deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLORA_BUILD_TESTS=OFF -DVELLORA_BUILD_BENCH=OFF -DVELLORA_FUZZ=OFF "${launcher[@]}" >/dev/null
cmake --build "$folder" --target vellora
[ "$start" = yes ] || exit 0
exec "$folder/app/vellora"
