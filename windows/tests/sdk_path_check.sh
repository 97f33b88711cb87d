#!/usr/bin/env bash
# The ORBITER_SDK_DIR way of the build, without a real SDK:
#
#   sdk_path_check.sh SOURCE BUILD WORK READOBJ DLLTOOL TOOLCHAIN EDITION EXPORTS [MACHINE]
#
# Lays out a fake SDK of EDITION (2016 or 2024) in WORK/Orbitersdk with the
# real one's folders, file names, letter case and includes: include/ holds
# CamAPI.h ... VesselAPI.h and a folder Lua/, lib/ holds orbiter.lib,
# Orbitersdk.lib, DlgCtrl.lib, GDIClient.lib and a folder Lua/. The headers
# the modules use are BUILD's own SDK-shaped ones, each opened with the
# includes the real header of that name makes (Windows, the C library,
# <fstream>, for 2024 <vector> and a std::vector declaration, std::max in
# inline code, and Lua as "lua\lua.h" (2016) or "lua/lua.h" (2024) from the
# folder Lua/); the others are empty stand-ins. lib/orbiter.lib is the import
# library of EXPORTS (an export list of the edition; MACHINE is llvm-dlltool's
# machine, i386 by default, i386:x86-64 for x64), lib/Orbitersdk.lib
# BUILD's glue. Builds both modules against it in WORK/build, and fails
# unless each DLL imports exactly the same names from every DLL as BUILD's.
set -uo pipefail
src=$1 build=$2 work=$3 readobj=$4 dlltool=$5 toolchain=$6 edition=$7 exports=$8 machine=${9:-i386}
case $edition in 2016|2024) ;; *) echo "edition 2016 or 2024, not $edition"; exit 2 ;; esac

rm -rf "$work"
sdk=$work/Orbitersdk
mkdir -p "$sdk/include/Lua" "$sdk/lib/Lua"
ours=$build/Orbitersdk/include

# A stand-in header: an include guard and the includes given.
standin() {
  local file=$1 guard
  shift
  guard=FAKE_SDK_$(tr 'a-z.' 'A-Z_' <<<"${file##*/}")
  {
    echo "// Stand-in of the $edition SDK's ${file#"$sdk"/} (no declaration the modules use)."
    echo "#ifndef $guard"
    echo "#define $guard"
    for i in "$@"; do echo "#include $i"; done
    echo "#endif"
  } >"$file"
}
# One of our headers, after the includes the real header of its name makes,
# with the declarations it adds at the end, inside our include guard.
opened() {
  local name=$1 before=$2 after=${3:-} last
  last=$(grep -n '^#endif' "$ours/$name" | tail -1 | cut -d: -f1)
  { printf '%s\n' "$before"; head -n $((last - 1)) "$ours/$name"; printf '%s\n' "$after";
    tail -n +"$last" "$ours/$name"; } >"$sdk/include/$name"
}

if [ "$edition" = 2016 ]; then
  lua='"lua\lua.h" "lua\lualib.h" "lua\lauxlib.h"'
else
  lua='"lua/lua.h" "lua/lualib.h" "lua/lauxlib.h"'
fi
lua_block=$(echo 'extern "C" {'; for i in $lua; do echo "#include $i"; done; echo '}')
api_before="#include <windows.h>
#include <stdio.h>
#include <math.h>
#include <float.h>
#include <fstream>"
api_after=""
draw_before='#include "windows.h"'
draw_after=""
if [ "$edition" = 2024 ]; then
  api_before+=$'\n#include <vector>'
  api_after='void oapiFakeSdkVesselList(std::vector<OBJHANDLE> &list);'
  draw_before+=$'\n#if defined(_MSC_VER) && _MSC_VER < 1920\n#include <algorithm>\n#endif'
  draw_after='inline int oapiFakeSdkClamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }'
fi
opened OrbiterAPI.h "$api_before
$lua_block" "$api_after"
opened VesselAPI.h '#include "OrbiterAPI.h"'
opened DrawAPI.h "$draw_before" "$draw_after"
opened ScnEditorAPI.h '#include "OrbiterAPI.h"'
opened Orbitersdk.h '#include "OrbiterAPI.h"
#include "ModuleAPI.h"
#include "VesselAPI.h"
#include "CelBodyAPI.h"
#include "MFDAPI.h"
#include "DrawAPI.h"'
for h in CamAPI.h CelBodyAPI.h GraphicsAPI.h MFDAPI.h ModuleAPI.h; do standin "$sdk/include/$h" '"OrbiterAPI.h"'; done
standin "$sdk/include/DlgCtrl.h" '<windows.h>'
standin "$sdk/include/Interpreter.h" '"OrbiterAPI.h"'
standin "$sdk/include/resource_video.h"
standin "$sdk/include/Lua/luaconf.h"
standin "$sdk/include/Lua/lua.h" '"luaconf.h"'
standin "$sdk/include/Lua/lualib.h" '"lua.h"'
standin "$sdk/include/Lua/lauxlib.h" '"lua.h"'
echo 'typedef struct lua_State lua_State;' >>"$sdk/include/Lua/lua.h"

# Import libraries: the edition's Orbiter.exe, and stand-ins for the others.
implib() {
  local lib=$1 dll=$2
  shift 2
  { echo "LIBRARY $dll"; echo "EXPORTS"; printf '%s\n' "$@"; } >"$work/${dll%.*}.def"
  "$dlltool" -m "$machine" -k -d "$work/${dll%.*}.def" -l "$lib" || exit 1
}
mapfile -t names < <(grep -v '^#' "$exports")
implib "$sdk/lib/orbiter.lib" Orbiter.exe "${names[@]}"
implib "$sdk/lib/DlgCtrl.lib" DlgCtrl.dll 'oapiRegisterCustomControls'
implib "$sdk/lib/GDIClient.lib" GDIClient.dll 'gdiClientStandIn'
implib "$sdk/lib/Lua/lua.lib" lua.dll 'lua_gettop'
cp "$build/Orbitersdk/lib/Orbitersdk.lib" "$sdk/lib/" || exit 1
for f in include/OrbiterAPI.h include/VesselAPI.h include/Orbitersdk.h include/Lua/lua.h \
         lib/orbiter.lib lib/Orbitersdk.lib lib/DlgCtrl.lib lib/GDIClient.lib; do
  [ -f "$sdk/$f" ] || { echo "fake SDK lacks $f"; exit 1; }
done

cmake -S "$src" -B "$work/build" --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DORBITER_SDK_DIR="$sdk" -DZELMAR_WIN32_TESTS=OFF >"$work/configure.log" 2>&1 \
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
    echo "$dll.dll: the same $(imports "$a" | grep -ci '^orbiter.exe') names from Orbiter.exe and $(imports "$a" | grep -vci '^orbiter.exe') from the system, both ways ($edition SDK layout)"
  else
    echo "$dll.dll imports differ (< own SDK folder, > ORBITER_SDK_DIR, $edition layout):"
    echo "$d"
    fail=1
  fi
done
exit $fail
