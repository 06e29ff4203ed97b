#!/usr/bin/env bash
# Puts the simulated companion where the driver's package puts the real one: the 32-bit system folder of
# the project's 64-bit Wine prefix (C:\windows\syswow64), which is where the tester and vostrelctl start it
# from on Windows. The test fixture of every test that starts the companion; a copy that is already the
# same file is left alone, so a companion running from there is never overwritten.
# Usage: companion_in_system_folder.sh WINE_ENV COMPANION_EXE
set -euo pipefail
source "$1"
folder=$(wine winepath -u 'C:\windows\syswow64' 2>/dev/null | tr -d '\r')
[[ -d $folder ]] || { echo "the prefix has no 32-bit system folder: $folder" >&2; exit 1; }
if ! cmp -s "$2" "$folder/vostreln3.exe"; then
  cp "$2" "$folder/vostreln3.exe.new"
  mv -f "$folder/vostreln3.exe.new" "$folder/vostreln3.exe"
fi
echo "simulated companion in $folder"
