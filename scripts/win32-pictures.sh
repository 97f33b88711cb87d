#!/usr/bin/env bash
# Pictures of the control dialog and the two scenario editor pages as real
# Win32 draws them (Wine's user32 and comctl32, with the templates' fonts),
# written to docs/images/win32-controls.png, win32-editor-main.png and
# win32-editor-mobile.png.
#
# Needs the Windows cross build (scripts/windows.sh makes it when it is
# missing), Xvfb and ImageMagick (Debian: xvfb, imagemagick); runs Wine with
# its X11 driver on a private Xvfb display, in a prefix of its own under
# build-win32/.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in Xvfb convert wine; do
  command -v "$tool" >/dev/null || { echo "$tool not found (Debian: xvfb imagemagick wine)" >&2; exit 1; }
done
[ -f build-win32/CMakeCache.txt ] || scripts/windows.sh >/dev/null
cmake --build build-win32 --target win32pictures >/dev/null
exe=$PWD/build-win32/tests/win32conf/win32pictures.exe
out=$PWD/build-win32/win32-pictures
mkdir -p "$out" docs/images

export WINEPREFIX=$PWD/build-win32/wine-prefix-pictures WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The checks' fonts, whatever the machine has installed.
. windows/tests/wine-fonts.sh
wine_pin_fonts
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1
if [ ! -f "$WINEPREFIX/.ready" ]; then
  rm -rf "$WINEPREFIX"
  timeout 180 wineboot -i >/dev/null 2>&1
  timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  timeout 60 wineserver -w
  touch "$WINEPREFIX/.ready"
fi
timeout 120 wine "$exe" "$(winepath -w "$out")"
for name in controls editor-main editor-mobile; do
  convert "$out/$name.bmp" -strip "docs/images/win32-$name.png"
  echo "docs/images/win32-$name.png"
done
