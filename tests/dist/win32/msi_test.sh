#!/usr/bin/env bash
# The installer package under Wine, in the project's prefix. First its tables (msiinfo): the summary, the
# uninstall entry's properties, the optional Simulators feature, the PATH entry and the simulators' shortcuts'
# arguments. Then it installs the package with msiexec /qn the default way (the tester and the command-line
# tools, their folder on the machine's PATH, no simulators), upgrades it plainly (msiexec /i of the same
# description at a higher version, no features named: still no simulators) and uninstalls it; installs it with
# ADDLOCAL=Simulators (the simulators in their subfolder with their Start-menu entries), runs the installed
# vostrel-read.exe against the installed vostrel-driver-sim.exe, upgrades it plainly (one entry left, the newer
# one, the simulators kept), is refused a downgrade, uninstalls and checks that the folders, the shortcuts, the
# PATH entry and the uninstall entry are gone. After each install the features' states are read back from the
# installer's own record.
# Usage: msi_test.sh WINE_ENV MAKE_MSI WIXL MSIBUILD TITLE_EXE WXS MSI VERSION BIN_DIR
# Exit codes of Wine programs arrive cut to 8 bits: 1603 (fatal error, here the refused downgrade) is 67.
set -uo pipefail
wine_env=$1 make_msi=$2 wixl=$3 msibuild=$4 title_exe=$5 wxs=$6 msi=$7 version=$8 bin=$9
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
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
product=(vostrel-read.exe vostrelctl.exe)
simulators=(vostreln3.exe vostrel-driver-sim.exe)
with_tester=0
if grep -q '<?define WithTester = "yes"?>' "$wxs"; then
  with_tester=1
  product+=(vostrelntester.exe)
fi

# Rows of an MSI table, tab-separated, without its three header lines.
table() { msiinfo export "$1" "$2" 2>/dev/null | tr -d '\r' | tail -n +4; }
property() { table "$1" Property | awk -F'\t' -v p="$2" '$1 == p { print $2 }'; }

echo "== the package's tables"
summary=$(msiinfo suminfo "$msi" 2>/dev/null)
grep -qx "Title: $name $version" <<<"$summary" || fail "summary title is not '$name $version': $(grep Title <<<"$summary")"
grep -q "^Subject: $name $version:" <<<"$summary" || fail "summary subject does not name $name $version"
[[ $(property "$msi" ProductVersion) == "$version" ]] || fail "ProductVersion is not $version"
[[ $(property "$msi" ARPNOMODIFY) == 1 ]] || fail "ARPNOMODIFY is not 1"
[[ $(property "$msi" ARPSIZE) -gt 0 ]] 2>/dev/null || fail "ARPSIZE is not a size: '$(property "$msi" ARPSIZE)'"
for p in ARPHELPLINK ARPURLINFOABOUT; do
  [[ -z $(property "$msi" $p) ]] || fail "$p is set, but there is no such address"
done
if ((with_tester)); then
  icon=$(property "$msi" ARPPRODUCTICON)
  [[ -n $icon ]] && table "$msi" Icon | cut -f1 | grep -qx "$icon" || fail "ARPPRODUCTICON '$icon' is not in the Icon table"
fi
# Feature rows: Feature, Parent, Title, Description, Display, Level, Directory, Attributes.
table "$msi" Feature | awk -F'\t' '$1 == "Complete" && $2 == "" && $6 == 1 { ok = 1 } END { exit !ok }' ||
  fail "the feature Complete is not installed by default"
table "$msi" Feature | awk -F'\t' '$1 == "Simulators" && $2 == "Complete" && $6 > 1 { ok = 1 } END { exit !ok }' ||
  fail "the feature Simulators is not an optional part of Complete, off by default"
[[ $(table "$msi" Environment | cut -f2-4) == $'=-*PATH\t[~];[INSTALLDIR]\tCtl' ]] ||
  fail "the Environment table does not append the tools' folder to the machine's PATH: $(table "$msi" Environment)"
sequence() { table "$msi" InstallExecuteSequence | awk -F'\t' -v a="$1" '$1 == a { print $3 }'; }
for a in WriteEnvironmentStrings RemoveEnvironmentStrings; do
  [[ -n $(sequence $a) ]] || fail "$a is not sequenced"
