#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS] [TARGET...]
# Builds the libFuzzer targets (clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS
# (default 60), one after the other, or FUZZ_JOBS of them at once. Each run
# starts from its seeds (fuzz/CMakeLists.txt lists them) and the corpus that
# earlier runs left in build-fuzz/corpus/TARGET, with the dictionary
# fuzz/dicts/TARGET.dict. Fails if any target reports; the input that made the
# report is kept in build-fuzz/artifacts/TARGET/ (copy it into
# fuzz/regressions/TARGET/ once the fault is mended: the suite replays it).
# Prints the executions of each run and their rate (executions per second
# of the whole run, the reading of the seeds included).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if [ $# -gt 0 ]; then shift; fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scenario tower_lines config script mesh describe plot_csv render)
jobs=${FUZZ_JOBS:-1}

clang=clang-14
clangxx=clang++-14
if ! command -v $clangxx >/dev/null; then
  echo "fuzz.sh: $clangxx not found (Debian packages clang-14, libclang-rt-14-dev)" >&2
  exit 1
fi

. scripts/lib/packages.sh
dir=build-fuzz
# The modules are shared libraries linked with --no-undefined: they take the
# sanitizers' runtime as a shared library too, found through the rpath.
runtime=$(dirname "$($clangxx -print-file-name=libclang_rt.asan-x86_64.so)")
# float-cast-overflow is in clang's -fsanitize=undefined; named as in
# scripts/sanitize.sh, where GCC needs it named.
san="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -shared-libasan"
# Line tables (-gline-tables-only) are all a report needs, and build faster
# than full debug information (as in scripts/sanitize.sh).
flags="-O1 -gline-tables-only -fno-omit-frame-pointer $san -fsanitize=fuzzer-no-link"
link="$san -Wl,-rpath,$runtime"
cmake -S . -B "$dir" $(cmake_generator "$dir") -DCMAKE_C_COMPILER=$clang -DCMAKE_CXX_COMPILER=$clangxx -DZELMAR_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_C_FLAGS_FUZZ="$flags" -DCMAKE_CXX_FLAGS_FUZZ="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" >/dev/null
build=()
for t in "${targets[@]}"; do build+=("${t}_fuzz"); done
cmake --build "$dir" -j"${JOBS:-$(nproc)}" --target "${build[@]}" zelmar_data >/dev/null

# The runtime is a shared library (see above), loaded after libc++ and the
# fuzzer: its link-order check does not apply.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:verify_asan_link_order=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"

run() {
  local t=$1 corpus=$dir/corpus/$1 artifacts=$dir/artifacts/$1/ log=$dir/fuzz-$1.log
  mkdir -p "$corpus" "$artifacts"
  # libFuzzer reads folders: the seed files and folders are copied into one.
  local seeds=$dir/seeds/$t n=0
  rm -rf "$seeds" && mkdir -p "$seeds"
  while IFS= read -r s; do
    [ -n "$s" ] || continue
    while IFS= read -r -d '' f; do
      n=$((n + 1)) && cp "$f" "$seeds/$n-$(basename "$f")"
    done < <(find "$s" -type f ! -name README.md -print0)
  done <"$dir/fuzz/$t.seeds"
  local dict=()
  [ -f "fuzz/dicts/$t.dict" ] && dict=(-dict="fuzz/dicts/$t.dict")
  # A time limit per input: the pictures' work is bounded by their size, so
  # an input that takes longer is a fault (a hang in drawing or plotting).
  local timeout=20
  case $t in plot_csv | render) timeout=5 ;; esac
  local rc=0
  "$dir/fuzz/${t}_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout="$timeout" -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "${dict[@]}" "$corpus" "$seeds" >"$log" 2>&1 || rc=$?
  local execs
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $rc -eq 0 ]; then
    echo "$t: ${execs:-?} executions in ${seconds} s ($(( ${execs:-0} / seconds ))/s), no report"
  else
    echo "$t: REPORT after ${execs:-?} executions (exit $rc); see $log and $artifacts"
  fi
  return $rc
}

failed=0
pids=()
for t in "${targets[@]}"; do
  if [ "$jobs" -gt 1 ]; then
    run "$t" & pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then wait "${pids[0]}" || failed=1; pids=("${pids[@]:1}"); fi
  else
    run "$t" || failed=1
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
