#!/bin/sh
# Configures and builds Parcelon into ./build (after installing what is missing).
# PARCELON_BUILD_TYPE picks the CMake build type (default RelWithDebInfo);
# PARCELON_WERROR=1 turns compiler warnings into errors, as CI does.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_TYPE="${PARCELON_BUILD_TYPE:-RelWithDebInfo}"
if [ "${PARCELON_WERROR:-0}" = 1 ]; then
    WERROR=ON
else
    WERROR=OFF
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
    -DPARCELON_WARNINGS_AS_ERRORS="$WERROR" >/dev/null
cmake --build build --parallel "$(nproc)"
