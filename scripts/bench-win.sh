#!/usr/bin/env bash
# The Windows measurement (scripts/bench.sh --windows): builds the optimised Windows tree (preset
# win-release) when needed and runs vostrel-measure-startup under Wine in the project's own prefix
# (build/wine-prefix, headless with Wine's null graphics driver), then ends that prefix's server. Its table
# closes the output: the tester's start until its report first paints, and the peak working set of that
# start, each next to an empty Win32 dialog of the same size measured in the same run. Figures under Wine
# are not figures on Windows.
#
#   scripts/bench.sh --windows [--quick] [--runs N]
#
# Exit status: 0 when both targets are met, 1 when one is missed, 2 when a measurement could not be made.
set -uo pipefail
cd "$(dirname "$0")/.."

echo "== dependencies" >&2
scripts/win-deps.sh >/dev/null || { echo "== dependencies failed" >&2; exit 2; }
echo "== build (win-release)" >&2
{ cmake --preset win-release >/dev/null &&
    cmake --build --preset win-release --target vostrel-measure-startup >/dev/null; } ||
  { echo "== build failed" >&2; exit 2; }

source scripts/wine-env.sh
trap vostrel_wine_stop EXIT
vostrel_wine_start || { echo "== the Wine prefix did not start" >&2; exit 2; }
echo "== the tester's start against an empty Win32 dialog, under Wine" >&2
wine build/win-release/bin/vostrel-measure-startup.exe "$@" </dev/null
