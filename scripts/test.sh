#!/usr/bin/env bash
# Builds the project and runs all tests (the Windows DLLs' checks too). Every
# stage runs, also after one has failed; the failed ones are listed at the
# end and the exit code is 1 if there is any.
set -uo pipefail
cd "$(dirname "$0")/.."

failed=()
stage() {
  local name=$1
  shift
  echo "== $name"
  if ! "$@"; then
    failed+=("$name")
    echo "== $name: FAILED" >&2
  fi
}

# Every package of every stage, in one install line.
. scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${HOSTSIM_WIN_PACKAGES[@]}"
# Without the build nothing else can run.
if ! scripts/setup.sh; then
  echo "test.sh: the build failed (scripts/setup.sh)" >&2
  exit 1
fi
stage "Linux suite (ctest --test-dir build)" ctest --test-dir build --output-on-failure -j"$(nproc)"
stage "Windows DLLs and Wine checks (scripts/windows.sh --test)" scripts/windows.sh --test
# After the Windows stage, which makes the release zip whose DLLs it runs.
stage "Linux and Windows runs compared (scripts/windows-runs.sh)" scripts/windows-runs.sh
stage "sanitizers and fuzzing (scripts/robustness.sh)" scripts/robustness.sh

if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: ${#failed[@]} stage(s) failed:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "test.sh: all stages passed"
