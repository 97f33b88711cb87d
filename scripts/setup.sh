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
. scripts/lib/packages.sh
ensure_packages "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
