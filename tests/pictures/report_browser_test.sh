#!/usr/bin/env bash
# Opens a run's report page in headless Chromium: the page must load without a
# script error or a failed load, and every picture on it must have loaded and
# show more than one colour. Keeps the browser's screenshot.
#   report_browser_test.sh HOSTSIM REPORT SCREENSHOT -- HOSTSIM_ARGS...
# Exit 77 (skipped) when no chromium is installed.
set -euo pipefail
hostsim=$1 report=$2 screenshot=$3
shift 4

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "chromium is not installed (Debian: chromium): skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$hostsim" "$@" --report "$report" -q >"$work/hostsim.out"

flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile"
       --disable-dev-shm-usage --enable-logging=stderr --v=0)
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)

# The page as it is, with a checker appended to a copy: it reports every error
# and, for each picture, whether it loaded and how many colours a sample of its
# pixels holds.
checked="$work/checked.html"
cp "$report" "$checked"
cat >>"$checked" <<'JS'
<script>
var faults = [];
window.addEventListener('error', function (e) { faults.push('error: ' + (e.message || e.target.src || e.type)); }, true);
function check() {
  var imgs = document.images, lines = [];
  if (imgs.length === 0) faults.push('no pictures');
  for (var i = 0; i < imgs.length; ++i) {
    var img = imgs[i];
    if (!img.complete || img.naturalWidth === 0) { faults.push('picture ' + img.id + ' did not load'); continue; }
    var c = document.createElement('canvas');
    c.width = img.naturalWidth; c.height = img.naturalHeight;
    var g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    var d = g.getImageData(0, 0, c.width, c.height).data, seen = {}, n = 0;
    for (var p = 0; p < d.length; p += 4 * 97) {
      var k = d[p] + ',' + d[p + 1] + ',' + d[p + 2];
      if (!seen[k]) { seen[k] = 1; ++n; }
    }
    lines.push(img.id + ' ' + img.naturalWidth + 'x' + img.naturalHeight + ' colours=' + n);
    if (n < 8) faults.push('picture ' + img.id + ' is blank (' + n + ' colours)');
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
if [ -z "$result" ]; then
  echo "the checker did not run"; tail -20 "$work/browser.err"; exit 1
fi
if ! grep -q '^FAULTS 0$' <<<"$result"; then echo "the page has faults"; exit 1; fi
# Chromium's console log: any uncaught script error, any failed load of the page or what it names.
if grep -E 'Uncaught|net::ERR_|CONSOLE.*(rror|Failed)' "$work/browser.err"; then
  echo "the browser reported errors"; exit 1
fi
for id in timeline render-start render-end dialog; do
  grep -q "^$id " <<<"$result" || { echo "the page lacks the picture $id"; exit 1; }
done

# The screenshot of the page as it is (no checker).
"$browser" "${flags[@]}" --hide-scrollbars --window-size=1280,3600 --screenshot="$work/shot.png" \
  "file://$(realpath "$report")" >/dev/null 2>&1
[ -s "$work/shot.png" ] || { echo "no screenshot"; exit 1; }
cp "$work/shot.png" "$screenshot"
echo "screenshot: $screenshot"
