#!/usr/bin/env bash
# The Windows stage of the tests: cross-compiles the tree with mingw-w64 (preset win) and runs its tests
# under Wine in the project's own prefix, build/wine-prefix, whose server it ends afterwards. Also the last
# stages of scripts/test.sh (scripts/test.sh win runs it alone). The last line is ctest's own summary.
# Usage: scripts/test-win.sh [build|test]   (default: both; scripts/test.sh runs them as two stages)
set -uo pipefail
cd "$(dirname "$0")/.."
part=${1:-all}

if [[ $part == all || $part == build ]]; then
  echo "== win: dependencies" >&2
  started=$SECONDS
  mkdir -p build
  deps=$(scripts/win-deps.sh 2>"build/win-deps.log") || { cat build/win-deps.log >&2; echo "== win: dependencies failed" >&2; exit 1; }
  if grep -q '^win-deps: tinyxml' build/win-deps.log; then
    echo "win: dependencies built ($((SECONDS - started)) s)"
  else
    echo "win: dependencies from the cache"
  fi
  echo "  $deps" >&2

  # The whole tree is built and tested for Windows (GUI on), and the installer package that the test
  # dist.msi installs: a target outside the default build, as packages are.
  echo "== win: configure and build" >&2
  if ! { cmake --preset win >/dev/null && nice -n 10 cmake --build --preset win --target all vostrel-msi; }; then
    echo "== win: build failed" >&2
    exit 1
  fi
  # The prefix boots (or comes from the cache) while nothing else waits for it.
  source scripts/wine-env.sh
  vostrel_wine_prepare || { echo "== win: the Wine prefix could not be made" >&2; exit 1; }
  echo "win: Wine prefix $VOSTREL_WINE_PREFIX_ORIGIN"
fi

if [[ $part == all || $part == test ]]; then
  echo "== win: tests" >&2
  source scripts/wine-env.sh
  trap vostrel_wine_stop EXIT
  vostrel_wine_start || { echo "== win: the Wine prefix did not start" >&2; exit 1; }
  # No case runs twice: a failure fails the stage. (Test programs that ended at their start with no output,
  # and starts refused with error 1359, were Wine's loader losing its fixed shared-data page to a randomised
  # heap; wine-env.sh starts every Wine process without randomisation.)
  ctest --preset win --no-label-summary
fi
