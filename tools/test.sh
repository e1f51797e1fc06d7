#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: as built normally, and
# under AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails the run. Last,
# every reader of outside text is fuzzed for 20 seconds (tools/fuzz.sh, its own clang build).
# Needs no display: the windows use Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

run_suite() {
  local folder=$1; shift
  echo "== $folder"
  cmake -S . -B "$folder" -G Ninja -DVELLORA_WERROR=ON "$@" >/dev/null
  cmake --build "$folder"
  ctest --test-dir "$folder" --output-on-failure -j "$jobs" --timeout 600
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVELLORA_SANITIZE=ON

echo "== fuzzing"
tools/fuzz.sh 20
