#!/bin/bash
# Installs what is needed, builds the programs and starts the voucher tool. Arguments are passed
# to the tool (for example --dir FOLDER, or a command such as "count").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBW_TESTS=OFF
cmake --build "$root/build/release" --target voucher
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting the window under a virtual X display." >&2
    exec xvfb-run -a "$root/build/release/src/app/voucher/voucher"
fi
exec "$root/build/release/src/app/voucher/voucher" "$@"
