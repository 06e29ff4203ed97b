#!/usr/bin/env bash
# clang-tidy's result cache (scripts/tidy-cached.py) on a small tree of its own: a clean unit is taken from
# the cache only while nothing it reads has changed. A changed header analyses again every unit that
# includes it and no other, whether or not the tree was built again after the change, and a finding is
# never taken from the cache. Two of the fixture's files are a test batch, analysed as one unit: a finding in
# its second file is still reported with that file's name.
# Usage: tidy_cache_test.sh WORK_FOLDER   (a folder inside the checkout, where .clang-tidy applies; the fixture
# sits in its tests/ folder, which the configuration's header filter counts as ours)
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
command -v clang-tidy >/dev/null || { echo "SKIP: clang-tidy is not installed"; exit 77; }
rm -rf "$work" && mkdir -p "$work/tests" || exit 1
work=$(cd "$work" && pwd)
rel=${work#"$top"/}
export XDG_CACHE_HOME=$work/cache
failures=0

cat > "$work/tests/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(fixture CXX)
add_library(fixture STATIC with_header.cpp without_header.cpp batch_one.cpp batch_two.cpp)
list(JOIN BATCH "\t" batch)
file(WRITE "${CMAKE_BINARY_DIR}/test-batches.txt" "${batch}\n")
CMAKE
cat > "$work/tests/shared.h" <<'CXX'
#pragma once
inline int Twice(int value) { return value * 2; }
CXX
printf '#include "shared.h"\nint UsesHeader() { return Twice(2); }\n' > "$work/tests/with_header.cpp"
printf 'int StandsAlone() { return 4; }\n' > "$work/tests/without_header.cpp"
printf '#include "shared.h"\nint FirstOfBatch() { return Twice(3); }\n' > "$work/tests/batch_one.cpp"
batch_two='int SecondOfBatch() { return 5; }'
echo "$batch_two" > "$work/tests/batch_two.cpp"

build() {
  cmake -S "$work/tests" -B "$work/build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        "-DBATCH=$rel/tests/batch_one.cpp;$rel/tests/batch_two.cpp" >/dev/null &&
    ninja -C "$work/build" >/dev/null || { echo "FAIL: the fixture does not build"; exit 1; }
}

# expect WHAT STATUS "tidy: ..." [FILE...]: runs the cache over the files (all four when none is named) and
# compares its status and summary line.
expect() {
  local what=$1 status=$2 summary=$3 rc
  local -a files=("${@:4}")
  [[ ${#files[@]} -gt 0 ]] || files=(with_header.cpp without_header.cpp batch_one.cpp batch_two.cpp)
  output=$(python3 "$top/scripts/tidy-cached.py" "$rel/build" "${files[@]/#/$rel/tests/}" 2>"$work/findings")
  rc=$?
  local line
  line=$(grep '^tidy: ' <<<"$output")
  if [[ $rc -ne $status || $line != "$summary" ]]; then
    echo "FAIL: $what: status $rc, '$line'; expected status $status, '$summary'"
    cat "$work/findings"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

files="4 files in $rel/build"
build
expect "first run" 0 "tidy: $files, 0 from the cache"
expect "nothing changed" 0 "tidy: $files, 4 from the cache"
grep -q "and 1 more of its batch" <<<"$output" ||
  { echo "FAIL: the batch was not analysed as one unit"; failures=$((failures + 1)); }
expect "a file of a batch alone" 0 "tidy: 1 files in $rel/build, 0 from the cache" batch_two.cpp

sleep 1
printf '#include <string>\nbool IsEmpty(const std::string& text) { return text.size() == 0; }\n' >> "$work/tests/batch_two.cpp"
build
expect "a finding in a batch's second file" 1 "tidy: $files, 2 from the cache, 1 with findings"
grep -q 'batch_two.cpp:3:.*readability-container-size-empty' "$work/findings" ||
  { echo "FAIL: the finding is not shown with its file and line"; failures=$((failures + 1)); }
echo "$batch_two" > "$work/tests/batch_two.cpp"
build
expect "the batch as it was clean" 0 "tidy: $files, 4 from the cache"

sleep 1  # a coarse clock still sees the edit as later than the build
echo '// a comment is read too: NOLINT comments count' >> "$work/tests/shared.h"
expect "header changed, tree not built again" 0 "tidy: $files, 1 from the cache"
build
expect "header changed, tree built again" 0 "tidy: $files, 1 from the cache"
expect "nothing changed since" 0 "tidy: $files, 4 from the cache"

sleep 1
printf '#include <string>\ninline bool IsBlank(const std::string& text) { return text.size() == 0; }\n' >> "$work/tests/shared.h"
build
expect "a finding in the header" 1 "tidy: $files, 1 from the cache, 2 with findings"
grep -q 'readability-container-size-empty' "$work/findings" || { echo "FAIL: the finding is not shown"; failures=$((failures + 1)); }
expect "a finding is analysed again" 1 "tidy: $files, 1 from the cache, 2 with findings"

rm -rf "$work"
[[ $failures -eq 0 ]]
