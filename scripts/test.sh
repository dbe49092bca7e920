#!/bin/bash
# Installs what is needed, builds the test suite and the fuzz targets in one build (clang with
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage instrumentation), runs
# every fuzz target for a short smoke run and then every test, two at a time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root"
# Line tables are all the debug information the sanitizers' reports need (file and line of every
# frame), and they cost far less to compile and link than full debug information. Precompiled
# Qt and GoogleTest headers halve the compile time of the large libraries and test programs.
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DBW_FUZZ=ON \
    -DBW_BENCH=ON -DBW_PRECOMPILED_HEADERS=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
cmake --build "$root/build/test"
# Every fuzz target for a short smoke run, two at a time; scripts/fuzz.sh runs them for hours too.
bash "$root/scripts/fuzz.sh" --build "$root/build/test" --jobs 2 --seconds "${BW_FUZZ_SECONDS:-60}"
cd "$root/build/test"
# The test programs raise their stack limit themselves by starting again; raising it here once
# spares each of the several hundred test runs that second start.
ulimit -s 65536 2>/dev/null || true
# Leak detection is on (AddressSanitizer's default, said here so it stays so). A run that finds
# no tests fails.
ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 1200 \
    --no-tests=error -j2
