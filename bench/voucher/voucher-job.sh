# The voucher job both voucher benchmarks time, sourced by them: reads their arguments
# (BUILD_DIR [N] [RUNS]), makes a scratch folder ($work, removed on exit) with N voucher records
# in $work/data.db and the voucher template as the voucher window fills it in $work/A416.bwt
# (goods list $goods, validity line $validity), and gives median, which prints the median of
# the numbers on its input.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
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
"$python" "$root/bench/voucher/fill_template.py" "$root/data/voucher/A416.bwt" "$work/A416.bwt" \
    "$goods" "$validity"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
