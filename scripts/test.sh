#!/usr/bin/env bash
# Builds the project and runs all tests (the Windows DLLs' checks too). Every
# stage runs, also after one has failed; the failed ones are listed at the
# end and the exit code is 1 if there is any.
set -uo pipefail
cd "$(dirname "$0")/.."

failed=()
# Each stage's wall time, printed after it and again in a table at the end,
# so that the log shows where a run's time goes.
times=()
run_start=$SECONDS
timed() {
  local name=$1 start=$SECONDS rc=0
  shift
  "$@" || rc=$?
  local took=$((SECONDS - start))
  times+=("$(printf '%5d s  %s' "$took" "$name")")
  echo "== $name: ${took} s"
  return $rc
}
stage() {
  local name=$1
  shift
  echo "== $name"
  if ! timed "$name" "$@"; then
    failed+=("$name")
    echo "== $name: FAILED" >&2
  fi
}

# Every package of every stage, in one install line.
. scripts/lib/packages.sh
timed "packages (apt-get)" \
  ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${HOSTSIM_WIN_PACKAGES[@]}"
# Without the build nothing else can run.
if ! timed "Linux build (scripts/setup.sh)" scripts/setup.sh; then
  echo "test.sh: the build failed (scripts/setup.sh)" >&2
  exit 1
fi
# Orbiter.exe of both editions, which the Windows runs need, builds from here
# on in the background at the lowest priority: the two builds take the
# cycles that the suite and the Windows stage leave idle (waiting on Wine and
# the browser), and then fill both cores where one alone would leave one
# idle in its serial steps. Their logs: build-orbiter-exe*/hostsim-win.log;
# a failed build is built again, and reported, by the runs' stage.
exe_builds=()
for arch in x86 x64; do
  HOSTSIM_WIN_ARCH=$arch HOSTSIM_WIN_BUILD_ONLY=1 nice -n 19 scripts/hostsim-win.sh >/dev/null 2>&1 &
  exe_builds+=($!)
done
stage "Linux suite (ctest --test-dir build)" ctest --test-dir build --output-on-failure -j"$(nproc)"
stage "Windows DLLs and Wine checks (scripts/windows.sh --test)" scripts/windows.sh --test
timed "Orbiter.exe builds, what was left of them (scripts/hostsim-win.sh)" wait "${exe_builds[@]}" || true
# After the Windows stage, which makes the release zip whose DLLs it runs.
stage "Linux and Windows runs compared (scripts/windows-runs.sh)" scripts/windows-runs.sh
stage "sanitizers and fuzzing (scripts/robustness.sh)" scripts/robustness.sh

echo "test.sh: wall time per stage"
printf '  %s\n' "${times[@]}"
printf '  %5d s  in all\n' "$((SECONDS - run_start))"
if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: ${#failed[@]} stage(s) failed:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "test.sh: all stages passed"
