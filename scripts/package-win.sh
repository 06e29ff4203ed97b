#!/usr/bin/env bash
# Builds the Windows installer package build/package/vostrelntester-<version>-x64.msi on this machine: the
# optimised Windows cross build (preset win-release, tree build/win-release) and wixl. <version> is the
# first three fields of the version in the top-level CMakeLists.txt (Windows Installer ignores a fourth).
# The package test (ctest dist.msi in the Windows stage, scripts/test-win.sh) installs the same description
# under Wine.
# Signing (osslsigncode): given a certificate with its key as a PKCS#12 file (--sign-pkcs12 FILE or
# VOSTREL_SIGN_PKCS12), the programs are signed before they go into the package, and the package after;
# the key's password is read from the file VOSTREL_SIGN_PASSWORD_FILE (never from the command line), and
# VOSTREL_SIGN_TIMESTAMP_URL, when set, names a time-stamping service. Without a certificate nothing is
# signed, and the script says so.
# Usage: scripts/package-win.sh [--sign-pkcs12 FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
pkcs12=${VOSTREL_SIGN_PKCS12:-}
while (($#)); do
  case $1 in
    -h | --help) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 0 ;;
    --sign-pkcs12)
      [[ $# -ge 2 ]] || { echo "package-win.sh: --sign-pkcs12 needs a file" >&2; exit 64; }
      pkcs12=$2; shift 2 ;;
    *) echo "package-win.sh: unknown option '$1'" >&2; exit 64 ;;
  esac
done
if [[ -n $pkcs12 ]]; then
  [[ -r $pkcs12 ]] || { echo "package-win.sh: cannot read the certificate file '$pkcs12'" >&2; exit 66; }
  command -v osslsigncode >/dev/null ||
    { echo "package-win.sh: signing needs osslsigncode (apt-get install osslsigncode)" >&2; exit 69; }
  [[ -z ${VOSTREL_SIGN_PASSWORD_FILE:-} || -r $VOSTREL_SIGN_PASSWORD_FILE ]] ||
    { echo "package-win.sh: cannot read the password file '$VOSTREL_SIGN_PASSWORD_FILE'" >&2; exit 66; }
fi

scripts/win-deps.sh >/dev/null
# The build may run programs it made (under Wine, in the project's prefix): its server ends with us.
source scripts/wine-env.sh
trap vostrel_wine_stop EXIT
vostrel_wine_start

echo "== configure and build (win-release)" >&2
cmake --preset win-release >/dev/null
cmake --build --preset win-release --target vostrel-msi

version=$(sed -n 's/^project(vostrelntester VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)
name=vostrelntester-$version-x64.msi
mkdir -p build/package
tree=build/win-release

# Signs $1 into $2 (SHA-256; a time stamp when a service is named).
sign() {
  local args=(sign -pkcs12 "$pkcs12" -n vostrelntester -h sha256 -in "$1" -out "$2")
  [[ -n ${VOSTREL_SIGN_PASSWORD_FILE:-} ]] && args+=(-readpass "$VOSTREL_SIGN_PASSWORD_FILE")
  [[ -n ${VOSTREL_SIGN_TIMESTAMP_URL:-} ]] && args+=(-ts "$VOSTREL_SIGN_TIMESTAMP_URL")
  osslsigncode "${args[@]}" >/dev/null
}

if [[ -z $pkcs12 ]]; then
  echo "package-win.sh: not signed: no certificate given (--sign-pkcs12 FILE or VOSTREL_SIGN_PKCS12)" >&2
  cp "$tree/package/$name" build/package/
else
  # The package again from signed copies of the programs, laid out as in the tree, so that the description's
  # paths (relative to it) find them; the build's own programs stay as they were built.
  stage=build/package/signing
  rm -rf "$stage"
  mkdir -p "$stage/dist/win32" "$stage/bin" "$stage/app/win32"
  cp "$tree/dist/win32/vostrelntester.wxs" "$stage/dist/win32/"
  [[ -f $tree/app/win32/vostrelntester.ico ]] && cp "$tree/app/win32/vostrelntester.ico" "$stage/app/win32/"
  for program in vostrelntester vostrel-read vostrelctl vostreln3 vostrel-driver-sim; do
    [[ -f $tree/bin/$program.exe ]] || continue
    sign "$tree/bin/$program.exe" "$stage/bin/$program.exe"
    echo "signed $program.exe" >&2
  done
  wixl=$(command -v wixl) msibuild=$(command -v msibuild)
  bash dist/win32/make_msi.sh "$wixl" "$msibuild" "$version" "$stage/dist/win32/vostrelntester.wxs" \
    "$stage/$name" scripts/wine-run.sh "$tree/bin/vostrel-msi-title.exe"
  sign "$stage/$name" "build/package/$name"
  echo "signed $name with $pkcs12" >&2
  rm -rf "$stage"
fi
ls -l "build/package/$name" >&2
echo "build/package/$name"
