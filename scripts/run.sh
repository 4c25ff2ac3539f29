#!/usr/bin/env bash
# Builds and starts StockDesk on the embedded default database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under xvfb-run (set DISPLAY to see the window)." >&2
  exec xvfb-run -a -s "-screen 0 1280x800x24" ./build/bin/StockDesk
fi
exec ./build/bin/StockDesk
