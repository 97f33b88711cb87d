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

browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "chromium is not installed (Debian: chromium)"; exit 1; }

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

flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile"
       --disable-dev-shm-usage --enable-logging=stderr --v=0 --allow-file-access-from-files)
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)

# A copy of the page beside it (so that its pictures are found as the page
# names them) with a checker appended: it reports every error and, for each
# picture, whether it loaded and how many colours a sample of its pixels holds.
checked="$doc/checked.html"
cp "$page" "$checked"
cat >>"$checked" <<'JS'
<script>
var faults = [];
window.addEventListener('error', function (e) { faults.push('error: ' + (e.message || (e.target && e.target.src) || e.type)); }, true);
function check() {
  var imgs = document.images, lines = [];
  if (imgs.length === 0) faults.push('no pictures');
  for (var i = 0; i < imgs.length; ++i) {
    var img = imgs[i], name = img.getAttribute('src');
    if (!img.complete || img.naturalWidth === 0) { faults.push('picture ' + name + ' did not load'); continue; }
    var c = document.createElement('canvas');
    c.width = img.naturalWidth; c.height = img.naturalHeight;
    var g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    var d = g.getImageData(0, 0, c.width, c.height).data, seen = {}, n = 0;
    for (var p = 0; p < d.length; p += 4 * 97) {
      var k = d[p] + ',' + d[p + 1] + ',' + d[p + 2];
      if (!seen[k]) { seen[k] = 1; ++n; }
    }
    lines.push(name + ' ' + img.naturalWidth + 'x' + img.naturalHeight + ' colours=' + n);
    if (n < 8) faults.push('picture ' + name + ' is blank (' + n + ' colours)');
  }
  var out = document.createElement('pre');
  out.id = 'browser-check';
  out.textContent = 'PICTURES\n' + lines.join('\n') + '\nFAULTS ' + faults.length + '\n' + faults.join('\n') + '\nEND';
  document.body.appendChild(out);
}
window.addEventListener('load', check);
</script>
JS

"$browser" "${flags[@]}" --virtual-time-budget=10000 --dump-dom "file://$checked" \
  >"$work/dom.html" 2>"$work/browser.err" || { cat "$work/browser.err"; echo "chromium failed"; exit 1; }
result=$(sed -n '/<pre id="browser-check">/,/END<\/pre>/p' "$work/dom.html" | sed 's/<[^>]*>//g')
echo "$result"
[ -n "$result" ] || { echo "the checker did not run"; tail -20 "$work/browser.err"; exit 1; }
grep -q '^FAULTS 0$' <<<"$result" || { echo "the manual has faults"; exit 1; }
if grep -E 'Uncaught|net::ERR_|CONSOLE.*(rror|Failed)' "$work/browser.err"; then
  echo "the browser reported errors"; exit 1
fi
for name in manual-platforms-closed.png manual-platforms-open.png manual-station-service.png \
            manual-station-setting.png manual-station-launch.png manual-station-farthest.png \
            manual-plan.svg manual-pad-night.png win32-controls.png win32-editor-main.png win32-editor-mobile.png; do
  grep -q "^images/$name " <<<"$result" || { echo "the manual lacks the picture $name"; exit 1; }
done
# The rocket section gives the launch point's coordinates in the shipped scenarios.
grep -q 'Using the pad with a rocket' "$work/dom.html" || { echo "the manual has no rocket section"; exit 1; }
for scn in "$work"/orbiter/Scenarios/Zelmar/*.scn; do
  pos=$(awk '/ZelmarGRVKtower1$/ {t = 1} t && $1 == "POS" {print $2 " " $3; exit}' "$scn" | tr -d '\r')
  grep -qF -e "$pos" "$work/dom.html" || { echo "the manual lacks the launch point $pos of ${scn##*/}"; exit 1; }
done

rm "$checked"
"$browser" "${flags[@]}" --hide-scrollbars --window-size=1100,4000 --screenshot="$work/shot.png" \
  "file://$page" >/dev/null 2>&1
[ -s "$work/shot.png" ] || { echo "no screenshot"; exit 1; }
cp "$work/shot.png" "$screenshot"
echo "screenshot: $screenshot"
