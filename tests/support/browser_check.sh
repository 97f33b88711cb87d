# Sourced by the tests that open a page in headless Chromium
# (tests/docs/manual_browser_test.sh, tests/pictures/report_browser_test.sh).
#
#   browser_find                 sets $browser; 1 when no chromium is installed
#   browser_check PAGE COPY NAME WORK [FLAG...]
#       opens a copy of PAGE (written to COPY, which should stand where the
#       page's pictures are found as it names them) with a checker appended:
#       the page must load without a script error or a failed load (neither
#       on the page nor in the browser's console), and every picture must
#       have loaded and show at least 8 colours in a sample of its pixels.
#       NAME is the picture's attribute that names it in the result
#       (src, id). Prints the result (a line "NAME WxH colours=N" a picture);
#       sets $browser_result to it and $browser_dom to the file of the page
#       as loaded. Returns 1 on any fault. WORK is a scratch folder (the
#       browser's profile); FLAGs are added to the browser's.
#   browser_screenshot URL WIDTH,HEIGHT OUT WORK
#       the browser's screenshot of URL, as it is, into OUT

browser_find() {
  browser=$(command -v chromium || command -v chromium-browser || true)
  [ -n "$browser" ]
}

browser_flags() {
  local work=$1
  browser_args=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
                --disable-component-update --disable-sync --user-data-dir="$work/profile"
                --disable-dev-shm-usage --enable-logging=stderr --v=0)
  [ "$(id -u)" = 0 ] && browser_args+=(--no-sandbox)
  return 0
}

browser_check() {
  local page=$1 copy=$2 name=$3 work=$4
  shift 4
  browser_flags "$work"
  cp "$page" "$copy"
  sed "s/@NAME@/$name/" >>"$copy" <<'JS'
<script>
var faults = [];
window.addEventListener('error', function (e) { faults.push('error: ' + (e.message || (e.target && e.target.src) || e.type)); }, true);
function check() {
  var imgs = document.images, lines = [];
  if (imgs.length === 0) faults.push('no pictures');
  for (var i = 0; i < imgs.length; ++i) {
    var img = imgs[i], name = img.getAttribute('@NAME@');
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
  browser_dom=$work/dom.html
  "$browser" "${browser_args[@]}" "$@" --virtual-time-budget=10000 --dump-dom "file://$copy" \
    >"$browser_dom" 2>"$work/browser.err" || { cat "$work/browser.err"; echo "chromium failed"; return 1; }
  browser_result=$(sed -n '/<pre id="browser-check">/,/END<\/pre>/p' "$browser_dom" | sed 's/<[^>]*>//g')
  echo "$browser_result"
  [ -n "$browser_result" ] || { echo "the checker did not run"; tail -20 "$work/browser.err"; return 1; }
  grep -q '^FAULTS 0$' <<<"$browser_result" || { echo "the page has faults"; return 1; }
  # Chromium's console log: any uncaught script error, any failed load of the page or what it names.
  if grep -E 'Uncaught|net::ERR_|CONSOLE.*(rror|Failed)' "$work/browser.err"; then
    echo "the browser reported errors"; return 1
  fi
}

browser_screenshot() {
  local url=$1 size=$2 out=$3 work=$4
  browser_flags "$work"
  "$browser" "${browser_args[@]}" --hide-scrollbars --window-size="$size" --screenshot="$work/shot.png" \
    "$url" >/dev/null 2>&1
  [ -s "$work/shot.png" ] || { echo "no screenshot"; return 1; }
  cp "$work/shot.png" "$out"
  echo "screenshot: $out"
}
