#!/usr/bin/env bash
# Builds the Debian packages vostrelntester_<version>-<revision>_<arch>.deb and
# vostrelntester-simulators_<version>-<revision>_<arch>.deb from the optimised tree (build/release) with cpack
# and puts them into build/package/. The version is project()'s in CMakeLists.txt, the Debian revision
# that of the first entry of dist/linux/debian/changelog (configuring fails when the two disagree).
# Usage: scripts/package.sh [--check] [--test]
#   --check  runs lintian on the packages, informational tags shown; fails on any error, warning or info
#   --test   installs the packages with apt-get on a fresh minimal Debian 12 root (a chroot, built once and
#            cached by ../shared/tools/fresh-machine-check), runs vostrelctl against the simulated driver
#            there, removes the packages and checks that their commands are gone. Takes minutes: not part
#            of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0 test=0
for arg in "$@"; do
  case $arg in
    --check) check=1 ;;
    --test) test=1 ;;
    -h | --help) sed -n '2,12s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "package.sh: unknown option '$arg'" >&2; exit 64 ;;
  esac
done

extra=(dpkg-dev)
((check)) && extra+=(lintian)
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
  echo "== install, use and remove on a fresh Debian 12 root" >&2
  tool=$PWD/../shared/tools/fresh-machine-check
  [[ -x $tool ]] || tool=/work/shared/tools/fresh-machine-check
  # The tool runs a command in a copy of a git tree's HEAD: the tree here holds the package and the check.
  stage=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-package-test.XXXXXX")
  trap 'rm -rf "$stage"' EXIT
  cp "${debs[@]}" "$stage/"
  cat >"$stage/check.sh" <<'CHECK'
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq ./vostrelntester_*.deb >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; exit 1; }
echo "installed: $(dpkg-query -W -f='${Package} ${Version}, depends: ${Depends}' vostrelntester)"
for p in vostrel-driver-sim vostreln3.exe; do
  [[ ! -e /usr/libexec/vostrelntester/$p ]] || { echo "the tester's package brought the simulator $p"; exit 1; }
done
echo "the tester's package holds no simulator"
apt-get install -y -qq ./vostrelntester-simulators_*.deb >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; exit 1; }
echo "installed: $(dpkg-query -W -f='${Package} ${Version}, depends: ${Depends}' vostrelntester-simulators)"
for p in vostrelntester vostrelctl vostrel-read vostrel-driver-sim vostreln3.exe; do
  missing=$(ldd "/usr/libexec/vostrelntester/$p" | grep 'not found' || true)
  [[ -z $missing ]] || { echo "$p: libraries missing: $missing"; exit 1; }
done
echo "every program finds its libraries"
! ldd /usr/libexec/vostrelntester/vostrelctl | grep -q libsystemd || { echo "vostrelctl loads libsystemd at start"; exit 1; }
echo "vostrelctl does not load libsystemd at its start"
vostrelctl --help >/dev/null && echo "vostrelctl --help: exit 0"
/usr/libexec/vostrelntester/vostrel-driver-sim --name jdoe >/tmp/driver.log 2>&1 &
driver=$!
vostrelctl wait --valid --timeout 10
vostrelctl request --timeout 10 >/dev/null && vostrelctl wait AuthenticationName=jdoe --timeout 5 &&
  echo "vostrelctl request && vostrelctl wait AuthenticationName=jdoe --timeout 5: exit 0"
set +e
json=$(vostrelctl show --json); status=$?
set -e
echo "vostrelctl show --json: exit $status"
echo "$json"
kill "$driver"; wait "$driver" || true
[[ $status == 0 ]] && grep -Eq '"valid": ?true' <<<"$json" || { echo "no valid record"; exit 1; }
tester_out=$(env -u DISPLAY -u WAYLAND_DISPLAY vostrelntester 2>&1) && { echo "the tester ran without a display"; exit 1; }
echo "vostrelntester without a display: $tester_out"
[[ $tester_out == *"xvfb-run vostrelntester" && $tester_out != *scripts/* ]] ||
  { echo "the installed tester's advice names no installed command"; exit 1; }
apt-get remove -y -qq vostrelntester vostrelntester-simulators >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; exit 1; }
for f in /usr/bin/vostrelctl /usr/bin/vostrelntester /usr/bin/vostrel-read /usr/libexec/vostrelntester; do
  [[ ! -e $f && ! -L $f ]] || { echo "$f is still there after removal"; exit 1; }
done
echo "removed: /usr/bin/vostrelctl, the other commands and the simulators are gone"
echo "package test passed"
CHECK
  git -C "$stage" init -q
  git -C "$stage" add -A
  git -C "$stage" -c user.name=package.sh -c user.email=package.sh@localhost commit -q -m "package test"
  "$tool" "$stage" 'bash check.sh'
fi
