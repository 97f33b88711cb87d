#!/usr/bin/env bash
# Runs the same hostsim command lines in the Linux hostsim (the .so modules)
# and, under Wine, in Orbiter.exe with the release zip's DLLs
# (scripts/hostsim-win.sh), and compares the module-call trace, the saved
# scenario and the log (windows/orbiter-exe/compare-runs.py, with the
# accepted differences of docs/windows-runs.md).
#
#   scripts/windows-runs.sh [--seeds N] [--arch x86|x64|both]
#
# Each case runs in both Windows editions (default both): the 32-bit
# Orbiter.exe with the win32 zip's DLLs, and the 64-bit one under wine64 with
# the win64 zip's (HOSTSIM_WIN_ARCH=x64); each is compared with the one
# Linux run of the case (the x64 case folders are named x64-CASE).
#
# The cases: every shipped scenario (Scenarios/) run for 620 s, the shipped
# hostsim scripts, the HUD script (tests/fixtures/hud, whose hud listings
# windows/orbiter-exe/hud-check.py checks too), a script that works every
# control of the scenario editor's pages, the guide's walk-through
# (docs/guide.md), every simulator fixture
# (tests/fixtures/simulator) and tower fixture (tests/integration/fixtures)
# run for 60 s, the scenarios of
# edge numbers (tests/fixtures/numbers) run for 5 s, and N (default
# 4) random sequences of family commands to the platforms and the rail
# (fixed seeds, the same on every machine). One Wine prefix an edition serves the run.
# Needs the Linux build (build/root) and the release zip (dist/).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
seeds=4
archs="x86 x64"
while [ $# -gt 0 ]; do
  case $1 in
    --seeds) seeds=$2; shift 2 ;;
    --arch) case $2 in both) archs="x86 x64" ;; x86|x64) archs=$2 ;; *) echo "--arch x86|x64|both" >&2; exit 2 ;; esac; shift 2 ;;
    *) sed -n '2,22p' "$0" >&2; exit 2 ;;
  esac
done
[ -x build/root/hostsim ] || scripts/setup.sh

runs=build-orbiter-exe/runs
rm -rf "$runs"
mkdir -p "$runs"
# A scenario without a date starts at the clock's: the same moment for both runs.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1742512200}
# One Wine prefix an edition: 32-bit, and 64-bit (wine64) for x64.
prefix_x86=$here/$runs/wine-prefix
prefix_x64=$here/$runs/wine-prefix-x64
trap 'for a in $archs; do p=prefix_$a; windows/tests/wine-run.sh --stop "${!p}"; done' EXIT

. scripts/lib/release.sh
. scripts/lib/packages.sh
ensure_packages "${HOSTSIM_WIN_PACKAGES[@]}"
# The release zips first, when one is missing or out of date (then both).
for arch in $archs; do
  case $arch in x86) target=win32 ;; x64) target=win64 ;; esac
  release_zip_current $target 2>/dev/null || { scripts/windows.sh; break; }
