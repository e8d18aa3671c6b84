#!/usr/bin/env bash
# Sets up, builds and starts QEL Studio, with the local type-signing service beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
node tools/signing-service/main.mjs &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  ./build/qel-studio "$@"
else
  echo "No display found: starting on a virtual one (xvfb-run)." >&2
  xvfb-run -a -s "-screen 0 1600x1000x24" ./build/qel-studio "$@"
fi
