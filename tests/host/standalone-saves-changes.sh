#!/usr/bin/env bash
# The standalone app keeps every change: a click is on disk before the app is
# killed 3 s later; SIGTERM, SIGINT and SIGHUP quit it as its close button
# does (settings written, exit status 0); an unreadable settings file gives a
# clean start and is kept beside as ".bad".
# Usage: standalone-saves-changes.sh APP SETTINGS_PROBE
set -euo pipefail

source "$(dirname "$0")/standalone-driver.sh"
app="$1"; probe="$2"

bass=(447 124)    # the BASS button's centre in the editor's design
guitar=(372 124)

echo "== a click is saved before a kill"
start_app
measure_frame
click_editor_at "${bass[@]}"
sleep 3
stop_app KILL
[[ "$(saved_value instrument)" == 1 ]] || fail "3 s after clicking BASS the settings hold instrument $(saved_value instrument), not 1"

echo "== the next start comes up with BASS"
start_app
stop_app TERM
[[ "$exit_status" == 0 ]] || fail "SIGTERM: exit status $exit_status"
# Quitting writes the state the app holds: defaults, had it not loaded BASS.
[[ "$(saved_value instrument)" == 1 ]] || fail "after a restart the app held instrument $(saved_value instrument), not BASS"

echo "== SIGTERM writes a change the saver has not written yet"
start_app
click_editor_at "${guitar[@]}"
sleep 0.3 # the click arrives; the saver is not due for another 0.7 s
stop_app TERM
[[ "$exit_status" == 0 ]] || fail "SIGTERM: exit status $exit_status"
[[ "$(saved_value instrument)" == 0 ]] || fail "SIGTERM right after clicking GUITAR left instrument $(saved_value instrument)"

for signal in INT HUP; do
    echo "== SIG$signal quits cleanly"
    rm -f "$settings"
    start_app
    stop_app "$signal"
    [[ "$exit_status" == 0 ]] || fail "SIG$signal: exit status $exit_status"
    saved_value instrument > /dev/null || fail "SIG$signal: no settings written"
done

echo "== a truncated settings file is set aside"
head -c 200 "$settings" > "$work/truncated"
cp "$work/truncated" "$settings"
start_app
stop_app TERM
[[ "$exit_status" == 0 ]] || fail "after a truncated settings file: exit status $exit_status"
cmp -s "$work/truncated" "$settings.bad" || fail "the unreadable file was not kept as $settings.bad"
grep -q "cannot read the settings file" "$work/app.err" || fail "no warning on stderr"
[[ "$(saved_value instrument)" == 0 ]] || fail "the fresh settings hold instrument $(saved_value instrument)"

echo "all good"
