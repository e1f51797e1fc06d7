#!/usr/bin/env bash
# Installs what is missing, builds Vellora and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORA_BUILD_TESTS=OFF >/dev/null
cmake --build build --target vellora
exec build/app/vellora
