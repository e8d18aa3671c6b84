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
xvfb-run -a -s "-screen 0 1600x1000x24" node --test --test-concurrency=1 --test-reporter=spec tests/e2e/

echo "== Benchmarks, once each (smoke check, nothing timed is asserted)"
cmake --build build --target bench -j"$(nproc)"
xvfb-run -a -s "-screen 0 1600x1000x24" node bench/startup.mjs --smoke
xvfb-run -a -s "-screen 0 1600x1000x24" node bench/memory.mjs --smoke
xvfb-run -a -s "-screen 0 1600x1000x24" node bench/import-export.mjs --smoke
xvfb-run -a -s "-screen 0 1600x1000x24" node bench/frames.mjs --smoke
xvfb-run -a -s "-screen 0 1600x1000x24" node bench/long-labels.mjs 1
xvfb-run -a -s "-screen 0 1600x1000x24" node bench/bodies.mjs --smoke
xvfb-run -a -s "-screen 0 1600x1000x24" node bench/keeping-pace.mjs --smoke
