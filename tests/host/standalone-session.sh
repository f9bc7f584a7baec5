#!/usr/bin/env bash
# The standalone app under a session manager: a stand-in session server
# (standalone-session.py, OSC through Debian's liblo binding) announces,
# opens, saves, shows and hides two copies side by side on a JACK server of
# the test's own (the dummy driver, a private server name), on a virtual
# screen, with everything written under one temporary folder, removed at
# the end. About 20 s.
# Usage: standalone-session.sh APP SETTINGS_PROBE
set -euo pipefail

source "$(dirname "$0")/standalone-driver.sh"
app_binary="$1"; probe="$2"

server="glintcraft-session-$$"
export JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
jack_pid=""

stop_everything() {
    if [[ -n "$jack_pid" ]]; then
        kill -TERM "$jack_pid" 2>/dev/null || true
        for _ in $(seq 30); do
            kill -0 "$jack_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$jack_pid" 2>/dev/null || true
        wait "$jack_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
    return 0
}
trap stop_everything EXIT

jackd -n "$server" --no-realtime -d dummy -r 48000 -p 1024 >> "$work/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 100); do
    jack_lsp > /dev/null 2>&1 && break
    sleep 0.1
done
jack_lsp > /dev/null 2>&1 || { cat "$work/jackd.log"; fail "the JACK server did not start"; }

if ! /usr/bin/python3 "$(dirname "$0")/standalone-session.py" "$app_binary" "$probe" "$work"; then
    for log in "$work"/app-*.log; do
        echo "--- $(basename "$log") ---"
        cat "$log"
    done
    exit 1
fi
