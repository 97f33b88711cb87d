#!/usr/bin/env bash
# Runs Windows programs under Wine, headless, in a prefix of their own.
#
#   wine-run.sh --init PREFIX     makes a fresh 32-bit prefix: null graphics driver
#                                 (no display needed), crash dialog off
#   wine-run.sh --init64 PREFIX   the same, a 64-bit prefix (wine64), for x64
#                                 programs; later runs in it use wine64
#   wine-run.sh [--timeout S] PREFIX PROGRAM [ARGS...]
#                                 runs PROGRAM (a Unix path) in it, killed after S
#                                 seconds (default 60); exits with its exit code
#   wine-run.sh --stop PREFIX     ends that prefix's wineserver (and so its programs)
#
# Wine's own diagnostics are off (WINEDEBUG=-all) unless WINEDEBUG is set.
# Wine sees only the pinned fonts (wine-fonts.sh), whatever fonts the machine
# has: the fontconfig beside the prefix, PREFIX.fonts/.
set -euo pipefail

timeout_s=60
if [ "${1:-}" = --timeout ]; then timeout_s=$2; shift 2; fi
mode=run
case "${1:-}" in
  --init) mode=init; shift ;;
  --init64) mode=init64; shift ;;
  --stop) mode=stop; shift ;;
esac
[ $# -ge 1 ] || { sed -n '2,15p' "$0" >&2; exit 2; }

export WINEPREFIX
WINEPREFIX=$(realpath -m "$1")
shift
# A 64-bit prefix is marked when it is made.
marker=$WINEPREFIX/.zelmar-win64
if [ $mode = init64 ] || { [ $mode != init ] && [ -f "$marker" ]; }; then
  export WINEARCH=win64
  # Debian's wine64 keeps its loader out of PATH.
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  export WINELOADER=$wine
else
  export WINEARCH=win32
  wine=wine
fi
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers, no menu entries.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY
. "$(dirname "$0")/wine-fonts.sh"
wine_pin_fonts || exit 2

case $mode in
  init|init64)
    [ -n "$WINEPREFIX" ] && [ "$WINEPREFIX" != / ] || exit 2
    if [ -d "$WINEPREFIX" ]; then wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"; fi
    mkdir -p "$(dirname "$WINEPREFIX")"
    if [ $mode = init ]; then
      timeout 180 wineboot -i >/dev/null 2>&1
    else
      timeout 180 "$wine" wineboot -i >/dev/null 2>&1
      touch "$marker"
    fi
    timeout 60 "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    timeout 60 "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    timeout 60 wineserver -w
    ;;
  stop)
    [ -d "$WINEPREFIX" ] && wineserver -k >/dev/null 2>&1 || true
    ;;
  run)
    [ -d "$WINEPREFIX" ] || { echo "no Wine prefix $WINEPREFIX (make it with --init)" >&2; exit 2; }
    program=$1
    shift
    exec timeout -k 5 "$timeout_s" "$wine" "$program" "$@"
    ;;
esac
