#!/usr/bin/env bash
# Builds the project and runs all tests (the Windows DLLs' checks too).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
scripts/windows.sh --test
scripts/robustness.sh
