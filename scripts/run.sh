#!/usr/bin/env bash
# Sets up, builds and starts QEL Studio.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/qel-studio "$@"
fi
echo "No display found: starting on a virtual one (xvfb-run)." >&2
exec xvfb-run -a -s "-screen 0 1600x1000x24" ./build/qel-studio "$@"
