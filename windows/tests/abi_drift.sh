#!/usr/bin/env bash
# Shows that the ABI-facts check sees drift: runs abi_check.sh on a copy of
# the headers with one edit made, and prints what it says.
#
#   abi_drift.sh HEADER move TEXT-A TEXT-B CHECK NM TABLE EXPORT-LIST PROBE WORKDIR INCLUDE-DIR -- CXX ARGS...
#   abi_drift.sh HEADER replace TEXT-A TEXT-B CHECK ...
#
# move: the line holding TEXT-A goes just after the line holding TEXT-B;
# replace: TEXT-A becomes TEXT-B. Fails if the edit changes nothing or the
# check passes on the edited copy.
set -uo pipefail
header=$1 mode=$2 a=$3 b=$4 check=$5 nm=$6 table=$7 list=$8 probe=$9 work=${10} inc=${11}
shift 11
rm -rf "$work" && mkdir -p "$work/include"
cp "$inc"/*.h "$work/include/"
case $mode in
  move) awk -v a="$a" -v b="$b" 'index($0, a) && !moved {held = $0; moved = 1; next}
                                 {print} index($0, b) && moved == 1 {print held; moved = 2}' \
          "$inc/$header" >"$work/include/$header" ;;
  replace) awk -v a="$a" -v b="$b" '{while (i = index($0, a)) $0 = substr($0, 1, i - 1) b substr($0, i + length(a)); print}' \
             "$inc/$header" >"$work/include/$header" ;;
  *) echo "unknown edit $mode" >&2; exit 2 ;;
esac
if cmp -s "$inc/$header" "$work/include/$header"; then
  echo "the edit changed nothing in $header"; exit 1
fi
diff "$inc/$header" "$work/include/$header" | sed 's/^/edit: /'
if "$check" "$nm" "$table" "$list" "$probe" "$work/out" "$work/include" "$@"; then
  echo "the check passed on edited headers"; exit 1
fi
exit 0
