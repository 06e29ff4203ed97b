#!/usr/bin/env bash
# The Windows run of the tester (scripts/run.sh --windows): builds the optimised Windows tree (preset
# win-release) when needed, starts vostrel-driver-sim.exe and vostreln3.exe (from the prefix's 32-bit system
# folder, where the driver's package puts the real one) under Wine, then the tester in a
# Wine virtual desktop (800x600) on the display; closing the tester ends the run. Without a display the
# desktop is on a virtual one (Xvfb): once the dialog shows its first report a screenshot is saved
# (build/run/vostrelntester-windows.png), its path and the report are printed, and everything ends.
# The run has a Wine prefix of its own, build/wine-prefix-run, with Wine's X11 graphics driver: the tests'
# prefix uses the null driver, which shows nothing. Only that prefix's server is ended.
# --dpi N: the screen's dots per inch in that prefix (Wine's LogPixels; 96 is 100 %, 144 is 150 %, 192 is
# 200 %; default 96), the virtual desktop and Xvfb's screen scaled to match; the screenshot of another DPI
# than 96 is build/run/vostrelntester-windows-<N>dpi.png.
# Usage: scripts/run-win.sh [--dpi N]   (or scripts/run.sh --windows [--dpi N])
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/run
bin=$root/build/win-release/bin
caption="Pellago Sundrel user information"
dpi=96
on_display_args=()
while (($#)); do
  case $1 in
    --dpi)
      [[ ${2:-} =~ ^[0-9]+$ ]] && (($2 >= 96 && $2 <= 480)) ||
        { echo "run-win.sh: --dpi needs a number of dots per inch from 96 to 480, such as 144 or 192" >&2; exit 64; }
      dpi=$2; shift 2 ;;
    --on-display) on_display_args=("$2"); shift 2 ;;
    -h | --help) sed -n '2,14s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "run-win.sh: unknown option '$1'" >&2; exit 64 ;;
  esac
done
desktop=$((800 * dpi / 96))x$((600 * dpi / 96))
suffix=
((dpi == 96)) || suffix=-${dpi}dpi

# On the display (ours or Xvfb's): the simulators, the tester in its desktop; headless, also the screenshot.
on_display() {
  local headless=$1
  source "$root/scripts/wine-env.sh"
  export WINEPREFIX=$root/build/wine-prefix-run
  pids=()   # global: the exit trap reads it after this function has returned
  finish() {
    for pid in "${pids[@]}"; do kill -INT "$pid" 2>/dev/null || true; done   # Ctrl+C under Wine
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    vostrel_wine_stop
  }
  trap finish EXIT
  # A stop request (from the outer script, a user, a closed terminal) ends the run through finish.
  trap 'exit 143' TERM
  trap 'exit 130' INT
  trap 'exit 129' HUP
  vostrel_wine_start
  if [[ ! -f $WINEPREFIX/.vostrel-display ]]; then
    # The first boot set the null driver (for the tests): this prefix shows windows, every program in the
    # virtual desktop "vostrel" (as 'wine explorer /desktop=vostrel,800x600 PROGRAM' would, but then the
    # desktop would outlive the tester, and 'wine PROGRAM' returns when the program ends). Its server
    # restarts so that no process keeps the old driver.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d vostrel /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v vostrel /d 800x600 /f </dev/null >/dev/null 2>&1
    vostrel_wine_stop
    wineserver -w
    vostrel_wine_start
    touch "$WINEPREFIX/.vostrel-display"
  fi
  # The DPI and the desktop's size of this run; a change restarts the server, so that every process of the
  # run, the desktop's too, starts with them.
  if [[ $(cat "$WINEPREFIX/.vostrel-dpi" 2>/dev/null) != "$dpi $desktop" ]]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v vostrel /d "$desktop" /f </dev/null >/dev/null 2>&1
    vostrel_wine_stop
    wineserver -w
    vostrel_wine_start
    echo "$dpi $desktop" >"$WINEPREFIX/.vostrel-dpi"
  fi

  wine "$bin/vostrel-driver-sim.exe" </dev/null >"$out/driver-windows.log" 2>&1 &
  pids+=($!)
  # The simulated companion where the driver's package puts the real one, the 32-bit system folder: the
  # tester's "Start vostreln3.exe" starts it from there.
  local system_folder
  system_folder=$(wine winepath -u 'C:\windows\syswow64' 2>/dev/null | tr -d '\r')
  cmp -s "$bin/vostreln3.exe" "$system_folder/vostreln3.exe" || cp "$bin/vostreln3.exe" "$system_folder/vostreln3.exe"
  wine 'C:\windows\syswow64\vostreln3.exe' </dev/null >"$out/companion-windows.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    wine "$bin/vostrel-read.exe" </dev/null >/dev/null 2>&1 && break
    sleep 0.1
  done
  echo "simulated driver and companion running under Wine; their logs: $out/driver-windows.log," \
       "$out/companion-windows.log"

  if [[ $headless == 0 ]]; then
    # Returns when the user has closed the tester. Waited for with the 'wait' builtin, which a trapped
    # signal interrupts: a foreground program would hold the trap back until it ended.
    wine "$bin/vostrelntester.exe" </dev/null >"$out/tester-windows.log" 2>&1 &
    wait "$!" || true
    return 0
  fi

  wine "$bin/vostrelntester.exe" </dev/null >"$out/tester-windows.log" 2>&1 &
  for _ in $(seq 300); do
    xwininfo -name "$caption" >/dev/null 2>&1 && break
    sleep 0.1
  done
  # The whole Wine desktop: the dialog's caption bar is drawn there, not in the dialog's own X window. Taken
  # again until two shots a second apart are the same (up to 20 s): on a busy machine the first paint can
  # take a while, and a shot in the middle of it shows empty controls.
  local shot=$out/vostrelntester-windows$suffix.png previous=
  for _ in $(seq 20); do
    sleep 1
    xwd -silent -name "vostrel - Wine desktop" | xwdtopnm 2>/dev/null | pnmtopng >"$shot"
    [[ -n $previous ]] && cmp -s "$shot" "$previous" && break
    previous=$shot.previous
    cp "$shot" "$previous"
  done
  rm -f "$shot.previous"
  wine "$bin/vostrel-read.exe" </dev/null >"$out/report-windows.txt" 2>&1 || true
  # Ending the server ends the tester and its desktop.
}

