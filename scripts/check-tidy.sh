#!/usr/bin/env bash
# Builds the Linux tree with clang-tidy on every C++ file it compiles (preset "tidy", build/tidy, checks in
# .clang-tidy); a finding fails the build and is printed with its file and line. The compiler's work comes
# from ccache when the dev tree was built before; clang-tidy itself runs on each file, two at a time.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang-tidy >/dev/null || exit 1
cmake --preset tidy >/dev/null || exit 1
cmake --build --preset tidy "$@"
