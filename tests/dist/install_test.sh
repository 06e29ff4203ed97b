#!/usr/bin/env bash
# Installs the build tree to another prefix under DESTDIR and checks that everything landed inside it: the
# programs in libexec, the commands in bin as relative links that resolve to them, the manual pages, the
# completion, and a desktop entry that desktop-file-validate accepts and that names no configure-time path.
# Usage: install_test.sh CMAKE BUILD_DIR DIST_SOURCE_DIR GUI(0|1)
set -uo pipefail
cmake=$1 build=$2 dist=$3 gui=$4
prefix=/opt/other
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

destdir=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-install.XXXXXX") || exit 1
trap 'rm -rf "$destdir"' EXIT
prefix_existed=0; [[ -e $prefix ]] && prefix_existed=1

if ! DESTDIR=$destdir "$cmake" --install "$build" --prefix "$prefix" >"$destdir.log" 2>&1; then
  cat "$destdir.log"; rm -f "$destdir.log"
  echo "FAIL: cmake --install"; exit 1
fi
rm -f "$destdir.log"
root=$destdir$prefix

[[ $prefix_existed == 1 || ! -e $prefix ]] || fail "the install wrote to $prefix outside DESTDIR"

programs=(vostrel-driver-sim vostreln3.exe vostrel-read vostrelctl)
commands=(vostrel-read vostrelctl)
pages=(vostrelctl.1 vostrel-read.1 vostrel-driver-sim.1 vostreln3.exe.1)
if [[ $gui == 1 ]]; then
  programs+=(vostrelntester); commands+=(vostrelntester); pages+=(vostrelntester.1)
fi

for p in "${programs[@]}"; do
  f=$root/libexec/vostrelntester/$p
  [[ -f $f && ! -L $f && -x $f ]] || fail "$f is not an executable file"
  # Linked as Debian's hardening asks (bound at start, relocations read-only after), no compiler notes.
  if [[ -f $f ]]; then
    readelf -d "$f" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$f is not linked with immediate binding (-z now)"
    readelf -lW "$f" | grep -q GNU_RELRO || fail "$f has no read-only relocations segment"
    ! readelf -SW "$f" | grep -q ' \.comment ' || fail "$f keeps its .comment section"
  fi
done

for c in "${commands[@]}"; do
  link=$root/bin/$c
  if [[ ! -L $link ]]; then fail "$link is not a symbolic link"; continue; fi
  target=$(readlink "$link")
  [[ $target != /* ]] || fail "$link points to the absolute path $target"
  [[ $(readlink -f "$link") == "$root/libexec/vostrelntester/$c" ]] ||
    fail "$link resolves to $(readlink -f "$link"), not to the program in libexec"
done

# Every link anywhere in the tree resolves to an existing file inside it.
while IFS= read -r -d '' link; do
  resolved=$(readlink -f "$link")
  [[ -e $resolved && $resolved == "$destdir"/* ]] || fail "$link -> $(readlink "$link") leaves the tree or dangles"
done < <(find "$destdir" -type l -print0)

# A command run through its link finds its own folder and works.
"$root/bin/vostrelctl" --help >/dev/null || fail "vostrelctl --help through the link failed"

for page in "${pages[@]}"; do
  gz=$root/share/man/man1/$page.gz
  if [[ ! -f $gz ]]; then fail "$gz missing"; continue; fi
  gzip -dc "$gz" | cmp -s - "$dist/man/$page" || fail "$gz does not hold $dist/man/$page"
done

for completion in bash-completion/completions/vostrelctl:vostrelctl zsh/vendor-completions/_vostrelctl:_vostrelctl \
  fish/vendor_completions.d/vostrelctl.fish:vostrelctl.fish; do
  cmp -s "$root/share/${completion%%:*}" "$build/dist/linux/completion/${completion#*:}" ||
    fail "the completion ${completion#*:} is not installed"
done
[[ -f $root/share/doc/vostrelntester/copyright ]] || fail "copyright file missing"

if [[ $gui == 1 ]]; then
  entry=$root/share/applications/vostrelntester.desktop
  if [[ -f $entry ]]; then
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
    [[ -z $out ]] || fail "desktop-file-validate: $out"
    exec_line=$(grep '^Exec=' "$entry")
    command=${exec_line#Exec=}; command=${command%% *}
    [[ $command == */* ]] && fail "$exec_line names a folder fixed before installation"
    [[ -L $root/bin/$command ]] || fail "$exec_line names no installed command"
  else
    fail "$entry missing"
  fi
  for size in 16 32 48 256; do
    png=$root/share/icons/hicolor/${size}x$size/apps/vostrelntester.png
    if [[ -s $png ]]; then
      # The PNG header's width and height (big-endian, bytes 16 to 23).
      read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
      [[ $width == "$size" && $height == "$size" ]] || fail "$png is ${width}x$height"
    else
      fail "icon ${size}x$size missing"
    fi
  done
  svg=$root/share/icons/hicolor/scalable/apps/vostrelntester.svg
  grep -q '<svg ' "$svg" 2>/dev/null || fail "scalable icon $svg missing"
fi

if ((failures > 0)); then
  echo "installed tree:"; (cd "$destdir" && find . | sort)
  exit 1
fi
echo "installed to DESTDIR$prefix: all checks passed"
