#!/usr/bin/env bash
# The robustness part of the tests (scripts/test.sh runs it after the suite):
# the whole suite and the demo under ASan and UBSan (scripts/sanitize.sh),
# then every fuzz target for FUZZ_SECONDS (default 5) from its seeds and
# regression inputs (scripts/fuzz.sh), FUZZ_JOBS (default: the cores) at
# once. Both run; the exit code is 1 if either failed.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()
start=$SECONDS
scripts/sanitize.sh || failed+=("sanitizers (scripts/sanitize.sh)")
echo "robustness.sh: sanitizers took $((SECONDS - start)) s"
start=$SECONDS
# As many targets at once as there are cores (each fuzzer is one process on
# one core): every target still runs FUZZ_SECONDS.
FUZZ_JOBS=${FUZZ_JOBS:-$(nproc)} scripts/fuzz.sh "${FUZZ_SECONDS:-5}" || failed+=("fuzzing (scripts/fuzz.sh)")
echo "robustness.sh: fuzzing took $((SECONDS - start)) s"
# With CLANG_SUITE set, the whole suite also runs in the fuzz build (clang,
# ASan and UBSan): where the two compilers differ (a few minutes more).
if [ -n "${CLANG_SUITE:-}" ]; then
  { cmake --build build-fuzz -j"${JOBS:-$(nproc)}" &&
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:verify_asan_link_order=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" \
    ctest --test-dir build-fuzz --output-on-failure -j"${JOBS:-$(nproc)}"; } || failed+=("the suite in the fuzz build")
fi
if [ ${#failed[@]} -gt 0 ]; then
  printf 'robustness.sh: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
