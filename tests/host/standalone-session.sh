#!/usr/bin/env bash
# The standalone app under a session manager: a stand-in session server
# (standalone-session.py, OSC through Debian's liblo binding) announces,
# opens, saves, shows and hides two copies side by side on a JACK server of
# the test's own (the dummy driver, a private server name), on a virtual
# screen, with everything written under one temporary folder, removed at
# the end. The server is restarted once, at another rate. About 35 s.
# Usage: standalone-session.sh APP SETTINGS_PROBE
set -euo pipefail

source "$(dirname "$0")/standalone-driver.sh"
source "$(dirname "$0")/live-graph.sh"
app_binary="$1"; probe="$2"

server="glintcraft-session-$$"
period=1024
export JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1

stop_everything() {
    stop_jack_server
    rm -rf "$work"
    return 0
}
trap stop_everything EXIT

start_jack_server
# The script restarts the server once, at another rate, under the same name.
export GLINTCRAFT_JACK_PID="$jack_pid" GLINTCRAFT_JACK_PERIOD="$period"

if ! /usr/bin/python3 "$(dirname "$0")/standalone-session.py" "$app_binary" "$probe" "$work"; then
    for log in "$work"/app-*.log; do
        echo "--- $(basename "$log") ---"
        cat "$log"
    done
    exit 1
fi
