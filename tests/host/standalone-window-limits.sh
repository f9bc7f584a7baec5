#!/usr/bin/env bash
# The window keeps the editor's limits (656 x 500 .. 1640 x 1252, at 820:626)
# and stays on the screen when its corner handle is dragged and when a script
# sets its size, as a window manager that ignores size hints would.
# Usage: standalone-window-limits.sh APP [SETTINGS_PROBE]
set -euo pipefail

source "$(dirname "$0")/standalone-driver.sh"
app="$1"

screen_width=1280; screen_height=1024

start_app
measure_frame

# WIDTH HEIGHT X Y of the window, checked against the editor's limits and the screen.
check_window() {
    local what="$1"
    read -r width height < <(window_size)
    read -r x y < <(window_position)
    editor_width=$(( width - frame_width )); editor_height=$(( height - frame_height ))
    what="$what: window ${width}x${height} at $x,$y, editor ${editor_width}x${editor_height}"
    echo "$what"

    (( editor_width >= 656 && editor_width <= 1640 && editor_height >= 500 && editor_height <= 1252 )) \
        || fail "$what: outside 656x500 .. 1640x1252"
    ratio_width=$(( (editor_height * 820 + 313) / 626 ))
    (( editor_width - ratio_width <= 1 && ratio_width - editor_width <= 1 )) \
        || fail "$what: not at 820:626 (width $ratio_width would be)"
    (( x >= 0 && y >= 0 && x + width <= screen_width && y + height <= screen_height )) \
        || fail "$what: not within the ${screen_width}x${screen_height} screen"
}

# The editor's corner handle, dragged far past the screen's bottom right
# corner: the window grows until it meets the screen's edge, and stays put.
read -r width height < <(window_size)
read -r x_before y_before < <(window_position)
xdotool mousemove --window "$window" $(( width - frame_left - 4 )) $(( height - frame_left - 4 )) mousedown 1
for _ in $(seq 10); do
    xdotool mousemove_relative 100 100
    sleep 0.1
done
xdotool mouseup 1
sleep 1
check_window "corner dragged by +1000,+1000"
[[ "$x,$y" == "$x_before,$y_before" ]] || fail "the corner drag moved the window from $x_before,$y_before to $x,$y"
(( y + height == screen_height )) || fail "the corner drag stopped short of the screen's bottom edge"

for size in "1400 700" "300 200" "3000 3000"; do
    xdotool windowsize "$window" $size
    sleep 1
    check_window "asked for $size"
done

stop_app TERM
echo "all good"