if ((${#on_display_args[@]})); then
  on_display "${on_display_args[0]}"
  exit 0
fi

scripts/install-deps.sh --only xvfb xauth x11-apps x11-utils netpbm
scripts/win-deps.sh >/dev/null
(
  # The build runs programs it made (the icon writer) in the tests' prefix: its server ends after the build.
  source scripts/wine-env.sh
  trap vostrel_wine_stop EXIT
  vostrel_wine_start
  cmake --preset win-release >/dev/null
  cmake --build --preset win-release --target vostrelntester vostreln3 vostrel-driver-sim vostrel-read >/dev/null
)
mkdir -p "$out"

# Whatever ends the script, the run ends with it: the run is a background job with a process group of its
# own (set -m), stopped as a whole (xvfb-run and Xvfb too; the run's own trap ends its Wine server), and
# waited for with the 'wait' builtin, which a trapped signal interrupts.
set -m
run=
stop_run() {
  trap - EXIT TERM INT HUP
  [[ -n $run ]] || return 0
  kill -TERM -- "-$run" 2>/dev/null || true
  wait "$run" 2>/dev/null || true
  # What ignored the request within 20 s is ended hard.
  for _ in $(seq 200); do
    kill -0 -- "-$run" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL -- "-$run" 2>/dev/null || true
}
trap stop_run EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

if [[ -n ${DISPLAY:-} ]]; then
  "$0" --dpi "$dpi" --on-display 0 </dev/null &
  run=$!
  wait "$run" || true
  exit 0
fi

screenshot=$out/vostrelntester-windows$suffix.png
rm -f "$screenshot" "$out/report-windows.txt"
xvfb-run -a -s "-screen 0 $((1280 * dpi / 96))x$((1024 * dpi / 96))x24" "$0" --dpi "$dpi" --on-display 1 </dev/null &
run=$!
wait "$run" || true
if [[ ! -s $screenshot ]]; then
  echo "no screenshot was taken: the tester's window did not appear (its log: $out/tester-windows.log)" >&2
  exit 1
fi
echo "screenshot of the dialog: $screenshot"
echo "report shown in the dialog:"
tr -d '\r' <"$out/report-windows.txt"
