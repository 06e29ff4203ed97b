#!/usr/bin/env bash
# Runs the tester against the simulated driver and companion.
#
# Installs what is missing, builds the optimised tree, starts vostrel-driver-sim and vostreln3.exe, then
# the tester; closing the tester stops both simulators. Without a display (no $DISPLAY) the tester runs on
# a virtual display (Xvfb): once its window shows the first report, a screenshot is saved, its path and the
# report text are printed, and everything ends by itself.
# scripts/run.sh --windows runs the Windows build under Wine instead (scripts/run-win.sh).
set -euo pipefail
if [[ ${1:-} == --windows ]]; then exec "$(dirname "$0")/run-win.sh" "${@:2}"; fi
cd "$(dirname "$0")/.."
# A fresh machine spends minutes here: say what is going on, and show the build's progress.
echo "== packages: installing what is missing (the first run on a fresh machine takes a few minutes)" >&2
scripts/install-deps.sh
echo "== build: the optimised tree, build/release (a fresh machine: several minutes)" >&2
cmake --preset release >/dev/null
mkdir -p build
log=build/release-build.log
if ! cmake --build --preset release 2>&1 | tee "$log" | awk -v step=10 '
       /^\[[0-9]+\/[0-9]+\]/ {
         split(substr($1, 2), n, "/"); p = int(100 * n[1] / n[2])
         if (p >= shown + step || n[1] == n[2]) { printf "== build: %d of %d steps\n", n[1], n[2]; shown = p }
       }' >&2; then
  echo "== build failed; the end of its log ($log):" >&2
  tail -n 40 "$log" >&2
  exit 1
fi

bin=$PWD/build/release/bin
out=$PWD/build/run
mkdir -p "$out"

# Whatever ends the script (the end, an error, SIGTERM, Ctrl+C, a closed terminal), everything it started
# ends with it. Each background job has a process group of its own (set -m), so that stopping it reaches
# every process of the job: xvfb-run's Xvfb and the tester too. The script waits for its jobs with the
# 'wait' builtin, which a trapped signal interrupts, rather than in the foreground, which would hold the
# trap back until the job ended.
set -m
pids=()
cleanup() {
  trap - EXIT TERM INT HUP
  for pid in "${pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # What ignored the request within 10 s is ended hard.
  for pid in "${pids[@]}"; do
    for _ in $(seq 100); do
      kill -0 -- "-$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

"$bin/vostrel-driver-sim" </dev/null >"$out/driver.log" 2>&1 &
pids+=($!)
"$bin/vostreln3.exe" </dev/null >"$out/companion.log" 2>&1 &
pids+=($!)

# Wait for the driver's first publication (up to 10 s).
for _ in $(seq 100); do
  if "$bin/vostrel-read" >/dev/null 2>&1; then break; fi
  sleep 0.1
done
echo "simulated driver and companion running; their logs: $out/driver.log, $out/companion.log"

if [[ -n ${DISPLAY:-} ]]; then
  "$bin/vostrelntester" </dev/null &
  pids+=($!)
  wait "$!" || true
  exit 0
fi

# No display: show the dialog on a virtual one and keep a picture of it.
# Qt wants a private runtime directory; a fresh machine without a login session has none.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  export XDG_RUNTIME_DIR=$out/xdg-runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
screenshot=$out/vostrelntester.png
rm -f "$screenshot"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  "$1/vostrelntester" &
  tester=$!
  caption="Pellago Sundrel user information"
  for _ in $(seq 200); do
    xwininfo -name "$caption" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 1   # let the first paint finish
  xwd -silent -name "$caption" | xwdtopnm 2>/dev/null | pnmtopng >"$2"
  kill "$tester"
  wait "$tester" || true
' _ "$bin" "$screenshot" </dev/null &
pids+=($!)
wait "$!" || true

if [[ ! -s $screenshot ]]; then
  echo "no screenshot was taken: the tester's window did not appear" >&2
  exit 1
fi
echo "screenshot of the dialog: $screenshot"
echo "report shown in the dialog:"
"$bin/vostrel-read" | tr -d '\r' || true
