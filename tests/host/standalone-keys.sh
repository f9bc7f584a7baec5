#!/usr/bin/env bash
# No key changes the sound: after a click on A / B, Enter and space leave the
# A / B switch as the click set it.
# Usage: standalone-keys.sh APP SETTINGS_PROBE
set -euo pipefail

source "$(dirname "$0")/standalone-driver.sh"
app="$1"; probe="$2"

ab_button=(661 39)

start_app
measure_frame
click_editor_at "${ab_button[@]}"
wait_for_saved abCompare 1 || fail "clicking A / B did not switch to B"

# One key at a time: Enter and space each toggling would cancel out.
for key in Return space; do
    xdotool key "$key"
    sleep 2 # a change would be on disk a second after it happened
    [[ "$(saved_value abCompare)" == 1 ]] || fail "pressing $key after the click switched A / B"
done

stop_app TERM
echo "all good"
