#!/usr/bin/env bash
# Sets up, builds and runs every test tier: C++ unit tests, page tests, end to end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

echo "== C++ unit tests"
# The GTK-level unit tests need a display.
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir build --output-on-failure -j"$(nproc)" -E NativeMessageBox
# Real dialogs answered by real key presses need the keyboard focus: run them alone.
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir build --output-on-failure -R NativeMessageBox

echo "== Page tests"
(cd ui && npx vitest run)

echo "== Signing service tests"
node --test tools/signing-service/

echo "== End to end"
# Two files at a time, each on an X display of its own (tests/e2e/own-display.mjs).
QEL_E2E_OWN_DISPLAY=1 node --test --test-concurrency=2 --test-reporter=spec tests/e2e/

echo "== Benchmarks, once each (smoke check, nothing timed is asserted)"
cmake --build build --target bench -j"$(nproc)"
# Two lanes side by side, each benchmark on a display of its own; a lane stops at its first failure.
# xvfb-run -a looks for a free display from the number given: the lanes start far apart.
bench_lane() {
  local log=$1 first_display=$2; shift 2
  for bench in "$@"; do
    echo "-- node bench/$bench" >>"$log"
    # shellcheck disable=SC2086
    xvfb-run -a -n "$first_display" -s "-screen 0 1600x1000x24" node bench/$bench >>"$log" 2>&1 || { echo "-- failed: bench/$bench" >>"$log"; return 1; }
  done
}
logs=$(mktemp -d)
bench_lane "$logs/a" 300 "startup.mjs --smoke" "frames.mjs --smoke" "long-labels.mjs 1" "bodies.mjs --smoke" & lane_a=$!
bench_lane "$logs/b" 400 "memory.mjs --smoke" "import-export.mjs --smoke" "keeping-pace.mjs --smoke" & lane_b=$!
status=0
wait "$lane_a" || status=1
wait "$lane_b" || status=1
cat "$logs/a" "$logs/b"
rm -rf "$logs"
exit "$status"
