#!/usr/bin/env bash
# Shows that the Wine checks of the Windows build give one verdict whatever
# ordinary extra fonts the machine has (docs/win32-conformance.md, "Fonts").
# Runs the Wine tests of build-win32/ (the DLLs' load tests and win32conf),
#   1. with the extra fonts visible to the machine's fontconfig: the packages
#      below as installed, and those not installed fetched with
#      `apt-get download`, unpacked into a private font folder and shown to
#      fontconfig as a user's fonts (XDG_DATA_HOME) -- nothing is installed;
#   2. with every one of them hidden from the machine's fontconfig (a
#      configuration that rejects their files),
# and fails unless fontconfig lists them in run 1 and not in run 2 and the
# tests pass both times.
#
#   scripts/wine-fonts-check.sh [--unpinned]
#     --unpinned  also runs 1 with Wine on the machine's fontconfig
#                 (WINE_RUN_SYSTEM_FONTS=1): what the pin prevents; its
#                 result is shown, not judged
#
# Needs the Windows build (scripts/windows.sh) and the Linux build.
set -uo pipefail
cd "$(dirname "$0")/.."

extra=(fonts-liberation fonts-roboto-unhinted fonts-dejavu-extra)
unpinned=0
case "${1:-}" in
  --unpinned) unpinned=1 ;;
  "") ;;
  *) sed -n '2,20p' "$0" >&2; exit 2 ;;
esac
[ -f build-win32/CTestTestfile.cmake ] || { echo "no build-win32/: run scripts/windows.sh first" >&2; exit 2; }

work=$PWD/build-win32/fonts-check
rm -rf "$work"
mkdir -p "$work/debs" "$work/home/fonts" "$work/cache"

# The extra fonts' files: installed ones where dpkg has them, the others
# unpacked into the private folder.
files=()
for p in "${extra[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    while IFS= read -r f; do files+=("$f"); done < <(dpkg -L "$p" | grep -E '\.(ttf|otf|pfb)$')
  else
    (cd "$work/debs" && apt-get download -q "$p" >/dev/null 2>&1) || { echo "cannot download $p" >&2; exit 2; }
    dpkg-deb -x "$work"/debs/"$p"_*.deb "$work/unpacked"
  fi
done
if [ -d "$work/unpacked" ]; then
  while IFS= read -r f; do
    cp "$f" "$work/home/fonts/"
    files+=("$work/home/fonts/${f##*/}")
  done < <(find "$work/unpacked" -name '*.ttf' -o -name '*.otf')
fi
[ ${#files[@]} -gt 0 ] || { echo "no extra font files found" >&2; exit 2; }

# Run 2's machine configuration: the system's, with the extra files rejected.
{
  echo '<?xml version="1.0"?>'
  echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
  echo '<fontconfig>'
  echo '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>'
  echo '  <selectfont><rejectfont>'
  for f in "${files[@]}"; do echo "    <glob>$f</glob>"; done
  echo '  </rejectfont></selectfont>'
  echo '</fontconfig>'
} >"$work/hidden.conf"

# How many of the extra files the machine's fontconfig lists.
visible() { fc-list --format '%{file}\n' | grep -cFx -f <(printf '%s\n' "${files[@]}"); }

wine_tests() { ctest --test-dir build-win32 -R 'win32_wine|win32conf' --output-on-failure >"$work/$1.log" 2>&1; }

fail=0
export XDG_CACHE_HOME=$work/cache
echo "extra font files: ${#files[@]} (${extra[*]})"

n=$(XDG_DATA_HOME=$work/home visible)
echo "1. extra fonts visible to fontconfig: $n files listed"
[ "$n" -gt 0 ] || { echo "   fontconfig does not list them"; fail=1; }
if XDG_DATA_HOME=$work/home wine_tests visible; then r1=pass; else r1=FAIL; fail=1; fi
echo "   Wine checks: $r1 (log build-win32/fonts-check/visible.log)"

n=$(FONTCONFIG_FILE=$work/hidden.conf visible)
echo "2. extra fonts hidden from fontconfig: $n files listed"
[ "$n" = 0 ] || { echo "   fontconfig still lists them"; fail=1; }
if FONTCONFIG_FILE=$work/hidden.conf wine_tests hidden; then r2=pass; else r2=FAIL; fail=1; fi
echo "   Wine checks: $r2 (log build-win32/fonts-check/hidden.log)"

if [ $unpinned = 1 ]; then
  if XDG_DATA_HOME=$work/home WINE_RUN_SYSTEM_FONTS=1 wine_tests unpinned; then r=pass; else r=fail; fi
  echo "1 without the pin (Wine on the machine's fontconfig): $r (log build-win32/fonts-check/unpinned.log)"
  grep -E $'^\t *[0-9]+ - ' "$work/unpinned.log" | sed 's/^[[:space:]]*/   failed: /'
fi

if [ $fail = 0 ]; then echo "the same verdict both ways: pass"; else echo "wine-fonts-check: FAILED"; fi
exit $fail
