#!/bin/sh
# Installs what is missing, builds, and starts the Parcelon desktop program.
# Arguments are passed on to the program (for example --data-dir DIR).
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run: no display found; starting Parcelon on a virtual display (Xvfb)" >&2
    exec xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/parcelon "$@"
fi
exec build/bin/parcelon "$@"
