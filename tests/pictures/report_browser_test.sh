#!/usr/bin/env bash
# Opens a run's report page in headless Chromium: the page must load without a
# script error or a failed load, and every picture on it must have loaded and
# show more than one colour. Keeps the browser's screenshot.
#   report_browser_test.sh HOSTSIM REPORT SCREENSHOT -- HOSTSIM_ARGS...
# Exit 77 (skipped) when no chromium is installed.
set -euo pipefail
hostsim=$1 report=$2 screenshot=$3
shift 4

. "$(dirname "$0")/../support/browser_check.sh"
if ! browser_find; then
  echo "chromium is not installed (Debian: chromium): skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$hostsim" "$@" --report "$report" -q >"$work/hostsim.out"

browser_check "$report" "$work/checked.html" id "$work" || exit 1
result=$browser_result
for id in timeline render-start render-end dialog; do
  grep -q "^$id " <<<"$result" || { echo "the page lacks the picture $id"; exit 1; }
done

browser_screenshot "file://$(realpath "$report")" 1280,3600 "$screenshot" "$work"
