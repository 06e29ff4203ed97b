#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) on every C++ file of the project that the dev tree compiles, with
# the dev tree's own compile commands, two files at a time; a finding fails the check and is printed with its
# file and line. Nothing is compiled twice: the dev tree is built first only for the headers the build
# generates (in scripts/test.sh it is built already). Sources the build writes under build/ are not ours
# to change and are left out.
# The "tidy" preset (cmake -DVOSTREL_CLANG_TIDY=ON) runs the same checks inside a build of its own.
# Usage: scripts/check-tidy.sh [FILE...]    (only the files given, as paths from the top of the tree)
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang-tidy >/dev/null || exit 1
cmake --preset dev >/dev/null || exit 1
cmake --build --preset dev || exit 1

if [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(python3 -c '
import json, os, sys
top = os.getcwd() + "/"
for entry in json.load(open("build/dev/compile_commands.json")):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(top) and not path.startswith(top + "build/"):
        print(path[len(top):])
' | sort -u)
fi
[[ ${#files[@]} -gt 0 ]] || { echo "tidy: no files found in build/dev/compile_commands.json" >&2; exit 1; }

# One file's findings together, and nothing for a clean file (clang-tidy counts what it filtered out even
# with --quiet).
check_one='out=$(clang-tidy --quiet -p build/dev "$1" 2>&1) && exit 0; printf "%s\n" "$out" >&2; exit 1'
if printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P 2 bash -c "$check_one" tidy; then
  echo "tidy: ${#files[@]} files as .clang-tidy says" >&2
else
  echo "tidy: findings above (fix the code, or see CONTRIBUTING.md for when a check is turned off)" >&2
  exit 1
fi
