#!/usr/bin/env bash
# Builds from scratch when needed and runs the whole test suite twice: a normal build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. The last line is ctest's own summary.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh || exit 1

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

status=0
for preset in dev asan; do
  echo "== $preset: configure and build" >&2
  if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset"; }; then
    echo "== $preset: build failed" >&2
    status=1
    continue
  fi
  echo "== $preset: tests" >&2
  ctest --preset "$preset" || status=1
done
exit $status
