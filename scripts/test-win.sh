#!/usr/bin/env bash
# The Windows stage of the tests: cross-compiles the tree with mingw-w64 (preset win) and runs its tests
# under Wine in the project's own prefix, build/wine-prefix, whose server it ends afterwards. Also the last
# stage of scripts/test.sh (scripts/test.sh win runs it alone). The last line is ctest's own summary.
set -uo pipefail
cd "$(dirname "$0")/.."

echo "== win: dependencies" >&2
scripts/win-deps.sh >/dev/null || { echo "== win: dependencies failed" >&2; exit 1; }

# The whole tree is built and tested for Windows (GUI on), and the installer package that the test
# dist.msi installs: a target outside the default build, as packages are.
targets=(all vostrel-msi)

echo "== win: configure and build" >&2
if ! { cmake --preset win >/dev/null && cmake --build --preset win --target "${targets[@]}"; }; then
  echo "== win: build failed" >&2
  exit 1
fi

echo "== win: tests" >&2
source scripts/wine-env.sh
trap vostrel_wine_stop EXIT
vostrel_wine_start || { echo "== win: the Wine prefix did not start" >&2; exit 1; }
# Under Wine a test program can, rarely, fail at its very start, before it prints anything (seen once in
# several full runs: no output, 0.04 s). The failed cases run once more; a real fault fails again, and both
# passes stay in the output.
if ! ctest --preset win --no-label-summary; then
  cp build/win/Testing/Temporary/LastTest.log build/win/Testing/first-pass.log 2>/dev/null
  echo "== win: the failed cases once more (the first pass's log: build/win/Testing/first-pass.log)" >&2
  ctest --preset win --no-label-summary --rerun-failed
fi
