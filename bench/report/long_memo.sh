#!/bin/bash
# A stretched memo of LINES lines of 100 characters (each wrapped into three) split over pages:
# prepares it (bwreport render --bwp) and prints the CPU time and peak memory of the run, per
# character too.
# Splitting and measuring a memo should cost time and memory in proportion to its text.
#
#   bash bench/report/long_memo.sh BUILD_DIR [LINES]     (BUILD_DIR: a Release build)
# Needs python3 and time (Debian packages).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:?a Release build folder}"
lines="${2:-65536}"
bwreport="$build/src/app/bwreport/bwreport"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/memo.bwt" "$lines" <<'PY'
import sys
target, count = sys.argv[1], int(sys.argv[2])
line = "The quick brown fox jumps over the lazy dog; 敏捷的棕色狐狸跳过了懒狗。 {:06d} "
lines = [(line.format(i) * 2)[:100] for i in range(count)]
text = "&#13;&#10;".join(lines)
open(target + ".chars", "w").write(str(sum(map(len, lines))))
open(target, "w", encoding="utf-8").write(
    '<?xml version="1.0" encoding="utf-8" standalone="no"?>\n'
    '<TbwkReport><TbwkReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9"'
    ' LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">'
    '<TbwkMasterData Name="Master1" Left="0" Top="10" Width="718" Height="20" RowCount="1"'
    ' AllowSplit="True" Stretched="True">'
    '<TbwkMemoView Name="Memo1" Left="0" Top="0" Width="360" Height="20"'
    ' StretchMode="smActualHeight" Text="' + text + '"/>'
    '</TbwkMasterData></TbwkReportPage></TbwkReport>')
PY
chars=$(cat "$work/memo.bwt.chars")
/usr/bin/time -f '%U %S %M' -o "$work/time" "$bwreport" render "$work/memo.bwt" --bwp "$work/out.bwp"
read -r user sys peak < "$work/time"
cpu=$(echo "$user + $sys" | bc -l)
printf 'lines %d, %d characters: CPU %.2f s, peak %d KB (%.1f bytes per character)\n' \
    "$lines" "$chars" "$cpu" "$peak" "$(echo "$peak * 1024 / $chars" | bc -l)"