done
(($(sequence SetInstallLocation) < $(sequence RegisterProduct))) || fail "InstallLocation is set after the product is registered"
(($(sequence AddProductToSimulators) < $(sequence CostFinalize))) || fail "ADDLOCAL gets the product after the features' states are set"
(($(sequence KeepSimulators) < $(sequence AddProductToSimulators))) || fail "a plain upgrade asks for the simulators too late"
(($(sequence AppSearch) < $(sequence KeepSimulators))) || fail "the installed simulators are looked for after they are asked for"
(($(sequence RemoveExistingProducts) < $(sequence InstallInitialize))) || fail "an upgrade removes the installed version only at its end"
# Shortcut rows: Shortcut, Directory_, Name, Component_, Target, Arguments, ... The simulators' entries open a
# console that closes with the program: they ask it to wait for Enter after a failure.
for shortcut in DriverSimStartMenu CompanionStartMenu; do
  arguments=$(table "$msi" Shortcut | awk -F'\t' -v s="$shortcut" '$1 == s { print $6 }')
  [[ $arguments == --pause-on-error ]] || fail "the shortcut $shortcut passes '$arguments', not --pause-on-error"
done

# Product codes of the installed packages of this name, one a line ("{GUID}|||name" in Wine's list).
products() { wine uninstaller --list 2>/dev/null | tr -d '\r' | sed -n "s/^\({[0-9A-F-]*}\)|||$name\$/\1/p"; }
entry_value() {
  wine reg query "$uninstall_key\\$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
machine_path() { wine reg query "$environment_key" /v PATH 2>/dev/null | tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]* *//p'; }
on_path() { tr ';' '\n' <<<"$(machine_path)" | grep -Fxiq -e "$win_folder" -e "$win_folder\\"; }
# The PATH's entries, empty ones left out (Wine's uninstall leaves the separator it had added).
path_entries() { tr ';' '\n' <<<"$(machine_path)" | sed '/^$/d'; }
# The installer's own record of the features of the installed product $1 ("{GUID}"), one "Feature=state" a
# line, sorted: "absent" when the value begins with character 6, as Windows Installer marks an absent feature,
# "local" otherwise. The key is named by the product code packed: each group's hex digits reversed, and in the
# last two groups each byte's two digits swapped.
feature_states() {
  local g=${1//[\{\}-]/} packed i
  packed=$(rev <<<"${g:0:8}")$(rev <<<"${g:8:4}")$(rev <<<"${g:12:4}")
  for ((i = 16; i < 32; i += 2)); do packed+=${g:i+1:1}${g:i:1}; done
  wine reg query "HKLM\\Software\\Classes\\Installer\\Features\\$packed" 2>/dev/null | tr -d '\r' |
    awk '$2 ~ /^REG_/ { print $1 "=" (substr($3, 1, 1) == "\006" ? "absent" : "local") }' | sort
}
start_menu() { find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs*' "$@" 2>/dev/null; }
msiexec() {
  wine msiexec "$@" </dev/null >"$work/msiexec.log" 2>&1
  local status=$?
  [[ $status == 0 ]] || sed 's/^/  msiexec: /' "$work/msiexec.log"
  return $status
}
# Checks one installed package of the name at version $1, holding the product and, when $2 is 1, the
# simulators: exactly those files, as built, their Start-menu entries, the PATH entry and the uninstall entry.
check_installed() {
  local want=$1 with_simulators=$2 codes
  mapfile -t codes < <(products)
  if [[ ${#codes[@]} != 1 ]]; then
    fail "expected one installed $name, found ${#codes[@]}: ${codes[*]}"
  else
    local got
    got=$(entry_value "${codes[0]}" DisplayVersion)
    [[ $got == "$want" ]] || fail "installed version is '$got', expected $want"
    got=$(entry_value "${codes[0]}" InstallLocation)
    [[ ${got%\\} == "$win_folder" ]] || fail "the uninstall entry's InstallLocation is '$got', expected $win_folder\\"
    # EstimatedSize: Windows takes ARPSIZE (checked in the tables), Wine writes 0; present is all it shows.
    got=$(entry_value "${codes[0]}" EstimatedSize)
    [[ -n $got ]] || fail "the uninstall entry has no EstimatedSize"
    got=$(entry_value "${codes[0]}" NoModify)
    [[ $((got)) == 1 ]] || fail "the uninstall entry offers to modify (NoModify '$got')"
  fi
  # The features as the installer records them, which is what the next upgrade carries over.
  local states="Complete=local"$'\n'"Simulators=absent"
  ((with_simulators)) && states="Complete=local"$'\n'"Simulators=local"
  ((${#codes[@]} == 1)) && [[ $(feature_states "${codes[0]}") != "$states" ]] &&
    fail "the features' states are $(echo $(feature_states "${codes[0]}")), expected $(echo $states)"
  local expected=("${product[@]}")
  ((with_simulators)) && expected+=("${simulators[@]/#/simulators/}")
  local listed
  listed=$(cd "$folder" 2>/dev/null && find . -type f | sed 's|^\./||' | sort)
  [[ $listed == "$(printf '%s\n' "${expected[@]}" | sort)" ]] || fail "the folder holds: $(echo $listed), expected ${expected[*]}"
  for p in "${expected[@]}"; do
    [[ -f $folder/$p ]] && ! cmp -s "$folder/$p" "$bin/${p#simulators/}" && fail "the installed $p differs from the build's"
  done
  if ((with_tester)) && [[ -z $(start_menu -iname "$name.lnk") ]]; then
    fail "no Start-menu shortcut $name.lnk"
  fi
  local menu
  menu=$(start_menu -path "*/$name/Simulators/*" -iname '*.lnk' | wc -l)
  if ((with_simulators)); then
    [[ $menu == 2 ]] || fail "expected 2 shortcuts in the Start menu's $name\\Simulators, found $menu"
  else
    [[ -z $(start_menu -path "*/$name/Simulators*") ]] || fail "a Simulators menu without the simulators"
  fi
  on_path || fail "the machine's PATH does not hold $win_folder: $(machine_path)"
}
check_removed() {
  [[ -z $(products) ]] || fail "still installed after msiexec /x: $(products)"
  [[ ! -e $folder ]] || fail "$folder is still there after msiexec /x"
  [[ -z $(start_menu -iname "$name.lnk") ]] || fail "the shortcut is still there after msiexec /x"
  [[ -z $(start_menu -ipath "*/$name*") ]] || fail "the Start menu still holds: $(start_menu -ipath "*/$name*")"
  on_path && fail "the machine's PATH still holds $win_folder: $(machine_path)"
}

# A leftover of an interrupted run would turn the install into an upgrade: remove it first.
for code in $(products); do msiexec /x "$code" /qn || true; done
path_before=$(path_entries)

# The same description at the next version, for the upgrades.
IFS=. read -r major minor patch <<<"$version"
newer=$major.$minor.$((patch + 1))
newer_msi=$work/$name-$newer-x64.msi
if ! bash "$make_msi" "$wixl" "$msibuild" "$newer" "$wxs" "$newer_msi" wine "$title_exe" >"$work/make.log" 2>&1; then
  fail "could not build version $newer"; cat "$work/make.log"
  newer_msi=
fi

echo "== install $msi (default: no simulators)"
msiexec /i "$msi" /qn || fail "msiexec /i exited with $?"
check_installed "$version" 0
# A command found through the machine's PATH, by its bare name.
wine cmd /c 'vostrelctl.exe --help' </dev/null >"$work/help.txt" 2>&1 || fail "vostrelctl.exe is not found on the PATH"
if [[ -n $newer_msi ]]; then
  echo "== plain upgrade to $newer of the default installation (still no simulators)"
  msiexec /i "$newer_msi" /qn || fail "msiexec /i of $newer exited with $?"
  check_installed "$newer" 0
fi
echo "== uninstall"
msiexec /x "${newer_msi:-$msi}" /qn || fail "msiexec /x exited with $?"
check_removed
[[ $(path_entries) == "$path_before" ]] || fail "the machine's PATH changed: '$path_before' became '$(path_entries)'"

echo "== install with ADDLOCAL=Simulators"
msiexec /i "$msi" ADDLOCAL=Simulators /qn || fail "msiexec /i ADDLOCAL=Simulators exited with $?"
check_installed "$version" 1

echo "== the installed reader against the installed driver simulator"
# Objects of their own, so that no other test's driver answers.
export VOSTREL_OBJECT_PREFIX=msi-test-$$-
wine "$win_folder\\simulators\\vostrel-driver-sim.exe" --name msi-test-user >"$work/driver.log" 2>&1 &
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

echo "== plain upgrade to $newer of the installation with the simulators"
if [[ -n $newer_msi ]]; then
  # No features named: the installed ones carry over, the simulators included.
  msiexec /i "$newer_msi" /qn || fail "msiexec /i of $newer exited with $?"
  check_installed "$newer" 1
  echo "== downgrade to $version (refused)"
  msiexec /i "$msi" /qn; status=$?
  [[ $status == 67 ]] || fail "the downgrade exited with $status, expected 1603 cut to 8 bits (67)"
  check_installed "$newer" 1
fi

echo "== uninstall"
msiexec /x "${newer_msi:-$msi}" /qn || fail "msiexec /x exited with $?"
check_removed
[[ $(path_entries) == "$path_before" ]] || fail "the machine's PATH changed: '$path_before' became '$(path_entries)'"

((failures == 0)) && echo "package test passed"
exit $((failures > 0))
