#!/usr/bin/env bash
# The standalone app keeps every change: a click is on disk before the app is
# killed 3 s later; SIGTERM, SIGINT and SIGHUP quit it as its close button
# does (settings written, exit status 0); an unreadable settings file gives a
# clean start and is kept beside as ".bad"; settings that cannot be written
# are tried again every second, and a quit that would lose them says so (a
# question from the close button, a line on stderr and status 1 from a signal).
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

echo "== a settings folder that cannot be written: a signal's quit says so and fails"
rm -rf "$HOME/.config"
echo "a file where the settings folder belongs" > "$HOME/.config"
: > "$work/app.err"
start_app
stop_app TERM
[[ "$exit_status" == 1 ]] || fail "SIGTERM with unwritable settings: exit status $exit_status, not 1"
grep -qF "cannot save the settings to $settings: $HOME/.config is a file, not a folder" "$work/app.err" \
    || { cat "$work/app.err"; fail "no line on stderr naming the file and the reason"; }

echo "== the close button asks before losing them; the saver keeps trying meanwhile"
: > "$work/app.err"
start_app
measure_frame
click_editor_at "${bass[@]}"
sleep 2.5
[[ "$(grep -c "cannot save the settings" "$work/app.err")" == 1 ]] \
    || { cat "$work/app.err"; fail "a failing save should be reported once, not at every try"; }
read -r width _ < <(window_size)
xdotool mousemove --window "$window" $(( width - frame_left - 12 )) $(( frame_left + 10 )) click 1
question=""
for _ in $(seq 50); do
    question="$(xdotool search --onlyvisible --name '^Settings not saved$' 2>/dev/null | head -1 || true)"
    [[ -n "$question" ]] && break
    sleep 0.1
done
[[ -n "$question" ]] || fail "the close button quit without asking"
kill -0 "$app_pid" 2>/dev/null || fail "the app quit while asking"
[[ -n "${GLINTCRAFT_SCREENSHOT_DIR:-}" ]] && command -v import > /dev/null && import -window root "$GLINTCRAFT_SCREENSHOT_DIR/settings-not-saved.png"
# The person frees the folder; the next try of the saver writes the click.
rm "$HOME/.config"
wait_for_saved instrument 1 || fail "once the folder could be written the waiting change was not saved"
stop_app TERM
[[ "$exit_status" == 0 ]] || fail "SIGTERM with the question up, settings written: exit status $exit_status"

echo "all good"
