#!/usr/bin/env bash
# Builds Velloran and starts it under Wine. On a display, the window is yours to use. With no
# display, a short demonstration runs on a virtual one and prints what the list shows.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages
build_project

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    # The user's own desktop: leave window management to its window manager.
    [ -f "$WINEPREFIX/system.reg" ] || wineboot -i </dev/null >/dev/null 2>&1
    wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f </dev/null >/dev/null 2>&1 ||
        true
    echo "Starting Velloran on $DISPLAY. Press \"Start Hook\", then open and close some windows."
    exec wine "$BIN_DIR/Velloran.exe"
fi

echo "No display: a demonstration on a virtual one."
start_virtual_display
trap stop_wine_session EXIT
start_wine_session

SHOT=$BUILD_DIR/velloran-demo.png
coproc DEMO { wine "$BIN_DIR/demo_driver.exe" 2>/dev/null; }
demo_pid=$DEMO_PID
while IFS= read -r line <&"${DEMO[0]}"; do
    line=${line%$'\r'}
    if [ "$line" = "ready" ]; then
        window=$(xdotool search --name '^Form1$' | head -n 1 || true)
        if [ -n "$window" ]; then
            eval "$(xdotool getwindowgeometry --shell "$window")"
            import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$SHOT"
        else
            import -window root "$SHOT"
        fi
        echo "Screenshot of the viewer: $SHOT"
        echo >&"${DEMO[1]}"
        continue
    fi
    echo "$line"
done
wait "$demo_pid"
