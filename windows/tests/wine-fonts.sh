# Sourced by the scripts that run Wine (wine-run.sh, scripts/win32-pictures.sh).
#
#   wine_pin_fonts      (WINEPREFIX set, the prefix's folder may not exist yet)
#
# Wine takes its fonts from its own data folder (fonts-wine) and from the
# machine's fontconfig. Other faces installed on the machine (Liberation,
# Roboto, ...) change which face answers "MS Shell Dlg" and "Arial", and with
# it every text extent, dialog size and click point the checks compare. So
# Wine gets a fontconfig of its own: one folder holding links to exactly the
# files below (fonts-dejavu-core, which the project's scripts install), no
# system folder, no user folder, no aliases. The machine's other fonts stay
# invisible to Wine, installed or not (docs/win32-conformance.md).
#
# WINE_RUN_SYSTEM_FONTS=1 leaves the machine's fontconfig in place instead,
# for scripts/wine-fonts-check.sh to show what the pin prevents.
WINE_PINNED_FONTS=(
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
)

wine_pin_fonts() {
  [ "${WINE_RUN_SYSTEM_FONTS:-0}" = 1 ] && return 0
  local dir=$WINEPREFIX.fonts f
  mkdir -p "$dir/files" "$dir/cache"
  for f in "${WINE_PINNED_FONTS[@]}"; do
    [ -f "$f" ] || { echo "no font $f (install fonts-dejavu-core)" >&2; return 2; }
    ln -sfn "$f" "$dir/files/${f##*/}"
  done
  cat >"$dir/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$dir/files</dir>
  <cachedir>$dir/cache</cachedir>
</fontconfig>
CONF
  export FONTCONFIG_FILE=$dir/fonts.conf
  unset FONTCONFIG_PATH FONTCONFIG_SYSROOT
}
