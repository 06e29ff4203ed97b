#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer (build/fuzz) and
# runs each for the given number of seconds, default 60, on its seeds in fuzz/corpus/<target>. New inputs go
# to build/fuzz/corpus/<target>, crashes of the last run to build/fuzz/artifacts/<target>. Exit status non-zero on a crash.
# Usage: scripts/fuzz.sh [seconds-per-target]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=(fuzz_from_xml fuzz_from_xml_passphrase fuzz_decrypt_string fuzz_published_text)
build=build/fuzz

scripts/install-deps.sh clang libclang-rt-14-dev || exit 1

# A tree configured with another compiler cannot be switched: start it afresh.
if [[ -f $build/CMakeCache.txt ]] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
echo "== configure and build $build" >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DVOSTREL_FUZZ=ON -DVOSTREL_SANITIZE='address;undefined' \
  -DVOSTREL_BUILD_TESTS=OFF -DVOSTREL_BUILD_GUI=OFF >/dev/null || exit 1
cmake --build "$build" -j2 --target "${targets[@]}" || exit 1

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

status=0
summary=()
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  log=$build/$target.log
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  # The record's segment holds 4000 bytes; cipher texts of such documents are about twice as long.
  max_len=8192
  [[ $target == fuzz_from_xml || $target == fuzz_published_text ]] && max_len=4000
  echo "== $target: ${seconds}s" >&2
  # Fork mode with ignored crashes: a finding does not end the target's time; each one is kept as a file.
  "$build/bin/$target" -fork=1 -ignore_crashes=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$max_len" -dict="fuzz/$target.dict" -artifact_prefix="$artifacts/" \
    "$corpus" "fuzz/corpus/$target" >"$log" 2>&1
  rc=$?
  # The last status line of fork mode: "#<executions>: cov: ... oom/timeout/crash: a/b/c time: ...".
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
  runs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
  failures=$(sed -nE 's#.*oom/timeout/crash: ([0-9]+/[0-9]+/[0-9]+).*#\1#p' <<<"$last")
  findings=$(find "$artifacts" -type f | wc -l)
  [[ $rc -ne 0 || $findings -ne 0 ]] && status=1
  summary+=("$target: ${runs:-?} executions, oom/timeout/crash ${failures:-?}, $findings files in $artifacts, corpus $(find "$corpus" -type f | wc -l) inputs (log $log)")
done
printf '%s\n' "${summary[@]}"
exit $status
