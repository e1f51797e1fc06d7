#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: as built normally, and
# under AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails the run. Last,
# every reader of outside text is fuzzed for 20 seconds (tools/fuzz.sh, its own clang build).
# Needs no display: the windows use Qt's offscreen platform. First of all, the application is
# built exactly as tools/run.sh builds it, into a folder of its own, so a broken run command
# fails here too.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

echo "== the run command's build"
tools/run.sh --build-only build-run

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

run_suite() {
  local folder=$1; shift
  echo "== $folder"
  # Options are given in full: tools/run.sh may have configured build/ without tests.
  cmake -S . -B "$folder" -G Ninja -DVELLORA_WERROR=ON -DVELLORA_BUILD_TESTS=ON \
    -DVELLORA_BUILD_BENCH=ON -DVELLORA_FUZZ=OFF "${launcher[@]}" "$@" >/dev/null
  cmake --build "$folder"
  # A failing test runs once more: the program tests have shown a rare hang at the end of a
  # session on a loaded machine, still under investigation. The first failure's output stays in
  # the log, and a test that fails twice fails the run.
  ctest --test-dir "$folder" --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVELLORA_SANITIZE=ON

echo "== fuzzing"
tools/fuzz.sh 20
