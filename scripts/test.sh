#!/usr/bin/env bash
# Runs every check that CI runs: the format check, then a debug tree with its tests (dev), clang-tidy over
# its files and the files only the Windows and tsan trees compile (scripts/check-tidy.sh), the tests where
# threads and processes meet, the dialog's among them, and the fuzz corpus replays under ThreadSanitizer
# (tsan, with the headless dialog backend), the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (asan), and the Windows build's tests under Wine (scripts/test-win.sh).
# Usage: scripts/test.sh [dev|tidy|tsan|asan|win]   (one stage alone: its tree's build and tests)
#
# Nothing is done twice: every tree compiles through ccache, clang-tidy skips a unit whose clean result is
# cached, the Windows dependencies and a booted Wine prefix are kept in the user's cache folder. One lane
# builds (and runs clang-tidy) at a lower priority; beside it each tree's tests run as soon as that tree is
# built, so the waiting of the tests overlaps the next build (test_lanes below). Each stage writes
# build/test-logs/STAGE.log; a failed stage's log is printed. The end is a table of the stages with their
# times and cache hits, then one line in ctest's words over every test run (the last line). The exit status
# is non-zero when any stage fails.
set -uo pipefail
cd "$(dirname "$0")/.."
[[ ${1:-} == win ]] && exec scripts/test-win.sh
case ${1:-} in
  "") ;;
  dev | asan | tsan) one=$1 ;;
  tidy) exec scripts/check-tidy.sh ;;
  *) echo "usage: scripts/test.sh [dev|tidy|tsan|asan|win]" >&2; exit 64 ;;
esac

echo "== packages: installing what is missing (the first run on a fresh machine takes a few minutes)" >&2
scripts/install-deps.sh clang-tidy clang-format python3 || exit 1

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# ThreadSanitizer sleeps a second at every process's exit so that threads still running may report: our
# programs join their threads before they end, and the suite starts some hundreds of processes.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:atexit_sleep_ms=50

# The targets and ctest arguments of each Linux tree: tsan (with the headless dialog backend, no Qt) builds
# only the suites where threads and processes meet (label "thread") and the fuzz corpus replays ("fuzz").
tree_targets() {
  [[ $1 == tsan ]] && echo "--target platform_test exchange_test sim_test ctl_test dialog_test tester_test" \
    "tester_e2e_test fuzz_from_xml fuzz_from_xml_passphrase fuzz_decrypt_string fuzz_published_text"
}
tree_tests() { [[ $1 == tsan ]] && echo "-L thread|fuzz"; }

if [[ -n ${one:-} ]]; then
  # shellcheck disable=SC2046
  cmake --preset "$one" >/dev/null && cmake --build --preset "$one" $(tree_targets "$one") || exit 1
  # shellcheck disable=SC2046
  exec ctest --preset "$one" $(tree_tests "$one") --no-label-summary
fi

logs=$PWD/build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
started_at=$SECONDS

# Runs one stage: its output to STAGE.log, its status, time and cache figures beside it.
stage() {
  local name=$1
  shift
  local begin=$SECONDS before after
  before=$(ccache_counts)
  echo "== $name: started" >&2
  # The stage's processor time (user and system, its processes' together), from bash's own accounting.
  ( "$@" >"$logs/$name.log" 2>&1; rc=$?; times >"$logs/$name.times"; exit "$rc" )
  local rc=$?
  after=$(ccache_counts)
  echo "$((SECONDS - begin))" >"$logs/$name.time"
  ccache_delta "$before" "$after" >"$logs/$name.cache"
  echo "$rc" >"$logs/$name.rc"
  if [[ $rc -eq 0 ]]; then
    echo "== $name: passed ($((SECONDS - begin)) s)" >&2
  else
    echo "== $name: FAILED ($((SECONDS - begin)) s); its log (build/test-logs/$name.log) ends:" >&2
    tail -n 150 "$logs/$name.log" >&2
  fi
  return "$rc"
}

# The processor seconds of a stage's processes, user and system together.
cpu_seconds() {
  awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] }
                 printf "%d\n", t + 0.5 }' "$1" 2>/dev/null
}

skip() {
  echo "$2" >"$logs/$1.log"
  echo 0 >"$logs/$1.time"
  : >"$logs/$1.cache"
  echo skipped >"$logs/$1.rc"
  echo "== $1: skipped ($2)" >&2
}

# ccache's hits and misses so far ("hits misses"), nothing without ccache.
ccache_counts() {
  command -v ccache >/dev/null || return 0
  ccache --print-stats 2>/dev/null | awk -F'\t' '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
    $1 == "cache_miss" { misses += $2 }
    END { print hits + 0, misses + 0 }'
}

ccache_delta() {
  [[ -n $1 && -n $2 ]] || return 0
  local -a a=($1) b=($2)
  local hits=$((b[0] - a[0])) misses=$((b[1] - a[1]))
  [[ $((hits + misses)) -gt 0 ]] && echo "ccache $hits/$((hits + misses)) hits"
}

build_tree() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null && nice -n 10 cmake --build --preset "$preset" "$@"
}

run_ctest() {
  ctest --preset "$@" --no-label-summary
}

