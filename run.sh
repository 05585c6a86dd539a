#!/usr/bin/env bash
# Installs what is missing, builds, and starts the board.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
# Configured once; after that the build itself runs CMake again when a CMake file changed.
[ -f build/release/build.ninja ] ||
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSX_BENCH=OFF -DSX_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target sonivex
exec ./build/release/bin/sonivex "$@"
