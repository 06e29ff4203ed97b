#!/usr/bin/env bash
# Measures the tester against its limits. Installs what is missing, builds the optimised tree
# (build/release) when needed, runs the notification-thread wake benchmark (vostrel-bench), then
# vostrel-measure, whose table closes the output: each figure next to a baseline taken in the same run,
# the ratio, the target and whether it is met (among them vostrelctl's request answered by the simulated
# driver, under this run's object prefix, and a one-shot `vostrelctl show` against `cat` of the segment's
# file). Without a display the programs run on a virtual one (Xvfb). The test suite runs each of these
# measurements once in its shortest form (the ctest cases bench.*), so a missing program is noticed.
#
#   scripts/bench.sh [--quick] [--idle-seconds S] [--idle-runs N] [--idle-extra N] [--only PART]
#   scripts/bench.sh --windows [--quick] [--runs N]     the Windows build's start-up, under Wine
#
# The options go to vostrel-measure (see bench/qt/measure_main.cpp); --quick also shortens vostrel-bench.
# Exit status: 0 when every target is met, 1 when one is missed, 2 when a measurement could not be made.
set -uo pipefail
cd "$(dirname "$0")/.."
[[ ${1:-} == --windows ]] && { shift; exec scripts/bench-win.sh "$@"; }
scripts/install-deps.sh || exit 2

echo "== build (release)" >&2
{ cmake --preset release >/dev/null && cmake --build --preset release --target vostrel-bench vostrel-measure >/dev/null; } ||
  { echo "== build failed" >&2; exit 2; }
bin=$PWD/build/release/bin

rounds=20000
for arg in "$@"; do [[ $arg == --quick ]] && rounds=2000; done

# Qt wants a private runtime directory; a fresh machine without a login session has none.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  export XDG_RUNTIME_DIR=$PWD/build/run/xdg-runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

echo "== notification-thread wake against a raw futex wake" >&2
"$bin/vostrel-bench" "$rounds"
wake_status=$?
# 1: its target missed; anything else but 0: it could not measure.
[[ $wake_status -le 1 ]] || exit 2
echo
echo "== the tester against its limits" >&2
if [[ -n ${DISPLAY:-} ]]; then
  "$bin/vostrel-measure" "$@"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/vostrel-measure" "$@"
fi
measure_status=$?
if [[ $measure_status -ne 0 ]]; then exit "$measure_status"; fi
exit "$wake_status"
