#!/usr/bin/env bash
# Sets up, builds and starts Corvane on a bundled example program.
# Usage: scripts/run.sh [program.85]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
program="${1:-examples/bubble_sort.85}"
if [ -x build/bin/corvane ]; then
    exec build/bin/corvane "$program"
fi
exec build/bin/corvane-cli run "$program" --dump 2000-201F
