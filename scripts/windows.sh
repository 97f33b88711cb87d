#!/usr/bin/env bash
# Builds the two modules as Windows DLLs and the release zips, laid out as the
# simulator's root:
#   dist/ZelmarGRVK-<version>-win32.zip  32-bit x86 DLLs, for Orbiter 2016 and
#                                        the x86 edition of Orbiter 2024
#   dist/ZelmarGRVK-<version>-win64.zip  64-bit x64 DLLs, for the x64 edition
#                                        of Orbiter 2024
# Installs what is missing first (Debian packages, when run as root;
# otherwise prints the apt-get line to run).
#
#   scripts/windows.sh [--test]
#
# ORBITER_SDK_DIR, when set, names the Orbitersdk folder of a simulator
# installation: the modules are then compiled against its headers and linked
# against its libraries, for the machine its lib/orbiter.lib is made for
# (build-win32-sdk/ or build-win64-sdk/, and that one zip); otherwise both,
# against the project's own SDK-shaped headers and libraries (build-win32/,
# build-win64/). --test also runs the checks of the built DLLs (API check,
# load test under Wine).
#
# The meshes and the stand-in host (which the load test compares with) come
# from the Linux build, made first by scripts/setup.sh when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=0
for a in "$@"; do
  case $a in
    --test) run_tests=1 ;;
    *) sed -n '2,22p' "$0" >&2; exit 2 ;;
  esac
done

. scripts/lib/packages.sh
. scripts/lib/release.sh
ensure_packages "${WINDOWS_PACKAGES[@]}"

[ -x build/root/hostsim ] && [ -d build/root/Meshes/Zelmar ] || scripts/setup.sh

jobs=$(nproc)
version=$(release_version)
[ -n "$version" ] || { echo "no ProductVersion in resources/ZelmarGRVKtower.rc" >&2; exit 1; }

# build_zip TARGET: builds (and with --test checks) one target, win32 or
# win64, and makes its zip.
build_zip() {
  local target=$1 dir toolchain sdk
  case $target in
    win32) toolchain=cmake/toolchains/i686-pc-windows-msvc.cmake ;;
    win64) toolchain=cmake/toolchains/x86_64-pc-windows-msvc.cmake ;;
  esac
  dir=$(release_build_dir "$target")
  if [ -n "${ORBITER_SDK_DIR:-}" ]; then
    sdk=(-DORBITER_SDK_DIR="$(realpath "$ORBITER_SDK_DIR")")
  else
    sdk=(-DORBITER_SDK_DIR=)
  fi
  # make's makefiles, whatever CMAKE_GENERATOR says: the DLLs' bytes follow
  # the order in which the generator hands the objects to the linker.
  local gen=()
  [ -f "$dir/CMakeCache.txt" ] || gen=(-G "Unix Makefiles")
  cmake -S . -B "$dir" "${gen[@]}" --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release "${sdk[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs"
  if [ $run_tests = 1 ]; then
    ctest --test-dir "$dir" --output-on-failure -j"$jobs"
  fi

  local stage=$dir/stage
  rm -rf "$stage"
  release_stage "$target" "$stage"
  mkdir -p "$stage/Doc/ZelmarGRVK"
  # The manual (HTML with its pictures), the readme and the licence, with the
  # CRLF line ends of the player's system.
  scripts/manual.sh "$stage/Doc/ZelmarGRVK" build/manual-pictures
  grep -q "version $version," docs/ZelmarGRVK.txt || { echo "docs/ZelmarGRVK.txt does not name version $version" >&2; exit 1; }
  sed 's/$/\r/' docs/ZelmarGRVK.txt >"$stage/Doc/ZelmarGRVK.txt"
  sed 's/$/\r/' LICENSE >"$stage/Doc/ZelmarGRVK/LICENSE.txt"
  mkdir -p dist
  local zip_file listing f
  zip_file=$(release_zip "$target")
  rm -f "$zip_file"
  (cd "$stage" && zip -q -r -X "../../$zip_file" Modules Config Meshes Scenarios Doc)
  echo "Release: $zip_file"
  listing=$(zip -sf "$zip_file" | grep '^  .*[^/]$' | sed 's/^  //')
  echo "$listing" | sed 's/^/  /'
  # The zip holds what the manual's list of files (for uninstalling) names,
  # and nothing else.
  tests/docs/release_files_check.sh docs/player.md <<<"$listing"
  if grep -v '^Scenarios/.*\.scn$' <<<"$listing" | grep -q '^Scenarios/'; then
    echo "the zip's Scenarios/ holds more than scenarios" >&2; exit 1
  fi
  # The manual is the same in both zips: opened once, from the x86 one.
  if [ $run_tests = 1 ] && [ "$target" = win32 ]; then
    tests/docs/manual_browser_test.sh "$zip_file" build/manual-screenshot.png
  fi
}

if [ -n "${ORBITER_SDK_DIR:-}" ]; then
  lib=$ORBITER_SDK_DIR/lib/orbiter.lib
  [ -f "$lib" ] || { echo "ORBITER_SDK_DIR=$ORBITER_SDK_DIR has no lib/orbiter.lib" >&2; exit 1; }
  case $(llvm-readobj-14 --file-headers "$lib" 2>/dev/null | sed -n 's/^Arch: //p' | head -1) in
    x86_64) build_zip win64 ;;
    *) build_zip win32 ;;
  esac
else
  build_zip win32
  build_zip win64
fi
