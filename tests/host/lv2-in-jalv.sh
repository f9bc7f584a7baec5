#!/usr/bin/env bash
# Runs the built LV2 bundle in Debian's jalv under a JACK server with the dummy
# driver: the plug-in must instantiate, show its ports, process for a few
# seconds and let jalv exit cleanly when its input closes.
set -euo pipefail

bundle_dir="$1"          # the folder that holds Glintcraft.lv2
uri="urn:ostrel:glintcraft"
seconds=4

work="$(mktemp -d)"
jack_pid=""
cleanup() {
    [[ -n "$jack_pid" ]] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A private JACK server: its own name, so parallel tests or a user's server are untouched.
export JACK_DEFAULT_SERVER="glintcraft-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jack_pid=$!

for _ in $(seq 50); do
    jack_lsp > /dev/null 2>&1 && break
    sleep 0.2
done
jack_lsp > /dev/null 2>&1 || { echo "jackd did not start"; cat "$work/jackd.log"; exit 1; }

# jalv reads commands from stdin; the sleep keeps it open for the run, then closes it.
(sleep "$seconds") | LV2_PATH="$bundle_dir" jalv -n glintcraft "$uri" > "$work/jalv.log" 2>&1 &
jalv_pid=$!

sleep 2
ports="$(jack_lsp)"
echo "$ports"

if ! wait "$jalv_pid"; then
    echo "jalv failed:"; cat "$work/jalv.log"; exit 1
fi

for port in "glintcraft:audio_in_1" "glintcraft:audio_in_2" "glintcraft:audio_out_1" "glintcraft:audio_out_2"; do
    grep -q "$port" <<< "$ports" || { echo "port $port missing"; cat "$work/jalv.log"; exit 1; }
done
echo "jalv ran the plug-in for ${seconds} s and exited cleanly"
