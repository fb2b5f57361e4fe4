#!/bin/sh
# Configures and builds Parcelon into ./build (after installing what is missing).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_TYPE="${PARCELON_BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" >/dev/null
cmake --build build --parallel "$(nproc)"
