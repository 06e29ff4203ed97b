#!/usr/bin/env bash
# The Windows stage of the tests: cross-compiles the tree with mingw-w64 (preset win) and runs its tests
# under Wine in the project's own prefix, build/wine-prefix, whose server it ends afterwards. Also the last
# stage of scripts/test.sh (scripts/test.sh win runs it alone). The last line is ctest's own summary.
set -uo pipefail
cd "$(dirname "$0")/.."

echo "== win: dependencies" >&2
scripts/win-deps.sh >/dev/null || { echo "== win: dependencies failed" >&2; exit 1; }

# The whole tree is built and tested for Windows (GUI on), and the installer package that the test
# dist.msi installs: a target outside the default build, as packages are.
targets=(all vostrel-msi)

echo "== win: configure and build" >&2
if ! { cmake --preset win >/dev/null && cmake --build --preset win --target "${targets[@]}"; }; then
  echo "== win: build failed" >&2
  exit 1
fi

echo "== win: tests" >&2
source scripts/wine-env.sh
trap vostrel_wine_stop EXIT
vostrel_wine_start || { echo "== win: the Wine prefix did not start" >&2; exit 1; }
# Under Wine two things go wrong now and then that no test of ours has been traced to: a test program ends
# at its very start before it prints anything (no output at all, in well under a second), and the system
# refuses to start a program we built (CreateProcessW fails; the child-process helper prints the call and
# its error code). Exactly such a case runs once more, with a line saying so (the first pass's log is
# kept); any other failure, and a case that fails again, fails the stage.
log=build/win/Testing/Temporary/LastTest.log
if ctest --preset win --no-label-summary; then
  exit 0
fi
cp "$log" build/win/Testing/first-pass.log 2>/dev/null
# From ctest's log: each failed case, its output's line count, its time and the system's refusal to start
# a program if it printed one ("name<TAB>lines<TAB>seconds<TAB>refusal").
failed=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); lines = 0; in_output = 0; time = 0; refusal = "" }
  /^Output:$/ { in_output = 1; getline; next }
  /^<end of output>$/ { in_output = 0; next }
  in_output && /^ChildProcess: cannot start .*: CreateProcessW failed, error [0-9]+/ { refusal = $0; sub(/\r$/, "", refusal) }
  in_output { if ($0 != "") lines++ }
  /^Test time = / { time = $4 }
  /^Test Failed\.$|^Test (timeout|not run)/ || /^Test Failed/ { printf "%s\t%d\t%s\t%s\n", name, lines, time, refusal }
' build/win/Testing/first-pass.log)
if [[ -z $failed ]]; then
  echo "== win: ctest failed, but its log names no failed case" >&2
  exit 1
fi
rerun=()
status=0
while IFS=$'\t' read -r name lines seconds refusal; do
  [[ -n $name ]] || continue
  if [[ $lines == 0 ]] && awk -v t="$seconds" 'BEGIN { exit !(t < 1.0) }'; then
    echo "== win: $name ended at its start without any output (${seconds} s): once more" >&2
    rerun+=("$name")
  elif [[ -n $refusal ]]; then
    echo "== win: $name: the system refused a start ($refusal): once more" >&2
    rerun+=("$name")
  else
    echo "== win: $name failed ($lines lines of output, ${seconds} s), see first-pass.log" >&2
    status=1
  fi
done <<<"$failed"
if ((${#rerun[@]})); then
  # The names as exact regular expressions, so that each selects itself alone.
  pattern=$(printf '%s\n' "${rerun[@]}" | sed 's/[][\\.^$*+?(){}|/]/\\&/g; s/.*/^&$/' | paste -sd'|')
  ctest --preset win --no-label-summary -R "$pattern" || status=1
fi
exit $status
