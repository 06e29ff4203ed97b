# Wine settings for this project, to be sourced (bash). Every Wine process of the project runs in the
# project's own prefix under build/, never in a shared one; only that prefix's server is ever ended.
#   vostrel_wine_start   boots the prefix once, then keeps its server running and warm
#   vostrel_wine_stop    ends this prefix's server
# scripts/wine-run.sh runs one program with these settings (the emulator of the Windows build).

VOSTREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="$VOSTREL_ROOT/build/wine-prefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No .NET or Gecko installers at the first boot, no menu entries or file associations on this machine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Every Wine process of the project starts without address-space randomisation, and so does every program
# it starts (the personality is inherited): `wine` here is scripts/wine-shim/wine, first on the PATH.
# Debian's Wine 8.0 has no preloader, which would reserve Wine's fixed addresses before anything else is
# mapped, and its loader is not position-independent (0x7d000000); a 64-bit kernel starts such a program's
# heap anywhere in the 1 GiB above it. Once in several thousand starts the heap covers 0x7ffe0000, the page
# Wine needs for the shared user data, and the program ends with status 1 before it runs ("failed to map
# the shared user data: c0000018", an error message that WINEDEBUG=-all hides): a test program with no
# output at all, or CreateProcessW failing with error 1359 (ERROR_INTERNAL_ERROR) for a program another one
# starts. Without randomisation the heap starts right after the loader, far below that page. Wine's other
# commands (winepath, wineboot, ...) start Wine without it: scripts run them as `wine winepath`.
case ":$PATH:" in
  *":$VOSTREL_ROOT/scripts/wine-shim:"*) ;;
  *) export PATH="$VOSTREL_ROOT/scripts/wine-shim:$PATH" ;;
esac

# A booted prefix is kept in the user's cache folder, one per Wine version and settings list, and copied
# from there into a tree that has none: booting one takes 8 to 15 s (far more on a loaded machine). A copy is
# checked by starting a program in it before it is used; one that fails is booted afresh.
VOSTREL_WINE_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/vostrel/wine-prefix
VOSTREL_WINE_SETTINGS=2

