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
# No case runs twice: a failure fails the stage. (Test programs that ended at their start with no output,
# and starts refused with error 1359, were Wine's loader losing its fixed shared-data page to a randomised
# heap; wine-env.sh starts every Wine process without randomisation.)
ctest --preset win --no-label-summary
