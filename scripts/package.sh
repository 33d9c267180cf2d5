#!/usr/bin/env bash
# Sets up, builds and packs Corvane as a Debian package: build/corvane_VERSION-1_ARCH.deb.
# Install it with `apt install ./build/corvane_*.deb`, remove it with `apt remove corvane`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
cd build
rm -f corvane_*.deb
cpack -G DEB
ls corvane_*.deb
