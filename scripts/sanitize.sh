#!/bin/sh
# Builds Parcelon with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs the tests there under ctest.
#
#   scripts/sanitize.sh              every test
#   scripts/sanitize.sh -R Database  only the tests whose names match (the
#                                    arguments go to ctest)
#
# PARCELON_SANITIZE_BUILD_TYPE picks the build type (default Debug, which also
# keeps the Q_ASSERT checks of Qt's headers on). Only Parcelon's code is instrumented, not Qt
# or the system libraries.
#
# Every report, also from the parcelon-sim that the end-to-end tests start, is
# written to build-asan/sanitizer-logs/; the script prints them at the end and
# fails when there is one, or when a test fails.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=build-asan
BUILD_TYPE="${PARCELON_SANITIZE_BUILD_TYPE:-Debug}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DPARCELON_SANITIZE=ON \
    >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

LOGS="$PWD/$BUILD_DIR/sanitizer-logs"
rm -rf "$LOGS"
mkdir -p "$LOGS"
SUPPRESSIONS="$PWD/scripts/sanitize-suppressions.txt"

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
# Each process writes its reports to LOGS/asan.PID or LOGS/ubsan.PID.
# A run of undefined behaviour stops the process at the first report, so that
# the test fails where it happened.
export ASAN_OPTIONS="log_path=$LOGS/asan:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="log_path=$LOGS/ubsan:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$SUPPRESSIONS:print_suppressions=0"

status=0
(cd "$BUILD_DIR" && ctest --output-on-failure --parallel "$(nproc)" "$@") || status=$?

reports="$(find "$LOGS" -type f | sort)"
if [ -n "$reports" ]; then
    for report in $reports; do
        echo "==== $report"
        cat "$report"
    done
    echo "sanitize: the sanitizers reported problems (above; kept in $LOGS)" >&2
    [ "$status" -ne 0 ] || status=1
elif [ "$status" -eq 0 ]; then
    echo "sanitize: no sanitizer reports"
fi
exit "$status"
