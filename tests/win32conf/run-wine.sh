#!/bin/sh
# run-wine.sh PREFIX OUT PROGRAM.exe: runs a Windows console program under
# Wine, headless, in its own prefix (made on first use: null graphics driver,
# no crash dialog), and writes its standard output to OUT. Fails when the
# program fails, crashes or runs longer than 120 s.
set -eu
prefix=$1 out=$2 program=$3
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ ! -f "$prefix/.win32conf-ready" ]; then
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  timeout 180 wineboot -i >/dev/null 2>&1
  reg="$prefix/headless.reg"
  printf '%s\r\n' 'REGEDIT4' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Drivers]' '"Graphics"="null"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' '"ShowCrashDialog"=dword:00000000' > "$reg"
  timeout 60 wine regedit /S "$reg" >/dev/null 2>&1
  timeout 60 wineserver -w
  touch "$prefix/.win32conf-ready"
fi
status=0
timeout 120 wine "$program" > "$out.tmp" || status=$?
timeout 30 wineserver -w || true
if [ "$status" != 0 ]; then
  echo "$program failed under Wine (status $status)" >&2
  exit 1
fi
mv "$out.tmp" "$out"
