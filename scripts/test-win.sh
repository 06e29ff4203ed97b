#!/usr/bin/env bash
# The Windows stage of the tests: cross-compiles the tree with mingw-w64 (preset win) and runs its tests
# under Wine in the project's own prefix, build/wine-prefix, whose server it ends afterwards. Also the last
# stage of scripts/test.sh (scripts/test.sh win runs it alone). The last line is ctest's own summary.
set -uo pipefail
cd "$(dirname "$0")/.."

echo "== win: dependencies" >&2
scripts/win-deps.sh >/dev/null || { echo "== win: dependencies failed" >&2; exit 1; }

# What the Windows build covers so far: the libraries with the Win32 backend, and the suites that build on
# them. sim/, ctl/ and the process tests (platform_test, exchange_test, sim_test, ctl_test) still use POSIX
# directly until they sit on the seams; then this list goes and the whole tree is built and tested.
targets=(platform exchange textutil_test loginparams_test passphrase_cipher_test xml_parse_bounds_test
         vostrel-msi)   # the installer package and the programs in it, for the test dist.msi

# Suites left out show as <suite>_NOT_BUILT in ctest: not run while a target list is set.
only=()
not_built=()
if [[ ${#targets[@]} -gt 0 ]]; then
  only=(--target "${targets[@]}")
  not_built=(-E '_NOT_BUILT$')
fi

echo "== win: configure and build" >&2
if ! { cmake --preset win >/dev/null && cmake --build --preset win "${only[@]}"; }; then
  echo "== win: build failed" >&2
  exit 1
fi

echo "== win: tests" >&2
source scripts/wine-env.sh
trap vostrel_wine_stop EXIT
vostrel_wine_start || { echo "== win: the Wine prefix did not start" >&2; exit 1; }
ctest --preset win --no-label-summary "${not_built[@]}"
