# Drives the standalone app as a person would, on the virtual screen that the
# sourcing script runs under: start it with a private HOME, click on the
# editor, read what it saved. Sourced first thing: it runs the caller again on
# a virtual screen of its own and gives it a private HOME under $work. The
# caller then sets app (and probe, where it reads the settings).

if [[ -z "${GLINTCRAFT_ON_VIRTUAL_SCREEN:-}" ]]; then
    exec env GLINTCRAFT_ON_VIRTUAL_SCREEN=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

work="$(mktemp -d)"
export HOME="$work/home"
mkdir -p "$HOME"

settings="$HOME/.config/Glintcraft.settings"
app_pid=""
window=""
# What the window adds around the editor, measured once it opens at 820 x 626.
frame_left=0
frame_top=0

fail() {
    echo "FAIL: $*"
    echo "--- app output ---"; cat "$work/app.log" 2>/dev/null
    exit 1
}

stop_app_on_exit() {
    [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null
    return 0
}
trap stop_app_on_exit EXIT

# Starts the app and waits for its window.
start_app() {
    "$app" >> "$work/app.log" 2>> "$work/app.err" &
    app_pid=$!
    window=""
    for _ in $(seq 100); do
        window="$(xdotool search --onlyvisible --name '^Glintcraft$' 2>/dev/null | head -1 || true)"
        [[ -n "$window" ]] && break
        kill -0 "$app_pid" 2>/dev/null || fail "the app exited before its window appeared"
        sleep 0.1
    done
    [[ -n "$window" ]] || fail "no window called Glintcraft appeared"

    # The window shows before it takes the editor's size: wait for a size
    # that holds for a moment.
    local size="" previous=""
    for _ in $(seq 50); do
        size="$(window_size)"
        [[ "$size" == "$previous" && "${size%% *}" -ge 656 ]] && return 0
        previous="$size"
        sleep 0.2
    done
    fail "the window never settled at a size (last $size)"
}

# Sends SIGNAL and waits; the app's exit status ends up in $exit_status.
stop_app() {
    local signal="$1"
    kill "-$signal" "$app_pid"
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the app did not quit on SIG$signal"
    exit_status=0
    wait "$app_pid" 2>/dev/null || exit_status=$?
    app_pid=""
}

# WIDTH HEIGHT of the window as the X server has it.
window_size() {
    xwininfo -id "$window" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }'
}

# Absolute X Y of the window's top left corner.
window_position() {
    xwininfo -id "$window" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x, y }'
}

# Learns the frame from a window that shows the editor at 820 x 626: the
# wrapper's border is the same on the left, right and bottom.
measure_frame() {
    read -r width height < <(window_size)
    frame_left=$(( (width - 820) / 2 ))
    frame_top=$(( height - 626 - frame_left ))
    frame_width=$(( width - 820 ))
    frame_height=$(( height - 626 ))
    (( frame_left >= 0 && frame_top >= 0 )) || fail "the window opened at ${width}x${height}, too small for the editor's 820 x 626"
}

# Clicks the point X Y of the editor's 820 x 626 design.
click_editor_at() {
    xdotool mousemove --window "$window" $(( frame_left + $1 )) $(( frame_top + $2 )) click 1
}

# The value of PARAMETER in the state saved in the settings file.
saved_value() {
    "$probe" "$settings" "$1"
}

# Waits up to 10 s for the settings to hold VALUE for PARAMETER.
wait_for_saved() {
    for _ in $(seq 50); do
        [[ "$(saved_value "$1" 2>/dev/null)" == "$2" ]] && return 0
        sleep 0.2
    done
    return 1
}