# Makes the prefix ready to start: booted, with the project's settings and fonts. Sets
# VOSTREL_WINE_PREFIX_ORIGIN to what it did ("kept", "from the cache", "booted").
vostrel_wine_prepare() {
  mkdir -p "$VOSTREL_ROOT/build" "$VOSTREL_WINE_CACHE" || return 1
  local version archive
  version=$(wine --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' _)
  archive=$VOSTREL_WINE_CACHE/${version:-wine}+settings-$VOSTREL_WINE_SETTINGS.tar
  VOSTREL_WINE_PREFIX_ORIGIN=kept
  if [[ ! -f $WINEPREFIX/.vostrel-settings-$VOSTREL_WINE_SETTINGS && -f $archive ]]; then
    rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
    if tar -C "$WINEPREFIX" -xf "$archive" && vostrel_wine_fonts && wine cmd /c exit </dev/null >/dev/null 2>&1; then
      VOSTREL_WINE_PREFIX_ORIGIN="from the cache"
    else
      echo "the cached Wine prefix $archive did not start; booting a new one" >&2
      wineserver -k 2>/dev/null
      wineserver -w 2>/dev/null
      rm -rf "$WINEPREFIX" "$archive"
    fi
  fi
  if [[ ! -f $WINEPREFIX/.vostrel-booted ]]; then
    # A fresh prefix: wineboot writes the registry and system folders.
    wine wineboot -i </dev/null >/dev/null 2>&1 || return 1
    wineserver -w
    touch "$WINEPREFIX/.vostrel-booted"
    VOSTREL_WINE_PREFIX_ORIGIN=booted
  fi
  # The prefix's settings, applied once per version of this list (a prefix booted before a setting came
  # gets it too); the server that wrote them is ended so that the persistent one started later reads them.
  #   Graphics=null          Windows without a display: dialogs, their loops and timers run headless.
  #   ShowCrashDialog=0      a program that faults ends after winedbg's backtrace on standard error, as
  #                          death tests expect, instead of waiting for a crash dialog no one can close.
  if [[ ! -f $WINEPREFIX/.vostrel-settings-$VOSTREL_WINE_SETTINGS ]]; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 || return 1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 ||
      return 1
    wineserver -k 2>/dev/null || true
    wineserver -w
    touch "$WINEPREFIX/.vostrel-settings-$VOSTREL_WINE_SETTINGS"
    # Kept for the next tree, without the fonts' links (each start adds them) and without what the tests
    # left in it.
    (cd "$WINEPREFIX" && tar --exclude=./drive_c/windows/Fonts -cf "$archive.tmp" . && mv "$archive.tmp" "$archive") ||
      rm -f "$archive.tmp"
  fi
  vostrel_wine_fonts
}

vostrel_wine_start() {
  vostrel_wine_prepare || return 1
  # A persistent server before any other Wine process: started later it has no effect, and every program
  # would pay a cold start. One that runs already (status 2) serves as well.
  wineserver -p 2>/dev/null || [[ $? -eq 2 ]] || return 1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || return 1
  vostrel_wine_desktop
}

# The desktop's process (explorer.exe /desktop), started here with no output of ours, and kept until the
# server ends. Left to Wine, the first program that opens a window starts it, and it inherits that
# program's standard error: in a test run, ctest's pipe. ctest then waits for the end of a test's output
# until the desktop process ends, which is when no program uses the desktop for a while, or never while a
# program that outlived its test does: the test times out although it passed. Started by itself, it stays.
vostrel_wine_desktop() {
  vostrel_wine_desktop_running && return 0
  wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
  local _
  for _ in $(seq 300); do
    vostrel_wine_desktop_running && return 0
    sleep 0.1
  done
  # The programs still run without it; only a program that needs the desktop starts it then, as before.
  echo "warning: Wine's desktop process (explorer.exe /desktop) was not seen within 30 s" >&2
  return 0
}

# Whether this prefix's desktop process runs: one of its Wine processes with that command line, as Windows
# names it (C:\windows\system32\explorer.exe), not the `wine explorer.exe` that is about to start it.
vostrel_wine_desktop_running() {
  local cmdline
  for cmdline in $(grep -lsaF 'explorer.exe' /proc/[0-9]*/cmdline); do
    [[ $(tr '\0' ' ' 2>/dev/null <"$cmdline") == *'\explorer.exe /desktop'* ]] || continue
    tr '\0' '\n' 2>/dev/null <"${cmdline%/cmdline}/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}

# Wine's own faces (Debian package fonts-wine): Tahoma's metrics for "MS Shell Dlg", Marlett for the caption
# buttons, the raster system fonts. This Wine (Debian's 8.0) builds a broken name for its data folder's
# fonts ("usr\share\wine\../fonts\tahoma.ttf" on drive Z:, never found), so it loads none of them and falls
# back to the host's: "MS Shell Dlg" became DejaVu Sans, the close box a letter. Linked into the prefix's
# C:\windows\Fonts, which it does read, they are found as on Windows; a font already there is left alone.
# Each start adds what is missing, so a prefix made before this step gets them too.
VOSTREL_WINE_FONTS=/usr/share/wine/fonts

vostrel_wine_fonts() {
  local target=$WINEPREFIX/drive_c/windows/Fonts font
  if [[ ! -f $VOSTREL_WINE_FONTS/tahoma.ttf || ! -f $VOSTREL_WINE_FONTS/marlett.ttf ]]; then
    echo "Wine's fonts are missing ($VOSTREL_WINE_FONTS, Debian package fonts-wine): scripts/win-deps.sh" \
         "installs them" >&2
    return 1
  fi
  mkdir -p "$target" || return 1
  for font in "$VOSTREL_WINE_FONTS"/*; do
    [[ -e $target/${font##*/} ]] || ln -sfn "$font" "$target/${font##*/}" || return 1
  done
}

vostrel_wine_stop() {
  WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
}
