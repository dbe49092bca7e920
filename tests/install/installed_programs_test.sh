#!/bin/bash
# Installs the build into a temporary prefix and uses the programs from there as a new user
# would: the files of the desktop are valid, and the voucher tool's first start has the template.
#   bash installed_programs_test.sh BUILD_DIR      (BW_SOURCE_DIR: the source folder)
set -euo pipefail
build="$1"
source="${BW_SOURCE_DIR:?}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
    cat "$work/install.log"
    exit 1
}

echo "== the installed files"
for file in bin/voucher bin/bwreport bin/bwreport-gui share/voucher/A416.bwt \
    share/man/man1/voucher.1 share/man/man1/bwreport.1 share/mime/packages/bellwork.xml \
    share/metainfo/org.bellwork.voucher.metainfo.xml; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for app in org.bellwork.voucher org.bellwork.designer org.bellwork.preview; do
    for file in "share/applications/$app.desktop" "share/icons/hicolor/scalable/apps/$app.svg" \
        "share/icons/hicolor/48x48/apps/$app.png"; do
        [ -f "$prefix/$file" ] || fail "$file is not installed"
    done
    png="$prefix/share/icons/hicolor/48x48/apps/$app.png"
    # The PNG header's width and height.
    [ -f "$png" ] && [ "$(od -An -tu4 --endian=big -j16 -N8 "$png" | xargs)" = "48 48" ] ||
        fail "$app.png is not a 48-pixel icon"
done

echo "== the desktop's files validate"
desktop-file-validate "$prefix"/share/applications/*.desktop || fail "desktop-file-validate"
grep -qx 'Exec=bwreport design %f' "$prefix/share/applications/org.bellwork.designer.desktop" ||
    fail "the designer's entry does not run bwreport design"
grep -qx 'Exec=bwreport preview %f' "$prefix/share/applications/org.bellwork.preview.desktop" ||
    fail "the previewer's entry does not run bwreport preview"
appstreamcli validate --no-net "$prefix/share/metainfo/org.bellwork.voucher.metainfo.xml" ||
    fail "appstreamcli validate"
xmllint --noout "$prefix/share/mime/packages/bellwork.xml" || fail "xmllint on the file types"
# The file types as the desktop's database reads them.
update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 ||
    fail "update-mime-database: $(cat "$work/mime.log")"
for type in x-bellwork-template x-bellwork-prepared-report; do
    [ -f "$prefix/share/mime/application/$type.xml" ] || fail "no file type $type"
done
grep -q '^application/x-bellwork-template:\*\.bwt$' "$prefix/share/mime/globs" ||
    fail ".bwt is not a template"
for page in voucher bwreport; do
    grep -q '^\.SH NAME' "$prefix/share/man/man1/$page.1" || fail "$page.1 has no NAME"
done
grep -q 'bwreport render FILE' "$prefix/share/man/man1/bwreport.1" ||
    fail "bwreport.1 lacks the render command's help"
grep -q 'Usage: bwreport preview FILE' "$prefix/share/man/man1/bwreport.1" ||
    fail "bwreport.1 lacks the preview command's help"

echo "== a new user's first start"
home="$work/home"
mkdir -p "$home"
run() {
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" \
        QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 "$@"
}
out="$(run "$prefix/bin/voucher" count)" || fail "voucher count: $out"
[ "$out" = "共有0条数据！" ] || fail "voucher count printed: $out"
folder="$home/.local/share/voucher"
cmp -s "$folder/A416.bwt" "$source/data/voucher/A416.bwt" ||
    fail "the first start did not put the shipped template into $folder"
out="$(run "$prefix/bin/voucher" create)" || fail "voucher create: $out"
out="$(run "$prefix/bin/voucher" render --pdf "$work/v.pdf")" || fail "voucher render: $out"
[ "$out" = "pages: 4" ] || fail "voucher render printed: $out"
pdfinfo "$work/v.pdf" | grep -Eq '^Pages: +4$' || fail "the PDF has not 4 pages"
# bwreport finds bwreport-gui beside it.
out="$(run "$prefix/bin/bwreport" render "$prefix/share/voucher/A416.bwt" --db "$folder/data.db" \
    --dataset 'bwkDBDataset1=select * from danwei' --pdf "$work/b.pdf")" ||
    fail "bwreport render: $out"
[ "$out" = "pages: 4" ] || fail "bwreport render printed: $out"
# Without a display the previewer says so; its help needs none.
out="$(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/bwreport" preview \
    "$work/none.bwp" 2>&1)" && fail "bwreport preview ran without a display"
[ "$out" = "The preview needs a display." ] || fail "bwreport preview without a display: $out"
env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/bwreport" preview --help |
    grep -q '^Usage: bwreport preview FILE' || fail "bwreport preview --help"

if ((failures)); then
    echo "$failures checks failed" >&2
    exit 1
fi
echo "all checks passed"
