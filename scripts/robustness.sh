#!/usr/bin/env bash
# The robustness part of the tests (scripts/test.sh runs it after the suite):
# the whole suite and the demo under ASan and UBSan (scripts/sanitize.sh),
# then every fuzz target for FUZZ_SECONDS (default 5) from its seeds and
# regression inputs (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/sanitize.sh
scripts/fuzz.sh "${FUZZ_SECONDS:-5}"
