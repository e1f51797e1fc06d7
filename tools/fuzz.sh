#!/usr/bin/env bash
# tools/fuzz.sh [SECONDS [READER...]]: builds the libFuzzer targets with clang (build-fuzz/) and
# runs each reader of outside text, or only the READERs named, for SECONDS seconds (default 600).
# New inputs go to build-fuzz/corpus/<reader>/, which is searched first; the seed folders after
# it are only read. A crash or a slow input fails the run and is
# left in build-fuzz/artifacts/<reader>/: fix it and keep it in fuzz/regressions/<reader>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
only=("$@")
folder=build-fuzz
corpus=../shared/corpus

# Warnings are the normal builds' business (they turn them into errors); this one only fuzzes.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$folder" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLORA_FUZZ=ON -DVELLORA_WERROR=OFF -DVELLORA_BUILD_TESTS=OFF -DVELLORA_BUILD_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$folder" --target fuzz_targets

# The seeds of each reader: our own samples and fixtures, and the real-world corpus when present.
seeds_for() {
  case $1 in
    link_recognition|command_line|history_store|thumbnail) echo "fuzz/seeds/$1" ;;
    ini_document) echo "resources/Languages" ;;
    watch_page|line_cutter|progress_lines) echo "$corpus" ;;
    second_site_page|update_descriptor) echo "fuzz/seeds/$1" ;;
    format_listing) echo "tests/fixtures/listings $corpus" ;;
  esac
}

# Watch pages are up to a megabyte; every other kind of input is small.
max_len_for() {
  case $1 in
    watch_page) echo 1048576 ;;
    *) echo 65536 ;;
  esac
}

failed=()
for program in "$folder"/fuzz/fuzz_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  reader=${program##*/fuzz_}
  [ ${#only[@]} -eq 0 ] || [[ " ${only[*]} " == *" $reader "* ]] || continue
  scratch=$folder/corpus/$reader
  artifacts=$folder/artifacts/$reader
  mkdir -p "$scratch" "$artifacts"
  seeds=()
  for seed in $(seeds_for "$reader"); do
    [ -d "$seed" ] && seeds+=("$seed")
    [ -d "$seed" ] || [ "${CI:-}" != true ] || { echo "missing seed folder $seed" >&2; exit 1; }
  done
  regressions=fuzz/regressions/$reader
  [ -d "$regressions" ] && seeds+=("$regressions")
  echo "== fuzz $reader for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0 \
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len_for "$reader")" \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$scratch" "${seeds[@]}" \
      >"$artifacts/log.txt" 2>&1; then
    failed+=("$reader")
    tail -n 60 "$artifacts/log.txt"
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+.*DONE)' "$artifacts/log.txt" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
