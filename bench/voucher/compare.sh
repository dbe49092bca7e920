#!/bin/bash
# The voucher benchmark: prepares the voucher template over N records of an SQLite file and saves
# the prepared report (bwreport render --bwp) and writes the PDF (--pdf), beside a ReportLab
# script writing the same vouchers to a PDF. Prints each side's median wall time over RUNS runs,
# the ratios, and the peak memory of one run of each (ours with and without the engine's file
# cache).
#
#   bash bench/voucher/compare.sh BUILD_DIR [N] [RUNS]     (BUILD_DIR: a Release build)
# Needs python3-reportlab, fonts-arphic-uming, fonts-liberation2, bc and time (Debian packages).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:?a Release build folder}"
count="${2:-100000}"
runs="${3:-3}"
bwreport="$build/src/app/bwreport/bwreport"
python=/usr/bin/python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

goods="可口可乐 2瓶|雪碧 2瓶|芬达 2瓶|矿泉水 4瓶|方便面 2包|饼干 1盒|糖果 1袋"
validity="2026年12月31日"
"$python" "$root/bench/voucher/make_records.py" "$work/data.db" "$count"
# The template as the voucher window fills it: the goods list and the validity line.
"$python" "$root/bench/voucher/fill_template.py" "$root/data/voucher/A416.bwt" "$work/A416.bwt" \
    "$goods" "$validity"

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
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { local s e; s=$(date +%s.%N); "$@"; e=$(date +%s.%N); echo "$e - $s" | bc -l; }

ourTimes=() pdfTimes=() refTimes=()
for ((i = 0; i < runs; i++)); do
    ourTimes+=("$(seconds ours 10)")
    pdfTimes+=("$(seconds ours 10 pdf)")
    refTimes+=("$(seconds reference)")
done
ourMedian=$(printf '%s\n' "${ourTimes[@]}" | median)
pdfMedian=$(printf '%s\n' "${pdfTimes[@]}" | median)
refMedian=$(printf '%s\n' "${refTimes[@]}" | median)
peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; }
echo "records: $count (+1 sample), runs: $runs"
printf 'ours (file cache on):  %.2f s   peak %s KB\n' "$ourMedian" "$(peak bash -c "$(declare -f ours); work=$work bwreport=$bwreport; ours 10")"
printf 'ours (file cache off): %.2f s   peak %s KB\n' "$(seconds ours off)" "$(peak bash -c "$(declare -f ours); work=$work bwreport=$bwreport; ours off")"
printf 'ReportLab:             %.2f s   peak %s KB\n' "$refMedian" "$(peak bash -c "$(declare -f reference); root=$root work=$work python=$python goods='$goods' validity='$validity'; reference")"
printf 'ours to PDF:            %.2f s   peak %s KB\n' "$pdfMedian" "$(peak bash -c "$(declare -f ours); work=$work bwreport=$bwreport; ours 10 pdf")"
echo "ratio, prepared report (ours / ReportLab): $(echo "$ourMedian / $refMedian" | bc -l | cut -c1-5)"
echo "ratio, PDF (ours / ReportLab): $(echo "$pdfMedian / $refMedian" | bc -l | cut -c1-5)"
echo "$("$bwreport" render "$work/A416.bwt" --db "$work/data.db" --dataset "bwkDBDataset1=select * from danwei" --bwp "$work/out.bwp")"
