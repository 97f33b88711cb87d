#!/usr/bin/env bash
# Installs what the build needs (Debian packages, when run as root; otherwise
# prints the apt-get line to run), then configures and builds the project into
# build/ (the install tree is build/root).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake libgtest-dev libgmock-dev nlohmann-json3-dev libcli11-dev
          binutils-mingw-w64-i686 g++-mingw-w64-i686-win32 libbenchmark-dev
          clang-14 libclang-rt-14-dev llvm-14
          pkg-config libcairo2-dev fonts-wine fonts-dejavu-core chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
