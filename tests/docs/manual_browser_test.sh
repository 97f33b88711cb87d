#!/usr/bin/env bash
# Opens the player's manual as a player gets it: unpacks the release zip into
# an empty folder, as into the simulator's, and opens
# Doc/ZelmarGRVK/ZelmarGRVK.html from there in headless Chromium. The page
# must load without a script error or a failed load, every picture on it must
# have loaded from the unpacked files and show more than a few colours, and
# the pictures the manual is about (the platforms closed and open, the mobile
# tower at each station, the plan, the dialogs) must be among them. The text
# files of Doc/ have CRLF line ends. Keeps the browser's screenshot.
#   manual_browser_test.sh ZIP SCREENSHOT
set -euo pipefail
zip=$(realpath "$1") screenshot=$2

. "$(dirname "$0")/../support/browser_check.sh"
browser_find || { echo "chromium is not installed (Debian: chromium)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/orbiter"
(cd "$work/orbiter" && unzip -q "$zip")
doc="$work/orbiter/Doc/ZelmarGRVK"
page="$doc/ZelmarGRVK.html"
[ -f "$page" ] || { echo "the zip has no Doc/ZelmarGRVK/ZelmarGRVK.html"; exit 1; }
for f in "$page" "$work/orbiter/Doc/ZelmarGRVK.txt" "$doc/LICENSE.txt"; do
  lines=$(wc -l <"$f")
  crlf=$(grep -c $'\r$' "$f" || true)
  [ "$lines" -gt 0 ] && [ "$crlf" = "$lines" ] || { echo "${f#"$work/orbiter/"}: $crlf of $lines lines end in CRLF"; exit 1; }
done

# A copy of the page beside it, so that its pictures are found as the page names them.
browser_check "$page" "$doc/checked.html" src "$work" --allow-file-access-from-files || exit 1
result=$browser_result
for name in manual-platforms-closed.png manual-platforms-open.png manual-station-service.png \
            manual-station-setting.png manual-station-launch.png manual-station-farthest.png \
            manual-plan.svg manual-pad-night.png win32-controls.png win32-editor-main.png win32-editor-mobile.png; do
  grep -q "^images/$name " <<<"$result" || { echo "the manual lacks the picture $name"; exit 1; }
done
# The rocket section gives the launch point's coordinates in the shipped scenarios.
grep -q 'Using the pad with a rocket' "$browser_dom" || { echo "the manual has no rocket section"; exit 1; }
for scn in "$work"/orbiter/Scenarios/Zelmar/*.scn; do
  pos=$(awk '/ZelmarGRVKtower1$/ {t = 1} t && $1 == "POS" {print $2 " " $3; exit}' "$scn" | tr -d '\r')
  grep -qF -e "$pos" "$browser_dom" || { echo "the manual lacks the launch point $pos of ${scn##*/}"; exit 1; }
done

rm "$doc/checked.html"
browser_screenshot "file://$page" 1100,4000 "$screenshot" "$work"
