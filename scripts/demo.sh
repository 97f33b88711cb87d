#!/usr/bin/env bash
# Builds the project and runs the bundled demo scenario through hostsim: a
# launch pad's towers over an evening, saved to build/Demo-saved.scn with its
# call trace in build/Demo-trace.jsonl and a report page with pictures of the
# run in build/Demo-report.html.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build/root/hostsim Zelmar/Demo --script build/root/Scenarios/Zelmar/Demo.hsim \
  --save build/Demo-saved.scn --trace build/Demo-trace.jsonl --log build/Demo.log \
  --report build/Demo-report.html
