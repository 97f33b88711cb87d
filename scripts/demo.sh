#!/usr/bin/env bash
# Builds the project and runs the bundled demo scenario through hostsim: a
# launch pad's towers over an evening, told as a short story, saved to
# build/Demo-saved.scn with its call trace in build/Demo-trace.jsonl and a
# report page with pictures of the run in build/Demo-report.html.
#
#   scripts/demo.sh [--json] [--verbose]
#     --json     the listings as JSON (as scripts read them) instead of text
#     --verbose  show the build's output instead of keeping it in build/setup.log
set -euo pipefail
cd "$(dirname "$0")/.."

verbose=0
hostsim_args=(--readable)
while [ $# -gt 0 ]; do
  case "$1" in
    --json) hostsim_args=() ;;
    --verbose) verbose=1 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done

# Only what the demo runs: the stand-in host and hostsim, the two modules, the
# add-on's data and the meshes (scripts/test.sh builds the tests).
targets=(hostsim ZelmarGRVKtower ZelmarGRVKtower2 zelmar_data zelmar_meshes)
mkdir -p build
if [ "$verbose" = 1 ]; then
  scripts/setup.sh "${targets[@]}"
else
  echo "Building (output in build/setup.log) ..."
  if ! scripts/setup.sh "${targets[@]}" >build/setup.log 2>&1; then
    tail -n 30 build/setup.log >&2
    echo "demo.sh: the build failed; see build/setup.log" >&2
    exit 1
  fi
fi

build/root/hostsim Zelmar/Demo --script Zelmar/Demo ${hostsim_args[@]+"${hostsim_args[@]}"} \
  --save build/Demo-saved.scn --trace build/Demo-trace.jsonl --log build/Demo.log \
  --report build/Demo-report.html
