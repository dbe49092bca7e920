#!/bin/bash
# The table exports against the PDF: prepares the voucher template over N records of an SQLite
# file and writes it as PDF, as a spreadsheet (.xlsx) and as CSV (bwreport render --pdf, --xlsx,
# --csv). Prints each output's median CPU time (user + system) over RUNS runs, its peak memory
# and size, and the ratios to the PDF; the spreadsheet and CSV should take no more CPU than the
# PDF. A run without export (--bwp) shows what preparing alone costs.
#
#   bash bench/voucher/export-compare.sh BUILD_DIR [N] [RUNS]     (BUILD_DIR: a Release build)
# Needs fonts-arphic-uming, fonts-liberation2, bc and time (Debian packages).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:?a Release build folder}"
count="${2:-100000}"
runs="${3:-3}"
bwreport="$build/src/app/bwreport/bwreport"
python=/usr/bin/python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$python" "$root/bench/voucher/make_records.py" "$work/data.db" "$count"
# The vouchers as the window fills them (the same goods and validity as compare.sh).
"$python" "$root/bench/voucher/fill_template.py" "$root/data/voucher/A416.bwt" "$work/A416.bwt" \
    "可口可乐 2瓶|雪碧 2瓶|芬达 2瓶|矿泉水 4瓶|方便面 2包|饼干 1盒|糖果 1袋" "2026年12月31日"

# $1: the output option (bwp, pdf, xlsx, csv). Prints "CPU-seconds peak-KB".
run() {
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$bwreport" render "$work/A416.bwt" \
        --db "$work/data.db" --dataset "bwkDBDataset1=select * from danwei" \
        "--$1" "$work/out.$1" >/dev/null
    read -r user system peak <"$work/time"
    echo "$(echo "$user + $system" | bc -l) $peak"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "records: $count (+1 sample), runs: $runs"
declare -A cpu
for format in bwp pdf xlsx csv; do
    times=() peak=0
    for ((i = 0; i < runs; i++)); do
        read -r seconds kb < <(run "$format")
        times+=("$seconds")
        peak=$kb
    done
    cpu[$format]=$(printf '%s\n' "${times[@]}" | median)
    printf '%-5s CPU %7.2f s   peak %8s KB   size %10s bytes\n' "$format" "${cpu[$format]}" \
        "$peak" "$(stat -c %s "$work/out.$format")"
done
for format in xlsx csv; do
    echo "CPU ratio, $format / pdf: $(echo "${cpu[$format]} / ${cpu[pdf]}" | bc -l | cut -c1-5)"
done
