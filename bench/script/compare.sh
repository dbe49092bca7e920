#!/bin/sh
# Times each benchmark program through "bwreport script run" (ZuruzaRozuzo and JScript) beside
# the same program in lua5.4 and duk, and prints the time ratios.
# Usage: bench/script/compare.sh BWREPORT   (a Release build of bwreport)
# Needs the interpreters of Debian's lua5.4 and duktape packages (apt-get install lua5.4 duktape).
set -eu
bwreport=${1:?usage: compare.sh PATH/TO/bwreport}
dir=$(cd "$(dirname "$0")/programs" && pwd)

seconds() { # best of three wall-clock runs of a command, in seconds
    best=
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        "$@" > /dev/null
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

printf '%-8s %9s %9s %9s %9s %10s %10s\n' program pas js lua duk pas/lua js/duk
for p in loop float strings fib calls arrays; do
    pas=$(seconds "$bwreport" script run "$dir/$p.pas")
    js=$(seconds "$bwreport" script run "$dir/$p.js")
    lua=$(seconds lua5.4 "$dir/$p.lua")
    duk=$(seconds duk "$dir/$p.duk.js")
    printf '%-8s %9.3f %9.3f %9.3f %9.3f %10.2f %10.2f\n' "$p" "$pas" "$js" "$lua" "$duk" \
        "$(echo "$pas / $lua" | bc -l)" "$(echo "$js / $duk" | bc -l)"
done
