#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the project differs from the layout in .clang-format.
# Usage: scripts/check-format.sh          (check)
#        scripts/check-format.sh --fix    (rewrite the files in place)
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang-format git >/dev/null || exit 1

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
  clang-format -i -- "${files[@]}"
  exit
fi
# One run over every file; its complaints name each file that would change.
mapfile -t unformatted < <(clang-format --dry-run -- "${files[@]}" 2>&1 |
                             sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [[ ${#unformatted[@]} -gt 0 ]]; then
  echo "not formatted as .clang-format says (scripts/check-format.sh --fix rewrites them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says" >&2
