#!/usr/bin/env bash
# Usage: mingw_check.sh CXX SOURCE_DIR WORK_DIR
# Compiles every module source (frame/, main_tower/, mobile_tower/) for 32-bit
# Windows, syntax only, and fails on any error or warning.
set -u
cxx=$1 src=$2 sdk=$3
rm -rf "$sdk" && mkdir -p "$sdk"
for h in OrbiterAPI.h VesselAPI.h DrawAPI.h Orbitersdk.h ScnEditorAPI.h; do
  cp "$src/host/include/$h" "$sdk/"
done
status=0 count=0
while IFS= read -r f; do
  count=$((count + 1))
  if ! out=$("$cxx" -std=c++17 -Wall -Wextra -Werror -fsyntax-only -isystem "$sdk" -I"$src" "$f" 2>&1); then
    echo "FAILED: ${f#$src/}"
    echo "$out"
    status=1
  fi
done < <(find "$src/frame" "$src/main_tower" "$src/mobile_tower" -name '*.cpp' | sort)
echo "$count module sources checked for Windows"
[ "$count" -gt 0 ] || status=1
exit $status
