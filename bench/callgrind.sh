#!/usr/bin/env bash
# Instructions per pad step, host against the bare loop, counted by callgrind
# (the machine's load does not change them):
#   bench/callgrind.sh [BUILD_DIR] [STEPS]     (defaults: build, 2000)
# Runs zelmar_pads --count=STEPS under valgrind and divides the inclusive
# instruction count of each case's function by the number of steps (for
# AtRest/100, a frame of 100 pads, by the number of pad steps).
#   bench/callgrind.sh --pads N [BUILD_DIR]
# Instructions per pad of loading N pads, a host step, hostsim's step (with
# its watch), the save and the end (zelmar_pads --count-pads=N).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp /tmp/zelmar-callgrind-XXXXXX)
trap 'rm -f "$out"' EXIT
if [ "${1:-}" = --pads ]; then
  pads=$2
  build=${3:-build}
  valgrind --tool=callgrind --callgrind-out-file="$out" "$build/bench/zelmar_pads" --count-pads="$pads" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null | awk -v n="$pads" '
    match($0, /Count(Load|HostFrame|HostsimFrame|Save|End)\(/) {
      name = substr($0, RSTART + 5, RLENGTH - 6)
      v = $1
      gsub(/,/, "", v)
      if (!(name in ir)) ir[name] = v + 0
    }
    END {
      printf "%d pads, instructions per pad\n", n
      printf "  load %.0f  host step %.0f  hostsim step %.0f  save %.0f  end %.0f\n", ir["Load"] / n,
             ir["HostFrame"] / (10 * n), ir["HostsimFrame"] / (10 * n), ir["Save"] / n, ir["End"] / n
    }'
  exit 0
fi
build=${1:-build}
steps=${2:-2000}
valgrind --tool=callgrind --callgrind-out-file="$out" "$build/bench/zelmar_pads" --count="$steps" >/dev/null 2>&1
callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null | awk -v k="$steps" '
  match($0, /Count(Host|Bare)(AtRest|InMotion|FrameInMotion|Frame)\(/) {
    name = substr($0, RSTART + 5, RLENGTH - 6)
    n = $1
    gsub(/,/, "", n)
    if (!(name in ir)) ir[name] = n + 0
  }
  END {
    printf "%-10s %12s %12s %8s\n", "case", "host/step", "bare/step", "ratio"
    split("AtRest InMotion", cases, " ")
    for (i = 1; i <= 2; ++i) {
      c = cases[i]; h = ir["Host" c] / k; b = ir["Bare" c] / k
      printf "%-10s %12.0f %12.0f %8.2f\n", c, h, b, (b > 0 ? h / b : 0)
    }
    # A frame of 100 pads at rest, per pad: the step'"'"'s own work shared.
    h = ir["HostFrame"] / (int(k / 10) * 100); b = ir["BareAtRest"] / k
    printf "%-10s %12.0f %12.0f %8.2f\n", "AtRest/100", h, b, (b > 0 ? h / b : 0)
    h = ir["HostFrameInMotion"] / (int(k / 10) * 100); b = ir["BareInMotion"] / k
    printf "%-10s %12.0f %12.0f %8.2f\n", "InMotion/100", h, b, (b > 0 ? h / b : 0)
  }'
