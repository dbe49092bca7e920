#!/bin/bash
# The voucher benchmark: prepares the voucher template over N records of an SQLite file and saves
# the prepared report (bwreport render --bwp) and writes the PDF (--pdf), beside a ReportLab
# script writing the same vouchers to a PDF. Prints each side's median CPU time (user + system)
# over RUNS runs taken side by side, the ratios, and the peak memory of each (ours with and
# without the engine's file cache).
#
#   bash bench/voucher/compare.sh BUILD_DIR [N] [RUNS]     (BUILD_DIR: a Release build)
# Needs python3-reportlab, fonts-arphic-uming, fonts-liberation2, bc and time (Debian packages).
set -euo pipefail
source "$(dirname "$0")/voucher-job.sh"

# $1: the engine's file cache: a memory limit in MB, or "off"; $2: the output, bwp or pdf.
ours() {
    local cache=()
    [ "$1" = off ] || cache=(--file-cache "$1")
    "$bwreport" render "$work/A416.bwt" --db "$work/data.db" "${cache[@]}" \
        --dataset "bwkDBDataset1=select * from danwei" "--${2:-bwp}" "$work/out.${2:-bwp}" >/dev/null
}
reference() {
    "$python" "$root/bench/voucher/reportlab_vouchers.py" "$work/data.db" "$work/out.pdf" \
        "$goods" "$validity"
}
# Runs a command and prints "CPU-seconds peak-KB" (user + system time, maximum resident size).
measure() {
    local out
    out=$(/usr/bin/time -f "%U %S %M" "$@" 2>&1 >/dev/null | tail -1)
    echo "$out" | awk '{printf "%.2f %d\n", $1 + $2, $3}'
}

ourCpu=() pdfCpu=() refCpu=()
for ((i = 0; i < runs; i++)); do
    # One run of each side after the other, so both see the same machine.
    read -r c p < <(measure bash -c "$(declare -f ours); work=$work bwreport=$bwreport; ours 10"); ourCpu+=("$c"); ourPeak=$p
    read -r c p < <(measure bash -c "$(declare -f ours); work=$work bwreport=$bwreport; ours 10 pdf"); pdfCpu+=("$c"); pdfPeak=$p
    read -r c p < <(measure bash -c "$(declare -f reference); root=$root work=$work python=$python goods='$goods' validity='$validity'; reference"); refCpu+=("$c"); refPeak=$p
done
ourMedian=$(printf '%s\n' "${ourCpu[@]}" | median)
pdfMedian=$(printf '%s\n' "${pdfCpu[@]}" | median)
refMedian=$(printf '%s\n' "${refCpu[@]}" | median)
read -r offCpu offPeak < <(measure bash -c "$(declare -f ours); work=$work bwreport=$bwreport; ours off")
echo "records: $count (+1 sample), runs: $runs, CPU time (user + system), median"
printf 'ours, prepared report (file cache on):  %.2f s   peak %s KB\n' "$ourMedian" "$ourPeak"
printf 'ours, prepared report (file cache off): %.2f s   peak %s KB\n' "$offCpu" "$offPeak"
printf 'ours to PDF (file cache on):            %.2f s   peak %s KB\n' "$pdfMedian" "$pdfPeak"
printf 'ReportLab to PDF:                       %.2f s   peak %s KB\n' "$refMedian" "$refPeak"
echo "ratio, prepared report (ours / ReportLab): $(echo "$ourMedian / $refMedian" | bc -l | cut -c1-5)"
echo "ratio, PDF (ours / ReportLab): $(echo "$pdfMedian / $refMedian" | bc -l | cut -c1-5)"
echo "$("$bwreport" render "$work/A416.bwt" --db "$work/data.db" --dataset "bwkDBDataset1=select * from danwei" --bwp "$work/out.bwp")"
