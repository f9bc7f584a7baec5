#!/usr/bin/env bash
# Starts the standalone app on a virtual X screen with no sound card and checks
# that its "Glintcraft" window appears, that the process stays up for a few
# seconds, and that SIGTERM then quits it the ordinary way, with exit status 0:
# the signal's default action would end it as well, with another status.
# Usage: standalone-window.sh APP
set -euo pipefail

source "$(dirname "$0")/standalone-driver.sh"
app="$1"
seconds=4

start_app
echo "window: $(xwininfo -id "$window" | grep -m1 'xwininfo:')"

sleep "$seconds"
if ! kill -0 "$app_pid" 2>/dev/null; then
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
    fail "the app exited early with status $status"
fi

stop_app TERM
[[ "$exit_status" == 0 ]] || fail "SIGTERM: exit status $exit_status"
echo "the app stayed up for ${seconds} s and quit when asked"
