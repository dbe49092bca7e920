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
source "$(dirname "$0")/voucher-job.sh"

# $1: the output option (bwp, pdf, xlsx, csv). Prints "CPU-seconds peak-KB".
run() {
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$bwreport" render "$work/A416.bwt" \
        --db "$work/data.db" --dataset "bwkDBDataset1=select * from danwei" \
        "--$1" "$work/out.$1" >/dev/null
    read -r user system peak <"$work/time"
    echo "$(echo "$user + $system" | bc -l) $peak"
}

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
