#!/bin/bash
# Packs the build with cpack as scripts/package.sh does and looks into the .deb: its files and
# the dependencies it declares.
#   bash debian_package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# The libraries' dependencies are left to dpkg-shlibdeps when the package is made for real
# (scripts/package.sh): on the instrumented programs of a test build it takes the best part of
# a minute, for a list this test cannot tell right from wrong anyway.
(cd "$build" && cpack -G DEB -B "$work" -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF) >"$work/cpack.log" || {
    cat "$work/cpack.log"
    exit 1
}
deb="$(ls "$work"/bellwork_*.deb)"
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for file in /usr/bin/voucher /usr/bin/bwreport /usr/bin/bwreport-gui /usr/share/voucher/A416.bwt \
    /usr/share/man/man1/voucher.1 /usr/share/man/man1/bwreport.1 \
    /usr/share/mime/packages/bellwork.xml /usr/share/metainfo/org.bellwork.voucher.metainfo.xml; do
    grep -qx "$file" "$work/contents" || fail "the package lacks $file"
done
for app in org.bellwork.voucher org.bellwork.designer org.bellwork.preview; do
    for file in "/usr/share/applications/$app.desktop" \
        "/usr/share/icons/hicolor/scalable/apps/$app.svg" \
        "/usr/share/icons/hicolor/48x48/apps/$app.png"; do
        grep -qx "$file" "$work/contents" || fail "the package lacks $file"
    done
done
depends="$(dpkg-deb --field "$deb" Depends)"
# What the programs load or draw with at run time, which no linked library tells.
for package in libqt6sql6-sqlite fonts-liberation2 fonts-dejavu-core fonts-arphic-uming; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
        fail "the package does not depend on $package: $depends"
done

if ((failures)); then
    echo "$failures checks failed" >&2
    exit 1
fi
echo "all checks passed"
