#!/usr/bin/env bash
# The API check of a built module DLL:
#
#   api_check.sh READOBJ OBJDUMP DLL EXPORT-LIST KIND [MACHINE]
#
# KIND main or mobile; MACHINE x86 (the default) or x64. Fails, naming what
# is wrong, when the DLL
#  - is not a DLL of MACHINE: a 32-bit x86 PE32 image, or a 64-bit x64 PE32+;
#  - imports from Orbiter.exe a name that is not in EXPORT-LIST (the names one
#    edition of the simulator's executable exports): such a module fails to
#    load there;
#  - imports from a DLL other than Orbiter.exe and those of every Windows
#    (msvcrt, kernel32, user32, gdi32, version, comctl32);
#  - does not export exactly the module entry points of its kind;
#  - lacks a resource: dialog templates 166, 174, 175 (main) and the version
#    block 5.1.0.0 (both);
#  - has static initialisers (a .CRT section, made of the objects' .CRT$XC*)
#    or imports atexit/_onexit: the entry point is the SDK glue's DllMain,
#    which runs no C runtime start-up;
#  - computes with the x87 unit (fadd, fmul, fsqrt ...; the calling
#    convention's loads and stores of a double result are x87 on x86 and
#    allowed): its results would follow the calling thread's precision
#    control, where SSE2 arithmetic gives the same on every thread.
set -uo pipefail
readobj=$1 objdump=$2 dll=$3 list=$4 kind=$5 machine=${6:-x86}
fail=0
problem() { echo "$(basename "$dll"): $*"; fail=1; }

headers=$("$readobj" --file-headers "$dll") || { echo "cannot read $dll"; exit 1; }
case $machine in
  x86)
    grep -q 'Machine: IMAGE_FILE_MACHINE_I386' <<<"$headers" || problem "not an x86 (i386) image"
    grep -q 'Magic: 0x10B' <<<"$headers" || problem "not a PE32 (32-bit) image" ;;
  x64)
    grep -q 'Machine: IMAGE_FILE_MACHINE_AMD64' <<<"$headers" || problem "not an x64 (AMD64) image"
    grep -q 'Magic: 0x20B' <<<"$headers" || problem "not a PE32+ (64-bit) image" ;;
  *) echo "unknown machine $machine"; exit 2 ;;
esac
grep -q 'IMAGE_FILE_DLL' <<<"$headers" || problem "not a DLL"

imports=$("$readobj" --coff-imports "$dll" | awk '/^  Name:/ {dll=$2} /Symbol:/ {print dll "\t" $2}')
orbiter=$(awk -F'\t' 'tolower($1) == "orbiter.exe" {print $2}' <<<"$imports" | sort -u)
[ -n "$orbiter" ] || problem "imports nothing from Orbiter.exe"
unknown=$(comm -23 <(echo "$orbiter") <(grep -v '^#' "$list" | sort -u))
if [ -n "$unknown" ]; then
  problem "imports from Orbiter.exe names that the simulator of $(basename "$list") does not export:"
  sed 's/^/    /' <<<"$unknown"
fi
others=$(awk -F'\t' 'tolower($1) != "orbiter.exe" {print $1}' <<<"$imports" | sort -u | tr '\n' ' ')
# Only DLLs every Windows has: the C runtime is msvcrt.dll, not a
# redistributable one (ucrtbase.dll, vcruntime140.dll, msvcr90.dll ...).
for d in $others; do
  case $(tr 'A-Z' 'a-z' <<<"$d") in
    msvcrt.dll|kernel32.dll|user32.dll|gdi32.dll|version.dll|comctl32.dll) ;;
    *) problem "imports from $d, which a stock Windows may lack" ;;
  esac
done
echo "$(basename "$dll"): $(grep -c . <<<"$orbiter") names from Orbiter.exe, also from: $others"
if awk -F'\t' '$2 == "atexit" || $2 == "_onexit"' <<<"$imports" | grep -q .; then
  problem "imports atexit/_onexit: an object registers a destructor at start-up"
fi

case $kind in
  main) want="ExitModule GetModuleVersion InitModule ModuleDate ovcExit ovcInit secInit" ;;
  mobile) want="GetModuleVersion ModuleDate ovcExit ovcInit" ;;
  *) echo "unknown kind $kind"; exit 2 ;;
esac
have=$("$readobj" --coff-exports "$dll" | awk '/Name: ./ {print $2}' | sort | tr '\n' ' ')
[ "$have" = "$want " ] || problem "exports [${have% }], want [$want]"

resources=$("$readobj" --coff-resources "$dll")
dialogs=$(awk '/Type: DIALOG/ {d=1; next} /Type:/ {d=0} d && /Name: \(ID/ {gsub(/[()]/, ""); print $3}' <<<"$resources" | tr '\n' ' ')
if [ "$kind" = main ]; then
  for id in 166 174 175; do
    grep -qw "$id" <<<"$dialogs" || problem "no dialog template $id (has: $dialogs)"
  done
fi
grep -q 'Type: VERSIONINFO' <<<"$resources" || problem "no version block"
rsrc=$(mktemp)
"$objdump" -s -j .rsrc "$dll" | awk 'NR > 4 {print $2 $3 $4 $5}' | tr -d '\n' >"$rsrc"
# VS_FIXEDFILEINFO: signature, structure version 1.0, file and product
# version 5.1.0.0 (little-endian words).
grep -q 'bd04effe00000100010005000000000001000500000000' "$rsrc" || problem "version block is not 5.1.0.0"
rm -f "$rsrc"

if "$objdump" -h "$dll" | awk '{print $2}' | grep -q '^\.CRT'; then
  problem "has a .CRT section: static initialisers that DllMain would never run"
fi

x87=$("$objdump" -d --no-show-raw-insn "$dll" |
  grep -cE '^\s*[0-9a-f]+:\s+fi?(add|sub|subr|mul|div|divr|sqrt|sin|cos|sincos|prem|prem1|scale|rndint|patan|ptan|yl2x|yl2xp1|2xm1)[plst]?(\s|$)' || true)
if [ "$x87" != 0 ]; then
  problem "$x87 x87 arithmetic instructions: not built with SSE2 floating point"
fi

[ $fail = 0 ] && echo "$(basename "$dll"): API check passed"
exit $fail
