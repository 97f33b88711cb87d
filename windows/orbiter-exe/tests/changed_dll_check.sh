#!/usr/bin/env bash
# The comparison of the Linux and Windows runs must see a change in the
# DLLs' behaviour that the Linux build does not have. In a copy of the
# Windows root, the mobile tower's DLL gets its launch station moved from
# 300 m to 300.25 m (RailDrive::StationOf; the DLL's one 300.0, a double
# of its read-only data, patched); a case already run both ways
# (scripts/windows-runs.sh) is run again with that DLL, and the comparison
# must fail on the tower's attachment at the station.
#
#   changed_dll_check.sh RULES.md IMPORTS CASE_DIR HOSTSIM_ARGS...
#
# CASE_DIR holds the Linux run (linux/) of HOSTSIM_ARGS; the changed run is
# laid out beside it as CASE_DIR-changed-dll. Run from the checkout's top.
# HOSTSIM_WIN_ARCH=x64: the x64 edition's root and DLL (hostsim-win.sh).
set -euo pipefail
rules=$1 imports=$2 case=$3
shift 3
changed=$case-changed-dll
root=$changed/root
rm -rf "$changed"
mkdir -p "$changed/windows"
if [ "${HOSTSIM_WIN_ARCH:-x86}" = x64 ]; then cp -r build-orbiter-exe-x64/root "$root"; else cp -r build-orbiter-exe/root "$root"; fi
ln -s "$(realpath "$case/linux")" "$changed/linux"
python3 - "$root/Modules/ZelmarGRVKtower2.dll" <<'EOF'
import struct, sys
path = sys.argv[1]
data = open(path, 'rb').read()
old, new = struct.pack('<d', 300.0), struct.pack('<d', 300.25)
if data.count(old) != 1:
    sys.exit('changed_dll_check: %s holds %d doubles 300.0, not one: choose another constant' % (path, data.count(old)))
open(path, 'wb').write(data.replace(old, new))
EOF
set +e
scripts/hostsim-win.sh --root "$root" "$@" --save "$changed/windows/saved.scn" --trace "$changed/windows/trace.jsonl" \
  --log "$changed/windows/log.txt" >"$changed/windows/out.txt" 2>&1
echo $? >"$changed/windows/rc"
python3 windows/orbiter-exe/compare-runs.py "$rules" "$imports" "$changed" >"$changed/compared.txt"
rc=$?
set -e
name=$(basename "$changed")
# Its own verdict, and where the runs part: the tower at 300.25 m.
verdict=$(sed -n "/^FAIL $name\$/,/^[^ ]/p" "$changed/compared.txt")
if [ $rc = 1 ] && grep -q '300\.25' <<<"$verdict"; then
  echo "ok the comparison fails on a DLL with its launch station moved:"
  grep -v '^[^ ]' <<<"$verdict" | head -n 4
  exit 0
fi
echo "FAIL the comparison did not see the DLL's launch station moved to 300.25 m (exit code $rc):"
cat "$changed/compared.txt"
exit 1
