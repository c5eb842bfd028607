#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: a normal build, the headless smoke
# run, the same tests under the address and undefined-behaviour sanitizers, then a clang build of the
# whole game with a bounded libFuzzer run of every reader of outside input.
# VK_SKIP_SANITIZE=1 skips the sanitizer pass (quicker local runs).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
echo "== disk: $(df -h . | awk 'NR==2 {print $4 " free of " $2}')"
started=$SECONDS
# Each stage's heading says how far into the run it starts, so a slow stage shows in the log.
stage() { echo "== $1 (at $(( (SECONDS - started) / 60 ))m$(( (SECONDS - started) % 60 ))s)"; }
# On a machine short of disk, a stage that has passed gives its build folder back before the next
# one starts (a sanitizer build alone takes a few GB). VK_MIN_FREE_GB sets the threshold.
make_room() {
  local free_kb
  free_kb=$(df -Pk . | awk 'NR==2 {print $4}')
  if [ "$free_kb" -lt $(( ${VK_MIN_FREE_GB:-8} * 1024 * 1024 )) ] && [ -d "$1" ]; then
    echo "== low on disk ($(( free_kb / 1024 )) MB free): removing $1, which has passed"
    rm -rf "$1"
  fi
}

stage "build (Release)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
stage "tests"
ctest --test-dir build --output-on-failure -j "$jobs"

stage "smoke: varnoketh --headless --frames 300"
smoke_home=$(mktemp -d)
./build/bin/varnoketh --headless --frames 300 --user-dir "$smoke_home"
rm -rf "$smoke_home"

stage "soak: a host and 8 bot processes on loopback for 2 minutes"
./scripts/soak.sh --minutes 2

if [ "${VK_SKIP_SANITIZE:-0}" != "1" ]; then
  make_room build
  stage "build (address + undefined sanitizers)"
  # Line tables only (-g1): the sanitizers' reports keep their file:line, the build stays small.
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVK_SANITIZE=ON \
    -DVK_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build build-asan -j "$jobs"
  stage "tests under sanitizers"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j "$jobs"
fi
if [ "${VK_SKIP_FUZZ:-0}" != "1" ]; then
  # The readers of what arrives from outside, each fuzzed for a bounded time from its seed corpus
  # (VK_FUZZ_SECONDS each, default 20). The same clang build compiles the whole game, the executable
  # and the services too, so what clang rejects cannot come back unnoticed.
  make_room build-asan
  stage "build (clang: the whole game and the fuzz targets)"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK_BUILD_FUZZERS=ON \
    -DVK_BUILD_TESTS=OFF -DVK_BUILD_BENCHMARKS=OFF -DVK_BUILD_WINDOW=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs"
  stage "fuzz (libFuzzer)"
  # target:corpus[:extra options]. The game's commands may be as long as the layer's largest message.
  for entry in inventory_text:items/fuzz/corpus/inventory_text \
               equipment_text:items/fuzz/corpus/equipment_text \
               save_text:persistence/fuzz/corpus/save_text \
               scene_data:app/fuzz/corpus/scene_data \
               settings_file:app/fuzz/corpus/settings_file \
               rich_text:engine/ui/fuzz/corpus/rich_text \
               net_packets:engine/net/fuzz/corpus/net_packets \
               transport_receive:engine/net/fuzz/corpus/transport_receive \
               game_commands:network/fuzz/corpus/game_commands:-max_len=204800 \
               services_requests:engine/services/fuzz/corpus/services_requests \
               services_answers:engine/services/fuzz/corpus/services_answers \
               character_list:persistence/fuzz/corpus/character_list; do
    IFS=: read -r target corpus extra <<<"$entry"
    work=$(mktemp -d)
    log="$work.log"
    echo "-- fuzz_$target"
    # A finding fails the stage with the fuzzer's report; its input is kept as ./crash-* (or leak-*,
    # timeout-*) to reproduce it: ./build-fuzz/fuzz/fuzz_$target ./crash-...
    # shellcheck disable=SC2086  # extra holds options, split on purpose
    if ! ./build-fuzz/fuzz/fuzz_$target -max_total_time="${VK_FUZZ_SECONDS:-20}" -print_final_stats=1 $extra \
      "$work" "$corpus" >"$log" 2>&1; then
      tail -n 80 "$log"
      rm -rf "$work" "$log"
      exit 1
    fi
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || tail -n 4 "$log"
    rm -rf "$work" "$log"
  done
fi
stage "all tests passed"
