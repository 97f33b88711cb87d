#!/usr/bin/env bash
# Builds the two modules as 32-bit Windows DLLs for the 2016 simulator and the
# release zip dist/ZelmarGRVK-<version>-win32.zip, laid out as the simulator's
# root. Installs what is missing first (Debian packages, when run as root;
# otherwise prints the apt-get line to run).
#
#   scripts/windows.sh [--test]
#
# ORBITER_SDK_DIR, when set, names the Orbitersdk folder of a simulator
# installation: the modules are then compiled against its headers and linked
# against its libraries (build-win32-sdk/); otherwise against the project's
# own SDK-shaped headers and libraries (build-win32/). --test also runs the
# checks of the built DLLs (API check, load test under Wine).
#
# The meshes and the stand-in host (which the load test compares with) come
# from the Linux build, made first by scripts/setup.sh when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=0
for a in "$@"; do
  case $a in
    --test) run_tests=1 ;;
    *) sed -n '2,16p' "$0" >&2; exit 2 ;;
  esac
done

. scripts/lib/packages.sh
ensure_packages "${WINDOWS_PACKAGES[@]}"

[ -x build/root/hostsim ] && [ -d build/root/Meshes/Zelmar ] || scripts/setup.sh

jobs=$(nproc)
if [ -n "${ORBITER_SDK_DIR:-}" ]; then
  dir=build-win32-sdk
  sdk=(-DORBITER_SDK_DIR="$(realpath "$ORBITER_SDK_DIR")")
else
  dir=build-win32
  sdk=(-DORBITER_SDK_DIR=)
fi
cmake -S . -B "$dir" --toolchain cmake/toolchains/i686-pc-windows-msvc.cmake \
      -DCMAKE_BUILD_TYPE=Release "${sdk[@]}" >/dev/null
cmake --build "$dir" -j"$jobs"
if [ $run_tests = 1 ]; then
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
fi

# The release zip.
version=$(sed -n 's/.*VALUE "ProductVersion", "\([0-9.]*\)".*/\1/p' resources/ZelmarGRVKtower.rc)
[ -n "$version" ] || { echo "no ProductVersion in resources/ZelmarGRVKtower.rc" >&2; exit 1; }
stage=$dir/stage
rm -rf "$stage"
cmake --install "$dir" --prefix "$stage" >/dev/null
find "$stage/Scenarios" -type f ! -name '*.scn' -delete
# How hostsim speaks of the towers is hostsim's: the simulator never reads it.
find "$stage/Config" -type f -name '*.describe' -delete
mkdir -p "$stage/Meshes/Zelmar" "$stage/Doc/ZelmarGRVK"
cp build/root/Meshes/Zelmar/*.msh "$stage/Meshes/Zelmar/"
# The manual (HTML with its pictures), the readme and the licence, with the
# CRLF line ends of the player's system.
scripts/manual.sh "$stage/Doc/ZelmarGRVK" build/manual-pictures
grep -q "version $version," docs/ZelmarGRVK.txt || { echo "docs/ZelmarGRVK.txt does not name version $version" >&2; exit 1; }
sed 's/$/\r/' docs/ZelmarGRVK.txt >"$stage/Doc/ZelmarGRVK.txt"
sed 's/$/\r/' LICENSE >"$stage/Doc/ZelmarGRVK/LICENSE.txt"
mkdir -p dist
zip_file=dist/ZelmarGRVK-$version-win32.zip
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
if [ $run_tests = 1 ]; then
  tests/docs/manual_browser_test.sh "$zip_file" build/manual-screenshot.png
fi
