#!/usr/bin/env bash
# Builds the Debian packages vostrelntester_<version>-<revision>_<arch>.deb and
# vostrelntester-simulators_<version>-<revision>_<arch>.deb from the optimised tree (build/release) with cpack
# and puts them into build/package/. The version is project()'s in CMakeLists.txt, the Debian revision
# that of the first entry of dist/linux/debian/changelog (configuring fails when the two disagree).
# Usage: scripts/package.sh [--check] [--test]
#   --check  runs lintian on the packages, informational tags shown; fails on any error, warning or info
#   --test   (as root) runs piuparts: installs the packages in a throwaway root of this system's release
#            (a minimal one made once by mmdebstrap and kept in ~/.cache/vostrel/piuparts), upgrades to
#            them from the last build that passed the test, removes and purges them and checks that
#            nothing is left; after installing, dist/linux/piuparts/ runs vostrelctl against the simulated
#            driver there. Takes minutes: not part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0 test=0
for arg in "$@"; do
  case $arg in
    --check) check=1 ;;
    --test) test=1 ;;
    -h | --help) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "package.sh: unknown option '$arg'" >&2; exit 64 ;;
  esac
done

extra=(dpkg-dev)
((check)) && extra+=(lintian)
((test)) && extra+=(piuparts mmdebstrap)
scripts/install-deps.sh "${extra[@]}"

version=$(sed -n 's/^project(vostrelntester VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 1; }
revision=$(sed -n "1s/^vostrelntester ($version-\([0-9]*\)).*/\1/p" dist/linux/debian/changelog)
if [[ -z $revision ]]; then
  echo "package.sh: dist/linux/debian/changelog does not start with an entry for $version-<revision>:" \
       "add one" >&2
  exit 1
fi

echo "== configure and build (release)" >&2
cmake --preset release >/dev/null
cmake --build --preset release

echo "== package" >&2
out=build/package
arch=$(dpkg --print-architecture)
debs=("$out/vostrelntester_${version}-${revision}_${arch}.deb"
      "$out/vostrelntester-simulators_${version}-${revision}_${arch}.deb")
rm -rf "$out"
mkdir -p "$out"
(cd build/release && cpack -G DEB -B "$PWD/../package" >/dev/null)
rm -rf "$out/_CPack_Packages"
for deb in "${debs[@]}"; do
  [[ -f $deb ]] || { echo "package.sh: cpack made no $deb" >&2; ls "$out" >&2; exit 1; }
  dpkg-deb --field "$deb" Package Version Architecture Depends Recommends Suggests Installed-Size
  echo "$deb"
done

if ((check)); then
  echo "== lintian" >&2
  # Informational tags count too: a clean package shows none.
  if ! lintian --display-info --tag-display-limit 0 --fail-on error,warning,info "${debs[@]}"; then
    echo "package.sh: lintian reported the tags above" >&2
    exit 1
  fi
  echo "lintian: no errors, warnings or informational tags"
fi

if ((test)); then
  echo "== piuparts: install, upgrade from the previous build, remove and purge in a throwaway root" >&2
  ((EUID == 0)) || { echo "package.sh: --test runs piuparts, which needs root (sudo scripts/package.sh --test)" >&2; exit 1; }
  SECONDS=0
  # The root is the system the packages were built on: its release, from the mirror its apt uses.
  codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
  [[ -n $codename ]] || { echo "package.sh: /etc/os-release names no release" >&2; exit 1; }
  mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  [[ -n $mirror ]] || mirror=$(awk '/^deb / {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  mirror=${VOSTREL_DEBIAN_MIRROR:-${mirror:-http://deb.debian.org/debian}}
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/vostrel/piuparts
  base=$cache/$codename-minbase.tar.gz
  previous=$cache/previous
  mkdir -p "$cache"
  if [[ ! -f $base ]]; then
    echo "making the base root $base with mmdebstrap (once; delete it to make it afresh)" >&2
    mmdebstrap --variant=minbase --quiet "$codename" "$base.part.tar.gz" "$mirror"
    mv "$base.part.tar.gz" "$base"
  fi
  piuparts_args=(--basetgz "$base" --distribution "$codename" --mirror "$mirror"
                 --scriptsdir "$PWD/dist/linux/piuparts")
  # The last build that passed, offered by a local repository: piuparts installs it with apt-get first and
  # upgrades it to these packages.
  if compgen -G "$previous/*.deb" >/dev/null; then
    (cd "$previous" && dpkg-scanpackages --multiversion . >Packages 2>/dev/null)
    echo "upgrading from the previous build: $(cd "$previous" && printf '%s ' ./*.deb)" >&2
    piuparts_args+=(--bindmount "$previous" --extra-repo "deb [trusted=yes] file://$previous ./")
  else
    echo "no previous build in $previous: install and purge only" >&2
  fi
  log=$out/piuparts.log
  if ! piuparts "${piuparts_args[@]}" --log-file "$log" "${debs[@]}" >/dev/null 2>&1; then
    grep -E 'FAIL|ERROR|^  ' "$log" | tail -60 >&2
    echo "package.sh: piuparts failed after ${SECONDS} s; the whole log is $log" >&2
    exit 1
  fi
  grep -E 'post_install_vostrel_use|^  (installed|every|the tester|vostrel)' "$log" | sed 's/^ */  /' | sort -u || true
  rm -rf "$previous"
  mkdir -p "$previous"
  cp "${debs[@]}" "$previous/"
  echo "piuparts: passed in ${SECONDS} s (log: $log)"
fi
