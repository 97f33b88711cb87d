#!/usr/bin/env bash
# Runs hostsim's command line in the stand-in host built as a Windows
# program (Orbiter.exe, MinGW) under Wine, with the module DLLs of the
# release zip: the bytes a player unpacks.
#
#   scripts/hostsim-win.sh ARGS...     (exactly hostsim's arguments)
#
# The program and the zip's Modules/, Config/, Meshes/ and Scenarios/ are
# laid out in build-orbiter-exe/root (with the project's hostsim scripts,
# Scenarios/**/*.hsim, and class descriptions, Config/**/*.describe, as they
# are now), Orbiter.exe's own folder and so the
# default --root, as build/root is the Linux hostsim's. What is missing or
# out of date is made first: Orbiter.exe (windows/orbiter-exe), the Wine
# prefix (null graphics driver), and the release zip of this checkout's
# version (scripts/windows.sh), which must hold byte for byte what the
# DLLs' build makes of the sources now (scripts/lib/release.sh): a zip left
# from other sources is made again.
#
# ZELMAR_HOSTSIM_WIN_READY=1 says that the caller has had all that made and
# checked by a run of its own (scripts/windows-runs.sh, once for its many
# runs): the run then builds and checks nothing.
#
# HOSTSIM_WIN_ARCH=x64 runs the x64 edition instead: Orbiter.exe built for
# 64-bit Windows (cmake/toolchains/x86_64-w64-mingw32.cmake, the 2024 x64
# simulator's exports) in build-orbiter-exe-x64, under wine64 in a 64-bit
# prefix, with the DLLs of the win64 zip. The default, x86, is the 32-bit
# program with the win32 zip's DLLs.
#
# ZELMAR_WINE_PREFIX names the prefix to use (default
# build-orbiter-exe[-x64]/wine-prefix, made when missing); ZELMAR_WINE_TIMEOUT the
# seconds a run may take (default 300). Relative paths in ARGS are taken
# from the current folder, as hostsim takes them. Standard output and error
# come with Unix line ends; the files the run writes keep Windows'.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
case ${HOSTSIM_WIN_ARCH:-x86} in
  x86) dir=$here/build-orbiter-exe target=win32 toolchain=i686-w64-mingw32 init=--init ;;
  x64) dir=$here/build-orbiter-exe-x64 target=win64 toolchain=x86_64-w64-mingw32 init=--init64 ;;
  *) echo "hostsim-win.sh: HOSTSIM_WIN_ARCH is x86 or x64, not $HOSTSIM_WIN_ARCH" >&2; exit 2 ;;
esac
root=$dir/root
wine_run=$here/windows/tests/wine-run.sh

log=$dir/hostsim-win.log
mkdir -p "$dir"
. "$here/scripts/lib/release.sh"
zip_file=$here/$(cd "$here" && release_zip $target)
[ "${ZELMAR_HOSTSIM_WIN_READY:-}" = 1 ] || (
  cd "$here"
  . scripts/lib/packages.sh
  ensure_packages "${HOSTSIM_WIN_PACKAGES[@]}"
  if ! release_zip_current $target; then
    scripts/windows.sh
    release_zip_current $target
  fi
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S windows/orbiter-exe -B "$dir" $(cmake_generator "$dir") --toolchain "$here/cmake/toolchains/$toolchain.cmake"
  fi
  cmake --build "$dir" -j"$(nproc)"
) >"$log" 2>&1 || { tail -n 30 "$log" >&2; echo "hostsim-win.sh: the build failed; see $log" >&2; exit 1; }
stamp=$root/.zip
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$(cksum <"$zip_file")" ] || [ "$dir/Orbiter.exe" -nt "$root/Orbiter.exe" ]; then
  rm -rf "$root"
  mkdir -p "$root"
  unzip -q "$zip_file" 'Modules/*' 'Config/*' 'Meshes/*' 'Scenarios/*' -d "$root"
  cp "$dir/Orbiter.exe" "$root/Orbiter.exe"
  cksum <"$zip_file" >"$stamp"
fi
# hostsim's scripts and class descriptions (the words of status and the
# summary, the names checked after the load) are the project's, not the
# player's: the zip has none.
(cd "$here" && find Scenarios -name '*.hsim' -exec cp --parents {} "$root/" \; &&
  find Config -name '*.describe' -exec cp --parents {} "$root/" \;)

prefix=${ZELMAR_WINE_PREFIX:-$dir/wine-prefix}
[ -d "$prefix" ] || "$wine_run" "$init" "$prefix"

set +e
"$wine_run" --timeout "${ZELMAR_WINE_TIMEOUT:-300}" "$prefix" "$root/Orbiter.exe" "$@" \
  2> >(tr -d '\r' >&2) | tr -d '\r'
rc=${PIPESTATUS[0]}
exit "$rc"
