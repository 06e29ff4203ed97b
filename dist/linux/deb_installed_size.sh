#!/usr/bin/env bash
# Sets a .deb's Installed-Size to what its files take, counted as dpkg-gencontrol counts a staged tree: each
# regular file and symbolic link its own size in KiB rounded up, every other entry 1 KiB. cpack follows the
# links in bin/ to the programs they name and so counts every linked program twice.
# Usage: deb_installed_size.sh DEB ...
set -euo pipefail
for deb in "$@"; do
  work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-deb.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  dpkg-deb --extract "$deb" "$work/data"
  size=$(find "$work/data" -mindepth 1 -printf '%y %s\n' |
    awk '$1 == "f" || $1 == "l" { total += int(($2 + 1023) / 1024); next } { total += 1 } END { print total + 0 }')
  # Only the control member changes: the files, their checksums and the members' order stay as cpack made them.
  control=$(cd "$work" && ar t "$(realpath "$deb")" | grep '^control\.tar')
  (cd "$work" && ar x "$(realpath "$deb")" "$control")
  mkdir "$work/control"
  tar -xf "$work/$control" -C "$work/control"
  sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$work/control/control"
  compress=(gzip -9n)
  [[ $control == *.xz ]] && compress=(xz -9)
  [[ $control == *.zst ]] && compress=(zstd -19 -q)
  (cd "$work/control" && tar --owner=0 --group=0 --numeric-owner --sort=name --mtime=@0 -cf - ./* |
    "${compress[@]}" >"$work/$control")
  (cd "$work" && ar rD "$(realpath "$deb")" "$control")
  rm -rf "$work"
  trap - EXIT
done
