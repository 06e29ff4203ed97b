#!/usr/bin/env bash
# Builds the Windows installer package build/package/vostrelntester-<version>-x64.msi on this machine: the
# optimised Windows cross build (preset win-release, tree build/win-release) and wixl. <version> is the
# first three fields of the version in the top-level CMakeLists.txt (Windows Installer ignores a fourth).
# The package test (ctest dist.msi in the Windows stage, scripts/test-win.sh) installs the same description
# under Wine.
# Usage: scripts/package-win.sh
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  "") ;;
  -h | --help) sed -n '2,7s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "package-win.sh: unknown option '$1'" >&2; exit 64 ;;
esac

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
cp "build/win-release/package/$name" build/package/
ls -l "build/package/$name" >&2
echo "build/package/$name"
