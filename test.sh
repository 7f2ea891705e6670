#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build and its Debian package, then the whole
# suite again under AddressSanitizer + UndefinedBehaviorSanitizer, then a short run of each fuzzer. Exits non-zero
# on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== build (Release)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
echo "== tests (Release)"
ctest --test-dir build -j "$jobs" --timeout 300
echo "== Debian package (Release)"
./scripts/check-package.sh build

echo "== build (ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUBIVEX_SANITIZE=ON -DNUBIVEX_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
echo "== tests (ASan + UBSan)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan -j "$jobs" --timeout 600
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

echo "== fuzzers (short runs)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBIVEX_GUI=OFF \
  -DNUBIVEX_TESTS=OFF -DNUBIVEX_BENCH=OFF -DNUBIVEX_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs"
seconds=${NUBIVEX_FUZZ_SECONDS:-5}
shopt -s nullglob
for f in build-fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "-- $name (${seconds}s)"
  "$f" -max_total_time="$seconds" -print_final_stats=0 "$corpus" "${seeds[@]}" 2>"build-fuzz/$name.log" ||
    { tail -40 "build-fuzz/$name.log"; exit 1; }
done
echo "== all tests passed"
