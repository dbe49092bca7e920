#!/bin/bash
# Builds the Debian package of the programs: a release build (build/release, which
# scripts/voucher.sh shares) packed by cpack into build/package/bellwork_VERSION_ARCH.deb.
#
#   bash scripts/package.sh
#   apt-get install ./build/package/bellwork_*.deb      install it (with what it needs)
#   apt-get remove bellwork                             and remove it
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root"
build="$root/build/release"
out="$root/build/package"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBW_TESTS=OFF
cmake --build "$build"
rm -f "$out"/bellwork_*.deb
(cd "$build" && cpack -G DEB -B "$out")
ls "$out"/bellwork_*.deb
