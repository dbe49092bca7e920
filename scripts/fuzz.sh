#!/bin/bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a while, seeded from the project's fixtures.
#
#   bash scripts/fuzz.sh                       every target for 60 seconds (the test command's
#                                              smoke run); the corpora live in a temporary folder
#   bash scripts/fuzz.sh --seconds 14400 --corpus DIR [--seed N] [TARGET...]
#                                              long runs that keep their corpora in DIR/TARGET
#                                              (the seed is 1 unless given, so a smoke run
#                                              retraces the same inputs)
#   --build DIR                                the targets of a build folder configured with
#                                              -DBW_FUZZ=ON (the test command's); without it,
#                                              build/fuzz, configured here
#   --jobs N                                   N targets at a time (default 1)
#
# A crash leaves its input in the current folder (crash-*) and exits non-zero.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=60
corpus=""
seed=1
build=""
jobs=1
targets=()
while (($#)); do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --seconds=*) seconds="${1#*=}"; shift ;;
    --corpus) corpus="$2"; shift 2 ;;
    --corpus=*) corpus="${1#*=}"; shift ;;
    --seed) seed="$2"; shift 2 ;;
    --seed=*) seed="${1#*=}"; shift ;;
    --build) build="$2"; shift 2 ;;
    --build=*) build="${1#*=}"; shift ;;
    --jobs) jobs="$2"; shift 2 ;;
    --jobs=*) jobs="${1#*=}"; shift ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
    esac
done
((${#targets[@]})) || targets=(template ini script scriptxml prepared engine)

export CCACHE_BASEDIR="$root"
if [ -z "$build" ]; then
    build="$root/build/fuzz"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
        -DBW_FUZZ=ON -DBW_TESTS=OFF -DBW_BENCH=OFF >/dev/null
elif ! grep -qx 'BW_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "$build is no build folder configured with -DBW_FUZZ=ON" >&2
    exit 2
fi
cmake --build "$build" --target fuzz_dictionary $(printf 'fuzz_%s ' "${targets[@]}")

work="$(mktemp -d)"
declare -A running=() # the targets running, by process id
trap 'kill "${!running[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$build/tests/fuzz/fuzz_dictionary" >"$work/template.dict"

# The seeds of each target: the project's own files of that kind.
seeds() {
    case "$1" in
    template) echo "$root/tests/fuzz/seeds/template" ;;
    ini) echo "$root/tests/fuzz/seeds/ini" ;;
    prepared) echo "$root/tests/fuzz/seeds/prepared" ;;
    engine) echo "$root/tests/fuzz/seeds/template" "$root/data/voucher/A416.bwt" ;;
    script) echo "$root/bench/script/programs" "$root/tests/script/fixtures/programs" ;;
    scriptxml) echo "$root/data/grammars" "$root/data/resources/library.xml" ;;
    esac
}

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
# Starts one target in the background; its output goes to its log.
start() {
    local target="$1" dir="${corpus:+$corpus/$1}"
    dir="${dir:-$work/corpus-$target}"
    mkdir -p "$dir"
    for source in $(seeds "$target"); do
        if [ -d "$source" ]; then cp -n "$source"/* "$dir"/ 2>/dev/null || true; else cp -n "$source" "$dir"/; fi
    done
    local options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536
                   -seed="$seed" -print_final_stats=1)
    case "$target" in template | prepared | engine) options+=(-dict="$work/template.dict") ;; esac
    echo "== fuzz_$target for ${seconds}s ($(ls "$dir" | wc -l) inputs to start from)"
    "$build/tests/fuzz/fuzz_$target" "${options[@]}" "$dir" 2>"$work/$target.log" &
    running[$!]="$target"
}

# Waits for one running target and says how it went.
failed=()
finish() {
    local pid status=0
    wait -n -p pid || status=$?
    local target="${running[$pid]}"
    unset "running[$pid]"
    if ((status)); then
        tail -n 60 "$work/$target.log"
        echo "fuzz_$target failed: see the crash input above"
        failed+=("$target")
    else
        echo "== fuzz_$target done"
        grep -E "^stat::number_of_executed_units|^Done" "$work/$target.log" || true
    fi
}

for target in "${targets[@]}"; do
    while ((${#running[@]} >= jobs)); do finish; done
    start "$target"
done
while ((${#running[@]})); do finish; done
if ((${#failed[@]})); then
    echo "failed: ${failed[*]}"
    exit 1
fi