done
imports=$runs/win32-imports.txt
# prepare ARCH: the edition's prefix, its Orbiter.exe and Windows root, and
# the Win32 functions its DLLs import (in $imports.ARCH).
prepare() {
  local arch=$1 p init root target
  case $arch in
    x86) p=$prefix_x86 init=--init root=build-orbiter-exe/root target=win32 ;;
    x64) p=$prefix_x64 init=--init64 root=build-orbiter-exe-x64/root target=win64 ;;
  esac
  windows/tests/wine-run.sh "$init" "$p"
  # The first run builds what is missing or out of date and lays out the
  # Windows root; the others build and check nothing.
  HOSTSIM_WIN_ARCH=$arch ZELMAR_WINE_PREFIX=$p scripts/hostsim-win.sh --version >/dev/null
  # The DLLs run are the release zip's bytes.
  zip_file=$(release_zip $target)
  for dll in ZelmarGRVKtower ZelmarGRVKtower2; do
    unzip -p "$zip_file" "Modules/$dll.dll" | cmp -s - "$root/Modules/$dll.dll" \
      || { echo "FAIL $root/Modules/$dll.dll is not the release zip's"; return 1; }
  done
  # The Win32 functions the DLLs import (the stand-in traces its own of them).
  for dll in "$root"/Modules/*.dll; do
    llvm-readobj-14 --coff-imports "$dll" | awk '/Name: /{lib=tolower($2)} /Symbol: /{if (lib != "orbiter.exe" && lib != "msvcrt.dll") print $2}'
  done >"$imports.$arch"
}
# Both editions at once: the two builds of Orbiter.exe share the cores, which
# one alone leaves idle in its serial steps (the export table, the link), and
# the prefixes are made meanwhile.
pids=()
for arch in $archs; do
  prepare "$arch" &
  pids+=($!)
done
prepared=0
for pid in "${pids[@]}"; do wait "$pid" || prepared=1; done
[ $prepared = 0 ] || exit 1
for arch in $archs; do cat "$imports.$arch"; done | sort -u >"$imports"
export ZELMAR_HOSTSIM_WIN_READY=1

# case NAME ARGS...: the same arguments both ways, outputs in the case's folder.
cases=()
case_run() {
  local name=$1 dir=$runs/$1
  shift
  mkdir -p "$dir/linux" "$dir/windows"
  set +e
  build/root/hostsim "$@" --save "$dir/linux/saved.scn" --trace "$dir/linux/trace.jsonl" \
    --log "$dir/linux/log.txt" >"$dir/linux/out.txt" 2>&1
  echo $? >"$dir/linux/rc"
  local arch win p
  for arch in $archs; do
    # x64: the Linux run is the same; the Windows run has a case folder of its own.
    win=$dir
    if [ "$arch" = x64 ]; then
      win=$runs/x64-$name
      mkdir -p "$win/windows"
      ln -sfn "../$name/linux" "$win/linux"
    fi
    p=prefix_$arch
    # The editions side by side, each in its own prefix.
    (
      HOSTSIM_WIN_ARCH=$arch ZELMAR_WINE_PREFIX=${!p} scripts/hostsim-win.sh "$@" --save "$win/windows/saved.scn" \
        --trace "$win/windows/trace.jsonl" --log "$win/windows/log.txt" >"$win/windows/out.txt" 2>&1
      echo $? >"$win/windows/rc"
    ) &
    cases+=("$win")
  done
  wait
  set -e
}

for scn in Scenarios/*/*.scn; do
  n=${scn#Scenarios/}; n=${n%.scn}
  case_run "scenario-${n//\//-}" "$n" -c 'run 620'
done
for script in Scenarios/*/*.hsim; do
  n=${script#Scenarios/}; n=${n%.hsim}
  case_run "script-${n//\//-}" "$n" --script "$n"
done
# Every control of the scenario editor's pages, each way a user works it.
case_run script-editor-pages Zelmar/Demo --script "$here/windows/orbiter-exe/editor-pages.hsim"
# The HUD hint both ways, through the HDC and (--no-dc) through the Sketchpad,
# with the MFD switch around it.
case_run hud "$here/tests/fixtures/hud/Hud.scn" --script "$here/tests/fixtures/hud/Hud.hsim"
# The guide's walk-through (docs/guide.md): its scenario and script as the
# guide writes them (its blocks marked file=MyPad.scn and file=MyPad.hsim).
guide=$runs/guide
mkdir -p "$guide"
for f in MyPad.scn MyPad.hsim; do
  awk -v f="$f" '$0 ~ "^```[a-z]* file=" f "$" {on = 1; next} on && /^```/ {on = 0} on' docs/guide.md >"$guide/$f"
  [ -s "$guide/$f" ] || { echo "FAIL docs/guide.md has no block file=$f"; exit 1; }
done
case_run guide-walk-through "$here/$guide/MyPad.scn" --script "$here/$guide/MyPad.hsim"
for scn in tests/fixtures/simulator/*.scn tests/integration/fixtures/*.scn; do
  n=$(basename "$scn" .scn)
  case_run "fixture-${n// /-}" "$here/$scn" -c 'run 60'
done
# Numbers the C libraries read differently (inf, nan, hexadecimal, integers
# out of range, denormals): the towers must take the same values from them.
for scn in tests/fixtures/numbers/*.scn; do
  n=$(basename "$scn" .scn)
  case_run "numbers-$n" "$here/$scn" -c 'run 5'
done
for seed in $(seq 1 "$seeds"); do
  seq_file=$runs/random-$seed.hsim
  # Platform, rig and rail commands at random moments (awk's generator,
  # seeded: the same sequence everywhere).
  awk -v seed="$seed" 'BEGIN {
    srand(seed)
    split("0 1 7 8 15 16", platform, " ")
    split("11 12 13 14", rail, " ")
    print "dt 0.5"
    for (i = 0; i < 40; i++) {
      r = rand()
      if (r < 0.5) print "family Pad39A Command " platform[1 + int(rand() * 6)]
      else if (r < 0.8) print "family Pad39A_t2 CommandEx " int(rand() * 2) " " rail[1 + int(rand() * 4)]
      print "run " 1 + int(rand() * 40)
    }
  }' >"$seq_file"
  case_run "random-$seed" Zelmar/Demo --script "$here/$seq_file"
done

# Every family operation on both towers, the queries among them: QueryVector,
# the one that returns a structure, is called in the Visual C++ way there.
case_run family-operations Zelmar/Demo -c 'family Pad39A QueryVector 0' -c 'family Pad39A_t2 QueryVector 0' \
  -c 'family Pad39A QueryInt 1' -c 'family Pad39A_t2 QueryReal 1' -c 'family Pad39A CommandPairA 1 2' \
  -c 'family Pad39A CommandPairB 1 2' -c 'family Pad39A CommandVector 1 1 2 3' -c 'family Pad39A CommandValue 1 0.5' \
  -c 'family Pad39A_t2 CommandEx 1 12' -c 'family Pad39A Command 1' -c 'run 30' -c 'family Pad39A CloseControls' \
  -c 'family Pad39A_t2 QueryVector 3' -c 'run 30'

status=0
python3 windows/orbiter-exe/compare-runs.py docs/windows-runs.md "$imports" "${cases[@]}" || status=1
# What the hud listings say both ways, and the pixels the DLLs drew.
for arch in $archs; do
  win=$runs/
  [ "$arch" = x64 ] && win=$runs/x64-
  python3 windows/orbiter-exe/hud-check.py "$runs/hud/linux/out.txt" "${win}hud/windows/out.txt" || status=1
  # The editor and page listings of the real pages are the stand-in's, key
  # for key, and the family queries answer the same (the JSON lines of the
  # runs' output).
  for c in script-editor-pages family-operations; do
    if ! diff <(grep '^{' "$runs/$c/linux/out.txt") <(grep '^{' "${win}$c/windows/out.txt") >"$runs/$c-listings-$arch.diff"; then
      echo "FAIL the listings of $c differ ($arch; Linux <, Windows >):"
      head -c 2000 "$runs/$c-listings-$arch.diff"
      status=1
    else
      echo "ok listings of $c, $arch ($(grep -c '^{' "$runs/$c/linux/out.txt") lines equal)"
    fi
  done
done
# And the comparison sees a change only the DLLs have: the first random
# sequence again, with one constant of the mobile tower's DLL changed.
if [ "$seeds" -ge 1 ]; then
  for arch in $archs; do
    case_dir=$runs/random-1
    [ "$arch" = x64 ] && case_dir=$runs/x64-random-1
    p=prefix_$arch
    HOSTSIM_WIN_ARCH=$arch ZELMAR_WINE_PREFIX=${!p} windows/orbiter-exe/tests/changed_dll_check.sh docs/windows-runs.md \
      "$imports" "$case_dir" Zelmar/Demo --script "$here/$runs/random-1.hsim" || status=1
  done
fi
exit $status
