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

vostrel_wine_start() {
  mkdir -p "$VOSTREL_ROOT/build"
  if [[ ! -f $WINEPREFIX/.vostrel-booted ]]; then
    # A fresh prefix: wineboot writes the registry and system folders (8-15 s); the server that did it
    # is ended so that the persistent one below starts from the finished prefix.
    wineboot -i </dev/null >/dev/null 2>&1 || return 1
    wineserver -w
    # Windows without a display: the null graphics driver runs dialogs, their loops and timers headless.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 || return 1
    wineserver -k 2>/dev/null || true
    wineserver -w
    touch "$WINEPREFIX/.vostrel-booted"
  fi
  # A persistent server before any other Wine process: started later it has no effect, and every program
  # would pay a cold start. One that runs already (status 2) serves as well.
  wineserver -p 2>/dev/null || [[ $? -eq 2 ]] || return 1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || return 1
}

vostrel_wine_stop() {
  WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
}
