#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: a g++ Release build with its tests,
# the headless smoke run and an install check, then a clang build of the whole tree under the address
# and undefined-behaviour sanitizers that runs the same tests again and a bounded libFuzzer run of
# every reader of outside input.
# VK_SKIP_SANITIZE=1 skips the sanitizer tests, VK_SKIP_FUZZ=1 the fuzzing (quicker local runs).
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

stage "install: cmake --install into a scratch prefix, then the installed game"
prefix=$(mktemp -d)
cmake --install build --prefix "$prefix" >/dev/null
for f in bin/varnoketh bin/varnoketh-services share/varnoketh/data/build.json \
         share/applications/varnoketh.desktop share/icons/hicolor/128x128/apps/varnoketh.png; do
  [ -e "$prefix/$f" ] || { echo "install: $f is missing"; exit 1; }
done
smoke_home=$(mktemp -d)
"$prefix/bin/varnoketh" --headless --frames 60 --user-dir "$smoke_home"
rm -rf "$prefix" "$smoke_home"

if [ "${VK_SKIP_SANITIZE:-0}" != "1" ] || [ "${VK_SKIP_FUZZ:-0}" != "1" ]; then
  # One clang build serves both the sanitizer tests and the fuzzers: every library is instrumented
  # for the address and undefined-behaviour sanitizers (and for coverage), the tests and the window
  # front end are built too, so the whole tree compiles with clang as well as with g++. -O1 with
  # line tables keeps the build quick and the reports readable.
  make_room build
  stage "build (clang, address + undefined sanitizers: the whole tree and the fuzz targets)"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
    -DVK_BUILD_FUZZERS=ON -DVK_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs"
fi
if [ "${VK_SKIP_SANITIZE:-0}" != "1" ]; then
  stage "tests under sanitizers"
  # intercept_tls_get_addr=0: the leak checker's reading of glibc's dynamic TLS misjudges the
  # header when a block happens to start at a certain page offset, and its tracer then crashes
  # after a test has passed (google/sanitizers#1322); the GL driver's TLS made the window tests hit it.
  ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
fi
if [ "${VK_SKIP_FUZZ:-0}" != "1" ]; then
  # The readers of what arrives from outside, each fuzzed for a bounded time from its seed corpus
  # (VK_FUZZ_SECONDS each, default 12).
  stage "fuzz (libFuzzer)"
  # target:corpus[:extra options]. The game's commands may be as long as the layer's largest message.
  for entry in inventory_text:items/fuzz/corpus/inventory_text \
               equipment_text:items/fuzz/corpus/equipment_text \
               save_text:persistence/fuzz/corpus/save_text \
               scene_data:app/fuzz/corpus/scene_data \
               settings_file:app/fuzz/corpus/settings_file \
               rich_text:engine/ui/fuzz/corpus/rich_text \
               model_data:engine/render/fuzz/corpus/model_data \
               net_packets:engine/net/fuzz/corpus/net_packets \
               transport_receive:engine/net/fuzz/corpus/transport_receive \
               game_commands:network/fuzz/corpus/game_commands:-max_len=204800 \
               player_list_text:network/fuzz/corpus/player_list_text \
               services_requests:engine/services/fuzz/corpus/services_requests \
               services_answers:engine/services/fuzz/corpus/services_answers \
               character_list:persistence/fuzz/corpus/character_list \
               scene_save_text:persistence/fuzz/corpus/scene_save_text; do
    IFS=: read -r target corpus extra <<<"$entry"
    work=$(mktemp -d)
    log="$work.log"
    echo "-- fuzz_$target"
    # A finding fails the stage with the fuzzer's report; its input is kept as ./crash-* (or leak-*,
    # timeout-*) to reproduce it: ./build-fuzz/fuzz/fuzz_$target ./crash-...
    # shellcheck disable=SC2086  # extra holds options, split on purpose
    if ! ./build-fuzz/fuzz/fuzz_$target -max_total_time="${VK_FUZZ_SECONDS:-12}" -print_final_stats=1 $extra \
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
