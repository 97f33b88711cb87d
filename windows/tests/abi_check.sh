#!/usr/bin/env bash
# The ABI-facts check of the host API headers (host/include, as the cross
# build's SDK folder holds them), without any simulator SDK:
#
#   abi_check.sh NM TABLE EXPORT-LIST PROBE WORKDIR INCLUDE-DIR -- CXX ARGS...
#
# Compiles PROBE (AbiProbe.cpp) with CXX ARGS against INCLUDE-DIR for the
# Visual C++ i686 ABI and fails, naming each difference, when
#  - a record size, member offset or type, or vftable slot that clang dumps
#    differs from TABLE (the 2016 simulator's figures);
#  - a record the headers define is not in TABLE;
#  - a function the headers declare (every one PROBE references) decorates to
#    a name EXPORT-LIST lacks: a module calling it would not load.
set -uo pipefail
nm=$1 table=$2 list=$3 probe=$4 work=$5 inc=$6
shift 6
[ "$1" = -- ] || { echo "usage: abi_check.sh NM TABLE EXPORT-LIST PROBE WORKDIR INCLUDE-DIR -- CXX ARGS..." >&2; exit 2; }
shift
here=$(dirname "$0")
export LC_ALL=C
mkdir -p "$work"
fail=0

"$@" -I"$inc" -fno-rtti -fno-threadsafe-statics -w -c -o "$work/probe.obj" \
    -Xclang -fdump-record-layouts -Xclang -fdump-vtable-layouts "$probe" >"$work/dump.txt" ||
  { echo "the probe does not compile against $inc"; exit 1; }

facts=$(grep -v '^#' "$table" | grep . | sort -u)
awk -f "$here/abi_layouts.awk" <(echo "$facts") "$work/dump.txt" | sort -u >"$work/ours.txt"
if ! d=$(diff <(echo "$facts") "$work/ours.txt"); then
  echo "our headers differ from the simulator's layouts (< simulator, > ours):"
  grep '^[<>]' <<<"$d" | sed 's/^/    /'
  fail=1
fi
echo "layouts: $(grep -c '^size' <<<"$facts") records, $(grep -c '^field' <<<"$facts") members," \
     "$(grep -c '^slot' <<<"$facts") vftable slots compared"

# Every record the headers define (at file level or in namespace oapi) is in the table.
defined=$(cat "$inc"/*.h | sed -n -E 's/^(class|struct|union) (OAPIFUNC )?([A-Za-z_][A-Za-z_0-9]*)( *:[^;]*)? *\{.*/\3/p; s/^\} ([A-Za-z_][A-Za-z_0-9]*);.*/\1/p' | sort -u)
tabled=$(awk '$1 == "size" {n = $2; sub(/^oapi::/, "", n); print n}' <<<"$facts" | sort -u)
missing=$(comm -23 <(echo "$defined") <(echo "$tabled"))
if [ -n "$missing" ]; then
  echo "records our headers define that the table lacks:"
  sed 's/^/    /' <<<"$missing"
  fail=1
fi

# The decorated names: the probe's undefined C++ symbols (imports are
# __imp_-prefixed) other than the C++ runtime's operator new and delete.
"$nm" -u "$work/probe.obj" | awk '{print $NF}' | sed 's/^__imp_//' | grep '^?' |
  grep -v '^??[23]@YA\|^??_[UV]@YA' | sort -u >"$work/names.txt"
unknown=$(comm -23 "$work/names.txt" <(grep -v '^#' "$list" | sort -u))
if [ -n "$unknown" ]; then
  echo "declared functions whose decorated names the 2016 simulator does not export:"
  sed 's/^/    /' <<<"$unknown"
  fail=1
fi
echo "decorated names: $(grep -c . "$work/names.txt") checked against $(basename "$list")"
exit $fail
