#!/bin/sh
# Saves screenshots of the main window under Xvfb with generated sample data:
#   docs/screenshots/main-window.png              both lists filled
#   docs/screenshots/main-window-association.png  the sold list associated by
#                                                 receiver + mobile
# Needs a built tree (scripts/build.sh); BUILD_DIR overrides ./build.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
BIN="$BUILD_DIR/bin"
OUT="docs/screenshots"
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$BIN/parcelon" ] || { echo "screenshots: $BIN/parcelon is missing; run scripts/build.sh first" >&2; exit 1; }

WORK="$(mktemp -d)"
DISPLAY_NUMBER="${SCREENSHOT_DISPLAY:-97}"
XVFB_PID=""
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

Xvfb ":$DISPLAY_NUMBER" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUMBER"
sleep 1

"$BIN/parcelon-bench" generate --orders 60 --seed 7 --out "$WORK/dataset" >/dev/null

# shot NAME ASSOCIATION: loads the sample data into a fresh folder with the
# association mode stored, starts the program, confirms the interface choice
# (web pages) with Enter, and saves the screen once the lists are filled.
shot() {
    name="$1"
    association="$2"
    data="$WORK/data-$name"
    "$BIN/parcelon-bench" load --data-dir "$data" --in "$WORK/dataset" --days 5 \
        --association "$association" >/dev/null
    QTWEBENGINE_DISABLE_SANDBOX=1 "$BIN/parcelon" --data-dir "$data" >/dev/null 2>&1 &
    app=$!
    # The interface dialog opens half a second after the window.
    for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
        sleep 0.5
        if xdotool search --name "选择发货接口" >/dev/null 2>&1; then
            break
        fi
    done
    sleep 0.5
    xdotool key Return
    sleep 3
    # The main window alone (Xvfb has no window manager to maximise it).
    window="$(xdotool search --name '^Parcelon V' | head -n 1)"
    import -window "${window:-root}" "$OUT/$name.png"
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    echo "saved $OUT/$name.png"
}

mkdir -p "$OUT"
shot main-window 0
shot main-window-association 3
