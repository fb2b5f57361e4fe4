#!/bin/sh
# Saves screenshots of the main window under Xvfb with generated sample data:
#   docs/screenshots/main-window.png              both lists filled
#   docs/screenshots/main-window-association.png  the sold list associated by
#                                                 receiver + mobile
# and of the demo walkthrough (parcelon --demo, TOP API mode):
#   docs/screenshots/demo-1-interface.png         choosing the API interface
#   docs/screenshots/demo-2-associated.png        downloaded, associated
#   docs/screenshots/demo-3-shipped.png           after the batch
# and of the web login in demo mode (web pages interface):
#   docs/screenshots/login-picture-code.png       the login panel asking for a code
#   docs/screenshots/web-download-progress.png    the bought orders' detail pages downloading
#   docs/screenshots/web-consign-progress.png     the consign batch in progress
#   docs/screenshots/web-consign-done.png         after the consign batch
# The demo steps click the toolbar at fixed places of the 1280x860 window.
# Needs a built tree (scripts/build.sh); BUILD_DIR overrides ./build.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
BIN="$BUILD_DIR/bin"
OUT="docs/screenshots"
for tool in Xvfb xdotool import curl; do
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

# The whole screen cut to the main window, message boxes included.
screen() {
    import -window root -crop 1280x860+0+0 +repage "$OUT/$1.png"
    echo "saved $OUT/$1.png"
}

wait_for_window() {
    for _ in $(seq 1 40); do
        sleep 0.5
        if xdotool search --name "$1" >/dev/null 2>&1; then
            return 0
        fi
    done
    echo "screenshots: no window \"$1\"" >&2
    return 1
}

demo_shots() {
    QTWEBENGINE_DISABLE_SANDBOX=1 "$BIN/parcelon" --demo --data-dir "$WORK/demo" >/dev/null 2>&1 &
    app=$!
    wait_for_window "选择发货接口"
    sleep 0.5
    xdotool key Down           # "淘宝标准API接口发货"
    sleep 0.5
    screen demo-1-interface
    xdotool key Return
    sleep 3
    main="$(xdotool search --name '^Parcelon V' | head -n 1)"
    xdotool mousemove --window "$main" 1156 392 click 1   # 下载买家已付款订单
    sleep 1.5
    xdotool key Return          # 是
    sleep 3
    xdotool key Return          # 完成下载,请确认.
    sleep 1
    xdotool mousemove --window "$main" 733 392 click 1    # 关联值
    sleep 0.5
    xdotool key Down Down Down Return                     # 收货人+手机号
    sleep 2
    xdotool mousemove --window "$main" 640 700            # out of the way
    screen demo-2-associated
    xdotool mousemove --window "$main" 292 392 click 1    # 开始批量发货
    sleep 1.5
    xdotool key Return          # 是
    sleep 8
    screen demo-3-shipped
    xdotool key Return
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}

# The stand-in is told to ask for a picture code; "登录" then brings the login
# panel to the front.
login_shot() {
    QTWEBENGINE_DISABLE_SANDBOX=1 "$BIN/parcelon" --demo --data-dir "$WORK/demo-web" >/dev/null 2>&1 &
    app=$!
    wait_for_window "选择发货接口"
    sleep 0.5
    xdotool key Return          # "模拟访问淘宝网页发货"
    sleep 3
    control="$(sed -n 's|^url=\(http://127.0.0.1:[0-9]*\)/router/rest$|\1|p' "$WORK/demo-web/parcelon.ini")"
    curl -s -d '{"captcha":1}' "$control/sim/web/switch" >/dev/null
    main="$(xdotool search --name '^Parcelon V' | head -n 1)"
    xdotool mousemove --window "$main" 268 70 click 1     # 登录 (bought side)
    sleep 4
    screen login-picture-code
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}

# The main window's id as it is now.
main_window() {
    for _ in $(seq 1 20); do
        id="$(xdotool search --onlyvisible --name '^Parcelon V' 2>/dev/null | head -n 1)" || true
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.5
    done
    return 1
}

# demo_buyer logs in and downloads the bought orders by pages.
download_shot() {
    sleep 2                     # the windows of the program before are gone
    QTWEBENGINE_DISABLE_SANDBOX=1 "$BIN/parcelon" --demo --data-dir "$WORK/demo-download" >/dev/null 2>&1 &
    app=$!
    wait_for_window "选择发货接口"
    sleep 0.5
    xdotool key Return          # "模拟访问淘宝网页发货"
    sleep 3
    xdotool mousemove --window "$(main_window)" 268 70 click 1     # 登录 (bought side)
    sleep 3
    xdotool mousemove --window "$(main_window)" 364 70 click 1     # 下载订单(买)
    sleep 1.5
    xdotool key Return          # 是
    sleep 3
    screen web-download-progress
    sleep 12
    xdotool key Return          # 下载完成，请确认.
    sleep 1
    xdotool mousemove --window "$(main_window)" 268 392 click 1    # 登录 (sold side)
    sleep 3
    xdotool mousemove --window "$(main_window)" 364 392 click 1    # 下载订单(卖)
    sleep 1.5
    xdotool key Return          # 是
    sleep 16
    xdotool key Return          # 下载完成，请确认.
    sleep 1
    xdotool mousemove --window "$(main_window)" 890 392 click 1    # 关联值
    sleep 0.5
    xdotool key Down Down Down Return                               # 收货人+手机号
    sleep 2
    xdotool mousemove --window "$(main_window)" 462 392 click 1    # 开始批量发货
    sleep 1.5
    xdotool key Return          # 是
    sleep 4
    screen web-consign-progress
    sleep 40
    screen web-consign-done
    xdotool key Return
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}

mkdir -p "$OUT"
shot main-window 0
shot main-window-association 3
demo_shots
login_shot
download_shot
