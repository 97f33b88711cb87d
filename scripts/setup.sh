#!/usr/bin/env bash
# Installs what the build needs (Debian packages, when run as root; otherwise
# prints the apt-get line to run), then configures and builds the project into
# build/ (the install tree is build/root).
#
#   scripts/setup.sh [TARGET...]   only these targets (and what they need);
#                                  default: everything, tests included
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake -S . -B build $(cmake_generator build) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi
