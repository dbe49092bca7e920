#!/bin/bash
# Installs what is needed, builds the test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBW_SANITIZE=ON -DBW_BENCH=ON
cmake --build "$root/build/test"
# Every fuzz target for a short smoke run; scripts/fuzz.sh runs them for hours too.
bash "$root/scripts/fuzz.sh" --seconds "${BW_FUZZ_SECONDS:-60}"
cd "$root/build/test"
# Leak detection is on (AddressSanitizer's default, said here so it stays so). A run that finds
# no tests fails.
ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 1200 \
    --no-tests=error
