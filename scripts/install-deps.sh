#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the run need, when any is missing.
# Usage: scripts/install-deps.sh [extra-package ...]
#        scripts/install-deps.sh --only package ...   (just these, e.g. for the Windows build alone)
set -euo pipefail

if [[ ${1:-} == --only ]]; then
  shift
  packages=("$@")
else
  packages=(
    g++ cmake ninja-build pkg-config ccache mold
    libgtest-dev libtinyxml-dev libcrypto++-dev nlohmann-json3-dev
    qt6-base-dev libfontconfig-dev libsystemd-dev
    xvfb xauth x11-apps x11-utils netpbm fonts-dejavu-core procps
    desktop-file-utils groff-base librsvg2-bin unicode-data python3-junitparser
    "$@"
  )
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [[ $status == installed ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# A machine that is updating itself holds apt's lock for a while: wait for it rather than fail at once.
lock_wait=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock_wait[@]}" update -qq
"${sudo[@]}" apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
