#!/bin/bash
# Runs each benchmark program through "bwreport script run" (ZuruzaRozuzo and JScript) beside
# the same program in lua5.4 and duk, and prints the ratios: ZuruzaRozuzo against Lua, JScript
# against ZuruzaRozuzo and against duktape.
# Usage: bench/script/compare.sh [--callgrind] BWREPORT   (a Release build of bwreport)
#   default      CPU time (user + system, to the millisecond), best of five runs, in seconds
#   --callgrind  instruction counts under valgrind's callgrind (stable on a loaded machine)
# Needs the interpreters of Debian's lua5.4 and duktape packages (apt-get install lua5.4 duktape),
# bc, and valgrind for --callgrind.
set -eu
mode=cpu
if [ "${1:-}" = --callgrind ]; then
    mode=callgrind
    shift
fi
bwreport=${1:?usage: compare.sh [--callgrind] PATH/TO/bwreport}
dir=$(cd "$(dirname "$0")/programs" && pwd)

cost() { # the run's cost: best CPU seconds of three runs, or its instruction count
    if [ "$mode" = callgrind ]; then
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 > /dev/null |
            sed -n 's/.*Collected : *//p'
        return
    fi
    best=
    for _ in 1 2 3 4 5; do
        # bash's time keyword reads the CPU times to the millisecond (GNU time rounds to 10 ms,
        # which reads as zero for the shorter programs).
        t=$( { TIMEFORMAT='%3U %3S'; time "$@" > /dev/null 2>&1; } 2>&1 | tail -n 1 |
            awk '{print $1 + $2}')
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

ratio() { # a zero divisor (a run too short to measure) gives no ratio
    if [ "$(echo "$2 == 0" | bc -l)" = 1 ]; then echo 0; else echo "$1 / $2" | bc -l; fi
}

printf '%-8s %12s %12s %12s %12s %8s %8s %8s\n' program zr js lua duk zr/lua js/zr js/duk
for p in loop float strings fib calls arrays; do
    zr=$(cost "$bwreport" script run "$dir/$p.pas")
    js=$(cost "$bwreport" script run "$dir/$p.js")
    lua=$(cost lua5.4 "$dir/$p.lua")
    duk=$(cost duk "$dir/$p.duk.js")
    printf '%-8s %12s %12s %12s %12s %8.2f %8.2f %8.2f\n' "$p" "$zr" "$js" "$lua" "$duk" \
        "$(ratio "$zr" "$lua")" "$(ratio "$js" "$zr")" "$(ratio "$js" "$duk")"
done
# Start-up: an empty program.
empty=$(mktemp --suffix=.pas)
printf 'begin\nend.\n' > "$empty"
printf 'start-up (empty program): %s\n' "$(cost "$bwreport" script run "$empty")"
rm -f "$empty"
