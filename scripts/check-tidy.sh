#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) on every C++ file of the project that the dev tree compiles, with
# the dev tree's own compile commands, two units at a time (a test program's files in the batches the
# tree lists, the others one by one); a finding fails the check and is printed with its file and line. A
# unit whose files, compile command, configuration and tool version are those of an earlier clean run is
# not analysed again (scripts/tidy-cached.py; the results are kept in the user's cache folder). The dev tree is built first for the headers the build generates (--built: it is
# built already, as in scripts/test.sh). Sources the build writes under build/ are not ours and are left out.
# --tree win|tsan: the files that only that tree compiles (the win32 backends and the Windows-only tests and
# tools; the headless dialog backend), with that tree's compile commands (for win, the mingw-w64 target);
# that tree must be built.
# The "tidy" preset (cmake -DVOSTREL_CLANG_TIDY=ON) runs the same checks inside a build of its own.
# Usage: scripts/check-tidy.sh [--built] [--tree win|tsan] [FILE...]   (files as paths from the top of the tree)
set -uo pipefail
cd "$(dirname "$0")/.."
built=0 tree=dev
while [[ ${1:-} == --* ]]; do
  case $1 in
    --built) built=1 ;;
    --tree) tree=${2:-}; shift ;;
    *) tree=bad ;;
  esac
  [[ $tree == dev || $tree == win || $tree == tsan ]] ||
    { echo "usage: scripts/check-tidy.sh [--built] [--tree win|tsan] [FILE...]" >&2; exit 64; }
  shift
done
scripts/install-deps.sh clang-tidy python3 >/dev/null || exit 1
if [[ $built == 0 ]]; then
  cmake --preset dev >/dev/null || exit 1
  cmake --build --preset dev || exit 1
fi

# The files a tree compiles that are ours (outside build/), one per line.
tree_files() {
  python3 -c '
import json, os, sys
top = os.getcwd() + "/"
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(top) and not path.startswith(top + "build/") and path.endswith(".cpp"):
        print(path[len(top):])
' "$1" | sort -u
}

extra=()
if [[ $tree == win ]]; then
  # clang reads the units as the cross compiler does: its target, and the C++ library headers of that
  # compiler (clang looks for them in another folder); GCC's warning flags it lacks are no finding.
  extra=(--extra-arg --target=x86_64-w64-mingw32 --extra-arg -Wno-unknown-warning-option --extra-arg -nostdinc++)
  while read -r dir; do
    extra+=(--extra-arg "-isystem$dir")
  done < <(x86_64-w64-mingw32-g++-posix -xc++ -E -v - </dev/null 2>&1 |
           sed -n '/#include <...> search starts here:/,/End of search list/p' | sed -n 's|^ \(.*/include/c++.*\)$|\1|p')
fi
[[ -f build/$tree/compile_commands.json ]] || { echo "tidy: build the $tree tree first (no build/$tree/compile_commands.json)" >&2; exit 1; }

if [[ $# -gt 0 ]]; then
  files=("$@")
elif [[ $tree != dev ]]; then
  # What the dev tree already checks is left out: the portable files read the same either way.
  mapfile -t files < <(comm -23 <(tree_files "build/$tree/compile_commands.json") \
                                <(tree_files build/dev/compile_commands.json 2>/dev/null || true))
else
  mapfile -t files < <(tree_files build/dev/compile_commands.json)
fi
[[ ${#files[@]} -gt 0 ]] || { echo "tidy: no files found in build/$tree/compile_commands.json" >&2; exit 1; }

if python3 scripts/tidy-cached.py "build/$tree" "${extra[@]}" "${files[@]}"; then
  exit 0
fi
echo "tidy: findings above (fix the code, or see CONTRIBUTING.md for when a check is turned off)" >&2
exit 1
