#!/usr/bin/env bash
# The ORBITER_SDK_DIR way of the build, without a real SDK:
#
#   sdk_path_check.sh SOURCE BUILD WORK READOBJ TOOLCHAIN
#
# Lays out a fake SDK in WORK/Orbitersdk from BUILD's own SDK-shaped folder
# (include/*.h, lib/orbiter.lib, lib/Orbitersdk.lib, as the real SDK has
# them), builds both modules against it in WORK/build, and fails unless each
# DLL imports exactly the same names from every DLL as BUILD's.
set -uo pipefail
src=$1 build=$2 work=$3 readobj=$4 toolchain=$5

rm -rf "$work"
mkdir -p "$work/Orbitersdk"
cp -r "$build/Orbitersdk/include" "$build/Orbitersdk/lib" "$work/Orbitersdk/" || exit 1
for f in include/OrbiterAPI.h include/VesselAPI.h include/Orbitersdk.h lib/orbiter.lib lib/Orbitersdk.lib; do
  [ -f "$work/Orbitersdk/$f" ] || { echo "fake SDK lacks $f"; exit 1; }
done

cmake -S "$src" -B "$work/build" --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DORBITER_SDK_DIR="$work/Orbitersdk" -DZELMAR_WIN32_TESTS=OFF >"$work/configure.log" 2>&1 \
  || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" --target ZelmarGRVKtower ZelmarGRVKtower2 -j"$(nproc)" >"$work/build.log" 2>&1 \
  || { tail -40 "$work/build.log"; exit 1; }
# The SDK's glue came from the fake SDK's library, not from windows/sdk.
if [ -e "$work/build/Orbitersdk" ]; then echo "the SDK build made an SDK folder of its own"; exit 1; fi

imports() { "$readobj" --coff-imports "$1" | awk '/^  Name:/ {dll=$2} /Symbol:/ {print dll "\t" $2}' | sort; }
fail=0
for dll in ZelmarGRVKtower ZelmarGRVKtower2; do
  a=$build/root/Modules/$dll.dll b=$work/build/root/Modules/$dll.dll
  [ -f "$b" ] || { echo "$dll.dll not built against the fake SDK"; fail=1; continue; }
  if d=$(diff <(imports "$a") <(imports "$b")); then
    echo "$dll.dll: the same $(imports "$a" | grep -ci '^orbiter.exe') names from Orbiter.exe and $(imports "$a" | grep -vci '^orbiter.exe') from the system, both ways"
  else
    echo "$dll.dll imports differ (< own SDK folder, > ORBITER_SDK_DIR):"
    echo "$d"
    fail=1
  fi
done
exit $fail
