#!/usr/bin/env bash
# Stress and fault runs of the tester, each ending by itself, with the figures they show (vostrel-stress):
# a storm of 100,000 driver signals within about a second while the dialog runs; 1,000 start/stop cycles
# of the notification thread with signals arriving (stop times, leaks); the driver and the companion
# killed with SIGKILL. Installs what is missing and builds the optimised tree (build/release) when needed;
# without a display the dialog runs on a virtual one (Xvfb).
#
#   scripts/stress.sh [--only storm|cycles|driver|companion] [--storm-signals N] [--storm-ms MS] [--cycles N]
#
# Exit status 0 when every run shows what the tool promises, 1 when one does not, 2 when it cannot run.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh || exit 2

echo "== build (release)" >&2
{ cmake --preset release >/dev/null && cmake --build --preset release --target vostrel-stress >/dev/null; } ||
  { echo "== build failed" >&2; exit 2; }
bin=$PWD/build/release/bin

if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  export XDG_RUNTIME_DIR=$PWD/build/run/xdg-runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

if [[ -n ${DISPLAY:-} ]]; then
  "$bin/vostrel-stress" "$@"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/vostrel-stress" "$@"
fi
