#!/usr/bin/env bash
# The load test of a module DLL under Wine:
#
#   load_test.sh WINE_RUN PREFIX STUB DLL [--hostsim ROOT] [--vessel-set T:ID,...]... -- STUB-ARGS...
#
# Runs the stand-in Orbiter.exe STUB on DLL (a Windows path) in the Wine
# prefix; it fails when a check of the stub fails. With --hostsim, the build
# the module reports is compared with the one the stand-in host (ROOT/hostsim)
# logs for it, and the controls of each dialog the stub created, in order, with
# those the stand-in host shows of the same template in the demo scenario
# (`dialog`, `page`): ids, kinds and texts, and check states of the pages
# made with the module's own procedure. Wine creates them with no
# vessel behind, so what the module sets from a vessel is left out: the check
# state and limit of the controls --vessel-set names (template T, control ids)
# and the text of those that are labels or edit boxes, and the check states of
# the control dialog 166, which only a vessel's dialog procedure sets.
set -uo pipefail
wine_run=$1 prefix=$2 stub=$3 dll=$4
shift 4
root='' vessel_set=''
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case $1 in
    --hostsim) root=$2; shift 2 ;;
    --vessel-set) vessel_set="$vessel_set $2"; shift 2 ;;
    *) echo "load_test.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
shift

out=$("$wine_run" --timeout 120 "$prefix" "$stub" "$dll" "$@" | tr -d '\r')
rc=${PIPESTATUS[0]}
echo "$out"
[ "$rc" = 0 ] || { echo "load test: the stub failed (exit $rc)"; exit 1; }
[ -n "$root" ] || exit 0

[ -x "$root/hostsim" ] || { echo "load test: no $root/hostsim to compare with (build the Linux tree: scripts/setup.sh)"; exit 1; }
host=$("$root/hostsim" --root "$root" Zelmar/Demo -q -c 'step 1' -c 'dialog Pad39A' -c 'editor Pad39A' \
         -c 'page Main tower' -c 'page Mobile tower' 2>&1) || { echo "$host"; echo "load test: hostsim failed"; exit 1; }

# One control a line; without what Wine cannot show: check states of 166,
# and state, limit and text of the vessel-set controls.
normalize() {
  local t=$1 ids=''
  for entry in $vessel_set; do [ "${entry%%:*}" = "$t" ] && ids="$ids,${entry#*:}"; done
  awk -v t="$t" -v ids="$ids," '{
    line = $0
    match(line, /"id":-?[0-9]+/); id = substr(line, RSTART + 5, RLENGTH - 5)
    if (t == 166) sub(/"checked":(true|false),/, "", line)
    if (index(ids, "," id ",")) {
      sub(/"checked":(true|false),/, "", line); sub(/"limit":[0-9]+,/, "", line)
      if (line ~ /"kind":"(edit|label)"/) sub(/"text":".*"}$/, "\"text\":\"\"}", line)
    }
    print line
  }'
}

fail=0
# The build the module reports (ModuleDate through Date2Int), as hostsim logs it.
name=$(sed 's/.*[\\/]//; s/\.dll$//' <<<"$dll")
host_build=$(grep -o "Modules/$name\.so \.* \[Build [0-9]*" <<<"$host" | grep -o '[0-9]*$')
wine_build=$(sed -n 's/^ModuleDate .* (build \([0-9]*\))$/\1/p' <<<"$out")
if [ -n "$host_build" ] && [ "$host_build" = "$wine_build" ]; then
  echo "$name: build $wine_build, as hostsim logs it"
else
  echo "load test: $name reports build '$wine_build' under Wine, hostsim logs '$host_build'"
  fail=1
fi
templates=$(awk '/^dialog [0-9]+$/ {print $2}' <<<"$out")
for t in $templates; do
  wine_controls=$(awk -v t="$t" '/^dialog / {on = ($2 == t); next} /^control / {if (on) print substr($0, 9); next} {on = 0}' <<<"$out")
  host_line=$(grep '"controls":' <<<"$host" | grep -E "\"template\":$t[,}]" | head -1)
  [ -n "$host_line" ] || { echo "load test: hostsim shows no template $t"; fail=1; continue; }
  host_controls=$(grep -o '{[^{}]*}' <<<"$host_line")
  if d=$(diff <(normalize "$t" <<<"$host_controls") <(normalize "$t" <<<"$wine_controls")); then
    echo "template $t: $(wc -l <<<"$wine_controls") controls as hostsim shows them"
  else
    echo "template $t differs (< hostsim, > Wine):"
    echo "$d"
    fail=1
  fi
done
exit $fail
