# Sourced by the scripts that install Debian packages.
#
#   ensure_packages PKG...
#
# Installs those of PKG that are missing: as root, with one apt-get update and
# one apt-get install (adding the i386 architecture first when a PKG ends in
# :i386); otherwise prints the commands to run and exits 1.
ensure_packages() {
  local p missing=() i386=0
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  for p in "${missing[@]}"; do
    case $p in *:i386) i386=1 ;; esac
  done
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    if [ $i386 = 1 ]; then
      dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    fi
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages: ${missing[*]}" >&2
    if [ $i386 = 1 ]; then
      echo "Run: sudo dpkg --add-architecture i386 && sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    else
      echo "Run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    fi
    exit 1
  fi
}
