#!/usr/bin/env bash
# The CI step a driver tester writes against the simulators, run twice at once under two object prefixes:
# wait for a valid record, time 20 requests, read one field, start, ask for and stop the companion, then
# watch for the next publication while the simulated driver re-reads a changed record file.
# Usage: driver_ci_test.sh BIN_DIR [EMULATOR]
# With EMULATOR (the Windows build's, which runs a program under Wine), the same step as a Windows CI runs
# it: the .exe programs, CR LF line ends taken off what is compared, and the simulated driver ended the
# way a Windows script ends a process (terminated, so its status is not looked at).
set -uo pipefail
bin=$(cd "$1" && pwd)
if (($# > 1)); then
  emulator=$2
  vostrelctl() { "$emulator" "$bin/vostrelctl.exe" "$@"; }
  vostrel-driver-sim() { "$emulator" "$bin/vostrel-driver-sim.exe" "$@"; }
  windows=1
else
  export PATH=$bin:$PATH
  windows=0
fi

record() {
  printf '%s' '<?xml version="1.0" encoding="utf-8" ?><VostrelLoginParams Version="1.0">' \
    "<AuthenticationName>$1</AuthenticationName><AuthenticationPassword>pw</AuthenticationPassword>" \
    '<ServerName>srv01</ServerName></VostrelLoginParams>'
}

# One run of the step in a folder of its own; prints FAIL lines and returns non-zero on a failure.
step() {
  local name=$1 dir sim watcher status=0
  dir=$(mktemp -d) || return 1
  export VOSTREL_OBJECT_PREFIX=ci$$-$name
  cd "$dir" || return 1
  fail() { echo "FAIL [$name]: $*"; status=1; }
  record jdoe >rec.xml
  # The driver itself in the background, so that $! is its process (the emulator becomes the Windows
  # program): a function run in the background is a subshell of its own, and ending that subshell would
  # leave the driver running after the step.
  if ((windows)); then
    "$emulator" "$bin/vostrel-driver-sim.exe" --record rec.xml >sim.log 2>&1 &
  else
    vostrel-driver-sim --record rec.xml >sim.log 2>&1 &
  fi
  sim=$!
  vostrelctl wait --valid -t 30s || fail "wait --valid"
  vostrelctl request --count 20 --json >request.json || fail "request --count 20 --json"
  [[ $(vostrelctl show --field AuthenticationName | tr -d '\r') == jdoe ]] || fail "show --field AuthenticationName"
  { vostrelctl companion start && vostrelctl companion status && vostrelctl companion stop; } >companion.txt ||
    fail "companion start, status, stop: $(cat companion.txt)"
  vostrelctl watch -c -n 1 -t 60s >changes.txt &
  watcher=$!
  # The watch listens once its first record is out.
  for _ in $(seq 600); do grep -q '^LumacordMode' changes.txt && break; sleep 0.1; done
  record alice >rec.xml
  vostrel-driver-sim --reload >/dev/null || fail "vostrel-driver-sim --reload"
  wait "$watcher" || fail "watch ended with status $?"
  tr -d '\r' <changes.txt | grep -qx 'AuthenticationName: jdoe -> alice' || fail "changes.txt: $(cat changes.txt)"
  kill "$sim"
  wait "$sim" || ((windows)) || fail "the simulated driver ended with status $?: $(cat sim.log)"
  # Its record went with it: a driver left running would outlive the test, and under Wine keep the
  # session's desktop in use.
  vostrelctl show >/dev/null 2>&1
  (($? == 2)) || fail "the record is still published after the simulated driver was ended"
  cd / && rm -rf "$dir"
  return $status
}

step one &
one=$!
step two &
two=$!
wait $one && first=0 || first=1
wait $two && second=0 || second=1
((first == 0 && second == 0)) && echo "both runs passed"
exit $((first + second))
