#!/usr/bin/env bash
# Builds from scratch when needed and runs the whole test suite twice: a normal build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. In between, the tests where threads and processes meet
# (label "thread": platform, exchange, simulators, vostrelctl; they need no instrumented Qt) run under ThreadSanitizer.
# Last, the Windows build's tests under Wine (scripts/test-win.sh); `scripts/test.sh win` runs only that stage.
# Before the builds, the sources are checked against .clang-format (scripts/check-format.sh); after the
# normal build, against .clang-tidy (scripts/check-tidy.sh). The last line is ctest's own summary.
set -uo pipefail
cd "$(dirname "$0")/.."
[[ ${1:-} == win ]] && exec scripts/test-win.sh
scripts/install-deps.sh || exit 1

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

status=0
echo "== format" >&2
scripts/check-format.sh || status=1
for preset in dev tidy tsan asan; do
  if [[ $preset == tidy ]]; then
    # After dev: the tidy tree compiles with dev's flags, so the compiler's part comes from ccache.
    echo "== tidy" >&2
    started=$SECONDS
    scripts/check-tidy.sh || status=1
    echo "== tidy: $((SECONDS - started)) s" >&2
    continue
  fi
  only=()
  [[ $preset == tsan ]] && only=(--target platform_test exchange_test sim_test ctl_test)
  echo "== $preset: configure and build" >&2
  if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" "${only[@]}"; }; then
    echo "== $preset: build failed" >&2
    status=1
    continue
  fi
  echo "== $preset: tests" >&2
  if [[ $preset == tsan ]]; then
    ctest --preset "$preset" -L thread --no-label-summary || status=1
  else
    ctest --preset "$preset" --no-label-summary || status=1
  fi
done
scripts/test-win.sh || status=1
exit $status
