#!/usr/bin/env bash
# A program started through the test emulator, and a program it starts in turn, both run without
# address-space randomisation. Debian's Wine, which has no preloader, otherwise loses its shared user data
# page to a randomly placed heap about once in several thousand starts, and the program ends before it
# runs (scripts/wine-env.sh says more).
# Usage: wine_without_randomisation.sh WINE_RUN BIN_DIR
set -uo pipefail
readonly no_randomisation=$((0x0040000)) # ADDR_NO_RANDOMIZE in a process's personality
marker="VOSTREL_RANDOMISATION_CHECK=$$.$RANDOM"
cd "$2" || exit 1
# cmd.exe starts vostrel-read.exe, which waits for a driver that is not there until both have been seen
# (on a loaded machine one look through /proc can take seconds) and are ended, or for a minute.
env "$marker" "$1" cmd /c 'vostrel-read.exe --watch --timeout 60' >/dev/null 2>&1 &
runner=$!
declare -A seen=() # program -> personality (hexadecimal)
declare -A pids=() # program -> pid
started=$SECONDS
while ((SECONDS - started < 60)) && kill -0 "$runner" 2>/dev/null; do
  for environ in /proc/[0-9]*/environ; do
    grep -qzFx -- "$marker" "$environ" 2>/dev/null || continue
    pid=${environ#/proc/}; pid=${pid%/environ}
    case $(cat "/proc/$pid/comm" 2>/dev/null) in
      cmd.exe) name=cmd.exe ;;
      vostrel-read.e*) name=vostrel-read.exe ;; # the kernel keeps 15 characters of a name
      *) continue ;;
    esac
    seen[$name]=$(cat "/proc/$pid/personality" 2>/dev/null) && pids[$name]=$pid || unset "seen[$name]"
  done
  ((${#seen[@]} == 2)) && break
  sleep 0.1
done
# Only the processes this test started (they carry its marker).
for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
wait "$runner"
status=0
for name in cmd.exe vostrel-read.exe; do
  if [[ -z ${seen[$name]:-} ]]; then
    echo "FAIL: $name was not seen running" >&2
    status=1
  elif (((16#${seen[$name]} & no_randomisation) == 0)); then
    echo "FAIL: $name runs with address-space randomisation (personality ${seen[$name]})" >&2
    status=1
  else
    echo "$name: personality ${seen[$name]}, without address-space randomisation"
  fi
done
exit $status