# The build lane: every tree in turn at a lower priority; clang-tidy once the trees it reads are built. The
# trees come first, so that every tree's tests run while clang-tidy works; the Linux trees before the
# Windows one, whose tests run last.
build_lane() {
  stage dev-build build_tree dev
  # shellcheck disable=SC2046
  stage tsan-build build_tree tsan $(tree_targets tsan)
  stage asan-build build_tree asan
  stage win-build scripts/test-win.sh build
  local tree
  for tree in dev win tsan; do
    local name=tidy-$tree
    [[ $tree == dev ]] && name=tidy
    if [[ $(cat "$logs/$tree-build.rc") == 0 ]]; then
      stage "$name" nice -n 10 scripts/check-tidy.sh --built --tree "$tree"
    else
      skip "$name" "the $tree tree did not build"
    fi
  done
}

# A test lane: each given tree's tests in turn, each once the build lane has built it.
test_lane() {
  local tree
  for tree in "$@"; do
    while [[ ! -f $logs/$tree-build.rc ]]; do sleep 2; done
    if [[ $(cat "$logs/$tree-build.rc") != 0 ]]; then
      skip "$tree-tests" "the $tree tree did not build"
      continue
    fi
    if [[ $tree == win ]]; then
      stage win-tests scripts/test-win.sh test
    else
      # shellcheck disable=SC2046
      stage "$tree-tests" run_ctest "$tree" $(tree_tests "$tree")
    fi
  done
}

# The tests: the Linux trees' in two lanes side by side, as every case keeps its objects and its companion
# under an object prefix of its own (the asan suite, the longest, in a lane of its own); then the Windows
# tests alone: beside the Linux ones, two of its cases once failed in a way that no run alone has shown.
test_lanes() {
  test_lane dev tsan &
  local first=$!
  test_lane asan &
  local second=$!
  wait "$first" "$second"
  test_lane win
}

# Ninja's progress and ctest's count of the running stages, every half minute.
progress() {
  local log line
  for log in "$logs"/*.log; do
    [[ -f ${log%.log}.rc ]] && continue
    line=$(tr '\r' '\n' <"$log" | grep -E '^\[[0-9]+/[0-9]+\]|^ *[0-9]+/[0-9]+ Test' | tail -n 1 |
           sed -E 's/^(\[[0-9]+\/[0-9]+\]).*/\1/; s/^ *([0-9]+\/[0-9]+) Test.*/\1 tests/')
    printf '%s %s; ' "$(basename "${log%.log}")" "${line:-running}"
  done
}

stage format scripts/check-format.sh
build_lane &
build_pid=$!
test_lanes &
test_pid=$!
while kill -0 "$build_pid" 2>/dev/null || kill -0 "$test_pid" 2>/dev/null; do
  for _ in $(seq 15); do
    sleep 2
    kill -0 "$build_pid" 2>/dev/null || kill -0 "$test_pid" 2>/dev/null || break 2
  done
  echo "== $(((SECONDS - started_at) / 60)) min: $(progress)" >&2
done
wait "$build_pid" "$test_pid"

# The table of the stages, then one line in ctest's words over every test run.
status=0 total=0 failed=0
printf '\n%-12s %-8s %7s %7s  %s\n' stage result seconds "cpu s" "cache and counts" >&2
for name in format dev-build dev-tests tsan-build tsan-tests win-build win-tests asan-build asan-tests tidy tidy-win \
  tidy-tsan; do
  rc=$(cat "$logs/$name.rc" 2>/dev/null || echo missing)
  case $rc in
    0) result=passed ;;
    skipped) result=skipped status=1 ;;
    *) result=FAILED status=1 ;;
  esac
  figures=$(cat "$logs/$name.cache" 2>/dev/null)
  summary=$(grep -E '^[0-9]+% tests passed' "$logs/$name.log" 2>/dev/null | tail -n 1)
  if [[ -n $summary ]]; then
    read -r runs bad < <(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2 \1/' <<<"$summary")
    total=$((total + runs)) failed=$((failed + bad))
    figures="$runs tests, $bad failed${figures:+; $figures}"
  fi
  tidy_line=$(grep -E '^tidy: [0-9]+ files' "$logs/$name.log" 2>/dev/null | tail -n 1)
  [[ -n $tidy_line ]] && figures="${tidy_line#tidy: }"
  win_line=$(grep -E '^win: ' "$logs/$name.log" 2>/dev/null | tr '\n' ' ')
  [[ -n $win_line ]] && figures="${figures:+$figures; }${win_line% }"
  printf '%-12s %-8s %7s %7s  %s\n' "$name" "$result" "$(cat "$logs/$name.time" 2>/dev/null)" \
    "$(cpu_seconds "$logs/$name.times")" "$figures" >&2
done
printf '%-12s %-8s %7s\n\n' total "" "$((SECONDS - started_at))" >&2
if command -v ccache >/dev/null; then ccache --show-stats 2>/dev/null | sed -n '1,8p' >&2; fi
[[ $total -gt 0 ]] || total=0
echo "$(((total - failed) * 100 / (total > 0 ? total : 1)))% tests passed, $failed tests failed out of $total"
exit $status
