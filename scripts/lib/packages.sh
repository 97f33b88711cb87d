# Sourced by the scripts that install Debian packages.
#
#   ensure_packages PKG...
#
# Installs those of PKG that are missing: as root, it runs one command line
# (adding the i386 architecture first when a PKG ends in :i386 and the
# machine lacks it, then one apt-get update and one apt-get install);
# otherwise it prints that same line, to be run with sudo, and exits 1.
#
# The package lists of the scripts: BUILD_PACKAGES for the Linux build and
# its tests (scripts/setup.sh), WINDOWS_PACKAGES for the Windows DLLs and
# their checks under Wine (scripts/windows.sh); scripts/test.sh needs both.
BUILD_PACKAGES=(build-essential cmake ninja-build libgtest-dev libgmock-dev nlohmann-json3-dev libcli11-dev
                binutils-mingw-w64-i686 g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix libbenchmark-dev
                clang-14 libclang-rt-14-dev llvm-14
                pkg-config libcairo2-dev zlib1g-dev fonts-wine fonts-dejavu-core chromium)
# fonts-dejavu-core: the fonts Wine is pinned to (windows/tests/wine-fonts.sh);
# libwine-dev:amd64 and wine64: the x64 build's import libraries and load test.
WINDOWS_PACKAGES=(clang-14 lld-14 llvm-14 libwine-dev:i386 wine wine32:i386 fonts-wine fonts-dejavu-core zip unzip
                  python3-markdown libwine-dev:amd64 wine64)
# HOSTSIM_WIN_PACKAGES: Orbiter.exe, the stand-in host built with MinGW, run
# under Wine (scripts/hostsim-win.sh, scripts/windows-runs.sh), 32-bit and 64-bit.
HOSTSIM_WIN_PACKAGES=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix llvm-14 python3 wine wine32:i386 wine64 unzip
                      ninja-build)

# cmake_generator DIR: the generator option for configuring the build
# folder DIR: Ninja for a new one (it keeps both cores of a small machine
# busy, where make leaves one idle between targets); none for a folder made
# before, which keeps its own, or when CMAKE_GENERATOR names one. The
# release DLLs' folders are not made with it (scripts/windows.sh).
cmake_generator() {
  if [ ! -f "$1/CMakeCache.txt" ] && [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null; then
    echo "-GNinja"
  fi
}

# The command line that installs the missing ones of PKG... ("" if none).
install_command() {
  local p missing=() i386=0 line=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  # Once each, in the order given.
  local uniq=() seen=" "
  for p in "${missing[@]}"; do
    case $seen in *" $p "*) ;; *) uniq+=("$p"); seen+="$p " ;; esac
    case $p in *:i386) i386=1 ;; esac
  done
  if [ $i386 = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    line="dpkg --add-architecture i386 && "
  fi
  line+="apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ${uniq[*]}"
  echo "$line"
}

ensure_packages() {
  local line
  line=$(install_command "$@")
  [ -n "$line" ] || return 0
  if [ "$(id -u)" = 0 ]; then
    sh -c "$line"
  else
    echo "Missing packages. Run:" >&2
    echo "  sudo sh -c '$line'" >&2
    exit 1
  fi
}
