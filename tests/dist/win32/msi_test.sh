#!/usr/bin/env bash
# The installer package under Wine, in the project's prefix: installs it with msiexec /qn, checks the
# programs (identical to the build's), the Start-menu shortcut and the one uninstall entry, runs the
# installed vostrel-read.exe against the installed vostrel-driver-sim.exe, then replaces the package with
# the same description at a higher version (one entry left, the newer one), is refused a downgrade,
# uninstalls and checks that the folder, the shortcut and the entry are gone.
# Usage: msi_test.sh WINE_ENV WIXL WXS MSI VERSION BIN_DIR
# Exit codes of Wine programs arrive cut to 8 bits: 1603 (fatal error, here the refused downgrade) is 67.
set -uo pipefail
wine_env=$1 wixl=$2 wxs=$3 msi=$4 version=$5 bin=$6
source "$wine_env"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-msi.XXXXXX") || exit 1
driver=
cleanup() {
  [[ -n $driver ]] && { kill -INT "$driver" 2>/dev/null; wait "$driver" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT

name=vostrelntester
folder="$WINEPREFIX/drive_c/Program Files/$name"
win_folder="C:\\Program Files\\$name"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
programs=(vostreln3.exe vostrel-driver-sim.exe vostrel-read.exe vostrelctl.exe)
with_tester=0
if grep -q '<?define WithTester = "yes"?>' "$wxs"; then
  with_tester=1
  programs+=(vostrelntester.exe)
fi

# Product codes of the installed packages of this name, one a line ("{GUID}|||name" in Wine's list).
products() { wine uninstaller --list 2>/dev/null | tr -d '\r' | sed -n "s/^\({[0-9A-F-]*}\)|||$name\$/\1/p"; }
display_version() {
  wine reg query "$uninstall_key\\$1" /v DisplayVersion 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *DisplayVersion *REG_SZ *//p'
}
shortcuts() { find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/*' -iname "$name.lnk" 2>/dev/null; }
msiexec() {
  wine msiexec "$@" </dev/null >"$work/msiexec.log" 2>&1
  local status=$?
  [[ $status == 0 ]] || sed 's/^/  msiexec: /' "$work/msiexec.log"
  return $status
}
# Checks that exactly one package of the name is installed, at version $1, with every program in the folder.
check_installed() {
  local want=$1 codes
  mapfile -t codes < <(products)
  if [[ ${#codes[@]} != 1 ]]; then
    fail "expected one installed $name, found ${#codes[@]}: ${codes[*]}"
  else
    local got
    got=$(display_version "${codes[0]}")
    [[ $got == "$want" ]] || fail "installed version is '$got', expected $want"
  fi
  for p in "${programs[@]}"; do
    if [[ ! -f $folder/$p ]]; then
      fail "$p is not in $folder"
    elif ! cmp -s "$folder/$p" "$bin/$p"; then
      fail "the installed $p differs from the build's"
    fi
  done
  if ((with_tester)) && [[ -z $(shortcuts) ]]; then
    fail "no Start-menu shortcut $name.lnk"
  fi
}

# A leftover of an interrupted run would turn the install into an upgrade: remove it first.
for code in $(products); do msiexec /x "$code" /qn || true; done

echo "== install $msi"
msiexec /i "$msi" /qn || fail "msiexec /i exited with $?"
check_installed "$version"

echo "== the installed reader against the installed driver simulator"
# Objects of their own, so that no other test's driver answers.
export VOSTREL_OBJECT_PREFIX=msi-test-$$-
wine "$win_folder\\vostrel-driver-sim.exe" --name msi-test-user >"$work/driver.log" 2>&1 &
driver=$!
status=
for _ in $(seq 100); do
  wine "$win_folder\\vostrel-read.exe" >"$work/read.txt" 2>&1 && { status=0; break; }
  status=$?
  sleep 0.1
done
tr -d '\r' <"$work/read.txt" >"$work/read.lf"
if [[ $status != 0 ]]; then
  fail "vostrel-read.exe exited with $status"; cat "$work/read.lf"
elif ! grep -qx 'Data is valid' "$work/read.lf" || ! grep -qx 'AuthenticationName: msi-test-user' "$work/read.lf"; then
  fail "vostrel-read.exe did not show the simulator's record:"; cat "$work/read.lf"
else
  echo "vostrel-read.exe: exit 0, AuthenticationName: msi-test-user"
fi
# Ctrl+C (Wine turns SIGINT into it) stops the simulator cleanly.
kill -INT "$driver"
wait "$driver"; status=$?
driver=
[[ $status == 0 ]] || { fail "vostrel-driver-sim.exe ended with $status after Ctrl+C"; cat "$work/driver.log"; }
unset VOSTREL_OBJECT_PREFIX

echo "== upgrade"
IFS=. read -r major minor patch <<<"$version"
newer=$major.$minor.$((patch + 1))
newer_msi=$work/$name-$newer-x64.msi
if ! "$wixl" --arch x64 -D "ProductVersion=$newer" -o "$newer_msi" "$wxs" >"$work/wixl.log" 2>&1; then
  fail "wixl could not build version $newer"; cat "$work/wixl.log"
else
  msiexec /i "$newer_msi" /qn || fail "msiexec /i of $newer exited with $?"
  check_installed "$newer"
  echo "== downgrade to $version (refused)"
  msiexec /i "$msi" /qn; status=$?
  [[ $status == 67 ]] || fail "the downgrade exited with $status, expected 1603 cut to 8 bits (67)"
  check_installed "$newer"
fi

echo "== uninstall"
msiexec /x "${newer_msi:-$msi}" /qn || fail "msiexec /x exited with $?"
[[ -z $(products) ]] || fail "still installed after msiexec /x: $(products)"
[[ ! -e $folder ]] || fail "$folder is still there after msiexec /x"
[[ -z $(shortcuts) ]] || fail "the shortcut is still there after msiexec /x: $(shortcuts)"

((failures == 0)) && echo "package test passed"
exit $((failures > 0))
