#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer
# (GCC, -O1) into build-asan/, then runs the whole test suite and the demo in
# that build. The first report ends the process it is in, so a test or the
# demo with any report fails. Assumes scripts/setup.sh has installed the
# packages (scripts/test.sh runs it first).
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/lib/packages.sh
dir=build-asan
# -g1: line tables are all a report needs, and build faster than full debug information.
# GCC's -fsanitize=undefined leaves out float-cast-overflow (a NaN, an infinity
# or an out-of-range value converted to an integer): named here, so that such a
# conversion fails the suite.
flags="-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all"
# The benchmarks are not run here: not built either.
cmake -S . -B "$dir" $(cmake_generator "$dir") -DCMAKE_BUILD_TYPE=Sanitize -DZELMAR_BENCH=OFF \
  -DCMAKE_C_FLAGS_SANITIZE="$flags" -DCMAKE_CXX_FLAGS_SANITIZE="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" >/dev/null
cmake --build "$dir" -j"${JOBS:-$(nproc)}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir "$dir" --output-on-failure -j"${JOBS:-$(nproc)}"

"$dir"/root/hostsim Zelmar/Demo --script "$dir"/root/Scenarios/Zelmar/Demo.hsim \
  --save "$dir"/Demo-saved.scn --trace "$dir"/Demo-trace.jsonl --log "$dir"/Demo.log -q
echo "sanitized suite and demo: no report"
